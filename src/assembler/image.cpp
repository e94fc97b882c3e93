// The memory the source fills, byte by byte.
#include <algorithm>
#include <bit>

#include "assembler/assembly.h"

void Assembly::EmitFault(uint8_t byte) {
  if (Location >= MemorySize) {
    if (Errors.empty() || Errors.back().Line != Line) Error("the code runs past the top of memory, 16'FFFF");
    ++Location;
    return;
  }
  if (IsWritten(Location)) {
    Error("the byte at " + HexValue(Location) + " is written twice");
  }
  Written[Location >> 6] |= uint64_t{1} << (Location & 63);
  Memory[Location] = byte;
  ++Location;
}

void Assembly::EmitEachByte(const uint8_t* bytes, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) Emit(bytes[i]);
}

void Assembly::FinishImage() {
  Low = MemorySize;
  High = 0;
  for (uint32_t w = 0; w < Written.size(); ++w) {
    if (Written[w] == 0) continue;
    if (Low == MemorySize) Low = w * 64 + static_cast<uint32_t>(std::countr_zero(Written[w]));
    High = w * 64 + 64 - static_cast<uint32_t>(std::countl_zero(Written[w]));
  }
  if (Low >= High) return;
  for (uint32_t w = Low / 64; w <= (High - 1) / 64; ++w) {
    if (Written[w] == 0) {
      // A whole word of gap lies strictly inside: the words of Low and High - 1 hold a byte.
      std::memset(&Memory[w * 64], 0, 64);
      continue;
    }
    for (uint64_t gaps = ~Written[w]; gaps != 0; gaps &= gaps - 1) {
      const uint32_t address = w * 64 + static_cast<uint32_t>(std::countr_zero(gaps));
      if (address >= Low && address < High) Memory[address] = 0;
    }
  }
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
