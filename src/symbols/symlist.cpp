// The symbol list after pass 2: equates, data definitions, and the labels that no label line
// defines (outside the image, or inside an instruction or a data line).
#include <cstring>
#include <optional>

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
    return *this << ctx_.Indent;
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
