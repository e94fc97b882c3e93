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

// The fewest known starts that can make a run of words unlikely enough by chance, when `starts`
// of the 65536 addresses are starts: each hit proves at most the bits of one (a margin keeps
// the rounding of the sums on the safe side).
uint32_t FewestKnown(size_t starts) {
  const double perHit = std::log2(65536.0 / static_cast<double>(starts));
  constexpr uint32_t Never = 1u << 16;  // more words than the address space holds
  if (!(perHit > 0)) return Never;
  return static_cast<uint32_t>(std::min<double>(Never, std::ceil((LeastSurprise - 1e-6) / perHit)));
}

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

// What the words of the image point at, read without going through the analyser each time.
class WordReader {
 public:
  explicit WordReader(const Analyser& a)
      : a_(a), map_(a.Map.View()), bytes_(a.Image.Bytes.data()), start_(a.Image.Start),
        size_(static_cast<uint32_t>(a.Image.Bytes.size())) {}

  // Whether fewer than LeastBehind of the words from `from` to `to` (exclusive) can be hits
  // behind a flow end: only their bytes are read, and their targets' (as BehindFlowEnd, with
  // both pairs of opcodes folded).
  bool FewBehind(uint32_t from, uint32_t to) const {
    constexpr uint8_t Fold = static_cast<uint8_t>(~0x20);
    uint32_t behind = 0;
    for (uint32_t at = from; at < to && behind < LeastBehind; at += 2) {
      const uint8_t* word = bytes_ + (at - start_);
      const uint32_t i = static_cast<uint32_t>(word[0] | word[1] << 8) - start_;  // the target's
      behind += i < size_ && ((i >= 1 && (bytes_[i - 1] & Fold) == Opcodes::ReturnFromInterrupt) ||
                              (i >= 3 && (bytes_[i - 3] & Fold) == Opcodes::Jump));
    }
    return behind < LeastBehind;
  }

  // What the word at `at` (both bytes in the image) points at.
  Word PointsAt(uint32_t at, uint32_t bias) const {
    if (!map_.IsFree(at)) return Word::Taken;
    if (!map_.IsFree(at + 1)) return Word::NoCode;
    const uint8_t* word = bytes_ + (at - start_);
    const uint32_t target = static_cast<uint32_t>(word[0] | word[1] << 8) + bias;
    if (target - start_ >= size_) return target > 0xFFFF ? Word::NoCode : Word::Outside;
    if (map_.IsStart(target)) return Word::Known;
    if (!map_.IsFree(target)) return Word::NoCode;
    // A table of entries holds the addresses themselves: pushed words are found by known starts.
    return bias == 0 && BehindFlowEnd(a_.Image, target) && a_.Trace.LooksLikeCode(target) ? Word::Behind : Word::Free;
  }

 private:
  const Analyser& a_;
  const CodeMap::StateView map_;
  const uint8_t* bytes_;
  uint32_t start_;
  uint32_t size_;
};

void TakeRun(Analyser& a, uint32_t from, uint32_t to, uint32_t bias) {
  for (uint32_t at = from; at < to; at += 2) {
    const uint32_t target = static_cast<uint32_t>(a.Image.WordAt(at)) + bias;
    a.AcceptTarget(target, a.Image.Holds(target) && BehindFlowEnd(a.Image, target) ? 1 : 3);
  }
  a.MarkTable(from, to);
}

// The hits of a table that words pointing outside the image do not end: from its first hit to
// its last, with no more than a few other words between two, how many there are and how many
// distinct targets lie behind flow ends.
struct Hits {
  uint32_t Count = 0;
  uint32_t Behind = 0;
  uint32_t First = 0;
  uint32_t Last = 0;
};

