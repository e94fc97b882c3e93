// Symbol names: a two-letter prefix and the value in hexadecimal (A_C000, V_12, B_3).
#include <cstring>

#include "output/fatal.h"
#include "output/text.h"
#include "symbols/symbols.h"

namespace {

// The characters before a name's digits, padded to four so that they go out in one move: a
// class letter and '_', V_ for data addresses, and "16'" for the numbers of the one-pass mode.
struct NamePrefix {
  char Text[4];
  size_t Size;
};
constexpr NamePrefix ClassPrefixOf(int symbolClass) {
  const char (&letters)[3] = ClassPrefixes[symbolClass];
  return {{letters[0], letters[1], 0, 0}, 2};
}
constexpr NamePrefix ClassNamePrefixes[SymbolClassCount] = {ClassPrefixOf(0), ClassPrefixOf(1), ClassPrefixOf(2),
                                                            ClassPrefixOf(3), ClassPrefixOf(4)};
constexpr NamePrefix DataPrefix = {"V_", 2};
constexpr NamePrefix NumberPrefix = {"16'", 3};

}  // namespace

size_t WriteSymbolName(Context& ctx, const SymbolNode& node, int symbolClass, char* out, size_t& digitsAt) {
  if (symbolClass < 0 || symbolClass >= SymbolClassCount) Fatal(ctx, FatalCode::UnknownSymbolTable);
  // Data addresses always show all 16 bits.
  const bool data = symbolClass == ClassAddress && (node.Kind & KindData) != 0;
  const NamePrefix& prefix =
      ctx.OnePassMode ? NumberPrefix : data ? DataPrefix : ClassNamePrefixes[static_cast<size_t>(symbolClass)];
  std::memcpy(out, prefix.Text, sizeof prefix.Text);
  const bool word = data || node.Width / 8 == 2;
  digitsAt = prefix.Size;
  return prefix.Size + WriteHex(out + prefix.Size, static_cast<uint16_t>(node.Value), word ? -2 : -1);
}

SymbolNameText SymbolName(Context& ctx, const SymbolNode& node, int symbolClass) {
  static_assert(NameText::Capacity >= MostNameChars);
  SymbolNameText name;
  name.Text.set_size(WriteSymbolName(ctx, node, symbolClass, name.Text.buffer(), name.DigitsAt));
  return name;
}

void AppendSymbolName(Context& ctx, const SymbolNode& node, int symbolClass, LineField& field) {
  size_t digitsAt = 0;
  if (field.size() + MostNameChars <= LineField::Capacity) {
    field.set_size(field.size() + WriteSymbolName(ctx, node, symbolClass, field.buffer() + field.size(), digitsAt));
    return;
  }
  char name[MostNameChars];
  field.append(name, WriteSymbolName(ctx, node, symbolClass, name, digitsAt));
}
