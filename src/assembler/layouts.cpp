// Learnt line layouts.
#include "assembler/layouts.h"

#include <bit>

#include "assembler/chars.h"
#include "assembler/words.h"

namespace {
using chars::Is;
using words::Load64;

constexpr uint64_t Ones = 0x0101010101010101u, Highs = 0x8080808080808080u;

// The high bit of the first line feed among the eight characters of w (those above it may be
// set too).
uint64_t LineFeeds(uint64_t w) {
  const uint64_t x = w ^ (Ones * '\n');
  return (x - Ones) & ~x & Highs;
}

// The length of the line at p, its line feed included; 0 when it is longer than a layout holds.
size_t LineSize(const uint64_t (&w)[LineLayouts::MostBytes / 8]) {
  for (size_t i = 0; i < std::size(w); ++i) {
    if (const uint64_t feeds = LineFeeds(w[i])) return 8 * i + static_cast<size_t>(std::countr_zero(feeds)) / 8 + 1;
  }
  return 0;
}

// The bytes [from, to) of a word set.
uint64_t ByteMask(size_t from, size_t to) {
  const uint64_t below = to >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * to)) - 1;
  return from >= 8 ? 0 : below & ~((uint64_t{1} << (8 * from)) - 1);
}
}  // namespace

size_t LineLayouts::BucketOf(uint64_t first, size_t size) {
  // The line's first eight characters (a TAB, the operation and mostly marks, registers or size
  // marks; a value seldom begins before the ninth) and its length.
  const uint64_t key = (first & ByteMask(0, size)) ^ size;
  return static_cast<size_t>((key * 0x9E3779B97F4A7C15u) >> 56);
}

bool LineLayouts::ReadValues(const Layout& l, const char* p, SimpleValue* values) {
  for (size_t i = 0; i < l.Count; ++i) {
    const Layout::Value& value = l.Values[i];
    const char* v = p + value.At;
    SimpleValue& out = values[i];
    if (value.Name) {
      // A name, as the walk reads one: a capital or _ first, then name characters.
      if (!Is(v[0], chars::NameStart) || (v[0] >= 'a' && v[0] <= 'z')) return false;
      for (size_t c = 1; c < value.Length; ++c) {
        if (!Is(v[c], chars::NameChar)) return false;
      }
      out.Name = v;
      out.NameSize = value.Length;
      continue;
    }
    int64_t number = 0;
    for (const char* end = v + value.Length; v < end; ++v) {
      const int digit = chars::DigitValue(*v);
      if (digit >= 16) return false;
      number = number * 16 + digit;
    }
    out.Name = nullptr;
    out.Number = number;
  }
  return true;
}

const ShapeEntry* LineLayouts::Match(const OpcodeMap* map, const char* p, SimpleValue* values, const char** next) const {
  if (map != map_) return nullptr;
  const uint64_t w[Words] = {Load64(p), Load64(p + 8), Load64(p + 16)};
  const size_t size = LineSize(w);
  if (size == 0) return nullptr;
  for (const uint16_t number : buckets_[BucketOf(w[0], size)]) {
    if (number == 0) break;
    const Layout& l = layouts_[number - 1u];
    const uint64_t differ = ((w[0] ^ l.Text[0]) & l.Fixed[0]) | ((w[1] ^ l.Text[1]) & l.Fixed[1]) |
                            ((w[2] ^ l.Text[2]) & l.Fixed[2]);
    if (l.Size != size || differ != 0 || !ReadValues(l, p, values)) continue;
    *next = p + size;
    return l.Entry;
  }
  return nullptr;
}

void LineLayouts::Learn(const OpcodeMap* map, const char* line, const char* next, const ShapeEntry& e,
                        const ValueSpan* spans) {
  if (map != map_) {
    layouts_.clear();
    buckets_ = {};
    map_ = map;
  }
  const size_t size = static_cast<size_t>(next - line);
  // The two MELPS740s' entries depend on the lines before.
  if (size > MostBytes || e.MulDiv != 0 || layouts_.size() == MostLayouts) return;
  Layout l{};
  l.Entry = &e;
  l.Size = static_cast<uint8_t>(size);
  l.Count = e.StepCount;
  for (size_t i = 0; i < Words; ++i) l.Fixed[i] = ByteMask(size > 8 * i ? 0 : 8, size - std::min(size, 8 * i));
  for (size_t i = 0; i < e.StepCount; ++i) {
    const char* begin = spans[i].Begin;
    const bool name = Is(*begin, chars::NameStart);
    if (!name) {
      // Only the digits of 16'DIGITS, which the walk reads without a limit of its own.
      if ((words::Load32(begin) & 0xFFFFFF) != words::Text("16'")) return;
      begin += 3;
      if (spans[i].End - begin > 6) return;
    }
    const size_t at = static_cast<size_t>(begin - line), end = static_cast<size_t>(spans[i].End - line);
    l.Values[i] = {static_cast<uint8_t>(at), static_cast<uint8_t>(end - at), name};
    for (size_t w = 0; w < Words; ++w) {
      l.Fixed[w] &= ~ByteMask(at - std::min(at, 8 * w), end - std::min(end, 8 * w));
    }
  }
  for (size_t i = 0; i < Words; ++i) l.Text[i] = Load64(line + 8 * i) & l.Fixed[i];
  if (layouts_.empty()) layouts_.reserve(MostLayouts);
  layouts_.push_back(l);
  // The newest first: a bucket holds the layouts last learnt.
  std::array<uint16_t, Ways>& ways = buckets_[BucketOf(Load64(line), size)];
  for (size_t w = Ways - 1; w > 0; --w) ways[w] = ways[w - 1];
  ways[0] = static_cast<uint16_t>(layouts_.size());
}
