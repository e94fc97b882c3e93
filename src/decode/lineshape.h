// The text of an instruction line around the names of its symbols, worked out in advance for
// every opcode of every variant from its form: pass 2 then makes a line out of a few
// fixed-size copies and the names.
#pragma once

#include <cstdint>
#include <string_view>

#include "context/shorttext.h"
#include "decode/instruction.h"
#include "decode/names.h"
#include "decode/operandformats.h"
#include "output/text.h"

// A field: Lead, the first symbol's name, After, the second symbol's name; Symbols of them (0
// to 2). A register field is its name alone.
struct FieldShape {
  PaddedText<16> Lead;
  PaddedText<4> After;
  uint8_t Symbols = 0;
};

struct LineShape {
  PaddedText<8> Mnemonic;
  PaddedText<4> Condition;
  FieldShape Source;
  FieldShape Dest;
};

constexpr FieldShape ShapeOfField(Field f) {
  if (f.Form == FieldForm::Register) return {RegisterText(f.Arg), {}, 0};
  const FieldPieces pieces = PiecesOf(f);
  if (!pieces.Text[2].empty() || (pieces.Symbols == 0 && !pieces.Text[1].empty())) throw "text after the last symbol";
  return {pieces.Text[0], pieces.Text[1], static_cast<uint8_t>(pieces.Symbols)};
}

// The line of an opcode; a byte the variant does not know is a one-byte data line.
constexpr LineShape ShapeOfForm(const OpcodeForm& form, uint8_t opcode) {
  LineShape shape;
  if (form.FlowKind == Flow::DataByte) {
    char number[8] = {'1', '6', '\''};
    const HexNumber hex(opcode, 1);
    const std::string_view digits = hex;
    for (size_t i = 0; i < digits.size(); ++i) number[3 + i] = digits[i];
    shape.Mnemonic = std::string_view(".8");
    shape.Source.Lead = std::string_view(number, 3 + digits.size());
    return shape;
  }
  shape.Mnemonic = OperationName(form.Operation);
  if (form.Condition >= 0) shape.Condition = RegisterText(form.Condition);
  shape.Source = ShapeOfField(form.Source);
  shape.Dest = ShapeOfField(form.Dest);
  return shape;
}

// The shape of an opcode in a variant (made with the opcode tables, opcodeforms.cpp).
const LineShape& ShapeOf(Variant variant, uint8_t opcode);
