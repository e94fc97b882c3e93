// The line shapes the disassembler writes, assembled in one walk over the text: blank lines,
// label lines, instruction lines and .8 and .ASCII lines, with or without listing columns, their
// values single numbers or names. Any other line, or one with anything unusual in it (a comment,
// a blank inside, lower case, a sum), is left to the general path, which reads it (and reports
// its faults) as it always has; so a line assembles the same whichever path takes it.
#pragma once

#include <cstddef>

#include "assembler/assembly.h"

// Bytes that may be read past the end of a text (never used as part of it), so that a line is
// read without checking for the end of the buffer at every character.
constexpr size_t LinePadding = 32;

// Assembles the lines from p on (whole lines, up to `end`) while they have a common shape: the
// start of the first line that the general path must take, or `end`.
const char* AssembleCommonLines(Assembly& a, const char* p, const char* end);
