// Textures and surfaces of the software device: pixel formats, locks, the ARGB copies the
// texture stages sample, rectangle copies and the update of a texture from system memory.
#include "platform/d3d/d3d_internal.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

namespace {

// Stores pixels for textures and plain surfaces, converts between their formats and ARGB, and
// moves rectangles between them. A texture owns a chain of level surfaces, and a level passes its
// reference counting on to that texture. Levels in 16-bit formats keep a second, expanded ARGB
// copy for sampling, which has to be refreshed after every write to the pixels. Writes to
// system-memory textures also grow one dirty rectangle, which UpdateTexture later carries to a
// default-pool texture. Drawing is queued, so the raster queue is flushed before pixels are
// locked, copied or freed.
std::atomic<int> gLive{0};

uint16_t Load16(const uint8_t* p) {
    uint16_t v;
    memcpy(&v, p, 2);
    return v;
}
uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

// Copies the top bits into the empty low bits so that the full range is reached: 31 gives 248 | 7
// = 255, 16 gives 128 | 4 = 132 and 0 stays 0. A plain shift would stop at 248 and make white
// slightly grey.
uint32_t Expand5(uint32_t v) {
    return (v << 3) | (v >> 2);
}
// The same for six bits: 63 gives 252 | 3 = 255 and 32 gives 128 | 2 = 130.
uint32_t Expand6(uint32_t v) {
    return (v << 2) | (v >> 4);
}

// Right and bottom are exclusive, so they may equal the width and height. Empty and reversed
// rectangles are refused as well.
bool RectValid(const RECT& r, int w, int h) {
    return r.left >= 0 && r.top >= 0 && r.right <= w && r.bottom <= h && r.left < r.right &&
           r.top < r.bottom;
}

// The rectangle of a level that a rectangle of level 0 covers (rounded outwards).
RECT RectForLevel(const RECT& r0, int level, int w, int h) {
    RECT r;
    r.left = r0.left >> level;
    r.top = r0.top >> level;
    // Adding 2^level - 1 before the shift rounds the exclusive edge up, while left and top round
    // down. For level 1, columns 3 to 5 become 1 to (5 + 1) >> 1 = 3, so both half-size texels
    // touched by columns 3 and 4 are included.
    r.right = (r0.right + (1 << level) - 1) >> level;
    r.bottom = (r0.bottom + (1 << level) - 1) >> level;
    r.right = std::min<LONG>(r.right, w);
    r.bottom = std::min<LONG>(r.bottom, h);
    return r;
}

// Neither clips nor converts: the callers must have cut the rectangle to both surfaces and checked
// that the formats match, because the pixel size of the source is used for both sides.
void CopyRows(D3DSurface* src, const RECT& from, D3DSurface* dst, int toX, int toY) {
    const int bpp = src->bytesPerPixel;
    const size_t bytes = static_cast<size_t>(from.right - from.left) * bpp;
    for (LONG y = from.top; y < from.bottom; ++y) {
        const uint8_t* s = src->Row(y) + static_cast<size_t>(from.left) * bpp;
        uint8_t* d = dst->Row(toY + (y - from.top)) + static_cast<size_t>(toX) * bpp;
        memmove(d, s, bytes);
    }
}

// After new pixels reached a surface: the copies the stages sample, and the dirt.
void SurfaceChanged(D3DSurface* s, const RECT& r) {
    // Only texture levels have a sampling copy and a container; for the other kinds there is
    // nothing to bring up to date.
    if (s->kind != D3DSurface::Kind::TextureLevel) return;
    s->SampleRefresh(r);
    D3DTexture* t = s->container;
    if (t->pool == D3DPOOL_SYSTEMMEM) {
        // Dirt is kept in level 0 coordinates, so a rectangle of level 2 covering 0 to 4 is
        // recorded as 0 to 16. DirtyAdd cuts off what then lies outside level 0.
        RECT r0{r.left << s->level, r.top << s->level, r.right << s->level, r.bottom << s->level};
        t->DirtyAdd(r0);
    }
}

} // namespace

