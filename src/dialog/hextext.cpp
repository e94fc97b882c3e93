// Hexadecimal text of bytes and 16-bit values, upper case.
#include "dialog/dialog.h"

void HexText(Context& ctx, uint16_t value, int widthCode) { SetText(ctx.HexText, HexNumber(value, widthCode)); }

void WriteHexByte(Context& ctx, uint8_t b) {
  ConsoleWrite(ctx, HexNumber(b, 1));
  ConsoleFlush(ctx);
}
