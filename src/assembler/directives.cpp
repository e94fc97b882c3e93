// Directive lines: the header, locations, data, reservations, equates and the end.
#include <algorithm>

#include "assembler/assembly.h"

namespace {
// Carries out one directive line. AssembleDirective packs the directive's name into a word, picks
// a branch by it and changes the shared Assembly: its location, base, instruction set, names or
// bytes. Values that steer the assembly itself (a location, count, base or equate) pass through
// KnownValue and must be computable at once. Data values instead go out as a zero byte with a
// Fixup, which PlaceOrWait fills in now or leaves pending. The order of lines matters, since a new
// location, base or instruction set holds for the lines after it.
constexpr char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string Uppercase(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(), Upper);
  return upper;
}

// A directive's name of up to 8 characters in one word, in upper case, for a quick choice; 0
// for a longer one or one with a NUL, which is no directive.
constexpr uint64_t Word(std::string_view text) {
  if (text.size() > 8) return 0;
  uint64_t word = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // A NUL would add nothing to the word, so ".8" followed by one would pass for .8.
    if (text[i] == '\0') return 0;
    // The first character takes the lowest byte: .8 becomes 0x382E.
    word |= uint64_t{static_cast<unsigned char>(Upper(text[i]))} << (8 * i);
  }
  return word;
}

// A value that must be known where it stands (a location, a count, an equate).
std::optional<int64_t> KnownValue(Assembly& a, std::string_view text, int64_t low, int64_t high, const char* what) {
  Expr e;
  if (!a.Read(text, e)) return std::nullopt;
  int undefined = -1;
  const std::optional<int64_t> v = Evaluate(e, a.Names, &undefined);
  if (!v) {
    a.Error(std::string(what) + ": " + a.Names.Text(undefined) + " is not defined above this line");
    return std::nullopt;
  }
  if (*v < low || *v > high) {
    a.Error(std::string(what) + " " + HexValue(*v) + " is not " + HexValue(low) + " to " + HexValue(high));
    return std::nullopt;
  }
  return v;
}

// The items of a .8 list, split at the commas outside quotes.
void Bytes8(Assembly& a, std::string_view list) {
  size_t pos = 0;
  while (true) {
    // Quotes are looked for before commas, so "," is one item, the byte 16'2C.
    if (pos < list.size() && list[pos] == '"') {
      if (pos + 2 >= list.size() || list[pos + 2] != '"') {
        a.Error("a quoted character is one character between double quotes");
        return;
      }
      a.Emit(static_cast<uint8_t>(list[pos + 1]));
      pos += 3;
    } else {
      const size_t end = std::min(list.find(',', pos), list.size());
      Expr e;
      if (!a.Read(list.substr(pos, end - pos), e)) return;
      EmitValue(a, e);
      pos = end;
    }
    // After a value, pos is at a comma or the end; only a quoted character can have something else
    // behind it, as in "A"B.
    if (pos == list.size()) return;
    if (list[pos] != ',') {
      a.Error("unexpected " + std::string(list.substr(pos)) + " in a .8 list");
      return;
    }
    ++pos;
  }
}

// A string between double quotes; <value> stands for a byte of any value.
void Ascii(Assembly& a, std::string_view text) {
  // The size is checked because a lone quote would be both front and back.
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') {
    a.Error(".ASCII takes one string between double quotes");
    return;
  }
  text = text.substr(1, text.size() - 2);
  for (size_t pos = 0; pos < text.size(); ++pos) {
    if (text[pos] == '"') {
      a.Error("a double quote inside a string is written <16'22>");
      return;
    }
    if (text[pos] != '<') {
      a.Emit(static_cast<uint8_t>(text[pos]));
      continue;
    }
    const size_t close = text.find('>', pos);
    if (close == std::string_view::npos) {
      a.Error("< without > in a string (a < itself is written <16'3C>)");
      return;
    }
    Expr e;
    if (!a.Read(text.substr(pos + 1, close - pos - 1), e)) return;
    EmitValue(a, e);
    // The loop's own step then passes the >. So "A<16'0D>B" gives 16'41, 16'0D and 16'42.
    pos = close;
  }
}

