// Symbol names: a two-letter prefix and the value in hexadecimal (A_C000, V_12, B_3).
#include "output/fatal.h"
#include "output/text.h"
#include "symbols/symbols.h"

namespace {
// The longest name: "16'" or a prefix, and four digits.
constexpr size_t MostNameChars = 7;

// Writes the name at out (room for MostNameChars) and returns its length; digitsAt is where
// its digits begin.
size_t WriteName(Context& ctx, const SymbolNode& node, int symbolClass, char* out, size_t& digitsAt) {
  int bytes = node.Width / 8;
  if (bytes == 0) bytes = 1;
  char letter = 0;
  switch (symbolClass) {
    case ClassAddress:
      if (TestBit(node.Kind, 2)) {
        letter = 'V';
        bytes = 2;  // data addresses always show all 16 bits
      } else {
        letter = 'A';
      }
      break;
    case ClassBit: letter = 'B'; break;
    case ClassOffset: letter = 'O'; break;
    case ClassImmediate: letter = 'I'; break;
    case ClassReserved: letter = 'P'; break;
    default: Fatal(ctx, FatalCode::UnknownSymbolTable);
  }
  size_t n = 0;
  if (ctx.OnePassMode) {
    out[n++] = '1';
    out[n++] = '6';
    out[n++] = '\'';
  } else {
    out[n++] = letter;
    out[n++] = '_';
  }
  digitsAt = n;
  return n + WriteHex(out + n, static_cast<uint16_t>(node.Value), -bytes);
}
}  // namespace

SymbolNameText SymbolName(Context& ctx, const SymbolNode& node, int symbolClass) {
  static_assert(NameText::Capacity >= MostNameChars);
  SymbolNameText name;
  name.Text.set_size(WriteName(ctx, node, symbolClass, name.Text.buffer(), name.DigitsAt));
  return name;
}

void AppendSymbolName(Context& ctx, const SymbolNode& node, int symbolClass, LineField& field) {
  size_t digitsAt = 0;
  if (field.size() + MostNameChars <= LineField::Capacity) {
    field.set_size(field.size() + WriteName(ctx, node, symbolClass, field.buffer() + field.size(), digitsAt));
    return;
  }
  char name[MostNameChars];
  field.append(name, WriteName(ctx, node, symbolClass, name, digitsAt));
}
