// 24-bit run-length PCX pictures, the colour key, runs across scan lines and padded plane
// lines, and the files turned down.
#include "engine/image.h"
#include "tests/support/fixtures.h"
#include "tests/support/image_writers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace imagewriters;

namespace {

// Feeds run-length PCX pictures to the decoder and compares the surface with pixels worked out by
// hand. Buffers owns the two large blocks that the caller must supply: DecodeExact passes only the
// pixel block, while the load by path needs both. The tests go from plain pictures and the colour
// key to runs and padding that a simple writer would not produce, then to damaged files that must
// leave the surface alone, and end with files on disk.
struct Buffers {
    // Sized with parentheses on purpose: braces around the number would ask for a list holding one
    // byte.
    std::vector<BYTE> file = std::vector<BYTE>(kImageBufferBytes);
    std::vector<BYTE> pixels = std::vector<BYTE>(kImageBufferBytes);
};

// Copies the file into a block of its own size, so reading past its end leaves the allocation. The
// pixel block is not cleared between calls, so a decoder that relied on zeros there would pick up
// the last picture.
DWORD DecodeExact(const std::string& bytes, const MemorySurface& s, DWORD format, UINT* w, UINT* h,
                  Buffers& b) {
    std::vector<BYTE> exact(bytes.begin(), bytes.end());
    return PcxDecode(exact.data(), exact.size(), s.surface(), format, w, h, b.pixels.data());
}

// Keeps the top five bits of each channel and always sets bit 15. 0x08FF10 gives 1, 31 and 2, so
// 0x87E2. Black gives 0x8000, which is why transparent pixels are written as a plain 0 in the
// tables.
WORD P1555(uint32_t rgb) {
    return static_cast<WORD>(0x8000 | (((rgb >> 19) & 31) << 10) | (((rgb >> 11) & 31) << 5) |
                             ((rgb >> 3) & 31));
}

} // namespace

TEST(PcxImage, PixelsTopRowFirstWithTheDarkColourKey) {
    // 3 x 2: an odd width is padded to 4 bytes a plane line by the writer.
    std::vector<uint32_t> rgb = {0xFF0000, 0x070707, 0x08FF10, 0x000000, 0xC0C1C2, 0x0800FF};
    struct Case {
        const char* name;
        DWORD format;
        // The key needs all three channels below 8: 0xFF0000 stays opaque with two channels at 0,
        // and 0x08FF10 stays because its red shifts to 1. The 32-bit case drops 7, 7, 7 as well,
        // though that format could hold the colour.
        std::vector<uint32_t> want;
    } cases[] = {
        {"into A1R5G5B5: 7, 7, 7 shifts to 0 and is transparent",
         kImageA1R5G5B5,
         {P1555(0xFF0000), 0, P1555(0x08FF10), 0, P1555(0xC0C1C2), P1555(0x0800FF)}},
        {"into X1R5G5B5 the same",
         kImageX1R5G5B5,
         {P1555(0xFF0000), 0, P1555(0x08FF10), 0, P1555(0xC0C1C2), P1555(0x0800FF)}},
        {"into A8R8G8B8 with the same key",
         kImageA8R8G8B8,
         {0xFFFF0000, 0, 0xFF08FF10, 0, 0xFFC0C1C2, 0xFF0800FF}},
    };
    Buffers b;
    for (const Case& c : cases) {
        MemorySurface s(3, 2, c.format);
        UINT w = 0, h = 0;
        ASSERT_EQ(DecodeExact(Pcx24(3, 2, rgb), s, c.format, &w, &h, b), 1u) << c.name;
        EXPECT_EQ(w, 3u);
        EXPECT_EQ(h, 2u);
        EXPECT_EQ(s.Pixels(3, 2), c.want) << c.name;
        EXPECT_TRUE(s.UntouchedOutside(3, 2)) << c.name;
    }
}

