// The scene snapshot on the software device: it starts black, a capture followed by an opaque
// draw gives the frame back pixel for pixel in each back-buffer format, alpha blends it over
// the new frame, an upload clears it, and nothing happens without a snapshot or its textures.
#include "engine/engine.h"
#include "engine/snapshot.h"
#include "platform/testing.h"
#include "shell/shell.h"
#include "tests/engine/target_fill.h"
#include "tests/support/d3d_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The same size as the corners a constructed snapshot starts with, which a test below checks.
// Screen and snapshot being equal lets a draw put one texel on each pixel.
constexpr int kW = 800, kH = 600;

// Every pixel its own colour: the channels run along x and y at different rates.
DWORD Pattern(int x, int y) {
    // For (123, 456): red is (615 + 456) & 255 = 47, green (1368 + 30) & 255 = 118, blue (123 ^
    // 456) & 255 = 179, giving 0xFF2F76B3.
    return 0xFF000000u | static_cast<DWORD>((x * 5 + y) & 255) << 16 |
           static_cast<DWORD>((y * 3 + x / 4) & 255) << 8 | static_cast<DWORD>((x ^ y) & 255);
}

// Fixture around the global pSnapshot, which the capture, upload and draw calls work on. The
// device is not made in SetUp because each test chooses its format; a null dev tells TearDown that
// there is no device left to check.
class SnapshotTest : public ::testing::Test {
  protected:
    D3DTestDevice screen;
    IDirect3DDevice8* dev = nullptr;
    int liveBefore = 0;

    void SetUp() override { TestPlatformReset(); }
    void TearDown() override {
        // The snapshot goes first, then the stage lets go of its texture, and only then are live
        // objects counted. The device has to outlast all three steps.
        SnapshotDelete(pSnapshot);
        pSnapshot = nullptr;
        lpDev = nullptr;
        if (dev) {
            dev->SetTexture(0, nullptr);
            EXPECT_EQ(TestD3DLiveObjects(), liveBefore) << "a texture outlived the snapshot";
        }
        screen.Free();
        TestD3DReset();
        TestPlatformReset();
    }

    // A device of that back-buffer format with a snapshot made for its render target.
    void Make(D3DFORMAT format) {
        ASSERT_TRUE(screen.Make(kW, kH, format, false));
        dev = screen.dev;
        // Direct3D 8 starts with back-face culling and lighting on. Both are turned off so that
        // neither can alter the pictures being compared.
        dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        dev->SetRenderState(D3DRS_LIGHTING, FALSE);
        // Counted before SnapshotNew, so the snapshot's textures come on top of the baseline and
        // must be gone again at the end.
        liveBefore = TestD3DLiveObjects();
        pSnapshot = SnapshotNew(dev);
        ASSERT_NE(pSnapshot, nullptr);
        IDirect3DSurface8* target = nullptr;
        ASSERT_EQ(dev->GetRenderTarget(&target), D3D_OK);
        D3DSURFACE_DESC desc;
        target->GetDesc(&desc);
        // GetRenderTarget added a reference that has to be given back. The description is a copy
        // and stays valid afterwards.
        target->Release();
        ASSERT_EQ(SnapshotCreate(&desc), 1u);
    }
    // Row by row, so pixel (x, y) is at y * kW + x, the order PixelsDiffer is used with. The
    // values are in the back buffer's own format, not widened to 32 bits.
    std::vector<DWORD> Raw() const {
        std::vector<DWORD> v;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                v.push_back(screen.Raw(x, y));
        return v;
    }
    void Clear(DWORD argb) { dev->Clear(0, nullptr, D3DCLEAR_TARGET, argb, 1.0f, 0); }
    int CountOf(const std::vector<DWORD>& px, DWORD value) const {
        int n = 0;
        for (DWORD p : px)
            n += p == value;
        return n;
    }
};

