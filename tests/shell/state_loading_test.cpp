// Entering a map, tick by tick: the first load and the map change against a small map on
// disk, the waits for the world data with their requests and time-outs, the check of the own
// values after a map change and its retry, and entering play.
#include "engine/engine.h"
#include "engine/terrain.h"
#include "engine/texture_cache.h"
#include "net/net.h"
#include "net/player_state.h"
#include "platform/testing.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/support/play_fixture.h"
#include "ui/chat.h"
#include "ui/edit_box.h"
#include "ui/interface_sprites.h"
#include "ui/ui.h"
#include "ui/window_manager.h"
#include "world/follow_camera.h"
#include "world/map.h"
#include "world/map_environment.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using LoadingTest = PlayStateTest;

constexpr WORD kOwnId = 42;

std::vector<LoadingFrame> FirstLoadFrames() {
    return {{false, 0, "L162"},  {false, 10, "L163"}, {false, 20, "L100"},
            {false, 25, "L101"}, {false, 35, "L103"}, {false, 45, "L105"},
            {false, 40, "L164"}, {false, 50, "L165"}, {false, 60, "L166"}};
}

// What the map-change message leaves: the own record saved, no own actor, the parts and the
// bar at 0, state 42.
void MapChangeOrdered() {
    OwnActorSave();
    fLoadPercent = fLoadTarget = 0;
    memset(aWorldPartState, 0, sizeof aWorldPartState);
    iClientPhase = PHASE_LOADING;
    iClientState = STATE_MAPCHANGE_LOAD;
}

// What an accepted re-entry leaves: the saved record back in the table, part 1 arrived.
void ReEntered() {
    OwnActorRestore(kOwnId);
    aWorldPartState[0] = WORLD_PART_ARRIVED;
}

} // namespace

// ---- The first load (40) ---------------------------------------------------------------

