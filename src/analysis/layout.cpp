// The instructions of the output from the code map.
#include "analysis/steps.h"

std::vector<uint32_t> LayOut(const CodeMap& map) {
  std::vector<uint32_t> starts;
  starts.reserve(map.Instructions());
  uint32_t at = map.NextStart(map.Start());
  while (at < map.End()) {
    // A later start inside this instruction wins: the bytes before it become data.
    const uint32_t next = map.NextStart(at + 1);
    if (next >= at + map.LengthAt(at)) starts.push_back(at);
    at = next;
  }
  return starts;
}
