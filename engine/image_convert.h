// Pixel packing and row conversion shared by the image readers.
#pragma once

#include "engine/image.h"

#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little,
              "texture pixels are stored as little-endian words");

inline WORD ImageLoad16(const BYTE* p) {
    return static_cast<WORD>(p[0] | (p[1] << 8));
}
inline DWORD ImageLoad32(const BYTE* p) {
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
           (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24);
}
inline void ImageStore16(BYTE* p, WORD v) {
    memcpy(p, &v, 2);
}
inline void ImageStore32(BYTE* p, DWORD v) {
    memcpy(p, &v, 4);
}

// Alpha bit 15, then the top five bits of red, green and blue.
inline WORD ImagePack1555(BYTE r, BYTE g, BYTE b, bool opaque) {
    return static_cast<WORD>((opaque ? 0x8000 : 0) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}
// Alpha, red, green, blue in four bits each; a4 is already four bits.
inline WORD ImagePack4444(BYTE a4, BYTE r, BYTE g, BYTE b) {
    return static_cast<WORD>((a4 << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
}
inline DWORD ImagePack8888(BYTE a, BYTE r, BYTE g, BYTE b) {
    return (static_cast<DWORD>(a) << 24) | (static_cast<DWORD>(r) << 16) |
           (static_cast<DWORD>(g) << 8) | b;
}
// A 1-5-5-5 pixel widened to eight bits a channel: each five bits repeat into the low three so
// that 31 becomes 255; the alpha bit gives 255 or 0 and the colour is kept either way.
inline DWORD ImageExpand1555(WORD p) {
    DWORD r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
    return ImagePack8888((p & 0x8000) ? 255 : 0, static_cast<BYTE>((r << 3) | (r >> 2)),
                         static_cast<BYTE>((g << 3) | (g >> 2)),
                         static_cast<BYTE>((b << 3) | (b >> 2)));
}
// An A8R8G8B8 value in any destination format (the conversion of BMP pixels).
WORD ImageArgbTo16(DWORD argb, DWORD format);

// One destination row from one source row of n pixels; ctx is the routine's own table.
using ImageRowFn = void (*)(BYTE* dst, const BYTE* src, UINT n, const void* ctx);

void ImageRowIndexTo16(BYTE* dst, const BYTE* src, UINT n, const void* palette16);
void ImageRowIndexTo32(BYTE* dst, const BYTE* src, UINT n, const void* palette32);
void ImageRowCopy16(BYTE* dst, const BYTE* src, UINT n, const void*);
void ImageRowCopy32(BYTE* dst, const BYTE* src, UINT n, const void*);
void ImageRowZero16(BYTE* dst, const BYTE* src, UINT n, const void*);
void ImageRowZero32(BYTE* dst, const BYTE* src, UINT n, const void*);
// Blue, green, red, alpha source; ctx points to the BYTE alpha from which the bit is set.
void ImageRowBgraTo1555(BYTE* dst, const BYTE* src, UINT n, const void* alphaMin);
// A4 is alpha >> 4 when alpha is above 127, else 0.
void ImageRowBgraTo4444(BYTE* dst, const BYTE* src, UINT n, const void*);
void ImageRowBgrTo1555(BYTE* dst, const BYTE* src, UINT n, const void*); // opaque
void ImageRow1555To8888(BYTE* dst, const BYTE* src, UINT n, const void*);
// A8R8G8B8 words in memory order to the format that ctx points to (a DWORD).
void ImageRowArgbToFormat(BYTE* dst, const BYTE* src, UINT n, const void* format);

// Checks that a width x height picture fits the surface in that format.
bool ImageSurfaceFits(const ImageSurface& surface, UINT width, UINT height, DWORD format);

// Writes height rows of width pixels: surface row y takes source row y, or row height-1-y
// when bottomUp; the source rows are srcPitch bytes apart. The caller has checked the sizes.
void ImageWriteRows(const ImageSurface& surface, UINT width, UINT height, const BYTE* src,
                    size_t srcPitch, bool bottomUp, ImageRowFn fn, const void* ctx);
