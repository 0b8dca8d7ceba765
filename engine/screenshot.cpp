// Screenshots: the back buffer written to a numbered 24-bit run-length PCX in "Cap".
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/snapshot.h"
#include "shell/shell.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr int kMaxShots = 9999;
constexpr BYTE kPcxMaker = 10, kPcxVersion = 5, kPcxRunLength = 1, kPcxBitsPerPlane = 8;
constexpr BYTE kPcxPlanes = 3;
constexpr WORD kPcxResolution = 96, kPcxPaletteInfo = 1;
constexpr size_t kPcxMaxRun = 63;
constexpr BYTE kPcxRunMark = 0xC0;

void Put16(BYTE* p, UINT v) {
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
}

// Plane lines are an even number of bytes long; a picture of odd width gets a zero byte
// at the end of each, and its header still gives the picture's own width.
UINT PcxBytesPerLine(UINT width) {
    return (width + 1) & ~1u;
}

void PcxHeaderFill(BYTE* h, UINT width, UINT height) {
    memset(h, 0, kPcxHeaderBytes);
    h[0] = kPcxMaker;
    h[1] = kPcxVersion;
    h[2] = kPcxRunLength;
    h[3] = kPcxBitsPerPlane;
    Put16(h + 8, width - 1);
    Put16(h + 10, height - 1);
    Put16(h + 12, kPcxResolution);
    Put16(h + 14, kPcxResolution);
    h[65] = kPcxPlanes;
    Put16(h + 66, PcxBytesPerLine(width));
    Put16(h + 68, kPcxPaletteInfo);
}

// The red, green and blue bytes of one row of pixels, each plane bytesPerLine long. 16-bit
// pixels go through the back buffer's masks and shifts; green is widened by two bits in 5-6-5
// and by three in 5-5-5, so that full green is full in both (248 and 252 at most).
void RowToPlanes(const BYTE* row, UINT width, UINT pixelBytes, BYTE* red, BYTE* green, BYTE* blue) {
    if (pixelBytes == 2) {
        const int greenWiden = 8 - __builtin_popcount(wGreenMask);
        for (UINT x = 0; x < width; ++x) {
            const UINT p = row[2 * x] | (row[2 * x + 1] << 8);
            red[x] = static_cast<BYTE>(((p & wRedMask) >> wRedShift) << 3);
            green[x] = static_cast<BYTE>(((p & wGreenMask) >> wGreenShift) << greenWiden);
            blue[x] = static_cast<BYTE>(((p & wBlueMask) >> wBlueShift) << 3);
        }
    } else {
        for (UINT x = 0; x < width; ++x) {
            red[x] = row[4 * x + 2];
            green[x] = row[4 * x + 1];
            blue[x] = row[4 * x];
        }
    }
}

UINT PixelBytes(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return 4;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        return 2;
    default:
        return 0;
    }
}

// Encodes every row of the locked picture into the open file; false on a write error.
bool PcxBodyWrite(FILE* f, const D3DLOCKED_RECT& locked, UINT width, UINT height, UINT pixelBytes,
                  BYTE* planes, BYTE* encoded) {
    const UINT line = PcxBytesPerLine(width);
    const BYTE* row = static_cast<const BYTE*>(locked.pBits);
    for (UINT y = 0; y < height; ++y, row += locked.Pitch) {
        RowToPlanes(row, width, pixelBytes, planes, planes + line, planes + 2 * line);
        size_t n = 0;
        for (UINT plane = 0; plane < kPcxPlanes; ++plane)
            n += PcxEncodeLine(planes + plane * line, line, encoded + n);
        if (fwrite(encoded, 1, n, f) != n) return false;
    }
    return true;
}

