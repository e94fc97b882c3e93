// Instruction decoding: byte reader, opcode classes, the decoder's lines and symbols per variant.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "decode/patterns.h"
#include "test_support.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Helpers

// A variant as the setup dialog sets it: the answer key, and for M the MUL and DIV answer.
struct VariantSel {
  // One of '0', 'C', 'S' and 'M', the keys used in the tables below.
  char key;
  // Makes a difference for key M only; rows for other keys leave it false.
  bool mulDiv;
};

std::string VariantLabel(VariantSel v) {
  std::string s(1, v.key);
  if (v.key == 'M') s += v.mulDiv ? " with MUL/DIV" : " without MUL/DIV";
  return s;
}

// Sets up a run so that the next decoded byte is bytes[0] at the given address. onePass selects
// both the form of the operands (plain numbers instead of symbol names) and the way the address
// behaves at the top of memory. The three address fields start out equal, as they would at the
// first line of a pass.
void Prepare(TestRun& run, VariantSel v, bool onePass, uint16_t address, const std::vector<uint8_t>& bytes) {
  run.Variant(v.key, v.mulDiv);
  run.Symbols(onePass);
  run.Image(bytes);
  run.ctx.StartAddress = address;
  run.ctx.Pc = address;
  run.ctx.LineAddress = address;
}

// Clears the fields as the pass loop does before each line. The operation field is not
// cleared there, so it gets a stale text that every decoder path must replace.
void StartLine(Context& ctx) {
  ctx.Mnemonic = "stale";
  ctx.Condition.clear();
  ctx.Source.clear();
  ctx.Dest.clear();
  // In two-pass mode Pc can reach 0x10000 after a byte at 0xFFFF; the cast folds that to 0 for the
  // 16-bit line address.
  ctx.LineAddress = static_cast<uint16_t>(ctx.Pc);
  // ReadByte stores at this index and counts it up, so it must be 0 before the first byte of a
  // line.
  ctx.LineByteCount = 0;
}

// TAB, operation, "," condition, TAB source, "," destination.
std::string JoinedLine(const Context& ctx) {
  // Empty fields leave out their separator as well. JUMP with condition NE and source R8^A_1000
  // gives "\tJUMP,NE\tR8^A_1000", and RET alone gives "\tRET".
  std::string line = "\t" + ctx.Mnemonic;
  if (!ctx.Condition.empty()) line += "," + ctx.Condition;
  if (!ctx.Source.empty()) line += "\t" + ctx.Source;
  if (!ctx.Dest.empty()) line += "," + ctx.Dest;
  return line;
}

// StartLine has to come first, otherwise the operands and byte count of the previous instruction
// would remain in the line.
std::string DecodeOne(TestRun& run) {
  StartLine(run.ctx);
  DecodeInstruction(run.ctx);
  return JoinedLine(run.ctx);
}

// Runs until the image is used up, which relies on every decoded line consuming at least one byte.
// An instruction cut off by the end still yields its line, with the absent bytes read as 0.
std::vector<std::string> DecodeAll(TestRun& run) {
  std::vector<std::string> lines;
  while (!InputAtEnd(run.ctx)) lines.push_back(DecodeOne(run));
  return lines;
}

std::string Hex2(int b) {
  static const char digits[] = "0123456789ABCDEF";
  // The masks keep the low eight bits, so 0x5C gives "5C" and larger values lose their upper part.
  return std::string{digits[(b >> 4) & 15], digits[b & 15]};
}

// "02 03 0B" -> {0x02, 0x03, 0x0B}; "x3" stands for the sixteen opcodes of that low nibble.
std::set<int> Opcodes(const std::string& list) {
  // A set drops duplicates within one list without notice. Overlaps between lists are caught by
  // the tests themselves, which count an opcode before they enter it.
  std::set<int> result;
  std::istringstream in(list);
  std::string token;
  while (in >> token) {
    if (token[0] == 'x') {
      // The digit after the x is the low nibble: "x3" gives 0x03, 0x13 and so on up to 0xF3.
      int low = std::stoi(token.substr(1), nullptr, 16);
      for (int h = 0; h < 16; ++h) result.insert(h * 16 + low);
    } else {
      result.insert(std::stoi(token, nullptr, 16));
    }
  }
  return result;
}

// The symbols defined so far, in the order of definition (handles follow it).
std::vector<const SymbolNode*> DefinedSymbols(const Context& ctx) {
  // The symbols are spread over one list per class, so their common order has to be rebuilt from
  // the handles. The result points into the lists of ctx and must not be used after the run is
  // gone.
  std::vector<const SymbolNode*> nodes;
  for (int cls = 0; cls < SymbolClassCount; ++cls) {
    for (const SymbolNode& n : ctx.Symbols[cls]) nodes.push_back(&n);
  }
  // The address list is asked for the handles of nodes of all classes, so this relies on handles
  // being numbered across the lists and not separately in each one.
  const SortedSymbolList& list = ctx.Symbols[ClassAddress];
  std::sort(nodes.begin(), nodes.end(), [&](auto* a, auto* b) { return list.HandleOf(a) < list.HandleOf(b); });
  return nodes;
}

// Looks for the node by its address and not by its value, because the same number may be defined
// in two classes, such as an immediate 0x12 and an offset 0x12. A node found in no list gives -1,
// which is no class index.
int ListOf(const Context& ctx, const SymbolNode* node) {
  for (int cls = 0; cls < SymbolClassCount; ++cls) {
    for (const SymbolNode& n : ctx.Symbols[cls]) {
      if (&n == node) return cls;
    }
  }
  return -1;
}

// ---------------------------------------------------------------------------------------------
// Byte reader

TEST(ByteReader, CountsRealBytesAndSuppliesZeroAtTheEnd) {
  TestRun run;
  Prepare(run, {'0', false}, false, 0x1000, {0x11, 0x22, 0x33});
  Context& ctx = run.ctx;
  ctx.LineByteCount = 0;
  const uint8_t bytes[] = {0x11, 0x22, 0x33};
  for (int i = 0; i < 3; ++i) {
    ReadByte(ctx);
    EXPECT_EQ(ctx.ByteValue, bytes[i]);
    // Pc points behind the byte just read, so it is 0x1001 after the first read and 0x1003 after
    // the third.
    EXPECT_EQ(ctx.Pc, 0x1001u + i);
    EXPECT_EQ(ctx.LineByteCount, i + 1);
    EXPECT_EQ(ctx.LineBytes[i], bytes[i]);
  }
  // The fourth read lies past the image. It delivers 0 but must not move Pc, raise the count or
  // touch the stored bytes, because the line would otherwise show a byte that does not exist.
  ReadByte(ctx);
  EXPECT_EQ(ctx.ByteValue, 0);
  EXPECT_EQ(ctx.Pc, 0x1003u);
  EXPECT_EQ(ctx.LineByteCount, 3);
  EXPECT_EQ(ctx.LineBytes[0], 0x11);
  EXPECT_EQ(ctx.LineBytes[2], 0x33);
}

