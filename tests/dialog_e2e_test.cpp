// End-to-end: the setup dialog on the console (canned and typed answers), the variant and
// mode questions, and the header of the output file.
#include <gtest/gtest.h>

#include "e2e_support.h"

using namespace e2e;

namespace {
// All four questions are answered from the /C: list, so each prompt is followed by its echoed
// answer. The three EA bytes become three NOP lines, and the summary counts one symbol although
// the symbol list stays empty.
TEST(DialogTest, CannedAnswersGiveTheWholeTranscriptAndOutput) {
  TempDir dir;
  dir.Write("PROG.BIN", {0xEA, 0xEA, 0xEA});
  RunResult r = Quendorax(dir, {"PROG/C:0,16'1000,N,N"});
  EXPECT_EQ(r.status, 0);
  // The transcript is written out piece by piece, without CannedDialog or TwoPassConsole, so an
  // error in those helpers cannot cancel itself out here.
  EXPECT_EQ(r.console, kBanner + "\r\n" +                           //
                           kSelect + "0\r\n" +                      //
                           kStart + "16'1000\r\n" +                 //
                           kOnePass + "N\r\n" +                     //
                           kDetect + "N\r\n" +                      //
                           "Disassemble all.\r\n" + kHelp +         //
                           "\r\n1st pass\r\n\r\n\r\n2nd pass\r\n\r\n" //
                           "Lines/Symbols: 3/1\r\n");
  // A file that was not written reads as "<missing>" and fails as an ordinary text mismatch.
  EXPECT_EQ(dir.Read("PROG.ASM").value_or("<missing>"),
            Header(false, "PROG.ASM", "R6502", "1000") + Times("\tNOP\r\n", 3) + kEmptySymbolList +
                Closing(false, 3, 1));
}

// The header example: TEST.ASM, variant C, start address 16'E000; typed answers are not echoed.
TEST(DialogTest, TypedAnswersAreNotEchoedAndGiveTheExampleHeader) {
  TempDir dir;
  dir.Write("TEST.BIN", {});
  // Four typed lines answer four questions: lower-case c selects R65C02, 16'e000 comes out as
  // E000, and the two empty lines decline one-pass mode and area detection. With no echo, the
  // prompts follow each other on the console without a line end.
  RunResult r = Quendorax(dir, {"TEST"}, "c\r\n16'e000\r\n\r\n\r\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, kBanner + "\r\n" + kSelect + kStart + kOnePass + kDetect + kDisassembleAll + kHelp +
                           TwoPassConsole("", 0, 1));
  // The header is spelled out instead of calling Header(), which pins the layout independently of
  // that helper. Only .PROCSET follows the chosen variant; .PROC stays R6502.
  const std::string header = Crlf({"; QUENDORAX   1.0   3-II-1994", "", "\t.TITLE\tTEST.ASM", "\t.PROC\tR6502",
                                   "\t.PROCSET R65C02", "\t.BASE\t10'10", "", "\t.LOC\t16'E000", ""});
  EXPECT_EQ(dir.Read("TEST.ASM").value_or("<missing>"), header + kEmptySymbolList + Closing(false, 0, 1));
}

TEST(DialogTest, ListingHeaderIndentsEveryLine) {
  TempDir dir;
  dir.Write("TEST.BIN", {});
  // The /C: list may also be an argument of its own, after the name and its /L option.
  RunResult r = Quendorax(dir, {"TEST/L", "/C:C,16'E000,N,N"});
  EXPECT_EQ(r.status, 0);
  // A listing puts three tabs before each line that has text, so lines that already start with a
  // tab show four. Empty lines get no tabs, which is why kEmptySymbolList serves both kinds of
  // output.
  const std::string header = Crlf({"\t\t\t; QUENDORAX   1.0   3-II-1994", "", "\t\t\t\t.TITLE\tTEST.LST",
                                   "\t\t\t\t.PROC\tR6502", "\t\t\t\t.PROCSET R65C02", "\t\t\t\t.BASE\t10'10", "",
                                   "\t\t\t\t.LOC\t16'E000", ""});
  EXPECT_EQ(dir.Read("TEST.LST").value_or("<missing>"), header + kEmptySymbolList + Closing(true, 0, 1));
}

// No answer, an empty line with CR LF, or with LF alone: every question takes its default.
TEST(DialogTest, EmptyAnswersTakeTheDefaults) {
  // The two non-empty inputs hold four line ends, one for each question of the two-pass dialog.
  // The defaults show up as R6502, start address 0, two passes and no detection.
  for (const std::string& input : {std::string(""), std::string("\r\n\r\n\r\n\r\n"), std::string("\n\n\n\n")}) {
    SCOPED_TRACE(testing::PrintToString(input));
    TempDir dir;
    dir.Write("PROG.BIN", {0xEA});
    RunResult r = Quendorax(dir, {"PROG"}, input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.console, kBanner + "\r\n" + kSelect + kStart + kOnePass + kDetect + kDisassembleAll + kHelp +
                             TwoPassConsole("", 1, 1));
    EXPECT_EQ(dir.Read("PROG.ASM").value_or("<missing>"),
              Header(false, "PROG.ASM", "R6502", "0") + "\tNOP\r\n" + kEmptySymbolList + Closing(false, 1, 1));
  }
}

// A rejected key uses up its canned answer; the repeated question takes the next one.
TEST(DialogTest, RejectedVariantRepeatsTheQuestionWithTheNextEntry) {
  TempDir dir;
  dir.Write("PROG.BIN", {0x1A});
  // The entries are used in order: 7 is echoed and rejected, S answers the repeated question, 0 is
  // the start address and Y selects one pass. One-pass output ends after the instruction lines, so
  // neither a symbol list nor Closing() is expected.
  RunResult r = Quendorax(dir, {"PROG/C:7,S,0,Y"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, kBanner + "\r\n" + kSelect + "7\r\n" + kSelect + "S\r\n" + kStart + "0\r\n" + kOnePass +
                           "Y\r\n" + kOnePassChosen + kHelp + OnePassConsole("", 1));
  EXPECT_EQ(dir.Read("PROG.ASM").value_or("<missing>"), Header(false, "PROG.ASM", "R65SC02", "0") + "\tINC\tA\r\n");
}

TEST(DialogTest, RejectedTypedVariantIsAskedAgain) {
  TempDir dir;
  dir.Write("PROG.BIN", {0xE2});
  // x is rejected and m accepted, which brings up the MUL and DIV question; yes counts as Y there.
  // Byte E2 reads as DIV only because of that answer.
  RunResult r = Quendorax(dir, {"PROG"}, "x\r\nm\r\nyes\r\n0\r\ny\r\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, kBanner + "\r\n" + kSelect + kSelect + kMulDiv + kStart + kOnePass + kOnePassChosen + kHelp +
                           OnePassConsole("", 1));
  EXPECT_EQ(dir.Read("PROG.ASM").value_or("<missing>"),
            Header(false, "PROG.ASM", "MELPS740", "0") + "\tDIV\tA,{X}!+8^16'0.16,A,{S-}\r\n");
}

// An empty entry sends its prompt to the console; the next prompt takes the next entry;
// prompts after the list read the console.
TEST(DialogTest, EmptyEntryReadsTheConsoleAndTheListGoesOn) {
  TempDir dir;
  dir.Write("PROG.BIN", {0xEA});
  // 71 is rejected, the empty entry takes S from the console, and 16'10 answers the start address.
  // The list is then used up, so the empty line declines one-pass mode and y turns detection on.
  // Only the answers from the list appear in the transcript.
  RunResult r = Quendorax(dir, {"PROG/C:71,,16'10"}, "S\r\n\r\ny\r\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, kBanner + "\r\n" + kSelect + "71\r\n" + kSelect + kStart + "16'10\r\n" + kOnePass + kDetect +
                           kDetectChosen + kHelp + "\r\n1st pass\r\n\r\n" + kLegend +
                           "E\r\nMake Program areas contiguous: \r\nAdd Data areas: \r\n2nd pass\r\n\r\n"
                           "Lines/Symbols: 1/1\r\n");
  EXPECT_EQ(dir.Read("PROG.ASM").value_or("<missing>"),
            Header(false, "PROG.ASM", "R65SC02", "10") + "\tNOP\r\n" + kEmptySymbolList + Closing(false, 1, 1));
}

struct VariantCase {
  std::string answers;  // the /C: list: variant[,MUL and DIV],start,one-pass
  std::string variantEcho;
  std::string mulDivEcho;  // empty: the question is not asked
  std::string procSet;
  std::string lines;  // the one-pass output of the bytes 1A E2
};

// GoogleTest finds this overload through the namespace of VariantCase, so it must stay beside the
// struct; a failing case is then named by its answer list.
void PrintTo(const VariantCase& c, std::ostream* os) { *os << "/C:" << c.answers; }

class VariantTest : public ::testing::TestWithParam<VariantCase> {};

TEST_P(VariantTest, SelectsTheInstructionSet) {
  const VariantCase& c = GetParam();
  TempDir dir;
  // Together the two bytes tell the instruction sets apart: 1A is data, INC A or DEC A depending
  // on the variant, and E2 shows whether MUL and DIV were enabled. C and S give the same lines and
  // differ only in .PROCSET.
  dir.Write("PROG.BIN", {0x1A, 0xE2});
  RunResult r = Quendorax(dir, {"PROG/C:" + c.answers});
  EXPECT_EQ(r.status, 0);
  // Without an echo the prompt and its line end are dropped too, matching variants that skip the
  // question.
  const std::string mulDiv = c.mulDivEcho.empty() ? "" : kMulDiv + c.mulDivEcho + "\r\n";
  EXPECT_EQ(r.console, kBanner + "\r\n" + kSelect + c.variantEcho + "\r\n" + mulDiv + kStart + "0\r\n" + kOnePass +
                           "Y\r\n" + kOnePassChosen + kHelp + OnePassConsole("", 2));
  EXPECT_EQ(dir.Read("PROG.ASM").value_or("<missing>"), Header(false, "PROG.ASM", c.procSet, "0") + c.lines);
}

// Every row must end in 0,Y, because the test expects exactly those echoes and a start address of
// 0. The rows with c, m and yes show that echoes are in capitals, and CMOS selects the same set as
// C.
INSTANTIATE_TEST_SUITE_P(
    Variants, VariantTest,
    ::testing::Values(
        VariantCase{"0,0,Y", "0", "", "R6502", "\t.8\t16'1A\r\n\t.8\t16'E2\r\n"},
        VariantCase{"c,0,Y", "C", "", "R65C02", "\tINC\tA\r\n\t.8\t16'E2\r\n"},
        VariantCase{"CMOS,0,Y", "CMOS", "", "R65C02", "\tINC\tA\r\n\t.8\t16'E2\r\n"},
        VariantCase{"S,0,Y", "S", "", "R65SC02", "\tINC\tA\r\n\t.8\t16'E2\r\n"},
        VariantCase{"M,N,0,Y", "M", "N", "MELPS740", "\tDEC\tA\r\n\tCLOSE_SW\r\n"},
        VariantCase{"M,Y,0,Y", "M", "Y", "MELPS740", "\tDEC\tA\r\n\tDIV\tA,{X}!+8^16'0.16,A,{S-}\r\n"},
        VariantCase{"m,yes,0,Y", "M", "YES", "MELPS740", "\tDEC\tA\r\n\tDIV\tA,{X}!+8^16'0.16,A,{S-}\r\n"}));

// The start address answer as the .LOC header line shows it.
TEST(DialogTest, StartAddressAnswersFollowTheNumberRules) {
  // Reading stops at the first character that is not a digit of the base, so 12AB is decimal 12,
  // shown as C, while ff, -1 and a leading blank give 0. Values wrap at 16 bits: 65537 becomes 1
  // and 16'12345 becomes 2345. In the last two cases the 1 is the 60th character and counts, or
  // the 61st and is lost.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"16'ff", "FF"}, {"16'FF", "FF"},   {"ff", "0"},        {"4096", "1000"}, {"65536", "0"}, {"65537", "1"},
      {"16'12345", "2345"}, {"12AB", "C"}, {"1.5", "1"},      {"-1", "0"},      {" 5", "0"},    {"16'", "0"},
      // Only the first 60 characters of a number answer count.
      {std::string(59, '0') + "1", "1"}, {std::string(60, '0') + "1", "0"}};
  for (const auto& [answer, loc] : cases) {
    SCOPED_TRACE(answer);
    TempDir dir;
    dir.Write("PROG.BIN", {});
    // The answers are typed because a /C: entry would be cut long before 60 characters. With an
    // empty image and one-pass mode, the output is the header alone.
    RunResult r = Quendorax(dir, {"PROG"}, "0\r\n" + answer + "\r\ny\r\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(dir.Read("PROG.ASM").value_or("<missing>"), Header(false, "PROG.ASM", "R6502", loc));
  }
}
// A canned entry keeps its first 15 characters: a sixteenth digit is lost.
TEST(DialogTest, CannedNumberAnswerIsCutToFifteenCharacters) {
  // Fourteen zeros and a 1 just fit, giving 1; with fifteen zeros the 1 falls off and the address
  // is 0.
  const std::vector<std::pair<std::string, std::string>> cases{{std::string(14, '0') + "1", "1"},
                                                               {std::string(15, '0') + "1", "0"}};
  for (const auto& [entry, loc] : cases) {
    SCOPED_TRACE(entry);
    TempDir dir;
    dir.Write("PROG.BIN", {});
    RunResult r = Quendorax(dir, {"PROG/C:0," + entry + ",Y"});
    EXPECT_EQ(r.status, 0);
    // The echo shows the entry as cut, not as given on the command line.
    EXPECT_EQ(r.console, CannedDialog("0", entry.substr(0, 15), true) + OnePassConsole("", 0));
    EXPECT_EQ(dir.Read("PROG.ASM").value_or("<missing>"), Header(false, "PROG.ASM", "R6502", loc));
  }
}
}  // namespace
