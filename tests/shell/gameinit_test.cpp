// The game initialisation on a software device: the start-up render states, lights and
// materials as the device reports them back, the projection and camera of both performance
// modes, the feature flags from the capabilities, the start values and templates, and the
// work tables with an allocator made to fail at each table in turn.
#include "engine/engine.h"
#include "engine/sound/music_player.h"
#include "engine/texture_cache.h"
#include "net/net.h"
#include "platform/testing.h"
#include "shell/gameinit.h"
#include "shell/shell.h"
#include "tests/support/d3d_fixture.h"
#include "tests/support/fixtures.h"
#include "tools/demodata/demodata.h"
#include "world/world.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cmath>
#include <set>
#include <vector>

namespace {

// The blocks in their allocation order, with their sizes: the ten work tables (counted in
// the byte total) and, right after the frame layer's four, its own two blocks (not counted).
struct TableCase {
    void** block;
    size_t bytes;
    bool counted;
};
std::vector<TableCase> Tables() {
    return {
        {reinterpret_cast<void**>(&pSendQueue), 16384, true},
        {reinterpret_cast<void**>(&pPacket), 16384, true},
        {reinterpret_cast<void**>(&pRecvBuf), 65535, true},
        {reinterpret_cast<void**>(&pFrameBuf), 65535, true},
        {reinterpret_cast<void**>(&pRecvKept), 65535, false},
        {reinterpret_cast<void**>(&pSendRest), 16388, false},
        {reinterpret_cast<void**>(&pActorTable), 1707200, true},
        {reinterpret_cast<void**>(&pActorSlotMap), 9600, true},
        {reinterpret_cast<void**>(&pGroundItemTable), 43200, true},
        {reinterpret_cast<void**>(&pGroundItemSlotMap), 1000, true},
        {reinterpret_cast<void**>(&pTargetMarkers), 4320, true},
        {reinterpret_cast<void**>(&pSkillData), 58368, true},
    };
}

// An allocator that hands out fixed blocks until the call numbered gFailAt (from 0) and
// fails that one; it remembers what it gave.
int gCalls = 0;
int gFailAt = -1;
std::vector<size_t> gSizes;
std::set<void*> gGiven;
void* CountingAlloc(size_t bytes) {
    if (gCalls++ == gFailAt) return nullptr;
    void* p = GlobalAlloc(GMEM_FIXED, bytes);
    gSizes.push_back(bytes);
    gGiven.insert(p);
    return p;
}

class GameInitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TestPlatformReset();
        ASSERT_TRUE(screen_.Make(800, 600, D3DFMT_X8R8G8B8));
        lpDev = screen_.dev;
        iScreenWidth = 800, iScreenHeight = 600;
        bEnableLowPerformance = 0;
        snprintf(szTextureExt, sizeof szTextureExt, "%s", "txb");
        gCalls = 0, gFailAt = -1;
        gSizes.clear(), gGiven.clear();
        pfnWorkTableAlloc = CountingAlloc;
    }
    void TearDown() override {
        GameMemoryFree();
        pfnWorkTableAlloc = defaultAlloc_;
        TestD3DCaps(nullptr);
        lpDev = nullptr;
        bUseLighting = bUseAlphaTest = bUseMipFilter = 0;
        bEnableLowPerformance = 1;
        bUseMusicPlayer = 1;
        screen_.Free();
        TestPlatformReset();
    }

    // A new device that reports these capabilities (a device takes them when it is made).
    void DeviceWithCaps(const D3DCAPS8& caps) {
        TestD3DCaps(&caps);
        screen_.Free();
        ASSERT_TRUE(screen_.Make(800, 600, D3DFMT_X8R8G8B8));
        lpDev = screen_.dev;
    }

    D3DTestDevice screen_;
    void* (*defaultAlloc_)(size_t) = pfnWorkTableAlloc;
};

DWORD State(D3DRENDERSTATETYPE s) {
    DWORD v = 0xDEADBEEF;
    EXPECT_EQ(lpDev->GetRenderState(s, &v), D3D_OK);
    return v;
}

