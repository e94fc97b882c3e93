// The state of one assembly: the memory being filled, the location, the names, the values
// still waiting for a name, and the messages for the source's faults.
#pragma once

#include <bitset>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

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
  std::vector<uint8_t> Memory = std::vector<uint8_t>(MemorySize);
  std::bitset<MemorySize> Written;
  uint32_t Low = MemorySize;  // the lowest address written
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
  std::vector<AsmMessage> Errors;

  void Error(std::string text) { Errors.push_back({Line, std::move(text)}); }
  // Puts a byte at the location and moves on.
  void Emit(uint8_t byte) {
    if (Location >= MemorySize || Written[Location]) return EmitFault(byte);
    Written[Location] = true;
    Memory[Location] = byte;
    if (Location < Low) Low = Location;
    if (Location >= High) High = Location + 1;
    ++Location;
  }
  // Emit past the top of memory or over a byte written before.
  void EmitFault(uint8_t byte);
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
// Puts a known value in place as the fixup's kind says; a message when it does not fit.
void Place(Assembly& a, const Fixup& f, int64_t value);
// Places a value now, or keeps it until its names are defined.
void PlaceOrWait(Assembly& a, const Fixup& f);

// Assembles a whole source text.
void AssembleText(Assembly& a, std::string_view text);
// Assembles a source file of about `size` bytes read piece by piece; false when it cannot be
// read.
bool AssembleFile(Assembly& a, std::FILE* file, size_t size, size_t pieceSize = size_t{1} << 16);
