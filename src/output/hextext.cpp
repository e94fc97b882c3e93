// A byte in hexadecimal on the console.
#include "output/hextext.h"

#include "output/console.h"

void WriteHexByte(Console& console, uint8_t b) {
  ConsoleWrite(console, HexNumber(b, 1));
  ConsoleFlush(console);
}