// Takes the hits as a table when those behind flow ends are too many to be chance. Hits behind
// flow ends count from the first hit to the last (the words around a table of entries are
// other fields of its record); their own number must be unlikely by chance, as such addresses
// are many.
void TakeHits(Analyser& a, const Hits& hits, uint32_t bias, Surprise& surpriseBehind) {
  const uint32_t inner = (hits.Last - hits.First) / 2 + 1;
  if (2 * hits.Count < inner) return;
  size_t& behindFlowEnds = a.BehindFlowEnds;  // counted when a run first needs it
  if (behindFlowEnds == 0) behindFlowEnds = CountBehindFlowEnds(a.Image);
  if (surpriseBehind(inner, hits.Behind, behindFlowEnds) >= LeastSurprise) TakeRun(a, hits.First, hits.Last + 2, bias);
}
}  // namespace

bool FindWordTables(Analyser& a) {
  const size_t before = a.Map.Instructions();
  if (before < LeastKnown) return false;  // no run can point at enough known code
  Surprise surprise;
  Surprise surpriseBehind;
  const uint32_t end = a.Image.End();
  const WordReader reader(a);
  for (uint32_t bias : {0u, 1u}) {
    for (uint32_t parity = 0; parity < 2; ++parity) {
      // The run of words that point at code: where it starts, how many words, how many of
      // them known starts.
      uint32_t runStart = 0;
      uint32_t words = 0;
      uint32_t known = 0;
      Hits hits;
      // Most runs of hits have too few behind flow ends to look further.
      const auto closeHits = [&a, bias, &surpriseBehind](Hits& h) {
        if (h.Behind >= LeastBehind) TakeHits(a, h, bias, surpriseBehind);
        h = Hits{};
      };
      // A run of words is a table when so many known starts among them are unlikely by chance.
      const auto closeRun = [&](uint32_t runEnd) {
        if (words >= ShortestRun && known >= LeastKnown && 2 * known >= words &&
            surprise(words, known, a.Map.Instructions()) >= LeastSurprise) {
          TakeRun(a, runStart, runEnd, bias);
          hits = Hits{};  // taken: its words are table bytes now
        }
        words = known = 0;
      };
      // No run of fewer words than this can be taken (the count of starts only grows while the
      // scan runs, and with it the words needed), nor hits with fewer than LeastBehind behind
      // flow ends. So when a fresh stretch is ended that soon by a word that ends runs and hits
      // alike, and too few of its words can point behind a flow end, it needs no closer look:
      // most stretches of data in a program are short, as most words point into code.
      const uint32_t least = std::max(ShortestRun, FewestKnown(a.Map.Instructions()));
      uint32_t at = a.Image.Start + parity;
      for (; at + 1 < end; at += 2) {
        bool skip = false;
        Word word = Word::Free;
        const uint32_t ahead = at + 2 * (least - 1);
        if (words == 0 && hits.Count == 0 && ahead + 1 < end) {
          word = reader.PointsAt(ahead, bias);
          skip = (word == Word::Taken || word == Word::NoCode) && (bias != 0 || reader.FewBehind(at, ahead));
        }
        if (skip) {
          at = ahead;
        } else {
          word = reader.PointsAt(at, bias);
        }
        if (word == Word::Taken || word == Word::NoCode || word == Word::Outside) {
          closeRun(at);
          if (word == Word::Outside) continue;
          if (hits.Count > 0) closeHits(hits);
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
          if (hits.Count > 0 && at - hits.Last > 2 * (MostMissesBetween + 1)) closeHits(hits);
          if (hits.Count == 0) hits.First = at;
          known += word == Word::Known ? 1 : 0;
          // The same word again proves nothing more (a fill of equal bytes repeats one word).
          hits.Behind += word == Word::Behind && (hits.Count == 0 || a.Image.WordAt(at) != a.Image.WordAt(hits.Last)) ? 1 : 0;
          ++hits.Count;
          hits.Last = at;
        }
      }
      closeRun(at);
      closeHits(hits);
    }
  }
  return a.Map.Instructions() != before;
}
