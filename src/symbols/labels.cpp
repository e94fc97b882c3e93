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
      LineField line;
      line = ctx.Indent;
      AppendSymbolName(ctx, *cursor, ClassAddress, line);
      line += ':';
      OutLine(ctx, line);
      ctx.LabelWritten.set(ctx.Pc);
      return;
    }
    if (SortedSymbolList::Next(cursor) == nullptr) return;
    cursor = SortedSymbolList::Next(cursor);
  }
}
