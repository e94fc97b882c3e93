// Instruction decoding: byte reader, pattern table, names, operand formats, decoder.
#pragma once

#include <cstdint>
#include <string>

#include "context/context.h"

// Byte reader.
bool RefillInput(Context& ctx);  // false at the end of the image
// True when the image has no more bytes; buffered bytes answer without a call.
inline bool InputAtEnd(Context& ctx) { return ctx.InFile.Pos >= ctx.InFile.Len && !RefillInput(ctx); }
[[noreturn]] void ReadPastTopOfMemory(Context& ctx);
// Reads the next byte into ByteValue with its address, or supplies 0 at the end of the image.
inline void ReadByte(Context& ctx) {
  if (InputAtEnd(ctx)) {
    ctx.ByteValue = 0;
    return;
  }
  // A stream whose size was not known before pass 1 is stopped at the top of memory.
  if (!ctx.OnePassMode && ctx.Pc >= AddressLimit) ReadPastTopOfMemory(ctx);
  const uint8_t b = ctx.InFile.Buffer[ctx.InFile.Pos++];
  ctx.ByteValue = b;
  if (ctx.LineByteCount < static_cast<int>(ctx.LineBytes.size())) ctx.LineBytes[ctx.LineByteCount] = b;
  ++ctx.LineByteCount;
  // Only one-pass mode wraps: a two-pass image never passes 16'FFFF, so its end can be 16'10000.
  ctx.Pc = ctx.OnePassMode ? ((ctx.Pc + 1) & 0xFFFF) : ctx.Pc + 1;
}
void ReadWord(Context& ctx);
void ReadRelative(Context& ctx);

// Pattern table.
void InitPatterns(Context& ctx);
int ClassifyOpcode(const Context& ctx, uint8_t opcode);

// Names.
const char* OperationName(int code);
const char* RegisterText(int code);
void SetMnemonic(Context& ctx, int code);
void RegisterName(Context& ctx, int code);
void SetSourceReg(Context& ctx, int code);
void SetDestReg(Context& ctx, int code);

// Operand formats.
void FormatOperand(Context& ctx, int mode, LineField& field);
void EmitDataByte(Context& ctx);

// Decoder.
void DefineFlowEnd(Context& ctx);
void DecodeInstruction(Context& ctx);
