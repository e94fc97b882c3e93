// The order in which the tracing takes the events of the address list: jumps by line, flow
// ends by line with the best value of every suffix, fixed once before the tracing.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "symbols/symbols.h"

// Only the discovery includes this file: its types stay local to it.
namespace {
bool IsEnd(const SymbolNode* n) { return TestBit(n->Kind, 3); }
bool IsJump(const SymbolNode* n) { return TestBit(n->Kind, 1); }

// Members among 0 to n-1, with the first member at or after i found in a few word steps.
class IndexSet {
 public:
  explicit IndexSet(size_t n) : words_((n + 63) / 64), summary_((words_.size() + 63) / 64), size_(n) {}
  void Insert(size_t i) {
    words_[i / 64] |= uint64_t{1} << (i % 64);
    summary_[i / 4096] |= uint64_t{1} << ((i / 64) % 64);
  }
  // Members 64w to 64w + 63 at once, where there were none.
  void SetWord(size_t w, uint64_t bits) {
    words_[w] = bits;
    if (bits != 0) summary_[w / 64] |= uint64_t{1} << (w % 64);
  }
  void Erase(size_t i) {
    words_[i / 64] &= ~(uint64_t{1} << (i % 64));
    if (words_[i / 64] == 0) summary_[i / 4096] &= ~(uint64_t{1} << ((i / 64) % 64));
  }
  // The first member at or after i, or n when there is none.
  size_t FirstFrom(size_t i) const {
    if (i >= size_) return size_;
    size_t w = i / 64;
    const uint64_t here = words_[w] & (~uint64_t{0} << (i % 64));
    if (here != 0) return w * 64 + static_cast<size_t>(std::countr_zero(here));
    ++w;
    for (size_t s = w / 64; s < summary_.size(); ++s) {
      uint64_t bits = summary_[s];
      if (s == w / 64) bits &= ~uint64_t{0} << (w % 64);
      if (bits != 0) {
        const size_t word = s * 64 + static_cast<size_t>(std::countr_zero(bits));
        return word * 64 + static_cast<size_t>(std::countr_zero(words_[word]));
      }
    }
    return size_;
  }

 private:
  std::vector<uint64_t> words_;
  std::vector<uint64_t> summary_;  // a bit for every word that still has members
  size_t size_;
};

// The first place in [lo, hi) where below(place) is false, when it is true before it and false
// after it. Without a branch on each comparison: the searches land anywhere, and a guessed
// branch at every halving missed half the time.
template <class Below>
size_t FirstNotBelow(size_t lo, size_t hi, Below below) {
  size_t n = hi - lo;
  while (n > 1) {
    const size_t half = n / 2;
    lo = below(lo + half - 1) ? lo + half : lo;
    n -= half;
  }
  return n == 1 && below(lo) ? lo + 1 : lo;
}

// The events of the address list in the order the tracing takes them. The list does not
// change while the areas are traced, so the order is fixed once: jumps by (line, list
// position) with traced ones skipped, flow ends by their line with the best value of every
// suffix. A flow end is one word, its key (a value) above its node number. The list knows a
// flow end by its value alone, so no two ends share one and their list positions never count:
// the ends come straight from the node store. Pass 1 makes the nodes line by line and a line
// names at most one jump, so the store also holds the jumps in their order: a jump is its
// place in the store, and the tie with a flow end of the same line is asked of the list.
// Lists filled otherwise get their jumps' node numbers sorted by a walk of the list.
struct EventOrder {
  using Event = uint64_t;
  static constexpr int NumberBits = 20;  // node numbers stay below 2^20
  static constexpr uint64_t NumberMask = (uint64_t{1} << NumberBits) - 1;
  static Event Make(uint32_t key, uint32_t number) { return (uint64_t{key} << NumberBits) | number; }
  static uint32_t KeyOf(Event e) { return static_cast<uint32_t>(e >> NumberBits); }

  struct End {
    uint32_t RefLine;
    Event Best;  // the lowest value of the ends from here on
  };
  bool InStore = true;               // place i is the node numbered i + 1
  std::vector<uint32_t> Jumps;       // otherwise: node numbers by (RefLine, position)
  IndexSet Untraced{0};              // places of the jumps not traced yet
  std::vector<End> Ends;             // regular flow ends by RefLine
  std::vector<Event> IrregularEnds;  // flow ends whose value lies below their line
  const SortedSymbolList& List;

