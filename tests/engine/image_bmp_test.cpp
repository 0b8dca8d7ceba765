// Windows bitmaps of each depth into the destination formats, and the files turned down.
#include "engine/image.h"
#include "tests/support/fixtures.h"
#include "tests/support/image_writers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace imagewriters;

namespace {

// Builds small bitmaps in memory, decodes them onto a MemorySurface and compares what arrives with
// pixels worked out by hand. DecodeExact is the way in for the table-driven tests: one table holds
// files that must give 1 and exact pixels, the other holds damaged copies that must give 0 and
// leave the surface alone. The last test goes through real files in a scratch directory instead,
// and so covers name lookup, the header query and the load by path.
DWORD DecodeExact(const std::string& bytes, const MemorySurface& s, DWORD format, UINT* w,
                  UINT* h) {
    // The copy is a block of just the file's size, so a decoder that reads past the last byte
    // leaves the allocation instead of landing in spare string capacity.
    std::vector<BYTE> exact(bytes.begin(), bytes.end());
    return BmpDecode(exact.data(), exact.size(), s.surface(), format, w, h);
}

// 3 x 2 (rows of 9 bytes at 24 bits, padded to 12), top row first.
const std::vector<uint32_t> kArgb = {0x80102030, 0xFFFF0000, 0x0000FF00,
                                     0xFF0000FF, 0x40FFFFFF, 0xFF000000};
// Takes its argument by value, so the shared kArgb keeps its alpha. 0x80102030 becomes 0xFF102030,
// the value expected where the file's fourth byte is no alpha or the format has none.
std::vector<uint32_t> Opaque(std::vector<uint32_t> v) {
    for (uint32_t& c : v)
        c |= 0xFF000000u;
    return v;
}

} // namespace

TEST(BmpImage, EachDepthIntoTheDestinations) {
    const std::vector<uint32_t> pal = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x808080};
    const std::vector<uint8_t> idx = {1, 2, 3, 4, 0, 1};
    // Each index looked up in pal with full alpha added: index 1 is 0xFF0000 and gives 0xFFFF0000,
    // index 4 gives the grey.
    const std::vector<uint32_t> palPixels = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                                             0xFF808080, 0xFF000000, 0xFFFF0000};
    struct Case {
        const char* name;
        std::string file;
        DWORD format;
        // Narrow formats keep the top bits of each channel. 0x80102030 is 0x8123 in A4R4G4B4; in
        // A1R5G5B5 it is 2, 4, 6 with the top bit set by alpha 0x80, while alpha 0x40 leaves that
        // bit clear. R5G6B5 gives green six bits, so 0x20 becomes 8.
        std::vector<uint32_t> want;
    } cases[] = {
        {"24-bit bottom-up", BmpTrueColor(3, 2, 24, kArgb), kImageX8R8G8B8, Opaque(kArgb)},
        {"24-bit top-down", BmpTrueColor(3, 2, 24, kArgb, true), kImageX8R8G8B8, Opaque(kArgb)},
        {"32-bit without a mask is opaque", BmpTrueColor(3, 2, 32, kArgb), kImageA8R8G8B8,
         Opaque(kArgb)},
        {"bit fields with an alpha mask keep alpha", BmpArgbBitFields(3, 2, kArgb), kImageA8R8G8B8,
         kArgb},
        {"bit fields into A4R4G4B4",
         BmpArgbBitFields(3, 2, kArgb),
         kImageA4R4G4B4,
         {0x8123, 0xFF00, 0x00F0, 0xF00F, 0x4FFF, 0xF000}},
        {"bit fields into A1R5G5B5",
         BmpArgbBitFields(3, 2, kArgb),
         kImageA1R5G5B5,
         {0x8000 | (2 << 10) | (4 << 5) | 6, 0xFC00, 0x03E0, 0x801F, 0x7FFF, 0x8000}},
        {"24-bit into R5G6B5",
         BmpTrueColor(3, 2, 24, kArgb),
         kImageR5G6B5,
         {(2 << 11) | (8 << 5) | 6, 0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000}},
        {"8-bit paletted", BmpIndexed(3, 2, 8, pal, idx), kImageX8R8G8B8, palPixels},
        {"4-bit paletted", BmpIndexed(3, 2, 4, pal, idx), kImageX8R8G8B8, palPixels},
        {"1-bit paletted",
         BmpIndexed(3, 2, 1, {0x000000, 0xFFFFFF}, {1, 0, 1, 0, 0, 1}),
         kImageX8R8G8B8,
         {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFF000000, 0xFFFFFFFF}},
        {"an index past the palette is black",
         BmpIndexed(3, 2, 8, pal, {9, 1, 1, 1, 1, 1}),
         kImageX8R8G8B8,
         {0xFF000000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000}},
    };
    for (const Case& c : cases) {
        MemorySurface s(3, 2, c.format);
        UINT w = 0, h = 0;
        ASSERT_EQ(DecodeExact(c.file, s, c.format, &w, &h), 1u) << c.name;
        EXPECT_EQ(w, 3u);
        EXPECT_EQ(h, 2u);
        EXPECT_EQ(s.Pixels(3, 2), c.want) << c.name;
        // The right pixels are not enough: a row written too wide would spoil memory beside the
        // picture.
        EXPECT_TRUE(s.UntouchedOutside(3, 2)) << c.name;
    }
}

