// Direct3D start-up: the mode chosen from the desktop, the device's fallbacks and error
// codes, the report, the window's place and the pixel layout, with the adapter's test hooks.
#include "engine/d3d_display.h"
#include "platform/testing.h"
#include "shell/errorlog.h"
#include "shell/shell.h"
#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#if __has_include("tools/demodata/demodata.h")
#include "tools/demodata/demodata.h"
// Defined only when the demo data header is present; without it the last test is left out and the
// rest still builds.
#define HAVE_DEMODATA 1
#endif

namespace {

using Try = std::pair<D3DDEVTYPE, DWORD>;
// The hardware tries in the order D3DInit makes them. Tests compare the recorded tries with this
// list element by element, and fail a leading part of it to force the next try.
const std::vector<Try> kHalTries = {
    {D3DDEVTYPE_HAL, 0x50}, {D3DDEVTYPE_HAL, 0x80}, {D3DDEVTYPE_HAL, 0x40}, {D3DDEVTYPE_HAL, 0x20}};

// Gives each test a clean platform, a clean Direct3D and a scratch directory with a message file.
// A test sets the desktop or the failures first, then calls Start, then D3DInit.
class D3DStartupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TestPlatformReset();
        TestD3DReset();
        // The other lines are numbered filler. Index 24 puts a bar between time and text, which
        // Log relies on to find the text.
        std::vector<std::string> lines = NumberedMessageLines(120);
        lines[23] = "HDR %02d:%02d:%02d"; // the log's header and entry lines
        lines[24] = "%02d:%02d:%02d|%s";
        dir_.Write("Data/Message.txt", MessageFileBytes(lines));
        dir_.Enter();
    }
    void TearDown() override {
        // The guard covers a test that stops before D3DInit has made the object. A failed D3DInit
        // leaves the object behind too, so it is released here in both cases.
        if (pD3DDisplay) {
            D3DDisplayRelease(pD3DDisplay);
            D3DDisplayDelete(pD3DDisplay);
            pD3DDisplay = nullptr;
        }
        lpDev = nullptr;
        // The leak check has to stand between the release above and the TestD3DReset below:
        // earlier, the device would still count, and later, the reset could hide what was left.
        EXPECT_EQ(TestD3DLiveObjects(), 0);
        for (HFONT* f : {&hFontSmall, &hFontSmall2, &hFontLarge}) {
            if (*f) DeleteObject(*f);
            *f = nullptr;
        }
        szErrorLogPath[0] = 0;
        TestD3DReset();
        TestPlatformReset();
        MessageTableFree();
        hMainWnd = nullptr;
        bFullScreen = 0;
        iD3DErrorCode = 0;
    }

    // The configuration, the log and the main window, as WinMain makes them before D3DInit.
    void Start(bool fullScreen = false) {
        ASSERT_EQ(ConfigLoad(), 1u);
        // The extra 32 characters leave room for "\Error.Log" after a directory of full MAX_PATH
        // length.
        char path[MAX_PATH + 32];
        snprintf(path, sizeof path, "%s\\Error.Log", szCurrentDir);
        ErrorLogOpen(path);
        // Set after ConfigLoad, so the argument decides the mode whatever the configuration holds.
        bFullScreen = fullScreen ? 1 : 0;
        ASSERT_EQ(MainWindowCreate(), 1u);
    }

    // The logged texts without their times, so that tests do not depend on the clock:
    // "10:20:30|D3D Init Failed !" gives "D3D Init Failed !". The header line has no bar and is
    // skipped, so an empty result means that nothing was logged after it.
    std::vector<std::string> Log() {
        std::vector<std::string> texts;
        for (const std::string& line : SplitCrLf(dir_.Read("Error.Log"))) {
            size_t bar = line.find('|');
            if (bar != std::string::npos) texts.push_back(line.substr(bar + 1));
        }
        return texts;
    }

    RECT WindowRect() {
        RECT r{};
        GetWindowRect(hMainWnd, &r);
        return r;
    }

    ScratchDir dir_;
};

