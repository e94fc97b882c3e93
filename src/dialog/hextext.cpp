// Hexadecimal text of bytes and 16-bit values, upper case.
#include "dialog/dialog.h"

void AppendHexByte(Context& ctx, uint8_t b) {
  ctx.HexText += ctx.HexDigits[(b >> 4) & 0x0F];
  ctx.HexText += ctx.HexDigits[b & 0x0F];
}

void HexText(Context& ctx, uint16_t value, int widthCode) {
  ctx.HexText.clear();
  if (widthCode == 2 || widthCode == -2) AppendHexByte(ctx, static_cast<uint8_t>(value >> 8));
  AppendHexByte(ctx, static_cast<uint8_t>(value & 0xFF));
  if (widthCode < 0) {
    size_t n = 0;
    while (n + 1 < ctx.HexText.size() && ctx.HexText[n] == '0') ++n;
    if (n > 0) ctx.HexText.erase(0, n);
  }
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
