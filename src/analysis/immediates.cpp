// Code addresses built from two immediate loads stored to a pointer and the byte after it:
// LDA #<handler / STA vec / LDA #>handler / STA vec+1, as a reset routine sets up the vectors
// in RAM. The handler is taken when a trial trace from it is clean.
#include <utility>

#include "analysis/steps.h"

namespace {
constexpr uint32_t PairDistance = 24;  // bytes between the two halves

struct Stored {
  uint32_t At;
  uint16_t Dest;
  uint8_t Value;
};

// The register a store writes: A, X or Y.
char StoredRegister(uint8_t opcode) {
  switch (opcode) {
    case 0x85: case 0x8D: return 'A';
    case 0x86: case 0x8E: return 'X';
    case 0x84: case 0x8C: return 'Y';
    default: return 0;
  }
}

std::vector<Stored> StoredImmediates(Analyser& a) {
  std::vector<Stored> stored;
  std::vector<uint64_t>& passed = a.PassedSites;
  for (uint32_t at = a.Map.NextStart(a.Image.Start, Site::ImmediateLoad, passed); at + 2 < a.Image.End();
       at = a.Map.NextStart(at + 1, Site::ImmediateLoad, passed)) {
    const char reg = LoadedRegister(a.Image.At(at));
    const uint32_t store = at + 2;
    // Whether a store of the register follows is a matter of the bytes alone.
    if (a.Map.LengthAt(at) != 2 || reg == 0 || StoredRegister(a.Image.At(store)) != reg) {
      a.Map.Pass(passed, at);
      continue;
    }
    if (!a.Map.IsStart(store)) continue;
    const uint16_t dest = a.Map.LengthAt(store) == 3 ? a.Image.WordAt(store + 1) : a.Image.At(store + 1);
    stored.push_back({at, dest, a.Image.At(at + 1)});
  }
  return stored;
}
}  // namespace

char LoadedRegister(uint8_t opcode) {
  switch (opcode) {
    case 0xA9: return 'A';
    case 0xA2: return 'X';
    case 0xA0: return 'Y';
    default: return 0;
  }
}

bool FollowImmediatePointers(Analyser& a) {
  const size_t before = a.Map.Instructions();
  const std::vector<Stored> stored = StoredImmediates(a);
  // The stores come in address order: each is paired with those close to it on either side.
  for (size_t i = 0; i < stored.size(); ++i) {
    for (size_t j = i + 1; j < stored.size() && stored[j].At - stored[i].At <= PairDistance; ++j) {
      for (const auto& [low, high] : {std::pair{stored[i], stored[j]}, std::pair{stored[j], stored[i]}}) {
        if (high.Dest != static_cast<uint16_t>(low.Dest + 1)) continue;
        const uint32_t target = static_cast<uint32_t>(low.Value | high.Value << 8);
        if (a.Image.Holds(target) && a.Map.IsFree(target)) a.AcceptTarget(target);
      }
    }
  }
  return a.Map.Instructions() != before;
}
