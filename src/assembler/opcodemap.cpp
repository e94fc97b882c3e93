// The inverted instruction tables.
#include "assembler/opcodemap.h"

#include "assembler/operandshape.h"
#include "decode/names.h"
#include "decode/operandformats.h"

namespace {
constexpr char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A field as the disassembler writes it, with the name N for each value.
void AppendField(std::string& text, Field f) {
  if (f.Form == FieldForm::Register) {
    text += RegisterText(f.Arg);
    return;
  }
  const FieldPieces pieces = PiecesOf(f);
  text += pieces.Text[0];
  for (int i = 0; i < pieces.Symbols; ++i) {
    text += 'N';
    text += pieces.Text[static_cast<size_t>(i) + 1];
  }
}
}  // namespace

void InstructionKey(std::string_view mnemonic, std::string_view condition, std::string_view shape, std::string& key) {
  key.clear();
  for (char c : mnemonic) key += Upper(c);
  if (!condition.empty()) {
    key += ',';
    for (char c : condition) key += Upper(c);
  }
  key += '\t';
  key += shape;
}

std::string KeyOf(Variant v, uint8_t opcode) {
  const OpcodeForm& form = FormOf(v, opcode);
  if (form.FlowKind == Flow::DataByte) return {};
  std::string operand;
  AppendField(operand, form.Source);
  if (form.Dest.Form != FieldForm::None) {
    operand += ',';
    AppendField(operand, form.Dest);
  }
  OperandShape shape;
  ShapeOf(operand, shape);
  std::string key;
  InstructionKey(OperationName(form.Operation), form.Condition >= 0 ? RegisterText(form.Condition) : "", shape.Shape,
                 key);
  return key;
}

OpcodeMap::OpcodeMap(std::initializer_list<Variant> variants) {
  const bool both = variants.size() > 1;
  for (Variant v : variants) Add(v, !both ? 0 : v == Variant::Melps740MulDiv ? 1 : -1);
}

void OpcodeMap::Add(Variant v, int8_t mulDiv) {
  for (int op = 0; op < 256; ++op) {
    const std::string key = KeyOf(v, static_cast<uint8_t>(op));
    if (key.empty()) continue;
    const OpcodeForm& form = FormOf(v, static_cast<uint8_t>(op));
    const OpcodeEntry& entry = EntryOf(v, static_cast<uint8_t>(op));
    const size_t bit = form.Bit >= 0 ? static_cast<size_t>(form.Bit) : 0;
    auto [it, fresh] = map_.try_emplace(key);
    ShapeEntry& e = it->second;
    if (fresh) {
      e.HasBit = form.Bit >= 0;
      e.Length = form.Length;
      e.StepCount = entry.StepCount;
      for (size_t i = 0; i < entry.StepCount; ++i) e.Steps[i] = entry.Steps[i].Read;
      e.MulDiv = mulDiv;
    } else if (e.MulDiv != mulDiv && e.Opcodes[bit] == op) {
      e.MulDiv = 0;  // the same instruction in both MELPS740 tables
      continue;
    }
    if (e.Opcodes[bit] >= 0 || e.HasBit != (form.Bit >= 0)) {
      ambiguous_.push_back(key);
      continue;
    }
    e.Opcodes[bit] = static_cast<int16_t>(op);
  }
}

const OpcodeMap* MapOfProcSet(std::string_view name) {
  static const OpcodeMap r6502{Variant::R6502};
  static const OpcodeMap r65c02{Variant::R65C02};
  static const OpcodeMap r65sc02{Variant::R65SC02};
  static const OpcodeMap melps{Variant::Melps740MulDiv, Variant::Melps740};
  if (name == "R6502") return &r6502;
  if (name == "R65C02") return &r65c02;
  if (name == "R65SC02") return &r65sc02;
  if (name == "MELPS740") return &melps;
  return nullptr;
}

bool IsOperation(std::string_view mnemonic) {
  std::string upper;
  for (char c : mnemonic) upper += Upper(c);
  for (int code = 0; code < 256; ++code) {
    if (OperationName(code) == upper) return true;
  }
  return false;
}
