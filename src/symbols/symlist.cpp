// The symbol list after pass 2: equates, data definitions, and the labels that no label line
// defines (outside the image, or inside an instruction or a data line).
#include <optional>

#include "output/console.h"
#include "output/fatal.h"
#include "output/text.h"
#include "symbols/symbols.h"

namespace {
// The lines of the list are joined in one fixed buffer: a string for each piece would cost an
// allocation each, and a growing string's appends cost more than the short pieces themselves.
class ListLine {
 public:
  explicit ListLine(Context& ctx) : ctx_(ctx) {}
  // A line that begins with the indentation.
  ListLine& Begin() {
    text_ = ctx_.Indent;
    return *this;
  }
  ListLine& operator<<(std::string_view piece) {
    text_ += piece;
    return *this;
  }
  void Write() { OutLine(ctx_, text_); }

 private:
  Context& ctx_;
  // The longest line: three tabs of indentation, a name and ":\t.BLK.16\t1".
  ShortText<64> text_;
};

void WriteLocation(ListLine& line, uint32_t value) {
  (line.Begin() << "\t.LOC\t16'" << HexNumber(static_cast<uint16_t>(value), -2)).Write();
}

void WriteDataDefinitions(Context& ctx, ListLine& line) {
  std::optional<uint32_t> location;
  for (SymbolNode& n : ctx.Symbols[ClassAddress]) {
    SymbolNode* node = &n;
    if (!TestBit(node->Marks, 3) || !TestBit(node->Kind, 2)) continue;
    ctx.CurSymbol = node;
    if (!location || *location != node->Value) {
      location = uint32_t{node->Value};
      WriteLocation(line, node->Value);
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
    (line.Begin() << name.Text << ":\t" << directive << "\t1").Write();
  }
}

void WriteOutsideLabels(Context& ctx, ListLine& line) {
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
    WriteLocation(line, node->Value);
    (line.Begin() << SymbolName(ctx, *node, ClassAddress).Text << ":").Write();
  }
}

void WriteClassList(Context& ctx, int symbolClass, ListLine& line) {
  for (SymbolNode* node = SortedSymbolList::Next(ctx.CurSymbol); node != nullptr; node = SortedSymbolList::Next(node)) {
    if (!TestBit(node->Marks, 3)) continue;
    ctx.CurSymbol = node;
    const SymbolNameText name = SymbolName(ctx, *node, symbolClass);
    (line.Begin() << name.Text << "\t=\t16'" << name.Digits()).Write();
  }
}
}  // namespace

void WriteSymbolList(Context& ctx) {
  ListLine line(ctx);
  for (int symbolClass : {ClassBit, ClassOffset, ClassImmediate, ClassReserved}) {
    OutLine(ctx, "");
    ctx.CurSymbol = ctx.Symbols[symbolClass].Head();
    WriteClassList(ctx, symbolClass, line);
  }
  OutLine(ctx, "");
  OutLine(ctx, "");
  WriteDataDefinitions(ctx, line);
  OutLine(ctx, "");
  WriteOutsideLabels(ctx, line);
}
