// Items and arrows over real sockets against the test server's world in the same process: the
// own character slays a demo monster, its drop falls to the ground in the ground-item table,
// the own character walks to it and picks it up into the inventory; and the archer, struck,
// shoots an arrow that flies to the own character and shows its hit there.
#include "engine/floating_numbers.h"
#include "net/lobby.h"
#include "net/net.h"
#include "net/player_state.h"
#include "platform/testing.h"
#include "shell/state.h"
#include "tests/support/net_play_fixture.h"
#include "tools/testserver/world.h"
#include "world/effect_presets.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace testserver;

std::vector<FloatingNumberDesc> gNumbers;
void NumberAdd(const FloatingNumberDesc* d) {
    gNumbers.push_back(*d);
}

class GroundItemEndToEnd : public NetPlayTest {
  protected:
    void SetUp() override {
        NetPlayTest::SetUp();
        stEffectPresetCalls.m_pNumberAdd = NumberAdd;
        gNumbers.clear();
        memset(aProjectiles, 0, sizeof aProjectiles);
        ProjectileTableInit();
        iFrameTicks = 1;
        iMapCellsW = iMapCellsH = 256; // the demo map's grid, for the walk request's check
    }
    void TearDown() override {
        stEffectPresetCalls = kEffectPresetCallsEngine;
        memset(aProjectiles, 0, sizeof aProjectiles);
        iCursorKind = 0;
        iPickedSlot = iPickedId = 0xFFFF;
        iTargetSlot = -1;
        iTargetKind = 0;
        bCellHighlight = 0;
        fPickCellX = fPickCellZ = 0.0f;
        iMapCellsW = iMapCellsH = 0;
        NetPlayTest::TearDown();
    }
    // Into play with the demo world's actors on the map.
    void IntoPlay() {
        ASSERT_TRUE(game_.Start(WorldScenario(DemoWorldScript())));
        ASSERT_NO_FATAL_FAILURE(ToPlay());
        ASSERT_TRUE(Await([] { return ActorSlotFind(kDemoMonsterIds[3]) != kActorNone; }));
    }
    // The click on a monster, as the mouse acts on the pick of the last frame.
    static void ClickMonster(WORD id) {
        iCursorKind = 2, iPickedSlot = ActorSlotFind(id), iPickedId = id;
        ReqAttackMonster();
        SendQueueFlush();
    }
};

TEST_F(GroundItemEndToEnd, AMonsterDiesDropsAnItemAndTheOwnCharacterPicksItUp) {
    ASSERT_NO_FATAL_FAILURE(IntoPlay());
    const WORD rabbit = kDemoMonsterIds[0];
    ActorRecord& monster = *ActorAt(ActorSlotFind(rabbit));
    // Blows until the server answers no more: its HP has run out.
    size_t answered = 0;
    for (int blow = 0; blow < 8; ++blow) {
        const size_t before = game_.Requests().size();
        ClickMonster(rabbit);
        ASSERT_TRUE(AwaitRequests(game_, before + 1));
        NetPumpFor(30);
        answered += monster.m_aHitQueue[0].m_iDue > 0 ? 1 : 0;
        for (int frame = 0; frame < 4; ++frame)
            ActorUpdate();
    }
    EXPECT_GE(answered, 3u);
    EXPECT_EQ(GroundItemSlotFind(1), kGroundItemNone) << "nothing lies there yet";

    // The world's next step tells its death and drops its item.
    game_.Push({WorldStep()});
    ASSERT_TRUE(Await([] { return GroundItemSlotFind(1) != kGroundItemNone; }));
    EXPECT_EQ(monster.m_bDead, 1);
    const WORD slot = GroundItemSlotFind(1);
    const GroundItemRecord& item = *GroundItemAt(slot);
    EXPECT_FLOAT_EQ(item.m_fX, 124.5f);
    EXPECT_FLOAT_EQ(item.m_fY, 124.5f);
    EXPECT_EQ(GroundItemIcon(item), kDemoDropItems[0]);
    EXPECT_EQ(GroundItemCount(item), 1);
    EXPECT_GT(strlen(GroundItemName(item)), 0u);
    EXPECT_EQ(item.m_bFalling, 1);
    // It pops up and lands, and is listed for drawing and picking.
    for (int u = 0; u < 16; ++u)
        GroundItemUpdate();
    EXPECT_EQ(item.m_bFalling, 0);
    EXPECT_EQ(item.m_vPos.z, item.m_fGroundZ);
    ASSERT_EQ(iGroundItemDrawNum, 1);
    EXPECT_EQ(aGroundItemDrawList[0].m_iIndex, slot);

    // Picked from where the character stands, 4 units off, it stays where it is.
    iCursorKind = 6, iPickedSlot = slot, iPickedId = 1;
    size_t before = game_.Requests().size();
    ReqPickUp();
    EXPECT_EQ(iTargetKind, 6) << "the item is the target";
    SendQueueFlush();
    ASSERT_TRUE(AwaitRequests(game_, before + 1));
    NetPumpFor(50);
    EXPECT_EQ(GroundItemSlotFind(1), slot);

    // The character walks next to it and picks it up: it leaves the ground for inventory slot 3.
    EXPECT_EQ(aInventory[3].m_byCount, 0);
    bCellHighlight = 1, fPickCellX = 125.0f, fPickCellZ = 125.0f;
    before = game_.Requests().size();
    ReqWalk();
    SendQueueFlush();
    ASSERT_TRUE(AwaitRequests(game_, before + 1));
    ASSERT_TRUE(Await([] { return OwnActor()->m_fMoveToX == 125.0f; }));
    iCursorKind = 6, iPickedSlot = slot, iPickedId = 1;
    ReqPickUp();
    SendQueueFlush();
    ASSERT_TRUE(Await([] { return GroundItemSlotFind(1) == kGroundItemNone; }));
    EXPECT_EQ(item.m_bUsed, 0);
    EXPECT_EQ(pGroundItemSlotMap[1], 0);
    ASSERT_TRUE(Await([] { return aInventory[3].m_byCount == 1; }));
    EXPECT_EQ(aInventory[3].m_wItem, kDemoDropItems[0]);
    EXPECT_EQ(aInventory[3].m_wIcon, kDemoDropItems[0]);
    GroundItemUpdate();
    EXPECT_EQ(iGroundItemDrawNum, 0);

    EXPECT_EQ(game_.Problems(), std::vector<std::string>{});
    EXPECT_EQ(game_.Refusals(), std::vector<std::string>{});
    size_t pickUps = 0;
    for (const Request& r : game_.Requests())
        if (r.code == kGameRequestClass && r.sub == kCmPickUp) ++pickUps;
    EXPECT_EQ(pickUps, 2u);
}

