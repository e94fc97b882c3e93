// Tracing the flow of control over the code map: the sure descent from entry points, where a
// path that fails is taken back alone, and trial traces, which are kept whole or not at all.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/codemap.h"
#include "analysis/opcodes.h"
#include "decode/instruction.h"

// What a trial trace must show before it is kept.
struct TrialRules {
  int MinInstructions = 1;
  bool MustReachKnown = false;  // some path must lead into code known before the trial
  int EnoughAlone = 0;          // when not 0: this many clean instructions need not reach known code
  bool KnownSuffices = false;   // leading into known code makes up for fewer instructions
  // A kept trial's instructions stay the trial's, for the caller to keep (CodeMap::KeepTrial)
  // or take back with others.
  bool Pending = false;
};

enum class TrialOutcome : uint8_t { Kept, Failed, Unmet };

// What the tracing needs of an instruction: its length, its flow and the address it names.
struct Step {
  uint8_t Length = 1;
  Flow Kind = Flow::DataByte;
  uint32_t Target = 0;  // for a branch, jump or call

  bool IsInstruction() const { return Kind != Flow::DataByte; }
};

// A routine that begins by pulling its return address (PLA, or TSX to read it on the stack),
// perhaps after storing registers: it takes data from behind the call.
bool PullsReturnAddress(const ImageView& image, uint32_t routine);
// The same of the routine's first byte.
constexpr bool PullsReturnAddress(uint8_t first) {
  return first == Opcodes::PullA || first == Opcodes::StackToX;
}
// The length of a store of A, X or Y to zero page or to an absolute address, or 0: what such a
// routine may do before it pulls.
constexpr uint32_t SaveLength(uint8_t opcode) {
  switch (opcode) {
    case 0x84: case 0x85: case 0x86: return 2;
    case 0x8C: case 0x8D: case 0x8E: return 3;
    default: return 0;
  }
}

class Tracer {
 public:
  Tracer(const ImageView& image, CodeMap& map);

  // How many bytes behind a call to the routine it steps over: a routine that reads its
  // return address on the stack (TSX, then LDA 16'0101+k,X), adds a constant to it and writes
  // it back returns that many bytes further on, over the parameters behind the call. 0 for
  // any other routine, and for one that is not known code.
  uint32_t StepsOverAfterCall(uint32_t routine) const;
  // Whether it may: a TSX among its first bytes (most routines have none). Inline: the trials
  // ask it of every call.
  bool MayStepOver(uint32_t routine) const {
    constexpr uint32_t Prologue = 12;  // bytes in which the routine takes the stack pointer
    if (!anyStackReads_ || !Holds(routine)) return false;
    const size_t i = routine - start_;
    const uint64_t low = stackReads_[i / 64] >> (i % 64);
    const uint64_t high = i % 64 == 0 ? 0 : stackReads_[i / 64 + 1] << (64 - i % 64);
    return ((low | high) & ((uint64_t{1} << Prologue) - 1)) != 0;
  }
  // Whether some known instruction begins with PLA or TSX, as a routine that pulls its return
  // address does: most images have none, and no call needs a look.
  bool SomeStartPulls() const;

