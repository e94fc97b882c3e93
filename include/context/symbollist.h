// Symbol lists: one per symbol class, each sorted by value. A list offers what the run needs
// of it (find or insert, first node of a value, the ordered walk); how it finds its places is
// its own business. The plain walk and the indexed search are two implementations of one
// interface, and must always agree.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "context/indexes.h"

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

class SortedSymbolList;
struct SymbolNode;

// Twelve bytes: a big image makes tens of thousands, and each fresh page of them costs.
struct SymbolNode {
  uint32_t Value : 21 = 0;  // 16-bit operand values; flow ends and the end address may be 16'10000
 private:
  friend class SymbolTable;
  uint32_t list_ : 3 = 0;  // symbol class + 1 of the list that holds the node; 0 for none

 public:
  uint32_t Width : 8 = 0;
  uint16_t RefLine = 0;
  uint8_t Kind = 0;
  uint8_t Marks = 0;

  SymbolNode() = default;
  SymbolNode(uint32_t value, uint8_t width, uint16_t refLine, uint8_t kind, uint8_t marks)
      : Value(value), Width(width), RefLine(refLine), Kind(kind), Marks(marks) {}
  SymbolNode(const SymbolNode&) = delete;
  // Whether the list of the class holds the node: walks of the store in creation order ask it.
  bool InList(int symbolClass) const { return list_ == static_cast<uint32_t>(symbolClass) + 1; }
  // Copies the symbol, not its place in a list.
  SymbolNode& operator=(const SymbolNode& other) {
    Value = other.Value;
    Width = other.Width;
    RefLine = other.RefLine;
    Kind = other.Kind;
    Marks = other.Marks;
    return *this;
  }

 private:
  friend class SortedSymbolList;
  // The next node of the list as its distance in bytes: every node lives in one block, so four
  // bytes reach any of them, and a distance in bytes costs no multiplication or division by the
  // node's size at each step. Zero is none (a node never follows itself).
  int32_t next_ = 0;
};
static_assert(sizeof(SymbolNode) == 12);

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
  // A fresh node; std::bad_alloc when the room is used up.
  template <class... Args>
  SymbolNode* Make(Args... args) {
    if (nodes_ == nullptr) nodes_ = std::allocator<SymbolNode>().allocate(capacity_);
    if (size_ == capacity_) throw std::bad_alloc();
    // The bit fields are set by reading their word first: a fresh page first read and then
    // written faults twice, so the word is written once before (volatile: the compiler would
    // drop a plain store that the constructor overwrites).
    SymbolNode* node = nodes_ + size_++;
    *reinterpret_cast<volatile uint32_t*>(node) = 0;
    return std::construct_at(node, args...);
  }
  size_t size() const { return size_; }
  SymbolNode* At(size_t place) const { return nodes_ + place; }
  SymbolNode* NodeOf(uint32_t number) const { return number == 0 ? nullptr : nodes_ + number - 1; }
  // The number of a node made here: its place in creation order + 1.
  uint32_t NumberOf(const SymbolNode* node) const { return static_cast<uint32_t>(node - nodes_) + 1; }

 private:
  SymbolNode* nodes_ = nullptr;
  size_t capacity_ = MaxCapacity;
  size_t size_ = 0;
};

static_assert(NodeStore::MaxCapacity < (size_t{1} << 20), "handles must stay below SortedSymbolList::HandleLimit");

// What FindOrInsert gives back: the node, and whether it was made by this call.
struct FoundSymbol {
  SymbolNode* Node;
  bool Created;
};

// One list of symbols in ascending order of value (unsigned). The address list may hold several
// nodes of one value (a run); every other list holds one node per value.
class SortedSymbolList {
 public:
  // The ordered walk: `for (SymbolNode& n : list)`.
  class Iterator {
   public:
    explicit Iterator(SymbolNode* node) : node_(node) {}
    SymbolNode& operator*() const { return *node_; }
    SymbolNode* operator->() const { return node_; }
    Iterator& operator++() {
      node_ = Next(node_);
      return *this;
    }
    bool operator==(const Iterator&) const = default;

   private:
    SymbolNode* node_;
  };

  SortedSymbolList(NodeStore& store, bool isAddressList) : store_(store), isAddressList_(isAddressList), head_(store.Make()) {}
  SortedSymbolList(const SortedSymbolList&) = delete;
  SortedSymbolList& operator=(const SortedSymbolList&) = delete;
  virtual ~SortedSymbolList() = default;

  // Finds the node of the key, adding marks to it, or makes one with the key and marks.
  // A node of the address list matches on value, width and kind, and a jump also on its line;
  // a node of another list on its value alone. A new node goes directly before the first node
  // of higher or equal value, except that a new node of the value that starts the list goes
  // directly after the first node. std::bad_alloc when the node room is used up.
  virtual FoundSymbol FindOrInsert(uint32_t value, uint8_t width, uint8_t kind, uint8_t marks, uint16_t refLine) = 0;
  // The first node of the value, or nullptr.
  virtual SymbolNode* FirstOf(uint32_t value) = 0;

