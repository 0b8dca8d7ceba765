// Files written by another program (ImageMagick's convert) load with the right pixels: the
// readers follow the formats, not only our own writers. The pictures are handed to convert
// as PPM (colour) and PAM (colour and alpha) files that the test writes.
#include "engine/image.h"
#include "tests/support/fixtures.h"
#include "tests/support/image_writers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace imagewriters;

namespace {

// Debian's convert; another one on the path may change what it writes.
constexpr char kConvert[] = "/usr/bin/convert";

constexpr UINT kW = 5, kH = 3; // an odd width: PCX plane lines and BMP rows get no padding help

// Top row first: no colour is magenta or dark enough for a colour key.
std::vector<uint32_t> Rgb() {
    const uint32_t row[kW] = {0xFF2040, 0x10E080, 0x3060F8, 0xC8C828, 0x8848A8};
    std::vector<uint32_t> v;
    for (UINT y = 0; y < kH; ++y)
        for (UINT x = 0; x < kW; ++x)
            v.push_back(row[(x + y) % kW]);
    return v;
}
std::vector<BYTE> Alpha() {
    const BYTE row[kW] = {255, 128, 127, 0, 64};
    std::vector<BYTE> v;
    for (UINT y = 0; y < kH; ++y)
        for (UINT x = 0; x < kW; ++x)
            v.push_back(row[x]);
    return v;
}

std::string PamBytes(const std::vector<uint32_t>& rgb, const std::vector<BYTE>& alpha) {
    std::string s = "P7\nWIDTH " + std::to_string(kW) + "\nHEIGHT " + std::to_string(kH) +
                    "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    for (size_t i = 0; i < rgb.size(); ++i) {
        s += static_cast<char>(rgb[i] >> 16);
        s += static_cast<char>(rgb[i] >> 8);
        s += static_cast<char>(rgb[i]);
        s += static_cast<char>(alpha[i]);
    }
    return s;
}

WORD P1555(uint32_t argb, bool opaque) {
    return static_cast<WORD>((opaque ? 0x8000 : 0) | (((argb >> 19) & 31) << 10) |
                             (((argb >> 11) & 31) << 5) | ((argb >> 3) & 31));
}

class MagickTest : public ::testing::Test {
  protected:
    ScratchDir dir;
    void SetUp() override {
        struct stat st;
        // CI installs it (scripts/setup.sh): without it these checks would prove nothing.
        ASSERT_EQ(stat(kConvert, &st), 0)
            << kConvert << " is missing: install Debian's imagemagick package (scripts/setup.sh)";
        dir.Write("in.ppm", PpmBytes(kW, kH, Rgb()));
        dir.Write("in.pam", PamBytes(Rgb(), Alpha()));
    }
    // Runs convert from `in` to `out` (written as `coder`: when given) with the options
    // between; true when it made the file.
    bool Convert(const std::string& in, const std::string& options, const std::string& out,
                 const std::string& coder = "") {
        std::string cmd = std::string(kConvert) + " '" + dir.File(in) + "' " + options + " '" +
                          coder + dir.File(out) + "'";
        return std::system(cmd.c_str()) == 0 && dir.Exists(out);
    }
    std::string Path(const std::string& name) const { return dir.File(name); }
};

} // namespace