DWORD Stage0(D3DTEXTURESTAGESTATETYPE s) {
    DWORD v = 0xDEADBEEF;
    EXPECT_EQ(lpDev->GetTextureStageState(0, s, &v), D3D_OK);
    return v;
}

void ExpectColor(const D3DCOLORVALUE& c, float r, float g, float b, float a) {
    EXPECT_FLOAT_EQ(c.r, r);
    EXPECT_FLOAT_EQ(c.g, g);
    EXPECT_FLOAT_EQ(c.b, b);
    EXPECT_FLOAT_EQ(c.a, a);
}

void ExpectMaterial(const D3DMATERIAL8& m, float diffuse[4], float ambient[4], float specular[4],
                    float emissive[4], float power) {
    ExpectColor(m.Diffuse, diffuse[0], diffuse[1], diffuse[2], diffuse[3]);
    ExpectColor(m.Ambient, ambient[0], ambient[1], ambient[2], ambient[3]);
    ExpectColor(m.Specular, specular[0], specular[1], specular[2], specular[3]);
    ExpectColor(m.Emissive, emissive[0], emissive[1], emissive[2], emissive[3]);
    EXPECT_FLOAT_EQ(m.Power, power);
}

void ExpectDirection(const D3DVECTOR& d, float x, float y, float z) {
    const float n = std::sqrt(x * x + y * y + z * z);
    EXPECT_NEAR(d.x, x / n, 1e-6);
    EXPECT_NEAR(d.y, y / n, 1e-6);
    EXPECT_NEAR(d.z, z / n, 1e-6);
}

} // namespace

