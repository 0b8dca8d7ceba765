/*
 * Creates a full-screen Direct3D 8 device on a recorder window, builds textures and screen quads
 * for it, and reads back what was drawn. Make must succeed before pixels are read, and Free may
 * follow at any point, even after a failed Make. Textures are filled by packing ARGB colours into
 * the wanted format, the same packing a test can use to predict a raw pixel.
 */
#include "tests/support/d3d_fixture.h"

#include "platform/testing.h"
#include "tests/support/window_recorder.h"

#include <cstring>

// On failure the objects made so far stay in the members for Free to release; width and height are
// set only on success.
bool D3DTestDevice::Make(int w, int h, D3DFORMAT format, bool depth) {
    window = RecorderWindowCreate("D3DTest", WS_POPUP);
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (!window || !d3d) return false;
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = static_cast<UINT>(w);
    pp.BackBufferHeight = static_cast<UINT>(h);
    pp.BackBufferFormat = format;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_FLIP;
    pp.hDeviceWindow = window;
    pp.Windowed = FALSE;
    // The depth format below counts only when this is on.
    pp.EnableAutoDepthStencil = depth;
    pp.AutoDepthStencilFormat = D3DFMT_D16;
    if (FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                 &pp, &dev)))
        return false;
    width = w, height = h;
    return true;
}

// The device goes before the Direct3D object that made it. Nulling both pointers lets the
// destructor run after an explicit call without a second release.
void D3DTestDevice::Free() {
    if (dev) dev->Release();
    if (d3d) d3d->Release();
    dev = nullptr;
    d3d = nullptr;
}

// Copies the whole back buffer for one pixel, so Pixels suits a test that reads many. The point
// must lie inside the buffer.
DWORD D3DTestDevice::Pixel(int x, int y) const {
    std::vector<DWORD> p;
    int w = 0, h = 0;
    TestD3DBackBuffer(dev, &p, &w, &h);
    return p[static_cast<size_t>(y) * w + x];
}

DWORD D3DTestDevice::Raw(int x, int y) const {
    return TestD3DBackBufferRaw(dev, x, y);
}

std::vector<DWORD> D3DTestDevice::Pixels() const {
    std::vector<DWORD> p;
    TestD3DBackBuffer(dev, &p, nullptr, nullptr);
    return p;
}

// Channels are cut, not rounded. 0xFF80FF40 as R5G6B5 gives 16 << 11, 63 << 5 and 8, together
// 0x87E8.
DWORD D3DTestPack(D3DFORMAT f, DWORD c) {
    const DWORD a = c >> 24, r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
    switch (f) {
    case D3DFMT_R5G6B5:
        return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
    case D3DFMT_X1R5G5B5:
        return (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
    case D3DFMT_A1R5G5B5:
        // One bit of alpha: 128 and above is opaque, 127 and below is clear.
        return (a >= 128 ? 0x8000u : 0u) | (r >> 3) << 10 | (g >> 3) << 5 | b >> 3;
    case D3DFMT_A4R4G4B4:
        return (a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4;
    case D3DFMT_X8R8G8B8:
        return c | 0xFF000000u;
    default:
        return c;
    }
}

// The caller owns the returned texture and must release it; null means creation or locking failed.
// argb needs at least w x h entries.
IDirect3DTexture8* D3DTestTexture(IDirect3DDevice8* dev, int w, int h, D3DFORMAT format,
                                  const std::vector<DWORD>& argb, D3DPOOL pool) {
    IDirect3DTexture8* t = nullptr;
    if (FAILED(
            dev->CreateTexture(static_cast<UINT>(w), static_cast<UINT>(h), 1, 0, format, pool, &t)))
        return nullptr;
    D3DLOCKED_RECT lr;
    if (FAILED(t->LockRect(0, &lr, nullptr, 0))) {
        t->Release();
        return nullptr;
    }
    const int bpp = format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 ? 4 : 2;
    for (int y = 0; y < h; ++y) {
        // Rows are stepped by the pitch, which may be wider than the texels in them.
        uint8_t* row = static_cast<uint8_t*>(lr.pBits) + static_cast<size_t>(y) * lr.Pitch;
        for (int x = 0; x < w; ++x) {
            DWORD v = D3DTestPack(format, argb[static_cast<size_t>(y) * w + x]);
            // Copies the low bytes of the little-endian value, which hold the whole pixel in a
            // 16-bit format.
            memcpy(row + x * bpp, &v, static_cast<size_t>(bpp));
        }
    }
    t->UnlockRect(0);
    return t;
}

void D3DTestQuad(D3DTestScreenVertex out[4], float x0, float y0, float x1, float y1, DWORD color,
                 float u0, float v0, float u1, float v1, float z, float rhw) {
    out[0] = {x1, y0, z, rhw, color, u1, v0};
    out[1] = {x0, y0, z, rhw, color, u0, v0};
    out[2] = {x1, y1, z, rhw, color, u1, v1};
    out[3] = {x0, y1, z, rhw, color, u0, v1};
}
