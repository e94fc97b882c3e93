// End-to-end: the switches /E: and /V as people type them, the account of the analysis, the
// line that says they were ignored, and status 0 on any image.
#include <gtest/gtest.h>

#include <random>
#include <regex>

#include "e2e_support.h"

using namespace e2e;

namespace {
// A ROM at the top of memory: FFE0 JSR FFE6; FFE3 JMP FFE0; FFE6 RTS; a text and fill; the
// vectors NMI FFE6, RESET FFE0, IRQ/BRK FFE6.
Bytes TopRom() {
  // The image has 32 bytes: 7 of code, 5 of text, 14 of fill up to offset 1A (address FFFA), and 6
  // of vectors, low byte first. The expected counts of program and data bytes rest on this layout.
  Bytes rom = {0x20, 0xE6, 0xFF, 0x4C, 0xE0, 0xFF, 0x60};
  for (char c : std::string("HELLO")) rom.push_back(static_cast<uint8_t>(c));
  while (rom.size() < 0x1A) rom.push_back(0x00);
  rom.insert(rom.end(), {0xE6, 0xFF, 0xE0, 0xFF, 0xE6, 0xFF});
  return rom;
}
// The answers in order: the variant, the start address, N to the one-pass mode and Y to detecting
// program and data areas. The cases of IgnoredSwitchTest change the last two.
const std::string RomAnswers = "/C:0,16'FFE0,N,Y";

// The listing line of an address (its first line after any label line), or "".
std::string LineAt(const std::string& listing, const std::string& address) {
  const size_t at = listing.find("\r\n" + address + "\t");
  if (at == std::string::npos) return "";
  // The two characters skipped are the CR LF that the search matched. For a last line without CR
  // LF the length becomes huge and substr cuts it at the end of the text.
  return listing.substr(at + 2, listing.find("\r\n", at + 2) - at - 2);
}

// The line before the listing line of an address.
std::string LineBefore(const std::string& listing, const std::string& address) {
  const size_t at = listing.find("\r\n" + address + "\t");
  if (at == std::string::npos || at == 0) return "";
  // The match at `at` is the CR LF that ends the wanted line, so the backward search starts one
  // character earlier to find the one in front of it.
  const size_t start = listing.rfind("\r\n", at - 1);
  return listing.substr(start + 2, at - start - 2);
}

struct FormCase {
  std::vector<std::string> args;
  std::string output;
  std::string entries;  // the account's list of entry points taken
};

// GoogleTest finds this overload by its name and prints the typed arguments when a case fails,
// instead of the struct's raw bytes.
void PrintTo(const FormCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.args); }

class SwitchFormTest : public ::testing::TestWithParam<FormCase> {};

TEST_P(SwitchFormTest, AnalysesAndKeepsTheSwitchesOutOfTheOutputName) {
  const FormCase& c = GetParam();
  TempDir dir;
  dir.Write("ROM.BIN", TopRom());
  const RunResult r = Quendorax(dir, c.args);
  EXPECT_EQ(r.status, 0) << r.console;
  std::vector<std::string> names{"ROM.BIN", c.output};
  // The vectors are compared in order, and the output may sort on either side of the input:
  // ROM.ASM comes before ROM.BIN, ROM.LST after it.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(dir.Names(), names);
  // Every form must reach the same code: JSR and JMP with 3 bytes each and RTS with 1 make 7,
  // which leaves 25 of the 32 bytes as data. An entry at FFE0 alone is enough, as its JSR leads to
  // FFE6.
  const std::string account = "\r\nAnalysis from entry points: " + c.entries +
                              "\r\nProgram bytes: 7, data bytes: 25\r\nIndirect jumps unresolved: none\r\n";
  EXPECT_NE(r.console.find(account), std::string::npos) << r.console;
  EXPECT_EQ(r.console.find("New symbol"), std::string::npos);
  EXPECT_EQ(r.console.find("Find Program areas"), std::string::npos);
}

// The account names RESET first, although the NMI vector lies before it in memory.
const std::string AllVectors = "RESET:16'FFE0 NMI:16'FFE6 IRQ/BRK:16'FFE6";

// The forms mix switches as separate arguments and attached to the input or output name, in either
// case, and with numbers in decimal (65504 is 16'FFE0), 0x or 16' notation. Addresses from /E:
// come before the vectors, and one that a vector repeats is listed both times.
INSTANTIATE_TEST_SUITE_P(
    TypedForms, SwitchFormTest,
    ::testing::Values(FormCase{{"ROM", "/E:0xFFE0", "/V", RomAnswers}, "ROM.ASM", "16'FFE0 " + AllVectors},
                      FormCase{{"ROM/V/L", RomAnswers}, "ROM.LST", AllVectors},
                      FormCase{{"ROM/E:16'FFE0/L", RomAnswers}, "ROM.LST", "16'FFE0"},
                      FormCase{{"rom/e:0xffe0/v/l", "/c:0,16'ffe0,n,y"}, "ROM.LST", "16'FFE0 " + AllVectors},
                      FormCase{{"ROM", "OUT/E:65504,0XFFE6/O", RomAnswers}, "OUT.ASM", "16'FFE0 16'FFE6"},
                      FormCase{{"ROM/V/E:0xFFE6/D/L", RomAnswers}, "ROM.LST", "16'FFE6 " + AllVectors},
                      FormCase{{"ROM", "/e:0xffe0", "/C:0,16'FFE0,N,Y"}, "ROM.ASM", "16'FFE0"}));

