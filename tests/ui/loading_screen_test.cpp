// The paint's dispatch by phase and state, and the two loading screens on the software device
// from the demo's own interface atlas and loading pictures: the gauge, the caption, a missing
// picture, a scene that cannot begin, the bar over the last frame; and the loading screen at
// 45 percent through the real dispatch as a picture (ORVANE_LOADING_PNG names the file).
#include "engine/engine.h"
#include "engine/snapshot.h"
#include "engine/text_renderer.h"
#include "engine/texture_cache.h"
#include "platform/gdi.h"
#include "platform/testing.h"
#include "shell/gameinit.h"
#include "shell/message.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/support/d3d_fixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/png_writer.h"
#include "tools/demodata/demodata.h"
#include "ui/frame_dispatch.h"
#include "ui/interface_sprites.h"
#include "ui/ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// ---- The dispatch ----------------------------------------------------------------------

std::vector<std::string> gDrawn;
const FrameRenderCalls kRecorder = {
    [] { gDrawn.emplace_back("lobby"); },
    [] { gDrawn.emplace_back("loading"); },
    [] { gDrawn.emplace_back("snapshot"); },
    [] { gDrawn.emplace_back("game"); },
};

const char* Expected(DWORD phase, DWORD state) {
    struct Row {
        DWORD phase;
        std::vector<DWORD> states;
        const char* routine;
    };
    const Row table[] = {
        {PHASE_LOGO, {1, 2}, "lobby"},
        {PHASE_LOGIN, {7, 8, 9, 11, 12, 13}, "lobby"},
        {PHASE_LOGIN, {14}, "loading"},
        {PHASE_CHARACTER, {20, 21, 22, 23, 24, 25, 30, 31}, "lobby"},
        {PHASE_LOADING, {40, 41}, "loading"},
        {PHASE_LOADING, {42, 43}, "snapshot"},
        {PHASE_PLAY, {50, 52}, "game"},
    };
    for (const Row& r : table)
        for (DWORD s : r.states)
            if (r.phase == phase && s == state) return r.routine;
    return "";
}

} // namespace

TEST(FrameDispatch, EachPhaseAndStateDrawsItsScreenOrNothing) {
    stFrameRenderCalls = kRecorder;
    int drawn = 0;
    for (DWORD phase : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 99u}) {
        for (DWORD state = 0; state <= 100; ++state) {
            iClientPhase = phase;
            iClientState = state;
            gDrawn.clear();
            FrameRender();
            const std::string want = Expected(phase, state);
            SCOPED_TRACE(std::to_string(phase) + "/" + std::to_string(state));
            if (want.empty()) {
                EXPECT_TRUE(gDrawn.empty()); // e.g. 10, 51, 95: nothing at all
            } else {
                EXPECT_EQ(gDrawn, std::vector<std::string>{want});
                ++drawn;
            }
        }
    }
    EXPECT_EQ(drawn, 23);
    stFrameRenderCalls = kFrameRenderCallsInterface;
    iClientPhase = PHASE_LOGO;
    iClientState = STATE_LOGO_LOAD;
}

namespace {

// ---- The screens -------------------------------------------------------------------------

char gMessages[kMessageBlockSize + 1];

constexpr int kW = 800, kH = 600;
constexpr int kBarRow = 465; // a row of the bar's fill above the caption

class LoadingScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TestPlatformReset();
        ASSERT_TRUE(DemoDataWrite(dir.path().c_str())) << DemoDataError();
        dir.Enter();
        const std::string bytes = dir.Read("Data/Message.txt");
        ASSERT_LT(bytes.size(), sizeof gMessages);
        memset(gMessages, 0, sizeof gMessages);
        memcpy(gMessages, bytes.data(), bytes.size());
        pMessageText = gMessages;
        dwMessageSize = static_cast<DWORD>(bytes.size());
        MessageTableSplit(gMessages, dwMessageSize);

