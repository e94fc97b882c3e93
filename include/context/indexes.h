// Indexes kept beside the symbol and area lists. The lists stay the order of record;
// these only find places in them without walking from the head.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>


// A set of values 0 to 16'10000 that answers "largest member below v" in a few word steps.
// Its words grow with the largest member, so a set of small values stays small.
class ValueSet {
 public:
  static constexpr uint32_t Size = 0x10001;

  void Insert(uint32_t v) {
    Reach(v >> 6);
    words_[v >> 6] |= uint64_t{1} << (v & 63);
    summary_[v >> 12] |= uint64_t{1} << ((v >> 6) & 63);
  }
  bool Contains(uint32_t v) const { return v < reach_ && ((words_[v >> 6] >> (v & 63)) & 1); }
  // Inserts every value from `from` up to, not including, `to`, a word at a time.
  void InsertRange(uint32_t from, uint32_t to) {
    to = std::min(to, Size);
    if (from < to && (from >> 6) == ((to - 1) >> 6)) {
      // Within one word, as most steps of a growing range are.
      Reach(from >> 6);
      words_[from >> 6] |= (~uint64_t{0} >> (64 - (to - from))) << (from & 63);
      summary_[from >> 12] |= uint64_t{1} << ((from >> 6) & 63);
      return;
    }
    InsertWords(from, to);
  }
  // Calls visit(v) for every member v in ascending order.
  template <class Visit>
  void ForEach(Visit visit) const {
    for (size_t w = 0; w < words_.size(); ++w) {
      for (uint64_t bits = words_[w]; bits != 0; bits &= bits - 1) {
        visit(static_cast<uint32_t>(w * 64 + static_cast<size_t>(std::countr_zero(bits))));
      }
    }
  }
  // The largest member below v, or -1 when there is none.
  int64_t Below(uint32_t v) const {
    if (v == 0 || words_.empty()) return -1;
    uint32_t x = v - 1;
    if ((x >> 6) >= words_.size()) x = static_cast<uint32_t>(words_.size() * 64 - 1);
    uint32_t w = x >> 6;
    uint64_t bits = words_[w] & UpTo(x & 63);
    if (bits != 0) return Top(w, bits);
    if (w == 0) return -1;
    const uint32_t prevWord = w - 1;
    int64_t s = prevWord >> 6;
    uint64_t sbits = summary_[s] & UpTo(prevWord & 63);
    while (sbits == 0) {
      if (--s < 0) return -1;
      sbits = summary_[s];
    }
    w = static_cast<uint32_t>(Top(static_cast<uint32_t>(s), sbits));
    return Top(w, words_[w]);
  }

 private:
  static constexpr size_t WordCount = (Size + 63) / 64;
  static uint64_t UpTo(uint32_t bit) { return bit == 63 ? ~uint64_t{0} : (uint64_t{1} << (bit + 1)) - 1; }
  static int64_t Top(uint32_t word, uint64_t bits) { return int64_t{word} * 64 + 63 - std::countl_zero(bits); }
  // The general case, out of line so that callers of the common case stay small.
  [[gnu::noinline]] void InsertWords(uint32_t from, uint32_t to) {
    while (from < to) {
      const uint32_t word = from >> 6;
      const uint32_t count = std::min(to - from, 64 - (from & 63));
      const uint64_t bits = count == 64 ? ~uint64_t{0} : ((uint64_t{1} << count) - 1) << (from & 63);
      Reach(word);
      words_[word] |= bits;
      summary_[word >> 6] |= uint64_t{1} << (word & 63);
      from += count;
    }
  }
  // Small values get a small set; beyond that the whole range at once, since every step of
  // growing would leave its copy behind as touched memory.
  void Reach(size_t word) {
    if (word * 64 >= reach_) Grow(word);
  }
  [[gnu::noinline]] void Grow(size_t word) {
    words_.resize(word < SmallWords ? SmallWords : WordCount);
    reach_ = words_.size() * 64;
  }
  static constexpr size_t SmallWords = 8;  // values below 512

  std::vector<uint64_t> words_;
  size_t reach_ = 0;  // the values that words_ reaches, kept at hand for the many lookups
  std::array<uint64_t, (WordCount + 63) / 64> summary_{};
};

// Node numbers by open addressing. A slot holds only the number: its key is read from the
// node itself, so a slot costs four bytes, and fresh pages cost more here than the probes.
class NumberTable {
 public:
  // The slot of the number whose node `same` accepts, or nullptr. Valid until the next Add.
  template <class Same>
  uint32_t* Find(uint64_t key, Same same) {
    if (count_ == 0) return nullptr;  // no slots yet
    for (size_t i = SlotOf(key);; i = (i + 1) & mask_) {
      if (slots_[i] == 0) return nullptr;
      if (same(slots_[i])) return &slots_[i];
    }
  }
  // The slot of a number whose node `same` accepts, known to be in the table: no probe meets a
  // free slot before it, so none is tested.
  template <class Same>
  uint32_t* FindPresent(uint64_t key, Same same) {
    size_t i = SlotOf(key);
    while (!same(slots_[i])) i = (i + 1) & mask_;
    return &slots_[i];
  }
  // Room for about n numbers at once when the table outgrows its first size: growing step by
  // step would leave every smaller table behind as touched memory, and a table that stays
  // small touches only its first page.
  void Reserve(size_t n) {
    while (n * 4 > reserved_ * 3) reserved_ *= 2;
  }
  // Adds a number whose key is not in the table yet; keyOf gives the key of any number.
  template <class KeyOf>
  void Add(uint64_t key, uint32_t number, KeyOf keyOf) {
    if (count_ == most_) {
      std::vector<uint32_t> old = std::move(slots_);
      Resize(old.empty() ? FirstSize : std::max(old.size() * 2, reserved_));
      for (uint32_t n : old) {
        if (n != 0) Place(keyOf(n), n);
      }
    }
    Place(key, number);
    ++count_;
  }

 private:
  void Resize(size_t size) {
    slots_.assign(size, 0);
    most_ = size * 3 / 4;
    mask_ = size - 1;
    shift_ = 64 - static_cast<unsigned>(std::countr_zero(size));
  }
  size_t SlotOf(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_); }
  void Place(uint64_t key, uint32_t number) {
    size_t i = SlotOf(key);
    while (slots_[i] != 0) i = (i + 1) & mask_;
    slots_[i] = number;
  }

  static constexpr size_t FirstSize = 256;
  std::vector<uint32_t> slots_;  // 0 marks a free slot
  size_t reserved_ = FirstSize;
  size_t most_ = 0;  // numbers the slots take before they grow: three quarters
  size_t mask_ = 0;
  unsigned shift_ = 64;
  size_t count_ = 0;
};
