// System calls by BRK. An operating system's ROM often calls its services by BRK followed by a
// byte that names the service; the interrupt handler tells a BRK from an interrupt by the B
// flag of the status pushed on the stack (TSX; LDA 16'0101+k,X; AND #16'10, or PLA; PHA;
// AND #16'10) and returns behind that byte. Where the image's handler of the IRQ/BRK vector
// begins with such a test, a BRK is a call that comes back two bytes on, and the paths that
// failed at one are traced again.
#include "analysis/opcodes.h"
#include "analysis/steps.h"

namespace {
constexpr uint8_t BreakFlag = 0x10;
constexpr uint32_t StackTest = 8;  // bytes before the load in which the TSX lies

bool Starts(const Analyser& a, uint32_t at, uint8_t opcode, uint8_t length) {
  return a.Image.Holds(at) && a.Map.LengthAt(at) == length && a.Image.At(at) == opcode;
}

// An AND #16'10 of the pushed status at `at`.
bool TestsBreakFlag(const Analyser& a, uint32_t at) {
  if (a.Map.LengthAt(at) != 2 || a.Image.At(at + 1) != BreakFlag || at < a.Image.Start + 2) return false;
  if (Starts(a, at - 2, Opcodes::PullA, 1) && Starts(a, at - 1, Opcodes::PushA, 1)) return true;
  if (at < a.Image.Start + 3 || !Starts(a, at - 3, Opcodes::LoadIndexedX, 3) || a.Image.At(at - 1) != 0x01) return false;
  const uint8_t slot = a.Image.At(at - 2);
  if (slot < 0x01 || slot > 0x09) return false;
  for (uint32_t back = 1; back <= StackTest && at - 3 >= a.Image.Start + back; ++back) {
    if (Starts(a, at - 3 - back, Opcodes::StackToX, 1)) return true;
  }
  return false;
}
}  // namespace

bool FollowBreakCalls(Analyser& a, uint32_t handler) {
  // The test lies near the handler's start; the walk follows its straight line and jumps.
  constexpr int Steps = 16;
  bool found = false;
  uint32_t pc = handler;
  for (int n = 0; n < Steps && !found && a.Image.Holds(pc) && a.Map.IsStart(pc); ++n) {
    found = a.Image.At(pc) == Opcodes::AndImmediate && TestsBreakFlag(a, pc);
    const Step step = a.Trace.StepAt(pc);
    if (step.Kind == Flow::Jump) {
      pc = step.Target;
    } else if (step.Kind == Flow::Continue) {
      pc += step.Length;
    } else {
      break;
    }
  }
  if (!found) return false;
  const size_t before = a.Map.Instructions();
  a.Trace.TakeBreakAsCall();
  a.Trace.Descend(a.Map.TakeFailures());
  return a.Map.Instructions() != before;
}
