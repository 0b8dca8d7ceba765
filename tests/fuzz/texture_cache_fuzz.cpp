// The texture cache on any file: the first byte picks the file's ending (tga, txb, bmp, pcx),
// the format asked for and whether a mipmapped load follows; the rest is the file. The load
// reads the header, makes a texture of the size it claims on a software device (which takes
// textures of at most 256 x 256 here, so that a claimed size costs little) and reads the
// picture into its locked levels; then every slot is released.
#include "tests/fuzz/fuzz.h"
#include "tests/support/d3d_fixture.h"
#include "tests/support/image_writers.h"

#include "engine/texture_cache.h"
#include "platform/testing.h"

#include <vector>

namespace {

const char* const kEndings[4] = {"tga", "txb", "bmp", "pcx"};

TextureCache* CacheMade() {
    static D3DTestDevice* screen = [] {
        D3DCAPS8 caps = TestD3DSoftwareCaps(D3DDEVTYPE_HAL);
        caps.MaxTextureWidth = caps.MaxTextureHeight = 256;
        TestD3DCaps(&caps);
        auto* s = new D3DTestDevice;
        return s->Make(64, 64, D3DFMT_X8R8G8B8, false) ? s : nullptr;
    }();
    if (!screen) return nullptr;
    if (!pTextureCache) pTextureCache = TextureCacheCreate(screen->dev);
    return pTextureCache;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || !CacheMade()) return 0;
    const char* ending = kEndings[data[0] & 3];
    const DWORD format = data[0] & 4 ? D3DFMT_A1R5G5B5 : D3DFMT_A8R8G8B8;
    const char* path = fuzz::ScratchPath(ending);
    fuzz::WriteScratch(path, data + 1, size - 1);
    TextureCacheLoad(path, format, TEXGROUP_MAP);
    if ((data[0] & 8) && (data[0] & 3) < 2)
        TextureCacheLoadMipmapped(path, format, TEXGROUP_SCREEN, 1 + ((data[0] >> 4) & 7));
    TextureCacheClear();
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    using namespace imagewriters;
    const std::vector<uint32_t> argb = {0xFF102030, 0x80FFFFFF, 0x00000000, 0xFFFF0000,
                                        0xFF00FF00, 0xFF0000FF, 0xFF808080, 0x7F7F7F7F};
    auto with = [](int selector, const std::string& file) {
        return std::string(1, static_cast<char>(selector)) + file;
    };
    return {with(0x08 | 0x30, TgaTrueColor(4, 2, 32, argb)),
            with(0x04, TgaColorMapped(2, 2, {0x112233, 0x445566}, {0, 1, 1, 0})),
            with(0x09 | 0x20, TxbArgb(4, 2, argb)),
            with(0x05, Txb1555(2, 2, {0x7FFF, 0x8000, 0x001F, 0x03E0})),
            with(0x02, BmpTrueColor(4, 2, 24, argb)),
            with(0x02, BmpArgbBitFields(2, 2, {0xFF102030, 0x80FFFFFF, 0x00000000, 0xFFFF0000})),
            with(0x03, Pcx24(4, 2, argb))};
}
