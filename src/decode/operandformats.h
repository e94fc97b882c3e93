// Operand formats: for each addressing mode, the bytes it takes, the symbol it names and the
// text written around the symbol's name.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "decode/instruction.h"

enum class OperandReader : uint8_t { Byte, Word, Relative };

struct OperandFormat {
  OperandReader Read = OperandReader::Byte;
  uint8_t Width = 0;
  uint8_t Kind = 0;
  uint8_t Class = 0;
  std::string_view Before;
  std::string_view After;
};

namespace operand_formats {
using R = OperandReader;
namespace K = SymbolKind;
namespace C = SymbolList;
// Indexed by mode; -12 (a code address) takes the unused slot 13.
inline constexpr std::array<OperandFormat, 15> Table = {{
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
}  // namespace operand_formats

// The format of a mode; nullptr for a number that names no mode.
constexpr const OperandFormat* FormatOf(OperandMode mode) {
  const int m = static_cast<int>(mode);
  if (m == -12) return &operand_formats::Table[13];
  if (m < 0 || m > 14 || m == 8 || m == 13) return nullptr;
  return &operand_formats::Table[static_cast<size_t>(m)];
}
