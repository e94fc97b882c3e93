// The analysis switches of the command line: /E: (entry points) and /V (the vectors).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AnalysisSwitches {
  bool EntrySwitch = false;            // /E: given, even with an empty list
  std::vector<uint16_t> Entries;       // its addresses in the order written
  std::vector<std::string> BadEntries;  // items of the list that are no address
  bool VectorSwitch = false;           // /V given

  // Either switch asks for the analysis in place of the area tracing.
  bool AskAnalysis() const { return EntrySwitch || VectorSwitch; }
};