// A texture counts once, however many levels it has, and a surface counts only when it is not a
// texture level. Creation and final release must stay paired for the total to return to zero.
void D3DLiveCount(int delta) {
    gLive += delta;
}
int TestD3DLiveObjects() {
    return gLive.load();
}

// ---- Formats ---------------------------------------------------------------------------

int D3DFormatBytes(D3DFORMAT f) {
    switch (f) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return 4;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
        return 2;
    default:
        return 0;
    }
}

// A range test that relies on the numeric order of the D3DFORMAT values: the six colour formats
// are consecutive, with A4R4G4B4 last. The render target test below stops one earlier and so
// leaves A4R4G4B4 out.
bool D3DFormatIsTexture(D3DFORMAT f) {
    return f >= D3DFMT_A8R8G8B8 && f <= D3DFMT_A4R4G4B4;
}
bool D3DFormatIsRenderTarget(D3DFORMAT f) {
    return f >= D3DFMT_A8R8G8B8 && f <= D3DFMT_A1R5G5B5;
}

uint32_t D3DPixelToArgb(D3DFORMAT f, const uint8_t* p) {
    switch (f) {
    case D3DFMT_A8R8G8B8:
        return Load32(p);
    case D3DFMT_X8R8G8B8:
        return Load32(p) | 0xFF000000u;
    case D3DFMT_R5G6B5: {
        uint32_t v = Load16(p);
        return 0xFF000000u | Expand5(v >> 11) << 16 | Expand6((v >> 5) & 63) << 8 | Expand5(v & 31);
    }
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: {
        uint32_t v = Load16(p);
        // X1R5G5B5 has no alpha, so its top bit is ignored and the pixel is opaque. In A1R5G5B5
        // that bit selects between alpha 255 and 0.
        uint32_t a = f == D3DFMT_X1R5G5B5 || (v & 0x8000) ? 0xFF000000u : 0;
        return a | Expand5((v >> 10) & 31) << 16 | Expand5((v >> 5) & 31) << 8 | Expand5(v & 31);
    }
    case D3DFMT_A4R4G4B4: {
        uint32_t v = Load16(p);
        // Multiplying by 17 repeats the four bits in both halves of the byte: 15 becomes 255 and 8
        // becomes 136.
        return ((v >> 12) & 15) * 17 << 24 | ((v >> 8) & 15) * 17 << 16 |
               ((v >> 4) & 15) * 17 << 8 | (v & 15) * 17;
    }
    default:
        return 0;
    }
}

