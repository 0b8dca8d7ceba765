// Puts an exact picture into a device's render target: each pixel's ARGB colour packed into
// the target's format and copied in, with no drawing and no blending in between.
#pragma once

#include "platform/d3d.h"
#include "tests/support/d3d_fixture.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// argb(x, y) gives each pixel; false when the target cannot be had or filled.
template <typename Fn> bool TargetFill(IDirect3DDevice8* dev, Fn argb) {
    IDirect3DSurface8* target = nullptr;
    if (FAILED(dev->GetRenderTarget(&target))) return false;
    D3DSURFACE_DESC desc;
    target->GetDesc(&desc);
    IDirect3DSurface8* image = nullptr;
    bool ok = SUCCEEDED(dev->CreateImageSurface(desc.Width, desc.Height, desc.Format, &image));
    D3DLOCKED_RECT lr;
    if (ok) ok = SUCCEEDED(image->LockRect(&lr, nullptr, 0));
    if (ok) {
        const size_t bpp = desc.Format == D3DFMT_A8R8G8B8 || desc.Format == D3DFMT_X8R8G8B8 ? 4 : 2;
        for (UINT y = 0; y < desc.Height; ++y) {
            BYTE* row = static_cast<BYTE*>(lr.pBits) + static_cast<size_t>(y) * lr.Pitch;
            for (UINT x = 0; x < desc.Width; ++x) {
                const DWORD v =
                    D3DTestPack(desc.Format, argb(static_cast<int>(x), static_cast<int>(y)));
                memcpy(row + x * bpp, &v, bpp);
            }
        }
        image->UnlockRect();
        ok = SUCCEEDED(dev->CopyRects(image, nullptr, 0, target, nullptr));
    }
    if (image) image->Release();
    target->Release();
    return ok;
}

// How two pictures differ, for a failure message that stays short: "" when they are equal,
// else the count of differing pixels and the first of them.
inline std::string PixelsDiffer(const std::vector<DWORD>& got, const std::vector<DWORD>& want,
                                int width) {
    if (got.size() != want.size())
        return "sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size());
    size_t n = 0, first = 0;
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i] != want[i] && n++ == 0) first = i;
    if (n == 0) return "";
    char text[160];
    snprintf(text, sizeof text, "%zu pixels differ, first (%zu, %zu): %08X, not %08X", n,
             first % width, first / width, got[first], want[first]);
    return text;
}