  // Out of line: made part of the tracing, it left the tracing's loops short of registers.
  [[gnu::noinline]] explicit EventOrder(const SortedSymbolList& list) : List(list), nodes_(list.NodeOf(1)) {
    static_assert(SortedSymbolList::HandleLimit <= (uint32_t{1} << NumberBits));
    const size_t places = List.HandleCount();
    // Room for every end at once: untouched room costs nothing, regrowing costs fresh pages.
    Ends.reserve(places);
    const size_t stop = TakeFromStore();
    if (stop < places) {
      // The rest of the ends still come from the store; the jumps need the list's order.
      for (size_t i = stop; i < places; ++i) {
        if (IsEnd(nodes_ + i) && nodes_[i].InList(ClassAddress)) AddEnd(nodes_ + i);
      }
      SortJumps();
    }
    places_ = InStore ? places : Jumps.size();
    if (InStore) CountEnds();
    // Lines do not overlap in pass 1, so the store holds the ends in order of line: then there
    // is nothing to sort. Ends of one line may go in any order: a search lands on the first of
    // them, whose suffix holds them all.
    const auto byLine = [](const End& a, const End& b) { return a.RefLine < b.RefLine; };
    if (!std::is_sorted(Ends.begin(), Ends.end(), byLine)) std::sort(Ends.begin(), Ends.end(), byLine);
    for (size_t i = Ends.size(); i-- > 1;) Ends[i - 1].Best = std::min(Ends[i - 1].Best, Ends[i].Best);
  }

  // An end whose value lies below its line is searched apart.
  void AddEnd(const SymbolNode* n) {
    const Event self = Make(n->Value, List.HandleOf(n));
    if (n->Value >= n->RefLine) {
      Ends.push_back({n->RefLine, self});
    } else {
      IrregularEnds.push_back(self);
    }
  }

  // The flow ends and the jumps straight from the store, in the order it made them, as long as
  // its nodes ascend by line with at most one jump of the list a line: the place where that
  // ends, the ends before it taken, or the end of the store. The untraced jumps go in a word
  // at a time.
  size_t TakeFromStore() {
    const size_t places = List.HandleCount();
    Untraced = IndexSet(places);
    int32_t line = -1;
    int32_t jumpLine = -1;
    firstLines_.resize((places + 63) / 64);
    for (size_t from = 0; from < places; from += 64) {
      const SymbolNode* const first = nodes_ + from;
      const size_t count = std::min<size_t>(64, places - from);
      uint64_t untraced = 0;
      for (size_t k = 0; k < count; ++k) {
        const SymbolNode* n = first + k;
        if (n->RefLine < line) return from + k;
        line = n->RefLine;
        if ((n->Kind & (KindEnd | KindJump)) == 0 || !n->InList(ClassAddress)) continue;
        if (IsEnd(n)) {
          AddEnd(n);
          continue;
        }
        if (line == jumpLine) return from + k;
        jumpLine = line;
        untraced |= uint64_t{!TestBit(n->Marks, 4)} << k;
      }
      Untraced.SetWord(from / 64, untraced);
      firstLines_[from / 64] = first->RefLine;
    }
    return places;
  }

  // The regular ends by their places in the store, with the count before each word of places.
  // The store ascends by line, so the ends on lines below t are those before the first place
  // of t's line or after, which the search for jumps finds anyway: no search of the ends.
  void CountEnds() {
    const size_t words = List.HandleCount() / 64 + 1;
    endPlaces_.assign(words, 0);
    endsBefore_.assign(words, 0);
    for (const End& e : Ends) {
      const size_t place = (e.Best & NumberMask) - 1;  // the end itself, before the suffixes
      endPlaces_[place / 64] |= uint64_t{1} << (place % 64);
    }
    for (size_t w = 1; w < words; ++w) {
      endsBefore_[w] = endsBefore_[w - 1] + static_cast<uint32_t>(std::popcount(endPlaces_[w - 1]));
    }
  }
  size_t EndsBefore(size_t place) const {
    const uint64_t below = endPlaces_[place / 64] & ((uint64_t{1} << (place % 64)) - 1);
    return endsBefore_[place / 64] + static_cast<size_t>(std::popcount(below));
  }
  std::vector<uint64_t> endPlaces_;
  std::vector<uint32_t> endsBefore_;

