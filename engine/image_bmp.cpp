// Windows bitmaps as the utility library reads them for the texture cache: uncompressed or
// bit-field pictures of 1, 4, 8, 16, 24 or 32 bits, bottom-up or top-down.
#include "engine/image_convert.h"

#include <bit>

namespace {

constexpr size_t kBmpFileHeaderBytes = 14;
// The cap is 20971520 bytes. A longer file is cut there, and BmpParse then refuses it if its rows
// reach past the cut.
constexpr size_t kBmpMaxFileBytes = 4 * size_t{kImageBufferBytes};
enum : DWORD { kBiRgb = 0, kBiBitFields = 3, kBiAlphaBitFields = 6 };

// One colour channel of a 16- or 32-bit pixel, described by its mask so that 5-, 6- and 8-bit
// channels share one conversion.
struct BmpChannel {
    DWORD m_dwMask;
    int m_iShift;
    DWORD m_dwMax; // the mask's value range, 0 for a channel the file does not give
};

// What BmpParse learns from the headers. The palette is filled only when it is called with data
// true, and the masks matter only for 16 and 32 bits.
struct BmpInfo {
    UINT m_uWidth;
    UINT m_uHeight;
    bool m_bTopDown;
    UINT m_uBits;
    size_t m_uDataOffset;
    size_t m_uStride;
    bool m_bHasAlpha;
    UINT m_uColors;
    BYTE m_byPalette[256][4]; // blue, green, red, unused
    BmpChannel m_aChannel[4]; // red, green, blue, alpha
};

// The lowest set bit gives the shift and the shifted mask gives the largest value: 0x03E0 gives
// shift 5 and maximum 31. Zero is handled first because countr_zero(0) is 32, and shifting a DWORD
// by 32 is undefined.
BmpChannel BmpChannelFrom(DWORD mask) {
    if (mask == 0) return {0, 0, 0};
    int shift = std::countr_zero(mask);
    return {mask, shift, mask >> shift};
}

// Scales the channel to 0..255, rounding to nearest: 16 of 31 gives (16 * 255 + 15) / 31 = 132,
// and 31 gives 255. The 64-bit product leaves room for masks wider than 24 bits.
BYTE BmpChannelValue(const BmpChannel& c, DWORD pixel) {
    if (c.m_dwMax == 0) return 0;
    uint64_t v = (pixel & c.m_dwMask) >> c.m_iShift;
    return static_cast<BYTE>((v * 255 + c.m_dwMax / 2) / c.m_dwMax);
}

// Reads and checks the headers; with the whole file (data true) also checks that the
// palette and every row lie inside it.
bool BmpParse(const BYTE* file, size_t size, bool data, BmpInfo* info) {
    *info = {};
    // 26 bytes cover the file header and the shortest info header, so the size field and all
    // fields of the 12-byte form can be read without another check.
    if (size < kBmpFileHeaderBytes + 12 || file[0] != 'B' || file[1] != 'M') return false;
    size_t offBits = ImageLoad32(file + 10);
    const BYTE* ih = file + kBmpFileHeaderBytes;
    DWORD ihSize = ImageLoad32(ih);
    int64_t w, h;
    UINT planes, bits;
    DWORD compression = kBiRgb, colorsUsed = 0;
    size_t paletteEntryBytes = 4;
    // The 12-byte header has unsigned 16-bit sizes, so such a picture is always bottom-up, and its
    // palette entries are three bytes instead of four.
    if (ihSize == 12) {
        w = ImageLoad16(ih + 4);
        h = ImageLoad16(ih + 6);
        planes = ImageLoad16(ih + 8);
        bits = ImageLoad16(ih + 10);
        paletteEntryBytes = 3;
    } else if (ihSize >= 40 && ihSize <= 124) {
        if (size < kBmpFileHeaderBytes + ihSize) return false;
        w = static_cast<int32_t>(ImageLoad32(ih + 4));
        h = static_cast<int32_t>(ImageLoad32(ih + 8));
        planes = ImageLoad16(ih + 12);
        bits = ImageLoad16(ih + 14);
        compression = ImageLoad32(ih + 16);
        colorsUsed = ImageLoad32(ih + 32);
    } else {
        return false;
    }
    info->m_bTopDown = h < 0;
    // A negative height marks a top-down picture. In 64 bits even the lowest 32-bit value can be
    // negated, and the range check below then refuses it.
    if (h < 0) h = -h;
    if (planes != 1 || w <= 0 || h <= 0 || w > 65535 || h > 65535) return false;
    info->m_uWidth = static_cast<UINT>(w);
    info->m_uHeight = static_cast<UINT>(h);
    info->m_uBits = bits;

    size_t afterHeader = kBmpFileHeaderBytes + ihSize;
    DWORD masks[4] = {0, 0, 0, 0};
    if (compression == kBiBitFields || compression == kBiAlphaBitFields) {
        if (bits != 16 && bits != 32) return false;
        // A 40-byte header keeps its masks after it, the longer ones inside.
        size_t count = compression == kBiAlphaBitFields ? 4 : 3;
        size_t at = afterHeader;
        if (ihSize >= 52) at = kBmpFileHeaderBytes + 40;
        if (ihSize >= 56) count = 4;
        if (at + 4 * count > size) return false;
        for (size_t i = 0; i < count; ++i)
            masks[i] = ImageLoad32(file + at + 4 * i);
        // Masks that follow a 40-byte header push back the earliest place for pixels: with three
        // masks it is 14 + 40 + 12 = 66, which the data offset is compared with below.
        if (ihSize < 52) afterHeader += 4 * (compression == kBiAlphaBitFields ? 4 : 3);
    } else if (compression == kBiRgb) {
        // Without masks in the file, 16 bits mean five bits a channel and 32 bits mean eight. The
        // alpha mask stays zero, so the spare bits are ignored and the picture is opaque.
        if (bits == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
        if (bits == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    } else {
        return false; // run-length and embedded pictures are not read
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    for (int i = 0; i < 4; ++i)
        info->m_aChannel[i] = BmpChannelFrom(masks[i]);
    info->m_bHasAlpha = masks[3] != 0;

    // Rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, which become 3 words
    // or 12 bytes.
    info->m_uStride = (size_t{info->m_uWidth} * bits + 31) / 32 * 4;
    info->m_uDataOffset = offBits;
    if (bits <= 8) {
        // A count of zero means the full palette for the depth, 16 entries at 4 bits. The limit of
        // 256 keeps the copy inside m_byPalette.
        size_t colors = colorsUsed ? colorsUsed : (size_t{1} << bits);
        if (colors > 256) colors = 256;
        info->m_uColors = static_cast<UINT>(colors);
        if (data) {
            if (afterHeader + colors * paletteEntryBytes > size) return false;
            for (size_t i = 0; i < colors; ++i)
                memcpy(info->m_byPalette[i], file + afterHeader + i * paletteEntryBytes, 3);
        }
    }
    if (data) {
        // The sum is 64-bit so that it cannot wrap before the comparison. Pixels must start after
        // the headers and the last row must be present with its padding.
        uint64_t end = uint64_t{offBits} + uint64_t{info->m_uStride} * info->m_uHeight;
        if (offBits < afterHeader || end > size) return false;
    }
    return true;
}

// One file row as A8R8G8B8 words; pixels of a picture without alpha are opaque.
void BmpRowToArgb(const BmpInfo& info, const BYTE* src, DWORD* out) {
    UINT n = info.m_uWidth;
    if (info.m_uBits <= 8) {
        UINT bits = info.m_uBits, perByte = 8 / bits, mask = (1u << bits) - 1;
        for (UINT x = 0; x < n; ++x) {
            // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1
            // by 0; at 1 bit, x = 0 shifts by 7.
            UINT shift = 8 - bits * (x % perByte + 1);
            UINT idx = (src[x / perByte] >> shift) & mask;
            // Entries past the file's palette stay zero: such an index reads as black.
            const BYTE* e = info.m_byPalette[idx];
            out[x] = ImagePack8888(255, e[2], e[1], e[0]);
        }
    } else if (info.m_uBits == 24) {
        for (UINT x = 0; x < n; ++x, src += 3)
            out[x] = ImagePack8888(255, src[2], src[1], src[0]);
    } else {
        const BmpChannel* c = info.m_aChannel;
        for (UINT x = 0; x < n; ++x) {
            DWORD p = info.m_uBits == 16 ? ImageLoad16(src + 2 * x) : ImageLoad32(src + 4 * x);
            BYTE a = info.m_bHasAlpha ? BmpChannelValue(c[3], p) : 255;
            out[x] = ImagePack8888(a, BmpChannelValue(c[0], p), BmpChannelValue(c[1], p),
                                   BmpChannelValue(c[2], p));
        }
    }
}

} // namespace

DWORD BmpReadHeader(const char* path, UINT* width, UINT* height, DWORD* hasAlpha) {
    *width = *height = 0;
    *hasAlpha = 0;
    // Room for the longest header BmpParse accepts and more. A file shorter than this is fine,
    // since the parser works from the count actually read.
    BYTE bytes[kBmpFileHeaderBytes + 124 + 16];
    long got = ImageFileRead(path, bytes, sizeof bytes);
    BmpInfo info;
    if (got < 0 || !BmpParse(bytes, static_cast<size_t>(got), false, &info)) return 0;
    *width = info.m_uWidth;
    *height = info.m_uHeight;
    *hasAlpha = info.m_bHasAlpha ? 1 : 0;
    return 1;
}

// Everything that can fail comes before the first row is written, so a 0 leaves the surface
// untouched. The size is reported before the fit test, so a caller whose surface is too small
// still learns it.
DWORD BmpDecode(const BYTE* file, size_t size, const ImageSurface& surface, DWORD format,
                UINT* width, UINT* height) {
    BmpInfo info;
    if (!file || !BmpParse(file, size, true, &info)) return 0;
    *width = info.m_uWidth;
    *height = info.m_uHeight;
    if (!ImageSurfaceFits(surface, info.m_uWidth, info.m_uHeight, format)) return 0;
    // One row of A8R8G8B8 words is the common step between every file depth and every destination
    // format, and it is reused for each row.
    DWORD* row = static_cast<DWORD*>(GlobalAlloc(GMEM_FIXED, size_t{info.m_uWidth} * 4));
    if (!row) return 0;
    BYTE* dst = static_cast<BYTE*>(surface.m_pBits);
    for (UINT y = 0; y < info.m_uHeight; ++y) {
        // Surface rows run from the top, so a bottom-up picture of height 4 takes file row 3 for y
        // = 0.
        size_t fileRow = info.m_bTopDown ? y : info.m_uHeight - 1 - y;
        BmpRowToArgb(info, file + info.m_uDataOffset + fileRow * info.m_uStride, row);
        ImageRowArgbToFormat(dst + size_t{y} * static_cast<size_t>(surface.m_iPitch),
                             reinterpret_cast<const BYTE*>(row), info.m_uWidth, &format);
    }
    GlobalFree(row);
    return 1;
}

DWORD BmpLoadToSurface(const char* path, const ImageSurface& surface, DWORD format, UINT* width,
                       UINT* height) {
    size_t size = 0;
    BYTE* block = ImageFileLoad(path, kBmpMaxFileBytes, &size);
    if (!block) return 0;
    DWORD ok = BmpDecode(block, size, surface, format, width, height);
    GlobalFree(block);
    return ok;
}
