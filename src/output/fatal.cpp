// Fatal errors and shutdown: one message line, then the run unwinds to the entry point.
#include "output/console.h"
#include "output/fatal.h"

namespace {
struct FatalText {
  FatalCode Code;
  const char* Message;
  bool NamesFile;  // the file name follows the message
};

// Messages with NamesFile set end in a space, since the file name is appended directly.
constexpr FatalText Messages[] = {
    {FatalCode::UnknownSymbolTable, "Unknown symbol table", false},
    {FatalCode::AreaTreeTruncated, "Area tree truncated", false},
    {FatalCode::OutOfMemory, "Out of memory", false},
    {FatalCode::CannotOpen, "Cannot open ", true},
    {FatalCode::ErrorToCreate, "Error to create ", true},
    {FatalCode::AnalyzeStackOverflow, "Analyze stack overflow", false},
    {FatalCode::CannotResetSource, "Cannot reset source", false},
    {FatalCode::ImageExceedsAddressSpace, "Image exceeds address space", false},
    {FatalCode::CommandLineEmpty, "Command line empty", false},
};
}  // namespace

std::string FatalMessage(const Context& ctx, FatalCode code) {
  for (const FatalText& m : Messages) {
    if (m.Code == code) return m.NamesFile ? m.Message + ctx.FileName : std::string(m.Message);
  }
  // Reached only for a code without a row in Messages: the text is then the bare number.
  return std::to_string(static_cast<int>(code));
}

// A failing console write throws RuntimeFailure before the last line is reached, so the run then
// ends with 102 instead of the fatal code.
void Fatal(Context& ctx, FatalCode code) {
  ConsoleWrite(ctx, "\r\n");
  ConsoleWrite(ctx, "FATAL: ");
  ctx.WorkLine = FatalMessage(ctx, code);
  ConsoleLine(ctx, ctx.WorkLine);
  ConsoleFlush(ctx);
  throw FatalExit{static_cast<int>(code)};
}

void CheckIo(Context& ctx, bool succeeded, FatalCode code) {
  if (!succeeded) Fatal(ctx, code);
}

void ReportCloseError(Context& ctx, bool failed, char letter) {
  if (failed) ConsoleLine(ctx, std::string("Error: ") + letter);
}

bool CloseFiles(Context& ctx) {
  bool ok = true;
  if (ctx.InputOpen && ctx.InFile.Handle != nullptr) {
    bool failed = std::fclose(ctx.InFile.Handle) != 0;
    // fclose ends the stream even when it fails, and the report below can throw, so the handle is
    // cleared first and no later close sees a dead stream.
    ctx.InFile.Handle = nullptr;
    ReportCloseError(ctx, failed, 'I');
    ok = ok && !failed;
  }
  if (ctx.OutputOpen && ctx.OutFile.IsOpen()) {
    // Close also writes out the buffer, so a full disk can first show here, as Error: O.
    const bool failed = !ctx.OutFile.Close();
    ReportCloseError(ctx, failed, 'O');
    ok = ok && !failed;
  }
  return ok;
}
