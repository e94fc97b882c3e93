// The main sequence; every way a run ends comes back here to close the files.
#include <new>

#include "dialog/dialog.h"
#include "main/passes.h"
#include "output/console.h"
#include "output/failures.h"
#include "output/fatal.h"

namespace {
// After a failed read or write the files are let go without writing what is buffered.
void ReleaseFiles(Context& ctx) {
  CloseInput(ctx);
  ctx.OutFile.Abandon();
}

void ReportRuntimeError(Context& ctx, int code) {
  const std::string message = "Runtime error " + std::to_string(code) + "\r\n";
  ConsoleSink& out = *ctx.ConsoleOut;
  out.ClearError();
  const bool shown = out.Write(message) && out.Flush();
  if (!shown && ctx.ConsoleErr != nullptr) {
    ctx.ConsoleErr->Write(message);
    ctx.ConsoleErr->Flush();
  }
}
}  // namespace

int RunProgram(Context& ctx) {
  try {
    int status = 0;
    try {
      ParseCommandLine(ctx);
      AskModes(ctx);
      RunPasses(ctx);
    } catch (const FatalExit& fatal) {
      status = fatal.Code;
    } catch (const StopRun&) {
      status = 128 + ctx.OutFile.StopSignal();  // the files are closed below; the caller ends by the signal
    } catch (const std::bad_alloc&) {
      // Memory ran out outside the node allocation (a string or an index): the same end.
      try {
        Fatal(ctx, FatalCode::OutOfMemory);
      } catch (const FatalExit& fatal) {
        status = fatal.Code;
      }
    }
    const bool closed = CloseFiles(ctx);
    if (status == 0 && !closed) status = StatusCloseError;
    ConsoleFlush(ctx);
    return status;
  } catch (const RuntimeFailure& failure) {
    ReleaseFiles(ctx);
    ReportRuntimeError(ctx, failure.Code);
    return failure.Code;
  }
}
