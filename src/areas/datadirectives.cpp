// Data directives: the bytes of a data area as .ASCII, .8 and .FILL.8 lines of up to 8 bytes.
#include "areas/areas.h"
#include "decode/decode.h"
#include "dialog/dialog.h"

namespace {
constexpr int MaxDataBytes = 8;

bool IsStringChar(uint16_t b) { return b >= 32 && b <= 126 && b != 34 && b != 60; }
bool IsQuotable(uint16_t b) { return b >= 32 && b <= 126 && b != 34; }

void AppendNumber(Context& ctx, uint16_t b) {
  HexText(ctx, b, -1);
  ctx.Source += "16'";
  ctx.Source += ctx.HexText;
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
