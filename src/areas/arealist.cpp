// The area list: program areas in address order, joined and completed with data areas.
#include <algorithm>
#include <new>

#include "areas/areas.h"
#include "dialog/dialog.h"

namespace {
void FreeArea(Context& ctx, AreaNode* node) { ctx.FreeAreas.push_back(node); }
}  // namespace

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
  for (const AreaNode* a = ctx.AreaHead; a != nullptr; a = a->Next) {
    if (a->Start <= addr && addr < a->End) return true;
  }
  return false;
}

AreaNode* InsertArea(Context& ctx, uint32_t addr) {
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
      prev = ctx.AreaHead;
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
