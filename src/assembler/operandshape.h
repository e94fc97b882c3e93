// The shape of an instruction's operand: its text with every value replaced by '@', the
// registers and size marks in upper case. The same shape is made of the texts the disassembler
// writes, so a source line finds its opcode by the shape of what it says.
#pragma once

#include <array>
#include <string>
#include <string_view>

struct OperandShape {
  static constexpr size_t MaxValues = 3;
  std::string Shape;
  std::array<std::string_view, MaxValues> Values{};  // the text of each value, in order
  size_t Count = 0;
  bool TooMany = false;
};

// Fills `out` from an operand text; blanks are ignored.
void ShapeOf(std::string_view operand, OperandShape& out);

// The value placeholder of a shape.
constexpr char ValueMark = '@';
