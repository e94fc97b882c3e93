// What the analysis knows about each byte of the image: where instructions start, which
// instruction covers a byte, which bytes belong to address tables. Changes are logged so that a
// path or a trial can be taken back.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

struct ImageView;

// The opcodes that some steps of the analysis look for among the instruction starts.
enum class Site : uint8_t { Call, IndirectJump, ImmediateLoad, IndexedLoad };

// Masks over four one-byte states read as a word: for each count 0 to 3, the bits given for
// each of the first `count` states, none in the others.
constexpr std::array<uint32_t, 4> MasksOfFirst(uint8_t first, uint8_t second, uint8_t third) {
  std::array<uint32_t, 4> masks{};
  for (size_t count = 0; count < masks.size(); ++count) {
    const std::array<uint8_t, 4> bits{first, second, third, 0};
    std::array<uint8_t, 4> states{};
    for (size_t i = 0; i < count; ++i) states[i] = bits[i];
    masks[count] = std::bit_cast<uint32_t>(states);
  }
  return masks;
}

class CodeMap {
 public:
  static constexpr int8_t Free = -1;

  explicit CodeMap(const ImageView& image);

  uint32_t Start() const { return start_; }
  uint32_t End() const { return start_ + static_cast<uint32_t>(size_); }
  size_t Index(uint32_t address) const { return address - start_; }

  // The length of the instruction that starts at address, or 0.
  uint8_t LengthAt(uint32_t address) const { return Bits(state_[Index(address)]) & LengthBits; }
  // The length of an instruction of the opcode at address, whether one starts there or not.
  uint8_t OpcodeLength(uint32_t address) const { return opcodes_[bytes_[Index(address)]] & LengthBits; }
  bool IsStart(uint32_t address) const { return StartState(state_[Index(address)]); }
  // How far back the first instruction that covers the byte starts (0 to 2), or Free.
  int8_t CoverAt(uint32_t address) const {
    return static_cast<int8_t>(((Bits(state_[Index(address)]) >> CoverShift) & CoverMask) - 1);
  }
  bool IsTable(uint32_t address) const { return TableState(state_[Index(address)]); }
  void MarkTable(uint32_t address) {
    AddBits(Index(address), TableBit);
    ++tableMarks_;
  }
  // Neither an instruction nor a table covers the byte.
  bool IsFree(uint32_t address) const { return FreeState(state_[Index(address)]); }
  // The bytes from address on, `count` of them (1 to 3, in the map), are all free.
  bool AllFree(uint32_t address, uint32_t count) const {
    // Four states read as one word whatever the count (the map has three bytes more than the
    // image), those past it masked off: a branch on the count would miss often.
    return (StatesAt(Index(address)) & BusyIn[count]) == 0;
  }
  // A start whose path failed once: later paths through it fail at once.
  bool HasFailed(uint32_t address) const { return (Bits(state_[Index(address)]) & FailedBit) != 0; }
  void MarkFailed(uint32_t address) { AddBits(Index(address), FailedBit); }
  // The starts whose paths failed, in order; they are failures no more.
  std::vector<uint32_t> TakeFailures() {
    std::vector<uint32_t> failed;
    for (size_t i = 0; i < size_; ++i) {
      if ((Bits(state_[i]) & FailedBit) != 0) {
        state_[i] = State(Bits(state_[i]) & ~FailedBit);
        failed.push_back(start_ + static_cast<uint32_t>(i));
      }
    }
    return failed;
  }
  bool IsStartOrFailed(uint32_t address) const { return (Bits(state_[Index(address)]) & (LengthBits | FailedBit)) != 0; }
  // A gap whose trial failed: it is not tried again.
  bool IsFailedGap(uint32_t address) const { return (Bits(state_[Index(address)]) & FailedGapBit) != 0; }
  void MarkFailedGap(uint32_t address) { AddBits(Index(address), FailedGapBit); }
  // A start placed by the trial under way.
  bool ByTrial(uint32_t address) const { return (Bits(state_[Index(address)]) & TrialBit) != 0; }

