// The area list: the plain walk and the indexed search behind one interface, and the
// procedures the discovery calls on it.
#include <algorithm>
#include <new>

#include "areas/areas.h"
#include "output/console.h"
#include "output/fatal.h"

AreaNode* AreaList::Make(uint32_t start, uint32_t end, bool isProgram) {
  AreaNode* area = nullptr;
  if (!free_.empty()) {
    area = free_.back();
    free_.pop_back();
  } else {
    area = &store_.emplace_back();
    area->handle_ = static_cast<uint32_t>(store_.size());
  }
  area->Start = start;
  area->End = end;
  area->IsProgram = isProgram;
  area->next_ = nullptr;
  return area;
}

AreaNode* AreaList::Start(uint32_t addr) {
  head_ = Make(addr, addr, true);
  return head_;
}

bool AreaList::Contains(uint32_t addr) const {
  for (const AreaNode& a : *this) {
    if (a.Start <= addr && addr < a.End) return true;
  }
  return false;
}

AreaNode* AreaList::PlaceBefore(uint32_t addr) const {
  AreaNode* prev = head_;
  while (true) {
    AreaNode* cur = Next(prev);
    if (cur == nullptr || (addr >= prev->End && addr < cur->Start)) return prev;
    prev = cur;
  }
}

AreaNode* AreaList::Insert(uint32_t addr) {
  AreaNode* prev = PlaceBefore(addr);
  AreaNode* area = Make(addr, addr, true);
  LinkAfter(prev, area);
  return area;
}

void AreaList::JoinNext(AreaNode* area) {
  AreaNode* next = Next(area);
  area->End = std::max(area->End, next->End);
  area->next_ = next->next_;
  free_.push_back(next);
}

AreaNode* AreaList::AddAfter(AreaNode* prev, uint32_t start, uint32_t end, bool isProgram) {
  AreaNode* area = Make(start, end, isProgram);
  LinkAfter(prev, area);
  return area;
}

void IndexedAreaList::IndexStart(AreaNode* area) {
  const uint32_t start = area->Start;
  if (uint32_t* last = index_->LastAtStart.Find(start, [&](uint32_t h) { return AreaOf(h)->Start == start; })) {
    *last = HandleOf(area);
  } else {
    index_->LastAtStart.Add(start, HandleOf(area), [&](uint32_t h) { return AreaOf(h)->Start; });
  }
  index_->Starts.Insert(start);
}

AreaNode* IndexedAreaList::Start(uint32_t addr) {
  AreaNode* head = AreaList::Start(addr);
  index_ = std::make_unique<Index>();
  IndexStart(head);
  return head;
}

bool IndexedAreaList::Contains(uint32_t addr) const {
  if (!index_) return AreaList::Contains(addr);
  return addr < ValueSet::Size && index_->Covered.Contains(addr);
}

AreaNode* IndexedAreaList::Insert(uint32_t addr) {
  if (!index_) return AreaList::Insert(addr);
  // The walk stops after the last area that starts at or below addr.
  const auto below = static_cast<uint32_t>(index_->Starts.Below(addr + 1));
  AreaNode* prev = AreaOf(*index_->LastAtStart.Find(below, [&](uint32_t h) { return AreaOf(h)->Start == below; }));
  AreaNode* area = Make(addr, addr, true);
  LinkAfter(prev, area);
  IndexStart(area);
  return area;
}

void IndexedAreaList::SetEnd(AreaNode* area, uint32_t end) {
  // Areas only grow while they are discovered, so only the new part needs marking.
  if (index_) index_->Covered.InsertRange(std::max(area->Start, area->End), end);
  area->End = end;
}

bool FindArea(const Context& ctx, uint32_t addr) { return ctx.Areas->Contains(addr); }

AreaNode* InsertArea(Context& ctx, uint32_t addr) { return ctx.Areas->Insert(addr); }

void SetAreaEnd(Context& ctx, AreaNode* area, uint32_t end) { ctx.Areas->SetEnd(area, end); }

void NewAreaList(Context& ctx, uint32_t addr) {
  try {
    if (ctx.UseIndexes) {
      ctx.Areas = std::make_unique<IndexedAreaList>();
    } else {
      ctx.Areas = std::make_unique<WalkedAreaList>();
    }
    ctx.CurArea = ctx.Areas->Start(addr);
  } catch (const std::bad_alloc&) {
    Fatal(ctx, FatalCode::OutOfMemory);
  }
}
