// The instruction tables read the other way: per variant no two opcodes share a written shape,
// and every instruction's shape leads back to its opcode.
#include <gtest/gtest.h>

#include <string>

#include "assembler/opcodemap.h"

namespace {
const Variant kAll[] = {Variant::R6502, Variant::R65C02, Variant::R65SC02, Variant::Melps740, Variant::Melps740MulDiv};

TEST(OpcodeMapTest, NoTwoOpcodesOfAVariantShareAShape) {
  for (Variant v : kAll) {
    const OpcodeMap map{v};
    EXPECT_TRUE(map.Ambiguous().empty()) << static_cast<int>(v) << ": " << map.Ambiguous().front();
  }
  // The MELPS740 source does not say whether MUL and DIV exist: one map serves both tables.
  const OpcodeMap melps{Variant::Melps740MulDiv, Variant::Melps740};
  EXPECT_TRUE(melps.Ambiguous().empty());
}

TEST(OpcodeMapTest, EveryInstructionLeadsBackToItsOpcode) {
  // The numbers of opcodes each variant decodes as instructions.
  const int counts[] = {151, 210, 178, 230, 231};
  for (size_t i = 0; i < std::size(kAll); ++i) {
    const OpcodeMap map{kAll[i]};
    int found = 0;
    for (int op = 0; op < 256; ++op) {
      const std::string key = KeyOf(kAll[i], static_cast<uint8_t>(op));
      if (key.empty()) continue;
      const ShapeEntry* e = map.Find(key);
      ASSERT_NE(e, nullptr) << key;
      const int8_t bit = FormOf(kAll[i], static_cast<uint8_t>(op)).Bit;
      EXPECT_EQ(e->Opcodes[bit >= 0 ? static_cast<size_t>(bit) : 0], op) << key;
      ++found;
    }
    EXPECT_EQ(found, counts[i]);
  }
}

// Texts that differ only in a size mark or a register are different instructions.
TEST(OpcodeMapTest, SizeMarksAndRegistersDecide) {
  struct Case {
    Variant v;
    const char* key;
    int opcode;
    int bit = -1;
  };
  const Case cases[] = {
      {Variant::R6502, "MOVE\t8^@,A", 0xA5},
      {Variant::R6502, "MOVE\t16^@,A", 0xAD},
      {Variant::R6502, "MOVE\t{X}!+8^@,A", 0xB5},
      {Variant::R6502, "MOVE\t{X}+16^@,A", 0xBD},
      {Variant::R6502, "MOVE\t{Y}!+8^@,X", 0xB6},
      {Variant::R6502, "MOVE\t{Y}+16^@,X", 0xBE},
      {Variant::R6502, "MOVE\t{Y}+{@},A", 0xB1},
      {Variant::R6502, "MOVE\t{{X}!+8^@},A", 0xA1},
      {Variant::R6502, "MOVE\tA,8^@", 0x85},
      {Variant::R6502, "MOVE\t#@,X", 0xA2},
      {Variant::R6502, "JUMP\t16^@", 0x4C},
      {Variant::R6502, "JUMP\t{16^@}", 0x6C},
      {Variant::R6502, "JUMP,EQ\tR8^@", 0xF0},
      {Variant::R6502, "TEST\t16^@,A", 0x2C},
      {Variant::R6502, "MOVE\tX,S", 0x9A},
      {Variant::R6502, "MOVE\tS,X", 0xBA},
      {Variant::R65C02, "CLR\t8^@", 0x64},
      {Variant::R65C02, "CLR\t8^@:#@", 0x57, 5},
      {Variant::R65C02, "SET\t8^@:#@", 0xD7, 5},
      {Variant::R65C02, "TESTJUMP,BS\t8^@:#@,R8^@", 0xFF, 7},
      {Variant::R65C02, "JUMP\t{{X}+16^@}", 0x7C},
      {Variant::Melps740, "TEST\t8^@", 0x64},
      {Variant::Melps740, "CALL\tSP^@", 0x22},
      {Variant::Melps740, "CLR\tA:#@", 0x1B, 0},
      {Variant::Melps740, "SET\t8^@:#@", 0xEF, 7},
      {Variant::Melps740, "CLOSE_SW\t", 0xE2},
      {Variant::Melps740MulDiv, "DIV\tA,{X}!+8^@.16,A,{S-}", 0xE2},
      {Variant::Melps740MulDiv, "MUL\t{X}!+8^@,A,{S-}A", 0x62},
  };
  for (const Case& c : cases) {
    const OpcodeMap map{c.v};
    const ShapeEntry* e = map.Find(c.key);
    ASSERT_NE(e, nullptr) << c.key;
    EXPECT_EQ(e->HasBit, c.bit >= 0) << c.key;
    EXPECT_EQ(e->Opcodes[c.bit >= 0 ? static_cast<size_t>(c.bit) : 0], c.opcode) << c.key;
  }
  // And what a variant does not have, it does not find.
  EXPECT_EQ(OpcodeMap{Variant::R6502}.Find("CLR\t8^@"), nullptr);
  EXPECT_EQ(OpcodeMap{Variant::R65SC02}.Find("CLR\t8^@:#@"), nullptr);
  EXPECT_EQ(OpcodeMap{Variant::Melps740}.Find("MUL\t{X}!+8^@,A,{S-}A"), nullptr);
}
}  // namespace