// The count must be known here because it decides how far the location moves; the value may still
// wait. One Fixup serves the whole run, as Place repeats its byte Count times.
void Fill(Assembly& a, std::string_view operand) {
  const size_t comma = operand.find(',');
  if (comma == std::string_view::npos) {
    a.Error(".FILL.8 takes a count and a value");
    return;
  }
  const std::optional<int64_t> count = KnownValue(a, operand.substr(0, comma), 0, MemorySize, "the count");
  Fixup f;
  if (!count || !a.Read(operand.substr(comma + 1), f.Value)) return;
  f.Kind = FixKind::Fill;
  // Taken before the zeros go out, since they move the location on.
  f.Address = a.Location;
  f.Count = static_cast<uint32_t>(*count);
  f.Line = a.Line;
  for (int64_t i = 0; i < *count; ++i) a.Emit(0);
  PlaceOrWait(a, f);
}

void SetProcSet(Assembly& a, std::string_view name) {
  const std::string upper = Uppercase(name);
  if (upper != "R6502" && upper != "R65C02" && upper != "R65SC02" && upper != "MELPS740") {
    a.Error("unknown instruction set " + std::string(name) + " (R6502, R65C02, R65SC02 or MELPS740)");
    return;
  }
  // Dropping the map makes AssembleInstruction fetch the one for the new ProcSet; otherwise the
  // former set would stay in force.
  a.Map = nullptr;  // made for the first instruction
  a.ProcSet = upper;
}
}  // namespace

void EmitValue(Assembly& a, const Expr& e) {
  Fixup f;
  f.Kind = FixKind::Byte;
  f.Address = a.Location;
  f.Value = e;
  f.Line = a.Line;
  // The zero must go out before PlaceOrWait: Place writes straight into Memory without moving the
  // location, and a zero emitted later would overwrite the value.
  a.Emit(0);
  PlaceOrWait(a, f);
}

// Repeating a definition with the same value is accepted and keeps the first line number; a
// different value is an error and the first value stays.
void DefineName(Assembly& a, std::string_view name, int64_t value) {
  const int id = a.Names.Intern(name);
  if (!a.Names.Defined(id)) {
    a.Names.Define(id, value, a.Line);
  } else if (a.Names.Value(id) != value) {
    a.Error(std::string(name) + " is defined twice with different values: " + HexValue(a.Names.Value(id)) +
            " on line " + std::to_string(a.Names.Line(id)) + ", " + HexValue(value) + " here");
  }
}

void AssembleDirective(Assembly& a, const SourceLine& line) {
  // A name that Word turns into 0 matches no branch and ends as an unknown directive.
  const uint64_t d = Word(line.Mnemonic);
  const std::string_view operand = line.Operand;
  if (!line.Condition.empty()) {
    a.Error(Uppercase(line.Mnemonic) + " takes no condition");
  } else if (d == Word("=")) {
    if (const std::optional<int64_t> v = KnownValue(a, operand, -0xFFFFFF, 0xFFFFFF, "the value")) {
      DefineName(a, line.Equate, *v);
    }
  } else if (d == Word(".TITLE")) {
    // The name of the file the source was written to: nothing to assemble.
  } else if (d == Word(".PROC")) {
    if (Uppercase(operand) != "R6502") a.Error("unknown processor " + std::string(operand) + " (R6502)");
  } else if (d == Word(".PROCSET")) {
    SetProcSet(a, operand);
  } else if (d == Word(".BASE")) {
    if (const std::optional<int64_t> v = KnownValue(a, operand, 2, 16, "the base")) a.Base = static_cast<int>(*v);
  } else if (d == Word(".LOC")) {
    if (const std::optional<int64_t> v = KnownValue(a, operand, 0, 0xFFFF, "the location")) {
      a.Location = static_cast<uint32_t>(*v);
    }
  } else if (d == Word(".8")) {
    Bytes8(a, operand);
  } else if (d == Word(".ASCII")) {
    Ascii(a, operand);
  } else if (d == Word(".FILL.8")) {
    Fill(a, operand);
  } else if (d == Word(".BLK.8") || d == Word(".BLK.16")) {
    // Reserves room without writing it.
    if (const std::optional<int64_t> v = KnownValue(a, operand, 0, MemorySize, "the count")) {
      // A .BLK.16 of 3 moves the location by 6.
      a.Location += static_cast<uint32_t>(*v) * (d == Word(".BLK.8") ? 1 : 2);
    }
  } else if (d == Word(".END")) {
    a.Ended = true;
  } else {
    a.Error("unknown directive " + std::string(line.Mnemonic));
  }
}
