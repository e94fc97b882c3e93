// Instruction decoding: byte reader, pattern table, names, operand formats, decoder.
#pragma once

#include <cstdint>
#include <string>

#include "context/context.h"

// Byte reader.
bool RefillInput(Context& ctx);  // false at the end of the image
// True when the image has no more bytes; buffered bytes answer without a call.
inline bool InputAtEnd(Context& ctx) { return ctx.InFile.Pos >= ctx.InFile.Len && !RefillInput(ctx); }
// The rare cases before reading a byte: the buffer runs out, the image ends (ByteValue is 0
// and the answer false), a two-pass image reaches the top of memory (fatal).
bool ReadByteSlow(Context& ctx);
// Reads the next byte into ByteValue with its address, or supplies 0 at the end of the image.
// The common case stays inline: the decoder reads every byte of the image through here.
inline void ReadByte(Context& ctx) {
  InputFile& in = ctx.InFile;
  // One-pass mode wraps, so its Pc is always below the limit; two-pass mode stops there.
  if ((in.Pos >= in.Len || ctx.Pc >= AddressLimit) && !ReadByteSlow(ctx)) return;
  const uint8_t b = in.Buffer[in.Pos++];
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
void RegisterName(Context& ctx, int code);
// Pass 1 writes no line, so these texts are left unbuilt there; the check stands inline
// because the decoder sets them for nearly every instruction.
void BuildMnemonic(Context& ctx, int code);
void BuildSourceReg(Context& ctx, int code);
void BuildDestReg(Context& ctx, int code);
inline void SetMnemonic(Context& ctx, int code) {
  if (!ctx.TextUnused) BuildMnemonic(ctx, code);
}
inline void SetSourceReg(Context& ctx, int code) {
  if (!ctx.TextUnused) BuildSourceReg(ctx, code);
}
inline void SetDestReg(Context& ctx, int code) {
  if (!ctx.TextUnused) BuildDestReg(ctx, code);
}

// Operand formats.
void FormatOperand(Context& ctx, int mode, LineField& field);
void EmitDataByte(Context& ctx);

// Decoder.
void DefineFlowEnd(Context& ctx);
void DecodeInstruction(Context& ctx);
