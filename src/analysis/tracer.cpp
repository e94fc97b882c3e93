// The sure descent and the trial traces.
#include "analysis/tracer.h"

#include <cstring>

#include "analysis/opcodes.h"
#include "decode/opcodetable.h"

namespace {
constexpr int FillRun = 4;
// One trial never places more than this; all trials together a few times the image.
constexpr size_t TrialCap = 16384;
constexpr int64_t TrialBudgetPerByte = 8;
constexpr uint32_t NoPrevious = UINT32_MAX;

bool IsBit(uint8_t opcode) { return opcode == Opcodes::BitAbsolute || opcode == Opcodes::BitZeroPage; }

// A branch right after the instruction that settles its condition is always taken: CLC before
// BCC, SEC before BCS, CLV before BVC, a load of a constant before BNE, BEQ, BPL or BMI.
bool AlwaysTaken(const ImageView& image, uint32_t previous, uint32_t branch) {
  if (previous == NoPrevious) return false;
  const uint8_t before = image.At(previous);
  switch (image.At(branch)) {
    case 0x90: return before == Opcodes::ClearCarry;
    case 0xB0: return before == Opcodes::SetCarry;
    case 0x50: return before == 0xB8;
    default: break;
  }
  if (before != 0xA9 && before != 0xA2 && before != 0xA0) return false;
  const uint8_t value = image.At(previous + 1);
  switch (image.At(branch)) {
    case 0xD0: return value != 0;
    case 0xF0: return value == 0;
    case 0x10: return value < 0x80;
    case 0x30: return value >= 0x80;
    default: return false;
  }
}
}  // namespace

Tracer::Tracer(const ImageView& image, CodeMap& map)
    : image_(image), bytes_(image.Bytes.data()), start_(image.Start), size_(static_cast<uint32_t>(image.Bytes.size())),
      map_(map),
      budget_(TrialBudgetPerByte * static_cast<int64_t>(image.Bytes.size()) + 4096) {
  for (size_t opcode = 0; opcode < forms_.size(); ++opcode) {
    const OpcodeForm& form = FormOf(image.Cpu, static_cast<uint8_t>(opcode));
    forms_[opcode] = {form.Length, form.FlowKind, 0};
    newForms_[opcode] = opcode == Opcodes::Break ? Step{} : forms_[opcode];
  }
  // The TSX bytes, for the look at the start of a routine (one word more past the end).
  stackReads_.assign(size_ / 64 + 2, 0);
  for (const uint8_t* p = bytes_; size_ > 0; ++p) {
    p = static_cast<const uint8_t*>(std::memchr(p, Opcodes::StackToX, size_ - static_cast<size_t>(p - bytes_)));
    if (p == nullptr) break;
    const size_t i = static_cast<size_t>(p - bytes_);
    stackReads_[i / 64] |= uint64_t{1} << (i % 64);
    anyStackReads_ = true;
  }
}

Instruction Tracer::At(uint32_t address) const {
  std::array<uint8_t, 3> bytes{};
  int available = 0;
  for (uint32_t i = 0; i < 3 && image_.Holds(address + i); ++i, ++available) bytes[i] = image_.At(address + i);
  return DecodeEntry(EntryOf(image_.Cpu, bytes[0]), address, bytes, available);
}

// Four or more equal bytes of 16'00 or 16'FF are fill, not code.
bool Tracer::FillAt(uint32_t address) const {
  const uint8_t b = ByteAt(address);
  if (b != 0x00 && b != 0xFF) return false;
  for (uint32_t i = 1; i < FillRun; ++i) {
    if (!Holds(address + i) || ByteAt(address + i) != b) return false;
  }
  return true;
}

// A new instruction that meets known bytes: no table, and no known code out of step.
bool Tracer::FitsKnownBytes(uint32_t address, uint8_t opcode, uint32_t length) const {
  for (uint32_t i = 0; i < length; ++i) {
    if (map_.IsTable(address + i)) return false;
  }
  // A path may enter a BIT instruction after its opcode, or run into one whose operand is
  // known code: the one-byte skip. Any other overlap with known code is out of step.
  const int8_t cover = map_.CoverAt(address);
  if (cover != CodeMap::Free && cover != 0) {
    const bool skip = cover == 1 && IsBit(image_.At(address - 1)) && map_.IsStart(address - 1);
    if (!skip) return false;
  }
  const bool skips = IsBit(opcode) && map_.IsStart(address + 1);
  for (uint32_t i = 1; i < length && !skips; ++i) {
    const int8_t c = map_.CoverAt(address + i);
    // Inside a skipping BIT the path keeps to the BIT's operand bytes.
    const bool inSkippedOperand = cover == 1 && c != CodeMap::Free && address + i - static_cast<uint32_t>(c) == address - 1;
    if (c != CodeMap::Free && !inSkippedOperand) return false;
  }
  return true;
}

