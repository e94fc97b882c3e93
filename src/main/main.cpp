// Entry point: the program's arguments and the standard streams go into a fresh Context.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string_view>
#include <vector>

#include "dialog/dialog.h"
#include "main/passes.h"
#include "main/usage.h"
#include "output/console.h"

namespace {
// A standard stream that was closed keeps its descriptor taken: otherwise the image or the
// output file would be opened on it, and the dialog would read its answers from the image or
// write the console into the output. A closed input reads as empty; a closed output still
// fails every write.
void HoldClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int held = ::open("/dev/null", O_RDONLY);
    if (held >= 0 && held != fd) {
      ::dup2(held, fd);
      ::close(held);
    }
  }
}
// Interrupts while the output is written are left to the run, which ends between two lines
// with the output cut to what it wrote; at any other time they act at once, as usual. A second
// one acts at once too: a run that waits for a pipe to deliver reaches no next line.
StopRequest stopRequest;

extern "C" void OnStopSignal(int signal) {
  if (stopRequest.Deferred == 0 || stopRequest.Signal != 0) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  stopRequest.Signal = signal;
}
}  // namespace

int main(int argc, char** argv) {
  HoldClosedStandardStreams();
  // A closed pipe or a file-size limit must end the run with its runtime-error status,
  // not kill it.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal ignored by whoever started the program stays ignored.
    if (std::signal(signal, OnStopSignal) == SIG_IGN) std::signal(signal, SIG_IGN);
  }
  StdioSink out(stdout);
  StdioSink err(stderr);
  StdioSource in(stdin);
  // A request for help or the version, as the whole command line, is answered instead of a run.
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (const std::string_view text = RequestedText(args); !text.empty()) return ShowRequestedText(text, out, err);
  Context ctx;
  ctx.Args.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
  ctx.ConsoleOut = &out;
  ctx.ConsoleIn = &in;
  ctx.ConsoleErr = &err;
  ctx.OutFile.WatchStops(&stopRequest);
  const int status = RunProgram(ctx);
  if (stopRequest.Signal != 0) {
    std::fflush(stdout);
    std::signal(stopRequest.Signal, SIG_DFL);
    std::raise(stopRequest.Signal);
  }
  return status;
}
