// The symbol list after pass 2: equates, data definitions, and the labels that no label line
// defines (outside the image, or inside an instruction or a data line).
#include <optional>

#include "output/console.h"
#include "output/fatal.h"
#include "output/text.h"
#include "symbols/symbols.h"

namespace {
void WriteLocation(Context& ctx, uint32_t value) {
  OutLine(ctx, ctx.Indent + "\t.LOC\t16'" + std::string(HexNumber(static_cast<uint16_t>(value), -2)));
}

void WriteDataDefinitions(Context& ctx) {
  std::optional<uint32_t> location;
  for (SymbolNode& n : ctx.Symbols[ClassAddress]) {
    SymbolNode* node = &n;
    if (!TestBit(node->Marks, 3) || !TestBit(node->Kind, 2)) continue;
    ctx.CurSymbol = node;
    if (!location || *location != node->Value) {
      location = uint32_t{node->Value};
      WriteLocation(ctx, node->Value);
    }
    const SymbolNameText name = SymbolName(ctx, *node, ClassAddress);
    const char* directive = ".BLK.?";
    if (node->Width == 8) {
      directive = ".BLK.8";
      *location += 1;
    } else if (node->Width == 16) {
      directive = ".BLK.16";
      *location += 2;
    }
    OutLine(ctx, ctx.Indent + name.Text + ":\t" + directive + "\t1");
  }
}

void WriteOutsideLabels(Context& ctx) {
  std::optional<uint32_t> lastWritten;
  for (SymbolNode& n : ctx.Symbols[ClassAddress]) {
    SymbolNode* node = &n;
    if (!TestBit(node->Marks, 1) || !TestBit(node->Kind, 1)) continue;
    // Inside the image only when no label line defined it: a target within an instruction or data line.
    const bool inside = node->Value < ctx.EndAddress && node->Value >= ctx.StartAddress;
    if (inside && ctx.LabelWritten.test(node->Value)) continue;
    if (lastWritten && *lastWritten == node->Value) continue;
    lastWritten = uint32_t{node->Value};
    ctx.CurSymbol = node;
    WriteLocation(ctx, node->Value);
    OutLine(ctx, ctx.Indent + SymbolName(ctx, *node, ClassAddress).Text + ":");
  }
}
}  // namespace

void WriteClassList(Context& ctx, int symbolClass) {
  for (SymbolNode* node = SortedSymbolList::Next(ctx.CurSymbol); node != nullptr; node = SortedSymbolList::Next(node)) {
    if (!TestBit(node->Marks, 3)) continue;
    ctx.CurSymbol = node;
    const SymbolNameText name = SymbolName(ctx, *node, symbolClass);
    OutLine(ctx, ctx.Indent + name.Text + "\t=\t16'" + std::string(name.Digits()));
  }
}

void WriteSymbolList(Context& ctx) {
  for (int symbolClass : {ClassBit, ClassOffset, ClassImmediate, ClassReserved}) {
    OutLine(ctx, "");
    ctx.CurSymbol = ctx.Symbols[symbolClass].Head();
    WriteClassList(ctx, symbolClass);
  }
  OutLine(ctx, "");
  OutLine(ctx, "");
  WriteDataDefinitions(ctx);
  OutLine(ctx, "");
  WriteOutsideLabels(ctx);
}