  Iterator begin() const { return Iterator(Next(head_)); }
  Iterator end() const { return Iterator(nullptr); }
  bool empty() const { return Next(head_) == nullptr; }
  // The place before the first node, of value 0: where a walk that keeps its place begins.
  SymbolNode* Head() const { return head_; }
  static SymbolNode* Next(const SymbolNode* node) {
    if (node->next_ == 0) return nullptr;
    return reinterpret_cast<SymbolNode*>(reinterpret_cast<char*>(const_cast<SymbolNode*>(node)) + node->next_);
  }

  // A small number that stands for a node of the run, below HandleLimit, for tables that keep
  // many nodes; and how many such numbers there are so far.
  static constexpr uint32_t HandleLimit = uint32_t{1} << 20;
  uint32_t HandleOf(const SymbolNode* node) const { return store_.NumberOf(node); }
  SymbolNode* NodeOf(uint32_t handle) const { return store_.NodeOf(handle); }
  size_t HandleCount() const { return store_.size(); }

 protected:
  SymbolNode* Make(uint32_t value, uint8_t width, uint8_t kind, uint8_t marks, uint16_t refLine) {
    return store_.Make(value, width, refLine, kind, marks);
  }
  static void SetNext(SymbolNode* node, SymbolNode* next) {
    node->next_ = next == nullptr ? 0 : static_cast<int32_t>(reinterpret_cast<char*>(next) - reinterpret_cast<char*>(node));
  }
  static void LinkAfter(SymbolNode* prev, SymbolNode* node) {
    SetNext(node, Next(prev));
    SetNext(prev, node);
  }
  static bool Matches(const SymbolNode* node, uint8_t width, uint8_t kind, uint16_t refLine) {
    if (node->Width != width || node->Kind != kind) return false;
    return (kind & KindJump) == 0 || node->RefLine == refLine;
  }

  NodeStore& store_;
  const bool isAddressList_;
  SymbolNode* const head_;
};

// The reference: every search walks the list from its head.
class WalkedSymbolList final : public SortedSymbolList {
 public:
  using SortedSymbolList::SortedSymbolList;
  FoundSymbol FindOrInsert(uint32_t value, uint8_t width, uint8_t kind, uint8_t marks, uint16_t refLine) override;
  SymbolNode* FirstOf(uint32_t value) override;
};

// The same answers found through an index kept beside the list, made at the first search:
// the values present and the last node of each value's run, and for long runs of the address
// list a table of their nodes by their whole key.
class IndexedSymbolList final : public SortedSymbolList {
 public:
  // expectedValues: about how many values the list will hold, to size the index at once.
  IndexedSymbolList(NodeStore& store, bool isAddressList, size_t expectedValues);
  ~IndexedSymbolList() override;
  FoundSymbol FindOrInsert(uint32_t value, uint8_t width, uint8_t kind, uint8_t marks, uint16_t refLine) override;
  // Not while gathering.
  SymbolNode* FirstOf(uint32_t value) override;
  // The last node of the run of a value below 256 (zero page, immediates), found directly, or
  // nullptr when the list holds no such value.
  SymbolNode* LowRunLast(uint32_t value) const;

 private:
  friend class SymbolTable;
  // Gathering: nodes are found and made as always, but not put in order until the table seals
  // its lists; a run is meanwhile a chain from the node that began it. What a list remembers
  // so that the order comes out as if every node had been put in place at once: each time the
  // lowest value gave way to a lower one, its newest node then and the one made after its first.
  struct FormerLowest {
    uint32_t Value;
    uint32_t Newest;  // handles
    uint32_t Second;  // 0 for none
  };
  void Gather();
  void Seal();
  void NoteLowest(const SymbolNode* node);
  // FindOrInsert made part of its caller, the symbol table, in the lists' own file.
  [[gnu::always_inline]] FoundSymbol Find(uint32_t value, uint8_t width, uint8_t kind, uint8_t marks, uint16_t refLine);
  struct Index;
  Index& TheIndex();
  [[gnu::noinline]] FoundSymbol InsertValue(uint32_t value, uint8_t width, uint8_t kind, uint8_t marks, uint16_t refLine);
  [[gnu::noinline]] FoundSymbol AddJumpLine(uint32_t value, uint8_t width, uint8_t kind, uint8_t marks, uint16_t refLine);
  [[gnu::noinline]] FoundSymbol FindInRunOrInsert(uint32_t value, uint8_t width, uint8_t kind, uint8_t marks,
                                                  uint16_t refLine, bool newJumpLine);
  uint32_t* RunLastSlot(uint32_t value);
  uint32_t* PresentRunLastSlot(uint32_t value);
  void AddRun(SymbolNode* node);
  SymbolNode* NodeBefore(uint32_t value);
  SymbolNode* FindInRun(SymbolNode* first, uint32_t value, uint64_t key);
  SymbolNode* FindKeyed(uint64_t key);
  void AddKeyed(SymbolNode* node);
  void MarkLongRun(uint32_t value, SymbolNode* first);
  void NoteJumpLine(const SymbolNode* node) {
    if ((node->Kind & KindJump) != 0) topJumpLine_ = std::max<int32_t>(topJumpLine_, node->RefLine);
  }

