// Routines that nothing in the image names (dead code, handlers entered through pointers set
// at run time), packed between known code: a run of them right behind a flow end that fills
// the gap up to the next known instruction exactly.
#include "analysis/steps.h"

namespace {
// The run must hold as many instructions as a gap alone needs: random bytes and texts seldom
// trace cleanly that long and end on a flow end right in front of code. On the 740 family,
// where nearly every byte is an instruction, three times as many, and some path must lead
// into known code.
constexpr int RunInstructions = 8;
constexpr int StrictRunInstructions = 24;
// Longer gaps are not tried: a trial per routine over a long stretch of data costs much.
constexpr uint32_t MostRunBytes = 1024;
}  // namespace

bool TileGap(Analyser& a, uint32_t gap) {
  CodeMap& map = a.Map;
  const uint32_t end = map.NextStart(gap);
  if (end >= a.Image.End() || end - gap > MostRunBytes) return false;
  TrialRules routine;
  routine.Pending = true;  // kept or taken back with the whole run
  const size_t mark = map.Mark();
  const auto fail = [&] {
    map.Undo(mark);
    return false;
  };
  int instructions = 0;
  bool reachesKnown = false;
  bool flowEnded = true;  // where a new routine may begin
  uint32_t pc = gap;
  while (pc < end) {
    if (map.IsFree(pc)) {
      // A routine begins behind a flow end only; its paths keep inside the gap, or lead into
      // known code or what the image does not hold.
      if (!flowEnded) return fail();
      const size_t before = map.Mark();
      if (a.Trace.Trial(pc, routine) != TrialOutcome::Kept || !map.PlacedWithin(before, gap, end)) {
        return fail();
      }
    }
    // A byte that a routine's instruction covers out of step, or a table's.
    if (!map.IsStart(pc) || !map.ByTrial(pc)) return fail();
    const Step step = a.Trace.StepAt(pc);
    ++instructions;
    flowEnded = EndsFlow(step.Kind);
    // Out of the gap a path stops at known code or enters the operand of a known BIT.
    if (HasTarget(step.Kind) && (step.Target < gap || step.Target >= end) && a.Image.Holds(step.Target) &&
        map.IsStart(step.Target)) {
      reachesKnown = true;
    }
    pc += step.Length;
  }
  // The last instruction ends where known code begins, and the run is long enough.
  if (pc != end || instructions < (a.Strict ? StrictRunInstructions : RunInstructions) || (a.Strict && !reachesKnown)) {
    return fail();
  }
  map.KeepTrial(mark);
  return true;
}
