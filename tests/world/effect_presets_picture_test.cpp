// The presets on the real particle system and floating numbers, with the demo data loaded
// as the client loads it: what the requests make of the slots, and a picture of bursts and a
// rising damage number over the demo village seen from the follow camera (written as a PNG
// to look at; ORVANE_PRESETS_DEMO_PNG names the file).
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/floating_numbers.h"
#include "engine/particles.h"
#include "engine/terrain.h"
#include "engine/texture_cache.h"
#include "platform/testing.h"
#include "shell/random.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/support/d3d_fixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/png_writer.h"
#include "tests/support/terrain_fixture.h"
#include "tools/demodata/demo_maps.h"
#include "tools/demodata/demodata.h"
#include "world/actor.h"
#include "world/effect_presets.h"
#include "world/follow_camera.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

class PresetsOnTheEngineTest : public ::testing::Test {
  protected:
    static constexpr int kW = 800, kH = 600;
    static constexpr DWORD kSky = 0xFF6080B0u;
    ScratchDir dir;
    D3DTestDevice screen;
    const DemoMap& map = kDemoMaps[0];

    void SetUp() override {
        TestPlatformReset();
        ASSERT_TRUE(DemoDataWrite(dir.path().c_str())) << DemoDataError();
        dir.Enter();
        snprintf(szTextureExt, sizeof szTextureExt, "%s", "txb");
        ASSERT_TRUE(screen.Make(kW, kH, D3DFMT_X8R8G8B8));
        lpDev = screen.dev;
        ASSERT_EQ(SceneObjectsCreate(), 1u);
        pActorTable = static_cast<ActorRecord*>(GlobalAlloc(GMEM_ZEROINIT, kActorTableBytes));
        pActorSlotMap = static_cast<WORD*>(GlobalAlloc(GMEM_ZEROINIT, kActorSlotMapBytes));
        bEnableParticle = 1;
        iFrameTicks = 1;
        RandomInit(4711);
    }
    void TearDown() override {
        GlobalFree(pActorTable), pActorTable = nullptr;
        GlobalFree(pActorSlotMap), pActorSlotMap = nullptr;
        SceneObjectsDelete();
        lpDev = nullptr;
        screen.Free();
        bEnableParticle = 0;
        vCameraTarget = vCameraLookAt = vCameraChaseVel = D3DXVECTOR3(0, 0, 0);
        fCameraYaw = fCameraPitch = fCameraDist = 0;
        TestPlatformReset();
    }

    static int ParticlesInUse() {
        int n = 0;
        for (const ParticleRecord& r : pParticleSystem->m_aParticle)
            n += r.m_bUsed != 0;
        return n;
    }
    // The ground under a point of the loaded map, as callers place things on it.
    static float Ground(float x, float y) {
        return 500.0f - TerrainGetGroundDistance(x, y, 500.0f);
    }
    // An actor standing on the ground: centre 6 and head 13 above its feet.
    static ActorRecord& Stand(int slot, float x, float y) {
        ActorRecord& a = pActorTable[slot];
        a.m_bUsed = a.m_bPresent = 1;
        a.m_iId = slot;
        a.m_vPos = D3DXVECTOR3(x, y, Ground(x, y));
        a.m_vCenter = D3DXVECTOR3(x, y, a.m_vPos.z + 6);
        a.m_vHead = D3DXVECTOR3(x, y, a.m_vPos.z + 13);
        a.m_vFoot = a.m_vPos;
        return a;
    }
    DWORD MapLoad() {
        char mesh[64], light[64];
        snprintf(mesh, sizeof mesh, "Map\\%s.mel", map.file);
        snprintf(light, sizeof light, "%sShadow.txb", map.file);
        return TerrainLoad(mesh, "Map\\Textures", "txb", light, "Map");
    }
    // The play frame's hand-over: the follow camera over the target, its planes to both
    // effect systems, then one update of each as the play frame runs them.
    static void CameraFrame() {
        CameraFollowUpdate();
        ParticleSystemSetFrustum(&pCamera->m_Frustum);
        FloatingNumbersSetFrustum(&pCamera->m_Frustum);
    }
    static void Tick() {
        ParticleSystemUpdate(fCameraYaw, -fCameraPitch, &vViewDir);
        FloatingNumbersUpdate(fCameraYaw, -fCameraPitch, &vViewDir);
    }
};

