// TXB, the client's own packed texture file: a small header, a palette for indexed pictures
// and one zlib stream of pixels, bottom row first.
#include "engine/image_convert.h"
#include "shell/errorlog.h"

#include <zlib.h>

namespace {

constexpr BYTE kTxbMagic[4] = {0x54, 0x58, 0x42, 0x20};
constexpr BYTE kTxbAlphaMin1555 = 8; // the top five alpha bits must not all be zero
// The zlib the files were made for; inflateInit_ compares only the major number.
constexpr char kTxbZlibVersion[] = "1.1.4";

// How one type and destination are read: where the stream starts, how wide a source pixel
// is, how a row is converted and which line a failed inflate writes.
struct TxbPlan {
    DWORD m_dwOffset;
    UINT m_uSrcBytes;
    ImageRowFn m_pfnRow;
    const void* m_pCtx;
    const char* m_szInflateError;
};

const char kNoFlushError[] = "inflate Z_NO_FLUSH Error !";
const char kInflateError[] = "inflate Error !";
constexpr DWORD kPaletteEnd = kTxbDataOffset + kTxbPaletteBytes;

bool TxbPlanFor(BYTE type, DWORD format, const BYTE* palette, WORD* pal16, DWORD* pal32,
                TxbPlan* plan) {
    static const BYTE alphaMin = kTxbAlphaMin1555;
    switch (format) {
    case kImageX1R5G5B5:
    case kImageA1R5G5B5:
        if (type == 1) {
            for (int i = 0; i < 256; ++i) {
                const BYTE* e = palette + 4 * i; // alpha, red, green, blue
                pal16[i] = e[0] == 0 ? 0 : ImagePack1555(e[1], e[2], e[3], true);
            }
            *plan = {kPaletteEnd, 1, ImageRowIndexTo16, pal16, kNoFlushError};
        } else if (type == 2) {
            *plan = {kTxbDataOffset, 2, ImageRowCopy16, nullptr, kNoFlushError};
        } else if (type == 3) {
            *plan = {kTxbDataOffset, 4, ImageRowBgraTo1555, &alphaMin, kInflateError};
        } else {
            return false;
        }
        return true;
    case kImageA4R4G4B4:
        // This destination always takes 32-bit pixels, whatever the type byte says.
        *plan = {kTxbDataOffset, 4, ImageRowBgraTo4444, nullptr, kNoFlushError};
        return true;
    case kImageA8R8G8B8:
        if (type == 1) {
            for (int i = 0; i < 256; ++i) {
                const BYTE* e = palette + 4 * i;
                pal32[i] = e[0] == 0 ? 0 : ImagePack8888(e[0], e[1], e[2], e[3]);
            }
            *plan = {kPaletteEnd, 1, ImageRowIndexTo32, pal32, kInflateError};
        } else if (type == 2) {
            *plan = {kTxbDataOffset, 2, ImageRow1555To8888, nullptr, kInflateError};
        } else if (type == 3) {
            *plan = {kTxbDataOffset, 4, ImageRowCopy32, nullptr, kInflateError};
        } else {
            return false;
        }
        return true;
    default:
        return false;
    }
}

} // namespace

DWORD TxbReadHeader(const char* path, TxbHeader* header) {
    *header = {};
    BYTE bytes[kTxbHeaderBytes];
    if (ImageFileRead(path, bytes, sizeof bytes) != static_cast<long>(sizeof bytes)) return 0;
    memcpy(header->m_byMagic, bytes, 4);
    header->m_wWidth = ImageLoad16(bytes + 4);
    header->m_wHeight = ImageLoad16(bytes + 6);
    header->m_byType = bytes[8];
    memcpy(header->m_byRest, bytes + 9, kTxbHeaderBytes - 9);
    return 1;
}

DWORD TxbDecode(const BYTE* file, size_t size, const ImageSurface& surface, DWORD format,
                UINT* width, UINT* height, BYTE* pixelBuffer) {
    if (!file || !pixelBuffer || size < kTxbDataOffset || memcmp(file, kTxbMagic, 4) != 0) return 0;
    UINT w = ImageLoad16(file + 4), h = ImageLoad16(file + 6);
    *width = w;
    *height = h;
    BYTE type = file[8];

    // The palette is only looked at for type 1, and then the file must hold all of it.
    if (type == 1 && format != kImageA4R4G4B4 && size < kPaletteEnd) return 0;
    WORD pal16[256];
    DWORD pal32[256];
    TxbPlan plan;
    if (!TxbPlanFor(type, format, file + kTxbDataOffset, pal16, pal32, &plan)) return 0;
    uint64_t need = uint64_t{w} * h * plan.m_uSrcBytes;
    if (!ImageSurfaceFits(surface, w, h, format) || need > kImageBufferBytes) return 0;
    if (size <= plan.m_dwOffset) return 0;

    z_stream z = {};
    if (inflateInit_(&z, kTxbZlibVersion, static_cast<int>(sizeof z)) != Z_OK) {
        ErrorLogWrite("inflateInit Error !");
        return 0;
    }
    size_t in = size - plan.m_dwOffset;
    z.next_in = const_cast<Bytef*>(file + plan.m_dwOffset);
    z.avail_in = in > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uInt>(in);
    z.next_out = pixelBuffer;
    z.avail_out = kImageBufferBytes;
    int rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_STREAM_END) {
        ErrorLogWrite(plan.m_szInflateError);
        inflateEnd(&z);
        return 0;
    }
    // A stream that ends before the header's pixels would leave the surface half stale.
    if (z.total_out < need) {
        inflateEnd(&z);
        return 0;
    }
    ImageWriteRows(surface, w, h, pixelBuffer, size_t{w} * plan.m_uSrcBytes, true, plan.m_pfnRow,
                   plan.m_pCtx);
    if (inflateEnd(&z) != Z_OK) ErrorLogWrite("inflateEnd Error  !");
    return 1;
}

DWORD TxbLoadToSurface(const char* path, const ImageSurface& surface, DWORD format, UINT* width,
                       UINT* height, BYTE* fileBuffer, BYTE* pixelBuffer) {
    if (!fileBuffer || !pixelBuffer) return 0;
    long got = ImageFileRead(path, fileBuffer, kImageBufferBytes);
    if (got < 0) return 0;
    return TxbDecode(fileBuffer, static_cast<size_t>(got), surface, format, width, height,
                     pixelBuffer);
}
