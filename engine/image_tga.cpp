// The uncompressed TGA pictures the client reads: colour-mapped with a 24-bit map, or true
// colour of 16, 24 or 32 bits. Rows are always taken bottom row first.
#include "engine/image_convert.h"

namespace {

constexpr int kTgaMapEntries = 256; // entries kept; a longer map is skipped past

void TgaParseHeader(const BYTE* b, TgaHeader* h) {
    h->m_byIdLength = b[0];
    h->m_byColorMapType = b[1];
    h->m_byImageType = b[2];
    h->m_wFirstEntry = ImageLoad16(b + 3);
    h->m_wMapLength = ImageLoad16(b + 5);
    h->m_byEntrySize = b[7];
    h->m_wXOrigin = ImageLoad16(b + 8);
    h->m_wYOrigin = ImageLoad16(b + 10);
    h->m_wWidth = ImageLoad16(b + 12);
    h->m_wHeight = ImageLoad16(b + 14);
    h->m_byDepth = b[16];
    h->m_byDescriptor = b[17];
}

// The colour map as blue, green, red bytes; magenta entries are the transparent ones.
// Entries the map does not give read as opaque black.
struct TgaMap {
    BYTE m_byRgb[kTgaMapEntries][3];
    bool m_bClear[kTgaMapEntries];
};

void TgaBuildPalettes(const TgaMap& map, DWORD format, WORD* pal16, DWORD* pal32) {
    for (int i = 0; i < kTgaMapEntries; ++i) {
        BYTE r = map.m_byRgb[i][0], g = map.m_byRgb[i][1], b = map.m_byRgb[i][2];
        if (format == kImageA8R8G8B8)
            pal32[i] = map.m_bClear[i] ? 0 : ImagePack8888(255, r, g, b);
        else
            pal16[i] = map.m_bClear[i] ? 0 : ImagePack1555(r, g, b, true);
    }
}

// What each destination converts (image type, depth); any other pair is not read. Type 0
// holds no pixels and fills the picture with zero whatever its depth.
struct TgaConversion {
    DWORD m_dwFormat;
    BYTE m_byType;
    BYTE m_byDepth;
    ImageRowFn m_pfnRow;
};
const TgaConversion kTgaConversions[] = {
    {kImageA1R5G5B5, 0, 0, ImageRowZero16},
    {kImageA1R5G5B5, 1, 8, ImageRowIndexTo16},
    {kImageA1R5G5B5, 2, 32, ImageRowBgraTo1555}, // alpha bit from alpha above 127
    {kImageA1R5G5B5, 2, 16, ImageRowCopy16},
    {kImageA1R5G5B5, 2, 24, ImageRowBgrTo1555}, // opaque
    {kImageA4R4G4B4, 0, 0, ImageRowZero16},
    {kImageA4R4G4B4, 2, 32, ImageRowBgraTo4444},
    {kImageA8R8G8B8, 0, 0, ImageRowZero32},
    {kImageA8R8G8B8, 1, 8, ImageRowIndexTo32},
    {kImageA8R8G8B8, 1, 32, ImageRowCopy32},
    {kImageA8R8G8B8, 2, 32, ImageRowCopy32},
    {kImageA8R8G8B8, 2, 16, ImageRow1555To8888},
};

} // namespace

DWORD TgaReadHeader(const char* path, TgaHeader* header) {
    *header = {};
    BYTE bytes[kTgaHeaderBytes];
    if (ImageFileRead(path, bytes, sizeof bytes) != static_cast<long>(sizeof bytes)) return 0;
    TgaParseHeader(bytes, header);
    return 1;
}

DWORD TgaDecode(const BYTE* file, size_t size, const ImageSurface& surface, DWORD format,
                UINT* width, UINT* height) {
    if (!file || size < kTgaHeaderBytes) return 0;
    TgaHeader h;
    TgaParseHeader(file, &h);
    UINT w = h.m_wWidth, ht = h.m_wHeight;
    *width = w;
    *height = ht;
    uint64_t data = kTgaHeaderBytes + uint64_t{h.m_byIdLength};

    // Only a 24-bit map is read; then the pixels follow it.
    TgaMap map = {};
    if (h.m_byImageType == 1) {
        if (h.m_byEntrySize != 24) return 0;
        uint64_t mapBytes = uint64_t{h.m_wMapLength} * 3;
        if (data + mapBytes > size) return 0;
        const BYTE* e = file + data;
        for (int i = 0; i < h.m_wMapLength && i < kTgaMapEntries; ++i, e += 3) {
            map.m_byRgb[i][0] = e[2];
            map.m_byRgb[i][1] = e[1];
            map.m_byRgb[i][2] = e[0];
            map.m_bClear[i] = e[0] == 255 && e[1] == 0 && e[2] == 255;
        }
        data += mapBytes;
    }

    const TgaConversion* conv = nullptr;
    for (const TgaConversion& k : kTgaConversions)
        if (k.m_dwFormat == format && k.m_byType == h.m_byImageType &&
            (k.m_byType == 0 || k.m_byDepth == h.m_byDepth))
            conv = &k;
    if (!conv || !ImageSurfaceFits(surface, w, ht, format)) return 0;
    static const BYTE alphaMin = 128;
    WORD pal16[kTgaMapEntries];
    DWORD pal32[kTgaMapEntries];
    ImageRowFn fn = conv->m_pfnRow;
    const void* ctx = &alphaMin;
    if (fn == ImageRowIndexTo16) ctx = pal16;
    if (fn == ImageRowIndexTo32) ctx = pal32;
    BYTE type = h.m_byImageType, depth = h.m_byDepth;

    UINT srcBytes = type == 0 ? 0 : (depth + 7u) / 8u;
    uint64_t need = uint64_t{w} * ht * srcBytes;
    if (data + need > size) return 0;
    if (type == 1) TgaBuildPalettes(map, format, pal16, pal32);
    ImageWriteRows(surface, w, ht, type == 0 ? nullptr : file + data, size_t{w} * srcBytes, true,
                   fn, ctx);
    return 1;
}

DWORD TgaLoadToSurface(const char* path, const ImageSurface& surface, DWORD format, UINT* width,
                       UINT* height) {
    size_t size = 0;
    BYTE* block = ImageFileLoad(path, kImageBufferBytes, &size);
    if (!block) return 0;
    DWORD ok = TgaDecode(block, size, surface, format, width, height);
    GlobalFree(block);
    return ok;
}