TEST(DecodeOperands, WordIsLowByteFirstAndAMissingHighByteIsZero) {
  // The last argument is the number of bytes that really exist. With 3 the operand is 0x34 + 0x12
  // * 256 = 0x1234.
  const Instruction whole = Decode(Variant::R6502, 0x1000, {0xAD, 0x34, 0x12}, 3);
  EXPECT_EQ(whole.Refs[0].Value, 0x1234);
  EXPECT_EQ(whole.BytesRead, 3);
  // The 0x99 lies beyond the two existing bytes, so it must be ignored: the result is 0x0034 and
  // not 0x9934.
  const Instruction cut = Decode(Variant::R6502, 0x1000, {0xAD, 0x34, 0x99}, 2);
  EXPECT_EQ(cut.Refs[0].Value, 0x0034);
  EXPECT_EQ(cut.BytesRead, 2);
}

TEST(DecodeOperands, RelativeTargetIsSignedDisplacementFromTheNextByte) {
  struct Case {
    uint16_t address;  // of the displacement byte
    uint8_t displacement;
    uint16_t target;
  };
  // The target is the address of the displacement byte plus one, plus the signed displacement, cut
  // to 16 bits. 0x1001 with 0x80 gives 0x1002 - 128 = 0x0F82; 0xFFF8 with 0x10 gives 0x10009,
  // which wraps to 0x0009; 0x0005 with 0xF0 gives 6 - 16, which wraps to 0xFFF6.
  const Case cases[] = {
      {0x1001, 0xFE, 0x1000}, {0x1001, 0x80, 0x0F82}, {0x1001, 0x7F, 0x1081}, {0x1001, 0x00, 0x1002},
      {0xFFF8, 0x10, 0x0009}, {0x0005, 0xF0, 0xFFF6}, {0xFFFF, 0x05, 0x0005}, {0xFFFF, 0xFE, 0xFFFE},
      {0x0000, 0x02, 0x0003},  // the branch opcode at 16'FFFF
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.address << " +" << int(c.displacement));
    // Adding 0xFFFF and masking steps back by one within 16 bits, so a displacement at 0x0000 puts
    // the opcode at 0xFFFF.
    const uint32_t opcodeAt = (c.address + 0xFFFFu) & 0xFFFF;
    const Instruction ins = Decode(Variant::R6502, opcodeAt, {0xD0, c.displacement, 0}, 2);
    EXPECT_EQ(ins.Target, c.target);
    // The operand shown in the line must be the computed target and not the raw displacement.
    EXPECT_EQ(ins.Refs[0].Value, c.target);
  }
}

TEST(DecodeOperands, RelativeAtTheEndOfTheImageTargetsTheNextAddress) {
  // Only the opcode exists, so the 0x40 is not used. The absent displacement counts as 0 and takes
  // up no address, which makes the target 0x1001 and not 0x1002.
  const Instruction branch = Decode(Variant::R6502, 0x1000, {0xD0, 0x40, 0}, 1);
  EXPECT_EQ(branch.Target, 0x1001);
  EXPECT_EQ(branch.BytesRead, 1);
  // A bit branch cut after its zero-page byte counts from that byte.
  const Instruction bit = Decode(Variant::R65C02, 0x2000, {0x8F, 0x12, 0x40}, 2);
  EXPECT_EQ(bit.Target, 0x2002);
  EXPECT_EQ(bit.BytesRead, 2);
}

// In one-pass mode the address stays within 16 bits, so an image may run over the top of memory
// and go on at 0.
TEST(ByteReader, OnePassAddressWrapsFromFFFFToZero) {
  TestRun run;
  Prepare(run, {'0', false}, true, 0xFFFF, {0xAA, 0xBB});
  ReadByte(run.ctx);
  EXPECT_EQ(run.ctx.ByteValue, 0xAA);
  EXPECT_EQ(run.ctx.Pc, 0x0000u);  // the second byte lies at 16'0000
  ReadByte(run.ctx);
  EXPECT_EQ(run.ctx.ByteValue, 0xBB);
  EXPECT_EQ(run.ctx.Pc, 0x0001u);
}

// Two-pass mode lets Pc stand at 0x10000, which keeps the end of memory distinct from address 0.
// The flow end symbols expected further down for instructions that end at 0xFFFF depend on this.
TEST(ByteReader, TwoPassAddressEndsAt10000AfterAByteAtFFFF) {
  TestRun run;
  Prepare(run, {'0', false}, false, 0xFFFF, {0xAA});
  ReadByte(run.ctx);
  EXPECT_EQ(run.ctx.ByteValue, 0xAA);
  EXPECT_EQ(run.ctx.Pc, 0x10000u);
  ReadByte(run.ctx);  // end of the image: nothing read, nothing moves
  EXPECT_EQ(run.ctx.ByteValue, 0);
  EXPECT_EQ(run.ctx.Pc, 0x10000u);
  EXPECT_EQ(run.ctx.LineByteCount, 1);
}

// ---------------------------------------------------------------------------------------------
// Opcode classes

TEST(OpcodeClass, OpcodesFittingTwoPairsTakeTheEarlierOne) {
  // These opcodes guard the order of the pattern table. 0x81 shares its low five bits with 01, 21,
  // 41 and the rest of class 6 but must land in class 5; in the same way 0x89 belongs to class 14
  // and not to the immediate family in class 15. Moving a general pattern ahead of its exception
  // would break these rows.
  const std::pair<int, int> cases[] = {
      {0x00, 1},  {0xA2, 2},  {0x81, 5},  {0x98, 35}, {0xBC, 43}, {0xEA, 67}, {0x9E, 42}, {0xBE, 44},
      {0x96, 32}, {0xB6, 33}, {0x85, 7},  {0x95, 30}, {0x86, 9},  {0x8E, 21}, {0xA6, 10}, {0xAE, 22},
      {0x89, 14}, {0x8D, 19}, {0x91, 26}, {0x92, 28}, {0x99, 37}, {0x9D, 40}, {0x4C, 54}, {0x20, 46},
  };
  for (const auto& [opcode, cls] : cases) {
    EXPECT_EQ(PatternIndexOf(static_cast<uint8_t>(opcode)), cls) << "opcode " << Hex2(opcode);
  }
}

TEST(OpcodeClass, BitFamiliesTakeAllSixteenAndOnlySixOpcodesReachTheLastClass) {
  std::map<int, std::set<int>> members;
  // Turns the mapping round, from class to opcodes, so that a family can be compared as a whole. A
  // class that received no opcode compares as an empty set and fails normally.
  for (int op = 0; op < 256; ++op) members[PatternIndexOf(static_cast<uint8_t>(op))].insert(op);
  EXPECT_EQ(members[3], Opcodes("x3"));
  EXPECT_EQ(members[12], Opcodes("x7"));
  EXPECT_EQ(members[17], Opcodes("xB"));
  EXPECT_EQ(members[24], Opcodes("xF"));
  EXPECT_EQ(members[2], Opcodes("02 22 42 62 82 A2 C2 E2"));
  // The last class collects what no earlier pattern takes. A seventh opcode here would mean that
  // an earlier pattern had become too narrow.
  EXPECT_EQ(members[68], Opcodes("54 5C D4 DC F4 FC"));
}

