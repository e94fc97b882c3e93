// Data behind a call: a routine that begins by pulling its return address (PLA, or TSX to read
// it from the stack) takes its data from behind the call and returns after it. The data ends
// with a zero byte or a byte with bit 7 set; the code goes on after the first such end from
// which a trial trace is clean.
#include "analysis/steps.h"

namespace {
constexpr uint32_t LongestData = 256;
constexpr int EndsTried = 3;

}  // namespace

bool FollowInlineData(Analyser& a) {
  if (!a.Trace.SomeStartPulls()) return false;
  const size_t before = a.Map.Instructions();
  std::vector<uint64_t>& passed = a.PassedSites;
  for (uint32_t at = a.Map.NextStart(a.Image.Start, Site::Call, passed); at < a.Image.End(); at = a.Map.NextStart(at + 1, Site::Call, passed)) {
    const Step call = a.Trace.StepAt(at);
    const uint32_t data = at + call.Length;
    if (!PullsReturnAddress(a.Image, call.Target)) {
      a.Map.Pass(passed, at);
      continue;
    }
    if (!a.Map.IsStart(call.Target) || !a.Image.Holds(data) || a.Map.CoverAt(data) != CodeMap::Free) continue;
    int tried = 0;
    for (uint32_t end = data; end < data + LongestData && a.Image.Holds(end) && tried < EndsTried; ++end) {
      if (a.Map.CoverAt(end) != CodeMap::Free) break;
      const uint8_t b = a.Image.At(end);
      if (b != 0x00 && (b & 0x80) == 0) continue;
      ++tried;
      if (a.Trace.Trial(end + 1, TrialRules{2, a.Strict, 0, true}) == TrialOutcome::Kept) {
        a.MarkTable(data, end + 1);
        break;
      }
    }
  }
  return a.Map.Instructions() != before;
}
