// The look of each map, fixed in the client by the map's number: its fog, ambient light and
// material (set once per map load), and its water and ambient emitters.
#pragma once

#include "platform/d3d.h"

// The current map's fog and light. fFogEnd is also the far distance of the play projection,
// of the terrain cull and of the environment's visibility test.
extern float fFogStart, fFogEnd;
extern float fFogDensity;
extern DWORD dwFogColor;     // ARGB; the frame is also cleared to it
extern DWORD dwAmbientColor; // ARGB, the frame renderer's ambient light
extern D3DMATERIAL8 stMapMaterial;
// 1 once the fog states of the current map are on the device; 0 while they are being set and
// before the first map. The frame renderer turns fog on only while it is 1.
extern int bFogSet;

// One row of the fog table.
struct MapFogRecord {
    float m_fStart, m_fEnd;       // the fog's start and end
    float m_fLowStart, m_fLowEnd; // the same in low-performance mode
    float m_fDensity;
    DWORD m_dwFogColor, m_dwAmbientColor;
    float m_aDiffuse[3], m_aAmbient[3]; // the material's colours, r, g, b
};
// The row of map m; a number that names no map takes the row of maps 10 and 26.
const MapFogRecord* MapFogRow(int map);

// Takes the current map's row (the low-performance distances when that option is on) into
// the globals above and sets the device's fog colour, linear vertex range fog, start, end and
// density. Fog itself is switched on by the frame renderer.
void MapFogApply();

// Whether a sphere may be seen: nearer than the fog's end and not wholly outside a side plane.
int FrustumSphereTest(const float centre[3], float radius);
void MapWaterSetup();    // the current map's water or swamp grid
void MapAmbientUpdate(); // every play frame: the water's motion and the ambient emitters
void MapWaterDraw();     // the visible water or swamp patches of the current map