  size_t expectedValues_;
  int32_t topJumpLine_ = -1;  // the highest line of a jump in the list, -1 for none
  std::unique_ptr<Index> index_;
  bool gathering_ = false;
  std::vector<FormerLowest> formerLowest_;
  FormerLowest lowest_{0, 0, 0};  // the lowest value so far (Newest 0: none yet)
};

// The five lists of a run and the store of their nodes.
class SymbolTable {
 public:
  // Room for the symbols of an image of this many bytes, when known before the lists are made.
  void ReserveFor(size_t imageSize);
  // Empty lists, indexed or walked.
  void Create(bool indexed);
  SortedSymbolList& operator[](int symbolClass) { return *lists_[static_cast<size_t>(symbolClass)]; }
  const SortedSymbolList& operator[](int symbolClass) const { return *lists_[static_cast<size_t>(symbolClass)]; }
  // FindOrInsert in the list of the class.
  FoundSymbol FindOrInsert(int symbolClass, uint32_t value, uint8_t width, uint8_t kind, uint8_t marks, uint16_t refLine);
  // The same for pass 1, before any replay, without marks.
  FoundSymbol FindOrInsertScanned(int symbolClass, uint32_t value, uint8_t width, uint8_t kind, uint16_t refLine);
  // The replay's common case, small enough to be inlined where symbols are asked for: the node
  // expected next when it is the one asked for, with the marks added; otherwise nullptr, and
  // FindOrInsert answers.
  SymbolNode* Replayed(int symbolClass, uint32_t value, uint8_t width, uint8_t kind, uint8_t marks, uint16_t refLine) {
    if (replayNext_ >= replayEnd_) return nullptr;
    SymbolNode* next = store_.At(replayNext_);
    if (!IsKeyOf(next, symbolClass, value, width, kind, refLine)) return nullptr;
    next->Marks |= marks;
    ++replayNext_;
    return next;
  }
  // Another common case of pass 2: a symbol below 256 that the line does not make (a zero page
  // address or an immediate that earlier lines named), found directly in its list; nullptr when
  // it is not that simple, and FindOrInsert answers.
  SymbolNode* KnownLow(int symbolClass, uint32_t value, uint8_t width, uint8_t kind, uint16_t refLine);
  // From here on the symbols made so far are asked for again, mostly in the order they were
  // made (pass 2 reads the lines of pass 1 again): indexed lists then try the node that comes
  // next in that order before they search.
  void Replay();
  // From here until Seal the indexed lists only gather their nodes (pass 1 makes most of them,
  // and putting each in order where it is made cost more than the whole pass); Seal orders
  // every list at once, exactly as if each node had been put in place when it was made. Lists
  // are not walked in between. Nothing happens for plain lists.
  [[gnu::noinline]] void Gather();
  [[gnu::noinline]] void Seal();
  // A node outside every list, for the one-pass mode, which keeps no lists.
  SymbolNode* Loose() { return store_.Make(); }

 private:
  // A node found by its search: when this same line made it before the replay, the lines are in
  // step again (after lines of the first reading that were not read again, such as data areas),
  // also when the place lies behind the one expected: the analysis enters the symbols of its
  // instructions out of step with pass 1 after pass 1's own, and one of those must not leave
  // the rest of pass 2 out of step.
  void Resume(const SymbolNode* node, uint16_t refLine) {
    if (node->RefLine != refLine) return;
    const size_t place = store_.NumberOf(node) - 1;
    if (place < replayEnd_) replayNext_ = place + 1;
  }
  // The node answers the key exactly as the list's search would: keys are unique in a list.
  static bool IsKeyOf(const SymbolNode* node, int symbolClass, uint32_t value, uint8_t width, uint8_t kind,
                      uint16_t refLine) {
    if (node->list_ != static_cast<uint32_t>(symbolClass) + 1 || node->Value != value) return false;
    if (symbolClass != ClassAddress) return true;
    return node->Width == width && node->Kind == kind && ((kind & KindJump) == 0 || node->RefLine == refLine);
  }

  NodeStore store_;
  size_t imageSize_ = 0;
  std::array<std::unique_ptr<SortedSymbolList>, SymbolClassCount> lists_;
  bool indexed_ = false;
  // The replay: the place in the store of the node expected next, and the end of the nodes
  // made before Replay (nothing to replay before it is called).
  size_t replayNext_ = 0;
  size_t replayEnd_ = 0;
};
