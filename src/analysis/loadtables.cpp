// Address tables found from the operands of indexed loads. LDA tbl,X beside LDA tbl+1,X reads
// interleaved words; two loads with the same index from unrelated bases, close together, read
// split tables of low and high bytes. Which base holds the low bytes, and whether the words
// hold the address or the address minus one (pushed for a return), is chosen by how well each
// reading leads to code; the base may lie below the table, so every index 0-255 is read and
// holes are allowed, but the table ends where its bytes run into code or the other half.
#include <algorithm>
#include <array>
#include <optional>

#include "analysis/opcodes.h"
#include "analysis/steps.h"

namespace {
constexpr uint32_t MostIndexes = 256;
constexpr uint32_t PairDistance = 16;  // bytes between the two loads of a split table
constexpr int HolesToEnd = 3;          // unusable entries in a row end a table
constexpr uint32_t LongestRecord = 4;  // bytes per entry of interleaved tables

struct Load {
  uint32_t At;
  uint16_t Base;
  bool ByX;
  bool Pushed;    // a PHA follows within two instructions: the push-and-return form
  uint32_t Limit; // the index is compared with this before the load (MostIndexes when not)
  bool Doubled;   // the index is doubled (ASL A) between that compare and the load
};

struct Reading {
  uint32_t Low;
  uint32_t High;
  uint32_t Stride;
  uint32_t Bias;     // 1 for push-and-return words
  uint32_t Entries;  // at most this many
};

// What the code around a pair of loads shows about their table.
struct Evidence {
  bool Pushed = false;
  uint32_t Limit = MostIndexes;
  bool Doubled = false;
};

// What the code does with a load: pushes it, checks the index before it.
void Examine(const Analyser& a, Load& load);

Evidence EvidenceOf(const Analyser& a, Load p, Load q) {
  Examine(a, p);
  Examine(a, q);
  return {p.Pushed || q.Pushed, std::min(p.Limit, q.Limit), p.Doubled || q.Doubled};
}

// Whether the loaded byte is pushed (the push-and-return form) within two instructions.
bool Pushed(const Analyser& a, uint32_t load) {
  for (uint32_t next = load + 3, n = 0; n < 2 && a.Image.Holds(next) && a.Map.IsStart(next); ++n) {
    if (a.Image.At(next) == Opcodes::PushA) return true;
    next += a.Map.LengthAt(next);
  }
  return false;
}

// Whether the code after the load stores it into a pointer and soon jumps through that
// pointer (directly, or through a call or jump to a JMP (ptr)): then the table holds code
// addresses. A pointer that is only read through holds data addresses.
bool JumpsThrough(const Analyser& a, uint32_t load) {
  constexpr int Steps = 10;
  uint32_t stored[Steps];
  int stores = 0;
  uint32_t pc = load + 3;
  for (int n = 0; n < Steps && a.Image.Holds(pc) && a.Map.IsStart(pc); ++n) {
    if (const std::optional<uint32_t> dest = StoreOfA(a, pc)) stored[stores++] = *dest & 0xFFFF;
    const Step step = a.Trace.StepAt(pc);
    switch (step.Kind) {
      case Flow::JumpIndirect: {
        const Instruction ins = a.Trace.At(pc);
        if (ins.RefCount == 0) return false;
        const uint32_t pointer = ins.Refs[0].Value & 0xFFFF;
        for (int i = 0; i < stores; ++i) {
          if (stored[i] == pointer || stored[i] == ((pointer + 1) & 0xFFFF)) return true;
        }
        return false;
      }
      case Flow::Jump:
      case Flow::Call: pc = step.Target; break;
      case Flow::Return:
      case Flow::DataByte: return false;
      default: pc += step.Length; break;
    }
  }
  return false;
}

// A bounds check shortly before the load (CMP, CPX or CPY with a constant, then BCS away)
// limits the index: the table has no more entries than that. A BCC away on the way to the
// load leaves only the values at or above the constant: a lower bound, passed over.
void FindLimit(const Analyser& a, Load& load) {
  constexpr int Steps = 6;
  // The walk reads opcodes in the bytes right before the load, at most three an instruction:
  // where none of them is a BCS or an ASL A, it finds nothing (most loads), and needs no steps.
  const uint32_t near = std::min<uint32_t>(load.At - a.Image.Start, 3 * Steps);
  const uint8_t* const before = a.Image.Bytes.data() + (load.At - a.Image.Start);
  if (std::none_of(before - near, before, [](uint8_t b) { return b == 0xB0 || b == Opcodes::ShiftA; })) return;
  std::optional<uint32_t> at = PreviousInstruction(a, load.At);
  for (int n = 0; n < Steps && at; ++n, at = PreviousInstruction(a, *at)) {
    const uint8_t opcode = a.Image.At(*at);
    load.Doubled = load.Doubled || opcode == Opcodes::ShiftA;
    if (opcode != 0xB0) continue;
    const std::optional<uint32_t> compare = PreviousInstruction(a, *at);
    if (!compare) return;
    const uint8_t c = a.Image.At(*compare);
    if ((c == 0xC9 || c == 0xE0 || c == 0xC0) && a.Map.LengthAt(*compare) == 2) load.Limit = a.Image.At(*compare + 1);
    return;
  }
}

void Examine(const Analyser& a, Load& load) {
  load.Pushed = Pushed(a, load.At);
  FindLimit(a, load);
}

// Whether the words are code: pushed, or stored to the pointer of an indirect jump. Asked only
// of a table that is taken, and only on the 740, the one family whose trials it changes.
bool Dispatches(const Analyser& a, const Load& p, const Load& q, const Evidence& e) {
  return e.Pushed || JumpsThrough(a, p.At) || JumpsThrough(a, q.At);
}

// An indexed load as the search keeps it, in a word: its base in the high half, its distance
// from the image start in the low half (the image lies in the 16-bit address space).
uint32_t Base(uint32_t site) { return site >> 16; }
uint32_t Offset(uint32_t site) { return site & 0xFFFF; }

Load LoadOf(const Analyser& a, uint32_t site) {
  const uint32_t at = a.Image.Start + Offset(site);
  bool byX = false;
  IsIndexedLoad(a.Image.At(at), byX);
  return {at, static_cast<uint16_t>(Base(site)), byX, false, MostIndexes, false};
}

// The loads from [first, last) in address order into `to`, by base and by address among equal
// bases: a counting sort on each byte of the base, low byte first (a comparison sort of the
// loads cost more than the rest of a round's search).
void SortByBase(std::vector<uint32_t>::iterator first, std::vector<uint32_t>::iterator last, std::vector<uint32_t>::iterator to) {
  const auto count = static_cast<size_t>(last - first);
  std::vector<uint32_t> low(count);
  for (const int shift : {16, 24}) {
    const auto from = shift == 16 ? first : low.begin();
    const auto into = shift == 16 ? low.begin() : to;
    std::array<uint32_t, 257> place{};
    for (auto i = from; i != from + static_cast<std::ptrdiff_t>(count); ++i) ++place[((*i >> shift) & 0xFF) + 1];
    for (size_t b = 1; b < place.size(); ++b) place[b] += place[b - 1];
    for (auto i = from; i != from + static_cast<std::ptrdiff_t>(count); ++i) into[place[(*i >> shift) & 0xFF]++] = *i;
  }
}

// The indexed loads among the instructions, in address order, into `loads` (whose memory the
// rounds reuse: it grows in the first, and counting the sites first cost more).
void IndexedLoads(const Analyser& a, std::vector<uint32_t>& loads) {
  loads.clear();
  const uint32_t end = a.Image.End();
  for (uint32_t at = a.Map.NextStart(a.Image.Start, Site::IndexedLoad); at < end; at = a.Map.NextStart(at + 1, Site::IndexedLoad)) {
    bool byX = false;
    if (a.Map.LengthAt(at) != 3 || !IsIndexedLoad(a.Image.At(at), byX)) continue;
    loads.push_back(static_cast<uint32_t>(a.Image.WordAt(at + 1)) << 16 | (at - a.Image.Start));
  }
}

enum class Entry : uint8_t { Known, Likely, Unusable };

// The score of a reading and its last index.
struct Extent {
  int Score = 0;
  uint32_t Last = 0;
};

// The targets of a reading, one per index, and where they stop.
class TableWalk {
 public:
  TableWalk(Analyser& a, const Reading& r)
      : a_(a), r_(r), map_(a.Map.View()), bytes_(a.Image.Bytes.data()), start_(a.Image.Start),
        size_(static_cast<uint32_t>(a.Image.Bytes.size())), crossing_(Crossing(r)) {}

