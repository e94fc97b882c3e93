// The main sequence and the pass loop.
#pragma once

#include "context/context.h"

void ResetPass(Context& ctx);
void RewindInput(Context& ctx);
void RunPasses(Context& ctx);
// Runs the whole program on ctx.Args with ctx's console; returns the exit status.
int RunProgram(Context& ctx);
