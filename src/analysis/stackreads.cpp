// Routines that read their return address on the stack: those that step over the bytes behind
// their call, and those that pull it to take data from behind the call.
#include <cstring>

#include "analysis/opcodes.h"
#include "analysis/tracer.h"

uint32_t Tracer::StepsOverAfterCall(uint32_t routine) const {
  constexpr int Steps = 16;
  constexpr uint32_t MostSkipped = 8;
  if (!Holds(routine) || !map_.IsStart(routine) || !MayStepOver(routine)) return 0;
  // The sequence: TSX; ...; LDA 01xx,X; [STA]...; CLC or SEC; ADC #n; STA 01xx,X, with X
  // left alone after the TSX.
  bool stackInX = false;
  uint32_t slot = 0;  // the stack address whose byte A holds, or 0
  int carry = -1;     // known carry before the ADC, or -1
  for (uint32_t pc = routine, n = 0; n < Steps && Holds(pc) && map_.IsStart(pc); ++n) {
    const uint8_t op = ByteAt(pc);
    const uint8_t length = map_.LengthAt(pc);
    const uint32_t word = length == 3 ? static_cast<uint32_t>(ByteAt(pc + 1) | ByteAt(pc + 2) << 8) : 0;
    switch (op) {
      case Opcodes::StackToX: stackInX = true; break;
      case Opcodes::LoadIndexedX:
        slot = stackInX && word >= 0x0101 && word <= 0x0109 ? word : 0;
        carry = -1;
        break;
      case Opcodes::StoreZeroPage: case Opcodes::StoreAbsolute: case Opcodes::PushA: break;
      case 0x86: case 0x8E: case 0x84: case 0x8C: break;  // STX, STY
      case Opcodes::ClearCarry: carry = 0; break;
      case Opcodes::SetCarry: carry = 1; break;
      case Opcodes::AddImmediate:
        if (slot == 0 || carry < 0) return 0;
        for (uint32_t at = pc + length; n < Steps && Holds(at) && map_.IsStart(at); at += map_.LengthAt(at), ++n) {
          const uint8_t next = ByteAt(at);
          if (next == Opcodes::StoreIndexedX && map_.LengthAt(at) == 3 && static_cast<uint32_t>(ByteAt(at + 1) | ByteAt(at + 2) << 8) == slot) {
            const uint32_t skipped = ByteAt(pc + 1) + static_cast<uint32_t>(carry);
            return skipped <= MostSkipped ? skipped : 0;
          }
          if (next != Opcodes::StoreZeroPage && next != Opcodes::StoreAbsolute) return 0;  // only stores of the sum before it goes back
        }
        return 0;
      default:
        // Anything else must leave X (the stack pointer) and A (the return address) alone.
        if (slot != 0 || forms_[op].Kind != Flow::Continue) return 0;
        if (op == 0xAA || op == 0xA2 || op == 0xA6 || op == 0xAE || op == 0xB6 || op == 0xBE || op == 0xE8 || op == 0xCA) stackInX = false;
        break;
    }
    pc += length;
  }
  return 0;
}

bool PullsReturnAddress(const ImageView& image, uint32_t routine) {
  // An interpreter saves the registers it will hand back (STA, STX, STY) before it pulls.
  constexpr int MostSaves = 3;
  for (int saves = 0; saves <= MostSaves && image.Holds(routine); ++saves) {
    const uint8_t opcode = image.At(routine);
    if (PullsReturnAddress(opcode)) return true;
    const uint32_t save = SaveLength(opcode);
    if (save == 0) return false;
    routine += save;
  }
  return false;
}

bool Tracer::SomeStartPulls() const {
  if (map_.Instructions() == 0) return false;
  for (const uint8_t opcode : {Opcodes::PullA, Opcodes::StackToX}) {
    for (const uint8_t* p = bytes_; ; ++p) {
      p = static_cast<const uint8_t*>(std::memchr(p, opcode, size_ - static_cast<size_t>(p - bytes_)));
      if (p == nullptr) break;
      if (map_.IsStart(start_ + static_cast<uint32_t>(p - bytes_))) return true;
    }
  }
  return false;
}