TEST(OpcodeClass, EveryOpcodeLandsInTheClassThatListsIt) {
  // Position in this array is the class number minus one, because classes count from 1. An
  // inserted or moved pattern shifts all the numbers behind it and needs the same change here.
  const char* const classMembers[68] = {
      "00", "02 22 42 62 82 A2 C2 E2", "x3", "04 14", "81", "01 21 41 61 A1 C1 E1", "85",
      "05 25 45 65 A5 C5 E5", "84 86", "A4 A6", "06 26 46 66 C6 E6", "x7", "08 28 48 68", "89",
      "09 29 49 69 A9 C9 E9", "0A 2A 4A 6A", "xB", "0C 1C", "8D", "0D 2D 4D 6D AD CD ED", "8C 8E", "AC AE",
      "0E 2E 4E 6E CE EE", "xF", "10 30 50 70 90 B0 D0 F0", "91", "11 31 51 71 B1 D1 F1", "92",
      "12 32 52 72 B2 D2 F2", "95", "15 35 55 75 B5 D5 F5", "94 96", "B4 B6", "16 36 56 76 D6 F6", "98",
      "18 38 58 78 B8 D8 F8", "99", "19 39 59 79 B9 D9 F9", "1A 3A", "9D", "1D 3D 5D 7D BD DD FD", "9C 9E",
      "BC", "BE", "1E 3E 5E 7E DE FE", "20", "40 60", "80", "A0", "C0 E0", "24 2C", "34 3C", "44", "4C", "64",
      "6C", "74", "7C", "C4 CC E4 EC", "5A 7A DA FA", "C8 E8", "88", "CA", "8A 9A", "A8 AA", "BA", "EA",
      "54 5C D4 DC F4 FC",
  };
  std::map<int, int> expected;
  for (int cls = 1; cls <= 68; ++cls) {
    for (int op : Opcodes(classMembers[cls - 1])) {
      // Together with the size check below this proves the table to be a partition: no opcode is
      // listed twice and none of the 256 is left out.
      EXPECT_EQ(expected.count(op), 0u) << "opcode " << Hex2(op) << " listed twice";
      expected[op] = cls;
    }
  }
  // Stops the test on an incomplete table, since the comparison below visits only listed opcodes
  // and would pass over the others.
  ASSERT_EQ(expected.size(), 256u);
  for (const auto& [op, cls] : expected) {
    EXPECT_EQ(PatternIndexOf(static_cast<uint8_t>(op)), cls) << "opcode " << Hex2(op);
  }
}

// ---------------------------------------------------------------------------------------------
// Decoder: output lines

struct LineCase {
  // Each character is one answer key and gives a run of its own, so "CS" checks the same bytes and
  // lines for both keys.
  const char* variants;  // answer keys the row holds for
  bool mulDiv;
  uint16_t address;
  // The bytes form the entire image. A row may stop inside an instruction on purpose, to check
  // operands that read as 0.
  std::vector<uint8_t> bytes;
  std::vector<std::string> lines;  // one per instruction, as the pass loop joins them
};

// True when the bytes end with the end of an instruction, decoded from the first.
bool WholeInstructions(Variant variant, const std::vector<uint8_t>& bytes) {
  // Adds up instruction lengths until the end is reached or passed. For key '0' the bytes 80 05
  // give 1 for the data byte and 2 for the OR, so the sum is 3 against a size of 2 and the row
  // counts as cut. The length depends on the variant, so the same bytes are whole for key 'C',
  // where 80 takes two bytes.
  size_t at = 0;
  while (at < bytes.size()) at += FormOf(variant, bytes[at]).Length;
  return at == bytes.size();
}

// Each case twice where its instructions are whole: as the whole image, so that the last ones
// are read byte by byte at the image's end, and followed by more bytes, so that every one is
// read from the buffer in one step. Both reads must give the same lines.
void CheckLines(const LineCase& c, bool onePass) {
  // A new run is prepared for every key, so no symbols or positions carry over from one variant to
  // the next.
  for (const char* k = c.variants; *k != '\0'; ++k) {
    const VariantSel v{*k, c.mulDiv};
    std::ostringstream trace;
    trace << "variant " << VariantLabel(v) << " at " << std::hex << c.address << ":";
    for (uint8_t b : c.bytes) trace << ' ' << Hex2(b);
    SCOPED_TRACE(trace.str());
    TestRun run;
    Prepare(run, v, onePass, c.address, c.bytes);
    EXPECT_EQ(DecodeAll(run), c.lines);
    // A cut row cannot be padded, because the added bytes would become its operands: the lone 0x20
    // that reads as a call to 0 would turn into a call to 0x3420.
    if (!WholeInstructions(VariantOf(run.ctx), c.bytes)) continue;
    SCOPED_TRACE("followed by more bytes");
    std::vector<uint8_t> longer = c.bytes;
    // The padding is itself one whole three-byte instruction. Its line is not part of the
    // expectation.
    longer.insert(longer.end(), {0x20, 0x34, 0x12});
    TestRun padded;
    Prepare(padded, v, onePass, c.address, longer);
    // Stops after the expected number of lines, so the padding is not decoded. The second
    // condition ends the loop if the decoder used up the bytes with too few lines.
    std::vector<std::string> lines;
    while (lines.size() < c.lines.size() && !InputAtEnd(padded.ctx)) lines.push_back(DecodeOne(padded));
    EXPECT_EQ(lines, c.lines);
  }
}

