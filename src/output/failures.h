// How a run ends early: a fatal error of the program's own, or a failed read or write.
#pragma once

// The errors the program detects itself; each ends the run with one message line, and its
// number is the exit status.
enum class FatalCode : int {
  UnknownSymbolTable = 1,
  AreaTreeTruncated = 2,
  OutOfMemory = 3,
  CannotOpen = 4,  // the input image
  ErrorToCreate = 5,  // the output file
  AnalyzeStackOverflow = 6,
  CannotResetSource = 7,
  ImageExceedsAddressSpace = 8,
  CommandLineEmpty = 9,
};

// Thrown when a read or write fails: the run ends with "Runtime error N".
struct RuntimeFailure {
  int Code;
};

// Exit statuses besides the fatal codes 1 to 9.
constexpr int StatusCloseError = 10;
constexpr int RuntimeInputRead = 100;
constexpr int RuntimeOutputWrite = 101;
constexpr int RuntimeConsoleWrite = 102;
constexpr int RuntimeConsoleRead = 103;