bool Tracer::LooksLikeCode(uint32_t address) const {
  constexpr int Instructions = 3;
  uint32_t pc = address;
  uint32_t previous = NoPrevious;
  for (int n = 0; n < Instructions; ++n) {
    if (pc != address && map_.IsStart(pc)) break;
    const Step ins = Check(pc);
    if (!ins.IsInstruction()) return false;
    if (EndsFlow(ins.Kind) || !FallsThrough(previous, pc, ins)) break;
    previous = pc;
    pc += ins.Length;
    if (!Holds(pc)) return false;
  }
  return true;
}

bool Tracer::BranchOrCallFallsThrough(uint32_t previous, uint32_t at, const Step& step) const {
  const uint32_t next = at + step.Length;
  if (step.Kind == Flow::Branch) return !AlwaysTaken(image_, previous, at) && !(Holds(next) && FillAt(next));
  return !Pulls(TargetOf(at, step)) && !(Holds(next) && FillAt(next));
}

bool Tracer::WalkPath(uint32_t start, std::vector<uint32_t>& work, std::vector<uint32_t>& later) {
  uint32_t pc = start;
  while (true) {
    if (pc != start && Holds(pc) && map_.IsStartOrFailed(pc)) return map_.IsStart(pc);
    const Step ins = Check(pc);
    if (!ins.IsInstruction()) {
      if (!breakCalls_ || !IsBreakCall(pc)) return false;
      // The byte after the BRK is data; the call comes back behind it.
      map_.Place(pc, false);
      map_.MarkTable(pc + 1);
      pc += 2;
      continue;
    }
    map_.Place(pc, false);
    const uint32_t next = pc + ins.Length;
    switch (ins.Kind) {
      case Flow::Continue:
      case Flow::CallIndirect:
        pc = next;
        continue;
      case Flow::Branch:
        Queue(work, next);
        Queue(work, TargetOf(pc, ins));
        return true;
      case Flow::Jump:
        Queue(work, TargetOf(pc, ins));
        return true;
      case Flow::Call: {
        // A call need not come back (inline data, a routine that never returns): its
        // fall-through waits until the surer paths are traced (the list keeps the call), and
        // a routine that pulls its return address takes data from behind the call (see
        // inline.cpp).
        const uint32_t routine = TargetOf(pc, ins);
        if (!Pulls(routine)) {
          if (MayStepOver(routine)) {
            if (Holds(next)) later.push_back(pc | CallSite);
          } else {
            Queue(later, next);
          }
        }
        Queue(work, routine);
        return true;
      }
      case Flow::JumpIndirect:
      case Flow::Return:
      case Flow::DataByte:
        return true;
    }
  }
}

bool Tracer::IsBreakCall(uint32_t address) const {
  return Holds(address + 1) && ByteAt(address) == Opcodes::Break && map_.AllFree(address, 2) && !FillAt(address);
}

uint32_t Tracer::AfterCall(uint32_t call) {
  const Step step = StepAt(call);
  const uint32_t next = call + step.Length;
  const uint32_t skipped = StepsOverAfterCall(step.Target);
  for (uint32_t at = next; at < next + skipped && Holds(at); ++at) {
    if (map_.IsFree(at)) map_.MarkTable(at);
  }
  return next + skipped;
}

void Tracer::Descend(const std::vector<uint32_t>& starts) {
  std::vector<uint32_t> work;
  for (auto start = starts.rbegin(); start != starts.rend(); ++start) {
    if (Holds(*start)) work.push_back(*start);
  }
  // The fall-throughs of calls, first in first out; a path's own additions go when it fails.
  std::vector<uint32_t> later;
  size_t nextLater = 0;
  while (true) {
    // The lists hold starts in the image only; the place after a call may lie outside.
    uint32_t start;
    if (!work.empty()) {
      start = work.back();
      work.pop_back();
    } else if (nextLater < later.size()) {
      start = later[nextLater++];
      // Half of the list taken: the rest moves to its front, so that the list stays as long as
      // what waits in it and its pages are reused. On a run of calls one waits at a time: all
      // of it is taken, and the list starts again without a move.
      if (nextLater == later.size()) {
        later.clear();
        nextLater = 0;
      } else if (2 * nextLater >= later.size()) {
        later.erase(later.begin(), later.begin() + static_cast<std::ptrdiff_t>(nextLater));
        nextLater = 0;
      }
      if ((start & CallSite) != 0) {
        start = AfterCall(start & ~CallSite);
        if (!Holds(start)) continue;
      }
    } else {
      break;
    }
    if (map_.IsStartOrFailed(start)) continue;
    const size_t mark = map_.Mark();
    const size_t workSize = work.size();
    const size_t laterSize = later.size();
    if (!WalkPath(start, work, later)) {
      map_.Undo(mark);
      map_.MarkFailed(start);
      work.resize(workSize);
      later.resize(laterSize);
      continue;
    }
    map_.Keep(mark);
  }
}

