// Screenshots: the run-length table, the header bytes, the numbering in "Cap" with a gap
// reused, our own files read back by the project's PCX reader and by ImageMagick and compared
// with the back buffer (32-bit, 5-6-5, 5-5-5, an odd width), and the failures that leave no
// file behind.
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/snapshot.h"
#include "platform/testing.h"
#include "shell/shell.h"
#include "tests/engine/target_fill.h"
#include "tests/support/d3d_fixture.h"
#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Debian's convert (scripts/setup.sh installs it).
constexpr char kConvert[] = "/usr/bin/convert";

Bytes Encode(const Bytes& line) {
    Bytes out(2 * line.size() + 1, 0xEE);
    out.resize(PcxEncodeLine(line.data(), line.size(), out.data()));
    return out;
}

TEST(PcxEncodeLine, RunsAndLoneBytes) {
    Bytes full;
    for (int i = 0; i < 12; ++i)
        full.insert(full.end(), {0xFF, 0x20});
    full.insert(full.end(), {0xC0 + 44, 0x20});
    struct Case {
        const char* what;
        Bytes line, want;
    } cases[] = {
        {"800 equal bytes: twelve runs of 63 and one of 44", Bytes(800, 0x20), full},
        {"a lone 200 is escaped", {200}, {0xC1, 200}},
        {"a lone 100 stands as itself", {100}, {100}},
        {"0xC0 is the first escaped value", {0xC0, 0xBF}, {0xC1, 0xC0, 0xBF}},
        {"a run of two", {0xC8, 0xC8}, {0xC2, 0xC8}},
        {"63 fit in one run", Bytes(63, 7), {0xFF, 7}},
        {"the 64th starts a new one", Bytes(64, 7), {0xFF, 7, 7}},
        {"mixed", {1, 2, 2, 3, 0xFF}, {1, 0xC2, 2, 3, 0xC1, 0xFF}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Encode(c.line), c.want) << c.what;
}

// A picture with long runs (its top rows, one colour of bytes of 0xC0 and more), runs of 8
// and, every eighth row, a colour for each pixel. No pixel is dark enough to read back as
// the reader's transparent colour.
DWORD Picture(int x, int y) {
    if (y < 16) return 0xFFC8C8C8u;
    const int u = y % 8 == 0 ? x : x / 8 * 8;
    return 0xFF000000u | static_cast<DWORD>(0x80 | ((u * 5 + y) & 0x7F)) << 16 |
           static_cast<DWORD>((y * 3 + u) & 255) << 8 | static_cast<DWORD>((u ^ y) & 255);
}

// Small pictures: a colour for every pixel.
DWORD Small(int x, int y) {
    return 0xFF000000u | static_cast<DWORD>(0x80 + x * 17) << 16 |
           static_cast<DWORD>(y * 60 + 10) << 8 | static_cast<DWORD>((x * y * 53 + 200) & 255);
}

class ScreenShotTest : public ::testing::Test {
  protected:
    ScratchDir dir;
    D3DTestDevice screen;
    char savedDir[MAX_PATH] = {};

    void SetUp() override {
        TestPlatformReset();
        snprintf(savedDir, sizeof savedDir, "%s", szCurrentDir);
        snprintf(szCurrentDir, sizeof szCurrentDir, "%s", dir.path().c_str());
    }
    void TearDown() override {
        lpDev = nullptr;
        snprintf(szCurrentDir, sizeof szCurrentDir, "%s", savedDir);
        // The back buffer's pixel layout as a 5-6-5 device leaves it.
        wRedMask = 0xF800, wGreenMask = 0x07E0, wBlueMask = 0x001F;
        wRedShift = 11, wGreenShift = 5, wBlueShift = 0;
        screen.Free();
        EXPECT_EQ(TestD3DLiveObjects(), 0);
        TestD3DReset();
        TestPlatformReset();
    }
    void Make(int w, int h, D3DFORMAT format) {
        ASSERT_TRUE(screen.Make(w, h, format, false));
        lpDev = screen.dev;
        if (format == D3DFMT_X1R5G5B5) {
            wRedMask = 0x7C00, wGreenMask = 0x03E0, wBlueMask = 0x001F;
            wRedShift = 10, wGreenShift = 5, wBlueShift = 0;
        }
    }
    std::string Shot(int n) const { return "Cap/Cap" + std::to_string(n) + ".pcx"; }

    // What the file must hold for the back buffer's pixel (x, y), as 0x00RRGGBB.
    DWORD Expected(D3DFORMAT format, int x, int y) const {
        const DWORD p = screen.Raw(x, y);
        switch (format) {
        case D3DFMT_R5G6B5:
            return ((p >> 11) & 31) << 19 | ((p >> 5) & 63) << 10 | (p & 31) << 3;
        case D3DFMT_X1R5G5B5:
            return ((p >> 10) & 31) << 19 | ((p >> 5) & 31) << 11 | (p & 31) << 3;
        default:
            return p & 0xFFFFFFu;
        }
    }
    // The file read back through the texture cache's reader into A8R8G8B8, as 0x00RRGGBB.
    std::vector<DWORD> ReadBack(const std::string& name, UINT w, UINT h) {
        std::vector<BYTE> file(kImageBufferBytes), pixels(kImageBufferBytes);
        std::vector<DWORD> out(size_t(w) * h, 0xDEADBEEFu);
        ImageSurface s{out.data(), static_cast<int>(w * 4), w, h};
        UINT gotW = 0, gotH = 0;
        EXPECT_EQ(PcxLoadToSurface(dir.File(name).c_str(), s, kImageA8R8G8B8, &gotW, &gotH,
                                   file.data(), pixels.data()),
                  1u);
        EXPECT_EQ(gotW, w);
        EXPECT_EQ(gotH, h);
        for (DWORD& p : out)
            p &= 0xFFFFFFu;
        return out;
    }
    std::vector<DWORD> ExpectedAll(D3DFORMAT format) const {
        std::vector<DWORD> v;
        for (int y = 0; y < screen.height; ++y)
            for (int x = 0; x < screen.width; ++x)
                v.push_back(Expected(format, x, y));
        return v;
    }
};

TEST_F(ScreenShotTest, HeaderBytes) {
    Make(800, 600, D3DFMT_X8R8G8B8);
    ASSERT_EQ(ScreenShotSave(), 1u);
    const std::string file = dir.Read(Shot(1));
    ASSERT_GE(file.size(), 128u);
    Bytes want(128, 0);
    const std::pair<int, BYTE> set[] = {
        {0, 10},    {1, 5},     {2, 1},  {3, 8}, // maker, version, encoding, bits
        {8, 0x1F},  {9, 3},                      // x max 799
        {10, 0x57}, {11, 2},                     // y max 599
        {12, 96},   {14, 96},                    // resolution
        {65, 3},    {66, 0x20}, {67, 3},         // planes, bytes per line 800
        {68, 1},                                 // palette information
    };
    for (auto [at, value] : set)
        want[at] = value;
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 128), want);

    // An odd width: the picture's own width, plane lines one byte longer.
    screen.Free();
    Make(5, 3, D3DFMT_X8R8G8B8);
    ASSERT_EQ(ScreenShotSave(), 1u);
    const std::string odd = dir.Read(Shot(2));
    ASSERT_GE(odd.size(), 128u);
    EXPECT_EQ(BYTE(odd[8]), 4);
    EXPECT_EQ(BYTE(odd[9]), 0);
    EXPECT_EQ(BYTE(odd[10]), 2);
    EXPECT_EQ(BYTE(odd[66]), 6);
    EXPECT_EQ(BYTE(odd[67]), 0);
}

