// The symbol list after pass 2: equates, data definitions, and the labels that no label line
// defines (outside the image, or inside an instruction or a data line).
#include <cstring>
#include <string_view>
#include <vector>

#include "output/console.h"
#include "output/fatal.h"
#include "output/text.h"
#include "symbols/symbols.h"

namespace {
// The lines of the list are written straight into the output buffer, each piece as a move of
// a fixed size (the buffer has room past the line's end): the list has a line for most
// symbols, and calls to copy pieces of a few characters cost more than the pieces.
class ListLine {
 public:
  explicit ListLine(Context& ctx) : ctx_(ctx), indentSize_(ctx.Indent.size()) {
    if (indentSize_ <= sizeof indent_) ctx.Indent.copy(indent_, indentSize_);
  }
  // A line that begins with the indentation.
  ListLine& Begin() {
    start_ = ctx_.OutFile.Reserve(MostBytes);
    end_ = start_;
    if (indentSize_ <= sizeof indent_) {
      std::memcpy(end_, indent_, sizeof indent_);
      end_ += indentSize_;
    } else {
      for (char c : ctx_.Indent) *end_++ = c;
    }
    return *this;
  }
  // A piece of at most Size - 1 characters, from a literal (whose room is read whole).
  template <size_t Size>
  ListLine& Put(const char (&text)[Size], size_t length = Size - 1) {
    std::memcpy(end_, text, Size - 1);
    end_ += length;
    return *this;
  }
  ListLine& Hex(uint32_t value, int widthCode) {
    end_ += WriteHex(end_, static_cast<uint16_t>(value), widthCode);
    return *this;
  }
  // A symbol's name: two letters and its digits, as WriteSymbolName writes them in two passes
  // (all 16 bits for data addresses and 16-bit symbols, else as few digits as the value
  // needs). Gives back where the digits begin and how many there are.
  char* Name(const char (&prefix)[3], uint32_t value, bool word, size_t& digits) {
    Put(prefix);
    char* const at = end_;
    digits = WriteHex(end_, static_cast<uint16_t>(value), word ? -2 : -1);
    end_ += digits;
    return at;
  }
  // An address symbol's name.
  ListLine& Name(const SymbolNode& node) {
    end_ += ::WriteAddressName(node, end_);
    return *this;
  }
  // Four characters copied from earlier in the line, `length` of them kept.
  ListLine& Copy(const char* from, size_t length) {
    std::memcpy(end_, from, 4);
    end_ += length;
    return *this;
  }
  void Write() {
    std::memcpy(end_, "\r\n", 2);
    end_ += 2;
    ctx_.OutFile.Commit(static_cast<size_t>(end_ - start_));
  }

 private:
  // The longest line: three tabs of indentation, a name and ":\t.BLK.16\t1" or "\t=\t16'" and
  // its digits, CR LF, and the fixed moves past the end of the last piece.
  static constexpr size_t MostBytes = 64;
  Context& ctx_;
  char indent_[4] = {};
  const size_t indentSize_;
  char* start_ = nullptr;
  char* end_ = nullptr;
};

void WriteLocation(ListLine& line, uint32_t value) { line.Begin().Put("\t.LOC\t16'").Hex(value, -2).Write(); }

// A jump target that no label line defined: outside the image, or within an instruction or a
// data line.
bool IsOutsideLabel(const Context& ctx, uint32_t value) {
  const bool inside = value < ctx.EndAddress && value >= ctx.StartAddress;
  return !inside || !ctx.LabelWritten.test(value);
}

// The data definitions; gives back the outside labels, noted on the same walk of the list:
// the first node of each value, as only the first is written.
std::vector<const SymbolNode*> WriteDataDefinitions(Context& ctx, ListLine& line) {
  std::vector<const SymbolNode*> outsideLabels;
  bool located = false;
  uint32_t location = 0;
  // The value whose label was last looked at: the nodes of a run all answer as its first.
  uint32_t labelValue = ~uint32_t{0};
  for (const SymbolNode& node : ctx.Symbols[ClassAddress]) {
    // Most nodes of a big image were not named in pass 2: one test passes them.
    const unsigned marks = node.Marks;
    if ((marks & (MarkJumpUsed | MarkUsed)) == 0) continue;
    const unsigned kind = node.Kind;
    const uint32_t value = node.Value;
    if ((marks & kind & KindJump) != 0 && value != labelValue) {
      labelValue = value;
      if (IsOutsideLabel(ctx, value)) outsideLabels.push_back(&node);
    }
    if ((marks & MarkUsed) == 0 || (kind & KindData) == 0) continue;
    if (!located || location != value) {
      located = true;
      location = value;
      WriteLocation(line, value);
    }
    line.Begin().Name(node);
    if (node.Width == 8) {
      line.Put(":\t.BLK.8\t1");
      location += 1;
    } else if (node.Width == 16) {
      line.Put(":\t.BLK.16\t1");
      location += 2;
    } else {
      line.Put(":\t.BLK.?\t1");
    }
    line.Write();
  }
  return outsideLabels;
}

void WriteOutsideLabels(ListLine& line, const std::vector<const SymbolNode*>& labels) {
  for (const SymbolNode* node : labels) {
    WriteLocation(line, node->Value);
    line.Begin().Name(*node);
    line.Put(":").Write();
  }
}

void WriteClassList(Context& ctx, int symbolClass, ListLine& line) {
  const char (&prefix)[3] = ClassPrefixes[symbolClass];
  for (const SymbolNode& node : ctx.Symbols[symbolClass]) {
    if ((node.Marks & MarkUsed) == 0) continue;
    size_t digits = 0;
    const char* const at = line.Begin().Name(prefix, node.Value, node.Width / 8 == 2, digits);
    line.Put("\t=\t16'").Copy(at, digits).Write();
  }
}
}  // namespace

// Compiled on its own: inlined into the sequence of passes, its loops lost their registers
// whenever that sequence changed.
[[gnu::noinline]] void WriteSymbolList(Context& ctx) {
  ListLine line(ctx);
  for (int symbolClass : {ClassBit, ClassOffset, ClassImmediate, ClassReserved}) {
    OutLine(ctx, "");
    WriteClassList(ctx, symbolClass, line);
  }
  OutLine(ctx, "");
  OutLine(ctx, "");
  const std::vector<const SymbolNode*> outsideLabels = WriteDataDefinitions(ctx, line);
  OutLine(ctx, "");
  WriteOutsideLabels(line, outsideLabels);
}
