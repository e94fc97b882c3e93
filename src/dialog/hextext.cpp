// Hexadecimal text of bytes and 16-bit values, upper case.
#include "dialog/dialog.h"

void AppendHexByte(Context& ctx, uint8_t b) {
  const char digits[2] = {ctx.HexDigits[(b >> 4) & 0x0F], ctx.HexDigits[b & 0x0F]};
  ctx.HexText.append(digits, 2);
}

void HexText(Context& ctx, uint16_t value, int widthCode) {
  // Built in place and assigned once: this runs for nearly every operand and listing column.
  const char* hex = ctx.HexDigits.data();
  char digits[4];
  size_t length = 0;
  if (widthCode == 2 || widthCode == -2) {
    digits[0] = hex[(value >> 12) & 0x0F];
    digits[1] = hex[(value >> 8) & 0x0F];
    length = 2;
  }
  digits[length] = hex[(value >> 4) & 0x0F];
  digits[length + 1] = hex[value & 0x0F];
  length += 2;
  size_t n = 0;
  if (widthCode < 0) {
    while (n + 1 < length && digits[n] == '0') ++n;
  }
  SetText(ctx.HexText, std::string_view(digits + n, length - n));
}

char HexDigit(int n) {
  char c = static_cast<char>('0' + n);
  return c > '9' ? static_cast<char>(c + 7) : c;
}

void WriteHexByte(Context& ctx, uint8_t b) {
  const char digits[2] = {HexDigit(b >> 4), HexDigit(b & 0x0F)};
  ConsoleWrite(ctx, std::string_view(digits, 2));
  ConsoleFlush(ctx);
}
