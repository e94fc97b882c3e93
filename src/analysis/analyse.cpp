// The analysis: the descent from the entry points, then the steps that find more code, until
// none adds any; every byte not reached is data.
#include <array>

#include "analysis/analysis.h"
#include "analysis/steps.h"

namespace {
constexpr int MostRounds = 8;

bool IsMelps(Variant cpu) { return cpu == Variant::Melps740 || cpu == Variant::Melps740MulDiv; }
}  // namespace

OpcodeSites::OpcodeSites(const ImageView& image) {
  enum : uint8_t { Call = 1, IndirectJump = 2, ImmediateLoad = 4, IndexedLoad = 8 };
  std::array<uint8_t, 256> kinds{};
  for (size_t opcode = 0; opcode < kinds.size(); ++opcode) {
    const auto op = static_cast<uint8_t>(opcode);
    const Flow flow = FormOf(image.Cpu, op).FlowKind;
    bool byX = false;
    kinds[opcode] = static_cast<uint8_t>((flow == Flow::Call ? Call : 0) | (flow == Flow::JumpIndirect ? IndirectJump : 0) |
                                         (LoadedRegister(op) != 0 ? ImmediateLoad : 0) |
                                         (IsIndexedLoad(op, byX) ? IndexedLoad : 0));
  }
  const size_t words = image.Bytes.size() / 64 + 1;
  for (std::vector<uint64_t>* sites : {&Calls, &IndirectJumps, &ImmediateLoads, &IndexedLoads}) sites->assign(words, 0);
  for (size_t i = 0; i < image.Bytes.size(); ++i) {
    const uint8_t kind = kinds[image.Bytes[i]];
    if (kind == 0) continue;
    const uint64_t bit = uint64_t{1} << (i % 64);
    if ((kind & Call) != 0) Calls[i / 64] |= bit;
    if ((kind & IndirectJump) != 0) IndirectJumps[i / 64] |= bit;
    if ((kind & ImmediateLoad) != 0) ImmediateLoads[i / 64] |= bit;
    if ((kind & IndexedLoad) != 0) IndexedLoads[i / 64] |= bit;
  }
}

bool Analyser::AcceptTarget(uint32_t target, int leastInstructions, bool jumpedTo) {
  if (!Image.Holds(target)) return false;
  if (Map.IsStart(target)) return true;
  if (Map.IsTable(target)) return false;
  const TrialRules rules{leastInstructions, Strict && !jumpedTo, 0, true};
  return Trace.Trial(target, rules) == TrialOutcome::Kept;
}

void Analyser::MarkTable(uint32_t from, uint32_t to) {
  for (uint32_t at = from; at < to && Image.Holds(at); ++at) {
    if (Map.CoverAt(at) == CodeMap::Free) Map.MarkTable(at);
  }
}

AnalysisResult Analyse(const ImageView& image, const std::vector<EntryPoint>& entries) {
  AnalysisResult result;
  CodeMap map(image.Start, image.Bytes.size());
  Tracer tracer(image, map);
  Analyser analyser(image, map, tracer);
  analyser.Strict = IsMelps(image.Cpu);

  std::vector<uint32_t> sure;
  for (const EntryPoint& e : entries) {
    if (image.Holds(e.Address) && !e.Checked) sure.push_back(e.Address);
  }
  tracer.Descend(sure);
  for (const EntryPoint& e : entries) {
    if (image.Holds(e.Address) && e.Checked && !map.IsStart(e.Address)) tracer.Trial(e.Address, TrialRules{});
  }
  TryFirstByte(analyser);
  for (int round = 0; round < MostRounds; ++round) {
    const size_t before = map.Instructions();
    FollowInlineData(analyser);
    FollowImmediatePointers(analyser);
    ResolveIndirectJumps(analyser);
    FindLoadTables(analyser);
    TraceGaps(analyser);
    // Runs of words in data prove the least: only when the surer steps find nothing more.
    if (map.Instructions() == before && !FindWordTables(analyser)) break;
  }

  result.InstructionAt = LayOut(map);
  for (const EntryPoint& e : entries) {
    if (!image.Holds(e.Address)) {
      result.Fates.push_back(EntryFate::Outside);
    } else {
      result.Fates.push_back(result.InstructionAt[e.Address - image.Start] != 0 ? EntryFate::Taken : EntryFate::Rejected);
    }
  }
  for (uint32_t at = image.Start; at < image.End();) {
    const uint8_t length = result.InstructionAt[at - image.Start];
    if (length == 0) {
      ++result.DataBytes;
      ++at;
      continue;
    }
    result.ProgramBytes += length;
    if (FormOf(image.Cpu, image.At(at)).FlowKind == Flow::JumpIndirect && !analyser.ResolvedJumps.contains(at)) {
      result.Unresolved.push_back(static_cast<uint16_t>(at));
    }
    at += length;
  }
  return result;
}
