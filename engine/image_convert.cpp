// Pixel packing and the row conversions of the image readers.
#include "engine/image_convert.h"

// The 0 for an unknown format is what makes ImageSurfaceFits refuse it.
UINT ImageFormatBytes(DWORD format) {
    switch (format) {
    case kImageA8R8G8B8:
    case kImageX8R8G8B8:
        return 4;
    case kImageR5G6B5:
    case kImageX1R5G5B5:
    case kImageA1R5G5B5:
    case kImageA4R4G4B4:
        return 2;
    default:
        return 0;
    }
}

// Low bits are dropped, not rounded: 0xFFFF8040 in R5G6B5 is 31, 32 and 8, or 0xFC08. Both 1-5-5-5
// formats take the default branch, with the top bit set from alpha 128 up.
WORD ImageArgbTo16(DWORD argb, DWORD format) {
    BYTE a = static_cast<BYTE>(argb >> 24), r = static_cast<BYTE>(argb >> 16);
    BYTE g = static_cast<BYTE>(argb >> 8), b = static_cast<BYTE>(argb);
    switch (format) {
    case kImageR5G6B5:
        return static_cast<WORD>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    case kImageA4R4G4B4:
        return ImagePack4444(static_cast<BYTE>(a >> 4), r, g, b);
    default:
        return ImagePack1555(r, g, b, a > 127);
    }
}

// The index is not checked here, so the palette must have an entry for every byte value that can
// occur in the row.
void ImageRowIndexTo16(BYTE* dst, const BYTE* src, UINT n, const void* palette16) {
    const WORD* pal = static_cast<const WORD*>(palette16);
    for (UINT x = 0; x < n; ++x)
        ImageStore16(dst + 2 * x, pal[src[x]]);
}

void ImageRowIndexTo32(BYTE* dst, const BYTE* src, UINT n, const void* palette32) {
    const DWORD* pal = static_cast<const DWORD*>(palette32);
    for (UINT x = 0; x < n; ++x)
        ImageStore32(dst + 4 * x, pal[src[x]]);
}

void ImageRowCopy16(BYTE* dst, const BYTE* src, UINT n, const void*) {
    memcpy(dst, src, 2 * size_t{n});
}
void ImageRowCopy32(BYTE* dst, const BYTE* src, UINT n, const void*) {
    memcpy(dst, src, 4 * size_t{n});
}
// The source is never touched, so ImageWriteRows may pass null for it.
void ImageRowZero16(BYTE* dst, const BYTE*, UINT n, const void*) {
    memset(dst, 0, 2 * size_t{n});
}
void ImageRowZero32(BYTE* dst, const BYTE*, UINT n, const void*) {
    memset(dst, 0, 4 * size_t{n});
}

// The threshold is inclusive: with a minimum of 128, alpha 128 sets the bit and 127 does not.
void ImageRowBgraTo1555(BYTE* dst, const BYTE* src, UINT n, const void* alphaMin) {
    BYTE min = *static_cast<const BYTE*>(alphaMin);
    for (UINT x = 0; x < n; ++x, src += 4)
        ImageStore16(dst + 2 * x, ImagePack1555(src[2], src[1], src[0], src[3] >= min));
}

void ImageRowBgraTo4444(BYTE* dst, const BYTE* src, UINT n, const void*) {
    for (UINT x = 0; x < n; ++x, src += 4) {
        // The result is either 0 or 8 to 15: alpha 127 gives 0 and 128 gives 8, so faint pixels
        // vanish completely.
        BYTE a4 = src[3] > 127 ? static_cast<BYTE>(src[3] >> 4) : 0;
        ImageStore16(dst + 2 * x, ImagePack4444(a4, src[2], src[1], src[0]));
    }
}

void ImageRowBgrTo1555(BYTE* dst, const BYTE* src, UINT n, const void*) {
    for (UINT x = 0; x < n; ++x, src += 3)
        ImageStore16(dst + 2 * x, ImagePack1555(src[2], src[1], src[0], true));
}

void ImageRow1555To8888(BYTE* dst, const BYTE* src, UINT n, const void*) {
    for (UINT x = 0; x < n; ++x)
        ImageStore32(dst + 4 * x, ImageExpand1555(ImageLoad16(src + 2 * x)));
}

// The source words lie in memory as blue, green, red, alpha, so A8R8G8B8 is a plain copy. Formats
// other than the two 32-bit ones go to ImageArgbTo16, so the caller must have refused unknown ones
// first.
void ImageRowArgbToFormat(BYTE* dst, const BYTE* src, UINT n, const void* format) {
    DWORD f = *static_cast<const DWORD*>(format);
    if (f == kImageA8R8G8B8) {
        memcpy(dst, src, 4 * size_t{n});
    } else if (f == kImageX8R8G8B8) {
        // The unused byte reads as opaque wherever a stage takes alpha from it anyway.
        for (UINT x = 0; x < n; ++x)
            ImageStore32(dst + 4 * x, ImageLoad32(src + 4 * x) | 0xFF000000u);
    } else {
        for (UINT x = 0; x < n; ++x)
            ImageStore16(dst + 2 * x, ImageArgbTo16(ImageLoad32(src + 4 * x), f));
    }
}

// Run this before any row is written, as the row routines check no bounds. It also refuses empty
// pictures and a null surface.
bool ImageSurfaceFits(const ImageSurface& surface, UINT width, UINT height, DWORD format) {
    UINT bpp = ImageFormatBytes(format);
    if (!surface.m_pBits || bpp == 0 || width == 0 || height == 0) return false;
    if (width > surface.m_uWidth || height > surface.m_uHeight) return false;
    // The pitch must be positive, because rows are addressed with it as an unsigned offset, and
    // must hold a whole row: 100 pixels of 16 bits need at least 200 bytes.
    return surface.m_iPitch > 0 && static_cast<uint64_t>(surface.m_iPitch) >= uint64_t{width} * bpp;
}

// Flipping is done only by the choice of source row, so the row routines need not know about it.
// The context pointer goes unchanged to each call.
void ImageWriteRows(const ImageSurface& surface, UINT width, UINT height, const BYTE* src,
                    size_t srcPitch, bool bottomUp, ImageRowFn fn, const void* ctx) {
    BYTE* dst = static_cast<BYTE*>(surface.m_pBits);
    for (UINT y = 0; y < height; ++y) {
        // For height 4 and bottomUp, surface rows 0 to 3 read source rows 3 to 0.
        size_t row = bottomUp ? height - 1 - y : y;
        fn(dst + size_t{y} * static_cast<size_t>(surface.m_iPitch),
           src ? src + row * srcPitch : nullptr, width, ctx);
    }
}
