// The run state of one disassembly, passed by reference.
#pragma once

#include <cstdint>

#include "context/console.h"
#include "context/dialogstate.h"
#include "context/files.h"
#include "context/passstate.h"
#include "context/runoptions.h"
#include "context/symbolstate.h"
#include "output/failures.h"

// One past the highest address: an image whose last byte lies at 16'FFFF ends here.
constexpr uint32_t AddressLimit = 0x10000;

// Thrown by Fatal: unwinds to the entry point, which closes the files.
struct FatalExit {
  int Code;
};

// The run state in parts: each function can take the part it works on, and the whole record
// goes by reference to those that need several.
struct Context : Console, DialogState, RunOptions, Files, PassState, CurrentLine, SymbolState {};