TrialOutcome Tracer::Trial(uint32_t start, const TrialRules& rules) {
  if (budget_ <= 0) return TrialOutcome::Failed;
  const size_t mark = map_.Mark();
  const auto fail = [&](TrialOutcome outcome) {
    map_.Undo(mark);
    return outcome;
  };
  std::vector<uint32_t>& work = trialWork_;
  work.assign(1, start);
  // The fall-throughs of calls to routines this image does not hold: such a routine may take
  // data from behind the call (the parameters of a system call), so what a path from there
  // adds is left out alone when it fails.
  std::vector<uint32_t> uncertain;
  size_t placed = 0;
  bool reachedKnown = false;
  bool exhausted = false;
  // A start that is already code, or a target there, is known code unless this trial put it there.
  const auto known = [&](uint32_t address) { return !map_.ByTrial(address); };
  if (!Holds(start)) return fail(TrialOutcome::Failed);
  // Traces every path of the work list; false when one meets a bad byte.
  const auto traceAll = [&]() {
    while (!work.empty()) {
      const uint32_t path = work.back();
      work.pop_back();
      if (!Holds(path)) continue;  // a target outside the image
      if (map_.IsStart(path)) {
        reachedKnown = reachedKnown || known(path);
        continue;
      }
      uint32_t pc = path;
      uint32_t previous = NoPrevious;
      while (true) {
        if (Holds(pc) && map_.IsStartOrFailed(pc)) {
          if (pc != path && map_.IsStart(pc)) {
            reachedKnown = reachedKnown || known(pc);
            break;
          }
          if (map_.HasFailed(pc)) return false;
        }
        const Step ins = Check(pc);
        if (!ins.IsInstruction()) return false;
        if (++placed > TrialCap || --budget_ < 0) {
          exhausted = true;
          return false;
        }
        map_.Place(pc, true);
        const uint32_t next = pc + ins.Length;
        const Flow flow = ins.Kind;
        uint32_t target = 0;
        bool outside = false;
        if (HasTarget(flow)) {
          target = TargetOf(pc, ins);
          // A target in fill lies in what this image does not hold (another bank or ROM).
          outside = !Holds(target) || FillAt(target);
          if (!outside) work.push_back(target);
        }
        if (EndsFlow(flow) || !FallsThrough(previous, pc, ins)) break;
        if (flow == Flow::Call && outside) {
          uncertain.push_back(next);
          break;
        }
        previous = pc;
        // The quick look at the prologue first: few routines take the stack pointer.
        pc = flow == Flow::Call && MayStepOver(target) ? next + StepsOverAfterCall(target) : next;
      }
    }
    return true;
  };
  if (!traceAll()) return fail(TrialOutcome::Failed);
  while (!uncertain.empty() && !exhausted) {
    work.assign(1, uncertain.back());
    uncertain.pop_back();
    const size_t unit = map_.Mark();
    const size_t placedBefore = placed;
    const bool knownBefore = reachedKnown;
    const size_t waiting = uncertain.size();
    if (!traceAll()) {
      map_.Undo(unit);
      placed = placedBefore;
      reachedKnown = knownBefore;
      uncertain.resize(waiting);
    }
  }
  if (exhausted) return fail(TrialOutcome::Failed);
  const bool alone = rules.EnoughAlone > 0 && static_cast<int>(placed) >= rules.EnoughAlone;
  const bool enough = static_cast<int>(placed) >= rules.MinInstructions || (rules.KnownSuffices && reachedKnown);
  if (!enough || (rules.MustReachKnown && !reachedKnown && !alone)) {
    return fail(TrialOutcome::Unmet);
  }
  if (!rules.Pending) map_.KeepTrial(mark);
  return TrialOutcome::Kept;
}
