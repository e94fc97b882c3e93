// The names of the notation: operations, registers and conditions, by their codes. Plain
// lookups of exact codes, usable in constant tables.
#pragma once

#include <string_view>

#include "decode/instruction.h"

// Maps operation, register and condition codes to their text in functions that can run at compile
// time, which lets ShapeOfForm put the names into constant line shapes. A code without a case
// gives O_? or R_?, so a lookup has a printable result for any int. The returned views refer to
// string literals and need no owner.
constexpr std::string_view OperationName(int code) {
  switch (code) {
    case Op::Trap: return "TRAP";
    case Op::Or: return "OR";
    case Op::Call: return "CALL";
    case Op::TestJump: return "TESTJUMP";
    case Op::Bis: return "BIS";
    case Op::Sl: return "SL";
    case Op::Clr: return "CLR";
    case Op::Push: return "PUSH";
    case Op::Jump: return "JUMP";
    case Op::Clrt: return "CLRT";
    case Op::Bic: return "BIC";
    case Op::Clrc: return "CLRC";
    case Op::And: return "AND";
    case Op::Rlc: return "RLC";
    case Op::Pop: return "POP";
    case Op::Sett: return "SETT";
    case Op::Setc: return "SETC";
    case Op::Reti: return "RETI";
    case Op::Xor: return "XOR";
    case Op::Stop: return "STOP";
    case Op::Not: return "NOT";
    case Op::Sr: return "SR";
    case Op::Ion: return "ION";
    case Op::Ret: return "RET";
    case Op::Addc: return "ADDC";
    case Op::Mul: return "MUL";
    case Op::Rrc: return "RRC";
    case Op::Ioff: return "IOFF";
    case Op::Swap: return "SWAP";
    case Op::Set: return "SET";
    case Op::Test: return "TEST";
    case Op::Move: return "MOVE";
    case Op::Clrv: return "CLRV";
    case Op::Comp: return "COMP";
    case Op::Wait: return "WAIT";
    case Op::Dec: return "DEC";
    case Op::Clrd: return "CLRD";
    case Op::Subb: return "SUBB";
    case Op::Div: return "DIV";
    case Op::CloseSw: return "CLOSE_SW";
    case Op::Inc: return "INC";
    case Op::Nop: return "NOP";
    case Op::Setd: return "SETD";
    default: return "O_?";
  }
}

// One function serves both a register field's Arg and a form's Condition, so the two kinds of code
// must not overlap. A test-and-jump passes 0 or 1 as its condition.
constexpr std::string_view RegisterText(int code) {
  switch (code) {
    case Reg::BitSet: return "BS";
    case Reg::BitClear: return "BC";
    case Reg::F: return "F";
    case Reg::Y: return "Y";
    case Reg::X: return "X";
    case Reg::A: return "A";
    case Reg::S: return "S";
    // From here on the codes are odd because RuleOf adds a base to the branch opcode's high
    // nibble, and that nibble is odd in the 6502's conditional branches (0x10, 0x30 up to 0xF0).
    case 17: return "PL";
    case 19: return "MI";
    case 21: return "VC";
    case 23: return "VS";
    case 25: return "CC";
    case 27: return "CS";
    case 29: return "NE";
    case 31: return "EQ";
    default: return "R_?";
  }
}
