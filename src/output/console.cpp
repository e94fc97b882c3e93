// Console writing and reading; every failure becomes a runtime error.
#include "output/console.h"

namespace {
constexpr size_t AnswerCapacity = 255;  // a typed answer keeps its first 255 characters

}  // namespace

void ConsoleWrite(Console& console, std::string_view text) {
  if (!console.ConsoleOut->Write(text)) throw RuntimeFailure{RuntimeConsoleWrite};
}

void ConsoleLine(Console& console, std::string_view text) {
  ConsoleWrite(console, text);
  ConsoleWrite(console, "\r\n");
}

void ConsoleFlush(Console& console) {
  if (!console.ConsoleOut->Flush()) throw RuntimeFailure{RuntimeConsoleWrite};
}

std::string ConsoleReadLine(Console& console) {
  ConsoleFlush(console);  // the prompt shows before the program waits
  std::string line;
  ConsoleSource& in = *console.ConsoleIn;
  if (!in.Good()) return line;  // at the end of input every answer is empty
  // Only the first characters are kept, so a line of any length costs no memory; one more
  // than kept is held to see whether a CR stands directly before the LF.
  bool lastWasCr = false;
  while (true) {
    const int c = in.Get();
    if (c < 0 || c == '\n') break;
    lastWasCr = c == '\r';
    if (line.size() <= AnswerCapacity) line += static_cast<char>(c);
  }
  if (in.Failed()) throw RuntimeFailure{RuntimeConsoleRead};
  if (lastWasCr && line.size() <= AnswerCapacity) line.pop_back();
  if (line.size() > AnswerCapacity) line.resize(AnswerCapacity);
  return line;
}

bool StdioSink::Write(std::string_view text) {
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file_) != text.size()) return false;
  return !std::ferror(file_);
}

bool StdioSink::Flush() { return std::fflush(file_) == 0 && !std::ferror(file_); }

void StdioSink::ClearError() { std::clearerr(file_); }

int StdioSource::Get() {
  const int c = std::getc(file_);
  return c == EOF ? -1 : c;
}

bool StdioSource::Good() const { return !std::feof(file_) && !std::ferror(file_); }

bool StdioSource::Failed() const { return std::ferror(file_) != 0; }
