// What the analysis knows about each byte of the image: where instructions start, which
// instruction covers a byte, which bytes belong to address tables. Changes are logged so that a
// path or a trial can be taken back.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

class CodeMap {
 public:
  static constexpr int8_t Free = -1;

  CodeMap(uint32_t start, size_t size)
      : start_(start), state_(size, 0), starts_(size / 64 + 1, 0), covered_(size / 64 + 1, 0) {}

  uint32_t Start() const { return start_; }
  uint32_t End() const { return start_ + static_cast<uint32_t>(state_.size()); }
  size_t Index(uint32_t address) const { return address - start_; }

  // The length of the instruction that starts at address, or 0.
  uint8_t LengthAt(uint32_t address) const { return state_[Index(address)] & LengthBits; }
  bool IsStart(uint32_t address) const { return LengthAt(address) != 0; }
  // How far back the first instruction that covers the byte starts (0 to 2), or Free.
  int8_t CoverAt(uint32_t address) const {
    return static_cast<int8_t>(((state_[Index(address)] >> CoverShift) & CoverMask) - 1);
  }
  bool IsTable(uint32_t address) const { return (state_[Index(address)] & TableBit) != 0; }
  void MarkTable(uint32_t address) { state_[Index(address)] |= TableBit; }
  // Neither an instruction nor a table covers the byte.
  bool IsFree(uint32_t address) const { return (state_[Index(address)] & (CoverMask << CoverShift | TableBit)) == 0; }
  // The bytes from address on, `count` of them (in the map), are all free.
  bool AllFree(uint32_t address, uint32_t count) const {
    for (uint32_t i = 0; i < count; ++i) {
      if (!IsFree(address + i)) return false;
    }
    return true;
  }
  // A start whose path failed once: later paths through it fail at once.
  bool HasFailed(uint32_t address) const { return (state_[Index(address)] & FailedBit) != 0; }
  void MarkFailed(uint32_t address) { state_[Index(address)] |= FailedBit; }

  // The first instruction start at or after address, or End().
  uint32_t NextStart(uint32_t address) const {
    return Next(address, [this](size_t word) { return starts_[word]; });
  }
  // The same among the addresses whose bit is set in `among` (a bit per address, as the
  // starts): a step that looks at one kind of opcode passes over the others a word at a time.
  uint32_t NextStart(uint32_t address, const std::vector<uint64_t>& among) const {
    return Next(address, [&](size_t word) { return starts_[word] & among[word]; });
  }
  // The first byte at or after address that no instruction covers, or End(): scans pass over
  // code a word at a time.
  uint32_t NextUncovered(uint32_t address) const {
    return Next(address, [this](size_t word) { return ~covered_[word]; });
  }

  // How many instructions are placed: a step of the analysis that adds code changes it.
  size_t Instructions() const { return instructions_; }

  // Enters an instruction; the first instruction that covers a byte keeps it.
  void Place(uint32_t address, uint8_t length) {
    const size_t first = Index(address);
    Change change{address, length, {}};
    for (uint8_t i = 0; i < length; ++i) {
      uint8_t& s = state_[first + i];
      change.States[i] = s;
      if (i == 0) s = static_cast<uint8_t>((s & ~LengthBits) | length);
      if ((s & (CoverMask << CoverShift)) == 0) {
        s = static_cast<uint8_t>(s | (i + 1) << CoverShift);
        covered_[(first + i) / 64] |= uint64_t{1} << ((first + i) % 64);
      }
    }
    log_.push_back(change);
    if ((change.States[0] & LengthBits) == 0) {
      ++instructions_;
      starts_[first / 64] |= uint64_t{1} << (first % 64);
    }
  }

  // A point in the log to go back to.
  size_t Mark() const { return log_.size(); }
  void Undo(size_t mark) {
    while (log_.size() > mark) {
      const Change& c = log_.back();
      const size_t first = Index(c.Address);
      if ((c.States[0] & LengthBits) == 0) {
        --instructions_;
        starts_[first / 64] &= ~(uint64_t{1} << (first % 64));
      }
      for (size_t i = first; i < first + c.Length; ++i) {
        // Only the bits that placing changes go back: tables and failures marked since stay.
        const uint8_t before = c.States[i - first];
        state_[i] = static_cast<uint8_t>((state_[i] & ~PlacedBits) | (before & PlacedBits));
        if ((before & (CoverMask << CoverShift)) == 0) covered_[i / 64] &= ~(uint64_t{1} << (i % 64));
      }
      log_.pop_back();
    }
  }
  // What was placed since the mark stays; the log forgets it.
  void Keep(size_t mark) {
    if (mark == 0) log_.clear();
  }

 private:
  // One byte per address: the length of the instruction that starts there, how far back the
  // first covering instruction starts (plus one; 0 when free), a table byte, a failed start.
  static constexpr uint8_t LengthBits = 0x03;
  static constexpr int CoverShift = 2;
  static constexpr uint8_t CoverMask = 0x03;
  static constexpr uint8_t TableBit = 0x10;
  static constexpr uint8_t FailedBit = 0x20;
  static constexpr uint8_t PlacedBits = LengthBits | CoverMask << CoverShift;

  // The first address at or after address whose bit is set in the words `bits` gives, or End().
  template <typename Bits>
  uint32_t Next(uint32_t address, Bits bits) const {
    size_t i = address - start_;
    if (i >= state_.size()) return End();
    size_t word = i / 64;
    uint64_t found = bits(word) & (~uint64_t{0} << (i % 64));
    while (found == 0) {
      if (++word >= starts_.size()) return End();
      found = bits(word);
    }
    const size_t at = word * 64 + static_cast<size_t>(std::countr_zero(found));
    return at >= state_.size() ? End() : start_ + static_cast<uint32_t>(at);
  }

  // An instruction placed and the states of its bytes before.
  struct Change {
    uint32_t Address;
    uint8_t Length;
    std::array<uint8_t, 3> States;
  };
  uint32_t start_;
  std::vector<uint8_t> state_;
  std::vector<uint64_t> starts_;   // a bit per address where an instruction starts
  std::vector<uint64_t> covered_;  // a bit per address that an instruction covers
  std::vector<Change> log_;
  size_t instructions_ = 0;
};
