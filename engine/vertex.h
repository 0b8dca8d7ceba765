// The three vertex layouts in which the engine hands all its geometry to the device. The
// device reads them by their vertex format codes, so field order and size are fixed.
#pragma once

#include "platform/d3d.h"

// World sprites: actors, ground items, projectiles, skill effects, particles, floating
// numbers, water and swamp.
struct SpriteVertex {
    float x, y, z;
    float nx, ny, nz;
    DWORD color; // ARGB
    float u, v;
};
constexpr DWORD kFvfSpriteVertex = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;
static_assert(sizeof(SpriteVertex) == 36);
static_assert(kFvfSpriteVertex == 0x152);

// Pre-transformed screen geometry: screen quads, the scene snapshot, text, loading screens.
struct ScreenVertex {
    float x, y, z, rhw;
    DWORD color; // ARGB
    float u, v;
};
constexpr DWORD kFvfScreenVertex = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
static_assert(sizeof(ScreenVertex) == 28);
static_assert(kFvfScreenVertex == 0x144);

// Terrain patches: a base texture pair and a light-map pair.
struct TerrainVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;   // base texture
    float u2, v2; // light map
};
constexpr DWORD kFvfTerrainVertex = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2;
static_assert(sizeof(TerrainVertex) == 40);
static_assert(kFvfTerrainVertex == 0x212);
