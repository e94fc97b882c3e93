// Instruction lines: the operand's shape finds the opcode, the values become the operand bytes.
#include "assembler/assembly.h"
#include "assembler/operandshape.h"

namespace {
std::string Spelled(const SourceLine& line) {
  std::string text(line.Mnemonic);
  if (!line.Condition.empty()) text += "," + std::string(line.Condition);
  if (!line.Operand.empty()) text += " " + std::string(line.Operand);
  return text;
}
}  // namespace

bool CheckMulDiv(Assembly& a, const ShapeEntry& e, std::string_view mnemonic) {
  if (e.MulDiv == 0) return true;
  int& mine = e.MulDiv > 0 ? a.MulDivLine : a.NoMulDivLine;
  const int other = e.MulDiv > 0 ? a.NoMulDivLine : a.MulDivLine;
  if (other != 0) {
    a.Error(std::string(mnemonic) + " and the " + (e.MulDiv > 0 ? "CLOSE_SW" : "MUL or DIV") + " on line " +
            std::to_string(other) + " belong to different MELPS740s (with and without MUL and DIV)");
    return false;
  }
  if (mine == 0) mine = a.Line;
  return true;
}

void Place(Assembly& a, const Fixup& f, int64_t value) {
  uint8_t bytes[2] = {0, 0};
  if (!EncodeValue(f.Kind, f.Address, value, f.Entry, bytes)) {
    std::string text;
    switch (f.Kind) {
      case FixKind::Byte:
      case FixKind::Fill: text = "the value " + HexValue(value) + " does not fit in a byte"; break;
      case FixKind::Word: text = "the value " + HexValue(value) + " does not fit in 16 bits"; break;
      case FixKind::Relative:
        text = "the branch target " + HexValue(value) + " is out of reach (-128 to +127 from " +
               HexValue((f.Address + 1) & 0xFFFF) + ")";
        break;
      case FixKind::SpecialPage: text = "the special-page target " + HexValue(value) + " is not in 16'FF00 to 16'FFFF"; break;
      case FixKind::Bit: text = "the bit number " + HexValue(value) + " is not 0 to 7"; break;
    }
    a.Errors.push_back({f.Line, std::move(text)});
    return;
  }
  const uint32_t count = f.Kind == FixKind::Fill ? f.Count : f.Kind == FixKind::Word ? 2 : 1;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t address = f.Address + i;
    if (address < MemorySize) a.Memory[address] = bytes[f.Kind == FixKind::Word ? i : 0];
  }
}

void PlaceOrWait(Assembly& a, const Fixup& f) {
  if (const std::optional<int64_t> v = Evaluate(f.Value, a.Names)) {
    Place(a, f, *v);
  } else {
    a.Pending.Add(f);
  }
}

void AssembleInstruction(Assembly& a, const SourceLine& line) {
  ShapeKey key;
  OperandShape shape;
  InstructionKey(line.Mnemonic, line.Condition, key);
  ShapeOf(line.Operand, key, shape);
  if (a.Map == nullptr) a.Map = MapOfProcSet(a.ProcSet);
  const ShapeEntry* e = shape.TooMany || key.TooLong() ? nullptr : a.Map->Find(key);
  if (e == nullptr) {
    if (!IsOperation(line.Mnemonic)) {
      a.Error("unknown operation " + std::string(line.Mnemonic));
    } else {
      a.Error("the " + a.ProcSet + " has no instruction " + Spelled(line));
    }
    return;
  }
  if (!CheckMulDiv(a, *e, line.Mnemonic)) return;

  // Every value is read before a byte is written: a line with a fault writes nothing.
  std::array<Expr, OperandShape::MaxValues> values;
  for (size_t i = 0; i < e->StepCount; ++i) {
    if (!a.Read(shape.Values[i], values[i])) return;
  }
  EncodeInstruction(a, *e, values.data());
}

namespace {
// How an operand is encoded and at which byte of the instruction; offset is the next operand
// byte after the opcode, and moves past this operand. A bit number goes into the opcode.
struct OperandPlace {
  FixKind Kind;
  uint32_t At;
};
OperandPlace PlaceOf(StepRead step, uint32_t& offset) {
  switch (step) {
    case StepRead::Byte: break;
    case StepRead::Word: offset += 2; return {FixKind::Word, offset - 2};
    case StepRead::Relative: return {FixKind::Relative, offset++};
    case StepRead::SpecialPage: return {FixKind::SpecialPage, offset++};
    case StepRead::BitNumber: return {FixKind::Bit, 0};
  }
  return {FixKind::Byte, offset++};
}
}  // namespace

bool EncodeKnown(Assembly& a, const ShapeEntry& e, const int64_t* values) {
  if (e.StepCount == 1 && (e.Steps[0] == StepRead::Byte || e.Steps[0] == StepRead::Word)) {
    return EncodeOneOperand(a, e, values[0]);
  }
  uint8_t bytes[4] = {e.Opcode, 0, 0, 0};
  uint32_t offset = 1;  // operand bytes follow the opcode
  for (size_t i = 0; i < e.StepCount; ++i) {
    const OperandPlace place = PlaceOf(e.Steps[i], offset);
    if (place.At > 2 || !EncodeValue(place.Kind, a.Location + place.At, values[i], &e, bytes + place.At)) return false;
  }
  a.EmitInstruction(bytes, e.Length);
  return true;
}

void EncodeInstruction(Assembly& a, const ShapeEntry& e, const Expr* values) {
  // The opcode, then the operands. A value known here that fits is written with the opcode; the
  // others are placed after, or wait.
  const uint32_t start = a.Location;
  uint8_t bytes[4] = {e.Opcode, 0, 0, 0};
  FixKind kinds[OperandShape::MaxValues];
  uint32_t offsets[OperandShape::MaxValues];
  unsigned later = 0;  // bit i: value i is placed after the bytes are written
  uint32_t offset = 1;  // operand bytes follow the opcode
  for (size_t i = 0; i < e.StepCount; ++i) {
    const OperandPlace place = PlaceOf(e.Steps[i], offset);
    kinds[i] = place.Kind;
    offsets[i] = place.At;
    const std::optional<int64_t> v = Evaluate(values[i], a.Names);
    if (!v || offsets[i] > 2 || !EncodeValue(kinds[i], start + offsets[i], *v, &e, bytes + offsets[i])) later |= 1u << i;
  }
  a.EmitInstruction(bytes, e.Length);
  for (size_t i = 0; later != 0; ++i, later >>= 1) {
    if ((later & 1) == 0) continue;
    Fixup f;
    f.Kind = kinds[i];
    f.Address = start + offsets[i];
    f.Entry = &e;
    f.Value = values[i];
    f.Line = a.Line;
    PlaceOrWait(a, f);
  }
}
