// A picture of ground items and projectiles on the demo data, updated and drawn on the software
// device as the play frame will: the first row drops six items and lets them rest and glint,
// the second shoots four arrows and throws an item from the blue post at the orange ones, with
// the hits' numbers and sparks on arrival. Items and projectiles are drawn with the frame
// renderer's sprite states (texture x vertex colour, SRCALPHA / INVSRCALPHA), then the
// particles and the numbers. ORVANE_WORLD_ITEMS_PNG names the file; without it,
// "world_items.png" in the scratch folder.
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/floating_numbers.h"
#include "engine/particles.h"
#include "engine/screen_quad.h"
#include "engine/terrain.h"
#include "engine/texture_cache.h"
#include "platform/testing.h"
#include "shell/random.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/support/d3d_fixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/png_writer.h"
#include "tests/support/world_fixture.h"
#include "tests/support/world_items_fixture.h"
#include "tests/support/world_picture_fixture.h"
#include "ui/interface_sprites.h"
#include "world/follow_camera.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

class WorldItemsPictureTest : public WorldPictureTest {
  protected:
    static constexpr int kCell = 240;

    WorldItemsPictureTest() : WorldPictureTest(kCell) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WorldPictureTest::SetUp());
        TestClockManual(true);
        TestClockSet(5000);
        pGroundItemTable =
            static_cast<GroundItemRecord*>(GlobalAlloc(GMEM_ZEROINIT, kGroundItemTableBytes));
        pGroundItemSlotMap =
            static_cast<WORD*>(GlobalAlloc(GMEM_ZEROINIT, kGroundItemSlotMapBytes));
        ASSERT_EQ(CommonSpritesLoad(), 1u);
        ASSERT_GE(iTexItem, 0);
        ASSERT_GE(iTexArrow, 0);
        for (ScreenQuad*& q : aItemIconSprites)
            q = ScreenQuadCreate(lpDev);
        ItemIconSpritesCreate();
        ItemCornersSet();
        dwItemGlintColor = 0xFFF24C4C;
        memset(aProjectiles, 0, sizeof aProjectiles);
        ProjectileTableInit();
        RandomInit(99);
    }
    void TearDown() override {
        for (ScreenQuad*& q : aItemIconSprites) {
            if (q) ScreenQuadDelete(q);
            q = nullptr;
        }
        memset(aProjectiles, 0, sizeof aProjectiles);
        GlobalFree(pGroundItemTable), pGroundItemTable = nullptr;
        GlobalFree(pGroundItemSlotMap), pGroundItemSlotMap = nullptr;
        iGroundItemDrawNum = 0;
        TestClockManual(false);
        WorldPictureTest::TearDown();
    }

    static void Stand(int slot, WORD id, float x, float y) {
        ActorStand(slot, id, x, y, 0).m_iKind = ACTOR_MONSTER;
    }

    void Camera() {
        CameraLookNorth(0.45f, 32.0f, 2);
        FloatingNumbersSetFrustum(&pCamera->m_Frustum);
    }

    // A chequered floor and a post for each actor (the shooter blue).
    static void Backdrop() { BackdropDraw(10, 5, 75, 0.6f, 5); }

    // Ground items, then projectiles, with the frame renderer's sprite states.
    void ItemsDraw() {
        IDirect3DDevice8* dev = lpDev;
        dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
        dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        dev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        dev->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        TextureCacheResetBind();
        dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        dev->SetVertexShader(kFvfSpriteVertex);
        if (iGroundItemDrawNum > 0) {
            TextureCacheBind(0, iTexItem);
            for (int i = 0; i < iGroundItemDrawNum; ++i)
                dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2,
                                     GroundItemAt(aGroundItemDrawList[i].m_iIndex)->m_Quad,
                                     sizeof(SpriteVertex));
        }
        if (bProjectilesActive != 1) return;
        for (int s = 0; s < kProjectileSlots; ++s) {
            if (!ProjectileDrawable(s)) continue;
            TextureCacheBind(0, aProjectiles[s].m_bIcon == 0 ? iTexArrow : iTexItem);
            dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, aProjectiles[s].m_Quad,
                                 sizeof(SpriteVertex));
        }
    }

    std::vector<DWORD> Frame() {
        lpDev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF182030u, 1.0f, 0);
        EXPECT_EQ(lpDev->BeginScene(), D3D_OK);
        Backdrop();
        ItemsDraw();
        ParticleSystemDraw();
        lpDev->SetRenderState(D3DRS_ZENABLE, FALSE);
        TextureCacheBind(0, iTexEffect);
        FloatingNumbersDraw();
        EXPECT_EQ(lpDev->EndScene(), D3D_OK);
        return screen.Pixels();
    }

    // One play frame of the world's parts the picture shows, 16 ms after the last.
    void Step() {
        TestClockAdvance(16);
        CameraFollowUpdate();
        GroundItemUpdate();
        ProjectileUpdate();
        ParticleSystemUpdate(fCameraYaw, -fCameraPitch, &vViewDir);
        FloatingNumbersUpdate(fCameraYaw, -fCameraPitch, &vViewDir);
        DrawListsSort();
    }
};

} // namespace

