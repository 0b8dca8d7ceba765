// The window keys on the screen: in play CONTROL with E, I, K and F opens the windows, drawn by
// the window walk from the demo's interface atlas (the windows not written yet show their
// frame), and the same keys close them again; F11 then writes the screen into "Cap\Cap1.pcx",
// which ImageMagick reads back as the frame (pictures: ORVANE_UI_PNG_DIR).
#include "engine/engine.h"
#include "engine/texture_cache.h"
#include "platform/testing.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/support/d3d_fixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/png_writer.h"
#include "tests/support/registry_fixture.h"
#include "tools/demodata/demodata.h"
#include "ui/interface_sprites.h"
#include "ui/keyboard.h"
#include "ui/ui.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr DWORD kWorld = 0xFF203828; // stands in for the scene behind the windows
constexpr char kConvert[] = "/usr/bin/convert";

class KeyboardPictureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TestPlatformReset();
        ASSERT_TRUE(DemoDataWrite(dir.path().c_str())) << DemoDataError();
        dir.Enter();
        snprintf(savedDir, sizeof savedDir, "%s", szCurrentDir);
        snprintf(szCurrentDir, sizeof szCurrentDir, "%s", dir.path().c_str());
        const char* env = getenv("ORVANE_UI_PNG_DIR");
        out = env && *env ? env : dir.path();
        ASSERT_TRUE(screen.Make(800, 600, D3DFMT_X8R8G8B8, false));
        IDirect3DDevice8* dev = screen.dev;
        dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        dev->SetRenderState(D3DRS_LIGHTING, FALSE);
        lpDev = dev;
        pTextureCache = TextureCacheCreate(dev);
        ASSERT_NE(pTextureCache, nullptr);
        iTexInterface = TextureCacheLoad("Texture\\InterFace.txb", D3DFMT_A8R8G8B8, TEXGROUP_RUN);
        ASSERT_GE(iTexInterface, 0);
        ASSERT_EQ(InterfaceSpritesCreate(), 1u);
        WindowLayoutLoad();
        iClientPhase = PHASE_PLAY;
        iClientState = STATE_PLAY;
        bCtrlDown = 0;
    }
    void TearDown() override {
        InterfaceSpritesDelete();
        if (pTextureCache) TextureCacheDelete(pTextureCache);
        pTextureCache = nullptr;
        iTexInterface = -1;
        lpDev = nullptr;
        screen.Free();
        WindowLayoutLoad();
        iClientPhase = PHASE_LOGO;
        iClientState = STATE_LOGO_LOAD;
        bCtrlDown = 0;
        KeyStatesReset();
        snprintf(szCurrentDir, sizeof szCurrentDir, "%s", savedDir);
        TestPlatformReset();
    }

    void CtrlKey(UINT vk) {
        KeyDown(nullptr, VK_CONTROL);
        KeyDown(nullptr, vk);
        KeyUp(nullptr, vk);
        KeyUp(nullptr, VK_CONTROL);
    }

    // One frame of the windows, as the frame renderer draws them.
    void Frame() {
        IDirect3DDevice8* dev = screen.dev;
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, kWorld, 1.0f, 0);
        dev->BeginScene();
        TextureCacheResetBind();
        TextureCacheBind(0, iTexInterface);
        ScreenQuadDraw(pSprNull);
        WindowsDraw();
        dev->EndScene();
    }

    // Pixels of the window's rectangle that are not the scene behind it.
    int Drawn(const std::vector<DWORD>& px, int id) const {
        const WindowRecord& w = aWindow[id];
        const WindowDefaultRecord& d = aWindowDefault[id];
        int n = 0;
        for (int y = w.m_iY; y < w.m_iY + d.m_iHeight && y < 600; ++y)
            for (int x = w.m_iX; x < w.m_iX + d.m_iWidth && x < 800; ++x)
                if ((px[static_cast<size_t>(y) * 800 + x] & 0xFFFFFF) != (kWorld & 0xFFFFFF)) ++n;
        return n;
    }

    RegistryScratch registry;
    ScratchDir dir;
    D3DTestDevice screen;
    std::string out;
    char savedDir[MAX_PATH] = {};
};

TEST_F(KeyboardPictureTest, WindowKeysOpenAndCloseWindowsOnTheScreen) {
    const int ids[] = {CnltEQ, CnltItem, CnltSkill, CnltShortCut};
    Frame();
    std::vector<DWORD> px = screen.Pixels();
    for (int id : ids)
        EXPECT_EQ(Drawn(px, id), 0) << aWindowNames[id];

    for (UINT vk : {'E', 'I', 'K', 'F'})
        CtrlKey(vk);
    Frame();
    px = screen.Pixels();
    for (int id : ids) {
        const WindowDefaultRecord& d = aWindowDefault[id];
        EXPECT_GT(Drawn(px, id), d.m_iWidth * d.m_iHeight / 2) << aWindowNames[id];
    }
    ASSERT_TRUE(PngWriteXrgb(out + "/keys_windows_open.png", px, 800, 600));
    printf("keyboard picture: %s/keys_windows_open.png\n", out.c_str());

    // F11: the screen into the first free screenshot, which ImageMagick reads as the frame.
    struct stat st;
    ASSERT_EQ(stat(kConvert, &st), 0) << kConvert << " is missing (scripts/setup.sh installs it)";
    KeyDown(nullptr, VK_F1 + 10);
    KeyUp(nullptr, VK_F1 + 10);
    const std::string shot = dir.File("Cap/Cap1.pcx");
    ASSERT_EQ(stat(shot.c_str(), &st), 0) << "no screenshot";
    const std::string ppm = dir.File("shot.ppm");
    const std::string cmd = std::string(kConvert) + " '" + shot + "' '" + ppm + "' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string want = "P6\n800 600\n255\n";
    for (DWORD p : px) {
        want += static_cast<char>(p >> 16);
        want += static_cast<char>(p >> 8);
        want += static_cast<char>(p);
    }
    const std::string got = dir.Read("shot.ppm");
    EXPECT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want) << "the screenshot is not the frame";

    // Pressed again, each key closes its window.
    for (UINT vk : {'E', 'I', 'K', 'F'})
        CtrlKey(vk);
    Frame();
    px = screen.Pixels();
    for (int id : ids)
        EXPECT_EQ(Drawn(px, id), 0) << aWindowNames[id];
}

} // namespace
