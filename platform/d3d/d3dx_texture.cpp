// Texture and surface helpers of D3DX, done with the device's own calls.
#include "platform/d3d/d3d_internal.h"
#include "platform/d3dx.h"

#include <algorithm>
#include <cstring>

// Creates textures through the device and copies a rectangle of raw pixels from memory into a
// surface. The copy converts nothing: the source must already have the surface's format, with a
// known size per pixel and no palettes. Arguments are checked before the surface is locked, then
// rows are copied and the lock is released. Refusals come back as D3DERR_INVALIDCALL.
HRESULT D3DXCreateTexture(IDirect3DDevice8* device, UINT width, UINT height, UINT levels,
                          DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** out) {
    if (!device || !out) return D3DERR_INVALIDCALL;
    // Direct3D takes 0 levels as a request for the whole mip chain.
    if (levels == D3DX_DEFAULT) levels = 0;
    return device->CreateTexture(width, height, levels, usage, format, pool, out);
}

HRESULT D3DXLoadSurfaceFromMemory(IDirect3DSurface8* dst, const PALETTEENTRY* dstPalette,
                                  const RECT* dstRect, const void* src, D3DFORMAT srcFormat,
                                  UINT srcPitch, const PALETTEENTRY* srcPalette,
                                  const RECT* srcRect, DWORD, D3DCOLOR) {
    D3DSURFACE_DESC desc;
    if (!dst || !src || !srcRect || dstPalette || srcPalette || FAILED(dst->GetDesc(&desc)) ||
        desc.Format != srcFormat)
        return D3DERR_INVALIDCALL;
    const int bytes = D3DFormatBytes(srcFormat);
    if (bytes <= 0) return D3DERR_INVALIDCALL;
    const RECT whole{0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
    const RECT to = dstRect ? *dstRect : whole;
    if (srcRect->left < 0 || srcRect->top < 0 || srcRect->right < srcRect->left ||
        srcRect->bottom < srcRect->top)
        return D3DERR_INVALIDCALL;
    D3DLOCKED_RECT locked;
    if (FAILED(dst->LockRect(&locked, &to, 0))) return D3DERR_INVALIDCALL;
    // Nothing is stretched: the smaller width and height win, so 64 x 64 pixels into a 32 x 16
    // rectangle copy their top left 32 x 16.
    const LONG w = std::min(srcRect->right - srcRect->left, to.right - to.left);
    const LONG h = std::min(srcRect->bottom - srcRect->top, to.bottom - to.top);
    const BYTE* from = static_cast<const BYTE*>(src) +
                       static_cast<size_t>(srcRect->top) * srcPitch +
                       static_cast<size_t>(srcRect->left) * static_cast<size_t>(bytes);
    BYTE* into = static_cast<BYTE*>(locked.pBits);
    // Rows go one at a time because the two pitches may differ.
    for (LONG y = 0; y < h; ++y)
        memcpy(into + static_cast<size_t>(y) * static_cast<size_t>(locked.Pitch),
               from + static_cast<size_t>(y) * srcPitch,
               static_cast<size_t>(w) * static_cast<size_t>(bytes));
    dst->UnlockRect();
    return D3D_OK;
}