TEST_F(SnapshotTest, CaptureAndOpaqueDrawGiveTheFrameBackInEachFormat) {
    // X1R5G5B5 has half-length rows, like R5G6B5: clearing them by a 32-bit row length
    // would write past the texture.
    for (D3DFORMAT format : {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5}) {
        SCOPED_TRACE(format);
        Make(format);
        // An ASSERT inside Make leaves only Make, so the test has to stop by itself before using a
        // missing device or snapshot.
        if (HasFatalFailure()) return;
        const DWORD black = D3DTestPack(format, 0xFF000000u);

        // A fresh snapshot is the cleared copy.
        Clear(0xFFFFFFFFu);
        // The screen was just cleared to white, so black on all 480000 pixels can only come from
        // the draw.
        SnapshotDraw(300);
        EXPECT_EQ(CountOf(Raw(), black), kW * kH) << "a new snapshot draws black";

        ASSERT_TRUE(TargetFill(dev, Pattern));
        // The expected frame is read back rather than computed from Pattern, so the 16-bit
        // formats' loss of low bits is already in it.
        const std::vector<DWORD> frame = Raw();
        EXPECT_EQ(SnapshotCapture(), 1u);
        // 300 is above the byte range and must act as 255; cut to eight bits it would be 44 and
        // let the clear colour through.
        for (DWORD alpha : {300u, 255u}) {
            Clear(0xFF3060A0u);
            SnapshotDraw(alpha);
            EXPECT_EQ(PixelsDiffer(Raw(), frame, kW), "")
                << "alpha " << alpha << " is opaque, texel for pixel";
        }

        SnapshotUpload();
        Clear(0xFFFFFFFFu);
        SnapshotDraw(300);
        EXPECT_EQ(CountOf(Raw(), black), kW * kH) << "an upload clears the snapshot";

        SnapshotDelete(pSnapshot);
        // TearDown deletes whatever this global points to, so it is cleared to prevent a second
        // delete of the same snapshot.
        pSnapshot = nullptr;
        dev->SetTexture(0, nullptr);
        EXPECT_EQ(TestD3DLiveObjects(), liveBefore) << "the three textures go with it";
        screen.Free();
        // The device is gone; TearDown would otherwise call SetTexture on it.
        dev = nullptr;
    }
}

TEST_F(SnapshotTest, AlphaBlendsOverTheNewFrameAndTheStageKeepsItsTexture) {
    Make(D3DFMT_X8R8G8B8);
    ASSERT_TRUE(TargetFill(dev, [](int, int) { return 0xFFFF8000u; }));
    ASSERT_EQ(SnapshotCapture(), 1u);

    IDirect3DTexture8* mine =
        D3DTestTexture(dev, 4, 4, D3DFMT_A8R8G8B8, std::vector<DWORD>(16, 0xFFFFFFFFu));
    ASSERT_NE(mine, nullptr);
    dev->SetTexture(0, mine);
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);

    Clear(0xFF0000FFu);
    SnapshotDraw(0);
    EXPECT_EQ(screen.Pixel(400, 300) & 0xFFFFFFu, 0x0000FFu) << "alpha 0 leaves the frame";

    Clear(0xFF0000FFu);
    SnapshotDraw(128);
    const DWORD mixed = screen.Pixel(400, 300);
    // At alpha 128 red is 255 * 128 / 255 = 128, green 128 * 128 / 255 = 64 and blue 255 * 127 /
    // 255 = 127. The tolerance of 2 leaves room for rounding.
    EXPECT_NEAR(static_cast<int>((mixed >> 16) & 255), 128, 2);
    EXPECT_NEAR(static_cast<int>((mixed >> 8) & 255), 64, 2);
    EXPECT_NEAR(static_cast<int>(mixed & 255), 127, 2);
    EXPECT_EQ(mixed, screen.Pixel(0, 0)) << "the whole screen alike";
    EXPECT_EQ(mixed, screen.Pixel(799, 599));

    IDirect3DBaseTexture8* bound = nullptr;
    dev->GetTexture(0, &bound);
    EXPECT_EQ(bound, mine) << "the stage's texture is given back";
    // GetTexture added a reference of its own, separate from the one the test holds through mine.
    if (bound) bound->Release();
    // Starts at 1, the value of D3DZB_TRUE, so a failed query cannot pass as off. Unlike the
    // texture, the depth test is not restored: it was on before the draw and is off after it.
    DWORD z = 1;
    dev->GetRenderState(D3DRS_ZENABLE, &z);
    EXPECT_EQ(z, static_cast<DWORD>(D3DZB_FALSE));
    dev->SetTexture(0, nullptr);
    mine->Release();
}

