// Operand formats: read the operand, enter its symbol, write its text around the name.
#include <array>

#include "decode/decode.h"
#include "dialog/dialog.h"
#include "symbols/symbols.h"

namespace {
enum class Reader { Byte, Word, Relative };

// Before and After surround the symbol's name: in mode 1 a symbol L1 comes out as {{X}!+8^L1}.
struct OperandFormat {
  int Mode;
  Reader Read;
  // Goes to DefineSymbol only; how many bytes are taken from the image depends on Read. Mode 12
  // reads a word yet enters its symbol with width 8.
  uint8_t Width;
  uint8_t Kind;
  int Class;
  const char* Before;
  const char* After;
};

constexpr OperandFormat Formats[] = {
    {0, Reader::Relative, 16, KindJump, ClassAddress, "R8^", ""},
    {1, Reader::Byte, 8, KindData, ClassAddress, "{{X}!+8^", "}"},
    {2, Reader::Byte, 8, KindData, ClassAddress, "{8^", "}"},
    {3, Reader::Byte, 8, KindData, ClassAddress, "{Y}+{", "}"},
    {4, Reader::Byte, 8, KindData, ClassAddress, "8^", ""},
    {5, Reader::Byte, 8, 0, ClassOffset, "{X}!+8^", ""},
    {6, Reader::Word, 16, 0, ClassOffset, "{Y}+16^", ""},
    {7, Reader::Byte, 8, 0, ClassOffset, "{Y}!+8^", ""},
    {9, Reader::Byte, 8, 0, ClassImmediate, "#", ""},
    {10, Reader::Word, 16, KindData, ClassAddress, "{{X}+16^", "}"},
    {11, Reader::Word, 16, KindData, ClassAddress, "{16^", "}"},
    {12, Reader::Word, 8, KindData, ClassAddress, "16^", ""},
    {-12, Reader::Word, 16, KindJump, ClassAddress, "16^", ""},
    {14, Reader::Word, 16, 0, ClassOffset, "{X}+16^", ""},
};

// The row of each mode, found once.
struct FormatRows {
  // Slots without a row, such as 8 and 13, stay null, which is how FormatOperand recognises an
  // unknown mode.
  std::array<const OperandFormat*, 16> ByMode{};  // modes 0 to 14, and -12 in slot 15
  FormatRows() {
    // Each negative mode lands in slot 15, so a second negative row would replace -12, and a mode
    // above 15 would write past the array.
    for (const OperandFormat& f : Formats) ByMode[f.Mode < 0 ? 15 : f.Mode] = &f;
  }
};
const FormatRows Rows;
}  // namespace

void FormatOperand(Context& ctx, int mode, LineField& field) {
  const OperandFormat* format = nullptr;
  if (mode == -12) {
    format = Rows.ByMode[15];
  } else if (mode >= 0 && mode <= 14) {
    // The upper limit of 14 keeps a mode of 15 from picking up the row of -12.
    format = Rows.ByMode[static_cast<size_t>(mode)];
  }
  // An unknown mode leaves before an operand is read or a symbol entered, so the input position
  // does not move.
  if (format == nullptr) {
    field = "???";
    return;
  }
  uint16_t value = 0;
  switch (format->Read) {
    case Reader::Byte: ReadByte(ctx); value = ctx.ByteValue; break;
    case Reader::Word: ReadWord(ctx); value = ctx.WordValue; break;
    case Reader::Relative: ReadRelative(ctx); value = ctx.WordValue; break;
  }
  // Comes before the TextUnused test because a run that needs no text must still enter the symbol.
  DefineSymbol(ctx, value, format->Width, format->Kind, 0, format->Class);
  if (ctx.TextUnused) return;
  SetText(field, format->Before);
  field += ctx.SymbolText;
  field += format->After;
}

void EmitDataByte(Context& ctx) {
  if (ctx.TextUnused) return;
  SetText(ctx.Mnemonic, ".8");
  // Leaves the digits in ctx.HexText, from where they are appended below: byte 31 gives 16'1F.
  HexText(ctx, ctx.ByteValue, 1);
  SetText(ctx.Source, "16'");
  ctx.Source += ctx.HexText;
}
