// Entry point: the program's arguments and the standard streams go into a fresh Context.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "dialog/dialog.h"
#include "main/passes.h"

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
}  // namespace

int main(int argc, char** argv) {
  HoldClosedStandardStreams();
  // A closed pipe or a file-size limit must end the run with its runtime-error status,
  // not kill it.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  StdioSink out(stdout);
  StdioSink err(stderr);
  StdioSource in(stdin);
  Context ctx;
  ctx.Args.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
  ctx.ConsoleOut = &out;
  ctx.ConsoleIn = &in;
  ctx.ConsoleErr = &err;
  return RunProgram(ctx);
}
