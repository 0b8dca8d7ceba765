// Shared by the terrain's own files only.
#pragma once

#include "engine/terrain.h"

// TerrainUnload of any terrain object (the destructor's and the loader's own).
void TerrainUnloadOf(Terrain* terrain);
