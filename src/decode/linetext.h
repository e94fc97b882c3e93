// The text of an instruction line: operation, condition and operands around the symbol names.
#pragma once

#include <array>
#include <cstdint>

#include "context/context.h"
#include "decode/lineshape.h"
#include "decode/opcodetable.h"

// Fills Mnemonic, Condition, Source and Dest from the opcode's line shape and the values its
// entry's steps name, defining those symbols in byte order (DefineSymbol) for their names.
void SetLineFields(Context& ctx, const LineShape& shape, const OpcodeEntry& entry,
                   const std::array<uint16_t, 3>& values);
