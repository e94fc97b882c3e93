// The symbol lists: the plain walk and the indexed search behind one interface.
#include "context/symbollist.h"
#include "symbols/listindex.h"

FoundSymbol WalkedSymbolList::FindOrInsert(uint32_t value, uint8_t width, uint8_t kind, uint8_t marks,
                                           uint16_t refLine) {
  SymbolNode* first = Next(head_);
  if (first == nullptr) {
    SymbolNode* node = Make(value, width, kind, marks, refLine);
    LinkAfter(head_, node);
    return {node, true};
  }
  SymbolNode* cur = first;
  SymbolNode* prev = first;
  while (value > cur->Value && Next(cur) != nullptr) {
    prev = cur;
    cur = Next(cur);
  }
  if (value == cur->Value) {
    if (!isAddressList_) return {cur, false};
    for (SymbolNode* n = cur; n != nullptr && n->Value == value; n = Next(n)) {
      if (Matches(n, width, kind, refLine)) {
        n->Marks |= marks;
        return {n, false};
      }
    }
    SymbolNode* node = Make(value, width, kind, marks, refLine);
    LinkAfter(prev, node);
    return {node, true};
  }
  SymbolNode* node = Make(value, width, kind, marks, refLine);
  if (value < cur->Value) {
    LinkAfter(cur == first ? head_ : prev, node);
  } else {
    LinkAfter(cur, node);
  }
  return {node, true};
}

SymbolNode* WalkedSymbolList::FirstOf(uint32_t value) {
  for (SymbolNode& n : *this) {
    if (n.Value == value) return &n;
    if (n.Value > value) break;
  }
  return nullptr;
}

namespace {
// Runs of address symbols are walked to find a matching node while they are short; a run
// that grows this long gets its nodes into the key table, so a long run costs no walk.
constexpr size_t LongRun = 8;

uint64_t NodeKey(uint32_t value, uint8_t width, uint8_t kind, uint16_t refLine) {
  const uint64_t line = (kind & KindJump) != 0 ? refLine : 0;
  return (uint64_t{value} << 32) | (uint64_t{width} << 24) | (uint64_t{kind} << 16) | line;
}

uint64_t KeyOf(const SymbolNode* n) { return NodeKey(n->Value, n->Width, n->Kind, n->RefLine); }
}  // namespace

IndexedSymbolList::IndexedSymbolList(NodeStore& store, bool isAddressList, size_t expectedValues)
    : SortedSymbolList(store, isAddressList), expectedValues_(expectedValues) {}

IndexedSymbolList::~IndexedSymbolList() = default;

// The index, made at the first search, while the list is still empty: a run that never
// searches (one pass) pays nothing for it.
IndexedSymbolList::Index& IndexedSymbolList::TheIndex() {
  if (!index_) {
    index_ = std::make_unique<Index>();
    index_->RunLast.Reserve(expectedValues_);
  }
  return *index_;
}

// The slot that holds the last node of the run of a value present in the list. The many
// values below 256 (zero page, immediates) are found directly.
uint32_t* IndexedSymbolList::RunLastSlot(uint32_t value) {
  Index& index = *index_;
  if (value < index.LowLast.size()) return &index.LowLast[value];
  return index.RunLast.Find(value, [&](uint32_t n) { return NodeOf(n)->Value == value; });
}

void IndexedSymbolList::AddRun(SymbolNode* node) {
  Index& index = *index_;
  const uint32_t value = node->Value;
  if (value < index.LowLast.size()) {
    index.LowLast[value] = HandleOf(node);
  } else {
    index.RunLast.Add(value, HandleOf(node), [&](uint32_t n) { return NodeOf(n)->Value; });
  }
  index.Present.Insert(value);
}

// The node after which the run of `value` begins: the last node of the value below, or the head.
SymbolNode* IndexedSymbolList::NodeBefore(uint32_t value) {
  const int64_t below = index_->Present.Below(value);
  return below < 0 ? head_ : NodeOf(*RunLastSlot(static_cast<uint32_t>(below)));
}

// The node with this key among the runs marked long: keys are unique, a node is only made
// when no node of the run matches.
SymbolNode* IndexedSymbolList::FindKeyed(uint64_t key) {
  const uint32_t* slot = index_->Keyed.Find(key, [&](uint32_t n) { return KeyOf(NodeOf(n)) == key; });
  return slot == nullptr ? nullptr : NodeOf(*slot);
}

void IndexedSymbolList::AddKeyed(SymbolNode* node) {
  index_->Keyed.Add(KeyOf(node), HandleOf(node), [&](uint32_t n) { return KeyOf(NodeOf(n)); });
}

