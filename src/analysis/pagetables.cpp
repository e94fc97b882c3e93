// Tables of low bytes whose high byte is a constant: all the routines lie in one page, and the
// code supplies the page itself. Two forms: LDA #>page / PHA, then LDA tbl,Y / PHA and an RTS
// (a dispatch by return: each byte is the routine's low byte minus one), and LDA tbl,X /
// STA ptr with LDA #>page / STA ptr+1 (or the 740's LDM) close by, then JMP (ptr).
#include <optional>

#include "analysis/opcodes.h"
#include "analysis/steps.h"

namespace {
constexpr int Around = 8;   // instructions looked at on either side of the load
constexpr int Enough = 3;   // a table must lead to this many routines, or all of a limited one
constexpr uint8_t LoadAImmediate = 0xA9;
constexpr uint8_t LoadMemory740 = 0x3C;  // LDM #value,zp

struct Dispatch {
  uint32_t Page;
  uint32_t Bias;
};

// The next instruction on the path, when the one at address falls through to it.
std::optional<uint32_t> After(const Analyser& a, uint32_t at) {
  const uint32_t next = at + a.Map.LengthAt(at);
  if (a.Trace.KindAt(at) != Flow::Continue || !a.Image.Holds(next) || !a.Map.IsStart(next)) return std::nullopt;
  return next;
}

bool ChangesStack(uint8_t opcode) {
  return opcode == 0x48 || opcode == 0x08 || opcode == 0x68 || opcode == 0x28 || opcode == 0x9A;
}

// LDA #page / PHA before the load, a PHA right after it, then an RTS, with no other change of
// the stack between.
std::optional<Dispatch> PushedPage(const Analyser& a, uint32_t load) {
  std::optional<uint32_t> at = After(a, load);
  if (!at || a.Image.At(*at) != Opcodes::PushA) return std::nullopt;
  bool returns = false;
  for (int n = 0; n < Around && !returns; ++n) {
    const uint32_t next = *at + a.Map.LengthAt(*at);
    if (!a.Image.Holds(next) || !a.Map.IsStart(next)) return std::nullopt;
    returns = a.Image.At(next) == Opcodes::Return;
    if (!returns && (ChangesStack(a.Image.At(next)) || a.Trace.KindAt(next) != Flow::Continue)) return std::nullopt;
    at = next;
  }
  if (!returns) return std::nullopt;
  at = PreviousInstruction(a, load);
  for (int n = 0; n < Around && at; ++n, at = PreviousInstruction(a, *at)) {
    const uint8_t opcode = a.Image.At(*at);
    if (opcode == Opcodes::PushA) {
      const std::optional<uint32_t> page = PreviousInstruction(a, *at);
      if (!page || a.Image.At(*page) != LoadAImmediate || a.Map.LengthAt(*page) != 2) return std::nullopt;
      return Dispatch{a.Image.At(*page + 1), 1};
    }
    if (ChangesStack(opcode)) return std::nullopt;
  }
  return std::nullopt;
}

// A constant stored to `dest` by the instruction at address (LDM) or by it and the one before
// (LDA # then STA).
std::optional<uint32_t> ConstantStored(const Analyser& a, uint32_t at, uint32_t dest) {
  if (a.Strict && a.Image.At(at) == LoadMemory740 && a.Map.LengthAt(at) == 3 && a.Image.At(at + 2) == dest) {
    return a.Image.At(at + 1);
  }
  if (StoreOfA(a, at) != dest) return std::nullopt;
  const std::optional<uint32_t> load = PreviousInstruction(a, at);
  if (!load || a.Image.At(*load) != LoadAImmediate || a.Map.LengthAt(*load) != 2) return std::nullopt;
  return a.Image.At(*load + 1);
}

// STA ptr right after the load, a JMP (ptr) soon after, and the page stored to ptr+1 on the
// way from a little before the load to the jump.
std::optional<Dispatch> StoredPage(const Analyser& a, uint32_t load) {
  const std::optional<uint32_t> store = After(a, load);
  if (!store) return std::nullopt;
  const std::optional<uint32_t> pointer = StoreOfA(a, *store);
  if (!pointer) return std::nullopt;
  const uint32_t high = (*pointer + 1) & 0xFFFF;
  std::optional<uint32_t> page;
  for (uint32_t pc = *store, n = 0;; ++n) {
    const uint32_t next = pc + a.Map.LengthAt(pc);
    if (n == Around || !a.Image.Holds(next) || !a.Map.IsStart(next)) return std::nullopt;
    if (a.Trace.KindAt(next) == Flow::JumpIndirect) {
      const Instruction ins = a.Trace.At(next);
      if (ins.RefCount == 0 || (ins.Refs[0].Value & 0xFFFF) != *pointer) return std::nullopt;
      break;
    }
    if (!page) page = ConstantStored(a, next, high);
    if (a.Trace.KindAt(next) != Flow::Continue || StoreOfA(a, next) == *pointer) return std::nullopt;
    pc = next;
  }
  std::optional<uint32_t> at = PreviousInstruction(a, load);
  for (int n = 0; n < Around && at && !page; ++n, at = PreviousInstruction(a, *at)) page = ConstantStored(a, *at, high);
  if (!page) return std::nullopt;
  return Dispatch{*page, 0};
}

// Reads the table from its base: entries below the image or in code show only that the base
// lies below the table; the table ends at the limit, at its first entry that does not lead
// to code, or where its bytes meet code. Takes it when enough entries lead to code.
bool TakeTable(Analyser& a, uint32_t base, uint32_t limit, const Dispatch& d) {
  uint32_t i = 0;
  while (i < limit && (base + i < a.Image.Start || (a.Image.Holds(base + i) && !a.Map.IsFree(base + i)))) ++i;
  const uint32_t first = i;
  int score = 0;
  auto target = [&](uint32_t index) { return ((d.Page << 8 | a.Image.At(base + index)) + d.Bias) & 0xFFFF; };
  for (; i < limit && a.Image.Holds(base + i) && a.Map.IsFree(base + i); ++i) {
    const uint32_t t = target(i);
    if (!a.Image.Holds(t) || a.Map.IsTable(t)) break;
    if (a.Map.IsStart(t)) {
      score += 2;
    } else if (a.Trace.LooksLikeCode(t)) {
      score += 1;
    } else {
      break;
    }
  }
  const uint32_t end = i;
  if (end - first < 2 || score < static_cast<int>(std::min<uint32_t>(Enough, limit))) return false;
  // The table as a whole leads to code: each entry is tried on its own.
  bool taken = false;
  for (i = first; i < end; ++i) taken = a.AcceptTarget(target(i), 1, true) || taken;
  if (taken) a.MarkTable(base + first, base + end);
  return taken;
}
}  // namespace