  // The first instruction start at or after address, or End().
  uint32_t NextStart(uint32_t address) const {
    return Next(address, [this](size_t word) { return starts_[word]; });
  }
  // The same among the starts whose opcode is of the site's kind: a step that looks at one
  // kind of opcode passes over the others a word at a time.
  uint32_t NextStart(uint32_t address, Site site) const {
    const std::vector<uint64_t>& sites = sites_[static_cast<size_t>(site)];
    return Next(address, [&](size_t word) { return sites[word]; });
  }
  // The same, passing over the addresses that `passed` holds (see Pass): a step that has seen a
  // site it will never use need not look at it again.
  uint32_t NextStart(uint32_t address, Site site, const std::vector<uint64_t>& passed) const {
    if (passed.empty()) return NextStart(address, site);
    const std::vector<uint64_t>& sites = sites_[static_cast<size_t>(site)];
    return Next(address, [&](size_t word) { return sites[word] & ~passed[word]; });
  }
  // Enters the address into `passed`, a bit per address as the starts (empty until the first).
  void Pass(std::vector<uint64_t>& passed, uint32_t address) const {
    if (passed.empty()) passed.resize(words_);
    Set(passed, Index(address));
  }
  // The first byte at or after address that no instruction covers, or End(): scans pass over
  // code a word at a time.
  uint32_t NextUncovered(uint32_t address) const {
    return Next(address, [this](size_t word) { return ~covered_[word]; });
  }

  // How many instructions are placed: a step of the analysis that adds code changes it.
  size_t Instructions() const { return instructions_; }
  // Grows with every change that lasts, which places a new instruction or marks a table byte:
  // while it stays the same, what a step learnt of the map holds.
  size_t Changes() const { return instructions_ + tableMarks_; }
  // Whether two instructions ever shared a byte, also ones taken back since: where none did, no
  // instruction overlaps another.
  bool EverShared() const { return shared_; }
  // Their lengths together (where two overlap, the shared bytes count twice).
  size_t StartBytes() const { return startBytes_; }

  // Enters an instruction of the opcode's length; the first instruction that covers a byte
  // keeps it. A trial's instruction is marked as such and changes only the bytes' states: the
  // bits of starts, sites and covered bytes, which the tracing does not read, follow when the
  // trial is kept, so that a trial taken back costs little.
  void Place(uint32_t address, bool byTrial) {
    const size_t first = Index(address);
    const uint8_t opcode = opcodes_[bytes_[first]];
    const uint8_t length = opcode & LengthBits;
    // Four states whatever the length (the map has three bytes more than the image), read and
    // written as one word: a branch on the length would miss often.
    const uint32_t before = StatesAt(first);
    uint32_t after = before;
    uint64_t covers = 0;  // a bit for each byte that this instruction covers first
    if ((before & CoveredIn[length]) == 0) {
      // Most instructions meet no code: their bytes get their cover fields in one go.
      after |= CoverFieldsIn[length];
      covers = (uint64_t{1} << length) - 1;
    } else {
      for (uint8_t i = 0; i < length; ++i) {
        if ((before & OnlyIn(i, CoveredIn)) == 0) {
          after |= OnlyIn(i, CoverFieldsIn);
          covers |= uint64_t{1} << i;
        } else {
          shared_ = true;
        }
      }
    }
    const uint8_t start = length | (byTrial ? TrialBit : 0);
    SetStatesAt(first, (after & ~InFirst(LengthBits)) | InFirst(start));
    if (!byTrial) EnterBits(first, opcode, covers, NewStart(before));
    log_.push_back(Change{address, (before & ~InFourth(0xFF)) | InFourth(length)});
  }

  // A point in the log to go back to.
  size_t Mark() const { return log_.size(); }
  void Undo(size_t mark) {
    // Newest first, so that each byte gets back the state it had before the oldest change.
    for (size_t n = log_.size(); n-- > mark;) {
      const Change& c = log_[n];
      const size_t first = Index(c.Address);
      State* const state = state_.data() + first;
      if ((Bits(state[0]) & TrialBit) == 0) {
        if (NewStart(c.Before)) {
          --instructions_;
          startBytes_ -= LengthOf(c);
          Clear(starts_, first);
          const uint8_t opcode = opcodes_[bytes_[first]];
          if (opcode & SiteBit) Clear(sites_[opcode >> SiteShift], first);
        }
        const uint64_t covers = FirstCovers(c);
        covered_[first / 64] &= ~(covers << (first % 64));
        covered_[first / 64 + 1] &= ~(covers >> 1 >> (63 - first % 64));
      }
      // Only the bits that placing changes go back: tables and failures marked since stay.
      const uint32_t placed = PlacedIn[LengthOf(c)];
      SetStatesAt(first, (StatesAt(first) & ~placed) | (StatesBefore(c) & placed));
    }
    if (log_.size() > mark) log_.resize(mark);
  }
  // Whether every instruction placed since the mark starts in from..to (exclusive) or on a
  // byte that code covered already (a path into the operand of a BIT that skips it).
  bool PlacedWithin(size_t mark, uint32_t from, uint32_t to) const {
    for (size_t n = mark; n < log_.size(); ++n) {
      const Change& c = log_[n];
      if ((c.Address < from || c.Address >= to) && (StatesBefore(c) & CoveredIn[1]) == 0) return false;
    }
    return true;
  }
  // What was placed since the mark stays; the log forgets it.
  void Keep(size_t mark) {
    if (mark == 0) log_.clear();
  }
  // The same for a trial: its instructions get their bits and are a trial's no more.
  void KeepTrial(size_t mark) {
    for (size_t n = mark; n < log_.size(); ++n) {
      const Change& c = log_[n];
      const size_t first = Index(c.Address);
      state_[first] = State(Bits(state_[first]) & ~TrialBit);
      EnterBits(first, opcodes_[bytes_[first]], FirstCovers(c), NewStart(c.Before));
    }
    Keep(mark);
  }