void IndexedSymbolList::MarkLongRun(uint32_t value, SymbolNode* first) {
  index_->LongRuns.Insert(value);
  for (SymbolNode* n = first; n != nullptr && n->Value == value; n = Next(n)) {
    if (FindKeyed(KeyOf(n)) == nullptr) AddKeyed(n);
  }
}

// The node of the run that starts at first with this key, or nullptr.
SymbolNode* IndexedSymbolList::FindInRun(SymbolNode* first, uint32_t value, uint64_t key) {
  if (index_->LongRuns.Contains(value)) return FindKeyed(key);
  size_t length = 0;
  SymbolNode* found = nullptr;
  for (SymbolNode* n = first; n != nullptr && n->Value == value; n = Next(n), ++length) {
    if (KeyOf(n) == key) {
      found = n;
      break;
    }
  }
  // A long search that found its node is as costly as one that did not: both index the run.
  if (length >= LongRun) MarkLongRun(value, first);
  return found;
}

// The common cases stay small, so that they are inlined where the table asks: a value that the
// list holds, and in the address list the run's last node matching. The rest is out of line.
inline FoundSymbol IndexedSymbolList::Find(uint32_t value, uint8_t width, uint8_t kind, uint8_t marks,
                                           uint16_t refLine) {
  if (index_ == nullptr || !index_->Present.Contains(value)) return InsertValue(value, width, kind, marks, refLine);
  // Only address runs hold more than one node.
  if (!isAddressList_) return {NodeOf(*RunLastSlot(value)), false};
  // A jump matches only a jump of its own line, so a line above every jump line so far needs
  // no search (pass 1 reads the lines in ascending order).
  const bool newJumpLine = (kind & KindJump) != 0 && int32_t{refLine} > topJumpLine_;
  if (!newJumpLine) {
    // Most runs hold one node: their last node answers without the search for the run's start.
    SymbolNode* last = NodeOf(*RunLastSlot(value));
    if (KeyOf(last) == NodeKey(value, width, kind, refLine)) {
      last->Marks |= marks;
      return {last, false};
    }
  } else if (gathering_) {
    return AddJumpLine(value, width, kind, marks, refLine);
  }
  return FindInRunOrInsert(value, width, kind, marks, refLine, newJumpLine);
}

FoundSymbol IndexedSymbolList::FindOrInsert(uint32_t value, uint8_t width, uint8_t kind, uint8_t marks,
                                            uint16_t refLine) {
  return Find(value, width, kind, marks, refLine);
}

// A value the list does not hold yet: a run of its own.
FoundSymbol IndexedSymbolList::InsertValue(uint32_t value, uint8_t width, uint8_t kind, uint8_t marks,
                                           uint16_t refLine) {
  TheIndex();  // made at the first search
  SymbolNode* node = Make(value, width, kind, marks, refLine);
  NoteJumpLine(node);
  if (gathering_) {
    NoteLowest(node);
  } else {
    LinkAfter(NodeBefore(value), node);
  }
  AddRun(node);
  return {node, true};
}

// A jump from a line above every jump line so far, while gathering: no node can match, and the
// new node joins its run's chain. The general path below does the same at three times the cost
// (a program of calls to one routine makes thousands of these).
FoundSymbol IndexedSymbolList::AddJumpLine(uint32_t value, uint8_t width, uint8_t kind, uint8_t marks,
                                           uint16_t refLine) {
  SymbolNode* first = NodeOf(*RunLastSlot(value));
  SymbolNode* node = Make(value, width, kind, marks, refLine);
  topJumpLine_ = refLine;
  if (index_->LongRuns.Contains(value)) AddKeyed(node);
  LinkAfter(first, node);
  if (value == lowest_.Value) {
    if (lowest_.Second == 0) lowest_.Second = HandleOf(node);
    lowest_.Newest = HandleOf(node);
  }
  return {node, true};
}

