// The texture cache: file textures in 128 slots, released by group, and a per-stage memory
// of what was bound so that drawing many quads from one atlas sets its texture once.
#include "engine/texture_cache.h"

#include "engine/image.h"
#include "engine/image_convert.h"

#include <algorithm>
#include <cstring>
#include <new>

// Turns image files into device textures held in numbered slots. A load picks its reader by the
// path's ending, takes a free slot, reads the picture's size from the header, creates a texture of
// that size and lets the image reader write into the locked top level. The loaded flag is set
// after the pixels are in, so a load that fails midway leaves its slot free for the next one.
// Binding compares the slot with what the stage was last given, and freeing a slot wipes it from
// that memory. Nothing here assigns pTextureCache: TextureCacheCreate just returns the cache, and
// loads fail until the pointer is set.
TextureCache* pTextureCache = nullptr;

// The image readers name the formats by the same numbers as the device.
static_assert(kImageA8R8G8B8 == DWORD{D3DFMT_A8R8G8B8} &&
              kImageX8R8G8B8 == DWORD{D3DFMT_X8R8G8B8} && kImageR5G6B5 == DWORD{D3DFMT_R5G6B5} &&
              kImageX1R5G5B5 == DWORD{D3DFMT_X1R5G5B5} &&
              kImageA1R5G5B5 == DWORD{D3DFMT_A1R5G5B5} && kImageA4R4G4B4 == DWORD{D3DFMT_A4R4G4B4});

