// Runs of words in data that point at code: vectors, jump tables, push-and-return tables
// (words that hold the address minus one). A run counts when at least half of its words, and
// two or more, hit: point at known instruction starts, or at free bytes that look like code
// right behind a flow end (RTS, RTI, JMP) - where routines begin, as in a driver's table of
// entries that nothing else names. So many hits must be unlikely by chance: in an image full
// of code any word hits a start often. Words that point outside the image (into another ROM)
// neither hit nor end the run. The other words point to free bytes, which are traced as
// trials; a target behind a flow end needs only one clean instruction (a stub that returns).
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "analysis/opcodes.h"
#include "analysis/steps.h"

namespace {
constexpr uint32_t ShortestRun = 3;
constexpr uint32_t LeastKnown = 2;
constexpr uint32_t LeastBehind = 3;   // distinct targets behind flow ends, when few are known
constexpr uint32_t MostMissesBetween = 2;  // words between two hits of one table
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

// The bytes before address end with a flow end: an RTS or RTI byte, or a JMP opcode three
// bytes back.
bool BehindFlowEnd(const ImageView& image, uint32_t address) {
  if (!image.Holds(address - 1)) return false;
  const uint8_t last = image.At(address - 1);
  if (last == Opcodes::Return || last == Opcodes::ReturnFromInterrupt) return true;
  if (!image.Holds(address - 3)) return false;
  const uint8_t third = image.At(address - 3);
  return third == Opcodes::Jump || third == Opcodes::JumpIndirect;
}

// About how many addresses of the image lie behind a flow end (an address behind both an RTS
// and a JMP counts twice): the chance of a random word to do so.
size_t CountBehindFlowEnds(const ImageView& image) {
  // RTS and RTI, JMP and JMP (ind) differ in one bit: two comparisons a byte, which the
  // compiler does many bytes at a time.
  static_assert((Opcodes::Return ^ Opcodes::ReturnFromInterrupt) == 0x20 && (Opcodes::Jump ^ Opcodes::JumpIndirect) == 0x20);
  constexpr uint8_t Fold = static_cast<uint8_t>(~0x20);
  static_assert((Opcodes::Return & Fold) == Opcodes::ReturnFromInterrupt && (Opcodes::JumpIndirect & Fold) == Opcodes::Jump);
  size_t count = 0;
  constexpr size_t Chunk = 240;  // bytes whose count fits a byte, a multiple of the lanes
  for (size_t at = 0; at < image.Bytes.size(); at += Chunk) {
    const size_t end = std::min(image.Bytes.size(), at + Chunk);
    uint8_t chunk = 0;
    for (size_t i = at; i < end; ++i) {
      const uint8_t folded = image.Bytes[i] & Fold;
      chunk = static_cast<uint8_t>(chunk + (folded == Opcodes::ReturnFromInterrupt) + (folded == Opcodes::Jump));
    }
    count += chunk;
  }
  return count;
}

// Taken: the word's first byte is code or table already; NoCode: the word or its target is.
enum class Word : uint8_t { Taken, NoCode, Outside, Free, Known, Behind };

// What the word at `at` (both bytes in the image) points at.
Word PointsAt(const Analyser& a, uint32_t at, uint32_t bias) {
  if (!a.Map.IsFree(at)) return Word::Taken;
  if (!a.Map.IsFree(at + 1)) return Word::NoCode;
  const uint32_t target = static_cast<uint32_t>(a.Image.WordAt(at)) + bias;
  if (!a.Image.Holds(target)) return target > 0xFFFF ? Word::NoCode : Word::Outside;
  if (a.Map.IsStart(target)) return Word::Known;
  if (!a.Map.IsFree(target)) return Word::NoCode;
  // A table of entries holds the addresses themselves: pushed words are found by known starts.
  return bias == 0 && BehindFlowEnd(a.Image, target) && a.Trace.LooksLikeCode(target) ? Word::Behind : Word::Free;
}

void TakeRun(Analyser& a, uint32_t from, uint32_t to, uint32_t bias) {
  for (uint32_t at = from; at < to; at += 2) {
    const uint32_t target = static_cast<uint32_t>(a.Image.WordAt(at)) + bias;
    a.AcceptTarget(target, a.Image.Holds(target) && BehindFlowEnd(a.Image, target) ? 1 : 3);
  }
  a.MarkTable(from, to);
}
}  // namespace

