// Program-area discovery: replays the flow of control over the jump and flow-end symbols
// of pass 1, from the start address, and records how far the flow reaches in each area.
#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "areas/areas.h"
#include "dialog/dialog.h"
#include "symbols/symbols.h"

namespace {
constexpr int BranchStackSize = 60;

struct BranchEntry {
  uint32_t ReturnAddr = 0;
  AreaNode* Area = nullptr;
};

bool IsEnd(const SymbolNode* n) { return TestBit(n->Kind, 3); }
bool IsJump(const SymbolNode* n) { return TestBit(n->Kind, 1); }

// The events of the address list in the order the tracing takes them. The list does not
// change while the areas are traced, so the order is fixed once: jumps by (line, list
// position) with traced ones skipped, flow ends by their line with the best (value, list
// position) of every suffix.
struct EventOrder {
  struct Event {
    uint32_t Key;
    uint32_t Position;
    SymbolNode* Node;
  };
  std::vector<Event> Jumps;                // by (RefLine, position)
  std::vector<uint32_t> NextUntraced;      // union-find over Jumps; Jumps.size() for none
  std::vector<uint32_t> EndRefLines;       // regular flow ends by RefLine
  std::vector<Event> BestEndFrom;          // best (Value, position) of the ends from each index on
  std::vector<Event> IrregularEnds;        // flow ends whose value lies below their line
  ValueSet JumpTargets;

  explicit EventOrder(const Context& ctx) {
    std::vector<Event> ends;
    // Room for every node at once: untouched room costs nothing, regrowing costs fresh pages.
    Jumps.reserve(ctx.SymbolStore.size());
    ends.reserve(ctx.SymbolStore.size());
    uint32_t position = 0;
    for (SymbolNode* n = ctx.SymbolHeads[ClassAddress]->Next; n != nullptr; n = n->Next, ++position) {
      if (IsEnd(n)) {
        if (n->Value >= n->RefLine) {
          ends.push_back({n->RefLine, position, n});
        } else {
          IrregularEnds.push_back({n->Value, position, n});
        }
      } else if (IsJump(n)) {
        Jumps.push_back({n->RefLine, position, n});
      }
      if (IsJump(n)) JumpTargets.Insert(n->Value);
    }
    auto byKey = [](const Event& a, const Event& b) { return a.Key != b.Key ? a.Key < b.Key : a.Position < b.Position; };
    std::sort(Jumps.begin(), Jumps.end(), byKey);
    NextUntraced.resize(Jumps.size() + 1);
    for (uint32_t i = 0; i < NextUntraced.size(); ++i) NextUntraced[i] = i;
    for (uint32_t i = 0; i < Jumps.size(); ++i) {
      if (TestBit(Jumps[i].Node->Marks, 4)) NextUntraced[i] = i + 1;
    }
    std::sort(ends.begin(), ends.end(), byKey);
    EndRefLines.resize(ends.size());
    BestEndFrom.resize(ends.size());
    for (size_t i = ends.size(); i-- > 0;) {
      EndRefLines[i] = ends[i].Key;
      Event e{ends[i].Node->Value, ends[i].Position, ends[i].Node};
      BestEndFrom[i] = (i + 1 < ends.size() && byKey(BestEndFrom[i + 1], e)) ? BestEndFrom[i + 1] : e;
    }
  }

  uint32_t FirstUntraced(uint32_t i) {
    uint32_t root = i;
    while (NextUntraced[root] != root) root = NextUntraced[root];
    while (NextUntraced[i] != root) {
      const uint32_t next = NextUntraced[i];
      NextUntraced[i] = root;
      i = next;
    }
    return root;
  }

  // The untraced jump with the lowest (line, position) at or after t.
  const Event* BestJump(uint32_t t, uint32_t& index) {
    auto it = std::lower_bound(Jumps.begin(), Jumps.end(), t, [](const Event& e, uint32_t v) { return e.Key < v; });
    index = FirstUntraced(static_cast<uint32_t>(it - Jumps.begin()));
    return index < Jumps.size() ? &Jumps[index] : nullptr;
  }

  // The flow end with the lowest (value, position) whose line and value lie at or after t.
  const Event* BestEnd(uint32_t t) const {
    const Event* best = nullptr;
    const size_t i = static_cast<size_t>(std::lower_bound(EndRefLines.begin(), EndRefLines.end(), t) - EndRefLines.begin());
    if (i < BestEndFrom.size()) best = &BestEndFrom[i];
    for (const Event& e : IrregularEnds) {
      if (e.Node->RefLine >= t && e.Key >= t && (best == nullptr || e.Key < best->Key || (e.Key == best->Key && e.Position < best->Position))) {
        best = &e;
      }
    }
    return best;
  }
};

struct Trace {
  uint32_t TraceAddr = 0;
  std::array<BranchEntry, BranchStackSize + 1> BranchStack{};  // entries 1 to 60
  int StackDepth = 0;
  std::unique_ptr<EventOrder> Events;  // absent: every pick walks the list
};

// PickBranch through the fixed event order; the same choice as the list walk below.
SymbolNode* PickIndexed(EventOrder& events, uint32_t t) {
  while (true) {
    uint32_t jumpIndex = 0;
    const EventOrder::Event* jump = events.BestJump(t, jumpIndex);
    const EventOrder::Event* end = events.BestEnd(t);
    if (jump == nullptr && end == nullptr) return nullptr;
    const bool jumpWins = end == nullptr || (jump != nullptr && (jump->Key < end->Key || (jump->Key == end->Key && jump->Position < end->Position)));
    SymbolNode* best = jumpWins ? jump->Node : end->Node;
    SetBit(best->Marks, 4);
    if (!jumpWins) return best;
    events.NextUntraced[jumpIndex] = jumpIndex + 1;
    if (end != nullptr && best->RefLine == end->Node->Value && !events.JumpTargets.Contains(best->RefLine)) continue;
    return best;
  }
}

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
  if (trace.Events) return PickIndexed(*trace.Events, t);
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
  if (ctx.UseIndexes) {
    trace.Events = std::make_unique<EventOrder>(ctx);
    StartAreaIndex(ctx);
  }
  while (true) {
    SymbolNode* node = PickBranch(ctx, trace);
    if (node == nullptr) {
      ConsoleWrite(ctx, "T");
      if (trace.StackDepth == 0) break;
      PopBranch(ctx, trace);
    } else if (IsEnd(node)) {
      ConsoleWrite(ctx, "E");
      SetAreaEnd(ctx, ctx.CurArea, node->Value);
      if (trace.StackDepth == 0) break;
      PopBranch(ctx, trace);
    } else {
      ConsoleWrite(ctx, "J");
      trace.TraceAddr = node->RefLine;
      SetAreaEnd(ctx, ctx.CurArea, trace.TraceAddr);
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
  EndAreaIndex(ctx);
  MergeAreas(ctx);
  ctx.CurArea = ctx.AreaHead;
}

void PrepareAreas(Context& ctx) {
  if (!ctx.DisassembleAll) FindProgramAreas(ctx);
}
