// The TGA reader on any bytes: the header is read, a surface of exactly the size it claims
// (bounded) is made, and the picture is loaded into it in each target format.
#include "tests/fuzz/fuzz.h"
#include "tests/support/image_writers.h"

#include "engine/image.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = fuzz::ScratchPath("tga");
    fuzz::WriteScratch(path, data, size);
    TgaHeader header{};
    if (!TgaReadHeader(path, &header)) return 0;
    const UINT width = header.m_wWidth, height = header.m_wHeight;
    if (width == 0 || height == 0 || uint64_t(width) * height > 512 * 512) return 0;
    for (DWORD format : {kImageA8R8G8B8, kImageX1R5G5B5, kImageA1R5G5B5, kImageA4R4G4B4}) {
        const UINT bpp = ImageFormatBytes(format);
        std::vector<uint8_t> pixels(size_t(width) * height * bpp);
        ImageSurface surface{pixels.data(), int(width * bpp), width, height};
        UINT w = 0, h = 0;
        TgaLoadToSurface(path, surface, format, &w, &h);
    }
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    using namespace imagewriters;
    const std::vector<uint32_t> argb = {0xFF102030, 0x80FFFFFF, 0x00000000, 0xFFFF0000,
                                        0xFF00FF00, 0xFF0000FF};
    return {TgaTrueColor(3, 2, 32, argb), TgaTrueColor(3, 2, 24, argb),
            TgaTrueColor(3, 2, 16, {0x7FFF, 0x8000, 0x001F, 0x03E0, 0x7C00, 0xFFFF}, 0x20),
            TgaColorMapped(2, 2, {0x112233, 0x445566}, {0, 1, 1, 0})};
}
