// Runs of words in data that point at code: vectors, jump tables, push-and-return tables
// (words that hold the address minus one). A run counts when at least half of its words, and
// two or more, point at known instruction starts, and when so many hits are unlikely by
// chance: in an image full of code any word hits a start often. Its other words point to free
// bytes, which are traced as trials.
#include <cmath>
#include <limits>

#include "analysis/steps.h"

namespace {
constexpr uint32_t ShortestRun = 3;
constexpr uint32_t LeastKnown = 2;
constexpr double LeastSurprise = 12;  // bits: about one run in 4096 by chance

// How unlikely, in bits, `known` of `words` random words are to hit an instruction start, when
// `starts` of the 65536 addresses are starts. The parts that come again from run to run are
// kept: the same sums in the same order give the same values.
class Surprise {
 public:
  double operator()(uint32_t words, uint32_t known, size_t starts) {
    if (starts != starts_) {
      starts_ = starts;
      perHit_ = std::log2(65536.0 / static_cast<double>(starts));
    }
    if (words >= KeptWords) return known * perHit_ - Ways(words, known);
    if (ways_.empty()) ways_.assign(KeptWords * KeptWords, std::numeric_limits<double>::quiet_NaN());
    double& ways = ways_[words * KeptWords + known];
    if (std::isnan(ways)) ways = Ways(words, known);
    return known * perHit_ - ways;
  }

 private:
  static constexpr uint32_t KeptWords = 24;
  // log2 of the number of ways to choose the hits.
  static double Ways(uint32_t words, uint32_t known) {
    double ways = 0;
    for (uint32_t i = 0; i < known; ++i) ways += std::log2(static_cast<double>(words - i) / (i + 1));
    return ways;
  }
  size_t starts_ = 0;
  double perHit_ = 0;
  std::vector<double> ways_;  // by words and known, not a number until needed
};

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
  Surprise surprise;
  for (uint32_t bias : {0u, 1u}) {
    for (uint32_t parity = 0; parity < 2; ++parity) {
      uint32_t runStart = 0;
      uint32_t words = 0;
      uint32_t known = 0;
      const auto close = [&](uint32_t end) {
        if (words >= ShortestRun && known >= LeastKnown && 2 * known >= words &&
            surprise(words, known, a.Map.Instructions()) >= LeastSurprise) {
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