TEST_F(LoadingTest, TheFirstLoadClearsTheOldWorldAndLoadsTheMapInOneTick) {
    OwnActorPlace(77, 3, 3);
    memset(pGroundItemTable, 0x5A, kGroundItemTableBytes);
    memset(pGroundItemSlotMap, 0x5A, kGroundItemSlotMapBytes);
    memset(pTargetMarkers, 0x5A, kTargetMarkerBytes);
    stParty.m_aMember[0].m_wActorId = 9;
    iMoney = 1234;
    aInventory[3].m_byCount = 2;
    iActorDrawNum = iGroundItemDrawNum = 7;
    iChatShowLines = 9;
    iSecretCursor = iChatHistoryCursor = 2;
    bDisconnectShown = 1;
    bPingPending = 1;
    const BYTE stale[4] = {99, 0, 0, 0};
    SendQueueAppend(stale, sizeof stale);
    Enter(PHASE_LOADING, STATE_MAP_LOAD);
    Tick();

    EXPECT_EQ(iClientPhase, DWORD{PHASE_LOADING});
    EXPECT_EQ(iClientState, DWORD{STATE_MAP_WAIT});
    EXPECT_EQ(aWorldPartState[0], DWORD{WORLD_PART_TO_ASK});
    for (int i = 1; i < kWorldParts; ++i)
        EXPECT_EQ(aWorldPartState[i], DWORD{WORLD_PART_NONE});
    // The old world is gone.
    EXPECT_EQ(ActorSlotFind(77), kActorNone);
    EXPECT_EQ(pActorTable[1].m_bUsed, 0);
    EXPECT_EQ(wOwnActorId, kNoActorId);
    EXPECT_EQ(wOwnActorSlot, kActorNone);
    for (size_t i = 0; i < kGroundItemTableBytes; ++i)
        ASSERT_EQ(reinterpret_cast<BYTE*>(pGroundItemTable)[i], 0) << i;
    EXPECT_EQ(pGroundItemSlotMap[0], 0);
    EXPECT_EQ(reinterpret_cast<BYTE*>(pTargetMarkers)[kTargetMarkerBytes - 1], 0);
    EXPECT_EQ(stParty.m_aMember[0].m_wActorId, 0);
    EXPECT_EQ(iMoney, 0u);
    EXPECT_EQ(aInventory[3].m_byCount, 0);
    EXPECT_EQ(iActorDrawNum, 0);
    EXPECT_EQ(iGroundItemDrawNum, 0);
    // Queued requests of before are dropped, and nothing goes out yet.
    EXPECT_EQ(iSendQueueLen, 0);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(bPingPending, 0u);
    EXPECT_EQ(bDisconnectShown, 0u);

    // The bar's frames, with the map loader's inside; the bar steps back from 45 to 40 as the
    // loader leaves it at 45 and the state goes on from 40.
    EXPECT_EQ(frames_, FirstLoadFrames());
    ASSERT_GE(iTexLoading, 0);
    EXPECT_EQ(pTextureCache->m_dwGroup[iTexLoading], DWORD{TEXGROUP_SCREEN});
    EXPECT_NE(std::string(pTextureCache->m_szName[iTexLoading]).find("Orvane_desktop0"),
              std::string::npos);

    // The map and its fog, and the play projection out to the fog's end.
    EXPECT_EQ(pTerrain->m_bLoaded, 1);
    EXPECT_EQ(iMapCellsW, 16);
    D3DXMATRIX want;
    D3DXMatrixPerspectiveFovRH(&want, 0.5f, fAspect, 0.1f, fFogEnd);
    EXPECT_GT(fFogEnd, 0.0f);
    EXPECT_EQ(memcmp(&matProjection, &want, sizeof want), 0);

    // The boxes and the interface back at rest.
    EXPECT_EQ(iEditActive, EDIT_CHAT);
    EXPECT_EQ(bEditEnable, 1u);
    EXPECT_EQ(aEditLimit[EDIT_CHAT], 240);
    EXPECT_STREQ(szEditShow[EDIT_CHAT], "_");
    EXPECT_EQ(aEditLimit[EDIT_SECOND_NAME], 14);
    EXPECT_EQ(aEditLimit[EDIT_AMOUNT], 14);
    EXPECT_EQ(iChatShowLines, 5);
    EXPECT_EQ(iSecretCursor, -1);
    EXPECT_EQ(iChatHistoryCursor, -1);
}

TEST_F(LoadingTest, AMapThatDoesNotLoadEndsInTheQuitRequest) {
    remove(dir_.File("Map/10ArminVillage.blk").c_str());
    OwnActorPlace(77, 3, 3);
    Enter(PHASE_LOADING, STATE_MAP_LOAD);
    Tick();
    EXPECT_EQ(iClientPhase, DWORD{PHASE_EXIT});
    EXPECT_EQ(iClientState, DWORD{STATE_EXIT_REQUEST}); // the rest of the load did not undo it
    EXPECT_EQ(iLinkState, DWORD{LINK_CLOSED});
    EXPECT_EQ(hSocket, kNoSocket);
    EXPECT_EQ(bWorldEntered, 0u);
    EXPECT_EQ(wOwnActorId, kNoActorId);
    EXPECT_EQ(wOwnActorSlot, kActorNone);
    // The loader stopped before its 20; the state's own steps still drew theirs.
    const std::vector<LoadingFrame> want = {{false, 0, "L162"},
                                            {false, 10, "L163"},
                                            {false, 40, "L164"},
                                            {false, 50, "L165"},
                                            {false, 60, "L166"}};
    EXPECT_EQ(frames_, want);
    TestQueueClear();
    Tick(); // the exit step
    EXPECT_EQ(iClientState, DWORD{STATE_EXIT_POSTED});
    EXPECT_EQ(TestQueuedCount(WM_CLOSE), 1);
}

// ---- The wait (41) -----------------------------------------------------------------------

