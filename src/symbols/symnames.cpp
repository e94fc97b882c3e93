// Symbol names: a two-letter prefix and the value in hexadecimal (A_C000, V_12, B_3).
#include "output/fatal.h"
#include "output/text.h"
#include "symbols/symbols.h"

SymbolNameText SymbolName(Context& ctx, const SymbolNode& node, int symbolClass) {
  int bytes = node.Width / 8;
  if (bytes == 0) bytes = 1;
  const char* prefix = nullptr;
  switch (symbolClass) {
    case ClassAddress:
      if (TestBit(node.Kind, 2)) {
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
  SymbolNameText name;
  name.Text = ctx.OnePassMode ? "16'" : prefix;
  name.DigitsAt = name.Text.size();
  name.Text += HexNumber(static_cast<uint16_t>(node.Value), -bytes);
  return name;
}