// Each header edit changes one byte of a good file, so a failure points at one check. Offsets are
// written as 14, the file header's size, plus the place in the info header.
TEST(BmpImage, BrokenFilesFailWithoutWritingAPixel) {
    std::string good = BmpTrueColor(3, 2, 24, kArgb);
    std::string rle = good;
    rle[14 + 16] = 1; // BI_RLE8
    std::string tall = good;
    // Only the low byte of the little-endian height changes. The case uses a 100 x 100 surface so
    // that the surface limit cannot be what turns the file down.
    tall[14 + 8] = 100; // height 100 over the same rows
    std::string zero = good;
    zero[14 + 4] = 0;
    std::string info = good;
    info[14] = 20; // no header of that size
    std::string offset = good;
    offset[10] = 100; // pixels past the end
    std::string depth = good;
    depth[14 + 14] = 7;
    struct Case {
        const char* name;
        // Cutting one byte from the good file removes only padding of the last 12-byte row, yet it
        // must fail: rows count with their padding. The cut palette has 100 bytes, 25 entries of
        // the 200 it announces.
        std::string file;
        UINT surface;
    } cases[] = {
        {"not a bitmap", "XY" + good.substr(2), 3},
        {"shorter than the headers", good.substr(0, 30), 3},
        {"rows cut short", good.substr(0, good.size() - 1), 3},
        {"header claims more rows than the file", tall, 100},
        {"zero width", zero, 3},
        {"unknown header size", info, 3},
        {"pixel offset past the end", offset, 3},
        {"run-length compression", rle, 3},
        {"a depth of 7 bits", depth, 3},
        {"larger than the surface", good, 2},
        {"palette cut short",
         BmpIndexed(3, 2, 8, std::vector<uint32_t>(200, 1), {0, 0, 0, 0, 0, 0})
             .substr(0, 14 + 40 + 100),
         3},
    };
    for (const Case& c : cases) {
        MemorySurface s(c.surface, c.surface, kImageX8R8G8B8);
        UINT w, h;
        EXPECT_EQ(DecodeExact(c.file, s, kImageX8R8G8B8, &w, &h), 0u) << c.name;
        // A decoder that found the fault halfway through the rows would fail here, so the checks
        // have to come before the first write.
        EXPECT_TRUE(s.Untouched()) << c.name;
    }
}

TEST(BmpImage, HeaderAndFileRead) {
    ScratchDir dir;
    dir.Write("Texture/Sky.bmp", BmpArgbBitFields(3, 2, kArgb));
    dir.Write("Texture/Flat.bmp", BmpTrueColor(3, 2, 24, kArgb));
    dir.Enter();
    UINT w = 0, h = 0;
    // Neither 0 nor 1, so the checks below show that the call itself stored the flag.
    DWORD alpha = 9;
    // The name differs in case from the file written above and uses a backslash; the lookup has to
    // accept both.
    ASSERT_EQ(BmpReadHeader("texture\\sky.bmp", &w, &h, &alpha), 1u);
    EXPECT_EQ(w, 3u);
    EXPECT_EQ(h, 2u);
    EXPECT_EQ(alpha, 1u);
    ASSERT_EQ(BmpReadHeader("Texture\\Flat.bmp", &w, &h, &alpha), 1u);
    // The variable still held 1 from the bit-field file, so a reader that set it only when alpha
    // is present would fail here.
    EXPECT_EQ(alpha, 0u);
    EXPECT_EQ(BmpReadHeader("Texture\\None.bmp", &w, &h, &alpha), 0u);
    MemorySurface s(3, 2, kImageA8R8G8B8);
    ASSERT_EQ(BmpLoadToSurface("Texture\\Sky.bmp", s.surface(), kImageA8R8G8B8, &w, &h), 1u);
    EXPECT_EQ(s.Pixels(3, 2), kArgb);
}
