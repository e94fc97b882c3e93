// The instructions of the output from the code map.
#include "analysis/steps.h"

std::vector<uint8_t> LayOut(const CodeMap& map) {
  std::vector<uint8_t> lengths(map.End() - map.Start(), 0);
  uint32_t at = map.Start();
  while (at < map.End()) {
    const uint8_t length = map.LengthAt(at);
    if (length == 0) {
      ++at;
      continue;
    }
    // A later start inside this instruction wins: the bytes before it become data.
    uint32_t next = at + 1;
    while (next < at + length && !map.IsStart(next)) ++next;
    if (next < at + length) {
      at = next;
      continue;
    }
    lengths[at - map.Start()] = length;
    at += length;
  }
  return lengths;
}
