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

#include "context/indexes.h"
#include "context/shorttext.h"

// Kind flags of an address symbol (fixed when the node is created).
constexpr uint8_t KindJump = 2;  // bit 1
constexpr uint8_t KindData = 4;  // bit 2
constexpr uint8_t KindEnd = 8;   // bit 3

// Marks added after creation.
constexpr uint8_t MarkJumpUsed = 2;  // bit 1
constexpr uint8_t MarkUsed = 8;      // bit 3
constexpr uint8_t MarkTraced = 16;   // bit 4

// The five symbol lists.
enum SymbolClass : int {
  ClassAddress = 0,
  ClassBit = 1,
  ClassOffset = 2,
  ClassImmediate = 3,
  ClassReserved = 4,
};
constexpr int SymbolClassCount = 5;

// One past the highest address: an image whose last byte lies at 16'FFFF ends here.
constexpr uint32_t AddressLimit = 0x10000;

struct SymbolNode;

// The link from a node to the next one in its list, kept as the distance between the two in
// the node store: every node lives in one block, so four bytes reach any of them. Zero is
// no node (a node never follows itself). Reads and writes go through node pointers.
class NodeLink {
 public:
  NodeLink() = default;
  NodeLink(std::nullptr_t) {}  // NOLINT: a node starts without a successor
  NodeLink(const NodeLink&) = delete;
  NodeLink& operator=(const NodeLink& other) { return *this = other.get(); }
  NodeLink& operator=(SymbolNode* node);
  SymbolNode* get() const;
  operator SymbolNode*() const { return get(); }  // NOLINT: a link reads as the node it leads to
  SymbolNode* operator->() const { return get(); }

 private:
  int32_t distance_ = 0;
};

// Twelve bytes: a big image makes tens of thousands, and each fresh page of them costs.
struct SymbolNode {
  NodeLink Next;
  uint32_t Value : 24 = 0;  // 16-bit operand values; flow ends and the end address may be 16'10000
  uint32_t Width : 8 = 0;
  uint16_t RefLine = 0;
  uint8_t Kind = 0;
  uint8_t Marks = 0;

  SymbolNode() = default;
  SymbolNode(std::nullptr_t, uint32_t value, uint8_t width, uint16_t refLine, uint8_t kind, uint8_t marks)
      : Value(value), Width(width), RefLine(refLine), Kind(kind), Marks(marks) {}
  SymbolNode(const SymbolNode&) = delete;
  SymbolNode& operator=(const SymbolNode&) = default;
};
static_assert(sizeof(SymbolNode) == 12);

inline SymbolNode* NodeLink::get() const {
  if (distance_ == 0) return nullptr;
  // The link is the first member of its node, so its address is the node's.
  auto* self = reinterpret_cast<SymbolNode*>(const_cast<NodeLink*>(this));
  return self + distance_;
}

inline NodeLink& NodeLink::operator=(SymbolNode* node) {
  auto* self = reinterpret_cast<SymbolNode*>(this);
  distance_ = node == nullptr ? 0 : static_cast<int32_t>(node - self);
  return *this;
}

// Symbol nodes in one block of address room: nodes never move, node number n (creation order
// + 1) is the node at n - 1, and the system maps the block's pages only as nodes are made.
// The room holds every node a run can make: at most three symbols for each line of each pass.
class NodeStore {
 public:
  static constexpr size_t MaxCapacity = size_t{1} << 19;  // two passes over 64 KiB of one-byte lines

  NodeStore() = default;
  NodeStore(const NodeStore&) = delete;
  NodeStore& operator=(const NodeStore&) = delete;
  ~NodeStore() {
    if (nodes_ != nullptr) std::allocator<SymbolNode>().deallocate(nodes_, capacity_);
  }

  // Room for n nodes, when it is known before the first node is made (a small image needs
  // little, and a checker such as AddressSanitizer pays for all the room).
  void Reserve(size_t n) {
    if (nodes_ == nullptr) capacity_ = std::clamp<size_t>(n, 64, MaxCapacity);
  }
  SymbolNode& emplace_back() {
    if (nodes_ == nullptr) nodes_ = std::allocator<SymbolNode>().allocate(capacity_);
    if (size_ == capacity_) throw std::bad_alloc();
    return *std::construct_at(nodes_ + size_++);
  }
  size_t size() const { return size_; }
  SymbolNode& operator[](size_t i) { return nodes_[i]; }
  const SymbolNode& operator[](size_t i) const { return nodes_[i]; }
  // The number of a node made here: its place in creation order + 1.
  uint32_t NumberOf(const SymbolNode* node) const { return static_cast<uint32_t>(node - nodes_) + 1; }

 private:
  SymbolNode* nodes_ = nullptr;
  size_t capacity_ = MaxCapacity;
  size_t size_ = 0;
};

struct AreaNode {
  AreaNode* Next = nullptr;
  uint32_t Start = 0;
  uint32_t End = 0;  // exclusive; may be 16'10000
  bool IsProgram = true;
};

// Thrown by Fatal: unwinds to the entry point, which closes the files.
struct FatalExit {
  int Code;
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

// The output text file, written through a buffer of fixed size.
struct OutputFile {
  static constexpr size_t Capacity = size_t{1} << 14;
  std::FILE* Handle = nullptr;
  std::vector<char> Buffer = std::vector<char>(Capacity);
  size_t Used = 0;
  // An existing file is written over in place and cut to the new text's length when it is
  // closed, however the run ends: cutting it first would free all its blocks and make the
  // file system write the new ones back at once, which costs more than the whole run.
  bool InPlace = false;
  std::string Path;
  uint64_t Written = 0;  // bytes handed to the file
};

// What the program's signal handler leaves for the run: an interrupt while the output is
// written waits for the pass loop, which stops, closes the files and cuts the output to
// what was written; the program then ends by the signal as usual.
struct StopRequest {
  volatile std::sig_atomic_t Signal = 0;
  volatile std::sig_atomic_t Deferred = 0;  // set while the output is being written
};

// Thrown by the pass loop when a stop was requested.
struct StopRun {};

struct Context {
  // Program arguments and the console.
  std::vector<std::string> Args;
  ConsoleSink* ConsoleOut = nullptr;
  ConsoleSource* ConsoleIn = nullptr;
  ConsoleSink* ConsoleErr = nullptr;  // where a runtime error goes when the console fails
  StopRequest* Stop = nullptr;        // absent: signals keep their usual effect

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
  std::string HexDigits = "0123456789ABCDEF";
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

  // List anchors.
  std::array<SymbolNode*, SymbolClassCount> SymbolHeads{};
  SymbolNode* CurSymbol = nullptr;
  SymbolNode* LabelCursor = nullptr;
  SymbolNode* ScratchSymbol = nullptr;
  AreaNode* AreaHead = nullptr;
  AreaNode* CurArea = nullptr;

  // Indexes beside the lists (off: every search walks the lists, the plain reference).
  bool UseIndexes = true;
  std::unique_ptr<Indexes> Index;
  std::unique_ptr<AreaIndex> AreaIdx;  // only while the areas are being discovered

  // Node storage: nodes live until the run ends.
  NodeStore SymbolStore;
  std::deque<AreaNode> AreaStore;
  std::vector<AreaNode*> FreeAreas;
};
