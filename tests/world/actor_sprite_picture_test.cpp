// The actors on the software device as the game frame draws them: one red-bodied figure that
// lands where the camera projects it, and a picture of the demo characters and a monster
// standing on the demo village in their eight facings (ORVANE_ACTOR_PICTURE_PNG names a
// folder to keep the pictures in).
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/screen_quad.h"
#include "engine/terrain.h"
#include "engine/texture_cache.h"
#include "platform/testing.h"
#include "shell/gameinit.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/support/actor_draw.h"
#include "tests/support/d3d_fixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/image_writers.h"
#include "tests/support/png_writer.h"
#include "tests/support/world_fixture.h"
#include "tools/demodata/demodata.h"
#include "tools/demodata/sprite_set_writer.h"
#include "ui/interface_sprites.h"
#include "world/follow_camera.h"
#include "world/map.h"
#include "world/map_environment.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Puts actors into the global actor table and draw list, has the sprite code build their quads,
// draws them after the terrain pass and checks the pixels read back. The expected places come from
// projecting the same quads or centres through the camera. Both tests set up the camera first,
// then the actors' facings and list entries, then ActorSpriteUpdate, then the frame, as each step
// reads what the one before left. Device, camera, tables and counters are globals, so each test
// also clears them at its end.
constexpr float kQuarterTurn = 1.5707963f;

// The play projection: field of view 0.5, the back buffer's aspect, near 0.1, far `far`.
void PlayProjection(IDirect3DDevice8* dev, int w, int h, float far) {
    D3DXMATRIX proj, world;
    // The matrix goes to the device, which places the pixels, and to the camera, whose
    // CameraWorldToScreen predicts them; the tests compare the two. The casts keep the aspect a
    // fraction: 320 by 240 gives 1.333, where whole numbers would give 1.
    D3DXMatrixPerspectiveFovRH(&proj, 0.5f, float(w) / float(h), 0.1f, far);
    dev->SetTransform(D3DTS_PROJECTION, &proj);
    CameraSetProjection(&proj);
    D3DXMatrixIdentity(&world);
    dev->SetTransform(D3DTS_WORLD, &world);
    CameraSetWorld(&world);
}

// The actor update's share of the frame for a standing actor: facing and draw list entry.
void ActorFace(int slot, float angle) {
    ActorRecord& a = pActorTable[slot];
    // The actor's m_fX, m_fY and m_fZ must be set by now, since m_vPos is rebuilt from them, and
    // the camera must be in place, since both the facing and the depth are taken relative to it.
    a.m_fAngle = angle;
    ActorFacingDirs(angle, fCameraYaw, &a.m_iDir8, &a.m_iDir4);
    a.m_vPos = D3DXVECTOR3(a.m_fX, a.m_fY, a.m_fZ);
    // The depth is the position measured along the view direction: looking along (1, 0, 0), an
    // actor at x 137.5 gets 137.5 and one at 128 gets 128, so larger is farther. With the list
    // full, the actor is left out without notice.
    if (iActorDrawNum < kActorDrawListRoom)
        aActorDrawList[iActorDrawNum++] = DrawListEntry{
            slot, vViewDir.x * a.m_vPos.x + vViewDir.y * a.m_vPos.y + vViewDir.z * a.m_vPos.z};
}

// ---- One red figure -----------------------------------------------------------------------------

