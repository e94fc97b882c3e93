// Numbers, names and sums of them.
#include "assembler/values.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "assembler/chars.h"

namespace {
// Widened to 64 bits on return, because WordOf shifts the second load by up to 32 bits, which a
// 32-bit value could not take.
uint64_t Load32(const char* p) {
  uint32_t word;
  std::memcpy(&word, p, 4);
  return word;
}
}  // namespace

uint64_t NameTable::WordOf(std::string_view text) {
  // From 4 characters on in two loads of 4 that may overlap.
  const size_t n = text.size();
  // For ABCDE the loads are ABCD and BCDE, the second shifted by 8 bits: B, C and D land on
  // themselves, so the OR leaves them unchanged. Beyond 8 characters the shift would push text out
  // of the word, so Intern sends longer names to InternLong.
  if (n >= 4) return Load32(text.data()) | Load32(text.data() + n - 4) << (8 * (n - 4));
  uint64_t word = 0;
  for (size_t i = 0; i < n; ++i) word |= uint64_t{static_cast<unsigned char>(text[i])} << (8 * i);
  return word;
}

void NameTable::Reserve(size_t names) {
  entries_.reserve(names);
  lines_.reserve(names);
}

int NameTable::InternLong(std::string_view text) {
  for (size_t s = Slot(Mix(std::hash<std::string_view>{}(text)));; s = (s + 1) & mask_) {
    const uint32_t number = slots_[s];
    if (number == 0) {
      const int id = Add(LongName | long_.size(), s);
      long_.emplace_back(text);
      return id;
    }
    // The flag is tested first: without it the key is a short name's text, not an index into
    // long_.
    const uint64_t key = entries_[number - 1].Key;
    if ((key & LongName) != 0 && long_[key & ~LongName] == text) return static_cast<int>(number - 1);
  }
}

// The slot holds id + 1 because 0 marks a free one. Two slots take one name, and the second (8 >
// 6) makes the table grow to 1024, which then lasts until the 769th name. Growing moves entries to
// other slots, so s means nothing afterwards, while the id stays valid.
int NameTable::Add(uint64_t key, size_t s) {
  const uint32_t id = static_cast<uint32_t>(entries_.size());
  entries_.push_back({key, 0});
  lines_.push_back(0);
  slots_[s] = id + 1;
  // Kept at most three quarters full, so a search ends soon.
  if (entries_.size() * 4 > slots_.size() * 3) Grow();
  return static_cast<int>(id);
}

void NameTable::Grow() {
  const size_t size = std::max<size_t>(1024, slots_.size() * 2);
  // The size must be a power of two: the mask wraps a search, and Slot takes the top bits of the
  // hash. 1024 slots give a shift of 54, so 10 bits remain.
  shift_ = 64;
  for (size_t s = size; s > 1; s >>= 1) --shift_;
  mask_ = size - 1;
  slots_.assign(size, 0);
  for (uint32_t id = 0; id < entries_.size(); ++id) {
    const uint64_t key = entries_[id].Key;
    const uint64_t hash = (key & LongName) == 0 ? Mix(key) : Mix(std::hash<std::string_view>{}(long_[key & ~LongName]));
    size_t s = Slot(hash);
    while (slots_[s] != 0) s = (s + 1) & mask_;
    slots_[s] = id + 1;
  }
}

// A line of 0 would leave the name undefined, since Defined looks only at the line. A second
// definition replaces the first without a message.
void NameTable::Define(int id, int64_t value, int line) {
  entries_[static_cast<size_t>(id)].Value = value;
  lines_[static_cast<size_t>(id)] = static_cast<uint32_t>(line);
}

std::string NameTable::Text(int id) const {
  const uint64_t key = entries_[static_cast<size_t>(id)].Key;
  if ((key & LongName) != 0) return long_[key & ~LongName];
  std::string text;
  for (uint64_t k = key; k != 0; k >>= 8) text += static_cast<char>(k & 0xFF);
  return text;
}

namespace {
using chars::DigitValue;
constexpr int NoDigit = 36;  // no digit of any base up to 36
constexpr int64_t Largest = LargestValue;

// The digits from p on (letters and digits of any base up to 36) in a base: their value, or -1
// when one does not belong to the base or the value grows past Largest; *end after them.
int64_t DigitsIn(const char* p, const char* limit, int base, const char** end) {
  int64_t value = 0;
  bool good = p < limit && DigitValue(*p) < NoDigit;
  for (; p < limit; ++p) {
    const int d = DigitValue(*p);
    if (d >= NoDigit) break;
    // Reading goes on after a bad digit, so that *end passes the whole number and the message can
    // quote it.
    if (d >= base) good = false;
    value = value * base + d;
    // Starting again from 0 keeps a long run of digits from overflowing; good stays false, so the
    // result is still -1.
    if (value > Largest) {
      good = false;
      value = 0;
    }
  }
  *end = p;
  return good ? value : -1;
}
}  // namespace

