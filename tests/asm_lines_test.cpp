// The assembler on small sources: instructions and data give the bytes the notation stands for,
// and every fault of a source is reported with its line.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "assembler/assembly.h"

namespace {
using Bytes = std::vector<uint8_t>;

struct Result {
  std::vector<AsmMessage> errors;
  uint32_t low = 0;
  Bytes bytes;
};

Result Assemble(const std::string& text) {
  auto a = std::make_unique<Assembly>();
  AssembleText(*a, text);
  Result r{a->Errors, a->Low, {}};
  if (a->Low < a->High) r.bytes.assign(a->Memory.get() + a->Low, a->Memory.get() + a->High);
  return r;
}

// The text assembles without a fault into these bytes from `low` on.
::testing::AssertionResult Gives(const std::string& text, uint32_t low, const Bytes& bytes) {
  const Result r = Assemble(text);
  if (!r.errors.empty()) return ::testing::AssertionFailure() << r.errors[0].Line << ": " << r.errors[0].Text;
  if (r.low != low || r.bytes != bytes) return ::testing::AssertionFailure() << "other bytes, or another place";
  return ::testing::AssertionSuccess();
}

std::string Header(const std::string& procSet, const std::string& loc) {
  return "; QUENDORAX   1.0   3-II-1994\r\n\r\n\t.TITLE\tT.ASM\r\n\t.PROC\tR6502\r\n\t.PROCSET " + procSet +
         "\r\n\t.BASE\t10'10\r\n\r\n\t.LOC\t16'" + loc + "\r\n\r\n";
}

// Lines of one-pass form (numbers in place of names), with the bytes they stand for.
TEST(AssemblerLineTest, InstructionsGiveTheirBytes) {
  struct Case {
    const char* procSet;
    const char* loc;
    const char* line;
    Bytes bytes;
  };
  const Case cases[] = {
      {"R6502", "0", "MOVE\t#16'12,A", {0xA9, 0x12}},
      {"R6502", "0", "MOVE\tA,16^16'1234", {0x8D, 0x34, 0x12}},
      {"R6502", "1000", "JUMP\t16^16'C000", {0x4C, 0x00, 0xC0}},
      {"R6502", "1000", "CALL\t16^16'C000", {0x20, 0x00, 0xC0}},
      {"R6502", "1000", "JUMP,NE\tR8^16'1000", {0xD0, 0xFE}},
      {"R6502", "0", "JUMP\t{16^16'300}", {0x6C, 0x00, 0x03}},
      {"R6502", "0", "MOVE\t{Y}+{16'12},A", {0xB1, 0x12}},
      {"R6502", "0", "MOVE\tX,{Y}!+8^16'12", {0x96, 0x12}},
      {"R6502", "0", "MOVE\t{Y}+16^16'200,X", {0xBE, 0x00, 0x02}},
      {"R6502", "0", "MOVE\tA,16^16'12", {0x8D, 0x12, 0x00}},  // 16^ keeps the absolute form
      {"R6502", "0", "MOVE\tA,8^16'12", {0x85, 0x12}},
      {"R6502", "0", "COMP\t#16'10,Y", {0xC0, 0x10}},
      {"R6502", "0", "PUSH\tF", {0x08}},
      {"R6502", "0", "move\ty,a", {0x98}},  // operations and registers in any case
      {"R6502", "FFF0", "JUMP,CS\tR8^16'FF72", {0xB0, 0x80}},  // the farthest back
      {"R6502", "FFF0", "JUMP,CS\tR8^16'71", {0xB0, 0x7F}},    // the farthest on, past 16'FFFF
      {"R65C02", "1000", "JUMP\tR8^16'1007", {0x80, 0x05}},
      {"R65C02", "2000", "TESTJUMP,BC\t8^16'12:#16'0,R8^16'2008", {0x0F, 0x12, 0x05}},
      {"R65C02", "0", "SET\t8^16'12:#16'0", {0x87, 0x12}},
      {"R65C02", "0", "CLR\t8^16'12:#16'7", {0x77, 0x12}},
      {"R65C02", "0", "TEST\t{X}!+8^16'12,A", {0x34, 0x12}},
      {"R65C02", "0", "MOVE\tA,{8^16'12}", {0x92, 0x12}},
      {"R65C02", "0", "JUMP\t{{X}+16^16'300}", {0x7C, 0x00, 0x03}},
      {"MELPS740", "0", "CALL\tSP^16'FF34", {0x22, 0x34}},
      {"MELPS740", "0", "CALL\t{8^16'12}", {0x02, 0x12}},
      {"MELPS740", "0", "MUL\t{X}!+8^16'34,A,{S-}A", {0x62, 0x34}},
      {"MELPS740", "0", "DIV\tA,{X}!+8^16'34.16,A,{S-}", {0xE2, 0x34}},
      {"MELPS740", "0", "CLOSE_SW", {0xE2}},
      {"MELPS740", "0", "MOVE\t#16'55,8^16'12", {0x3C, 0x55, 0x12}},
      {"MELPS740", "3000", "TESTJUMP,BS\tA:#16'1,R8^16'3007", {0x23, 0x05}},
      {"MELPS740", "3000", "TESTJUMP,BC\t8^16'12:#16'0,R8^16'3008", {0x17, 0x12, 0x05}},
      {"MELPS740", "0", "SET\tA:#16'7", {0xEB}},
      {"MELPS740", "0", "CLR\t8^16'12:#16'0", {0x1F, 0x12}},
      {"MELPS740", "0", "DEC\tA", {0x1A}},
      {"MELPS740", "0", "NOT\t8^16'12", {0x44, 0x12}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Gives(Header(c.procSet, c.loc) + "\t" + c.line + "\r\n", std::stoul(c.loc, nullptr, 16), c.bytes))
        << c.line;
  }
}

TEST(AssemblerLineTest, DataDirectivesGiveTheirBytes) {
  struct Case {
    const char* line;
    Bytes bytes;
  };
  const Case cases[] = {
      {".ASCII\t\"HELLO<16'0>\"", {0x48, 0x45, 0x4C, 0x4C, 0x4F, 0x00}},
      {".8\t16'D,16'A,\"A\",\"B\"", {0x0D, 0x0A, 0x41, 0x42}},
      {".FILL.8\t16'3,16'3C", {0x3C, 0x3C, 0x3C}},
      {".8\t16'FF,\"<\",16'22", {0xFF, 0x3C, 0x22}},
      {".ASCII\t\"A<16'22>\"", {0x41, 0x22}},
      {".ASCII\t\"a;b, c\"", {0x61, 0x3B, 0x62, 0x2C, 0x20, 0x63}},  // no comment inside a string
      {".8\t\",\",\";\",10", {0x2C, 0x3B, 0x0A}},
      {".8\t2'101,8'17,10'10,10", {5, 15, 10, 10}},
      {".8\t16'bb", {0xBB}},  // digits in either case
      {".8\t16'B", {0x0B}},
  };
  for (const Case& c : cases) EXPECT_TRUE(Gives(Header("R6502", "10") + "\t" + c.line + "\r\n", 0x10, c.bytes)) << c.line;
}

// An instruction writes its own bytes and no other: in front of a byte written before, before a
// gap, across two words of the written marks and at the top of memory.
TEST(AssemblerLineTest, AnInstructionWritesOnlyItsOwnBytes) {
  EXPECT_TRUE(Gives(Header("R6502", "13") + "\tNOP\r\n\t.LOC\t16'10\r\n\tMOVE\tA,16^16'1234\r\n", 0x10,
                    {0x8D, 0x34, 0x12, 0xEA}));
  EXPECT_TRUE(Gives(Header("R6502", "14") + "\tNOP\r\n\t.LOC\t16'10\r\n\tMOVE\t#16'12,A\r\n", 0x10,
                    {0xA9, 0x12, 0x00, 0x00, 0xEA}));
  EXPECT_TRUE(Gives(Header("R6502", "3E") + "\tMOVE\tA,16^16'1234\r\n\tNOP\r\n", 0x3E, {0x8D, 0x34, 0x12, 0xEA}));
  EXPECT_TRUE(Gives(Header("R6502", "FFFD") + "\tMOVE\tA,16^16'1234\r\n", 0xFFFD, {0x8D, 0x34, 0x12}));
}

// A two-pass source: names defined by labels, equates and reservations, used before and after.
TEST(AssemblerLineTest, NamesDefinedAnywhereAndReservationsWriteNothing) {
  const std::string text = (Header("R65C02", "E000") +
                            "A_E000:\r\n"
                            "\tMOVE\t#I_D,A\r\n"
                            "\tSET\t8^V_10:#B_3\r\n"
                            "\tJUMP,NE\tR8^A_E000\r\n"
                            "\tCALL\t16^A_FFD2\r\n"
                            "\tMOVE\t{X}+16^O_200,A\r\n"
                            "\tMOVE\tA,16^V_E001\r\n"  // a cell inside the image, defined by .BLK
                            "\r\nB_3\t=\t16'3\r\n\r\n\r\nO_200\t=\t16'200\r\n\r\nI_D\t=\t16'D\r\n\r\n\r\n"
                            "\t.LOC\t16'10\r\n"
                            "V_10:\t.BLK.8\t1\r\n"
                            "\t.LOC\t16'10\r\n"
                            "V_10:\t.BLK.16\t1\r\n"  // the same name again, with the same value
                            "\t.LOC\t16'E001\r\n"
                            "V_E001:\t.BLK.8\t1\r\n"
                            "\r\n\t.LOC\t16'FFD2\r\nA_FFD2:\r\n"
                            "\t.END\r\n"
                            "Lines/Symbols: 6/9\r\n");
  EXPECT_TRUE(Gives(text, 0xE000,
                    {0xA9, 0x0D, 0xB7, 0x10, 0xD0, 0xFA, 0x20, 0xD2, 0xFF, 0xBD, 0x00, 0x02, 0x8D, 0x01, 0xE0}));
}

// Values that wait for a name defined further on are placed as the name's value says: a
// displacement counts from the end of its instruction, as far as -128 and +127.
TEST(AssemblerLineTest, WaitingValuesArePlacedWhenTheirNameComes) {
  const std::string body = "\tJUMP,NE\tR8^A_1\r\n\tJUMP,NE\tR8^A_2\r\n\tMOVE\tA,16^V_1\r\n\tMOVE\t#I_1,A\r\n"
                           "A_1\t=\t16'1081\r\nA_2\t=\t16'F84\r\nV_1\t=\t16'1234\r\nI_1\t=\t16'FF\r\n\t.END\r\n";
  EXPECT_TRUE(Gives(Header("R6502", "1000") + body, 0x1000, {0xD0, 0x7F, 0xD0, 0x80, 0x8D, 0x34, 0x12, 0xA9, 0xFF}));
  EXPECT_TRUE(Gives(Header("MELPS740", "1000") + "\tCALL\tSP^V_2\r\nV_2\t=\t16'FF34\r\n\t.END\r\n", 0x1000, {0x22, 0x34}));
}

// A listing reads as its source: the address and byte columns are passed over.
TEST(AssemblerLineTest, ListingReadsAsItsSource) {
  const std::string text = (
      "\t\t\t; QUENDORAX   1.0   3-II-1994\r\n\r\n\t\t\t\t.TITLE\tT.LST\r\n\t\t\t\t.PROC\tR6502\r\n"
      "\t\t\t\t.PROCSET R6502\r\n\t\t\t\t.BASE\t10'10\r\n\r\n\t\t\t\t.LOC\t16'1000\r\n\r\n"
      "\t\t\tA_1000:\r\n"
      "1000\tEA\t\t\tNOP\r\n"
      "1001\tD0FD\t\t\tJUMP,NE\tR8^A_1000\r\n"
      "1003\t4142434445464748\t.ASCII\t\"ABCDEFGH\"\r\n"
      "100B\t00000000\t\t.FILL.8\t16'4,16'0\r\n"
      "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\t\t\t\t.END\r\n\t\t\tLines/Symbols: 4/2\r\n");
  EXPECT_TRUE(Gives(text, 0x1000, {0xEA, 0xD0, 0xFD, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 0, 0, 0, 0}));
}

// Every fault is reported with its line and what is wrong.
TEST(AssemblerLineTest, FaultsAreReportedWithTheirLine) {
  struct Case {
    const char* procSet;
    std::string body;  // from line 10 on
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"R6502", "\tFROB\t#16'1,A\r\n", 10, "unknown operation FROB"},
      {"R6502", "\tCLR\t8^16'12\r\n", 10, "the R6502 has no instruction CLR 8^16'12"},
      {"R65SC02", "\tSET\t8^16'12:#16'1\r\n", 10, "the R65SC02 has no instruction SET"},
      {"R6502", "\tMOVE\t#V_1,A\r\n\t.END\r\n", 10, "undefined name V_1"},
      {"R6502", "A_1:\r\n\tNOP\r\nA_1:\r\n\t.END\r\n", 12, "A_1 is defined twice with different values"},
      {"R6502", "X_1\t=\t16'5\r\nX_1\t=\t16'6\r\n\t.END\r\n", 11, "X_1 is defined twice"},
      {"R6502", "\tMOVE\t#16'100,A\r\n", 10, "the value 16'100 does not fit in a byte"},
      {"R6502", "\tMOVE\tA,16^16'10000\r\n", 10, "does not fit in 16 bits"},
      {"R6502", "\tJUMP,EQ\tR8^16'1082\r\n", 10, "the branch target 16'1082 is out of reach"},
      {"R6502", "\tJUMP,EQ\tR8^16'1FFF\r\n", 10, "out of reach"},
      {"R6502", "A_1:\r\n\tNOP\r\n", 11, "missing .END"},
      {"R6502", "\t.LOC\t16'FFFF\r\n\tNOP\r\n\tNOP\r\n", 12, "past the top of memory"},
      {"R65C02", "\tSET\t8^16'12:#16'8\r\n", 10, "the bit number 16'8 is not 0 to 7"},
      {"MELPS740", "\tDIV\tA,{X}!+8^16'34.16,A,{S-}\r\n\tCLOSE_SW\r\n", 11, "belong to different MELPS740s"},
      {"MELPS740", "\tCALL\tSP^16'FE00\r\n", 10, "is not in 16'FF00 to 16'FFFF"},
      {"R6502", "\t.LOC\tA_9\r\nA_9:\r\n\t.END\r\n", 10, "A_9 is not defined above this line"},
      {"R6502", "\t.FOO\t1\r\n", 10, "unknown directive .FOO"},
      {"R6502", "\t.8\t16'G\r\n", 10, "bad number 16'G"},
      {"R6502", "\t.ASCII\t\"AB\r\n", 10, ".ASCII takes one string"},
      {"R6502", "\t.LOC\t16'1000\r\n\tNOP\r\n\t.LOC\t16'1000\r\n\tNOP\r\n", 13, "the byte at 16'1000 is written twice"},
      {"R6502", "\t.PROCSET Z80\r\n", 10, "unknown instruction set Z80"},
      // Values that waited for a name and do not fit when it comes.
      {"R6502", "\tMOVE\t#V_1,A\r\nV_1\t=\t16'100\r\n\t.END\r\n", 10, "the value 16'100 does not fit in a byte"},
      {"R6502", "\tMOVE\t#V_1,A\r\nV_1\t=\t16'0-16'1\r\n\t.END\r\n", 10, "the value -16'1 does not fit in a byte"},
      {"R6502", "\tMOVE\tA,16^V_1\r\nV_1\t=\t16'10000\r\n\t.END\r\n", 10, "does not fit in 16 bits"},
      {"R6502", "\tJUMP,EQ\tR8^A_1\r\n\t.LOC\t16'1082\r\nA_1:\r\n\t.END\r\n", 10,
       "the branch target 16'1082 is out of reach"},
      {"MELPS740", "\tCALL\tSP^V_1\r\nV_1\t=\t16'FE00\r\n\t.END\r\n", 10, "is not in 16'FF00 to 16'FFFF"},
  };
  for (const Case& c : cases) {
    const Result r = Assemble(Header(c.procSet, "1000") + c.body);
    ASSERT_FALSE(r.errors.empty()) << c.body;
    EXPECT_EQ(r.errors[0].Line, c.line) << c.body;
    EXPECT_NE(r.errors[0].Text.find(c.message), std::string::npos) << r.errors[0].Text;
  }
}