TEST(AnalysisRunTest, ListingShowsTheFoundCodeWithLabelsAndTheRestAsData) {
  TempDir dir;
  dir.Write("ROM.BIN", TopRom());
  const RunResult r = Quendorax(dir, {"ROM/V/L", RomAnswers});
  ASSERT_EQ(r.status, 0);
  const std::string listing = dir.Read("ROM.LST").value_or("");
  // Code: three instructions; both jump targets begin an instruction with a label line.
  EXPECT_TRUE(LineAt(listing, "FFE0").starts_with("FFE0\t20E6FF\t")) << listing;
  EXPECT_TRUE(LineAt(listing, "FFE3").starts_with("FFE3\t4CE0FF\t")) << listing;
  EXPECT_TRUE(LineAt(listing, "FFE6").starts_with("FFE6\t60\t")) << listing;
  EXPECT_TRUE(EndsWith(LineBefore(listing, "FFE0"), ":"));
  EXPECT_TRUE(EndsWith(LineBefore(listing, "FFE6"), ":"));
  // Data: the text, then the fill and the vectors in data lines only.
  EXPECT_NE(LineAt(listing, "FFE7").find(".ASCII\t\"HELLO"), std::string::npos) << listing;
  // The tail keeps the CR LF in front of FFE7, so that the patterns below, which begin with a line
  // feed, count the first data line too.
  const std::string tail = listing.substr(listing.find("\r\nFFE7\t"));
  const auto count = [&](const std::regex& pattern) {
    return std::distance(std::sregex_iterator(tail.begin(), tail.end(), pattern), std::sregex_iterator());
  };
  const long lines = count(std::regex("\nFF[0-9A-F]{2}\t"));
  EXPECT_EQ(lines, 4) << tail;
  // Both counts must agree: a line in the tail that showed an instruction would match the first
  // pattern but not this one.
  EXPECT_EQ(count(std::regex("\nFF[0-9A-F]{2}\t[0-9A-F]+\t+[.](ASCII|8|FILL[.]8)\t")), lines) << tail;
}

// Bytes of data that would read as instructions name nothing: 1000 LDA 16'100B; 1003 RTS; then
// data: 02 (no instruction), 20 34 12 (a call of 16'1234) and 4C 03 10 (a jump to 16'1003), and
// the two bytes at 16'100B that the code reads.
TEST(AnalysisRunTest, LabelsAndSymbolsComeFromTheFoundCodeOnly) {
  TempDir dir;
  dir.Write("ROM.BIN", {0xAD, 0x0B, 0x10, 0x60, 0x02, 0x20, 0x34, 0x12, 0x4C, 0x03, 0x10, 0x11, 0x22});
  // Only 1000 to 1003 can be reached from the entry, 4 of the 13 bytes; the 9 bytes from 1004 to
  // 100C are data.
  const RunResult r = Quendorax(dir, {"ROM", "/E:0x1000", "/C:0,16'1000,N,Y"});
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_NE(r.console.find("\r\nProgram bytes: 4, data bytes: 9\r\n"), std::string::npos) << r.console;
  const std::string source = dir.Read("ROM.ASM").value_or("");
  EXPECT_NE(source.find("\tMOVE\t16^V_100B,A\r\n\tRET\r\n"), std::string::npos) << source;
  EXPECT_EQ(source.find("A_1003"), std::string::npos) << source;
  // The operand lies in memory as 34 12, so the text 1234 would show that the data had been read
  // as a call.
  EXPECT_EQ(source.find("1234"), std::string::npos) << source;
  // The data address that the code reads, the flow end after RTS and the end of the image.
  EXPECT_NE(r.console.find("\r\nLines/Symbols: 4/3\r\n"), std::string::npos) << r.console;
  EXPECT_EQ(r.console.find("New symbol"), std::string::npos);
}

TEST(AnalysisRunTest, EntryPointsNotTakenAndListItemsThatAreNoAddress) {
  TempDir dir;
  dir.Write("ROM.BIN", TopRom());
  // The image begins at FFE0, so 1000 is outside it, and FFF0 falls in the zero fill. BAD has only
  // hex digits, but without 0x or 16' it is no address. With no /V, no vector adds an entry, and
  // the run must still end with status 0.
  const RunResult r = Quendorax(dir, {"ROM", "/E:0x1000,0xFFF0,BAD", RomAnswers});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.console.find("\r\nAnalysis from entry points: none\r\n"
                           "Entry points not taken: 16'1000 (outside the image) 16'FFF0 (no code there)\r\n"
                           "Not an address in /E: BAD\r\n"),
            std::string::npos)
      << r.console;
}

