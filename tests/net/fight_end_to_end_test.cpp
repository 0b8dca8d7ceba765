// A fight over real sockets against the test server's world in the same process: the own
// character, put into play as the loading states leave it, clicks a demo monster as the mouse
// does (the pick, then ReqAttackMonster); the server's blow queues its hit, the actor update
// lands it, its number rises over the monster, and after the last blow the monster dies.
#include "engine/floating_numbers.h"
#include "net/lobby.h"
#include "net/net.h"
#include "net/player_state.h"
#include "shell/state.h"
#include "tests/support/net_play_fixture.h"
#include "tools/testserver/world.h"
#include "ui/window_manager.h"
#include "world/effect_presets.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace testserver;

std::vector<FloatingNumberDesc> gNumbers;
void NumberAdd(const FloatingNumberDesc* d) {
    gNumbers.push_back(*d);
    FloatingNumbersAdd(d);
}

class FightEndToEnd : public NetPlayTest {
  protected:
    void SetUp() override {
        NetPlayTest::SetUp();
        pFloatingNumbers = FloatingNumbersNew(nullptr);
        stEffectPresetCalls.m_pNumberAdd = NumberAdd;
        gNumbers.clear();
        iFrameTicks = 1;
    }
    void TearDown() override {
        stEffectPresetCalls = kEffectPresetCallsEngine;
        FloatingNumbersDelete(pFloatingNumbers);
        pFloatingNumbers = nullptr;
        iCursorKind = 0;
        iPickedSlot = iPickedId = 0xFFFF;
        iTargetSlot = -1;
        iTargetKind = 0;
        NetPlayTest::TearDown();
    }
    // The numbers shown and rising now.
    static std::vector<const FloatingNumberRecord*> Rising() {
        std::vector<const FloatingNumberRecord*> used;
        for (const FloatingNumberRecord& r : pFloatingNumbers->m_aSlot)
            if (r.m_bUsed) used.push_back(&r);
        return used;
    }
};

TEST_F(FightEndToEnd, TheOwnCharacterAttacksAMonsterTheNumberRisesTheMonsterDies) {
    ASSERT_TRUE(game_.Start(WorldScenario(DemoWorldScript())));
    ASSERT_NO_FATAL_FAILURE(ToPlay());
    const WORD rabbit = kDemoMonsterIds[0];
    ASSERT_TRUE(Await([&] { return ActorSlotFind(rabbit) != kActorNone; }));
    const int slot = ActorSlotFind(rabbit);
    ActorRecord& monster = *ActorAt(slot);
    ASSERT_EQ(monster.m_iKind, ACTOR_MONSTER);

    // Blow after blow until the numbers shown add up to its 40 HP.
    unsigned dealt = 0;
    for (int blow = 1; dealt < 40; ++blow) {
        ASSERT_LE(blow, 6);
        SCOPED_TRACE(blow);
        // The click on the monster, as the mouse acts on the pick of the last frame.
        iCursorKind = 2, iPickedSlot = slot, iPickedId = rabbit;
        ReqAttackMonster();
        EXPECT_EQ(iTargetSlot, slot);
        SendQueueFlush();
        ASSERT_TRUE(Await([&] { return monster.m_aHitQueue[0].m_iDue > 0; }));
        const WORD value = monster.m_aHitQueue[0].m_wValue;
        EXPECT_GE(value, 8);
        EXPECT_LE(value, 15);
        EXPECT_EQ(monster.m_iMotion, MOTION_HURT) << "the server's hurt motion";
        EXPECT_EQ(monster.m_bShowHp, 1) << "the own blow shows its bar";
        EXPECT_EQ(OwnActor()->m_iMotion, MOTION_ATTACK + 1) << "the own sword swings";
        // The update lands the blow: its number over the monster.
        gNumbers.clear();
        for (int frame = 0; frame < 4 && monster.m_aHitQueue[0].m_iDue > 0; ++frame)
            ActorUpdate();
        EXPECT_EQ(monster.m_aHitQueue[0].m_iDue, 0) << "landed";
        ASSERT_EQ(gNumbers.size(), 1u);
        EXPECT_EQ(gNumbers[0].m_iValue, value);
        EXPECT_EQ(gNumbers[0].m_pFollow, &monster.m_vHead.x);
        // It rises.
        const std::vector<const FloatingNumberRecord*> shown = Rising();
        ASSERT_EQ(shown.size(), 1u);
        const FloatingNumberRecord& n = *shown[0];
        EXPECT_EQ(n.m_iQuadNum, value >= 10 ? 2 : 1) << "one quad a digit";
        FloatingNumbersUpdate(0.0f, 0.0f, nullptr);
        const float before = n.m_vPos.z;
        for (int i = 0; i < 10; ++i)
            FloatingNumbersUpdate(0.0f, 0.0f, nullptr);
        EXPECT_GT(n.m_vPos.z, before + 0.5f);
        for (int i = 0; i < 80; ++i)
            FloatingNumbersUpdate(0.0f, 0.0f, nullptr);
        EXPECT_TRUE(Rising().empty()) << "and is gone after its life";
        dealt += value;
    }
    EXPECT_EQ(monster.m_bDead, 0) << "its death comes with the world's next step";

    // The next step tells its death: nothing is on its way to it any more, so it dies at once.
    game_.Push({WorldStep()});
    ASSERT_TRUE(Await([&] { return monster.m_bDead == 1; }));
    EXPECT_EQ(monster.m_iMotion, MOTION_DIE);
    EXPECT_EQ(monster.m_bShowHp, 0);
    // A blow at the dead is not answered.
    iCursorKind = 2, iPickedSlot = slot, iPickedId = rabbit;
    ReqAttackMonster();
    SendQueueFlush();
    NetPumpFor(50);
    EXPECT_EQ(monster.m_aHitQueue[0].m_iDue, 0);

    // Every request kept to its layout and the server refused none of the blows.
    EXPECT_EQ(game_.Problems(), std::vector<std::string>{});
    EXPECT_EQ(game_.Refusals(), std::vector<std::string>{});
    size_t attacks = 0;
    for (const Request& r : game_.Requests())
        if (r.code == kGameRequestClass && r.sub == kCmAttack) ++attacks;
    EXPECT_GE(attacks, 4u);
}

} // namespace

