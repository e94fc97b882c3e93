// Operand shapes.
#include "assembler/operandshape.h"

#include "assembler/values.h"

namespace {
constexpr char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A size mark at text[pos]: R8^, SP^, 16^ or 8^; its length, or 0.
size_t SizeMarkAt(std::string_view text, size_t pos) {
  for (std::string_view mark : {"R8^", "SP^", "16^", "8^"}) {
    if (text.size() - pos < mark.size()) continue;
    bool same = true;
    for (size_t i = 0; i < mark.size() && same; ++i) same = Upper(text[pos + i]) == mark[i];
    if (same) return mark.size();
  }
  return 0;
}

bool IsRegister(std::string_view word) {
  if (word.size() != 1) return false;
  const char c = Upper(word[0]);
  return c == 'A' || c == 'X' || c == 'Y' || c == 'S' || c == 'F';
}

// The end of a value that starts at pos: names and numbers joined by + and -.
size_t ValueEnd(std::string_view text, size_t pos) {
  while (true) {
    while (pos < text.size() && (IsNameChar(text[pos]) || text[pos] == '\'')) ++pos;
    if (pos + 1 < text.size() && (text[pos] == '+' || text[pos] == '-') && IsNameChar(text[pos + 1])) {
      ++pos;
      continue;
    }
    return pos;
  }
}
}  // namespace

void ShapeOf(std::string_view operand, OperandShape& out) {
  out.Shape.clear();
  out.Count = 0;
  out.TooMany = false;
  size_t pos = 0;
  while (pos < operand.size()) {
    const char c = operand[pos];
    if (c == ' ' || c == '\t') {
      ++pos;
    } else if (const size_t mark = SizeMarkAt(operand, pos)) {
      for (size_t i = 0; i < mark; ++i) out.Shape += Upper(operand[pos + i]);
      pos += mark;
    } else if (c == '.') {
      // A suffix such as the .16 of a division: not a value.
      out.Shape += c;
      for (++pos; pos < operand.size() && IsDigit(operand[pos]); ++pos) out.Shape += operand[pos];
    } else if (IsNameChar(c)) {
      const size_t end = ValueEnd(operand, pos);
      const std::string_view word = operand.substr(pos, end - pos);
      if (IsRegister(word)) {
        out.Shape += Upper(c);
      } else {
        out.Shape += ValueMark;
        if (out.Count < OperandShape::MaxValues) {
          out.Values[out.Count++] = word;
        } else {
          out.TooMany = true;
        }
      }
      pos = end;
    } else {
      out.Shape += c;
      ++pos;
    }
  }
}