// Narrowing drops the low bits without rounding or dithering. For R5G6B5, 0xFF8040C0 has red 128
// >> 3 = 16, green 64 >> 2 = 16 and blue 192 >> 3 = 24, which pack to 0x8218. An unsupported
// format leaves the target bytes untouched.
void D3DArgbToPixel(D3DFORMAT f, uint32_t c, uint8_t* p) {
    uint32_t a = c >> 24, r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
    uint16_t v16 = 0;
    switch (f) {
    case D3DFMT_A8R8G8B8:
        memcpy(p, &c, 4);
        return;
    case D3DFMT_X8R8G8B8:
        c |= 0xFF000000u;
        memcpy(p, &c, 4);
        return;
    case D3DFMT_R5G6B5:
        v16 = static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
        break;
    case D3DFMT_X1R5G5B5:
        v16 = static_cast<uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
        break;
    case D3DFMT_A1R5G5B5:
        // One bit of alpha: 128 and above becomes opaque, 127 and below fully transparent.
        v16 = static_cast<uint16_t>((a >= 128 ? 0x8000 : 0) | (r >> 3) << 10 | (g >> 3) << 5 |
                                    b >> 3);
        break;
    case D3DFMT_A4R4G4B4:
        v16 = static_cast<uint16_t>((a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4);
        break;
    default:
        return;
    }
    memcpy(p, &v16, 2);
}

// Converts a whole row with the format chosen once outside the loops, instead of once per pixel as
// D3DPixelToArgb would. Alpha is forced to 255 for every format, so A1R5G5B5 pixels with a clear
// alpha bit come out opaque here, unlike in D3DPixelToArgb.
void D3DRowToX8R8G8B8(D3DFORMAT f, const uint8_t* row, int width, uint32_t* out) {
    switch (f) {
    case D3DFMT_R5G6B5:
        for (int x = 0; x < width; ++x, row += 2) {
            const uint32_t v = Load16(row);
            out[x] = 0xFF000000u | Expand5(v >> 11) << 16 | Expand6((v >> 5) & 63) << 8 |
                     Expand5(v & 31);
        }
        break;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        for (int x = 0; x < width; ++x, row += 2) {
            const uint32_t v = Load16(row);
            out[x] = 0xFF000000u | Expand5((v >> 10) & 31) << 16 | Expand5((v >> 5) & 31) << 8 |
                     Expand5(v & 31);
        }
        break;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        for (int x = 0; x < width; ++x, row += 4)
            out[x] = Load32(row) | 0xFF000000u;
        break;
    default:
        // A4R4G4B4 takes this path, and its alpha is overwritten. Formats that D3DPixelToArgb
        // cannot read give opaque black.
        for (int x = 0; x < width; ++x, row += D3DFormatBytes(f))
            out[x] = D3DPixelToArgb(f, row) | 0xFF000000u;
        break;
    }
}

// ---- Surfaces --------------------------------------------------------------------------

D3DSurface* D3DSurfaceMake(D3DSurface::Kind kind, int width, int height, D3DFORMAT format,
                           D3DPOOL pool, DWORD usage, bool lockable) {
    int bpp = D3DFormatBytes(format);
    if (bpp == 0 || width <= 0 || height <= 0) return nullptr;
    D3DSurface* s = new (std::nothrow) D3DSurface;
    if (!s) return nullptr;
    s->kind = kind;
    s->format = format;
    s->pool = pool;
    s->usage = usage;
    s->width = width;
    s->height = height;
    s->bytesPerPixel = bpp;
    // Rows are packed without padding. SamplerBuild depends on this, since it passes the width as
    // the row step of 32-bit pixels that are sampled in place.
    s->pitch = width * bpp;
    s->lockable = lockable;
    s->pixels.assign(static_cast<size_t>(s->pitch) * height, 0);
    // Only 16-bit levels need the expanded copy. It is filled at once because zero pixels are not
    // zero ARGB in every format: in R5G6B5 a zero pixel expands to 0xFF000000, opaque black.
    if (kind == D3DSurface::Kind::TextureLevel && bpp == 2) {
        s->argb.resize(static_cast<size_t>(width) * height);
        s->SampleRefreshAll();
    }
    // Levels are left out of the count because CreateTexture counts the texture as a whole.
    if (kind != D3DSurface::Kind::TextureLevel) D3DLiveCount(1);
    return s;
}

D3DSurface* D3DSurfaceFromInterface(IDirect3DSurface8* s) {
    return static_cast<D3DSurface*>(s);
}
D3DTexture* D3DTextureFromInterface(IDirect3DTexture8* t) {
    return static_cast<D3DTexture*>(t);
}

const uint32_t* D3DSurface::SampleTexels() const {
    // 32-bit pixels already have the ARGB layout and are sampled straight from the surface, so
    // writes to them show without a refresh. The unused top byte of X8R8G8B8 is handled by the
    // sampler's orMask.
    if (bytesPerPixel == 4) return reinterpret_cast<const uint32_t*>(pixels.data());
    return argb.data();
}

// Expands the given rectangle of 16-bit pixels into argb. The rectangle must lie inside the
// surface, as nothing is clipped here. With 32-bit formats argb is empty and the call does
// nothing, which lets callers skip the format test.
void D3DSurface::SampleRefresh(const RECT& r) {
    if (argb.empty()) return;
    for (LONG y = r.top; y < r.bottom; ++y) {
        const uint8_t* src = Row(y) + static_cast<size_t>(r.left) * 2;
        uint32_t* dst = argb.data() + static_cast<size_t>(y) * width + r.left;
        for (LONG x = r.left; x < r.right; ++x, src += 2)
            *dst++ = D3DPixelToArgb(format, src);
    }
}

void D3DSurface::SampleRefreshAll() {
    SampleRefresh(RECT{0, 0, width, height});
}

ULONG IDirect3DSurface8::AddRef() {
    D3DSurface* s = static_cast<D3DSurface*>(this);
    // A level shares the count of its texture, so holding a level keeps the whole texture alive,
    // and releasing the last reference through a level frees the texture with all its levels.
    if (s->container) return s->container->AddRef();
    return ++s->refs;
}

ULONG IDirect3DSurface8::Release() {
    D3DSurface* s = static_cast<D3DSurface*>(this);
    if (s->container) return s->container->Release();
    ULONG left = --s->refs;
    if (left == 0) {
        raster::QueueFlush(); // queued triangles may still draw into it
        D3DLiveCount(-1);
        delete s;
    }
    return left;
}

HRESULT IDirect3DSurface8::GetDesc(D3DSURFACE_DESC* d) {
    D3DSurface* s = static_cast<D3DSurface*>(this);
    if (!d) return D3DERR_INVALIDCALL;
    d->Format = s->format;
    d->Type = D3DRTYPE_SURFACE;
    d->Usage = s->usage;
    d->Pool = s->pool;
    d->Size = static_cast<UINT>(s->pitch * s->height);
    d->MultiSampleType = D3DMULTISAMPLE_NONE;
    d->Width = static_cast<UINT>(s->width);
    d->Height = static_cast<UINT>(s->height);
    return D3D_OK;
}

HRESULT IDirect3DSurface8::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    D3DSurface* s = static_cast<D3DSurface*>(this);
    // One lock at a time: a second LockRect fails until UnlockRect, because only one rectangle and
    // one set of flags are remembered.
    if (!locked || s->locked || !s->lockable) return D3DERR_INVALIDCALL;
    raster::QueueFlush(); // the caller reads or writes the pixels
    RECT r = rect ? *rect : RECT{0, 0, s->width, s->height};
    if (!RectValid(r, s->width, s->height)) return D3DERR_INVALIDCALL;
    s->locked = true;
    s->lockRect = r;
    s->lockFlags = flags;
    // The pitch is that of the full surface even for a partial lock, while pBits points at the
    // first pixel of the rectangle. Callers must step by the pitch from row to row.
    locked->Pitch = s->pitch;
    locked->pBits = s->Row(r.top) + static_cast<size_t>(r.left) * s->bytesPerPixel;
    return D3D_OK;
}

