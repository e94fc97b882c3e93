// Indirect jumps whose pointer lies in the image: JMP (abs) through a constant pointer, and the
// 65C02's JMP (abs,X) through a table of words.
#include "analysis/steps.h"

namespace {
constexpr uint32_t MostTableWords = 128;

// The words of a JMP (abs,X) table: up to the first pair of bytes that are code or outside.
bool ResolveTable(Analyser& a, uint32_t table) {
  bool any = false;
  uint32_t end = table;
  for (uint32_t i = 0; i < MostTableWords; ++i) {
    const uint32_t at = table + 2 * i;
    if (!a.Image.Holds(at + 1) || a.Map.CoverAt(at) != CodeMap::Free || a.Map.CoverAt(at + 1) != CodeMap::Free) break;
    if (!a.AcceptTarget(a.Image.WordAt(at))) {
      if (any) break;
      continue;
    }
    any = true;
    end = at + 2;
  }
  if (any) a.MarkTable(table, end);
  return any;
}
}  // namespace

bool ResolveIndirectJumps(Analyser& a) {
  bool added = false;
  for (uint32_t at = a.Map.NextStart(a.Image.Start, Site::IndirectJump); at < a.Image.End(); at = a.Map.NextStart(at + 1, Site::IndirectJump)) {
    if (a.ResolvedJumps.contains(at)) continue;
    const Instruction ins = a.Trace.At(at);
    if (ins.FlowKind() != Flow::JumpIndirect || ins.RefCount == 0) continue;
    const uint32_t pointer = ins.Refs[0].Value;
    if (!a.Image.Holds(pointer) || !a.Image.Holds(pointer + 1)) continue;
    const size_t before = a.Map.Instructions();
    if (ins.Form.Source.Form == FieldForm::Operand &&
        static_cast<OperandMode>(ins.Form.Source.Arg) == OperandMode::AbsoluteIndexedIndirect) {
      if (!ResolveTable(a, pointer)) continue;
    } else {
      // A constant pointer: its target is as sure as the jump.
      const uint32_t target = a.Image.WordAt(pointer);
      a.MarkTable(pointer, pointer + 2);
      a.Trace.Descend({target});
    }
    a.ResolvedJumps.insert(at);
    added = added || a.Map.Instructions() != before;
  }
  return added;
}
