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

// A data line is built in a local buffer and given to the field once: at most eight
// bytes of at most seven characters each, so it always fits the field.
struct DataText {
  char Text[64];
  size_t Length = 0;
  void Add(char c) { Text[Length++] = c; }
  void Number(uint16_t b) {
    const auto& t = Numbers.Text[b & 0xFF];
    const size_t n = Numbers.Length[b & 0xFF];
    for (size_t i = 0; i < 5; ++i) Text[Length + i] = t[i];  // fixed-size copy; only n count
    Length += n;
  }
};

// A line ends at the end of its area, after eight bytes, or where the image ends.
bool MoreInArea(Context& ctx, int count) {
  return ctx.Pc < ctx.CurArea->End && count < MaxDataBytes && !InputAtEnd(ctx);
}

void EmitAscii(Context& ctx) {
  SetText(ctx.Mnemonic, ".ASCII");
  DataText text;
  text.Add('"');
  text.Add(static_cast<char>(ctx.ByteValue));
  int count = 1;
  while (MoreInArea(ctx, count)) {
    ReadByte(ctx);
    ++count;
    if (IsStringChar(ctx.ByteValue)) {
      text.Add(static_cast<char>(ctx.ByteValue));
      continue;
    }
    text.Add('<');
    text.Number(ctx.ByteValue);
    text.Add('>');
    break;
  }
  text.Add('"');
  SetText(ctx.Source, std::string_view(text.Text, text.Length));
}

void EmitBytes(Context& ctx) {
  const uint16_t first = ctx.ByteValue;
  DataText text;
  text.Number(first);
  bool allEqual = true;
  int count = 1;
  while (MoreInArea(ctx, count)) {
    ReadByte(ctx);
    ++count;
    const uint16_t b = ctx.ByteValue;
    text.Add(',');
    if (IsQuotable(b)) {
      text.Add('"');
      text.Add(static_cast<char>(b));
      text.Add('"');
    } else {
      text.Number(b);
    }
    if (b != first) allEqual = false;
  }
  if (allEqual) {
    SetText(ctx.Mnemonic, ".FILL.8");
    text.Length = 0;
    text.Number(static_cast<uint16_t>(count));
    text.Add(',');
    text.Number(first);
  } else {
    SetText(ctx.Mnemonic, ".8");
  }
  SetText(ctx.Source, std::string_view(text.Text, text.Length));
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