namespace {

// A monster that was struck strikes back until the own character falls: the death comes in
// the batch of the killing blow, which is still on its way, so the character lies down when
// that blow lands; the game options open, and the revive request stands it up again.
TEST_F(FightEndToEnd, TheOwnCharacterFallsWhenTheLastBlowLandsAndStandsUpAgain) {
    ASSERT_TRUE(game_.Start(WorldScenario(DemoWorldScript())));
    ASSERT_NO_FATAL_FAILURE(ToPlay());
    const WORD rabbit = kDemoMonsterIds[0];
    ASSERT_TRUE(Await([&] { return ActorSlotFind(rabbit) != kActorNone; }));
    const int slot = ActorSlotFind(rabbit);
    ActorRecord* own = OwnActor();
    ASSERT_NE(own, nullptr);

    iCursorKind = 2, iPickedSlot = slot, iPickedId = rabbit;
    ReqAttackMonster();
    SendQueueFlush();
    ASSERT_TRUE(Await([&] { return ActorAt(slot)->m_aHitQueue[0].m_iDue > 0; }));

    // The world steps on; every blow back lands before the next step.
    int steps = 0;
    while (own->m_bDead == 0) {
        ASSERT_LT(++steps, 200) << "the own character never fell";
        game_.Push({WorldStep()});
        NetPumpFor(5);
        if (own->m_bDead == 1) break;
        for (int frame = 0; frame < 40; ++frame)
            ActorUpdate();
    }
    EXPECT_TRUE(WindowIsOpen(CnltGameOption));
    EXPECT_NE(own->m_iMotion, MOTION_DIE) << "the killing blow is still on its way";
    for (int frame = 0; frame < 40 && own->m_iMotion != MOTION_DIE; ++frame)
        ActorUpdate();
    EXPECT_EQ(own->m_iMotion, MOTION_DIE);
    EXPECT_EQ(own->m_bShowHp, 0);

    ReqRevive();
    SendQueueFlush();
    ASSERT_TRUE(Await([&] { return own->m_bDead == 0; }));
    EXPECT_EQ(own->m_iMotion, MOTION_STAND);
    EXPECT_EQ(game_.Problems(), std::vector<std::string>{});
    EXPECT_EQ(game_.Refusals(), std::vector<std::string>{});
}

} // namespace