TEST_F(LoadingTest, TheWaitAsksOnePartATickAndAgainEverySixtyTicks) {
    Enter(PHASE_LOADING, STATE_MAP_LOAD);
    Tick();
    ASSERT_EQ(iClientState, DWORD{STATE_MAP_WAIT});
    iIdleTicks = 30;
    bPingPending = 1;
    Tick();
    EXPECT_EQ(Sent(), std::vector<std::string>{WorldPartBytes(1)});
    EXPECT_EQ(aWorldPartState[0], DWORD{WORLD_PART_ASKED});
    EXPECT_EQ(iSendQueueLen, 0);
    EXPECT_EQ(iIdleTicks, 0u);
    EXPECT_EQ(bPingPending, 0u);
    EXPECT_EQ(iWorldWaitTicks, 1u);
    Tick(58);
    EXPECT_TRUE(Sent().empty());
    Tick(); // the 60th tick of the wait asks again, and the part stays asked
    EXPECT_EQ(iWorldWaitTicks, 60u);
    EXPECT_EQ(Sent(), std::vector<std::string>{WorldPartBytes(1)});
    EXPECT_EQ(aWorldPartState[0], DWORD{WORLD_PART_ASKED});

    // Two parts to ask: one a tick, the first first.
    aWorldPartState[0] = WORLD_PART_ARRIVED;
    aWorldPartState[1] = aWorldPartState[2] = WORLD_PART_TO_ASK;
    Tick();
    EXPECT_EQ(Sent(), std::vector<std::string>{WorldPartBytes(2)});
    Tick();
    EXPECT_EQ(Sent(), std::vector<std::string>{WorldPartBytes(3)});
    EXPECT_EQ(aWorldPartState[1], DWORD{WORLD_PART_ASKED});
    EXPECT_EQ(aWorldPartState[2], DWORD{WORLD_PART_ASKED});
    // All four parts without an own actor do not enter play.
    aWorldPartState[1] = aWorldPartState[2] = aWorldPartState[3] = WORLD_PART_ARRIVED;
    Tick(70);
    EXPECT_EQ(iClientState, DWORD{STATE_MAP_WAIT});
}

TEST_F(LoadingTest, WorldDataMissingAfterThirtySixHundredTicksClosesTheLink) {
    Enter(PHASE_LOADING, STATE_MAP_LOAD);
    Tick();
    Tick(3600);
    EXPECT_EQ(iClientState, DWORD{STATE_MAP_WAIT});
    EXPECT_EQ(iWorldWaitTicks, 3600u);
    Tick();
    EXPECT_EQ(iClientPhase, DWORD{PHASE_LOGIN});
    EXPECT_EQ(iClientState, DWORD{STATE_LOGIN_LOAD});
    EXPECT_EQ(iLinkState, DWORD{LINK_CLOSED});
    EXPECT_EQ(wOwnActorId, kNoActorId);
    EXPECT_EQ(dwLastSendTime, dwTickTime);
}

// A request the socket cannot take at once stays queued and leaves with the next flush; the
// queue is not cleared behind the flush's back.
TEST_F(LoadingTest, ARequestTheSocketCannotTakeStaysQueued) {
    Enter(PHASE_LOADING, STATE_MAP_LOAD);
    Tick();
    SocketFull(true);
    Tick();
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pSendQueue), iSendQueueLen), WorldPartBytes(1));
    SocketFull(false);
    SendQueueFlush();
    EXPECT_EQ(Sent(), std::vector<std::string>{WorldPartBytes(1)});
    EXPECT_EQ(iSendQueueLen, 0);
}

TEST_F(LoadingTest, TheBarCreepsTowardItsTarget) {
    Enter(PHASE_LOADING, STATE_MAP_LOAD);
    Tick();
    frames_.clear();
    fLoadPercent = 60.0f;
    fLoadTarget = 62.5f;
    Tick(4);
    std::vector<float> shown;
    for (const LoadingFrame& f : frames_)
        shown.push_back(f.percent);
    EXPECT_EQ(shown, (std::vector<float>{61, 62, 62, 62}));
}

// ---- Entering play ---------------------------------------------------------------------

