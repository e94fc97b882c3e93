// The pure decoder: lengths, flow facts, operand shapes and symbols per variant, as the
// opcode classes and their rules define them.
#include <gtest/gtest.h>

#include <string>

#include "decode/instruction.h"

namespace {
using FF = FieldForm;
using M = OperandMode;

// Every test that checks a form across variants loops over this array, so a variant left out of it
// is skipped silently by those tests; the instruction counts and the decode cases name their
// variants themselves.
constexpr Variant All[] = {Variant::R6502, Variant::R65C02, Variant::R65SC02, Variant::Melps740,
                           Variant::Melps740MulDiv};

// Labels for failure messages, in nearly the same letters that Holds takes as keys. The one
// difference is that "M" here means the plain MELPS740 alone, while in a key string it covers both
// forms. The "?" is reached only by a value outside the enumeration.
const char* Name(Variant v) {
  switch (v) {
    case Variant::R6502: return "0";
    case Variant::R65C02: return "C";
    case Variant::R65SC02: return "S";
    case Variant::Melps740: return "M";
    case Variant::Melps740MulDiv: return "M+";
  }
  return "?";
}

// These three helpers build the expected Field, which is compared whole, code included.
Field Reg(int code) { return {FF::Register, static_cast<int8_t>(code)}; }
Field Mode(M m) { return {FF::Operand, static_cast<int8_t>(m)}; }
// The code is 0 for shapes that carry no register or mode, so the decoder's tables must hold 0
// there as well or the comparison fails. An expected {} stands for a field that the instruction
// does not have.
Field Shape(FF f) { return {f, 0}; }

// One expected form, checked only in the variants it lists. A row says nothing about how the
// remaining variants treat the opcode.
struct FormCase {
  const char* variants;  // the answer keys it holds for; "M" means both MELPS740 forms
  uint8_t opcode;
  uint8_t length;
  Flow flow;
  Field source;
  Field dest;
};

// Plain substring search, so the keys may stand in any order and an empty string holds for no
// variant. A bare "M" matches both MELPS740 forms; "M+" shuts out the plain one and "M-" the one
// with multiply and divide. For example "0CSM-" holds for all variants but Melps740MulDiv: its 'M'
// is found, but so is "M-".
bool Holds(const char* variants, Variant v) {
  const std::string keys = variants;
  switch (v) {
    case Variant::R6502: return keys.find('0') != std::string::npos;
    case Variant::R65C02: return keys.find('C') != std::string::npos;
    case Variant::R65SC02: return keys.find('S') != std::string::npos;
    case Variant::Melps740: return keys.find('M') != std::string::npos && keys.find("M+") == std::string::npos;
    case Variant::Melps740MulDiv: return keys.find('M') != std::string::npos && keys.find("M-") == std::string::npos;
  }
  return false;
}

TEST(OpcodeForms, LengthFlowAndOperandShapesPerVariant) {
  const FormCase cases[] = {
      {"0CSM", 0x00, 1, Flow::Continue, {}, {}},  // TRAP goes on
      {"0CSM", 0xA9, 2, Flow::Continue, Mode(M::Immediate), Reg(Reg::A)},
      {"0CSM", 0xA2, 2, Flow::Continue, Mode(M::Immediate), Reg(Reg::X)},
      {"0CSM", 0x8D, 3, Flow::Continue, Reg(Reg::A), Mode(M::Absolute)},
      {"0CSM", 0x96, 2, Flow::Continue, Reg(Reg::X), Mode(M::ZeroPageY)},
      {"0CSM", 0xB1, 2, Flow::Continue, Mode(M::ZeroPageIndirectIndexed), Reg(Reg::A)},
      {"0CSM", 0x81, 2, Flow::Continue, Reg(Reg::A), Mode(M::ZeroPageIndexedIndirect)},
      {"0CSM", 0xBE, 3, Flow::Continue, Mode(M::AbsoluteY), Reg(Reg::X)},
      {"0CSM", 0x9A, 1, Flow::Continue, Reg(Reg::X), Reg(Reg::S)},
      {"0CSM", 0x4C, 3, Flow::Jump, Mode(M::AbsoluteCode), {}},
      {"0CSM", 0x6C, 3, Flow::JumpIndirect, Mode(M::AbsoluteIndirect), {}},
      {"0CSM", 0x20, 3, Flow::Call, Mode(M::AbsoluteCode), {}},
      {"0CSM", 0x60, 1, Flow::Return, {}, {}},
      {"0CSM", 0x40, 1, Flow::Return, {}, {}},
      {"0CSM", 0xD0, 2, Flow::Branch, Mode(M::Relative), {}},
      {"CS", 0x7C, 3, Flow::JumpIndirect, Mode(M::AbsoluteIndexedIndirect), {}},
      {"CSM", 0x80, 2, Flow::Jump, Mode(M::Relative), {}},
      {"C", 0x0F, 3, Flow::Branch, Shape(FF::ZeroPageBit), Mode(M::Relative)},
      {"C", 0x87, 2, Flow::Continue, Shape(FF::ZeroPageBit), {}},
      {"CS", 0xB2, 2, Flow::Continue, Mode(M::ZeroPageIndirect), Reg(Reg::A)},
      {"CS", 0x3C, 3, Flow::Continue, Mode(M::AbsoluteX), Reg(Reg::A)},
      {"CS", 0x9E, 3, Flow::Continue, Mode(M::AbsoluteX), {}},
      {"CS", 0xDA, 1, Flow::Continue, Reg(Reg::X), {}},
      {"M", 0x0F, 2, Flow::Continue, Shape(FF::ZeroPageBit), {}},
      {"M", 0x07, 3, Flow::Branch, Shape(FF::ZeroPageBit), Mode(M::Relative)},
      {"M", 0x13, 2, Flow::Branch, Shape(FF::AccumulatorBit), Mode(M::Relative)},
      {"M", 0x1B, 1, Flow::Continue, Shape(FF::AccumulatorBit), {}},
      {"M", 0x02, 2, Flow::CallIndirect, Mode(M::ZeroPageIndirect), {}},
      {"M", 0x22, 2, Flow::Call, Shape(FF::SpecialPage), {}},
      {"M", 0xB2, 2, Flow::JumpIndirect, Mode(M::ZeroPageIndirect), {}},
      {"M", 0x3C, 3, Flow::Continue, Mode(M::Immediate), Mode(M::ZeroPage)},
      {"M", 0x42, 1, Flow::Continue, {}, {}},  // STOP does not end a flow path
      {"M+", 0x62, 2, Flow::Continue, Shape(FF::MulSource), Shape(FF::MulDest)},
      {"M+", 0xE2, 2, Flow::Continue, Shape(FF::DivSource), Shape(FF::DivDest)},
      {"M-", 0xE2, 1, Flow::Continue, {}, {}},  // CLOSE_SW
  };
  // Each row is tried against all variants, and the trace names both, since a row's own text does
  // not appear in a failure.
  for (const FormCase& c : cases) {
    for (Variant v : All) {
      SCOPED_TRACE(testing::Message() << "variant " << Name(v) << " opcode " << std::hex << int(c.opcode));
      const OpcodeForm& f = FormOf(v, c.opcode);
      if (!Holds(c.variants, v)) continue;
      EXPECT_EQ(f.Length, c.length);
      EXPECT_EQ(f.FlowKind, c.flow);
      EXPECT_EQ(f.Source, c.source);
      EXPECT_EQ(f.Dest, c.dest);
    }
  }
}

// The reverse of the forms above: each row is checked in both directions, so an opcode must be a
// data byte in the listed variants and an instruction in all the others. The empty list of 0xEA
// therefore demands an instruction everywhere.
TEST(OpcodeForms, OpcodesThatAreDataBytesInSomeVariants) {
  struct DataCase {
    uint8_t opcode;
    const char* dataIn;  // the variants in which it is no instruction
  };
  const DataCase cases[] = {
      {0x80, "0"}, {0x7C, "0M"}, {0x0F, "0S"}, {0x07, "0S"}, {0x03, "0CS"}, {0x22, "0CS"},
      {0x62, "0CSM-"}, {0x52, "0M"}, {0x89, "0M"}, {0x54, "0CSM"}, {0xFC, "0CSM"}, {0xEA, ""},
  };
  for (const DataCase& c : cases) {
    for (Variant v : All) {
      SCOPED_TRACE(testing::Message() << "variant " << Name(v) << " opcode " << std::hex << int(c.opcode));
      const bool data = FormOf(v, c.opcode).FlowKind == Flow::DataByte;
      EXPECT_EQ(data, Holds(c.dataIn, v));
      // A data byte still has the length 1, which lets a caller step over it like an instruction.
      if (data) {
        EXPECT_EQ(FormOf(v, c.opcode).Length, 1);
      }
    }
  }
}

// The totals catch an opcode gained or lost that no single row names. The two MELPS740 forms
// differ by one, which fits 0x62: a data byte in the plain form, an instruction in the other,
// while 0xE2 is an instruction in both.
TEST(OpcodeForms, InstructionCountsPerVariant) {
  const std::pair<Variant, int> counts[] = {{Variant::R6502, 151},
                                            {Variant::R65C02, 210},
                                            {Variant::R65SC02, 178},
                                            {Variant::Melps740, 230},
                                            {Variant::Melps740MulDiv, 231}};
  for (const auto& [v, expected] : counts) {
    int n = 0;
    // The comparison adds 1 or 0. The counter is an int because a uint8_t would wrap from 255 to 0
    // and never end the loop.
    for (int op = 0; op < 256; ++op) n += FormOf(v, static_cast<uint8_t>(op)).FlowKind != Flow::DataByte;
    EXPECT_EQ(n, expected) << Name(v);
  }
}

// One call of Decode and its expected result. The array always holds three bytes, but only the
// first `available` of them count, so a row can put a stray value behind them to show that it is
// ignored.
struct DecodeCase {
  Variant variant;
  uint32_t address;
  std::array<uint8_t, 3> bytes;
  int available;
  uint8_t bytesRead;
  uint16_t target;  // 0 where the instruction has none
  std::vector<SymbolRef> refs;
  // How many of the refs, counted from the front, belong to the Source field; the rest belong to
  // Dest. A bit branch such as 0x0F has 2, zero page and bit, and its target is the third.
  uint8_t sourceRefs;
};

TEST(Decode, SymbolsInByteOrderWithTheirWidthsKindsAndLists) {
  constexpr uint8_t Jump = SymbolKind::Jump, Data = SymbolKind::Data, None = SymbolKind::None;
  constexpr uint8_t Addr = SymbolList::Address, Bit = SymbolList::Bit, Off = SymbolList::Offset,
                    Imm = SymbolList::Immediate;
  // Relative targets count from the address after the bytes read, with a signed offset: 0x0F at
  // 0x2000 with offset 0x05 gives 0x2000 + 3 + 5 = 0x2008, and 0x13 with 0xFE gives 0x2000 + 2 - 2
  // = 0x2000. With only two bytes available, 0x8F reads its offset as 0 and gives 0x2002.
  const DecodeCase cases[] = {
      {Variant::R6502, 0x1000, {0x4C, 0x00, 0xC0}, 3, 3, 0xC000, {{0xC000, 16, Jump, Addr}}, 1},
      // An absolute data address is entered with the width 8, a pointer of an indirect jump with 16.
      {Variant::R6502, 0x1000, {0xAD, 0x34, 0x12}, 3, 3, 0, {{0x1234, 8, Data, Addr}}, 1},
      {Variant::R6502, 0x1000, {0x6C, 0x00, 0x03}, 3, 3, 0, {{0x0300, 16, Data, Addr}}, 1},
      {Variant::R6502, 0x1000, {0xBD, 0x00, 0x02}, 3, 3, 0, {{0x0200, 16, None, Off}}, 1},
      {Variant::R6502, 0x1000, {0xB5, 0x80, 0}, 2, 2, 0, {{0x80, 8, None, Off}}, 1},
      {Variant::R6502, 0x1000, {0xA9, 0x7F, 0}, 2, 2, 0, {{0x7F, 8, None, Imm}}, 1},
      {Variant::R6502, 0x1000, {0x85, 0x12, 0}, 2, 2, 0, {{0x12, 8, Data, Addr}}, 0},  // the Dest field's
      {Variant::R6502, 0x1000, {0xEA, 0, 0}, 1, 1, 0, {}, 0},
      // Bit, zero page and target of a bit branch: zero page first, then the bit, then the target.
      {Variant::R65C02, 0x2000, {0x0F, 0x12, 0x05}, 3, 3, 0x2008,
       {{0x12, 8, Data, Addr}, {0, 3, None, Bit}, {0x2008, 16, Jump, Addr}}, 2},
      {Variant::R65C02, 0x2000, {0xF7, 0x12, 0}, 2, 2, 0, {{0x12, 8, Data, Addr}, {7, 3, None, Bit}}, 2},
      {Variant::Melps740, 0x2000, {0x13, 0xFE, 0}, 2, 2, 0x2000, {{0, 3, None, Bit}, {0x2000, 16, Jump, Addr}}, 1},
      {Variant::Melps740, 0x2000, {0xEF, 0x40, 0}, 2, 2, 0, {{0x40, 8, Data, Addr}, {7, 3, None, Bit}}, 2},
      {Variant::Melps740, 0x1000, {0x22, 0x80, 0}, 2, 2, 0xFF80, {{0xFF80, 16, Jump, Addr}}, 1},
      {Variant::Melps740, 0x1000, {0x3C, 0x05, 0x12}, 3, 3, 0, {{0x05, 8, None, Imm}, {0x12, 8, Data, Addr}}, 1},
      {Variant::Melps740MulDiv, 0x1000, {0x62, 0x44, 0}, 2, 2, 0, {{0x44, 8, Data, Addr}}, 1},
      // Missing bytes read as 0; a branch then counts from the bytes really read.
      {Variant::R6502, 0x1000, {0x20, 0x34, 0x99}, 2, 2, 0x0034, {{0x0034, 16, Jump, Addr}}, 1},
      {Variant::R6502, 0x1000, {0xD0, 0x40, 0}, 1, 1, 0x1001, {{0x1001, 16, Jump, Addr}}, 1},
      {Variant::R65C02, 0x2000, {0x8F, 0x12, 0x40}, 2, 2, 0x2002,
       {{0x12, 8, Data, Addr}, {0, 3, None, Bit}, {0x2002, 16, Jump, Addr}}, 2},
      // Branches wrap around the top of memory.
      {Variant::R6502, 0xFFFE, {0x10, 0x05, 0}, 2, 2, 0x0005, {{0x0005, 16, Jump, Addr}}, 1},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << Name(c.variant) << " " << std::hex << int(c.bytes[0]) << " at " << c.address);
    const Instruction ins = Decode(c.variant, c.address, c.bytes, c.available);
    EXPECT_EQ(ins.Opcode, c.bytes[0]);
    EXPECT_EQ(ins.BytesRead, c.bytesRead);
    // Target is compared only for flows that have one, so the 0 in the other rows is a filler and
    // not an expected value.
    if (HasTarget(ins.FlowKind())) {
      EXPECT_EQ(ins.Target, c.target);
    }
    // This must stop the test on a mismatch, because the loop below indexes Refs by the expected
    // count.
    ASSERT_EQ(ins.RefCount, c.refs.size());
    for (size_t i = 0; i < c.refs.size(); ++i) EXPECT_EQ(ins.Refs[i], c.refs[i]) << "symbol " << i;
    EXPECT_EQ(ins.SourceRefs, c.sourceRefs);
  }
}

// Checks all 256 opcodes in each variant, so a new flow-ending opcode has to be added to the
// condition here. Calls and branches must not end the flow, since execution can go on behind them.
TEST(Decode, OnlyJumpsIndirectJumpsAndReturnsEndTheFlow) {
  for (Variant v : All) {
    for (int op = 0; op < 256; ++op) {
      const Flow f = FormOf(v, static_cast<uint8_t>(op)).FlowKind;
      // The first four end the flow in every variant. The others depend on it: 0x7C is a data byte
      // on the 6502 and MELPS740, 0x80 is one on the 6502, and 0xB2 is an indirect jump on the
      // MELPS740 but a load on the 65C02 and 65SC02.
      const bool ends = op == 0x4C || op == 0x6C || op == 0x40 || op == 0x60 ||
                        (op == 0x7C && (v == Variant::R65C02 || v == Variant::R65SC02)) ||
                        (op == 0x80 && v != Variant::R6502) ||
                        (op == 0xB2 && (v == Variant::Melps740 || v == Variant::Melps740MulDiv));
      EXPECT_EQ(EndsFlow(f), ends) << Name(v) << " opcode " << std::hex << op;
    }
  }
}
}  // namespace