  // From now on the descent takes a BRK as a system call: the image's interrupt handler tells
  // a BRK from an interrupt, so a BRK comes back, two bytes on (its second byte is data).
  void TakeBreakAsCall() { breakCalls_ = true; }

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
    if (HasTarget(step.Kind)) step.Target = Holds(address + step.Length - 1) ? TargetOf(address, step) : At(address).Target;
    return step;
  }
  // Its flow alone.
  Flow KindAt(uint32_t address) const { return forms_[ByteAt(address)].Kind; }
  // Whether the first few instructions from address pass the checks, up to a flow end or
  // known code: a quick look before a trial.
  bool LooksLikeCode(uint32_t address) const;
  // The checks a new instruction at address must pass, without placing it (a step that is no
  // instruction when they fail); a path may run into the middle of a BIT instruction that skips
  // its operand. The step's target is not read: the caller reads it (TargetOf) where the flow
  // has one, as it tells the flows apart anyway.
  Step Check(uint32_t address) const {
    const uint32_t index = address - start_;  // beyond the size below the start
    if (index >= size_) return Step{};
    const uint8_t opcode = bytes_[index];
    const Step& form = newForms_[opcode];
    if (!form.IsInstruction() || index + form.Length > size_) return Step{};
    // Fill is of 16'00 or 16'FF, and a break is no instruction anyway.
    if (opcode == 0xFF && FillAt(address)) return Step{};
    // Most new instructions meet no known bytes at all.
    if (!map_.AllFree(address, form.Length) && !FitsKnownBytes(address, opcode, form.Length)) return Step{};
    return form;
  }

 private:
  // The image as the tracing reads it, from copies kept at hand.
  bool Holds(uint32_t address) const { return static_cast<uint32_t>(address - start_) < size_; }
  uint8_t ByteAt(uint32_t address) const { return bytes_[address - start_]; }
  bool Pulls(uint32_t routine) const {
    if (!Holds(routine)) return false;
    const uint8_t first = ByteAt(routine);
    return PullsReturnAddress(first) || (SaveLength(first) != 0 && PullsReturnAddress(image_, routine));
  }
  bool WalkPath(uint32_t start, std::vector<uint32_t>& work, std::vector<uint32_t>& later);
  // Where the code goes on after the call at `call`: behind it and behind the parameters that
  // the routine steps over, which become table bytes.
  uint32_t AfterCall(uint32_t call);
  // A BRK with its byte, both free, when BRK is a system call.
  bool IsBreakCall(uint32_t address) const;
  // In the descent's list of fall-throughs, a call whose routine may step over bytes behind it.
  static constexpr uint32_t CallSite = 0x80000000;
  // A start that is code already, has failed or lies outside needs no path: the descent never
  // takes back a path it kept, nor a failure.
  void Queue(std::vector<uint32_t>& list, uint32_t start) const {
    if (Holds(start) && !map_.IsStartOrFailed(start)) list.push_back(start);
  }
  // The target of an instruction that lies whole in the image: the common forms read directly
  // (a branch's displacement in its last byte, a jump or call to the word after the opcode),
  // the rest (the 740's special-page call) decoded.
  uint32_t TargetOf(uint32_t address, const Step& step) const {
    const uint8_t* bytes = bytes_ + (address - start_);
    if (step.Kind == Flow::Branch) return static_cast<uint16_t>(address + step.Length + static_cast<int8_t>(bytes[step.Length - 1]));
    if (step.Length == 3) return static_cast<uint32_t>(bytes[1] | bytes[2] << 8);
    return At(address).Target;
  }
  bool FillAt(uint32_t address) const;
  bool FitsKnownBytes(uint32_t address, uint8_t opcode, uint32_t length) const;
  // Whether a trial goes on after a branch or a call: not after a branch that is always taken,
  // nor into fill (the branch or the call does not come back there), nor behind a call to a
  // routine that takes the data there (the call's target is read here: the checks leave it out).
  bool FallsThrough(uint32_t previous, uint32_t at, const Step& step) const {
    return (step.Kind != Flow::Branch && step.Kind != Flow::Call) || BranchOrCallFallsThrough(previous, at, step);
  }
  bool BranchOrCallFallsThrough(uint32_t previous, uint32_t at, const Step& step) const;

  const ImageView& image_;
  const uint8_t* bytes_;
  uint32_t start_;
  uint32_t size_;
  CodeMap& map_;
  std::array<Step, 256> forms_;  // length and flow of each opcode of the variant
  std::array<Step, 256> newForms_;  // the same for a new instruction, which is never a break
  std::vector<uint32_t> trialWork_;   // the paths a trial has still to trace
  int64_t budget_;  // instructions that trials may still place
  bool breakCalls_ = false;
  std::vector<uint64_t> stackReads_;  // a bit for each TSX byte of the image
  bool anyStackReads_ = false;        // most images have none, and no call needs a look
};
