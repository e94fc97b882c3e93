// The analysis: the descent from the entry points, then the steps that find more code, until
// none adds any; every byte not reached is data.
#include <algorithm>
#include <cstring>

#include "analysis/analysis.h"
#include "analysis/steps.h"

namespace {
constexpr int MostRounds = 8;

bool IsMelps(Variant cpu) { return cpu == Variant::Melps740 || cpu == Variant::Melps740MulDiv; }
}  // namespace

OpcodeSites::OpcodeSites(const ImageView& image) {
  const size_t words = image.Bytes.size() / 64 + 1;
  for (std::vector<uint64_t>* sites : {&Calls, &IndirectJumps, &ImmediateLoads, &IndexedLoads}) sites->assign(words, 0);
  if (image.Bytes.empty()) return;
  const uint8_t* const begin = image.Bytes.data();
  const uint8_t* const end = begin + image.Bytes.size();
  for (int opcode = 0; opcode < 256; ++opcode) {
    const auto op = static_cast<uint8_t>(opcode);
    const Flow flow = FormOf(image.Cpu, op).FlowKind;
    bool byX = false;
    std::vector<uint64_t>* sites = flow == Flow::Call           ? &Calls
                                   : flow == Flow::JumpIndirect ? &IndirectJumps
                                   : LoadedRegister(op) != 0    ? &ImmediateLoads
                                   : IsIndexedLoad(op, byX)     ? &IndexedLoads
                                                                : nullptr;
    if (sites == nullptr) continue;
    // A search for one byte value passes over the others many bytes at a time.
    for (const uint8_t* p = begin; p < end; ++p) {
      p = static_cast<const uint8_t*>(std::memchr(p, opcode, static_cast<size_t>(end - p)));
      if (p == nullptr) break;
      const auto i = static_cast<size_t>(p - begin);
      (*sites)[i / 64] |= uint64_t{1} << (i % 64);
    }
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

  result.Starts = LayOut(map);
  for (uint32_t at : result.Starts) {
    result.ProgramBytes += map.LengthAt(at);
    if (tracer.KindAt(at) == Flow::JumpIndirect && !analyser.ResolvedJumps.contains(at)) {
      result.Unresolved.push_back(static_cast<uint16_t>(at));
    }
  }
  result.DataBytes = static_cast<uint32_t>(image.Bytes.size()) - result.ProgramBytes;
  for (const EntryPoint& e : entries) {
    if (!image.Holds(e.Address)) {
      result.Fates.push_back(EntryFate::Outside);
    } else {
      const bool taken = std::binary_search(result.Starts.begin(), result.Starts.end(), e.Address);
      result.Fates.push_back(taken ? EntryFate::Taken : EntryFate::Rejected);
    }
  }
  return result;
}
