// A software Direct3D device on a test window, and small helpers to draw and read pixels.
#pragma once

#include "platform/d3d.h"

#include <vector>

struct D3DTestDevice {
    HWND window = nullptr;
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* dev = nullptr;

    // A full-screen device of that size and back-buffer format, with a D16 depth buffer when
    // asked; false when something could not be made.
    bool Make(int width, int height, D3DFORMAT format, bool depth = true);
    void Free(); // releases the device and Direct3D and checks nothing is left alive
    ~D3DTestDevice() { Free(); }

    DWORD Pixel(int x, int y) const; // X8R8G8B8
    DWORD Raw(int x, int y) const;   // as stored
    std::vector<DWORD> Pixels() const;
    int width = 0, height = 0;
};

// A pre-transformed vertex, the layout screen geometry uses.
struct D3DTestScreenVertex {
    float x, y, z, rhw;
    DWORD color;
    float u, v;
};
constexpr DWORD kD3DTestScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// An untransformed vertex with a normal, a colour and one coordinate pair.
struct D3DTestWorldVertex {
    float x, y, z;
    float nx, ny, nz;
    DWORD color;
    float u, v;
};
constexpr DWORD kD3DTestWorldFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A texture of one level filled from ARGB texels (row after row), converted to its format.
IDirect3DTexture8* D3DTestTexture(IDirect3DDevice8* dev, int width, int height, D3DFORMAT format,
                                  const std::vector<DWORD>& argb, D3DPOOL pool = D3DPOOL_MANAGED);
// An ARGB colour as a pixel of a 16- or 32-bit format, and back.
DWORD D3DTestPack(D3DFORMAT format, DWORD argb);

// A screen rectangle as a strip of four vertices (top-right, top-left, bottom-right,
// bottom-left), texture coordinates u0..u1 and v0..v1 across it.
void D3DTestQuad(D3DTestScreenVertex out[4], float x0, float y0, float x1, float y1, DWORD color,
                 float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1, float z = 0,
                 float rhw = 1);
