// The area list: program areas in address order, joined and completed with data areas.
#include <algorithm>
#include <chrono>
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

void ProgressLetters::Drain() {
  ConsoleWrite(ctx_, std::string_view(letters_.data(), count_));
  count_ = 0;
  constexpr auto Interval = std::chrono::milliseconds(20);
  const auto now = std::chrono::steady_clock::now();
  if (now - ctx_.LastProgressFlush >= Interval) {
    ConsoleFlush(ctx_);
    ctx_.LastProgressFlush = now;
  }
}

AreaNode* AllocateArea(Context& ctx, uint32_t addr) {
  AreaNode* node = nullptr;
  if (!ctx.FreeAreas.empty()) {
    node = ctx.FreeAreas.back();
    ctx.FreeAreas.pop_back();
  } else {
    node = &ctx.AreaStore.emplace_back();
  }
  *node = AreaNode{nullptr, addr, addr, true};
  return node;
}

AreaNode* NewArea(Context& ctx, uint32_t addr) {
  try {
    return AllocateArea(ctx, addr);
  } catch (const std::bad_alloc&) {
    Fatal(ctx, 3);
  }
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
    AreaNode* node = AllocateArea(ctx, addr);
    node->Next = prev->Next;
    prev->Next = node;
    IndexStart(index, node);
    return node;
  }
  AreaNode* prev = ctx.AreaHead;
  while (true) {
    AreaNode* cur = prev->Next;
    if (cur == nullptr) {
      AreaNode* node = AllocateArea(ctx, addr);
      prev->Next = node;
      return node;
    }
    if (addr >= prev->End && addr < cur->Start) {
      AreaNode* node = AllocateArea(ctx, addr);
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
  ProgressLetters letters(ctx);
  AreaNode* prev = ctx.AreaHead;
  while (prev->Next != nullptr) {
    AreaNode* cur = prev->Next;
    if (prev->End >= cur->Start) {
      letters.Put('.');
      prev->End = std::max(prev->End, cur->End);
      prev->Next = cur->Next;
      FreeArea(ctx, cur);
      // Starting again at the head would pass the same areas unchanged and come back here.
    } else {
      prev = cur;
    }
  }
  letters.Drain();
  ConsoleWrite(ctx, "\r\n");
  ConsoleWrite(ctx, "Add Data areas: ");
  // A data area between prev and the area after it, up to end.
  const auto addData = [&](AreaNode* prev, uint32_t end) {
    letters.Put('D');
    AreaNode* data = nullptr;
    try {
      data = AllocateArea(ctx, prev->End);
    } catch (const std::bad_alloc&) {
      letters.Drain();
      Fatal(ctx, 3);
    }
    data->End = end;
    data->IsProgram = false;
    data->Next = prev->Next;
    prev->Next = data;
  };
  for (prev = ctx.AreaHead;; prev = prev->Next) {
    AreaNode* cur = prev->Next;
    if (cur == nullptr) {
      if (prev->End < ctx.EndAddress) addData(prev, ctx.EndAddress);
      break;
    }
    if (prev->End < cur->Start) addData(prev, cur->Start);
  }
  letters.Drain();
  ConsoleFlush(ctx);
}
