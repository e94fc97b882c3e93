// End-to-end: every jump target that the text names is defined, by a label line where a line
// begins at it, otherwise in the symbol list; a target inside an instruction or a data line is
// written there as the outside labels are.
#include "e2e_support.h"

namespace {
using namespace e2e;

// 16'1000: BNE 16'1003 skips into the operand of the BIT at 16'1002 (the bytes A9 01 are a load
// of 1 for the branch that lands there).
TEST(InsideTargetTest, BranchIntoAnOperandIsDefinedInTheSymbolList) {
  TempDir dir;
  dir.Write("PROG.BIN", {0xD0, 0x01, 0x2C, 0xA9, 0x01, 0x60});
  RunResult r = Quendorax(dir, {"PROG/C:0,16'1000,N,N"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, CannedDialog("0", "16'1000", false) + TwoPassConsole("", 3, 3));
  EXPECT_EQ(dir.Read("PROG.ASM").value_or("<missing>"),
            Header(false, "PROG.ASM", "R6502", "1000") +
                Crlf({"\tJUMP,NE\tR8^A_1003", "\tTEST\t16^V_1A9,A", "\tRET",
                      // four equate lists, two empty lines, the data definition, then the labels
                      "", "", "", "", "", "", "\t.LOC\t16'1A9", "V_1A9:\t.BLK.8\t1", "", "\t.LOC\t16'1003",
                      "A_1003:"}) +
                Closing(false, 3, 3));
}

// 16'1000: JMP 16'1004 over the byte A9, which pass 1 reads as a load of #16'20; traced from
// 16'1004, pass 2 finds there a call to 16'100C (new in pass 2), two RTS, and the text ABCDE,
// which holds the call's target in its fourth byte.
TEST(InsideTargetTest, CallIntoADataLineIsDefinedInTheSymbolList) {
  TempDir dir;
  dir.Write("PROG.BIN", {0x4C, 0x04, 0x10, 0xA9, 0x20, 0x0C, 0x10, 0x60, 0x60, 0x41, 0x42, 0x43, 0x44, 0x45});
  RunResult r = Quendorax(dir, {"PROG/L", "/C:0,16'1000,N,Y"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, CannedDialog("0", "16'1000", false, true) + "\r\n1st pass\r\n\r\n" + kLegend + "JsJsbEbE" +
                           "\r\nMake Program areas contiguous: \r\nAdd Data areas: DD" + "\r\n2nd pass\r\n" +
                           "\r\nNew symbol in 2nd pass: 16'100C\r\n" + "\r\nNew symbol in 2nd pass: 16'1008\r\n" +
                           "\r\nLines/Symbols: 6/10\r\n");
  EXPECT_EQ(dir.Read("PROG.LST").value_or("<missing>"),
            Header(true, "PROG.LST", "R6502", "1000") +
                Crlf({"1000\t4C0410\t\t\tJUMP\t16^A_1004", "1003\tA9\t\t\t.FILL.8\t16'1,16'A9", "\t\t\tA_1004:",
                      "1004\t200C10\t\t\tCALL\t16^A_100C", "1007\t60\t\t\tRET", "1008\t60\t\t\tRET",
                      "1009\t4142434445\t\t.ASCII\t\"ABCDE\"", "", "", "", "", "", "", "", "\t\t\t\t.LOC\t16'100C",
                      "\t\t\tA_100C:"}) +
                Closing(true, 6, 10));
}
}  // namespace
