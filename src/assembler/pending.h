// The values that wait for a name defined further on, until the end of the source. A
// two-pass source names its cells, immediates and offsets in the symbol list at its end, so
// nearly every operand waits; most are one name in a byte, a word, a displacement or a
// special-page byte, and those are kept in one word each.
#pragma once

#include <cstdint>
#include <vector>

#include "assembler/values.h"

// How a value that waits for a name is put into the image once the name is known.
enum class FixKind : uint8_t { Byte, Word, Relative, SpecialPage, Bit, Fill };

struct ShapeEntry;

struct Fixup {
  FixKind Kind = FixKind::Byte;
  uint32_t Address = 0;  // of the byte (the opcode for Bit; the first byte for Fill); a
                         // displacement counts from the address after it
  uint32_t Count = 0;    // Fill: the number of bytes
  const ShapeEntry* Entry = nullptr;  // Bit: the opcodes by bit number
  Expr Value;
  int Line = 0;
};

class PendingValues {
 public:
  void Reserve(size_t count) { words_.reserve(count); }
  void Add(const Fixup& f);
  // Adds the value of one name not yet defined, in one word when it fits one; false, with
  // nothing added, when it does not.
  bool AddName(FixKind kind, uint32_t address, int line, int name) {
    if (!Fits(address, AddressBits) || line < 0 || !Fits(static_cast<uint64_t>(line), LineBits) || name < 0 ||
        !Fits(static_cast<uint64_t>(name), NameBits)) {
      return false;
    }
    words_.push_back(static_cast<uint64_t>(kind) | uint64_t{address} << KindBits |
                     static_cast<uint64_t>(line) << (KindBits + AddressBits) |
                     static_cast<uint64_t>(name) << (KindBits + AddressBits + LineBits));
    return true;
  }
  size_t size() const { return words_.size(); }
  // Calls use(fixup) for each value, in the order they were added; a value of one name kept in
  // a word goes to quick(kind, address, name) first, and to use only when quick returns false.
  template <typename Quick, typename Use>
  void ForEach(Quick&& quick, Use&& use) const {
    Fixup f;  // a lone name, whose number Unpack sets
    f.Value.Terms = 1;
    f.Value.NameCount = 1;
    for (const uint64_t word : words_) {
      if ((word & KindMask) == Whole) {
        use(static_cast<const Fixup&>(whole_[word >> KindBits]));
        continue;
      }
      const uint32_t address = static_cast<uint32_t>(word >> KindBits & ((1u << AddressBits) - 1));
      const int name = static_cast<int>(word >> (KindBits + AddressBits + LineBits));
      if (!quick(static_cast<FixKind>(word & KindMask), address, name)) {
        Unpack(word, f);
        use(static_cast<const Fixup&>(f));
      }
    }
  }
  void Clear() {
    words_.clear();
    whole_.clear();
  }

 private:
  // A word: the kind (3 bits), the address (17), the line (24) and the name's number (20);
  // or Whole and the index of a fixup kept whole.
  static constexpr int KindBits = 3, AddressBits = 17, LineBits = 24, NameBits = 20;
  static constexpr uint64_t KindMask = (1u << KindBits) - 1, Whole = KindMask;
  // Sets the kind, address, line and name of f (a lone name) from its word.
  static void Unpack(uint64_t word, Fixup& f);
  static constexpr bool Fits(uint64_t value, int bits) { return value < (uint64_t{1} << bits); }

  std::vector<uint64_t> words_;
  std::vector<Fixup> whole_;
};
