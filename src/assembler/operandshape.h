// The shape of an instruction's operand: its text with every value replaced by '@', the
// registers and size marks in upper case. The same shape is made of the texts the disassembler
// writes, so a source line finds its opcode by the shape of what it says.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

// The text an instruction is found by (see opcodemap.h), in words of a fixed size, so that
// comparing and hashing it take a few steps; a longer text is no instruction of any variant.
class ShapeKey {
 public:
  static constexpr size_t Capacity = 32;
  void Clear() {
    words_ = {};
    size_ = 0;
  }
  // Adds `size` characters, of which `text` holds as many as fit.
  void Append(const char* text, size_t size) {
    if (size_ < Capacity) std::memcpy(reinterpret_cast<char*>(words_.data()) + size_, text, std::min(size, Capacity - size_));
    size_ += size;
  }
  bool TooLong() const { return size_ > Capacity; }
  std::string_view Text() const { return {reinterpret_cast<const char*>(words_.data()), size_ < Capacity ? size_ : Capacity}; }
  uint64_t Hash() const {
    return (words_[0] * 0x9E3779B97F4A7C15u) ^ (words_[1] * 0xC2B2AE3D27D4EB4Fu) ^ (words_[2] * 0x165667B19E3779F9u) ^
           (words_[3] * 0x27D4EB2F165667C5u);
  }
  bool operator==(const ShapeKey& other) const { return words_ == other.words_ && size_ == other.size_; }

 private:
  std::array<uint64_t, Capacity / 8> words_{};
  size_t size_ = 0;
};

// A piece of a key built character by character in a buffer of its own (a store through a
// char pointer into the key itself would make the compiler reload the key's length at every
// character).
class KeyPiece {
 public:
  void Add(char c) {
    if (size_ < ShapeKey::Capacity) text_[size_] = c;
    ++size_;
  }
  void AppendTo(ShapeKey& key) const { key.Append(text_, size_); }

 private:
  char text_[ShapeKey::Capacity];
  size_t size_ = 0;
};
struct OperandShape {
  static constexpr size_t MaxValues = 3;
  std::array<std::string_view, MaxValues> Values{};  // the text of each value, in order
  size_t Count = 0;
  bool TooMany = false;
};

// Appends the operand's shape to `key` and fills `out` with its values; blanks are ignored.
void ShapeOf(std::string_view operand, ShapeKey& key, OperandShape& out);

// The value placeholder of a shape.
constexpr char ValueMark = '@';
