// The area list's steps, and the procedures the discovery calls on it.
#include <algorithm>
#include <new>
#include <span>
#include <vector>

#include "areas/areas.h"
#include "output/console.h"
#include "output/fatal.h"

AreaNode* AreaList::Make(uint32_t start, uint32_t end, bool isProgram) {
  AreaNode* area = free_;
  if (area != nullptr) {
    free_ = area->next_;
  } else {
    area = &store_.emplace_back();
  }
  area->Start = start;
  area->End = end;
  area->IsProgram = isProgram;
  area->next_ = nullptr;
  return area;
}

AreaNode* AreaList::Start(uint32_t addr) {
  head_ = Make(addr, addr, true);
  if (indexed_) index_ = std::make_unique<Index>();
  return head_;
}

bool AreaList::WalkContains(uint32_t addr) const {
  for (const AreaNode& a : *this) {
    if (a.Start <= addr && addr < a.End) return true;
  }
  return false;
}

AreaNode* AreaList::PlaceBefore(uint32_t addr) {
  AreaNode* prev = head_;
  while (true) {
    AreaNode* cur = Next(prev);
    if (cur == nullptr || (addr >= prev->End && addr < cur->Start)) return prev;
    prev = cur;
  }
}

AreaNode* AreaList::Insert(uint32_t addr) {
  AreaNode* prev = index_ ? nullptr : PlaceBefore(addr);
  AreaNode* area = Make(addr, addr, true);
  if (prev != nullptr) LinkAfter(prev, area);
  return area;
}

void AreaList::EndDiscovery() {
  if (!index_) return;
  index_.reset();
  LinkInOrder();
}

// The walk puts an area after every area that starts at or below its start: the areas in the
// order of their starts, and of their making among equal starts. Two stable distributions, by
// the low and then the high byte of the start, give that order from the order of making; the
// areas' own links chain the buckets, so no room is needed beside them.
void AreaList::LinkInOrder() {
  // On the heap, where the index has just left room that is touched already; on the stack
  // they took a fresh page.
  constexpr size_t Buckets = 257;  // 16'10000 has a high byte of its own
  std::vector<AreaNode*> room(2 * Buckets);
  const auto first = std::span(room).first(Buckets);
  const auto last = std::span(room).last(Buckets);
  const auto put = [&](AreaNode* area, size_t bucket) {
    area->next_ = nullptr;
    if (first[bucket] == nullptr) {
      first[bucket] = area;
    } else {
      last[bucket]->next_ = area;
    }
    last[bucket] = area;
  };
  const auto chain = [&]() {
    AreaNode* head = nullptr;
    AreaNode* tail = nullptr;
    for (size_t b = 0; b < first.size(); ++b) {
      if (first[b] == nullptr) continue;
      if (tail == nullptr) {
        head = first[b];
      } else {
        tail->next_ = first[b];
      }
      tail = last[b];
      first[b] = nullptr;
    }
    return head;
  };
  for (AreaNode& area : store_) put(&area, area.Start & 0xFF);
  for (AreaNode* area = chain(); area != nullptr;) {
    AreaNode* next = area->next_;
    put(area, area->Start >> 8);
    area = next;
  }
  head_ = chain();
}

void AreaList::JoinNext(AreaNode* area) {
  AreaNode* next = Next(area);
  area->End = std::max(area->End, next->End);
  area->next_ = next->next_;
  next->next_ = free_;
  free_ = next;
}

AreaNode* AreaList::AddAfter(AreaNode* prev, uint32_t start, uint32_t end, bool isProgram) {
  AreaNode* area = Make(start, end, isProgram);
  LinkAfter(prev, area);
  return area;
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
