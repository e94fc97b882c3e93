// Pass 1's symbols: gathered unordered, then every list put in order at once.
#include "context/symbollist.h"
#include "symbols/listindex.h"

// RunLastSlot for a value of the list.
uint32_t* IndexedSymbolList::PresentRunLastSlot(uint32_t value) {
  Index& index = *index_;
  if (value < index.LowLast.size()) return &index.LowLast[value];
  return index.RunLast.FindPresent(value, [&](uint32_t n) { return store_.At(n - 1)->Value == value; });
}

void IndexedSymbolList::Gather() {
  gathering_ = true;
  lowest_ = {0, 0, 0};
  formerLowest_.clear();
}

// A new value while gathering. Only the address list holds runs of more than one node.
void IndexedSymbolList::NoteLowest(const SymbolNode* node) {
  if (!isAddressList_) return;
  if (lowest_.Newest != 0 && node->Value >= lowest_.Value) return;
  if (lowest_.Newest != 0) formerLowest_.push_back(lowest_);
  lowest_ = {node->Value, HandleOf(node), 0};
}

// The runs are linked in ascending order of value, each run in the order its nodes would have
// had if each had been put in place when it was made: newest first, the run's first node
// last. Except in the run of a value that was the lowest of the list for a time: while it was,
// its new nodes went in directly after the run's first node. A run's chain is its first node,
// then the others newest first.
void IndexedSymbolList::Seal() {
  if (lowest_.Newest != 0) formerLowest_.push_back(lowest_);
  auto low = formerLowest_.rbegin();  // ascending
  SymbolNode* tail = head_;
  if (index_) {
    index_->Present.ForEach([&](uint32_t value) {
      uint32_t* slot = PresentRunLastSlot(value);
      SymbolNode* first = store_.At(*slot - 1);  // a value present has a node
      SymbolNode* newest = Next(first);
      const FormerLowest* wasLowest = nullptr;
      if (low != formerLowest_.rend() && low->Value == value) wasLowest = &*low++;
      if (newest == nullptr) {
        SetNext(tail, first);
        tail = first;
      } else if (wasLowest == nullptr || wasLowest->Second == 0) {
        SymbolNode* oldest = newest;
        while (Next(oldest) != nullptr) oldest = Next(oldest);
        SetNext(tail, newest);
        SetNext(oldest, first);
        SetNext(first, nullptr);
        tail = first;
      } else {
        // The nodes made while the value was the lowest stay behind the first node.
        SymbolNode* boundary = NodeOf(wasLowest->Newest);
        if (boundary == newest) {
          SetNext(tail, first);
        } else {
          SymbolNode* beforeBoundary = newest;
          while (Next(beforeBoundary) != boundary) beforeBoundary = Next(beforeBoundary);
          SetNext(tail, newest);
          SetNext(beforeBoundary, first);
          SetNext(first, boundary);
        }
        tail = NodeOf(wasLowest->Second);  // the end of the chain
        *slot = HandleOf(tail);
      }
    });
  }
  SetNext(tail, nullptr);
  formerLowest_ = {};
  gathering_ = false;
}

void SymbolTable::Gather() {
  if (!indexed_) return;
  for (auto& list : lists_) {
    auto& indexed = static_cast<IndexedSymbolList&>(*list);
    if (indexed.empty()) indexed.Gather();
  }
}

void SymbolTable::Seal() {
  if (!indexed_) return;
  for (auto& list : lists_) {
    auto& indexed = static_cast<IndexedSymbolList&>(*list);
    if (indexed.gathering_) indexed.Seal();
  }
}