TEST_F(GameInitTest, RenderStatesLightsAndMaterialsOnTheDevice) {
    RenderStatesInit();

    struct Expect {
        D3DRENDERSTATETYPE state;
        DWORD value;
    };
    const Expect states[] = {
        {D3DRS_CULLMODE, D3DCULL_NONE},
        {D3DRS_DITHERENABLE, 1},
        {D3DRS_SPECULARENABLE, 0},
        {D3DRS_ZENABLE, D3DZB_USEW},
        {D3DRS_NORMALIZENORMALS, 0},
        {D3DRS_COLORVERTEX, 0},
        {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
        {D3DRS_FILLMODE, D3DFILL_SOLID},
        {D3DRS_MULTISAMPLEANTIALIAS, 0},
        {D3DRS_ALPHABLENDENABLE, 1},
        {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
        {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
        {D3DRS_LIGHTING, 1},
        {D3DRS_AMBIENT, 0xC0C0C0},
    };
    for (const Expect& e : states)
        EXPECT_EQ(State(e.state), e.value) << "state " << e.state;
    for (DWORD w = D3DRS_WRAP0; w <= D3DRS_WRAP7; ++w)
        EXPECT_EQ(State(static_cast<D3DRENDERSTATETYPE>(w)), 0u) << "wrap " << w - D3DRS_WRAP0;

    EXPECT_EQ(Stage0(D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_MODULATE));
    EXPECT_EQ(Stage0(D3DTSS_COLORARG1), static_cast<DWORD>(D3DTA_TEXTURE));
    EXPECT_EQ(Stage0(D3DTSS_COLORARG2), static_cast<DWORD>(D3DTA_DIFFUSE));
    EXPECT_EQ(Stage0(D3DTSS_ALPHAOP), static_cast<DWORD>(D3DTOP_MODULATE));
    EXPECT_EQ(Stage0(D3DTSS_ALPHAARG1), static_cast<DWORD>(D3DTA_TEXTURE));
    EXPECT_EQ(Stage0(D3DTSS_ALPHAARG2), static_cast<DWORD>(D3DTA_DIFFUSE));
    EXPECT_EQ(Stage0(D3DTSS_MINFILTER), static_cast<DWORD>(D3DTEXF_ANISOTROPIC));
    EXPECT_EQ(Stage0(D3DTSS_MAGFILTER), static_cast<DWORD>(D3DTEXF_LINEAR));
    EXPECT_EQ(Stage0(D3DTSS_ADDRESSU), static_cast<DWORD>(D3DTADDRESS_CLAMP));
    EXPECT_EQ(Stage0(D3DTSS_ADDRESSV), static_cast<DWORD>(D3DTADDRESS_CLAMP));

    DWORD fvf = 0;
    lpDev->GetVertexShader(&fvf);
    EXPECT_EQ(fvf, 0x212u); // the terrain's vertices

    D3DLIGHT8 light{};
    ASSERT_EQ(lpDev->GetLight(0, &light), D3D_OK);
    BOOL on = FALSE;
    lpDev->GetLightEnable(0, &on);
    EXPECT_TRUE(on);
    EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
    ExpectColor(light.Diffuse, 0.7f, 0.7f, 0.7f, 0.7f);
    ExpectColor(light.Ambient, 0.1f, 0.1f, 0.1f, 0.1f);
    ExpectDirection(light.Direction, -1, 1, -1);

    D3DMATERIAL8 m{};
    ASSERT_EQ(lpDev->GetMaterial(&m), D3D_OK);
    float sd[4] = {0.6f, 0.6f, 0.6f, 1}, sa[4] = {0.5f, 0.5f, 0.5f, 1}, zero[4] = {0, 0, 0, 0};
    ExpectMaterial(m, sd, sa, zero, zero, 1.0f); // the sprite material is the device's
    float two[4] = {2, 2, 2, 2}, one[4] = {1, 1, 1, 1};
    ExpectMaterial(stEffectMaterial, two, two, zero, two, 2.0f);
    ExpectMaterial(stInterfaceMaterial, one, one, one, one, 1.0f);

    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    EXPECT_EQ(memcmp(&matWorld, &identity, sizeof identity), 0);
}

// The projection does not depend on the performance mode; the camera's start and the alpha
// test do.
TEST_F(GameInitTest, ProjectionCameraAndFeatureFlagsOfBothPerformanceModes) {
    D3DCAPS8 caps = TestD3DSoftwareCaps(D3DDEVTYPE_HAL);
    caps.DevCaps |= D3DDEVCAPS_HWRASTERIZATION;
    caps.AlphaCmpCaps |= D3DPCMPCAPS_GREATEREQUAL;
    DeviceWithCaps(caps);

    D3DXMATRIX expected;
    D3DXMatrixPerspectiveFovRH(&expected, 0.5f, 800.0f / 600.0f, 0.1f, 250.0f);
    struct Mode {
        DWORD low;
        float dist, distMax;
        DWORD alphaTest;
    };
    for (const Mode& mode : {Mode{0, 80.0f, 90.0f, 1}, Mode{1, 70.0f, 80.0f, 0}}) {
        SCOPED_TRACE(mode.low);
        bEnableLowPerformance = mode.low;
        RenderStatesInit();
        ASSERT_EQ(GameDataInit(), 1u);
        D3DMATRIX onDevice;
        lpDev->GetTransform(D3DTS_PROJECTION, &onDevice);
        EXPECT_EQ(memcmp(&onDevice, &expected, sizeof expected), 0);
        EXPECT_EQ(memcmp(&matProjection, &expected, sizeof expected), 0);
        EXPECT_FLOAT_EQ(fAspect, 800.0f / 600.0f);
        EXPECT_NEAR(expected._22, 1.0f / std::tan(0.25f), 1e-5);
        EXPECT_FLOAT_EQ(fCameraDist, mode.dist);
        EXPECT_FLOAT_EQ(fCameraDistMax, mode.distMax);
        EXPECT_FLOAT_EQ(fCameraDistMin, 50.0f);
        EXPECT_FLOAT_EQ(fCameraPitch, 0.78525f);
        EXPECT_FLOAT_EQ(fCameraPitchMax, 1.2215f);
        EXPECT_FLOAT_EQ(fCameraPitchMin, 0.349f);
        EXPECT_EQ(bUseAlphaTest, mode.alphaTest);
        EXPECT_EQ(bUseLighting, 1u);
        EXPECT_EQ(bUseMipFilter, 0u);
        GameMemoryFree();
    }
}

TEST_F(GameInitTest, FeatureFlagsFollowTheCapabilities) {
    struct Case {
        D3DDEVTYPE type;
        bool hwRaster, greaterEqual;
        DWORD lights;
        DWORD alphaTest, lighting;
    };
    const Case cases[] = {
        {D3DDEVTYPE_HAL, true, true, 8, 1, 1},
        {D3DDEVTYPE_HAL, false, true, 8, 0, 1}, // no hardware rasteriser
        {D3DDEVTYPE_HAL, true, false, 8, 0, 1}, // no greater-or-equal comparison
        {D3DDEVTYPE_HAL, true, true, 0, 1, 0},  // lighting depends on the light count alone
    };
    for (const Case& c : cases) {
        D3DCAPS8 caps = TestD3DSoftwareCaps(c.type);
        caps.DevCaps = c.hwRaster ? caps.DevCaps | D3DDEVCAPS_HWRASTERIZATION
                                  : caps.DevCaps & ~static_cast<DWORD>(D3DDEVCAPS_HWRASTERIZATION);
        caps.AlphaCmpCaps = c.greaterEqual
                                ? caps.AlphaCmpCaps | D3DPCMPCAPS_GREATEREQUAL
                                : caps.AlphaCmpCaps & ~static_cast<DWORD>(D3DPCMPCAPS_GREATEREQUAL);
        caps.MaxActiveLights = c.lights;
        DeviceWithCaps(caps);
        ASSERT_EQ(GameDataInit(), 1u);
        EXPECT_EQ(bUseAlphaTest, c.alphaTest);
        EXPECT_EQ(bUseLighting, c.lighting);
        GameMemoryFree();
    }
}

TEST_F(GameInitTest, WorkTablesInOrderWithTheirByteTotal) {
    ASSERT_EQ(GameDataInit(), 1u);
    size_t total = 0;
    std::vector<size_t> sizes;
    for (const TableCase& t : Tables()) {
        EXPECT_NE(*t.block, nullptr);
        EXPECT_TRUE(gGiven.count(*t.block));
        sizes.push_back(t.bytes);
        if (t.counted) total += t.bytes;
    }
    EXPECT_EQ(gSizes, sizes); // every block, the frame layer's own too, from the allocator
    EXPECT_EQ(total, 1987526u);
    EXPECT_EQ(dwWorkTableBytes, total);

    GameMemoryFree();
    for (const TableCase& t : Tables())
        EXPECT_EQ(*t.block, nullptr);
    EXPECT_EQ(dwWorkTableBytes, 0u);
}

// Failing at block k: the set-up says so, exactly the k blocks before stay (the tables among
// them counted, and nothing more), and the release gives them back; a second release finds
// nothing to do.
TEST_F(GameInitTest, AllocationFailingAtEachTable) {
    const std::vector<TableCase> tables = Tables();
    for (int k = 0; k < static_cast<int>(tables.size()); ++k) {
        SCOPED_TRACE(k);
        gCalls = 0, gFailAt = k;
        gSizes.clear(), gGiven.clear();
        EXPECT_EQ(GameDataInit(), 0u);
        size_t before = 0;
        std::set<void*> held;
        for (int i = 0; i < static_cast<int>(tables.size()); ++i) {
            if (i < k) {
                EXPECT_NE(*tables[i].block, nullptr);
                if (tables[i].counted) before += tables[i].bytes;
                held.insert(*tables[i].block);
            } else {
                EXPECT_EQ(*tables[i].block, nullptr);
            }
        }
        EXPECT_EQ(held, gGiven); // everything handed out is held by a table
        EXPECT_EQ(dwWorkTableBytes, before);
        GameMemoryFree();
        for (const TableCase& t : tables)
            EXPECT_EQ(*t.block, nullptr);
        EXPECT_EQ(dwWorkTableBytes, 0u);
        GameMemoryFree();
    }
}

TEST_F(GameInitTest, ReleaseWithoutOrAfterAPartialSetUpIsSafe) {
    GameMemoryFree(); // nothing was ever made
    // Blocks a loader left behind go back too.
    pMapCells = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, 64));
    pHeadSetIndex[7] = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, 16));
    pHelmetSetFrames = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, 16));
    GameMemoryFree();
    EXPECT_EQ(pMapCells, nullptr);
    EXPECT_EQ(pHeadSetIndex[7], nullptr);
    EXPECT_EQ(pHelmetSetFrames, nullptr);

    gFailAt = 8;
    EXPECT_EQ(GameDataInit(), 0u);
    GameMemoryFree();
    GameMemoryFree();
    // A whole set-up after a failed one works from a clean start.
    gCalls = 0, gFailAt = -1;
    EXPECT_EQ(GameDataInit(), 1u);
}

