// The state of one assembly: the memory being filled, the location, the names, the values
// still waiting for a name, and the messages for the source's faults.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "assembler/layouts.h"
#include "assembler/opcodemap.h"
#include "assembler/pending.h"
#include "assembler/sourceline.h"
#include "assembler/values.h"

constexpr uint32_t MemorySize = 0x10000;

struct AsmMessage {
  int Line = 0;
  std::string Text;
};

struct Assembly {
  // Left uninitialised: it is cleared only where the image has gaps (see FinishImage), not byte
  // by byte at the start of every run.
  std::unique_ptr<uint8_t[]> Memory = std::make_unique_for_overwrite<uint8_t[]>(MemorySize);
  std::array<uint64_t, MemorySize / 64> Written{};  // a bit for each address written
  uint32_t Low = MemorySize;  // the lowest address written, once the source is assembled
  uint32_t High = 0;          // one past the highest
  uint32_t Location = 0;
  int Base = 10;  // of numbers without a base
  std::string ProcSet = "R6502";
  const OpcodeMap* Map = nullptr;  // ProcSet's, made when the first instruction needs it
  int MulDivLine = 0;   // the first line that needs the MELPS740 with MUL and DIV
  int NoMulDivLine = 0; // the first line that needs it without them
  bool Ended = false;
  int Line = 0;  // the line being assembled
  NameTable Names;
  PendingValues Pending;
  LineLayouts Layouts;  // of the instruction lines assembled so far
  std::vector<AsmMessage> Errors;

  void Error(std::string text) { Errors.push_back({Line, std::move(text)}); }
  bool IsWritten(uint32_t address) const { return (Written[address >> 6] >> (address & 63) & 1) != 0; }
  // Puts a byte at the location and moves on.
  void Emit(uint8_t byte) {
    if (Location >= MemorySize || IsWritten(Location)) return EmitFault(byte);
    Written[Location >> 6] |= uint64_t{1} << (Location & 63);
    Memory[Location] = byte;
    ++Location;
  }
  // Puts `count` bytes (1 to 8) at the location: in one step when they fit in memory, lie in one
  // word of Written and none was written before, as nearly always; byte by byte otherwise.
  void EmitBytes(const uint8_t* bytes, uint32_t count) {
    const uint32_t bit = Location & 63;
    const uint64_t bits = ((uint64_t{2} << (count - 1)) - 1) << bit;
    if (Location + count > MemorySize || bit + count > 64 || (Written[Location >> 6] & bits) != 0) {
      return EmitEachByte(bytes, count);
    }
    Written[Location >> 6] |= bits;
    uint8_t* to = Memory.get() + Location;
    for (uint32_t i = 0; i < count; ++i) to[i] = bytes[i];
    Location += count;
  }
  // The same for the 1 to 3 bytes of an instruction, in bytes[0, count) of the four: all four
  // are copied in one step when none of their places was written before (the fourth is then
  // still free, and it is written over or cleared later).
  void EmitInstruction(const uint8_t (&bytes)[4], uint32_t count) {
    const uint32_t bit = Location & 63;
    if (Location + 4 > MemorySize || bit > 60 || (Written[Location >> 6] & uint64_t{15} << bit) != 0) {
      return EmitBytes(bytes, count);
    }
    Written[Location >> 6] |= ((uint64_t{1} << count) - 1) << bit;
    std::memcpy(Memory.get() + Location, bytes, 4);
    Location += count;
  }
  void EmitEachByte(const uint8_t* bytes, uint32_t count);
  // Emit past the top of memory or over a byte written before.
  void EmitFault(uint8_t byte);
  // Finds Low and High and clears the gaps between them that no byte was written to.
  void FinishImage();
  // Reads a value; false with a message when it cannot be read.
  bool Read(std::string_view text, Expr& e);
  // Room for what a source of this many bytes may name and leave waiting, taken only as it is
  // used.
  void Reserve(size_t sourceSize);
};

