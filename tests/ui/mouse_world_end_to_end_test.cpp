// A click on the demo village walks the character there, end to end: the test server's world
// over real sockets, the real state machine through the lobby, the village loaded by the map
// loader (its cell grid and terrain), the follow camera over the own character, the mouse
// messages pushed into the main window's procedure, the picking of the frame, the walk request
// on the wire, the server's move, and the actor update taking the character onto the cell.
// The test loads the map and asks for the world data itself (as the loading states do) and
// then runs the play state's ticks.
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/terrain.h"
#include "engine/texture_cache.h"
#include "net/lobby.h"
#include "net/net.h"
#include "platform/testing.h"
#include "shell/gameinit.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/support/d3d_fixture.h"
#include "tests/support/net_play_fixture.h"
#include "tests/support/png_writer.h"
#include "tools/demodata/demo_maps.h"
#include "tools/demodata/demodata.h"
#include "tools/testserver/world.h"
#include "ui/ui.h"
#include "ui/window_manager.h"
#include "world/cursor_pick.h"
#include "world/follow_camera.h"
#include "world/map.h"
#include "world/map_environment.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <utility>

#include <cmath>
#include <map>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace testserver;

unsigned U16At(const std::string& s, size_t at) {
    return static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8);
}

// The picture of the pick: the village's terrain from the play camera (the frame renderer's
// terrain passes, no fog), the highlight quad in a see-through yellow where picking put it, and
// a red cross on the cursor's pixel.
void PickPictureDraw(IDirect3DDevice8* dev, int px, int py) {
    TerrainSetFrustum(&pCamera->m_Frustum);
    const float viewDir[3] = {vViewDir.x, vViewDir.y, vViewDir.z};
    const float eye[3] = {vCameraEye.x, vCameraEye.y, vCameraEye.z};
    TerrainCull(viewDir, eye, 250.0f);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF404060, 1.0f, 0);
    dev->BeginScene();
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    dev->SetTransform(D3DTS_WORLD, &world);
    dev->SetTransform(D3DTS_VIEW, &matView);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    dev->SetRenderState(D3DRS_FOGENABLE, FALSE);
    dev->SetRenderState(D3DRS_AMBIENT, dwAmbientColor);
    dev->SetRenderState(D3DRS_LIGHTING, TRUE);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    dev->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    dev->SetLight(0, &stTerrainLight);
    dev->LightEnable(0, TRUE);
    dev->SetMaterial(&stMapMaterial);
    TerrainDrawFloor();
    dev->SetLight(0, &stLayerLight);
    dev->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    TerrainDrawLayer();
    TerrainDrawAlphaTested();
    // The highlight, untextured.
    SpriteVertex quad[4];
    for (int i = 0; i < 4; ++i) {
        quad[i] = aCellHighlightQuad[i];
        quad[i].color = 0xA0FFFF00;
    }
    dev->SetTexture(0, nullptr);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetRenderState(D3DRS_COLORVERTEX, TRUE);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    dev->SetVertexShader(kFvfSpriteVertex);
    if (bCellHighlight == 1) dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof quad[0]);
    // The cursor.
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    dev->SetVertexShader(kD3DTestScreenFvf);
    D3DTestScreenVertex bar[4];
    const float x = static_cast<float>(px), y = static_cast<float>(py);
    D3DTestQuad(bar, x - 8, y - 1, x + 9, y + 1, 0xFFFF0000);
    dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, bar, sizeof bar[0]);
    D3DTestQuad(bar, x - 1, y - 8, x + 1, y + 9, 0xFFFF0000);
    dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, bar, sizeof bar[0]);
    dev->EndScene();
}

