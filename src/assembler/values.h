// Values in a source: numbers in a base, names, and the sums of them that operands hold.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One name of the source and what it stands for.
struct AsmName {
  std::string Text;
  int64_t Value = 0;
  bool Defined = false;
  int Line = 0;  // where it was defined
};

// The names of a source, each with a number of its own.
class NameTable {
 public:
  int Intern(std::string_view text);
  AsmName& operator[](int id) { return names_[static_cast<size_t>(id)]; }
  const AsmName& operator[](int id) const { return names_[static_cast<size_t>(id)]; }
  size_t size() const { return names_.size(); }

 private:
  // Found by a view of the text, without making a string of it.
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::vector<AsmName> names_;
  std::unordered_map<std::string, int, Hash, std::equal_to<>> ids_;
};

// A sum of numbers and names, each added or subtracted.
struct Term {
  int64_t Number = 0;
  int Name = -1;  // a name's number, or -1 for a plain number
  bool Minus = false;
};
struct Expr {
  static constexpr size_t MaxTerms = 4;
  std::array<Term, MaxTerms> Terms{};
  uint8_t Count = 0;
};

constexpr bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }

// Reads a number at text[pos]: digits in the default base, or BASE'DIGITS (16'1F, 10'10, 2'101)
// with the base in decimal. Moves pos past it; nullopt, with a message, when it is malformed.
std::optional<int64_t> ReadNumber(std::string_view text, size_t& pos, int defaultBase, std::string& error);

// Reads a whole text as a sum: TERM (+ TERM | - TERM)..., a term a number or a name.
bool ReadExpr(std::string_view text, int defaultBase, NameTable& names, Expr& out, std::string& error);

// The sum's value when all its names are defined; otherwise nullopt, and the first undefined
// name in *undefined.
std::optional<int64_t> Evaluate(const Expr& e, const NameTable& names, int* undefined = nullptr);

// A value as the notation writes it: 16' and upper-case hexadecimal digits.
std::string HexValue(int64_t value);