struct IgnoredCase {
  std::vector<std::string> switches;
  std::string answers;
  std::string line;
};

void PrintTo(const IgnoredCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.switches) << " " << c.answers; }

class IgnoredSwitchTest : public ::testing::TestWithParam<IgnoredCase> {};

// The same image runs with and without the switches, in two directories so that the outputs stay
// apart. Once the one message is cut out, the console texts must be equal, so a second message or
// any other difference fails.
TEST_P(IgnoredSwitchTest, SaysSoOnceAndRunsAsWithoutThem) {
  const IgnoredCase& c = GetParam();
  TempDir plain;
  TempDir with;
  plain.Write("ROM.BIN", TopRom());
  with.Write("ROM.BIN", TopRom());
  const RunResult without = Quendorax(plain, {"ROM", c.answers});
  std::vector<std::string> args{"ROM", c.answers};
  args.insert(args.end(), c.switches.begin(), c.switches.end());
  const RunResult r = Quendorax(with, args);
  EXPECT_EQ(r.status, without.status);
  const size_t at = r.console.find(c.line + "\r\n");
  ASSERT_NE(at, std::string::npos) << r.console;
  std::string rest = r.console;
  // The 2 takes the message's CR LF along; otherwise an empty line would be left over and the
  // comparison would fail.
  rest.erase(at, c.line.size() + 2);
  EXPECT_EQ(rest, without.console);
  EXPECT_EQ(with.Read("ROM.ASM"), plain.Read("ROM.ASM"));
}

INSTANTIATE_TEST_SUITE_P(
    ModesWithoutAreas, IgnoredSwitchTest,
    ::testing::Values(
        IgnoredCase{{"/V"}, "/C:0,16'FFE0,N,N", "/V ignored: program and data areas are not detected"},
        IgnoredCase{{"/E:0xFFE0"}, "/C:0,16'FFE0,N,N", "/E: ignored: program and data areas are not detected"},
        IgnoredCase{{"/E:0xFFE0", "/V"}, "/C:0,16'FFE0,Y", "/E: and /V ignored: one-pass mode finds no program areas"}));

// The variant goes into /C: as it stands and may bring a further answer after a comma, as M,N
// does.
struct AnyImageCase {
  std::string name;
  std::string variant;
  uint32_t start;
  Bytes image;
};

void PrintTo(const AnyImageCase& c, std::ostream* os) { *os << c.name << " variant " << c.variant; }

// The standard fixes the sequence of mt19937 for a given seed, so a failing image comes back the
// same in the next run. The low eight bits of each number are kept.
Bytes RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (uint8_t& x : b) x = static_cast<uint8_t>(rng());
  return b;
}

class AnyImageTest : public ::testing::TestWithParam<AnyImageCase> {};

TEST_P(AnyImageTest, EndsWithStatusZeroAndAccountsForEveryByte) {
  const AnyImageCase& c = GetParam();
  TempDir dir;
  dir.Write("IMG.BIN", c.image);
  // The entries are the same for all images and may lie outside them: an image at FF00 holds 65535
  // but neither 0 nor 8000. Such entries must not change the status.
  const RunResult r = Quendorax(dir, {"IMG/L", "/C:" + c.variant + "," + std::to_string(c.start) + ",N,Y", "/V", "/E:0,0x8000,65535"});
  ASSERT_EQ(r.status, 0) << r.console;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(r.console, m, std::regex("Program bytes: (\\d+), data bytes: (\\d+)")));
  // No byte may be counted twice or left out, also where instructions share bytes. For the empty
  // image both counts must be 0.
  EXPECT_EQ(std::stoul(m[1]) + std::stoul(m[2]), c.image.size());
  EXPECT_EQ(r.console.find("New symbol"), std::string::npos);
}

std::vector<AnyImageCase> AnyImages() {
  std::vector<AnyImageCase> cases;
  unsigned seed = 1;
  for (const std::string variant : {"0", "C", "S", "M,N", "M,Y"}) {
    // 64 KiB from address 0 fill the whole address space; the 256 bytes at FF00 below end exactly
    // at FFFF and so include the vectors.
    cases.push_back({"random 64 KiB", variant, 0, RandomBytes(0x10000, seed++)});
    cases.push_back({"random at the top", variant, 0xFF00, RandomBytes(0x100, seed++)});
  }
  for (const std::string variant : {"0", "C", "M,N"}) {
    cases.push_back({"16'00 fill", variant, 0, Bytes(0x10000, 0x00)});
    cases.push_back({"16'FF fill", variant, 0, Bytes(0x10000, 0xFF)});
    cases.push_back({"NOP fill", variant, 0, Bytes(0x10000, 0xEA)});
    // 20 20 20 reads as JSR 2020. Instructions that follow each other from address 0 start at
    // multiples of three, such as 201F, so the call's target lies inside one of them and
    // instructions overlap.
    cases.push_back({"calls to itself", variant, 0, Bytes(0x10000, 0x20)});
  }
  cases.push_back({"empty", "0", 0xC000, Bytes{}});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Images, AnyImageTest, ::testing::ValuesIn(AnyImages()));
}  // namespace
