// The fog table and MapFogApply: each map's fog distances and colours, its ambient light and
// the material of its terrain, fixed by the map's number.
#include "world/map_environment.h"

#include "engine/engine.h"
#include "shell/shell.h"
#include "world/map.h"

#include <initializer_list>

// Chooses a row of fog and light values by map number, publishes it in these globals and passes
// the fog part to the Direct3D device. The globals are filled before the device is looked at, so
// they follow the map even when there is none. bFogSet drops to 0 at the start and rises only
// after the last render state is set.
float fFogStart, fFogEnd;
float fFogDensity;
DWORD dwFogColor;
DWORD dwAmbientColor;
D3DMATERIAL8 stMapMaterial;
int bFogSet;

namespace {

// The rows in the table's order, each with the maps that take it.
struct FogRow {
    std::initializer_list<int> maps;
    MapFogRecord fog;
};
const FogRow kFogRows[] = {
    {{0}, {60, 100, 40, 70, 0.33f, 0xFFF0F0F0, 0xFFFFFFFF, {1, 1, 1}, {0.6f, 0.6f, 0.6f}}},
    {{1, 9},
     {180, 200, 100, 120, 0.33f, 0xFF8C1414, 0xFFC87878, {1, 0.8f, 0.8f}, {0.8f, 0.6f, 0.6f}}},
    {{2}, {100, 200, 60, 120, 0.33f, 0xFFF0F0F0, 0xFFD2D2D2, {1, 1, 1}, {0.6f, 0.6f, 0.6f}}},
    {{3, 4, 5, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 29, 30, 32, 33},
     {160, 200, 90, 120, 0.33f, 0xFFF0F0F0, 0xFFD2D2D2, {1, 1, 1}, {0.6f, 0.6f, 0.6f}}},
    {{6},
     {70, 160, 45, 120, 0.33f, 0xFFC8C832, 0xFFC8C832, {0.8f, 0.8f, 0.5f}, {0.5f, 0.5f, 0.2f}}},
    {{10, 26},
     {160, 200, 120, 160, 0.33f, 0xFFF0F0F0, 0xFFC8C8C8, {0.9f, 0.9f, 0.9f}, {0.7f, 0.7f, 0.7f}}},
    {{24, 27},
     {120, 200, 80, 150, 0.33f, 0xFFC8C887, 0xFFB4B482, {1, 1, 0.8f}, {0.9f, 0.9f, 0.7f}}},
    {{25},
     {100, 160, 70, 120, 0.33f, 0xFF506E46, 0xFF1E501E, {0.5f, 0.65f, 0.5f}, {0.3f, 0.5f, 0.3f}}},
    {{28},
     {20, 160, 15, 120, 0.66f, 0xFF55694B, 0xFF5A825A, {0.5f, 0.7f, 0.5f}, {0.4f, 0.55f, 0.4f}}},
    {{31},
     {200, 230, 120, 160, 0.33f, 0xFF000000, 0xFF828282, {0.6f, 0.6f, 0.75f}, {0.5f, 0.5f, 0.7f}}},
};
// An index into kFogRows counted from 0, so inserting or moving rows above that entry means
// changing this number too.
constexpr int kOtherMapsRow = 5; // maps 10 and 26, and any number that names no map

D3DCOLORVALUE Colour(const float rgb[3]) {
    return {rgb[0], rgb[1], rgb[2], 1.0f};
}

} // namespace

// Searches the rows in order and returns a pointer into the static table, which the caller does
// not free. Map 9 is found in row 1; map 34 is listed nowhere and gets row 5.
const MapFogRecord* MapFogRow(int map) {
    for (const FogRow& row : kFogRows)
        for (int m : row.maps)
            if (m == map) return &row.fog;
    return &kFogRows[kOtherMapsRow].fog;
}

void MapFogApply() {
    bFogSet = 0;
    const MapFogRecord& row = *MapFogRow(iMapNumber);
    const bool low = bEnableLowPerformance == 1;
    fFogStart = low ? row.m_fLowStart : row.m_fStart;
    fFogEnd = low ? row.m_fLowEnd : row.m_fEnd;
    fFogDensity = row.m_fDensity;
    dwFogColor = row.m_dwFogColor;
    dwAmbientColor = row.m_dwAmbientColor;
    // Clearing first leaves the specular and emissive colours at zero, since only diffuse, ambient
    // and power are filled in below.
    stMapMaterial = {};
    stMapMaterial.Diffuse = Colour(row.m_aDiffuse);
    stMapMaterial.Ambient = Colour(row.m_aAmbient);
    stMapMaterial.Power = 1.0f;

    IDirect3DDevice8* dev = lpDev;
    // Without a device bFogSet stays 0.
    if (!dev) return;
    dev->SetRenderState(D3DRS_FOGCOLOR, dwFogColor);
    dev->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
    dev->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    dev->SetRenderState(D3DRS_RANGEFOGENABLE, TRUE);
    // SetRenderState takes a DWORD, so the float's bit pattern is passed; a plain conversion of
    // 160.0f would hand over the integer 160, which Direct3D would read as a tiny float.
    dev->SetRenderState(D3DRS_FOGSTART, D3DFloatBits(fFogStart));
    dev->SetRenderState(D3DRS_FOGEND, D3DFloatBits(fFogEnd));
    dev->SetRenderState(D3DRS_FOGDENSITY, D3DFloatBits(fFogDensity));
    bFogSet = 1;
}
