// Address tables found from the operands of indexed loads. LDA tbl,X beside LDA tbl+1,X reads
// interleaved words; two loads with the same index from unrelated bases, close together, read
// split tables of low and high bytes. Which base holds the low bytes, and whether the words
// hold the address or the address minus one (pushed for a return), is chosen by how well each
// reading leads to code; the base may lie below the table, so every index 0-255 is read and
// holes are allowed, but the table ends where its bytes run into code or the other half.
#include <algorithm>

#include "analysis/steps.h"

namespace {
constexpr uint32_t MostIndexes = 256;
constexpr uint32_t PairDistance = 16;  // bytes between the two loads of a split table
constexpr int HolesToEnd = 3;          // unusable entries in a row end a table
constexpr uint8_t PushA = 0x48;

struct Load {
  uint32_t At;
  uint16_t Base;
  bool ByX;
  bool Pushed;  // a PHA follows within two instructions: the push-and-return form
};

struct Reading {
  uint32_t Low;
  uint32_t High;
  uint32_t Stride;
  uint32_t Bias;  // 1 for push-and-return words
};

bool IsIndexedLoad(uint8_t opcode, bool& byX) {
  switch (opcode) {
    case 0xBD: case 0xBC: byX = true; return true;   // LDA abs,X  LDY abs,X
    case 0xB9: case 0xBE: byX = false; return true;  // LDA abs,Y  LDX abs,Y
    default: return false;
  }
}

std::vector<Load> IndexedLoads(const Analyser& a) {
  std::vector<Load> loads;
  for (uint32_t at = a.Image.Start; at < a.Image.End(); ++at) {
    bool byX = false;
    if (a.Map.LengthAt(at) != 3 || !IsIndexedLoad(a.Image.At(at), byX)) continue;
    bool pushed = false;
    for (uint32_t next = at + 3, n = 0; n < 2 && a.Image.Holds(next) && a.Map.IsStart(next); ++n) {
      pushed = pushed || a.Image.At(next) == PushA;
      next += a.Map.LengthAt(next);
    }
    loads.push_back({at, a.Image.WordAt(at + 1), byX, pushed});
  }
  return loads;
}

enum class Entry : uint8_t { Known, Likely, Unusable };

// The targets of a reading, one per index, and where they stop.
class TableWalk {
 public:
  TableWalk(const Analyser& a, const Reading& r) : a_(a), r_(r) {}

  // The target of index i, or false when the table cannot reach it.
  bool TargetOf(uint32_t i, uint32_t& target, bool& beforeTable) const {
    const uint32_t low = r_.Low + r_.Stride * i;
    const uint32_t high = r_.High + r_.Stride * i;
    beforeTable = false;
    if (!a_.Image.Holds(low) || !a_.Image.Holds(high)) {
      beforeTable = low < a_.Image.Start || high < a_.Image.Start;
      return false;
    }
    // Split halves do not run into each other.
    if (r_.Stride == 1 && ((r_.Low < r_.High && low >= r_.High) || (r_.High < r_.Low && high >= r_.Low))) return false;
    if (Busy(low) || Busy(high)) {
      beforeTable = true;  // code below the table: the base lies below it
      return false;
    }
    target = static_cast<uint32_t>(static_cast<uint16_t>(a_.Image.At(low) | a_.Image.At(high) << 8)) + r_.Bias;
    return true;
  }

  Entry Classify(uint32_t target) const {
    if (!a_.Image.Holds(target) || a_.Map.IsTable(target)) return Entry::Unusable;
    if (a_.Map.IsStart(target)) return Entry::Known;
    if (a_.Map.CoverAt(target) != CodeMap::Free) return Entry::Unusable;
    // A few instructions decode cleanly from it.
    uint32_t pc = target;
    for (int n = 0; n < 3; ++n) {
      if (a_.Map.IsStart(pc)) break;
      const std::optional<Step> ins = a_.Trace.Check(pc, false);
      if (!ins) return Entry::Unusable;
      if (EndsFlow(ins->Kind)) break;
      pc += ins->Length;
      if (!a_.Image.Holds(pc)) return Entry::Unusable;
    }
    return Entry::Likely;
  }