bool FindPageTables(Analyser& a) {
  const size_t before = a.Map.Instructions();
  for (uint32_t at = a.Map.NextStart(a.Image.Start, Site::IndexedLoad, a.TriedPageLoads); at < a.Image.End();
       at = a.Map.NextStart(at + 1, Site::IndexedLoad, a.TriedPageLoads)) {
    const uint8_t opcode = a.Image.At(at);
    if (a.Map.LengthAt(at) != 3 || (opcode != Opcodes::LoadIndexedX && opcode != 0xB9)) {
      a.Map.Pass(a.TriedPageLoads, at);
      continue;
    }
    // The loaded byte is pushed or stored at once: most indexed loads show at their next byte
    // that they are of neither form.
    const uint8_t next = a.Image.Holds(at + 3) ? a.Image.At(at + 3) : 0;
    std::optional<Dispatch> d;
    if (next == Opcodes::PushA) d = PushedPage(a, at);
    if (next == Opcodes::StoreZeroPage || next == Opcodes::StoreAbsolute) d = StoredPage(a, at);
    // The code around the load is known now and stays so: whatever it shows, it shows once.
    a.Map.Pass(a.TriedPageLoads, at);
    if (d) TakeTable(a, a.Image.WordAt(at + 1), IndexLimit(a, at), *d);
  }
  return a.Map.Instructions() != before;
}