// A source with numbers only (as one pass writes it) may end without .END.
TEST(AssemblerLineTest, OnePassSourceNeedsNoEnd) {
  const Result r = Assemble(Header("R6502", "200") + "\tNOP\r\n\tJUMP\tR8^16'200\r\n");
  EXPECT_FALSE(r.errors.empty());  // no unconditional relative jump in the 6502
  const Result ok = Assemble(Header("R6502", "200") + "\tNOP\r\n\tJUMP\t16^16'200\r\n");
  EXPECT_TRUE(ok.errors.empty());
  EXPECT_EQ(ok.bytes, (Bytes{0xEA, 0x4C, 0x00, 0x02}));
}
}  // namespace

namespace {
// The program reads its source in pieces: lines cut by the end of a piece, a line longer than
// a piece and a last line without a line end read as in the whole text.
TEST(AssemblerLineTest, SourceReadInPiecesReadsAsTheWholeText) {
  const std::string text = Header("R6502", "C000") + "A_C000:\tNOP\r\n\tJUMP,NE\tR8^A_C000\n\t.ASCII\t\"" +
                           std::string(300, 'x') + "\"\r\n\tMOVE\t#I_1,A ; a comment\r\n\tFROB\r\n\r\n\r\nI_1\t=\t16'1\r\n"
                           "\t.8\t16'FF,\";\"\r\n\t.END";
  const Result whole = Assemble(text);
  ASSERT_EQ(whole.errors.size(), 1u);  // the FROB, on line 14
  EXPECT_EQ(whole.errors[0].Line, 14);
  ASSERT_EQ(whole.bytes.size(), 1u + 2 + 300 + 2 + 2);
  EXPECT_EQ(Bytes(whole.bytes.begin(), whole.bytes.begin() + 3), (Bytes{0xEA, 0xD0, 0xFD}));
  EXPECT_EQ(Bytes(whole.bytes.end() - 4, whole.bytes.end()), (Bytes{0xA9, 0x01, 0xFF, ';'}));
  for (size_t piece : {1, 2, 3, 7, 64, 1 << 16}) {
    SCOPED_TRACE(piece);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fwrite(text.data(), 1, text.size(), file);
    std::rewind(file);
    auto a = std::make_unique<Assembly>();
    EXPECT_TRUE(AssembleFile(*a, file, text.size(), piece));
    std::fclose(file);
    ASSERT_EQ(a->Errors.size(), 1u);
    EXPECT_EQ(a->Errors[0].Line, 14);
    EXPECT_EQ(a->Errors[0].Text, whole.errors[0].Text);
    EXPECT_EQ(a->Low, 0xC000u);
    EXPECT_EQ(Bytes(a->Memory.get() + a->Low, a->Memory.get() + a->High), whole.bytes);
  }
}
}  // namespace

