// TGA pictures of each type and depth into each destination, and the files turned down.
#include "engine/image.h"
#include "tests/support/fixtures.h"
#include "tests/support/image_writers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace imagewriters;

namespace {

// Builds small TGA files in memory, decodes them and compares the surface with pixels worked out
// by hand. The pixel lists here are top row first while the reader takes the file's first row as
// the bottom one, so agreement also proves the row order. Conversion depends on the pair of file
// kind and destination: one table holds pairs that work, another holds whole files refused for
// their destination next to damaged ones. Map length, indices past the map and reading from disk
// have tests of their own.
DWORD DecodeExact(const std::string& bytes, const MemorySurface& s, DWORD format, UINT* w,
                  UINT* h) {
    // A block of just the file's size: a read beyond the last byte leaves the allocation.
    std::vector<BYTE> exact(bytes.begin(), bytes.end());
    return TgaDecode(exact.data(), exact.size(), s.surface(), format, w, h);
}

// 2 x 2, top row first.
const std::vector<uint32_t> kArgb = {0xFF102030, 0x7FFF0000, 0x8000FF00, 0x00FFFFFF};
// A1R5G5B5 values with the top bit both set and clear: opaque blue, clear red, opaque green and
// opaque white.
const std::vector<uint32_t> k1555 = {0x801F, 0x7C00, 0x83E0, 0xFFFF};
// A map whose entry 1 is magenta, the transparent colour.
const std::vector<uint32_t> kMap = {0x102030, 0xFF00FF, 0x00FF00, 0xFE00FF};
// Uses each map entry once. Entry 3 is one step away from magenta and must stay visible.
const std::vector<uint8_t> kIdx = {0, 1, 2, 3};

} // namespace

TEST(TgaImage, EachTypeAndDepthIntoEachDestination) {
    struct Case {
        const char* name;
        std::string file;
        DWORD format;
        // Alpha 0x7F and 0x80 sit on either side of the limit. In A4R4G4B4, 0x7FFF0000 becomes
        // 0x0F00 and not 0x7F00, since alpha up to 127 drops to 0, while 0x80 keeps its 8.
        // Widening fills the channel: 31 becomes 0xFF. Magenta and 0xFE00FF both shorten to
        // 0xFC1F, yet only magenta gives 0, so the key has to be compared before the colour is
        // reduced.
        std::vector<uint32_t> want;
    } cases[] = {
        {"32-bit into A8R8G8B8 is copied", TgaTrueColor(2, 2, 32, kArgb), kImageA8R8G8B8, kArgb},
        {"32-bit into A1R5G5B5: alpha above 127 sets the bit",
         TgaTrueColor(2, 2, 32, kArgb),
         kImageA1R5G5B5,
         {0x8000 | (2 << 10) | (4 << 5) | 6, 0x7C00, 0x83E0, 0x7FFF}},
        {"32-bit into A4R4G4B4",
         TgaTrueColor(2, 2, 32, kArgb),
         kImageA4R4G4B4,
         {0xF123, 0x0F00, 0x80F0, 0x0FFF}},
        {"24-bit into A1R5G5B5 is opaque",
         TgaTrueColor(2, 2, 24, kArgb),
         kImageA1R5G5B5,
         {0x8000 | (2 << 10) | (4 << 5) | 6, 0xFC00, 0x83E0, 0xFFFF}},
        {"16-bit into A1R5G5B5 is copied", TgaTrueColor(2, 2, 16, k1555), kImageA1R5G5B5, k1555},
        {"16-bit into A8R8G8B8 widens each channel",
         TgaTrueColor(2, 2, 16, k1555),
         kImageA8R8G8B8,
         {0xFF0000FF, 0x00FF0000, 0xFF00FF00, 0xFFFFFFFF}},
        {"colour-mapped into A1R5G5B5: magenta is transparent",
         TgaColorMapped(2, 2, kMap, kIdx),
         kImageA1R5G5B5,
         {0x8000 | (2 << 10) | (4 << 5) | 6, 0x0000, 0x83E0, 0xFC1F}},
        {"colour-mapped into A8R8G8B8: magenta is 0",
         TgaColorMapped(2, 2, kMap, kIdx),
         kImageA8R8G8B8,
         {0xFF102030, 0x00000000, 0xFF00FF00, 0xFFFE00FF}},
        {"no image into A1R5G5B5",
         TgaHeaderBytes(0, 0, 0, 0, 0, 2, 2, 0),
         kImageA1R5G5B5,
         {0, 0, 0, 0}},
        {"no image into A4R4G4B4",
         TgaHeaderBytes(0, 0, 0, 0, 0, 2, 2, 0),
         kImageA4R4G4B4,
         {0, 0, 0, 0}},
        {"no image into A8R8G8B8",
         TgaHeaderBytes(0, 0, 0, 0, 0, 2, 2, 0),
         kImageA8R8G8B8,
         {0, 0, 0, 0}},
        {"an image id is skipped", TgaTrueColor(2, 2, 32, kArgb, 0, "picture id"), kImageA8R8G8B8,
         kArgb},
    };
    for (const Case& c : cases) {
        MemorySurface s(2, 2, c.format);
        UINT w = 0, h = 0;
        ASSERT_EQ(DecodeExact(c.file, s, c.format, &w, &h), 1u) << c.name;
        EXPECT_EQ(w, 2u);
        EXPECT_EQ(h, 2u);
        EXPECT_EQ(s.Pixels(2, 2), c.want) << c.name;
        // Guards the memory around the picture, which a wrong row length could overwrite while the
        // four pixels still compare equal.
        EXPECT_TRUE(s.UntouchedOutside(2, 2)) << c.name;
    }
}