HRESULT IDirect3DSurface8::UnlockRect() {
    D3DSurface* s = static_cast<D3DSurface*>(this);
    if (!s->locked) return D3DERR_INVALIDCALL;
    raster::QueueFlush(); // draws made while locked sample the copy rebuilt here
    s->locked = false;
    if (s->kind == D3DSurface::Kind::TextureLevel) {
        // The refresh runs even after a read-only lock; the flags only decide whether the
        // rectangle is also recorded as dirty.
        s->SampleRefresh(s->lockRect);
        D3DTexture* t = s->container;
        if (t->pool == D3DPOOL_SYSTEMMEM &&
            !(s->lockFlags & (D3DLOCK_READONLY | D3DLOCK_NO_DIRTY_UPDATE))) {
            const RECT& r = s->lockRect;
            t->DirtyAdd(RECT{r.left << s->level, r.top << s->level, r.right << s->level,
                             r.bottom << s->level});
        }
    }
    return D3D_OK;
}

// ---- Textures --------------------------------------------------------------------------

void D3DTexture::DirtyAdd(const RECT& r) {
    const D3DSurface* top = levels[0];
    // Clipping matters for rectangles scaled up from small levels: in an 8x1 texture, level 2 is
    // still one row high, and its bottom edge 1 << 2 = 4 is cut back to 1. A rectangle that ends
    // up empty adds no dirt.
    RECT c{std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min<LONG>(r.right, top->width),
           std::min<LONG>(r.bottom, top->height)};
    if (c.left >= c.right || c.top >= c.bottom) return;
    if (!dirty) {
        dirtyRect = c;
        dirty = true;
        return;
    }
    dirtyRect.left = std::min(dirtyRect.left, c.left);
    dirtyRect.top = std::min(dirtyRect.top, c.top);
    dirtyRect.right = std::max(dirtyRect.right, c.right);
    dirtyRect.bottom = std::max(dirtyRect.bottom, c.bottom);
}

