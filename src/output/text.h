// The text helpers every layer uses: hexadecimal numbers and upper case.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr char HexDigits[] = "0123456789ABCDEF";

// Writes the hexadecimal digits of a value, upper case, at out and returns their number; all
// four characters at out may be written. The width code chooses the form: magnitude 2 for four
// digits, anything else two (the low byte); negative drops leading zeros but keeps the last
// digit.
constexpr size_t WriteHex(char* out, uint16_t value, int widthCode) {
  const bool word = widthCode == 2 || widthCode == -2;
  const unsigned v = word ? value : value & 0xFFu;
  size_t n = word ? 4 : 2;
  if (widthCode < 0) n = v == 0 ? 1 : (static_cast<size_t>(std::bit_width(v)) + 3) / 4;
  // The digits moved to the top of 16 bits, written without a loop.
  const unsigned top = v << (4 * (4 - n));
  out[0] = HexDigits[(top >> 12) & 0x0F];
  out[1] = HexDigits[(top >> 8) & 0x0F];
  out[2] = HexDigits[(top >> 4) & 0x0F];
  out[3] = HexDigits[top & 0x0F];
  return n;
}

// The digits of WriteHex as a text of their own.
class HexNumber {
 public:
  constexpr HexNumber(uint16_t value, int widthCode) : length_(WriteHex(digits_, value, widthCode)) {}
  constexpr operator std::string_view() const { return {digits_, length_}; }  // NOLINT: reads as its text

 private:
  char digits_[4] = {};
  size_t length_ = 0;
};

// Upper case of the letters a to z only, whatever the locale.
constexpr char UpperCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char LowerCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