namespace {

enum class TextureFile { Tga, Txb };

// Without this a reused slot number would look bound already. If slot 5 is on stage 0, is freed
// and then takes another file, TextureCacheBind(0, 5) would return 1 at once and the old picture
// would stay on the stage.
void SlotForgetBound(TextureCache* c, int slot) {
    for (int& b : c->m_iBound)
        if (b == slot) b = kTextureNoSlot;
}

// Releases the slot's texture and empties it; its format and group stay.
void SlotFree(TextureCache* c, int slot) {
    // The null test lets TextureCacheReleaseGroup and TextureCacheClear pass slots that are
    // already free.
    if (c->m_pTexture[slot]) c->m_pTexture[slot]->Release();
    c->m_pTexture[slot] = nullptr;
    c->m_szName[slot][0] = 0;
    c->m_dwLoaded[slot] = 0;
    c->m_dwWidth[slot] = 0;
    c->m_dwHeight[slot] = 0;
    // A stage may still hold the old texture; a later texture in this slot must be set anew.
    SlotForgetBound(c, slot);
}

// The first slot whose loaded flag is clear, emptied of any texture left in it; -1 when the
// cache is full or has no device.
int SlotTake(TextureCache* c) {
    // The per-format loaders read pTextureCache without a test of their own and rely on this one:
    // they return on -1 before they touch the cache. The slot is not reserved here, so two calls
    // without a SlotFill between them give the same number.
    if (!c || !c->m_pDevice) return kTextureNoSlot;
    for (int i = 0; i < kTextureSlots; ++i) {
        if (c->m_dwLoaded[i]) continue;
        if (c->m_pTexture[i]) {
            c->m_pTexture[i]->Release();
            c->m_pTexture[i] = nullptr;
            SlotForgetBound(c, i);
        }
        return i;
    }
    return kTextureNoSlot;
}

// The slot now holds the texture: name (cut to the slot's room) and loaded flag.
int SlotFill(TextureCache* c, int slot, IDirect3DTexture8* tex, const char* path) {
    c->m_pTexture[slot] = tex;
    snprintf(c->m_szName[slot], kTextureNameBytes, "%s", path);
    c->m_dwLoaded[slot] = 1;
    return slot;
}

// Averages the 2 x 2 block above each pixel of a level; at an edge of one pixel the block
// repeats that pixel.
void MipFill(const ImageSurface& src, const ImageSurface& dst, DWORD format) {
    const BYTE* s = static_cast<const BYTE*>(src.m_pBits);
    BYTE* d = static_cast<BYTE*>(dst.m_pBits);
    for (UINT y = 0; y < dst.m_uHeight; ++y) {
        // The clamp handles levels that are one pixel high or wide. From a 4 x 1 level to a 2 x 1
        // level, y is 0 and both rows become row 0, so each result averages two distinct pixels,
        // each counted twice.
        UINT y0 = std::min(2 * y, src.m_uHeight - 1), y1 = std::min(2 * y + 1, src.m_uHeight - 1);
        const BYTE* r0 = s + size_t{y0} * src.m_iPitch;
        const BYTE* r1 = s + size_t{y1} * src.m_iPitch;
        BYTE* out = d + size_t{y} * dst.m_iPitch;
        for (UINT x = 0; x < dst.m_uWidth; ++x) {
            UINT x0 = std::min(2 * x, src.m_uWidth - 1), x1 = std::min(2 * x + 1, src.m_uWidth - 1);
            if (format == D3DFMT_A8R8G8B8) {
                DWORD p[4] = {ImageLoad32(r0 + 4 * x0), ImageLoad32(r0 + 4 * x1),
                              ImageLoad32(r1 + 4 * x0), ImageLoad32(r1 + 4 * x1)};
                DWORD v = 0;
                // Alpha is averaged like the three colours, byte by byte and rounded down: 255,
                // 255, 255 and 0 sum to 765 and give 191.
                for (int shift = 0; shift < 32; shift += 8) {
                    DWORD sum = 0;
                    for (DWORD q : p)
                        sum += (q >> shift) & 0xFF;
                    v |= (sum / 4) << shift;
                }
                ImageStore32(out + 4 * x, v);
            } else {
                WORD p[4] = {ImageLoad16(r0 + 2 * x0), ImageLoad16(r0 + 2 * x1),
                             ImageLoad16(r1 + 2 * x0), ImageLoad16(r1 + 2 * x1)};
                int opaque = 0;
                for (WORD q : p)
                    opaque += (q & 0x8000) ? 1 : 0;
                // A block mostly transparent stays transparent, so cut-outs keep their edge.
                WORD v = 0;
                // The colour of a transparent pixel counts in the average too. Three opaque pixels
                // with a channel at 31 and a clear one at 0 sum to 744 after widening; 744 / 4 is
                // 186, and 186 >> 3 stores 23 with the top bit set. With two opaque pixels the
                // whole result is 0, colour included.
                if (opaque >= 3) {
                    v = 0x8000;
                    for (int shift = 0; shift < 15; shift += 5) {
                        DWORD sum = 0;
                        for (WORD q : p)
                            sum += ((q >> shift) & 31u) << 3;
                        v = static_cast<WORD>(v | (((sum / 4) >> 3) << shift));
                    }
                }
                ImageStore16(out + 2 * x, v);
            }
        }
    }
}

// Runs from level 1 downwards because each level is made from the one above, which must hold its
// final pixels by then. The format test matches the one in MipLevelCount, and MipFill depends on
// it: it treats whatever is not A8R8G8B8 as 16-bit pixels with the opacity in the top bit. A level
// that cannot be locked is skipped and does not fail the load.
void MipChainFill(IDirect3DTexture8* tex, DWORD format) {
    if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_A1R5G5B5) return;
    for (UINT i = 1; i < tex->GetLevelCount(); ++i) {
        ImageSurface above, level;
        if (!TextureLevelLock(tex, i - 1, &above)) continue;
        if (TextureLevelLock(tex, i, &level)) {
            MipFill(above, level, format);
            tex->UnlockRect(i);
        }
        tex->UnlockRect(i - 1);
    }
}

// The number of levels to make: only those that get filled, at most the whole chain.
UINT MipLevelCount(UINT width, UINT height, DWORD format, DWORD levels) {
    if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_A1R5G5B5) return 1;
    UINT chain = 1;
    for (UINT m = std::max(width, height); m > 1; m >>= 1)
        ++chain;
    // A 256 x 64 picture has a chain of 9 levels (256 down to 1), so a request for 4 gives 4 and
    // one for 20 gives 9. A request for 0 becomes 1; passed on as 0, it would make Direct3D create
    // the whole chain.
    return std::clamp<UINT>(levels, 1, chain);
}