class ActorPixelTest : public WorldTest {
  protected:
    static constexpr int kW = 320, kH = 240;
    // Each pixel that is not red has to match this colour exactly, with the unused top byte masked
    // off.
    static constexpr DWORD kBack = 0xFF203040;
    void SetUp() override {
        WorldTest::SetUp();
        // A screen of its own size for this test, with the texture cache on it.
        TextureCacheDelete(pTextureCache);
        // Direct3D textures belong to the device that made them, so the old cache goes before its
        // device is freed and a new one is made on the new screen.
        screen.Free();
        ASSERT_TRUE(screen.Make(kW, kH, D3DFMT_X8R8G8B8));
        pTextureCache = TextureCacheCreate(screen.dev);
        ASSERT_NE(pTextureCache, nullptr);
        lpDev = screen.dev;
        pCamera = CameraNew(screen.dev);
        ASSERT_NE(pCamera, nullptr);
        bUseAlphaTest = 1;
    }
    void TearDown() override {
        CameraDelete(pCamera);
        pCamera = nullptr;
        lpDev = nullptr;
        // The draw list count and camera values outlive the fixture; a leftover count would still
        // name this test's slots.
        iActorDrawNum = 0;
        vCameraTarget = vCameraLookAt = vCameraChaseVel = D3DXVECTOR3(0, 0, 0);
        fCameraYaw = fCameraPitch = fCameraDist = 0;
        WorldTest::TearDown();
    }
    std::vector<DWORD> Frame() {
        IDirect3DDevice8* dev = screen.dev;
        dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBack, 1.0f, 0);
        // EXPECT, not ASSERT: a failing ASSERT returns without a value, which does not compile in
        // a function that returns the pixels.
        EXPECT_EQ(dev->BeginScene(), D3D_OK);
        TerrainFrameDraw(dev, false); // no terrain: only the frame's states
        ActorsFrameDraw(dev);
        EXPECT_EQ(dev->EndScene(), D3D_OK);
        return screen.Pixels();
    }
};

