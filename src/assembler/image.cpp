// The memory the source fills, byte by byte.
#include <algorithm>

#include "assembler/assembly.h"

void Assembly::EmitFault(uint8_t byte) {
  if (Location >= MemorySize) {
    if (Errors.empty() || Errors.back().Line != Line) Error("the code runs past the top of memory, 16'FFFF");
    ++Location;
    return;
  }
  if (Written.test(Location)) {
    Error("the byte at " + HexValue(Location) + " is written twice");
  }
  Written.set(Location);
  Memory[Location] = byte;
  if (Location < Low) Low = Location;
  if (Location + 1 > High) High = Location + 1;
  ++Location;
}

bool Assembly::Read(std::string_view text, Expr& e) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (ReadSimple(text, Base, Names, e)) return true;
  std::string error;
  if (ReadExpr(text, Base, Names, e, error)) return true;
  Error(error);
  return false;
}

void Assembly::Reserve(size_t sourceSize) {
  // A line of a source is at least a few bytes long and names or leaves waiting at most a few
  // values; what is reserved and not used is never touched. The text of a 64 KiB image is
  // below 2 MB: a larger source grows its lists as it goes.
  const size_t guess = std::min(sourceSize / 4, size_t{1} << 19) + 16;
  Names.Reserve(guess);
  Pending.Reserve(guess);
}
