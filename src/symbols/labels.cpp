// Label lines: a jump target that begins an instruction line gets "NAME:" before it.
#include "output/console.h"
#include "output/fatal.h"
#include "symbols/symbols.h"

void EmitLabel(Context& ctx) {
  if (ctx.OnePassMode) return;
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