// Stores raw pointers into the levels' pixel vectors, so it runs after all levels exist, and those
// vectors must not be reallocated afterwards.
void D3DTexture::SamplerBuild() {
    sampler.levelCount = static_cast<int>(levels.size());
    // X8R8G8B8 texels are sampled unconverted and may hold anything in the top byte, so the mask
    // makes them opaque. The 16-bit formats without alpha got their 255 when they were expanded.
    sampler.orMask = format == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0;
    for (size_t i = 0; i < levels.size(); ++i) {
        const D3DSurface* s = levels[i];
        sampler.level[i] = raster::Level{s->SampleTexels(), s->width, s->height, s->width};
    }
}

bool D3DTexture::AnyLevelLocked() const {
    for (const D3DSurface* s : levels)
        if (s->locked) return true;
    return false;
}

ULONG IDirect3DTexture8::AddRef() {
    return ++static_cast<D3DTexture*>(this)->refs;
}

ULONG IDirect3DTexture8::Release() {
    D3DTexture* t = static_cast<D3DTexture*>(this);
    ULONG left = --t->refs;
    if (left == 0) {
        raster::QueueFlush(); // queued triangles may still sample it
        // The levels are deleted directly, since calling Release on one would only come back to
        // this texture's count.
        for (D3DSurface* s : t->levels)
            delete s;
        D3DLiveCount(-1);
        delete t;
    }
    return left;
}

DWORD IDirect3DTexture8::GetLevelCount() {
    return static_cast<DWORD>(static_cast<D3DTexture*>(this)->levels.size());
}

HRESULT IDirect3DTexture8::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    D3DTexture* t = static_cast<D3DTexture*>(this);
    if (level >= t->levels.size()) return D3DERR_INVALIDCALL;
    return t->levels[level]->GetDesc(desc);
}

HRESULT IDirect3DTexture8::GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) {
    D3DTexture* t = static_cast<D3DTexture*>(this);
    if (!surface) return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (level >= t->levels.size()) return D3DERR_INVALIDCALL;
    // The caller's reference to the level is taken on the texture, matching the forwarding in the
    // surface's AddRef and Release.
    t->AddRef();
    *surface = t->levels[level];
    return D3D_OK;
}

HRESULT IDirect3DTexture8::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                                    DWORD flags) {
    D3DTexture* t = static_cast<D3DTexture*>(this);
    if (level >= t->levels.size()) return D3DERR_INVALIDCALL;
    return t->levels[level]->LockRect(locked, rect, flags);
}

HRESULT IDirect3DTexture8::UnlockRect(UINT level) {
    D3DTexture* t = static_cast<D3DTexture*>(this);
    if (level >= t->levels.size()) return D3DERR_INVALIDCALL;
    return t->levels[level]->UnlockRect();
}

HRESULT IDirect3DTexture8::AddDirtyRect(const RECT* rect) {
    D3DTexture* t = static_cast<D3DTexture*>(this);
    // A null rectangle marks all of level 0, and through it every level, as changed.
    t->DirtyAdd(rect ? *rect : RECT{0, 0, t->levels[0]->width, t->levels[0]->height});
    return D3D_OK;
}

// ---- Resource calls of the device ------------------------------------------------------

