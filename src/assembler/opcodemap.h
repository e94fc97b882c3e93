// The instruction tables read the other way: from the written shape of an instruction
// (operation, condition, operand shape, and the bit number where the opcode holds one) to
// its opcode, for each variant.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "decode/instruction.h"
#include "decode/opcodetable.h"

struct ShapeEntry {
  std::array<int16_t, 8> Opcodes{-1, -1, -1, -1, -1, -1, -1, -1};  // by bit number when HasBit
  bool HasBit = false;
  uint8_t Length = 1;
  std::array<StepRead, 3> Steps{};  // how each value of the text is encoded, in text order
  uint8_t StepCount = 0;
  // Of the MELPS740 only with MUL and DIV (+1), only without them (-1), or of both (0).
  int8_t MulDiv = 0;
};

class OpcodeMap {
 public:
  // The variants' tables in one map; a shape that two opcodes share is noted as ambiguous.
  explicit OpcodeMap(std::initializer_list<Variant> variants);

  const ShapeEntry* Find(const std::string& key) const {
    const auto found = map_.find(key);
    return found == map_.end() ? nullptr : &found->second;
  }
  // Keys that stand for two opcodes (the tests prove there are none).
  const std::vector<std::string>& Ambiguous() const { return ambiguous_; }
  const std::unordered_map<std::string, ShapeEntry>& Entries() const { return map_; }

 private:
  void Add(Variant v, int8_t mulDiv);
  std::unordered_map<std::string, ShapeEntry> map_;
  std::vector<std::string> ambiguous_;
};

// The key of an instruction: the operation in upper case, a comma and the condition when there
// is one, a TAB and the operand's shape.
void InstructionKey(std::string_view mnemonic, std::string_view condition, std::string_view shape, std::string& key);

// The key of an opcode, made of the text the disassembler writes for it (names in place of the
// values). Empty for an opcode that the variant takes as a data byte.
std::string KeyOf(Variant v, uint8_t opcode);

// The map for an instruction set as .PROCSET names it (R6502, R65C02, R65SC02, MELPS740: the
// MELPS740 with and without MUL and DIV in one map), or nullptr for another name.
const OpcodeMap* MapOfProcSet(std::string_view name);

// True when some instruction set knows the operation.
bool IsOperation(std::string_view mnemonic);