// The shared body of the four TGA and TXB loaders. Format and size go into the slot early and stay
// there after a failure, which does no harm since the loaded flag is still 0 and the next load
// overwrites them. The group is left alone: a caller that goes straight to a per-format loader
// gets the slot with the group id it had before.
int LoadTgaTxb(const char* path, DWORD format, DWORD levels, TextureFile kind) {
    TextureCache* c = pTextureCache;
    int slot = SlotTake(c);
    if (slot < 0) return kTextureNoSlot;
    c->m_dwFormat[slot] = format;
    UINT w = 0, h = 0;
    bool header;
    if (kind == TextureFile::Tga) {
        TgaHeader hd;
        header = TgaReadHeader(path, &hd) != 0;
        w = hd.m_wWidth;
        h = hd.m_wHeight;
    } else {
        TxbHeader hd;
        header = TxbReadHeader(path, &hd) != 0;
        w = hd.m_wWidth;
        h = hd.m_wHeight;
    }
    c->m_dwWidth[slot] = w;
    c->m_dwHeight[slot] = h;
    if (!header) return kTextureNoSlot;
    // The TXB reader works in the two shared blocks, which the constructor may have failed to
    // allocate. The TGA reader is not given them, so TGA loads go on without.
    if (kind == TextureFile::Txb && (!c->m_pFileBuffer || !c->m_pPixelBuffer))
        return kTextureNoSlot;

    IDirect3DTexture8* tex = nullptr;
    if (FAILED(c->m_pDevice->CreateTexture(w, h, MipLevelCount(w, h, format, levels), 0,
                                           static_cast<D3DFORMAT>(format),
                                           static_cast<D3DPOOL>(c->m_dwPool), &tex)))
        return kTextureNoSlot;
    ImageSurface surface;
    DWORD ok = 0;
    if (TextureLevelLock(tex, 0, &surface)) {
        UINT fw, fh;
        ok = kind == TextureFile::Tga ? TgaLoadToSurface(path, surface, format, &fw, &fh)
                                      : TxbLoadToSurface(path, surface, format, &fw, &fh,
                                                         c->m_pFileBuffer, c->m_pPixelBuffer);
        tex->UnlockRect(0);
    }
    // The slot does not own the texture until SlotFill, so it has to be released here or it would
    // leak.
    if (!ok) {
        tex->Release();
        return kTextureNoSlot;
    }
    // The top level must be unlocked by now, because the chain locks it again to read it.
    MipChainFill(tex, format);
    return SlotFill(c, slot, tex, path);
}

// The last three characters of the path, or "" when it is shorter or does not fit.
bool PathEnding(const char* path, char ending[4]) {
    if (!path) return false;
    // The count stops at 512, so a longer path is refused without being read to its end. On false
    // the ending is left unwritten, and callers must return before comparing it.
    size_t n = strnlen(path, kTexturePathBytes);
    if (n >= static_cast<size_t>(kTexturePathBytes) || n < 3) return false;
    memcpy(ending, path + n - 3, 3);
    ending[3] = 0;
    return true;
}

} // namespace

bool TextureLevelLock(IDirect3DTexture8* tex, UINT level, ImageSurface* surface) {
    D3DSURFACE_DESC desc;
    D3DLOCKED_RECT locked;
    // The description is fetched before the lock, so a false result leaves nothing locked and the
    // caller must not unlock. The surface takes the lock's own pitch, which can be larger than the
    // width times the pixel size; rows must be stepped by it.
    if (FAILED(tex->GetLevelDesc(level, &desc))) return false;
    if (FAILED(tex->LockRect(level, &locked, nullptr, 0))) return false;
    *surface = {locked.pBits, locked.Pitch, desc.Width, desc.Height};
    return true;
}

void TextureCacheCtor(TextureCache* c, IDirect3DDevice8* device) {
    memset(c, 0, sizeof *c);
    c->m_pDevice = device;
    // The memset left 0 in each stage, which would mean that slot 0 is bound, and the first bind
    // of slot 0 would then be skipped.
    for (int& b : c->m_iBound)
        b = kTextureNoSlot;
    // Direct3D keeps a system-memory copy of managed textures and restores them after a device
    // reset, so slots need no reloading then. They can also be locked, which the loaders need.
    c->m_dwPool = D3DPOOL_MANAGED;
    c->m_pFileBuffer = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, kImageBufferBytes));
    if (c->m_pFileBuffer)
        c->m_pPixelBuffer = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, kImageBufferBytes));
}

