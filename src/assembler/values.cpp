// Numbers, names and sums of them.
#include "assembler/values.h"

int NameTable::Intern(std::string_view text) {
  auto found = ids_.find(text);
  if (found != ids_.end()) return found->second;
  const int id = static_cast<int>(names_.size());
  names_.push_back({std::string(text), 0, false, 0});
  ids_.emplace(std::string(text), id);
  return id;
}

namespace {
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return 99;
}

// Digits of a base; nullopt when one does not belong to it or the value grows too large.
std::optional<int64_t> DigitsIn(std::string_view digits, int base) {
  if (digits.empty()) return std::nullopt;
  int64_t value = 0;
  for (char c : digits) {
    const int d = DigitValue(c);
    if (d >= base) return std::nullopt;
    value = value * base + d;
    if (value > 0xFFFFFF) return std::nullopt;
  }
  return value;
}

size_t AlnumEnd(std::string_view text, size_t pos) {
  while (pos < text.size() && DigitValue(text[pos]) < 36) ++pos;
  return pos;
}
}  // namespace

std::optional<int64_t> ReadNumber(std::string_view text, size_t& pos, int defaultBase, std::string& error) {
  const size_t start = pos;
  size_t end = AlnumEnd(text, pos);
  int base = defaultBase;
  std::string_view digits = text.substr(start, end - start);
  if (end < text.size() && text[end] == '\'') {
    const std::optional<int64_t> b = DigitsIn(digits, 10);
    if (!b || *b < 2 || *b > 16) {
      error = "the base of " + std::string(text.substr(start, AlnumEnd(text, end + 1) - start)) + " is not 2 to 16";
      return std::nullopt;
    }
    base = static_cast<int>(*b);
    const size_t from = end + 1;
    end = AlnumEnd(text, from);
    digits = text.substr(from, end - from);
  }
  const std::optional<int64_t> value = DigitsIn(digits, base);
  if (!value) {
    error = "bad number " + std::string(text.substr(start, end - start));
    return std::nullopt;
  }
  pos = end;
  return value;
}

bool ReadExpr(std::string_view text, int defaultBase, NameTable& names, Expr& out, std::string& error) {
  out.Count = 0;
  size_t pos = 0;
  bool minus = false;
  while (true) {
    if (pos >= text.size()) {
      error = text.empty() ? "a value is missing" : "a value is missing after " + std::string(text);
      return false;
    }
    if (out.Count == Expr::MaxTerms) {
      error = "too many terms in " + std::string(text);
      return false;
    }
    Term& t = out.Terms[out.Count++];
    t.Minus = minus;
    if (IsDigit(text[pos])) {
      const std::optional<int64_t> n = ReadNumber(text, pos, defaultBase, error);
      if (!n) return false;
      t.Number = *n;
      t.Name = -1;
    } else if (IsNameStart(text[pos])) {
      const size_t start = pos;
      while (pos < text.size() && IsNameChar(text[pos])) ++pos;
      t.Name = names.Intern(text.substr(start, pos - start));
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

std::optional<int64_t> Evaluate(const Expr& e, const NameTable& names, int* undefined) {
  int64_t value = 0;
  for (size_t i = 0; i < e.Count; ++i) {
    const Term& t = e.Terms[i];
    int64_t v = t.Number;
    if (t.Name >= 0) {
      if (!names[t.Name].Defined) {
        if (undefined != nullptr) *undefined = t.Name;
        return std::nullopt;
      }
      v = names[t.Name].Value;
    }
    value += t.Minus ? -v : v;
  }
  return value;
}

std::string HexValue(int64_t value) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  if (value < 0) return "-" + HexValue(-value);
  std::string text;
  do {
    text.insert(text.begin(), Digits[value & 15]);
    value >>= 4;
  } while (value != 0);
  return "16'" + text;
}