// The check runs both ways: red may appear only in the projected quad, and the inside of that quad
// must be red throughout.
TEST_F(ActorPixelTest, ARedBodyIsDrawnWhereTheCameraProjectsIt) {
    // Body set 1: a 16 x 32 red figure standing on its point, in every strip.
    Write("Char/BodyMale1.txb",
          imagewriters::TxbArgb(32, 64, std::vector<uint32_t>(32 * 64, 0xFFFF0000)));
    SpriteSetWriter set(kBodySetEntries);
    // The offsets -8 and -32 centre the picture on the actor's point across and put its lower edge
    // there. All motions and directions share this one frame, so the facing cannot change what is
    // expected.
    const int n = set.Add(SpriteFrameMake(0, 0, 16, 32, -8, -32, 60));
    for (int motion = 0; motion < kSpriteMotions; ++motion)
        for (int d = 0; d < 8; ++d)
            set.Set(BodyFrameEntry(d, motion, 0), n);
    Write("Data/BodyMale1.cd1", set.Bytes("BodyMale1"));
    BodySpriteSetLoad(1);
    ASSERT_GE(iTexBody[1], 0);
    ASSERT_NE(pBodySetIndex[1], nullptr);

    PlayProjection(screen.dev, kW, kH, 250.0f);
    fCameraPitch = 0.5f, fCameraDist = 40.0f, fCameraYaw = 0.8f;
    vCameraTarget = vCameraLookAt = D3DXVECTOR3(50, 60, 2);
    CameraFollowUpdate();

    ActorRecord& a = pActorTable[5];
    a.m_bUsed = a.m_bPresent = 1;
    a.m_iKind = ACTOR_PLAYER;
    a.m_iBody = 1, a.m_iHead = 0;
    a.m_fFade = a.m_fShade = 1.0f;
    // 9999 is the mark a layer carries when its strip starts over; 0 would read as frame 0 already
    // built. It is set once, before the loop, so in the second round the quad has to follow the
    // actor without it.
    for (int32_t& b : a.m_iBuiltFrame)
        b = 9999;
    for (float dx : {0.0f, 4.0f}) {
        SCOPED_TRACE(dx);
        a.m_fX = 50 + dx, a.m_fY = 60, a.m_fZ = 2;
        // Without this the second round would list slot 5 twice.
        iActorDrawNum = 0;
        ActorFace(5, 0.3f);
        ActorSpriteUpdate();
        ASSERT_EQ(a.m_bLayerOn[0], 1);
        const std::vector<DWORD> px = Frame();

        // The projected corners of the body's quad bound what is red.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        // The box starts inside out so that the first corner sets all four sides. It can stand for
        // the figure because the quad projects to an upright rectangle; a tilted one would leave
        // corners of the box uncovered and fail the hole check below.
        for (const SpriteVertex& v : a.m_LayerQuad[0]) {
            const D3DXVECTOR3 p(v.x, v.y, v.z);
            float sx, sy;
            CameraWorldToScreen(&p, &sx, &sy);
            x0 = std::min(x0, sx), x1 = std::max(x1, sx);
            y0 = std::min(y0, sy), y1 = std::max(y1, sy);
        }
        // A collapsed quad would have no inside, and the hole check would then pass without
        // testing anything.
        EXPECT_GT(x1 - x0, 8.0f);
        EXPECT_GT(y1 - y0, 16.0f);
        int red = 0, inside = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const DWORD p = px[size_t(y) * kW + x] & 0xFFFFFF;
                // One pixel of slack each way covers rounding at the edges. With x0 at 100.4, red
                // is allowed from column 100 but required only from column 102; between them
                // either colour passes.
                const bool in = x >= x0 + 1 && x <= x1 - 1 && y >= y0 + 1 && y <= y1 - 1;
                inside += in;
                if (p == 0xFF0000) {
                    ++red;
                    // Fatal checks stop at the first wrong pixel; otherwise one misplaced figure
                    // could report thousands of the 76800.
                    ASSERT_TRUE(x >= x0 - 1 && x <= x1 + 1 && y >= y0 - 1 && y <= y1 + 1)
                        << "red outside the quad at " << x << "," << y;
                } else {
                    ASSERT_EQ(p, kBack & 0xFFFFFF) << x << "," << y;
                    ASSERT_FALSE(in) << "a hole in the figure at " << x << "," << y;
                }
            }
        EXPECT_GE(red, inside);
        // The figure's middle is where the camera puts its centre, and it stands just in
        // front of its point (the layers lie 3 units toward the eye).
        float cx, cy;
        CameraWorldToScreen(&a.m_vCenter, &cx, &cy);
        EXPECT_EQ(px[size_t(cy) * kW + size_t(cx)] & 0xFFFFFF, 0xFF0000u);
        EXPECT_NEAR(cx, (x0 + x1) / 2, 1.0f);
        EXPECT_NEAR(cy, (y0 + y1) / 2, 1.0f);
        const D3DXVECTOR3 feet(a.m_fX, a.m_fY, a.m_fZ);
        float fx, fy;
        CameraWorldToScreen(&feet, &fx, &fy);
        // The feet may lie off the middle by at most half the figure's width. Screen y grows
        // downward, so a larger fy means the feet are below the centre.
        EXPECT_NEAR(fx, cx, (x1 - x0) / 2);
        EXPECT_GT(fy, cy);
    }
}

// ---- The demo figures on the demo village ----------------------------------------------------

