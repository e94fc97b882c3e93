// Decode: the bytes of one instruction become its value, with the symbols its operands name.
#include "decode/instruction.h"

#include "decode/opcodetable.h"

Instruction Decode(Variant variant, uint32_t address, const std::array<uint8_t, 3>& bytes, int available) {
  return DecodeEntry(EntryOf(variant, bytes[0]), address, bytes, available);
}