  // Jumps go straight to their group of 256 lines, and each group is sorted alone: one sort
  // of all of them cost more than the whole tracing. Each group gets its jumps in list order,
  // so a stable counting sort by the low byte of the line gives (line, position).
  void SortJumps() {
    InStore = false;
    std::array<uint32_t, 257> groupStart{};  // jumps of each group of 256 lines, for the sort
    for (const SymbolNode& n : List) {
      if (!IsEnd(&n) && IsJump(&n)) ++groupStart[(n.RefLine >> 8) + 1];
    }
    for (size_t g = 1; g < groupStart.size(); ++g) groupStart[g] += groupStart[g - 1];
    Jumps.resize(groupStart.back());
    std::array<uint32_t, 257> next = groupStart;
    for (const SymbolNode& n : List) {
      if (!IsEnd(&n) && IsJump(&n)) Jumps[next[n.RefLine >> 8]++] = List.HandleOf(&n);
    }
    std::vector<uint32_t> sorted;
    for (size_t g = 0; g + 1 < groupStart.size(); ++g) {
      const auto first = Jumps.begin() + groupStart[g];
      const auto last = Jumps.begin() + groupStart[g + 1];
      if (last - first < 2) continue;
      std::array<uint32_t, 257> at{};
      for (auto j = first; j != last; ++j) ++at[(List.NodeOf(*j)->RefLine & 0xFF) + 1];
      for (size_t b = 1; b < at.size(); ++b) at[b] += at[b - 1];
      sorted.resize(static_cast<size_t>(last - first));
      for (auto j = first; j != last; ++j) sorted[at[List.NodeOf(*j)->RefLine & 0xFF]++] = *j;
      std::copy(sorted.begin(), sorted.end(), first);
    }
    Untraced = IndexSet(Jumps.size());
    for (size_t i = 0; i < Jumps.size(); ++i) {
      if (!TestBit(JumpAt(i)->Marks, 4)) Untraced.Insert(i);
    }
  }

  size_t Places() const { return places_; }
  // Nodes never move, so their block's start is taken once: a place costs one step.
  SymbolNode* JumpAt(size_t i) const { return nodes_ + (InStore ? i : Jumps[i] - 1); }
  SymbolNode* NodeOf(Event e) const { return List.NodeOf(static_cast<uint32_t>(e & NumberMask)); }

  // The untraced jump with the lowest (line, position) at or after t, or nullptr; `from` is
  // the first place not below t.
  SymbolNode* BestJump(size_t from, size_t& index) {
    index = Untraced.FirstFrom(from);
    return index < Places() ? JumpAt(index) : nullptr;
  }
  uint32_t LineAt(size_t i) const { return JumpAt(i)->RefLine; }

  // True when the jump comes before the flow end in the order of events.
  bool Before(const SymbolNode* jump, Event end) const {
    if (jump->RefLine != KeyOf(end)) return jump->RefLine < KeyOf(end);
    const SymbolNode* endNode = NodeOf(end);
    if (jump->Value != endNode->Value) return jump->Value < endNode->Value;
    for (const SymbolNode* n = jump; n != nullptr && n->Value == jump->Value; n = SortedSymbolList::Next(n)) {
      if (n == endNode) return true;
    }
    return false;
  }

  // The first place whose line is not below t. The tracing mostly goes on at or
  // just after the line of its last event, so the search first tries the place after the one
  // found last time. Otherwise, with the jumps in the store, it looks up the first lines;
  // else it widens step by step from the place found last: a binary search over all jumps
  // for every event cost more than the rest of the tracing.
  size_t FirstJumpFrom(uint32_t t) {
    const size_t n = Places();
    if (lastFound_ < n && LineAt(lastFound_) < t) {
      const size_t next = lastFound_ + 1;  // every place before it lies below t
      if (next == n || !(LineAt(next) < t)) return lastFound_ = next;  // the usual step
    }
    lastFound_ = InStore ? FirstLinesFirstFrom(t) : WidenedFirstFrom(t);
    return lastFound_;
  }
  size_t FirstLinesFirstFrom(uint32_t t) const {
    // The first word whose first line is not below t: the places of the words before the one
    // before it lie below t, and so does that word's first place.
    const size_t word = FirstNotBelow(0, firstLines_.size(), [&](size_t w) { return firstLines_[w] < t; });
    if (word == 0) return 0;
    const size_t hi = std::min(Places(), word * 64);
    return FirstNotBelow((word - 1) * 64 + 1, hi, [&](size_t i) { return LineAt(i) < t; });
  }
  size_t WidenedFirstFrom(uint32_t t) const {
    const size_t n = Places();
    size_t lo = 0;
    size_t hi = n;
    size_t step = 1;
    if (lastFound_ < n && LineAt(lastFound_) < t) {
      lo = lastFound_ + 1;  // every jump before lo lies below t
      while (lo + step <= n && LineAt(lo + step - 1) < t) {
        lo += step;
        step *= 2;
      }
      hi = std::min(n, lo + step);
    } else {
      hi = lastFound_ < n ? lastFound_ : n;  // no jump from hi on lies below t
      while (hi >= step && !(LineAt(hi - step) < t)) {
        hi -= step;
        step *= 2;
      }
      lo = hi >= step ? hi - step : 0;
    }
    return FirstNotBelow(lo, hi, [&](size_t i) { return LineAt(i) < t; });
  }
  // After a subtree the search goes on at the line of the jump that opened it: when the jump's
  // place is its place in the store, the search takes its usual step from the place before.
  void ResumeAt(const SymbolNode* jump) {
    if (InStore && jump > nodes_) lastFound_ = static_cast<size_t>(jump - nodes_) - 1;
  }
  size_t lastFound_ = 0;
  SymbolNode* const nodes_;  // the node numbered 1
  size_t places_ = 0;
  size_t endFound_ = 0;

