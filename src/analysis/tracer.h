// Tracing the flow of control over the code map: the sure descent from entry points, where a
// path that fails is taken back alone, and trial traces, which are kept whole or not at all.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/codemap.h"
#include "decode/instruction.h"

// What a trial trace must show before it is kept.
struct TrialRules {
  int MinInstructions = 1;
  bool MustReachKnown = false;  // some path must lead into code known before the trial
  int EnoughAlone = 0;          // when not 0: this many clean instructions need not reach known code
  bool KnownSuffices = false;   // leading into known code makes up for fewer instructions
};

enum class TrialOutcome : uint8_t { Kept, Failed, Unmet };

// What the tracing needs of an instruction: its length, its flow and the address it names.
struct Step {
  uint8_t Length = 1;
  Flow Kind = Flow::DataByte;
  uint32_t Target = 0;  // for a branch, jump or call
};

// A routine that begins by pulling its return address (PLA, or TSX to read it on the stack):
// it takes data from behind the call.
bool PullsReturnAddress(const ImageView& image, uint32_t routine);

class Tracer {
 public:
  Tracer(const ImageView& image, CodeMap& map);

  // Recursive descent from starts taken as code. Every path runs from a start to a flow end, a
  // branch, a call or known code; one that reaches a byte that is no instruction, runs off the
  // image or into fill is taken back alone, and the paths it would have led to are never taken.
  void Descend(const std::vector<uint32_t>& starts);

  // Traces every path from the start; keeps all of it when every path is clean and the rules
  // are met. Failed: a path met a bad byte or known code out of step; Unmet: clean but short
  // of the rules.
  TrialOutcome Trial(uint32_t start, const TrialRules& rules);

  // The instruction at a start of the map, fully decoded.
  Instruction At(uint32_t address) const;
  // Its length and flow, and the target only where the flow has one.
  Step StepAt(uint32_t address) const {
    Step step = forms_[ByteAt(address)];
    if (!HasTarget(step.Kind)) return step;
    // The common forms read directly (a branch's displacement in its last byte, a jump or call
    // to the word after the opcode); the rest (the 740's special-page call) decoded.
    if (step.Kind == Flow::Branch && Holds(address + step.Length - 1)) {
      const auto displacement = static_cast<int8_t>(ByteAt(address + step.Length - 1));
      step.Target = static_cast<uint16_t>(address + step.Length + displacement);
    } else if (step.Length == 3 && Holds(address + 2)) {
      step.Target = static_cast<uint16_t>(ByteAt(address + 1) | ByteAt(address + 2) << 8);
    } else {
      step.Target = At(address).Target;
    }
    return step;
  }
  // Its flow alone.
  Flow KindAt(uint32_t address) const { return forms_[ByteAt(address)].Kind; }
  // Whether the first few instructions from address pass the checks, up to a flow end or
  // known code: a quick look before a trial.
  bool LooksLikeCode(uint32_t address) const;
  // The checks a new instruction at address must pass, without placing it; a path may run into
  // the middle of a BIT instruction that skips its operand.
  std::optional<Step> Check(uint32_t address) const;

 private:
  // The image as the tracing reads it, from copies kept at hand.
  bool Holds(uint32_t address) const { return static_cast<uint32_t>(address - start_) < size_; }
  uint8_t ByteAt(uint32_t address) const { return bytes_[address - start_]; }
  bool WalkPath(uint32_t start, std::vector<uint32_t>& work, std::vector<uint32_t>& later);
  // A start that is code already, has failed or lies outside needs no path: the descent never
  // takes back a path it kept, nor a failure.
  void Queue(std::vector<uint32_t>& list, uint32_t start) const {
    if (Holds(start) && !map_.IsStartOrFailed(start)) list.push_back(start);
  }
  bool FillAt(uint32_t address) const;
  bool FallsThrough(uint32_t previous, uint32_t at, const Step& step) const;

  const ImageView& image_;
  const uint8_t* bytes_;
  uint32_t start_;
  uint32_t size_;
  CodeMap& map_;
  std::array<Step, 256> forms_;  // length and flow of each opcode of the variant
  std::vector<uint32_t> trialWork_;   // the paths a trial has still to trace
  // The starts the current trial placed, as a list and a bit per address (far fewer pages to
  // touch than a number per address).
  std::vector<uint32_t> trialStarts_;
  std::vector<uint64_t> trialPlaced_;
  int64_t budget_;  // instructions that trials may still place
};
