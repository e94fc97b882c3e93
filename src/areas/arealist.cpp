// The area list: program areas in address order, joined and completed with data areas.
#include <algorithm>
#include <new>

#include "areas/areas.h"
#include "dialog/dialog.h"

namespace {
void FreeArea(Context& ctx, AreaNode* node) { ctx.FreeAreas.push_back(node); }

// The first address at or after addr that no area covers (addr inside the image's range).
uint32_t FirstUncovered(AreaIndex& index, uint32_t addr) {
  addr -= index.Base;
  uint32_t root = addr;
  while (index.NextUncovered[root] != root) root = index.NextUncovered[root];
  while (index.NextUncovered[addr] != root) {
    const uint32_t next = index.NextUncovered[addr];
    index.NextUncovered[addr] = root;
    addr = next;
  }
  return root + index.Base;
}

// Areas only grow while they are discovered, so what is covered stays covered.
void Cover(AreaIndex& index, uint32_t start, uint32_t end) {
  const uint32_t last = index.Base + static_cast<uint32_t>(index.NextUncovered.size()) - 1;
  end = std::min(end, last);
  for (uint32_t a = FirstUncovered(index, start); a < end; a = FirstUncovered(index, a + 1)) {
    index.NextUncovered[a - index.Base] = a + 1 - index.Base;
  }
}

void IndexStart(AreaIndex& index, AreaNode* area) {
  index.LastAtStart[area->Start - index.Base] = area;
  index.Starts.Insert(area->Start);
}
}  // namespace

void StartAreaIndex(Context& ctx) {
  ctx.AreaIdx = std::make_unique<AreaIndex>();
  AreaIndex& index = *ctx.AreaIdx;
  // Areas start at the start address or at targets inside the image, and end by 16'10000.
  index.Base = ctx.StartAddress;
  const uint32_t span = std::max(ctx.EndAddress, static_cast<uint32_t>(ctx.StartAddress)) - index.Base;
  index.NextUncovered.resize(span + 2);
  for (uint32_t a = 0; a < index.NextUncovered.size(); ++a) index.NextUncovered[a] = a;
  index.LastAtStart.assign(span + 1, nullptr);
  for (AreaNode* a = ctx.AreaHead; a != nullptr; a = a->Next) {
    IndexStart(index, a);
    Cover(index, a->Start, a->End);
  }
}

void EndAreaIndex(Context& ctx) { ctx.AreaIdx.reset(); }

void SetAreaEnd(Context& ctx, AreaNode* area, uint32_t end) {
  area->End = end;
  if (ctx.AreaIdx) Cover(*ctx.AreaIdx, area->Start, end);
}

AreaNode* NewArea(Context& ctx, uint32_t addr) {
  AreaNode* node = nullptr;
  try {
    if (!ctx.FreeAreas.empty()) {
      node = ctx.FreeAreas.back();
      ctx.FreeAreas.pop_back();
    } else {
      node = &ctx.AreaStore.emplace_back();
    }
  } catch (const std::bad_alloc&) {
    Fatal(ctx, 3);
  }
  *node = AreaNode{nullptr, addr, addr, true};
  return node;
}

bool FindArea(const Context& ctx, uint32_t addr) {
  if (ctx.AreaIdx) return FirstUncovered(*ctx.AreaIdx, addr) != addr;
  for (const AreaNode* a = ctx.AreaHead; a != nullptr; a = a->Next) {
    if (a->Start <= addr && addr < a->End) return true;
  }
  return false;
}

AreaNode* InsertArea(Context& ctx, uint32_t addr) {
  if (ctx.AreaIdx) {
    // The walk below stops after the last area that starts at or below addr.
    AreaIndex& index = *ctx.AreaIdx;
    AreaNode* prev = index.LastAtStart[static_cast<size_t>(index.Starts.Below(addr + 1)) - index.Base];
    AreaNode* node = NewArea(ctx, addr);
    node->Next = prev->Next;
    prev->Next = node;
    IndexStart(index, node);
    return node;
  }
  AreaNode* prev = ctx.AreaHead;
  while (true) {
    AreaNode* cur = prev->Next;
    if (cur == nullptr) {
      AreaNode* node = NewArea(ctx, addr);
      prev->Next = node;
      return node;
    }
    if (addr >= prev->End && addr < cur->Start) {
      AreaNode* node = NewArea(ctx, addr);
      node->Next = cur;
      prev->Next = node;
      return node;
    }
    prev = cur;
  }
}

void MergeAreas(Context& ctx) {
  ConsoleWrite(ctx, "\r\n");
  ConsoleWrite(ctx, "Make Program areas contiguous: ");
  AreaNode* prev = ctx.AreaHead;
  while (prev->Next != nullptr) {
    AreaNode* cur = prev->Next;
    if (prev->End >= cur->Start) {
      ConsoleWrite(ctx, ".");
      prev->End = std::max(prev->End, cur->End);
      prev->Next = cur->Next;
      FreeArea(ctx, cur);
      // Starting again at the head would pass the same areas unchanged and come back here.
    } else {
      prev = cur;
    }
  }
  ConsoleWrite(ctx, "\r\n");
  ConsoleWrite(ctx, "Add Data areas: ");
  prev = ctx.AreaHead;
  while (true) {
    AreaNode* cur = prev->Next;
    if (cur == nullptr) {
      if (prev->End < ctx.EndAddress) {
        ConsoleWrite(ctx, "D");
        AreaNode* data = NewArea(ctx, prev->End);
        data->End = ctx.EndAddress;
        data->IsProgram = false;
        prev->Next = data;
      }
      break;
    }
    if (prev->End < cur->Start) {
      ConsoleWrite(ctx, "D");
      AreaNode* data = NewArea(ctx, prev->End);
      data->End = cur->Start;
      data->IsProgram = false;
      data->Next = cur;
      prev->Next = data;
    }
    prev = prev->Next;
  }
  ConsoleFlush(ctx);
}
