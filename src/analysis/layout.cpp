// The instructions of the output from the code map.
#include "analysis/steps.h"

StartSet LayOut(CodeMap& map, uint32_t& programBytes) {
  const uint32_t start = map.Start();
  size_t bytes = map.StartBytes();
  std::vector<uint64_t> bits = map.TakeStarts();
  const auto has = [&](size_t i) { return i / 64 < bits.size() && (bits[i / 64] >> (i % 64) & 1) != 0; };
  for (size_t word = 0; word < bits.size(); ++word) {
    // Only a start with another start one or two bytes on can overlap one.
    const uint64_t here = bits[word];
    const uint64_t after = word + 1 < bits.size() ? bits[word + 1] : 0;
    uint64_t near = here & ((here >> 1 | after << 63) | (here >> 2 | after << 62));
    for (; near != 0; near &= near - 1) {
      const size_t i = word * 64 + static_cast<size_t>(std::countr_zero(near));
      const uint32_t length = map.OpcodeLength(start + static_cast<uint32_t>(i));
      // A later start inside this instruction wins: the bytes before it become data.
      if ((length >= 2 && has(i + 1)) || (length == 3 && has(i + 2))) {
        bits[word] &= ~(uint64_t{1} << (i % 64));
        bytes -= length;
      }
    }
  }
  programBytes = static_cast<uint32_t>(bytes);
  return StartSet(start, std::move(bits));
}