TEST(PcxImage, RunsMayCrossScanLinesAndTheOriginIsAnyPoint) {
    // 2 x 2 at x 10..11, y -5..-4, bytes per line 2: one run of 12 bytes of 0x40 covers all
    // three planes of both lines.
    std::string file = PcxHeaderBytes(10, -5, 11, -4, 2) + "\xCC\x40";
    Buffers b;
    // Width and height come from max - min + 1: 11 - 10 + 1 and -4 + 5 + 1 are both 2. The run
    // byte 0xCC has its top two bits set and a count of 12, which is 2 lines x 3 planes x 2 bytes.
    MemorySurface s(2, 2, kImageA1R5G5B5);
    UINT w, h;
    ASSERT_EQ(DecodeExact(file, s, kImageA1R5G5B5, &w, &h, b), 1u);
    EXPECT_EQ(s.Pixels(2, 2), std::vector<uint32_t>(4, P1555(0x404040)));
    // A run longer than what is left is cut at the picture's end; a zero-length run gives
    // nothing and the literal byte after it still counts.
    file = PcxHeaderBytes(0, 0, 0, 0, 1) + "\xC0\x99" + "\x10" + "\xFF\x20";
    // One pixel needs three bytes. The empty run uses up 0x99 as its value, 0x10 becomes red, and
    // the run of 63 supplies green and blue before its other 61 copies are dropped.
    MemorySurface s2(1, 1, kImageA8R8G8B8);
    ASSERT_EQ(DecodeExact(file, s2, kImageA8R8G8B8, &w, &h, b), 1u);
    EXPECT_EQ(s2.Pixel(0, 0), 0xFF102020u);
}

TEST(PcxImage, PlaneLinesPaddedBeyondTheWidthAreSkipped) {
    std::vector<uint32_t> rgb = {0x102030, 0x405060, 0x708090, 0xA0B0C0};
    Buffers b;
    // With a width of 2, a line length of 5 or 8 leaves 3 or 6 bytes to skip after each plane
    // line; failing to skip them would shift the next plane.
    for (int bytesPerLine : {0, 2, 5, 8}) {
        MemorySurface s(2, 2, kImageA8R8G8B8);
        UINT w, h;
        ASSERT_EQ(DecodeExact(Pcx24(2, 2, rgb, bytesPerLine), s, kImageA8R8G8B8, &w, &h, b), 1u)
            << bytesPerLine;
        EXPECT_EQ(s.Pixels(2, 2),
                  (std::vector<uint32_t>{0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0}))
            << bytesPerLine;
    }
    // A bytes-per-line field below the width is taken as the width.
    std::string file = Pcx24(2, 1, {0x102030, 0x405060}, 2);
    // Low byte of the little-endian bytes-per-line field. The data still holds two bytes a plane
    // line, so trusting the 1 would take the planes from the wrong places.
    file[66] = 1;
    MemorySurface s(2, 1, kImageA8R8G8B8);
    UINT w, h;
    ASSERT_EQ(DecodeExact(file, s, kImageA8R8G8B8, &w, &h, b), 1u);
    EXPECT_EQ(s.Pixels(2, 1), (std::vector<uint32_t>{0xFF102030, 0xFF405060}));
}

