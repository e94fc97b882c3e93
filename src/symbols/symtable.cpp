// The symbol table: five lists sorted by value, one per symbol class.
#include <new>

#include "output/console.h"
#include "output/fatal.h"
#include "output/hextext.h"
#include "symbols/symbols.h"

namespace {
// Writes the low 16 bits of the value as two hex bytes, high byte first: 16'C012 goes out as C0
// and then 12.
void WarnNewSymbol(Context& ctx, uint32_t value) {
  ConsoleWrite(ctx, "\r\n");
  ConsoleWrite(ctx, "New symbol in 2nd pass: 16'");
  WriteHexByte(ctx, static_cast<uint8_t>(value >> 8));
  WriteHexByte(ctx, static_cast<uint8_t>(value & 0xFF));
  ConsoleWrite(ctx, "\r\n");
}
}  // namespace

void CreateSymbolLists(Context& ctx) {
  try {
    ctx.Symbols.Create(ctx.UseIndexes);
    // The one-pass branch of DefineSymbol writes through this pointer without a check, so the node
    // must exist before the first symbol is defined.
    if (ctx.OnePassMode) ctx.ScratchSymbol = ctx.Symbols.Loose();
  } catch (const std::bad_alloc&) {
    Fatal(ctx, FatalCode::OutOfMemory);
  }
}

SymbolNode* FirstAddressNode(Context& ctx, uint32_t value) { return ctx.Symbols[ClassAddress].FirstOf(value); }

// n counts from 0 at the lowest bit, so n = 3 ors in 8. The cast back to eight bits drops a bit
// above 7.
void SetBit(uint8_t& flags, int n) { flags = static_cast<uint8_t>(flags | (1u << n)); }

bool TestBit(uint8_t flags, int n) { return ((flags >> n) & 1u) != 0; }

namespace {
// The search, kept out of line: inlined, it made every call of the common case below dearer.
[[gnu::noinline]] SymbolNode* SearchPassSymbol(Context& ctx, uint32_t value, uint8_t width, uint8_t kind, int symbolClass) {
  return DefineSymbol(ctx, value, width, kind, 0, symbolClass);
}
}  // namespace

// Besides the replay, most symbols of pass 2 are zero page addresses and immediates that
// earlier lines named: found directly.
SymbolNode* DefinePassSymbol(Context& ctx, uint32_t value, uint8_t width, uint8_t kind, int symbolClass) {
  if (ctx.PassTwo) {
    if (SymbolNode* node = ctx.Symbols.KnownLow(symbolClass, value, width, kind, ctx.LineAddress)) {
      MarkUsedInPassTwo(*node);
      ctx.CurSymbol = node;
      return node;
    }
  }
  // No marking is needed here: DefineSymbol sets CurSymbol and, in pass 2, gives the same marks.
  return SearchPassSymbol(ctx, value, width, kind, symbolClass);
}

void DefineScannedSymbol(Context& ctx, uint32_t value, uint8_t width, uint8_t kind, int symbolClass) {
  // The class picks one of the five lists, so it is checked before the lookup.
  if (symbolClass < 0 || symbolClass >= SymbolClassCount) Fatal(ctx, FatalCode::UnknownSymbolTable);
  FoundSymbol found;
  try {
    found = ctx.Symbols.FindOrInsertScanned(symbolClass, value, width, kind, ctx.LineAddress);
  } catch (const std::bad_alloc&) {
    Fatal(ctx, FatalCode::OutOfMemory);
  }
  ctx.CurSymbol = found.Node;
  if (found.Created) ++ctx.SymbolCount;
}

SymbolNode* DefineSymbol(Context& ctx, uint32_t value, uint8_t width, uint8_t kind, uint8_t marks, int symbolClass) {
  if (ctx.OnePassMode) {
    // The one scratch node is overwritten by each definition, so the returned pointer describes
    // this symbol only until the next one. SymbolCount stays as it was.
    SymbolNode* node = ctx.ScratchSymbol;
    *node = SymbolNode{value, width, ctx.LineAddress, kind, marks};
    ctx.CurSymbol = node;
    return node;
  }
  if (symbolClass < 0 || symbolClass >= SymbolClassCount) Fatal(ctx, FatalCode::UnknownSymbolTable);
  FoundSymbol found;
  try {
    found = ctx.Symbols.FindOrInsert(symbolClass, value, width, kind, marks, ctx.LineAddress);
  } catch (const std::bad_alloc&) {
    Fatal(ctx, FatalCode::OutOfMemory);
  }
  ctx.CurSymbol = found.Node;
  if (found.Created) {
    ++ctx.SymbolCount;
    if (ctx.PassTwo) WarnNewSymbol(ctx, value);
  }
  // Done for found and new nodes alike. The jump mark depends on the node's own Kind, not on the
  // kind argument.
  if (ctx.PassTwo) MarkUsedInPassTwo(*ctx.CurSymbol);
  return ctx.CurSymbol;
}

