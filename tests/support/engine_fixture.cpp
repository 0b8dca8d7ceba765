/*
 * Gives each drawing test a fresh platform and device, and checks at the end that the test
 * released what it created. SetUp records the number of live Direct3D objects once the device
 * exists, and TearDown compares against it before the device goes. The picture helpers work on
 * copies of the back buffer.
 */
#include "tests/support/engine_fixture.h"

#include "platform/testing.h"

void EngineScreenTest::SetUp() {
    TestPlatformReset();
    ASSERT_TRUE(screen.Make(kWidth, kHeight, D3DFMT_X8R8G8B8, false));
    dev = screen.dev;
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    liveBefore = TestD3DLiveObjects();
}

// dev is still null when the device could not be made, and the leak check is then skipped.
void EngineScreenTest::TearDown() {
    if (dev) {
        EXPECT_EQ(LiveExtra(), 0) << "a texture outlived its owner";
    }
    screen.Free();
    dev = nullptr;
    TestD3DReset();
    TestPlatformReset();
}

void EngineScreenTest::Clear(DWORD argb) {
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, argb, 1.0f, 0);
}

int EngineScreenTest::ChangedOutside(const std::vector<DWORD>& before,
                                     const std::vector<DWORD>& after, int x0, int y0, int x1,
                                     int y1) const {
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (x >= x0 && x < x1 && y >= y0 && y < y1) continue;
            const size_t i = static_cast<size_t>(y) * kWidth + x;
            // The mask ignores the top byte, so only a colour difference counts.
            if ((before[i] ^ after[i]) & 0x00FFFFFFu) ++n;
        }
    return n;
}

int EngineScreenTest::LiveExtra() {
    // The device holds a reference to a bound texture, which would count as a leak even after the
    // test released its own.
    dev->SetTexture(0, nullptr);
    return TestD3DLiveObjects() - liveBefore;
}

IDirect3DTexture8* EngineTestTexture(IDirect3DDevice8* dev, int width, int height,
                                     const std::vector<DWORD>& argb) {
    return D3DTestTexture(dev, width, height, D3DFMT_A8R8G8B8, argb, D3DPOOL_MANAGED);
}
