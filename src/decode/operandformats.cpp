// The table of operand formats by addressing mode.
#include "decode/operandformats.h"

#include <array>

namespace {
using R = OperandReader;
namespace K = SymbolKind;
namespace C = SymbolList;

// Indexed by mode; -12 (a code address) takes the unused slot 13.
constexpr std::array<OperandFormat, 15> Formats = {{
    {R::Relative, 16, K::Jump, C::Address, "R8^", ""},      // 0
    {R::Byte, 8, K::Data, C::Address, "{{X}!+8^", "}"},     // 1
    {R::Byte, 8, K::Data, C::Address, "{8^", "}"},          // 2
    {R::Byte, 8, K::Data, C::Address, "{Y}+{", "}"},        // 3
    {R::Byte, 8, K::Data, C::Address, "8^", ""},            // 4
    {R::Byte, 8, K::None, C::Offset, "{X}!+8^", ""},        // 5
    {R::Word, 16, K::None, C::Offset, "{Y}+16^", ""},       // 6
    {R::Byte, 8, K::None, C::Offset, "{Y}!+8^", ""},        // 7
    {},                                                     // 8: no mode
    {R::Byte, 8, K::None, C::Immediate, "#", ""},           // 9
    {R::Word, 16, K::Data, C::Address, "{{X}+16^", "}"},    // 10
    {R::Word, 16, K::Data, C::Address, "{16^", "}"},        // 11
    {R::Word, 8, K::Data, C::Address, "16^", ""},           // 12
    {R::Word, 16, K::Jump, C::Address, "16^", ""},          // -12
    {R::Word, 16, K::None, C::Offset, "{X}+16^", ""},       // 14
}};
}  // namespace

// Returns a pointer into the static table, which the caller does not own, or nullptr for a number
// that is no mode, so the result needs a test when the mode is not known to be valid.
const OperandFormat* FormatOf(OperandMode mode) {
  const int m = static_cast<int>(mode);
  // Has to come before the range check, which turns negative numbers away.
  if (m == -12) return &Formats[13];
  // Slot 13 holds a real format but is reached only through -12; the number 13 itself is refused,
  // as is the empty slot 8.
  if (m < 0 || m > 14 || m == 8 || m == 13) return nullptr;
  return &Formats[static_cast<size_t>(m)];
}
