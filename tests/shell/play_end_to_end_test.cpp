// From the character screen into the world and through a map change with the real loading and
// play states, over real sockets against the test server's world in the same process: the
// demo's maps load from disk, the loading screen is drawn on the software device with its bar
// and captions, the world data is asked for part by part, play begins, and a map change the
// server pushes brings the same character back with its stats.
#include "engine/engine.h"
#include "engine/terrain.h"
#include "engine/text_renderer.h"
#include "engine/texture_cache.h"
#include "net/lobby.h"
#include "net/net.h"
#include "net/player_state.h"
#include "platform/gdi.h"
#include "platform/testing.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/support/d3d_fixture.h"
#include "tests/support/net_lobby_fixture.h"
#include "tests/support/net_world_fixture.h"
#include "tools/demodata/demodata.h"
#include "tools/testserver/world.h"
#include "ui/interface_sprites.h"
#include "ui/ui.h"
#include "world/map.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace testserver;

struct Shown {
    bool snapshot;
    float percent;
    std::string caption;
};
std::vector<Shown> gShown;

// The real loading screens, each frame noted as it is drawn.
void ScreenShown(float percent) {
    gShown.push_back({false, percent, szLoadingText});
    LoadingScreenRender(percent);
}
void SnapshotShown(float percent) {
    gShown.push_back({true, percent, ""});
    LoadingSnapshotRender(percent);
}

class PlayEndToEnd : public LobbyTest {
  protected:
    void SetUp() override {
        LobbyTest::SetUp();
        NetWorldTablesMake();
        pfnWorldMessageIn = WorldMessageIn; // the world tables bring the ground-item tables
        pTargetMarkers =
            static_cast<TargetMarkerRecord*>(GlobalAlloc(GMEM_ZEROINIT, kTargetMarkerBytes));
        ASSERT_TRUE(DemoDataWrite(dir_.path().c_str())) << DemoDataError();
        script_.game.slots = DemoCharacterSlots();
        script_.stepMs = 0;
        script_.seed = 5;
        gShown.clear();
        stMapLoadingCalls = {ScreenShown, SnapshotShown};
    }
    void TearDown() override {
        stMapLoadingCalls = kMapLoadingCallsInterface;
        gShown.clear();
        DeviceFree();
        GlobalFree(pTargetMarkers);
        pTargetMarkers = nullptr;
        if (pMapCells) GlobalFree(pMapCells);
        pMapCells = nullptr;
        iMapCellsW = iMapCellsH = 0;
        iMinimapTex = -1;
        NetWorldTablesFree();
        LobbyTest::TearDown();
    }

    // What the game initialisation makes for the screens of play: the device, the texture
    // cache with the interface atlas, the sprites, the terrain and the text renderer.
    void DeviceMake() {
        ASSERT_TRUE(screen_.Make(800, 600, D3DFMT_X8R8G8B8, true));
        lpDev = screen_.dev;
        lpDev->SetRenderState(D3DRS_LIGHTING, FALSE);
        pTextureCache = TextureCacheCreate(lpDev);
        ASSERT_NE(pTextureCache, nullptr);
        iTexInterface = TextureCacheLoad("Texture\\InterFace.txb", D3DFMT_A8R8G8B8, TEXGROUP_RUN);
        ASSERT_GE(iTexInterface, 0);
        ASSERT_EQ(InterfaceSpritesCreate(), 1u);
        pTerrain = TerrainNew(lpDev);
        ASSERT_NE(pTerrain, nullptr);
        hFontSmall =
            CreateFontA(12, 6, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_DONTCARE, nullptr);
        iCharWidth = 6, iCharHeight = 12;
        pTextRenderer = TextRendererCreate(lpDev);
        ASSERT_NE(pTextRenderer, nullptr);
        ASSERT_EQ(TextRendererInit(pTextRenderer), 1u);
    }
    void DeviceFree() {
        TextRendererDelete(pTextRenderer);
        pTextRenderer = nullptr;
        if (hFontSmall) DeleteObject(hFontSmall);
        hFontSmall = nullptr;
        if (pTerrain) {
            TerrainUnload();
            TerrainDelete(pTerrain);
        }
        pTerrain = nullptr;
        InterfaceSpritesDelete();
        TextureCacheDelete(pTextureCache);
        pTextureCache = nullptr;
        iTexInterface = iTexLoading = -1;
        lpDev = nullptr;
        screen_.Free();
    }
    static bool AllPartsArrived() {
        for (DWORD part : aWorldPartState)
            if (part != WORLD_PART_ARRIVED) return false;
        return true;
    }
    // Ticks until the state is reached, handling the server's messages between them.
    bool TickUntil(DWORD phase, DWORD state, int most = 200) {
        for (int i = 0; i < most; ++i) {
            if (iClientPhase == phase && iClientState == state) return true;
            Tick();
            NetPumpFor(5);
        }
        return iClientPhase == phase && iClientState == state;
    }
    std::vector<float> Percents(bool snapshot) const {
        std::vector<float> p;
        for (const Shown& s : gShown)
            if (s.snapshot == snapshot) p.push_back(s.percent);
        return p;
    }

    WorldScript script_;
    D3DTestDevice screen_;
};

} // namespace

