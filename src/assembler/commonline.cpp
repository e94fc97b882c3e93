// The common lines, in one walk: the first character that is not a blank chooses the shape.
#include "assembler/commonline.h"

#include <bit>
#include <cstring>
#include <string_view>

#include "assembler/chars.h"
#include "assembler/layouts.h"
#include "assembler/operandshape.h"
#include "assembler/simplevalue.h"
#include "assembler/words.h"

namespace {
using chars::Is;
using words::Load64;

// The number of characters before the first at or below a blank (TAB, CR, LF, blank, NUL) among
// the eight at p, 8 when there is none; and those characters in *word.
int WordAt(const char* p, uint64_t* word) {
  const uint64_t w = Load64(p);
  // The lowest byte below 16'21 sets its high bit here (a borrow only reaches the bytes above).
  const uint64_t low = (w - 0x2121212121212121u) & ~w & 0x8080808080808080u;
  const int n = low == 0 ? 8 : std::countr_zero(low) / 8;
  *word = n == 8 ? w : w & ((uint64_t{1} << (8 * n)) - 1);
  return n;
}

// The start of the next line when p is at the line's end (LF, or CR LF); nullptr otherwise.
const char* LineEndAt(const char* p) {
  if (*p == '\n') return p + 1;
  return *p == '\r' && p[1] == '\n' ? p + 2 : nullptr;
}

// After the listing columns (a four-digit address, a TAB, the bytes, a TAB), as SplitLine finds
// them; nullptr when the line has none.
const char* AfterColumns(const char* p) {
  for (int i = 0; i < 4; ++i) {
    if (!Is(p[i], chars::HexDigit)) return nullptr;
  }
  if (p[4] != '\t') return nullptr;
  const char* q = p + 5;
  while (Is(*q, chars::HexDigit)) ++q;
  const auto digits = q - (p + 5);
  if (*q != '\t' || digits == 0 || digits % 2 != 0 || digits > 16) return nullptr;
  return q + 1;
}

// What a character of an operand begins, for the walk below.
enum class Begins : uint8_t {
  Nothing,  // the general path reads it (a blank, lower case, a quote, a '.' suffix, ...)
  LineEnd,
  Mark,     // # { } ! + , : - ^
  Term,     // a capital letter, digit or _: a size mark, a register or a value
};

inline constexpr std::array<Begins, 256> BeginsTable = [] {
  std::array<Begins, 256> table{};
  for (int c = 0; c < 256; ++c) {
    const char ch = static_cast<char>(c);
    Begins b = Begins::Nothing;
    if (chars::Is(ch, chars::LineEnd)) b = Begins::LineEnd;
    if (chars::Is(ch, chars::OperandMark)) b = Begins::Mark;
    if (chars::Is(ch, chars::NameChar) && !(c >= 'a' && c <= 'z')) b = Begins::Term;
    table[static_cast<size_t>(c)] = b;
  }
  return table;
}();

// The shape codes of a text, packed as a shape holds them.
template <size_t N>
constexpr uint64_t Packed(const char (&s)[N]) {
  uint64_t codes = 0;
  for (size_t i = 0; i + 1 < N; ++i) codes |= uint64_t{ShapeCode(s[i])} << (5 * i);
  return codes;
}

struct SizeMark {
  int Length = 0;  // 0: none
  uint64_t Codes = 0;
};

// The size mark (R8^ SP^ 16^ 8^) at p, found from the word of its first characters.
SizeMark SizeMarkAt(const char* p) {
  const uint32_t head = words::Load32(p);
  if ((head & 0xFFFF) == words::Text("8^")) return {2, Packed("8^")};
  switch (head & 0xFFFFFF) {
    case words::Text("16^"): return {3, Packed("16^")};
    case words::Text("R8^"): return {3, Packed("R8^")};
    case words::Text("SP^"): return {3, Packed("SP^")};
    default: return {};
  }
}

constexpr bool IsRegister(char c) { return c == 'A' || c == 'X' || c == 'Y' || c == 'S' || c == 'F'; }

// A + or - at p that joins the term before it to another: the operand holds a sum.
bool JoinsAt(const char* p) { return (*p == '+' || *p == '-') && Is(p[1], chars::ValueChar) && p[1] != '\''; }

// The operand from p to the line end, as ShapeOf reads it: its shape packed (PackedKey), its
// values in `values`. p is left at the line end; false for anything ShapeOf reads another way, or
// that needs the general reader: blanks, lower case, a '.' suffix, sums, a long shape. It goes a
// term at a time: a mark, a size mark, a register (a lone A X Y S F) or a value.
bool WalkOperand(const char*& p, int base, uint64_t& shape, SimpleValue* values, ValueSpan* spans, size_t& count) {
  constexpr int Full = 5 * static_cast<int>(MostPackedShape);
  uint64_t packed = 0;
  int shift = 0;
  const char* q = p;
  while (true) {
    const Begins b = BeginsTable[static_cast<unsigned char>(*q)];
    if (b == Begins::Mark) {
      if (shift == Full) return false;
      packed |= uint64_t{ShapeCode(*q)} << shift;
      shift += 5;
      ++q;
      continue;
    }
    if (b != Begins::Term) {
      if (b == Begins::LineEnd) break;
      return false;
    }
    if (const SizeMark mark = SizeMarkAt(q); mark.Length > 0) {
      if (shift + 5 * mark.Length > Full) return false;
      packed |= mark.Codes << shift;
      shift += 5 * mark.Length;
      q += mark.Length;
      continue;
    }
    if (IsRegister(*q) && !Is(q[1], chars::ValueChar)) {
      // A register joined to a term is a sum.
      if (shift == Full || JoinsAt(q + 1)) return false;
      packed |= uint64_t{ShapeCode(*q)} << shift;
      shift += 5;
      ++q;
      continue;
    }
    if (count == OperandShape::MaxValues || shift == Full) return false;
    const char* end = ReadSimpleValue(q, base, values[count]);
    // Another single letter needs the general path; a value before ^ would be a size mark in
    // lower case.
    if (end == nullptr || (end == q + 1 && Is(*q, chars::NameStart)) || *end == '^' || JoinsAt(end)) return false;
    packed |= uint64_t{ShapeCode(ValueMark)} << shift;
    shift += 5;
    spans[count] = {q, end};
    ++count;
    q = end;
  }
  p = q;
  shape = packed;
  return true;
}

// Writes the instruction of entry e with its values (e.StepCount of them), as the general path
// does.
void AssembleOtherValues(Assembly& a, const ShapeEntry& e, const SimpleValue* values) {
  const size_t count = e.StepCount;
  // Names are interned only now that the line is known to be an instruction, as the general
  // path does.
  int64_t known[OperandShape::MaxValues];
  int ids[OperandShape::MaxValues];  // a name's number, or -1 for a number
  bool allKnown = true;
  for (size_t i = 0; i < count; ++i) {
    const SimpleValue& v = values[i];
    ids[i] = v.Name == nullptr ? -1 : a.Names.Intern(std::string_view(v.Name, v.NameSize));
    known[i] = ids[i] < 0 ? v.Number : a.Names.Value(ids[i]);
    allKnown = allKnown && (ids[i] < 0 || a.Names.Defined(ids[i]));
  }
  if (allKnown && EncodeKnown(a, e, known)) return;
  if (!allKnown && count == 1 && EncodeWaiting(a, e, ids[0])) return;
  Expr exprs[OperandShape::MaxValues];
  for (size_t i = 0; i < count; ++i) {
    exprs[i].Terms = 1;
    if (ids[i] < 0) {
      exprs[i].Number = known[i];
    } else {
      exprs[i].NameCount = 1;
      exprs[i].Names[0] = ids[i];
    }
  }
  EncodeInstruction(a, e, exprs);
}

// The instruction of entry e whose one value is the name v, as nearly every line of a source with
// names holds: written, or left waiting for the name; false, with nothing written, when it takes
// another path (the name is interned all the same).
inline bool AssembleOneName(Assembly& a, const ShapeEntry& e, const SimpleValue& v) {
  const int id = a.Names.Intern(std::string_view(v.Name, v.NameSize));
  return a.Names.Defined(id) ? EncodeOneOperand(a, e, a.Names.Value(id)) : EncodeWaiting(a, e, id);
}

// The same, one number or name in a byte, a word or a displacement after the opcode, as most lines
// hold, without a call.
inline void AssembleValues(Assembly& a, const ShapeEntry& e, const SimpleValue* values) {
  if (e.StepCount == 1) {
    if (values[0].Name == nullptr ? EncodeOneOperand(a, e, values[0].Number) : AssembleOneName(a, e, values[0])) return;
  }
  AssembleOtherValues(a, e, values);
}

// An instruction line: p at the operation, whose first eight characters (or fewer, to the first
// blank) `word` holds, and q after them. A line whose operation follows a TAB (`learn`) leaves
// the layout of its text from that TAB on for the lines like it.
const char* InstructionLine(Assembly& a, const char* p, uint64_t word, const char* q, bool learn) {
  PackedKey key;
  key.Op[0] = word;
  if (q == p + 8) {
    q += WordAt(q, &key.Op[1]);
    if (q == p + 16) return nullptr;
  }
  SimpleValue values[OperandShape::MaxValues];
  ValueSpan spans[OperandShape::MaxValues];
  size_t count = 0;
  if (*q == '\t' && !WalkOperand(++q, a.Base, key.Shape, values, spans, count)) return nullptr;
  const char* next = LineEndAt(q);
  if (next == nullptr) return nullptr;
  if (a.Map == nullptr) a.Map = MapOfProcSet(a.ProcSet);
  const ShapeEntry* e = a.Map->Find(key);
  // A shape of more values than its instruction reads is left to the general path too.
  if (e == nullptr || e->StepCount != count) return nullptr;
  ++a.Line;
  if (learn) a.Layouts.Learn(a.Map, p - 1, next, *e, spans);
  if (e->MulDiv != 0) {
    const char* comma = p;
    while (Is(*comma, chars::NameChar)) ++comma;
    if (!CheckMulDiv(a, *e, std::string_view(p, static_cast<size_t>(comma - p)))) return next;
  }
  AssembleValues(a, *e, values);
  return next;
}

// Known bytes, eight at a time.
void EmitRun(Assembly& a, const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; i += 8) a.EmitBytes(bytes + i, static_cast<uint32_t>(count - i < 8 ? count - i : 8));
}