TEST_F(ScreenShotTest, EachPlaneLineIsEncodedOnItsOwn) {
    // One grey everywhere: the green line starts with the byte the red one ended with, yet
    // each of the three lines of every row is its own thirteen runs.
    Make(800, 600, D3DFMT_X8R8G8B8);
    ASSERT_TRUE(TargetFill(screen.dev, [](int, int) { return 0xFF505050u; }));
    ASSERT_EQ(ScreenShotSave(), 1u);
    const std::string file = dir.Read(Shot(1));
    EXPECT_EQ(file.size(), 128u + 600u * 3u * 26u);
    EXPECT_EQ(BYTE(file[128]), 0xFF);
    EXPECT_EQ(BYTE(file[129]), 0x50);
    EXPECT_EQ(BYTE(file[128 + 24]), 0xC0 + 44);
}

TEST_F(ScreenShotTest, NumbersTakeTheFirstFreeNameAndAGapIsReused) {
    Make(16, 8, D3DFMT_X8R8G8B8);
    ASSERT_FALSE(dir.Exists("Cap")) << "the folder is made by the first screenshot";
    for (int n = 1; n <= 3; ++n) {
        ASSERT_EQ(ScreenShotSave(), 1u);
        EXPECT_TRUE(dir.Exists(Shot(n))) << n;
    }
    ASSERT_EQ(remove(dir.File(Shot(2)).c_str()), 0);
    ASSERT_EQ(ScreenShotSave(), 1u);
    EXPECT_TRUE(dir.Exists(Shot(2))) << "the gap is taken first";
    EXPECT_FALSE(dir.Exists(Shot(4)));
    ASSERT_EQ(ScreenShotSave(), 1u);
    EXPECT_TRUE(dir.Exists(Shot(4)));

    // With every name up to 9999 taken there is nowhere to write.
    for (int n = 5; n <= 9999; ++n)
        dir.Write(Shot(n), "");
    EXPECT_EQ(ScreenShotSave(), 0u);
    EXPECT_FALSE(dir.Exists("Cap/Cap10000.pcx"));
    EXPECT_EQ(dir.Read(Shot(9999)), "") << "no taken name is overwritten";
}

