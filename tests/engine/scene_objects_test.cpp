// The scene objects on a software device: every object made and its global set, the shared
// request records with their start values, and the tear-down that leaves nothing alive.
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/floating_numbers.h"
#include "engine/particles.h"
#include "engine/snapshot.h"
#include "engine/terrain.h"
#include "engine/text_renderer.h"
#include "engine/texture_cache.h"
#include "engine/water.h"
#include "platform/testing.h"
#include "shell/shell.h"
#include "tests/support/d3d_fixture.h"

#include <gtest/gtest.h>

namespace {

// Fixture for the scene objects. Each test starts from a reset platform with one 800 x 600 device
// behind lpDev and a count of the live Direct3D objects; a test that has deleted its scene objects
// compares against that count.
class SceneObjectsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TestPlatformReset();
        ASSERT_TRUE(screen_.Make(800, 600, D3DFMT_X8R8G8B8));
        lpDev = screen_.dev;
        // Taken after the device is made and before any scene object exists, so whatever the
        // device itself keeps alive is part of the baseline and not mistaken for a leak.
        liveBefore_ = TestD3DLiveObjects();
        snprintf(szTextureExt, sizeof szTextureExt, "%s", "txb");
    }
    void TearDown() override {
        // Runs even when an ASSERT cut the test short, so half-tested objects still go. It must
        // come before lpDev is cleared and the device freed, because the objects hold textures
        // made on that device.
        SceneObjectsDelete();
        lpDev = nullptr;
        // The first test leaves this at 1; the global would otherwise carry over into the next
        // test.
        bEnableWave = 0;
        screen_.Free();
        TestPlatformReset();
    }

    D3DTestDevice screen_;
    int liveBefore_ = 0;
};

// In a 4 x 4 matrix stored as 16 floats the diagonal sits at 0, 5, 10 and 15, the multiples of 5.
// So index 10 must be 1 and index 11 must be 0.
void ExpectIdentity(const float m[16]) {
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
}

} // namespace

TEST_F(SceneObjectsTest, EveryObjectIsMadeOnTheDeviceAndDeletedAgain) {
    for (DWORD wave : {0u, 1u}) {
        SCOPED_TRACE(wave);
        bEnableWave = wave; // the surfaces exist either way
        // The second pass creates the set again after a full delete, so it also shows that the
        // globals can be filled anew.
        ASSERT_EQ(SceneObjectsCreate(), 1u);
        ASSERT_NE(pCamera, nullptr);
        EXPECT_EQ(pCamera->m_pDevice, lpDev);
        ASSERT_NE(pTextRenderer, nullptr);
        EXPECT_NE(pTextRenderer->m_pCache, nullptr); // initialised, not only constructed
        ASSERT_NE(pTextureCache, nullptr);
        EXPECT_EQ(pTextureCache->m_pDevice, lpDev);
        EXPECT_NE(pFloatingNumbers, nullptr);
        EXPECT_NE(pSnapshot, nullptr);
        EXPECT_NE(pTerrain, nullptr);
        EXPECT_NE(pWater, nullptr);
        EXPECT_NE(pSwamp, nullptr);
        EXPECT_NE(pWater, pSwamp);
        EXPECT_NE(pParticleSystem, nullptr);
        // The objects draw: a text goes through the renderer and its texture.
        EXPECT_GE(TextRendererDrawText(TEXT_PLAIN, 10, 10, 255, 0xFFFFFF, 0, "Scene"), 0);

        SceneObjectsDelete();
        EXPECT_EQ(pCamera, nullptr);
        EXPECT_EQ(pTextRenderer, nullptr);
        EXPECT_EQ(pTextureCache, nullptr);
        EXPECT_EQ(pFloatingNumbers, nullptr);
        EXPECT_EQ(pSnapshot, nullptr);
        EXPECT_EQ(pTerrain, nullptr);
        EXPECT_EQ(pWater, nullptr);
        EXPECT_EQ(pSwamp, nullptr);
        EXPECT_EQ(pParticleSystem, nullptr);
        // A texture stage holds a reference to its bound texture, and the text drawn above may
        // have left one there. Without the unbinding, that texture could still count as live.
        lpDev->SetTexture(0, nullptr);
        EXPECT_EQ(TestD3DLiveObjects(), liveBefore_); // every texture went with its owner
    }
    SceneObjectsDelete(); // nothing left: a second tear-down is harmless
}

