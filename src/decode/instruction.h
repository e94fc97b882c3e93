// The pure decoder: the bytes at an address, for one processor variant, become an
// Instruction value. Nothing is read from a file, entered in a table or written anywhere.
#pragma once

#include <array>
#include <cstdint>

// The processor variants, as the setup dialog offers them.
enum class Variant : uint8_t {
  R6502,           // answer 0
  R65C02,          // answer C
  R65SC02,         // answer S
  Melps740,        // answer M, without MUL and DIV
  Melps740MulDiv,  // answer M, with MUL and DIV
};
constexpr int VariantCount = 5;

// Operation codes: each is the opcode of one representative instruction of the operation.
namespace Op {
constexpr uint8_t Trap = 0x00, Or = 0x01, Call = 0x02, TestJump = 0x03, Bis = 0x04, Sl = 0x06, Clr = 0x07;
constexpr uint8_t Push = 0x08, Jump = 0x10, Clrt = 0x12, Bic = 0x14, Clrc = 0x18, And = 0x21, Rlc = 0x26;
constexpr uint8_t Pop = 0x28, Sett = 0x32, Setc = 0x38, Reti = 0x40, Xor = 0x41, Stop = 0x42, Not = 0x44;
constexpr uint8_t Sr = 0x46, Ion = 0x58, Ret = 0x60, Addc = 0x61, Mul = 0x62, Rrc = 0x66, Ioff = 0x78;
constexpr uint8_t Swap = 0x82, Set = 0x87, Test = 0x89, Move = 0xA1, Clrv = 0xB8, Comp = 0xC1, Wait = 0xC2;
constexpr uint8_t Dec = 0xC6, Clrd = 0xD8, Subb = 0xE1, Div = 0xE2, CloseSw = 0xE3, Inc = 0xE6, Nop = 0xEA;
constexpr uint8_t Setd = 0xF8;
}  // namespace Op

// Register and condition codes.
namespace Reg {
constexpr int8_t BitSet = 0, BitClear = 1, F = 3, Y = 4, X = 6, A = 7, S = 8;
// Branch conditions are 16 plus the high nibble of the branch opcode: PL 17 ... EQ 31.
constexpr int8_t ConditionBase = 16;
}  // namespace Reg

// Addressing modes of one operand with its symbol.
enum class OperandMode : int8_t {
  Relative = 0,                 // R8^S, a branch target
  ZeroPageIndexedIndirect = 1,  // {{X}!+8^S}
  ZeroPageIndirect = 2,         // {8^S}
  ZeroPageIndirectIndexed = 3,  // {Y}+{S}
  ZeroPage = 4,                 // 8^S
  ZeroPageX = 5,                // {X}!+8^S
  AbsoluteY = 6,                // {Y}+16^S
  ZeroPageY = 7,                // {Y}!+8^S
  Immediate = 9,                // #S
  AbsoluteIndexedIndirect = 10,  // {{X}+16^S}
  AbsoluteIndirect = 11,        // {16^S}
  Absolute = 12,                // 16^S, a data address
  AbsoluteCode = -12,           // 16^S, a jump or call target
  AbsoluteX = 14,               // {X}+16^S
};

// The shape of one operand field.
enum class FieldForm : uint8_t {
  None,
  Register,        // a register name; Arg is its code
  Operand,         // one symbol in the text of its mode; Arg is the OperandMode
  ZeroPageBit,     // 8^S:#B, a bit of a zero-page byte
  AccumulatorBit,  // A:#B
  SpecialPage,     // SP^S, a call into the page 16'FF00 to 16'FFFF
  MulSource,       // {X}!+8^S
  DivSource,       // A,{X}!+8^S.16
  MulDest,         // A,{S-}A
  DivDest,         // A,{S-}
};

struct Field {
  FieldForm Form = FieldForm::None;
  int8_t Arg = 0;
  friend constexpr bool operator==(const Field&, const Field&) = default;
};

// What an instruction does to the flow of control.
enum class Flow : uint8_t {
  Continue,      // goes on with the next instruction
  Branch,        // goes to Target or on with the next instruction
  Jump,          // goes to Target only
  Call,          // calls Target, then goes on with the next instruction
  CallIndirect,  // calls through a pointer, then goes on with the next instruction
  JumpIndirect,  // goes through a pointer; the flow ends here
  Return,        // returns; the flow ends here
  DataByte,      // no instruction in this variant: the byte is data
};

// True when execution never falls through to the following byte.
constexpr bool EndsFlow(Flow flow) {
  return flow == Flow::Jump || flow == Flow::JumpIndirect || flow == Flow::Return;
}
// True when the instruction names a code address of its own (Instruction::Target).
constexpr bool HasTarget(Flow flow) { return flow == Flow::Branch || flow == Flow::Jump || flow == Flow::Call; }

// How an opcode decodes in one variant: one entry of the per-variant tables.
struct OpcodeForm {
  uint8_t Operation = 0;
  int8_t Condition = -1;  // condition or bit-test code; -1 for none
  Field Source;
  Field Dest;
  int8_t Bit = -1;  // the bit number of a single-bit instruction; -1 for none
  uint8_t Length = 1;
  Flow FlowKind = Flow::DataByte;
  friend constexpr bool operator==(const OpcodeForm&, const OpcodeForm&) = default;
};

// Kinds and classes of the symbols an operand names.
namespace SymbolKind {
constexpr uint8_t None = 0, Jump = 2, Data = 4, End = 8;
}
namespace SymbolList {
constexpr uint8_t Address = 0, Bit = 1, Offset = 2, Immediate = 3;
}

// A value that an operand names, as the symbol table takes it.
struct SymbolRef {
  uint16_t Value = 0;
  uint8_t Width = 0;
  uint8_t Kind = 0;
  uint8_t Class = 0;
  friend constexpr bool operator==(const SymbolRef&, const SymbolRef&) = default;
};

struct Instruction {
  uint32_t Address = 0;
  uint8_t Opcode = 0;
  uint8_t BytesRead = 1;  // bytes of the instruction that the image holds (missing ones read as 0)
  OpcodeForm Form;
  uint16_t Target = 0;  // for a branch, jump or call
  // The symbols of the operands in the order of their bytes: those of Source, then of Dest.
  std::array<SymbolRef, 3> Refs{};
  uint8_t RefCount = 0;
  uint8_t SourceRefs = 0;  // how many of Refs belong to Source

  bool IsData() const { return Form.FlowKind == Flow::DataByte; }
  Flow FlowKind() const { return Form.FlowKind; }
};

// The form of an opcode in a variant, from tables made once from the opcode classes.
const OpcodeForm& FormOf(Variant variant, uint8_t opcode);

// Decodes the instruction at address from its bytes: bytes[0] is the opcode, and only the first
// `available` bytes are real (1 to 3); the others are taken as 0, as at the end of an image.
// A branch target counts from the bytes really read, as the byte reader does.
Instruction Decode(Variant variant, uint32_t address, const std::array<uint8_t, 3>& bytes, int available = 3);

