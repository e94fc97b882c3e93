// Entry point: the program's arguments and the standard streams go into a fresh Context.
#include <csignal>
#include <iostream>

#include "main/passes.h"

int main(int argc, char** argv) {
  // A closed pipe or a file-size limit must end the run with its runtime-error status,
  // not kill it.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  std::ios::sync_with_stdio(false);
  Context ctx;
  ctx.Args.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
  ctx.ConsoleOut = &std::cout;
  ctx.ConsoleIn = &std::cin;
  ctx.ConsoleErr = &std::cerr;
  return RunProgram(ctx);
}