TEST(Decoder, LinesOfTwoPassNames) {
  const LineCase cases[] = {
      // 6502
      {"0", false, 0x1000, {0xA9, 0x12}, {"\tMOVE\t#I_12,A"}},
      {"0", false, 0x1000, {0x8D, 0x34, 0x12}, {"\tMOVE\tA,16^V_1234"}},
      {"0", false, 0x1000, {0x4C, 0x00, 0xC0}, {"\tJUMP\t16^A_C000"}},
      {"0", false, 0x1000, {0x20, 0x00, 0xC0}, {"\tCALL\t16^A_C000"}},
      {"0", false, 0x1000, {0xD0, 0xFE}, {"\tJUMP,NE\tR8^A_1000"}},
      {"0", false, 0x1000, {0x6C, 0x00, 0x03}, {"\tJUMP\t{16^V_300}"}},
      {"0", false, 0x1000, {0xB1, 0x12}, {"\tMOVE\t{Y}+{V_12},A"}},
      {"0", false, 0x1000, {0x96, 0x12}, {"\tMOVE\tX,{Y}!+8^O_12"}},
      {"0", false, 0x1000, {0xBE, 0x00, 0x02}, {"\tMOVE\t{Y}+16^O_200,X"}},
      {"0", false, 0x1000, {0x98, 0x9A, 0xBA}, {"\tMOVE\tY,A", "\tMOVE\tX,S", "\tMOVE\tS,X"}},
      {"0", false, 0x1000, {0x08, 0x68, 0x0A, 0xCA, 0xC8},
       {"\tPUSH\tF", "\tPOP\tA", "\tSL\tA", "\tDEC\tX", "\tINC\tY"}},
      {"0", false, 0x1000, {0xC0, 0x10, 0xEC, 0x34, 0x12, 0x2C, 0x34, 0x12},
       {"\tCOMP\t#I_10,Y", "\tCOMP\t16^V_1234,X", "\tTEST\t16^V_1234,A"}},
      {"0", false, 0x0000, {0x60}, {"\tRET"}},
      {"0", false, 0x1000, {0x00, 0xEA}, {"\tTRAP", "\tNOP"}},
      // A data byte takes only itself; here the 05 is an operation whose operand lies past the end.
      {"0", false, 0x1000, {0x80, 0x05}, {"\t.8\t16'80", "\tOR\t8^V_0,A"}},
      {"0", false, 0x1000, {0x89, 0x12}, {"\t.8\t16'89", "\t.8\t16'12"}},
      // The indexed indirect and zero-page indexed forms.
      {"0", false, 0x1000, {0xA1, 0x12, 0x81, 0x12}, {"\tMOVE\t{{X}!+8^V_12},A", "\tMOVE\tA,{{X}!+8^V_12}"}},
      {"0", false, 0x1000, {0x94, 0x80, 0xB6, 0x12}, {"\tMOVE\tY,{X}!+8^O_80", "\tMOVE\t{Y}!+8^O_12,X"}},
      // 65C02
      {"C", false, 0x1000, {0x80, 0x05}, {"\tJUMP\tR8^A_1007"}},
      {"C", false, 0x2000, {0x0F, 0x12, 0x05}, {"\tTESTJUMP,BC\t8^V_12:#B_0,R8^A_2008"}},
      {"C", false, 0x1000, {0x87, 0x12, 0x77, 0x12}, {"\tSET\t8^V_12:#B_0", "\tCLR\t8^V_12:#B_7"}},
      // 65C02 and 65SC02 alike
      {"CS", false, 0x1000, {0x80, 0x05}, {"\tJUMP\tR8^A_1007"}},
      {"CS", false, 0x1000, {0x1A, 0x3A, 0x5A, 0xFA}, {"\tINC\tA", "\tDEC\tA", "\tPUSH\tY", "\tPOP\tX"}},
      {"CS", false, 0x1000, {0x89, 0x12, 0x34, 0x12, 0x3C, 0x34, 0x12},
       {"\tTEST\t#I_12,A", "\tTEST\t{X}!+8^O_12,A", "\tTEST\t{X}+16^O_1234,A"}},
      {"CS", false, 0x1000, {0x64, 0x12, 0x9E, 0x34, 0x12}, {"\tCLR\t8^V_12", "\tCLR\t{X}+16^O_1234"}},
      {"CS", false, 0x1000, {0x04, 0x12, 0x1C, 0x34, 0x12}, {"\tBIS\tA,8^V_12", "\tBIC\tA,16^V_1234"}},
      {"CS", false, 0x1000, {0x92, 0x12, 0xB2, 0x12}, {"\tMOVE\tA,{8^V_12}", "\tMOVE\t{8^V_12},A"}},
      {"CS", false, 0x1000, {0x7C, 0x00, 0x03}, {"\tJUMP\t{{X}+16^V_300}"}},
      // 65SC02: no bit instructions, so 0F is a data byte and 12 05 one instruction.
      {"S", false, 0x2000, {0x0F, 0x12, 0x05}, {"\t.8\t16'0F", "\tOR\t{8^V_5},A"}},
      {"S", false, 0x1000, {0x87, 0xEA}, {"\t.8\t16'87", "\tNOP"}},
      // MELPS740
      {"M", false, 0x1000, {0x1A, 0x3A}, {"\tDEC\tA", "\tINC\tA"}},
      {"M", false, 0x1000, {0x22, 0x34}, {"\tCALL\tSP^A_FF34"}},
      {"M", false, 0x1000, {0x02, 0x12, 0xB2, 0x12}, {"\tCALL\t{8^V_12}", "\tJUMP\t{8^V_12}"}},
      {"M", true, 0x1000, {0x62, 0x34}, {"\tMUL\t{X}!+8^V_34,A,{S-}A"}},
      {"M", false, 0x1000, {0x62, 0x34}, {"\t.8\t16'62", "\t.8\t16'34"}},
      {"M", true, 0x1000, {0xE2, 0x34}, {"\tDIV\tA,{X}!+8^V_34.16,A,{S-}"}},
      {"M", false, 0x1000, {0xE2, 0x34}, {"\tCLOSE_SW", "\t.8\t16'34"}},
      {"M", false, 0x1000, {0x3C, 0x55, 0x12}, {"\tMOVE\t#I_55,8^V_12"}},
      {"M", false, 0x3000, {0x23, 0x05}, {"\tTESTJUMP,BS\tA:#B_1,R8^A_3007"}},
      {"M", false, 0x3000, {0x07, 0x12, 0x05}, {"\tTESTJUMP,BS\t8^V_12:#B_0,R8^A_3008"}},
      {"M", false, 0x3000, {0x17, 0x12, 0x05}, {"\tTESTJUMP,BC\t8^V_12:#B_0,R8^A_3008"}},
      {"M", false, 0x1000, {0x0B, 0x1B, 0xEB}, {"\tSET\tA:#B_0", "\tCLR\tA:#B_0", "\tSET\tA:#B_7"}},
      {"M", false, 0x1000, {0x0F, 0x12, 0x1F, 0x12}, {"\tSET\t8^V_12:#B_0", "\tCLR\t8^V_12:#B_0"}},
      {"M", false, 0x1000, {0x12, 0x32, 0x52, 0x42, 0xC2},
       {"\tCLRT", "\tSETT", "\t.8\t16'52", "\tSTOP", "\tWAIT"}},
      {"M", false, 0x1000, {0x44, 0x12, 0x82, 0x12, 0x64, 0x12, 0x89},
       {"\tNOT\t8^V_12", "\tSWAP\t8^V_12", "\tTEST\t8^V_12", "\t.8\t16'89"}},
      // Both address bytes of the call lie past the end and read as 0.
      {"0", false, 0xFFFE, {0x20}, {"\tCALL\t16^A_0"}},
  };
  for (const LineCase& c : cases) CheckLines(c, false);
}

