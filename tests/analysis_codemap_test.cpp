// The code map's log: what a path or a trial placed goes back byte for byte, also where
// instructions share bytes, and a trial that is kept gets the bits that the scans read.
#include <gtest/gtest.h>

#include "analysis/codemap.h"
#include "analysis_support.h"

namespace {
using analysis_test::Image;

// 1000 LDA #1; 1002 BIT 02A9 (skips the LDA #2 at 1003); 1005 NOP; 1006 data.
const ImageView Program = Image(0x1000, {0xA9, 0x01, 0x2C, 0xA9, 0x02, 0xEA, 0x00, 0x00});

struct Byte {
  uint32_t Address;
  bool Start;
  int Cover;  // how far back the first covering instruction starts, or CodeMap::Free
};

void ExpectBytes(const CodeMap& map, std::initializer_list<Byte> bytes) {
  for (const Byte& b : bytes) {
    SCOPED_TRACE(testing::Message() << std::hex << b.Address);
    EXPECT_EQ(map.IsStart(b.Address), b.Start);
    EXPECT_EQ(map.CoverAt(b.Address), b.Cover);
  }
}

TEST(CodeMapTest, UndoGivesBackEveryByteAlsoWhereInstructionsShareBytes) {
  CodeMap map(Program);
  map.Place(0x1000, false);
  const size_t mark = map.Mark();
  map.Place(0x1002, false);
  const size_t inside = map.Mark();
  map.Place(0x1003, false);  // inside the BIT's operand: its bytes stay the BIT's
  map.Place(0x1005, false);
  map.MarkTable(0x1006);
  ExpectBytes(map, {{0x1002, true, 0}, {0x1003, true, 1}, {0x1004, false, 2}, {0x1005, true, 0}});
  EXPECT_TRUE(map.EverShared());
  EXPECT_EQ(map.Instructions(), 4u);
  EXPECT_EQ(map.StartBytes(), 2u + 3u + 2u + 1u);
  EXPECT_TRUE(map.PlacedWithin(mark, 0x1002, 0x1006));
  EXPECT_FALSE(map.PlacedWithin(mark, 0x1002, 0x1005));

  // Taken back first alone, the instruction inside the BIT leaves the BIT's bytes covered.
  map.Undo(inside);
  ExpectBytes(map, {{0x1002, true, 0}, {0x1003, false, 1}, {0x1004, false, 2}, {0x1005, false, CodeMap::Free}});
  EXPECT_EQ(map.NextUncovered(0x1002), 0x1005u);
  EXPECT_EQ(map.NextStart(0x1003), map.End());
  EXPECT_EQ(map.Instructions(), 2u);

  map.Undo(mark);
  ExpectBytes(map, {{0x1000, true, 0}, {0x1001, false, 1}, {0x1002, false, CodeMap::Free},
                    {0x1003, false, CodeMap::Free}, {0x1004, false, CodeMap::Free}, {0x1005, false, CodeMap::Free}});
  EXPECT_EQ(map.Instructions(), 1u);
  EXPECT_EQ(map.StartBytes(), 2u);
  EXPECT_EQ(map.NextStart(0x1001), map.End());
  EXPECT_EQ(map.NextUncovered(0x1000), 0x1002u);
  EXPECT_TRUE(map.IsTable(0x1006));  // marked after the mark, and no placing: it stays
}

TEST(CodeMapTest, KeptTrialGetsItsBitsAndOneTakenBackLeavesNone) {
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    CodeMap map(Program);
    map.Place(0x1000, false);
    const size_t mark = map.Mark();
    map.Place(0x1002, true);
    map.Place(0x1003, true);
    // A trial's instructions change only the states until the trial is kept.
    EXPECT_TRUE(map.ByTrial(0x1002));
    EXPECT_EQ(map.NextStart(0x1001), map.End());
    EXPECT_EQ(map.Instructions(), 1u);
    if (keep) {
      map.KeepTrial(mark);
      EXPECT_FALSE(map.ByTrial(0x1002));
      EXPECT_EQ(map.NextStart(0x1001), 0x1002u);
      EXPECT_EQ(map.NextStart(0x1003), 0x1003u);
      EXPECT_EQ(map.NextUncovered(0x1000), 0x1005u);
      EXPECT_EQ(map.Instructions(), 3u);
      EXPECT_EQ(map.StartBytes(), 2u + 3u + 2u);
      ExpectBytes(map, {{0x1002, true, 0}, {0x1003, true, 1}, {0x1004, false, 2}});
    } else {
      map.Undo(mark);
      EXPECT_FALSE(map.ByTrial(0x1002));
      EXPECT_EQ(map.NextUncovered(0x1000), 0x1002u);
      EXPECT_EQ(map.Instructions(), 1u);
      ExpectBytes(map, {{0x1002, false, CodeMap::Free}, {0x1003, false, CodeMap::Free}, {0x1004, false, CodeMap::Free}});
    }
  }
}
}  // namespace