  // The flow end with the lowest value whose line and value lie at or after t.
  // Like the jumps, the search starts at the place found last time.
  // `from` is the first place of the jumps not below t.
  const Event* BestEnd(uint32_t t, size_t from) {
    const Event* best = nullptr;
    const size_t n = Ends.size();
    size_t i = endFound_;
    const auto below = [&](size_t k) { return Ends[k].RefLine < t; };
    if (InStore) {
      i = EndsBefore(from);
    } else {
      if (i < n && below(i)) ++i;
      // i answers when every end before it lies below t and it does not.
      const bool answers = (i == n || !below(i)) && (i == 0 || below(i - 1));
      if (!answers) {
        i = FirstNotBelow(0, n, below);
      }
    }
    endFound_ = i;
    if (i < n) best = &Ends[i].Best;
    for (const Event& e : IrregularEnds) {
      if (NodeOf(e)->RefLine >= t && KeyOf(e) >= t && (best == nullptr || e < *best)) best = &e;
    }
    return best;
  }

  // The jump that wins the pick at t without a search, or nullptr. The pick is a function of
  // t and of the jumps traced so far. When t is the line of the jump picked last, the next
  // untraced jump after it is the best jump at t; and the end that lost to the last jump still
  // loses to it if it lies on a lower line: every end that qualifies at t qualified then.
  // Most picks follow a jump that opened no subtree, on the next line.
  SymbolNode* FollowingJump(uint32_t t) {
    if (lastJump_ == nullptr || lastJump_->RefLine != t) return nullptr;
    const size_t index = Untraced.FirstFrom(lastJumpIndex_ + 1);
    if (index >= Places()) return nullptr;
    SymbolNode* jump = JumpAt(index);
    if (lostEnd_ != nullptr && !(jump->RefLine < KeyOf(*lostEnd_))) return nullptr;
    Untraced.Erase(index);
    lastJump_ = jump;
    lastJumpIndex_ = index;
    return jump;
  }
  // What the last pick gave: a jump at its place and the end it won against, or another event.
  void NoteJump(SymbolNode* jump, size_t index, const Event* end) {
    lastJump_ = jump;
    lastJumpIndex_ = index;
    lostEnd_ = end;
  }
  void NoteOther() { lastJump_ = nullptr; }
  // The jumps FollowingJump gives at t and then at the line of each, one after another, each
  // handed to `take` until it gives false.
  template <class Take>
  void FollowRun(uint32_t t, Take take) {
    if (lastJump_ == nullptr || lastJump_->RefLine != t) return;
    // Past the lost end a pick needs the search.
    const uint32_t limit = lostEnd_ == nullptr ? UINT32_MAX : KeyOf(*lostEnd_);
    for (size_t index = Untraced.FirstFrom(lastJumpIndex_ + 1); index < Places(); index = Untraced.FirstFrom(index + 1)) {
      SymbolNode* jump = JumpAt(index);
      if (jump->RefLine >= limit) return;
      Untraced.Erase(index);
      lastJump_ = jump;
      lastJumpIndex_ = index;
      if (!take(jump)) return;
    }
  }
  SymbolNode* lastJump_ = nullptr;
  size_t lastJumpIndex_ = 0;
  const Event* lostEnd_ = nullptr;  // in Ends or IrregularEnds, which no longer change
  // With the jumps in the store: the line of the first place of every word of 64 places, small
  // enough to stay in the cache. Searches that go far look there first: widening from the
  // place found last read a node in a new cache line at almost every step.
  std::vector<uint16_t> firstLines_;
};
}  // namespace