HRESULT IDirect3DDevice8::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage,
                                        D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    D3DDevice* dev = static_cast<D3DDevice*>(this);
    if (width == 0 || height == 0 || width > dev->caps.MaxTextureWidth ||
        height > dev->caps.MaxTextureHeight || !D3DFormatIsTexture(format) ||
        pool > D3DPOOL_SCRATCH)
        return D3DERR_INVALIDCALL;
    if ((usage & D3DUSAGE_RENDERTARGET) &&
        (pool != D3DPOOL_DEFAULT || !D3DFormatIsRenderTarget(format)))
        return D3DERR_INVALIDCALL;
    UINT chain = 1;
    // Counts the halvings of the longer side down to 1: 256x64 gives 8 halvings and so 9 levels.
    // Zero requested levels means this full chain, and asking for more is an error.
    for (UINT m = std::max(width, height); m > 1; m >>= 1)
        ++chain;
    if (levels == 0) levels = chain;
    if (levels > chain) return D3DERR_INVALIDCALL;

    D3DTexture* t = new (std::nothrow) D3DTexture;
    if (!t) return D3DERR_OUTOFVIDEOMEMORY;
    t->format = format;
    t->pool = pool;
    t->usage = usage;
    for (UINT i = 0; i < levels; ++i) {
        // The shorter side reaches 1 first and stays there: level 2 of an 8x2 texture is 2x1, not
        // 2x0.
        int w = std::max(1, static_cast<int>(width >> i)),
            h = std::max(1, static_cast<int>(height >> i));
        D3DSurface* s =
            D3DSurfaceMake(D3DSurface::Kind::TextureLevel, w, h, format, pool, usage, true);
        if (!s) {
            // The texture has neither been counted nor handed out yet, so the finished levels are
            // simply deleted, with no flush and no change to the live count.
            for (D3DSurface* made : t->levels)
                delete made;
            delete t;
            return D3DERR_OUTOFVIDEOMEMORY;
        }
        s->container = t;
        s->level = static_cast<int>(i);
        t->levels.push_back(s);
    }
    t->SamplerBuild();
    D3DLiveCount(1);
    *out = t;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format,
                                             D3DMULTISAMPLE_TYPE multiSample, BOOL lockable,
                                             IDirect3DSurface8** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    // With at most 4096 on each side and 4 bytes per pixel, the size stays at or below 67108864
    // bytes, which fits the int arithmetic used for pitch and size.
    if (multiSample != D3DMULTISAMPLE_NONE || !D3DFormatIsRenderTarget(format) || width == 0 ||
        height == 0 || width > 4096 || height > 4096)
        return D3DERR_INVALIDCALL;
    D3DSurface* s = D3DSurfaceMake(D3DSurface::Kind::RenderTarget, static_cast<int>(width),
                                   static_cast<int>(height), format, D3DPOOL_DEFAULT,
                                   D3DUSAGE_RENDERTARGET, lockable != 0);
    if (!s) return D3DERR_OUTOFVIDEOMEMORY;
    *out = s;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                                    D3DMULTISAMPLE_TYPE multiSample,
                                                    IDirect3DSurface8** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (multiSample != D3DMULTISAMPLE_NONE ||
        (format != D3DFMT_D16 && format != D3DFMT_D16_LOCKABLE) || width == 0 || height == 0 ||
        width > 4096 || height > 4096)
        return D3DERR_INVALIDCALL;
    // Whether a depth surface can be locked follows from its format alone: D16_LOCKABLE can, D16
    // cannot.
    D3DSurface* s = D3DSurfaceMake(D3DSurface::Kind::Depth, static_cast<int>(width),
                                   static_cast<int>(height), format, D3DPOOL_DEFAULT,
                                   D3DUSAGE_DEPTHSTENCIL, format == D3DFMT_D16_LOCKABLE);
    if (!s) return D3DERR_OUTOFVIDEOMEMORY;
    *out = s;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                                             IDirect3DSurface8** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (!D3DFormatIsTexture(format) || width == 0 || height == 0 || width > 4096 || height > 4096)
        return D3DERR_INVALIDCALL;
    D3DSurface* s = D3DSurfaceMake(D3DSurface::Kind::Image, static_cast<int>(width),
                                   static_cast<int>(height), format, D3DPOOL_SYSTEMMEM, 0, true);
    if (!s) return D3DERR_OUTOFVIDEOMEMORY;
    *out = s;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::CopyRects(IDirect3DSurface8* srcI, const RECT* rects, UINT count,
                                    IDirect3DSurface8* dstI, const POINT* points) {
    D3DSurface* src = static_cast<D3DSurface*>(srcI);
    D3DSurface* dst = static_cast<D3DSurface*>(dstI);
    // The formats must be identical because the copy moves raw bytes. Locked and depth surfaces
    // are refused too.
    if (!src || !dst || src->format != dst->format || src->locked || dst->locked ||
        src->kind == D3DSurface::Kind::Depth || dst->kind == D3DSurface::Kind::Depth)
        return D3DERR_INVALIDCALL;
    raster::QueueFlush();
    const RECT whole{0, 0, src->width, src->height};
    if (!rects || count == 0) {
        rects = &whole;
        count = 1;
    }
    for (UINT i = 0; i < count; ++i) {
        RECT r = rects[i];
        LONG toX = points ? points[i].x : r.left;
        LONG toY = points ? points[i].y : r.top;
        // Clip to the source, then to the destination, moving the target point along.
        if (r.left < 0) toX -= r.left, r.left = 0;
        // Moving the source edge by some amount moves the target by the same amount, so the
        // remaining pixels land where they would have without clipping: top -2 with target row 5
        // becomes top 0 with target row 7.
        if (r.top < 0) toY -= r.top, r.top = 0;
        r.right = std::min<LONG>(r.right, src->width);
        r.bottom = std::min<LONG>(r.bottom, src->height);
        // The same in the other direction: a target column of -3 skips the first three source
        // columns and starts at 0.
        if (toX < 0) r.left -= toX, toX = 0;
        if (toY < 0) r.top -= toY, toY = 0;
        // Limits the size to the room left in the destination. With width 8 and toX 6, a source
        // range of 0 to 5 shrinks to 0 to 2. A target beyond the edge leaves no room, and the test
        // below skips that rectangle.
        r.right = std::min<LONG>(r.right, r.left + (dst->width - toX));
        r.bottom = std::min<LONG>(r.bottom, r.top + (dst->height - toY));
        if (r.left >= r.right || r.top >= r.bottom) continue;
        CopyRows(src, r, dst, toX, toY);
        SurfaceChanged(dst, RECT{toX, toY, toX + (r.right - r.left), toY + (r.bottom - r.top)});
    }
    return D3D_OK;
}

