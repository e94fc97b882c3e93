// Single numbers and names.
#include "assembler/simplevalue.h"

#include <string_view>

#include "assembler/chars.h"

using chars::Is;

const char* ReadDigits(const char* p, int defaultBase, SimpleValue& out) {
  if (!Is(*p, chars::Digit)) return nullptr;
  // Decimal digits, then BASE'DIGITS or digits in the default base, as ReadSimple reads them.
  int64_t value = 0;
  const char* q = p;
  // Stopping once the value passes LargestValue keeps the product from overflowing; the check
  // before the return then refuses it.
  for (; Is(*q, chars::Digit) && value <= LargestValue; ++q) value = value * 10 + (*q - '0');
  // The decimal value read so far turns out to be the base: 2'101 gives base 2, then 1, 2 and 5.
  if (*q == '\'' && value >= 2 && value <= 16) {
    const int base = static_cast<int>(value);
    value = 0;
    const char* const digits = ++q;
    for (; chars::DigitValue(*q) < base && value <= LargestValue; ++q) value = value * base + chars::DigitValue(*q);
    if (q == digits) return nullptr;
  } else if (defaultBase != 10) {
    // Plain digits were read as decimal, so they stand only when that is the default base.
    return nullptr;
  }
  if (Is(*q, chars::ValueChar) || value > LargestValue) return nullptr;
  out.Name = nullptr;
  out.Number = value;
  return q;
}

Expr ExprOf(const SimpleValue& v, NameTable& names) {
  Expr e;
  e.Terms = 1;
  if (v.Name == nullptr) {
    e.Number = v.Number;
  } else {
    e.NameCount = 1;
    e.Names[0] = names.Intern(std::string_view(v.Name, v.NameSize));
  }
  return e;
}
