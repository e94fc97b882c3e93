// End-to-end with area detection: the progress letters of the tracing and merging, the data
// lines of the output, the stack of nested subtrees, and images that end at the top of memory.
#include <gtest/gtest.h>

#include <cstdio>

#include "e2e_support.h"

using namespace e2e;

namespace {
const std::string kMerge = "\r\nMake Program areas contiguous: ";
const std::string kAddData = "\r\nAdd Data areas: ";

std::string Hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
  return text;
}

// Console of a detection run from the first pass on: stars of each pass, the letters of the
// tracing, the dots of the join and the letters of the data areas.
std::string DetectConsole(const std::string& stars1, const std::string& letters, const std::string& dots,
                          const std::string& data, const std::string& stars2, long lines, long symbols) {
  return "\r\n1st pass\r\n" + stars1 + "\r\n" + kLegend + letters + kMerge + dots + kAddData + data +
         "\r\n2nd pass\r\n" + stars2 + "\r\nLines/Symbols: " + std::to_string(lines) + "/" + std::to_string(symbols) +
         "\r\n";
}

// JSR 16'1020 at 16'1000, BNE 16'1008 at 16'1003, JMP 16'1010 at 16'1005, RTS at 16'1008, 16'1010
// and 16'1020, single-byte instructions everywhere else, up to 16'1040.
TEST(AreaDetectionTest, WorkedExampleTracesThreeSubtreesAndWritesTheGapsAsData) {
  Bytes image = Repeat(0xEA, 0x40);
  const Bytes code{0x20, 0x20, 0x10, 0xD0, 0x03, 0x4C, 0x10, 0x10, 0x60};
  std::copy(code.begin(), code.end(), image.begin());
  image[0x10] = 0x60;
  image[0x20] = 0x60;
  TempDir dir;
  dir.Write("PROG.BIN", image);
  RunResult r = Quendorax(dir, {"PROG/C:0,16'1000,N,Y"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console,
            CannedDialog("0", "16'1000", false, true) + DetectConsole("", "JsEbJsEbJsEbE", ".", "DDD", "", 13, 8));
  const std::string fill8 = "\t.FILL.8\t16'8,16'EA";
  const std::string fill7 = "\t.FILL.8\t16'7,16'EA";
  EXPECT_EQ(dir.Read("PROG.ASM").value_or("<missing>"),
            Header(false, "PROG.ASM", "R6502", "1000") +
                Crlf({"\tCALL\t16^A_1020", "\tJUMP,NE\tR8^A_1008", "\tJUMP\t16^A_1010",  // program 1000-1009
                      "A_1008:", "\tRET",                                                //
                      fill7,                                                             // data 1009-1010
                      "A_1010:", "\tRET",                                                // program 1010-1011
                      fill8, fill7,                                                      // data 1011-1020
                      "A_1020:", "\tRET",                                                // program 1020-1021
                      fill8, fill8, fill8, fill7}) +                                     // data 1021-1040
                kEmptySymbolList + Closing(false, 13, 8));
}

// Sixty nested calls are traced; every area reaches the final RTS, so sixty joins follow.
TEST(AreaDetectionTest, SixtyNestedSubtreesAreTraced) {
  Bytes image;
  for (unsigned i = 1; i <= 60; ++i) image.insert(image.end(), {0x20, static_cast<uint8_t>(3 * i), 0x00});
  image.push_back(0x60);
  TempDir dir;
  dir.Write("PROG.BIN", image);
  RunResult r = Quendorax(dir, {"PROG/C:0,0,N,Y"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, CannedDialog("0", "0", false, true) +
                           DetectConsole("", Times("Js", 60) + Times("Eb", 60) + "E", std::string(60, '.'), "", "",
                                         61, 61));
  std::string lines = "\tCALL\t16^A_3\r\n";
  for (unsigned i = 1; i < 60; ++i) {
    char text[40];
    std::snprintf(text, sizeof text, "A_%X:\r\n\tCALL\t16^A_%X\r\n", 3 * i, 3 * (i + 1));
    lines += text;
  }
  lines += "A_B4:\r\n\tRET\r\n";
  EXPECT_EQ(dir.Read("PROG.ASM").value_or("<missing>"),
            Header(false, "PROG.ASM", "R6502", "0") + lines + kEmptySymbolList + Closing(false, 61, 61));
}

TEST(AreaDetectionTest, SixtyFirstNestedSubtreeEndsWithAnalyzeStackOverflow) {
  Bytes image;
  for (unsigned i = 1; i <= 61; ++i) image.insert(image.end(), {0x20, static_cast<uint8_t>(3 * i), 0x00});
  image.push_back(0x60);
  TempDir dir;
  dir.Write("PROG.BIN", image);
  RunResult r = Quendorax(dir, {"PROG/C:0,0,N,Y"});
  EXPECT_EQ(r.status, 6);
  EXPECT_EQ(r.console, CannedDialog("0", "0", false, true) + "\r\n1st pass\r\n\r\n" + kLegend + Times("Js", 60) +
                           "J\r\nFATAL: Analyze stack overflow\r\n");
  EXPECT_EQ(dir.Read("PROG.ASM").value_or("<missing>"), Header(false, "PROG.ASM", "R6502", "0"));
}

// A whole 64 KiB image at 0: an RTS, text, and an RTS in the byte at 16'FFFF. The data area
// runs to the end of the image and its last line holds the last seven bytes only.
TEST(AreaDetectionTest, FullAddressSpaceImageEndsItsLastDataLineAtTheImageEnd) {
  const Bytes image = Concat({{0x60}, Repeat('A', 0xFFFE), {0x60}});
  TempDir dir;
  dir.Write("PROG.BIN", image);
  RunResult r = Quendorax(dir, {"PROG/L", "/C:0,0,N,Y"});
  EXPECT_EQ(r.status, 0);
  // Pass 1: the RTS, 32767 two-byte instructions, the RTS; pass 2: the RTS and 8192 data lines.
  EXPECT_TRUE(SameBytes(r.console, CannedDialog("0", "0", false, true) +
                                       DetectConsole(std::string(327, '*'), "E", "", "D", std::string(81, '*'), 8193,
                                                     3)));
  std::string lines = "0000\t60\t\t\tRET\r\n";
  for (unsigned a = 1; a < 0xFFF9; a += 8) lines += Hex4(a) + "\t4141414141414141\t.ASCII\t\"AAAAAAAA\"\r\n";
  lines += "FFF9\t41414141414160\t\t.ASCII\t\"AAAAAA`\"\r\n";
  EXPECT_TRUE(SameBytes(dir.Read("PROG.LST").value_or(""), Header(true, "PROG.LST", "R6502", "0") + lines +
                                                                kEmptySymbolList + Closing(true, 8193, 3)));
}

// A 16 KiB ROM at 16'C000: a loop at the reset entry, filler, and the vectors at 16'FFFA.
TEST(AreaDetectionTest, RomAtTheTopOfMemoryEndsItsLastDataLineAtTheImageEnd) {
  const Bytes image = Concat({{0x78, 0x4C, 0x01, 0xC0}, Repeat(0xFF, 0x3FF6), {0x00, 0xC0, 0x00, 0xC0, 0x00, 0xC0}});
  ASSERT_EQ(image.size(), 0x4000u);
  TempDir dir;
  dir.Write("ROM.BIN", image);
  RunResult r = Quendorax(dir, {"ROM/L", "/C:0,16'C000,N,Y"});
  EXPECT_EQ(r.status, 0);
  // Pass 1: SEI, JMP, 16374 data bytes, BRK and three CPY #; pass 2: SEI, JMP and 2048 data lines.
  EXPECT_EQ(r.console, CannedDialog("0", "16'C000", false, true) +
                           DetectConsole(std::string(163, '*'), "JsEbE", ".", "D", std::string(20, '*'), 2050, 4));
  std::string lines = "C000\t78\t\t\tIOFF\r\n\t\t\tA_C001:\r\nC001\t4C01C0\t\t\tJUMP\t16^A_C001\r\n";
  for (unsigned a = 0xC004; a < 0xFFF4; a += 8) lines += Hex4(a) + "\tFFFFFFFFFFFFFFFF\t.FILL.8\t16'8,16'FF\r\n";
  lines += "FFF4\tFFFFFFFFFFFF00C0\t.8\t16'FF,16'FF,16'FF,16'FF,16'FF,16'FF,16'0,16'C0\r\n";
  lines += "FFFC\t00C000C0\t\t.8\t16'0,16'C0,16'0,16'C0\r\n";
  EXPECT_TRUE(SameBytes(dir.Read("ROM.LST").value_or(""), Header(true, "ROM.LST", "R6502", "C000") + lines +
                                                               kEmptySymbolList + Closing(true, 2050, 4)));
}
// A jump into the operand of a line of pass 1 makes pass 2 decode an instruction that pass 1
// never saw: its operand is a new symbol, warned about, counted and defined in the symbol list.
TEST(AreaDetectionTest, SymbolFirstMetInPassTwoIsWarnedCountedAndDefined) {
  // 0: JMP 4; 3: A9 (LDA # in pass 1, data in pass 2); 4: LDA 16'10; 6: RTS.
  TempDir dir;
  dir.Write("PROG.BIN", {0x4C, 0x04, 0x00, 0xA9, 0xA5, 0x10, 0x60});
  RunResult r = Quendorax(dir, {"PROG/C:0,0,N,Y"});
  EXPECT_EQ(r.status, 0);
  // Pass 1 decodes A9 A5 and 10 60 (a branch out of the image): the call to 4 is followed, the
  // branch target lies outside, and the RTS ends the area at 4.
  EXPECT_EQ(r.console, CannedDialog("0", "0", false, true) + "\r\n1st pass\r\n\r\n" + kLegend + "JsJsbEbE" + kMerge +
                           kAddData + "D" + "\r\n2nd pass\r\n" + "\r\nNew symbol in 2nd pass: 16'0010\r\n" +
                           "\r\nLines/Symbols: 4/6\r\n");
  EXPECT_EQ(dir.Read("PROG.ASM").value_or("<missing>"),
            Header(false, "PROG.ASM", "R6502", "0") +
                Crlf({"\tJUMP\t16^A_4", "\t.FILL.8\t16'1,16'A9", "A_4:", "\tMOVE\t8^V_10,A", "\tRET",
                      // symbol list: four equate lists, two empty lines, the data definition, outside labels
                      "", "", "", "", "", "", "\t.LOC\t16'10", "V_10:\t.BLK.8\t1", ""}) +
                Closing(false, 4, 6));
}
}  // namespace