HRESULT IDirect3DDevice8::UpdateTexture(IDirect3DTexture8* srcI, IDirect3DTexture8* dstI) {
    D3DTexture* src = static_cast<D3DTexture*>(srcI);
    D3DTexture* dst = static_cast<D3DTexture*>(dstI);
    if (!src || !dst || src->pool != D3DPOOL_SYSTEMMEM || dst->pool != D3DPOOL_DEFAULT ||
        src->format != dst->format)
        return D3DERR_INVALIDCALL;
    // Nothing changed since the last complete update, so the call succeeds without copying.
    if (!src->dirty) return D3D_OK;
    raster::QueueFlush();
    size_t levels = std::min(src->levels.size(), dst->levels.size());
    for (size_t i = 0; i < levels; ++i) {
        D3DSurface* s = src->levels[i];
        D3DSurface* d = dst->levels[i];
        if (s->locked || d->locked) return D3DERR_INVALIDCALL;
        RECT r = RectForLevel(src->dirtyRect, static_cast<int>(i), s->width, s->height);
        // The two textures may differ in size, so the rectangle is cut to the destination level as
        // well. Level i goes to level i, without scaling.
        r.right = std::min<LONG>(r.right, d->width);
        r.bottom = std::min<LONG>(r.bottom, d->height);
        if (r.left >= r.right || r.top >= r.bottom) continue;
        CopyRows(s, r, d, r.left, r.top);
        // Only the sampling copy needs care here: the destination is in the default pool, which
        // does not track dirt in this way.
        d->SampleRefresh(r);
    }
    // Cleared only after the last level, so a call that stops at a locked level keeps the
    // rectangle for the next attempt.
    src->dirty = false;
    return D3D_OK;
}
