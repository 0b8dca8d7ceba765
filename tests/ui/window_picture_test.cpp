// Every window open at once, drawn by the window walk on the software device from the demo's
// own interface atlas: once at the default layout (the covered windows dimmed), once laid out
// side by side so that each frame can be seen (pictures: ORVANE_UI_PNG_DIR).
#include "engine/engine.h"
#include "engine/texture_cache.h"
#include "platform/testing.h"
#include "tests/support/d3d_fixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/png_writer.h"
#include "tests/support/registry_fixture.h"
#include "tools/demodata/demo_art.h"
#include "tools/demodata/demodata.h"
#include "ui/interface_sprites.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr DWORD kWorld = 0xFF203828; // stands in for the scene behind the windows

class WindowPictureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TestPlatformReset();
        ASSERT_TRUE(DemoDataWrite(dir.path().c_str())) << DemoDataError();
        dir.Enter();
        const char* env = getenv("ORVANE_UI_PNG_DIR");
        out = env && *env ? env : dir.path();
    }
    void TearDown() override {
        InterfaceSpritesDelete();
        if (pTextureCache) TextureCacheDelete(pTextureCache);
        pTextureCache = nullptr;
        iTexInterface = -1;
        lpDev = nullptr;
        bItemDescOpen = 0;
        screen.Free();
        WindowLayoutLoad();
        TestPlatformReset();
    }

    // A device of that size with the interface atlas loaded and the sprite set made.
    void Start(int width, int height) {
        ASSERT_TRUE(screen.Make(width, height, D3DFMT_X8R8G8B8, false));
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
        for (int id = CnltShortCut; id < kWindowIds; ++id)
            WindowOpen(id);
        bItemDescOpen = CnltItem; // the description has something to show
        ASSERT_EQ(iWindowOpenCount, 29);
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

    void Save(const std::string& name, std::vector<DWORD>& px) {
        const std::string path = out + "/" + name;
        ASSERT_TRUE(PngWriteXrgb(path, px, screen.width, screen.height)) << path;
        printf("window picture: %s\n", path.c_str());
    }

    RegistryScratch registry;
    ScratchDir dir;
    D3DTestDevice screen;
    std::string out;
};

TEST_F(WindowPictureTest, EveryWindowAtItsDefaultPlace) {
    Start(800, 600);
    for (int frame = 0; frame < 10; ++frame)
        Frame();
    // The heads-up display and the chat panel at their fixed places, for the picture only:
    // they are drawn after the windows.
    screen.dev->BeginScene();
    ScreenQuadDraw(pSprChatBack);
    ScreenQuadDraw(pSprHudBack);
    screen.dev->EndScene();
    const int top = aWindowOrder[iWindowOpenCount - 1].m_iID;
    EXPECT_EQ(top, CnltBuyPersonalSell);
    EXPECT_EQ(aWindow[top].m_iBright, 255);
    EXPECT_EQ(aWindow[CnltState].m_iBright, 175);
    EXPECT_EQ(aWindow[CnltShortCut].m_iBright, 255);
    std::vector<DWORD> px = screen.Pixels();
    // The top window shows at its full brightness over the others.
    const DWORD centre = px[static_cast<size_t>(3 + 164) * 800 + 128] & 0xFFFFFF;
    EXPECT_NE(centre, kWorld & 0xFFFFFF);
    Save("windows_default.png", px);
}

TEST_F(WindowPictureTest, EveryWindowSideBySide) {
    // Rows of windows, left to right in id order, 16 pixels apart (room for the shadows).
    struct Place {
        int id, x, y;
    };
    std::vector<Place> places;
    const int width = 1600, gap = 16;
    int x = gap, y = gap + 12, rowHeight = 0;
    for (int id = CnltShortCut; id < kWindowIds; ++id) {
        const WindowDefaultRecord& d = aWindowDefault[id];
        if (x + d.m_iWidth + gap > width) {
            x = gap;
            y += rowHeight + gap + 12;
            rowHeight = 0;
        }
        places.push_back({id, x, y});
        x += d.m_iWidth + gap;
        rowHeight = std::max(rowHeight, d.m_iHeight);
    }
    const int height = y + rowHeight + gap;
    Start(width, height);
    for (const Place& p : places) {
        aWindow[p.id].m_iX = p.x;
        aWindow[p.id].m_iY = p.y;
    }
    Frame();
    std::vector<DWORD> px = screen.Pixels();
    for (const Place& p : places) {
        SCOPED_TRACE(aWindowNames[p.id]);
        const WindowDefaultRecord& d = aWindowDefault[p.id];
        // Drawn: the window's middle is not the scene behind it.
        const int cx = p.x + d.m_iWidth / 2, cy = p.y + std::min(d.m_iHeight / 2, 30);
        EXPECT_NE(px[static_cast<size_t>(cy) * width + cx] & 0xFFFFFF, kWorld & 0xFFFFFF);
    }
    // Each window's name over it, on the picture only.
    ArtCanvas names(width, height, 0);
    names.px.assign(px.begin(), px.end());
    for (const Place& p : places) {
        char label[80];
        snprintf(label, sizeof label, "%d %s", p.id, aWindowNames[p.id]);
        names.Text(p.x, p.y - 10, label, 0xFFFFFFFF);
    }
    px.assign(names.px.begin(), names.px.end());
    Save("windows_tiled.png", px);
}

} // namespace