// Bytes of a .8 or .ASCII line: numbers that fit in one step, anything else item by item as the
// general path writes them.
template <size_t N>
void EmitItems(Assembly& a, const SimpleValue (&items)[N], size_t count) {
  uint8_t bytes[N];
  for (size_t i = 0; i < count; ++i) {
    if (items[i].Name != nullptr || items[i].Number > 0xFF) {
      for (size_t j = 0; j < count; ++j) EmitValue(a, ExprOf(items[j], a.Names));
      return;
    }
    bytes[i] = static_cast<uint8_t>(items[i].Number);
  }
  EmitRun(a, bytes, count);
}

// The one byte 16'HH of nearly every .8 line the disassembler writes, after the directive: the
// next line, or nullptr when the line holds another value.
const char* OneByte(Assembly& a, const char* p) {
  if ((words::Load32(p) & 0xFFFFFF) != words::Text("16'")) return nullptr;
  const int high = chars::DigitValue(p[3]), low = chars::DigitValue(p[4]);
  const char* next = LineEndAt(p + 5);
  if (high >= 16 || low >= 16 || next == nullptr) return nullptr;
  ++a.Line;
  a.Emit(static_cast<uint8_t>(high * 16 + low));
  return next;
}

// A .8 line as the disassembler writes its data, after the directive: up to 16 items, each 16'
// and one or two digits or a character between double quotes. The next line, or nullptr
// (nothing done) for any other list.
const char* PlainBytes8(Assembly& a, const char* p) {
  uint8_t bytes[16];
  for (size_t count = 0; count < std::size(bytes);) {
    if (*p == '"') {
      if (static_cast<unsigned char>(p[1]) < 0x20 || p[1] == '"' || p[2] != '"') return nullptr;
      bytes[count++] = static_cast<uint8_t>(p[1]);
      p += 3;
    } else {
      const int high = chars::DigitValue(p[3]), low = chars::DigitValue(p[4]);
      if ((words::Load32(p) & 0xFFFFFF) != words::Text("16'") || high >= 16) return nullptr;
      bytes[count++] = static_cast<uint8_t>(low < 16 ? high * 16 + low : high);
      p += low < 16 ? 5 : 4;
      // More digits, or letters after them, are for the general reader.
      if (Is(*p, chars::ValueChar)) return nullptr;
    }
    if (*p == ',') {
      ++p;
      continue;
    }
    const char* next = LineEndAt(p);
    if (next == nullptr) return nullptr;
    ++a.Line;
    EmitRun(a, bytes, count);
    return next;
  }
  return nullptr;
}

