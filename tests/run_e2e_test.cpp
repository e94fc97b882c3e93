// End-to-end: the pass loop (progress stars, counts, listing columns, the end of the address
// space) and the exit statuses of normal runs, fatal errors, close failures and runtime errors.
#include <gtest/gtest.h>

#include "e2e_support.h"

using namespace e2e;

namespace {
// This is what the two-pass or one-pass output holds for a single 16'EA byte when no listing
// columns are written. Six bytes long, it is multiplied with Times() to match images made of that
// byte alone.
const std::string kNop = "\tNOP\r\n";

// One image size with the stars expected from a single pass over it. Each 16'EA byte makes its own
// line, so the size in bytes is also the line count, and the stars number lines / 100 rounded
// down: 250 lines give two.
struct StarCase {
  size_t lines;
  bool onePass;
  std::string stars;
};

// GoogleTest finds this overload by its name and uses it to describe the parameter, so a failure
// shows "250 lines" rather than raw bytes.
void PrintTo(const StarCase& c, std::ostream* os) { *os << c.lines << (c.onePass ? " lines, one pass" : " lines"); }

class ProgressStarTest : public ::testing::TestWithParam<StarCase> {};

TEST_P(ProgressStarTest, AStarFollowsEveryHundredthLineOfEachPass) {
  const StarCase& c = GetParam();
  TempDir dir;
  dir.Write("PROG.BIN", Repeat(0xEA, c.lines));
  // The third answer chooses one pass. A fourth answer, for area detection, follows only after N,
  // so the two strings differ in length.
  RunResult r = Quendorax(dir, {c.onePass ? "PROG/C:0,0,Y" : "PROG/C:0,0,N,N"});
  EXPECT_EQ(r.status, 0);
  const long n = static_cast<long>(c.lines);
  if (c.onePass) {
    EXPECT_EQ(r.console, CannedDialog("0", "0", true) + OnePassConsole(c.stars, n));
    // A missing file reads as an empty string, which cannot equal text that begins with the
    // header. One-pass output stops after the last line: no symbol list and no closing lines
    // follow.
    EXPECT_TRUE(SameBytes(dir.Read("PROG.ASM").value_or(""), Header(false, "PROG.ASM", "R6502", "0") +
                                                                  Times(kNop, c.lines)));
  } else {
    // The last argument is the symbol count. It is 1 even for an image of plain NOPs, because the
    // end address is entered as a symbol.
    EXPECT_EQ(r.console, CannedDialog("0", "0", false) + TwoPassConsole(c.stars, n, 1));
    EXPECT_TRUE(SameBytes(dir.Read("PROG.ASM").value_or(""), Header(false, "PROG.ASM", "R6502", "0") +
                                                                  Times(kNop, c.lines) + kEmptySymbolList +
                                                                  Closing(false, n, 1)));
  }
}

// 99 and 100 sit on either side of the first star, and 250 shows that a started hundred earns
// none. Both modes get the same sizes.
INSTANTIATE_TEST_SUITE_P(Passes, ProgressStarTest,
                         ::testing::Values(StarCase{99, false, ""}, StarCase{100, false, "*"},
                                           StarCase{250, false, "**"}, StarCase{99, true, ""},
                                           StarCase{100, true, "*"}, StarCase{250, true, "**"}));

TEST(PassLoopTest, EmptyImageMakesNoLines) {
  struct Case {
    std::string answers;
    std::string console;  // after the dialog
    std::string output;
  };
  // The header shows the start address as bare hexadecimal digits, so the answer 16'1000 appears
  // as 1000.
  const std::string header0 = Header(false, "PROG.ASM", "R6502", "0");
  const std::string header1000 = Header(false, "PROG.ASM", "R6502", "1000");
  const std::string afterPass1 = "\r\n1st pass\r\n\r\n" + kLegend;
  const std::string merge = "\r\nMake Program areas contiguous: \r\nAdd Data areas: ";
  // No line was made, yet one symbol is counted: the end address.
  const std::string summary = "\r\n2nd pass\r\n\r\nLines/Symbols: 0/1\r\n";
  const std::vector<Case> cases{
      {"0,0,Y", OnePassConsole("", 0), header0},
      {"0,0,N,N", TwoPassConsole("", 0, 1), header0 + kEmptySymbolList + Closing(false, 0, 1)},
      // The end address symbol of an empty image comes from line 0: it ends the trace from 0 ...
      {"0,0,N,Y", afterPass1 + "E" + merge + summary, header0 + kEmptySymbolList + Closing(false, 0, 1)},
      // ... but lies before any later start address, so that trace finds nothing.
      {"0,16'1000,N,Y", afterPass1 + "T" + merge + summary, header1000 + kEmptySymbolList + Closing(false, 0, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    TempDir dir;
    dir.Write("PROG.BIN", {});
    RunResult r = Quendorax(dir, {"PROG/C:" + c.answers});
    EXPECT_EQ(r.status, 0);
    // Just the tail is compared, from the help text on, since the questions before it depend on
    // the answers. The whole console is printed on a mismatch.
    EXPECT_TRUE(EndsWith(r.console, kHelp + c.console)) << r.console;
    // The marker text keeps a file that was not made apart from one that is empty.
    EXPECT_EQ(dir.Read("PROG.ASM").value_or("<missing>"), c.output);
  }
}

// Lines of 1, 3, 4, 7 and 8 bytes: the byte column is followed by two, two, one, one and no TABs;
// the label line and the closing lines carry the listing indent.
TEST(PassLoopTest, ListingColumnsLineUpForEveryByteCount) {
  TempDir dir;
  dir.Write("PROG.BIN", Concat({
                            {0x4C, 0x03, 0x10},                         // 1000 JMP 16'1003
                            {0x60},                                     // 1003 RTS
                            {0x41, 0x42, 0x43, 0x00},                   // 1004 ABC, NUL
                            {0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x0D}, // 1008 DEFGHI, CR
                            Repeat(0xFF, 8),                            // 100F
                            {0x01, 0x02, 0x03},                         // 1017
                        }));
  // The switches come as two separate arguments here, and /L turns the output into PROG.LST with
  // address and byte columns.
  RunResult r = Quendorax(dir, {"PROG/L", "/C:0,16'1000,N,Y"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, CannedDialog("0", "16'1000", false, true) + "\r\n1st pass\r\n\r\n" + kLegend + "JsEbE" +
                           "\r\nMake Program areas contiguous: ." + "\r\nAdd Data areas: D" +
                           "\r\n2nd pass\r\n\r\nLines/Symbols: 6/8\r\n");
  // With TAB stops at every eighth column the statement begins at column 32 on each line. Six
  // digits end at column 14, so three TABs lead to 16, 24 and 32; sixteen digits end at column 24,
  // so one is enough. The label's three TABs put it at column 24.
  EXPECT_EQ(dir.Read("PROG.LST").value_or("<missing>"),
            Header(true, "PROG.LST", "R6502", "1000") +
                Crlf({"1000\t4C0310\t\t\tJUMP\t16^A_1003",
                      "\t\t\tA_1003:",
                      "1003\t60\t\t\tRET",
                      "1004\t41424300\t\t.ASCII\t\"ABC<16'0>\"",
                      "1008\t4445464748490D\t\t.ASCII\t\"DEFGHI<16'D>\"",
                      "100F\tFFFFFFFFFFFFFFFF\t.FILL.8\t16'8,16'FF",
                      "1017\t010203\t\t\t.8\t16'1,16'2,16'3"}) +
                kEmptySymbolList + Closing(true, 6, 8));
}

// 65536 lines: more than a signed 16-bit counter holds.
TEST(PassLoopTest, FullAddressSpaceShowsTheTrueLineCount) {
  // 65536 / 100 is 655 with 36 lines left over, which earn no further star. An unsigned 16-bit
  // counter would fail here as well, since it would be back at 0.
  const std::string stars(655, '*');
  {
    TempDir dir;
    dir.Write("PROG.BIN", Repeat(0xEA, 0x10000));
    RunResult r = Quendorax(dir, {"PROG/C:0,0,N,N"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(SameBytes(r.console, CannedDialog("0", "0", false) + TwoPassConsole(stars, 65536, 1)));
    EXPECT_TRUE(SameBytes(dir.Read("PROG.ASM").value_or(""), Header(false, "PROG.ASM", "R6502", "0") +
                                                                  Times(kNop, 0x10000) + kEmptySymbolList +
                                                                  Closing(false, 65536, 1)));
  }
  {
    // The same image in one pass: the counter has to hold 65536 there too.
    TempDir dir;
    dir.Write("PROG.BIN", Repeat(0xEA, 0x10000));
    RunResult r = Quendorax(dir, {"PROG/C:0,0,Y"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(SameBytes(r.console, CannedDialog("0", "0", true) + OnePassConsole(stars, 65536)));
  }
}

// The last byte at 16'FFFF: the image ends at 16'10000, so its jump target at the start is
// inside it and is defined by its label line only, not again as an outside label.
TEST(PassLoopTest, ImageEndingAtTheTopOfMemoryDefinesNoLabelTwice) {
  // 12 + 3 + 1 bytes make exactly 16, so the RTS is at 16'FFFF. The jump operand is stored low
  // byte first: F0 FF is 16'FFF0. The lines number 12 + 1 + 1 = 14.
  const Bytes image = Concat({Repeat(0xEA, 12), {0x4C, 0xF0, 0xFF}, {0x60}});  // FFF0..FFFB NOP, JMP FFF0, RTS
  {
    TempDir dir;
    dir.Write("PROG.BIN", image);
    RunResult r = Quendorax(dir, {"PROG/C:0,16'FFF0,N,N"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, CannedDialog("0", "16'FFF0", false) + TwoPassConsole("", 14, 3));
    EXPECT_EQ(dir.Read("PROG.ASM").value_or("<missing>"),
              Header(false, "PROG.ASM", "R6502", "FFF0") + "A_FFF0:\r\n" + Times(kNop, 12) +
                  "\tJUMP\t16^A_FFF0\r\n\tRET\r\n" + kEmptySymbolList + Closing(false, 14, 3));
  }
  {
    // With area detection the RTS after the endless loop is data, and its line holds that byte only.
    TempDir dir;
    dir.Write("PROG.BIN", image);
    RunResult r = Quendorax(dir, {"PROG/L", "/C:0,16'FFF0,N,Y"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, CannedDialog("0", "16'FFF0", false, true) + "\r\n1st pass\r\n\r\n" + kLegend + "JsbE" +
                             "\r\nMake Program areas contiguous: \r\nAdd Data areas: D" +
                             "\r\n2nd pass\r\n\r\nLines/Symbols: 14/3\r\n");
    std::string lines = "\t\t\tA_FFF0:\r\n";
    for (int a = 0xFFF0; a <= 0xFFFB; ++a) {
      // Room for four hexadecimal digits and the closing NUL; the loop stays below 16'10000, so no
      // fifth digit appears.
      char address[5];
      std::snprintf(address, sizeof address, "%04X", a);
      lines += std::string(address) + "\tEA\t\t\tNOP\r\n";
    }
    // The byte 16'60 is the backquote in ASCII, which is why the RTS shows up as a one-character
    // text once it counts as data.
    lines += "FFFC\t4CF0FF\t\t\tJUMP\t16^A_FFF0\r\nFFFF\t60\t\t\t.ASCII\t\"`\"\r\n";
    EXPECT_EQ(dir.Read("PROG.LST").value_or("<missing>"),
              Header(true, "PROG.LST", "R6502", "FFF0") + lines + kEmptySymbolList + Closing(true, 14, 3));
  }
}

TEST(PassLoopTest, TwoPassImageBeyondTheAddressSpaceIsRefused) {
  struct Case {
    std::string start;
    size_t size;
    bool detect;
  };
  // Each image is one byte too long: 16'FFF0 + 17 and 0 + 16'10001 both end at 16'10001. Ending at
  // 16'10000 is still accepted, as the two tests before this one show. The second case proves that
  // area detection does not get round the check.
  for (const Case& c : {Case{"16'FFF0", 17, false}, Case{"16'FFF0", 17, true}, Case{"0", 0x10001, false}}) {
    SCOPED_TRACE(c.start);
    TempDir dir;
    dir.Write("PROG.BIN", Repeat(0xEA, c.size));
    RunResult r = Quendorax(dir, {"PROG/C:0," + c.start + ",N," + (c.detect ? "Y" : "N")});
    EXPECT_EQ(r.status, 8);
    EXPECT_EQ(r.console, CannedDialog("0", c.start, false, c.detect) + "\r\nFATAL: Image exceeds address space\r\n");
    // The header was written before the refusal; nothing follows it.
    const std::string loc = c.start == "0" ? "0" : "FFF0";
    EXPECT_EQ(dir.Read("PROG.ASM").value_or("<missing>"), Header(false, "PROG.ASM", "R6502", loc));
  }
}

// One pass does not refuse an image that runs past 16'FFFF. The seventeenth byte from 16'FFF0 is
// listed at address 0000, and the run ends normally.
TEST(PassLoopTest, OnePassAddressesWrapAtTheTopOfMemory) {
  TempDir dir;
  dir.Write("PROG.BIN", Repeat(0xEA, 17));
  RunResult r = Quendorax(dir, {"PROG/L", "/C:0,16'FFF0,Y"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, CannedDialog("0", "16'FFF0", true) + OnePassConsole("", 17));
  std::string lines;
  // The upper bound is included to give 17 lines; masking turns 16'10000 into 0000, as the program
  // does.
  for (int a = 0xFFF0; a <= 0x10000; ++a) {
    char address[5];
    std::snprintf(address, sizeof address, "%04X", a & 0xFFFF);
    lines += std::string(address) + "\tEA\t\t\tNOP\r\n";
  }
  EXPECT_EQ(dir.Read("PROG.LST").value_or("<missing>"), Header(true, "PROG.LST", "R6502", "FFF0") + lines);
}

// The output name is a link to a device that refuses every write.
void OutputToFullDevice(const TempDir& dir) {
  // The error_code overload reports failure without throwing. ASSERT_FALSE leaves this helper only
  // and not the test that called it, though the test is still marked as failed.
  std::error_code ec;
  fs::create_symlink("/dev/full", dir.Run() / "PROG.ASM", ec);
  ASSERT_FALSE(ec) << ec.message();
}

// One line is too little output to fail during the passes, so the console shows both passes and
// the summary in full, and the error comes after them.
TEST(ExitStatusTest, FailedCloseOfTheOutputIsReportedAndEndsWithStatus10) {
  TempDir dir;
  dir.Write("PROG.BIN", {0xEA});
  OutputToFullDevice(dir);
  RunResult r = Quendorax(dir, {"PROG/C:0,0,N,N"});
  EXPECT_EQ(r.console, CannedDialog("0", "0", false) + TwoPassConsole("", 1, 1) + "Error: O\r\n");
  EXPECT_EQ(r.status, 10);
}

TEST(ExitStatusTest, FailedWriteDuringThePassEndsWithARuntimeError) {
  TempDir dir;
  // 65536 lines of six bytes are 393216 bytes, enough for a write to fail while the pass is still
  // running. The one-byte image of the test above gets as far as the close.
  dir.Write("PROG.BIN", Repeat(0xEA, 0x10000));
  OutputToFullDevice(dir);
  RunResult r = Quendorax(dir, {"PROG/C:0,0,N,N"});
  EXPECT_TRUE(EndsWith(r.console, "Runtime error 101\r\n")) << Last(r.console, 200);
  // The summary belongs to the end of pass 2, so its absence shows that the run broke off earlier.
  EXPECT_EQ(r.console.find("Lines/Symbols"), std::string::npos);
  EXPECT_EQ(r.status, 101);
}

TEST(ExitStatusTest, FailedReadOfTheImageEndsWithARuntimeError) {
  if (!fs::exists("/proc/self/mem")) GTEST_SKIP() << "no /proc/self/mem";
  TempDir dir;
  // Reading a process's memory from offset 0 fails: nothing is mapped there.
  fs::create_symlink("/proc/self/mem", dir.Run() / "PROG.BIN");
  // The file can be opened, so the dialog and the heading of pass 1 still appear; the first read
  // is what fails. The exit status repeats the number of the runtime error.
  RunResult r = Quendorax(dir, {"PROG/C:0,0,N,N"});
  const std::string start = CannedDialog("0", "0", false) + "\r\n1st pass\r\n";
  EXPECT_EQ(r.console.substr(0, start.size()), start);
  EXPECT_TRUE(EndsWith(r.console, "Runtime error 100\r\n")) << Last(r.console, 200);
  EXPECT_EQ(r.status, 100);
}

TEST(ExitStatusTest, FailedConsoleWriteEndsWithARuntimeErrorOnStandardError) {
  TempDir dir;
  dir.Write("PROG.BIN", {0xEA});
  // With the console itself on the full device, no message can get through there, so the test
  // looks for it on standard error.
  RunResult r = QuendoraxIn(dir, dir.Run(), {"PROG/C:0,0,N,N"}, "", "/dev/full");
  EXPECT_NE(r.errors.find("Runtime error 102"), std::string::npos) << r.errors;
  EXPECT_EQ(r.status, 102);
}
}  // namespace
