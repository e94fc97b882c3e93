// The symbol table: five lists sorted by value, one per symbol class.
#include <new>

#include "dialog/dialog.h"
#include "symbols/symbols.h"

namespace {
SymbolNode* AllocateNode(Context& ctx) {
  try {
    return &ctx.SymbolStore.emplace_back();
  } catch (const std::bad_alloc&) {
    Fatal(ctx, 3);
  }
}

SymbolNode* NodeOf(Context& ctx, uint32_t number) { return number == 0 ? nullptr : &ctx.SymbolStore[number - 1]; }
uint32_t NumberOf(const Context& ctx, const SymbolNode* node) { return ctx.SymbolStore.NumberOf(node); }

SymbolNode* CreateNode(Context& ctx, uint32_t value, uint8_t width, uint8_t kind, uint8_t marks) {
  SymbolNode* node = AllocateNode(ctx);
  node->Value = value;
  node->Width = width;
  node->Kind = kind;
  node->Marks = marks;
  node->RefLine = ctx.LineAddress;
  node->Next = nullptr;
  ctx.CurSymbol = node;
  return node;
}

void WarnNewSymbol(Context& ctx, uint32_t value) {
  ConsoleWrite(ctx, "\r\n");
  ConsoleWrite(ctx, "New symbol in 2nd pass: 16'");
  WriteHexByte(ctx, static_cast<uint8_t>(value >> 8));
  WriteHexByte(ctx, static_cast<uint8_t>(value & 0xFF));
  ConsoleWrite(ctx, "\r\n");
}

bool Matches(const Context& ctx, const SymbolNode* node, uint8_t width, uint8_t kind) {
  if (node->Width != width || node->Kind != kind) return false;
  return !TestBit(kind, 1) || node->RefLine == ctx.LineAddress;
}

uint64_t NodeKey(uint32_t value, uint8_t width, uint8_t kind, uint16_t refLine) {
  const uint64_t line = TestBit(kind, 1) ? refLine : 0;
  return (uint64_t{value} << 32) | (uint64_t{width} << 24) | (uint64_t{kind} << 16) | line;
}

uint64_t KeyOf(const SymbolNode* n) { return NodeKey(n->Value, n->Width, n->Kind, n->RefLine); }

// The node with this key among the runs marked long: keys are unique, a node is only made
// when no node of the run matches.
SymbolNode* FindAddressNode(Context& ctx, uint64_t key) {
  const uint32_t* slot = ctx.Index->AddressNodes.Find(key, [&](uint32_t n) { return KeyOf(NodeOf(ctx, n)) == key; });
  return slot == nullptr ? nullptr : NodeOf(ctx, *slot);
}

void AddAddressNode(Context& ctx, SymbolNode* node) {
  ctx.Index->AddressNodes.Add(KeyOf(node), NumberOf(ctx, node), [&](uint32_t n) { return KeyOf(NodeOf(ctx, n)); });
}

// The slot that holds the last node of the run of a value present in the list. The many
// values below 256 (zero page, immediates) are found directly.
uint32_t* RunLastSlot(Context& ctx, ClassIndex& index, uint32_t value) {
  if (value < ClassIndex::LowValues) return &index.LowLast[value];
  return index.RunLast.Find(value, [&](uint32_t n) { return NodeOf(ctx, n)->Value == value; });
}

void AddRun(Context& ctx, ClassIndex& index, SymbolNode* node) {
  const uint32_t value = node->Value;
  if (value < ClassIndex::LowValues) {
    index.LowLast[value] = NumberOf(ctx, node);
  } else {
    index.RunLast.Add(value, NumberOf(ctx, node), [&](uint32_t n) { return NodeOf(ctx, n)->Value; });
  }
  index.Present.Insert(value);
}

// The node after which the run of `value` begins: the last node of the value below, or the head.
SymbolNode* NodeBefore(Context& ctx, ClassIndex& index, SymbolNode* head, uint32_t value) {
  const int64_t below = index.Present.Below(value);
  return below < 0 ? head : NodeOf(ctx, *RunLastSlot(ctx, index, static_cast<uint32_t>(below)));
}

// Runs of address symbols are walked to find a matching node while they are short; a run
// that grows this long gets its nodes into the key table, so a long run costs no walk.
constexpr size_t LongRun = 8;

void MarkLongRun(Context& ctx, uint32_t value, SymbolNode* first) {
  ctx.Index->LongRuns.Insert(value);
  for (SymbolNode* n = first; n != nullptr && n->Value == value; n = n->Next) {
    if (FindAddressNode(ctx, KeyOf(n)) == nullptr) AddAddressNode(ctx, n);
  }
}

// The node of the run that starts after prev with this key, or nullptr.
SymbolNode* FindInRun(Context& ctx, SymbolNode* prev, uint32_t value, uint64_t key) {
  if (ctx.Index->LongRuns.Contains(value)) return FindAddressNode(ctx, key);
  size_t length = 0;
  for (SymbolNode* n = prev->Next; n != nullptr && n->Value == value; n = n->Next, ++length) {
    if (KeyOf(n) == key) return n;
  }
  if (length >= LongRun) MarkLongRun(ctx, value, prev->Next);
  return nullptr;
}

void IndexNode(Context& ctx, int symbolClass, SymbolNode* node) {
  ClassIndex& index = ctx.Index->Classes[symbolClass];
  if (index.Present.Contains(node->Value)) {
    *RunLastSlot(ctx, index, node->Value) = NumberOf(ctx, node);
  } else {
    AddRun(ctx, index, node);
  }
}

// Builds the indexes from the lists as they stand.
void EnsureIndex(Context& ctx) {
  if (ctx.Index) return;
  ctx.Index = std::make_unique<Indexes>();
  // Room for a symbol every 12 bytes: random images define an address symbol about that
  // often and an offset less often; real programs define fewer.
  ctx.Index->Classes[ClassAddress].RunLast.Reserve(ctx.ImageSize / 12);
  ctx.Index->Classes[ClassOffset].RunLast.Reserve(ctx.ImageSize / 12);
  for (int c = 0; c < SymbolClassCount; ++c) {
    for (SymbolNode* n = ctx.SymbolHeads[c]->Next; n != nullptr; n = n->Next) IndexNode(ctx, c, n);
  }
}

// The same search and placement as the list walk below, found through the indexes: a new
// node goes directly before the first node of higher or equal value, except that a new
// node of the value that starts the list goes directly after the first node.
bool FindOrCreateIndexed(Context& ctx, uint32_t value, uint8_t width, uint8_t kind, uint8_t marks,
                         int symbolClass) {
  EnsureIndex(ctx);
  ClassIndex& index = ctx.Index->Classes[symbolClass];
  SymbolNode* head = ctx.SymbolHeads[symbolClass];
  if (index.Present.Contains(value)) {
    if (symbolClass != ClassAddress) {
      // Only address runs hold more than one node.
      ctx.CurSymbol = NodeOf(ctx, *RunLastSlot(ctx, index, value));
      return false;
    }
    SymbolNode* prev = NodeBefore(ctx, index, head, value);
    if (SymbolNode* match = FindInRun(ctx, prev, value, NodeKey(value, width, kind, ctx.LineAddress))) {
      ctx.CurSymbol = match;
      match->Marks |= marks;
      return false;
    }
    SymbolNode* node = CreateNode(ctx, value, width, kind, marks);
    if (ctx.Index->LongRuns.Contains(value)) AddAddressNode(ctx, node);
    if (prev == head) {
      SymbolNode* first = head->Next;
      node->Next = first->Next;
      first->Next = node;
      uint32_t* last = RunLastSlot(ctx, index, value);
      if (*last == NumberOf(ctx, first)) *last = NumberOf(ctx, node);
    } else {
      node->Next = prev->Next;
      prev->Next = node;
    }
    return true;
  }
  SymbolNode* node = CreateNode(ctx, value, width, kind, marks);
  SymbolNode* prev = NodeBefore(ctx, index, head, value);
  node->Next = prev->Next;
  prev->Next = node;
  AddRun(ctx, index, node);
  return true;
}

// Finds or creates the symbol by walking its list; true when it was created.
bool FindOrCreate(Context& ctx, uint32_t value, uint8_t width, uint8_t kind, uint8_t marks, int symbolClass) {
  SymbolNode* head = ctx.SymbolHeads[symbolClass];
  if (head->Next == nullptr) {
    head->Next = CreateNode(ctx, value, width, kind, marks);
    return true;
  }
  SymbolNode* first = head->Next;
  SymbolNode* cur = first;
  SymbolNode* prev = first;
  while (value > cur->Value && cur->Next != nullptr) {
    prev = cur;
    cur = cur->Next;
  }
  if (value == cur->Value) {
    if (symbolClass != ClassAddress) {
      ctx.CurSymbol = cur;
      return false;
    }
    for (SymbolNode* n = cur; n != nullptr && n->Value == value; n = n->Next) {
      if (Matches(ctx, n, width, kind)) {
        ctx.CurSymbol = n;
        n->Marks |= marks;
        return false;
      }
    }
    SymbolNode* node = CreateNode(ctx, value, width, kind, marks);
    node->Next = prev->Next;
    prev->Next = node;
    return true;
  }
  SymbolNode* node = CreateNode(ctx, value, width, kind, marks);
  if (value < cur->Value) {
    if (cur == first) {
      node->Next = cur;
      head->Next = node;
    } else {
      node->Next = prev->Next;
      prev->Next = node;
    }
  } else {
    cur->Next = node;
  }
  return true;
}
}  // namespace