TEST(ActorPicture, DemoCharactersAndAMonsterInTheirEightFacings) {
    ScratchDir scratch;
    ASSERT_TRUE(DemoDataWrite(scratch.path().c_str())) << DemoDataError();
    scratch.Enter();
    TestPlatformReset();
    D3DTestDevice screen;
    constexpr int kW = 800, kH = 600;
    ASSERT_TRUE(screen.Make(kW, kH, D3DFMT_X8R8G8B8));
    IDirect3DDevice8* dev = screen.dev;
    lpDev = dev;
    pTerrain = TerrainNew(dev);
    pTextureCache = TextureCacheCreate(dev);
    pSprMiniMap = ScreenQuadCreate(dev);
    pCamera = CameraNew(dev);
    ASSERT_TRUE(pTerrain && pTextureCache && pSprMiniMap && pCamera);
    // Zeroed memory leaves all slots unused, with no status, flash or emotion, so the loops below
    // fill in only what a figure needs.
    pActorTable = static_cast<ActorRecord*>(GlobalAlloc(GMEM_ZEROINIT, kActorTableBytes));
    pTargetMarkers =
        static_cast<TargetMarkerRecord*>(GlobalAlloc(GMEM_ZEROINIT, kTargetMarkerBytes));
    snprintf(szCurrentDir, sizeof szCurrentDir, "%s", scratch.path().c_str());
    snprintf(szTextureExt, sizeof szTextureExt, "%s", "txb");
    SpriteSetTablesReset();
    iClientState = STATE_MAP_LOAD;
    bEnableFog = 1;
    bUseAlphaTest = 1;
    ActorGameConstantsSet();
    stTerrainLight = DirectionalLight({0.5f, 0.5f, 0.5f, 1}, {0.2f, 0.2f, 0.2f, 1}, 0, 0, -1);
    stLayerLight = DirectionalLight({0.5f, 0.5f, 0.5f, 1}, {0.2f, 0.2f, 0.2f, 1}, -1, 1, -1);
    const char* keep = getenv("ORVANE_ACTOR_PICTURE_PNG");
    // With the variable unset or empty the pictures go to the scratch folder, so writing them is
    // tested either way.
    auto pathOf = [&](const std::string& file) {
        return keep && *keep ? std::string(keep) + "/" + file : scratch.File(file);
    };

    iMapNumber = 10;
    ASSERT_EQ(MapLoad(), 1u);
    MapFogApply();
    ASSERT_EQ(HelmetSpriteSetLoad(), 1u);
    ASSERT_EQ(CommonSpritesLoad(), 1u);
    // These loads must cover each body, head and monster type named in the figures table below;
    // the weapon set goes by the body's number.
    for (int body : {3, 7})
        BodySpriteSetLoad(body), WeaponSpriteSetLoad(body);
    for (int head : {1, 11})
        HeadSpriteSetLoad(head);
    MonsterSpriteSetLoad(5);
    ASSERT_GE(iTexExtEffect, 0);
    ASSERT_GE(iTexMonster[5], 0);

    // Four rows from the camera back: the rabbit and three characters, each in the eight
    // facings from "toward the camera" turning left to right across the row.
    struct Figure {
        int kind, body, head, colour, helmet, type;
    };
    const Figure figures[] = {
        {ACTOR_MONSTER, 0, 0, 0, 0, 5},
        {ACTOR_PLAYER, 3, 1, 0, 0, 0},
        {ACTOR_PLAYER, 7, 11, 2, 1, 0},
        {ACTOR_PLAYER, 3, 1, 3, 2, 0},
    };
    const float centreX = 128.0f, centreY = 136.0f;
    fCameraPitch = 0.8f, fCameraDist = 76.0f, fCameraYaw = 0.0f; // looking along +x
    // The ground's height is found by measuring down from 500: a distance of 488 gives 12.05, the
    // extra 0.05 lying just above the surface.
    const float ground = 500.05f - TerrainGetGroundDistance(centreX, centreY, 500.0f);
    // The rows stand at x 128, 137.5, 147 and 156.5, so 14 past the first row aims at about the
    // middle of the four.
    vCameraTarget = vCameraLookAt = D3DXVECTOR3(centreX + 14.0f, centreY, ground);
    // The far plane lies at the fog's end, so this comes after the map load and MapFogApply.
    PlayProjection(dev, kW, kH, fFogEnd);
    CameraFollowUpdate();
    const float cameraAngle = AngleWrap(fCameraYaw - 3.14159f);
    iActorDrawNum = 0;
    // Slot 0 is nobody, so the figures take slots 1 to 32, each at 1 + 8 * row + k. After the
    // loops slot is 33, the end bound of the checks below.
    int slot = 1;
    for (int row = 0; row < 4; ++row)
        for (int k = 0; k < 8; ++k, ++slot) {
            const Figure& f = figures[row];
            ActorRecord& a = pActorTable[slot];
            a.m_bUsed = a.m_bPresent = 1;
            a.m_iId = slot;
            a.m_iKind = f.kind;
            a.m_iBody = f.body, a.m_iHead = f.head, a.m_iHeadColor = f.colour;
            a.m_iHelmet = f.helmet, a.m_iType = f.type, a.m_iWeapon = 2;
            a.m_fFade = a.m_fShade = 1.0f;
            for (int32_t& b : a.m_iBuiltFrame)
                b = 9999;
            // Rows lie across the view; facing k turns k eighths from the camera.
            a.m_fX = centreX + 9.5f * row;
            // Spreads the eight evenly about the centre: k 0 stands at y 148.6, on the left of the
            // view, and k 7 at 123.4.
            a.m_fY = centreY + 3.6f * (3.5f - k);
            ActorGroundHeight(&a);
            // The ground height arrives in m_vPos, which ActorFace rebuilds from m_fX, m_fY and
            // m_fZ; without this copy it would be lost.
            a.m_fZ = a.m_vPos.z;
            ActorFace(slot, cameraAngle + k * (kQuarterTurn / 2));
            EXPECT_EQ(a.m_iDir8, k);
        }
    ActorSpriteUpdate();
    ActorSpriteUpdate(); // the shade settles a step toward the ground's
    DrawListsSort();
    // The farthest comes first, so that nearer figures are drawn over those behind them.
    EXPECT_GE(aActorDrawList[0].m_fDepth, aActorDrawList[iActorDrawNum - 1].m_fDepth);
    EXPECT_GT(pTerrain->m_iFloorListNum, 10u);
    for (int s = 1; s < slot; ++s) {
        const ActorRecord& a = pActorTable[s];
        const int on = std::count(a.m_bLayerOn, a.m_bLayerOn + kActorLayers, 1);
        // A character needs at least its body and head layers, a monster only one.
        EXPECT_GE(on, a.m_iKind == ACTOR_PLAYER ? 2 : 1) << "slot " << s;
    }

    auto frame = [&](bool actors) {
        dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, dwFogColor, 1.0f, 0);
        EXPECT_EQ(dev->BeginScene(), D3D_OK);
        TerrainFrameDraw(dev, true);
        if (actors) ActorsFrameDraw(dev);
        EXPECT_EQ(dev->EndScene(), D3D_OK);
        return screen.Pixels();
    };
    // Camera and terrain are the same in both pictures, so a pixel that differs comes from the
    // actors.
    const std::vector<DWORD> bare = frame(false);
    const std::vector<DWORD> px = frame(true);
    // Every figure changed the picture around the point the camera projects its centre to.
    for (int s = 1; s < slot; ++s) {
        float x, y;
        CameraWorldToScreen(&pActorTable[s].m_vCenter, &x, &y);
        // The margin of 3 keeps the 7 by 7 block read below inside the picture. It is fatal
        // because a centre nearer the edge would index outside the rows or the buffer.
        ASSERT_TRUE(x >= 3 && x < kW - 3 && y >= 3 && y < kH - 3) << "slot " << s << " in view";
        int changed = 0;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) {
                const size_t i = size_t(int(y) + dy) * kW + size_t(int(x) + dx);
                changed += (bare[i] & 0xFFFFFF) != (px[i] & 0xFFFFFF);
            }
        // At least 21 of the block's 49 pixels must differ, which leaves room for gaps in the
        // figure.
        EXPECT_GT(changed, 20) << "slot " << s;
    }
    const std::string file = pathOf("actors_eight_facings.png");
    ASSERT_TRUE(PngWriteXrgb(file, px, kW, kH));
    printf("actor picture: %s\n", file.c_str());

    // The same figures with what the pass adds to them: the held outline, an emotion icon,
    // the status tints, a hit flash, a ghost, and two cast markers on the ground.
    struct Look {
        int slot;
        WORD status;
        int flash, emotion;
    };
    // Slots follow the numbering above: 9 is the second row's first facing, 20 the third row's
    // fourth, 26 the last row's second.
    const Look looks[] = {
        {9, STATUS_HELD_OUTLINE, 0, 0},
        {10, STATUS_GREEN, 0, 0},
        {11, STATUS_GREY, 0, 0},
        {12, 0, 5, 0},
        {13, STATUS_YELLOW, 0, 0},
        {14, STATUS_GHOST, 0, 0},
        {17, 0, 0, 5},
        {20, STATUS_HELD_OUTLINE, 0, 0},
        {26, STATUS_ROSE, 0, 3},
        {3, STATUS_HELD_OUTLINE, 0, 0},
    };
    for (const Look& l : looks) {
        ActorRecord& a = pActorTable[l.slot];
        a.m_wStatus = l.status;
        a.m_iHitFlash = l.flash;
        a.m_iEmotion = l.emotion;
        a.m_iEmotionFrame[0] = 1;
    }
    TargetMarkerRecord* marker = TargetMarkerAt(0);
    *marker = TargetMarkerRecord{1, 3, 2.5f, pActorTable[22].m_vPos, {}};
    marker = TargetMarkerAt(1);
    *marker = TargetMarkerRecord{2, 7, 6.0f, D3DXVECTOR3(centreX - 6, centreY, ground), {}};
    // The ground here may differ in height from the centre's, so it is measured again at the
    // marker's own spot.
    marker->m_vPos.z = 500.05f - TerrainGetGroundDistance(marker->m_vPos.x, marker->m_vPos.y, 500);
    // Assigning the whole records zeroed their quads, so the upward normals are written
    // afterwards.
    for (int i = 0; i < 2; ++i)
        for (SpriteVertex& v : TargetMarkerAt(i)->m_aQuad)
            v.nz = 1.0f;
    iTargetMarkerNum = 2;
    iFrameCount = 20;
    iFrameCount720 = 60;
    // Status and emotion show only once the quads are rebuilt. Nobody has moved, so the sorted
    // draw list is kept as it is.
    ActorSpriteUpdate();
    EXPECT_EQ(pActorTable[9].m_bOutline, 1);
    EXPECT_EQ(pActorTable[17].m_bEmotionQuadOn[0], 1);
    const std::vector<DWORD> effects = frame(true);
    const std::string effectsFile = pathOf("actors_effects.png");
    ASSERT_TRUE(PngWriteXrgb(effectsFile, effects, kW, kH));
    printf("actor picture: %s\n", effectsFile.c_str());
    iTargetMarkerNum = 0;
    iFrameCount = iFrameCount720 = 0;

    // What was made on the device is deleted before screen.Free, and each pointer is cleared with
    // its object, so a later test in this process finds none of them dangling.
    if (pMapCells) GlobalFree(pMapCells);
    pMapCells = nullptr;
    iMapCellsW = iMapCellsH = 0;
    iActorDrawNum = 0;
    SpriteSetTablesReset();
    TextureCacheClear();
    GlobalFree(pTargetMarkers), pTargetMarkers = nullptr;
    GlobalFree(pActorTable), pActorTable = nullptr;
    CameraDelete(pCamera);
    pCamera = nullptr;
    ScreenQuadDelete(pSprMiniMap);
    pSprMiniMap = nullptr;
    TextureCacheDelete(pTextureCache);
    pTextureCache = nullptr;
    TerrainDelete(pTerrain);
    pTerrain = nullptr;
    lpDev = nullptr;
    szCurrentDir[0] = 0;
    iClientState = 0;
    iMapNumber = 0;
    bFogSet = 0;
    vCameraTarget = vCameraLookAt = vCameraChaseVel = D3DXVECTOR3(0, 0, 0);
    fCameraYaw = fCameraPitch = fCameraDist = 0;
    screen.Free();
    TestPlatformReset();
}

} // namespace
