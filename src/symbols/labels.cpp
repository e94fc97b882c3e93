// Label lines: the walk of the address list beside the lines of pass 2.

#include "output/console.h"
#include "output/fatal.h"
#include "symbols/symbols.h"

void EmitLabelLine(Context& ctx) {
  SymbolNode*& cursor = ctx.LabelCursor;
  while (cursor->Value < ctx.Pc && SortedSymbolList::Next(cursor) != nullptr) cursor = SortedSymbolList::Next(cursor);
  while (cursor->Value == ctx.Pc) {
    if (TestBit(cursor->Kind, 1)) {
      ctx.CurSymbol = cursor;
      // Written straight into the output: the indentation, the name, a colon, CR LF.
      char* const start = ctx.OutFile.Reserve(ctx.Indent.size() + MostNameChars + 3);
      char* p = start;
      for (char c : ctx.Indent) *p++ = c;  // no tabs or three: fewer steps than the library's call
      p += WriteAddressName(*cursor, p);
      *p++ = ':';
      *p++ = '\r';
      *p++ = '\n';
      ctx.OutFile.Commit(static_cast<size_t>(p - start));
      ctx.LabelWritten.set(ctx.Pc);
      return;
    }
    if (SortedSymbolList::Next(cursor) == nullptr) return;
    cursor = SortedSymbolList::Next(cursor);
  }
}
