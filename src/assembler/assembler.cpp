// A whole source: line by line, then the values that waited for names defined further on.
#include <cstring>

#include "assembler/assembly.h"

void ResolveFixups(Assembly& a) {
  for (const Fixup& f : a.Fixups) {
    int undefined = -1;
    if (const std::optional<int64_t> v = Evaluate(f.Value, a.Names, &undefined)) {
      Place(a, f, *v);
    } else {
      a.Errors.push_back({f.Line, "undefined name " + a.Names[undefined].Text});
    }
  }
  a.Fixups.clear();
}

void AssembleText(Assembly& a, std::string_view text) {
  SourceLine line;
  std::string error;
  size_t pos = 0;
  while (pos < text.size() && !a.Ended) {
    const void* nl = std::memchr(text.data() + pos, '\n', text.size() - pos);
    const size_t end = nl == nullptr ? text.size() : static_cast<size_t>(static_cast<const char*>(nl) - text.data());
    ++a.Line;
    if (!SplitLine(text.substr(pos, end - pos), line, error)) {
      a.Error(error);
    } else {
      if (!line.Label.empty()) DefineName(a, line.Label, a.Location);
      if (line.Mnemonic.empty()) {
        // an empty line, a comment or a label line
      } else if (line.Mnemonic[0] == '.' || line.Mnemonic == "=") {
        AssembleDirective(a, line);
      } else {
        AssembleInstruction(a, line);
      }
    }
    pos = end + 1;
  }
  // A source that names things ends with .END, after its symbol list; one that uses numbers
  // only (as one pass writes it) may simply end.
  if (!a.Ended && a.Names.size() > 0) a.Error("missing .END (the source ends without it)");
  ResolveFixups(a);
}
