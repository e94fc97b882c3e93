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

// The two MELPS740 tables differ in 16'62 and 16'E2; one source uses one of them.
bool CheckMulDiv(Assembly& a, const ShapeEntry& e, const SourceLine& line) {
  if (e.MulDiv == 0) return true;
  int& mine = e.MulDiv > 0 ? a.MulDivLine : a.NoMulDivLine;
  const int other = e.MulDiv > 0 ? a.NoMulDivLine : a.MulDivLine;
  if (other != 0) {
    a.Error(std::string(line.Mnemonic) + " and the " + (e.MulDiv > 0 ? "CLOSE_SW" : "MUL or DIV") + " on line " +
            std::to_string(other) + " belong to different MELPS740s (with and without MUL and DIV)");
    return false;
  }
  if (mine == 0) mine = a.Line;
  return true;
}
}  // namespace

void Place(Assembly& a, const Fixup& f, int64_t value) {
  auto put = [&a](uint32_t address, int64_t byte) {
    if (address < MemorySize) a.Memory[address] = static_cast<uint8_t>(byte);
  };
  switch (f.Kind) {
    case FixKind::Byte:
    case FixKind::Fill:
      if (value < 0 || value > 0xFF) {
        a.Errors.push_back({f.Line, "the value " + HexValue(value) + " does not fit in a byte"});
        return;
      }
      for (uint32_t i = 0; i < (f.Kind == FixKind::Fill ? f.Count : 1); ++i) put(f.Address + i, value);
      return;
    case FixKind::Word:
      if (value < 0 || value > 0xFFFF) {
        a.Errors.push_back({f.Line, "the value " + HexValue(value) + " does not fit in 16 bits"});
        return;
      }
      put(f.Address, value & 0xFF);
      put(f.Address + 1, value >> 8);
      return;
    case FixKind::Relative: {
      const uint32_t base = f.Address + 1;
      const int64_t distance = (value - static_cast<int64_t>(base)) & 0xFFFF;
      if (value < 0 || value > 0xFFFF || (distance > 0x7F && distance < 0xFF80)) {
        a.Errors.push_back({f.Line, "the branch target " + HexValue(value) + " is out of reach (-128 to +127 from " +
                                        HexValue(base & 0xFFFF) + ")"});
        return;
      }
      put(f.Address, distance & 0xFF);
      return;
    }
    case FixKind::SpecialPage:
      if (value < 0xFF00 || value > 0xFFFF) {
        a.Errors.push_back({f.Line, "the special-page target " + HexValue(value) + " is not in 16'FF00 to 16'FFFF"});
        return;
      }
      put(f.Address, value & 0xFF);
      return;
    case FixKind::Bit:
      if (value < 0 || value > 7 || f.Entry->Opcodes[static_cast<size_t>(value)] < 0) {
        a.Errors.push_back({f.Line, "the bit number " + HexValue(value) + " is not 0 to 7"});
        return;
      }
      put(f.Address, f.Entry->Opcodes[static_cast<size_t>(value)]);
      return;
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
  if (!CheckMulDiv(a, *e, line)) return;

  // Every value is read before a byte is written: a line with a fault writes nothing.
  std::array<Expr, OperandShape::MaxValues> values;
  for (size_t i = 0; i < e->StepCount; ++i) {
    if (!a.Read(shape.Values[i], values[i])) return;
  }
  // The opcode, the first of the shape until a bit number chooses; then room for the operands.
  const uint32_t start = a.Location;
  int16_t opcode = e->Opcodes[0];
  for (size_t b = 1; opcode < 0 && b < e->Opcodes.size(); ++b) opcode = e->Opcodes[b];
  a.Emit(static_cast<uint8_t>(opcode));
  while (a.Location < start + e->Length) a.Emit(0);
  uint32_t offset = 1;  // operand bytes follow the opcode
  for (size_t i = 0; i < e->StepCount; ++i) {
    Fixup f;
    f.Line = a.Line;
    f.Value = values[i];
    f.Address = start + offset;
    switch (e->Steps[i]) {
      case StepRead::Byte: f.Kind = FixKind::Byte; ++offset; break;
      case StepRead::Word: f.Kind = FixKind::Word; offset += 2; break;
      case StepRead::Relative: f.Kind = FixKind::Relative; ++offset; break;
      case StepRead::SpecialPage: f.Kind = FixKind::SpecialPage; ++offset; break;
      case StepRead::BitNumber:
        f.Kind = FixKind::Bit;
        f.Address = start;
        f.Entry = e;
        break;
    }
    PlaceOrWait(a, f);
  }
}
