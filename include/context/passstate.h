// Where a pass stands, and the line it is making.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

#include "context/shorttext.h"

struct PassState {
  bool PassTwo = false;
  uint32_t Pc = 0;  // wraps at 16'10000 only in one-pass mode
  int64_t LineCount = 0;
  int ProgressCountdown = 0;
  std::chrono::steady_clock::time_point LastProgressFlush{};
};

struct CurrentLine {
  uint16_t LineAddress = 0;
  std::array<uint8_t, 8> LineBytes{};
  int LineByteCount = 0;
  uint16_t ByteValue = 0;  // the byte last read
  // The fields the line is joined from.
  LineField Mnemonic;
  LineField Condition;
  LineField Source;
  LineField Dest;
  std::string WorkLine;  // the joined line; the command line and answers before the passes
  std::string ListPrefix;
};
