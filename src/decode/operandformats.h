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

// The text of a field around its symbols: Text[0], a symbol, Text[1], a symbol, Text[2], for the
// field's Symbols (0 to 2). A register field is its register's name instead (names.h).
struct FieldPieces {
  std::array<std::string_view, 3> Text{};
  int Symbols = 0;
};

constexpr FieldPieces PiecesOf(Field f) {
  switch (f.Form) {
    case FieldForm::Operand: {
      const OperandFormat* format = FormatOf(static_cast<OperandMode>(f.Arg));
      return {{format->Before, format->After, ""}, 1};
    }
    case FieldForm::ZeroPageBit: return {{"8^", ":#", ""}, 2};
    case FieldForm::AccumulatorBit: return {{"A:#", "", ""}, 1};
    case FieldForm::SpecialPage: return {{"SP^", "", ""}, 1};
    case FieldForm::MulSource: return {{"{X}!+8^", "", ""}, 1};
    case FieldForm::DivSource: return {{"A,{X}!+8^", ".16", ""}, 1};
    case FieldForm::MulDest: return {{"A,{S-}A", "", ""}, 0};
    case FieldForm::DivDest: return {{"A,{S-}", "", ""}, 0};
    case FieldForm::None:
    case FieldForm::Register: break;
  }
  return {};
}
