// The steps of the analysis after the descent from the entry points; each step returns true
// when it added code, and the steps repeat until none does.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "analysis/codemap.h"
#include "analysis/tracer.h"

// The register an immediate load fills (LDA, LDX, LDY #): 'A', 'X' or 'Y', or 0.
char LoadedRegister(uint8_t opcode);
// Whether the opcode loads from an absolute address indexed by X or Y (LDA, LDX, LDY).
bool IsIndexedLoad(uint8_t opcode, bool& byX);

struct Analyser {
  Analyser(const ImageView& image, CodeMap& map, Tracer& trace)
      : Image(image), Map(map), Trace(trace) {}
  const ImageView& Image;
  CodeMap& Map;
  Tracer& Trace;
  bool Strict = false;                 // the 740 family: few undefined opcodes, so tables prove less
  std::set<uint32_t> ResolvedJumps;     // indirect jumps whose targets were found
  std::vector<uint64_t> TriedTables;    // load tables already tried, in order
  std::vector<uint32_t> Scratch;        // a step's list, its memory kept for the next round
  size_t BehindFlowEnds = 0;            // addresses behind a flow end, once counted
  // Sites that their step will never use, whatever is found later: calls to routines that do
  // not pull their return address, immediate loads without a store of the register behind.
  std::vector<uint64_t> PassedSites;
  // Indexed loads whose code the search for page tables has looked at.
  std::vector<uint64_t> TriedPageLoads;

  // Tracer::LooksLikeCode, remembered for recent addresses while the map's count of lasting
  // changes stays the same (the load tables ask, never while a trial is under way): the bytes of
  // a table are read from several bases and with several strides, 45 % of the asks on a
  // program image.
  bool LooksLikeCode(uint32_t address) {
    Look& look = Looks[(address ^ address >> 8) & (Looks.size() - 1)];
    if (look.Changes != Map.Changes() || look.Address != address) look = {Map.Changes(), address, Trace.LooksLikeCode(address)};
    return look.Code;
  }
  struct Look {
    size_t Changes = SIZE_MAX;
    uint32_t Address = 0;
    bool Code = false;
  };
  std::array<Look, 128> Looks{};

  // Whether a table entry leads to code: known code does, a new target must trace cleanly over
  // enough instructions or into known code; on the 740 always the latter, unless the code is
  // seen to jump through the table.
  bool AcceptTarget(uint32_t target, int leastInstructions = 3, bool jumpedTo = false);
  // Marks the free bytes from..to (exclusive) as table bytes.
  void MarkTable(uint32_t from, uint32_t to);
};

// The instruction that runs right before the one at `at`, when it falls through to it.
std::optional<uint32_t> PreviousInstruction(const Analyser& a, uint32_t at);
// The address a store of A at `at` writes (STA zp or STA abs), if the instruction is one.
std::optional<uint32_t> StoreOfA(const Analyser& a, uint32_t at);

// BRK as a system call, when the handler of the IRQ/BRK vector tells a BRK from an interrupt.
bool FollowBreakCalls(Analyser& a, uint32_t handler);
// The first byte of the image, when a trial trace from it is clean.
bool TryFirstByte(Analyser& a);
// Gaps right after a flow end, when a trial trace from them is clean and reaches known code.
bool TraceGaps(Analyser& a);
// A run of routines from the gap that ends exactly at the next known instruction, each behind
// the flow end of the one before, all paths clean.
bool TileGap(Analyser& a, uint32_t gap);
// Data behind calls to routines that pull their return address, and the code after it.
bool FollowInlineData(Analyser& a);
// Code addresses stored to a pointer from two immediate loads.
bool FollowImmediatePointers(Analyser& a);
// Indirect jumps through pointers or tables inside the image.
bool ResolveIndirectJumps(Analyser& a);
// Tables of addresses read by indexed loads: interleaved words or split low and high bytes.
bool FindLoadTables(Analyser& a);
// Tables of low bytes whose page the code supplies: pushed for a return, or stored to a
// pointer that it jumps through.
bool FindPageTables(Analyser& a);
// The number of indexes a bounds check right before the indexed load at address lets
// through (CMP, CPX or CPY with a constant, then BCS away), or 256.
uint32_t IndexLimit(const Analyser& a, uint32_t load);
// Runs of words in data that point at known code, with or without the push-and-return bias.
bool FindWordTables(Analyser& a);
// The starts of the instructions of the output, in order: where two overlap, the later start
// wins and the bytes before it are data (the skipped prefix of a BIT). `programBytes` gets the
// number of bytes they cover, `programBits` those bytes. The map hands its bits over: it is done
// with.
StartSet LayOut(CodeMap& map, uint32_t& programBytes, std::vector<uint64_t>& programBits);
