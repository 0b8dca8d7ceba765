// The terrain's own texture slots: TGA and TXB pictures with an optional box-filtered mip
// chain, the blank texture, and the light map with the copy of its pixels that the light
// query reads.
#include "engine/terrain.h"

#include "engine/image.h"
#include "engine/image_convert.h"
#include "engine/terrain_internal.h"
#include "engine/texture_cache.h"
#include "shell/errorlog.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

enum class ImageKind { Tga, Txb };

const char kLightMapFailed[] = "Terrain LightMap Texture Load Failed !";
const char kOutOfMemory[] = "Terrain Run Out Memory !";

bool SlotValid(int slot) {
    return slot >= 0 && slot < kTerrainSlots;
}

void SlotEmpty(TerrainTextureSlot& s) {
    if (s.m_pTexture) s.m_pTexture->Release();
    s.m_pTexture = nullptr;
    s.m_bUsed = 0;
}

// One level from the one above it: each pixel from the 2 x 2 block above it (a block cut by
// an edge of one pixel repeats that pixel). A8R8G8B8 takes each channel's mean; the 1-5-5-5
// formats keep a pixel only where at least three of the four have the top bit set, so that
// the holes of a cut-out do not close up, and then take the colours' means.
void MipBoxFilter(const ImageSurface& src, const ImageSurface& dst, DWORD format) {
    const BYTE* s = static_cast<const BYTE*>(src.m_pBits);
    BYTE* d = static_cast<BYTE*>(dst.m_pBits);
    for (UINT y = 0; y < dst.m_uHeight; ++y) {
        const UINT y0 = std::min(2 * y, src.m_uHeight - 1);
        const UINT y1 = std::min(2 * y + 1, src.m_uHeight - 1);
        const BYTE* r0 = s + size_t{y0} * static_cast<size_t>(src.m_iPitch);
        const BYTE* r1 = s + size_t{y1} * static_cast<size_t>(src.m_iPitch);
        BYTE* out = d + size_t{y} * static_cast<size_t>(dst.m_iPitch);
        for (UINT x = 0; x < dst.m_uWidth; ++x) {
            const UINT x0 = std::min(2 * x, src.m_uWidth - 1);
            const UINT x1 = std::min(2 * x + 1, src.m_uWidth - 1);
            if (format == D3DFMT_A8R8G8B8) {
                const DWORD p[4] = {ImageLoad32(r0 + 4 * x0), ImageLoad32(r0 + 4 * x1),
                                    ImageLoad32(r1 + 4 * x0), ImageLoad32(r1 + 4 * x1)};
                DWORD v = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    DWORD sum = 0;
                    for (DWORD q : p)
                        sum += (q >> shift) & 0xFFu;
                    v |= (sum / 4) << shift;
                }
                ImageStore32(out + 4 * x, v);
                continue;
            }
            const WORD p[4] = {ImageLoad16(r0 + 2 * x0), ImageLoad16(r0 + 2 * x1),
                               ImageLoad16(r1 + 2 * x0), ImageLoad16(r1 + 2 * x1)};
            int set = 0;
            for (WORD q : p)
                set += (q & 0x8000) ? 1 : 0;
            WORD v = 0;
            if (set >= 3) {
                v = 0x8000;
                for (int shift = 0; shift < 15; shift += 5) {
                    DWORD sum = 0;
                    for (WORD q : p)
                        sum += (q >> shift) & 31u;
                    v = static_cast<WORD>(v | ((sum / 4) << shift));
                }
            }
            ImageStore16(out + 2 * x, v);
        }
    }
}

void MipChainFill(IDirect3DTexture8* tex, DWORD format, DWORD levels) {
    if (format == D3DFMT_A4R4G4B4) return; // its levels below the top stay as made
    const UINT count = std::min<UINT>(levels, tex->GetLevelCount());
    for (UINT i = 1; i < count; ++i) {
        ImageSurface above, level;
        if (!TextureLevelLock(tex, i - 1, &above)) return;
        if (TextureLevelLock(tex, i, &level)) {
            MipBoxFilter(above, level, format);
            tex->UnlockRect(i);
        }
        tex->UnlockRect(i - 1);
    }
}

// The path with its last three characters replaced by the reader's own ending; false when
// it is too short to have one or does not fit.
bool PathWithEnding(const char* path, const char* ending, char* out, size_t room) {
    const size_t n = strnlen(path, room);
    if (n >= room || n < 3) return false;
    memcpy(out, path, n - 3);
    memcpy(out + n - 3, ending, 3);
    out[n] = 0;
    return true;
}