void TextureCacheDtor(TextureCache* c) {
    for (int i = 0; i < kTextureSlots; ++i) {
        // Goes by the pointer and not by the loaded flag, so a texture left in a slot marked free
        // is released as well.
        if (c->m_pTexture[i]) c->m_pTexture[i]->Release();
        c->m_pTexture[i] = nullptr;
        c->m_dwLoaded[i] = 0;
    }
    if (c->m_pFileBuffer) GlobalFree(c->m_pFileBuffer);
    if (c->m_pPixelBuffer) GlobalFree(c->m_pPixelBuffer);
    c->m_pFileBuffer = c->m_pPixelBuffer = nullptr;
}

TextureCache* TextureCacheCreate(IDirect3DDevice8* device) {
    TextureCache* c = new (std::nothrow) TextureCache;
    if (c) TextureCacheCtor(c, device);
    return c;
}

void TextureCacheDelete(TextureCache* c) {
    if (!c) return;
    TextureCacheDtor(c);
    delete c;
}

int TextureCacheLoad(const char* path, DWORD format, DWORD group) {
    if (!pTextureCache || !pTextureCache->m_pDevice) return kTextureNoSlot;
    char ending[4];
    if (!PathEnding(path, ending)) return kTextureNoSlot;
    int slot;
    if (strcmp(ending, "tga") == 0)
        slot = TextureCacheLoadTga(path, format);
    else if (strcmp(ending, "txb") == 0)
        slot = TextureCacheLoadTxb(path, format);
    else if (strcmp(ending, "bmp") == 0)
        slot = TextureCacheLoadBmp(path, format);
    else if (strcmp(ending, "pcx") == 0)
        slot = TextureCacheLoadPcx(path, format);
    else
        return kTextureNoSlot;
    // Stored after success alone, so a failed load cannot move a slot into another group.
    if (slot >= 0) pTextureCache->m_dwGroup[slot] = group;
    return slot;
}

int TextureCacheLoadMipmapped(const char* path, DWORD format, DWORD group, DWORD levels) {
    if (!pTextureCache || !pTextureCache->m_pDevice) return kTextureNoSlot;
    char ending[4];
    if (!PathEnding(path, ending)) return kTextureNoSlot;
    int slot;
    if (strcmp(ending, "tga") == 0)
        slot = TextureCacheLoadTgaMipmapped(path, format, levels);
    else if (strcmp(ending, "txb") == 0)
        slot = TextureCacheLoadTxbMipmapped(path, format, levels);
    else
        return kTextureNoSlot;
    if (slot >= 0) pTextureCache->m_dwGroup[slot] = group;
    return slot;
}

// With one level requested, the chain filling has no level to work on and the top is all there is.
int TextureCacheLoadTga(const char* path, DWORD format) {
    return LoadTgaTxb(path, format, 1, TextureFile::Tga);
}
int TextureCacheLoadTxb(const char* path, DWORD format) {
    return LoadTgaTxb(path, format, 1, TextureFile::Txb);
}
int TextureCacheLoadTgaMipmapped(const char* path, DWORD format, DWORD levels) {
    return LoadTgaTxb(path, format, levels, TextureFile::Tga);
}
int TextureCacheLoadTxbMipmapped(const char* path, DWORD format, DWORD levels) {
    return LoadTgaTxb(path, format, levels, TextureFile::Txb);
}

// The requested format is ignored, and the slot records the one chosen from the file. Unlike the
// other loaders, this one writes nothing into the slot until the pixels are loaded, so a failure
// leaves the slot's old format and size in place.
int TextureCacheLoadBmp(const char* path, DWORD) {
    TextureCache* c = pTextureCache;
    int slot = SlotTake(c);
    if (slot < 0) return kTextureNoSlot;
    // The file says the format, as the utility library's loader does: with an alpha mask
    // A8R8G8B8, otherwise X8R8G8B8.
    UINT w, h;
    DWORD alpha;
    if (!BmpReadHeader(path, &w, &h, &alpha)) return kTextureNoSlot;
    D3DFORMAT format = alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    IDirect3DTexture8* tex = nullptr;
    if (FAILED(c->m_pDevice->CreateTexture(w, h, 1, 0, format, static_cast<D3DPOOL>(c->m_dwPool),
                                           &tex)))
        return kTextureNoSlot;
    ImageSurface surface;
    DWORD ok = 0;
    if (TextureLevelLock(tex, 0, &surface)) {
        UINT fw, fh;
        ok = BmpLoadToSurface(path, surface, format, &fw, &fh);
        tex->UnlockRect(0);
    }
    if (!ok) {
        tex->Release();
        return kTextureNoSlot;
    }
    c->m_dwFormat[slot] = format;
    c->m_dwWidth[slot] = w;
    c->m_dwHeight[slot] = h;
    return SlotFill(c, slot, tex, path);
}

