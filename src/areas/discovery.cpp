// Program-area discovery: replays the flow of control over the jump and flow-end symbols
// of pass 1, from the start address, and records how far the flow reaches in each area.
#include <array>

#include "areas/areas.h"
#include "dialog/dialog.h"
#include "symbols/symbols.h"

namespace {
constexpr int BranchStackSize = 60;

struct BranchEntry {
  uint32_t ReturnAddr = 0;
  AreaNode* Area = nullptr;
};

struct Trace {
  uint32_t TraceAddr = 0;
  std::array<BranchEntry, BranchStackSize + 1> BranchStack{};  // entries 1 to 60
  int StackDepth = 0;
};

bool IsEnd(const SymbolNode* n) { return TestBit(n->Kind, 3); }
bool IsJump(const SymbolNode* n) { return TestBit(n->Kind, 1); }

// True when some jump, traced or not, leads to the address.
bool SomeJumpLeadsTo(const Context& ctx, uint32_t addr) {
  for (const SymbolNode* n = ctx.SymbolHeads[ClassAddress]->Next; n != nullptr; n = n->Next) {
    if (IsJump(n) && n->Value == addr) return true;
  }
  return false;
}

// The next event at or after TraceAddr: the nearest jumping line or flow end.
SymbolNode* PickBranch(Context& ctx, const Trace& trace) {
  const uint32_t t = trace.TraceAddr;
  while (true) {
    SymbolNode* best = nullptr;
    uint32_t bestKey = 0;
    const SymbolNode* nearestEnd = nullptr;
    for (SymbolNode* n = ctx.SymbolHeads[ClassAddress]->Next; n != nullptr; n = n->Next) {
      uint32_t key;
      if (IsEnd(n)) {
        if (n->RefLine < t || n->Value < t) continue;
        key = n->Value;
        if (nearestEnd == nullptr || n->Value < nearestEnd->Value) nearestEnd = n;
      } else if (IsJump(n)) {
        if (TestBit(n->Marks, 4) || n->RefLine < t) continue;
        key = n->RefLine;
      } else {
        continue;
      }
      if (best == nullptr || key < bestKey) {
        best = n;
        bestKey = key;
      }
    }
    if (best == nullptr) return nullptr;
    SetBit(best->Marks, 4);
    // A jump directly after a flow end only counts when some jump leads to its line.
    if (IsJump(best) && nearestEnd != nullptr && best->RefLine == nearestEnd->Value &&
        !SomeJumpLeadsTo(ctx, best->RefLine)) {
      continue;
    }
    return best;
  }
}

void PopBranch(Context& ctx, Trace& trace) {
  ConsoleWrite(ctx, "b");
  trace.TraceAddr = trace.BranchStack[trace.StackDepth].ReturnAddr;
  ctx.CurArea = trace.BranchStack[trace.StackDepth].Area;
  --trace.StackDepth;
}
}  // namespace

void FindProgramAreas(Context& ctx) {
  ConsoleWrite(ctx, "\r\n");
  ConsoleLine(ctx, "Find Program areas: b(ack) E(nd) J(ump or call) s(ubtree) T(runcated)");
  Trace trace;
  trace.TraceAddr = ctx.StartAddress;
  ctx.AreaHead = ctx.CurArea = NewArea(ctx, ctx.StartAddress);
  trace.StackDepth = 0;
  while (true) {
    SymbolNode* node = PickBranch(ctx, trace);
    if (node == nullptr) {
      ConsoleWrite(ctx, "T");
      if (trace.StackDepth == 0) break;
      PopBranch(ctx, trace);
    } else if (IsEnd(node)) {
      ConsoleWrite(ctx, "E");
      ctx.CurArea->End = node->Value;
      if (trace.StackDepth == 0) break;
      PopBranch(ctx, trace);
    } else {
      ConsoleWrite(ctx, "J");
      trace.TraceAddr = node->RefLine;
      ctx.CurArea->End = trace.TraceAddr;
      ++trace.StackDepth;
      if (trace.StackDepth > BranchStackSize) Fatal(ctx, 6);
      ConsoleWrite(ctx, "s");
      trace.BranchStack[trace.StackDepth] = BranchEntry{trace.TraceAddr, ctx.CurArea};
      const uint32_t target = node->Value;
      trace.TraceAddr = target;
      if (target >= ctx.StartAddress && target < ctx.EndAddress && !FindArea(ctx, target)) {
        ctx.CurArea = InsertArea(ctx, target);
      } else {
        PopBranch(ctx, trace);
      }
    }
  }
  MergeAreas(ctx);
  ctx.CurArea = ctx.AreaHead;
}

void PrepareAreas(Context& ctx) {
  if (!ctx.DisassembleAll) FindProgramAreas(ctx);
}
