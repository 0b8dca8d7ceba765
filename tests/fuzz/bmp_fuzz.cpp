// The BMP reader on any bytes: the header gives the picture's size (bounded), a surface of
// exactly that size is made, and the picture is read into it in each target format.
#include "tests/fuzz/fuzz.h"
#include "tests/support/image_writers.h"

#include "engine/image.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    UINT width = 0, height = 0;
    BmpDecode(data, size, ImageSurface{nullptr, 0, 0, 0}, kImageA8R8G8B8, &width, &height);
    if (width == 0 || height == 0 || uint64_t(width) * height > 512 * 512) return 0;
    for (DWORD format : {kImageA8R8G8B8, kImageX1R5G5B5, kImageA1R5G5B5, kImageA4R4G4B4}) {
        const UINT bpp = ImageFormatBytes(format);
        std::vector<uint8_t> pixels(size_t(width) * height * bpp);
        ImageSurface surface{pixels.data(), int(width * bpp), width, height};
        UINT w = 0, h = 0;
        BmpDecode(data, size, surface, format, &w, &h);
    }
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    using namespace imagewriters;
    const std::vector<uint32_t> argb = {0xFF102030, 0x80FFFFFF, 0x00000000,
                                        0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    const std::vector<uint32_t> palette = {0xFF000000, 0xFFFFFFFF, 0xFF808080, 0xFFFF0000};
    return {BmpTrueColor(3, 2, 24, argb),
            BmpTrueColor(3, 2, 32, argb, true),
            BmpIndexed(3, 2, 8, palette, {0, 1, 2, 3, 2, 1}),
            BmpIndexed(5, 2, 4, palette, {0, 1, 2, 3, 0, 3, 2, 1, 0, 1}),
            BmpIndexed(9, 1, 1, palette, {0, 1, 0, 1, 1, 0, 0, 1, 1}),
            BmpArgbBitFields(2, 2, {0xFF102030, 0x80FFFFFF, 0x00000000, 0xFFFF0000})};
}
