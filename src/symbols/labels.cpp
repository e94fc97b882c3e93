// Label lines: a jump target that begins an instruction line gets "NAME:" before it.
#include "dialog/dialog.h"
#include "symbols/symbols.h"

void EmitLabel(Context& ctx) {
  if (ctx.OnePassMode) return;
  SymbolNode*& cursor = ctx.LabelCursor;
  while (cursor->Value < ctx.Pc && cursor->Next != nullptr) cursor = cursor->Next;
  while (cursor->Value == ctx.Pc) {
    if (TestBit(cursor->Kind, 1)) {
      ctx.CurSymbol = cursor;
      SymbolName(ctx, ClassAddress);
      OutLine(ctx, ctx.Indent + ctx.SymbolText + ":");
      return;
    }
    if (cursor->Next == nullptr) return;
    cursor = cursor->Next;
  }
}