// A second set-up (as a test or a restart of the game objects makes) gives back every block
// of the first before it makes its own: the work tables, the music player, the sprite sets,
// the map's cell grid and the dialogue table. The leak checker of the sanitizer build sees
// any block that lost its last pointer.
TEST_F(GameInitTest, ASecondSetUpFreesWhatTheFirstMade) {
    auto loaderBlocks = [] {
        pMapCells = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, 64));
        pNpcClientData = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, 64));
        pBodySetIndex[2] = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, 16));
        pHeadSetFrames[7] = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, 16));
        pMonsterSetIndex[0] = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, 16));
        pHelmetSetFrames = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, 16));
        pEmotionSetIndex = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, 16));
    };
    ASSERT_EQ(MusicPlayerInit(), 1u);
    ASSERT_EQ(GameDataInit(), 1u);
    loaderBlocks(); // what the loaders of the first run kept
    ASSERT_EQ(MusicPlayerInit(), 1u);
    ASSERT_EQ(GameDataInit(), 1u);
    EXPECT_EQ(pMapCells, nullptr);
    EXPECT_EQ(pNpcClientData, nullptr);
    EXPECT_EQ(pBodySetIndex[2], nullptr);
    EXPECT_EQ(pHelmetSetFrames, nullptr);
    EXPECT_EQ(gSizes.size(), 2 * Tables().size()); // two sets of blocks were handed out
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "a block of the first set-up was lost";
#endif
    GameMemoryFree();
}

