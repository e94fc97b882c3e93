// The instructions of the output from the code map.
#include "analysis/steps.h"

StartSet LayOut(CodeMap& map, uint32_t& programBytes, std::vector<uint64_t>& programBits) {
  const uint32_t start = map.Start();
  size_t bytes = map.StartBytes();
  std::vector<uint64_t> bits = map.TakeStarts();
  const auto has = [&](size_t i) { return i / 64 < bits.size() && (bits[i / 64] >> (i % 64) & 1) != 0; };
  std::vector<size_t> dropped;
  for (size_t word = 0; word < bits.size() && map.EverShared(); ++word) {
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
        dropped.push_back(i);
      }
    }
  }
  programBytes = static_cast<uint32_t>(bytes);
  // The map's covered bytes, less those that only the starts taken out covered.
  programBits = map.TakeCovered();
  for (const size_t i : dropped) {
    const uint32_t length = map.OpcodeLength(start + static_cast<uint32_t>(i));
    for (size_t b = i; b < i + length; ++b) {
      bool covered = false;
      for (size_t t = b >= 2 ? b - 2 : 0; t <= b && !covered; ++t) {
        covered = has(t) && t + map.OpcodeLength(start + static_cast<uint32_t>(t)) > b;
      }
      if (!covered) programBits[b / 64] &= ~(uint64_t{1} << (b % 64));
    }
  }
  return StartSet(start, std::move(bits));
}
