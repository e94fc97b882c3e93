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
  static constexpr char Letters[SymbolClassCount] = {'A', 'B', 'O', 'I', 'P'};
  if (symbolClass < 0 || symbolClass >= SymbolClassCount) Fatal(ctx, FatalCode::UnknownSymbolTable);
  char letter = Letters[symbolClass];
  bool word = node.Width / 8 == 2;
  if (symbolClass == ClassAddress && (node.Kind & KindData) != 0) {
    letter = 'V';
    word = true;  // data addresses always show all 16 bits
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
  return n + WriteHex(out + n, static_cast<uint16_t>(node.Value), word ? -2 : -1);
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
