// Symbols: the five sorted lists, symbol names, label lines and the symbol list.
#pragma once

#include <cstdint>

#include "context/context.h"

// Symbol table.
// Empty symbol lists of the kind ctx.UseIndexes asks for; in one-pass mode also the scratch node.
void CreateSymbolLists(Context& ctx);
void SetBit(uint8_t& flags, int n);
bool TestBit(uint8_t flags, int n);
// Finds or creates the symbol and returns it (also left in CurSymbol); names nothing.
SymbolNode* EnterSymbol(Context& ctx, uint32_t value, uint8_t width, uint8_t kind, uint8_t marks, int symbolClass);
// EnterSymbol, then its name (or in one-pass mode its number) in SymbolText.
void DefineSymbol(Context& ctx, uint32_t value, uint8_t width, uint8_t kind, uint8_t marks, int symbolClass);
// The first node of the value in the address list, or nullptr; found through the indexes.
SymbolNode* FirstAddressNode(Context& ctx, uint32_t value);

// Symbol names.
void SymbolName(Context& ctx, int symbolClass);

// Label lines.
void EmitLabel(Context& ctx);

// Symbol list.
void WriteClassList(Context& ctx, int symbolClass);
void WriteSymbolList(Context& ctx);