std::optional<int64_t> ReadNumber(std::string_view text, size_t& pos, int defaultBase, std::string& error) {
  const char* const start = text.data() + pos;
  const char* const limit = text.data() + text.size();
  const char* end = start;
  int64_t value = DigitsIn(start, limit, defaultBase, &end);
  if (end < limit && *end == '\'') {
    // BASE'DIGITS: the base in decimal
    const char* baseEnd = end;
    // The digits before the quote are read a second time, now as decimal: with 16 as the default
    // base, the 16 of 16'1F first came out as 22.
    const int64_t base = DigitsIn(start, end, 10, &baseEnd);
    const char* digitsEnd = end + 1;
    value = base < 2 || base > 16 ? -1 : DigitsIn(end + 1, limit, static_cast<int>(base), &digitsEnd);
    if (base < 2 || base > 16) {
      while (digitsEnd < limit && DigitValue(*digitsEnd) < NoDigit) ++digitsEnd;
      error = "the base of " + std::string(start, digitsEnd) + " is not 2 to 16";
      return std::nullopt;
    }
    end = digitsEnd;
  }
  // Also catches a quote with no digits after it. pos has not moved when this fails.
  if (value < 0) {
    error = "bad number " + std::string(start, end);
    return std::nullopt;
  }
  pos = static_cast<size_t>(end - text.data());
  return value;
}

bool ReadSimple(std::string_view text, int defaultBase, NameTable& names, Expr& out) {
  const char* p = text.data();
  const char* const end = p + text.size();
  if (p == end) return false;
  out = Expr{};
  out.Terms = 1;
  if (chars::Is(*p, chars::NameStart)) {
    while (++p < end && chars::Is(*p, chars::NameChar)) {
    }
    if (p != end) return false;
    out.NameCount = 1;
    // Interned only once the whole text has proved to be a name, so a refused text such as A+1
    // enters nothing here.
    out.Names[0] = names.Intern(text);
    return true;
  }
  // Decimal digits, then BASE'DIGITS or digits in the default base.
  int64_t value = 0;
  for (; p < end && chars::Is(*p, chars::Digit) && value <= Largest; ++p) value = value * 10 + (*p - '0');
  int base = defaultBase;
  if (p < end && *p == '\'' && value >= 2 && value <= 16) {
    base = static_cast<int>(value);
    value = 0;
    const char* const digits = ++p;
    for (; p < end && DigitValue(*p) < base && value <= Largest; ++p) value = value * base + DigitValue(*p);
    if (p == digits) return false;
  } else if (base != 10 || p == text.data()) {
    // Plain digits were summed as decimal above, so with another default base they are left to
    // ReadExpr.
    return false;
  }
  if (p != end || value > Largest) return false;
  out.Number = value;
  return true;
}

// A term that starts with a letter is a name even when the default base is 16: FF is a name, 0FF a
// number. A sign is accepted only between terms, so -1 alone is refused.
bool ReadExpr(std::string_view text, int defaultBase, NameTable& names, Expr& out, std::string& error) {
  out = Expr{};
  size_t pos = 0;
  bool minus = false;
  while (true) {
    if (pos >= text.size()) {
      error = text.empty() ? "a value is missing" : "a value is missing after " + std::string(text);
      return false;
    }
    if (out.Terms == Expr::MaxTerms) {
      error = "too many terms in " + std::string(text);
      return false;
    }
    ++out.Terms;
    if (chars::Is(text[pos], chars::Digit)) {
      const std::optional<int64_t> n = ReadNumber(text, pos, defaultBase, error);
      if (!n) return false;
      out.Number += minus ? -*n : *n;
    } else if (chars::Is(text[pos], chars::NameStart)) {
      const size_t start = pos;
      while (pos < text.size() && chars::Is(text[pos], chars::NameChar)) ++pos;
      // The bit follows the name's place among the names, not among the terms: 5-A+B sets bit 0
      // for A.
      if (minus) out.Minus |= static_cast<uint8_t>(1u << out.NameCount);
      out.Names[out.NameCount++] = names.Intern(text.substr(start, pos - start));
    } else {
      error = "unexpected " + std::string(text.substr(pos)) + " in a value";
      return false;
    }
    if (pos == text.size()) return true;
    if (text[pos] != '+' && text[pos] != '-') {
      error = "unexpected " + std::string(text.substr(pos)) + " after a value";
      return false;
    }
    minus = text[pos] == '-';
    ++pos;
  }
}

std::string HexValue(int64_t value) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  if (value < 0) return "-" + HexValue(-value);
  std::string text;
  // The body runs at least once, so 0 gives 16'0; -31 gives -16'1F.
  do {
    text.insert(text.begin(), Digits[value & 15]);
    value >>= 4;
  } while (value != 0);
  return "16'" + text;
}
