// Runs of words in data that point at code: vectors, jump tables, push-and-return tables
// (words that hold the address minus one). A run counts when at least half of its words, and
// two or more, point at known instruction starts; its other words point to free bytes, which
// are traced as trials.
#include "analysis/steps.h"

namespace {
constexpr uint32_t ShortestRun = 3;
constexpr uint32_t LeastKnown = 2;

bool Free(const Analyser& a, uint32_t at) {
  return a.Image.Holds(at) && a.Map.CoverAt(at) == CodeMap::Free && !a.Map.IsTable(at);
}

// A word at `at` in data that may point at code; `known` when it points at a known start.
bool PointsAtCode(const Analyser& a, uint32_t at, uint32_t bias, bool& known) {
  if (!Free(a, at) || !Free(a, at + 1)) return false;
  const uint32_t target = static_cast<uint32_t>(a.Image.WordAt(at)) + bias;
  known = a.Image.Holds(target) && a.Map.IsStart(target);
  return known || Free(a, target);
}

void TakeRun(Analyser& a, uint32_t from, uint32_t to, uint32_t bias) {
  for (uint32_t at = from; at < to; at += 2) a.AcceptTarget(static_cast<uint32_t>(a.Image.WordAt(at)) + bias);
  a.MarkTable(from, to);
}
}  // namespace

bool FindWordTables(Analyser& a) {
  const size_t before = a.Map.Instructions();
  for (uint32_t bias : {0u, 1u}) {
    for (uint32_t parity = 0; parity < 2; ++parity) {
      uint32_t runStart = 0;
      uint32_t words = 0;
      uint32_t known = 0;
      const auto close = [&](uint32_t end) {
        if (words >= ShortestRun && known >= LeastKnown && 2 * known >= words) TakeRun(a, runStart, end, bias);
        words = known = 0;
      };
      uint32_t at = a.Image.Start + parity;
      for (; at + 1 < a.Image.End(); at += 2) {
        bool isKnown = false;
        if (!PointsAtCode(a, at, bias, isKnown)) {
          close(at);
          continue;
        }
        if (words == 0) runStart = at;
        ++words;
        known += isKnown ? 1 : 0;
      }
      close(at);
    }
  }
  return a.Map.Instructions() != before;
}