  // The target of index i, or false when the table cannot reach it.
  bool TargetOf(uint32_t i, uint32_t& target, bool& beforeTable) const {
    const uint32_t low = r_.Low + r_.Stride * i;
    const uint32_t high = r_.High + r_.Stride * i;
    beforeTable = false;
    if (!Holds(low) || !Holds(high)) {
      beforeTable = low < start_ || high < start_;
      return false;
    }
    if (i >= crossing_) return false;
    if (Busy(low) || Busy(high)) {
      beforeTable = true;  // code below the table: the base lies below it
      return false;
    }
    target = static_cast<uint32_t>(static_cast<uint16_t>(bytes_[low - start_] | bytes_[high - start_] << 8)) + r_.Bias;
    return true;
  }

  // The first index from i on where the table may begin: the entries before it lie below the
  // image or in code, which only shows that the base lies below the table. Stops at an entry
  // that ends the table.
  uint32_t Skip(uint32_t i) const {
    const uint32_t start = start_;
    while (i < r_.Entries) {
      const uint32_t low = r_.Low + r_.Stride * i;
      const uint32_t high = r_.High + r_.Stride * i;
      if (low < start || high < start) {
        i += (std::max(start - std::min(low, start), start - std::min(high, start)) + r_.Stride - 1) / r_.Stride;
        continue;
      }
      if (!Holds(low) || !Holds(high) || i >= crossing_ || !(Busy(low) || Busy(high))) return i;
      // Every entry whose byte lies in the same run of code is busy too.
      const uint32_t lowPast = Busy(low) ? a_.Map.NextUncovered(low) - low : 0;
      const uint32_t highPast = Busy(high) ? a_.Map.NextUncovered(high) - high : 0;
      i += (std::max(lowPast, highPast) + r_.Stride - 1) / r_.Stride;
    }
    return i;
  }

