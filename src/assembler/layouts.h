// The layouts of the instruction lines a source repeats. The disassembler writes every
// instruction of one shape alike: a TAB, the operation, a TAB, the operand and the line end, only
// the digits of its numbers or its names differing. Once the walk of commonline has assembled such
// a line, its layout is kept (the text around the values, and where the values stand), and a later
// line with the same text around values of the same lengths is assembled from the layout: a few
// word compares and the values' conversion instead of the walk. A layout is learnt only from a
// line whose values are all 16'DIGITS numbers or names, and a line fits it only when each of its
// values is of the same kind, character by character: the walk would read it the same way.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "assembler/opcodemap.h"
#include "assembler/simplevalue.h"

// Where a value of an operand stands in its line.
struct ValueSpan {
  const char* Begin;
  const char* End;
};

class LineLayouts {
 public:
  // The longest line kept, its line end included.
  static constexpr size_t MostBytes = 24;

  // The entry of the line at p (at a TAB before its operation) when the line fits a layout learnt
  // with `map`: its values (as many as the entry reads) in `values`, the start of the next line
  // in *next. nullptr when none fits.
  const ShapeEntry* Match(const OpcodeMap* map, const char* p, SimpleValue* values, const char** next) const;
  // Keeps the layout of the line [line, next), which the walk read as entry e of `map` with the
  // values at `spans`; does nothing for a line that no layout can stand for.
  void Learn(const OpcodeMap* map, const char* line, const char* next, const ShapeEntry& e, const ValueSpan* spans);

 private:
  static constexpr size_t Words = MostBytes / 8, Buckets = 256, Ways = 4, MostLayouts = 1024;
  struct Layout {
    std::array<uint64_t, Words> Text;   // the line's fixed bytes, 0 elsewhere
    std::array<uint64_t, Words> Fixed;  // 16'FF for each fixed byte
    const ShapeEntry* Entry;
    uint8_t Size;   // of the line
    uint8_t Count;  // of values
    struct Value {
      uint8_t At;      // where its digits or name start
      uint8_t Length;  // how many there are
      bool Name;       // otherwise the digits after 16'
    };
    std::array<Value, 3> Values;
  };
  static size_t BucketOf(uint64_t first, size_t size);
  static bool ReadValues(const Layout& l, const char* p, SimpleValue* values);

  const OpcodeMap* map_ = nullptr;  // the layouts' entries are this map's
  std::vector<Layout> layouts_;
  std::array<std::array<uint16_t, Ways>, Buckets> buckets_{};  // a layout's number + 1, or 0
};
