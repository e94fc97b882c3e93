// What each character is to the lexers: one table, looked up once per character.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace chars {
enum Class : uint16_t {
  Blank = 1,           // space, TAB
  TokenStop = 2,       // ends a label, operation or condition: a blank , : =
  HexDigit = 4,        // 0-9 A-F, as the listing columns write them
  NameStart = 8,       // A-Z a-z _
  Digit = 16,          // 0-9
  ValueChar = 32,      // a name character or ', inside a value
  SizeMarkStart = 64,  // the first character of R8^ SP^ 16^ 8^, in any case
  NameChar = 128,      // A-Z a-z _ 0-9
  LineEnd = 256,       // CR LF
  OperandMark = 512,   // # { } ! + , : - ^, written between the values and registers of an operand
};

inline constexpr std::array<uint16_t, 256> Table = [] {
  std::array<uint16_t, 256> table{};
  for (int c = 0; c < 256; ++c) {
    uint16_t k = 0;
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const bool digit = c >= '0' && c <= '9';
    if (c == ' ' || c == '\t') k |= Blank | TokenStop;
    if (c == ',' || c == ':' || c == '=') k |= TokenStop;
    if (digit || (c >= 'A' && c <= 'F')) k |= HexDigit;
    if (letter || c == '_') k |= NameStart;
    if (digit) k |= Digit;
    if (letter || c == '_' || digit) k |= NameChar;
    if (letter || c == '_' || digit || c == '\'') k |= ValueChar;
    if (c == 'R' || c == 'r' || c == 'S' || c == 's' || c == '1' || c == '8') k |= SizeMarkStart;
    if (c == '\r' || c == '\n') k |= LineEnd;
    for (const char m : {'#', '{', '}', '!', '+', ',', ':', '-', '^'}) {
      if (c == m) k |= OperandMark;
    }
    table[static_cast<size_t>(c)] = k;
  }
  return table;
}();

// The value of a digit of any base up to 36, or 99 for a character that is none.
inline constexpr std::array<uint8_t, 256> DigitValues = [] {
  std::array<uint8_t, 256> values{};
  for (int c = 0; c < 256; ++c) {
    values[static_cast<size_t>(c)] = c >= '0' && c <= '9'   ? static_cast<uint8_t>(c - '0')
                                     : c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c - 'A' + 10)
                                     : c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 10)
                                                            : 99;
  }
  return values;
}();

constexpr int DigitValue(char c) { return DigitValues[static_cast<unsigned char>(c)]; }
constexpr bool Is(char c, Class k) { return (Table[static_cast<unsigned char>(c)] & k) != 0; }
constexpr char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace chars