  Entry Classify(uint32_t target) const {
    if (!Holds(target) || map_.IsTable(target)) return Entry::Unusable;
    if (map_.IsStart(target)) return Entry::Known;
    return a_.LooksLikeCode(target) ? Entry::Likely : Entry::Unusable;
  }

  // How well the reading leads to code: known starts count most, unusable entries against.
  // The table ends where the sum is highest: after that the entries stop leading to code.
  Extent Score() const {
    Extent best;
    int score = 0;
    int holes = 0;
    bool started = false;
    for (uint32_t i = 0; i < r_.Entries; ++i) {
      if (!started) i = Skip(i);
      if (i >= r_.Entries) break;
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
      score -= 2 * holes;
      started = true;
      holes = 0;
      score += e == Entry::Known ? 4 : 1;
      if (score > best.Score) best = {score, i};
    }
    return best;
  }

 private:
  // The image and the map as the walk reads them, without going through the analyser.
  bool Holds(uint32_t address) const { return address - start_ < size_; }
  bool Busy(uint32_t at) const { return map_.IsCovered(at); }
  // Split halves do not run into each other: the first index where the lower half reaches the
  // other, or none.
  static uint32_t Crossing(const Reading& r) {
    if (r.Stride != 1 || r.Low == r.High) return UINT32_MAX;
    return r.Low < r.High ? r.High - r.Low : r.Low - r.High;
  }
  Analyser& a_;
  Reading r_;
  CodeMap::StateView map_;
  const uint8_t* bytes_;
  uint32_t start_;
  uint32_t size_;
  uint32_t crossing_;
};

// Traces the entries of the chosen reading up to its last index and marks its bytes as a table.
bool TakeTable(Analyser& a, const Reading& r, uint32_t lastIndex, bool dispatch) {
  const TableWalk walk(a, r);
  int holes = 0;
  bool started = false;
  uint32_t first = 0;
  uint32_t last = 0;
  for (uint32_t i = 0; i <= lastIndex; ++i) {
    if (!started) i = walk.Skip(i);
    if (i > lastIndex) break;
    uint32_t target = 0;
    bool before = false;
    if (!walk.TargetOf(i, target, before)) {
      if (started || !before) break;
      continue;
    }
    // The table as a whole has shown that it leads to code: one clean instruction will do; a
    // table whose words the code jumps to need not lead into known code even on the 740.
    const bool usable = walk.Classify(target) != Entry::Unusable && a.AcceptTarget(target, 1, dispatch);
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

// The best of the readings, when it is good enough; each base pair is tried once. Split
// tables may have either base as the low half; interleaved words may be fields of records of
// two to four bytes (a byte and a word, say). Words that are pushed are entered by a return:
// they hold the address minus one.
bool TryReadings(Analyser& a, const Load& p, const Load& q, bool split) {
  const uint32_t first = p.Base;
  const uint32_t second = q.Base;
  const uint64_t key = (uint64_t{first} << 32) | (uint64_t{second} << 8) | (split ? 1 : 0);
  const auto place = std::lower_bound(a.TriedTables.begin(), a.TriedTables.end(), key);
  if (place != a.TriedTables.end() && *place == key) return false;
  a.TriedTables.insert(place, key);
  const Evidence e = EvidenceOf(a, p, q);
  const uint32_t bias = e.Pushed ? 1 : 0;
  // At most three readings, kept in place: a list on the heap for each pair cost more.
  std::array<Reading, LongestRecord - 1> readings;
  size_t count = 0;
  if (split) {
    readings[count++] = {first, second, 1, bias, e.Limit};
    readings[count++] = {second, first, 1, bias, e.Limit};
  } else {
    // A limit on an index that was not doubled counts bytes.
    for (uint32_t stride = 2; stride <= LongestRecord; ++stride) {
      readings[count++] = {first, second, stride, bias, e.Doubled ? e.Limit : (e.Limit + stride - 1) / stride};
    }
  }
  Extent best;
  const Reading* chosen = nullptr;
  for (size_t n = 0; n < count; ++n) {
    const Reading& r = readings[n];
    const Extent extent = TableWalk(a, r).Score();
    if (extent.Score > best.Score) {
      best = extent;
      chosen = &r;
    }
  }
  // At least a few entries that look like code (all of a table with a limit below that), or
  // one that is known code.
  constexpr int Enough = 3;
  if (chosen == nullptr || best.Score < std::min(Enough, static_cast<int>(chosen->Entries))) return false;
  return TakeTable(a, *chosen, best.Last, a.Strict && Dispatches(a, p, q, e));
}
}  // namespace

bool IsIndexedLoad(uint8_t opcode, bool& byX) {
  switch (opcode) {
    case 0xBD: case 0xBC: byX = true; return true;   // LDA abs,X  LDY abs,X
    case 0xB9: case 0xBE: byX = false; return true;  // LDA abs,Y  LDX abs,Y
    default: return false;
  }
}

uint32_t IndexLimit(const Analyser& a, uint32_t load) {
  Load l{load, 0, false, false, MostIndexes, false};
  FindLimit(a, l);
  return l.Limit;
}

bool FindLoadTables(Analyser& a) {
  const size_t before = a.Map.Instructions();
  std::vector<uint32_t>& loads = a.Scratch;
  IndexedLoads(a, loads);
  // The loads in address order, then the same by base.
  const size_t count = loads.size();
  loads.resize(2 * count);
  const auto inAddressOrder = loads.begin();
  const auto byBase = loads.begin() + static_cast<std::ptrdiff_t>(count);
  SortByBase(inAddressOrder, byBase, byBase);
  // Interleaved words: a base and the base after it.
  for (auto i = byBase; i != loads.end(); ++i) {
    for (auto j = i + 1; j != loads.end() && Base(*j) <= Base(*i) + 1; ++j) {
      if (Base(*j) == Base(*i) + 1) TryReadings(a, LoadOf(a, *i), LoadOf(a, *j), false);
    }
  }
  // Split tables: two loads with the same index close together, from unrelated bases.
  for (auto i = inAddressOrder; i != byBase; ++i) {
    for (auto j = i + 1; j != byBase && Offset(*j) - Offset(*i) <= PairDistance; ++j) {
      const int distance = static_cast<int>(Base(*j)) - static_cast<int>(Base(*i));
      if (distance == 0 || distance == 1 || distance == -1) continue;
      const Load p = LoadOf(a, *i);
      const Load q = LoadOf(a, *j);
      if (p.ByX == q.ByX) TryReadings(a, p, q, true);
    }
  }
  return a.Map.Instructions() != before;
}
