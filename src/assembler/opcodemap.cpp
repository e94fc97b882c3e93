// The inverted instruction tables.
#include "assembler/opcodemap.h"

#include <algorithm>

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
  // A lone N is none of the registers A, X, Y, S and F that ShapeOf keeps, so it comes out as '@',
  // just as a number or name in a source line does.
  for (int i = 0; i < pieces.Symbols; ++i) {
    text += 'N';
    text += pieces.Text[static_cast<size_t>(i) + 1];
  }
}

// The key of an opcode, in the form the map keeps.
bool OpcodeKey(Variant v, uint8_t opcode, ShapeKey& key) {
  const OpcodeForm& form = FormOf(v, opcode);
  if (form.FlowKind == Flow::DataByte) return false;
  std::string operand;
  AppendField(operand, form.Source);
  if (form.Dest.Form != FieldForm::None) {
    operand += ',';
    AppendField(operand, form.Dest);
  }
  // InstructionKey clears the key and ShapeOf appends to it, so the order matters. The values
  // ShapeOf collects are only placeholders here and are dropped.
  InstructionKey(OperationName(form.Operation), form.Condition >= 0 ? RegisterText(form.Condition) : "", key);
  OperandShape values;
  ShapeOf(operand, key, values);
  return true;
}
}  // namespace

void InstructionKey(std::string_view mnemonic, std::string_view condition, ShapeKey& key) {
  KeyPiece piece;
  for (char c : mnemonic) piece.Add(Upper(c));
  if (!condition.empty()) {
    piece.Add(',');
    for (char c : condition) piece.Add(Upper(c));
  }
  piece.Add('\t');
  key.Clear();
  piece.AppendTo(key);
}

std::string KeyOf(Variant v, uint8_t opcode) {
  ShapeKey key;
  return OpcodeKey(v, opcode, key) ? std::string(key.Text()) : std::string();
}

const ShapeEntry* OpcodeMap::Find(std::string_view text) const {
  ShapeKey key;
  key.Append(text.data(), text.size());
  return key.TooLong() ? nullptr : Find(key);
}

OpcodeMap::OpcodeMap(std::initializer_list<Variant> variants) {
  entries_.reserve(256);
  const bool both = variants.size() > 1;
  // With two variants in the map, entries carry +1 or -1 by their table until Add meets the same
  // instruction in the other one; a map of one variant marks them 0.
  for (Variant v : variants) Add(v, !both ? 0 : v == Variant::Melps740MulDiv ? 1 : -1);
  for (Keyed& k : entries_) {
    const auto first = std::find_if(k.Entry.Opcodes.begin(), k.Entry.Opcodes.end(), [](int16_t op) { return op >= 0; });
    // The opcodes are all still -1 only where Add refused a key as too long; Opcode is then 255.
    k.Entry.Opcode = static_cast<uint8_t>(first != k.Entry.Opcodes.end() ? *first : -1);
  }
  IndexPacked();
}

void OpcodeMap::IndexPacked() {
  packed_.resize(entries_.size());
  for (size_t i = 0; i < entries_.size(); ++i) {
    const std::string_view text = entries_[i].Key.Text();
    const size_t tab = text.find('\t');
    const std::string_view op = text.substr(0, tab), shape = text.substr(tab + 1);
    // A key that does not fit gets no slot, so the packed Find ends in nullptr for it; its element
    // of packed_ stays, to keep the numbering equal to that of entries_.
    if (op.size() > 16 || shape.size() > MostPackedShape) continue;
    PackedKey& key = packed_[i];
    for (size_t c = 0; c < op.size(); ++c) key.Op[c / 8] |= uint64_t{static_cast<unsigned char>(op[c])} << (c % 8 * 8);
    // Codes of shape characters start at 1, and 12 of them take 60 bits. For #@ the codes 1 and 10
    // give 1 + 10 * 32 = 321.
    for (size_t c = 0; c < shape.size(); ++c) key.Shape |= uint64_t{ShapeCode(shape[c])} << (5 * c);
    size_t s = key.Hash() >> 54;
    while (packedSlots_[s] != 0) s = (s + 1) & (Slots - 1);
    packedSlots_[s] = static_cast<uint16_t>(i + 1);
  }
}

// The reference points into entries_, so use it before the next Insert, whose push_back can move
// the vector.
ShapeEntry& OpcodeMap::Insert(const ShapeKey& key, bool& fresh) {
  size_t s = SlotOf(key);
  for (; slots_[s] != 0; s = (s + 1) & (Slots - 1)) {
    Keyed& k = entries_[slots_[s] - 1u];
    if (k.Key == key) {
      fresh = false;
      return k.Entry;
    }
  }
  entries_.push_back({key, {}});
  slots_[s] = static_cast<uint16_t>(entries_.size());
  fresh = true;
  return entries_.back().Entry;
}

void OpcodeMap::Add(Variant v, int8_t mulDiv) {
  ShapeKey key;
  for (int op = 0; op < 256; ++op) {
    if (!OpcodeKey(v, static_cast<uint8_t>(op), key)) continue;
    const OpcodeForm& form = FormOf(v, static_cast<uint8_t>(op));
    const OpcodeEntry& entry = EntryOf(v, static_cast<uint8_t>(op));
    const size_t bit = form.Bit >= 0 ? static_cast<size_t>(form.Bit) : 0;
    bool fresh = false;
    ShapeEntry& e = Insert(key, fresh);
    // The first opcode of a shape sets the encoding for the whole entry; later ones with the same
    // key only fill their own place in Opcodes, chosen by bit number.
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
    // The opcode already in place stays and the key is noted. Opcodes with and without a bit
    // number cannot share an entry, as HasBit decides how Opcodes is indexed.
    if (e.Opcodes[bit] >= 0 || e.HasBit != (form.Bit >= 0) || key.TooLong()) {
      ambiguous_.emplace_back(key.Text());
      continue;
    }
    e.Opcodes[bit] = static_cast<int16_t>(op);
  }
}

// Names match exactly, case included. Each map is a function-local static, so pointers to it and
// its entries hold for later calls.
const OpcodeMap* MapOfProcSet(std::string_view name) {
  if (name == "R6502") {
    static const OpcodeMap map{Variant::R6502};
    return &map;
  }
  if (name == "R65C02") {
    static const OpcodeMap map{Variant::R65C02};
    return &map;
  }
  if (name == "R65SC02") {
    static const OpcodeMap map{Variant::R65SC02};
    return &map;
  }
  if (name == "MELPS740") {
    static const OpcodeMap map{Variant::Melps740MulDiv, Variant::Melps740};
    return &map;
  }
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
