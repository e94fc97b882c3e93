// The command line as it is scanned, and the canned answers of the dialog.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

struct DialogState {
  std::vector<std::string> Args;  // the program's arguments
  size_t CmdPos = 0;
  size_t CmdLength = 0;
  int NextAnswer = 0;
  std::array<std::string, 11> AnswerTable;  // entries 1 to 10
  std::string CurrentAnswer;
};