// An address run whose last node does not match: the match further in, or a new node.
FoundSymbol IndexedSymbolList::FindInRunOrInsert(uint32_t value, uint8_t width, uint8_t kind, uint8_t marks,
                                                 uint16_t refLine, bool newJumpLine) {
  // While gathering, the run's chain begins at its first node, whose place the index keeps.
  SymbolNode* prev = gathering_ ? nullptr : NodeBefore(value);
  SymbolNode* first = gathering_ ? NodeOf(*RunLastSlot(value)) : Next(prev);
  if (!newJumpLine) {
    if (SymbolNode* match = FindInRun(first, value, NodeKey(value, width, kind, refLine))) {
      match->Marks |= marks;
      return {match, false};
    }
  }
  SymbolNode* node = Make(value, width, kind, marks, refLine);
  NoteJumpLine(node);
  if (index_->LongRuns.Contains(value)) AddKeyed(node);
  if (gathering_) {
    LinkAfter(first, node);
    if (value == lowest_.Value) {
      if (lowest_.Second == 0) lowest_.Second = HandleOf(node);
      lowest_.Newest = HandleOf(node);
    }
  } else if (prev == head_) {
    // The run that starts the list: the new node goes right after its first node.
    LinkAfter(first, node);
    uint32_t* slot = RunLastSlot(value);
    if (*slot == HandleOf(first)) *slot = HandleOf(node);
  } else {
    LinkAfter(prev, node);
  }
  return {node, true};
}

SymbolNode* IndexedSymbolList::FirstOf(uint32_t value) {
  if (!TheIndex().Present.Contains(value)) return nullptr;
  return Next(NodeBefore(value));
}

void SymbolTable::ReserveFor(size_t imageSize) {
  // Each line of each pass defines at most three symbols, and a line takes at least a byte.
  imageSize_ = imageSize;
  store_.Reserve(imageSize >= NodeStore::MaxCapacity ? NodeStore::MaxCapacity : 6 * imageSize + 16);
}

FoundSymbol SymbolTable::FindOrInsert(int symbolClass, uint32_t value, uint8_t width, uint8_t kind, uint8_t marks,
                                      uint16_t refLine) {
  if (SymbolNode* next = Replayed(symbolClass, value, width, kind, marks, refLine)) return {next, false};
  // The indexed list is called as itself, so that its common cases are inlined here.
  SortedSymbolList& list = (*this)[symbolClass];
  const FoundSymbol found = indexed_ ? static_cast<IndexedSymbolList&>(list).Find(value, width, kind, marks, refLine)
                                     : list.FindOrInsert(value, width, kind, marks, refLine);
  if (found.Created) {
    found.Node->list_ = static_cast<uint32_t>(symbolClass + 1) & 7;
  } else {
    Resume(found.Node, refLine);
  }
  return found;
}

// Pass 1 replays nothing, so neither the replay's next node nor its resumption applies.
FoundSymbol SymbolTable::FindOrInsertScanned(int symbolClass, uint32_t value, uint8_t width, uint8_t kind,
                                             uint16_t refLine) {
  SortedSymbolList& list = (*this)[symbolClass];
  const FoundSymbol found = indexed_ ? static_cast<IndexedSymbolList&>(list).Find(value, width, kind, 0, refLine)
                                     : list.FindOrInsert(value, width, kind, 0, refLine);
  if (found.Created) found.Node->list_ = static_cast<uint32_t>(symbolClass + 1) & 7;
  return found;
}

SymbolNode* IndexedSymbolList::LowRunLast(uint32_t value) const {
  if (index_ == nullptr || value >= index_->LowLast.size()) return nullptr;
  return NodeOf(index_->LowLast[value]);
}

SymbolNode* SymbolTable::KnownLow(int symbolClass, uint32_t value, uint8_t width, uint8_t kind, uint16_t refLine) {
  if (!indexed_) return nullptr;
  SymbolNode* node = static_cast<const IndexedSymbolList&>(*lists_[static_cast<size_t>(symbolClass)]).LowRunLast(value);
  if (node == nullptr || !IsKeyOf(node, symbolClass, value, width, kind, refLine)) return nullptr;
  Resume(node, refLine);
  return node;
}

void SymbolTable::Replay() {
  if (!indexed_) return;  // the plain lists stay the reference
  replayNext_ = SymbolClassCount;  // after the heads of the lists
  replayEnd_ = store_.size();
}

void SymbolTable::Create(bool indexed) {
  indexed_ = indexed;
  for (int c = 0; c < SymbolClassCount; ++c) {
    const bool isAddressList = c == ClassAddress;
    // Random images define an address symbol about every 12 bytes; real programs fewer. Indexed
    // operands name offsets about half as often. The other lists grow as they need: their room
    // would cost fresh pages in every run. (A table takes its room only when it outgrows its
    // first size, so a list that stays small costs no more for it.)
    const size_t expected = c == ClassAddress ? imageSize_ / 12 : c == ClassOffset ? imageSize_ / 24 : 0;
    if (indexed) {
      lists_[static_cast<size_t>(c)] = std::make_unique<IndexedSymbolList>(store_, isAddressList, expected);
    } else {
      lists_[static_cast<size_t>(c)] = std::make_unique<WalkedSymbolList>(store_, isAddressList);
    }
  }
}
