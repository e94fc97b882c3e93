// Symbol table, symbol names, label lines and the symbol list.
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

// Upper-case digits without leading zeros, so 0 becomes "0" and 16'10000 keeps all five digits.
// Eight digits and the NUL fit the buffer easily.
std::string Hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", static_cast<unsigned>(v));
  return buf;
}

// An unknown kind comes out as "?" with its number, so a damaged node shows in the comparison text
// instead of ending the test. Kind 0 is what the tests give to symbols outside the address class.
std::string KindLetter(uint8_t kind) {
  switch (kind) {
    case 0: return "-";
    case KindJump: return "J";
    case KindData: return "D";
    case KindEnd: return "E";
    default: return "?" + std::to_string(kind);
  }
}

// One node as "value/width/kind@refline", so a wrong order shows at a glance.
std::string Describe(const SymbolNode* n) {
  return Hex(n->Value) + "/" + std::to_string(n->Width) + "/" + KindLetter(n->Kind) + "@" + Hex(n->RefLine);
}

// Runs fn and returns the fatal code it ended with, or -1 when it returned normally.
template <typename Fn>
int FatalCode(Fn fn) {
  // Only FatalExit is caught. Another exception passes through and fails the calling test, so it
  // cannot be mistaken for a fatal exit.
  try {
    fn();
  } catch (const FatalExit& e) {
    return e.Code;
  }
  return -1;
}

// Every list test runs with the indexes beside the lists and with plain list walks.
class SymbolTableTest : public testing::TestWithParam<bool> {
 protected:
  // ctx refers to a member of run, so run has to be declared first: members are constructed in the
  // order of their declaration.
  TestRun run;
  Context& ctx = run.ctx;

  void SetUp() override {
    // The kind of list is chosen before run.Symbols() is called. The other tests here that choose
    // one keep the same order.
    ctx.UseIndexes = GetParam();
    run.Symbols();
  }

  void Define(uint32_t value, uint8_t width, uint8_t kind, uint16_t line, int cls = ClassAddress,
              uint8_t marks = 0) {
    // The referring line is not an argument of DefineSymbol; it is taken from the context. It must
    // be set first, or the node would carry the line of an earlier reference in RefLine, and a
    // jump would be matched against the wrong line.
    ctx.LineAddress = line;
    DefineSymbol(ctx, value, width, kind, marks, cls);
  }

  std::vector<SymbolNode*> Nodes(int cls = ClassAddress) {
    // Collects the addresses of the nodes themselves, in list order, so they can be compared with
    // CurSymbol. An insertion shifts the positions, so tests call this again after each change
    // rather than keep an old result.
    std::vector<SymbolNode*> nodes;
    for (SymbolNode& n : ctx.Symbols[cls]) nodes.push_back(&n);
    return nodes;
  }

  std::vector<std::string> List(int cls = ClassAddress) {
    std::vector<std::string> out;
    for (SymbolNode* n : Nodes(cls)) out.push_back(Describe(n));
    return out;
  }
};

// ---------------------------------------------------------------- symbol table

TEST_P(SymbolTableTest, ListsStayInAscendingUnsignedOrder) {
  struct Case {
    std::vector<uint32_t> values;
    std::vector<uint32_t> expected;
  };
  const std::vector<Case> cases = {
      {{0x50}, {0x50}},                                         // first symbol follows the head
      {{0x50, 0x10}, {0x10, 0x50}},                             // below all: new first node
      {{0x50, 0x90}, {0x50, 0x90}},                             // above all: appended
      {{0x50, 0x10, 0x90, 0x30, 0x70}, {0x10, 0x30, 0x50, 0x70, 0x90}},
      {{0xFFFF, 0x0000, 0x8000, 0x7FFF}, {0x0000, 0x7FFF, 0x8000, 0xFFFF}},  // unsigned
  };
  // The address list and the immediate list have different rules for equal values, but the order
  // of values must be the same in both. Immediates carry no kind, hence the 0.
  for (int cls : {ClassAddress, ClassImmediate}) {
    for (const Case& c : cases) {
      // A run of its own for each case, since symbols would otherwise pile up from one case to the
      // next.
      TestRun fresh;
      fresh.ctx.UseIndexes = GetParam();
      fresh.Symbols();
      for (uint32_t v : c.values) {
        fresh.ctx.LineAddress = 0x1000;
        DefineSymbol(fresh.ctx, v, 8, cls == ClassAddress ? KindData : 0, 0, cls);
      }
      std::vector<uint32_t> got;
      for (const SymbolNode& n : fresh.ctx.Symbols[cls]) got.push_back(n.Value);
      EXPECT_EQ(got, c.expected) << "class " << cls << ", first value " << Hex(c.values[0]);
      // No value repeats within a case, so every definition makes a node and the count equals the
      // number of values. Pass 1 makes them without a word on the console.
      EXPECT_EQ(fresh.ctx.SymbolCount, static_cast<int64_t>(c.values.size()));
      EXPECT_EQ(fresh.console.str(), "");
    }
  }
}

// Equal addresses form a run. When the run is at the start of the list, its first node keeps its
// place and a newcomer is put second. The final order is therefore 16'1000, 16'1009, 16'1006,
// 16'1003: after the first, the newest comes first.
TEST_P(SymbolTableTest, NewNodeOfARunAtTheListStartGoesRightAfterTheFirstNode) {
  Define(0x10, 8, KindData, 0x1000);
  Define(0x10, 16, KindData, 0x1003);
  EXPECT_EQ(List(), (std::vector<std::string>{"10/8/D@1000", "10/16/D@1003"}));
  Define(0x10, 16, KindJump, 0x1006);
  EXPECT_EQ(List(), (std::vector<std::string>{"10/8/D@1000", "10/16/J@1006", "10/16/D@1003"}));
  Define(0x10, 16, KindEnd, 0x1009);
  EXPECT_EQ(List(), (std::vector<std::string>{"10/8/D@1000", "10/16/E@1009", "10/16/J@1006", "10/16/D@1003"}));
  EXPECT_EQ(ctx.SymbolCount, 4);
  // CurSymbol is left at the node just made, which is the second one and not the first of the run.
  EXPECT_EQ(ctx.CurSymbol, Nodes()[1]);
}

// Here 16'5 is the first node, so the run of 16'10 is not at the list start and a newcomer goes in
// front of the whole run. Its nodes end up newest first: 16'1006, 16'1003, 16'1000.
TEST_P(SymbolTableTest, NewNodeOfALaterRunGoesBeforeTheRun) {
  Define(0x05, 8, KindData, 0x1000);
  Define(0x10, 8, KindData, 0x1000);
  // 16'10 is the last node: a different width is not merged into it.
  Define(0x10, 16, KindData, 0x1003);
  EXPECT_EQ(List(), (std::vector<std::string>{"5/8/D@1000", "10/16/D@1003", "10/8/D@1000"}));
  Define(0x10, 16, KindEnd, 0x1006);
  // A higher value goes behind the complete run and does not split it.
  Define(0x20, 8, KindData, 0x1006);
  EXPECT_EQ(List(), (std::vector<std::string>{"5/8/D@1000", "10/16/E@1006", "10/16/D@1003", "10/8/D@1000",
                                              "20/8/D@1006"}));
  EXPECT_EQ(ctx.SymbolCount, 5);
}