TEST_F(LoadingTest, AllPartsAndTheOwnActorEnterPlay) {
    Enter(PHASE_LOADING, STATE_MAP_LOAD);
    Tick();
    Tick();
    Sent();
    frames_.clear();
    WorldDataArrived(8.0f, 6.0f);
    iMapPointCount = 2;
    aMapPoints[0] = {4, 12, 0, 0, 0};
    aMapPoints[1] = {15, 0, 0, 0, 0};
    bDisconnectShown = 1;
    iDragIndex = 3;
    iPickedId = 5;
    fSceneLight = 0.5f;
    SetCursorPos(130, 140);
    TestQueueClear();
    const DWORD now = 1000 + 16 * 3;
    Tick();

    EXPECT_EQ(iClientPhase, DWORD{PHASE_PLAY});
    EXPECT_EQ(iClientState, DWORD{STATE_PLAY});
    EXPECT_EQ(Sent(), std::vector<std::string>{WorldCompleteBytes()});
    EXPECT_EQ(iSendQueueLen, 0);
    EXPECT_EQ(frames_, (std::vector<LoadingFrame>{{false, 60, "L166"}, {false, 100, "L166"}}));
    EXPECT_EQ(bWorldEntered, 1u);
    EXPECT_EQ(iFadeAlpha, 260u);
    EXPECT_EQ(dwLastFrameTime, now);
    EXPECT_EQ(iLastCombatTime, now);
    EXPECT_EQ(iFrameTicks, 1);
    EXPECT_EQ(fTickCarry, 0.0f);
    EXPECT_EQ(iDragIndex, 99);
    EXPECT_EQ(iPickedId, 0xFFFF);
    EXPECT_EQ(fSceneLight, 1.0f);
    EXPECT_EQ(WindowIsOpen(CnltErrorMessage), 1u);              // the loss of before is told now
    EXPECT_EQ(pTextureCache->m_pTexture[iTexLoading], nullptr); // the picture is released
    EXPECT_EQ(GetForegroundWindow(), window_);
    ASSERT_EQ(TestQueuedCount(WM_MOUSEMOVE), 1);
    MSG move{};
    ASSERT_TRUE(PeekMessageA(&move, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
    POINT at{130, 140};
    ScreenToClient(window_, &at); // the cursor in the client area's pixels
    EXPECT_EQ(move.lParam, MAKELPARAM(at.x, at.y));

    // On the ground at its map position (the floor lies at height 7, z up), and its shade
    // from the light map's grey 128.
    const ActorRecord* own = OwnActor();
    ASSERT_NE(own, nullptr);
    EXPECT_NEAR(own->m_fZ, 7.05f, 1e-3f);
    EXPECT_EQ(own->m_iGroundShade, 765 - 3 * 128);
    // The map points on the minimap and on the ground.
    EXPECT_FLOAT_EQ(aMapPointX[0], 4 * fMapToMinimap + fMiniMapX - 2);
    EXPECT_FLOAT_EQ(aMapPointY[0], (16 - 12) * fMapToMinimap + fMiniMapY - 2);
    EXPECT_FLOAT_EQ(aMapPointX[1], 15 * fMapToMinimap + fMiniMapX - 2);
    EXPECT_NEAR(aMapPointHeight[0], 7.0f, 1e-3f);
    EXPECT_NEAR(aMapPointHeight[1], 7.0f, 1e-3f);
}

TEST_F(LoadingTest, MapMusicComesFromTheTableAndStaysInsideIt) {
    EXPECT_STREQ(aMapMusic[0], "00.mp3");
    for (int entry : {1, 2, 3, 10, 11, 27})
        EXPECT_STREQ(aMapMusic[entry], ".mp3") << entry;
    EXPECT_STREQ(aMapMusic[33], "");
    EXPECT_STREQ(aMapMusic[4], "04.mp3");
    char path[MAX_PATH + 80];
    snprintf(szCurrentDir, sizeof szCurrentDir, "C:\\G");
    EXPECT_EQ(MapMusicPath(3, path, sizeof path), 1u);
    EXPECT_STREQ(path, "C:\\G\\BGM\\04.mp3");
    EXPECT_EQ(MapMusicPath(32, path, sizeof path), 0u); // entry 33 is empty
    EXPECT_EQ(MapMusicPath(33, path, sizeof path), 0u); // the last map has no entry
}

// ---- The map change (42, 43) -------------------------------------------------------------

TEST_F(LoadingTest, AMapChangeLoadsBehindTheLastFrameAndKeepsThePlayerState) {
    OwnActorPlace(kOwnId, 5, 5);
    bWorldEntered = 1;
    stParty.m_aMember[0].m_wActorId = 9;
    iMoney = 1234;
    aInventory[3].m_byCount = 2;
    bDisconnectShown = 1;
    MapChangeOrdered();
    Tick();
    EXPECT_EQ(iClientState, DWORD{STATE_MAPCHANGE_WAIT});
    EXPECT_EQ(aWorldPartState[0], DWORD{WORLD_PART_TO_ASK});
    std::vector<LoadingFrame> want;
    for (float p : {0, 10, 20, 25, 35, 45, 40, 50, 60})
        want.push_back({true, p, ""});
    EXPECT_EQ(frames_, want);
    EXPECT_EQ(iTexLoading, -1); // no loading picture
    EXPECT_EQ(stParty.m_aMember[0].m_wActorId, 9);
    EXPECT_EQ(iMoney, 1234u);
    EXPECT_EQ(aInventory[3].m_byCount, 2);
    EXPECT_EQ(bDisconnectShown, 0u);
    EXPECT_EQ(bWorldEntered, 1u); // the client stays in the world across the change
    EXPECT_EQ(pTerrain->m_bLoaded, 1);
}

TEST_F(LoadingTest, AMapChangeSaysReadyAndReturnsWithTheSavedRecord) {
    OwnActorPlace(kOwnId, 5, 5);
    bWorldEntered = 1;
    MapChangeOrdered();
    Tick();
    Tick();
    EXPECT_EQ(Sent(), std::vector<std::string>{MapChangeReadyBytes()});
    EXPECT_EQ(aWorldPartState[0], DWORD{WORLD_PART_ASKED});
    Tick(58);
    EXPECT_TRUE(Sent().empty());
    Tick();
    EXPECT_EQ(Sent(), std::vector<std::string>{MapChangeReadyBytes()});

    ReEntered();
    OwnActor()->m_fX = 8;
    OwnActor()->m_fY = 8;
    frames_.clear();
    Tick();
    EXPECT_EQ(iClientState, DWORD{STATE_PLAY});
    EXPECT_EQ(Sent(), std::vector<std::string>{WorldCompleteBytes()});
    ASSERT_EQ(frames_.size(), 2u);
    EXPECT_EQ(frames_.back(), (LoadingFrame{true, 100, ""}));
    const ActorRecord* own = OwnActor();
    ASSERT_NE(own, nullptr);
    EXPECT_STREQ(own->m_szName, "Hero");
    EXPECT_EQ(own->m_iLevel, 12);
    EXPECT_EQ(own->m_iHpMax, 300);
    EXPECT_NEAR(own->m_fZ, 7.05f, 1e-3f);
}

// Every value of the check at its bound enters play; one past it asks for the data again. The
// bounds are those the entry into the world takes the values with (one set for the client).
TEST_F(LoadingTest, TheOwnValuesAreCheckedAtEachBoundAfterAMapChange) {
    struct Row {
        const char* name;
        std::function<void(double)> set;
        double bound, past;
    };
    auto own = [] { return OwnActor(); };
    const Row rows[] = {
        {"experience", [&](double v) { own()->m_iExp = static_cast<uint32_t>(v); }, 49999999,
         50000000},
        {"next level", [&](double v) { own()->m_iExpNext = static_cast<uint32_t>(v); }, 49999999,
         50000000},
        {"skill capacity", [](double v) { iSkillCapacityMax = static_cast<DWORD>(v); }, 30, 31},
        {"money", [](double v) { iMoney = static_cast<DWORD>(v); }, 99999998, 99999999},
        {"own value", [](double v) { iOwnValue = static_cast<DWORD>(v); }, 30, 31},
        {"hp", [&](double v) { own()->m_iHp = static_cast<int>(v); }, 49999, 50000},
        {"hp max", [&](double v) { own()->m_iHpMax = static_cast<int>(v); }, 49999, 50000},
        {"mp", [&](double v) { own()->m_iMp = static_cast<int>(v); }, 49999, 50000},
        {"mp max", [&](double v) { own()->m_iMpMax = static_cast<int>(v); }, 49999, 50000},
        {"st", [&](double v) { own()->m_iSt = static_cast<int>(v); }, 49999, 50000},
        {"st max", [&](double v) { own()->m_iStMax = static_cast<int>(v); }, 49999, 50000},
        {"hp below 0", [&](double v) { own()->m_iHp = static_cast<int>(v); }, 0, -1},
        {"stat a1", [](double v) { byStatA1 = static_cast<DWORD>(v); }, 199, 200},
        {"stat a2", [](double v) { byStatA2 = static_cast<DWORD>(v); }, 199, 200},
        {"stat a3", [](double v) { byStatA3 = static_cast<DWORD>(v); }, 199, 200},
        {"stat a4", [](double v) { byStatA4 = static_cast<DWORD>(v); }, 199, 200},
        {"stat b1", [](double v) { byStatB1 = static_cast<DWORD>(v); }, 199, 200},
        {"stat b2", [](double v) { byStatB2 = static_cast<DWORD>(v); }, 199, 200},
        {"stat b3", [](double v) { byStatB3 = static_cast<DWORD>(v); }, 199, 200},
        {"stat b4", [](double v) { byStatB4 = static_cast<DWORD>(v); }, 199, 200},
        {"speed", [&](double v) { own()->m_iSpeed = static_cast<int>(v); }, 2000, 2001},
        {"attr 1", [](double v) { iOwnAttr1 = static_cast<DWORD>(v); }, 10000, 10001},
        {"attr 2", [](double v) { iOwnAttr2 = static_cast<DWORD>(v); }, 100, 101},
        {"attr 3", [](double v) { iOwnAttr3 = static_cast<DWORD>(v); }, 255, 256},
        {"attr 4", [](double v) { iOwnAttr4 = static_cast<DWORD>(v); }, 100, 101},
        {"attr 5", [](double v) { iOwnAttr5 = static_cast<DWORD>(v); }, 255, 256},
        {"attr 6", [](double v) { iOwnAttr6 = static_cast<DWORD>(v); }, 10000, 10001},
        {"attr 7", [](double v) { iOwnAttr7 = static_cast<DWORD>(v); }, 10000, 10001},
        {"x", [&](double v) { own()->m_fX = static_cast<float>(v); }, 1000, 1000.5},
        {"y", [&](double v) { own()->m_fY = static_cast<float>(v); }, 1000, 1000.5},
        {"x below 1", [&](double v) { own()->m_fX = static_cast<float>(v); }, 1, 0.5},
        {"y below 1", [&](double v) { own()->m_fY = static_cast<float>(v); }, 1, 0.5},
        {"x not a number", [&](double v) { own()->m_fX = static_cast<float>(v); }, 8, NAN},
        {"map", [&](double v) { own()->m_iMap = static_cast<int>(v); }, 33, 34},
    };
    for (const Row& row : rows) {
        for (bool past : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (past ? " past" : " at"));
            PlayerStateTablesClear();
            ActorTableClear();
            OwnActorPlace(kOwnId, 5, 5);
            bWorldEntered = 1;
            MapChangeOrdered();
            Tick(2);
            ReEntered();
            row.set(past ? row.past : row.bound);
            Tick();
            if (!past) {
                EXPECT_EQ(iClientState, DWORD{STATE_PLAY});
            } else {
                EXPECT_EQ(iClientState, DWORD{STATE_MAPCHANGE_WAIT});
                EXPECT_EQ(wOwnActorId, kNoActorId);
                EXPECT_EQ(aWorldPartState[0], DWORD{WORLD_PART_TO_ASK});
            }
            Sent();
        }
    }
}

// The re-entered record leaves the table and the saved one is kept, so the re-entry the server
// sends again brings back the whole character, and the wait ends on its arrival.
TEST_F(LoadingTest, ARetryAfterAFailedCheckKeepsTheSavedRecordAndCanSucceed) {
    OwnActorPlace(kOwnId, 5, 5);
    bWorldEntered = 1;
    MapChangeOrdered();
    Tick(2);
    Sent();
    ReEntered();
    iMoney = 99999999; // does not fit
    Tick();
    EXPECT_EQ(iClientState, DWORD{STATE_MAPCHANGE_WAIT});
    EXPECT_EQ(ActorSlotFind(kOwnId), kActorNone); // no copy of the own character stays behind
    EXPECT_EQ(wOwnActorId, kNoActorId);
    EXPECT_EQ(wOwnActorSlot, kActorNone);
    EXPECT_EQ(bWorldEntered, 0u);
    EXPECT_EQ(aWorldPartState[0], DWORD{WORLD_PART_TO_ASK});
    EXPECT_EQ(stSavedOwnActor.m_bUsed, 1);
    EXPECT_STREQ(stSavedOwnActor.m_szName, "Hero");
    EXPECT_EQ(wSavedOwnActorId, kOwnId);
    Tick();
    EXPECT_EQ(Sent(), std::vector<std::string>{MapChangeReadyBytes()}); // asked anew

    // The server's values now fit: the second re-entry places the saved record again.
    iMoney = 1000;
    ReEntered();
    Tick();
    EXPECT_EQ(iClientState, DWORD{STATE_PLAY});
    const ActorRecord* own = OwnActor();
    ASSERT_NE(own, nullptr);
    EXPECT_STREQ(own->m_szName, "Hero");
    EXPECT_EQ(own->m_iLevel, 12);
    int copies = 0;
    for (int slot = 1; slot < kActorSlots; ++slot)
        copies += pActorTable[slot].m_bUsed && pActorTable[slot].m_iId == kOwnId;
    EXPECT_EQ(copies, 1);
}

TEST_F(LoadingTest, MapChangeWaitEndsAfterThirtySixHundredTicks) {
    OwnActorPlace(kOwnId, 5, 5);
    bWorldEntered = 1;
    MapChangeOrdered();
    Tick();
    Tick(3600);
    EXPECT_EQ(iClientState, DWORD{STATE_MAPCHANGE_WAIT});
    Tick();
    EXPECT_EQ(iClientPhase, DWORD{PHASE_LOGIN});
    EXPECT_EQ(iClientState, DWORD{STATE_LOGIN_LOAD});
    EXPECT_EQ(iLinkState, DWORD{LINK_CLOSED});
}

// ---- A lost link --------------------------------------------------------------------------

TEST_F(LoadingTest, ALostLinkWhileLoadingShowsTheCharacterBox) {
    struct Case {
        DWORD shown;
        const char* errorText;
        const char* want;
    } cases[] = {{0, "", "L157"}, {1, "the server said goodbye", "the server said goodbye"}};
    for (const Case& c : cases) {
        Enter(PHASE_LOADING, STATE_MAP_WAIT);
        iLinkState = LINK_CLOSED;
        bWorldEntered = 1;
        bDisconnectShown = c.shown;
        strcpy(szErrorText, c.errorText);
        Tick();
        EXPECT_EQ(iClientPhase, DWORD{PHASE_CHARACTER});
        EXPECT_EQ(iClientState, DWORD{STATE_CHAR_MESSAGE});
        EXPECT_STREQ(szMsgBoxText, c.want);
        EXPECT_EQ(bWorldEntered, 0u);
        EXPECT_EQ(dwLastSendTime, dwTickTime);
    }
    // No socket at all counts as lost too.
    Enter(PHASE_LOADING, STATE_MAPCHANGE_WAIT);
    iLinkState = LINK_CONNECTED;
    hSocket = kNoSocket;
    Tick();
    EXPECT_EQ(iClientState, DWORD{STATE_CHAR_MESSAGE});
}