const std::string kTitle = "DirectX 8 Device \xB8\xEA\xB0T\xA6^\xB6\xC7\xB3\xF8\xA7i:\n";

TEST_F(D3DStartupTest, WindowedOnA1024x768X8R8G8B8Desktop) {
    TestD3DDesktopMode(1024, 768, D3DFMT_X8R8G8B8);
    Start();
    ASSERT_EQ(D3DInit(), 1u);
    EXPECT_EQ(iD3DErrorCode, 0u);
    // The first try succeeds, so exactly one is recorded and the other flags are never tried.
    EXPECT_EQ(TestD3DCreateTries(), std::vector<Try>{kHalTries[0]});
    const D3DPRESENT_PARAMETERS& pp = pD3DDisplay->stPresentParams;
    EXPECT_TRUE(pp.Windowed);
    EXPECT_EQ(pp.SwapEffect, D3DSWAPEFFECT_COPY);
    EXPECT_EQ(pp.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(pp.BackBufferWidth, 800u);
    EXPECT_EQ(pp.BackBufferHeight, 600u);
    EXPECT_EQ(pp.BackBufferCount, 1u);
    EXPECT_TRUE(pp.EnableAutoDepthStencil);
    EXPECT_EQ(pp.AutoDepthStencilFormat, D3DFMT_D16);
    EXPECT_EQ(pp.hDeviceWindow, hMainWnd);
    EXPECT_EQ(pp.Flags, 0u);
    EXPECT_EQ(pD3DDisplay->stCaps.DeviceType, D3DDEVTYPE_HAL);
    EXPECT_EQ(iDisplayWidth, 1024u);
    EXPECT_EQ(iDisplayHeight, 768u);
    EXPECT_EQ(dwDisplayFormat, static_cast<DWORD>(D3DFMT_X8R8G8B8));
    EXPECT_EQ(iPixelMode, 3u);
    // Masks and shifts are filled in only for the 16-bit formats; in pixel mode 3 they are all
    // expected to be 0.
    for (WORD v : {wRedMask, wGreenMask, wBlueMask, wRedShift, wGreenShift, wBlueShift})
        EXPECT_EQ(v, 0);
    EXPECT_EQ(iScreenWidth, 800);
    EXPECT_EQ(iBackBufferWidth, 800);
    // Centred: ((1024 - 806) / 2, (768 - 630) / 2), outer size 806 x 630, shown.
    const RECT r = WindowRect();
    EXPECT_EQ(r.left, 109);
    EXPECT_EQ(r.top, 69);
    EXPECT_EQ(r.right - r.left, 806);
    EXPECT_EQ(r.bottom - r.top, 630);
    EXPECT_TRUE(IsWindowVisible(hMainWnd));
    // The back buffer is cleared to black; the report is written; nothing is logged.
    std::vector<DWORD> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(TestD3DBackBuffer(D3DDisplayGetDevice(pD3DDisplay), &pixels, &w, &h));
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    // ASSERT rather than EXPECT stops at the first wrong pixel instead of reporting up to 480,000
    // of them.
    for (DWORD p : pixels)
        ASSERT_EQ(p, 0xFF000000u);
    EXPECT_EQ(dir_.Read("D3DReport.txt").substr(0, kTitle.size()), kTitle);
    EXPECT_TRUE(Log().empty());
}

TEST_F(D3DStartupTest, PixelModeFollowsTheDesktopFormat) {
    struct Case {
        D3DFORMAT desktop;
        DWORD mode;
        // Both in the order red, green, blue. A mask shifted down by its shift gives the channel's
        // largest value: 0x07E0 >> 5 is 63 for six bits of green, 0x03E0 >> 5 is 31 for five.
        WORD masks[3], shifts[3];
    } cases[] = {{D3DFMT_R5G6B5, 1, {0xF800, 0x07E0, 0x001F}, {11, 5, 0}},
                 {D3DFMT_X1R5G5B5, 2, {0x7C00, 0x03E0, 0x001F}, {10, 5, 0}},
                 {D3DFMT_A1R5G5B5, 2, {0x7C00, 0x03E0, 0x001F}, {10, 5, 0}},
                 {D3DFMT_A8R8G8B8, 3, {0, 0, 0}, {0, 0, 0}}};
    for (const Case& c : cases) {
        TestD3DDesktopMode(800, 600, c.desktop);
        Start();
        ASSERT_EQ(D3DInit(), 1u) << c.desktop;
        EXPECT_EQ(iPixelMode, c.mode) << c.desktop;
        EXPECT_EQ(wRedMask, c.masks[0]);
        EXPECT_EQ(wGreenMask, c.masks[1]);
        EXPECT_EQ(wBlueMask, c.masks[2]);
        EXPECT_EQ(wRedShift, c.shifts[0]);
        EXPECT_EQ(wGreenShift, c.shifts[1]);
        EXPECT_EQ(wBlueShift, c.shifts[2]);
        EXPECT_EQ(pD3DDisplay->stPresentParams.BackBufferFormat, c.desktop);
        // An 800 x 600 desktop puts the larger window partly off its top-left corner.
        EXPECT_EQ(WindowRect().left, -3);
        // With the outer size of 806 x 630, (800 - 806) / 2 is -3 and (600 - 630) / 2 is -15; the
        // position is not clamped to 0.
        EXPECT_EQ(WindowRect().top, -15);
        // Each case needs a start-up from nothing, so the fixture is taken down and set up by
        // hand. They must stay a pair, in this order, because the framework runs one more TearDown
        // after the last SetUp.
        TearDown();
        SetUp();
    }
}

TEST_F(D3DStartupTest, UnusableDesktopsFailWithCode8BeforeAnyDevice) {
    // The sizes 799 and 599 lie one pixel below the 800 x 600 minimum, each with the other side
    // large enough, so width and height are tested apart. The last case has the size but a format
    // that is not accepted.
    struct Case {
        UINT w, h;
        D3DFORMAT format;
    } cases[] = {{640, 480, D3DFMT_X8R8G8B8},
                 {799, 768, D3DFMT_X8R8G8B8},
                 {1024, 599, D3DFMT_R5G6B5},
                 {1024, 768, D3DFMT_A4R4G4B4}};
    for (const Case& c : cases) {
        dir_.Write("D3DReport.txt", "an older report");
        TestD3DDesktopMode(c.w, c.h, c.format);
        Start();
        EXPECT_EQ(D3DInit(), 0u) << c.w;
        EXPECT_EQ(iD3DErrorCode, 8u) << c.w;
        EXPECT_TRUE(TestD3DCreateTries().empty()) << c.w;
        EXPECT_EQ(Log(), std::vector<std::string>{"D3D Init Failed !"}) << c.w;
        EXPECT_EQ(dir_.Read("D3DReport.txt"), "an older report"); // left in place
        TearDown();
        SetUp();
    }
}

TEST_F(D3DStartupTest, HalFailureFallsBackToSoftwareAndLogsOnce) {
    TestD3DDesktopMode(1024, 768, D3DFMT_X8R8G8B8);
    for (const Try& t : kHalTries)
        TestD3DFailCreateDevice(t.first, t.second);
    Start();
    ASSERT_EQ(D3DInit(), 1u);
    std::vector<Try> tries = kHalTries;
    // Software starts only after all four hardware tries, and its first flag, 0x20, succeeds,
    // which makes five tries in all.
    tries.emplace_back(D3DDEVTYPE_SW, 0x20);
    EXPECT_EQ(TestD3DCreateTries(), tries);
    EXPECT_EQ(Log(), std::vector<std::string>{"D3D Hal Failed, Try Software ..."});
    EXPECT_EQ(pD3DDisplay->stCaps.DeviceType, D3DDEVTYPE_SW);
    EXPECT_NE(dir_.Read("D3DReport.txt").find("  D3DDEVTYPE_SW\n"), std::string::npos);
    EXPECT_EQ(iD3DErrorCode, 4u); // the failed tries' code stays, as the start-up leaves it
}

TEST_F(D3DStartupTest, EarlierHalFlagsFailingMoveToTheNextWithoutALogLine) {
    TestD3DDesktopMode(1024, 768, D3DFMT_X8R8G8B8);
    TestD3DFailCreateDevice(D3DDEVTYPE_HAL, 0x50);
    TestD3DFailCreateDevice(D3DDEVTYPE_HAL, 0x80);
    Start();
    ASSERT_EQ(D3DInit(), 1u);
    // The third try opens the device, so the fourth is not made. The fallback line belongs to the
    // failure of the whole hardware list, hence the empty log.
    EXPECT_EQ(TestD3DCreateTries(), (std::vector<Try>{kHalTries[0], kHalTries[1], kHalTries[2]}));
    EXPECT_TRUE(Log().empty());
}

TEST_F(D3DStartupTest, EveryDeviceFailingEndsWithCode4AndNoReport) {
    TestD3DDesktopMode(1024, 768, D3DFMT_X8R8G8B8);
    for (const Try& t : kHalTries)
        TestD3DFailCreateDevice(t.first, t.second);
    for (DWORD f : {0x20u, 0x40u, 0x80u})
        TestD3DFailCreateDevice(D3DDEVTYPE_SW, f);
    Start();
    EXPECT_EQ(D3DInit(), 0u);
    EXPECT_EQ(iD3DErrorCode, 4u);
    // Four hardware tries and three software ones.
    EXPECT_EQ(TestD3DCreateTries().size(), 7u);
    // The closing line here is "D3DInit Failed", not the "D3D Init Failed !" logged when start-up
    // ends before any device is tried.
    EXPECT_EQ(Log(),
              (std::vector<std::string>{"D3D Hal Failed, Try Software ...", "D3DInit Failed"}));
    EXPECT_FALSE(dir_.Exists("D3DReport.txt"));
    EXPECT_EQ(D3DDisplayGetDevice(pD3DDisplay), nullptr);
}

TEST_F(D3DStartupTest, FullScreenTakes800x600R5G6B5) {
    TestD3DDesktopMode(1280, 1024, D3DFMT_X8R8G8B8);
    Start(true);
    // Taken after Start, when the window exists, and before D3DInit, which centres the window only
    // in windowed mode.
    const RECT before = WindowRect();
    ASSERT_EQ(D3DInit(), 1u);
    const D3DPRESENT_PARAMETERS& pp = pD3DDisplay->stPresentParams;
    EXPECT_FALSE(pp.Windowed);
    EXPECT_EQ(pp.SwapEffect, D3DSWAPEFFECT_FLIP);
    EXPECT_EQ(pp.BackBufferFormat, D3DFMT_R5G6B5);
    EXPECT_EQ(pp.BackBufferWidth, 800u);
    EXPECT_EQ(pp.BackBufferHeight, 600u);
    // The stored desktop mode is replaced by the chosen one, so nothing of the 1280 x 1024 desktop
    // remains in it, and the display globals below follow it.
    const D3DDISPLAYMODE& m = pD3DDisplay->stDesktopMode;
    EXPECT_EQ(m.Width, 800u);
    EXPECT_EQ(m.Height, 600u);
    EXPECT_EQ(m.RefreshRate, 0u);
    EXPECT_EQ(m.Format, D3DFMT_R5G6B5);
    EXPECT_EQ(iDisplayWidth, 800u);
    EXPECT_EQ(dwDisplayFormat, static_cast<DWORD>(D3DFMT_R5G6B5));
    EXPECT_EQ(iPixelMode, 1u);
    EXPECT_EQ(wRedMask, 0xF800);
    EXPECT_EQ(wGreenShift, 5);
    const RECT after = WindowRect(); // not moved
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(after.right, before.right);
    EXPECT_TRUE(IsWindowVisible(hMainWnd));
    // A desktop too small for a window does not matter in full screen.
    TearDown();
    SetUp();
    TestD3DDesktopMode(640, 480, D3DFMT_R5G6B5);
    Start(true);
    EXPECT_EQ(D3DInit(), 1u);
}

TEST_F(D3DStartupTest, MissingDirect3DAndUnreadableDesktop) {
    struct Case {
        // A plain function pointer is enough because the lambdas capture nothing. It is called
        // inside the loop, since the SetUp that ends each round resets the hooks.
        void (*arrange)();
        DWORD code;
        std::vector<std::string> log;
    } cases[] = {
        {[] { TestD3DFailCreate8(true); }, 1, {"DirectX Version Error", "D3D Init Failed !"}},
        {[] { TestD3DFailDisplayMode(true); }, 3, {"D3D Init Failed !"}}};
    for (const Case& c : cases) {
        c.arrange();
        Start();
        EXPECT_EQ(D3DInit(), 0u);
        EXPECT_EQ(iD3DErrorCode, c.code);
        EXPECT_EQ(Log(), c.log);
        EXPECT_EQ(D3DDisplayGetDevice(pD3DDisplay), nullptr);
        // Releasing twice, as GameRelease and the destructor do, is harmless.
        D3DDisplayRelease(pD3DDisplay);
        TearDown();
        SetUp();
    }
}

TEST_F(D3DStartupTest, ReportIsRewrittenOnEveryStart) {
    dir_.Write("D3DReport.txt", "an older report");
    TestD3DDesktopMode(1024, 768, D3DFMT_X8R8G8B8);
    Start();
    ASSERT_EQ(D3DInit(), 1u);
    const std::string first = dir_.Read("D3DReport.txt");
    EXPECT_EQ(first.substr(0, kTitle.size()), kTitle);
    TearDown();
    SetUp();
    TestD3DDesktopMode(1024, 768, D3DFMT_X8R8G8B8);
    Start();
    ASSERT_EQ(D3DInit(), 1u);
    // The directory stays the same across TearDown and SetUp, so the first report is still there
    // at the second start. Equality shows that it is replaced, not appended to, and that the text
    // holds nothing that changes between runs.
    EXPECT_EQ(dir_.Read("D3DReport.txt"), first);
}

#ifdef HAVE_DEMODATA
// The client's own start-up steps in the demo directory open an 800 x 600 device on the
// machine's desktop; headless, its back buffer can be read.
TEST_F(D3DStartupTest, ClientInTheDemoDirectoryOpensTheDevice) {
    ScratchDir demo;
    ASSERT_TRUE(DemoDataWrite(demo.path().c_str())) << DemoDataError();
    // Has to come before Start, which loads the configuration and opens the log relative to the
    // current directory.
    demo.Enter();
    Start();
    ASSERT_EQ(D3DInit(), 1u);
    lpDev = D3DDisplayGetDevice(pD3DDisplay); // as GameInit takes it
    ASSERT_NE(lpDev, nullptr);
    std::vector<DWORD> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(TestD3DBackBuffer(lpDev, &pixels, &w, &h));
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    // Row 300, column 400, the middle of the picture; the index uses the width of 800 checked just
    // above.
    EXPECT_EQ(pixels[300 * 800 + 400], 0xFF000000u);
    EXPECT_TRUE(demo.Exists("D3DReport.txt"));
    lpDev->Present(nullptr, nullptr, nullptr, nullptr);
    // Exactly one, so D3DInit itself clears the back buffer without presenting it.
    EXPECT_EQ(TestD3DPresentCount(lpDev), 1u);
}
#endif

} // namespace
