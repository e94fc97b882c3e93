// Indexes kept beside the symbol and area lists. The lists stay the order of record;
// these only find places in them without walking from the head.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

struct SymbolNode;
struct AreaNode;

// A set of values 0 to 16'10000 that answers "largest member below v" in a few word steps.
class ValueSet {
 public:
  static constexpr uint32_t Size = 0x10001;

  void Insert(uint32_t v) {
    words_[v >> 6] |= uint64_t{1} << (v & 63);
    summary_[v >> 12] |= uint64_t{1} << ((v >> 6) & 63);
  }
  bool Contains(uint32_t v) const { return (words_[v >> 6] >> (v & 63)) & 1; }
  // The largest member below v, or -1 when there is none.
  int64_t Below(uint32_t v) const {
    if (v == 0) return -1;
    const uint32_t x = v - 1;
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
  static uint64_t UpTo(uint32_t bit) { return bit == 63 ? ~uint64_t{0} : (uint64_t{1} << (bit + 1)) - 1; }
  static int64_t Top(uint32_t word, uint64_t bits) { return int64_t{word} * 64 + 63 - std::countl_zero(bits); }

  std::array<uint64_t, (Size + 63) / 64> words_{};
  std::array<uint64_t, ((Size + 63) / 64 + 63) / 64> summary_{};
};

// Address symbols by (value, width, kind and, for jumps, the referring line): open addressing.
class NodeHash {
 public:
  SymbolNode* Find(uint64_t key) const {
    if (nodes_.empty()) return nullptr;
    for (size_t i = Slot(key);; i = (i + 1) & mask_) {
      if (nodes_[i] == nullptr) return nullptr;
      if (keys_[i] == key) return nodes_[i];
    }
  }
  void Insert(uint64_t key, SymbolNode* node) {
    if ((count_ + 1) * 2 > nodes_.size()) Grow();
    size_t i = Slot(key);
    while (nodes_[i] != nullptr) i = (i + 1) & mask_;
    keys_[i] = key;
    nodes_[i] = node;
    ++count_;
  }

 private:
  size_t Slot(uint64_t key) const {
    uint64_t z = key + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<size_t>(z ^ (z >> 31)) & mask_;
  }
  void Grow() {
    std::vector<uint64_t> keys = std::move(keys_);
    std::vector<SymbolNode*> nodes = std::move(nodes_);
    const size_t size = nodes.empty() ? 1024 : nodes.size() * 2;
    keys_.assign(size, 0);
    nodes_.assign(size, nullptr);
    mask_ = size - 1;
    count_ = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
      if (nodes[i] != nullptr) Insert(keys[i], nodes[i]);
    }
  }

  std::vector<uint64_t> keys_;
  std::vector<SymbolNode*> nodes_;
  size_t mask_ = 0;
  size_t count_ = 0;
};

// The first and last node of the run of each value, in pages of 256 values made when first
// needed, so that a small image touches little memory.
class RunTable {
 public:
  struct Run {
    SymbolNode* First = nullptr;
    SymbolNode* Last = nullptr;
  };
  Run* Find(uint32_t v) {
    Page* page = pages_[v >> 8].get();
    return page == nullptr ? nullptr : &page->Runs[v & 0xFF];
  }
  Run& At(uint32_t v) {
    std::unique_ptr<Page>& page = pages_[v >> 8];
    if (!page) page = std::make_unique<Page>();
    return page->Runs[v & 0xFF];
  }

 private:
  struct Page {
    std::array<Run, 256> Runs{};
  };
  std::array<std::unique_ptr<Page>, (ValueSet::Size + 255) / 256> pages_{};
};

// Per symbol class: the runs of each value, and the values present.
struct ClassIndex {
  RunTable Runs;
  ValueSet Present;
};

// Per address of the image: whether some area covers it, and the last area that starts there.
struct AreaIndex {
  uint32_t Base = 0;                    // the start address; entries are by address minus Base
  std::vector<uint32_t> NextUncovered;  // union-find: the first address at or after not yet covered
  std::vector<AreaNode*> LastAtStart;
  ValueSet Starts;
};

struct Indexes {
  std::array<ClassIndex, 5> Classes;
  NodeHash AddressNodes;
};
