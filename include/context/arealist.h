// The area list: program and data areas in ascending address order. Like the symbol lists it
// offers what the run needs (is an address covered, insert an area at its place, the ordered
// walk, and the steps of the final merge); the plain walk and the indexed search are two
// implementations of one interface and must always agree.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "context/indexes.h"

struct AreaNode {
  AreaNode() = default;
  AreaNode(uint32_t start, uint32_t end, bool isProgram) : Start(start), End(end), IsProgram(isProgram) {}

  uint32_t Start = 0;
  uint32_t End = 0;  // exclusive; may be 16'10000
  bool IsProgram = true;

 private:
  friend class AreaList;
  AreaNode* next_ = nullptr;
  uint32_t handle_ = 0;
};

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

  AreaList() = default;
  AreaList(const AreaList&) = delete;
  AreaList& operator=(const AreaList&) = delete;
  virtual ~AreaList() = default;

  // Starts the list with one empty program area at addr. std::bad_alloc, here and in every
  // step that makes an area, when memory runs out.
  virtual AreaNode* Start(uint32_t addr);
  // True when some area holds addr (Start <= addr < End).
  virtual bool Contains(uint32_t addr) const;
  // A new empty program area at addr, linked in at its place in address order. addr lies in
  // no area and not below the head's start.
  virtual AreaNode* Insert(uint32_t addr);
  // Sets the end of an area while the areas are discovered: ends only grow then.
  virtual void SetEnd(AreaNode* area, uint32_t end) { area->End = end; }
  // The discovery is over: from here on the list is only merged and walked.
  virtual void EndDiscovery() {}

  // The merge: the area after `area` joins it (its end becomes the larger end); a new area
  // after `prev`.
  void JoinNext(AreaNode* area);
  AreaNode* AddAfter(AreaNode* prev, uint32_t start, uint32_t end, bool isProgram);

  AreaNode* Head() const { return head_; }
  static AreaNode* Next(const AreaNode* area) { return area->next_; }
  Iterator begin() const { return Iterator(head_); }
  Iterator end() const { return Iterator(nullptr); }

 protected:
  AreaNode* Make(uint32_t start, uint32_t end, bool isProgram);
  // A number for each area made here, for tables that keep many areas: its place + 1.
  uint32_t HandleOf(const AreaNode* area) const { return area->handle_; }
  AreaNode* AreaOf(uint32_t handle) { return &store_[handle - 1]; }
  // The area after which an area at addr belongs, found by walking.
  AreaNode* PlaceBefore(uint32_t addr) const;
  static void LinkAfter(AreaNode* prev, AreaNode* area) {
    area->next_ = prev->next_;
    prev->next_ = area;
  }

  AreaNode* head_ = nullptr;

 private:
  std::deque<AreaNode> store_;
  std::vector<AreaNode*> free_;  // areas absorbed by a join, for reuse
};

// The reference: every search walks the list from its head.
class WalkedAreaList final : public AreaList {};

// While the areas are discovered: the addresses some area covers, and the last area that
// starts at each start address, so that no search walks the list.
class IndexedAreaList final : public AreaList {
 public:
  AreaNode* Start(uint32_t addr) override;
  bool Contains(uint32_t addr) const override;
  AreaNode* Insert(uint32_t addr) override;
  void SetEnd(AreaNode* area, uint32_t end) override;
  void EndDiscovery() override { index_.reset(); }

 private:
  struct Index {
    ValueSet Covered;
    NumberTable LastAtStart;  // by start address; areas by their place in the store + 1
    ValueSet Starts;
  };
  void IndexStart(AreaNode* area);
  std::unique_ptr<Index> index_;
};
