// The per-variant opcode tables, with each opcode's operand reads worked out in advance.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "decode/instruction.h"

enum class StepRead : uint8_t { Byte, Word, Relative, BitNumber, SpecialPage };

// One symbol an operand names: how its value is read and how the table takes it.
struct OperandStep {
  StepRead Read = StepRead::Byte;
  uint8_t Width = 0;
  uint8_t Kind = 0;
  uint8_t Class = 0;
  uint8_t At = 1;  // the instruction byte where the read begins
};

struct OpcodeEntry {
  OpcodeForm Form;
  std::array<OperandStep, 3> Steps{};
  uint8_t StepCount = 0;
  uint8_t SourceSteps = 0;  // the steps of the Source field; the rest are Dest's
  bool EndsFlow = false;    // of Form.FlowKind, kept at hand for the passes
};

const OpcodeEntry& EntryOf(Variant variant, uint8_t opcode);

// The value that one step of an entry names, from the instruction's bytes at address. Bytes
// past `available` must read as 0; a branch displacement counts from the address after the
// bytes really read. The one place where operand values are made: Decode and the passes
// both take them from here.
constexpr uint16_t OperandValue(const OpcodeEntry& entry, const OperandStep& step, uint32_t address,
                                const std::array<uint8_t, 3>& bytes, int available) {
  switch (step.Read) {
    case StepRead::Byte: return bytes[step.At];
    case StepRead::Word: return static_cast<uint16_t>(bytes[step.At] | bytes[step.At + 1u] << 8);
    case StepRead::Relative: {
      const uint8_t d = bytes[step.At];
      const int after = step.At + 1 < available ? step.At + 1 : available;
      return static_cast<uint16_t>((d > 127 ? 0xFF00 : 0) + address + static_cast<uint32_t>(after) + d);
    }
    case StepRead::BitNumber: return static_cast<uint16_t>(entry.Form.Bit);
    case StepRead::SpecialPage: return static_cast<uint16_t>(0xFF00 + bytes[step.At]);
  }
  return 0;
}

// Decode with the opcode's entry at hand; the tracer calls it for every step, so it stands inline.
inline Instruction DecodeEntry(const OpcodeEntry& entry, uint32_t address, std::array<uint8_t, 3> bytes, int available) {
  if (available < 1) available = 1;
  for (int i = available; i < 3; ++i) bytes[static_cast<size_t>(i)] = 0;
  Instruction ins;
  ins.Address = address;
  ins.Opcode = bytes[0];
  ins.Form = entry.Form;
  ins.BytesRead = static_cast<uint8_t>(available < entry.Form.Length ? available : entry.Form.Length);
  ins.RefCount = entry.StepCount;
  ins.SourceRefs = entry.SourceSteps;
  for (int i = 0; i < entry.StepCount; ++i) {
    const OperandStep& step = entry.Steps[static_cast<size_t>(i)];
    const uint16_t value = OperandValue(entry, step, address, bytes, available);
    if (step.Kind == SymbolKind::Jump) ins.Target = value;  // a branch, jump or call target
    ins.Refs[static_cast<size_t>(i)] = {value, step.Width, step.Kind, step.Class};
  }
  return ins;
}
