// Symbols: the five sorted lists, symbol names, label lines and the symbol list.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "context/context.h"
#include "output/text.h"

// Symbol table.
// Empty symbol lists of the kind ctx.UseIndexes asks for; in one-pass mode also the scratch node.
void CreateSymbolLists(Context& ctx);
void SetBit(uint8_t& flags, int n);
bool TestBit(uint8_t flags, int n);
// Finds or creates the symbol and returns it (also left in CurSymbol).
SymbolNode* DefineSymbol(Context& ctx, uint32_t value, uint8_t width, uint8_t kind, uint8_t marks, int symbolClass);
// Pass 1's entry: DefineSymbol without the one-pass mode and the marks of pass 2.
void DefineScannedSymbol(Context& ctx, uint32_t value, uint8_t width, uint8_t kind, int symbolClass);
// The marks pass 2 gives a symbol it names: used, and a jump target also used as one.
inline void MarkUsedInPassTwo(SymbolNode& node) {
  node.Marks |= (node.Kind & KindJump) != 0 ? MarkUsed | MarkJumpUsed : MarkUsed;
}
// The same, for the lines of the passes. The one-pass mode keeps no lists: its node only
// carries the name. Pass 2 mostly asks for pass 1's symbols again in their order, and the next
// of them answers. Both without a call.
SymbolNode* DefinePassSymbol(Context& ctx, uint32_t value, uint8_t width, uint8_t kind, int symbolClass);
inline SymbolNode* DefineLineSymbol(Context& ctx, uint32_t value, uint8_t width, uint8_t kind, int symbolClass) {
  SymbolNode* node = nullptr;
  if (ctx.OnePassMode) {
    node = ctx.ScratchSymbol;
    *node = SymbolNode{value, width, ctx.LineAddress, kind, 0};
  } else if (ctx.PassTwo && (node = ctx.Symbols.Replayed(symbolClass, value, width, kind, 0, ctx.LineAddress))) {
    MarkUsedInPassTwo(*node);
  } else {
    return DefinePassSymbol(ctx, value, width, kind, symbolClass);
  }
  ctx.CurSymbol = node;
  return node;
}
// The first node of the value in the address list, or nullptr; found through the indexes.
SymbolNode* FirstAddressNode(Context& ctx, uint32_t value);

// Symbol names: the name of a node of the list symbolClass (in one-pass mode "16'" and the
// number), with the place where its digits begin.
struct SymbolNameText {
  NameText Text;
  size_t DigitsAt = 0;
  std::string_view Digits() const { return std::string_view(Text).substr(DigitsAt); }
};
SymbolNameText SymbolName(Context& ctx, const SymbolNode& node, int symbolClass);
// The longest name: "16'" or a prefix, and four digits.
constexpr size_t MostNameChars = 7;
// The same name written at out (room for MostNameChars); its length, and in digitsAt where its
// digits begin.
size_t WriteSymbolName(Context& ctx, const SymbolNode& node, int symbolClass, char* out, size_t& digitsAt);
// The two letters before the digits of a name, by symbol class (V_ for data addresses).
inline constexpr char ClassPrefixes[SymbolClassCount][3] = {"A_", "B_", "O_", "I_", "P_"};
// The name of an address symbol outside the one-pass mode, as WriteSymbolName writes it, for
// the label lines and the symbol list: a line for most symbols, where the general case's
// choices cost more than the name.
inline size_t WriteAddressName(const SymbolNode& node, char* out) {
  const bool data = (node.Kind & KindData) != 0;
  std::memcpy(out, data ? "V_" : "A_", 2);
  return 2 + WriteHex(out + 2, static_cast<uint16_t>(node.Value), data || node.Width / 8 == 2 ? -2 : -1);
}
// The same name appended to a line field, written in place.
void AppendSymbolName(Context& ctx, const SymbolNode& node, int symbolClass, LineField& field);

// Label lines: a jump target that begins an instruction line gets "NAME:" before it.
void EmitLabelLine(Context& ctx);
inline void EmitLabel(Context& ctx) {
  // The cursor only moves up through the address list: a node above the line's address says
  // that no symbol has it, as it does for most lines, without a call.
  if (ctx.OnePassMode || ctx.LabelCursor->Value > ctx.Pc) return;
  EmitLabelLine(ctx);
}

// Symbol list.
void WriteSymbolList(Context& ctx);