// A .8 line of single values and quoted characters after the directive: p at the first.
const char* Bytes8(Assembly& a, const char* p) {
  if (const char* next = PlainBytes8(a, p)) return next;
  SimpleValue items[16];
  size_t count = 0;
  while (true) {
    if (count == std::size(items)) return nullptr;
    SimpleValue& item = items[count++];
    if (*p == '"') {
      // A character between double quotes.
      if (static_cast<unsigned char>(p[1]) < 0x20 || p[1] == '"' || p[2] != '"') return nullptr;
      item.Name = nullptr;
      item.Number = static_cast<unsigned char>(p[1]);
      p += 3;
    } else {
      p = ReadSimpleValue(p, a.Base, item);
      if (p == nullptr) return nullptr;
    }
    if (*p != ',') break;
    ++p;
  }
  const char* next = LineEndAt(p);
  if (next == nullptr) return nullptr;
  ++a.Line;
  EmitItems(a, items, count);
  return next;
}

// A .ASCII line after the directive: p at the opening double quote. A character is a number
// item, <value> a value item.
const char* Ascii(Assembly& a, const char* p) {
  SimpleValue items[64];
  size_t count = 0;
  for (++p; *p != '"'; ++count) {
    if (count == std::size(items) || static_cast<unsigned char>(*p) < 0x20) return nullptr;
    if (*p != '<') {
      items[count].Name = nullptr;
      items[count].Number = static_cast<unsigned char>(*p++);
      continue;
    }
    const char* end = ReadSimpleValue(p + 1, a.Base, items[count]);
    if (end == nullptr || *end != '>') return nullptr;
    p = end + 1;
  }
  const char* next = LineEndAt(p + 1);
  if (next == nullptr) return nullptr;
  ++a.Line;
  EmitItems(a, items, count);
  return next;
}