int TextureCacheLoadPcx(const char* path, DWORD format) {
    TextureCache* c = pTextureCache;
    int slot = SlotTake(c);
    if (slot < 0) return kTextureNoSlot;
    c->m_dwFormat[slot] = format;
    UINT w = 0, h = 0;
    DWORD header = PcxReadHeader(path, &w, &h);
    c->m_dwWidth[slot] = w;
    c->m_dwHeight[slot] = h;
    // The size is already stored at this point, before the work blocks are checked; a caller
    // should use it only when the load returned a slot.
    if (!header || !c->m_pFileBuffer || !c->m_pPixelBuffer) return kTextureNoSlot;
    IDirect3DTexture8* tex = nullptr;
    if (FAILED(c->m_pDevice->CreateTexture(w, h, 1, 0, static_cast<D3DFORMAT>(format),
                                           static_cast<D3DPOOL>(c->m_dwPool), &tex)))
        return kTextureNoSlot;
    ImageSurface surface;
    DWORD ok = 0;
    if (TextureLevelLock(tex, 0, &surface)) {
        UINT fw, fh;
        ok = PcxLoadToSurface(path, surface, format, &fw, &fh, c->m_pFileBuffer, c->m_pPixelBuffer);
        tex->UnlockRect(0);
    }
    if (!ok) {
        tex->Release();
        return kTextureNoSlot;
    }
    return SlotFill(c, slot, tex, path);
}

int TextureCacheBind(int stage, int slot) {
    TextureCache* c = pTextureCache;
    if (!c || !c->m_pDevice) return 0;
    // Whatever is set, the stage's memory follows what the stage really holds: a null
    // texture there means a later bind of any slot must reach the device.
    auto setNone = [c](int s) {
        c->m_pDevice->SetTexture(static_cast<DWORD>(s), nullptr);
        c->m_iBound[s] = kTextureNoSlot;
    };
    if (stage < 0 || stage >= static_cast<int>(kD3DStageCount)) {
        setNone(0);
        return 0;
    }
    if (slot < 0 || slot >= kTextureSlots || !c->m_dwLoaded[slot]) {
        setNone(stage);
        return 0;
    }
    // This early return saves the device call when many quads share an atlas. It trusts the
    // memory, so code that calls SetTexture on the device itself must be followed by
    // TextureCacheResetBind.
    if (c->m_iBound[stage] == slot) return 1;
    if (c->m_pTexture[slot]) {
        c->m_pDevice->SetTexture(static_cast<DWORD>(stage), c->m_pTexture[slot]);
        c->m_iBound[stage] = slot;
        return 1;
    }
    // A slot marked loaded but without a texture is given back here: with its flag cleared,
    // SlotTake can hand it out again.
    setNone(stage);
    c->m_dwLoaded[slot] = 0;
    return 0;
}

void TextureCacheResetBind() {
    if (!pTextureCache) return;
    for (int& b : pTextureCache->m_iBound)
        b = kTextureNoSlot;
}

// Slot numbers that callers kept for this group are stale afterwards. The next loads take the
// lowest free slots, so an old number may soon show a different picture.
void TextureCacheReleaseGroup(DWORD group) {
    if (!pTextureCache) return;
    for (int i = 0; i < kTextureSlots; ++i)
        if (pTextureCache->m_dwGroup[i] == group) SlotFree(pTextureCache, i);
}

// The device pointer and the work blocks stay, so loading can go on at once, starting again from
// slot 0.
int TextureCacheClear() {
    if (!pTextureCache) return 0;
    for (int i = 0; i < kTextureSlots; ++i)
        SlotFree(pTextureCache, i);
    return 0;
}