// Value, width and kind together identify a data node. The search has to look at the whole run,
// because the node in front may have the right value but another width.
TEST_P(SymbolTableTest, MatchingReferenceFindsItsNodeAnywhereInTheRun) {
  Define(0x05, 8, KindData, 0x1000);
  Define(0x10, 8, KindData, 0x1000);
  Define(0x10, 16, KindData, 0x1003);
  const std::vector<std::string> before = List();
  // The width-8 node is second in its run; a data node's line does not matter.
  Define(0x10, 8, KindData, 0x2222, ClassAddress, MarkTraced);
  EXPECT_EQ(List(), before);
  EXPECT_EQ(ctx.SymbolCount, 3);
  // The list is 16'5, then 16'10 of width 16, then 16'10 of width 8, so the match is at index 2.
  ASSERT_EQ(ctx.CurSymbol, Nodes()[2]);
  EXPECT_EQ(ctx.CurSymbol->Marks, MarkTraced);  // the marks argument is or-ed in
  EXPECT_EQ(SymbolName(ctx, *ctx.CurSymbol, ClassAddress).Text, "V_10");
  // The last node of the list is found like any other.
  Define(0x10, 8, KindData, 0x1000);
  Define(0x05, 8, KindData, 0x3333);
  EXPECT_EQ(List(), before);
  // The last reference was to 16'5, the first node, so CurSymbol has moved back from the end of
  // the list. Finding a node sets CurSymbol just as making one does.
  EXPECT_EQ(ctx.CurSymbol, Nodes()[0]);
}

// A jump node is matched by its line as well, so three jumps to 16'2000 give three nodes. The run
// is at the list start, so the node of 16'1000 stays first and that of 16'1006 slips in before
// 16'1003.
TEST_P(SymbolTableTest, EveryJumpingLineHasItsOwnNodeAndFindsItInPassTwo) {
  Define(0x2000, 16, KindJump, 0x1000);
  Define(0x2000, 16, KindJump, 0x1003);
  Define(0x2000, 16, KindJump, 0x1006);
  EXPECT_EQ(List(), (std::vector<std::string>{"2000/16/J@1000", "2000/16/J@1006", "2000/16/J@1003"}));
  EXPECT_EQ(ctx.SymbolCount, 3);

  ctx.PassTwo = true;
  // Pass 2 repeats the same references. RefLine shows that each one reached its own node and not
  // simply the first of the run.
  for (uint16_t line : {0x1000, 0x1003, 0x1006}) {
    Define(0x2000, 16, KindJump, line);
    EXPECT_EQ(ctx.CurSymbol->RefLine, line);
    EXPECT_EQ(SymbolName(ctx, *ctx.CurSymbol, ClassAddress).Text, "A_2000");
  }
  // A silent console and an unchanged count prove that nothing was made anew in pass 2.
  EXPECT_EQ(run.console.str(), "");
  EXPECT_EQ(ctx.SymbolCount, 3);
  for (SymbolNode* n : Nodes()) EXPECT_EQ(n->Marks, MarkJumpUsed | MarkUsed) << Describe(n);
}

// In these lists the value alone decides. The later widths 16 and 3 find the node made with width
// 8 and leave its width and line as they were.
TEST_P(SymbolTableTest, OtherClassesKeepOneNodePerValueWithTheFirstWidth) {
  for (int cls : {ClassBit, ClassOffset, ClassImmediate, ClassReserved}) {
    Define(0x12, 8, 0, 0x1000, cls);
    Define(0x12, 16, 0, 0x1003, cls);
    Define(0x12, 3, 0, 0x1006, cls);
    ASSERT_EQ(Nodes(cls).size(), 1u) << "class " << cls;
    EXPECT_EQ(Nodes(cls)[0]->Width, 8) << "class " << cls;
    EXPECT_EQ(Nodes(cls)[0]->RefLine, 0x1000) << "class " << cls;
    EXPECT_EQ(ctx.CurSymbol, Nodes(cls)[0]);
  }
  // One node from each of the four classes. The address list is untouched, so equal values in
  // different classes do not mix.
  EXPECT_EQ(ctx.SymbolCount, 4);
  EXPECT_TRUE(Nodes(ClassAddress).empty());
}

TEST_P(SymbolTableTest, PassTwoMarksEveryReferenceUsedAndOnlyJumpsJumpUsed) {
  // One reference with the marks its node must have once pass 2 has made the same reference again.
  struct Ref {
    uint32_t value;
    uint8_t width;
    uint8_t kind;
    uint16_t line;
    int cls;
    uint8_t marksAfter;
  };
  // The list covers all three address kinds and three other classes. A flow end gets MarkUsed but
  // not MarkJumpUsed, although it has width 16 and an address just as a jump does.
  const std::vector<Ref> refs = {
      {0x2000, 16, KindJump, 0x1000, ClassAddress, MarkJumpUsed | MarkUsed},
      {0x0010, 8, KindData, 0x1003, ClassAddress, MarkUsed},
      {0x0300, 16, KindData, 0x1003, ClassAddress, MarkUsed},
      {0x1006, 16, KindEnd, 0x1003, ClassAddress, MarkUsed},
      {0x05, 8, 0, 0x1006, ClassImmediate, MarkUsed},
      {0x80, 8, 0, 0x1006, ClassOffset, MarkUsed},
      {0x3, 3, 0, 0x1006, ClassBit, MarkUsed},
  };
  // Pass 1 enters the symbols; the loop after the switch to pass 2 replays them with the same
  // lines. The line matters for the jump, which would otherwise count as a new symbol.
  for (const Ref& r : refs) Define(r.value, r.width, r.kind, r.line, r.cls);
  for (int cls = 0; cls < SymbolClassCount; ++cls)
    for (SymbolNode* n : Nodes(cls)) EXPECT_EQ(n->Marks, 0) << "pass 1 leaves marks at 0: " << Describe(n);

  ctx.PassTwo = true;
  for (const Ref& r : refs) {
    Define(r.value, r.width, r.kind, r.line, r.cls);
    EXPECT_EQ(ctx.CurSymbol->Marks, r.marksAfter) << Describe(ctx.CurSymbol);
  }
  // Seven references and still seven nodes: the second pass found each of them.
  EXPECT_EQ(ctx.SymbolCount, static_cast<int64_t>(refs.size()));
  EXPECT_EQ(run.console.str(), "");
}

// The mark is set by hand between the passes; the expected value shows that bit 4, as SetBit
// counts, is MarkTraced. Pass 2 must add its marks to it. Assigning them would lose what had been
// recorded before.
TEST_P(SymbolTableTest, PassTwoKeepsTheTracedMark) {
  Define(0x2000, 16, KindJump, 0x1000);
  SetBit(Nodes()[0]->Marks, 4);
  ctx.PassTwo = true;
  Define(0x2000, 16, KindJump, 0x1000);
  EXPECT_EQ(Nodes()[0]->Marks, MarkTraced | MarkJumpUsed | MarkUsed);
}

