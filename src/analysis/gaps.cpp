// Trial traces where code may start without a known path to it: the first byte of the image
// and the gaps right after an instruction whose flow does not go on there (a flow end, a branch
// that is always taken, a call that does not come back).
#include "analysis/opcodes.h"
#include "analysis/steps.h"

namespace {
// A start of the image: at least this many instructions, all paths clean.
constexpr int FirstByteInstructions = 4;
// A gap must lead into known code within a clean trace of at least this many instructions,
// or trace cleanly over more, every path ending in a flow end: random bytes and texts seldom
// do (an undefined opcode in about every third byte), except on the 740 family, where nearly
// every byte is an instruction.
constexpr int GapInstructions = 2;
constexpr int GapAlone = 8;
}  // namespace

bool TryFirstByte(Analyser& a) {
  const uint32_t first = a.Image.Start;
  if (!a.Image.Holds(first) || !a.Map.IsFree(first)) return false;
  return a.Trace.Trial(first, TrialRules{FirstByteInstructions, false}) == TrialOutcome::Kept;
}

namespace {
// A jump or call whose word names a known instruction start: three bytes that data seldom
// holds by chance, so it proves as much as two instructions (a dead entry, a jump table).
bool JumpsIntoKnownCode(const Analyser& a, uint32_t at) {
  const Flow kind = a.Trace.KindAt(at);
  if ((kind != Flow::Jump && kind != Flow::Call) || !a.Image.Holds(at + 2)) return false;
  const Step step = a.Trace.StepAt(at);
  return step.Length == 3 && a.Image.Holds(step.Target) && a.Map.IsStart(step.Target);
}

// A load of a register with a constant right before a known instruction start: an entry that
// sets the register and goes on into a shared body (LDX #0 before a routine that takes X).
bool LoadsIntoKnownCode(const Analyser& a, uint32_t at) {
  return LoadedRegister(a.Image.At(at)) != 0 && a.Image.Holds(at + 2) && a.Map.IsStart(at + 2);
}

// A jump right behind a jump that is code: the next entry of a row of jumps (a ROM's entry
// table of JMPs, of which only the first is an entry point): its target need only trace
// cleanly.
bool ContinuesJumpRow(const Analyser& a, uint32_t at, uint32_t gap) {
  return a.Image.At(at) == Opcodes::Jump && a.Map.LengthAt(at) == 3 && a.Image.At(gap) == Opcodes::Jump &&
         a.Image.Holds(gap + 2);
}
}  // namespace

bool TraceGaps(Analyser& a) {
  bool added = false;
  for (uint32_t at = a.Map.NextStart(a.Image.Start); at < a.Image.End(); at = a.Map.NextStart(at + 1)) {
    // The instructions that end inside a run of code have no gap behind them.
    const uint32_t uncovered = a.Map.NextUncovered(at);
    if (uncovered > at + 3) {
      at = a.Map.NextStart(uncovered - 3);
      if (at >= a.Image.End()) break;
    }
    const uint32_t gap = at + a.Map.LengthAt(at);
    if (!a.Image.Holds(gap) || !a.Map.IsFree(gap) || a.Map.IsFailedGap(gap)) continue;
    if (a.Trace.KindAt(at) == Flow::Call) {
      const uint32_t routine = a.Trace.StepAt(at).Target;
      if (PullsReturnAddress(a.Image, routine) || a.Trace.StepsOverAfterCall(routine) != 0) continue;  // data there
    }
    TrialRules rules{GapInstructions, true, a.Strict ? 0 : GapAlone};
    rules.KnownSuffices = JumpsIntoKnownCode(a, gap) || LoadsIntoKnownCode(a, gap);
    if (ContinuesJumpRow(a, at, gap)) rules.MustReachKnown = false;
    const TrialOutcome outcome = a.Trace.Trial(gap, rules);
    if (outcome == TrialOutcome::Failed) a.Map.MarkFailedGap(gap);
    added = added || outcome == TrialOutcome::Kept || (outcome == TrialOutcome::Unmet && TileGap(a, gap));
  }
  return added;
}
