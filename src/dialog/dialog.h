// Driver and dialog: command line and files, answers, setup dialog and header,
// fatal errors and shutdown, hex text, console and output-file writing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "context/context.h"
#include "output/text.h"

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
inline void OutWrite(Context& ctx, std::string_view text) { ctx.OutFile.Write(text); }
inline void OutLine(Context& ctx, std::string_view text) { ctx.OutFile.Line(text); }  // text and CR LF

// Host names: how a formed file name maps onto this file system.
// Returns false when the name cannot name a file here (it holds a slash).
bool HostPath(const std::string& name, std::string& path);

// Command line and files.
void ReadCommandLine(Context& ctx);
void ScanName(Context& ctx);
void BuildOutputName(Context& ctx, const std::string& extension);
void ParseCommandLine(Context& ctx);
bool OpenInput(Context& ctx);  // opens ctx.InputPath from its first byte
void CloseInput(Context& ctx);

// Answers and number entry.
void SelectAnswer(Context& ctx);
void ReadAnswer(Context& ctx);
void ReadNumber(Context& ctx, uint16_t& result);

// Setup dialog and output header.
void SetupDialog(Context& ctx);
void AskModes(Context& ctx);

// Fatal errors and shutdown.
std::string FatalMessage(const Context& ctx, FatalCode code);
[[noreturn]] void Fatal(Context& ctx, FatalCode code);
void CheckIo(Context& ctx, bool succeeded, FatalCode code);
bool CloseFiles(Context& ctx);  // false when a close failed
void ReportCloseError(Context& ctx, bool failed, char letter);

// Hex text.
void HexText(CurrentLine& line, uint16_t value, int widthCode);
void WriteHexByte(Console& console, uint8_t b);  // to the console
