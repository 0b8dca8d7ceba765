// The TXB reader on any bytes: the header gives the picture's size (bounded), a surface of
// exactly that size is made, and the picture is unpacked into it in each target format.
#include "tests/fuzz/fuzz.h"
#include "tests/support/image_writers.h"

#include "engine/image.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<BYTE> pixelBuffer(kImageBufferBytes);
    UINT width = 0, height = 0;
    // A surface of no pixels only reads the header: the size comes back, nothing is written.
    TxbDecode(data, size, ImageSurface{nullptr, 0, 0, 0}, kImageA8R8G8B8, &width, &height,
              pixelBuffer.data());
    if (width == 0 || height == 0 || uint64_t(width) * height > 512 * 512) return 0;
    for (DWORD format : {kImageA8R8G8B8, kImageX1R5G5B5, kImageA1R5G5B5, kImageA4R4G4B4}) {
        const UINT bpp = ImageFormatBytes(format);
        std::vector<uint8_t> pixels(size_t(width) * height * bpp);
        ImageSurface surface{pixels.data(), int(width * bpp), width, height};
        UINT w = 0, h = 0;
        TxbDecode(data, size, surface, format, &w, &h, pixelBuffer.data());
    }
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    using namespace imagewriters;
    const std::vector<uint32_t> argb = {0xFF102030, 0x80FFFFFF, 0x00000000,
                                        0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    return {TxbArgb(3, 2, argb), Txb1555(3, 2, {0x7FFF, 0x8000, 0x001F, 0x03E0, 0x7C00, 0xFFFF}),
            TxbIndexed(2, 3, {0xFF112233, 0x80445566, 0x00000000}, {0, 1, 2, 1, 0, 2}),
            TxbRaw(2, 2, 3, ZlibCompress(std::string(16, '\x7F')))};
}