TEST_F(GameInitTest, StartValuesConstantsAndTemplates) {
    RenderStatesInit();
    iClientPhase = PHASE_PLAY, iClientState = STATE_PLAY;
    wOwnActorSlot = 3;
    iLinkState = LINK_CONNECTED;
    ASSERT_EQ(GameDataInit(), 1u);

    EXPECT_EQ(dwTextColor, 0xFAFAFAu);
    EXPECT_EQ(dwTextColorB, 0xFAFAFAu);
    EXPECT_EQ(dwEdgeColor, 0x143228u);
    EXPECT_EQ(dwSelectColor, 0x50FAFAu);
    EXPECT_EQ(iClientPhase, static_cast<DWORD>(PHASE_LOGO));
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGO_LOAD));
    EXPECT_EQ(wOwnActorSlot, 9999);
    EXPECT_EQ(wOwnActorId, 0xFFFF);
    EXPECT_EQ(iLinkState, static_cast<DWORD>(LINK_IDLE));
    EXPECT_EQ(iServerThumbMax, 62);
    EXPECT_EQ(iServerListMax, 14);
    EXPECT_NEAR(fServerScrollScale, 14.0f / 62.0f, 1e-6);
    EXPECT_EQ(iTexHead[99], -1);
    EXPECT_EQ(iTexMonster[0], -1);
    EXPECT_EQ(iEffectSetTex[20], -1);
    EXPECT_EQ(iTexHelmet, -1);
    EXPECT_EQ(iTexLoading, -1);

    EXPECT_EQ(aTargetColor[1], 0xFF4C4C26u);
    EXPECT_EQ(aTargetColor[9], 0xFF664C33u);
    EXPECT_EQ(dwOutlineColor, 0x7FCCCCFFu);
    EXPECT_EQ(dwItemGlintColor, 0xFFF24C4Cu);
    EXPECT_FLOAT_EQ(stHitFlashTint.g, 76.5f);
    EXPECT_FLOAT_EQ(aStatusTint[0].g, 216.75f); // 0x01
    EXPECT_FLOAT_EQ(aStatusTint[3].b, 255.0f);  // 0x08
    EXPECT_FLOAT_EQ(aStatusTint[15].a, 63.75f); // 0x8000
    EXPECT_FLOAT_EQ(aStatusTint[2].a, 0.0f);    // 0x04 has no tint

    const BYTE* markers = reinterpret_cast<const BYTE*>(pTargetMarkers);
    for (int i = 0; i < kTargetMarkers; ++i) {
        const auto* m = reinterpret_cast<const TargetMarkerRecord*>(markers + i * 180);
        EXPECT_EQ(m->m_aQuad[3].color, 0xFF9F9F9Fu);
        EXPECT_FLOAT_EQ(m->m_aQuad[0].u, 0.5f);
        EXPECT_FLOAT_EQ(m->m_aQuad[3].u, 0.00390625f);
        EXPECT_FLOAT_EQ(m->m_aQuad[3].v, 0.8828125f);
        EXPECT_FLOAT_EQ(m->m_aQuad[1].nz, 1.0f);
    }
    EXPECT_EQ(aCellHighlightQuad[2].color, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(aCellHighlightQuad[1].u, 0.133333f);
    EXPECT_FLOAT_EQ(aCellHighlightQuad[2].v, 0.380392f);
    EXPECT_FLOAT_EQ(vGroundItemCorner[3].y, -1.066f);
    EXPECT_FLOAT_EQ(vGroundItemCorner[3].z, -0.7f);
    EXPECT_FLOAT_EQ(vProjectileCorner[0].x, 2.5f);
    EXPECT_FLOAT_EQ(vProjectileCorner[2].z, -0.93f);
    EXPECT_FLOAT_EQ(aPortraitQuad[2].rhw, 1.0f);
    EXPECT_EQ(aPortraitQuad[2].color, 0xFFFFFFFFu);

    // The layer light's second values; the terrain light straight down.
    ExpectColor(stLayerLight.Diffuse, 0.5f, 0.5f, 0.5f, 1.0f);
    ExpectColor(stLayerLight.Ambient, 0.2f, 0.2f, 0.2f, 1.0f);
    ExpectDirection(stLayerLight.Direction, -1, 1, -1);
    EXPECT_EQ(stTerrainLight.Type, D3DLIGHT_DIRECTIONAL);
    ExpectColor(stTerrainLight.Diffuse, 0.5f, 0.5f, 0.5f, 1.0f);
    ExpectDirection(stTerrainLight.Direction, 0, 0, -1);
}

