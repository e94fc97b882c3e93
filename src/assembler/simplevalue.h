// The values nearly every line holds: one number or one name, read where it stands in the text
// with nothing copied.
#pragma once

#include <cstdint>

#include "assembler/chars.h"
#include "assembler/values.h"

// (Left uninitialised when made: a reader fills it.)
struct SimpleValue {
  const char* Name;  // the name, or nullptr for a number
  uint32_t NameSize;
  int64_t Number;
};

// A number in any base at p, as ReadSimple reads it; its end, or nullptr.
const char* ReadDigits(const char* p, int defaultBase, SimpleValue& out);

// Reads the value at p: a name, or a number as ReadSimple reads it, ending where the value
// characters end. Its end, or nullptr for a value ReadSimple would not take (the general reader
// then decides).
inline const char* ReadSimpleValue(const char* p, int defaultBase, SimpleValue& out) {
  if (chars::Is(*p, chars::NameStart)) {
    const char* q = p + 1;
    while (chars::Is(*q, chars::NameChar)) ++q;
    if (*q == '\'') return nullptr;
    out.Name = p;
    out.NameSize = static_cast<uint32_t>(q - p);
    return q;
  }
  if (p[0] == '1' && p[1] == '6' && p[2] == '\'') {
    // 16'DIGITS, the form the disassembler writes: at most 6 digits cannot grow past the largest.
    int64_t value = 0;
    const char* q = p + 3;
    for (int d; (d = chars::DigitValue(*q)) < 16 && q < p + 9; ++q) value = value * 16 + d;
    if (q == p + 3 || chars::Is(*q, chars::ValueChar)) return ReadDigits(p, defaultBase, out);
    out.Name = nullptr;
    out.Number = value;
    return q;
  }
  return ReadDigits(p, defaultBase, out);
}

// The value as a sum of one term; a name is interned here.
Expr ExprOf(const SimpleValue& v, NameTable& names);
