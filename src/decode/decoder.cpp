// The decoder in the passes: reads one instruction through the byte reader, enters the symbols
// its operands name, and in pass 2 turns it into the line fields. It works from the same
// opcode entries and operand values as Decode, without making the whole Instruction value.
#include <algorithm>
#include <cstring>

#include "decode/decode.h"
#include "decode/linetext.h"
#include "decode/opcodetable.h"
#include "symbols/symbols.h"

Variant VariantOf(const RunOptions& options) {
  if (options.Melps) return options.MulDiv ? Variant::Melps740MulDiv : Variant::Melps740;
  if (options.BitOps) return Variant::R65C02;
  return options.ExtOps ? Variant::R65SC02 : Variant::R6502;
}

namespace {
// The instruction at Pc as the passes read it: its bytes (missing ones read as 0), how many of
// them the image holds, and its entry.
struct ReadBytes {
  std::array<uint8_t, 3> Bytes;
  int Available;
  const OpcodeEntry* Entry;
};

// Near the end of the buffer or of the image, byte by byte. Kept out of line, so that the
// common case below stays small where it is inlined.
[[gnu::noinline]] ReadBytes ReadByteByByte(Context& ctx, Variant variant) {
  ReadBytes r{};
  ReadByte(ctx);
  r.Bytes[0] = static_cast<uint8_t>(ctx.ByteValue);
  r.Entry = &EntryOf(variant, r.Bytes[0]);
  r.Available = 1;
  for (int i = 1; i < r.Entry->Form.Length; ++i) {
    const int counted = ctx.LineByteCount;
    ReadByte(ctx);
    r.Bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(ctx.ByteValue);
    if (ctx.LineByteCount != counted) ++r.Available;
  }
  return r;
}

// The common case: every byte the instruction can take is buffered, below the top of memory,
// at the start of the line.
inline bool AllBuffered(const Context& ctx) {
  const InputFile& in = ctx.InFile;
  return in.Len - in.Pos >= 3 && ctx.Pc + 3 <= AddressLimit && ctx.LineByteCount == 0;
}

// The instruction read in the common case; the bytes past its length are copied but not counted.
inline void ReadBuffered(Context& ctx, Variant variant, ReadBytes& r) {
  InputFile& in = ctx.InFile;
  const uint8_t* p = in.Buffer.data() + in.Pos;
  std::memcpy(r.Bytes.data(), p, 3);
  std::memcpy(ctx.LineBytes.data(), p, 3);
  r.Entry = &EntryOf(variant, p[0]);
  const int n = r.Entry->Form.Length;
  r.Available = n;
  ctx.LineByteCount = n;
  ctx.ByteValue = p[n - 1];
  in.Pos += static_cast<size_t>(n);
  ctx.Pc = ctx.OnePassMode ? (ctx.Pc + static_cast<uint32_t>(n)) & 0xFFFF : ctx.Pc + static_cast<uint32_t>(n);
}

// The instruction at Pc, filled in place: a value handed back was assembled in memory field by
// field and then copied whole, and that read of what was just written stalled every line.
inline void ReadEntry(Context& ctx, Variant variant, ReadBytes& r) {
  if (AllBuffered(ctx)) {
    ReadBuffered(ctx, variant, r);
  } else {
    r = ReadByteByByte(ctx, variant);
  }
}

uint16_t ValueOf(const ReadBytes& r, int step, uint16_t address) {
  return OperandValue(*r.Entry, r.Entry->Steps[static_cast<size_t>(step)], address, r.Bytes, r.Available);
}
}  // namespace

void DefineFlowEnd(Context& ctx) { DefineLineSymbol(ctx, ctx.Pc, 16, KindEnd, ClassAddress); }

namespace {
void ScanFlowEnd(Context& ctx) { DefineScannedSymbol(ctx, ctx.Pc, 16, KindEnd, ClassAddress); }
}  // namespace

void ScanInstruction(Context& ctx) {
  ReadBytes r;
  ReadEntry(ctx, VariantOf(ctx), r);
  const OpcodeEntry& e = *r.Entry;
  for (int i = 0; i < e.StepCount; ++i) {
    const OperandStep& step = e.Steps[static_cast<size_t>(i)];
    DefineScannedSymbol(ctx, ValueOf(r, i, ctx.LineAddress), step.Width, step.Kind, step.Class);
  }
  if (e.EndsFlow) ScanFlowEnd(ctx);
}

// Pass 1 needs of a line only its symbols: while three bytes stand buffered below the top of
// memory, the lines are read here in one loop, without the line's byte columns or a call per line.
int ScanBufferedLines(Context& ctx, int most, uint32_t end) {
  InputFile& in = ctx.InFile;
  const OpcodeEntry* const table = &EntryOf(VariantOf(ctx), 0);
  // Kept here, not read back from the context after every symbol. Pc rises with p, so one
  // bound says both that three bytes are buffered and that they lie below the top of memory.
  const uint8_t* p = in.Buffer.data() + in.Pos;
  uint32_t pc = ctx.Pc;
  const uint32_t limit = std::min(end, AddressLimit);
  const size_t room = std::min<size_t>(in.Len - in.Pos, limit - std::min(pc, limit));
  const uint8_t* const last = room >= 3 ? p + (room - 3) : nullptr;  // the last place a line may start
  int lines = 0;
  while (lines < most && last != nullptr && p <= last) {
    const std::array<uint8_t, 3> bytes{p[0], p[1], p[2]};
    const OpcodeEntry& e = table[bytes[0]];
    const int length = e.Form.Length;
    const auto address = static_cast<uint16_t>(pc);
    p += length;
    pc += static_cast<uint32_t>(length);
    ctx.LineAddress = address;
    ctx.Pc = pc;
    for (int i = 0; i < e.StepCount; ++i) {
      const OperandStep& step = e.Steps[static_cast<size_t>(i)];
      DefineScannedSymbol(ctx, OperandValue(e, step, address, bytes, length), step.Width, step.Kind, step.Class);
    }
    if (e.EndsFlow) ScanFlowEnd(ctx);
    ++lines;
  }
  in.Pos = static_cast<size_t>(p - in.Buffer.data());
  return lines;
}

void DecodeInstruction(Context& ctx) {
  const Variant variant = VariantOf(ctx);
  ReadBytes r;
  ReadEntry(ctx, variant, r);
  const OpcodeEntry& e = *r.Entry;
  std::array<uint16_t, 3> values{};
  for (int i = 0; i < e.StepCount; ++i) values[static_cast<size_t>(i)] = ValueOf(r, i, ctx.LineAddress);
  SetLineFields(ctx, ShapeOf(variant, r.Bytes[0]), e, values);
  if (e.EndsFlow) DefineFlowEnd(ctx);
}
