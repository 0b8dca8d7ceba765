// 24-bit run-length PCX: three planes (red, green, blue) per scan line, top row first. The
// screenshot writer makes files of this form.
#include "engine/image_convert.h"

namespace {

struct PcxSize {
    UINT m_uWidth;
    UINT m_uHeight;
};

// The size from x min..x max and y min..y max; false when either is not above 0.
bool PcxParseSize(const BYTE* header, PcxSize* out) {
    int64_t xMin = static_cast<SHORT>(ImageLoad16(header + 4));
    int64_t yMin = static_cast<SHORT>(ImageLoad16(header + 6));
    int64_t xMax = static_cast<SHORT>(ImageLoad16(header + 8));
    int64_t yMax = static_cast<SHORT>(ImageLoad16(header + 10));
    int64_t w = xMax - xMin + 1, h = yMax - yMin + 1;
    if (w <= 0 || h <= 0) return false;
    *out = {static_cast<UINT>(w), static_cast<UINT>(h)};
    return true;
}

// Reads the three planes of one scan line; ctx is the length of one plane in bytes.
// A pixel whose colour keeps no bit in five-bit channels is the transparent one.
void PcxRowTo1555(BYTE* dst, const BYTE* src, UINT n, const void* plane) {
    size_t p = *static_cast<const size_t*>(plane);
    for (UINT x = 0; x < n; ++x) {
        BYTE r = src[x], g = src[p + x], b = src[2 * p + x];
        WORD v = ImagePack1555(r, g, b, true);
        ImageStore16(dst + 2 * x, (v & 0x7FFF) == 0 ? 0 : v);
    }
}

void PcxRowTo8888(BYTE* dst, const BYTE* src, UINT n, const void* plane) {
    size_t p = *static_cast<const size_t*>(plane);
    for (UINT x = 0; x < n; ++x) {
        BYTE r = src[x], g = src[p + x], b = src[2 * p + x];
        bool clear = (r >> 3) == 0 && (g >> 3) == 0 && (b >> 3) == 0;
        ImageStore32(dst + 4 * x, clear ? 0 : ImagePack8888(255, r, g, b));
    }
}

} // namespace

DWORD PcxReadHeader(const char* path, UINT* width, UINT* height) {
    *width = *height = 0;
    BYTE header[kPcxHeaderBytes];
    if (ImageFileRead(path, header, sizeof header) != static_cast<long>(sizeof header)) return 0;
    PcxSize s;
    if (!PcxParseSize(header, &s)) return 0;
    *width = s.m_uWidth;
    *height = s.m_uHeight;
    return 1;
}

DWORD PcxDecode(const BYTE* file, size_t size, const ImageSurface& surface, DWORD format,
                UINT* width, UINT* height, BYTE* pixelBuffer) {
    if (!file || !pixelBuffer || size <= kPcxHeaderBytes) return 0;
    PcxSize s;
    if (!PcxParseSize(file, &s)) return 0;
    *width = s.m_uWidth;
    *height = s.m_uHeight;
    // Only the 24-bit form is read: 8 bits a plane, three planes.
    if (file[3] != 8 || file[65] != 3) return 0;
    ImageRowFn fn = nullptr;
    if (format == kImageA1R5G5B5 || format == kImageX1R5G5B5)
        fn = PcxRowTo1555;
    else if (format == kImageA8R8G8B8)
        fn = PcxRowTo8888;
    if (!fn || !ImageSurfaceFits(surface, s.m_uWidth, s.m_uHeight, format)) return 0;

    // Plane lines are padded to the header's bytes per line (an even number in files from
    // other programs); a field smaller than the width is taken as the width.
    size_t plane = ImageLoad16(file + 66);
    if (plane < s.m_uWidth) plane = s.m_uWidth;
    uint64_t need = uint64_t{plane} * 3 * s.m_uHeight;
    if (need > kImageBufferBytes) return 0;

    // Runs may cross scan lines; a run that goes past the picture is cut at its end.
    size_t pos = kPcxHeaderBytes, out = 0;
    while (out < need) {
        if (pos >= size) return 0;
        BYTE b = file[pos++];
        if ((b & 0xC0) == 0xC0) {
            if (pos >= size) return 0;
            size_t count = b & 0x3F;
            if (count > need - out) count = need - out;
            memset(pixelBuffer + out, file[pos++], count);
            out += count;
        } else {
            pixelBuffer[out++] = b;
        }
    }
    ImageWriteRows(surface, s.m_uWidth, s.m_uHeight, pixelBuffer, plane * 3, false, fn, &plane);
    return 1;
}

DWORD PcxLoadToSurface(const char* path, const ImageSurface& surface, DWORD format, UINT* width,
                       UINT* height, BYTE* fileBuffer, BYTE* pixelBuffer) {
    if (!fileBuffer || !pixelBuffer) return 0;
    long got = ImageFileRead(path, fileBuffer, kPcxFileMaxBytes);
    if (got < 0) return 0;
    return PcxDecode(fileBuffer, static_cast<size_t>(got), surface, format, width, height,
                     pixelBuffer);
}
