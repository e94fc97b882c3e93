// The instruction tables read the other way: from the written shape of an instruction
// (operation, condition, operand shape, and the bit number where the opcode holds one) to
// its opcode, for each variant.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "assembler/operandshape.h"
#include "decode/instruction.h"
#include "decode/opcodetable.h"

struct ShapeEntry {
  std::array<int16_t, 8> Opcodes{-1, -1, -1, -1, -1, -1, -1, -1};  // by bit number when HasBit
  uint8_t Opcode = 0;  // the first of Opcodes, written until a bit number chooses
  bool HasBit = false;
  uint8_t Length = 1;
  std::array<StepRead, 3> Steps{};  // how each value of the text is encoded, in text order
  uint8_t StepCount = 0;
  // Of the MELPS740 only with MUL and DIV (+1), only without them (-1), or of both (0).
  int8_t MulDiv = 0;
};

// The key of an instruction in three words, as a line is read without building the text: the
// operation with its condition (up to 16 characters, each word filled from its low byte), and the
// operand's shape, its characters packed five bits each (ShapeCode) from the low bits on, which
// holds a shape of up to 12 characters.
struct PackedKey {
  std::array<uint64_t, 2> Op{};
  uint64_t Shape = 0;
  bool operator==(const PackedKey& o) const { return Op[0] == o.Op[0] && Op[1] == o.Op[1] && Shape == o.Shape; }
  uint64_t Hash() const {
    return (Op[0] * 0x9E3779B97F4A7C15u) ^ (Op[1] * 0xC2B2AE3D27D4EB4Fu) ^ (Shape * 0x165667B19E3779F9u);
  }
};
constexpr size_t MostPackedShape = 12;

// The five-bit code of a character a shape may hold (its marks, registers, size marks and the
// value placeholder), or 0 for one that no shape holds.
inline constexpr std::array<uint8_t, 256> ShapeCodes = [] {
  std::array<uint8_t, 256> codes{};
  const char alphabet[] = "#{}!+,:-^@AXYSFRP168.";
  for (uint8_t i = 0; alphabet[i] != '\0'; ++i) codes[static_cast<unsigned char>(alphabet[i])] = static_cast<uint8_t>(i + 1);
  return codes;
}();
constexpr uint8_t ShapeCode(char c) { return ShapeCodes[static_cast<unsigned char>(c)]; }

class OpcodeMap {
 public:
  // The variants' tables in one map; a shape that two opcodes share is noted as ambiguous.
  explicit OpcodeMap(std::initializer_list<Variant> variants);

  const ShapeEntry* Find(const ShapeKey& key) const {
    for (size_t s = SlotOf(key);; s = (s + 1) & (Slots - 1)) {
      if (slots_[s] == 0) return nullptr;
      const Keyed& k = entries_[slots_[s] - 1u];
      if (k.Key == key) return &k.Entry;
    }
  }
  const ShapeEntry* Find(std::string_view key) const;
  // The same by the packed key; nullptr also for the few keys too long to pack.
  const ShapeEntry* Find(const PackedKey& key) const {
    for (size_t s = key.Hash() >> 54;; s = (s + 1) & (Slots - 1)) {
      if (packedSlots_[s] == 0) return nullptr;
      const size_t i = packedSlots_[s] - 1u;
      if (packed_[i] == key) return &entries_[i].Entry;
    }
  }
  // Keys that stand for two opcodes (the tests prove there are none).
  const std::vector<std::string>& Ambiguous() const { return ambiguous_; }

 private:
  // Open addressing over a table a few times larger than the largest variant's 231 shapes.
  static constexpr size_t Slots = 1024;
  struct Keyed {
    ShapeKey Key;
    ShapeEntry Entry;
  };
  static size_t SlotOf(const ShapeKey& key) { return static_cast<size_t>(key.Hash() >> 54); }
  void Add(Variant v, int8_t mulDiv);
  void IndexPacked();
  ShapeEntry& Insert(const ShapeKey& key, bool& fresh);

  std::vector<Keyed> entries_;
  std::array<uint16_t, Slots> slots_{};  // an entry's number + 1, or 0
  std::vector<std::string> ambiguous_;
  std::vector<PackedKey> packed_;            // by entry
  std::array<uint16_t, Slots> packedSlots_{};  // an entry's number + 1, or 0
};

// The key of an instruction: the operation in upper case, a comma and the condition when there
// is one, a TAB; the operand's shape follows (ShapeOf).
void InstructionKey(std::string_view mnemonic, std::string_view condition, ShapeKey& key);

// The key of an opcode, made of the text the disassembler writes for it (names in place of the
// values). Empty for an opcode that the variant takes as a data byte.
std::string KeyOf(Variant v, uint8_t opcode);

// The map for an instruction set as .PROCSET names it (R6502, R65C02, R65SC02, MELPS740: the
// MELPS740 with and without MUL and DIV in one map), or nullptr for another name. A map is
// made the first time it is asked for.
const OpcodeMap* MapOfProcSet(std::string_view name);

// True when some instruction set knows the operation.
bool IsOperation(std::string_view mnemonic);
