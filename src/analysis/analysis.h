// The analysis of an image from its entry points: which bytes are instructions and which are
// data. The core works on the image bytes alone; the hooks feed its result to the passes.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>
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
  bool Holds(uint32_t address) const { return address - Start < Bytes.size(); }  // below the start wraps round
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

// Addresses as a bit each from a start address on, walked in ascending order.
class StartSet {
 public:
  StartSet() = default;
  StartSet(uint32_t start, std::vector<uint64_t> bits) : start_(start), bits_(std::move(bits)) {}

  bool Contains(uint32_t address) const {
    const size_t i = address - start_;
    return address >= start_ && i / 64 < bits_.size() && (bits_[i / 64] >> (i % 64) & 1) != 0;
  }

  class Iterator {
   public:
    Iterator(const StartSet& set, size_t word) : set_(&set), word_(word) { Settle(); }
    uint32_t operator*() const { return base_ + static_cast<uint32_t>(std::countr_zero(left_)); }
    Iterator& operator++() {
      left_ &= left_ - 1;
      if (left_ == 0) {
        ++word_;
        Settle();
      }
      return *this;
    }
    bool operator==(const Iterator& other) const { return word_ == other.word_ && left_ == other.left_; }

   private:
    // On to the first word from here with an address left in it.
    void Settle() {
      const std::vector<uint64_t>& bits = set_->bits_;
      while (word_ < bits.size() && bits[word_] == 0) ++word_;
      left_ = word_ < bits.size() ? bits[word_] : 0;
      base_ = set_->start_ + static_cast<uint32_t>(word_ * 64);
    }
    const StartSet* set_;
    size_t word_;
    uint64_t left_ = 0;
    uint32_t base_ = 0;  // the address of the word's first bit
  };
  Iterator begin() const { return Iterator(*this, 0); }
  Iterator end() const { return Iterator(*this, bits_.size()); }

 private:
  uint32_t start_ = 0;
  std::vector<uint64_t> bits_;
};

struct AnalysisResult {
  // Where the instructions of the output start, in order; each is as long as its opcode's form.
  StartSet Starts;
  std::vector<EntryFate> Fates;       // one per entry point, in order
  std::vector<uint16_t> Unresolved;   // indirect jumps whose targets stayed unknown
  // The bytes that those instructions cover, a bit per address from the start address on: the
  // program areas are its runs.
  std::vector<uint64_t> ProgramBits;
  uint32_t ProgramBytes = 0;
  uint32_t DataBytes = 0;
};

// The analysis itself.
AnalysisResult Analyse(const ImageView& image, const std::vector<EntryPoint>& entries);

// The vectors of the variant that the image holds, named (only those that lie in it).
std::vector<EntryPoint> VectorEntries(const ImageView& image);
// The name of the vector that BRK takes.
std::string BreakVectorName(Variant cpu);

// The entry points and what the analysis found from them.
struct ImageAnalysis {
  std::vector<EntryPoint> Entries;
  AnalysisResult Result;
};

// In place of the area tracing, when the switches ask for it, before pass 1: reads the image
// through the open input (`guess`: the size the file system tells, if any), up to the top of
// memory, analyses it from the entry points, builds the areas that the passes walk and leaves
// the bytes in the input buffer, where pass 1 reads them.
ImageAnalysis AnalyseFile(Context& ctx, uint32_t guess);
// Between the passes: the console account of the analysis.
void AnalyseAreas(Context& ctx, const ImageAnalysis& analysis);
// A console line when the switches were given but the run has no areas to find.
void ReportIgnoredSwitches(Context& ctx);
