// Areas and data: the area list, program-area discovery and data directives.
#pragma once

#include <cstdint>

#include "context/context.h"

// Area list.
AreaNode* NewArea(Context& ctx, uint32_t addr);
bool FindArea(const Context& ctx, uint32_t addr);
AreaNode* InsertArea(Context& ctx, uint32_t addr);
void MergeAreas(Context& ctx);

// Program-area discovery.
void PrepareAreas(Context& ctx);
void FindProgramAreas(Context& ctx);

// Data directives.
void EmitData(Context& ctx);