bool FindWordTables(Analyser& a) {
  const size_t before = a.Map.Instructions();
  if (before < LeastKnown) return false;  // no run can point at enough known code
  Surprise surprise;
  Surprise surpriseBehind;
  size_t& behindFlowEnds = a.BehindFlowEnds;  // counted when a run first needs it
  for (uint32_t bias : {0u, 1u}) {
    for (uint32_t parity = 0; parity < 2; ++parity) {
      // The run of words that point at code, and the hits of a table that words pointing
      // outside the image do not end: from its first hit to its last, with no more than a
      // few other words between two, how many are known starts, how many distinct targets
      // lie behind flow ends.
      uint32_t runStart = 0;
      uint32_t words = 0;
      uint32_t known = 0;
      uint32_t hits = 0;
      uint32_t behind = 0;
      uint32_t firstHit = 0;
      uint32_t lastHit = 0;
      const auto closeRun = [&](uint32_t end) {
        if (words >= ShortestRun && known >= LeastKnown && 2 * known >= words &&
            surprise(words, known, a.Map.Instructions()) >= LeastSurprise) {
          TakeRun(a, runStart, end, bias);
          hits = behind = 0;  // taken: its words are table bytes now
        }
        words = known = 0;
      };
      const auto takeHits = [&]() {
        // Hits behind flow ends count from the first hit to the last (the words around a
        // table of entries are other fields of its record); their own number must be unlikely
        // by chance, as such addresses are many.
        const uint32_t inner = (lastHit - firstHit) / 2 + 1;
        if (2 * hits >= inner) {
          if (behindFlowEnds == 0) behindFlowEnds = CountBehindFlowEnds(a.Image);
          if (surpriseBehind(inner, behind, behindFlowEnds) >= LeastSurprise) TakeRun(a, firstHit, lastHit + 2, bias);
        }
      };
      // Most runs of hits have too few behind flow ends to look further.
      const auto closeHits = [&]() {
        if (behind >= LeastBehind) takeHits();
        hits = behind = 0;
      };
      uint32_t at = a.Image.Start + parity;
      for (; at + 1 < a.Image.End(); at += 2) {
        const Word word = PointsAt(a, at, bias);
        if (word == Word::Taken || word == Word::NoCode || word == Word::Outside) {
          closeRun(at);
          if (word == Word::Outside) continue;
          if (hits > 0) closeHits();
          // No word in code points at code: on to the first uncovered byte of this parity.
          if (word == Word::Taken) {
            const uint32_t uncovered = a.Map.NextUncovered(at);
            if (uncovered > at + 1) at = uncovered + ((uncovered - at) & 1) - 2;
          }
          continue;
        }
        if (words == 0) runStart = at;
        ++words;
        if (word == Word::Known || word == Word::Behind) {
          // Hits far apart are no one table.
          if (hits > 0 && at - lastHit > 2 * (MostMissesBetween + 1)) closeHits();
          if (hits == 0) firstHit = at;
          known += word == Word::Known ? 1 : 0;
          // The same word again proves nothing more (a fill of equal bytes repeats one word).
          behind += word == Word::Behind && (hits == 0 || a.Image.WordAt(at) != a.Image.WordAt(lastHit)) ? 1 : 0;
          ++hits;
          lastHit = at;
        }
      }
      closeRun(at);
      closeHits();
    }
  }
  return a.Map.Instructions() != before;
}
