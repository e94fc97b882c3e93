// Hexadecimal text of a value into the current line, and a byte in hexadecimal on the console.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "output/text.h"

void HexText(CurrentLine& line, uint16_t value, int widthCode);
void WriteHexByte(Console& console, uint8_t b);  // to the console
