// Runs of words in data that point at code: vectors, jump tables, push-and-return tables
// (words that hold the address minus one). A run counts when at least half of its words, and
// two or more, point at known instruction starts, and when so many hits are unlikely by
// chance: in an image full of code any word hits a start often. Its other words point to free
// bytes, which are traced as trials.
#include <cmath>

#include "analysis/steps.h"

namespace {
constexpr uint32_t ShortestRun = 3;
constexpr uint32_t LeastKnown = 2;
constexpr double LeastSurprise = 12;  // bits: about one run in 4096 by chance

// How unlikely, in bits, `known` of `words` random words are to hit an instruction start, when
// `starts` of the 65536 addresses are starts.
double Surprise(uint32_t words, uint32_t known, size_t starts) {
  const double perHit = std::log2(65536.0 / static_cast<double>(starts));
  double ways = 0;  // log2 of the number of ways to choose the hits
  for (uint32_t i = 0; i < known; ++i) ways += std::log2(static_cast<double>(words - i) / (i + 1));
  return known * perHit - ways;
}

bool Free(const Analyser& a, uint32_t at) {
  return a.Image.Holds(at) && a.Map.IsFree(at);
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
  if (before < LeastKnown) return false;  // no run can point at enough known code
  for (uint32_t bias : {0u, 1u}) {
    for (uint32_t parity = 0; parity < 2; ++parity) {
      uint32_t runStart = 0;
      uint32_t words = 0;
      uint32_t known = 0;
      const auto close = [&](uint32_t end) {
        if (words >= ShortestRun && known >= LeastKnown && 2 * known >= words &&
            Surprise(words, known, a.Map.Instructions()) >= LeastSurprise) {
          TakeRun(a, runStart, end, bias);
        }
        words = known = 0;
      };
      uint32_t at = a.Image.Start + parity;
      for (; at + 1 < a.Image.End(); at += 2) {
        bool isKnown = false;
        if (!PointsAtCode(a, at, bias, isKnown)) {
          close(at);
          // No word in code points at code: on to the first uncovered byte of this parity.
          const uint32_t uncovered = a.Map.NextUncovered(at);
          if (uncovered > at + 1) at = uncovered + ((uncovered - at) & 1) - 2;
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
