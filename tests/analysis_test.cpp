// The analysis on small crafted images: each flow kind, paths taken back, the BIT skip, address
// tables in their forms, tables that stay data, the first byte and gaps (rows of jumps and
// runs of routines among them), the vectors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis_support.h"
#include "dialog/dialog.h"

namespace {
using namespace analysis_test;

struct FlowCase {
  const char* name;
  Variant cpu;
  Bytes bytes;  // at 16'1000, entry there
  std::string shape;
};

void PrintTo(const FlowCase& c, std::ostream* os) { *os << c.name; }

class FlowTest : public ::testing::TestWithParam<FlowCase> {};

TEST_P(FlowTest, FollowsTheFlowFromTheEntry) {
  const FlowCase& c = GetParam();
  EXPECT_EQ(Analysed(Image(0x1000, c.bytes, c.cpu), Entries({0x1000})), c.shape);
}

// 16'02 is no instruction on the 6502; 16'42 none on the 65C02 either.
INSTANTIATE_TEST_SUITE_P(
    FlowKinds, FlowTest,
    ::testing::Values(
        // LDA #0; BEQ +1; NOP; RTS: both ways of the branch.
        FlowCase{"BranchBothWays", Variant::R6502, {0xA9, 0x00, 0xF0, 0x01, 0xEA, 0x60}, "IiIiII"},
        // JSR 1004; RTS; RTS (the routine): the call and its fall-through.
        FlowCase{"CallAndFallThrough", Variant::R6502, {0x20, 0x04, 0x10, 0x60, 0x60}, "IiiII"},
        // JMP 1004; 02; RTS: no fall-through after a jump.
        FlowCase{"JumpEndsTheFlow", Variant::R6502, {0x4C, 0x04, 0x10, 0x02, 0x60}, "Iii.I"},
        // RTS; NOP NOP: nothing after a return, and NOP NOP RTS is not reached.
        FlowCase{"ReturnEndsTheFlow", Variant::R6502, {0x60, 0x02, 0x02}, "I.."},
        // JMP (16'2000): an indirect jump ends the flow.
        FlowCase{"IndirectJumpEndsTheFlow", Variant::R6502, {0x6C, 0x00, 0x20, 0x02}, "Iii."},
        // BBR0 16'10,+1; 02; RTS; RTS: both ways of a 65C02 bit branch.
        FlowCase{"BitBranch65C02", Variant::R65C02, {0x0F, 0x10, 0x01, 0x60, 0x60}, "IiiII"},
        // BBS 0,A,+1; RTS; RTS: the 740's accumulator bit branch.
        FlowCase{"BitBranch740", Variant::Melps740, {0x03, 0x01, 0x60, 0x60}, "IiII"},
        // BRA +1; 02; RTS: the 65C02's branch always has no fall-through.
        FlowCase{"BranchAlways", Variant::R65C02, {0x80, 0x01, 0x42, 0x60}, "Ii.I"},
        // NOP; NOP; 02: the path meets no instruction and is taken back whole.
        FlowCase{"BadByteTakesThePathBack", Variant::R6502, {0xEA, 0xEA, 0x02}, "..."},
        // NOP; NOP and the image ends: the path runs off the image.
        FlowCase{"RunningOffTheImage", Variant::R6502, {0xEA, 0xEA}, ".."},
        // LDA #0; BEQ +2; NOP; 02; RTS: the fall-through meets a bad byte; only it goes back.
        FlowCase{"OnlyTheFailingPathGoesBack", Variant::R6502, {0xA9, 0x00, 0xF0, 0x02, 0xEA, 0x02, 0x60}, "IiIi..I"},
        // JSR 1005; 02 (data after a call that never returns); RTS at 1005 ... the call's
        // fall-through fails alone.
        FlowCase{"CallThatDoesNotReturn", Variant::R6502, {0x20, 0x05, 0x10, 0x02, 0x02, 0x60}, "Iii..I"},
        // NOP then four 16'FF (the 65C02 reads BBS7 there): fill ends the path.
        FlowCase{"FillEndsAPath", Variant::R65C02, {0xEA, 0xFF, 0xFF, 0xFF, 0xFF}, "....."}));

TEST(AnalysisTest, SpecialPageCallOf740LeadsIntoPageFF) {
  // At 16'FF00: RTS; at 16'FF01: JSR \$FF00 written as 16'22 16'00, then RTS.
  const ImageView image = Image(0xFF00, {0x60, 0x22, 0x00, 0x60}, Variant::Melps740);
  EXPECT_EQ(Analysed(image, Entries({0xFF01})), "IIiI");
}

TEST(AnalysisTest, DeepChainsUseNoStack) {
  // 20000 calls, each to the next: a recursive tracer would need 20000 frames.
  Bytes bytes;
  for (uint32_t i = 0; i < 20000; ++i) {
    const uint32_t next = 0x1000 + 3 * (i + 1);
    bytes.insert(bytes.end(), {0x20, static_cast<uint8_t>(next), static_cast<uint8_t>(next >> 8)});
  }
  bytes.push_back(0x60);
  const ImageView image = Image(0x1000, bytes);
  const AnalysisResult r = Analyse(image, Entries({0x1000}));
  EXPECT_EQ(r.ProgramBytes, bytes.size());
}

TEST(AnalysisTest, BitSkipMakesThePrefixByteData) {
  // 1000 LDA #1; 1002 16'2C (BIT abs) over 1003 LDA #2; 1005 RTS. A second entry at 1003.
  const ImageView image = Image(0x1000, {0xA9, 0x01, 0x2C, 0xA9, 0x02, 0x60});
  EXPECT_EQ(Analysed(image, Entries({0x1000, 0x1003})), "Ii.IiI");
  // The same when the jump into the BIT's operand is traced first.
  EXPECT_EQ(Analysed(image, Entries({0x1003, 0x1000})), "Ii.IiI");
}

TEST(AnalysisTest, EntryFatesAndUnresolvedJumps) {
  // 1000 JMP (16'0300): a pointer outside the image stays unresolved.
  const ImageView image = Image(0x1000, {0x6C, 0x00, 0x03, 0x02});
  const AnalysisResult r = Analyse(image, Entries({0x1000, 0x1003, 0x2000}));
  EXPECT_EQ(r.Fates, (std::vector<EntryFate>{EntryFate::Taken, EntryFate::Rejected, EntryFate::Outside}));
  EXPECT_EQ(r.Unresolved, std::vector<uint16_t>{0x1000});
  EXPECT_EQ(r.ProgramBytes, 3u);
  EXPECT_EQ(r.DataBytes, 1u);
}

TEST(AnalysisTest, IndirectJumpThroughAPointerInTheImage) {
  // 1000 JMP (1003); 1003 .word 1005; 1005 RTS.
  const ImageView image = Image(0x1000, {0x6C, 0x03, 0x10, 0x05, 0x10, 0x60});
  const AnalysisResult r = Analyse(image, Entries({0x1000}));
  EXPECT_EQ(Shape(image, r), "Iii..I");
  EXPECT_TRUE(r.Unresolved.empty());
}

// A dispatcher at 1000 reads a table of three handlers with an index in X, then the handlers
// at 1040, 1045, 104A.
TEST(AnalysisTest, InterleavedWordTableFromIndexedLoads) {
  // 1000 LDA 1030,X; STA 10; LDA 1031,X; STA 11; JMP (0010); table at 1030.
  Bytes image = At({}, 0, {0xBD, 0x30, 0x10, 0x85, 0x10, 0xBD, 0x31, 0x10, 0x85, 0x11, 0x6C, 0x10, 0x00});
  image = At(image, 0x30, {0x40, 0x10, 0x45, 0x10, 0x4A, 0x10});
  image = At(image, 0x40, Handlers(3));
  const ImageView view = Image(0x1000, image);
  const std::string shape = Analysed(view, Entries({0x1000}));
  EXPECT_EQ(shape.substr(0x40), "IiIiIIiIiIIiIiI");
  EXPECT_EQ(shape.substr(0x30, 6), "......");
}

TEST(AnalysisTest, SplitPushAndReturnTableFromIndexedLoads) {
  // 1000 LDA 1038,X (high bytes); PHA; LDA 1030,X (low bytes); PHA; RTS: the words hold the
  // handler addresses minus one.
  Bytes image = At({}, 0, {0xBD, 0x38, 0x10, 0x48, 0xBD, 0x30, 0x10, 0x48, 0x60});
  image = At(image, 0x30, {0x3F, 0x44, 0x49});
  image = At(image, 0x38, {0x10, 0x10, 0x10});
  image = At(image, 0x40, Handlers(3));
  const std::string shape = Analysed(Image(0x1000, image), Entries({0x1000}));
  EXPECT_EQ(shape.substr(0x40), "IiIiIIiIiIIiIiI");
  EXPECT_EQ(shape.substr(0x30, 3) + shape.substr(0x38, 3), "......");
}

TEST(AnalysisTest, TableOfWordsThatLeadToNoCodeStaysData) {
  // The same dispatcher, but the words point at bytes that are no instructions (16'02).
  Bytes image = At({}, 0, {0xBD, 0x30, 0x10, 0x85, 0x10, 0xBD, 0x31, 0x10, 0x85, 0x11, 0x6C, 0x10, 0x00});
  image = At(image, 0x30, {0x40, 0x10, 0x45, 0x10, 0x4A, 0x10});
  image = At(image, 0x4F, {0x60});
  const std::string shape = Analysed(Image(0x1000, image), Entries({0x1000}));
  EXPECT_EQ(shape.substr(0x0D), std::string(0x50 - 0x0D, '.'));
}

TEST(AnalysisTest, WordRunPointingAtKnownCodeLeadsToTheRest) {
  // Code at 1000 calls two handlers; a run of three words after it names them and a third.
  Bytes image = At({}, 0, {0x20, 0x40, 0x10, 0x20, 0x45, 0x10, 0x60});
  image = At(image, 0x20, {0x40, 0x10, 0x45, 0x10, 0x4A, 0x10});
  image = At(image, 0x40, Handlers(3));
  const std::string shape = Analysed(Image(0x1000, image), Entries({0x1000}));
  EXPECT_EQ(shape.substr(0x4A), "IiIiI");
  EXPECT_EQ(shape.substr(0x20, 6), "......");
}

TEST(AnalysisTest, DataBehindACallToARoutineThatPullsItsReturnAddress) {
  // 1000 JSR 1008; "HI",0 (PHA; EOR #0 if read as code); 1006 NOP; RTS; 1008 PLA; PLA; RTS.
  const ImageView image = Image(0x1000, {0x20, 0x08, 0x10, 0x48, 0x49, 0x00, 0xEA, 0x60, 0x68, 0x68, 0x60});
  EXPECT_EQ(Analysed(image, Entries({0x1000})), "Iii...IIIII");
}

TEST(AnalysisTest, ParametersThatTheRoutineStepsOverAreData) {
  // 1000 JSR 1010; two parameter bytes AD 00 (LDA 16'E800 if read as code, swallowing the
  // INX); 1005 INX; RTS. 1010 PHA; TXA; PHA; TSX; LDA 0103,X; CLC; ADC #2; STA 0103,X;
  // BCC +3; INC 0104,X; PLA; TAX; PLA; RTS: the routine adds two to its return address.
  Bytes image = At({}, 0, {0x20, 0x10, 0x10, 0xAD, 0x00, 0xE8, 0x60});
  image = At(image, 0x10, {0x48, 0x8A, 0x48, 0xBA, 0xBD, 0x03, 0x01, 0x18, 0x69, 0x02, 0x9D, 0x03, 0x01,
                           0x90, 0x03, 0xFE, 0x04, 0x01, 0x68, 0xAA, 0x68, 0x60});
  const std::string routine = "IIIIIiiIIiIiiIiIiiIIII";
  EXPECT_EQ(Analysed(Image(0x1000, image), Entries({0x1000})), "Iii..II........." + routine);
  // The sum stored elsewhere (STA 0200,X): the return address stays, so does the fall-through.
  image[0x1B] = 0x00;
  image[0x1C] = 0x02;
  EXPECT_EQ(Analysed(Image(0x1000, image), Entries({0x1000})), "IiiIiiI........." + routine);
}

TEST(AnalysisTest, BreakIsASystemCallWhenTheHandlerTellsItFromAnInterrupt) {
  // 1000 LDA #1; BRK; 05 (the service); STA 10; RTS. The IRQ/BRK vector's handler at 1010: PHA;
  // TXA; PHA; TSX; LDA 0103,X (the pushed status); AND #16'10; BNE +3; JMP (0300); JMP (0302).
  Bytes image = At({}, 0, {0xA9, 0x01, 0x00, 0x05, 0x85, 0x10, 0x60});
  image = At(image, 0x10, {0x48, 0x8A, 0x48, 0xBA, 0xBD, 0x03, 0x01, 0x29, 0x10, 0xD0, 0x03, 0x6C, 0x00, 0x03,
                           0x6C, 0x02, 0x03});
  std::vector<EntryPoint> entries = Entries({0x1000});
  entries.push_back({0x1010, "IRQ/BRK", false});
  const std::string shape = Analysed(Image(0x1000, image), entries);
  EXPECT_EQ(shape.substr(0, 7), "IiI.IiI");
  EXPECT_EQ(shape.substr(0x10), "IIIIIiiIiIiIiiIii");
  // The same code at an entry that is not the vector, or no such handler: a BRK ends the path
  // as a byte of data would.
  EXPECT_EQ(Analysed(Image(0x1000, image), Entries({0x1000, 0x1010})).substr(0, 7), ".......");
  EXPECT_EQ(Analysed(Image(0x1000, image), Entries({0x1000})).substr(0, 7), ".......");
}

TEST(AnalysisTest, HandlerAddressStoredFromTwoImmediateLoads) {
  // 1000 LDA #<1009; STA 10; LDA #>1009; STA 11; RTS; 1009 INX; INY; DEX; RTS.
  const Bytes bytes{0xA9, 0x09, 0x85, 0x10, 0xA9, 0x10, 0x85, 0x11, 0x60, 0xE8, 0xC8, 0xCA, 0x60};
  EXPECT_EQ(Analysed(Image(0x1000, bytes), Entries({0x1000})), "IiIiIiIiIIIII");
  // Stored to two unrelated places: no pointer, the bytes stay data.
  Bytes apart = bytes;
  apart[7] = 0x20;
  EXPECT_EQ(Analysed(Image(0x1000, apart), Entries({0x1000})), "IiIiIiIiI....");
}

TEST(AnalysisTest, FirstByteOnlyWhenItsTraceIsClean) {
  // Four clean instructions at the start: code without an entry point.
  EXPECT_EQ(Analysed(Image(0x1000, {0xA9, 0x01, 0x85, 0x10, 0xE8, 0x60}), {}), "IiIiII");
  // Too short a trace, a BRK, fill, a bad byte on a path: data.
  EXPECT_EQ(Analysed(Image(0x1000, {0xE8, 0x60, 0x02}), {}), "...");
  EXPECT_EQ(Analysed(Image(0x1000, {0x00, 0xA9, 0x01, 0x85, 0x10, 0x60}), {}), "......");
  EXPECT_EQ(Analysed(Image(0x1000, {0xA9, 0x01, 0xF0, 0x03, 0xE8, 0xE8, 0x60, 0x02}), {}), "........");
}

TEST(AnalysisTest, GapAfterAFlowEndMustLeadIntoKnownCode) {
  // 1000 JSR 1008; RTS; then a gap: INX; INY; JMP 1008 leads into known code; 1008 RTS.
  const ImageView joined = Image(0x1000, {0x20, 0x08, 0x10, 0x60, 0xE8, 0x4C, 0x08, 0x10, 0x60});
  EXPECT_EQ(Analysed(joined, Entries({0x1000})), "IiiIIIiiI");
  // A gap that leads nowhere known stays data: INX; INY; RTS.
  const ImageView alone = Image(0x1000, {0x20, 0x07, 0x10, 0x60, 0xE8, 0xC8, 0x60, 0x60});
  EXPECT_EQ(Analysed(alone, Entries({0x1000})), "IiiI...I");
}

TEST(AnalysisTest, GapOfOneJumpOrConstantLoadIntoKnownCode) {
  // 1000 JSR 1008; RTS; then a gap of one instruction: JMP 1008 (a dead entry or a jump table
  // entry); 1008 RTS.
  EXPECT_EQ(Analysed(Image(0x1000, {0x20, 0x08, 0x10, 0x60, 0x4C, 0x08, 0x10, 0x02, 0x60}), Entries({0x1000})),
            "IiiIIii.I");
  // A jump into the middle of a known instruction proves nothing: JMP 1009 inside 1008 LDA #16'60.
  EXPECT_EQ(Analysed(Image(0x1000, {0x20, 0x08, 0x10, 0x60, 0x4C, 0x09, 0x10, 0x02, 0xA9, 0x60, 0x60}),
                     Entries({0x1000})),
            "IiiI....IiI");
  // A constant load right before known code, an entry into a shared body: LDX #0; 1006 RTS.
  EXPECT_EQ(Analysed(Image(0x1000, {0x20, 0x06, 0x10, 0x60, 0xA2, 0x00, 0x60}), Entries({0x1000})), "IiiIIiI");
  // Any other one instruction that only falls into known code is not enough: INX; 1005 RTS.
  EXPECT_EQ(Analysed(Image(0x1000, {0x20, 0x05, 0x10, 0x60, 0xE8, 0x60}), Entries({0x1000})), "IiiI.I");
}

TEST(AnalysisTest, RowOfJumpsBehindAJumpThatIsCode) {
  // 1000 JMP 1010 (the entry); 1003 JMP 1016; 1006 JMP 1019: an entry table whose other jumps
  // lead to routines nothing else names (1010 LDA #1; STA 10; RTS, 1016 INX; RTS, 1019 INY;
  // RTS); fill 16'02 between.
  Bytes row = At({0x4C, 0x10, 0x10, 0x4C, 0x16, 0x10, 0x4C, 0x19, 0x10}, 0x10, {0xA9, 0x01, 0x85, 0x10, 0x60});
  row = At(At(row, 0x16, {0xE8, 0x60}), 0x19, {0xC8, 0x60});
  EXPECT_EQ(Analysed(Image(0x1000, row), Entries({0x1000})), "IiiIiiIii......." "IiIiI.II.II");
  // A call behind the first jump (JSR 1016) is no row: the gap leads nowhere known and stays
  // data, and so does the jump behind it.
  row[3] = 0x20;
  EXPECT_EQ(Analysed(Image(0x1000, row), Entries({0x1000})), "Iii............." "IiIiI......");
}

// Routines that nothing names, packed from a flow end up to known code: each alone too short
// and leading nowhere known, together taken when they fill the gap exactly.
TEST(AnalysisTest, RunOfRoutinesThatTilesAGapUpToKnownCode) {
  // LDA 10; CLC; ADC 11; STA 10; RTS: five instructions, eight bytes.
  const Bytes add = {0xA5, 0x10, 0x18, 0x65, 0x11, 0x85, 0x10, 0x60};
  // LDA 10; BEQ +3 (to its RTS); JMP to known code; RTS: eight bytes.
  const auto test = [](uint16_t known) {
    return Bytes{0xA5, 0x10, 0xF0, 0x03, 0x4C, static_cast<uint8_t>(known), static_cast<uint8_t>(known >> 8), 0x60};
  };
  // INC 12; BNE -13 (into the RTS of the routine two before); INC 13; RTS: seven bytes.
  const Bytes count = {0xE6, 0x12, 0xD0, 0xF3, 0xE6, 0x13, 0x60};
  // LDA #1; STA 14; RTS: the known routine.
  const Bytes known = {0xA9, 0x01, 0x85, 0x14, 0x60};
  const auto join = [](std::initializer_list<Bytes> parts) {
    Bytes bytes;
    for (const Bytes& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
  };
  const std::string jump = "Iii";
  const std::string run = "IiIIiIiI" "IiIiIiiI" "IiIiIiI";
  const std::string runAsData(run.size(), '.');
  const std::string knownShape = "IiIiI";
  Bytes badByte = join({{0x4C, 0x1A, 0x10}, add, test(0x101A), count, known});
  badByte[3 + 8 + 8 + 4] = 0x02;  // INC 13 of the last routine: no instruction
  struct Case {
    const char* name;
    Variant cpu;
    Bytes bytes;  // at 16'1000, entry there
    std::string shape;
  };
  const Case cases[] = {
      // 1000 JMP 101A; three routines (13 instructions) from 1003; 101A the known routine.
      {"TiledUpToKnownCode", Variant::R6502, join({{0x4C, 0x1A, 0x10}, add, test(0x101A), count, known}),
       jump + run + knownShape},
      // One byte more in front of the known routine: LDA # would overlap it.
      {"ByteLeftOver", Variant::R6502, join({{0x4C, 0x1B, 0x10}, add, test(0x101B), count, {0xA9}, known}),
       jump + runAsData + "." + knownShape},
      // A path of the last routine meets a byte that is no instruction.
      {"NoInstructionInARoutine", Variant::R6502, badByte, jump + runAsData + knownShape},
      // The known routine first, the run behind it, then data: the run ends at no known code.
      {"NotEndingAtKnownCode", Variant::R6502, join({known, add, test(0x1000), count, {0x02, 0x02}}),
       knownShape + runAsData + ".."},
      // The 740 needs three times as many instructions: 13 are too few.
      {"TooFewOn740", Variant::Melps740, join({{0x4C, 0x1A, 0x10}, add, test(0x101A), count, known}),
       jump + runAsData + knownShape},
      // Four more adding routines make 33, and the JMP leads into known code.
      {"EnoughOn740", Variant::Melps740, join({{0x4C, 0x3A, 0x10}, add, add, add, add, add, test(0x103A), count, known}),
       jump + "IiIIiIiI" "IiIIiIiI" "IiIIiIiI" "IiIIiIiI" + run + knownShape},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Analysed(Image(0x1000, c.bytes, c.cpu), Entries({0x1000})), c.shape);
  }
}

TEST(AnalysisTest, VectorsOfEachFamily) {
  Bytes top(0x40, 0xEA);
  // 6502: NMI FFFA, RESET FFFC, IRQ/BRK FFFE.
  top[0x3A] = 0x01;
  top[0x3B] = 0xFF;
  top[0x3C] = 0x02;
  top[0x3D] = 0xFF;
  top[0x3E] = 0x03;
  top[0x3F] = 0xFF;
  std::vector<std::string> names;
  for (const EntryPoint& e : VectorEntries(Image(0xFFC0, top))) names.push_back(e.Name + "=" + std::to_string(e.Address));
  EXPECT_EQ(names, (std::vector<std::string>{"RESET=65282", "NMI=65281", "IRQ/BRK=65283"}));
  // The 740: RESET, then every word down to BRK at FFDC and the reserved FFFE, the others
  // only on a clean trial.
  const std::vector<EntryPoint> melps = VectorEntries(Image(0xFFC0, top, Variant::Melps740));
  ASSERT_EQ(melps.size(), 18u);
  EXPECT_EQ(melps.front().Name, "RESET");
  EXPECT_FALSE(melps.front().Checked);
  EXPECT_EQ(melps[1].Name, "VECTOR@FFFA");
  EXPECT_EQ(melps[16].Name, "BRK");
  EXPECT_TRUE(melps[16].Checked);
  // An image that does not reach the vectors has none.
  EXPECT_TRUE(VectorEntries(Image(0x1000, top)).empty());
}

TEST(EntryAddressTest, FormsOfAnAddress) {
  struct Case {
    const char* text;
    std::optional<uint16_t> value;
  };
  const Case cases[] = {{"49152", 0xC000}, {"16'C000", 0xC000}, {"0XC000", 0xC000}, {"0", 0},
                        {"65535", 0xFFFF}, {"65536", std::nullopt}, {"0X10000", std::nullopt},
                        {"", std::nullopt}, {"0X", std::nullopt}, {"16'", std::nullopt},
                        {"12A", std::nullopt}, {"C000", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ParseEntryAddress(c.text), c.value) << c.text;
}
}  // namespace