TEST_F(MagickTest, TgaTrueColourAndColourMapped) {
    // convert writes a TGA's rows in the order it holds them and marks the file as stored
    // bottom row first, so the picture is flipped to make a file that shows it upright.
    ASSERT_TRUE(Convert("in.ppm", "-flip -type TrueColor", "t24.tga"));
    ASSERT_TRUE(Convert("in.pam", "-flip", "t32.tga"));
    ASSERT_TRUE(Convert("in.ppm", "-flip -type Palette", "t8.tga"));
    // convert itself, turning the files upright by their header, gets the picture back.
    for (const char* f : {"t24.tga", "t8.tga"}) {
        ASSERT_TRUE(Convert(f, "-auto-orient", std::string(f) + ".ppm"));
        EXPECT_EQ(dir.Read(std::string(f) + ".ppm"), dir.Read("in.ppm")) << f;
    }
    std::vector<uint32_t> rgb = Rgb();
    std::vector<BYTE> alpha = Alpha();

    TgaHeader h24, h32, h8;
    ASSERT_EQ(TgaReadHeader(Path("t24.tga").c_str(), &h24), 1u);
    ASSERT_EQ(TgaReadHeader(Path("t32.tga").c_str(), &h32), 1u);
    ASSERT_EQ(TgaReadHeader(Path("t8.tga").c_str(), &h8), 1u);
    EXPECT_EQ(h24.m_byImageType, 2);
    EXPECT_EQ(h24.m_byDepth, 24);
    EXPECT_EQ(h32.m_byDepth, 32);
    ASSERT_EQ(h8.m_byImageType, 1);
    EXPECT_EQ(h8.m_byEntrySize, 24);

    std::vector<uint32_t> want24, want32, want4444, want32to1555, want8;
    for (size_t i = 0; i < rgb.size(); ++i) {
        uint32_t c = rgb[i], a = alpha[i];
        want24.push_back(P1555(c, true));
        want32.push_back((a << 24) | c);
        want32to1555.push_back(P1555(c, a > 127));
        uint32_t a4 = a > 127 ? a >> 4 : 0;
        want4444.push_back((a4 << 12) | (((c >> 20) & 15) << 8) | (((c >> 12) & 15) << 4) |
                           ((c >> 4) & 15));
        want8.push_back(0xFF000000u | c);
    }
    struct Case {
        const char* file;
        DWORD format;
        std::vector<uint32_t> want;
    } cases[] = {
        {"t24.tga", kImageA1R5G5B5, want24},       {"t32.tga", kImageA8R8G8B8, want32},
        {"t32.tga", kImageA1R5G5B5, want32to1555}, {"t32.tga", kImageA4R4G4B4, want4444},
        {"t8.tga", kImageA8R8G8B8, want8},
    };
    for (const Case& c : cases) {
        MemorySurface s(kW, kH, c.format);
        UINT w = 0, h = 0;
        ASSERT_EQ(TgaLoadToSurface(Path(c.file).c_str(), s.surface(), c.format, &w, &h), 1u)
            << c.file;
        EXPECT_EQ(w, kW);
        EXPECT_EQ(h, kH);
        EXPECT_EQ(s.Pixels(kW, kH), c.want) << c.file << " into " << c.format;
    }
}

TEST_F(MagickTest, Pcx24Bit) {
    ASSERT_TRUE(Convert("in.ppm", "-type TrueColor", "p.pcx"));
    UINT w = 0, h = 0;
    ASSERT_EQ(PcxReadHeader(Path("p.pcx").c_str(), &w, &h), 1u);
    EXPECT_EQ(w, kW);
    EXPECT_EQ(h, kH);
    std::vector<BYTE> file(kImageBufferBytes), pixels(kImageBufferBytes);
    MemorySurface s(kW, kH, kImageA1R5G5B5);
    ASSERT_EQ(PcxLoadToSurface(Path("p.pcx").c_str(), s.surface(), kImageA1R5G5B5, &w, &h,
                               file.data(), pixels.data()),
              1u);
    std::vector<uint32_t> want;
    for (uint32_t c : Rgb())
        want.push_back(P1555(c, true));
    EXPECT_EQ(s.Pixels(kW, kH), want);
}

TEST_F(MagickTest, BmpOfEachHeaderAndDepth) {
    ASSERT_TRUE(Convert("in.ppm", "", "b3.bmp", "BMP3:"));     // 40-byte header, 24 bits
    ASSERT_TRUE(Convert("in.ppm", "", "b5.bmp"));              // 124-byte header, 24 bits
    ASSERT_TRUE(Convert("in.ppm", "-type Palette", "b4.bmp")); // paletted (4 bits for 5 colours)
    ASSERT_TRUE(Convert("in.pam", "", "b32.bmp"));             // 32-bit bit fields with alpha
    std::vector<uint32_t> opaque, withAlpha;
    std::vector<BYTE> alpha = Alpha();
    std::vector<uint32_t> rgb = Rgb();
    for (size_t i = 0; i < rgb.size(); ++i) {
        opaque.push_back(0xFF000000u | rgb[i]);
        withAlpha.push_back((uint32_t{alpha[i]} << 24) | rgb[i]);
    }
    struct Case {
        const char* file;
        DWORD format;
        std::vector<uint32_t> want;
    } cases[] = {
        {"b3.bmp", kImageX8R8G8B8, opaque},
        {"b5.bmp", kImageX8R8G8B8, opaque},
        {"b4.bmp", kImageX8R8G8B8, opaque},
        {"b32.bmp", kImageA8R8G8B8, withAlpha},
    };
    for (const Case& c : cases) {
        UINT w = 0, h = 0;
        DWORD hasAlpha = 0;
        ASSERT_EQ(BmpReadHeader(Path(c.file).c_str(), &w, &h, &hasAlpha), 1u) << c.file;
        EXPECT_EQ(hasAlpha, c.format == kImageA8R8G8B8 ? 1u : 0u) << c.file;
        MemorySurface s(kW, kH, c.format);
        ASSERT_EQ(BmpLoadToSurface(Path(c.file).c_str(), s.surface(), c.format, &w, &h), 1u)
            << c.file;
        EXPECT_EQ(s.Pixels(kW, kH), c.want) << c.file;
    }
}