  // The starts, a bit per address from the start address on; the map keeps no starts after (the
  // maps of the sites stay).
  std::vector<uint64_t> TakeStarts() { return std::move(starts_); }
  // The same for the covered bytes.
  std::vector<uint64_t> TakeCovered() { return std::move(covered_); }

 private:
  // One byte per address: the length of the instruction that starts there, how far back the
  // first covering instruction starts (plus one; 0 when free), a table byte, a failed start, a
  // start of the current trial, a failed gap.
  static constexpr uint8_t LengthBits = 0x03;
  static constexpr int CoverShift = 2;
  static constexpr uint8_t CoverMask = 0x03;
  static constexpr uint8_t TableBit = 0x10;
  static constexpr uint8_t FailedBit = 0x20;
  static constexpr uint8_t TrialBit = 0x40;
  static constexpr uint8_t FailedGapBit = 0x80;
  static constexpr uint8_t PlacedBits = LengthBits | CoverMask << CoverShift | TrialBit;

  // Four states from index i on as one word (the map has three bytes more than the image): an
  // instruction's states are read and written without a branch on its length, which would miss
  // often. The masks below pick the states of an instruction of each length.
  uint32_t StatesAt(size_t i) const {
    uint32_t states = 0;
    std::memcpy(&states, &state_[i], sizeof states);
    return states;
  }
  void SetStatesAt(size_t i, uint32_t states) { std::memcpy(&state_[i], &states, sizeof states); }
  static constexpr uint8_t Busy = CoverMask << CoverShift | TableBit;
  static constexpr uint8_t Covered = CoverMask << CoverShift;
  static constexpr std::array<uint32_t, 4> BusyIn = MasksOfFirst(Busy, Busy, Busy);
  static constexpr std::array<uint32_t, 4> CoveredIn = MasksOfFirst(Covered, Covered, Covered);
  static constexpr std::array<uint32_t, 4> PlacedIn = MasksOfFirst(PlacedBits, PlacedBits, PlacedBits);
  static constexpr std::array<uint32_t, 4> CoverFieldsIn = MasksOfFirst(1 << CoverShift, 2 << CoverShift, 3 << CoverShift);
  // The bits that masks of the kind above give the state at `i` (0 to 2) alone.
  static constexpr uint32_t OnlyIn(size_t i, const std::array<uint32_t, 4>& masks) { return masks[i + 1] & ~masks[i]; }
  // Bits in the first or the fourth state of a word alone.
  static constexpr uint32_t InFirst(uint8_t bits) { return std::bit_cast<uint32_t>(std::array<uint8_t, 4>{bits, 0, 0, 0}); }
  static constexpr uint32_t InFourth(uint8_t bits) { return std::bit_cast<uint32_t>(std::array<uint8_t, 4>{0, 0, 0, bits}); }
  // Per opcode: its length, and whether and which site it is.
  static constexpr uint8_t SiteBit = 0x04;
  static constexpr int SiteShift = 4;