// The cache is emptied before it goes, so textures loaded into it do not outlive it.
TEST_F(SceneObjectsTest, TextureCacheTexturesGoWithTheCache) {
    ASSERT_EQ(SceneObjectsCreate(), 1u);
    ASSERT_NE(pTextureCache, nullptr);
    IDirect3DTexture8* tex = nullptr;
    ASSERT_EQ(lpDev->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
    // The slot is filled by hand instead of by a load. The test never releases its own reference,
    // so the count below only matches if deleting the cache releases slot 5.
    pTextureCache->m_pTexture[5] = tex;
    pTextureCache->m_dwLoaded[5] = 1;
    snprintf(pTextureCache->m_szName[5], kTextureNameBytes, "%s", "Texture\\Test.txb");
    SceneObjectsDelete();
    lpDev->SetTexture(0, nullptr);
    EXPECT_EQ(TestD3DLiveObjects(), liveBefore_);
}

TEST_F(SceneObjectsTest, SharedRequestRecordsGetTheirStartValues) {
    // Both records are filled with junk first, so a field that creation fails to set shows up: a
    // 32-bit integer would read 0x5A5A5A5A and a float about 1.5e16.
    memset(&stEmitterDesc, 0x5A, sizeof stEmitterDesc);
    memset(&stFloatingNumberDesc, 0x5A, sizeof stFloatingNumberDesc);
    ASSERT_EQ(SceneObjectsCreate(), 1u);

    const EmitterDesc& e = stEmitterDesc;
    EXPECT_EQ(e.m_bMatrix, 0u);
    EXPECT_EQ(e.m_bBillboard, 1u);
    EXPECT_EQ(e.m_bAdditive, 1u);
    EXPECT_EQ(e.m_bDepthTest, 0u);
    EXPECT_EQ(e.m_bFollow, 0u);
    EXPECT_EQ(e.m_bRotate3D, 0u);
    EXPECT_EQ(e.m_iPage, 0);
    EXPECT_EQ(e.m_iCount, 1);
    EXPECT_EQ(e.m_pFollow, nullptr);
    EXPECT_FLOAT_EQ(e.m_vPos[2], 0.0f);
    EXPECT_FLOAT_EQ(e.m_vPath[3][2], 0.0f);
    EXPECT_EQ(e.m_iAttract, 0);
    EXPECT_EQ(e.m_iVelJitterMin, 1);
    EXPECT_EQ(e.m_iVelJitterMax, 0);
    EXPECT_EQ(e.m_iPosJitterMax, 0);
    EXPECT_EQ(e.m_iLifeMin, 10);
    EXPECT_EQ(e.m_iLifeMax, 20);
    EXPECT_EQ(e.m_iSizeMin, 1);
    EXPECT_EQ(e.m_iSizeMax, 10);
    EXPECT_EQ(e.m_iSizeDelta, 0);
    EXPECT_EQ(e.m_bRandomAngle, 1);
    EXPECT_EQ(e.m_iSpin, 10);
    EXPECT_EQ(e.m_iFadeOut, 0);
    EXPECT_FLOAT_EQ(e.m_vSpin3D[1], 0.0f);
    // The fourth start component is 2.0, so the record must hold values above 1 unclamped.
    const float start[4] = {1.0f, 1.0f, 0.3f, 2.0f}, end[4] = {0.8f, 0.8f, 0.1f, 0.0f};
    for (int c = 0; c < 4; ++c) {
        EXPECT_FLOAT_EQ(e.m_colStart[c], start[c]);
        EXPECT_FLOAT_EQ(e.m_colEnd[c], end[c]);
    }
    ExpectIdentity(e.m_matTransform);

    const FloatingNumberDesc& f = stFloatingNumberDesc;
    EXPECT_EQ(f.m_bMatrix, 0u);
    EXPECT_EQ(f.m_bBillboard, 0u);
    EXPECT_EQ(f.m_bSizeProgram, 0u);
    EXPECT_EQ(f.m_iKind, 0);
    EXPECT_EQ(f.m_iValue, 9999);
    EXPECT_EQ(f.m_pFollow, nullptr);
    // Life and size start with equal ends, 10 to 10, so each range holds a single value, unlike
    // the emitter's 10 to 20 and 1 to 10.
    EXPECT_EQ(f.m_iLifeMin, 10);
    EXPECT_EQ(f.m_iLifeMax, 10);
    EXPECT_EQ(f.m_iSizeMin, 10);
    EXPECT_EQ(f.m_iSizeMax, 10);
    EXPECT_EQ(f.m_iFadeIn, 0);
    for (int c = 0; c < 4; ++c) {
        EXPECT_FLOAT_EQ(f.m_colStart[c], 1.0f);
        EXPECT_FLOAT_EQ(f.m_colEnd[c], 1.0f);
    }
    // A late entry is sampled, because a fill that covered only the first steps would leave the
    // 0x5A bytes here.
    EXPECT_EQ(f.m_aSizeStep[7].m_iOp, 0u);
    EXPECT_FLOAT_EQ(f.m_aSizeStep[7].m_fDelta, 0.0f);
    ExpectIdentity(f.m_matTransform);
}
