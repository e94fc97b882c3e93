// Trial traces where code may start without a known path to it: the first byte of the image
// and the gaps right after an instruction whose flow does not go on there (a flow end, a branch
// that is always taken, a call that does not come back).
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
  if (!a.Image.Holds(first) || a.Map.CoverAt(first) != CodeMap::Free) return false;
  return a.Trace.Trial({first}, TrialRules{FirstByteInstructions, false}) == TrialOutcome::Kept;
}

bool TraceGaps(Analyser& a) {
  bool added = false;
  for (uint32_t at = a.Image.Start; at < a.Image.End(); ++at) {
    const uint8_t length = a.Map.LengthAt(at);
    if (length == 0) continue;
    const Step step = a.Trace.StepAt(at);
    if (step.Kind == Flow::Call && PullsReturnAddress(a.Image, step.Target)) continue;  // data behind it
    const uint32_t gap = at + length;
    if (!a.Image.Holds(gap) || a.Map.CoverAt(gap) != CodeMap::Free || a.Map.IsTable(gap) || a.FailedGaps.contains(gap)) {
      continue;
    }
    const TrialOutcome outcome = a.Trace.Trial({gap}, TrialRules{GapInstructions, true, a.Strict ? 0 : GapAlone});
    if (outcome == TrialOutcome::Failed) a.FailedGaps.insert(gap);
    added = added || outcome == TrialOutcome::Kept;
  }
  return added;
}
