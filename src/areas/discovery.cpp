// Program-area discovery: replays the flow of control over the jump and flow-end symbols
// of pass 1, from the start address, and records how far the flow reaches in each area.
#include <algorithm>
#include <array>
#include <bit>
#include <memory>
#include <vector>

#include "areas/areas.h"
#include "areas/eventorder.h"
#include "output/console.h"
#include "output/fatal.h"
#include "symbols/symbols.h"

namespace {
constexpr int BranchStackSize = 60;

// The return address is the line of the jump that opened the subtree.
struct BranchEntry {
  const SymbolNode* Jump = nullptr;
  AreaNode* Area = nullptr;
};

struct Trace {
  uint32_t TraceAddr = 0;
  std::array<BranchEntry, BranchStackSize + 1> BranchStack{};  // entries 1 to 60
  int StackDepth = 0;
  std::unique_ptr<EventOrder> Events;  // absent: every pick walks the list
};

// PickBranch through the fixed event order; the same choice as the list walk below.
// True when some jump, traced or not, leads to the address: its run is walked. Each jump
// line is picked once, so the runs walked add up to the list at most.
bool SomeJumpInRun(Context& ctx, uint32_t addr) {
  for (const SymbolNode* n = FirstAddressNode(ctx, addr); n != nullptr && n->Value == addr; n = SortedSymbolList::Next(n)) {
    if (IsJump(n)) return true;
  }
  return false;
}

SymbolNode* PickIndexed(Context& ctx, EventOrder& events, uint32_t t) {
  while (true) {
    size_t jumpIndex = 0;
    const size_t from = events.FirstJumpFrom(t);
    SymbolNode* jump = events.BestJump(from, jumpIndex);
    const EventOrder::Event* end = events.BestEnd(t, from);
    if (jump == nullptr && end == nullptr) {
      events.NoteOther();
      return nullptr;
    }
    const bool jumpWins = end == nullptr || (jump != nullptr && events.Before(jump, *end));
    SymbolNode* best = jumpWins ? jump : events.NodeOf(*end);
    SetBit(best->Marks, 4);
    if (!jumpWins) {
      events.NoteOther();
      return best;
    }
    events.Untraced.Erase(jumpIndex);
    events.NoteJump(jump, jumpIndex, end);
    if (end != nullptr && best->RefLine == EventOrder::KeyOf(*end) && !SomeJumpInRun(ctx, best->RefLine)) continue;
    return best;
  }
}

// True when some jump, traced or not, leads to the address.
bool SomeJumpLeadsTo(const Context& ctx, uint32_t addr) {
  for (const SymbolNode& n : ctx.Symbols[ClassAddress]) {
    if (IsJump(&n) && n.Value == addr) return true;
  }
  return false;
}

// The next event at or after TraceAddr: the nearest jumping line or flow end.
SymbolNode* PickBranch(Context& ctx, const Trace& trace) {
  const uint32_t t = trace.TraceAddr;
  if (trace.Events) {
    if (SymbolNode* jump = trace.Events->FollowingJump(t)) {
      SetBit(jump->Marks, 4);
      return jump;
    }
    return PickIndexed(ctx, *trace.Events, t);
  }
  while (true) {
    SymbolNode* best = nullptr;
    uint32_t bestKey = 0;
    const SymbolNode* nearestEnd = nullptr;
    for (SymbolNode& node : ctx.Symbols[ClassAddress]) {
      SymbolNode* n = &node;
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

void PopBranch(Context& ctx, Trace& trace, ProgressLetters& letters) {
  letters.Put('b');
  const BranchEntry& entry = trace.BranchStack[trace.StackDepth];
  trace.TraceAddr = entry.Jump->RefLine;
  ctx.CurArea = entry.Area;
  if (trace.Events) trace.Events->ResumeAt(entry.Jump);
  --trace.StackDepth;
}

// After a jump that opened no subtree the next pick is mostly the next jump, found without a
// search, which mostly opens none either (calls of code traced already): such runs go by here,
// each jump with only the steps it needs, up to the first that opens a subtree. The depth is
// the one the run's first jump passed the limit with. The area's end is set once, when the run
// ends: its lines ascend, so meanwhile it covers all from where it reached on to the last line.
// The letters of the jumps that went back are put at once, before anything that may fail.
void FollowJumps(Context& ctx, Trace& trace, ProgressLetters& letters, EventOrder& events) {
  AreaList& areas = *ctx.Areas;
  AreaNode* const area = ctx.CurArea;
  const uint32_t reachedFrom = std::max(area->Start, area->End);
  uint32_t reached = area->End;
  uint32_t line = trace.TraceAddr;
  // A target that sent a jump back sends every later one back: the areas only grow. Calls of
  // one routine often come one after another.
  uint32_t backTarget = UINT32_MAX;
  size_t backs = 0;
  bool opened = false;
  events.FollowRun(trace.TraceAddr, [&](SymbolNode* jump) {
    SetBit(jump->Marks, 4);
    line = jump->RefLine;
    reached = line;
    const uint32_t target = jump->Value;
    if (target == backTarget) {
      ++backs;
      return true;
    }
    const bool covered = (target >= reachedFrom && target < reached) || areas.Contains(target);
    if (target >= ctx.StartAddress && target < ctx.EndAddress && !covered) {
      letters.PutBacks(backs);
      areas.SetEnd(area, reached);
      letters.Put("Js");
      ++trace.StackDepth;
      trace.BranchStack[trace.StackDepth] = BranchEntry{jump, area};
      trace.TraceAddr = target;
      ctx.CurArea = InsertArea(ctx, target);
      opened = true;
      return false;
    }
    backTarget = target;
    ++backs;
    return true;
  });
  if (opened) return;
  trace.TraceAddr = line;
  // The next pick searches from the line of the run's last jump: from its place on.
  if (backs > 0) events.ResumeAt(events.lastJump_);
  letters.PutBacks(backs);
  if (reached != area->End) areas.SetEnd(area, reached);
}

// The tracing itself; its letters go to `letters`.
void TraceAreas(Context& ctx, Trace& trace, ProgressLetters& letters) {
  while (true) {
    SymbolNode* node = PickBranch(ctx, trace);
    if (node == nullptr) {
      letters.Put('T');
      if (trace.StackDepth == 0) break;
      PopBranch(ctx, trace, letters);
    } else if (IsEnd(node)) {
      letters.Put('E');
      SetAreaEnd(ctx, ctx.CurArea, node->Value);
      if (trace.StackDepth == 0) break;
      PopBranch(ctx, trace, letters);
    } else {
      letters.Put('J');
      trace.TraceAddr = node->RefLine;
      SetAreaEnd(ctx, ctx.CurArea, trace.TraceAddr);
      ++trace.StackDepth;
      if (trace.StackDepth > BranchStackSize) {
        letters.Drain();
        Fatal(ctx, FatalCode::AnalyzeStackOverflow);
      }
      letters.Put('s');
      const uint32_t target = node->Value;
      if (target >= ctx.StartAddress && target < ctx.EndAddress && !FindArea(ctx, target)) {
        trace.BranchStack[trace.StackDepth] = BranchEntry{node, ctx.CurArea};
        trace.TraceAddr = target;
        ctx.CurArea = InsertArea(ctx, target);
      } else {
        // Nothing to trace there (outside the image, or in an area made already): back at once
        // to the jumping line, in the same area.
        letters.Put('b');
        --trace.StackDepth;
        if (trace.Events) FollowJumps(ctx, trace, letters, *trace.Events);
      }
    }
  }
}
}  // namespace

void FindProgramAreas(Context& ctx) {
  ConsoleWrite(ctx, "\r\n");
  ConsoleLine(ctx, "Find Program areas: b(ack) E(nd) J(ump or call) s(ubtree) T(runcated)");
  Trace trace;
  trace.TraceAddr = ctx.StartAddress;
  NewAreaList(ctx, ctx.StartAddress);
  trace.StackDepth = 0;
  if (ctx.UseIndexes) trace.Events = std::make_unique<EventOrder>(ctx.Symbols[ClassAddress]);
  ProgressLetters letters(ctx);
  try {
    TraceAreas(ctx, trace, letters);
  } catch (const std::bad_alloc&) {
    // The letters so far show before the message, as they would have without the batches.
    letters.Drain();
    Fatal(ctx, FatalCode::OutOfMemory);
  }
  letters.Drain();
  ctx.Areas->EndDiscovery();
  MergeAreas(ctx);
  ctx.CurArea = ctx.Areas->Head();
}

void PrepareAreas(Context& ctx) {
  if (!ctx.DisassembleAll) FindProgramAreas(ctx);
}
