// The text helpers every layer uses: hexadecimal numbers and upper case.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr char HexDigits[] = "0123456789ABCDEF";

// Two hexadecimal digits for every byte, so that four digits take two look-ups.
inline constexpr auto HexPairs = [] {
  struct Pairs {
    char Digits[256][2];
  } pairs{};
  for (unsigned b = 0; b < 256; ++b) {
    pairs.Digits[b][0] = HexDigits[b >> 4];
    pairs.Digits[b][1] = HexDigits[b & 0x0F];
  }
  return pairs;
}();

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
  const unsigned top = (v << (4 * (4 - n))) & 0xFFFFu;
  const char* high = HexPairs.Digits[top >> 8];
  const char* low = HexPairs.Digits[top & 0xFF];
  out[0] = high[0];
  out[1] = high[1];
  out[2] = low[0];
  out[3] = low[1];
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
