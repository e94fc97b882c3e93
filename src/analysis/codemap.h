// What the analysis knows about each byte of the image: where instructions start, which
// instruction covers a byte, which bytes belong to address tables. Changes are logged so that a
// path or a trial can be taken back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CodeMap {
 public:
  static constexpr int8_t Free = -1;

  CodeMap(uint32_t start, size_t size)
      : start_(start), length_(size, 0), cover_(size, Free), table_(size, false), failed_(size, false) {}

  uint32_t Start() const { return start_; }
  uint32_t End() const { return start_ + static_cast<uint32_t>(length_.size()); }
  size_t Index(uint32_t address) const { return address - start_; }

  // The length of the instruction that starts at address, or 0.
  uint8_t LengthAt(uint32_t address) const { return length_[Index(address)]; }
  bool IsStart(uint32_t address) const { return LengthAt(address) != 0; }
  // How far back the first instruction that covers the byte starts (0 to 2), or Free.
  int8_t CoverAt(uint32_t address) const { return cover_[Index(address)]; }
  bool IsTable(uint32_t address) const { return table_[Index(address)]; }
  void MarkTable(uint32_t address) { table_[Index(address)] = true; }
  // A start whose path failed once: later paths through it fail at once.
  bool HasFailed(uint32_t address) const { return failed_[Index(address)]; }
  void MarkFailed(uint32_t address) { failed_[Index(address)] = true; }

  // How many instructions are placed: a step of the analysis that adds code changes it.
  size_t Instructions() const { return instructions_; }

  // Enters an instruction; the first instruction that covers a byte keeps it.
  void Place(uint32_t address, uint8_t length) {
    log_.push_back({address, length_[Index(address)], cover_[Index(address)]});
    if (length_[Index(address)] == 0) ++instructions_;
    length_[Index(address)] = length;
    for (uint8_t i = 0; i < length; ++i) {
      const size_t at = Index(address) + i;
      if (i > 0) log_.push_back({address + i, length_[at], cover_[at]});
      if (cover_[at] == Free) cover_[at] = static_cast<int8_t>(i);
    }
  }

  // A point in the log to go back to.
  size_t Mark() const { return log_.size(); }
  void Undo(size_t mark) {
    while (log_.size() > mark) {
      const Change& c = log_.back();
      if (length_[Index(c.Address)] != 0 && c.Length == 0) --instructions_;
      length_[Index(c.Address)] = c.Length;
      cover_[Index(c.Address)] = c.Cover;
      log_.pop_back();
    }
  }
  // What was placed since the mark stays; the log forgets it.
  void Keep(size_t mark) {
    if (mark == 0) log_.clear();
  }

 private:
  struct Change {
    uint32_t Address;
    uint8_t Length;
    int8_t Cover;
  };
  uint32_t start_;
  std::vector<uint8_t> length_;
  std::vector<int8_t> cover_;
  std::vector<bool> table_;
  std::vector<bool> failed_;
  std::vector<Change> log_;
  size_t instructions_ = 0;
};