// A .LOC line after the directive: p at the location, a number.
const char* Loc(Assembly& a, const char* p) {
  SimpleValue v;
  const char* end = ReadSimpleValue(p, a.Base, v);
  const char* next = end == nullptr ? nullptr : LineEndAt(end);
  if (next == nullptr || v.Name != nullptr || v.Number > 0xFFFF) return nullptr;
  ++a.Line;
  a.Location = static_cast<uint32_t>(v.Number);
  return next;
}

// An equate of the symbol list, NAME TAB = TAB number: p at the name, `end` after it.
const char* Equate(Assembly& a, const char* p, const char* end) {
  for (const char* q = p + 1; q < end; ++q) {
    if (!Is(*q, chars::NameChar)) return nullptr;
  }
  SimpleValue v;
  const char* valueEnd = ReadSimpleValue(end + 3, a.Base, v);
  const char* next = valueEnd == nullptr ? nullptr : LineEndAt(valueEnd);
  if (next == nullptr || v.Name != nullptr) return nullptr;
  ++a.Line;
  DefineName(a, std::string_view(p, static_cast<size_t>(end - p)), v.Number);
  return next;
}

// A label line, alone or with a reservation (.BLK.8 or .BLK.16 and a count) as the symbol list
// writes it: p at the name, `end` at its colon.
const char* LabelLine(Assembly& a, const char* p, const char* end) {
  for (const char* q = p + 1; q < end; ++q) {
    if (!Is(*q, chars::NameChar)) return nullptr;
  }
  const char* next = LineEndAt(end + 1);
  uint32_t reserved = 0;
  if (next == nullptr) {
    const uint64_t directive = Load64(end + 1);
    const int width = directive == Load64("\t.BLK.8\t") ? 1 : directive == Load64("\t.BLK.16") && end[9] == '\t' ? 2 : 0;
    SimpleValue count;
    const char* countEnd = width == 0 ? nullptr : ReadSimpleValue(end + 8 + width, a.Base, count);
    next = countEnd == nullptr ? nullptr : LineEndAt(countEnd);
    if (next == nullptr || count.Name != nullptr || count.Number > MemorySize) return nullptr;
    reserved = static_cast<uint32_t>(count.Number) * static_cast<uint32_t>(width);
  }
  ++a.Line;
  DefineName(a, std::string_view(p, static_cast<size_t>(end - p)), a.Location);
  a.Location += reserved;
  return next;
}
// The instruction at p (a TAB before the operation) when its text to the line end fits a learnt
// layout: the start of the next line, or nullptr (nothing done).
const char* FromLayout(Assembly& a, const char* p) {
  SimpleValue values[OperandShape::MaxValues];
  const char* next = nullptr;
  const ShapeEntry* e = a.Layouts.Match(a.Map, p, values, &next);
  if (e == nullptr) return nullptr;
  ++a.Line;
  AssembleValues(a, *e, values);
  return next;
}

