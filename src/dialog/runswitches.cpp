// The analysis switches on the command line: /E:a,b,... (entry points) and /V (the vectors).
#include <optional>

#include "dialog/dialog.h"

namespace {
// 1-based characters of the line, as the rest of the command-line reading counts them.
char At(const Context& ctx, size_t pos) { return (pos >= 1 && pos <= ctx.WorkLine.size()) ? ctx.WorkLine[pos - 1] : '\0'; }

// A list item ends before a blank, a control character or the next switch.
bool InList(char c) { return c >= 33 && c <= 126 && c != '/'; }

std::optional<int> DigitValue(char c, int radix) {
  int d = -1;
  if (c >= '0' && c <= '9') d = c - '0';
  if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
  if (d < 0 || d >= radix) return std::nullopt;
  return d;
}
}  // namespace

std::optional<uint16_t> ParseEntryAddress(std::string_view text) {
  int radix = 10;
  if (text.starts_with("16'")) {
    radix = 16;
    text.remove_prefix(3);
  } else if (text.starts_with("0X")) {
    radix = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    const std::optional<int> d = DigitValue(c, radix);
    if (!d) return std::nullopt;
    value = value * static_cast<uint32_t>(radix) + static_cast<uint32_t>(*d);
    if (value > 0xFFFF) return std::nullopt;
  }
  return static_cast<uint16_t>(value);
}

void ReadRunSwitches(Context& ctx) {
  AnalysisSwitches& run = ctx.Analysis;
  run = AnalysisSwitches{};
  run.VectorSwitch = ctx.WorkLine.find("/V") != std::string::npos;
  const size_t list = ctx.WorkLine.find("/E:");
  if (list == std::string::npos) return;
  run.EntrySwitch = true;
  size_t pos = list + 3;
  while (true) {
    size_t end = pos;
    while (end < ctx.WorkLine.size() && InList(ctx.WorkLine[end]) && ctx.WorkLine[end] != ',') ++end;
    const std::string item = ctx.WorkLine.substr(pos, end - pos);
    if (const std::optional<uint16_t> address = ParseEntryAddress(item)) {
      run.Entries.push_back(*address);
    } else if (!item.empty()) {
      run.BadEntries.push_back(item);
    }
    if (end >= ctx.WorkLine.size() || ctx.WorkLine[end] != ',') break;
    pos = end + 1;
  }
}

size_t EntryListBefore(const Context& ctx, size_t pos) {
  if (!ctx.Analysis.EntrySwitch) return 0;
  size_t q = pos - 1;
  while (q >= 1 && InList(At(ctx, q))) --q;
  if (At(ctx, q) == '/' && At(ctx, q + 1) == 'E' && At(ctx, q + 2) == ':') return q;
  return 0;
}
