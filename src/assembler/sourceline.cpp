// Lexing one line.
#include "assembler/sourceline.h"

#include <array>
#include <cstring>

#include "assembler/chars.h"
#include "assembler/values.h"

namespace {
using chars::Is;
constexpr bool IsBlank(char c) { return Is(c, chars::Blank); }

// s[from, to), with from <= to <= s.size() known.
constexpr std::string_view Slice(std::string_view s, size_t from, size_t to) { return {s.data() + from, to - from}; }
constexpr std::string_view From(std::string_view s, size_t from) { return Slice(s, from, s.size()); }

size_t SkipBlanks(std::string_view s, size_t pos) {
  while (pos < s.size() && IsBlank(s[pos])) ++pos;
  return pos;
}

// A listing line begins with its four-digit address, a TAB, its bytes and a TAB: the columns
// are skipped. Label lines, directives and the symbol list of a listing have none.
size_t ListingColumnsEnd(std::string_view s) {
  if (s.size() < 6 || s[4] != '\t') return 0;
  for (size_t i = 0; i < 4; ++i) {
    if (!Is(s[i], chars::HexDigit)) return 0;
  }
  size_t pos = 5;
  while (pos < s.size() && Is(s[pos], chars::HexDigit)) ++pos;
  const size_t digits = pos - 5;
  if (pos >= s.size() || s[pos] != '\t' || digits == 0 || digits % 2 != 0 || digits > 16) return 0;
  return pos;
}

// The end of the text before a comment: a ';' outside double quotes.
size_t CommentStart(std::string_view s, size_t pos) {
  if (pos == s.size() || std::memchr(s.data() + pos, ';', s.size() - pos) == nullptr) return s.size();
  bool quoted = false;
  for (; pos < s.size(); ++pos) {
    if (s[pos] == '"') quoted = !quoted;
    if (s[pos] == ';' && !quoted) return pos;
  }
  return s.size();
}

size_t TokenEnd(std::string_view s, size_t pos) {
  while (pos < s.size() && !Is(s[pos], chars::TokenStop)) ++pos;
  return pos;
}

bool IsName(std::string_view s) {
  if (s.empty() || !IsNameStart(s[0])) return false;
  for (char c : s) {
    if (!IsNameChar(c)) return false;
  }
  return true;
}
}  // namespace

bool SplitLine(std::string_view line, SourceLine& out, std::string& error) {
  out = {};
  size_t columns = ListingColumnsEnd(line);
  line = Slice(line, 0, CommentStart(line, columns));
  while (!line.empty() && (IsBlank(line.back()) || line.back() == '\r')) line.remove_suffix(1);
  // The columns end at a TAB that the comment or the trailing blanks may have taken away.
  if (line.size() <= columns) columns = 0;
  size_t pos = SkipBlanks(line, columns);
  if (pos == line.size()) return true;

  size_t end = TokenEnd(line, pos);
  std::string_view first = Slice(line, pos, end);
  if (end < line.size() && line[end] == ':') {
    if (!IsName(first)) {
      error = "bad label " + std::string(Slice(line, pos, end + 1));
      return false;
    }
    out.Label = first;
    pos = SkipBlanks(line, end + 1);
    if (pos == line.size()) return true;
    end = TokenEnd(line, pos);
    first = Slice(line, pos, end);
  }
  const size_t afterFirst = SkipBlanks(line, end);
  if (afterFirst < line.size() && line[afterFirst] == '=') {
    if (!IsName(first)) {
      error = "bad name " + std::string(first) + " before =";
      return false;
    }
    out.Equate = first;
    out.Mnemonic = "=";
    out.Operand = From(line, SkipBlanks(line, afterFirst + 1));
    return true;
  }
  if (first.empty()) {
    error = "unexpected " + std::string(From(line, pos));
    return false;
  }
  out.Mnemonic = first;
  pos = end;
  if (pos < line.size() && line[pos] == ',') {
    const size_t condEnd = TokenEnd(line, pos + 1);
    out.Condition = Slice(line, pos + 1, condEnd);
    if (out.Condition.empty()) {
      error = "a condition is missing after " + std::string(first) + ",";
      return false;
    }
    pos = condEnd;
  }
  if (pos < line.size() && !IsBlank(line[pos])) {
    error = "unexpected " + std::string(From(line, pos)) + " after " + std::string(first);
    return false;
  }
  out.Operand = From(line, SkipBlanks(line, pos));
  return true;
}
