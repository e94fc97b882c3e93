// Fatal errors and shutdown: one message line, then the run unwinds to the entry point.
#include "dialog/dialog.h"

// Codes 4 and 5 show the name held in ctx.FileName at the moment of failure, so it must be set
// before the file is opened or created. A code without a text is shown as its number.
std::string FatalMessage(const Context& ctx, int code) {
  switch (code) {
    case 1: return "Unknown symbol table";
    case 2: return "Area tree truncated";
    case 3: return "Out of memory";
    case 4: return "Cannot open " + ctx.FileName;
    case 5: return "Error to create " + ctx.FileName;
    case 6: return "Analyze stack overflow";
    case 7: return "Cannot reset source";
    case 8: return "Image exceeds address space";
    case 9: return "Command line empty";
    default: return std::to_string(code);
  }
}

// Does not return: callers rely on the throw to stop them. The flush comes first so that the
// message is out before the run unwinds, and WorkLine is lost.
void Fatal(Context& ctx, int code) {
  ConsoleWrite(ctx, "\r\n");
  ConsoleWrite(ctx, "FATAL: ");
  ctx.WorkLine = FatalMessage(ctx, code);
  ConsoleLine(ctx, ctx.WorkLine);
  ConsoleFlush(ctx);
  throw FatalExit{code};
}

void CheckIo(Context& ctx, bool succeeded, int code) {
  if (!succeeded) Fatal(ctx, code);
}

void ReportCloseError(Context& ctx, bool failed, char letter) {
  if (failed) ConsoleLine(ctx, std::string("Error: ") + letter);
}

// Clearing each handle makes a second call skip that file. A failure on the input does not keep
// the output from being closed.
bool CloseFiles(Context& ctx) {
  bool ok = true;
  if (ctx.InputOpen && ctx.InFile.Handle != nullptr) {
    bool failed = std::fclose(ctx.InFile.Handle) != 0;
    ctx.InFile.Handle = nullptr;
    ReportCloseError(ctx, failed, 'I');
    ok = ok && !failed;
  }
  if (ctx.OutputOpen && ctx.OutFile.Handle != nullptr) {
    bool written = WriteOutBuffer(ctx);
    bool cut = CutOutput(ctx);
    // fclose stands first in the condition so that it runs even when writing or cutting has
    // failed.
    bool failed = (std::fclose(ctx.OutFile.Handle) != 0) || !written || !cut;
    ctx.OutFile.Handle = nullptr;
    ReportCloseError(ctx, failed, 'O');
    ok = ok && !failed;
  }
  return ok;
}
