// The analysis of an image from its entry points: which bytes are instructions and which are
// data. The core works on the image bytes alone; the hooks feed its result to the passes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "context/context.h"
#include "decode/instruction.h"

// The image as the analysis reads it: its bytes from the start address on.
struct ImageView {
  Variant Cpu = Variant::R6502;
  uint32_t Start = 0;
  std::vector<uint8_t> Bytes;

  uint32_t End() const { return Start + static_cast<uint32_t>(Bytes.size()); }
  bool Holds(uint32_t address) const { return address >= Start && address < End(); }
  uint8_t At(uint32_t address) const { return Bytes[address - Start]; }
  // The little-endian word at address; the caller checks that the image holds both bytes.
  uint16_t WordAt(uint32_t address) const { return static_cast<uint16_t>(At(address) | At(address + 1) << 8); }
};

// An entry point; vectors carry their name.
struct EntryPoint {
  uint16_t Address = 0;
  std::string Name;      // empty for an /E: address
  bool Checked = false;  // taken only when a trial trace from it is clean (the rarer vectors)
};

enum class EntryFate : uint8_t { Taken, Outside, Rejected };

struct AnalysisResult {
  // Where the instructions of the output start, in order; each is as long as its opcode's form.
  std::vector<uint32_t> Starts;
  std::vector<EntryFate> Fates;       // one per entry point, in order
  std::vector<uint16_t> Unresolved;   // indirect jumps whose targets stayed unknown
  uint32_t ProgramBytes = 0;
  uint32_t DataBytes = 0;
};

// The analysis itself.
AnalysisResult Analyse(const ImageView& image, const std::vector<EntryPoint>& entries);

// The vectors of the variant that the image holds, named (only those that lie in it).
std::vector<EntryPoint> VectorEntries(const ImageView& image);

// Between the passes: in place of the area tracing, when the switches ask for it.
void AnalyseAreas(Context& ctx);
// A console line when the switches were given but the run has no areas to find.
void ReportIgnoredSwitches(Context& ctx);