TEST(Decoder, LinesOfTheFamiliesDerivedFromOpcodeBits) {
  // Within the accumulator rows the top three bits select the operation and the low five the
  // addressing mode, so 21 and 35 are both AND, and 45 and 59 both XOR. The bit rows split the
  // opcode differently per variant: D7 has bit 7 set and 101 below it, which makes it SET of bit 5
  // for C, while M takes the top three bits 110 as bit 6 and the next bit as the clear condition,
  // giving TESTJUMP,BC.
  const LineCase cases[] = {
      // Accumulator operations in each addressing mode.
      {"0", false, 0x1000,
       {0x21, 0x12, 0x45, 0x12, 0x69, 0x12, 0xCD, 0x34, 0x12, 0xF1, 0x12, 0x35, 0x12, 0x59, 0x34, 0x12, 0x7D,
        0x34, 0x12, 0xA5, 0x12},
       {"\tAND\t{{X}!+8^V_12},A", "\tXOR\t8^V_12,A", "\tADDC\t#I_12,A", "\tCOMP\t16^V_1234,A",
        "\tSUBB\t{Y}+{V_12},A", "\tAND\t{X}!+8^O_12,A", "\tXOR\t{Y}+16^O_1234,A", "\tADDC\t{X}+16^O_1234,A",
        "\tMOVE\t8^V_12,A"}},
      // Read-modify-write operations.
      {"0", false, 0x1000,
       {0x06, 0x12, 0x2E, 0x34, 0x12, 0x56, 0x12, 0x7E, 0x34, 0x12, 0xC6, 0x12, 0xFE, 0x34, 0x12, 0x2A, 0x6A},
       {"\tSL\t8^V_12", "\tRLC\t16^V_1234", "\tSR\t{X}!+8^O_12", "\tRRC\t{X}+16^O_1234", "\tDEC\t8^V_12",
        "\tINC\t{X}+16^O_1234", "\tRLC\tA", "\tRRC\tA"}},
      // Stores.
      {"0", false, 0x1000,
       {0x85, 0x12, 0x84, 0x12, 0x86, 0x12, 0x8C, 0x34, 0x12, 0x8E, 0x34, 0x12, 0x91, 0x12, 0x95, 0x12, 0x99,
        0x34, 0x12, 0x9D, 0x34, 0x12},
       {"\tMOVE\tA,8^V_12", "\tMOVE\tY,8^V_12", "\tMOVE\tX,8^V_12", "\tMOVE\tY,16^V_1234", "\tMOVE\tX,16^V_1234",
        "\tMOVE\tA,{Y}+{V_12}", "\tMOVE\tA,{X}!+8^O_12", "\tMOVE\tA,{Y}+16^O_1234", "\tMOVE\tA,{X}+16^O_1234"}},
      // Loads and compares of the index registers.
      {"0", false, 0x1000,
       {0xA0, 0x12, 0xA2, 0x12, 0xA4, 0x12, 0xA6, 0x12, 0xAC, 0x34, 0x12, 0xAE, 0x34, 0x12, 0xB4, 0x12, 0xBC,
        0x34, 0x12, 0xE0, 0x12, 0xC4, 0x12, 0xE4, 0x12, 0xCC, 0x34, 0x12, 0x24, 0x12},
       {"\tMOVE\t#I_12,Y", "\tMOVE\t#I_12,X", "\tMOVE\t8^V_12,Y", "\tMOVE\t8^V_12,X", "\tMOVE\t16^V_1234,Y",
        "\tMOVE\t16^V_1234,X", "\tMOVE\t{X}!+8^O_12,Y", "\tMOVE\t{X}+16^O_1234,Y", "\tCOMP\t#I_12,X",
        "\tCOMP\t8^V_12,Y", "\tCOMP\t8^V_12,X", "\tCOMP\t16^V_1234,Y", "\tTEST\t8^V_12,A"}},
      // One-byte register operations.
      {"0", false, 0x1000,
       {0x8A, 0xA8, 0xAA, 0x88, 0xE8, 0x28, 0x48, 0x4A, 0x18, 0x38, 0x58, 0x78, 0xB8, 0xD8, 0xF8, 0x40},
       {"\tMOVE\tX,A", "\tMOVE\tA,Y", "\tMOVE\tA,X", "\tDEC\tY", "\tINC\tX", "\tPOP\tF", "\tPUSH\tA", "\tSR\tA",
        "\tCLRC", "\tSETC", "\tION", "\tIOFF", "\tCLRV", "\tCLRD", "\tSETD", "\tRETI"}},
      // The eight conditions, each branch two bytes further on.
      {"0", false, 0x1000,
       {0x10, 0x00, 0x30, 0x00, 0x50, 0x00, 0x70, 0x00, 0x90, 0x00, 0xB0, 0x00, 0xD0, 0x00, 0xF0, 0x00},
       {"\tJUMP,PL\tR8^A_1002", "\tJUMP,MI\tR8^A_1004", "\tJUMP,VC\tR8^A_1006", "\tJUMP,VS\tR8^A_1008",
        "\tJUMP,CC\tR8^A_100A", "\tJUMP,CS\tR8^A_100C", "\tJUMP,NE\tR8^A_100E", "\tJUMP,EQ\tR8^A_1010"}},
      // The 65C02 additions in their other forms.
      {"CS", false, 0x1000,
       {0x12, 0x12, 0xD2, 0x12, 0xF2, 0x12, 0x74, 0x12, 0x9C, 0x34, 0x12, 0x14, 0x12, 0x0C, 0x34, 0x12, 0x7A,
        0xDA},
       {"\tOR\t{8^V_12},A", "\tCOMP\t{8^V_12},A", "\tSUBB\t{8^V_12},A", "\tCLR\t{X}!+8^O_12", "\tCLR\t16^V_1234",
        "\tBIC\tA,8^V_12", "\tBIS\tA,16^V_1234", "\tPOP\tY", "\tPUSH\tX"}},
      // Bit numbers and bit conditions of the 65C02.
      {"C", false, 0x2000, {0x8F, 0x12, 0x00, 0xFF, 0x12, 0x00, 0x7F, 0x12, 0x00, 0xD7, 0x12, 0x57, 0x12},
       {"\tTESTJUMP,BS\t8^V_12:#B_0,R8^A_2003", "\tTESTJUMP,BS\t8^V_12:#B_7,R8^A_2006",
        "\tTESTJUMP,BC\t8^V_12:#B_7,R8^A_2009", "\tSET\t8^V_12:#B_5", "\tCLR\t8^V_12:#B_5"}},
      // Bit numbers and bit conditions of the MELPS740.
      {"M", false, 0x3000, {0xF3, 0x00, 0xE3, 0x00, 0xFB, 0xAF, 0x12, 0xD7, 0x12, 0xFE},
       {"\tTESTJUMP,BC\tA:#B_7,R8^A_3002", "\tTESTJUMP,BS\tA:#B_7,R8^A_3004", "\tCLR\tA:#B_7", "\tSET\t8^V_12:#B_5",
        "\tTESTJUMP,BC\t8^V_12:#B_6,R8^A_3008"}},
  };
  // False selects two-pass mode, in which operands appear as symbol names.
  for (const LineCase& c : cases) CheckLines(c, false);
}

