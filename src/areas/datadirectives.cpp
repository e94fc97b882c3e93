// Data directives: the bytes of a data area as .ASCII, .8 and .FILL.8 lines of up to 8 bytes.
#include <array>

#include "areas/areas.h"
#include "decode/decode.h"
#include "dialog/dialog.h"

namespace {
constexpr int MaxDataBytes = 8;

bool IsStringChar(uint16_t b) { return b >= 32 && b <= 126 && b != 34 && b != 60; }
bool IsQuotable(uint16_t b) { return b >= 32 && b <= 126 && b != 34; }

// "16'" and the byte in hexadecimal without a leading zero, for every byte value at once:
// data lines write one number per byte.
struct ByteNumbers {
  std::array<std::array<char, 5>, 256> Text{};
  std::array<uint8_t, 256> Length{};
  ByteNumbers() {
    const char* digits = "0123456789ABCDEF";
    for (int b = 0; b < 256; ++b) {
      auto& t = Text[b];
      t[0] = '1';
      t[1] = '6';
      t[2] = '\'';
      size_t n = 3;
      if (b >= 16) t[n++] = digits[b >> 4];
      t[n++] = digits[b & 15];
      Length[b] = static_cast<uint8_t>(n);
    }
  }
};
const ByteNumbers Numbers;

void AppendNumber(Context& ctx, uint16_t b) {
  ctx.Source.append(Numbers.Text[b & 0xFF].data(), Numbers.Length[b & 0xFF]);
}

// A line ends at the end of its area, after eight bytes, or where the image ends.
bool MoreInArea(Context& ctx, int count) {
  return ctx.Pc < ctx.CurArea->End && count < MaxDataBytes && !InputAtEnd(ctx);
}

void EmitAscii(Context& ctx) {
  ctx.Mnemonic = ".ASCII";
  ctx.Source = "\"";
  ctx.Source += static_cast<char>(ctx.ByteValue);
  int count = 1;
  while (MoreInArea(ctx, count)) {
    ReadByte(ctx);
    ++count;
    if (IsStringChar(ctx.ByteValue)) {
      ctx.Source += static_cast<char>(ctx.ByteValue);
      continue;
    }
    ctx.Source += "<";
    AppendNumber(ctx, ctx.ByteValue);
    ctx.Source += ">\"";
    return;
  }
  ctx.Source += "\"";
}

void EmitBytes(Context& ctx) {
  ctx.Mnemonic = ".8";
  ctx.Source.clear();
  const uint16_t first = ctx.ByteValue;
  AppendNumber(ctx, first);
  bool allEqual = true;
  int count = 1;
  while (MoreInArea(ctx, count)) {
    ReadByte(ctx);
    ++count;
    const uint16_t b = ctx.ByteValue;
    if (IsQuotable(b)) {
      ctx.Source += ",\"";
      ctx.Source += static_cast<char>(b);
      ctx.Source += "\"";
    } else {
      ctx.Source += ",";
      AppendNumber(ctx, b);
    }
    if (b != first) allEqual = false;
  }
  if (allEqual) {
    ctx.Mnemonic = ".FILL.8";
    ctx.Source.clear();
    AppendNumber(ctx, static_cast<uint16_t>(count));
    ctx.Source += ",";
    AppendNumber(ctx, first);
  }
}
}  // namespace

void EmitData(Context& ctx) {
  ReadByte(ctx);
  if (IsStringChar(ctx.ByteValue)) {
    EmitAscii(ctx);
  } else {
    EmitBytes(ctx);
  }
}
