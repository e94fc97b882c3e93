// Area list, program-area discovery and data directives.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace {

std::string Hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(v));
  return buf;
}

// The area list as "P1000-1010" / "D1010-1020".
std::vector<std::string> Areas(const Context& ctx) {
  std::vector<std::string> out;
  for (const AreaNode& a : *ctx.Areas) out.push_back((a.IsProgram ? "P" : "D") + Hex(a.Start) + "-" + Hex(a.End));
  return out;
}

// A new area list of either implementation, its head at start.
void StartAreas(Context& ctx, bool indexed, uint32_t start) {
  ctx.UseIndexes = indexed;
  NewAreaList(ctx, start);
}

// Program areas in ascending order of start, as the discovery makes them: the head, then
// each area inserted at its start and grown to its end.
void BuildAreas(Context& ctx, bool indexed, const std::vector<std::pair<uint32_t, uint32_t>>& ranges) {
  StartAreas(ctx, indexed, ranges.front().first);
  SetAreaEnd(ctx, ctx.Areas->Head(), ranges.front().second);
  for (size_t i = 1; i < ranges.size(); ++i) SetAreaEnd(ctx, InsertArea(ctx, ranges[i].first), ranges[i].second);
  ctx.CurArea = ctx.Areas->Head();
}

// Every area-list test runs through both implementations of the list.
class AreaListTest : public testing::TestWithParam<bool> {};

// The start of a text, as long as the expected one.
std::string Head(const std::string& text, const std::string& expected) { return text.substr(0, expected.size()); }

std::string MergeConsole(const std::string& dots, const std::string& data) {
  return "\r\nMake Program areas contiguous: " + dots + "\r\nAdd Data areas: " + data;
}

// ---------------------------------------------------------------- area list

TEST_P(AreaListTest, InsertAreaKeepsAddressOrder) {
  TestRun run;
  Context& ctx = run.ctx;
  StartAreas(ctx, GetParam(), 0x1000);
  EXPECT_EQ(ctx.CurArea, ctx.Areas->Head());
  EXPECT_EQ(Areas(ctx), (std::vector<std::string>{"P1000-1000"}));
  SetAreaEnd(ctx, ctx.Areas->Head(), 0x1010);

  AreaNode* a = InsertArea(ctx, 0x2000);
  EXPECT_EQ(a->Start, 0x2000u);
  EXPECT_EQ(a->End, 0x2000u);
  EXPECT_TRUE(a->IsProgram);
  SetAreaEnd(ctx, a, 0x2010);
  AreaNode* empty = InsertArea(ctx, 0x1800);
  EXPECT_EQ(empty->Start, 0x1800u);
  EXPECT_EQ(InsertArea(ctx, 0x3000)->Start, 0x3000u);
  // The end of an area is not inside it: an area may start right there.
  InsertArea(ctx, 0x1010);
  InsertArea(ctx, 0x2010);
  // Nor is anything inside an empty area: a second area may start where it does, and goes
  // after it, even when the first one grows afterwards.
  InsertArea(ctx, 0x1800);
  SetAreaEnd(ctx, empty, 0x1808);
  // The order shows once the discovery is over.
  ctx.Areas->EndDiscovery();
  EXPECT_EQ(ctx.Areas->Head()->Start, 0x1000u);
  EXPECT_EQ(Areas(ctx), (std::vector<std::string>{"P1000-1010", "P1010-1010", "P1800-1808", "P1800-1800",
                                                  "P2000-2010", "P2010-2010", "P3000-3000"}));
  EXPECT_EQ(run.console.str(), "");
}

TEST_P(AreaListTest, FindAreaTestsStartInclusiveEndExclusive) {
  TestRun run;
  BuildAreas(run.ctx, GetParam(), {{0x1000, 0x1010}, {0x2000, 0x2000}, {0x3000, 0x3002}});
  const std::vector<std::pair<uint32_t, bool>> cases = {
      {0x0FFF, false}, {0x1000, true}, {0x100F, true}, {0x1010, false},
      {0x2000, false},  // an empty area contains nothing
      {0x3001, true},  {0x3002, false},
  };
  for (auto [addr, inside] : cases) EXPECT_EQ(FindArea(run.ctx, addr), inside) << Hex(addr);
  // After the discovery the walk answers alike.
  run.ctx.Areas->EndDiscovery();
  for (auto [addr, inside] : cases) EXPECT_EQ(FindArea(run.ctx, addr), inside) << Hex(addr);
}

