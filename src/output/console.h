// The console and the output file as the run writes them: every failure ends the run with a
// runtime error.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "context/context.h"

// The console on C stdio streams, as the program uses it.
class StdioSink final : public ConsoleSink {
 public:
  explicit StdioSink(std::FILE* file) : file_(file) {}
  bool Write(std::string_view text) override;
  bool Flush() override;
  void ClearError() override;

 private:
  std::FILE* file_;
};

class StdioSource final : public ConsoleSource {
 public:
  explicit StdioSource(std::FILE* file) : file_(file) {}
  int Get() override;
  bool Good() const override;
  bool Failed() const override;

 private:
  std::FILE* file_;
};

// Console: every write is checked; a failure ends the run with a runtime error.
void ConsoleWrite(Console& console, std::string_view text);
void ConsoleLine(Console& console, std::string_view text);  // text and CR LF
void ConsoleFlush(Console& console);
// One line of standard input without its line end; empty at the end of input.
std::string ConsoleReadLine(Console& console);

// Output file: buffered; a failed write ends the run with a runtime error.
inline void OutLine(Context& ctx, std::string_view text) { ctx.OutFile.Line(text); }  // text and CR LF