TEST(Decoder, LinesOfOnePassNamesShowPlainNumbers) {
  // Operands keep their prefixes, such as 8^ or R8^, but show hexadecimal numbers without leading
  // zeros: 0x0200 becomes 16'200 and 0 becomes 16'0. In the last row the branch ends at 0xFFFF, so
  // its base wraps to 0 and the target is 2.
  const LineCase cases[] = {
      {"0", false, 0x1000, {0xA9, 0x12}, {"\tMOVE\t#16'12,A"}},
      {"0", false, 0x1000, {0x8D, 0x34, 0x12}, {"\tMOVE\tA,16^16'1234"}},
      {"0", false, 0x1000, {0x4C, 0x00, 0xC0}, {"\tJUMP\t16^16'C000"}},
      {"0", false, 0x1000, {0xD0, 0xFE}, {"\tJUMP,NE\tR8^16'1000"}},
      {"0", false, 0x1000, {0xB1, 0x12}, {"\tMOVE\t{Y}+{16'12},A"}},
      {"0", false, 0x1000, {0xBE, 0x00, 0x02}, {"\tMOVE\t{Y}+16^16'200,X"}},
      {"0", false, 0x1000, {0xA9, 0x00}, {"\tMOVE\t#16'0,A"}},
      {"C", false, 0x2000, {0x0F, 0x12, 0x05}, {"\tTESTJUMP,BC\t8^16'12:#16'0,R8^16'2008"}},
      {"M", false, 0x1000, {0x22, 0x34}, {"\tCALL\tSP^16'FF34"}},
      {"M", true, 0x1000, {0xE2, 0x34}, {"\tDIV\tA,{X}!+8^16'34.16,A,{S-}"}},
      // The branch base wraps with the address.
      {"0", false, 0xFFFE, {0xD0, 0x02}, {"\tJUMP,NE\tR8^16'2"}},
  };
  for (const LineCase& c : cases) CheckLines(c, true);
}

// The call needs two operand bytes that do not exist. The text treats them as 0, but the line may
// count and store only the opcode, and Pc moves on by one, to 0xFFFF and not by the full length of
// three.
TEST(Decoder, LineShowsOnlyTheBytesReallyRead) {
  TestRun run;
  Prepare(run, {'0', false}, false, 0xFFFE, {0x20});
  EXPECT_EQ(DecodeOne(run), "\tCALL\t16^A_0");
  EXPECT_EQ(run.ctx.LineByteCount, 1);
  EXPECT_EQ(run.ctx.LineBytes[0], 0x20);
  EXPECT_EQ(run.ctx.Pc, 0xFFFFu);
}

// ---------------------------------------------------------------------------------------------
// Decoder: symbols

struct Sym {
  int cls;
  // Wider than 16 bits because a flow end can lie at 0x10000.
  uint32_t value;
  // Not the length of the operand in the instruction: the store 8D has a two-byte address but
  // width 8, while the jump through memory 6C expects 16. Bit numbers have width 3.
  uint8_t width;
  // Set for symbols of the address class; immediates, offsets and bit numbers expect 0.
  uint8_t kind;
};

struct SymbolCase {
  VariantSel variant;
  uint16_t address;
  std::vector<uint8_t> bytes;
  std::vector<Sym> symbols;  // in the order of definition
};

// Checks a single decoded instruction per row. The order matters because handles follow it:
// operands come in the order of their bytes, a jump target after them, and the flow end behind the
// instruction comes last. JUMP 16^A_C000 at 0x1000 therefore defines 0xC000 and then 0x1003. Calls
// and conditional branches define a target but no flow end, since execution can go on behind them,
// and data bytes define nothing.
TEST(Decoder, DefinesOperandSymbolsInByteOrderAndFlowEndsLast) {
  const SymbolCase cases[] = {
      {{'0', false}, 0x1000, {0xA9, 0x12}, {{ClassImmediate, 0x12, 8, 0}}},
      {{'0', false}, 0x1000, {0x8D, 0x34, 0x12}, {{ClassAddress, 0x1234, 8, KindData}}},
      {{'0', false},
       0x1000,
       {0x4C, 0x00, 0xC0},
       {{ClassAddress, 0xC000, 16, KindJump}, {ClassAddress, 0x1003, 16, KindEnd}}},
      {{'0', false}, 0x1000, {0x20, 0x00, 0xC0}, {{ClassAddress, 0xC000, 16, KindJump}}},
      {{'0', false}, 0x1000, {0xD0, 0xFE}, {{ClassAddress, 0x1000, 16, KindJump}}},
      {{'0', false},
       0x1000,
       {0x6C, 0x00, 0x03},
       {{ClassAddress, 0x0300, 16, KindData}, {ClassAddress, 0x1003, 16, KindEnd}}},
      {{'0', false}, 0x0000, {0x60}, {{ClassAddress, 0x0001, 16, KindEnd}}},
      {{'0', false}, 0x1000, {0x40}, {{ClassAddress, 0x1001, 16, KindEnd}}},
      {{'0', false}, 0x1000, {0x00}, {}},
      {{'0', false}, 0x1000, {0x96, 0x12}, {{ClassOffset, 0x12, 8, 0}}},
      {{'0', false}, 0x1000, {0xBE, 0x00, 0x02}, {{ClassOffset, 0x0200, 16, 0}}},
      {{'0', false}, 0x1000, {0x89, 0x12}, {}},
      // Zero-page operand, then its bit number, then the branch target.
      {{'C', false},
       0x2000,
       {0x0F, 0x12, 0x05},
       {{ClassAddress, 0x12, 8, KindData}, {ClassBit, 0, 3, 0}, {ClassAddress, 0x2008, 16, KindJump}}},
      {{'C', false}, 0x1000, {0xF7, 0x12}, {{ClassAddress, 0x12, 8, KindData}, {ClassBit, 7, 3, 0}}},
      {{'C', false},
       0x1000,
       {0x80, 0x05},
       {{ClassAddress, 0x1007, 16, KindJump}, {ClassAddress, 0x1002, 16, KindEnd}}},
      {{'C', false},
       0x1000,
       {0x7C, 0x00, 0x03},
       {{ClassAddress, 0x0300, 16, KindData}, {ClassAddress, 0x1003, 16, KindEnd}}},
      {{'M', false}, 0x1000, {0x22, 0x34}, {{ClassAddress, 0xFF34, 16, KindJump}}},
      {{'M', false}, 0x1000, {0x3C, 0x55, 0x12}, {{ClassImmediate, 0x55, 8, 0}, {ClassAddress, 0x12, 8, KindData}}},
      {{'M', false}, 0x3000, {0x23, 0x05}, {{ClassBit, 1, 3, 0}, {ClassAddress, 0x3007, 16, KindJump}}},
      {{'M', false},
       0x3000,
       {0x07, 0x12, 0x05},
       {{ClassAddress, 0x12, 8, KindData}, {ClassBit, 0, 3, 0}, {ClassAddress, 0x3008, 16, KindJump}}},
      {{'M', false},
       0x1000,
       {0xB2, 0x12},
       {{ClassAddress, 0x12, 8, KindData}, {ClassAddress, 0x1002, 16, KindEnd}}},
      {{'M', true}, 0x1000, {0x62, 0x34}, {{ClassAddress, 0x34, 8, KindData}}},
      {{'M', false}, 0x1000, {0x62, 0x34}, {}},
      // In two-pass mode an instruction that ends at the top of memory ends its flow at 16'10000.
      {{'0', false}, 0xFFFF, {0x60}, {{ClassAddress, 0x10000, 16, KindEnd}}},
      {{'0', false},
       0xFFFD,
       {0x4C, 0x00, 0x20},
       {{ClassAddress, 0x2000, 16, KindJump}, {ClassAddress, 0x10000, 16, KindEnd}}},
  };
  for (const SymbolCase& c : cases) {
    std::ostringstream trace;
    trace << "variant " << VariantLabel(c.variant) << " at " << std::hex << c.address << ":";
    for (uint8_t b : c.bytes) trace << ' ' << Hex2(b);
    SCOPED_TRACE(trace.str());
    TestRun run;
    Prepare(run, c.variant, false, c.address, c.bytes);
    DecodeOne(run);
    // The pointers refer to nodes held by run, which lives until the end of this loop step.
    const std::vector<const SymbolNode*> nodes = DefinedSymbols(run.ctx);
    // Must stop the test on a difference, because the loop below uses the same index for both
    // lists.
    ASSERT_EQ(nodes.size(), c.symbols.size());
    // The counter is kept apart from the lists, so it is checked against them.
    EXPECT_EQ(run.ctx.SymbolCount, static_cast<int64_t>(c.symbols.size()));
    for (size_t i = 0; i < nodes.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "symbol " << i);
      EXPECT_EQ(ListOf(run.ctx, nodes[i]), c.symbols[i].cls);
      EXPECT_EQ(nodes[i]->Value, c.symbols[i].value);
      EXPECT_EQ(nodes[i]->Width, c.symbols[i].width);
      EXPECT_EQ(nodes[i]->Kind, c.symbols[i].kind);
      // RefLine is the address of the instruction that made the symbol, even for a target or flow
      // end that lies elsewhere.
      EXPECT_EQ(nodes[i]->RefLine, c.address);
    }
  }
}