TEST(TgaImage, RowsAreTakenBottomFirstEvenWithTheTopLeftOriginBit) {
    // The descriptor is not read: a file that says its first row is the top one still comes
    // out upside down.
    std::string file = TgaTrueColor(1, 2, 32, {0xFF000001, 0xFF000002}, 0x20);
    MemorySurface s(1, 2, kImageA8R8G8B8);
    UINT w, h;
    ASSERT_EQ(DecodeExact(file, s, kImageA8R8G8B8, &w, &h), 1u);
    EXPECT_EQ(s.Pixels(1, 2), (std::vector<uint32_t>{0xFF000001, 0xFF000002}));
    // Stored as written (bottom first), the picture is the same whatever bit 5 says.
    std::string flipped = file;
    // Byte 17, the last of the 18-byte header, is the descriptor. The pixel bytes stay as they
    // were, so a difference could come only from reading this bit.
    flipped[17] = 0;
    MemorySurface s2(1, 2, kImageA8R8G8B8);
    ASSERT_EQ(DecodeExact(flipped, s2, kImageA8R8G8B8, &w, &h), 1u);
    EXPECT_EQ(s2.Pixels(1, 2), s.Pixels(1, 2));
}

TEST(TgaImage, AMapLongerThan256EntriesIsSkippedPast) {
    // Indices are 8 bits wide and reach entry 255 at most, but the pixels start after all 300
    // entries. A reader that moved on by 256 entries would start 44 x 3 = 132 bytes early and take
    // map bytes for indices.
    std::vector<uint32_t> map(300, 0x000080);
    map[5] = 0x123456;
    std::string file = TgaColorMapped(2, 1, map, {5, 255});
    MemorySurface s(2, 1, kImageA8R8G8B8);
    UINT w, h;
    ASSERT_EQ(DecodeExact(file, s, kImageA8R8G8B8, &w, &h), 1u);
    // Index 5 proves that the map starts at the right place, and 255 is the highest entry an index
    // can reach.
    EXPECT_EQ(s.Pixels(2, 1), (std::vector<uint32_t>{0xFF123456, 0xFF000080}));
}

TEST(TgaImage, AnIndexPastTheMapIsOpaqueBlack) {
    std::string file = TgaColorMapped(2, 1, {0xFFFFFF}, {0, 7});
    MemorySurface s(2, 1, kImageA1R5G5B5);
    UINT w, h;
    ASSERT_EQ(DecodeExact(file, s, kImageA1R5G5B5, &w, &h), 1u);
    // 0x8000 is black with the alpha bit set. It differs from the 0 that magenta gives, so a bad
    // index shows up as a black spot and not as a hole.
    EXPECT_EQ(s.Pixels(2, 1), (std::vector<uint32_t>{0xFFFF, 0x8000}));
}

