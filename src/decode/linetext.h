// The text of an instruction line: operation, condition and operands around the symbol names.
#pragma once

#include <array>
#include <string_view>

#include "context/context.h"
#include "decode/instruction.h"

// Fills Mnemonic, Condition, Source and Dest, defining the operands' symbols in byte order
// (DefineSymbol) for their names.
void SetLineFields(Context& ctx, const Instruction& ins);
