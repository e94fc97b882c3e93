// The state of one assembly: the memory being filled, the location, the names, the values
// still waiting for a name, and the messages for the source's faults.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "assembler/opcodemap.h"
#include "assembler/sourceline.h"
#include "assembler/values.h"

constexpr uint32_t MemorySize = 0x10000;

// How a value that waits for a name is put into the image once the name is known.
enum class FixKind : uint8_t { Byte, Word, Relative, SpecialPage, Bit, Fill };

struct Fixup {
  FixKind Kind = FixKind::Byte;
  uint32_t Address = 0;  // of the byte (the opcode for Bit; the first byte for Fill)
  uint32_t Base = 0;     // Relative: the address the displacement counts from
  uint32_t Count = 0;    // Fill: the number of bytes
  const ShapeEntry* Entry = nullptr;  // Bit: the opcodes by bit number
  Expr Value;
  int Line = 0;
};

struct AsmMessage {
  int Line = 0;
  std::string Text;
};

struct Assembly {
  std::vector<uint8_t> Memory = std::vector<uint8_t>(MemorySize);
  std::bitset<MemorySize> Written;
  uint32_t Low = MemorySize;  // the lowest address written
  uint32_t High = 0;          // one past the highest
  uint32_t Location = 0;
  int Base = 10;  // of numbers without a base
  const OpcodeMap* Map = MapOfProcSet("R6502");
  std::string ProcSet = "R6502";
  int MulDivLine = 0;   // the first line that needs the MELPS740 with MUL and DIV
  int NoMulDivLine = 0; // the first line that needs it without them
  bool Ended = false;
  int Line = 0;  // the line being assembled
  NameTable Names;
  std::vector<Fixup> Fixups;
  std::vector<AsmMessage> Errors;

  void Error(std::string text) { Errors.push_back({Line, std::move(text)}); }
  // Puts a byte at the location and moves on.
  void Emit(uint8_t byte);
  // Reads a value; false with a message when it cannot be read.
  bool Read(std::string_view text, Expr& e);
};

// Assembling one line of each sort, and the values left waiting at the end.
void DefineName(Assembly& a, std::string_view name, int64_t value);
void AssembleInstruction(Assembly& a, const SourceLine& line);
void AssembleDirective(Assembly& a, const SourceLine& line);
void ResolveFixups(Assembly& a);
// Puts a known value in place as the fixup's kind says; false with a message when it does not fit.
void Place(Assembly& a, const Fixup& f, int64_t value);

// Assembles a whole source text.
void AssembleText(Assembly& a, std::string_view text);