// Assembling one line of each sort, and the values left waiting at the end.
void DefineName(Assembly& a, std::string_view name, int64_t value);
void AssembleInstruction(Assembly& a, const SourceLine& line);
void AssembleDirective(Assembly& a, const SourceLine& line);
// The two MELPS740 tables differ in 16'62 and 16'E2; false, with a message, when the entry
// belongs to the other one than the lines before used.
bool CheckMulDiv(Assembly& a, const ShapeEntry& e, std::string_view mnemonic);
// Writes the instruction of entry `e` when all its values are known and fit, as nearly always;
// false, with nothing done, otherwise.
bool EncodeKnown(Assembly& a, const ShapeEntry& e, const int64_t* values);
// The bytes a value becomes in its place (one, or two for a word); false, and nothing written,
// when it does not fit.
inline bool EncodeValue(FixKind kind, uint32_t address, int64_t value, const ShapeEntry* entry, uint8_t bytes[2]) {
  switch (kind) {
    case FixKind::Byte:
    case FixKind::Fill:
      if (value < 0 || value > 0xFF) return false;
      bytes[0] = static_cast<uint8_t>(value);
      return true;
    case FixKind::Word:
      if (value < 0 || value > 0xFFFF) return false;
      bytes[0] = static_cast<uint8_t>(value);
      bytes[1] = static_cast<uint8_t>(value >> 8);
      return true;
    case FixKind::Relative: {
      const int64_t distance = (value - static_cast<int64_t>(address + 1)) & 0xFFFF;
      if (value < 0 || value > 0xFFFF || (distance > 0x7F && distance < 0xFF80)) return false;
      bytes[0] = static_cast<uint8_t>(distance);
      return true;
    }
    case FixKind::SpecialPage:
      if (value < 0xFF00 || value > 0xFFFF) return false;
      bytes[0] = static_cast<uint8_t>(value);
      return true;
    case FixKind::Bit:
      if (value < 0 || value > 7 || entry->Opcodes[static_cast<size_t>(value)] < 0) return false;
      bytes[0] = static_cast<uint8_t>(entry->Opcodes[static_cast<size_t>(value)]);
      return true;
  }
  return false;
}
// How the value an operand step reads goes into the instruction.
constexpr FixKind KindOfStep(StepRead read) {
  constexpr FixKind Kinds[] = {FixKind::Byte, FixKind::Word, FixKind::Relative, FixKind::Bit, FixKind::SpecialPage};
  static_assert(static_cast<int>(StepRead::SpecialPage) == 4, "Kinds follows StepRead");
  return Kinds[static_cast<size_t>(read)];
}
// Writes the instruction of entry `e` whose one value, a byte, a word or a branch's displacement
// after the opcode as most instructions take, is known and fits; false, with nothing done,
// otherwise.
// (The checks of EncodeValue for these three, on an unsigned value: this path takes nearly every
// line, and the general switch cost it several per cent.)
inline bool EncodeOneOperand(Assembly& a, const ShapeEntry& e, int64_t known) {
  if (e.StepCount != 1) return false;
  uint64_t value = static_cast<uint64_t>(known);
  switch (e.Steps[0]) {
    case StepRead::Byte:
      if (value > 0xFF) return false;
      break;
    case StepRead::Word:
      if (value > 0xFFFF) return false;
      break;
    case StepRead::Relative: {
      // Counted from the instruction's end; within -128 to +127 modulo 16'10000.
      if (value > 0xFFFF) return false;
      value = (value - (uint64_t{a.Location} + 2)) & 0xFFFF;
      if (value > 0x7F && value < 0xFF80) return false;
      break;
    }
    default: return false;
  }
  const uint8_t bytes[4] = {e.Opcode, static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), 0};
  a.EmitInstruction(bytes, e.Length);
  return true;
}
// Writes the instruction of entry `e` whose one value is a name not yet defined, its operand
// left to wait for it, as most lines of a source with names are; false, with nothing done, for
// another entry or a value that does not wait in one word.
inline bool EncodeWaiting(Assembly& a, const ShapeEntry& e, int name) {
  // The value is the byte, word, displacement or special-page byte after the opcode.
  if (e.StepCount != 1 || e.Steps[0] == StepRead::BitNumber) return false;
  if (!a.Pending.AddName(KindOfStep(e.Steps[0]), a.Location + 1, a.Line, name)) return false;
  const uint8_t bytes[4] = {e.Opcode, 0, 0, 0};
  a.EmitInstruction(bytes, e.Length);
  return true;
}
// Writes the instruction of entry `e` whose values are read (e.StepCount of them).
void EncodeInstruction(Assembly& a, const ShapeEntry& e, const Expr* values);
// A byte whose value may wait for a name.
void EmitValue(Assembly& a, const Expr& e);
// Puts a known value in place as the fixup's kind says; a message when it does not fit.
void Place(Assembly& a, const Fixup& f, int64_t value);
// Places a value now, or keeps it until its names are defined.
void PlaceOrWait(Assembly& a, const Fixup& f);

// Assembles a whole source text.
void AssembleText(Assembly& a, std::string_view text);
// Assembles a source file of about `size` bytes read piece by piece; false when it cannot be
// read.
bool AssembleFile(Assembly& a, std::FILE* file, size_t size, size_t pieceSize = size_t{1} << 16);