namespace {
// Each body once as written, and once with a blank and an empty comment after every line, which
// the general reader passes over but which keeps every line off the path that reads the common
// shapes in one walk. Both must give the same bytes and the same messages on the same lines.
TEST(AssemblerLineTest, CommonShapesReadAsTheGeneralReaderReadsThem) {
  struct Case {
    const char* procSet;
    std::string body;
  };
  const Case cases[] = {
      {"R6502", "\tMOVE\t8^16'BA,A\r\n\tMOVE\t#16'81,A\n\tJUMP,NE\tR8^16'1000\r\n\tSR\t16^16'E75B\r\n"},
      {"R6502", "\tMOVE\t{X}+16^16'7AA5,A\r\n\tADDC\t{{X}!+8^16'CC},A\r\n\tMOVE\t{Y}+{16'63},A\r\n"},
      {"R6502", "\tMOVE\tX,S\r\n\tSL\tA\r\n\tNOP\r\n\tNOP\t\r\n\tmove\ty,a\r\n\tMOVE\ty,A\r\n\tPUSH\tF\r\n"},
      {"R6502", "\tMOVE\t#16'100,A\r\n\tMOVE\t#16'1234567,A\r\n\tMOVE\t#10'300,A\r\n\tMOVE\t#2'101,A\r\n"},
      {"R6502", "\tMOVE\t#16'G,A\r\n\tMOVE\t#16',A\r\n\tMOVE\t#5,A\r\n\tMOVE\t#16'FFFFFF,A\r\n"},
      {"R6502", "\tMOVE\t#A_1+1,A\r\n\tMOVE\t#A_1,A\r\n\tMOVE\t#B,A\r\n\tMOVE\tA+1,X\r\nA_1:\r\n\t.END\r\n"},
      {"R6502", "\tMOVE\tr8^16'12,A\r\n\tJUMP,NE\tr8^16'1000\r\n\tJUMP,ne\tR8^16'1000\r\n\tMOVE\tA,sp^16'1\r\n"},
      {"R6502", "\tJUMP,NE,X\tR8^16'1000\r\n\tJUMP,\tR8^16'1000\r\n\tFROB\t#16'1,A\r\n\tCLR\t8^16'12\r\n"},
      {"R6502", "\tMOVE\t#16'12,A,X,Y,Z\r\n\tMOVE\t16^16'12,A\r\n\tJUMP,EQ\tR8^16'1082\r\n\tMOVE\t#16'1'2,A\r\n"},
      {"R6502", "\tMOVE\t#V_1,A\r\n\tMOVE\tA,16^V_1\r\n\tJUMP,EQ\tR8^V_1\r\nV_1\t=\t16'1010\r\n\t.END\r\n"},
      {"R6502", "\tMOVE\t#V_1,A\r\n\t.END\r\n"},
      {"R6502", "A_1:\r\n\tNOP\r\nA_1:\r\nA_1:\tNOP\r\nA.B:\r\nA_2:\r\n\t.END\r\n"},
      {"R6502", "\t.8\t16'BB\r\n\t.8\t16'BB,16'CC,V_2\r\n\t.8\t16'100\r\n\t.8\t16'1,,16'2\r\n\t.8\t\"A\"\r\n"},
      {"R6502", "\t.8\t16'bB\r\n\t.8\t16'BG\r\n\t.8\t16'BB \r\n\t.8\t16'B\n\t.8\t16'\r\n\t.8\t16'BB\r\r\n"},
      {"R6502", "\t.8\t1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17\r\n\t.8\tV_2\r\nV_2\t=\t16'7\r\n\t.END\r\n"},
      {"R6502", "\t.8\t\"A\",16'1,\"b\"\r\n\t.8\t\",\",\";\"\r\n\t.8\t\"AB\",1\r\n\t.8\t\"\t\"\r\n\t.8\t\"\"\r\n"},
      {"R6502", "V_1:\t.BLK.8\t1\r\nV_2:\t.BLK.16\t2\r\nV_3:\t.BLK.8\t16'10001\r\nV_4:\t.BLK.16\tV_1\r\n"
                "V_5:\t.BLK.32\t1\r\n\tNOP\r\nV_1:\t.BLK.8\t1\r\n\t.BLK.8\t16'FFFF\r\nV_6:\t.BLK.16\t16'8000\r\n\t.END\r\n"},
      {"R6502", "\t.ASCII\t\"AB<16'0>C\"\r\n\t.ASCII\t\"A<16'100>\"\r\n\t.ASCII\t\"A<V_2>\"\r\n\t.ASCII\t\"\"\r\n"},
      {"R6502", "\t.ASCII\t\"<16'1\"\r\n\t.ASCII\t\"<>\"\r\n\t.ASCII\t\"a\tb\"\r\n\t.ASCII\t\"<V_2+1>\"\r\n"},
      {"R6502", "\t.LOC\t16'2000\r\n\tNOP\r\n\t.LOC\t16'10000\r\n\t.LOC\tV_2\r\n\t.LOC\t16'2000\r\n\tNOP\r\n"},
      {"R6502", "V_3\t=\t16'5\r\nV_3\t=\t16'6\r\nV_4\t=\tV_3\r\nV_5\t=\t16'1000000\r\nV_6\t=\t2'11\r\n"},
      {"R6502", "1000\tEA\t\t\tNOP\r\n1001\tEA\t\r\n0000\t4E5BE7\t\t\tSR\t16^16'E75B\r\n\t\t\tA_2:\r\n"},
      {"R6502", "1000\tE\t\t\tNOP\r\n1000\tEAEA\t\t\t.8\t16'1,16'2\r\nABCD:\r\n12345\tEA\t\tNOP\r\n"},
      {"R6502", "\t.LOC\t16'FFFF\r\n\tMOVE\tA,16^16'1234\r\n\t.LOC\t16'FFFE\r\n\t.ASCII\t\"ABC\"\r\n"},
      {"R6502", "\t.LOC\t16'FFFF\r\n\t.8\t16'1,16'2\r\n\t.LOC\t16'FFFF\r\n\t.8\t16'3\r\n"},
      {"R65C02", "\tTESTJUMP,BC\t8^16'12:#16'0,R8^16'1008\r\n\tSET\t8^16'12:#16'8\r\n\tJUMP\t{{X}+16^16'300}\r\n"},
      {"R65C02", "\tCLR\t8^16'12:#B_1\r\n\tTESTJUMP,BS\t8^16'12:#B_1,R8^A_1\r\nA_1:\r\nB_1\t=\t16'3\r\n\t.END\r\n"},
      // A line like one before it is read from that line's layout: values that differ in kind
      // character by character, length or line end, and another instruction set, are not.
      {"R6502", "\tMOVE\t#16'12,A\r\n\tMOVE\t#16'ab,A\r\n\tMOVE\t#16'1G,A\r\n\tMOVE\t#16'1 ,A\r\n\tMOVE\t#16'1+,A\r\n"},
      {"R6502", "\tMOVE\t#16'12,A\n\tMOVE\t#16'13,A\n\tMOVE\t#16'14,A\r\n\tMOVE\t#16'1;,A\n\tMOVE\t#16'1',A\n"},
      {"R6502", "\tJUMP\t16^16'1\r\n\tJUMP\t16^16'2\r\n\tJUMP\t16^16'123456\r\n\tJUMP\t16^16'12345\r\n\tJUMP\t16^16'1234567\r\n"
                "\tJUMP\t16^16'0000001\r\n\tJUMP\t16^16'1000000\r\n"},
      {"R6502", "\tMOVE\tA,16^16'1234\r\n\tMOVE\tA,16^16'FFFF\r\n\tMOVE\tA,16^16'1000A\r\n\tMOVE\tA,16^16'\x80\x80\r\n"},
      {"R6502", "\tJUMP,NE\tR8^16'1000\r\n\tJUMP,NE\tR8^16'2000\r\n\tJUMP,NE\tR8^16'0FFF\r\n\tJUMP,NE\tR8^16'1081\r\n"},
      {"R6502", "\tMOVE\t8^V_12,A\r\n\tMOVE\t8^V_34,A\r\n\tMOVE\t8^5_34,A\r\n\tMOVE\t8^v_34,A\r\n\tMOVE\t8^V+34,A\r\n"
                "\tMOVE\t8^V_3a,A\r\n\tMOVE\t8^V_35,A\r\n\tMOVE\t8^SP^1,A\r\nV_12\t=\t16'1\r\nV_3a\t=\t16'3\r\n\t.END\r\n"},
      {"R6502", "\tMOVE\tA,8^V_1\r\n\tMOVE\tA,8^V_2\r\n\tMOVE\tA,8^V_3\r\nV_1\t=\t16'1\r\nV_2\t=\t16'100\r\n\t.END\r\n"},
      {"R65C02", "\tPUSH\tX\r\n\tPUSH\tX\r\n\t.PROCSET R6502\r\n\tPUSH\tX\r\n\t.PROCSET R65C02\r\n\tPUSH\tX\r\n"},
      // A listing's line after its columns, from a layout learnt in a listing or a source, and
      // the columns followed by anything else than TABs and the operation.
      {"R6502", "1000\tA912\t\t\tMOVE\t#16'12,A\r\n1002\tA913\t\t\tMOVE\t#16'13,A\r\n\tMOVE\t#16'14,A\r\n"
                "1006\tA9\t\t\tMOVE\t#16'1G,A\r\n1008\tA915\tMOVE\t#16'15,A\r\n100A\tA916\t \tMOVE\t#16'16,A\r\n"
                "100C\tA917\t\t\t\r\n100E\tA918\t\t\tMOVE\t#16'18,A ;\r\n1010\tA919\t\t\t.8\t16'19\r\n"},
      {"R6502", "\tJUMP,NE\tR8^A_1\r\n1002\tD000\t\t\tJUMP,NE\tR8^A_2\r\n1002\tD000\t\t\tJUMP,NE\tR8^A_3\r\n"
                "A_1\t=\t16'1081\r\nA_2\t=\t16'F84\r\nA_3\t=\t16'F83\r\n\t.END\r\n"},
      // .8 lines of one- and two-digit numbers and quoted characters, and the lists that are not.
      {"R6502", "\t.8\t16'1,16'2,16'3,16'4,16'5,16'6,16'7,16'8,16'9,16'A,16'B,16'C,16'D,16'E,16'F,16'10\r\n"
                "\t.8\t16'1,16'2,16'3,16'4,16'5,16'6,16'7,16'8,16'9,16'A,16'B,16'C,16'D,16'E,16'F,16'10,16'11\r\n"},
      {"R6502", "\t.8\t16'12,16'123\r\n\t.8\t16'1,\"x\",16'fF,16'0\r\n\t.8\t16'1_\r\n\t.8\t16'1,\r\n\t.8\t16'1,V_2\r\n"
                "\t.8\t16'1,16'\r\n\t.8\t16'1 ,16'2\r\n\t.8\t16'1,16'2\n\t.8\t16'1,16'2\r\r\n"
                "V_2\t=\t16'1FF\r\n\t.END\r\n"},
      {"MELPS740", "\tMUL\t{X}!+8^16'34,A,{S-}A\r\n\tCLOSE_SW\r\n\tCLOSE_SW\r\n"},
      {"MELPS740", "\tSET\tA:#B_1\r\n\tCLR\tA:#B_2\r\n\tSET\tA:#B_3\r\nB_1\t=\t16'7\r\nB_2\t=\t16'8\r\n\t.END\r\n"},
      {"MELPS740", "\tCALL\tSP^16'FF34\r\n\tCALL\tSP^16'FE00\r\n\tMUL\t{X}!+8^16'34,A,{S-}A\r\n\tCLOSE_SW\r\n"},
      {"MELPS740", "\tCLOSE_SW\r\n\tDIV\tA,{X}!+8^16'34.16,A,{S-}\r\n\tTESTJUMP,BS\tA:#16'1,R8^16'1007\r\n"},
      {"MELPS740", "\tSET\tA:#16'7\r\n\tMOVE\t#16'55,8^16'12\r\n\tTESTJUMP,BC\t8^16'12:#16'0,R8^16'FFFF\r\n"},
  };
  for (const Case& c : cases) {
    std::string general;
    for (size_t pos = 0; pos < c.body.size();) {
      const size_t nl = c.body.find('\n', pos);
      const size_t end = nl > pos && c.body[nl - 1] == '\r' ? nl - 1 : nl;
      general += c.body.substr(pos, end - pos) + " ;" + c.body.substr(end, nl + 1 - end);
      pos = nl + 1;
    }
    const Result common = Assemble(Header(c.procSet, "1000") + c.body);
    const Result other = Assemble(Header(c.procSet, "1000") + general);
    ASSERT_EQ(common.errors.size(), other.errors.size()) << c.body;
    for (size_t i = 0; i < common.errors.size(); ++i) {
      EXPECT_EQ(common.errors[i].Line, other.errors[i].Line) << c.body;
      EXPECT_EQ(common.errors[i].Text, other.errors[i].Text) << c.body;
    }
    EXPECT_EQ(common.low, other.low) << c.body;
    EXPECT_EQ(common.bytes, other.bytes) << c.body;
  }
}
}  // namespace