SymbolNode* FirstAddressNode(Context& ctx, uint32_t value) {
  EnsureIndex(ctx);
  ClassIndex& index = ctx.Index->Classes[ClassAddress];
  if (!index.Present.Contains(value)) return nullptr;
  return NodeBefore(ctx, index, ctx.SymbolHeads[ClassAddress], value)->Next;
}

SymbolNode* NewSymbolNode(Context& ctx) {
  SymbolNode* node = AllocateNode(ctx);
  *node = SymbolNode{};
  ctx.CurSymbol = node;
  return node;
}

void SetBit(uint8_t& flags, int n) { flags = static_cast<uint8_t>(flags | (1u << n)); }

bool TestBit(uint8_t flags, int n) { return ((flags >> n) & 1u) != 0; }

SymbolNode* EnterSymbol(Context& ctx, uint32_t value, uint8_t width, uint8_t kind, uint8_t marks, int symbolClass) {
  if (ctx.OnePassMode) {
    SymbolNode* node = ctx.ScratchSymbol;
    *node = SymbolNode{nullptr, value, width, ctx.LineAddress, kind, marks};
    ctx.CurSymbol = node;
    return node;
  }
  if (symbolClass < 0 || symbolClass >= SymbolClassCount) Fatal(ctx, 1);
  const bool created = ctx.UseIndexes ? FindOrCreateIndexed(ctx, value, width, kind, marks, symbolClass)
                                      : FindOrCreate(ctx, value, width, kind, marks, symbolClass);
  if (created) {
    ++ctx.SymbolCount;
    if (ctx.PassTwo) WarnNewSymbol(ctx, value);
  }
  if (ctx.PassTwo) {
    if (TestBit(ctx.CurSymbol->Kind, 1)) SetBit(ctx.CurSymbol->Marks, 1);
    SetBit(ctx.CurSymbol->Marks, 3);
  }
  return ctx.CurSymbol;
}

void DefineSymbol(Context& ctx, uint32_t value, uint8_t width, uint8_t kind, uint8_t marks, int symbolClass) {
  EnterSymbol(ctx, value, width, kind, marks, symbolClass);
  SymbolName(ctx, symbolClass);
}
