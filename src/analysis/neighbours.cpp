// What the instructions next to a known one are, as the table searches read the code around a
// load.
#include "analysis/opcodes.h"
#include "analysis/steps.h"

std::optional<uint32_t> PreviousInstruction(const Analyser& a, uint32_t at) {
  for (uint32_t back = 1; back <= 3 && at >= a.Image.Start + back; ++back) {
    const uint32_t before = at - back;
    if (a.Map.LengthAt(before) == back && !EndsFlow(a.Trace.KindAt(before))) return before;
  }
  return std::nullopt;
}

std::optional<uint32_t> StoreOfA(const Analyser& a, uint32_t at) {
  if (a.Image.At(at) == Opcodes::StoreZeroPage && a.Map.LengthAt(at) == 2) return a.Image.At(at + 1);
  if (a.Image.At(at) == Opcodes::StoreAbsolute && a.Map.LengthAt(at) == 3) return a.Image.WordAt(at + 1);
  return std::nullopt;
}