// ---- On the slots ---------------------------------------------------------------------------

TEST_F(PresetsOnTheEngineTest, WhatTheRequestsMakeOfTheSlots) {
    const D3DXVECTOR3 p(128, 128, 4);
    Stand(3, 128, 128);
    FxFireBurst(p, 0); // refused by the emitter
    EXPECT_EQ(ParticlesInUse(), 0);
    FxFireBurst(p, 6);
    EXPECT_EQ(ParticlesInUse(), 6);
    ParticleSystemClear();

    // Eight spikes of 8 to 15 ticks; none of them follows a point a previous request named.
    float stale[3] = {0, 0, 0};
    stEmitterDesc.m_bFollow = 1, stEmitterDesc.m_pFollow = stale;
    FxHitBurst(3);
    ASSERT_EQ(ParticlesInUse(), 8);
    for (const ParticleRecord& r : pParticleSystem->m_aParticle) {
        if (!r.m_bUsed) continue;
        EXPECT_GE(r.m_iLife, 8);
        EXPECT_LE(r.m_iLife, 15);
        EXPECT_EQ(r.m_bFollow, 0u);
    }
    ParticleSystemClear();

    // Particles off: the gold burst is its twenty-particle fountain alone.
    bEnableParticle = 0;
    FxGoldBurst(3);
    EXPECT_EQ(ParticlesInUse(), 20);
    FxHitBurst(3), FxHitSparks(3), FxActorBurst(3, 20);
    EXPECT_EQ(ParticlesInUse(), 20);

    // The damage number: four digits over the head, carried along when the actor moves.
    DamageNumberShow(&pActorTable[3].m_vHead.x, 1234);
    const FloatingNumberRecord& n = pFloatingNumbers->m_aSlot[0];
    ASSERT_EQ(n.m_bUsed, 1);
    EXPECT_EQ(n.m_iQuadNum, 4);
    pActorTable[3].m_vHead.x += 10;
    D3DXVECTOR3 view(0, 1, 0);
    FloatingNumbersUpdate(0, 0, &view);
    EXPECT_NEAR(n.m_vPos.x, 138, 1e-4f);
    EXPECT_NEAR(n.m_vPos.z, pActorTable[3].m_vHead.z + 1.1f, 1e-4f); // 1 above, risen 0.1
}

// ---- The picture ------------------------------------------------------------------------------

// A stand-in for an actor's sprite (the sprite quads are drawn elsewhere): a flat post from
// its feet to its head, turned to the eye with matBillboard.
void PostDraw(IDirect3DDevice8* dev, const ActorRecord& a, DWORD colour) {
    D3DTestWorldVertex v[4];
    const float across[4] = {1.5f, -1.5f, 1.5f, -1.5f};
    const float up[4] = {a.m_vHead.z - a.m_vPos.z, a.m_vHead.z - a.m_vPos.z, 0, 0};
    for (int i = 0; i < 4; ++i) {
        const D3DXVECTOR3 s(0, across[i], up[i]);
        D3DXVECTOR3 p;
        D3DXVec3TransformCoord(&p, &s, &matBillboard);
        v[i] = {p.x + a.m_vPos.x, p.y + a.m_vPos.y, p.z + a.m_vPos.z, 0, 0, 1, colour, 0, 0};
    }
    dev->SetVertexShader(kD3DTestWorldFvf);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof v[0]);
}