TEST_F(WorldItemsPictureTest, ItemsDropRestAndGlintAndProjectilesFlyAndLand) {
    pfnDrawListsCull = nullptr;
    const int columns = 6, rows = 2;
    const int width = columns * kCell, height = rows * kCell;
    std::vector<uint32_t> strip(size_t(width) * height, 0xFF000000u);
    Camera();
    Stand(1, 10, 90, 100);
    const std::vector<DWORD> bare = Frame();
    auto Put = [&](int row, int column, const std::vector<DWORD>& px) {
        int changed = 0;
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x) {
                const DWORD p = px[size_t(y) * kCell + x];
                changed += (p & 0xFFFFFF) != (bare[size_t(y) * kCell + x] & 0xFFFFFF);
                strip[size_t(row * kCell + y) * width + column * kCell + x] =
                    x == 0 || y == 0 ? 0xFF000000u : (p | 0xFF000000u);
            }
        return changed;
    };

    // Row 1: six items, every other one dropped; frames at updates 1, 5, 10, 16, 241, 300.
    const WORD icons[6] = {0, 31, 100, 250, 500, 1049};
    for (int i = 0; i < 6; ++i) {
        std::string block(20, '\0');
        block[2] = char(icons[i] & 0xFF), block[3] = char(icons[i] >> 8);
        block[4] = 1;
        const WORD x = WORD(940 + 40 * (i % 3)), y = WORD(960 + 60 * (i / 3));
        ASSERT_NE(GroundItemAppear(WORD(i), WORD(i % 2), x, y,
                                   reinterpret_cast<const BYTE*>(block.data())),
                  kGroundItemNone);
    }
    const int itemFrames[columns] = {1, 5, 10, 16, 241, 300};
    int update = 0;
    long redAt241 = 0, redAt300 = 0;
    for (int c = 0; c < columns; ++c) {
        while (update < itemFrames[c]) {
            Step();
            ++update;
        }
        const std::vector<DWORD> px = Frame();
        EXPECT_GT(Put(0, c, px), 600) << "the items show, frame " << c;
        long red = 0;
        for (DWORD p : px)
            red += ((p >> 16) & 0xFF) > ((p >> 8) & 0xFF) + 60;
        (c == 4 ? redAt241 : redAt300) += c >= 4 ? red : 0;
    }
    EXPECT_GT(redAt241, redAt300 + 200) << "the glint turns the items red";

    // Row 2: four arrows and a thrown item; frames at 64, 144, 208, 320, 448 and 720 ms: the
    // arrows land after about 200 ms, the thrown item after about 420.
    memset(pGroundItemTable, 0, kGroundItemTableBytes);
    memset(pGroundItemSlotMap, 0, kGroundItemSlotMapBytes);
    const D3DXVECTOR3 from(90, 100, 2);
    const D3DXVECTOR3 to[5] = {
        {110, 100, 2}, {104, 112, 2}, {104, 88, 2}, {96, 110, 2}, {110, 106, 2}};
    for (int i = 0; i < 5; ++i)
        Stand(2 + i, WORD(20 + i), to[i].x, to[i].y);
    for (int i = 0; i < 5; ++i) {
        ProjectileDesc d{};
        d.m_bIcon = i == 4 ? 1 : 0;
        d.m_wIcon = 31;
        d.m_byHitKind = i == 0 ? 4 : 1;
        d.m_bShowHits = 1;
        d.m_wFxFlags = i == 0 ? 7 : 0; // the full burst on one arrow only
        d.m_wSize = 2;
        const WORD id = WORD(20 + i), value = WORD(25 * (i + 1));
        ProjectileLaunch(from, to[i], 0, d, 1, &id, &value);
    }
    const int shotFrames[columns] = {4, 9, 13, 20, 28, 45};
    update = 0;
    for (int c = 0; c < columns; ++c) {
        while (update < shotFrames[c]) {
            Step();
            ++update;
        }
        EXPECT_GT(Put(1, c, Frame()), 40) << "frame " << c;
    }
    const char* env = getenv("ORVANE_WORLD_ITEMS_PNG");
    const std::string path = env && *env ? env : dir.File("world_items.png");
    ASSERT_TRUE(PngWriteXrgb(path, strip, width, height)) << path;
    printf("world items picture: %s\n", path.c_str());
    pfnDrawListsCull = TerrainCull;
}
