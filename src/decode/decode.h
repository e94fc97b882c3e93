// Instruction decoding in the passes: the byte reader, and the decoder that reads one
// instruction, enters its symbols and fills the line fields.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "decode/instruction.h"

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

// The variant the dialog chose.
Variant VariantOf(const RunOptions& options);
// The end of a flow path after the instruction just read.
void DefineFlowEnd(Context& ctx);
// Pass 1: one instruction's symbols and flow end, no text.
void ScanInstruction(Context& ctx);
// Pass 1 over up to `most` lines that stand whole in the input buffer, below the top of memory
// and below `end`; how many it read (0 when the next line is not such a line).
int ScanBufferedLines(Context& ctx, int most, uint32_t end);
// Passes over the image's bytes up to `end` (or the end of the image) without reading them.
void SkipInput(Context& ctx, uint32_t end);
// One instruction's symbols, flow end and line fields.
void DecodeInstruction(Context& ctx);