TEST(Decoder, SpecialPageCallTargetsThePageAtTheTopOfMemory) {
  TestRun run;
  // The operand byte 0x80 would be negative as a displacement. Here it must be added unsigned to
  // 0xFF00, giving 0xFF80.
  Prepare(run, {'M', false}, false, 0x1000, {0x22, 0x80});
  EXPECT_EQ(DecodeOne(run), "\tCALL\tSP^A_FF80");
  // Asks the plain decode function as well, so that a wrong target can be told apart from a wrong
  // operand text.
  EXPECT_EQ(Decode(Variant::Melps740, 0x1000, {0x22, 0x80, 0}).Target, 0xFF80);
  EXPECT_EQ(run.ctx.Pc, 0x1002u);
}

// Key M appears twice because the MUL and DIV answer changes what the opcodes 62 and E2 mean.
const VariantSel AllVariants[] = {{'0', false}, {'C', false}, {'S', false}, {'M', false}, {'M', true}};

// Tries all 256 opcodes for every variant, so an opcode that wrongly ends a flow path is found as
// well as one that fails to. The returns 40 and 60 and the jumps 4C and 6C end it everywhere; the
// others depend on the variant.
TEST(Decoder, OnlyUnconditionalJumpsAndReturnsEndAFlowPath) {
  // Opcode -> length of the instruction, for those that end a flow path.
  const std::map<int, uint32_t> base = {{0x40, 1}, {0x60, 1}, {0x4C, 3}, {0x6C, 3}};
  std::map<int, uint32_t> ext = base;
  ext[0x7C] = 3;
  ext[0x80] = 2;
  // Starts again from base and not from ext, because 7C is a data byte for this variant.
  std::map<int, uint32_t> melps = base;
  melps[0x80] = 2;
  melps[0xB2] = 2;
  for (const VariantSel v : AllVariants) {
    SCOPED_TRACE("variant " + VariantLabel(v));
    // The keys C and S share the extended table, as their differences lie in the bit instructions,
    // none of which ends a flow path.
    const std::map<int, uint32_t>& ends = v.key == '0' ? base : v.key == 'M' ? melps : ext;
    for (int op = 0; op < 256; ++op) {
      TestRun run;
      // Three bytes are enough for the longest instruction, so no opcode is cut off by the end of
      // the image.
      Prepare(run, v, false, 0x1000, {static_cast<uint8_t>(op), 0x05, 0x03});
      DecodeOne(run);
      // Collects every end symbol instead of the first, so a second one would also fail the
      // comparison.
      std::vector<uint32_t> found;
      for (const SymbolNode* n : DefinedSymbols(run.ctx)) {
        if (n->Kind == KindEnd) found.push_back(n->Value);
      }
      auto it = ends.find(op);
      if (it == ends.end()) {
        EXPECT_TRUE(found.empty()) << "opcode " << Hex2(op) << " ends a flow path";
      } else {
        // The flow ends at the first address behind the instruction: 4C has length 3 and gives
        // 0x1003.
        EXPECT_EQ(found, std::vector<uint32_t>{0x1000 + it->second}) << "opcode " << Hex2(op);
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Decoder: which opcodes each variant knows

TEST(Decoder, DataBytesPerVariant) {
  // Shared by C and S. S adds the x7 and xF families, the bit instructions it lacks: 46 data bytes
  // become 78, which leaves 178 instructions instead of 210.
  const std::string variantC =
      "02 03 0B 13 1B 22 23 2B 33 3B 42 43 44 4B 53 54 5B 5C 62 63 6B 73 7B 82 83 8B 93 9B A3 AB B3 BB "
      "C2 C3 CB D3 D4 DB DC E2 E3 EB F3 F4 FB FC";
  // Used with and without MUL and DIV. Without them only 62 joins the data bytes, since E2 is then
  // still an instruction, CLOSE_SW.
  const std::string variantM =
      "04 0C 14 1C 34 52 54 5A 5C 72 74 7A 7C 89 92 9C 9E D2 D4 DA DC F2 F4 FA FC";
  struct Row {
    VariantSel v;
    std::set<int> dataBytes;
    // Follows from the list, as 256 minus its size, and is stated again so that an opcode lost or
    // added by mistake while editing the list shows up.
    size_t instructions;
  };
  const Row rows[] = {
      {{'0', false},
       Opcodes("02 03 04 07 0B 0C 0F 12 13 14 17 1A 1B 1C 1F 22 23 27 2B 2F 32 33 34 37 3A 3B 3C 3F 42 43 44 47 "
               "4B 4F 52 53 54 57 5A 5B 5C 5F 62 63 64 67 6B 6F 72 73 74 77 7A 7B 7C 7F 80 82 83 87 89 8B 8F 92 "
               "93 97 9B 9C 9E 9F A3 A7 AB AF B2 B3 B7 BB BF C2 C3 C7 CB CF D2 D3 D4 D7 DA DB DC DF E2 E3 E7 EB "
               "EF F2 F3 F4 F7 FA FB FC FF"),
       151},
      {{'C', false}, Opcodes(variantC), 210},
      {{'S', false}, Opcodes(variantC + " x7 xF"), 178},
      {{'M', false}, Opcodes(variantM + " 62"), 230},
      {{'M', true}, Opcodes(variantM), 231},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("variant " + VariantLabel(row.v));
    std::set<int> dataBytes;
    for (int op = 0; op < 256; ++op) {
      TestRun run;
      Prepare(run, row.v, false, 0x1000, {static_cast<uint8_t>(op), 0x12, 0x34});
      const std::string line = DecodeOne(run);
      // The operation text ".8" is what tells a data byte from an instruction.
      if (run.ctx.Mnemonic == ".8") {
        dataBytes.insert(op);
        EXPECT_EQ(line, "\t.8\t16'" + Hex2(op));
        // The two bytes after the opcode must stay unread, so that they are decoded as lines of
        // their own.
        EXPECT_EQ(run.ctx.LineByteCount, 1) << "opcode " << Hex2(op);
        EXPECT_TRUE(DefinedSymbols(run.ctx).empty()) << "opcode " << Hex2(op);
      }
    }
    EXPECT_EQ(dataBytes, row.dataBytes);
    EXPECT_EQ(256 - dataBytes.size(), row.instructions);
  }
}

// Covers the operation name alone; operands and conditions are left to the line tests. An opcode
// missing from the table is expected to be a data byte, so the table also fixes which opcodes a
// variant does not know.
TEST(Decoder, OperationNameOfEveryOpcodePerVariant) {
  // Name, the variants it holds for ("*" all; "M" with and without MUL and DIV, "M+" with, "M-" without),
  // and the opcodes.
  struct Use {
    const char* name;
    const char* variants;
    const char* opcodes;
  };
  // An opcode may appear in several rows if their variants do not overlap. 12 is OR for C and S,
  // CLRT for M and absent for the 6502, where it must come out as ".8".
  const Use uses[] = {
      {"TRAP", "*", "00"},
      {"OR", "*", "01 05 09 0D 11 15 19 1D"},
      {"OR", "CS", "12"},
      {"CALL", "*", "20"},
      {"CALL", "M", "02 22"},
      {"TESTJUMP", "M", "x3 x7"},
      {"TESTJUMP", "C", "xF"},
      {"BIS", "CS", "04 0C"},
      {"SL", "*", "06 0A 0E 16 1E"},
      {"CLR", "C", "07 17 27 37 47 57 67 77"},
      {"CLR", "M", "1B 3B 5B 7B 9B BB DB FB 1F 3F 5F 7F 9F BF DF FF"},
      {"CLR", "CS", "64 74 9C 9E"},
      {"PUSH", "*", "08 48"},
      {"PUSH", "CS", "5A DA"},
      {"JUMP", "*", "10 30 50 70 90 B0 D0 F0 4C 6C"},
      {"JUMP", "CS", "7C 80"},
      {"JUMP", "M", "80 B2"},
      {"CLRT", "M", "12"},
      {"BIC", "CS", "14 1C"},
      {"CLRC", "*", "18"},
      {"AND", "*", "21 25 29 2D 31 35 39 3D"},
      {"AND", "CS", "32"},
      {"RLC", "*", "26 2A 2E 36 3E"},
      {"POP", "*", "28 68"},
      {"POP", "CS", "7A FA"},
      {"SETT", "M", "32"},
      {"SETC", "*", "38"},
      {"RETI", "*", "40"},
      {"XOR", "*", "41 45 49 4D 51 55 59 5D"},
      {"XOR", "CS", "52"},
      {"STOP", "M", "42"},
      {"NOT", "M", "44"},
      {"SR", "*", "46 4A 4E 56 5E"},
      {"ION", "*", "58"},
      {"RET", "*", "60"},
      {"ADDC", "*", "61 65 69 6D 71 75 79 7D"},
      {"ADDC", "CS", "72"},
      {"MUL", "M+", "62"},
      {"RRC", "*", "66 6A 6E 76 7E"},
      {"IOFF", "*", "78"},
      {"SWAP", "M", "82"},
      {"SET", "C", "87 97 A7 B7 C7 D7 E7 F7"},
      {"SET", "M", "0B 2B 4B 6B 8B AB CB EB 0F 2F 4F 6F 8F AF CF EF"},
      {"TEST", "*", "24 2C"},
      {"TEST", "CS", "34 3C 89"},
      {"TEST", "M", "64"},
      {"MOVE", "*",
       "81 84 85 86 8A 8C 8D 8E 91 94 95 96 98 99 9A 9D A0 A1 A2 A4 A5 A6 A8 A9 AA AC AD AE B1 B4 B5 B6 B9 "
       "BA BC BD BE"},
      {"MOVE", "CS", "92 B2"},
      {"MOVE", "M", "3C"},
      {"CLRV", "*", "B8"},
      {"COMP", "*", "C0 C1 C4 C5 C9 CC CD D1 D5 D9 DD E0 E4 EC"},
      {"COMP", "CS", "D2"},
      {"WAIT", "M", "C2"},
      {"DEC", "*", "88 C6 CA CE D6 DE"},
      {"DEC", "CS", "3A"},
      {"DEC", "M", "1A"},
      {"CLRD", "*", "D8"},
      {"SUBB", "*", "E1 E5 E9 ED F1 F5 F9 FD"},
      {"SUBB", "CS", "F2"},
      {"DIV", "M+", "E2"},
      {"CLOSE_SW", "M-", "E2"},
      {"INC", "*", "C8 E6 E8 EE F6 FE"},
      {"INC", "CS", "1A"},
      {"INC", "M", "3A"},
      {"NOP", "*", "EA"},
      {"SETD", "*", "F8"},
  };
  // The exact forms "*", "M+" and "M-" are tested before the search for the letter M, which would
  // also match "M+" and "M-" and so ignore the MUL and DIV answer. The other keys can use the
  // plain search, because neither form contains their character.
  auto holds = [](const std::string& variants, VariantSel v) {
    if (variants == "*") return true;
    if (v.key != 'M') return variants.find(v.key) != std::string::npos;
    if (variants == "M+") return v.mulDiv;
    if (variants == "M-") return !v.mulDiv;
    return variants.find('M') != std::string::npos;
  };
  for (const VariantSel v : AllVariants) {
    SCOPED_TRACE("variant " + VariantLabel(v));
    std::map<int, std::string> expected;
    for (const Use& use : uses) {
      if (!holds(use.variants, v)) continue;
      for (int op : Opcodes(use.opcodes)) {
        // Two rows that claim one opcode for the same variant would otherwise pass unnoticed, with
        // the later name replacing the earlier one.
        EXPECT_EQ(expected.count(op), 0u) << "opcode " << Hex2(op) << " named twice";
        expected[op] = use.name;
      }
    }
    for (int op = 0; op < 256; ++op) {
      TestRun run;
      Prepare(run, v, false, 0x1000, {static_cast<uint8_t>(op), 0x12, 0x34});
      DecodeOne(run);
      auto it = expected.find(op);
      // The mnemonic held the text "stale" before decoding, so a path that forgets to set it fails
      // here.
      EXPECT_EQ(run.ctx.Mnemonic, it == expected.end() ? std::string(".8") : it->second) << "opcode " << Hex2(op);
    }
  }
}

}  // namespace