class MouseWorldEndToEnd : public NetPlayTest {
  protected:
    void SetUp() override {
        NetPlayTest::SetUp();
        script_ = DemoWorldScript();
        script_.seed = 11;
        ASSERT_TRUE(DemoDataWrite(dir_.path().c_str())) << DemoDataError();
        ASSERT_TRUE(screen_.Make(800, 600, D3DFMT_X8R8G8B8));
        // The device is the terrain's and the camera's only: with lpDev left unset the pre-game
        // ticks on the way draw nothing.
        pTerrain = TerrainNew(screen_.dev);
        pTextureCache = TextureCacheCreate(screen_.dev);
        pCamera = CameraNew(screen_.dev);
        ASSERT_TRUE(pTerrain && pTextureCache && pCamera);
        snprintf(szCurrentDir, sizeof szCurrentDir, "%s", dir_.path().c_str());
        snprintf(szTextureExt, sizeof szTextureExt, "%s", "txb");
        WindowLayoutLoad();
    }
    void TearDown() override {
        if (pMapCells) GlobalFree(pMapCells);
        pMapCells = nullptr;
        iMapCellsW = iMapCellsH = 0;
        iWindowUnder = iWindowGrab = 0;
        iCursorKind = 0;
        bCellHighlight = 0;
        iPickedSlot = iPickedId = kPickedNone;
        iLButtonHold = iWalkRepeat = bRepeatWait = iRepeatTicks = 0;
        CameraDelete(pCamera);
        pCamera = nullptr;
        TextureCacheDelete(pTextureCache);
        pTextureCache = nullptr;
        TerrainUnload();
        TerrainDelete(pTerrain);
        pTerrain = nullptr;
        screen_.Free();
        szCurrentDir[0] = 0;
        NetPlayTest::TearDown();
    }
    // The frame's steps that the picking needs: the actors moved and set on the ground, the
    // follow camera after the own character, the projection out to the fog, the pick.
    // One tick of the play state: its frame updates the actors and the camera and picks what
    // lies under the cursor.
    static void Frame() {
        TestClockAdvance(16);
        MainTick();
    }
    // The road into play on the village: the server's world, the lobby, the map, the world
    // data, then the play camera over the own character.
    void IntoPlay() {
        ASSERT_TRUE(game_.Start(WorldScenario(script_)));
        ASSERT_NO_FATAL_FAILURE(CharacterStart()); // "Demo", on the village (map 10)

        // The loading: the map, then the world data, then play.
        iMapNumber = 10;
        ASSERT_EQ(MapLoad(), 1u);
        ASSERT_NE(pMapCells, nullptr);
        MapFogApply();
        stTerrainLight = DirectionalLight({0.5f, 0.5f, 0.5f, 1}, {0.2f, 0.2f, 0.2f, 1}, 0, 0, -1);
        stLayerLight = DirectionalLight({0.5f, 0.5f, 0.5f, 1}, {0.2f, 0.2f, 0.2f, 1}, -1, 1, -1);
        ASSERT_NO_FATAL_FAILURE(WorldPartsLoad());
        ASSERT_NE(OwnActor(), nullptr);
        PlayEnter();
        Send(Msg(44));
        ASSERT_TRUE(Await([] { return ActorSlotFind(kDemoNpcIds[2]) != kActorNone; }));

        // The play camera: looking east over the character from the west, a little above.
        D3DXMATRIX proj;
        D3DXMatrixPerspectiveFovRH(&proj, kProjectionFov, 800.0f / 600.0f, kProjectionNear, 250.0f);
        matProjection = proj;
        screen_.dev->SetTransform(D3DTS_PROJECTION, &proj);
        CameraSetProjection(&proj);
        fCameraDist = 70.0f;
        fCameraPitch = 0.78525f;
        fCameraYaw = 0.0f; // the eye west of the character
        bCameraChase = 0;
        Frame();
        vCameraLookAt = vCameraTarget;
        Frame();
    }
    // A mouse message as the window procedure receives it.
    void Mouse(UINT msg, int x, int y) { MainWndProc(hMainWnd, msg, 0, MAKELPARAM(x, y)); }

    WorldScript script_;
    D3DTestDevice screen_;
};