TEST_F(ScreenShotTest, OurReaderGetsTheBackBufferBack) {
    // 32-bit keeps every bit; 5-6-5 and 5-5-5 widen red and blue by three bits, green by two
    // in 5-6-5 and by three in 5-5-5.
    for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5}) {
        SCOPED_TRACE(format);
        Make(800, 600, format);
        ASSERT_TRUE(TargetFill(screen.dev, Picture));
        const std::string name = "Cap/Cap1.pcx";
        remove(dir.File(name).c_str());
        ASSERT_EQ(ScreenShotSave(), 1u);
        EXPECT_EQ(PixelsDiffer(ReadBack(name, 800, 600), ExpectedAll(format), 800), "");
        screen.Free();
    }
}

// Five bits of green widen to a full byte as red and blue do: half-bright green was wrong.
TEST_F(ScreenShotTest, FiveFiveFiveGreenStepsByEight) {
    Make(32, 2, D3DFMT_X1R5G5B5);
    // Green 0..31 in five bits along x; red at full so that no pixel is dark.
    ASSERT_TRUE(TargetFill(
        screen.dev, [](int x, int) { return 0xFFFF0000u | static_cast<DWORD>(x << 3) << 8; }));
    ASSERT_EQ(ScreenShotSave(), 1u);
    std::set<DWORD> greens;
    for (DWORD p : ReadBack(Shot(1), 32, 2))
        greens.insert((p >> 8) & 255);
    std::set<DWORD> want;
    for (DWORD g = 0; g <= 248; g += 8)
        want.insert(g);
    EXPECT_EQ(greens, want);
}

TEST_F(ScreenShotTest, ImageMagickReadsOurScreenshots) {
    struct stat st;
    ASSERT_EQ(stat(kConvert, &st), 0)
        << kConvert << " is missing: install Debian's imagemagick package (scripts/setup.sh)";
    struct Case {
        int w, h;
        D3DFORMAT format;
        DWORD (*picture)(int, int);
    } cases[] = {{800, 600, D3DFMT_X8R8G8B8, Picture},
                 {5, 3, D3DFMT_R5G6B5, Small},
                 {7, 4, D3DFMT_X8R8G8B8, Small}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        Make(c.w, c.h, c.format);
        ASSERT_TRUE(TargetFill(screen.dev, c.picture));
        ASSERT_EQ(ScreenShotSave(), 1u);
        ++n;
        const std::string ppm = "shot" + std::to_string(n) + ".ppm";
        const std::string cmd = std::string(kConvert) + " '" + dir.File(Shot(n)) + "' '" +
                                dir.File(ppm) + "' 2>/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        std::string want = "P6\n" + std::to_string(c.w) + " " + std::to_string(c.h) + "\n255\n";
        for (DWORD p : ExpectedAll(c.format)) {
            want += static_cast<char>(p >> 16);
            want += static_cast<char>(p >> 8);
            want += static_cast<char>(p);
        }
        const std::string got = dir.Read(ppm);
        EXPECT_EQ(got.size(), want.size());
        EXPECT_TRUE(got == want) << "convert's picture differs from the back buffer";
        // Our own reader agrees on the odd widths too.
        EXPECT_EQ(PixelsDiffer(ReadBack(Shot(n), c.w, c.h), ExpectedAll(c.format), c.w), "");
        screen.Free();
    }
}

TEST_F(ScreenShotTest, FailuresLeaveNoFile) {
    // No device.
    EXPECT_EQ(ScreenShotSave(), 0u);
    EXPECT_FALSE(dir.Exists("Cap"));

    Make(16, 8, D3DFMT_X8R8G8B8);
    // A picture that cannot be locked: no empty file is left to take the name.
    IDirect3DTexture8* picture = nullptr;
    ASSERT_EQ(screen.dev->CreateTexture(16, 8, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &picture),
              D3D_OK);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(picture->LockRect(0, &lr, nullptr, 0), D3D_OK);
    const std::string path = dir.File("locked.pcx");
    EXPECT_EQ(ScreenShotWrite(picture, path.c_str()), 0u);
    EXPECT_FALSE(dir.Exists("locked.pcx"));
    picture->UnlockRect(0);
    EXPECT_EQ(ScreenShotWrite(picture, path.c_str()), 1u) << "once it can be locked";
    EXPECT_TRUE(dir.Exists("locked.pcx"));
    picture->Release();

    // A program folder that is not there: the folder and the file cannot be made.
    snprintf(szCurrentDir, sizeof szCurrentDir, "%s/missing/deeper", dir.path().c_str());
    EXPECT_EQ(ScreenShotSave(), 0u);
    EXPECT_FALSE(dir.Exists("missing"));
}

} // namespace