// A symbol that pass 1 did not meet is still entered, counted and marked used, so it can appear in
// the symbol list. The warning pads the value to four digits, 16'00A5, while the name made from
// the same node is V_A5.
TEST_P(SymbolTableTest, SymbolNewInPassTwoIsCountedWarnedAndUsed) {
  Define(0x00A0, 8, KindData, 0x1000);
  ctx.PassTwo = true;
  Define(0x00A5, 8, KindData, 0x1000);
  EXPECT_EQ(run.console.str(), "\r\nNew symbol in 2nd pass: 16'00A5\r\n");
  EXPECT_EQ(ctx.SymbolCount, 2);
  EXPECT_EQ(ctx.CurSymbol->Marks, MarkUsed);
  EXPECT_EQ(SymbolName(ctx, *ctx.CurSymbol, ClassAddress).Text, "V_A5");

  // Emptying the captured console lets the next check compare new messages alone.
  run.console.str("");
  Define(0xFFD2, 16, KindJump, 0x1003);
  Define(0x0D, 8, 0, 0x1005, ClassImmediate);
  EXPECT_EQ(run.console.str(),
            "\r\nNew symbol in 2nd pass: 16'FFD2\r\n"
            "\r\nNew symbol in 2nd pass: 16'000D\r\n");
  // One symbol from pass 1 and three from pass 2. The immediate was warned about in the same way
  // as the addresses.
  EXPECT_EQ(ctx.SymbolCount, 4);

  // Found again: no second warning.
  run.console.str("");
  Define(0x00A5, 8, KindData, 0x1000);
  Define(0xFFD2, 16, KindJump, 0x1003);
  EXPECT_EQ(run.console.str(), "");
  EXPECT_EQ(ctx.SymbolCount, 4);
}

// Pass 1 gathers its symbols and puts them in order at its end. The lists must then be those
// of the plain walk, which puts each node in place when it is made, and stay so as nodes come.
TEST(SymbolTableGathering, SealedListsEqualListsFilledNodeByNode) {
  // The arguments of one definition. The class comes last and has a default, so the address cases
  // can leave it out.
  struct Def {
    uint32_t value;
    uint8_t width;
    uint8_t kind;
    uint16_t line;
    int cls = ClassAddress;
  };
  constexpr uint8_t J = KindJump;
  constexpr uint8_t D = KindData;
  constexpr uint8_t E = KindEnd;
  std::vector<std::vector<Def>> cases = {
      // The lowest value's run grows, a lower value comes, the first run grows again.
      {{0x40, 8, D, 1}, {0x40, 16, J, 2}, {0x40, 16, J, 3}, {0x20, 8, D, 4}, {0x40, 16, J, 5}, {0x40, 16, J, 6},
       {0x20, 16, J, 7}},
      // A lowest value that got no node while it was the lowest.
      {{0x40, 8, D, 1}, {0x20, 8, D, 2}, {0x40, 16, J, 3}, {0x40, 16, E, 4}},
      // Several lowest values in turn, each with nodes made before and after; 16'10000 last.
      {{0x300, 16, J, 1}, {0x300, 16, J, 2}, {0x200, 16, J, 3}, {0x300, 16, J, 4}, {0x200, 16, J, 5},
       {0x10000, 16, E, 6}, {0x100, 16, J, 7}, {0x200, 16, D, 8}, {0x300, 8, D, 9}, {0x100, 16, J, 10}},
      // Found again: data nodes whatever their line, jumps only on their own line.
      {{0x80, 8, D, 1}, {0x80, 16, J, 2}, {0x80, 8, D, 3}, {0x80, 16, J, 2}, {0x7F, 8, D, 4}, {0x80, 16, J, 5}},
      // Other classes: one node per value, at value 0 too.
      {{0x12, 8, 0, 1, ClassImmediate}, {0x00, 8, 0, 2, ClassImmediate}, {0x12, 16, 0, 3, ClassImmediate},
       {0x1234, 16, 0, 4, ClassOffset}, {0x00, 8, 0, 5, ClassOffset}},
  };
  // Random runs over few values, so that runs grow long and the lowest value changes.
  std::mt19937 random(7);
  // The seed is fixed, and the standard prescribes the sequence of mt19937, so a failing case
  // number means the same definitions on the next run. Each of the 40 cases holds 120 definitions.
  for (int n = 0; n < 40; ++n) {
    std::vector<Def> defs;
    // Ten values for 120 definitions make repeats certain. They include both ends, 0 and 16'10000,
    // and the neighbours 16'FF, 16'100 and 16'101 around a byte boundary.
    const uint32_t values[] = {0, 1, 2, 0x80, 0xFF, 0x100, 0x101, 0x8000, 0xFFFF, 0x10000};
    for (int i = 0; i < 120; ++i) {
      const uint32_t value = values[random() % std::size(values)];
      const uint8_t kinds[] = {J, J, D, E, 0};
      const uint8_t widths[] = {8, 16};
      const int classes[] = {ClassAddress, ClassAddress, ClassAddress, ClassImmediate, ClassOffset};
      // Lines are drawn from 64 numbers, so a jump can come back on its own line and be found
      // again. The braces fix the order of the draws from left to right, which keeps the cases
      // repeatable.
      defs.push_back({value, widths[random() % 2], kinds[random() % 5], static_cast<uint16_t>(random() % 64),
                      classes[random() % 5]});
    }
    cases.push_back(defs);
  }
  for (size_t c = 0; c < cases.size(); ++c) {
    // The first two thirds while gathering; the rest after the seal, as pass 2 and the analysis add.
    const size_t gathered = cases[c].size() * 2 / 3 + 1;
    TestRun plain;
    TestRun sealed;
    // The reference run walks plain lists and does not gather, so each node is in its final place
    // as soon as it is made.
    plain.ctx.UseIndexes = false;
    plain.Symbols();
    sealed.Symbols();
    sealed.ctx.Symbols.Gather();
    for (size_t i = 0; i < cases[c].size(); ++i) {
      // Sealing before the definition with this index makes the later ones go into lists that are
      // already in order, where the insertion rules for runs apply again.
      if (i == gathered) sealed.ctx.Symbols.Seal();
      const Def& d = cases[c][i];
      // Both runs get the same definition from the same line before the next one comes, so their
      // lists differ only if the two ways of filling them do.
      for (TestRun* run : {&plain, &sealed}) {
        run->ctx.LineAddress = d.line;
        DefineSymbol(run->ctx, d.value, d.width, d.kind, 0, d.cls);
      }
    }
    sealed.ctx.Symbols.Seal();  // nothing left to do when the seal came before the end
    for (int cls = 0; cls < SymbolClassCount; ++cls) {
      std::vector<std::string> want;
      std::vector<std::string> got;
      for (const SymbolNode& n : plain.ctx.Symbols[cls]) want.push_back(Describe(&n));
      for (const SymbolNode& n : sealed.ctx.Symbols[cls]) got.push_back(Describe(&n));
      EXPECT_EQ(got, want) << "case " << c << ", class " << cls;
      // FirstOf is asked for every value of the case in every class, so it also meets values that
      // the class lacks; both lists must then return null. The descriptions are compared, not the
      // pointers, because each run has nodes of its own.
      for (const Def& d : cases[c]) {
        const SymbolNode* first = plain.ctx.Symbols[cls].FirstOf(d.value);
        const SymbolNode* found = sealed.ctx.Symbols[cls].FirstOf(d.value);
        EXPECT_EQ(found == nullptr ? "-" : Describe(found), first == nullptr ? "-" : Describe(first))
            << "case " << c << ", class " << cls << ", value " << Hex(d.value);
      }
    }
    // Equal counts show that gathering recognised repeated references as repeats and did not count
    // them twice.
    EXPECT_EQ(sealed.ctx.SymbolCount, plain.ctx.SymbolCount) << "case " << c;
  }
}