TEST_F(MouseWorldEndToEnd, AClickOnTheVillageWalksTheCharacterToThatCell) {
    ASSERT_NO_FATAL_FAILURE(IntoPlay());
    const ActorRecord& own = *OwnActor();
    ASSERT_FLOAT_EQ(own.m_fX, static_cast<float>(kDemoStartX));
    ASSERT_GT(own.m_fZ, 0.0f) << "on the village's ground";
    float sx, sy;

    // The cell: east along the road, open in the client's grid and for the server's walk.
    const int cellX = static_cast<int>(kDemoStartX) + 6, cellZ = static_cast<int>(kDemoStartZ);
    ASSERT_EQ(MapCellValue(cellX, cellZ), kMapCellOpen);
    const DemoMap& village = *DemoMapFind(10);
    for (int x = static_cast<int>(kDemoStartX); x <= cellX; ++x)
        ASSERT_EQ(DemoMapFeatureAt(village, x, cellZ), nullptr) << x;
    const float groundZ = 500.0f - TerrainGetGroundDistance(static_cast<float>(cellX),
                                                            static_cast<float>(cellZ), 500.0f);
    const D3DXVECTOR3 target(static_cast<float>(cellX), static_cast<float>(cellZ), groundZ);
    CameraWorldToScreen(&target, &sx, &sy);
    const int px = static_cast<int>(sx), py = static_cast<int>(sy);
    ASSERT_TRUE(px > 0 && px < 800 && py > 0 && py < 400) << px << "," << py;

    // The cursor moves there; the frame picks the cell and lights it.
    Mouse(WM_MOUSEMOVE, px, py);
    EXPECT_EQ(iWindowUnder, CnltNone);
    Frame();
    EXPECT_EQ(iCursorKind, CURSOR_NONE);
    ASSERT_EQ(bCellHighlight, 1);
    EXPECT_FLOAT_EQ(fPickCellX, static_cast<float>(cellX));
    EXPECT_FLOAT_EQ(fPickCellZ, static_cast<float>(cellZ));
    // The highlight lies on the ground of that cell, under the cursor.
    for (const SpriteVertex& v : aCellHighlightQuad) {
        EXPECT_NEAR(v.x, cellX, 0.5f + 1e-4f);
        EXPECT_NEAR(v.y, cellZ, 0.5f + 1e-4f);
        EXPECT_NEAR(v.z, groundZ + 0.05f, 0.5f);
    }

    // The picture: $ORVANE_PICK_PNG names a folder to keep it in.
    const char* keep = getenv("ORVANE_PICK_PNG");
    const std::string picture =
        keep && *keep ? std::string(keep) + "/pick_village.png" : dir_.File("pick_village.png");
    PickPictureDraw(screen_.dev, px, py);
    const std::vector<DWORD> pixels = screen_.Pixels();
    ASSERT_TRUE(PngWriteXrgb(picture, pixels, 800, 600));
    printf("pick picture: %s\n", picture.c_str());
    EXPECT_EQ(pixels[static_cast<size_t>(py) * 800 + px] & 0xFFFFFF, 0xFF0000u) << "the cursor";
    // Around the cursor the highlight's yellow lies over the ground.
    const DWORD near = pixels[static_cast<size_t>(py + 3) * 800 + px + 3];
    EXPECT_GT((near >> 8) & 0xFF, (near & 0xFF) + 40) << std::hex << near;
    EXPECT_GT((near >> 16) & 0xFF, (near & 0xFF) + 40) << std::hex << near;

    // The click; the next timed flush takes the request to the server.
    const size_t before = game_.Requests().size();
    Mouse(WM_LBUTTONDOWN, px, py);
    Mouse(WM_LBUTTONUP, px, py);
    TickFlush();
    ASSERT_TRUE(AwaitRequests(game_, before + 1));
    const Request walk = game_.Requests().back(); // a copy: the list comes by value
    EXPECT_EQ(walk.code, 50u);
    EXPECT_EQ(walk.sub, 101u);
    EXPECT_EQ(walk.problem, "");
    ASSERT_EQ(walk.bytes.size(), 16u);
    EXPECT_EQ(U16At(walk.bytes, 8), kDemoOwnIdBase);
    EXPECT_EQ(U16At(walk.bytes, 10), static_cast<unsigned>(cellX));
    EXPECT_EQ(U16At(walk.bytes, 12), static_cast<unsigned>(cellZ));

    // The server's move sets the target; the frames walk the character onto the cell.
    ASSERT_TRUE(Await([&] { return OwnActor()->m_fMoveToX == static_cast<float>(cellX); }));
    EXPECT_FLOAT_EQ(OwnActor()->m_fMoveToY, static_cast<float>(cellZ));
    float lastX = OwnActor()->m_fX;
    int frames = 0;
    while (OwnActor()->m_fX != static_cast<float>(cellX) && frames < 100) {
        TestClockAdvance(100);
        Frame();
        EXPECT_GE(OwnActor()->m_fX, lastX) << "eastward only";
        lastX = OwnActor()->m_fX;
        ++frames;
    }
    EXPECT_FLOAT_EQ(OwnActor()->m_fX, static_cast<float>(cellX));
    EXPECT_FLOAT_EQ(OwnActor()->m_fY, static_cast<float>(cellZ));
    EXPECT_EQ(OwnActor()->m_fMoveTime, 0.0f);
    EXPECT_GT(frames, 5) << "walked, not placed";
    EXPECT_NEAR(vCameraTarget.x, static_cast<float>(cellX), 1e-4f) << "the camera came along";

    // With SHIFT the click turns toward the cell instead: a cell near the character with no
    // actor standing on it (the demo's monsters wander).
    bool aimed = false;
    for (const auto& [dx, dy] : {std::pair{0, 3}, {0, -3}, {-3, 0}, {3, 3}, {-3, -3}, {3, -3}}) {
        const float cx = static_cast<float>(cellX + dx), cy = static_cast<float>(cellZ + dy);
        const D3DXVECTOR3 near(cx, cy, 500.0f - TerrainGetGroundDistance(cx, cy, 500.0f));
        CameraWorldToScreen(&near, &sx, &sy);
        Mouse(WM_MOUSEMOVE, static_cast<int>(sx), static_cast<int>(sy));
        Frame();
        if (bCellHighlight == 1 && iCursorKind == CURSOR_NONE) {
            aimed = true;
            break;
        }
    }
    ASSERT_TRUE(aimed) << "no open cell near the character";
    bShiftDown = 1;
    Mouse(WM_LBUTTONDOWN, static_cast<int>(sx), static_cast<int>(sy));
    Mouse(WM_LBUTTONUP, static_cast<int>(sx), static_cast<int>(sy));
    bShiftDown = 0;
    TickFlush();
    ASSERT_TRUE(AwaitRequests(game_, before + 2));
    EXPECT_EQ(game_.Requests().back().sub, 132u);
    EXPECT_EQ(game_.Requests().back().problem, "");

    EXPECT_EQ(game_.Refusals(), std::vector<std::string>{});
    EXPECT_EQ(game_.Problems(), std::vector<std::string>{});
}