// The back buffer's top-left 800 x 600 in a system-memory texture of the target's size and
// format; null when there is no target or the copy cannot be made.
IDirect3DTexture8* BackBufferCopy() {
    IDirect3DSurface8* target = nullptr;
    if (!lpDev || FAILED(lpDev->GetRenderTarget(&target)) || !target) return nullptr;
    D3DSURFACE_DESC desc;
    IDirect3DTexture8* copy = nullptr;
    HRESULT hr = target->GetDesc(&desc);
    if (SUCCEEDED(hr))
        hr = lpDev->CreateTexture(desc.Width, desc.Height, 1, 0, desc.Format, D3DPOOL_SYSTEMMEM,
                                  &copy);
    if (SUCCEEDED(hr)) {
        IDirect3DSurface8* level = nullptr;
        hr = copy->GetSurfaceLevel(0, &level);
        if (SUCCEEDED(hr)) {
            const RECT rect{0, 0, kSnapshotCopyWidth, kSnapshotCopyHeight};
            hr = lpDev->CopyRects(target, &rect, 1, level, nullptr);
            level->Release();
        }
    }
    target->Release();
    if (FAILED(hr) && copy) {
        copy->Release();
        copy = nullptr;
    }
    return copy;
}

} // namespace

size_t PcxEncodeLine(const BYTE* line, size_t count, BYTE* out) {
    size_t n = 0;
    for (size_t i = 0; i < count;) {
        const BYTE b = line[i];
        size_t run = 1;
        while (i + run < count && run < kPcxMaxRun && line[i + run] == b)
            ++run;
        if (run > 1 || (b & kPcxRunMark) == kPcxRunMark)
            out[n++] = static_cast<BYTE>(kPcxRunMark + run);
        out[n++] = b;
        i += run;
    }
    return n;
}

DWORD ScreenShotWrite(IDirect3DTexture8* picture, const char* path) {
    if (!picture || !path) return 0;
    D3DSURFACE_DESC desc;
    if (FAILED(picture->GetLevelDesc(0, &desc))) return 0;
    const UINT pixelBytes = PixelBytes(desc.Format);
    // The header keeps sizes in 16 bits.
    if (pixelBytes == 0 || desc.Width == 0 || desc.Height == 0 || desc.Width > 0xFFFE ||
        desc.Height > 0xFFFF)
        return 0;
    // Locked before the file is made, so that a picture that cannot be read leaves no empty
    // file behind to take up its number.
    D3DLOCKED_RECT locked;
    if (FAILED(picture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) return 0;

    const size_t line = PcxBytesPerLine(desc.Width);
    BYTE* planes = new (std::nothrow) BYTE[3 * line];
    BYTE* encoded = new (std::nothrow) BYTE[2 * 3 * line];
    FILE* f = planes && encoded ? FileOpen(path, "wb") : nullptr;
    bool ok = f != nullptr;
    if (ok) {
        memset(planes, 0, 3 * line); // the padding byte of odd widths stays 0
        BYTE header[kPcxHeaderBytes];
        PcxHeaderFill(header, desc.Width, desc.Height);
        ok = fwrite(header, 1, sizeof header, f) == sizeof header &&
             PcxBodyWrite(f, locked, desc.Width, desc.Height, pixelBytes, planes, encoded);
        ok = fclose(f) == 0 && ok;
        // A cut-off picture is not kept under a name the next screenshot would skip.
        if (!ok) DeleteFileA(path);
    }
    picture->UnlockRect(0);
    delete[] planes;
    delete[] encoded;
    return ok ? 1 : 0;
}

DWORD ScreenShotSave() {
    IDirect3DTexture8* copy = BackBufferCopy();
    if (!copy) return 0;
    char path[MAX_PATH + 32];
    snprintf(path, sizeof path, "%s\\Cap", szCurrentDir);
    CreateDirectoryA(path, nullptr); // an existing folder is fine
    DWORD written = 0;
    for (int n = 1; n <= kMaxShots; ++n) {
        snprintf(path, sizeof path, "%s\\Cap\\Cap%d.pcx", szCurrentDir, n);
        FILE* probe = FileOpen(path, "rb");
        if (probe) {
            fclose(probe);
            continue;
        }
        written = ScreenShotWrite(copy, path);
        break;
    }
    copy->Release();
    return written;
}
