// The decoder in the passes: reads one instruction through the byte reader, enters the symbols
// its operands name, and in pass 2 turns it into the line fields.
#include "decode/decode.h"
#include "decode/linetext.h"
#include "decode/opcodetable.h"
#include "symbols/symbols.h"

Variant VariantOf(const RunOptions& options) {
  if (options.Melps) return options.MulDiv ? Variant::Melps740MulDiv : Variant::Melps740;
  if (options.BitOps) return Variant::R65C02;
  return options.ExtOps ? Variant::R65SC02 : Variant::R6502;
}

Instruction ReadInstruction(Context& ctx) {
  const Variant variant = VariantOf(ctx);
  InputFile& in = ctx.InFile;
  std::array<uint8_t, 3> bytes{};
  if (in.Len - in.Pos >= 3 && ctx.Pc + 3 <= AddressLimit) {
    // The common case: every byte the instruction can take is buffered, below the top of memory.
    const uint8_t* p = &in.Buffer[in.Pos];
    bytes = {p[0], p[1], p[2]};
    const OpcodeEntry& entry = EntryOf(variant, p[0]);
    const int n = entry.Form.Length;
    for (int i = 0; i < n && ctx.LineByteCount + i < static_cast<int>(ctx.LineBytes.size()); ++i) {
      ctx.LineBytes[static_cast<size_t>(ctx.LineByteCount + i)] = p[i];
    }
    ctx.LineByteCount += n;
    ctx.ByteValue = p[n - 1];
    in.Pos += static_cast<size_t>(n);
    ctx.Pc = ctx.OnePassMode ? (ctx.Pc + static_cast<uint32_t>(n)) & 0xFFFF : ctx.Pc + static_cast<uint32_t>(n);
    return DecodeEntry(entry, ctx.LineAddress, bytes, n);
  }
  // Near the end of the buffer or of the image, byte by byte; missing bytes read as 0.
  ReadByte(ctx);
  bytes[0] = static_cast<uint8_t>(ctx.ByteValue);
  const int length = FormOf(variant, bytes[0]).Length;
  int available = 1;
  for (int i = 1; i < length; ++i) {
    const int counted = ctx.LineByteCount;
    ReadByte(ctx);
    bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(ctx.ByteValue);
    if (ctx.LineByteCount != counted) ++available;
  }
  return Decode(variant, ctx.LineAddress, bytes, available);
}

void DefineFlowEnd(Context& ctx) { DefineSymbol(ctx, ctx.Pc, 16, KindEnd, 0, ClassAddress); }

void ScanInstruction(Context& ctx) {
  const Instruction ins = ReadInstruction(ctx);
  for (int i = 0; i < ins.RefCount; ++i) {
    const SymbolRef& r = ins.Refs[static_cast<size_t>(i)];
    DefineSymbol(ctx, r.Value, r.Width, r.Kind, 0, r.Class);
  }
  if (EndsFlow(ins.FlowKind())) DefineFlowEnd(ctx);
}

void DecodeInstruction(Context& ctx) {
  const Instruction ins = ReadInstruction(ctx);
  SetLineFields(ctx, ins);
  if (EndsFlow(ins.FlowKind())) DefineFlowEnd(ctx);
}