// The demo's monsters wander: each move the server sends takes a monster from the cell it
// stands on to another, the frames walk it there, and there it stands.
TEST_F(MouseWorldEndToEnd, TheMonstersWalkFromCellToCellAndStand) {
    ASSERT_NO_FATAL_FAILURE(IntoPlay());
    std::map<unsigned, int> walked; // id: cells reached by a walk
    for (int step = 0; step < 24; ++step) {
        std::map<unsigned, std::pair<float, float>> from;
        for (unsigned id : kDemoMonsterIds)
            if (const ActorRecord* a = ActorAt(ActorSlotFind(static_cast<WORD>(id))))
                from[id] = {a->m_fX, a->m_fY};
        game_.Push({WorldStep()});
        // The step's batch: a move sets its monster's target (a step may move none).
        const auto sent = [] {
            for (unsigned id : kDemoMonsterIds)
                if (const ActorRecord* a = ActorAt(ActorSlotFind(static_cast<WORD>(id))))
                    if (a->m_fMoveTime > 0.0f) return true;
            return false;
        };
        Await(sent, 300);
        // The frames until every monster stands (a walk of the demo takes a few seconds).
        for (int f = 0; f < 100 && sent(); ++f) {
            TestClockAdvance(100);
            Frame();
        }
        for (unsigned id : kDemoMonsterIds) {
            const ActorRecord* a = ActorAt(ActorSlotFind(static_cast<WORD>(id)));
            if (!a || !from.count(id)) continue; // left or came back this step
            SCOPED_TRACE(testing::Message() << "monster " << id << " step " << step);
            EXPECT_EQ(a->m_fMoveTime, 0.0f) << "standing";
            EXPECT_EQ(a->m_fX, std::floor(a->m_fX)) << "on a cell";
            EXPECT_EQ(a->m_fY, std::floor(a->m_fY)) << "on a cell";
            if (a->m_fX != from[id].first || a->m_fY != from[id].second) {
                EXPECT_EQ(a->m_fX, a->m_fMoveToX) << "on the cell it was sent to";
                EXPECT_EQ(a->m_fY, a->m_fMoveToY);
                ++walked[id];
            }
        }
    }
    EXPECT_GE(walked.size(), 2u) << "at least two monsters walked";
    EXPECT_EQ(game_.Problems(), std::vector<std::string>{});
}

} // namespace