int SlotLoad(int slot, const char* path, DWORD format, DWORD levels, ImageKind kind, BYTE* work1,
             BYTE* work2) {
    Terrain* t = pTerrain;
    if (!t || !t->m_pDevice || !SlotValid(slot) || !path) return -1;
    TerrainTextureSlot& s = t->m_aTexture[slot];
    SlotEmpty(s);

    char file[kTerrainTexturePathBytes * 2 + 64];
    if (!PathWithEnding(path, kind == ImageKind::Tga ? "tga" : "txb", file, sizeof file)) return -1;
    UINT w = 0, h = 0;
    bool header;
    if (kind == ImageKind::Tga) {
        TgaHeader hd;
        header = TgaReadHeader(file, &hd) != 0;
        w = hd.m_wWidth, h = hd.m_wHeight;
    } else {
        TxbHeader hd;
        header = TxbReadHeader(file, &hd) != 0;
        w = hd.m_wWidth, h = hd.m_wHeight;
    }
    if (!header || w == 0 || h == 0) return -1;
    s.m_dwWidth = w;
    s.m_dwHeight = h;
    s.m_dwFormat = format;
    const bool accepted = format == D3DFMT_A8R8G8B8 || format == D3DFMT_A1R5G5B5 ||
                          format == D3DFMT_A4R4G4B4 ||
                          (kind == ImageKind::Txb && format == D3DFMT_X1R5G5B5);
    if (!accepted) return -1;
    if (kind == ImageKind::Txb && (!work1 || !work2)) return -1;

    IDirect3DTexture8* tex = nullptr;
    if (FAILED(t->m_pDevice->CreateTexture(w, h, levels, 0, static_cast<D3DFORMAT>(format),
                                           D3DPOOL_MANAGED, &tex)) ||
        !tex)
        return -1;
    ImageSurface surface;
    DWORD ok = 0;
    if (TextureLevelLock(tex, 0, &surface)) {
        UINT fw, fh;
        ok = kind == ImageKind::Tga
                 ? TgaLoadToSurface(file, surface, format, &fw, &fh)
                 : TxbLoadToSurface(file, surface, format, &fw, &fh, work1, work2);
        tex->UnlockRect(0);
    }
    if (!ok) {
        tex->Release();
        return -1;
    }
    s.m_pTexture = tex;
    s.m_bUsed = 1;
    if (levels >= 2) MipChainFill(tex, format, levels);
    return slot;
}

// Whether the path ends in ".tga" or ".txb", in any case.
bool LightMapKind(const char* path, ImageKind* kind) {
    const size_t n = strlen(path);
    if (n < 3) return false;
    char e[4];
    for (int i = 0; i < 3; ++i)
        e[i] = static_cast<char>(tolower(static_cast<unsigned char>(path[n - 3 + i])));
    e[3] = 0;
    if (strcmp(e, "tga") == 0) {
        *kind = ImageKind::Tga;
        return true;
    }
    if (strcmp(e, "txb") == 0) {
        *kind = ImageKind::Txb;
        return true;
    }
    return false;
}

void LightMapRelease(Terrain* t) {
    if (SlotValid(t->m_iLightMapSlot)) SlotEmpty(t->m_aTexture[t->m_iLightMapSlot]);
    if (t->m_pLightMapPixels) GlobalFree(t->m_pLightMapPixels);
    t->m_pLightMapPixels = nullptr;
    t->m_iLightMapSlot = -1;
    t->m_bLightMapSlotUsed = 0;
}

// The light map's level 0 as width x height pixels, row after row.
bool LightMapCopy(Terrain* t) {
    TerrainTextureSlot& s = t->m_aTexture[t->m_iLightMapSlot];
    const uint64_t bytes = uint64_t{s.m_dwWidth} * s.m_dwHeight * 4;
    if (bytes == 0 || bytes > SIZE_MAX) return false;
    t->m_pLightMapPixels = static_cast<DWORD*>(GlobalAlloc(GMEM_FIXED, static_cast<size_t>(bytes)));
    if (!t->m_pLightMapPixels) {
        ErrorLogWrite(kOutOfMemory);
        return false;
    }
    ImageSurface level;
    if (!s.m_pTexture || !TextureLevelLock(s.m_pTexture, 0, &level)) return false;
    const bool fits = level.m_uWidth >= s.m_dwWidth && level.m_uHeight >= s.m_dwHeight;
    if (fits)
        for (DWORD y = 0; y < s.m_dwHeight; ++y)
            memcpy(t->m_pLightMapPixels + size_t{y} * s.m_dwWidth,
                   static_cast<const BYTE*>(level.m_pBits) + size_t{y} * level.m_iPitch,
                   size_t{s.m_dwWidth} * 4);
    s.m_pTexture->UnlockRect(0);
    return fits;
}

} // namespace

