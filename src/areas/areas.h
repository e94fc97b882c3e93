// Areas and data: the area list, program-area discovery and data directives.
#pragma once

#include <cstdint>

#include "context/context.h"

// Area list.
AreaNode* NewArea(Context& ctx, uint32_t addr);
bool FindArea(const Context& ctx, uint32_t addr);
AreaNode* InsertArea(Context& ctx, uint32_t addr);
void MergeAreas(Context& ctx);
// Sets the end of an area while the areas are being discovered.
void SetAreaEnd(Context& ctx, AreaNode* area, uint32_t end);
// Starts the index of covered addresses with the head area; ends it.
void StartAreaIndex(Context& ctx);
void EndAreaIndex(Context& ctx);

// Program-area discovery.
void PrepareAreas(Context& ctx);
void FindProgramAreas(Context& ctx);

// Data directives.
void EmitData(Context& ctx);
