// The pass loop: decodes the image line by line, joins the line fields into output lines,
// and between the passes enters the end address, rewinds the input and finds the areas.
#include <chrono>
#include <cstring>

#include "analysis/analysis.h"
#include "areas/areas.h"
#include "decode/decode.h"
#include "dialog/dialog.h"
#include "main/passes.h"
#include "output/console.h"
#include "output/failures.h"
#include "output/fatal.h"
#include "output/text.h"
#include "symbols/symbols.h"

namespace {
constexpr size_t LineCapacity = 255;
constexpr int StarInterval = 100;

// A two-pass image must fit between the start address and the top of memory. Tells whether the
// size is known.
bool CheckImageSize(Context& ctx) {
  std::FILE* f = ctx.InFile.Handle;
  if (std::fseek(f, 0, SEEK_END) != 0) {
    std::clearerr(f);
    return false;  // not seekable: the byte reader stops it at the top of memory
  }
  long size = std::ftell(f);
  if (std::fseek(f, 0, SEEK_SET) != 0) throw RuntimeFailure{RuntimeInputRead};
  if (size > static_cast<long>(AddressLimit - ctx.StartAddress)) Fatal(ctx, FatalCode::ImageExceedsAddressSpace);
  ctx.ImageSize = size > 0 ? static_cast<uint32_t>(size) : 0;
  return true;
}

char* Put(char* p, std::string_view text) {
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

// Line fields are mostly a few characters: such a field is copied with one fixed-size move
// (the line's room holds the bytes moved past its end), a library call for every field cost
// more than the rest of joining the line.
constexpr size_t FieldMove = 16;
char* PutField(char* p, const LineField& field) {
  static_assert(LineField::Capacity >= FieldMove);
  if (field.size() <= FieldMove) {
    std::memcpy(p, field.data(), FieldMove);
  } else {
    std::memcpy(p, field.data(), field.size());
  }
  return p + field.size();
}

// Joins the line fields, with the listing columns in front in listing mode, straight into
// the output buffer; a line keeps at most 255 characters.
void WriteLine(Context& ctx) {
  // Listing columns, four fields of at most 60 characters, their separators and CR LF.
  constexpr size_t MostBytes = 32 + 4 * 61 + 2;
  char* const lineStart = ctx.OutFile.Reserve(MostBytes + FieldMove);
  char* p = lineStart;
  if (ctx.ListingMode) {
    ctx.ListPrefix = HexNumber(ctx.LineAddress, 2);
    ctx.ListPrefix += '\t';
    for (int i = 0; i < ctx.LineByteCount && i < static_cast<int>(ctx.LineBytes.size()); ++i) {
      ctx.ListPrefix += HexNumber(ctx.LineBytes[i], 1);
    }
    if (ctx.LineByteCount < 4) ctx.ListPrefix += '\t';
    if (ctx.LineByteCount < 8) ctx.ListPrefix += '\t';
    p = Put(p, ctx.ListPrefix);
  }
  char* const fieldsStart = p;
  *p++ = '\t';
  p = PutField(p, ctx.Mnemonic);
  if (!ctx.Condition.empty()) {
    *p++ = ',';
    p = PutField(p, ctx.Condition);
  }
  if (!ctx.Source.empty()) {
    *p++ = '\t';
    p = PutField(p, ctx.Source);
  }
  if (!ctx.Dest.empty()) {
    *p++ = ',';
    p = PutField(p, ctx.Dest);
  }
  if (static_cast<size_t>(p - fieldsStart) > LineCapacity) p = fieldsStart + LineCapacity;
  if (static_cast<size_t>(p - lineStart) > LineCapacity) p = lineStart + LineCapacity;
  *p++ = '\r';
  *p++ = '\n';
  ctx.OutFile.Commit(static_cast<size_t>(p - lineStart));
}

// On to the next area when the line begins past the end of this one.
void FollowAreas(Context& ctx) {
  if (ctx.Pc >= ctx.CurArea->End) {
    if (AreaList::Next(ctx.CurArea) == nullptr) Fatal(ctx, FatalCode::AreaTreeTruncated);
    ctx.CurArea = AreaList::Next(ctx.CurArea);
  }
}

// A line of pass 2 or of the one pass.
void MakeLine(Context& ctx) {
  if (ctx.DisassembleAll) {
    EmitLabel(ctx);
    DecodeInstruction(ctx);
  } else {
    FollowAreas(ctx);
    if (ctx.CurArea->IsProgram) {
      EmitLabel(ctx);
      DecodeInstruction(ctx);
    } else {
      EmitData(ctx);
    }
  }
}

// A star shows at once to the eye: the console is flushed when a star has waited a few
// milliseconds, not for every star, which would cost a system call per hundred lines.
void ShowProgress(Context& ctx) {
  constexpr auto Interval = std::chrono::milliseconds(20);
  const auto now = std::chrono::steady_clock::now();
  if (now - ctx.LastProgressFlush >= Interval) {
    ConsoleFlush(ctx);
    ctx.LastProgressFlush = now;
  }
}

// A star for every hundred lines of a pass; `lines` never passes the next star.
void CountLines(Context& ctx, int lines) {
  ctx.LineCount += lines;
  ctx.ProgressCountdown -= lines;
  if (ctx.ProgressCountdown == 0) {
    ConsoleWrite(ctx, "*");
    ShowProgress(ctx);
    ctx.ProgressCountdown = StarInterval;
  }
}

// Pass 1 reads the lines for their symbols only: no line fields, no text. The buffered lines
// go up to the next star at a time; a line at the end of the buffer or of memory alone. With
// the areas known (from the analysis) it reads the lines of the program areas only, as pass 2
// will, and passes over the data.
[[gnu::noinline]] void ScanLines(Context& ctx, bool inAreas) {
  while (!InputAtEnd(ctx)) {
    if (ctx.OutFile.StopRequested()) throw StopRun{};
    uint32_t end = AddressLimit;
    if (inAreas) {
      FollowAreas(ctx);  // the analysis's areas are never empty
      if (!ctx.CurArea->IsProgram) {
        SkipInput(ctx, ctx.CurArea->End);
        continue;
      }
      end = ctx.CurArea->End;
    }
    int lines = ScanBufferedLines(ctx, ctx.ProgressCountdown, end);
    if (lines == 0) {
      ctx.LineAddress = static_cast<uint16_t>(ctx.Pc);
      ctx.LineByteCount = 0;
      ScanInstruction(ctx);
      lines = 1;
    }
    CountLines(ctx, lines);
  }
}

// Not inlined: the hot loop keeps its registers whatever the pass loop around it holds.
[[gnu::noinline]] void RunLines(Context& ctx) {
  while (!InputAtEnd(ctx)) {
    if (ctx.OutFile.StopRequested()) throw StopRun{};
    ctx.WorkLine.clear();
    ctx.Source.clear();
    ctx.Dest.clear();
    ctx.Condition.clear();
    ctx.LineAddress = static_cast<uint16_t>(ctx.Pc);
    ctx.LineByteCount = 0;
    MakeLine(ctx);
    WriteLine(ctx);
    CountLines(ctx, 1);
  }
}

void WriteSummary(Context& ctx) {
  if (ctx.OnePassMode) {
    ConsoleLine(ctx, "Lines: " + std::to_string(ctx.LineCount));
    return;
  }
  WriteSymbolList(ctx);
  ctx.WorkLine = "Lines/Symbols: ";
  const std::string counts = std::to_string(ctx.LineCount) + "/" + std::to_string(ctx.SymbolCount);
  ConsoleLine(ctx, ctx.WorkLine + counts);
  OutLine(ctx, ctx.Indent + "\t.END");
  OutLine(ctx, ctx.Indent + ctx.WorkLine + counts);
}
}  // namespace

void ResetPass(Context& ctx) {
  ctx.LineCount = 0;
  ctx.ProgressCountdown = StarInterval;
  ctx.Pc = ctx.StartAddress;
  if (ctx.PassTwo) ctx.LabelCursor = ctx.Symbols[ClassAddress].Head();
}

void RewindInput(Context& ctx) {
  CloseInput(ctx);
  CheckIo(ctx, OpenInput(ctx), FatalCode::CannotResetSource);
}

void RunPasses(Context& ctx) {
  // From here on the output is written: an interrupt stops the run between two lines.
  ctx.OutFile.BeginPasses();
  const bool sized = !ctx.OnePassMode && CheckImageSize(ctx);
  ReportIgnoredSwitches(ctx);
  const bool analyse = !ctx.OnePassMode && ctx.Analysis.AskAnalysis() && !ctx.DisassembleAll;
  // The analysis needs only the image, so the areas are ready for pass 1.
  std::optional<ImageAnalysis> analysis;
  if (analyse) analysis = AnalyseFile(ctx, sized ? ctx.ImageSize : 0);
  const bool inAreas = analysis.has_value();
  while (true) {
    ResetPass(ctx);
    ctx.PassTwo = !ctx.PassTwo;
    ConsoleWrite(ctx, "\r\n");
    if (ctx.OnePassMode) {
      ctx.PassTwo = true;
    } else {
      ConsoleLine(ctx, ctx.PassTwo ? "2nd pass" : "1st pass");
    }
    if (ctx.PassTwo) {
      RunLines(ctx);
    } else {
      ctx.Symbols.Gather();
      ScanLines(ctx, inAreas);
    }
    ConsoleWrite(ctx, "\r\n");
    if (ctx.PassTwo) break;
    ctx.EndAddress = ctx.Pc;
    DefineSymbol(ctx, ctx.EndAddress, 16, KindEnd, 0, ClassAddress);
    ctx.Symbols.Seal();
    RewindInput(ctx);
    if (analysis) {
      AnalyseAreas(ctx, *analysis);
    } else {
      PrepareAreas(ctx);
    }
    // Pass 2 asks for the symbols of pass 1 again, line by line.
    ctx.Symbols.Replay();
  }
  WriteSummary(ctx);
}
