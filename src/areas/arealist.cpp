// The area list: program areas in address order, joined and completed with data areas.
#include <algorithm>
#include <new>

#include "areas/areas.h"
#include "dialog/dialog.h"

namespace {
void FreeArea(Context& ctx, AreaNode* node) { ctx.FreeAreas.push_back(node); }

void IndexStart(AreaIndex& index, AreaNode* area) {
  index.LastAtStart.At(area->Start) = area;
  index.Starts.Insert(area->Start);
}
}  // namespace

void StartAreaIndex(Context& ctx) {
  ctx.AreaIdx = std::make_unique<AreaIndex>();
  for (AreaNode* a = ctx.AreaHead; a != nullptr; a = a->Next) {
    IndexStart(*ctx.AreaIdx, a);
    ctx.AreaIdx->Covered.InsertRange(a->Start, a->End);
  }
}

void EndAreaIndex(Context& ctx) { ctx.AreaIdx.reset(); }

void SetAreaEnd(Context& ctx, AreaNode* area, uint32_t end) {
  // Areas only grow while they are discovered, so only the new part needs marking.
  if (ctx.AreaIdx) ctx.AreaIdx->Covered.InsertRange(std::max(area->Start, area->End), end);
  area->End = end;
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
  if (ctx.AreaIdx) return addr < ValueSet::Size && ctx.AreaIdx->Covered.Contains(addr);
  for (const AreaNode* a = ctx.AreaHead; a != nullptr; a = a->Next) {
    if (a->Start <= addr && addr < a->End) return true;
  }
  return false;
}

AreaNode* InsertArea(Context& ctx, uint32_t addr) {
  if (ctx.AreaIdx) {
    // The walk below stops after the last area that starts at or below addr.
    AreaIndex& index = *ctx.AreaIdx;
    AreaNode* prev = *index.LastAtStart.Find(static_cast<uint32_t>(index.Starts.Below(addr + 1)));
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
