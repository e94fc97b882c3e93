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

// Finds or creates the symbol in its list; true when it was created.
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
  if (FindOrCreate(ctx, value, width, kind, marks, symbolClass)) {
    ++ctx.SymbolCount;
    if (ctx.PassTwo) WarnNewSymbol(ctx, value);
  }
  if (ctx.PassTwo) {
    if (TestBit(ctx.CurSymbol->Kind, 1)) SetBit(ctx.CurSymbol->Marks, 1);
    SetBit(ctx.CurSymbol->Marks, 3);
  }
  SymbolName(ctx, symbolClass);
}