TEST_F(GroundItemEndToEnd, TheArchersArrowFliesToTheOwnCharacterAndShowsItsHit) {
    ASSERT_NO_FATAL_FAILURE(IntoPlay());
    const WORD archer = kDemoArcherId;
    ClickMonster(archer);
    ASSERT_TRUE(Await([&] { return ActorAt(ActorSlotFind(archer))->m_iMotion == MOTION_HURT; }));
    // It strikes back on every second step: an arrow from it toward the own character.
    game_.Push({WorldStep(), WorldStep()});
    ASSERT_TRUE(Await([] { return aProjectiles[0].m_bUsed == 1; }));
    const ProjectileRecord& arrow = aProjectiles[0];
    const ActorRecord& own = *OwnActor();
    const ActorRecord& shooter = *ActorAt(ActorSlotFind(archer));
    EXPECT_EQ(arrow.m_bIcon, 0);
    EXPECT_FLOAT_EQ(arrow.m_vPos.x, shooter.m_fX);
    EXPECT_FLOAT_EQ(arrow.m_vEnd.x, own.m_fX);
    EXPECT_FLOAT_EQ(arrow.m_vEnd.y, own.m_fY);
    ASSERT_EQ(arrow.m_wTargetNum, 1);
    EXPECT_EQ(arrow.m_wTargets[0], wOwnActorSlot);
    EXPECT_EQ(ActorDamagePending(wOwnActorSlot), 1) << "on its way";
    // It flies on the (manual) clock, 10 units per 100 ms, and shows its value on arrival.
    gNumbers.clear();
    const WORD value = arrow.m_wValues[0];
    const float flight = arrow.m_fFlightTime * 100.0f; // ms
    int frames = 0;
    while (arrow.m_bUsed == 1 && frames < 200) {
        TestClockAdvance(16);
        ProjectileUpdate();
        ++frames;
    }
    EXPECT_EQ(arrow.m_bUsed, 0);
    EXPECT_LE(frames * 16, static_cast<int>(flight) + 2 * 16 + 16 * arrow.m_iDelay)
        << "landed within a frame of its time, then shown";
    ASSERT_EQ(gNumbers.size(), 1u);
    EXPECT_EQ(gNumbers[0].m_iValue, value);
    EXPECT_EQ(gNumbers[0].m_pFollow, &own.m_vHead.x);
    EXPECT_EQ(own.m_iHitFlash, 6);
    EXPECT_EQ(ActorDamagePending(wOwnActorSlot), 0);
    EXPECT_EQ(game_.Refusals(), std::vector<std::string>{});
}

} // namespace
