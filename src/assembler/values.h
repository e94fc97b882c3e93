// Values in a source: numbers in a base, names, and the sums of them that operands hold.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The names of a source, each with a number of its own, found by hashing. A name of up to 8
// characters is kept in the word that is its key (no copy elsewhere); a longer one apart.
class NameTable {
 public:
  // Room for about this many names without moving them.
  void Reserve(size_t names);
  int Intern(std::string_view text) { return text.size() <= 8 ? InternWord(WordOf(text)) : InternLong(text); }
  // A name of up to 8 characters given as its word: its characters from the low byte on, the
  // bytes above them 0.
  int InternWord(uint64_t word) {
    for (size_t s = Slot(Mix(word));; s = (s + 1) & mask_) {
      const uint32_t number = slots_[s];
      if (number == 0) return Add(word, s);
      if (entries_[number - 1].Key == word) return static_cast<int>(number - 1);
    }
  }
  size_t size() const { return entries_.size(); }

  bool Defined(int id) const { return lines_[static_cast<size_t>(id)] != 0; }
  int64_t Value(int id) const { return entries_[static_cast<size_t>(id)].Value; }
  int Line(int id) const { return static_cast<int>(lines_[static_cast<size_t>(id)]); }  // 0: not defined
  void Define(int id, int64_t value, int line);
  std::string Text(int id) const;

 private:
  struct Entry {
    uint64_t Key = 0;  // the text, or LongName and the index into long_
    int64_t Value = 0;
  };
  static constexpr uint64_t LongName = uint64_t{1} << 63;  // name characters are below 16'80
  static uint64_t WordOf(std::string_view shortName);
  static uint64_t Mix(uint64_t key) { return key * 0x9E3779B97F4A7C15u; }
  int InternLong(std::string_view text);
  // Adds the entry of `key` in the free slot s.
  int Add(uint64_t key, size_t s);
  void Grow();
  size_t Slot(uint64_t hash) const { return static_cast<size_t>(hash >> shift_); }

  std::vector<Entry> entries_;
  std::vector<uint32_t> lines_;   // where each was defined, from 1; 0 while it is not
  // An entry's number + 1, or 0 for a free slot; two free slots until the first name comes.
  std::vector<uint32_t> slots_ = std::vector<uint32_t>(2);
  size_t mask_ = 1;               // the slots - 1
  int shift_ = 63;                // 64 - log2 of the slots
  std::vector<std::string> long_;
};

// A sum of numbers and names, each added or subtracted: the numbers are summed as they are
// read, the names kept in order.
struct Expr {
  static constexpr size_t MaxTerms = 4;
  int64_t Number = 0;
  std::array<int32_t, MaxTerms> Names{};
  uint8_t NameCount = 0;
  uint8_t Minus = 0;  // bit i: Names[i] is subtracted
  uint8_t Terms = 0;
  // One name, added, and nothing else.
  bool IsLoneName() const { return Number == 0 && NameCount == 1 && Minus == 0; }
};

// The largest value a number may have.
constexpr int64_t LargestValue = 0xFFFFFF;

constexpr bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }

// Reads a number at text[pos]: digits in the default base, or BASE'DIGITS (16'1F, 10'10, 2'101)
// with the base in decimal. Moves pos past it; nullopt, with a message, when it is malformed.
std::optional<int64_t> ReadNumber(std::string_view text, size_t& pos, int defaultBase, std::string& error);

// Reads a text that is one name or one number, as nearly every value is; false for anything
// else, which ReadExpr then reads (and reports).
bool ReadSimple(std::string_view text, int defaultBase, NameTable& names, Expr& out);

// Reads a whole text as a sum: TERM (+ TERM | - TERM)..., a term a number or a name.
bool ReadExpr(std::string_view text, int defaultBase, NameTable& names, Expr& out, std::string& error);

// The sum's value when all its names are defined; otherwise nullopt, and the first undefined
// name in *undefined.
inline std::optional<int64_t> Evaluate(const Expr& e, const NameTable& names, int* undefined = nullptr) {
  int64_t value = e.Number;
  for (size_t i = 0; i < e.NameCount; ++i) {
    const int id = e.Names[i];
    if (!names.Defined(id)) {
      if (undefined != nullptr) *undefined = id;
      return std::nullopt;
    }
    value += (e.Minus >> i & 1) != 0 ? -names.Value(id) : names.Value(id);
  }
  return value;
}

// A value as the notation writes it: 16' and upper-case hexadecimal digits.
std::string HexValue(int64_t value);
