// Hexadecimal text of bytes and 16-bit values, upper case.
#include "output/hextext.h"

#include "output/console.h"

void HexText(CurrentLine& line, uint16_t value, int widthCode) { SetText(line.HexText, HexNumber(value, widthCode)); }

void WriteHexByte(Console& console, uint8_t b) {
  ConsoleWrite(console, HexNumber(b, 1));
  ConsoleFlush(console);
}
