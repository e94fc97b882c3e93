// The area list's steps, and the procedures the discovery calls on it.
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
  if (indexed_) {
    index_ = std::make_unique<Index>();
    IndexStart(head_);
  }
  return head_;
}

bool AreaList::WalkContains(uint32_t addr) const {
  for (const AreaNode& a : *this) {
    if (a.Start <= addr && addr < a.End) return true;
  }
  return false;
}

AreaNode* AreaList::PlaceBefore(uint32_t addr) {
  if (index_) {
    // The walk would stop after the last area that starts at or below addr.
    const auto below = static_cast<uint32_t>(index_->Starts.Below(addr + 1));
    return AreaOf(*index_->LastAtStart.Find(below, [&](uint32_t h) { return AreaOf(h)->Start == below; }));
  }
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
  if (index_) IndexStart(area);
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

void AreaList::IndexStart(AreaNode* area) {
  const uint32_t start = area->Start;
  if (uint32_t* last = index_->LastAtStart.Find(start, [&](uint32_t h) { return AreaOf(h)->Start == start; })) {
    *last = HandleOf(area);
  } else {
    index_->LastAtStart.Add(start, HandleOf(area), [&](uint32_t h) { return AreaOf(h)->Start; });
  }
  index_->Starts.Insert(start);
}

bool FindArea(const Context& ctx, uint32_t addr) { return ctx.Areas->Contains(addr); }

AreaNode* InsertArea(Context& ctx, uint32_t addr) { return ctx.Areas->Insert(addr); }

void SetAreaEnd(Context& ctx, AreaNode* area, uint32_t end) { ctx.Areas->SetEnd(area, end); }

void NewAreaList(Context& ctx, uint32_t addr) {
  try {
    ctx.Areas = std::make_unique<AreaList>(ctx.UseIndexes);
    ctx.CurArea = ctx.Areas->Start(addr);
  } catch (const std::bad_alloc&) {
    Fatal(ctx, FatalCode::OutOfMemory);
  }
}
