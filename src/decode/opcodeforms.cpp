// The class rules: what every opcode of a class means in each variant. From them one table of
// 256 forms per variant is made at compile time, so the rules stay the only source of truth,
// and from the forms the shapes of the instruction lines.
#include <array>

#include "decode/instruction.h"
#include "decode/lineshape.h"
#include "decode/opcodetable.h"
#include "decode/operandformats.h"
#include "decode/patterns.h"

namespace {
using M = OperandMode;

// What the variant has.
struct Features {
  bool ExtOps;  // the instructions common to the 65C02 and the 65SC02
  bool BitOps;  // the 65C02's single-bit instructions
  bool Melps;   // the MELPS740's own instructions
  bool MulDiv;  // the MELPS740's MUL and DIV
};

// The plain R6502 gets no feature at all, so it keeps just the rules that test none.
// Melps740MulDiv is a Melps740 with MulDiv added, so a rule that tests Melps covers both.
constexpr Features FeaturesOf(Variant v) {
  return {v == Variant::R65C02 || v == Variant::R65SC02, v == Variant::R65C02,
          v == Variant::Melps740 || v == Variant::Melps740MulDiv, v == Variant::Melps740MulDiv};
}

// Arg means a register code or a mode number depending on Form. It is stored signed because one
// mode, the code address, is -12.
constexpr Field R(int code) { return {FieldForm::Register, static_cast<int8_t>(code)}; }
constexpr Field O(M mode) { return {FieldForm::Operand, static_cast<int8_t>(mode)}; }
// Lets a rule compute the mode from opcode bits, as in O(L) or O(L + 1).
constexpr Field O(int mode) { return O(static_cast<M>(mode)); }
constexpr Field F(FieldForm form) { return {form, 0}; }

// Operand bytes a field takes.
constexpr int BytesOf(Field f) {
  // These sizes give the form its Length, while AddSteps counts the bytes through FormatOf;
  // EntryFor stops the build if the two differ.
  switch (f.Form) {
    case FieldForm::Operand:
      switch (static_cast<M>(f.Arg)) {
        case M::AbsoluteY:
        case M::AbsoluteIndexedIndirect:
        case M::AbsoluteIndirect:
        case M::Absolute:
        case M::AbsoluteCode:
        case M::AbsoluteX: return 2;
        default: return 1;
      }
    case FieldForm::ZeroPageBit:
    case FieldForm::SpecialPage:
    case FieldForm::MulSource:
    case FieldForm::DivSource: return 1;
    // Registers, accumulator bits and the MUL and DIV destinations lie in the opcode itself or are
    // implied, so they take no byte.
    default: return 0;
  }
}

// Builds an OpcodeForm in one expression: the constructor sets operation, fields and length, and
// the chained calls add what differs from plain sequential flow. Length is derived, so a rule
// cannot state a wrong one: a test-and-jump on a zero page bit has 1 + 1 + 1 = 3 bytes.
struct Form {
  OpcodeForm f;
  constexpr Form(int op, Field src = {}, Field dst = {}) {
    f.Operation = static_cast<uint8_t>(op);
    f.Source = src;
    f.Dest = dst;
    f.Length = static_cast<uint8_t>(1 + BytesOf(src) + BytesOf(dst));
    f.FlowKind = Flow::Continue;
  }
  constexpr Form& Cond(int code) { f.Condition = static_cast<int8_t>(code); return *this; }
  constexpr Form& Bit(int n) { f.Bit = static_cast<int8_t>(n); return *this; }
  constexpr Form& Goes(Flow flow) { f.FlowKind = flow; return *this; }
  constexpr operator OpcodeForm() const { return f; }  // NOLINT: a built form is the form
};

// The default form must keep Flow::DataByte and a length of 1: InstructionCount leaves it out by
// its flow, and EntryFor accepts an entry without reads only at length 1.
constexpr OpcodeForm Data{};

// The rule of the opcode's class; Data where no rule applies in this variant.
constexpr OpcodeForm RuleOf(Features v, uint8_t op) {
  // The high and low nibbles; many rules take a register, bit number or mode straight from them.
  const int H = op >> 4;
  const int L = op & 0x0F;
  // The top three bits choose the operation and the name codes are those of the 0x01 column: 0x7D
  // gives 0x60 + 1 = 0x61, ADDC.
  const int AluCode = (op & 0xE0) + 1;
  // The same for the shift, DEC and INC group: 0xDE gives 0xC0 + 6 = 0xC6, DEC.
  const int ShiftCode = (op & 0xE0) + 6;
  const Field A = R(Reg::A);

  // The case numbers are the class numbers PatternIndexOf returns, so a change of numbering there
  // must be made here too.
  switch (PatternIndexOf(op)) {
    case 1: return Form(op);
    case 2:
      // Comes before the Melps test because this opcode of the class exists in every variant.
      if (op == 0xA2) return Form(Op::Move, O(M::Immediate), R(Reg::X));
      if (!v.Melps) return Data;
      switch (op) {
        case 0x02: return Form(Op::Call, O(M::ZeroPageIndirect)).Goes(Flow::CallIndirect);
        case 0x22: return Form(Op::Call, F(FieldForm::SpecialPage)).Goes(Flow::Call);
        case 0x42: return Form(Op::Stop);
        case 0x62: return v.MulDiv ? Form(Op::Mul, F(FieldForm::MulSource), F(FieldForm::MulDest)) : Data;
        case 0x82: return Form(Op::Swap, O(M::ZeroPage));
        case 0xC2: return Form(Op::Wait);
        // With MUL and DIV this opcode changes its meaning instead of being added, so CLOSE_SW is
        // not available there.
        case 0xE2: return v.MulDiv ? Form(Op::Div, F(FieldForm::DivSource), F(FieldForm::DivDest)) : Form(Op::CloseSw);
        default: return Data;
      }
    case 3:
      if (!v.Melps) return Data;
      // An even high nibble tests for a set bit, an odd one for a clear bit, and the upper three
      // bits are the bit number: 0x33 has H = 3, so condition 1 (BC) and bit 1.
      return Form(Op::TestJump, F(FieldForm::AccumulatorBit), O(M::Relative))
          .Cond(H & 1).Bit((H >> 1) & 7).Goes(Flow::Branch);
    case 4: return v.ExtOps ? Form(op, A, O(M::ZeroPage)) : Data;
    case 5: return Form(Op::Move, A, O(M::ZeroPageIndexedIndirect));
    case 6: return Form(AluCode, O(M::ZeroPageIndexedIndirect), A);
    case 7: return Form(Op::Move, A, O(M::ZeroPage));
    case 8: return Form(AluCode, O(M::ZeroPage), A);
    case 9: return Form(Op::Move, R(L), O(M::ZeroPage));
    case 10: return Form(Op::Move, O(M::ZeroPage), R(L));
    case 11: return Form(ShiftCode, O(M::ZeroPage));
    case 12:
      if (v.Melps) {
        return Form(Op::TestJump, F(FieldForm::ZeroPageBit), O(M::Relative))
            .Cond(H & 1).Bit((H >> 1) & 7).Goes(Flow::Branch);
      }
      if (!v.BitOps) return Data;
      // Bit 7 of the opcode separates CLR (0x07) from SET (0x87), and the rest of the high nibble
      // is the bit number: 0x97 gives 0x87, SET, with bit 1.
      return Form(op & 0x87, F(FieldForm::ZeroPageBit)).Bit(H & 7);
    // 0x48 gives 0x08, PUSH, and register 4 + 3 = 7, A; 0x28 gives POP and register 3, F.
    case 13: return Form(op & 0x28, R((H & 4) + 3));
    case 14: return v.ExtOps ? Form(op, O(M::Immediate), A) : Data;
    case 15: return Form(AluCode, O(M::Immediate), A);
    case 16: return Form(ShiftCode, A);
    case 17:
      if (!v.Melps) return Data;
      return Form((H & 1) ? Op::Clr : Op::Set, F(FieldForm::AccumulatorBit)).Bit((H >> 1) & 7);
    // 0x0C gives 0x04, BIS, and 0x1C gives 0x14, BIC.
    case 18: return v.ExtOps ? Form(op & 0x14, A, O(M::Absolute)) : Data;
    case 19: return Form(Op::Move, A, O(M::Absolute));
    case 20: return Form(AluCode, O(M::Absolute), A);
    // The mask brings the low nibble back to a register code: 0xC becomes 4 (Y), 0xE becomes 6
    // (X).
    case 21: return Form(Op::Move, R(L & 7), O(M::Absolute));
    case 22: return Form(Op::Move, O(M::Absolute), R(L & 7));
    case 23: return Form(ShiftCode, O(M::Absolute));
    case 24:
      if (v.Melps) return Form((H & 1) ? Op::Clr : Op::Set, F(FieldForm::ZeroPageBit)).Bit((H >> 1) & 7);
      if (!v.BitOps) return Data;
      // Here the upper half of the opcodes tests for a set bit: 0x8F gives condition 0 (BS) and
      // 0x0F condition 1 (BC), the bit number being H & 7 in both.
      return Form(Op::TestJump, F(FieldForm::ZeroPageBit), O(M::Relative))
          .Cond(1 - (op >> 7)).Bit(H & 7).Goes(Flow::Branch);
    case 25: return Form(Op::Jump, O(M::Relative)).Cond(H + Reg::ConditionBase).Goes(Flow::Branch);
    case 26: return Form(Op::Move, A, O(M::ZeroPageIndirectIndexed));
    case 27: return Form(AluCode, O(M::ZeroPageIndirectIndexed), A);
    case 28: return v.ExtOps ? Form(Op::Move, A, O(M::ZeroPageIndirect)) : Data;
    case 29:
      if (v.Melps) {
        if (op == 0x12 || op == 0x32) return Form(op);
        if (op == 0xB2) return Form(Op::Jump, O(M::ZeroPageIndirect)).Goes(Flow::JumpIndirect);
        return Data;
      }
      return v.ExtOps ? Form(AluCode, O(M::ZeroPageIndirect), A) : Data;
    case 30: return Form(Op::Move, A, O(M::ZeroPageX));
    case 31: return Form(AluCode, O(M::ZeroPageX), A);
    // Register and index mode both follow from the low nibble: 0x94 stores Y with mode 5, indexed
    // by X, and 0x96 stores X with mode 7, indexed by Y.
    case 32: return Form(Op::Move, R(L & 7), O(L + 1));
    case 33: return Form(Op::Move, O(L + 1), R(L & 7));
    case 34: return Form(ShiftCode, O(M::ZeroPageX));
    case 35: return Form(Op::Move, R(Reg::Y), A);
    case 36: return Form(op);
    case 37: return Form(Op::Move, A, O(M::AbsoluteY));
    case 38: return Form(AluCode, O(M::AbsoluteY), A);
    case 39:
      // The two families assign 0x1A and 0x3A the opposite way round, so the branches must not be
      // merged.
      if (v.Melps) return Form(op == 0x1A ? Op::Dec : Op::Inc, A);
      return v.ExtOps ? Form(op == 0x1A ? Op::Inc : Op::Dec, A) : Data;
    case 40: return Form(Op::Move, A, O(M::AbsoluteX));
    case 41: return Form(AluCode, O(M::AbsoluteX), A);
    // The low nibble is the mode number: 0x9C gives 12, absolute, and 0x9E gives 14, absolute
    // indexed by X.
    case 42: return v.ExtOps ? Form(Op::Clr, O(L)) : Data;
    case 43: return Form(Op::Move, O(M::AbsoluteX), R(Reg::Y));
    case 44: return Form(Op::Move, O(M::AbsoluteY), R(Reg::X));
    case 45: return Form(ShiftCode, O(M::AbsoluteX));
    // AbsoluteCode rather than Absolute, because its format has the Jump kind, from which
    // DecodeEntry sets Target.
    case 46: return Form(Op::Call, O(M::AbsoluteCode)).Goes(Flow::Call);
    case 47: return Form(op).Goes(Flow::Return);
    case 48: return (v.ExtOps || v.Melps) ? Form(Op::Jump, O(M::Relative)).Goes(Flow::Jump) : Data;
    case 49: return Form(Op::Move, O(M::Immediate), R(Reg::Y));
    case 50: return Form(Op::Comp, O(M::Immediate), R(H & 7));
    case 51: return Form(Op::Test, O(L), A);
    case 52:
      if (v.ExtOps) return Form(Op::Test, O(op == 0x34 ? M::ZeroPageX : M::AbsoluteX), A);
      // The immediate byte comes first in the instruction, then the zero page address, which is
      // also the order of Source and Dest.
      if (v.Melps && op == 0x3C) return Form(Op::Move, O(M::Immediate), O(M::ZeroPage));
      return Data;
    case 53: return v.Melps ? Form(op, O(M::ZeroPage)) : Data;
    case 54: return Form(Op::Jump, O(M::AbsoluteCode)).Goes(Flow::Jump);
    case 55:
      if (v.ExtOps) return Form(Op::Clr, O(M::ZeroPage));
      return v.Melps ? Form(Op::Test, O(M::ZeroPage)) : Data;
    case 56: return Form(Op::Jump, O(M::AbsoluteIndirect)).Goes(Flow::JumpIndirect);
    case 57: return v.ExtOps ? Form(Op::Clr, O(M::ZeroPageX)) : Data;
    case 58: return v.ExtOps ? Form(Op::Jump, O(M::AbsoluteIndexedIndirect)).Goes(Flow::JumpIndirect) : Data;
    // 0xCC compares Y (12 - 8 = 4) with mode 12, absolute; 0xE4 compares X (6) with mode 4, zero
    // page.
    case 59: return Form(Op::Comp, O(L), R(H - 8));
    // 0x5A gives PUSH and register 1 + 3 = 4, Y; 0xFA gives POP and register 3 + 3 = 6, X.
    case 60: return v.ExtOps ? Form(op & 0x28, R((H >> 2) + 3)) : Data;
    case 61: return Form(Op::Inc, R(H & 7));
    case 62: return Form(Op::Dec, R(Reg::Y));
    case 63: return Form(Op::Dec, R(Reg::X));
    // 0x8A moves X to register 7, A, and 0x9A to register 8, S.
    case 64: return Form(Op::Move, R(Reg::X), R((H & 1) + 7));
    case 65: return Form(Op::Move, A, R(L - 4));
    case 66: return Form(Op::Move, R(Reg::S), R(Reg::X));
    case 67: return Form(op);
    default: return Data;
  }
}

// The reads of one field, in the order of its bytes; `at` is the byte the next read begins at.
constexpr void AddSteps(OpcodeEntry& e, Field field, uint8_t& at) {
  // Appends a step at the current byte and moves on. The three slots are just enough for the
  // longest case, a zero page bit with a relative target.
  auto add = [&e, &at](OperandStep step, int bytes) {
    step.At = at;
    e.Steps[e.StepCount++] = step;
    at = static_cast<uint8_t>(at + bytes);
  };
  auto operand = [&add](OperandMode mode) {
    // A mode without a format gives nullptr here, and reading through it in a constant expression
    // stops the build.
    const OperandFormat* f = FormatOf(mode);
    const StepRead read = f->Read == OperandReader::Byte   ? StepRead::Byte
                          : f->Read == OperandReader::Word ? StepRead::Word
                                                           : StepRead::Relative;
    add({read, f->Width, f->Kind, f->Class}, read == StepRead::Word ? 2 : 1);
  };
  // The bit number comes from the form, not from an operand byte, so this step advances by 0; its
  // width of 3 covers 0 to 7.
  constexpr OperandStep Bit{StepRead::BitNumber, 3, SymbolKind::None, SymbolList::Bit};
  switch (field.Form) {
    case FieldForm::Operand: operand(static_cast<OperandMode>(field.Arg)); break;
    case FieldForm::ZeroPageBit:
      // Address before bit, as PiecesOf writes them: the names are matched to the steps by order
      // alone.
      operand(OperandMode::ZeroPage);
      add(Bit, 0);
      break;
    case FieldForm::AccumulatorBit: add(Bit, 0); break;
    // One byte is read but the value is a full address: 0x34 names 0xFF34.
    case FieldForm::SpecialPage: add({StepRead::SpecialPage, 16, SymbolKind::Jump, SymbolList::Address}, 1); break;
    case FieldForm::MulSource:
    case FieldForm::DivSource: operand(OperandMode::ZeroPage); break;
    default: break;
  }
}

// Source is read before Dest, so the steps follow the instruction's bytes and the first
// SourceSteps of them belong to Source. The throw becomes a build error because the tables are
// constexpr.
constexpr OpcodeEntry EntryFor(const OpcodeForm& form) {
  OpcodeEntry e;
  e.Form = form;
  uint8_t at = 1;  // after the opcode
  AddSteps(e, form.Source, at);
  e.SourceSteps = e.StepCount;
  AddSteps(e, form.Dest, at);
  e.EndsFlow = EndsFlow(form.FlowKind);
  if (at != form.Length) throw "the reads of an opcode do not fill its length";
  return e;
}

using OpcodeTable = std::array<OpcodeEntry, 256>;

constexpr OpcodeTable TableOf(Variant variant) {
  OpcodeTable table{};
  for (int op = 0; op < 256; ++op) table[op] = EntryFor(RuleOf(FeaturesOf(variant), static_cast<uint8_t>(op)));
  return table;
}

// Indexed by the numeric value of Variant, so the order must match the enum, and a new variant
// needs its own line.
constexpr std::array<OpcodeTable, VariantCount> Tables = {
    TableOf(Variant::R6502), TableOf(Variant::R65C02), TableOf(Variant::R65SC02),
    TableOf(Variant::Melps740), TableOf(Variant::Melps740MulDiv),
};

constexpr int InstructionCount(Variant v) {
  int n = 0;
  for (const OpcodeEntry& e : Tables[static_cast<int>(v)]) n += e.Form.FlowKind != Flow::DataByte;
  return n;
}
// The numbers of opcodes each variant decodes as instructions.
static_assert(InstructionCount(Variant::R6502) == 151);
// 32 more than the R65SC02: two classes of single-bit instructions with 16 opcodes each.
static_assert(InstructionCount(Variant::R65C02) == 210);
static_assert(InstructionCount(Variant::R65SC02) == 178);
static_assert(InstructionCount(Variant::Melps740) == 230);
// Only one more than Melps740, since MUL fills a data byte while DIV replaces CLOSE_SW.
static_assert(InstructionCount(Variant::Melps740MulDiv) == 231);

using ShapeTable = std::array<LineShape, 256>;

// The line shapes from the forms; each field names as many symbols as its steps read.
constexpr ShapeTable ShapesOf(Variant variant) {
  ShapeTable shapes{};
  for (int op = 0; op < 256; ++op) {
    const OpcodeEntry& e = Tables[static_cast<int>(variant)][op];
    shapes[op] = ShapeOfForm(e.Form, static_cast<uint8_t>(op));
    // SetLineFields takes symbols from one running step index across both fields, so a wrong count
    // in Source would give Dest the wrong names.
    if (shapes[op].Source.Symbols != e.SourceSteps || shapes[op].Dest.Symbols != e.StepCount - e.SourceSteps) {
      throw "a field's text and its reads disagree";
    }
  }
  return shapes;
}

// Must keep the same variant order as Tables.
constexpr std::array<ShapeTable, VariantCount> Shapes = {
    ShapesOf(Variant::R6502), ShapesOf(Variant::R65C02), ShapesOf(Variant::R65SC02),
    ShapesOf(Variant::Melps740), ShapesOf(Variant::Melps740MulDiv),
};
}  // namespace

// The reference points into static storage and stays valid. An opcode cannot leave the table, but
// the variant is not checked.
const OpcodeEntry& EntryOf(Variant variant, uint8_t opcode) { return Tables[static_cast<int>(variant)][opcode]; }

const OpcodeForm& FormOf(Variant variant, uint8_t opcode) { return EntryOf(variant, opcode).Form; }

const LineShape& ShapeOf(Variant variant, uint8_t opcode) { return Shapes[static_cast<int>(variant)][opcode]; }