TEST_F(PlayEndToEnd, StartLoadTheMapPlayAndComeBackFromAMapChange) {
    ASSERT_TRUE(game_.Start(WorldScenario(script_)));
    ASSERT_NO_FATAL_FAILURE(LoginServerStart(LoginDemoScenario(game_.port())));
    ASSERT_NO_FATAL_FAILURE(ToCharacterList());
    ASSERT_NO_FATAL_FAILURE(DeviceMake());
    iMapNumber = aCharacterSlots[0].m_byMap; // as the start button takes it from the slot
    ASSERT_NO_FATAL_FAILURE(PressStart(0));  // "Demo", on map 10

    // The first load in one tick: the loading picture with its bar and the steps' captions.
    const unsigned presentsBefore = TestD3DPresentCount(lpDev);
    Tick();
    ASSERT_EQ(iClientState, DWORD{STATE_MAP_WAIT});
    EXPECT_EQ(iMapNumber, 10);
    EXPECT_EQ(pTerrain->m_bLoaded, 1);
    ASSERT_GE(iTexLoading, 0);
    EXPECT_EQ(Percents(false), (std::vector<float>{0, 10, 20, 25, 35, 45, 40, 50, 60}));
    std::vector<std::string> captions;
    for (const Shown& s : gShown)
        captions.push_back(s.caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"L162", "L163", "L100", "L101", "L103", "L105",
                                                  "L164", "L165", "L166"}));
    EXPECT_EQ(TestD3DPresentCount(lpDev), presentsBefore + 9);
    // The bar on the screen: its fill reaches 60 percent of the way.
    const DWORD fillStart = screen_.Pixel(310, 465), fillEnd = screen_.Pixel(308 + 110, 465);
    const DWORD empty = screen_.Pixel(308 + 120, 465);
    EXPECT_NE(fillStart & 0xFFFFFF, empty & 0xFFFFFF);
    EXPECT_NE(fillEnd & 0xFFFFFF, empty & 0xFFFFFF);

    // The wait asks for the first part; the world answers with all four, and play begins.
    ASSERT_TRUE(TickUntil(PHASE_PLAY, STATE_PLAY));
    ASSERT_NE(OwnActor(), nullptr);
    const ActorRecord before = *OwnActor();
    EXPECT_STREQ(before.m_szName, "Demo");
    EXPECT_EQ(before.m_iLevel, 12);
    EXPECT_FLOAT_EQ(before.m_fX, static_cast<float>(kDemoStartX));
    EXPECT_GT(before.m_fZ, -150.0f) << "the own character stands on the village's ground";
    EXPECT_EQ(gShown.back().percent, 100.0f);
    const DWORD statA = byStatA1, money = iMoney, attr1 = iOwnAttr1;
    const DWORD learned = iLearnedSkillCount;
    EXPECT_GT(learned, 0u);
    ASSERT_TRUE(Await([] { return ActorSlotFind(kDemoNpcIds[2]) != kActorNone; }))
        << "the world's people came with the world complete";
    Tick(10);
    EXPECT_EQ(iClientState, DWORD{STATE_PLAY});

    // The server moves the character to the other demo map: the last frame behind a small
    // bar, the new map loaded, the ready request, the re-entry, and play again.
    gShown.clear();
    game_.Push({WorldCommand("map")});
    ASSERT_TRUE(Await([] { return iClientState == STATE_MAPCHANGE_LOAD; }));
    EXPECT_EQ(iMapNumber, 1);
    Tick();
    EXPECT_EQ(iClientState, DWORD{STATE_MAPCHANGE_WAIT});
    EXPECT_EQ(Percents(true), (std::vector<float>{0, 10, 20, 25, 35, 45, 40, 50, 60}));
    EXPECT_TRUE(Percents(false).empty());
    ASSERT_TRUE(TickUntil(PHASE_PLAY, STATE_PLAY));
    const ActorRecord* own = OwnActor();
    ASSERT_NE(own, nullptr);
    EXPECT_STREQ(own->m_szName, before.m_szName);
    EXPECT_EQ(own->m_iLevel, before.m_iLevel);
    EXPECT_EQ(own->m_iHpMax, before.m_iHpMax);
    EXPECT_EQ(own->m_iMpMax, before.m_iMpMax);
    EXPECT_EQ(own->m_iBody, before.m_iBody);
    EXPECT_EQ(own->m_iHead, before.m_iHead);
    EXPECT_EQ(own->m_iExp, before.m_iExp);
    EXPECT_EQ(own->m_iMap, 1);
    EXPECT_EQ(byStatA1, statA);
    EXPECT_EQ(iMoney, money);
    EXPECT_EQ(iOwnAttr1, attr1);
    EXPECT_EQ(iLearnedSkillCount, learned);
    EXPECT_EQ(gShown.back().snapshot, true);
    EXPECT_EQ(gShown.back().percent, 100.0f);
    EXPECT_EQ(bWorldEntered, 1u);

    // What the client sent kept to the server's layouts and order.
    EXPECT_EQ(game_.Refusals(), std::vector<std::string>{});
    EXPECT_EQ(game_.Problems(), std::vector<std::string>{});
    const std::vector<uint32_t> codes = Codes(game_.Requests());
    std::vector<uint32_t> loading;
    for (uint32_t c : codes)
        if (c >= 42 && c <= 44) loading.push_back(c);
    EXPECT_EQ(loading, (std::vector<uint32_t>{42, 44, 43, 44}))
        << "part, complete, ready, complete";
}