TEST(PcxImage, BrokenFilesFailWithoutWritingAPixel) {
    std::string good = Pcx24(2, 2, {0x102030, 0x405060, 0x708090, 0xA0B0C0});
    struct Case {
        const char* name;
        std::string file;
        DWORD format;
        // Side of the square surface. The cases with large claims get one that would hold the
        // picture, so that the size check against the surface cannot hide the one being tested:
        // 300 x 300 needs 270,000 plane bytes and the file has one.
        UINT surface;
    } cases[] = {
        {"header alone", good.substr(0, 128), kImageA1R5G5B5, 2},
        {"shorter than the header", good.substr(0, 40), kImageA1R5G5B5, 2},
        {"data ends before the picture", good.substr(0, good.size() - 1), kImageA1R5G5B5, 2},
        {"a run's count is the last byte", PcxHeaderBytes(0, 0, 0, 0, 1) + "\x10\x20\xC1",
         kImageA1R5G5B5, 2},
        {"header claims more pixels than the file", PcxHeaderBytes(0, 0, 299, 299, 300) + "\x01",
         kImageA1R5G5B5, 300},
        {"more pixels than the work block", PcxHeaderBytes(0, 0, 1399, 1399, 1400) + "\x01",
         kImageA1R5G5B5, 1400},
        {"bytes per line beyond the work block", PcxHeaderBytes(0, 0, 1, 99, 65535) + "\x01",
         kImageA1R5G5B5, 100},
        {"x max below x min", PcxHeaderBytes(5, 0, 3, 1, 2) + "\x01\x01", kImageA1R5G5B5, 2},
        {"zero height", PcxHeaderBytes(0, 5, 1, 4, 2) + "\x01\x01", kImageA1R5G5B5, 2},
        {"larger than the surface", good, kImageA1R5G5B5, 1},
        {"one plane", PcxHeaderBytes(0, 0, 1, 1, 2, 8, 1) + good.substr(128), kImageA1R5G5B5, 2},
        {"four bits a plane", PcxHeaderBytes(0, 0, 1, 1, 2, 4, 3) + good.substr(128),
         kImageA1R5G5B5, 2},
        {"A4R4G4B4 is not converted", good, kImageA4R4G4B4, 2},
    };
    Buffers b;
    for (const Case& c : cases) {
        MemorySurface s(c.surface, c.surface, c.format);
        UINT w, h;
        EXPECT_EQ(DecodeExact(c.file, s, c.format, &w, &h, b), 0u) << c.name;
        // A file short by just its last byte must also pass this, so the decoder has to know the
        // data is complete before it writes the first pixel.
        EXPECT_TRUE(s.Untouched()) << c.name;
    }
}

TEST(PcxImage, HeaderAndFileRead) {
    ScratchDir dir;
    dir.Write("Cap/Cap1.pcx", Pcx24(3, 1, {0xFFFFFF, 0x808080, 0x101010}));
    // Three bytes, far less than the 128-byte header, so the header read itself has to fail.
    dir.Write("Cap/Short.pcx", "abc");
    dir.Enter();
    UINT w = 0, h = 0;
    ASSERT_EQ(PcxReadHeader("cap\\CAP1.pcx", &w, &h), 1u);
    EXPECT_EQ(w, 3u);
    EXPECT_EQ(h, 1u);
    EXPECT_EQ(PcxReadHeader("Cap\\Short.pcx", &w, &h), 0u);
    EXPECT_EQ(PcxReadHeader("Cap\\None.pcx", &w, &h), 0u);
    Buffers b;
    MemorySurface s(3, 1, kImageA1R5G5B5);
    ASSERT_EQ(PcxLoadToSurface("Cap\\Cap1.pcx", s.surface(), kImageA1R5G5B5, &w, &h, b.file.data(),
                               b.pixels.data()),
              1u);
    // 0x101010 shifts to 2, 2, 2 and is therefore above the dark key.
    EXPECT_EQ(s.Pixels(3, 1), (std::vector<uint32_t>{0xFFFF, P1555(0x808080), P1555(0x101010)}));
    // Only the first 1,440,000 bytes of a file are read.
    std::string big = PcxHeaderBytes(0, 0, 799, 599, 800);
    // 0x01 has its top two bits clear, so each byte stands for itself. 600 lines x 3 planes x 800
    // bytes is 1,440,000, and the header adds 128.
    for (int i = 0; i < 600 * 3; ++i)
        big += std::string(800, '\x01');
    ASSERT_GT(big.size(), size_t{kPcxFileMaxBytes});
    dir.Write("Cap/Big.pcx", big);
    MemorySurface sb(800, 600, kImageA1R5G5B5);
    // The file is whole on disk, but the read limit cuts off its last 128 bytes, so the picture is
    // incomplete and the load fails. Raising the limit would turn this result into 1.
    EXPECT_EQ(PcxLoadToSurface("Cap\\Big.pcx", sb.surface(), kImageA1R5G5B5, &w, &h, b.file.data(),
                               b.pixels.data()),
              0u);
}
