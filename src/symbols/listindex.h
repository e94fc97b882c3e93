// The index an indexed symbol list keeps beside its nodes.
#pragma once

#include <array>
#include <cstdint>

#include "context/indexes.h"
#include "context/symbollist.h"

// Per list: the values present, and the last node of the run of each value; the first node of
// a run follows the last node of the value below. The address list also keeps the nodes of
// long runs by their whole key. Nodes are kept by handle: four bytes a slot.
struct IndexedSymbolList::Index {
  std::array<uint32_t, 256> LowLast{};  // values below 256, by value; 0 for none
  NumberTable RunLast;                  // the other values
  ValueSet Present;
  NumberTable Keyed;
  ValueSet LongRuns;
};
