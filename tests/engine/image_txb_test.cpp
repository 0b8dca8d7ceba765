// TXB pictures of each type into each destination, checked pixel by pixel, and the files a
// reader must turn down without writing a pixel.
#include "engine/image.h"
#include "shell/errorlog.h"
#include "shell/message.h"
#include "tests/support/fixtures.h"
#include "tests/support/image_writers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace imagewriters;

namespace {

// Builds TXB files in memory, decodes them into a MemorySurface and reads the surface back. Most
// tests go through DecodeExact, while one writes files to a scratch directory and loads them by
// name. Failure tests also look at the error log, so their fixture first installs a small message
// table and opens a log in its own directory. Both are reached through globals, which the fixture
// resets afterwards. The two blocks in Buffers are the work space a caller lends to the reader.
struct Buffers {
    std::vector<BYTE> file = std::vector<BYTE>(kImageBufferBytes);
    std::vector<BYTE> pixels = std::vector<BYTE>(kImageBufferBytes);
};

// Decodes bytes held in a block of exactly their size, so a read past the end shows under
// the address sanitizer.
DWORD DecodeExact(const std::string& bytes, const MemorySurface& s, DWORD format, UINT* w, UINT* h,
                  Buffers& b) {
    // A std::string keeps a zero after its last byte, so reading one byte too far would go
    // unnoticed there; the copy in the vector has no such spare byte.
    std::vector<BYTE> exact(bytes.begin(), bytes.end());
    // Only the pixel block is borrowed from b. The file block is needed when the reader fetches
    // the file itself, as in the test that loads by name.
    return TxbDecode(exact.data(), exact.size(), s.surface(), format, w, h, b.pixels.data());
}

// A 2 x 2 picture, top row first: the rows tell bottom-up storage from top-down.
const std::vector<uint32_t> kArgb = {0xFF102030, 0x07FF0000, 0x0800FF00, 0x80FFFFFF};

// The message table's log-entry line, so that the error log's lines can be read back.
class TxbLogTest : public ::testing::Test {
  protected:
    // The log is written here. A new fixture object is made for each test, so each starts with its
    // own log file.
    ScratchDir dir;
    void SetUp() override {
        // Static because pMessageText keeps pointing at it after SetUp returns. The lines copied
        // into it must fit kMessageBlockSize.
        static char block[kMessageBlockSize + 1];
        std::vector<std::string> lines = NumberedMessageLines(30);
        // Messages are numbered from 1 and the vector from 0, hence the "- 1" on the index.
        lines[24 - 1] = "start";
        lines[25 - 1] = "%02d:%02d:%02d %s";
        std::string bytes = MessageFileBytes(lines);
        memcpy(block, bytes.data(), bytes.size());
        pMessageText = block;
        dwMessageSize = static_cast<DWORD>(bytes.size());
        MessageTableSplit(block, dwMessageSize);
        // The log is opened after the table is in place, because the form of its lines comes from
        // that table.
        ErrorLogOpen(dir.File("Error.Log").c_str());
    }
    void TearDown() override {
        // An empty path keeps later tests from logging into this test's scratch directory, which
        // goes away with the fixture.
        szErrorLogPath[0] = 0;
        pMessageText = nullptr; // the block is static
        dwMessageSize = 0;
    }
    // The texts of the log's entries after the header.
    std::vector<std::string> Entries() const {
        std::vector<std::string> out;
        std::vector<std::string> lines = SplitCrLf(dir.Read("Error.Log"));
        // Starts at 1 to pass over the header line. The time stamp "HH:MM:SS " is 8 characters and
        // a space, so the text starts at 9; substr throws if a line is shorter than that.
        for (size_t i = 1; i < lines.size(); ++i)
            out.push_back(lines[i].substr(9));
        return out;
    }
};

} // namespace