TEST_F(SnapshotTest, NothingHappensWithoutASnapshotOrItsTextures) {
    // The device is made directly, because Make would also create the snapshot whose absence is
    // tested here.
    ASSERT_TRUE(screen.Make(kW, kH, D3DFMT_X8R8G8B8, false));
    dev = screen.dev;
    liveBefore = TestD3DLiveObjects();
    Clear(0xFF204060u);
    const std::vector<DWORD> before = Raw();

    pSnapshot = nullptr;
    EXPECT_EQ(SnapshotCapture(), 0u);
    SnapshotUpload();
    SnapshotDraw(300);
    EXPECT_EQ(SnapshotCreate(nullptr), 0u);

    pSnapshot = SnapshotNew(dev); // constructed, never created
    ASSERT_NE(pSnapshot, nullptr);
    EXPECT_EQ(pSnapshot->m_stCorner[0].x, 800.0f);
    EXPECT_EQ(pSnapshot->m_stCorner[2].y, 600.0f);
    EXPECT_EQ(SnapshotCapture(), 0u);
    SnapshotDraw(300);
    // Nothing was cleared since before was read, so this one comparison covers the draw without a
    // snapshot as well as the draw without textures.
    EXPECT_EQ(PixelsDiffer(Raw(), before, kW), "");

    // A format no texture takes: nothing is kept, and the snapshot stays without textures.
    D3DSURFACE_DESC bad{};
    bad.Format = D3DFMT_D16;
    bad.Width = kW, bad.Height = kH;
    EXPECT_EQ(SnapshotCreate(&bad), 0u);
    EXPECT_EQ(pSnapshot->m_pTexture, nullptr);
    EXPECT_EQ(pSnapshot->m_pCapture, nullptr);
    EXPECT_EQ(pSnapshot->m_pBlank, nullptr);
    // The snapshot object still exists at this point, yet the count is back at the baseline, so a
    // failed create must not leave a texture behind.
    EXPECT_EQ(TestD3DLiveObjects(), liveBefore);
}

TEST_F(SnapshotTest, ACaptureOfATargetInAnotherFormatFails) {
    Make(D3DFMT_X8R8G8B8);
    ASSERT_TRUE(TargetFill(dev, Pattern));
    ASSERT_EQ(SnapshotCapture(), 1u);
    IDirect3DSurface8* other = nullptr;
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(dev->CreateRenderTarget(kW, kH, D3DFMT_R5G6B5, D3DMULTISAMPLE_NONE, FALSE, &other),
              D3D_OK);
    // Keeps a reference to the original target so that it can be put back after the capture from
    // the 5-6-5 one.
    ASSERT_EQ(dev->GetRenderTarget(&back), D3D_OK);
    ASSERT_EQ(dev->SetRenderTarget(other, nullptr), D3D_OK);
    EXPECT_EQ(SnapshotCapture(), 0u);
    ASSERT_EQ(dev->SetRenderTarget(back, nullptr), D3D_OK);
    back->Release();
    other->Release();

    // The earlier capture is still there.
    Clear(0xFF000000u);
    SnapshotDraw(300);
    // A single pixel is enough: black would mean the failed capture wiped the earlier picture.
    EXPECT_EQ(screen.Pixel(123, 456), Pattern(123, 456));
}

TEST_F(SnapshotTest, TheSceneObjectsMakeItForTheRenderTarget) {
    ASSERT_TRUE(screen.Make(kW, kH, D3DFMT_R5G6B5));
    dev = screen.dev;
    // The scene objects are created on the global device, which this fixture's Make does not set.
    lpDev = dev;
    liveBefore = TestD3DLiveObjects();
    snprintf(szTextureExt, sizeof szTextureExt, "%s", "txb");
    SceneObjectsCreate();
    ASSERT_NE(pSnapshot, nullptr);
    EXPECT_NE(pSnapshot->m_pTexture, nullptr);
    EXPECT_EQ(pSnapshot->m_stDesc.Format, D3DFMT_R5G6B5);
    EXPECT_EQ(pSnapshot->m_stDesc.Width, 800u);
    EXPECT_EQ(pSnapshot->m_stDesc.Height, 600u);
    // Clears pSnapshot too, so TearDown has no second snapshot to delete and only checks the live
    // count.
    SceneObjectsDelete();
    EXPECT_EQ(pSnapshot, nullptr);
}

} // namespace
