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
};

struct OpcodeEntry {
  OpcodeForm Form;
  std::array<OperandStep, 3> Steps{};
  uint8_t StepCount = 0;
  uint8_t SourceSteps = 0;  // the steps of the Source field; the rest are Dest's
};

const OpcodeEntry& EntryOf(Variant variant, uint8_t opcode);

// Decode with the opcode's entry at hand; the passes call it for every line, so it stands inline.
inline Instruction DecodeEntry(const OpcodeEntry& entry, uint32_t address, const std::array<uint8_t, 3>& bytes, int available) {
  Instruction ins;
  ins.Address = address;
  ins.Opcode = bytes[0];
  ins.Form = entry.Form;
  if (available < 1) available = 1;
  ins.BytesRead = static_cast<uint8_t>(available < entry.Form.Length ? available : entry.Form.Length);
  ins.RefCount = entry.StepCount;
  ins.SourceRefs = entry.SourceSteps;
  int pos = 1;  // after the opcode; bytes past `available` read as 0
  auto next = [&]() -> uint8_t { return pos < available ? bytes[static_cast<size_t>(pos++)] : (++pos, 0); };
  for (int i = 0; i < entry.StepCount; ++i) {
    const OperandStep& step = entry.Steps[static_cast<size_t>(i)];
    uint16_t value = 0;
    switch (step.Read) {
      case StepRead::Byte: value = next(); break;
      case StepRead::Word: {
        const uint8_t low = next();
        value = static_cast<uint16_t>(low | next() << 8);
        break;
      }
      case StepRead::Relative: {
        // The displacement counts from the address after the bytes really read.
        const uint8_t d = next();
        const uint32_t base = address + static_cast<uint32_t>(pos < available ? pos : available);
        value = static_cast<uint16_t>((d > 127 ? 0xFF00 : 0) + base + d);
        break;
      }
      case StepRead::BitNumber: value = static_cast<uint16_t>(entry.Form.Bit); break;
      case StepRead::SpecialPage:
        value = static_cast<uint16_t>(0xFF00 + next());
        break;
    }
    if (step.Kind == SymbolKind::Jump) ins.Target = value;  // a branch, jump or call target
    ins.Refs[static_cast<size_t>(i)] = {value, step.Width, step.Kind, step.Class};
  }
  return ins;
}