        ASSERT_TRUE(screen.Make(kW, kH, D3DFMT_X8R8G8B8, true));
        dev = screen.dev;
        lpDev = dev;
        pTextureCache = TextureCacheCreate(dev);
        ASSERT_NE(pTextureCache, nullptr);
        iTexInterface = TextureCacheLoad("Texture\\InterFace.txb", D3DFMT_A8R8G8B8, TEXGROUP_RUN);
        ASSERT_GE(iTexInterface, 0);
        iTexLoading =
            TextureCacheLoad("Texture\\Orvane_desktop03.txb", D3DFMT_A8R8G8B8, TEXGROUP_SCREEN);
        ASSERT_GE(iTexLoading, 0);
        ASSERT_EQ(InterfaceSpritesCreate(), 1u);
        hFontSmall =
            CreateFontA(12, 6, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_DONTCARE, nullptr);
        ASSERT_NE(hFontSmall, nullptr);
        iCharWidth = 6, iCharHeight = 12;
        pTextRenderer = TextRendererCreate(dev);
        ASSERT_NE(pTextRenderer, nullptr);
        ASSERT_EQ(TextRendererInit(pTextRenderer), 1u);
        dwTextColor = 0xFAFAFA;
        dwEdgeColor = 0x143228;
        // The screen states the loading states leave on the device.
        dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        dev->SetRenderState(D3DRS_LIGHTING, FALSE);
        szLoadingText[0] = 0;
    }
    void TearDown() override {
        if (pSnapshot) SnapshotDelete(pSnapshot);
        pSnapshot = nullptr;
        TextRendererDelete(pTextRenderer);
        pTextRenderer = nullptr;
        DeleteObject(hFontSmall);
        hFontSmall = nullptr;
        InterfaceSpritesDelete();
        TextureCacheDelete(pTextureCache);
        pTextureCache = nullptr;
        iTexInterface = iTexLoading = -1;
        lpDev = nullptr;
        screen.Free();
        pMessageText = nullptr;
        dwMessageSize = 0;
        szLoadingText[0] = 0;
        fLoadPercent = 0;
        iClientPhase = PHASE_LOGO;
        iClientState = STATE_LOGO_LOAD;
        TestPlatformReset();
    }

    // The columns of the bar's middle row that differ between two pictures.
    std::vector<int> ChangedColumns(const std::vector<DWORD>& a, const std::vector<DWORD>& b,
                                    int row) const {
        std::vector<int> cols;
        for (int x = 0; x < kW; ++x)
            if ((a[row * kW + x] & 0xFFFFFF) != (b[row * kW + x] & 0xFFFFFF)) cols.push_back(x);
        return cols;
    }
    static std::vector<int> Span(int from, int to) {
        std::vector<int> v;
        for (int x = from; x < to; ++x)
            v.push_back(x);
        return v;
    }
    int Presents() const { return static_cast<int>(TestD3DPresentCount(dev)); }

    ScratchDir dir;
    D3DTestDevice screen;
    IDirect3DDevice8* dev = nullptr;
};

} // namespace

TEST_F(LoadingScreenTest, TheGaugeFillsThePercentOfTheBar) {
    LoadingScreenRender(0);
    const std::vector<DWORD> empty = screen.Pixels();
    // The picture fills the screen behind the bar; the frame of the bar is drawn at 0.
    EXPECT_NE(empty[10 * kW + 10] & 0xFFFFFF, 0u);
    for (float percent : {50.0f, 100.0f, 25.0f}) {
        SCOPED_TRACE(percent);
        LoadingScreenRender(percent);
        // Pixel centres lie on whole numbers: the fill's right edge at 308 + 186 p covers
        // every column left of it.
        const int filled = static_cast<int>(std::ceil(186 * percent / 100));
        EXPECT_EQ(ChangedColumns(empty, screen.Pixels(), kBarRow), Span(308, 308 + filled));
    }
    // Beyond the bar's ends the fill stays inside its frame.
    LoadingScreenRender(250.0f);
    EXPECT_EQ(ChangedColumns(empty, screen.Pixels(), kBarRow), Span(308, 494));
    LoadingScreenRender(NAN);
    EXPECT_TRUE(ChangedColumns(empty, screen.Pixels(), kBarRow).empty());
}

