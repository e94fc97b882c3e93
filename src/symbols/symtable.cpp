// The symbol table: five lists sorted by value, one per symbol class.
#include <new>

#include "dialog/dialog.h"
#include "symbols/symbols.h"

namespace {
SymbolNode* AllocateNode(Context& ctx) {
  try {
    SymbolNode& node = ctx.SymbolStore.emplace_back();
    node.Number = static_cast<uint32_t>(ctx.SymbolStore.size());
    return &node;
  } catch (const std::bad_alloc&) {
    Fatal(ctx, 3);
  }
}

SymbolNode* NodeOf(Context& ctx, uint32_t number) { return number == 0 ? nullptr : &ctx.SymbolStore[number - 1]; }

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

size_t KeySlot(uint64_t key, size_t mask) {
  uint64_t z = key + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<size_t>(z ^ (z >> 31)) & mask;
}

uint64_t KeyOf(const SymbolNode* n) { return NodeKey(n->Value, n->Width, n->Kind, n->RefLine); }

// The first node in list order with this key: keys are unique, a node is only made when no
// node of the run matches.
SymbolNode* FindAddressNode(Context& ctx, uint64_t key) {
  const std::vector<uint32_t>& slots = ctx.Index->AddressSlots;
  if (slots.empty()) return nullptr;
  const size_t mask = slots.size() - 1;
  for (size_t i = KeySlot(key, mask);; i = (i + 1) & mask) {
    if (slots[i] == 0) return nullptr;
    SymbolNode* n = NodeOf(ctx, slots[i]);
    if (KeyOf(n) == key) return n;
  }
}

void AddAddressNode(Context& ctx, SymbolNode* node) {
  Indexes& index = *ctx.Index;
  if ((index.AddressCount + 1) * 2 > index.AddressSlots.size()) {
    std::vector<uint32_t> old = std::move(index.AddressSlots);
    index.AddressSlots.assign(old.empty() ? 1024 : old.size() * 2, 0);
    index.AddressCount = 0;
    for (uint32_t number : old) {
      if (number != 0) AddAddressNode(ctx, NodeOf(ctx, number));
    }
  }
  const size_t mask = index.AddressSlots.size() - 1;
  size_t i = KeySlot(KeyOf(node), mask);
  while (index.AddressSlots[i] != 0) i = (i + 1) & mask;
  index.AddressSlots[i] = node->Number;
  ++index.AddressCount;
}

void IndexNode(Context& ctx, int symbolClass, SymbolNode* node) {
  ClassIndex& index = ctx.Index->Classes[symbolClass];
  Run& run = index.Runs.At(node->Value);
  if (run.First == 0) run.First = node->Number;
  run.Last = node->Number;
  index.Present.Insert(node->Value);
  if (symbolClass == ClassAddress && FindAddressNode(ctx, KeyOf(node)) == nullptr) AddAddressNode(ctx, node);
}

// Builds the indexes from the lists as they stand.
void EnsureIndex(Context& ctx) {
  if (ctx.Index) return;
  ctx.Index = std::make_unique<Indexes>();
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
  Run* found = index.Runs.Find(value);
  if (found != nullptr) {
    SymbolNode* run = NodeOf(ctx, found->First);
    if (symbolClass != ClassAddress) {
      ctx.CurSymbol = run;
      return false;
    }
    if (SymbolNode* match = FindAddressNode(ctx, NodeKey(value, width, kind, ctx.LineAddress))) {
      ctx.CurSymbol = match;
      match->Marks |= marks;
      return false;
    }
    SymbolNode* node = CreateNode(ctx, value, width, kind, marks);
    AddAddressNode(ctx, node);
    found = index.Runs.Find(value);  // the table may have grown
    if (run == head->Next) {
      node->Next = run->Next;
      run->Next = node;
      if (found->Last == run->Number) found->Last = node->Number;
    } else {
      SymbolNode* prev = NodeOf(ctx, index.Runs.Find(static_cast<uint32_t>(index.Present.Below(value)))->Last);
      node->Next = run;
      prev->Next = node;
      found->First = node->Number;
    }
    return true;
  }
  SymbolNode* node = CreateNode(ctx, value, width, kind, marks);
  const int64_t below = index.Present.Below(value);
  SymbolNode* prev = below < 0 ? head : NodeOf(ctx, index.Runs.Find(static_cast<uint32_t>(below))->Last);
  node->Next = prev->Next;
  prev->Next = node;
  Run& added = index.Runs.At(value);
  added.First = added.Last = node->Number;
  index.Present.Insert(value);
  if (symbolClass == ClassAddress) AddAddressNode(ctx, node);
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

SymbolNode* NewSymbolNode(Context& ctx) {
  SymbolNode* node = AllocateNode(ctx);
  *node = SymbolNode{};
  ctx.CurSymbol = node;
  return node;
}

void SetBit(uint8_t& flags, int n) { flags = static_cast<uint8_t>(flags | (1u << n)); }

bool TestBit(uint8_t flags, int n) { return ((flags >> n) & 1u) != 0; }

void DefineSymbol(Context& ctx, uint32_t value, uint8_t width, uint8_t kind, uint8_t marks, int symbolClass) {
  if (ctx.OnePassMode) {
    SymbolNode* node = ctx.ScratchSymbol;
    *node = SymbolNode{nullptr, value, width, kind, marks, ctx.LineAddress};
    ctx.CurSymbol = node;
    SymbolName(ctx, symbolClass);
    return;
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
  if (!ctx.TextUnused) SymbolName(ctx, symbolClass);
}
