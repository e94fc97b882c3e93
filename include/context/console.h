// The console's two sides. The program reaches its standard streams through C stdio, the
// tests reach strings; the run only sees these.
#pragma once

#include <string_view>

class ConsoleSink {
 public:
  virtual ~ConsoleSink() = default;
  virtual bool Write(std::string_view text) = 0;  // false once a write has failed
  virtual bool Flush() = 0;
  virtual void ClearError() = 0;  // lets a last message try again after a failure
};

class ConsoleSource {
 public:
  virtual ~ConsoleSource() = default;
  virtual int Get() = 0;            // the next character, or -1 at the end or on a failure
  virtual bool Good() const = 0;    // neither at the end nor failed
  virtual bool Failed() const = 0;  // a read failed (more than reaching the end)
};

struct Console {
  ConsoleSink* ConsoleOut = nullptr;
  ConsoleSource* ConsoleIn = nullptr;
  ConsoleSink* ConsoleErr = nullptr;  // where a runtime error goes when the console fails
};
