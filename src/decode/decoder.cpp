// The instruction decoder: the class of the opcode picks the rule; the opcode's bit fields
// give the operation, register and addressing mode of each member of the class.
#include "decode/decode.h"
#include "symbols/symbols.h"

namespace {
// Operation codes named by the rules.
constexpr int OpCall = 0x02, OpTestJump = 0x03, OpClr = 0x07, OpJump = 0x10, OpStop = 0x42;
constexpr int OpMul = 0x62, OpSwap = 0x82, OpSet = 0x87, OpTest = 0x89, OpMove = 0xA1;
constexpr int OpComp = 0xC1, OpWait = 0xC2, OpDec = 0xC6, OpDiv = 0xE2, OpCloseSw = 0xE3, OpInc = 0xE6;

// Register codes.
constexpr int RegY = 4, RegX = 6, RegA = 7, RegS = 8;

// Defines the bit-number symbol n and appends its name to the field.
void AppendBit(Context& ctx, int n, LineField& field) {
  DefineSymbol(ctx, static_cast<uint32_t>(n), 3, 0, 0, ClassBit);
  field += ctx.SymbolText;
}

void SetCondition(Context& ctx, int code) {
  if (ctx.TextUnused) return;
  RegisterName(ctx, code);
  ctx.Condition = ctx.RegName;
}

// Operation with a memory operand as source and a register as destination.
void MemToReg(Context& ctx, int op, int mode, int reg) {
  SetMnemonic(ctx, op);
  FormatOperand(ctx, mode, ctx.Source);
  SetDestReg(ctx, reg);
}

// Operation with a register as source and a memory operand as destination.
void RegToMem(Context& ctx, int op, int reg, int mode) {
  SetMnemonic(ctx, op);
  SetSourceReg(ctx, reg);
  FormatOperand(ctx, mode, ctx.Dest);
}

void MemOnly(Context& ctx, int op, int mode) {
  SetMnemonic(ctx, op);
  FormatOperand(ctx, mode, ctx.Source);
}

void RegOnly(Context& ctx, int op, int reg) {
  SetMnemonic(ctx, op);
  SetSourceReg(ctx, reg);
}

void RegToReg(Context& ctx, int op, int from, int to) {
  SetMnemonic(ctx, op);
  SetSourceReg(ctx, from);
  SetDestReg(ctx, to);
}

// "8^S:#B": a bit of a zero-page byte.
void ZeroPageBit(Context& ctx, int bit) {
  FormatOperand(ctx, 4, ctx.Source);
  ctx.Source += ":#";
  AppendBit(ctx, bit, ctx.Source);
}

void AccumulatorBit(Context& ctx, int bit) {
  ctx.Source = "A:#";
  AppendBit(ctx, bit, ctx.Source);
}

// Applies the rule of the class; false when no rule applies and the opcode is a data byte.
bool ApplyRule(Context& ctx, int patternIndex) {
  const int op = ctx.Opcode;
  const int H = op >> 4;
  const int L = op & 0x0F;
  const int OpGroup = op & 0xE0;
  const int AluCode = OpGroup + 1;
  const int ShiftCode = OpGroup + 6;

  switch (patternIndex) {
    case 1: SetMnemonic(ctx, op); return true;
    case 2:
      if (op == 0xA2) { MemToReg(ctx, OpMove, 9, RegX); return true; }
      if (!ctx.Melps) return false;
      switch (op) {
        case 0x02: MemOnly(ctx, OpCall, 2); return true;
        case 0x22:
          SetMnemonic(ctx, OpCall);
          ReadByte(ctx);
          ctx.WordValue = static_cast<uint16_t>(0xFF00 + ctx.ByteValue);
          DefineSymbol(ctx, ctx.WordValue, 16, KindJump, 0, ClassAddress);
          ctx.Source = "SP^" + ctx.SymbolText;
          return true;
        case 0x42: SetMnemonic(ctx, OpStop); return true;
        case 0x62:
          if (!ctx.MulDiv) return false;
          SetMnemonic(ctx, OpMul);
          FormatOperand(ctx, 4, ctx.Source);
          ctx.Source = "{X}!+" + ctx.Source;
          ctx.Dest = "A,{S-}A";
          return true;
        case 0x82: MemOnly(ctx, OpSwap, 4); return true;
        case 0xC2: SetMnemonic(ctx, OpWait); return true;
        case 0xE2:
          if (!ctx.MulDiv) { SetMnemonic(ctx, OpCloseSw); return true; }
          SetMnemonic(ctx, OpDiv);
          FormatOperand(ctx, 4, ctx.Source);
          ctx.Source = "A,{X}!+" + ctx.Source + ".16";
          ctx.Dest = "A,{S-}";
          return true;
        default: return false;
      }
    case 3:
      if (!ctx.Melps) return false;
      SetMnemonic(ctx, OpTestJump);
      SetCondition(ctx, H & 1);
      AccumulatorBit(ctx, (H >> 1) & 7);
      FormatOperand(ctx, 0, ctx.Dest);
      return true;
    case 4:
      if (!ctx.ExtOps) return false;
      RegToMem(ctx, op, RegA, 4);
      return true;
    case 5: RegToMem(ctx, OpMove, RegA, 1); return true;
    case 6: MemToReg(ctx, AluCode, 1, RegA); return true;
    case 7: RegToMem(ctx, OpMove, RegA, 4); return true;
    case 8: MemToReg(ctx, AluCode, 4, RegA); return true;
    case 9: RegToMem(ctx, OpMove, L, 4); return true;
    case 10: MemToReg(ctx, OpMove, 4, L); return true;
    case 11: MemOnly(ctx, ShiftCode, 4); return true;
    case 12:
      if (ctx.Melps) {
        SetMnemonic(ctx, OpTestJump);
        SetCondition(ctx, H & 1);
        ZeroPageBit(ctx, (H >> 1) & 7);
        FormatOperand(ctx, 0, ctx.Dest);
        return true;
      }
      if (!ctx.BitOps) return false;
      SetMnemonic(ctx, op & 0x87);
      ZeroPageBit(ctx, H & 7);
      return true;
    case 13: RegOnly(ctx, op & 0x28, (H & 4) + 3); return true;
    case 14:
      if (!ctx.ExtOps) return false;
      MemToReg(ctx, op, 9, RegA);
      return true;
    case 15: MemToReg(ctx, AluCode, 9, RegA); return true;
    case 16: RegOnly(ctx, ShiftCode, RegA); return true;
    case 17:
      if (!ctx.Melps) return false;
      SetMnemonic(ctx, (H & 1) ? OpClr : OpSet);
      AccumulatorBit(ctx, (H >> 1) & 7);
      return true;
    case 18:
      if (!ctx.ExtOps) return false;
      RegToMem(ctx, op & 0x14, RegA, 12);
      return true;
    case 19: RegToMem(ctx, OpMove, RegA, 12); return true;
    case 20: MemToReg(ctx, AluCode, 12, RegA); return true;
    case 21: RegToMem(ctx, OpMove, L & 7, 12); return true;
    case 22: MemToReg(ctx, OpMove, 12, L & 7); return true;
    case 23: MemOnly(ctx, ShiftCode, 12); return true;
    case 24:
      if (ctx.Melps) {
        SetMnemonic(ctx, (H & 1) ? OpClr : OpSet);
        ZeroPageBit(ctx, (H >> 1) & 7);
        return true;
      }
      if (!ctx.BitOps) return false;
      SetMnemonic(ctx, OpTestJump);
      SetCondition(ctx, 1 - (op >> 7));
      ZeroPageBit(ctx, H & 7);
      FormatOperand(ctx, 0, ctx.Dest);
      return true;
    case 25:
      SetMnemonic(ctx, OpJump);
      SetCondition(ctx, H + 16);
      FormatOperand(ctx, 0, ctx.Source);
      return true;
    case 26: RegToMem(ctx, OpMove, RegA, 3); return true;
    case 27: MemToReg(ctx, AluCode, 3, RegA); return true;
    case 28:
      if (!ctx.ExtOps) return false;
      RegToMem(ctx, OpMove, RegA, 2);
      return true;
    case 29:
      if (ctx.Melps) {
        if (op == 0x12 || op == 0x32) { SetMnemonic(ctx, op); return true; }
        if (op == 0xB2) {
          MemOnly(ctx, OpJump, 2);
          DefineFlowEnd(ctx);
          return true;
        }
        return false;
      }
      if (!ctx.ExtOps) return false;
      MemToReg(ctx, AluCode, 2, RegA);
      return true;
    case 30: RegToMem(ctx, OpMove, RegA, 5); return true;
    case 31: MemToReg(ctx, AluCode, 5, RegA); return true;
    case 32: RegToMem(ctx, OpMove, L & 7, L + 1); return true;
    case 33: MemToReg(ctx, OpMove, L + 1, L & 7); return true;
    case 34: MemOnly(ctx, ShiftCode, 5); return true;
    case 35: RegToReg(ctx, OpMove, RegY, RegA); return true;
    case 36: SetMnemonic(ctx, op); return true;
    case 37: RegToMem(ctx, OpMove, RegA, 6); return true;
    case 38: MemToReg(ctx, AluCode, 6, RegA); return true;
    case 39:
      if (ctx.Melps) { RegOnly(ctx, op == 0x1A ? OpDec : OpInc, RegA); return true; }
      if (!ctx.ExtOps) return false;
      RegOnly(ctx, op == 0x1A ? OpInc : OpDec, RegA);
      return true;
    case 40: RegToMem(ctx, OpMove, RegA, 14); return true;
    case 41: MemToReg(ctx, AluCode, 14, RegA); return true;
    case 42:
      if (!ctx.ExtOps) return false;
      MemOnly(ctx, OpClr, L);
      return true;
    case 43: MemToReg(ctx, OpMove, 14, RegY); return true;
    case 44: MemToReg(ctx, OpMove, 6, RegX); return true;
    case 45: MemOnly(ctx, ShiftCode, 14); return true;
    case 46: MemOnly(ctx, OpCall, -12); return true;
    case 47:
      SetMnemonic(ctx, op);
      DefineFlowEnd(ctx);
      return true;
    case 48:
      if (!ctx.ExtOps && !ctx.Melps) return false;
      MemOnly(ctx, OpJump, 0);
      DefineFlowEnd(ctx);
      return true;
    case 49: MemToReg(ctx, OpMove, 9, RegY); return true;
    case 50: MemToReg(ctx, OpComp, 9, H & 7); return true;
    case 51: MemToReg(ctx, OpTest, L, RegA); return true;
    case 52:
      if (ctx.ExtOps) { MemToReg(ctx, OpTest, op == 0x34 ? 5 : 14, RegA); return true; }
      if (ctx.Melps && op == 0x3C) {
        SetMnemonic(ctx, OpMove);
        FormatOperand(ctx, 9, ctx.Source);
        FormatOperand(ctx, 4, ctx.Dest);
        return true;
      }
      return false;
    case 53:
      if (!ctx.Melps) return false;
      MemOnly(ctx, op, 4);
      return true;
    case 54:
      MemOnly(ctx, OpJump, -12);
      DefineFlowEnd(ctx);
      return true;
    case 55:
      if (ctx.ExtOps) { MemOnly(ctx, OpClr, 4); return true; }
      if (ctx.Melps) { MemOnly(ctx, OpTest, 4); return true; }
      return false;
    case 56:
      MemOnly(ctx, OpJump, 11);
      DefineFlowEnd(ctx);
      return true;
    case 57:
      if (!ctx.ExtOps) return false;
      MemOnly(ctx, OpClr, 5);
      return true;
    case 58:
      if (!ctx.ExtOps) return false;
      MemOnly(ctx, OpJump, 10);
      DefineFlowEnd(ctx);
      return true;
    case 59: MemToReg(ctx, OpComp, L, H - 8); return true;
    case 60:
      if (!ctx.ExtOps) return false;
      RegOnly(ctx, op & 0x28, (H >> 2) + 3);
      return true;
    case 61: RegOnly(ctx, OpInc, H & 7); return true;
    case 62: RegOnly(ctx, OpDec, RegY); return true;
    case 63: RegOnly(ctx, OpDec, RegX); return true;
    case 64: RegToReg(ctx, OpMove, RegX, (H & 1) + 7); return true;
    case 65: RegToReg(ctx, OpMove, RegA, L - 4); return true;
    case 66: RegToReg(ctx, OpMove, RegS, RegX); return true;
    case 67: SetMnemonic(ctx, op); return true;
    default: return false;
  }
}
}  // namespace

void DefineFlowEnd(Context& ctx) { DefineSymbol(ctx, ctx.Pc, 16, KindEnd, 0, ClassAddress); }

void DecodeInstruction(Context& ctx) {
  ReadByte(ctx);
  const uint8_t opcode = static_cast<uint8_t>(ctx.ByteValue);
  const int patternIndex = ClassifyOpcode(ctx, opcode);
  ctx.Opcode = opcode;
  if (!ApplyRule(ctx, patternIndex)) EmitDataByte(ctx);
}
