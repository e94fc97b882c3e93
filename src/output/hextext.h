// A byte in hexadecimal on the console.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "output/text.h"

void WriteHexByte(Console& console, uint8_t b);  // to the console