TEST_F(LoadingScreenTest, TheCaptionIsCentredUnderTheBar) {
    LoadingScreenRender(0);
    const std::vector<DWORD> without = screen.Pixels();
    snprintf(szLoadingText, sizeof szLoadingText, "%s", "LOADING THE MAP"); // 15 bytes
    LoadingScreenRender(0);
    const std::vector<DWORD> with = screen.Pixels();
    int left = kW, right = -1, top = kH, bottom = -1;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if ((without[y * kW + x] & 0xFFFFFF) != (with[y * kW + x] & 0xFFFFFF)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    // x = 400 - (15 / 2) x 6 = 358; 15 cells of 6 pixels, 12 rows, the shadow one further.
    EXPECT_GE(left, 358);
    EXPECT_LE(right, 358 + 15 * 6);
    EXPECT_GE(top, 466);
    EXPECT_LE(bottom, 466 + 12);
    EXPECT_LT(left, 362);
    EXPECT_GT(right, 358 + 14 * 6);
}

TEST_F(LoadingScreenTest, WithoutAPictureNothingIsDrawnAndAFailedSceneStillPresents) {
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456, 1.0f, 0);
    const int before = Presents();
    iTexLoading = -1;
    LoadingScreenRender(50);
    EXPECT_EQ(Presents(), before);
    EXPECT_EQ(screen.Pixel(400, 470) & 0xFFFFFF, 0x123456u);

    iTexLoading = 0;
    ASSERT_EQ(dev->BeginScene(), D3D_OK); // a scene already begun: the screen's own fails
    LoadingScreenRender(50);
    EXPECT_EQ(Presents(), before + 1);
    EXPECT_EQ(screen.Pixel(400, 300) & 0xFFFFFF, 0u); // cleared, nothing drawn
    dev->EndScene();
    ASSERT_EQ(dev->BeginScene(), D3D_OK);
    LoadingSnapshotRender(50);
    EXPECT_EQ(Presents(), before + 2);
    dev->EndScene();
}

TEST_F(LoadingScreenTest, TheSnapshotScreenShowsTheLastFrameWithASmallBar) {
    pSnapshot = SnapshotNew(dev);
    ASSERT_NE(pSnapshot, nullptr);
    // A snapshot never made draws nothing: the frame before shows through, as nothing
    // clears it first.
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF2040A0, 1.0f, 0);
    const int before = Presents();
    LoadingSnapshotRender(0);
    EXPECT_EQ(Presents(), before + 1);
    EXPECT_EQ(screen.Pixel(400, 300) & 0xFFFFFF, 0x2040A0u);
    EXPECT_NE(screen.Pixel(6, 6) & 0xFFFFFF, 0x2040A0u); // the bar's frame at (6, 6)
    EXPECT_EQ(screen.Pixel(5, 5) & 0xFFFFFF, 0x2040A0u);
    const std::vector<DWORD> zero = screen.Pixels();
    LoadingSnapshotRender(50);
    EXPECT_EQ(ChangedColumns(zero, screen.Pixels(), 15), Span(8, 8 + 93));

    // A captured frame is drawn whole and opaque behind the bar.
    IDirect3DSurface8* target = nullptr;
    ASSERT_EQ(dev->GetRenderTarget(&target), D3D_OK);
    D3DSURFACE_DESC desc;
    target->GetDesc(&desc);
    target->Release();
    ASSERT_EQ(SnapshotCreate(&desc), 1u);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFC03010, 1.0f, 0);
    ASSERT_EQ(SnapshotCapture(), 1u);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    LoadingSnapshotRender(50);
    EXPECT_EQ(screen.Pixel(400, 300) & 0xFFFFFF, 0xC03010u);
    EXPECT_EQ(screen.Pixel(799, 599) & 0xFFFFFF, 0xC03010u);
    EXPECT_EQ(ChangedColumns(zero, screen.Pixels(), 15).front(), 0); // the frame changed
}

// The loading screen at 45 percent, drawn through the paint's dispatch as the map loader
// leaves it after its last step; written as a PNG to look at.
TEST_F(LoadingScreenTest, PictureOfTheLoadingScreenAtFortyFivePercent) {
    iClientPhase = PHASE_LOADING;
    iClientState = STATE_MAP_WAIT;
    fLoadPercent = 45.0f;
    snprintf(szLoadingText, sizeof szLoadingText, "%s", MessageLine(105));
    ASSERT_NE(szLoadingText[0], 0);
    const int before = Presents();
    FrameRender();
    EXPECT_EQ(Presents(), before + 1);
    std::vector<DWORD> px = screen.Pixels();
    // The fill ends at 308 + 186 x 0.45 = 391.7.
    LoadingScreenRender(0);
    EXPECT_EQ(ChangedColumns(screen.Pixels(), px, kBarRow), Span(308, 392));
    const char* env = getenv("ORVANE_LOADING_PNG");
    const std::string path = env && *env ? env : dir.File("loading_45.png");
    ASSERT_TRUE(PngWriteXrgb(path, std::vector<uint32_t>(px.begin(), px.end()), kW, kH)) << path;
}
