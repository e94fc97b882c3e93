// Data directives: the bytes of a data area as .ASCII, .8 and .FILL.8 lines of up to 8 bytes.
#include <array>
#include <cstring>

#include "areas/areas.h"
#include "decode/decode.h"
#include "output/console.h"
#include "output/fatal.h"

namespace {
constexpr int MaxDataBytes = 8;

bool IsStringChar(uint16_t b) { return b >= 32 && b <= 126 && b != 34 && b != 60; }
bool IsQuotable(uint16_t b) { return b >= 32 && b <= 126 && b != 34; }

// The texts of every byte value, made once: "16'" and the byte in hexadecimal without a
// leading zero, and the item a byte adds to a .8 line after the first: ,"c" or ,16'XX.
// Copied in fixed-size pieces, so random data costs no mispredicted branch per byte.
struct ByteTexts {
  std::array<std::array<char, 8>, 256> Number{};
  std::array<uint8_t, 256> NumberLength{};
  std::array<std::array<char, 8>, 256> Item{};
  std::array<uint8_t, 256> ItemLength{};
  ByteTexts() {
    const char* digits = "0123456789ABCDEF";
    for (int b = 0; b < 256; ++b) {
      auto& t = Number[b];
      t[0] = '1';
      t[1] = '6';
      t[2] = '\'';
      size_t n = 3;
      if (b >= 16) t[n++] = digits[b >> 4];
      t[n++] = digits[b & 15];
      NumberLength[b] = static_cast<uint8_t>(n);
      auto& item = Item[b];
      item[0] = ',';
      if (IsQuotable(static_cast<uint16_t>(b))) {
        item[1] = '"';
        item[2] = static_cast<char>(b);
        item[3] = '"';
        ItemLength[b] = 4;
      } else {
        for (size_t i = 0; i < n; ++i) item[1 + i] = t[i];
        ItemLength[b] = static_cast<uint8_t>(1 + n);
      }
    }
  }
};
const ByteTexts Texts;

// A data line is built in place in the operand field. A .8 line is at most 47 characters
// (a number of 5, seven items of 6), and its last piece starts at 41 and copies 8 bytes.
struct DataText {
  static_assert(LineField::Capacity >= 41 + 8);
  explicit DataText(LineField& field) : Field(field), Text(field.buffer()) {}
  ~DataText() { Field.set_size(Length); }
  DataText(const DataText&) = delete;
  DataText& operator=(const DataText&) = delete;
  LineField& Field;
  char* Text;
  size_t Length = 0;
  void Add(char c) { Text[Length++] = c; }
  void Piece(const std::array<char, 8>& text, size_t n) {
    std::memcpy(Text + Length, text.data(), 8);  // fixed size; only n count
    Length += n;
  }
  void Number(uint16_t b) { Piece(Texts.Number[b & 0xFF], Texts.NumberLength[b & 0xFF]); }
  void Item(uint16_t b) { Piece(Texts.Item[b & 0xFF], Texts.ItemLength[b & 0xFF]); }
};

// The bytes of one data line: a line ends at the end of its area, after eight bytes, or where
// the image ends; a string line also after its first byte that is no string character.
struct DataBytes {
  std::array<uint8_t, MaxDataBytes> Bytes{};
  int Count = 0;
};

// The common case: the whole line lies in the input buffer, and is taken in one step.
bool TakeBuffered(Context& ctx, DataBytes& line) {
  InputFile& in = ctx.InFile;
  if (in.Len - in.Pos < MaxDataBytes || ctx.LineByteCount != 0 || ctx.OnePassMode ||
      ctx.Pc + MaxDataBytes > AddressLimit) {
    return false;
  }
  const uint8_t* p = &in.Buffer[in.Pos];
  const uint32_t end = ctx.CurArea->End;
  const int room = ctx.Pc + MaxDataBytes <= end ? MaxDataBytes : ctx.Pc < end ? static_cast<int>(end - ctx.Pc) : 1;
  int n = 1;
  if (IsStringChar(p[0])) {
    while (n < room && IsStringChar(p[n])) ++n;
    if (n < room) ++n;  // the byte that ends the string
  } else {
    n = room;
  }
  std::memcpy(line.Bytes.data(), p, MaxDataBytes);
  std::memcpy(ctx.LineBytes.data(), p, MaxDataBytes);  // only Count of them count
  line.Count = n;
  ctx.LineByteCount = n;
  ctx.ByteValue = p[n - 1];
  in.Pos += static_cast<size_t>(n);
  ctx.Pc += static_cast<uint32_t>(n);
  return true;
}

bool MoreInArea(Context& ctx, int count) {
  return ctx.Pc < ctx.CurArea->End && count < MaxDataBytes && !InputAtEnd(ctx);
}

DataBytes ReadDataBytes(Context& ctx) {
  DataBytes line;
  if (TakeBuffered(ctx, line)) return line;
  // Byte by byte near the end of the buffer or of the image; the first byte is always read.
  ReadByte(ctx);
  line.Bytes[0] = static_cast<uint8_t>(ctx.ByteValue);
  line.Count = 1;
  const bool string = IsStringChar(line.Bytes[0]);
  while (MoreInArea(ctx, line.Count)) {
    ReadByte(ctx);
    const uint8_t b = static_cast<uint8_t>(ctx.ByteValue);
    line.Bytes[static_cast<size_t>(line.Count++)] = b;
    if (string && !IsStringChar(b)) break;
  }
  return line;
}

// "...", with a byte that is no string character at its end as <16'XX>.
void EmitAscii(Context& ctx, const DataBytes& line) {
  SetText(ctx.Mnemonic, ".ASCII");
  DataText text(ctx.Source);
  text.Add('"');
  for (int i = 0; i < line.Count; ++i) {
    const uint8_t b = line.Bytes[static_cast<size_t>(i)];
    if (IsStringChar(b)) {
      text.Add(static_cast<char>(b));
    } else {
      text.Add('<');
      text.Number(b);
      text.Add('>');
    }
  }
  text.Add('"');
}

void EmitBytes(Context& ctx, const DataBytes& line) {
  const uint8_t first = line.Bytes[0];
  DataText text(ctx.Source);
  text.Number(first);
  bool allEqual = true;
  for (int i = 1; i < line.Count; ++i) {
    const uint8_t b = line.Bytes[static_cast<size_t>(i)];
    text.Item(b);
    allEqual = allEqual && b == first;
  }
  if (allEqual) {
    SetText(ctx.Mnemonic, ".FILL.8");
    text.Length = 0;
    text.Number(static_cast<uint16_t>(line.Count));
    text.Add(',');
    text.Number(first);
  } else {
    SetText(ctx.Mnemonic, ".8");
  }
}
}  // namespace

void EmitData(Context& ctx) {
  const DataBytes line = ReadDataBytes(ctx);
  if (IsStringChar(line.Bytes[0])) {
    EmitAscii(ctx, line);
  } else {
    EmitBytes(ctx, line);
  }
}
