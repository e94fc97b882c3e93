// The symbol lists and the area list, with the places in them that the run keeps.
#pragma once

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
  SymbolNode* ScratchSymbol = nullptr;
  NameText SymbolText;
  std::unique_ptr<AreaList> Areas;  // only with area detection, from the discovery on
  AreaNode* CurArea = nullptr;
};
