// Fatal errors and shutdown: one message line, the files closed, the run unwound to the entry
// point with the code as its status.
#pragma once

#include <string>

#include "context/context.h"

std::string FatalMessage(const Context& ctx, FatalCode code);
[[noreturn]] void Fatal(Context& ctx, FatalCode code);
void CheckIo(Context& ctx, bool succeeded, FatalCode code);
bool CloseFiles(Context& ctx);  // false when a close failed
void ReportCloseError(Context& ctx, bool failed, char letter);