// The list interface itself, on lists of either implementation over a store of their own.
class SymbolListInterfaceTest : public testing::TestWithParam<bool> {
 protected:
  // The lists are given this store and take their nodes from it. A list is local to its test body,
  // so it is gone before the fixture and the store with it.
  NodeStore store;
  std::unique_ptr<SortedSymbolList> MakeList(bool isAddressList) {
    if (GetParam()) return std::make_unique<IndexedSymbolList>(store, isAddressList, 16);
    return std::make_unique<WalkedSymbolList>(store, isAddressList);
  }
  // Uses nothing but the public iteration, so the same check serves both implementations.
  static std::vector<std::string> Walk(const SortedSymbolList& list) {
    std::vector<std::string> out;
    for (const SymbolNode& n : list) out.push_back(Describe(&n));
    return out;
  }
};

TEST_P(SymbolListInterfaceTest, AddressListFindsOrInsertsAndKnowsTheFirstOfEachRun) {
  auto list = MakeList(true);
  EXPECT_TRUE(list->empty());
  // An empty list answers with null, as it does for a value it does not hold.
  EXPECT_EQ(list->FirstOf(0x10), nullptr);
  // The value 16'20 enters first but stops being the start of the list when 16'10 arrives. That is
  // why the next node of 16'20 goes in front of this one and not after it.
  const FoundSymbol a = list->FindOrInsert(0x20, 16, KindJump, 0, 0x1000);
  const FoundSymbol b = list->FindOrInsert(0x10, 8, KindData, 0, 0x1000);
  const FoundSymbol c = list->FindOrInsert(0x20, 16, KindJump, 0, 0x1003);  // another line: its own node
  // The same value, width, kind and line as the first call, so it must give back that node with
  // Created false, though another node of the same run now stands before it.
  const FoundSymbol d = list->FindOrInsert(0x20, 16, KindJump, MarkUsed, 0x1000);
  EXPECT_TRUE(a.Created && b.Created && c.Created);
  EXPECT_FALSE(d.Created);
  EXPECT_EQ(d.Node, a.Node);
  EXPECT_EQ(a.Node->Marks, MarkUsed);  // a found node takes the new marks
  // A data node matches on value, width and kind whatever its line.
  EXPECT_EQ(list->FindOrInsert(0x10, 8, KindData, 0, 0x2000).Node, b.Node);
  EXPECT_EQ(Walk(*list), (std::vector<std::string>{"10/8/D@1000", "20/16/J@1003", "20/16/J@1000"}));
  // The first of the run is the newest node here, not the one made first. A caller that starts at
  // FirstOf and follows the list meets the whole run.
  EXPECT_EQ(list->FirstOf(0x20), c.Node);
  EXPECT_EQ(list->FirstOf(0x10), b.Node);
  // 16'15 falls between two values in the list and 16'30 lies beyond the last. Neither may return
  // the nearest node.
  EXPECT_EQ(list->FirstOf(0x15), nullptr);
  EXPECT_EQ(list->FirstOf(0x30), nullptr);
  // The walk from the place before the first node reaches every node; handles stand for nodes.
  EXPECT_EQ(SortedSymbolList::Next(list->Head()), b.Node);
  // Turning a node into a handle and back must give the very same node, and handles stay below
  // HandleLimit.
  for (const FoundSymbol& f : {a, b, c}) {
    EXPECT_LT(list->HandleOf(f.Node), SortedSymbolList::HandleLimit);
    EXPECT_EQ(list->NodeOf(list->HandleOf(f.Node)), f.Node);
  }
}

// The second call differs in width, marks and line, but the value is enough for a match, so none
// of the three reaches the existing node.
TEST_P(SymbolListInterfaceTest, OtherListsKeepOneNodePerValue) {
  auto list = MakeList(false);
  const FoundSymbol a = list->FindOrInsert(0x80, 8, 0, 0, 0x1000);
  const FoundSymbol b = list->FindOrInsert(0x80, 16, 0, MarkUsed, 0x1003);
  EXPECT_TRUE(a.Created);
  EXPECT_FALSE(b.Created);
  EXPECT_EQ(b.Node, a.Node);
  EXPECT_EQ(a.Node->Width, 8);
  EXPECT_EQ(a.Node->Marks, 0);  // marks go into a list's node only when it is made
  list->FindOrInsert(0x7F, 8, 0, 0, 0x1006);
  list->FindOrInsert(0xFFFF, 16, 0, 0, 0x1006);
  // The insertions cover a place before the first node and one after the last; the order is by
  // unsigned value.
  EXPECT_EQ(Walk(*list), (std::vector<std::string>{"7F/8/-@1006", "80/8/-@1000", "FFFF/16/-@1006"}));
  EXPECT_EQ(list->FirstOf(0x80), a.Node);
}

TEST_P(SymbolListInterfaceTest, AFullNodeStoreRefusesTheNextNode) {
  store.Reserve(1);  // the smallest room there is
  auto list = MakeList(true);
  // The count goes up after an insertion has returned, so a refused node is not included. It
  // starts at 1 because the list's own head takes up a place in the store.
  size_t made = 1;  // the place before the first node
  try {
    // The loop has no end condition: the exception from the full store is the way out. The values
    // rise, so each call needs a new node.
    for (uint32_t v = 0;; ++v, ++made) list->FindOrInsert(v, 8, KindData, 0, 0);
  } catch (const std::bad_alloc&) {
  }
  // 64 places less the head leave 63 symbols. The list can still be walked after the refusal and
  // holds exactly the nodes that were made before it.
  EXPECT_EQ(made, 64u);
  EXPECT_EQ(Walk(*list).size(), 63u);
}

