// The symbol list after pass 2: equates, data definitions, and the labels that no label line
// defines (outside the image, or inside an instruction or a data line).
#include <cstring>
#include <optional>
#include <vector>

#include "output/console.h"
#include "output/fatal.h"
#include "output/text.h"
#include "symbols/symbols.h"

namespace {
// The lines of the list are written straight into the output buffer: their pieces are a few
// characters each, and joining them in a string first cost more than the pieces themselves.
class ListLine {
 public:
  explicit ListLine(Context& ctx) : ctx_(ctx) {}
  // A line that begins with the indentation.
  ListLine& Begin() {
    start_ = ctx_.OutFile.Reserve(MostBytes);
    end_ = start_;
    // No tabs or three: a loop costs less than the library's call for so few.
    for (char c : ctx_.Indent) *end_++ = c;
    return *this;
  }
  ListLine& operator<<(std::string_view piece) {
    std::memcpy(end_, piece.data(), piece.size());
    end_ += piece.size();
    return *this;
  }
  ListLine& Hex(uint32_t value) {
    end_ += WriteHex(end_, static_cast<uint16_t>(value), -2);
    return *this;
  }
  // The symbol's name; gives back its digits, which stand in the line.
  std::string_view Name(const SymbolNode& node, int symbolClass) {
    size_t digitsAt = 0;
    const size_t length = WriteSymbolName(ctx_, node, symbolClass, end_, digitsAt);
    const std::string_view digits(end_ + digitsAt, length - digitsAt);
    end_ += length;
    return digits;
  }
  void Write() {
    *end_++ = '\r';
    *end_++ = '\n';
    ctx_.OutFile.Commit(static_cast<size_t>(end_ - start_));
  }

 private:
  // The longest line: three tabs of indentation, a name and ":\t.BLK.16\t1" or "\t=\t16'" and
  // its digits, CR LF; the digits and names may write a few characters past their end.
  static constexpr size_t MostBytes = 64;
  Context& ctx_;
  char* start_ = nullptr;
  char* end_ = nullptr;
};

void WriteLocation(ListLine& line, uint32_t value) { (line.Begin() << "\t.LOC\t16'").Hex(value).Write(); }

// A jump target that no label line defined: outside the image, or within an instruction or a
// data line.
bool IsOutsideLabel(const Context& ctx, const SymbolNode& node) {
  if (!TestBit(node.Marks, 1) || !TestBit(node.Kind, 1)) return false;
  const bool inside = node.Value < ctx.EndAddress && node.Value >= ctx.StartAddress;
  return !inside || !ctx.LabelWritten.test(node.Value);
}

// The data definitions; gives back the outside labels, noted on the same walk of the list.
std::vector<SymbolNode*> WriteDataDefinitions(Context& ctx, ListLine& line) {
  std::vector<SymbolNode*> outsideLabels;
  std::optional<uint32_t> location;
  for (SymbolNode& n : ctx.Symbols[ClassAddress]) {
    SymbolNode* node = &n;
    if (IsOutsideLabel(ctx, n)) outsideLabels.push_back(node);
    if (!TestBit(node->Marks, 3) || !TestBit(node->Kind, 2)) continue;
    ctx.CurSymbol = node;
    if (!location || *location != node->Value) {
      location = uint32_t{node->Value};
      WriteLocation(line, node->Value);
    }
    const char* directive = ".BLK.?";
    if (node->Width == 8) {
      directive = ".BLK.8";
      *location += 1;
    } else if (node->Width == 16) {
      directive = ".BLK.16";
      *location += 2;
    }
    line.Begin().Name(*node, ClassAddress);
    (line << ":\t" << directive << "\t1").Write();
  }
  return outsideLabels;
}

// One label for each value: the first node of it.
void WriteOutsideLabels(Context& ctx, ListLine& line, const std::vector<SymbolNode*>& labels) {
  std::optional<uint32_t> lastWritten;
  for (SymbolNode* node : labels) {
    if (lastWritten && *lastWritten == node->Value) continue;
    lastWritten = uint32_t{node->Value};
    ctx.CurSymbol = node;
    WriteLocation(line, node->Value);
    line.Begin().Name(*node, ClassAddress);
    (line << ":").Write();
  }
}

void WriteClassList(Context& ctx, int symbolClass, ListLine& line) {
  for (SymbolNode* node = SortedSymbolList::Next(ctx.CurSymbol); node != nullptr; node = SortedSymbolList::Next(node)) {
    if (!TestBit(node->Marks, 3)) continue;
    ctx.CurSymbol = node;
    const std::string_view digits = line.Begin().Name(*node, symbolClass);
    (line << "\t=\t16'" << digits).Write();
  }
}
}  // namespace

// Compiled on its own: inlined into the sequence of passes, its loops lost their registers
// whenever that sequence changed.
[[gnu::noinline]] void WriteSymbolList(Context& ctx) {
  ListLine line(ctx);
  for (int symbolClass : {ClassBit, ClassOffset, ClassImmediate, ClassReserved}) {
    OutLine(ctx, "");
    ctx.CurSymbol = ctx.Symbols[symbolClass].Head();
    WriteClassList(ctx, symbolClass, line);
  }
  OutLine(ctx, "");
  OutLine(ctx, "");
  const std::vector<SymbolNode*> outsideLabels = WriteDataDefinitions(ctx, line);
  OutLine(ctx, "");
  WriteOutsideLabels(ctx, line, outsideLabels);
}
