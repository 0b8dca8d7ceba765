// The terrain of the current map: its mesh patches, light map and height queries. One
// object, pTerrain, made with the scene objects.
#pragma once

#include "platform/d3d.h"

// ---- The object (placeholders until the terrain is built) ------------------------------
struct Terrain {
    IDirect3DDevice8* m_pDevice;
};
extern Terrain* pTerrain;
Terrain* TerrainNew(IDirect3DDevice8* device); // null when out of memory
void TerrainDelete(Terrain* terrain);          // null is fine
void TerrainUnload();                          // frees the current map's blocks of pTerrain