// A good file serves as the base for most cases, so that one property is wrong at a time. The last
// four cases are complete files, refused because the reader has no conversion from that kind to
// that destination.
TEST(TgaImage, BrokenFilesAndUnconvertedKindsFailWithoutWritingAPixel) {
    std::string good32 = TgaTrueColor(2, 2, 32, kArgb);
    std::string mapped = TgaColorMapped(2, 2, kMap, kIdx);
    struct Case {
        const char* name;
        // The cut map keeps 8 of the 12 bytes its four entries need, and the id case announces 200
        // bytes where 4 follow. A size claim of 300 x 300 at 32 bits needs 360,000 bytes against
        // the 16 present. Zero height is tried with the type that carries no pixels, so missing
        // data cannot be the reason for the failure.
        std::string file;
        DWORD format;
        // Side of the square surface: 300 makes room for the large claim, and 1 is too small for
        // the good picture.
        UINT surface;
    } cases[] = {
        {"shorter than the header", good32.substr(0, 17), kImageA8R8G8B8, 2},
        {"pixels cut short", good32.substr(0, good32.size() - 1), kImageA8R8G8B8, 2},
        {"header only", good32.substr(0, 18), kImageA1R5G5B5, 2},
        {"image id runs past the end", TgaHeaderBytes(200, 0, 2, 0, 0, 1, 1, 32) + "abcd",
         kImageA8R8G8B8, 2},
        {"colour map runs past the end", mapped.substr(0, 18 + 8), kImageA1R5G5B5, 2},
        {"indices cut short", mapped.substr(0, mapped.size() - 1), kImageA8R8G8B8, 2},
        {"header claims more pixels than the file",
         TgaHeaderBytes(0, 0, 2, 0, 0, 300, 300, 32) + good32.substr(18), kImageA8R8G8B8, 300},
        {"larger than the surface", good32, kImageA8R8G8B8, 1},
        {"zero width", TgaHeaderBytes(0, 0, 2, 0, 0, 0, 2, 32) + good32.substr(18), kImageA8R8G8B8,
         2},
        {"zero height", TgaHeaderBytes(0, 0, 0, 0, 0, 2, 0, 0), kImageA1R5G5B5, 2},
        {"run-length type", TgaHeaderBytes(0, 0, 10, 0, 0, 2, 2, 32) + good32.substr(18),
         kImageA8R8G8B8, 2},
        {"grey type", TgaHeaderBytes(0, 0, 3, 0, 0, 2, 2, 8) + "abcd", kImageA1R5G5B5, 2},
        {"a 32-bit colour map", TgaHeaderBytes(0, 1, 1, 1, 32, 2, 2, 8) + "abcd" + "\0\0\0\0",
         kImageA1R5G5B5, 2},
        {"depth 8 true colour", TgaHeaderBytes(0, 0, 2, 0, 0, 2, 2, 8) + "abcd", kImageA8R8G8B8, 2},
        {"24-bit into A8R8G8B8 is not converted", TgaTrueColor(2, 2, 24, kArgb), kImageA8R8G8B8, 2},
        {"colour-mapped into A4R4G4B4 is not converted", mapped, kImageA4R4G4B4, 2},
        {"X1R5G5B5 is not a TGA destination", good32, kImageX1R5G5B5, 2},
        {"R5G6B5 is not a TGA destination", good32, kImageR5G6B5, 2},
    };
    for (const Case& c : cases) {
        MemorySurface s(c.surface, c.surface, c.format);
        UINT w = 99, h = 99;
        EXPECT_EQ(DecodeExact(c.file, s, c.format, &w, &h), 0u) << c.name;
        // Bounds, sizes and the format pair must all be settled before the first pixel is written;
        // a row-by-row check would leave part of a cut file on the surface.
        EXPECT_TRUE(s.Untouched()) << c.name;
    }
}

TEST(TgaImage, HeaderAndFileRead) {
    ScratchDir dir;
    dir.Write("Char/Body.tga", TgaColorMapped(2, 2, kMap, kIdx));
    dir.Write("Char/Short.tga", "abc");
    dir.Enter();
    TgaHeader hdr;
    // Both parts of the name differ in case from the file on disk, and the separator is a
    // backslash.
    ASSERT_EQ(TgaReadHeader("char\\body.TGA", &hdr), 1u);
    EXPECT_EQ(hdr.m_byImageType, 1);
    EXPECT_EQ(hdr.m_byColorMapType, 1);
    // The map length counts entries, not bytes: four entries of 24 bits take 12 bytes.
    EXPECT_EQ(hdr.m_wMapLength, 4);
    EXPECT_EQ(hdr.m_byEntrySize, 24);
    EXPECT_EQ(hdr.m_wWidth, 2);
    EXPECT_EQ(hdr.m_wHeight, 2);
    EXPECT_EQ(hdr.m_byDepth, 8);
    EXPECT_EQ(TgaReadHeader("Char\\Short.tga", &hdr), 0u);
    // The header still held width 2 from the file before, so a failed read has to clear it and not
    // leave old values for the caller.
    EXPECT_EQ(hdr.m_wWidth, 0);
    EXPECT_EQ(TgaReadHeader("Char\\None.tga", &hdr), 0u);

    MemorySurface s(2, 2, kImageA8R8G8B8);
    UINT w, h;
    ASSERT_EQ(TgaLoadToSurface("Char\\Body.tga", s.surface(), kImageA8R8G8B8, &w, &h), 1u);
    // The second pixel of the top row uses index 1, the magenta entry, so the colour key also
    // works on the path through a file.
    EXPECT_EQ(s.Pixel(1, 0), 0u);
    EXPECT_EQ(TgaLoadToSurface("Char\\None.tga", s.surface(), kImageA8R8G8B8, &w, &h), 0u);
}
