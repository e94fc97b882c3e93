// The symbol lists and the area list, with the places in them that the run keeps.
#pragma once

#include <bitset>
#include <cstdint>
#include <memory>

#include "context/arealist.h"
#include "context/shorttext.h"
#include "context/symbollist.h"

struct SymbolState {
  SymbolTable Symbols;
  int64_t SymbolCount = 0;
  SymbolNode* CurSymbol = nullptr;
  SymbolNode* LabelCursor = nullptr;
  // The addresses that got a label line in pass 2; a jump target without one is defined in the
  // symbol list, so the text never names an undefined label. (One bit past 16'FFFF.)
  std::bitset<0x10001> LabelWritten;
  SymbolNode* ScratchSymbol = nullptr;
  std::unique_ptr<AreaList> Areas;  // only with area detection, from the discovery on
  AreaNode* CurArea = nullptr;
};
