// The analysis: the descent from the entry points, then the steps that find more code, until
// none adds any; every byte not reached is data.

#include "analysis/analysis.h"
#include "analysis/steps.h"

namespace {
// A bound on the rounds in Analyse, which may therefore end while the steps still find code.
constexpr int MostRounds = 8;

bool IsMelps(Variant cpu) { return cpu == Variant::Melps740 || cpu == Variant::Melps740MulDiv; }
}  // namespace

// Keeps a pointer to the image's bytes, so the image must outlive the map and its byte vector must
// not be resized meanwhile. The loop works out the length and site kind of all 256 opcodes once.
CodeMap::CodeMap(const ImageView& image)
    : start_(image.Start), size_(image.Bytes.size()), words_(image.Bytes.size() / 64 + 1), bytes_(image.Bytes.data()),
      state_(size_ + 3), starts_(words_), covered_(words_ + 1) {
  for (std::vector<uint64_t>& sites : sites_) sites.assign(words_, 0);
  for (int opcode = 0; opcode < 256; ++opcode) {
    const auto op = static_cast<uint8_t>(opcode);
    const OpcodeForm& form = FormOf(image.Cpu, op);
    bool byX = false;
    // An opcode gets one kind at most, and the first match wins; -1 means none.
    const int site = form.FlowKind == Flow::Call           ? static_cast<int>(Site::Call)
                     : form.FlowKind == Flow::JumpIndirect ? static_cast<int>(Site::IndirectJump)
                     : LoadedRegister(op) != 0             ? static_cast<int>(Site::ImmediateLoad)
                     : IsIndexedLoad(op, byX)              ? static_cast<int>(Site::IndexedLoad)
                                                           : -1;
    // Packs the length and the site kind into one byte. SiteBit marks that a kind is present, so a
    // kind numbered 0 still differs from none.
    opcodes_[op] = static_cast<uint8_t>(form.Length | (site < 0 ? 0 : SiteBit | site << SiteShift));
  }
}

// The cheap answers come first: a known start is accepted without a trial, whatever
// leastInstructions says, and a table byte is refused. The strict rule is dropped for targets that
// a jump reaches.
bool Analyser::AcceptTarget(uint32_t target, int leastInstructions, bool jumpedTo) {
  if (!Image.Holds(target)) return false;
  if (Map.IsStart(target)) return true;
  if (Map.IsTable(target)) return false;
  const TrialRules rules{leastInstructions, Strict && !jumpedTo, 0, true};
  return Trace.Trial(target, rules) == TrialOutcome::Kept;
}

// The end address is exclusive. Bytes already covered keep their state, so a table never
// overwrites instructions.
void Analyser::MarkTable(uint32_t from, uint32_t to) {
  for (uint32_t at = from; at < to && Image.Holds(at); ++at) {
    if (Map.CoverAt(at) == CodeMap::Free) Map.MarkTable(at);
  }
}

AnalysisResult Analyse(const ImageView& image, const std::vector<EntryPoint>& entries) {
  AnalysisResult result;
  CodeMap map(image);
  Tracer tracer(image, map);
  Analyser analyser(image, map, tracer);
  analyser.Strict = IsMelps(image.Cpu);

  std::vector<uint32_t> sure;
  for (const EntryPoint& e : entries) {
    if (image.Holds(e.Address) && !e.Checked) sure.push_back(e.Address);
  }
  // The unchecked entries are traced before any trial, so the trials meet a map that already holds
  // the surest code.
  tracer.Descend(sure);
  for (const EntryPoint& e : entries) {
    // The outcome can be ignored here, as the fates are read from the final layout below.
    if (image.Holds(e.Address) && e.Checked && !map.IsStart(e.Address)) tracer.Trial(e.Address, TrialRules{});
  }
  for (const EntryPoint& e : entries) {
    // Needs the handler's instructions in the map, hence its place after the descent and the
    // trials.
    if (e.Name == BreakVectorName(image.Cpu) && image.Holds(e.Address) && map.IsStart(e.Address)) FollowBreakCalls(analyser, e.Address);
  }
  TryFirstByte(analyser);
  for (int round = 0; round < MostRounds; ++round) {
    // Compared after the steps to see whether this round added instructions; code found by one
    // step can give the others more to work on.
    const size_t before = map.Instructions();
    FollowInlineData(analyser);
    FollowImmediatePointers(analyser);
    ResolveIndirectJumps(analyser);
    FindLoadTables(analyser);
    FindPageTables(analyser);
    TraceGaps(analyser);
    // Runs of words in data prove the least: only when the surer steps find nothing more.
    if (map.Instructions() == before && !FindWordTables(analyser)) break;
  }

  result.Starts = LayOut(map, result.ProgramBytes, result.ProgramBits);
  for (uint32_t at = map.NextStart(map.Start(), Site::IndirectJump); at < map.End(); at = map.NextStart(at + 1, Site::IndirectJump)) {
    // The layout may leave out a start that the map holds, so a jump is reported only if it is in
    // the output.
    if (result.Starts.Contains(at) && !analyser.ResolvedJumps.contains(at)) result.Unresolved.push_back(static_cast<uint16_t>(at));
  }
  result.DataBytes = static_cast<uint32_t>(image.Bytes.size()) - result.ProgramBytes;
  for (const EntryPoint& e : entries) {
    if (!image.Holds(e.Address)) {
      result.Fates.push_back(EntryFate::Outside);
    } else {
      // Unchecked entries can end as rejected too, when no instruction of the layout starts at
      // their address.
      result.Fates.push_back(result.Starts.Contains(e.Address) ? EntryFate::Taken : EntryFate::Rejected);
    }
  }
  return result;
}