TEST(TxbImage, EachTypeIntoEachDestination) {
    // The top bit is alpha and each channel has five bits: opaque blue, red with alpha clear,
    // opaque green, opaque white.
    const std::vector<uint16_t> k1555 = {0x801F, 0x7C00, 0x83E0, 0xFFFF};
    // Palette: entry 0 has alpha 0 but a colour, 1 half alpha, 2 opaque.
    const std::vector<uint32_t> kPal = {0x00FFFFFF, 0x80FF8040, 0xFF0000FF};
    const std::vector<uint8_t> kIdx = {0, 1, 2, 1};
    // Narrowing drops low bits: 0xFF102030 gives 0x10 >> 3 = 2, 0x20 >> 3 = 4 and 0x30 >> 3 = 6 in
    // five bits, and 0xF123 in four. Unlike a palette entry, a direct pixel with alpha 0 keeps its
    // colour, so 0x00FFFFFF becomes 0x0FFF.
    struct Case {
        const char* name;
        std::string file;
        DWORD format;
        std::vector<uint32_t> want; // top row first
    } cases[] = {
        {"32-bit into A8R8G8B8 is copied", TxbArgb(2, 2, kArgb), kImageA8R8G8B8, kArgb},
        {"32-bit into A1R5G5B5: alpha 7 clear, 8 set",
         TxbArgb(2, 2, kArgb),
         kImageA1R5G5B5,
         {0x8000 | (2 << 10) | (4 << 5) | 6, 0x7C00, 0x8000 | 0x03E0, 0xFFFF}},
        {"32-bit into X1R5G5B5 as A1R5G5B5",
         TxbArgb(2, 2, kArgb),
         kImageX1R5G5B5,
         {0x8000 | (2 << 10) | (4 << 5) | 6, 0x7C00, 0x8000 | 0x03E0, 0xFFFF}},
        {"32-bit into A4R4G4B4: alpha 127 gives 0, 128 gives 8",
         TxbArgb(2, 2, {0xFF102030, 0x7FFF0000, 0x8000FF00, 0x00FFFFFF}),
         kImageA4R4G4B4,
         {0xF123, 0x0F00, 0x80F0, 0x0FFF}},
        {"16-bit into A1R5G5B5 is copied",
         Txb1555(2, 2, k1555),
         kImageA1R5G5B5,
         {0x801F, 0x7C00, 0x83E0, 0xFFFF}},
        {"16-bit into A8R8G8B8 widens each channel",
         Txb1555(2, 2, k1555),
         kImageA8R8G8B8,
         {0xFF0000FF, 0x00FF0000, 0xFF00FF00, 0xFFFFFFFF}},
        {"paletted into A1R5G5B5: alpha 0 is transparent black",
         TxbIndexed(2, 2, kPal, kIdx),
         kImageA1R5G5B5,
         {0x0000, 0x8000 | (31 << 10) | (16 << 5) | 8, 0x8000 | 31, 0xFE08}},
        {"paletted into A8R8G8B8 keeps the entry's alpha",
         TxbIndexed(2, 2, kPal, kIdx),
         kImageA8R8G8B8,
         {0x00000000, 0x80FF8040, 0xFF0000FF, 0x80FF8040}},
    };
    // The work block is shared by the cases and not cleared between them, so a decode that relied
    // on a fresh block could show up as wrong pixels.
    Buffers b;
    for (const Case& c : cases) {
        MemorySurface s(2, 2, c.format);
        UINT w = 0, h = 0;
        ASSERT_EQ(DecodeExact(c.file, s, c.format, &w, &h, b), 1u) << c.name;
        EXPECT_EQ(w, 2u);
        EXPECT_EQ(h, 2u);
        EXPECT_EQ(s.Pixels(2, 2), c.want) << c.name;
        EXPECT_TRUE(s.UntouchedOutside(2, 2)) << c.name;
    }
}

TEST(TxbImage, ReadsTheFileThroughThePlatformAndItsHeader) {
    ScratchDir dir;
    dir.Write("Texture/Small.txb", TxbArgb(3, 1, {1, 2, 3}));
    // The names below are relative, so the scratch directory has to be entered before the first
    // read.
    dir.Enter();
    TxbHeader hdr;
    // Written as "Texture/Small.txb" and asked for with a backslash and other letter case: the
    // lookup has to accept both.
    ASSERT_EQ(TxbReadHeader("texture\\SMALL.txb", &hdr), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(hdr.m_byMagic), 4), "TXB ");
    EXPECT_EQ(hdr.m_wWidth, 3);
    EXPECT_EQ(hdr.m_wHeight, 1);
    EXPECT_EQ(hdr.m_byType, 3);
    EXPECT_EQ(hdr.m_byRest[11], 0); // the record past the 20 bytes read stays zero

    Buffers b;
    MemorySurface s(3, 1, kImageA8R8G8B8);
    UINT w = 0, h = 0;
    ASSERT_EQ(TxbLoadToSurface("Texture\\Small.txb", s.surface(), kImageA8R8G8B8, &w, &h,
                               b.file.data(), b.pixels.data()),
              1u);
    // These pixels all have alpha 0 and must still arrive unchanged, since 32-bit into A8R8G8B8 is
    // a plain copy.
    EXPECT_EQ(s.Pixels(3, 1), (std::vector<uint32_t>{1, 2, 3}));

    // hdr still holds the picture read above, width 3, so the 0 that follows shows that a failed
    // read clears the record too.
    EXPECT_EQ(TxbReadHeader("Texture\\Missing.txb", &hdr), 0u);
    EXPECT_EQ(hdr.m_wWidth, 0);
    EXPECT_EQ(TxbLoadToSurface("Texture\\Missing.txb", s.surface(), kImageA8R8G8B8, &w, &h,
                               b.file.data(), b.pixels.data()),
              0u);
}

