// Symbol names: a two-letter prefix and the value in hexadecimal (A_C000, V_12, B_3).
#include "output/console.h"
#include "output/fatal.h"
#include "output/hextext.h"
#include "symbols/symbols.h"

void SymbolName(Context& ctx, int symbolClass) {
  ctx.SymbolText.clear();
  const SymbolNode* node = ctx.CurSymbol;
  int bytes = node->Width / 8;
  if (bytes == 0) bytes = 1;
  const char* prefix = nullptr;
  switch (symbolClass) {
    case ClassAddress:
      if (TestBit(node->Kind, 2)) {
        prefix = "V_";
        bytes = 2;  // data addresses always show all 16 bits
      } else {
        prefix = "A_";
      }
      break;
    case ClassBit: prefix = "B_"; break;
    case ClassOffset: prefix = "O_"; break;
    case ClassImmediate: prefix = "I_"; break;
    case ClassReserved: prefix = "P_"; break;
    default: Fatal(ctx, FatalCode::UnknownSymbolTable);
  }
  HexText(ctx, static_cast<uint16_t>(node->Value), -bytes);
  SetText(ctx.SymbolText, ctx.OnePassMode ? "16'" : prefix);
  ctx.SymbolText += ctx.HexText;
}
