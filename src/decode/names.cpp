// Operation, register and condition names by their numeric codes.
#include <array>
#include <string_view>

#include "decode/decode.h"

// Turns numeric operation, register and condition codes into text and puts that text into the
// Context. The two switches hold the names; at start-up a table stores what they return for codes
// 0 to 255 and 0 to 31, and the builders below index it. A code outside those ranges goes through
// the switch instead and comes out as O_? or R_?. The builders for Source and Dest pass the name
// through ctx.RegName.
const char* OperationName(int code) {
  switch (code) {
    case 0x00: return "TRAP";
    case 0x01: return "OR";
    case 0x02: return "CALL";
    case 0x03: return "TESTJUMP";
    case 0x04: return "BIS";
    case 0x06: return "SL";
    case 0x07: return "CLR";
    case 0x08: return "PUSH";
    case 0x10: return "JUMP";
    case 0x12: return "CLRT";
    case 0x14: return "BIC";
    case 0x18: return "CLRC";
    case 0x21: return "AND";
    case 0x26: return "RLC";
    case 0x28: return "POP";
    case 0x32: return "SETT";
    case 0x38: return "SETC";
    case 0x40: return "RETI";
    case 0x41: return "XOR";
    case 0x42: return "STOP";
    case 0x44: return "NOT";
    case 0x46: return "SR";
    case 0x58: return "ION";
    case 0x60: return "RET";
    case 0x61: return "ADDC";
    case 0x62: return "MUL";
    case 0x66: return "RRC";
    case 0x78: return "IOFF";
    case 0x82: return "SWAP";
    case 0x87: return "SET";
    case 0x89: return "TEST";
    case 0xA1: return "MOVE";
    case 0xB8: return "CLRV";
    case 0xC1: return "COMP";
    case 0xC2: return "WAIT";
    case 0xC6: return "DEC";
    case 0xD8: return "CLRD";
    case 0xE1: return "SUBB";
    case 0xE2: return "DIV";
    case 0xE3: return "CLOSE_SW";
    case 0xE6: return "INC";
    case 0xEA: return "NOP";
    case 0xF8: return "SETD";
    default: return "O_?";
  }
}

// Registers and conditions share one numbering: 0 and 1 are the bit conditions, 3 to 8 without 5
// the registers, and the odd codes 17 to 31 the flag conditions.
const char* RegisterText(int code) {
  switch (code) {
    case 0: return "BS";
    case 1: return "BC";
    case 3: return "F";
    case 4: return "Y";
    case 6: return "X";
    case 7: return "A";
    case 8: return "S";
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

namespace {
// The names with their lengths, looked up once per code.
struct NameTable {
  // The views point at string literals, so they stay valid for the whole run.
  std::array<std::string_view, 256> Operations;
  // The highest named code is 31, so 32 entries hold all the names.
  std::array<std::string_view, 32> Registers;
  NameTable() {
    for (int code = 0; code < 256; ++code) Operations[code] = OperationName(code);
    for (int code = 0; code < 32; ++code) Registers[code] = RegisterText(code);
  }
};
// The constructor runs during static initialization, so static initializers in other files must
// not rely on the builders.
const NameTable Names;
}  // namespace

// The range check keeps a code such as -1 from indexing outside the table.
void BuildMnemonic(Context& ctx, int code) {
  SetText(ctx.Mnemonic, (code >= 0 && code < 256) ? Names.Operations[code] : std::string_view(OperationName(code)));
}

void RegisterName(Context& ctx, int code) {
  SetText(ctx.RegName, (code >= 0 && code < 32) ? Names.Registers[code] : std::string_view(RegisterText(code)));
}

// The call changes ctx.RegName too, not only Source.
void BuildSourceReg(Context& ctx, int code) {
  RegisterName(ctx, code);
  SetText(ctx.Source, ctx.RegName);
}

void BuildDestReg(Context& ctx, int code) {
  RegisterName(ctx, code);
  SetText(ctx.Dest, ctx.RegName);
}
