// The area list: program and data areas in ascending address order. Like the symbol lists it
// offers what the run needs (is an address covered, insert an area at its place, the ordered
// walk, and the steps of the final merge); how it finds its places is its own business.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>

#include "context/indexes.h"

struct AreaNode {
  AreaNode() = default;
  AreaNode(uint32_t start, uint32_t end, bool isProgram) : Start(start), IsProgram(isProgram), End(end) {}

  // Sixteen bytes: a big image makes a thousand areas and more, and each fresh page of them
  // costs more than the steps that take a flag out of the word of the start.
  uint32_t Start : 31 = 0;
  bool IsProgram : 1 = true;
  uint32_t End = 0;  // exclusive; may be 16'10000

 private:
  friend class AreaList;
  AreaNode* next_ = nullptr;  // in the list, or among the free areas
};
static_assert(sizeof(AreaNode) == 16);

// The list keeps an index beside it while the areas are discovered, when asked to: the
// addresses some area covers, so that no search walks the list. The indexed list links its
// areas only when the discovery ends: an area inserted at addr goes after every area that
// starts at or below addr, so the order is that of the starts, and of the insertions among
// equal starts. Without the index every search and insertion walks the list, the reference
// that the index must always agree with.
class AreaList {
 public:
  // The ordered walk: `for (AreaNode& a : list)`.
  class Iterator {
   public:
    explicit Iterator(AreaNode* area) : area_(area) {}
    AreaNode& operator*() const { return *area_; }
    AreaNode* operator->() const { return area_; }
    Iterator& operator++() {
      area_ = Next(area_);
      return *this;
    }
    bool operator==(const Iterator&) const = default;

   private:
    AreaNode* area_;
  };

  explicit AreaList(bool indexed) : indexed_(indexed) {}
  AreaList(const AreaList&) = delete;
  AreaList& operator=(const AreaList&) = delete;

  // Starts the list with one empty program area at addr. std::bad_alloc, here and in every
  // step that makes an area, when memory runs out.
  AreaNode* Start(uint32_t addr);
  // True when some area holds addr (Start <= addr < End).
  bool Contains(uint32_t addr) const {
    if (index_) return addr < ValueSet::Size && index_->Covered.Contains(addr);
    return WalkContains(addr);
  }
  // A new empty program area at addr, at its place in address order (with the index, from the
  // end of the discovery on). addr lies in no area and not below the head's start.
  AreaNode* Insert(uint32_t addr);
  // Sets the end of an area while the areas are discovered: ends only grow then, so only the
  // new part needs marking.
  void SetEnd(AreaNode* area, uint32_t end) {
    if (index_) index_->Covered.InsertRange(std::max(area->Start, area->End), end);
    area->End = end;
  }
  // The discovery is over: from here on the list is only merged and walked.
  void EndDiscovery();

  // The merge: the area after `area` joins it (its end becomes the larger end); a new area
  // after `prev`.
  void JoinNext(AreaNode* area);
  AreaNode* AddAfter(AreaNode* prev, uint32_t start, uint32_t end, bool isProgram);

  // The walk; with the index only once the discovery has ended. The head is the first area made.
  AreaNode* Head() const { return head_; }
  static AreaNode* Next(const AreaNode* area) { return area->next_; }
  Iterator begin() const { return Iterator(head_); }
  Iterator end() const { return Iterator(nullptr); }

 private:
  struct Index {
    ValueSet Covered;
  };

  AreaNode* Make(uint32_t start, uint32_t end, bool isProgram);
  bool WalkContains(uint32_t addr) const;
  // The area after which an area at addr belongs.
  AreaNode* PlaceBefore(uint32_t addr);
  // Links every area made so far in the order of (start, making).
  void LinkInOrder();
  static void LinkAfter(AreaNode* prev, AreaNode* area) {
    area->next_ = prev->next_;
    prev->next_ = area;
  }

  const bool indexed_;
  AreaNode* head_ = nullptr;
  std::unique_ptr<Index> index_;
  std::deque<AreaNode> store_;  // in the order they were made
  AreaNode* free_ = nullptr;    // areas absorbed by a join, chained for reuse
};
