// The PCX reader on any bytes: the header gives the picture's size (bounded), a surface of
// exactly that size is made, and the run-length planes are unpacked into it in each format.
#include "tests/fuzz/fuzz.h"
#include "tests/support/image_writers.h"

#include "engine/image.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<BYTE> pixelBuffer(kImageBufferBytes);
    UINT width = 0, height = 0;
    PcxDecode(data, size, ImageSurface{nullptr, 0, 0, 0}, kImageA8R8G8B8, &width, &height,
              pixelBuffer.data());
    if (width == 0 || height == 0 || uint64_t(width) * height > 512 * 512) return 0;
    for (DWORD format : {kImageA8R8G8B8, kImageX1R5G5B5, kImageA1R5G5B5, kImageA4R4G4B4}) {
        const UINT bpp = ImageFormatBytes(format);
        std::vector<uint8_t> pixels(size_t(width) * height * bpp);
        ImageSurface surface{pixels.data(), int(width * bpp), width, height};
        UINT w = 0, h = 0;
        PcxDecode(data, size, surface, format, &w, &h, pixelBuffer.data());
    }
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    using namespace imagewriters;
    const std::vector<uint32_t> rgb = {0x102030, 0xFFFFFF, 0x000000, 0xC0C0C0, 0xFF0000, 0x00FF00};
    return {Pcx24(3, 2, rgb), Pcx24(2, 3, rgb, 4), Pcx24(3, 2, rgb, 0, 5, 7),
            Pcx24(70, 1, std::vector<uint32_t>(70, 0xC1C1C1))};
}