  // A byte's state bits, of a type of its own: a store into the map is no character store, which
  // would make the compiler load every member again.
  enum class State : uint8_t {};
  static uint8_t Bits(State state) { return static_cast<uint8_t>(state); }
  // What a byte's state says, for the map and for its views alike.
  static bool StartState(State s) { return (Bits(s) & LengthBits) != 0; }
  static bool CoveredState(State s) { return (Bits(s) & CoverMask << CoverShift) != 0; }
  static bool TableState(State s) { return (Bits(s) & TableBit) != 0; }
  static bool FreeState(State s) { return (Bits(s) & (CoverMask << CoverShift | TableBit)) == 0; }
  void AddBits(size_t i, uint8_t bits) { state_[i] = State(Bits(state_[i]) | bits); }

  static void Set(std::vector<uint64_t>& bits, size_t i) { bits[i / 64] |= uint64_t{1} << (i % 64); }
  static void Clear(std::vector<uint64_t>& bits, size_t i) { bits[i / 64] &= ~(uint64_t{1} << (i % 64)); }

  // The bits of an instruction placed at index `first`: the bytes it covers first, and its
  // start and site when none started there before.
  void EnterBits(size_t first, uint8_t opcode, uint64_t covers, bool newStart) {
    const uint8_t length = opcode & LengthBits;
    // The next word takes what passes the end of this one (the map has one word more).
    covered_[first / 64] |= covers << (first % 64);
    covered_[first / 64 + 1] |= covers >> 1 >> (63 - first % 64);
    if (newStart) {
      ++instructions_;
      startBytes_ += length;
      Set(starts_, first);
      if (opcode & SiteBit) Set(sites_[opcode >> SiteShift], first);
    }
  }

  // The first address at or after address whose bit is set in the words `bits` gives, or End().
  template <typename Bits>
  uint32_t Next(uint32_t address, Bits bits) const {
    size_t i = address - start_;
    if (i >= size_) return End();
    size_t word = i / 64;
    uint64_t found = bits(word) & (~uint64_t{0} << (i % 64));
    while (found == 0) {
      if (++word >= words_) return End();
      found = bits(word);
    }
    const size_t at = word * 64 + static_cast<size_t>(std::countr_zero(found));
    return at >= size_ ? End() : start_ + static_cast<uint32_t>(at);
  }

  // An instruction placed and what its bytes held before: their three states, and its length
  // in the fourth place. Words, not characters: a character store into the log would make the
  // compiler load every member again.
  struct Change {
    uint32_t Address;
    uint32_t Before;
  };
  static uint8_t LengthOf(const Change& c) { return static_cast<uint8_t>((c.Before & InFourth(0xFF)) / InFourth(1)); }
  static uint32_t StatesBefore(const Change& c) { return c.Before & ~InFourth(0xFF); }
  // Whether no instruction started at the first byte before.
  static bool NewStart(uint32_t before) { return (before & InFirst(LengthBits)) == 0; }
  // A bit for each byte that its instruction covered first: most met no code.
  static uint64_t FirstCovers(const Change& c) {
    const uint8_t length = LengthOf(c);
    const uint32_t before = StatesBefore(c);
    if ((before & CoveredIn[length]) == 0) return (uint64_t{1} << length) - 1;
    uint64_t covers = 0;
    for (uint8_t i = 0; i < length; ++i) covers |= uint64_t{(before & OnlyIn(i, CoveredIn)) == 0} << i;
    return covers;
  }
  uint32_t start_;
  size_t size_;
  size_t words_;
  const uint8_t* bytes_;
  std::array<uint8_t, 256> opcodes_{};
  std::vector<State> state_;
  // A bit per address each: instruction starts, covered bytes, starts of each site's kind.
  std::vector<uint64_t> starts_;
  std::vector<uint64_t> covered_;
  std::array<std::vector<uint64_t>, 4> sites_;
  std::vector<Change> log_;
  size_t instructions_ = 0;
  bool shared_ = false;
  size_t tableMarks_ = 0;
  size_t startBytes_ = 0;

 public:
  // Where the states lie, for a walk that reads many of them: it need not go through the map
  // for each (its states never move, so the view stays valid while the map changes).
  class StateView {
   public:
    bool IsFree(uint32_t address) const { return FreeState(states_[address - start_]); }
    bool IsStart(uint32_t address) const { return StartState(states_[address - start_]); }
    bool IsCovered(uint32_t address) const { return CoveredState(states_[address - start_]); }
    bool IsTable(uint32_t address) const { return TableState(states_[address - start_]); }

   private:
    friend class CodeMap;
    StateView(const State* states, uint32_t start) : states_(states), start_(start) {}
    const State* states_;
    uint32_t start_;
  };
  StateView View() const { return StateView(state_.data(), start_); }
};