TEST_F(TxbLogTest, BrokenFilesFailWithoutWritingAPixel) {
    std::string good = TxbArgb(2, 2, kArgb);
    // A complete, valid stream, so the cases built on it fail because of their header: 4 x 4
    // pixels, for example, would need 64 bytes.
    std::string stream = ZlibCompress(std::string(16, '\x11')); // 2 x 2 x 4 bytes
    // The cuts follow the layout. The header takes 32 bytes and a palette 256 x 4 = 1024, so 600
    // falls inside the palette and 1056 is its end. Taking 6 bytes off a zlib stream removes its
    // 4-byte checksum and 2 bytes of data. The 2048-wide case has a surface of that width, so the
    // surface is not what refuses it.
    struct Case {
        const char* name;
        std::string file;
        DWORD format;
        UINT surface;        // the surface is surface x surface pixels
        const char* logLine; // the entry it writes, or null for none
    } cases[] = {
        {"no magic", "TXB!" + good.substr(4), kImageA8R8G8B8, 2, nullptr},
        {"shorter than the magic", "TX", kImageA8R8G8B8, 2, nullptr},
        {"header cut before the stream", good.substr(0, 20), kImageA8R8G8B8, 2, nullptr},
        {"header only", good.substr(0, 32), kImageA8R8G8B8, 2, nullptr},
        {"stream cut short", good.substr(0, good.size() - 6), kImageA8R8G8B8, 2, "inflate Error !"},
        {"stream cut short, 16-bit destination", good.substr(0, good.size() - 6), kImageA4R4G4B4, 2,
         "inflate Z_NO_FLUSH Error !"},
        {"not a zlib stream", good.substr(0, 32) + std::string(40, '\x55'), kImageA1R5G5B5, 2,
         "inflate Error !"},
        {"stream holds fewer pixels than the header", TxbRaw(4, 4, 3, stream), kImageA8R8G8B8, 4,
         nullptr},
        {"zero width", TxbRaw(0, 2, 3, stream), kImageA8R8G8B8, 2, nullptr},
        {"zero height", TxbRaw(2, 0, 3, stream), kImageA8R8G8B8, 2, nullptr},
        {"wider than the surface", TxbRaw(3, 1, 3, ZlibCompress(std::string(12, 'a'))),
         kImageA8R8G8B8, 2, nullptr},
        {"more pixels than the work block", TxbRaw(2048, 1024, 3, stream), kImageA8R8G8B8, 2048,
         nullptr},
        {"unknown type", TxbRaw(2, 2, 4, stream), kImageA8R8G8B8, 2, nullptr},
        {"unknown type, 16-bit destination", TxbRaw(2, 2, 0, stream), kImageA1R5G5B5, 2, nullptr},
        {"type 1 cut inside its palette", TxbIndexed(2, 2, {1}, {0, 0, 0, 0}).substr(0, 600),
         kImageA1R5G5B5, 2, nullptr},
        {"type 1 ending with its palette", TxbIndexed(2, 2, {1}, {0, 0, 0, 0}).substr(0, 1056),
         kImageA8R8G8B8, 2, nullptr},
        {"a destination no reader converts", good, kImageR5G6B5, 2, nullptr},
        {"X8R8G8B8 is not a TXB destination", good, kImageX8R8G8B8, 2, nullptr},
    };
    Buffers b;
    for (const Case& c : cases) {
        // The log grows from case to case, so the count taken before the decode tells which lines
        // this case added.
        std::vector<std::string> before = Entries();
        // No surface is made in R5G6B5; another 16-bit one stands in, while the decoder is still
        // asked for R5G6B5.
        MemorySurface s(c.surface, c.surface, c.format == kImageR5G6B5 ? kImageA1R5G5B5 : c.format);
        UINT w = 99, h = 99;
        EXPECT_EQ(DecodeExact(c.file, s, c.format, &w, &h, b), 0u) << c.name;
        EXPECT_TRUE(s.Untouched()) << c.name;
        std::vector<std::string> after = Entries();
        if (c.logLine) {
            // Must be an ASSERT: back() on an empty list is undefined.
            ASSERT_EQ(after.size(), before.size() + 1) << c.name;
            EXPECT_EQ(after.back(), c.logLine) << c.name;
        } else {
            EXPECT_EQ(after.size(), before.size()) << c.name;
        }
    }
}

TEST_F(TxbLogTest, PalettedFileIntoA4R4G4B4ReadsThePaletteAsAStream) {
    // The 4-4-4-4 destination always reads 32-bit pixels from offset 32: a paletted file's
    // palette is not a zlib stream, so the load fails with that destination's line.
    Buffers b;
    MemorySurface s(2, 2, kImageA4R4G4B4);
    UINT w, h;
    EXPECT_EQ(
        DecodeExact(TxbIndexed(2, 2, {0xFF00FF00}, {0, 0, 0, 0}), s, kImageA4R4G4B4, &w, &h, b),
        0u);
    EXPECT_TRUE(s.Untouched());
    // The whole log is compared, so a second entry would fail the test as well.
    EXPECT_EQ(Entries(), std::vector<std::string>{"inflate Z_NO_FLUSH Error !"});
}

TEST(TxbImage, ASmallerPictureFillsOnlyItsCorner) {
    Buffers b;
    // Larger than the picture, so the second row lands correctly only if the decoder steps by the
    // surface's row length and not by the picture's.
    MemorySurface s(4, 4, kImageA8R8G8B8);
    UINT w, h;
    ASSERT_EQ(DecodeExact(TxbArgb(2, 2, kArgb), s, kImageA8R8G8B8, &w, &h, b), 1u);
    EXPECT_EQ(s.Pixels(2, 2), kArgb);
    EXPECT_TRUE(s.UntouchedOutside(2, 2));
}