TEST_F(GameInitTest, MusicPlayerIsMadeAndAlwaysFreed) {
    bUseMusicPlayer = 0;
    lpDev->ShowCursor(TRUE);
    ASSERT_EQ(MusicPlayerInit(), 1u);
    ASSERT_NE(pMusic, nullptr);
    EXPECT_EQ(pMusic->m_uNotifyMsg, static_cast<UINT>(WM_MUSIC_EVENT));
    EXPECT_FALSE(lpDev->ShowCursor(FALSE)); // already hidden
    GameMemoryFree();
    EXPECT_EQ(pMusic, nullptr);
}

// The three textures of the whole run go into group 0 of the cache, in their formats; the
// slots of the later loads start empty.
TEST_F(GameInitTest, RunTexturesLoadIntoTheCache) {
    ScratchDir dir;
    ASSERT_TRUE(DemoDataWrite(dir.path().c_str())) << DemoDataError();
    dir.Enter();
    pTextureCache = TextureCacheCreate(lpDev);
    ASSERT_NE(pTextureCache, nullptr);
    iTexEffect = iTexItem = 7;
    ASSERT_EQ(GameDataInit(), 1u);
    struct Expect {
        int slot;
        DWORD format, width;
    };
    for (const Expect& e :
         {Expect{iTexMouse, D3DFMT_A1R5G5B5, 256}, Expect{iTexSystemIme, D3DFMT_A1R5G5B5, 32},
          Expect{iTexInterface, D3DFMT_A8R8G8B8, 1024}}) {
        ASSERT_GE(e.slot, 0);
        EXPECT_EQ(pTextureCache->m_dwGroup[e.slot], static_cast<DWORD>(TEXGROUP_RUN));
        EXPECT_EQ(pTextureCache->m_dwFormat[e.slot], e.format);
        EXPECT_EQ(pTextureCache->m_dwWidth[e.slot], e.width);
    }
    EXPECT_EQ(iTexEffect, -1);
    EXPECT_EQ(iTexItem, -1);
    TextureCacheDelete(pTextureCache);
    pTextureCache = nullptr;
}
