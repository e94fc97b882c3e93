// A whole source: line by line, then the values that waited for names defined further on.
#include <cstring>

#include "assembler/assembly.h"
#include "assembler/commonline.h"
#include "assembler/sourcefile.h"

namespace {
void AssembleLine(Assembly& a, std::string_view text) {
  ++a.Line;
  SourceLine line;
  std::string error;
  if (!SplitLine(text, line, error)) {
    a.Error(error);
    return;
  }
  if (!line.Label.empty()) DefineName(a, line.Label, a.Location);
  if (line.Mnemonic.empty()) {
    // an empty line, a comment or a label line
  } else if (line.Mnemonic[0] == '.' || line.Mnemonic == "=") {
    AssembleDirective(a, line);
  } else {
    AssembleInstruction(a, line);
  }
}

// The commonest waiting value: a name now defined whose value fits the byte, word or
// displacement it goes to, which lies in memory. False for any other, which Place writes or
// reports.
bool PlaceQuickly(Assembly& a, FixKind kind, uint32_t address, int name) {
  if (kind != FixKind::Byte && kind != FixKind::Word && kind != FixKind::Relative) return false;
  uint8_t bytes[2] = {0, 0};
  if (!a.Names.Defined(name) || address + 1 >= MemorySize || !EncodeValue(kind, address, a.Names.Value(name), nullptr, bytes)) {
    return false;
  }
  a.Memory[address] = bytes[0];
  if (kind == FixKind::Word) a.Memory[address + 1] = bytes[1];
  return true;
}

void ResolvePending(Assembly& a) {
  const auto quick = [&a](FixKind kind, uint32_t address, int name) { return PlaceQuickly(a, kind, address, name); };
  a.Pending.ForEach(quick, [&a](const Fixup& f) {
    int undefined = -1;
    if (const std::optional<int64_t> v = Evaluate(f.Value, a.Names, &undefined)) {
      Place(a, f, *v);
    } else {
      a.Errors.push_back({f.Line, "undefined name " + a.Names.Text(undefined)});
    }
  });
  a.Pending.Clear();
}

// Whole lines, [p, end): the common shapes in one walk, the others line by line.
void AssembleLines(Assembly& a, const char* p, const char* end) {
  while (p < end && !a.Ended) {
    // (No common line ends the source: .END takes the general path.)
    p = AssembleCommonLines(a, p, end);
    if (p == end) break;
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    AssembleLine(a, std::string_view(p, static_cast<size_t>(nl - p)));
    p = nl + 1;
  }
}

void Finish(Assembly& a) {
  // A source that names things ends with .END, after its symbol list; one that uses numbers
  // only (as one pass writes it) may simply end.
  if (!a.Ended && a.Names.size() > 0) a.Error("missing .END (the source ends without it)");
  ResolvePending(a);
  a.FinishImage();
}
}  // namespace

void AssembleText(Assembly& a, std::string_view text) {
  a.Reserve(text.size());
  std::string lines(text);
  if (!lines.empty() && lines.back() != '\n') lines += '\n';
  const size_t size = lines.size();
  lines.append(LinePadding, '\0');
  AssembleLines(a, lines.data(), lines.data() + size);
  Finish(a);
}

bool AssembleFile(Assembly& a, std::FILE* file, size_t size, size_t pieceSize) {
  a.Reserve(size);
  SourceFile source(file, pieceSize);
  const char* begin = nullptr;
  const char* end = nullptr;
  while (!a.Ended && source.NextLines(begin, end)) AssembleLines(a, begin, end);
  if (source.Failed()) return false;
  Finish(a);
  return true;
}