INSTANTIATE_TEST_SUITE_P(Search, SymbolListInterfaceTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Indexed" : "Walked"; });

// In one-pass mode DefineSymbol fills a single node and returns it each time, so a result is valid
// only until the next call. The name is therefore taken at once, inside the same expression.
TEST(SymbolTableOnePass, OnlyTheScratchNodeIsFilled) {
  TestRun run;
  run.Symbols(true);
  Context& ctx = run.ctx;
  ctx.PassTwo = true;
  ctx.LineAddress = 0x1234;
  EXPECT_EQ(SymbolName(ctx, *DefineSymbol(ctx, 0xC000, 16, KindJump, 0, ClassAddress), ClassAddress).Text, "16'C000");
  ASSERT_EQ(ctx.CurSymbol, ctx.ScratchSymbol);
  EXPECT_EQ(ctx.ScratchSymbol->Value, 0xC000u);
  EXPECT_EQ(ctx.ScratchSymbol->Width, 16);
  EXPECT_EQ(ctx.ScratchSymbol->Kind, KindJump);
  // Although PassTwo is set, no used mark is given: there is no symbol list to be written from it.
  EXPECT_EQ(ctx.ScratchSymbol->Marks, 0);
  EXPECT_EQ(ctx.ScratchSymbol->RefLine, 0x1234);

  ctx.LineAddress = 0x1236;
  EXPECT_EQ(SymbolName(ctx, *DefineSymbol(ctx, 0x12, 8, 0, 0, ClassImmediate), ClassImmediate).Text, "16'12");
  EXPECT_EQ(ctx.CurSymbol, ctx.ScratchSymbol);
  // The second call has overwritten the first: value, kind and line are those of the immediate
  // now, with nothing left of the jump.
  EXPECT_EQ(ctx.ScratchSymbol->Value, 0x12u);
  EXPECT_EQ(ctx.ScratchSymbol->Kind, 0);
  EXPECT_EQ(ctx.ScratchSymbol->RefLine, 0x1236);
  // The scratch node is linked to no other node, and the lists below stay empty with a count of 0.
  EXPECT_EQ(SortedSymbolList::Next(ctx.ScratchSymbol), nullptr);

  for (int cls = 0; cls < SymbolClassCount; ++cls) EXPECT_TRUE(ctx.Symbols[cls].empty());
  EXPECT_EQ(ctx.SymbolCount, 0);
  EXPECT_EQ(run.console.str(), "");
}

// None of these three numbers is a symbol class. One lies below the range and two above it, so
// both ends of the check are tried.
TEST_P(SymbolTableTest, UnknownClassIsFatalOne) {
  Define(0x10, 8, KindData, 0x1000);
  for (int cls : {5, -1, 255}) {
    run.console.str("");
    ctx.LineAddress = 0x1000;
    EXPECT_EQ(FatalCode([&] { DefineSymbol(ctx, 0x20, 8, 0, 0, cls); }), 1) << "class " << cls;
    EXPECT_EQ(run.console.str(), "\r\nFATAL: Unknown symbol table\r\n");
  }
  // The refusal comes before anything is changed: the one symbol made earlier is still alone in
  // its list, and the count has not moved.
  EXPECT_EQ(List(), (std::vector<std::string>{"10/8/D@1000"}));
  EXPECT_EQ(ctx.SymbolCount, 1);
}

// ---------------------------------------------------------------- symbol names

TEST(SymbolNameTest, PrefixAndDigitsInBothModes) {
  // One node's data with its name in two-pass mode and its text in one-pass mode. The digits agree
  // in both; just the prefix changes.
  struct Case {
    int cls;
    uint32_t value;
    uint8_t width;
    uint8_t kind;
    const char* name;
    const char* onePass;
  };
  // The class chooses the prefix, and in the address class the kind does: V_ for data, A_ for
  // jumps and flow ends. The width decides how many digits count, so 16'1234 at width 8 is A_34
  // for a jump. A data address keeps both bytes because width 8 describes the cell there, not its
  // address.
  const std::vector<Case> cases = {
      {ClassAddress, 0xC000, 16, KindJump, "A_C000", "16'C000"},
      {ClassAddress, 0x0012, 8, KindData, "V_12", "16'12"},
      {ClassAddress, 0x0300, 8, KindData, "V_300", "16'300"},   // width 8, all 16 bits
      {ClassAddress, 0x1234, 8, KindData, "V_1234", "16'1234"}, // not V_34
      {ClassAddress, 0x1234, 16, KindData, "V_1234", "16'1234"},
      {ClassAddress, 0xFFFF, 16, KindData, "V_FFFF", "16'FFFF"},
      {ClassAddress, 0x0005, 16, KindData, "V_5", "16'5"},
      {ClassAddress, 0x0000, 16, KindJump, "A_0", "16'0"},
      {ClassAddress, 0x1009, 16, KindEnd, "A_1009", "16'1009"},
      {ClassAddress, 0x1234, 8, KindJump, "A_34", "16'34"},  // only data addresses force two bytes
      {ClassBit, 5, 3, 0, "B_5", "16'5"},
      {ClassBit, 7, 3, 0, "B_7", "16'7"},
      {ClassImmediate, 0x00, 8, 0, "I_0", "16'0"},
      {ClassImmediate, 0x0D, 8, 0, "I_D", "16'D"},
      {ClassOffset, 0x80, 8, 0, "O_80", "16'80"},
      {ClassOffset, 0x0200, 16, 0, "O_200", "16'200"},
      {ClassOffset, 0x0010, 16, 0, "O_10", "16'10"},
      {ClassReserved, 0x42, 8, 0, "P_42", "16'42"},
  };
  for (const Case& c : cases) {
    for (bool onePass : {false, true}) {
      TestRun run;
      // A bare node outside any list is enough, as the name depends on the node, the class and
      // OnePassMode. No symbol table is set up for this test.
      SymbolNode node;
      node.Value = c.value;
      node.Width = c.width;
      node.Kind = c.kind;
      run.ctx.OnePassMode = onePass;
      const SymbolNameText name = SymbolName(run.ctx, node, c.cls);
      const std::string expected = onePass ? c.onePass : c.name;
      EXPECT_EQ(name.Text, expected) << "class " << c.cls << " value " << Hex(c.value);
      // The digits are the name without its prefix.
      EXPECT_EQ(name.Digits(), expected.substr(expected.find_first_of("_'") + 1));
    }
  }
}

TEST(SymbolNameTest, DefineSymbolReturnsTheNodeItsNameIsMadeFrom) {
  TestRun run;
  run.Symbols();
  Context& ctx = run.ctx;
  ctx.LineAddress = 0x1000;
  // Three kinds at one address are three nodes, even from the same line. Each name is made from
  // the node that the call returned, so the data name V_300 does not carry over to the jump.
  EXPECT_EQ(SymbolName(ctx, *DefineSymbol(ctx, 0x0300, 8, KindData, 0, ClassAddress), ClassAddress).Text, "V_300");
  EXPECT_EQ(SymbolName(ctx, *DefineSymbol(ctx, 0x0300, 16, KindJump, 0, ClassAddress), ClassAddress).Text, "A_300");  // same address, another node, same digits
  EXPECT_EQ(SymbolName(ctx, *DefineSymbol(ctx, 0x0300, 16, KindEnd, 0, ClassAddress), ClassAddress).Text, "A_300");
  EXPECT_EQ(SymbolName(ctx, *DefineSymbol(ctx, 6, 3, 0, 0, ClassBit), ClassBit).Text, "B_6");
}

TEST(SymbolNameTest, UnknownClassIsFatalOne) {
  TestRun run;
  SymbolNode node;
  node.Value = 0x12;
  node.Width = 8;
  // The naming code checks the class on its own account. A valid node does not help if the class
  // passed with it is unknown.
  EXPECT_EQ(FatalCode([&] { SymbolName(run.ctx, node, 5); }), 1);
  EXPECT_EQ(run.console.str(), "\r\nFATAL: Unknown symbol table\r\n");
}

// ---------------------------------------------------------------- label lines

class LabelTest : public SymbolTableTest {
 protected:
  // The base class sets up the symbol lists first; the output is added afterwards. Leaving out the
  // base call would leave the tests without a symbol table.
  void SetUp() override {
    SymbolTableTest::SetUp();
    run.Output();
  }
  void Jump(uint32_t target, uint16_t line) { Define(target, 16, KindJump, line); }

  // The label lines of pass 2 for lines that start at these addresses.
  std::string Labels(const std::vector<uint32_t>& lines) {
    // Plays the part of the line loop in pass 2. The symbols must be defined before this call,
    // since the cursor starts at the head of the address list, and the line addresses must rise,
    // as the cursor moves along the list with them.
    ctx.PassTwo = true;
    ctx.LabelCursor = ctx.Symbols[ClassAddress].Head();
    for (uint32_t pc : lines) {
      ctx.Pc = pc;
      // EmitLabel works from the context, so both the full address and its 16-bit form are set for
      // each line, as if a line began there.
      ctx.LineAddress = static_cast<uint16_t>(pc);
      EmitLabel(ctx);
    }
    return run.OutputText();
  }
};

TEST_P(LabelTest, LinesGetTheirLabelsInAddressOrder) {
  Jump(0x1002, 0x1000);
  Jump(0x1005, 0x1002);
  Jump(0x1000, 0x1005);
  Define(0x1007, 16, KindEnd, 0x1005);
  // Four lines begin, but there are three labels: 16'1007 is known only as the end of a flow, and
  // that earns no label line.
  EXPECT_EQ(Labels({0x1000, 0x1002, 0x1005, 0x1007}), "A_1000:\r\nA_1002:\r\nA_1005:\r\n");
  // The symbol list learns which addresses have their label line.
  EXPECT_EQ(ctx.LabelWritten.count(), 3u);
  EXPECT_TRUE(ctx.LabelWritten.test(0x1000) && ctx.LabelWritten.test(0x1002) && ctx.LabelWritten.test(0x1005));
}

TEST_P(LabelTest, SeveralJumpsToOneAddressGiveOneLabel) {
  Jump(0x1010, 0x1000);
  Jump(0x1010, 0x1003);
  Jump(0x1010, 0x1006);
  // Each jump has its own node, so the label code meets the address three times and must write it
  // once. The extra line at 16'1011 checks that the remaining nodes of the run do not bring out
  // the label again.
  ASSERT_EQ(Nodes().size(), 3u);
  EXPECT_EQ(Labels({0x1000, 0x1003, 0x1006, 0x1009, 0x1010, 0x1011}), "A_1010:\r\n");
  EXPECT_EQ(ctx.LabelCursor->Value, 0x1010u);
}

TEST_P(LabelTest, DataNodeAtTheTargetIsPassedOver) {
  Define(0x1010, 8, KindData, 0x1000);
  Jump(0x1010, 0x1003);
  Define(0x1012, 8, KindData, 0x1003);
  // The data node came first and heads the list, so it keeps its place before the jump. The label
  // search has to go on past it to find the jump at the same address.
  ASSERT_EQ(List(), (std::vector<std::string>{"1010/8/D@1000", "1010/16/J@1003", "1012/8/D@1003"}));
  EXPECT_EQ(Labels({0x1000, 0x1003, 0x1010, 0x1012}), "A_1010:\r\n");
}

TEST_P(LabelTest, FlowEndWritesNothingButDoesNotHideAJumpTarget) {
  Define(0x1008, 16, KindEnd, 0x1005);
  Jump(0x1008, 0x1010);
  Define(0x1003, 16, KindEnd, 0x1000);
  // The same situation with a flow end in front of the jump. At 16'1003 there is a flow end alone,
  // so that line gets no label.
  ASSERT_EQ(List(), (std::vector<std::string>{"1003/16/E@1000", "1008/16/E@1005", "1008/16/J@1010"}));
  EXPECT_EQ(Labels({0x1000, 0x1003, 0x1005, 0x1008}), "A_1008:\r\n");
}

// Zero is an ordinary target: its label must come out before the very first line.
TEST_P(LabelTest, AddressZeroAtTheStartOfTheImage) {
  Jump(0x0000, 0x0005);
  EXPECT_EQ(Labels({0x0000, 0x0002, 0x0005}), "A_0:\r\n");
}

// No line begins at 16'1001, since the first one covers 16'1000 to 16'1002. The cursor must step
// over that node, or the label at 16'1003 would be lost as well.
TEST_P(LabelTest, TargetInsideAnInstructionIsPassedOver) {
  Jump(0x1001, 0x1005);
  Jump(0x1003, 0x1008);
  EXPECT_EQ(Labels({0x1000, 0x1003, 0x1005, 0x1008}), "A_1003:\r\n");
}

TEST_P(LabelTest, ListingModeIndentsTheLabel) {
  Jump(0x1010, 0x1000);
  // The indent moves the label to the column of the listing where labels belong; the label text
  // itself does not change.
  ctx.Indent = "\t\t\t";
  EXPECT_EQ(Labels({0x1000, 0x1010}), "\t\t\tA_1010:\r\n");
}

TEST_P(LabelTest, OnePassModeWritesNoLabels) {
  Jump(0x1000, 0x1003);
  Jump(0x1003, 0x1000);
  // The mode is switched after the jumps were entered, so the list does hold targets for both
  // lines. Nothing is written all the same, and the cursor has not moved from the head.
  ctx.OnePassMode = true;
  EXPECT_EQ(Labels({0x1000, 0x1003}), "");
  EXPECT_EQ(ctx.LabelCursor, ctx.Symbols[ClassAddress].Head());
}

// ---------------------------------------------------------------- symbol list

class SymbolListTest : public SymbolTableTest {
 protected:
  // A reference as the two passes make it. It is kept as data so that the same set can be replayed
  // unchanged.
  struct Ref {
    uint32_t value;
    uint8_t width;
    uint8_t kind;
    uint16_t line;
    int cls = ClassAddress;
  };

  void SetUp() override {
    SymbolTableTest::SetUp();
    run.Output();
    // The image runs from 16'1000 up to but not including 16'1040. Jump targets are judged inside
    // or outside by these two values.
    ctx.StartAddress = 0x1000;
    ctx.EndAddress = 0x1040;
  }

  void PassOne(const std::vector<Ref>& refs) {
    // PassTwo is cleared so that this can follow BothPasses: the symbols are then added without a
    // warning and without a used mark.
    ctx.PassTwo = false;
    for (const Ref& r : refs) Define(r.value, r.width, r.kind, r.line, r.cls);
  }
  // Referred to in both passes, so pass 2 marks them.
  void BothPasses(const std::vector<Ref>& refs) {
    // The first round makes the nodes, the second finds them and marks them used. The lines must
    // be the same in both, or a jump would be entered again and the warning would trip the check.
    // PassTwo stays set afterwards.
    PassOne(refs);
    ctx.PassTwo = true;
    for (const Ref& r : refs) Define(r.value, r.width, r.kind, r.line, r.cls);
    ASSERT_EQ(run.console.str(), "") << "pass 2 found every symbol again";
  }

  // The addresses whose lines got a label line in pass 2.
  void Labelled(std::initializer_list<uint32_t> addresses) {
    // These tests do not run the label code, so its record is filled in by hand. A jump target
    // inside the image that is missing here is taken as having no label line.
    for (uint32_t a : addresses) ctx.LabelWritten.set(a);
  }

  std::string Write() {
    WriteSymbolList(ctx);
    return run.OutputText();
  }

  // The list with no equates: four empty lines for the classes, two before the data.
  static std::string WithoutEquates(const std::string& data, const std::string& outside) {
    // The six line ends are those written even when nothing is to be defined. The empty line
    // between the data and the outside labels also appears in every case.
    return "\r\n\r\n\r\n\r\n\r\n\r\n" + data + "\r\n" + outside;
  }
};

TEST_P(SymbolListTest, CompleteExampleList) {
  // All of these are met in both passes. The end address 16'1016 is marked used as well, but flow
  // ends are not written to the list.
  BothPasses({
      {0x1005, 16, KindJump, 0x1000},  // inside the image: defined by its label line
      {0x0010, 8, KindData, 0x1003},
      {0x07, 3, 0, 0x1005, ClassBit},
      {0x0D, 8, 0, 0x1008, ClassImmediate},
      {0x0011, 8, KindData, 0x100A},
      {0xFFFC, 16, KindData, 0x100D},
      {0xFFD2, 16, KindJump, 0x1010},
      {0x1016, 16, KindEnd, 0x1013},
  });
  // With its label line recorded, 16'1005 already has a definition, so it must not appear among
  // the outside labels.
  Labelled({0x1005});
  // Seen in pass 1 only: written nowhere.
  PassOne({
      {0x02, 3, 0, 0x1020, ClassBit},
      {0x80, 8, 0, 0x1020, ClassOffset},
      {0x55, 8, 0, 0x1022, ClassImmediate},
      {0x0020, 8, KindData, 0x1024},
      {0xE000, 16, KindJump, 0x1026},
  });
  // After 16'10 with one byte the location is 16'11, so V_11 needs no .LOC; 16'FFFC is not the
  // next address and gets one. The width picks .BLK.8 or .BLK.16. The offset class has an empty
  // line but no entry, as its only symbol was seen in pass 1 alone.
  EXPECT_EQ(Write(),
            "\r\n"
            "B_7\t=\t16'7\r\n"
            "\r\n"
            "\r\n"
            "I_D\t=\t16'D\r\n"
            "\r\n"
            "\r\n"
            "\r\n"
            "\t.LOC\t16'10\r\n"
            "V_10:\t.BLK.8\t1\r\n"
            "V_11:\t.BLK.8\t1\r\n"
            "\t.LOC\t16'FFFC\r\n"
            "V_FFFC:\t.BLK.16\t1\r\n"
            "\r\n"
            "\t.LOC\t16'FFD2\r\n"
            "A_FFD2:\r\n");
}

TEST_P(SymbolListTest, EquatesInListingModeAndClassOrder) {
  ctx.Indent = "\t\t\t";
  // The offsets are entered before the bit, and 16'200 before 16'80. The output must follow the
  // fixed class order, and within a class the order of values, whatever came first in the image.
  BothPasses({
      {0x0200, 16, 0, 0x1000, ClassOffset},
      {0x80, 8, 0, 0x1000, ClassOffset},
      {0x3, 3, 0, 0x1003, ClassBit},
      {0x00, 8, 0, 0x1005, ClassImmediate},
      {0x0010, 8, KindData, 0x1007},
      {0xFFD2, 16, KindJump, 0x1009},
  });
  // The indent comes before every definition. A .LOC line adds its own TAB to it, which makes
  // four.
  EXPECT_EQ(Write(),
            "\r\n"
            "\t\t\tB_3\t=\t16'3\r\n"
            "\r\n"
            "\t\t\tO_80\t=\t16'80\r\n"
            "\t\t\tO_200\t=\t16'200\r\n"
            "\r\n"
            "\t\t\tI_0\t=\t16'0\r\n"
            "\r\n"
            "\r\n"
            "\r\n"
            "\t\t\t\t.LOC\t16'10\r\n"
            "\t\t\tV_10:\t.BLK.8\t1\r\n"
            "\r\n"
            "\t\t\t\t.LOC\t16'FFD2\r\n"
            "\t\t\tA_FFD2:\r\n");
}

TEST_P(SymbolListTest, DataDefinitionsShareLocLinesOnlyWithoutGaps) {
  struct Case {
    const char* what;
    std::vector<Ref> refs;
    std::string data;
  };
  // A cell moves the location on by its width in bytes: 16'10 + 1 is 16'11, + 2 is 16'13, + 1 is
  // 16'14, + 1 is 16'15, so 16'16 needs a new .LOC. For the address used twice the location is
  // already 16'21, and going back to 16'20 takes another .LOC. Width 24 moves nothing, so the next
  // cell at 16'30 follows directly.
  const std::vector<Case> cases = {
      {"cells without gaps share one .LOC; the location after them is 16'14",
       {{0x10, 8, KindData, 0x1000}, {0x11, 16, KindData, 0x1002}, {0x13, 8, KindData, 0x1004},
        {0x14, 8, KindData, 0x1006}, {0x16, 8, KindData, 0x1008}},
       "\t.LOC\t16'10\r\n"
       "V_10:\t.BLK.8\t1\r\n"
       "V_11:\t.BLK.16\t1\r\n"
       "V_13:\t.BLK.8\t1\r\n"
       "V_14:\t.BLK.8\t1\r\n"
       "\t.LOC\t16'16\r\n"
       "V_16:\t.BLK.8\t1\r\n"},
      {"one address with two widths is defined twice, each after its own .LOC",
       {{0x20, 8, KindData, 0x1000}, {0x20, 16, KindData, 0x1002}},
       "\t.LOC\t16'20\r\n"
       "V_20:\t.BLK.8\t1\r\n"
       "\t.LOC\t16'20\r\n"
       "V_20:\t.BLK.16\t1\r\n"},
      {"the first definition gets a .LOC whatever its address",
       {{0xFFFF, 8, KindData, 0x1000}},
       "\t.LOC\t16'FFFF\r\n"
       "V_FFFF:\t.BLK.8\t1\r\n"},
      {"the first definition gets a .LOC at address 0",
       {{0x0000, 8, KindData, 0x1000}, {0x0001, 8, KindData, 0x1000}},
       "\t.LOC\t16'0\r\n"
       "V_0:\t.BLK.8\t1\r\n"
       "V_1:\t.BLK.8\t1\r\n"},
      {"an odd width reserves .BLK.? and leaves the location where it was",
       {{0x30, 24, KindData, 0x1000}, {0x30, 8, KindData, 0x1002}},
       "\t.LOC\t16'30\r\n"
       "V_30:\t.BLK.?\t1\r\n"
       "V_30:\t.BLK.8\t1\r\n"},
      {"jump targets and flow ends in between do not break a run",
       {{0x10, 16, KindData, 0x1000}, {0x11, 16, KindJump, 0x1002}, {0x11, 16, KindEnd, 0x1002},
        {0x12, 8, KindData, 0x1004}},
       "\t.LOC\t16'10\r\n"
       "V_10:\t.BLK.16\t1\r\n"
       "V_12:\t.BLK.8\t1\r\n"},
  };
  for (const Case& c : cases) {
    TestRun fresh;
    fresh.ctx.UseIndexes = GetParam();
    fresh.Symbols();
    fresh.Output();
    Context& x = fresh.ctx;
    x.StartAddress = 0x0000;  // every jump target here lies inside the image, at a label line
    x.EndAddress = 0x1040;
    // Both passes are needed: the first makes the nodes and the second marks them used, without
    // which nothing would be written.
    for (bool pass2 : {false, true}) {
      x.PassTwo = pass2;
      for (const Ref& r : c.refs) {
        x.LineAddress = r.line;
        DefineSymbol(x, r.value, r.width, r.kind, 0, r.cls);
        // Records a label line for the jump target. Without it the target would be defined after
        // the data, although it lies inside the image.
        if (r.kind == KindJump) x.LabelWritten.set(r.value);
      }
    }
    WriteSymbolList(x);
    EXPECT_EQ(fresh.OutputText(), WithoutEquates(c.data, "")) << c.what;
  }
}

TEST_P(SymbolListTest, OutsideLabelsOnePerValue) {
  // The bounds are tried from both sides: 16'FFF is outside, 16'1000 inside, 16'1020 inside and
  // 16'1040 outside. Five jumps go to 16'FFD2.
  BothPasses({
      {0x1040, 16, KindJump, 0x1000},  // EndAddress counts as outside
      {0x1000, 16, KindJump, 0x1003},  // StartAddress does not
      {0x0FFF, 16, KindJump, 0x1006},
      {0x1020, 16, KindJump, 0x1009},
      {0xFFD2, 16, KindJump, 0x100C},
      {0xFFD2, 8, KindData, 0x1010},
      {0xFFD2, 16, KindJump, 0x100F},
      {0xFFD2, 16, KindJump, 0x1012},
      {0xFFD2, 16, KindJump, 0x1015},
      {0xFFD2, 16, KindJump, 0x1018},
      {0xFFD3, 16, KindJump, 0x101B},
  });
  Labelled({0x1000, 0x1020});
  // The data node stands between the jump nodes of 16'FFD2.
  std::vector<std::string> run16FFD2;
  for (SymbolNode* n : Nodes())
    if (n->Value == 0xFFD2) run16FFD2.push_back(KindLetter(n->Kind));
  // The first jump and the data node came before the other jumps, which were each put in front of
  // the run. A check that merely compares a node with its direct neighbour would therefore write
  // the label a second time after the data node.
  ASSERT_EQ(run16FFD2, (std::vector<std::string>{"J", "J", "J", "J", "D", "J"}));

  // The address 16'FFD2 is defined twice, once as a data cell and once as a label. A label takes
  // no room, so even the neighbour 16'FFD3 needs a .LOC of its own.
  EXPECT_EQ(Write(), WithoutEquates("\t.LOC\t16'FFD2\r\n"
                                    "V_FFD2:\t.BLK.8\t1\r\n",
                                    "\t.LOC\t16'FFF\r\n"
                                    "A_FFF:\r\n"
                                    "\t.LOC\t16'1040\r\n"
                                    "A_1040:\r\n"
                                    "\t.LOC\t16'FFD2\r\n"
                                    "A_FFD2:\r\n"
                                    "\t.LOC\t16'FFD3\r\n"
                                    "A_FFD3:\r\n"));
}

TEST_P(SymbolListTest, EndAddressAtTheTopOfMemoryLeavesImageTargetsInside) {
  ctx.StartAddress = 0xFF00;
  // The end address needs 17 bits. Cut to 16 bits it would be 0, and the targets in the image
  // would all seem to lie beyond the end.
  ctx.EndAddress = 0x10000;
  BothPasses({
      {0xFF00, 16, KindJump, 0xFF00},
      {0xFFF0, 16, KindJump, 0xFF03},
      {0xFFFF, 16, KindJump, 0xFF06},
      {0x0010, 16, KindJump, 0xFF09},
  });
  Labelled({0xFF00, 0xFFF0, 0xFFFF});
  ctx.LineAddress = 0xFFFF;
  // The end symbol is entered as pass 1 would do it, so there is no warning about a new symbol.
  // Its value of 16'10000 must bring out no definition.
  ctx.PassTwo = false;
  DefineSymbol(ctx, ctx.EndAddress, 16, KindEnd, 0, ClassAddress);
  EXPECT_EQ(Write(), WithoutEquates("", "\t.LOC\t16'10\r\nA_10:\r\n"));
}

// A target inside the image whose address began no line (it lies inside an instruction or a
// data line) has no label line: it is defined as the outside labels are, in the same order of
// values, once per value, and only when pass 2 referred to it.
TEST_P(SymbolListTest, InsideTargetsWithoutALabelLineAreDefinedWithTheOutsideLabels) {
  BothPasses({
      {0x1005, 16, KindJump, 0x1000},  // got its label line
      {0x1006, 16, KindJump, 0x1002},  // inside the instruction at 16'1005
      {0x1006, 8, KindData, 0x1003},
      {0x1006, 16, KindJump, 0x1008},
      {0x0FFF, 16, KindJump, 0x100A},  // outside
      {0x1031, 16, KindJump, 0x100C},  // inside a data line
      {0x1040, 16, KindJump, 0x100E},  // the end address: outside
  });
  // The target is inside the image and has no label line, just as 16'1031, but it has no used mark
  // and so stays out of the list.
  PassOne({{0x1033, 16, KindJump, 0x1010}});  // never referred to in pass 2
  Labelled({0x1005});
  // Two jumps to 16'1006 give one label. The data reference to the same address is defined in the
  // data part as V_1006, apart from the label A_1006. The labels inside and outside the image
  // share one ascending order, with 16'FFF before 16'1006.
  EXPECT_EQ(Write(), WithoutEquates("\t.LOC\t16'1006\r\n"
                                    "V_1006:\t.BLK.8\t1\r\n",
                                    "\t.LOC\t16'FFF\r\n"
                                    "A_FFF:\r\n"
                                    "\t.LOC\t16'1006\r\n"
                                    "A_1006:\r\n"
                                    "\t.LOC\t16'1031\r\n"
                                    "A_1031:\r\n"
                                    "\t.LOC\t16'1040\r\n"
                                    "A_1040:\r\n"));
}

// No reference is repeated in pass 2, so not one node is marked used. What remains is the frame of
// empty lines, even though several classes have symbols.
TEST_P(SymbolListTest, PassOneOnlySymbolsAreNotWritten) {
  PassOne({
      {0x07, 3, 0, 0x1000, ClassBit},
      {0x80, 8, 0, 0x1000, ClassOffset},
      {0x0D, 8, 0, 0x1000, ClassImmediate},
      {0x0010, 8, KindData, 0x1000},
      {0xFFD2, 16, KindJump, 0x1000},
  });
  EXPECT_EQ(Write(), WithoutEquates("", ""));
}

// Turns the parameter into the last part of the test name, so a failure tells which kind of list
// was in use.
std::string SearchName(const testing::TestParamInfo<bool>& info) { return info.param ? "Indexed" : "Walked"; }

// The two derived fixtures inherit the parameter but not the instantiation. Each suite needs its
// own line here, or its tests would not be run with either kind of list.
INSTANTIATE_TEST_SUITE_P(Search, SymbolTableTest, testing::Bool(), SearchName);
INSTANTIATE_TEST_SUITE_P(Search, LabelTest, testing::Bool(), SearchName);
INSTANTIATE_TEST_SUITE_P(Search, SymbolListTest, testing::Bool(), SearchName);

}  // namespace