  // How well the reading leads to code: known starts count most, unusable entries against.
  int Score() const {
    int score = 0;
    int holes = 0;
    bool started = false;
    for (uint32_t i = 0; i < MostIndexes; ++i) {
      uint32_t target = 0;
      bool before = false;
      if (!TargetOf(i, target, before)) {
        if (started || !before) break;
        continue;
      }
      const Entry e = Classify(target);
      if (e == Entry::Unusable) {
        if (started && ++holes >= HolesToEnd) break;
        continue;
      }
      // Holes count against the reading only inside the table, not after its end.
      score -= 2 * holes;
      started = true;
      holes = 0;
      score += e == Entry::Known ? 4 : 1;
    }
    return score;
  }

 private:
  bool Busy(uint32_t at) const { return a_.Map.CoverAt(at) != CodeMap::Free; }
  const Analyser& a_;
  Reading r_;
};

// Traces the entries of the chosen reading and marks its bytes as a table.
bool TakeTable(Analyser& a, const Reading& r) {
  const TableWalk walk(a, r);
  int holes = 0;
  bool started = false;
  uint32_t first = 0;
  uint32_t last = 0;
  for (uint32_t i = 0; i < MostIndexes; ++i) {
    uint32_t target = 0;
    bool before = false;
    if (!walk.TargetOf(i, target, before)) {
      if (started || !before) break;
      continue;
    }
    const bool usable = walk.Classify(target) != Entry::Unusable && a.AcceptTarget(target);
    if (!usable) {
      if (started && ++holes >= HolesToEnd) break;
      continue;
    }
    if (!started) first = i;
    started = true;
    holes = 0;
    last = i;
  }
  if (!started) return false;
  for (uint32_t i = first; i <= last; ++i) {
    a.MarkTable(r.Low + r.Stride * i, r.Low + r.Stride * i + 1);
    a.MarkTable(r.High + r.Stride * i, r.High + r.Stride * i + 1);
  }
  return true;
}

// The best of the readings, when it is good enough; each base pair is tried once.
// Words that are pushed are entered by a return: they hold the address minus one.
bool TryReadings(Analyser& a, uint32_t first, uint32_t second, uint32_t stride, bool pushed) {
  const uint64_t key = (uint64_t{first} << 32) | (uint64_t{second} << 8) | stride;
  if (!a.TriedTables.insert(key).second) return false;
  const uint32_t bias = pushed ? 1 : 0;
  std::vector<Reading> readings{{first, second, stride, bias}};
  if (stride == 1) readings.push_back({second, first, stride, bias});
  int best = 0;
  const Reading* chosen = nullptr;
  for (const Reading& r : readings) {
    const int score = TableWalk(a, r).Score();
    if (score > best) {
      best = score;
      chosen = &r;
    }
  }
  // At least a few entries that look like code, or one that is known code.
  constexpr int Enough = 3;
  if (chosen == nullptr || best < Enough) return false;
  return TakeTable(a, *chosen);
}
}  // namespace

bool FindLoadTables(Analyser& a) {
  const size_t before = a.Map.Instructions();
  std::vector<Load> loads = IndexedLoads(a);
  // Interleaved words: a base and the base after it.
  std::sort(loads.begin(), loads.end(), [](const Load& p, const Load& q) { return p.Base < q.Base; });
  for (size_t i = 0; i < loads.size(); ++i) {
    for (size_t j = i + 1; j < loads.size() && loads[j].Base <= loads[i].Base + 1; ++j) {
      if (loads[j].Base == loads[i].Base + 1) TryReadings(a, loads[i].Base, loads[j].Base, 2, loads[i].Pushed || loads[j].Pushed);
    }
  }
  std::sort(loads.begin(), loads.end(), [](const Load& p, const Load& q) { return p.At < q.At; });
  // Split tables: two loads with the same index close together, from unrelated bases.
  for (size_t i = 0; i < loads.size(); ++i) {
    for (size_t j = i + 1; j < loads.size() && loads[j].At - loads[i].At <= PairDistance; ++j) {
      const Load& p = loads[i];
      const Load& q = loads[j];
      const int distance = static_cast<int>(q.Base) - static_cast<int>(p.Base);
      if (p.ByX != q.ByX || distance == 0 || distance == 1 || distance == -1) continue;
      TryReadings(a, p.Base, q.Base, 1, p.Pushed || q.Pushed);
    }
  }
  return a.Map.Instructions() != before;
}
