// A whole source: line by line, then the values that waited for names defined further on.
#include <cstring>

#include "assembler/assembly.h"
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

void ResolvePending(Assembly& a) {
  a.Pending.ForEach([&a](const Fixup& f) {
    int undefined = -1;
    if (const std::optional<int64_t> v = Evaluate(f.Value, a.Names, &undefined)) {
      Place(a, f, *v);
    } else {
      a.Errors.push_back({f.Line, "undefined name " + a.Names.Text(undefined)});
    }
  });
  a.Pending.Clear();
}

void Finish(Assembly& a) {
  // A source that names things ends with .END, after its symbol list; one that uses numbers
  // only (as one pass writes it) may simply end.
  if (!a.Ended && a.Names.size() > 0) a.Error("missing .END (the source ends without it)");
  ResolvePending(a);
}
}  // namespace

void AssembleText(Assembly& a, std::string_view text) {
  a.Reserve(text.size());
  size_t pos = 0;
  while (pos < text.size() && !a.Ended) {
    const void* nl = std::memchr(text.data() + pos, '\n', text.size() - pos);
    const size_t end = nl == nullptr ? text.size() : static_cast<size_t>(static_cast<const char*>(nl) - text.data());
    AssembleLine(a, text.substr(pos, end - pos));
    pos = end + 1;
  }
  Finish(a);
}

bool AssembleFile(Assembly& a, std::FILE* file, size_t size, size_t pieceSize) {
  a.Reserve(size);
  SourceFile source(file, pieceSize);
  std::string_view line;
  while (!a.Ended && source.NextLine(line)) AssembleLine(a, line);
  if (source.Failed()) return false;
  Finish(a);
  return true;
}
