// Operand shapes.
#include "assembler/operandshape.h"

#include "assembler/chars.h"

namespace {
using chars::Is;
using chars::Upper;

// A size mark at p: R8^, SP^, 16^ or 8^ in any case; its length, or 0.
size_t SizeMarkAt(const char* p, const char* end) {
  const char c = Upper(p[0]);
  if (end - p >= 2 && c == '8') return p[1] == '^' ? 2 : 0;
  if (end - p < 3 || p[2] != '^') return 0;
  const char d = Upper(p[1]);
  return (c == 'R' && d == '8') || (c == 'S' && d == 'P') || (c == '1' && d == '6') ? 3 : 0;
}

bool IsRegister(const char* p, const char* end) {
  if (end - p != 1) return false;
  const char c = Upper(p[0]);
  return c == 'A' || c == 'X' || c == 'Y' || c == 'S' || c == 'F';
}

// The end of a value that starts at p: names and numbers joined by + and -.
const char* ValueEnd(const char* p, const char* end) {
  while (true) {
    while (p < end && Is(*p, chars::ValueChar)) ++p;
    if (end - p >= 2 && (*p == '+' || *p == '-') && Is(p[1], chars::ValueChar) && p[1] != '\'') {
      ++p;
      continue;
    }
    return p;
  }
}
}  // namespace

void ShapeOf(std::string_view operand, ShapeKey& key, OperandShape& out) {
  KeyPiece shape;
  out.Count = 0;
  out.TooMany = false;
  const char* p = operand.data();
  const char* const end = p + operand.size();
  while (p < end) {
    const char c = *p;
    if (Is(c, chars::Blank)) {
      ++p;
      continue;
    }
    if (Is(c, chars::SizeMarkStart)) {
      if (const size_t mark = SizeMarkAt(p, end)) {
        for (size_t i = 0; i < mark; ++i) shape.Add(Upper(p[i]));
        p += mark;
        continue;
      }
    }
    if (c == '.') {
      // A suffix such as the .16 of a division: not a value.
      shape.Add(c);
      for (++p; p < end && Is(*p, chars::Digit); ++p) shape.Add(*p);
    } else if (Is(c, chars::ValueChar) && c != '\'') {
      const char* valueEnd = ValueEnd(p, end);
      if (IsRegister(p, valueEnd)) {
        shape.Add(Upper(c));
      } else {
        shape.Add(ValueMark);
        if (out.Count < OperandShape::MaxValues) {
          out.Values[out.Count++] = std::string_view(p, static_cast<size_t>(valueEnd - p));
        } else {
          out.TooMany = true;
        }
      }
      p = valueEnd;
    } else {
      shape.Add(c);
      ++p;
    }
  }
  shape.AppendTo(key);
}
