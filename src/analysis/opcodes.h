// The opcodes the analysis's rules look for by their byte. Every variant of the family, the
// 740 included, gives them the same instructions.
#pragma once

#include <cstdint>

namespace Opcodes {
constexpr uint8_t Break = 0x00;
constexpr uint8_t ShiftA = 0x0A;
constexpr uint8_t ClearCarry = 0x18;
constexpr uint8_t BitZeroPage = 0x24;
constexpr uint8_t AndImmediate = 0x29;
constexpr uint8_t BitAbsolute = 0x2C;
constexpr uint8_t SetCarry = 0x38;
constexpr uint8_t ReturnFromInterrupt = 0x40;
constexpr uint8_t PushA = 0x48;
constexpr uint8_t Jump = 0x4C;
constexpr uint8_t Return = 0x60;
constexpr uint8_t PullA = 0x68;
constexpr uint8_t AddImmediate = 0x69;
constexpr uint8_t JumpIndirect = 0x6C;
constexpr uint8_t StoreZeroPage = 0x85;
constexpr uint8_t StoreAbsolute = 0x8D;
constexpr uint8_t StoreIndexedX = 0x9D;
constexpr uint8_t StackToX = 0xBA;
constexpr uint8_t LoadIndexedX = 0xBD;
}  // namespace Opcodes