TEST_P(AreaListTest, MergeAreasJoinsAndFillsWithData) {
  struct Case {
    const char* what;
    std::vector<std::pair<uint32_t, uint32_t>> program;
    uint32_t endAddress;
    std::string dots;
    std::string data;
    std::vector<std::string> result;
  };
  const std::vector<Case> cases = {
      {"gaps and tail get one data area each",
       {{0x1000, 0x1010}, {0x1020, 0x1030}},
       0x1040,
       "",
       "DD",
       {"P1000-1010", "D1010-1020", "P1020-1030", "D1030-1040"}},
      {"touching areas are joined", {{0x1000, 0x1010}, {0x1010, 0x1020}}, 0x1020, ".", "", {"P1000-1020"}},
      {"an area inside the one before keeps the larger end",
       {{0x1000, 0x1030}, {0x1010, 0x1020}},
       0x1030,
       ".",
       "",
       {"P1000-1030"}},
      {"a chain of three overlapping areas",
       {{0x1000, 0x1015}, {0x1010, 0x1025}, {0x1020, 0x1030}},
       0x1040,
       "..",
       "D",
       {"P1000-1030", "D1030-1040"}},
      {"a join further down the list",
       {{0x1000, 0x1008}, {0x1010, 0x1020}, {0x1018, 0x1030}},
       0x1030,
       ".",
       "D",
       {"P1000-1008", "D1008-1010", "P1010-1030"}},
      {"the areas of the traced example",
       {{0x1000, 0x1008}, {0x1008, 0x1009}, {0x1010, 0x1011}, {0x1020, 0x1021}},
       0x1040,
       ".",
       "DDD",
       {"P1000-1009", "D1009-1010", "P1010-1011", "D1011-1020", "P1020-1021", "D1021-1040"}},
      {"last area ending at the end address: no tail", {{0x1000, 0x1040}}, 0x1040, "", "", {"P1000-1040"}},
      {"last area ending beyond the end address: no tail", {{0x1000, 0x1050}}, 0x1040, "", "", {"P1000-1050"}},
      {"an empty head area is followed by data from the start",
       {{0x1000, 0x1000}},
       0x1040,
       "",
       "D",
       {"P1000-1000", "D1000-1040"}},
      {"an empty head area before a program area",
       {{0x1000, 0x1000}, {0x1020, 0x1030}},
       0x1040,
       "",
       "DD",
       {"P1000-1000", "D1000-1020", "P1020-1030", "D1030-1040"}},
      {"an empty area inside another is absorbed", {{0x1000, 0x1006}, {0x1005, 0x1005}}, 0x1006, ".", "",
       {"P1000-1006"}},
      {"a tail up to the top of memory", {{0xFF00, 0xFF10}}, 0x10000, "", "D", {"PFF00-FF10", "DFF10-10000"}},
  };
  for (const Case& c : cases) {
    TestRun run;
    BuildAreas(run.ctx, GetParam(), c.program);
    run.ctx.Areas->EndDiscovery();
    run.ctx.EndAddress = c.endAddress;
    MergeAreas(run.ctx);
    EXPECT_EQ(run.console.str(), MergeConsole(c.dots, c.data)) << c.what;
    EXPECT_EQ(Areas(run.ctx), c.result) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Search, AreaListTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Indexed" : "Walked"; });

// ---------------------------------------------------------------- discovery

const std::string Legend = "Find Program areas: b(ack) E(nd) J(ump or call) s(ubtree) T(runcated)\r\n";

// A whole run of both passes over an image held in a real file, so that the rewind between
// the passes works, with area detection on and the 6502 instruction set.
class DiscoveryRun {
 public:
  TestRun run;
  Context& ctx = run.ctx;
  int fatal = 0;

  DiscoveryRun(bool useIndexes, uint16_t start, const std::vector<uint8_t>& image) {
    char name[] = "/tmp/quendorax_areas_XXXXXX";
    int fd = mkstemp(name);
    path_ = name;
    if (fd < 0) {
      ADD_FAILURE() << "cannot create the image file";
    } else {
      if (!image.empty()) {
        EXPECT_EQ(write(fd, image.data(), image.size()), static_cast<ssize_t>(image.size()));
      }
      close(fd);
    }
    ctx.UseIndexes = useIndexes;
    run.Variant('0');
    run.Symbols();
    run.Output();
    ctx.InputPath = path_;
    EXPECT_TRUE(OpenInput(ctx));
    ctx.InputOpen = true;
    ctx.StartAddress = start;
    ctx.PassTwo = true;
    ctx.DisassembleAll = false;
    try {
      RunPasses(ctx);
    } catch (const FatalExit& e) {
      fatal = e.Code;
    }
  }
  ~DiscoveryRun() { std::filesystem::remove(path_); }

  std::string Console() const { return run.console.str(); }

  // The progress letters of the tracing, up to the next line end or the end of the console.
  std::string Letters() const {
    const std::string text = Console();
    size_t from = text.find(Legend);
    if (from == std::string::npos) return "<no legend>";
    from += Legend.size();
    size_t to = text.find("\r\n", from);
    return text.substr(from, to == std::string::npos ? std::string::npos : to - from);
  }

  // The merge part of the console, from its line end to the start of pass 2.
  std::string Merge() const {
    const std::string text = Console();
    size_t from = text.find("\r\nMake Program areas contiguous: ");
    size_t to = text.find("\r\n2nd pass");
    if (from == std::string::npos || to == std::string::npos) return "<no merge>";
    return text.substr(from, to - from);
  }

  std::string Output() { return run.OutputText(); }

 private:
  std::string path_;
};

// Each discovery runs with the indexes beside the lists and with plain list walks.
class DiscoveryTest : public testing::TestWithParam<bool> {};

// JSR 16'1020 at 16'1000, BNE 16'1008 at 16'1003, JMP 16'1010 at 16'1005, RTS at 16'1008,
// 16'1010 and 16'1020, NOP everywhere else, up to 16'1040.
std::vector<uint8_t> WorkedExample() {
  std::vector<uint8_t> image(0x40, 0xEA);
  const std::vector<uint8_t> head = {0x20, 0x20, 0x10, 0xD0, 0x03, 0x4C, 0x10, 0x10, 0x60};
  std::copy(head.begin(), head.end(), image.begin());
  image[0x10] = 0x60;
  image[0x20] = 0x60;
  return image;
}

TEST_P(DiscoveryTest, CallBranchAndJumpAreTracedAsSubtreesThenMerged) {
  DiscoveryRun r(GetParam(), 0x1000, WorkedExample());
  ASSERT_EQ(r.fatal, 0);
  EXPECT_EQ(r.ctx.EndAddress, 0x1040u);
  EXPECT_EQ(r.Console(), "\r\n1st pass\r\n\r\n\r\n" + Legend + "JsEbJsEbJsEbE" + MergeConsole(".", "DDD") +
                             "\r\n2nd pass\r\n\r\nLines/Symbols: 13/8\r\n");
  EXPECT_EQ(Areas(r.ctx), (std::vector<std::string>{"P1000-1009", "D1009-1010", "P1010-1011", "D1011-1020",
                                                    "P1020-1021", "D1021-1040"}));
  const std::string fill8 = "\t.FILL.8\t16'8,16'EA\r\n";
  const std::string fill7 = "\t.FILL.8\t16'7,16'EA\r\n";
  EXPECT_EQ(r.Output(),
            "\tCALL\t16^A_1020\r\n"
            "\tJUMP,NE\tR8^A_1008\r\n"
            "\tJUMP\t16^A_1010\r\n"
            "A_1008:\r\n"
            "\tRET\r\n" +
                fill7 +
                "A_1010:\r\n"
                "\tRET\r\n" +
                fill8 + fill7 +
                "A_1020:\r\n"
                "\tRET\r\n" +
                fill8 + fill8 + fill8 + fill7 +
                "\r\n\r\n\r\n\r\n\r\n\r\n\r\n"
                "\t.END\r\n"
                "Lines/Symbols: 13/8\r\n");
  // The trace took every jump and left its mark on it.
  for (const SymbolNode& n : r.ctx.Symbols[ClassAddress])
    if (n.Kind == KindJump) {
      EXPECT_TRUE(TestBit(n.Marks, 4)) << Hex(n.Value);
    }
}

TEST_P(DiscoveryTest, CallOutsideTheImageIsPoppedAtOnce) {
  DiscoveryRun r(GetParam(), 0x1000, {0x20, 0xD2, 0xFF, 0x60});
  ASSERT_EQ(r.fatal, 0);
  EXPECT_EQ(r.Letters(), "JsbE");
  EXPECT_EQ(r.Merge(), MergeConsole("", ""));
  EXPECT_EQ(Areas(r.ctx), (std::vector<std::string>{"P1000-1004"}));
  // The end address meets the flow end of the RTS: two symbols.
  EXPECT_EQ(r.Output(),
            "\tCALL\t16^A_FFD2\r\n"
            "\tRET\r\n"
            "\r\n\r\n\r\n\r\n\r\n\r\n\r\n"
            "\t.LOC\t16'FFD2\r\n"
            "A_FFD2:\r\n"
            "\t.END\r\n"
            "Lines/Symbols: 2/2\r\n");
}

TEST_P(DiscoveryTest, BackwardBranchIntoTracedCodeIsPoppedAtOnce) {
  DiscoveryRun r(GetParam(), 0x1000, {0xEA, 0xD0, 0xFD, 0x60});
  ASSERT_EQ(r.fatal, 0);
  EXPECT_EQ(r.Letters(), "JsbE");
  EXPECT_EQ(Areas(r.ctx), (std::vector<std::string>{"P1000-1004"}));
  const std::string lines = "A_1000:\r\n\tNOP\r\n\tJUMP,NE\tR8^A_1000\r\n\tRET\r\n\r\n";
  EXPECT_EQ(Head(r.Output(), lines), lines);
}

TEST_P(DiscoveryTest, ImageStartingWithReturnIsOneProgramByteThenData) {
  DiscoveryRun r(GetParam(), 0x2000, {0x60, 0xEA, 0xEA, 0xEA});
  ASSERT_EQ(r.fatal, 0);
  EXPECT_EQ(r.Letters(), "E");
  EXPECT_EQ(r.Merge(), MergeConsole("", "D"));
  EXPECT_EQ(Areas(r.ctx), (std::vector<std::string>{"P2000-2001", "D2001-2004"}));
  const std::string lines = "\tRET\r\n\t.FILL.8\t16'3,16'EA\r\n\r\n";
  EXPECT_EQ(Head(r.Output(), lines), lines);
}

TEST_P(DiscoveryTest, CodeWithoutFlowEndRunsToTheEndAddress) {
  DiscoveryRun r(GetParam(), 0x3000, {0xEA, 0xEA, 0xA9, 0x05});
  ASSERT_EQ(r.fatal, 0);
  EXPECT_EQ(r.Letters(), "E");
  EXPECT_EQ(r.Merge(), MergeConsole("", ""));
  EXPECT_EQ(Areas(r.ctx), (std::vector<std::string>{"P3000-3004"}));
}

TEST_P(DiscoveryTest, JumpIntoTheLastInstructionFindsNoEvent) {
  // JSR 16'1005 at 16'1000; LDA 16'2000 at 16'1003 is the last line and holds 16'1005.
  DiscoveryRun r(GetParam(), 0x1000, {0x20, 0x05, 0x10, 0xAD, 0x00, 0x20});
  ASSERT_EQ(r.fatal, 0);
  EXPECT_EQ(r.Letters(), "JsTbE");
  EXPECT_EQ(r.Merge(), MergeConsole(".", ""));  // the empty area at 16'1005 is absorbed
  EXPECT_EQ(Areas(r.ctx), (std::vector<std::string>{"P1000-1006"}));
  const std::string lines = "\tCALL\t16^A_1005\r\n\tMOVE\t16^V_2000,A\r\n\r\n";
  EXPECT_EQ(Head(r.Output(), lines), lines);
}

TEST_P(DiscoveryTest, JumpDirectlyAfterAFlowEndNeedsAJumpToItsLine) {
  // RTS at 16'0F10, JMP 16'0F05 at 16'0F11, RTS at 16'0F14: nothing leads to 16'0F11.
  DiscoveryRun notReached(GetParam(), 0x0F10, {0x60, 0x4C, 0x05, 0x0F, 0x60});
  ASSERT_EQ(notReached.fatal, 0);
  EXPECT_EQ(notReached.Letters(), "E");
  EXPECT_EQ(Areas(notReached.ctx), (std::vector<std::string>{"PF10-F11", "DF11-F15"}));

  // The same, with a JSR 16'0F11 at 16'0F14: the JMP is taken and the area runs to its flow end.
  DiscoveryRun reached(GetParam(), 0x0F10, {0x60, 0x4C, 0x05, 0x0F, 0x20, 0x11, 0x0F});
  ASSERT_EQ(reached.fatal, 0);
  EXPECT_EQ(reached.Letters(), "JsbE");
  EXPECT_EQ(Areas(reached.ctx), (std::vector<std::string>{"PF10-F14", "DF14-F17"}));
}

TEST_P(DiscoveryTest, ForwardJumpDirectlyAfterAFlowEndLosesTheTie) {
  // RTS at 16'1000, JMP 16'1008 at 16'1001: the flow end 16'1001 comes first in the list.
  DiscoveryRun r(GetParam(), 0x1000, {0x60, 0x4C, 0x08, 0x10, 0xEA, 0xEA, 0xEA, 0xEA, 0x60});
  ASSERT_EQ(r.fatal, 0);
  EXPECT_EQ(r.Letters(), "E");
  EXPECT_EQ(Areas(r.ctx), (std::vector<std::string>{"P1000-1001", "D1001-1009"}));
}

TEST_P(DiscoveryTest, ForwardJumpAfterAFlowEndLosesTheTieEvenWhenItsLineIsReached) {
  // As above, with a BNE 16'1001 at 16'1008 and an RTS at 16'100A.
  DiscoveryRun r(GetParam(), 0x1000, {0x60, 0x4C, 0x08, 0x10, 0xEA, 0xEA, 0xEA, 0xEA, 0xD0, 0xF7, 0x60});
  ASSERT_EQ(r.fatal, 0);
  EXPECT_EQ(r.Letters(), "E");
  EXPECT_EQ(Areas(r.ctx), (std::vector<std::string>{"P1000-1001", "D1001-100B"}));
}

TEST_P(DiscoveryTest, BranchToItsOwnLineOpensASubtree) {
  // BNE to itself at 16'1003: the traced part of the area ends before the branch.
  DiscoveryRun r(GetParam(), 0x1000, {0xEA, 0xEA, 0xEA, 0xD0, 0xFE, 0x60});
  ASSERT_EQ(r.fatal, 0);
  EXPECT_EQ(r.Letters(), "JsEbE");
  EXPECT_EQ(r.Merge(), MergeConsole(".", ""));
  EXPECT_EQ(Areas(r.ctx), (std::vector<std::string>{"P1000-1006"}));
  const std::string lines = "\tNOP\r\n\tNOP\r\n\tNOP\r\nA_1003:\r\n\tJUMP,NE\tR8^A_1003\r\n\tRET\r\n\r\n";
  EXPECT_EQ(Head(r.Output(), lines), lines);
}

// Nested calls: a JSR at 16'1000 + 3i to 16'1000 + 3(i+1), for `calls` lines, then an RTS.
std::vector<uint8_t> CallChain(int calls) {
  std::vector<uint8_t> image;
  for (int i = 0; i < calls; ++i) {
    const uint16_t target = static_cast<uint16_t>(0x1000 + 3 * (i + 1));
    image.insert(image.end(), {0x20, static_cast<uint8_t>(target & 0xFF), static_cast<uint8_t>(target >> 8)});
  }
  image.push_back(0x60);
  return image;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST_P(DiscoveryTest, SixtyNestedSubtreesAreTraced) {
  DiscoveryRun r(GetParam(), 0x1000, CallChain(60));
  ASSERT_EQ(r.fatal, 0);
  EXPECT_EQ(r.Letters(), Repeat("Js", 60) + "E" + Repeat("bE", 60));
  EXPECT_EQ(r.Merge(), MergeConsole(Repeat(".", 60), ""));
  EXPECT_EQ(Areas(r.ctx), (std::vector<std::string>{"P1000-10B5"}));
}

TEST_P(DiscoveryTest, SixtyFirstNestedSubtreeIsFatalSix) {
  DiscoveryRun r(GetParam(), 0x1000, CallChain(61));
  EXPECT_EQ(r.fatal, 6);
  const std::string tail = Repeat("Js", 60) + "J\r\nFATAL: Analyze stack overflow\r\n";
  const std::string console = r.Console();
  ASSERT_GE(console.size(), tail.size());
  EXPECT_EQ(console.substr(console.size() - tail.size()), tail);
}

INSTANTIATE_TEST_SUITE_P(Search, DiscoveryTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Indexed" : "Walked"; });

TEST(PrepareAreasTest, DisassembleAllSkipsTheDiscovery) {
  TestRun run;
  run.Symbols();
  run.ctx.DisassembleAll = true;
  PrepareAreas(run.ctx);
  EXPECT_EQ(run.console.str(), "");
  EXPECT_EQ(run.ctx.Areas, nullptr);
}

// ---------------------------------------------------------------- data directives

// The data lines of one data area from 16'1000 over the bytes, as the pass loop joins them;
// the image may hold more bytes after the area.
std::vector<std::string> DataLines(const std::vector<uint8_t>& bytes, std::vector<int>* counts = nullptr,
                                   const std::vector<uint8_t>& after = {}) {
  TestRun run;
  std::vector<uint8_t> image = bytes;
  image.insert(image.end(), after.begin(), after.end());
  run.Image(image);
  AreaNode area{0x1000, static_cast<uint32_t>(0x1000 + bytes.size()), false};
  Context& ctx = run.ctx;
  ctx.CurArea = &area;
  ctx.Pc = 0x1000;
  std::vector<std::string> lines;
  while (ctx.Pc < area.End && lines.size() < 100) {
    ctx.Source.clear();
    ctx.Dest.clear();
    ctx.Condition.clear();
    ctx.LineByteCount = 0;
    EmitData(ctx);
    lines.push_back("\t" + ctx.Mnemonic + "\t" + ctx.Source);
    if (counts != nullptr) counts->push_back(ctx.LineByteCount);
  }
  return lines;
}

TEST(DataDirectivesTest, BytesBecomeAsciiByteAndFillLines) {
  struct Case {
    std::vector<uint8_t> bytes;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {{0x48, 0x45, 0x4C, 0x4C, 0x4F, 0x00}, {"\t.ASCII\t\"HELLO<16'0>\""}},
      {{0x0D, 0x0A, 0x41, 0x42}, {"\t.8\t16'D,16'A,\"A\",\"B\""}},
      {std::vector<uint8_t>(10, 0x00), {"\t.FILL.8\t16'8,16'0", "\t.FILL.8\t16'2,16'0"}},
      {{0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49}, {"\t.ASCII\t\"ABCDEFGH\"", "\t.ASCII\t\"I\""}},
      {{0x41, 0x22, 0x42}, {"\t.ASCII\t\"A<16'22>\"", "\t.ASCII\t\"B\""}},
      {{0x3C, 0x3C, 0x3C}, {"\t.FILL.8\t16'3,16'3C"}},
      {{0xFF, 0x3C, 0x22}, {"\t.8\t16'FF,\"<\",16'22"}},
      {{0x0D}, {"\t.FILL.8\t16'1,16'D"}},
      // "<" and the double quote never start a string and are numbers first in a line.
      {{0x3C, 0x41}, {"\t.8\t16'3C,\"A\""}},
      {{0x22, 0x41}, {"\t.8\t16'22,\"A\""}},
      {{0x41, 0x3C, 0x42}, {"\t.ASCII\t\"A<16'3C>\"", "\t.ASCII\t\"B\""}},
      // 127 and above are always numbers.
      {{0x7F, 0x80, 0x41}, {"\t.8\t16'7F,16'80,\"A\""}},
      {{0x41, 0x7F, 0x8D}, {"\t.ASCII\t\"A<16'7F>\"", "\t.FILL.8\t16'1,16'8D"}},
      {{0x7E, 0x20}, {"\t.ASCII\t\"~ \""}},
      {{0x00, 0x20, 0x7E}, {"\t.8\t16'0,\" \",\"~\""}},
      {{0x41}, {"\t.ASCII\t\"A\""}},
      // Seven string characters and an escape fill one line.
      {{0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x0D, 0x00},
       {"\t.ASCII\t\"ABCDEFG<16'D>\"", "\t.FILL.8\t16'1,16'0"}},
      {{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09},
       {"\t.8\t16'1,16'2,16'3,16'4,16'5,16'6,16'7,16'8", "\t.FILL.8\t16'1,16'9"}},
      // A fill needs every byte equal to the first.
      {{0x00, 0x00, 0x00, 0x01}, {"\t.8\t16'0,16'0,16'0,16'1"}},
      {{0x22, 0x22}, {"\t.FILL.8\t16'2,16'22"}},
      {std::vector<uint8_t>(16, 0xFF), {"\t.FILL.8\t16'8,16'FF", "\t.FILL.8\t16'8,16'FF"}},
  };
  // The area alone, whose last lines are read byte by byte at the image's end, and followed by
  // string characters in the image, so that every line is read from the buffer in one step.
  const std::vector<uint8_t> strings(8, 0x41);
  for (const Case& c : cases) {
    for (const std::vector<uint8_t>& after : {std::vector<uint8_t>{}, strings}) {
      std::vector<int> counts;
      const std::vector<std::string> lines = DataLines(c.bytes, &counts, after);
      EXPECT_EQ(lines, c.lines) << "first byte " << Hex(c.bytes[0]) << ", " << c.bytes.size() << " bytes, "
                                << after.size() << " after the area";
      int total = 0;
      for (int n : counts) total += n;
      EXPECT_EQ(total, static_cast<int>(c.bytes.size())) << "every byte is in the listing columns once";
    }
  }
}

TEST(DataDirectivesTest, LineStopsAtTheEndOfItsArea) {
  TestRun run;
  run.Image({0x41, 0x42, 0x43, 0x44, 0x45, 0x00, 0x00, 0x00});
  Context& ctx = run.ctx;
  AreaNode area{0x1000, 0x1003, false};
  ctx.CurArea = &area;
  ctx.Pc = 0x1000;
  EmitData(ctx);
  EXPECT_EQ(ctx.Mnemonic, ".ASCII");
  EXPECT_EQ(ctx.Source, "\"ABC\"");
  EXPECT_EQ(ctx.Pc, 0x1003u);

  area.Start = 0x1003;
  area.End = 0x1007;
  ctx.LineByteCount = 0;
  EmitData(ctx);
  EXPECT_EQ(ctx.Mnemonic, ".ASCII");
  EXPECT_EQ(ctx.Source, "\"DE<16'0>\"");
  EXPECT_EQ(ctx.Pc, 0x1006u);
  // One zero is left in the area, another follows it in the image.
  ctx.LineByteCount = 0;
  EmitData(ctx);
  EXPECT_EQ(ctx.Mnemonic, ".FILL.8");
  EXPECT_EQ(ctx.Source, "16'1,16'0");
  EXPECT_EQ(ctx.Pc, 0x1007u);
}

TEST(DataDirectivesTest, LineStartingAtOrPastTheAreaEndTakesOneByte) {
  // The instruction before ran up to or past the end of the data area.
  struct Case {
    uint8_t first;
    const char* mnemonic;
    const char* source;
  };
  for (const Case& c : {Case{0x00, ".FILL.8", "16'1,16'0"}, Case{0x41, ".ASCII", "\"A\""}}) {
    for (uint32_t pc : {0x1004u, 0x1005u}) {
      TestRun run;
      run.Image({c.first, c.first, 0x42, 0x43});
      Context& ctx = run.ctx;
      AreaNode area{0x1000, 0x1004, false};
      ctx.CurArea = &area;
      ctx.Pc = pc;
      EmitData(ctx);
      EXPECT_EQ(ctx.Mnemonic, c.mnemonic);
      EXPECT_EQ(ctx.Source, c.source);
      EXPECT_EQ(ctx.Pc, pc + 1);
      EXPECT_EQ(ctx.LineByteCount, 1);
    }
  }
}

}  // namespace
