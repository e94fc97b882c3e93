// Lexing one line.
#include "assembler/sourceline.h"

#include "assembler/values.h"

namespace {
constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }
constexpr bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F'); }

size_t SkipBlanks(std::string_view s, size_t pos) {
  while (pos < s.size() && IsBlank(s[pos])) ++pos;
  return pos;
}

// A listing line begins with its four-digit address, a TAB, its bytes and a TAB: the columns
// are skipped. Label lines, directives and the symbol list of a listing have none.
size_t ListingColumnsEnd(std::string_view s) {
  if (s.size() < 6 || s[4] != '\t') return 0;
  for (size_t i = 0; i < 4; ++i) {
    if (!IsHexDigit(s[i])) return 0;
  }
  size_t pos = 5;
  while (pos < s.size() && IsHexDigit(s[pos])) ++pos;
  const size_t digits = pos - 5;
  if (pos >= s.size() || s[pos] != '\t' || digits == 0 || digits % 2 != 0 || digits > 16) return 0;
  return pos;
}

// The end of the text before a comment: a ';' outside double quotes.
size_t CommentStart(std::string_view s, size_t pos) {
  bool quoted = false;
  for (; pos < s.size(); ++pos) {
    if (s[pos] == '"') quoted = !quoted;
    if (s[pos] == ';' && !quoted) return pos;
  }
  return s.size();
}

size_t TokenEnd(std::string_view s, size_t pos) {
  while (pos < s.size() && !IsBlank(s[pos]) && s[pos] != ',' && s[pos] != ':' && s[pos] != '=') ++pos;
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
  line = line.substr(0, CommentStart(line, ListingColumnsEnd(line)));
  while (!line.empty() && (IsBlank(line.back()) || line.back() == '\r')) line.remove_suffix(1);
  size_t pos = SkipBlanks(line, ListingColumnsEnd(line));
  if (pos == line.size()) return true;

  size_t end = TokenEnd(line, pos);
  std::string_view first = line.substr(pos, end - pos);
  if (end < line.size() && line[end] == ':') {
    if (!IsName(first)) {
      error = "bad label " + std::string(line.substr(pos, end + 1 - pos));
      return false;
    }
    out.Label = first;
    pos = SkipBlanks(line, end + 1);
    if (pos == line.size()) return true;
    end = TokenEnd(line, pos);
    first = line.substr(pos, end - pos);
  }
  const size_t afterFirst = SkipBlanks(line, end);
  if (afterFirst < line.size() && line[afterFirst] == '=') {
    if (!IsName(first)) {
      error = "bad name " + std::string(first) + " before =";
      return false;
    }
    out.Equate = first;
    out.Mnemonic = "=";
    out.Operand = line.substr(SkipBlanks(line, afterFirst + 1));
    return true;
  }
  if (first.empty()) {
    error = "unexpected " + std::string(line.substr(pos));
    return false;
  }
  out.Mnemonic = first;
  pos = end;
  if (pos < line.size() && line[pos] == ',') {
    const size_t condEnd = TokenEnd(line, pos + 1);
    out.Condition = line.substr(pos + 1, condEnd - pos - 1);
    if (out.Condition.empty()) {
      error = "a condition is missing after " + std::string(first) + ",";
      return false;
    }
    pos = condEnd;
  }
  if (pos < line.size() && !IsBlank(line[pos])) {
    error = "unexpected " + std::string(line.substr(pos)) + " after " + std::string(first);
    return false;
  }
  out.Operand = line.substr(SkipBlanks(line, pos));
  return true;
}
