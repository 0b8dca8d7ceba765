// The animated water and swamp surfaces: two objects of one kind, pWater and pSwamp, made
// with the scene objects.
#pragma once

#include "platform/d3d.h"

// ---- The object (placeholders until the surfaces are built) ----------------------------
constexpr int kWaterFrames = 16;
struct Water {
    IDirect3DDevice8* m_pDevice;
    DWORD m_bFrameLoaded[kWaterFrames];
};
extern Water* pWater;
extern Water* pSwamp;
Water* WaterNew(IDirect3DDevice8* device); // null when out of memory
void WaterDelete(Water* water);            // null is fine
void WaterFreeMesh(Water* water);          // the current map's surface mesh
struct FrustumPlanes;
void WaterSetFrustum(Water* water, const FrustumPlanes* planes); // the planes culling uses
// Loads one animation frame (0..15) of the surface from a TGA or a TXB file; 1 or 0.
DWORD WaterLoadFrameTga(Water* water, const char* path, DWORD format, int frame);
DWORD WaterLoadFrameTxb(Water* water, const char* path, DWORD format, int frame);