// The line at p, which ends with a line feed, when it has a common shape: the start of the next
// line, or nullptr (nothing done) when the general path must take it.
const char* AssembleCommonLine(Assembly& a, const char* p) {
  const char* const line = p;
  if (p[0] == '\t' && p[1] == '.' && p[2] == '8' && p[3] == '\t') {
    // A .8 line, the commonest line after the instructions, without the search for its start.
    const char* next = OneByte(a, p + 4);
    return next != nullptr ? next : Bytes8(a, p + 4);
  }
  // The TAB before an instruction's operation: a source line's first character, or a listing's
  // last TAB after the columns.
  const char* tab = p;
  const char* columns = nullptr;
  if (p[0] != '\t' && Is(*p, chars::HexDigit) && (columns = AfterColumns(p)) != nullptr) {
    tab = columns;
    while (tab[0] == '\t' && tab[1] == '\t') ++tab;
  }
  if (tab[0] == '\t' && tab[1] != '.') {
    if (const char* next = FromLayout(a, tab)) return next;
  }
  if (columns != nullptr) p = columns;
  while (Is(*p, chars::Blank)) ++p;
  if (Is(*p, chars::LineEnd)) {
    // Columns and nothing after them read as an instruction in the general path.
    const char* next = columns == nullptr ? LineEndAt(p) : nullptr;
    if (next != nullptr) ++a.Line;
    return next;
  }
  if (*p == '.') {
    if (p[1] == '8' && p[2] == '\t') {
      const char* next = OneByte(a, p + 3);
      return next != nullptr ? next : Bytes8(a, p + 3);
    }
    if (Load64(p) == Load64(".ASCII\t\"")) return Ascii(a, p + 7);
    if ((Load64(p) & 0xFFFFFFFFFFu) == (Load64(".LOC\t\0\0\0"))) return Loc(a, p + 5);
    return nullptr;
  }
  if (!Is(*p, chars::NameStart)) return nullptr;
  // The first word: a label when a colon ends it, otherwise the operation.
  uint64_t word = 0;
  const char* end = p + WordAt(p, &word);
  if (end == p + 8) {
    // A long word: a label, or an operation such as TESTJUMP,BC.
    const char* name = p + 1;
    while (Is(*name, chars::NameChar)) ++name;
    if (*name == ':') return LabelLine(a, p, name);
  } else if (end[-1] == ':') {
    return LabelLine(a, p, end - 1);
  } else if (end[0] == '\t' && end[1] == '=' && end[2] == '\t') {
    return Equate(a, p, end);
  }
  return InstructionLine(a, p, word, end, p > line && p[-1] == '\t');
}
}  // namespace

const char* AssembleCommonLines(Assembly& a, const char* p, const char* end) {
  while (p < end) {
    const char* next = AssembleCommonLine(a, p);
    if (next == nullptr) break;
    p = next;
  }
  return p;
}
