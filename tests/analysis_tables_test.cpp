// The analysis on small crafted images: what trial traces accept (the BIT skip, branches that
// are always taken, fill, data behind a call, also to a routine that stores registers before it
// pulls, parameters behind a system call) and how address tables are read (records, their end, a
// limit checked before the load, tables the code jumps through on the 740, runs of words among
// much code, short ones right before it, low bytes whose page the code supplies).
#include <gtest/gtest.h>

#include <string>

#include "analysis_support.h"

namespace {
using namespace analysis_test;

// 1000 LDA 1030,X; STA 10; LDA 1031,X; STA 11; JMP (0010): a table of words at 1030.
const Bytes JumpDispatcher{0xBD, 0x30, 0x10, 0x85, 0x10, 0xBD, 0x31, 0x10, 0x85, 0x11, 0x6C, 0x10, 0x00};

Bytes Words(std::initializer_list<uint16_t> words) {
  Bytes bytes;
  for (uint16_t w : words) {
    bytes.push_back(static_cast<uint8_t>(w));
    bytes.push_back(static_cast<uint8_t>(w >> 8));
  }
  return bytes;
}

std::string Dispatched(const Bytes& dispatcher, const Bytes& table, const Bytes& handlers, uint8_t fill = 0x02,
                       Variant cpu = Variant::R6502) {
  Bytes image = At({}, 0, dispatcher, fill);
  image = At(image, 0x30, table, fill);
  image = At(image, 0x40, handlers, fill);
  return Analysed(Image(0x1000, image, cpu), Entries({0x1000}));
}

TEST(TrialTest, TableEntriesIntoTheOperandOfASkippingBit) {
  // 1040 LDA #1; BIT (16'2C) over 1043 LDA #2; BIT over 1046 LDA #3; STA 10; RTS: entries at
  // each load, as error entries that set a code and share the rest.
  const Bytes chain{0xA9, 0x01, 0x2C, 0xA9, 0x02, 0x2C, 0xA9, 0x03, 0x85, 0x10, 0x60};
  EXPECT_EQ(Dispatched(JumpDispatcher, Words({0x1040, 0x1043, 0x1046}), chain).substr(0x40), "Ii.Ii.IiIiI");
}

TEST(TrialTest, NoFallThroughAfterABranchAlwaysTakenOrIntoFill) {
  // 1040 CLC; BCC 1044; 02; RTS. 1045 INX; BNE 1045; four 16'FF. 104C RTS.
  const Bytes handlers{0x18, 0x90, 0x01, 0x02, 0x60, 0xE8, 0xD0, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0x60};
  EXPECT_EQ(Dispatched(JumpDispatcher, Words({0x1040, 0x1045, 0x104C}), handlers).substr(0x40), "IIi.IIIi....I");
}

TEST(TrialTest, CallIntoFillIsACallOutsideTheImage) {
  // 1040 LDA #1; JSR 1050; RTS; 1046 INY; RTS; 1048 DEX; RTS; 1050 four 16'FF (another bank).
  Bytes handlers{0xA9, 0x01, 0x20, 0x50, 0x10, 0x60, 0xC8, 0x60, 0xCA, 0x60};
  handlers = At(handlers, 0x10, {0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(Dispatched(JumpDispatcher, Words({0x1040, 0x1046, 0x1048}), handlers).substr(0x40),
            "IiIiiIIIII......" "....");
}

TEST(TrialTest, NoCodeBehindACallToARoutineThatTakesTheDataThere) {
  // 1040 JSR 1050; "HI",0 (PHA; EOR #0 if read as code); INX; RTS. 1048 INY; RTS. 104A DEX;
  // RTS. 1050 PLA; PLA; RTS.
  Bytes handlers{0x20, 0x50, 0x10, 0x48, 0x49, 0x00, 0xE8, 0x60, 0xC8, 0x60, 0xCA, 0x60};
  handlers = At(handlers, 0x10, {0x68, 0x68, 0x60});
  EXPECT_EQ(Dispatched(JumpDispatcher, Words({0x1040, 0x1048, 0x104A}), handlers).substr(0x40),
            "Iii...IIIIII...." "III");
}

TEST(TrialTest, RoutineThatSavesRegistersBeforeItPullsTakesTheDataBehindTheCall) {
  // The handlers of the test above; the routine at 1050 first stores A and X (STA 20; STX 21),
  // as an interpreter of the bytes behind its call does, then pulls its return address.
  Bytes handlers{0x20, 0x50, 0x10, 0x48, 0x49, 0x00, 0xE8, 0x60, 0xC8, 0x60, 0xCA, 0x60};
  handlers = At(handlers, 0x10, {0x85, 0x20, 0x86, 0x21, 0x68, 0x68, 0x60});
  EXPECT_EQ(Dispatched(JumpDispatcher, Words({0x1040, 0x1048, 0x104A}), handlers).substr(0x40),
            "Iii...IIIIII...." "IiIiIII");
  // A store that is not of a register (INC 20) before the PLA: an ordinary routine, and the
  // bytes behind the call are read as code (PHA; EOR #0; INX; RTS).
  handlers = At(handlers, 0x10, {0xE6, 0x20, 0x86, 0x21, 0x68, 0x68, 0x60});
  EXPECT_EQ(Dispatched(JumpDispatcher, Words({0x1040, 0x1048, 0x104A}), handlers).substr(0x40),
            "IiiIIiIIIIII...." "IiIiIII");
}

TEST(TrialTest, WhatFollowsACallOutOfTheImageIsLeftOutAloneWhenItFails) {
  // 1000 LDA #1; RTS (the entry). The gap 1003 LDA 10; BEQ 1000; JSR 2000 (a system call the
  // image does not hold), then two parameter bytes (BRK, no instruction); INX; RTS that
  // nothing reaches: the gap is code up to the call, the parameters stay data.
  const Bytes head{0xA9, 0x01, 0x60, 0xA5, 0x10, 0xF0, 0xF9, 0x20, 0x00, 0x20};
  EXPECT_EQ(Analysed(Image(0x1000, At(head, head.size(), {0x00, 0x02, 0xE8, 0x60})), Entries({0x1000})),
            "IiIIiIiIii....");
  // Followed by INX; RTS, the call comes back into code.
  EXPECT_EQ(Analysed(Image(0x1000, At(head, head.size(), {0xE8, 0x60})), Entries({0x1000})), "IiIIiIiIiiII");
}

TEST(TableTest, RecordsOfAByteAndAPushedWord) {
  // 1000 LDA 1032,X; PHA; LDA 1031,X; PHA; RTS: records of a precedence byte and a handler
  // address minus one, three bytes each.
  const Bytes dispatcher{0xBD, 0x32, 0x10, 0x48, 0xBD, 0x31, 0x10, 0x48, 0x60};
  const Bytes records{0x79, 0x3F, 0x10, 0x79, 0x44, 0x10, 0x7B, 0x49, 0x10};
  const std::string shape = Dispatched(dispatcher, records, Handlers(3));
  EXPECT_EQ(shape.substr(0x40), "IiIiIIiIiIIiIiI");
  EXPECT_EQ(shape.substr(0x30, 9), ".........");
}

TEST(TableTest, TableEndsWhereItsEntriesStopLeadingToCode) {
  // Three handlers, a word that leads nowhere, then one at 1050 where INX; INX; RTS would trace
  // cleanly: the table ends after the third word and 1050 stays data.
  Bytes handlers = At(Handlers(3), 0x10, {0xE8, 0xE8, 0x60});
  const std::string shape =
      Dispatched(JumpDispatcher, Words({0x1040, 0x1045, 0x104A, 0x0202, 0x1050, 0x0202, 0x0202, 0x0202}), handlers);
  EXPECT_EQ(shape.substr(0x40, 15), "IiIiIIiIiIIiIiI");
  EXPECT_EQ(shape.substr(0x50), "...");
}

TEST(TableTest, LimitCheckedBeforeTheLoadEndsTheTable) {
  // 1000 CMP #3; BCS 1013; ASL A; TAX; the jump dispatcher; 1013 RTS. Four words, four handlers:
  // only three can be chosen, the fourth stays data.
  Bytes dispatcher{0xC9, 0x03, 0xB0, 0x0F, 0x0A, 0xAA};
  dispatcher.insert(dispatcher.end(), JumpDispatcher.begin(), JumpDispatcher.end());
  dispatcher.push_back(0x60);
  const std::string shape = Dispatched(dispatcher, Words({0x1040, 0x1045, 0x104A, 0x104F}), Handlers(4));
  EXPECT_EQ(shape.substr(0x40), "IiIiIIiIiIIiIiI.....");
  // 1000 CMP #4; BCS 1017; CMP #1; BCC 1017 (a lower bound, no limit); ASL A; TAX; the
  // dispatcher; 1017 RTS: all four.
  Bytes bounded{0xC9, 0x04, 0xB0, 0x13, 0xC9, 0x01, 0x90, 0x0F, 0x0A, 0xAA};
  bounded.insert(bounded.end(), JumpDispatcher.begin(), JumpDispatcher.end());
  bounded.push_back(0x60);
  EXPECT_EQ(Dispatched(bounded, Words({0x1040, 0x1045, 0x104A, 0x104F}), Handlers(4)).substr(0x40),
            "IiIiIIiIiIIiIiIIiIiI");
}

TEST(TableTest, On740OnlyATableTheCodeJumpsThroughLeadsToNewCode) {
  // On the 740 nearly every byte is an instruction, so the words of a table lead to new code
  // only when the code jumps through them; 16'52 (no instruction there) fills the gaps.
  const Bytes words = Words({0x1040, 0x1045, 0x104A});
  const std::string jumped = Dispatched(JumpDispatcher, words, Handlers(3), 0x52, Variant::Melps740);
  EXPECT_EQ(jumped.substr(0x40), "IiIiIIiIiIIiIiI");
  // The same loads into a pointer that is read through: LDY #0; LDA (10),Y; RTS.
  Bytes reader(JumpDispatcher.begin(), JumpDispatcher.begin() + 10);
  reader.insert(reader.end(), {0xA0, 0x00, 0xB1, 0x10, 0x60});
  const std::string read = Dispatched(reader, words, Handlers(3), 0x52, Variant::Melps740);
  EXPECT_EQ(read.substr(0x40), "...............");
}

TEST(TableTest, WordRunInAnImageFullOfCodeProvesNothing) {
  // 4000 NOPs and an RTS from 1000: about one address in sixteen starts an instruction, so
  // two words of three hitting starts is no sign of a table; the third word's target, INX; INY;
  // RTS at 2000, stays data. (In a small program the same run leads to it: see AnalysisTest.)
  Bytes image(4000, 0xEA);
  image.push_back(0x60);
  image = At(image, 0xFB0, Words({0x1010, 0x1020, 0x2000}));
  image = At(image, 0x1000, {0xE8, 0xC8, 0x60});
  const std::string shape = Analysed(Image(0x1000, image), Entries({0x1000}));
  EXPECT_EQ(shape.substr(0x1000), "...");
}
}  // namespace

namespace {
// 1000 LDA #0; RTS (the entry), a table at 1020 and at 1040 routines of five bytes, each behind
// the RTS of the one before (1040 behind an RTS at 103F): a driver's entries that only its
// table names.
std::string DriverTable(const Bytes& table) {
  Bytes image = At({}, 0, {0xA9, 0x00, 0x60});
  image = At(image, 0x20, table);
  image = At(image, 0x3F, {0x60});
  image = At(image, 0x40, Handlers(4));
  return Analysed(Image(0x1000, image), Entries({0x1000}));
}

TEST(TableTest, TableOfEntriesBehindFlowEnds) {
  // Words outside the image (a routine of another ROM) neither hit nor end the table.
  const std::string shape = DriverTable(Words({0x1040, 0xE000, 0x1045, 0x104A, 0x104F}));
  EXPECT_EQ(shape.substr(0x40), "IiIiIIiIiIIiIiIIiIiI");
  EXPECT_EQ(shape.substr(0x20, 10), "..........");
  // A word repeated proves no more than once: two targets are not enough.
  EXPECT_EQ(DriverTable(Words({0x1045, 0x1045, 0x1045, 0x104A})).substr(0x40), std::string(20, '.'));
}

// 4200 NOPs from 1000: so many starts that a run of words needs four known ones, and the scan
// passes over shorter stretches of data. Behind them JMP over a table at 2070 to an RTS right
// after it, and at 2090 routines behind an RTS. What becomes of the routines.
std::string TableBeforeCode(const Bytes& table) {
  Bytes image(4200, 0xEA);
  const auto code = static_cast<uint8_t>(0x70 + table.size());
  image = At(image, 0x1068, {0x4C, code, 0x20});
  image = At(image, 0x1070, table);
  image = At(image, 0x1070 + table.size(), {0x60});
  image = At(image, 0x108F, {0x60});
  image = At(image, 0x1090, Handlers(3));
  return Analysed(Image(0x1000, image), Entries({0x1000})).substr(0x1090);
}

TEST(TableTest, ShortTablesRightBeforeCodeInAnImageFullOfCode) {
  // Three entries behind flow ends.
  EXPECT_EQ(TableBeforeCode(Words({0x2090, 0x2095, 0x209A})), "IiIiIIiIiIIiIiI");
  // Four known starts, the fewest that prove a run here, and the first routine.
  EXPECT_EQ(TableBeforeCode(Words({0x1010, 0x1020, 0x1030, 0x1040, 0x2090})), "IiIiI" + std::string(10, '.'));
  // Three known starts prove nothing.
  EXPECT_EQ(TableBeforeCode(Words({0x1010, 0x1020, 0x1030, 0x2090})), std::string(15, '.'));
}
}  // namespace

namespace {
// Routines that all lie in page 10, and a table of their low bytes at 1030.
std::string PageDispatched(const Bytes& dispatcher, const Bytes& lowBytes) {
  return Dispatched(dispatcher, lowBytes, Handlers(3));
}

TEST(TableTest, LowBytesWhosePageTheCodeSupplies) {
  struct Case {
    const char* what;
    Bytes dispatcher;
    Bytes lowBytes;
    std::string handlers;
  };
  const std::string found = "IiIiIIiIiIIiIiI";
  const std::string none(15, '.');
  const Case cases[] = {
      // 1000 LDA #10; PHA; LDA 1030,Y; PHA; RTS: the bytes hold the low byte minus one.
      {"pushed page", {0xA9, 0x10, 0x48, 0xB9, 0x30, 0x10, 0x48, 0x60}, {0x3F, 0x44, 0x49}, found},
      // 1000 LDA #10; PHA; LDX 20; LDA 1030,X; PHA; INY; RTS: other instructions between.
      {"pushed page, steps between", {0xA9, 0x10, 0x48, 0xA6, 0x20, 0xBD, 0x30, 0x10, 0x48, 0xC8, 0x60},
       {0x3F, 0x44, 0x49}, found},
      // 1000 LDA 1030,X; STA 10; LDA #10; STA 11; JMP (0010): the bytes hold the low byte.
      {"stored page", {0xBD, 0x30, 0x10, 0x85, 0x10, 0xA9, 0x10, 0x85, 0x11, 0x6C, 0x10, 0x00}, {0x40, 0x45, 0x4A}, found},
      // 1000 LDA #10; STA 11; LDA 1030,X; STA 10; JMP (0010): the page stored first.
      {"page stored before", {0xA9, 0x10, 0x85, 0x11, 0xBD, 0x30, 0x10, 0x85, 0x10, 0x6C, 0x10, 0x00},
       {0x40, 0x45, 0x4A}, found},
      // 1000 LDA 1030,Y; PHA; RTS: no page pushed, nothing to say where the routines lie.
      {"no page", {0xB9, 0x30, 0x10, 0x48, 0x60}, {0x3F, 0x44, 0x49}, none},
      // The page stored to another pointer than the one jumped through.
      {"page elsewhere", {0xBD, 0x30, 0x10, 0x85, 0x10, 0xA9, 0x10, 0x85, 0x13, 0x6C, 0x10, 0x00}, {0x40, 0x45, 0x4A},
       none},
      // A pushed page and low bytes that lead to no instruction (the fill at 1020).
      {"bytes into fill", {0xA9, 0x10, 0x48, 0xB9, 0x30, 0x10, 0x48, 0x60}, {0x1F, 0x20, 0x21}, none},
  };
  for (const Case& c : cases) {
    const std::string shape = PageDispatched(c.dispatcher, c.lowBytes);
    EXPECT_EQ(shape.substr(0x40), c.handlers) << c.what;
    EXPECT_EQ(shape.substr(0x30, 3), "...") << c.what;
  }
}
}  // namespace