TEST_F(PresetsOnTheEngineTest, BurstsAndARisingNumberOverTheVillage) {
    ASSERT_EQ(MapLoad(), 1u);
    IDirect3DDevice8* dev = lpDev;
    D3DXMATRIX proj, world;
    D3DXMatrixPerspectiveFovRH(&proj, 0.5f, float(kW) / kH, 1.0f, 400.0f);
    CameraSetProjection(&proj);
    dev->SetTransform(D3DTS_PROJECTION, &proj);
    D3DXMatrixIdentity(&world);
    CameraSetWorld(&world);
    dev->SetTransform(D3DTS_WORLD, &world);
    // The follow camera's start: 80 away and 45 degrees down, over the village square.
    fCameraPitch = 0.78525f, fCameraDist = 80.0f, fCameraYaw = 0.9f;
    vCameraTarget = vCameraLookAt = D3DXVECTOR3(128, 128, Ground(128, 128));
    CameraFrame();

    // Places across the view (r to the right) and into it (f away from the eye) from the
    // square's centre, so that the effects stand apart on the screen.
    const float fx = std::cos(fCameraYaw), fy = std::sin(fCameraYaw);
    auto spot = [&](float r, float f) {
        return std::make_pair(128 + r * fy + f * fx, 128 - r * fx + f * fy);
    };
    auto on = [&](float r, float f, float up) {
        const auto [x, y] = spot(r, f);
        return D3DXVECTOR3(x, y, Ground(x, y) + up);
    };
    const auto [hx, hy] = spot(-9, 2);
    const auto [gx, gy] = spot(10, 2);
    const auto [cx, cy] = spot(1, -9);
    const ActorRecord& hit = Stand(1, hx, hy);    // struck, with a number rising
    const ActorRecord& golden = Stand(2, gx, gy); // a gold burst
    const ActorRecord& caster = Stand(3, cx, cy); // rays of light
    const D3DXVECTOR3 fire = on(-2, 16, 3), brazier = on(-20, -4, 1), smoke = on(-20, -4, 4),
                      glow = on(12, 16, 5), fountain = on(19, -8, 1), spiral = on(-10, -12, 6);

    // Bursts started on different ticks, so that they show at several ages.
    for (int t = 0; t < 40; ++t) {
        FxAmbientFlame(brazier, 1);
        if (t % 4 == 0) FxAmbientSmoke(smoke, 1);
        if (t % 4 == 0) FxFountainSpray(fountain, 1);
        if (t % 10 == 0) FxRisingSpiral(spiral);
        if (t == 31) FxGoldBurst(2);
        if (t == 20) FxActorBurst(3, 5);
        if (t == 26) FxBlueGlowBurst(glow, 14);
        if (t == 30) FxFireBurst(fire, 14);
        if (t == 30) DamageNumberShow(&pActorTable[1].m_vHead.x, 1234);
        if (t == 36) FxHitBurst(1), FxHitSparks(1);
        Tick();
    }

    const int texEffect = TextureCacheLoad("Texture\\Effect.txb", D3DFMT_A1R5G5B5, TEXGROUP_MAP);
    ASSERT_GE(texEffect, 0);
    // The frame as the game frame renders it: terrain, sprites, particles, then the numbers
    // with the depth test off.
    auto render = [&](bool effects) {
        dev->BeginScene();
        dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kSky, 1.0f, 0);
        TerrainPictureDraw(dev);
        PostDraw(dev, hit, 0xFFC04040u);
        PostDraw(dev, golden, 0xFFC0A040u);
        PostDraw(dev, caster, 0xFF4060C0u);
        if (effects) {
            dev->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
            ParticleSystemDraw();
            dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
            TextureCacheBind(0, texEffect);
            FloatingNumbersDraw();
        }
        dev->EndScene();
        return screen.Pixels();
    };
    const std::vector<DWORD> bare = render(false);
    const std::vector<DWORD> px = render(true);

    // Every burst changed the picture where it was started, and the number shows over the
    // struck actor's head.
    auto changed = [&](const D3DXVECTOR3& p, int half) {
        float fx = 0, fy = 0;
        CameraWorldToScreen(&p, &fx, &fy);
        const int x0 = int(fx), y0 = int(fy);
        int n = 0;
        for (int y = std::max(0, y0 - half); y < std::min(kH, y0 + half); ++y)
            for (int x = std::max(0, x0 - half); x < std::min(kW, x0 + half); ++x)
                n += px[size_t(y) * kW + x] != bare[size_t(y) * kW + x];
        return n;
    };
    for (const D3DXVECTOR3& p :
         {fire, brazier, glow, fountain, spiral, hit.m_vCenter, golden.m_vPos, caster.m_vCenter})
        EXPECT_GT(changed(p, 25), 50) << p.x << "," << p.y << "," << p.z;
    EXPECT_EQ(pFloatingNumbers->m_iDrawNum, 1);
    EXPECT_GT(changed(pFloatingNumbers->m_aSlot[0].m_vPos, 20), 40);

    const char* env = getenv("ORVANE_PRESETS_DEMO_PNG");
    const std::string path = env && *env ? std::string(env) : dir.File("presets_demo.png");
    std::vector<uint32_t> rgb(px.begin(), px.end());
    ASSERT_TRUE(PngWriteXrgb(path, rgb, kW, kH)) << path;
    printf("presets picture: %s\n", path.c_str());
}

} // namespace
