// The text helpers every layer uses: hexadecimal numbers and upper case.
#pragma once

#include <cstdint>
#include <string_view>

inline constexpr char HexDigits[] = "0123456789ABCDEF";

// Hexadecimal digits of a value, upper case. The width code chooses the form: magnitude 2 for
// four digits, anything else two (the low byte); negative drops leading zeros but keeps the
// last digit.
class HexNumber {
 public:
  constexpr HexNumber(uint16_t value, int widthCode) {
    char all[4];
    size_t n = 0;
    if (widthCode == 2 || widthCode == -2) {
      all[n++] = HexDigits[(value >> 12) & 0x0F];
      all[n++] = HexDigits[(value >> 8) & 0x0F];
    }
    all[n++] = HexDigits[(value >> 4) & 0x0F];
    all[n++] = HexDigits[value & 0x0F];
    size_t skip = 0;
    if (widthCode < 0) {
      while (skip + 1 < n && all[skip] == '0') ++skip;
    }
    for (size_t i = skip; i < n; ++i) digits_[length_++] = all[i];
  }
  constexpr operator std::string_view() const { return {digits_, length_}; }  // NOLINT: reads as its text

 private:
  char digits_[4] = {};
  size_t length_ = 0;
};

// Upper case of the letters a to z only, whatever the locale.
constexpr char UpperCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char LowerCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
