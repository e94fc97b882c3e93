// The console on C++ streams: in-process runs (tests, fuzzing, benchmark) keep it in strings.
#pragma once

#include <istream>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

#include "context/context.h"

class StreamSink final : public ConsoleSink {
 public:
  explicit StreamSink(std::ostream& out) : out_(out) {}
  bool Write(std::string_view text) override {
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
    return static_cast<bool>(out_);
  }
  bool Flush() override { return static_cast<bool>(out_.flush()); }
  void ClearError() override { out_.clear(); }

 private:
  std::ostream& out_;
};

class StreamSource final : public ConsoleSource {
 public:
  explicit StreamSource(std::istream& in) : in_(in) {}
  int Get() override {
    const int c = in_.get();
    return c == std::char_traits<char>::eof() ? -1 : c;
  }
  bool Good() const override { return in_.good(); }
  bool Failed() const override { return in_.bad(); }

 private:
  std::istream& in_;
};

// A run's context with its console in strings: what the run writes lands in `console`, what
// it reads comes from `keyboard`.
struct StringConsoleContext {
  Context ctx;
  std::ostringstream console;
  std::istringstream keyboard;
  StreamSink consoleSink{console};
  StreamSource keyboardSource{keyboard};

  explicit StringConsoleContext(const std::string& typed = "") : keyboard(typed) {
    ctx.ConsoleOut = &consoleSink;
    ctx.ConsoleIn = &keyboardSource;
  }
  StringConsoleContext(const StringConsoleContext&) = delete;
  StringConsoleContext& operator=(const StringConsoleContext&) = delete;
};
