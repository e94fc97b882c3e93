// The run state of one disassembly: every procedure works on a Context passed by reference.
#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "context/arealist.h"
#include "context/indexes.h"
#include "context/symbollist.h"
#include "context/shorttext.h"
#include "output/failures.h"
#include "output/outputfile.h"

// One past the highest address: an image whose last byte lies at 16'FFFF ends here.
constexpr uint32_t AddressLimit = 0x10000;

// Thrown by Fatal: unwinds to the entry point, which closes the files.
struct FatalExit {
  int Code;
};

// The console's two sides. The program reaches its standard streams through C stdio, the
// tests reach strings; the run only sees these.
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

// The image file, read byte by byte through a buffer.
struct InputFile {
  std::FILE* Handle = nullptr;
  std::vector<unsigned char> Buffer;
  size_t Pos = 0;
  size_t Len = 0;
  bool Eof = false;
};

struct Context {
  // Program arguments and the console.
  std::vector<std::string> Args;
  ConsoleSink* ConsoleOut = nullptr;
  ConsoleSource* ConsoleIn = nullptr;
  ConsoleSink* ConsoleErr = nullptr;  // where a runtime error goes when the console fails

  // Files and text.
  InputFile InFile;
  OutputFile OutFile;
  bool InputOpen = false;
  bool OutputOpen = false;
  std::string FileName;
  std::string InputPath;  // host path of the image, for reopening it
  std::string WorkLine;
  std::string Indent;
  NameText HexText;
  NameText SymbolText;
  std::string ListPrefix;
  LineField RegName;
  std::string ProcName;
  std::string ProcSetName;

  // Line fields.
  LineField Mnemonic;
  LineField Condition;
  LineField Source;
  LineField Dest;

  // Addresses and bytes.
  uint32_t Pc = 0;  // wraps at 16'10000 only in one-pass mode
  uint16_t LineAddress = 0;
  uint16_t StartAddress = 0;
  uint32_t EndAddress = 0;
  uint32_t ImageSize = 0;  // bytes, when known before pass 1: sizes the indexes
  uint16_t ByteValue = 0;
  std::array<uint8_t, 8> LineBytes{};
  int LineByteCount = 0;

  // Switches and modes.
  bool ListingMode = false;
  bool DebugSwitch = false;
  bool OnePassMode = false;
  bool DisassembleAll = false;
  bool PassTwo = false;
  bool ExtOps = false;
  bool BitOps = false;
  bool Melps = false;
  bool MulDiv = false;
  char VariantKey = 0;

  // Counters.
  int64_t LineCount = 0;
  int64_t SymbolCount = 0;
  int ProgressCountdown = 0;
  std::chrono::steady_clock::time_point LastProgressFlush{};
  size_t CmdPos = 0;
  size_t CmdLength = 0;
  int NextAnswer = 0;

  // Tables.
  std::array<std::string, 11> AnswerTable;  // entries 1 to 10
  std::string CurrentAnswer;

  // The symbol lists and the places in them.
  SymbolTable Symbols;
  SymbolNode* CurSymbol = nullptr;
  SymbolNode* LabelCursor = nullptr;
  SymbolNode* ScratchSymbol = nullptr;
  std::unique_ptr<AreaList> Areas;  // only with area detection, from the discovery on
  AreaNode* CurArea = nullptr;

  // Indexes beside the lists (off: every search walks the lists, the plain reference).
  bool UseIndexes = true;
};