int TerrainLoadTextureTga(int slot, const char* path, DWORD format, DWORD levels) {
    return SlotLoad(slot, path, format, levels, ImageKind::Tga, nullptr, nullptr);
}

int TerrainLoadTextureTxb(int slot, const char* path, DWORD format, DWORD levels, BYTE* work1,
                          BYTE* work2) {
    return SlotLoad(slot, path, format, levels, ImageKind::Txb, work1, work2);
}

int TerrainMakeBlankTexture(DWORD format, UINT width, UINT height) {
    Terrain* t = pTerrain;
    if (!t || !t->m_pDevice) return -1;
    if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_A1R5G5B5 && format != D3DFMT_A4R4G4B4)
        return -1;
    // The slots of the textures the map file names stay theirs even when a texture was lost:
    // a patch naming a lost slot must draw untextured, not with whatever fills the hole.
    int slot = -1;
    for (int i = static_cast<int>(t->m_iTextureNum); i < kTerrainSlots; ++i)
        if (!t->m_aTexture[i].m_bUsed) {
            slot = i;
            break;
        }
    if (slot < 0) return -1;
    TerrainTextureSlot& s = t->m_aTexture[slot];
    SlotEmpty(s);
    IDirect3DTexture8* tex = nullptr;
    if (FAILED(t->m_pDevice->CreateTexture(width, height, 0, 0, static_cast<D3DFORMAT>(format),
                                           D3DPOOL_MANAGED, &tex)) ||
        !tex)
        return -1;
    ImageSurface level;
    if (!TextureLevelLock(tex, 0, &level)) {
        tex->Release();
        return -1;
    }
    for (UINT y = 0; y < level.m_uHeight; ++y)
        memset(static_cast<BYTE*>(level.m_pBits) + size_t{y} * level.m_iPitch, 0,
               size_t{level.m_uWidth} * ImageFormatBytes(format));
    tex->UnlockRect(0);
    snprintf(s.m_szName, sizeof s.m_szName, "Blank");
    s.m_pTexture = tex;
    s.m_bUsed = 1;
    s.m_dwFormat = format;
    s.m_dwWidth = width;
    s.m_dwHeight = height;
    return slot;
}

DWORD TerrainLoadLightMap(const char* dir, const char* file) {
    Terrain* t = pTerrain;
    if (!t || !dir || !file) return 0;
    BYTE* work1 = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, kImageBufferBytes));
    BYTE* work2 = work1 ? static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, kImageBufferBytes)) : nullptr;
    auto workFree = [&] {
        if (work1) GlobalFree(work1);
        if (work2) GlobalFree(work2);
        work1 = work2 = nullptr;
    };
    if (!work2) {
        workFree();
        return 0;
    }
    LightMapRelease(t);
    auto fail = [&](const char* line) -> DWORD {
        if (line) ErrorLogWrite(line);
        workFree();
        LightMapRelease(t);
        return 0;
    };

    char path[kTerrainTexturePathBytes * 2 + 64];
    const int len = snprintf(path, sizeof path, "%s\\%s", dir, file);
    ImageKind kind;
    // A light map the loader cannot read is no light map: a blank one would draw the floor
    // black, since the floor is modulated by it.
    if (len <= 0 || static_cast<size_t>(len) >= sizeof path || !LightMapKind(path, &kind))
        return fail(kLightMapFailed);
    t->m_iLightMapSlot =
        TerrainMakeBlankTexture(D3DFMT_A8R8G8B8, kTerrainLightMapSize, kTerrainLightMapSize);
    if (t->m_iLightMapSlot < 0) return fail(kLightMapFailed);
    const int slot =
        kind == ImageKind::Tga
            ? TerrainLoadTextureTga(t->m_iLightMapSlot, path, D3DFMT_A8R8G8B8, 0)
            : TerrainLoadTextureTxb(t->m_iLightMapSlot, path, D3DFMT_A8R8G8B8, 0, work1, work2);
    if (slot < 0) return fail(kLightMapFailed);
    workFree();
    if (!LightMapCopy(t)) return fail(nullptr);
    t->m_bLightMapSlotUsed = 1;
    return 1;
}
