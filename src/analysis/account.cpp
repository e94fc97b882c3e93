// The console account of the analysis, in place of the tracing's letter lines, and the line
// that says the switches were ignored.
#include <cstdio>

#include "analysis/analysis.h"
#include "output/console.h"

namespace {
constexpr size_t AddressesPerLine = 8;

// Pads to at least four upper-case digits, so 0x1F gives 16'001F. The buffer holds the longest
// case exactly: three characters of prefix, eight digits and the final null.
std::string Hex(uint32_t value) {
  char text[12];
  std::snprintf(text, sizeof text, "16'%04X", static_cast<unsigned>(value));
  return text;
}

std::string Named(const EntryPoint& e) { return e.Name.empty() ? Hex(e.Address) : e.Name + ":" + Hex(e.Address); }

// The names of the switches given: "/E:", "/V" or both.
std::string SwitchNames(const AnalysisSwitches& run) {
  if (run.EntrySwitch && run.VectorSwitch) return "/E: and /V";
  return run.EntrySwitch ? "/E:" : "/V";
}
}  // namespace

void WriteAccount(Context& ctx, const std::vector<EntryPoint>& entries, const AnalysisResult& result) {
  std::string taken;
  std::string missed;
  // Fates is read by the index of the entry, so entries must be the same list, in the same order,
  // that Analyse was given.
  for (size_t i = 0; i < entries.size(); ++i) {
    switch (result.Fates[i]) {
      case EntryFate::Taken: taken += " " + Named(entries[i]); break;
      case EntryFate::Outside: missed += " " + Named(entries[i]) + " (outside the image)"; break;
      case EntryFate::Rejected: missed += " " + Named(entries[i]) + " (no code there)"; break;
    }
  }
  ConsoleWrite(ctx, "\r\n");
  ConsoleLine(ctx, "Analysis from entry points:" + (taken.empty() ? std::string(" none") : taken));
  if (!missed.empty()) ConsoleLine(ctx, "Entry points not taken:" + missed);
  for (const std::string& item : ctx.Analysis.BadEntries) ConsoleLine(ctx, "Not an address in /E: " + item);
  ConsoleLine(ctx, "Program bytes: " + std::to_string(result.ProgramBytes) + ", data bytes: " + std::to_string(result.DataBytes));
  if (result.Unresolved.empty()) {
    ConsoleLine(ctx, "Indirect jumps unresolved: none");
    return;
  }
  std::string line = "Indirect jumps unresolved: " + std::to_string(result.Unresolved.size()) + ":";
  for (size_t i = 0; i < result.Unresolved.size(); ++i) {
    // Starts a new line before the addresses with index 8, 16 and so on: 17 addresses come out as
    // 8, 8 and 1. The test for i > 0 keeps the heading on one line with the first addresses.
    if (i > 0 && i % AddressesPerLine == 0) {
      ConsoleLine(ctx, line);
      line = " ";
    }
    line += " " + Hex(result.Unresolved[i]);
  }
  // Never empty, because a line is written out above only when another address is about to follow.
  ConsoleLine(ctx, line);
}

// Prints nothing when the analysis can run. If both modes are on, only the one-pass message
// appears.
void ReportIgnoredSwitches(Context& ctx) {
  if (!ctx.Analysis.AskAnalysis()) return;
  if (ctx.OnePassMode) {
    ConsoleLine(ctx, SwitchNames(ctx.Analysis) + " ignored: one-pass mode finds no program areas");
  } else if (ctx.DisassembleAll) {
    ConsoleLine(ctx, SwitchNames(ctx.Analysis) + " ignored: program and data areas are not detected");
  }
}
