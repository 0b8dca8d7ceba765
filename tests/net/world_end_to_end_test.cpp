// From the character list into the world over real sockets, against the test server's world
// in the same process: its batches, received in the client states that take them, fill the
// actor table. The loading states, which need a device and the map's files (their own end to
// end test runs them: tests/shell/play_end_to_end_test.cpp), are stood in for here: the test
// sets each state and sends the requests it sends (CM_WORLD_PART, CM_WORLD_COMPLETE,
// CM_MAPCHANGE_READY). The world steps only when the test pushes a step, and a second copy of
// the same world, asked directly, says what each step must have sent.
#include "net/lobby.h"
#include "net/net.h"
#include "net/player_state.h"
#include "shell/state.h"
#include "tests/support/net_play_fixture.h"
#include "tests/support/net_world_fixture.h"
#include "tools/demodata/demo_maps.h"
#include "tools/testserver/world.h"
#include "world/follow_camera.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace testserver;

unsigned U16At(const std::string& s, size_t at) {
    return static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8);
}

class WorldEndToEnd : public NetPlayTest {
  protected:
    void SetUp() override {
        NetPlayTest::SetUp();
        script_ = DemoWorldScript();
        script_.seed = 11;
    }
    // The twin: the same world asked directly, along the same road.
    std::vector<InGameMessage> TwinAsk(const std::string& bytes) {
        Request r{1, ReadU32(bytes, 0), bytes, ""};
        std::vector<Action> out;
        std::string why;
        twin_.respond(r, &out, &why);
        EXPECT_EQ(why, "");
        return out.empty() ? std::vector<InGameMessage>{} : BatchSplit(out[0].bytes);
    }
    std::vector<InGameMessage> TwinStep() {
        std::vector<Action> out;
        twin_.step(1, &out);
        return out.empty() ? std::vector<InGameMessage>{} : BatchSplit(out[0].bytes);
    }
    // The play state, as entering play leaves it, and the world complete.
    void EnterPlay() {
        PlayEnter();
        Send(Msg(44));
    }

    WorldScript script_;
    Scenario twin_;
};

TEST_F(WorldEndToEnd, TheWorldsBatchesFillTheActorTable) {
    ASSERT_TRUE(game_.Start(WorldScenario(script_)));
    twin_ = WorldScenario(script_);
    ASSERT_NO_FATAL_FAILURE(CharacterStart()); // "Demo", on map 10
    for (const std::string& r : {Msg(5, "OrvaneClient" + U8(1) + U8(2) + U8(3)),
                                 Msg(7, Text("account", 20) + Text("secret", 10)), Msg(31, U8(0))})
        TwinAsk(r);

    // The wait for the world data: the first part asked, all four arrive in one batch.
    ASSERT_NO_FATAL_FAILURE(WorldPartsLoad());
    ASSERT_NE(OwnActor(), nullptr);
    const ActorRecord& own = *OwnActor();
    EXPECT_EQ(wOwnActorId, kDemoOwnIdBase);
    EXPECT_STREQ(own.m_szName, "Demo");
    EXPECT_EQ(own.m_iLevel, 12);
    EXPECT_EQ(own.m_iMap, 10);
    EXPECT_EQ(own.m_iBody, 3);
    EXPECT_FLOAT_EQ(own.m_fX, static_cast<float>(kDemoStartX));
    EXPECT_FLOAT_EQ(own.m_fY, static_cast<float>(kDemoStartZ));
    EXPECT_EQ(iLearnedSkillCount, 3u);
    EXPECT_EQ(aEquipment[kAmmoSlot].m_byCount, 50);
    EXPECT_EQ(aInventory[0].m_byCount, 5);
    EXPECT_FLOAT_EQ(fLoadPercent, 99.0f);
    TwinAsk(Msg(42, U8(1)));

    // Into play: the world's people and monsters.
    EnterPlay();
    ASSERT_TRUE(Await([] { return ActorSlotFind(kDemoNpcIds[2]) != kActorNone; }));
    TwinAsk(Msg(44));
    for (unsigned id : kDemoNpcIds) {
        const WORD slot = ActorSlotFind(static_cast<WORD>(id));
        ASSERT_NE(slot, kActorNone) << id;
        EXPECT_EQ(ActorAt(slot)->m_iKind, ACTOR_NPC);
    }
    const int types[4] = {5, 200, 201, 202};
    for (int i = 0; i < 4; ++i) {
        const WORD slot = ActorSlotFind(static_cast<WORD>(kDemoMonsterIds[i]));
        ASSERT_NE(slot, kActorNone);
        EXPECT_EQ(ActorAt(slot)->m_iKind, ACTOR_MONSTER);
        EXPECT_EQ(ActorAt(slot)->m_iType, types[i]);
    }
    const WORD otherSlot = ActorSlotFind(kDemoOtherPlayerId);
    ASSERT_NE(otherSlot, kActorNone);
    const ActorRecord& other = *ActorAt(otherSlot);
    EXPECT_EQ(other.m_iKind, ACTOR_PLAYER);
    EXPECT_STREQ(other.m_szName, "Wanderer");
    EXPECT_EQ(other.m_iTeam, 2);
    EXPECT_FLOAT_EQ(other.m_fMoveToX, 134.0f);
    EXPECT_FLOAT_EQ(other.m_fMoveTime, 40.0f); // 12 units at 3 a second
    EXPECT_FLOAT_EQ(other.m_fStepX, 12.0f / 40.0f);
    EXPECT_EQ(bCameraChase, 1u) << "the own character was put down";
    EXPECT_FLOAT_EQ(vCameraTarget.x, static_cast<float>(kDemoStartX));

    // Eight steps: every move the world sent set its actor's target, time and steps (the
    // actors stand where they appeared, as no actor update runs here).
    std::map<unsigned, std::vector<unsigned>> lastMove; // id: time, x, z
    for (int i = 0; i < 8; ++i) {
        game_.Push({WorldStep()});
        for (const InGameMessage& m : TwinStep())
            if (m.code == kSmActorsMove)
                for (size_t k = 0; k < ReadU32(m.payload, 0); ++k) {
                    const size_t at = 4 + 8 * k;
                    lastMove[U16At(m.payload, at)] = {U16At(m.payload, at + 2),
                                                      U16At(m.payload, at + 4),
                                                      U16At(m.payload, at + 6)};
                }
    }
    // The world's notice came with step 1, the other player's line at step 8.
    ASSERT_TRUE(Await([] { return NetChatRecord().size() >= 2; })) << "a line at step 8";
    EXPECT_EQ(NetChatRecord()[0].kind, 4);
    EXPECT_EQ(NetChatRecord()[1].kind, 0);
    EXPECT_EQ(NetChatRecord()[1].speaker, kDemoOtherPlayerId);
    EXPECT_EQ(NetChatRecord()[1].name, "Wanderer");
    EXPECT_GE(lastMove.size(), 1u) << "a monster at least";
    // At step 8 the other player reached its corner: it stopped and turned toward the next.
    EXPECT_FLOAT_EQ(other.m_fMoveTime, 0.0f);
    EXPECT_NEAR(other.m_fAngle, 1.57f, 1e-5);
    const DemoMap& village = *DemoMapFind(10);
    for (const auto& [id, move] : lastMove) {
        SCOPED_TRACE(id);
        const ActorRecord& a = *ActorAt(ActorSlotFind(static_cast<WORD>(id)));
        EXPECT_FLOAT_EQ(a.m_fMoveTime, static_cast<float>(move[0]));
        EXPECT_FLOAT_EQ(a.m_fMoveToX, static_cast<float>(move[1]));
        EXPECT_FLOAT_EQ(a.m_fMoveToY, static_cast<float>(move[2]));
        EXPECT_NEAR(a.m_fStepX * a.m_fMoveTime, a.m_fMoveToX - a.m_fX, 1e-3);
        EXPECT_NEAR(a.m_fStepY * a.m_fMoveTime, a.m_fMoveToY - a.m_fY, 1e-3);
        EXPECT_EQ(DemoMapFeatureAt(village, static_cast<int>(move[1]), static_cast<int>(move[2])),
                  nullptr);
    }

    // A walk east over open ground: the server moves the own character there.
    Send(U32(50) + U32(101) + U16(kDemoOwnIdBase) + U16(140) + U16(126) + U16(0));
    ASSERT_TRUE(Await([] { return OwnActor()->m_fMoveToX == 140.0f; }));
    EXPECT_FLOAT_EQ(OwnActor()->m_fMoveTime, 30.0f);
    EXPECT_FLOAT_EQ(OwnActor()->m_fStepX, 12.0f / 30.0f);

    // The world's ping at step 10: the client's next count pings.
    for (int i = 0; i < 2; ++i)
        game_.Push({WorldStep()});
    ASSERT_TRUE(Await([] { return iIdleTicks >= kPingAfter; }));

    // A map change pushed by the scenario: the own record is kept through the loading.
    game_.Push({WorldCommand("map")});
    ASSERT_TRUE(Await([] { return iClientState == STATE_MAPCHANGE_LOAD; }));
    EXPECT_EQ(iMapNumber, 1);
    EXPECT_EQ(OwnActor(), nullptr);
    EXPECT_EQ(wSavedOwnActorId, kDemoOwnIdBase);
    ActorTableClear(); // the loading state's clearing
    iClientState = STATE_MAPCHANGE_WAIT;
    aWorldPartState[0] = WORLD_PART_ASKED;
    Send(Msg(43));
    ASSERT_TRUE(Await([] { return OwnActor() != nullptr; }));
    EXPECT_STREQ(OwnActor()->m_szName, "Demo");
    EXPECT_EQ(OwnActor()->m_iLevel, 12);
    EXPECT_EQ(OwnActor()->m_iMap, 1);
    EXPECT_FLOAT_EQ(OwnActor()->m_fX, static_cast<float>(kDemoStartX));
    EXPECT_EQ(OwnValuesInRange(), 1u);
    EnterPlay();
    ASSERT_TRUE(Await([] { return ActorSlotFind(kDemoNpcIds[2]) != kActorNone; }));
    EXPECT_NE(ActorSlotFind(kDemoMonsterIds[3]), kActorNone);

    // Everything the client sent kept to its layout and its order.
    EXPECT_EQ(game_.Refusals(), std::vector<std::string>{});
    EXPECT_EQ(game_.Problems(), std::vector<std::string>{});
    std::vector<uint32_t> codes = Codes(game_.Requests());
    EXPECT_EQ(std::vector<uint32_t>(codes.end() - 5, codes.end()),
              (std::vector<uint32_t>{42, 44, 50, 43, 44}))
        << "parts, complete, walk, ready, complete";
}

// What the client holds after the world's first batches when one of them breaks.
struct Held {
    bool secondNpc, lastNpc, monsters;
};

class MalformedEndToEnd : public WorldEndToEnd {
  protected:
    Held Run(Malformed bad) {
        script_.malformed = bad;
        EXPECT_TRUE(game_.Start(WorldScenario(script_)));
        CharacterStart();
        iClientState = STATE_MAP_WAIT;
        aWorldPartState[0] = WORLD_PART_ASKED;
        Send(Msg(42, U8(1)));
        if (bad == Malformed::kGatedWrongState) {
            // The entry applies; the move fails the batch, and the rest must be asked again,
            // as the wait does with a part that stays asked.
            EXPECT_TRUE(Await([] { return OwnActor() != nullptr; }));
            NetPumpFor(50);
            EXPECT_EQ(aWorldPartState[1], WORLD_PART_ASKED);
            EXPECT_EQ(aWorldPartState[2], 0u);
            for (int part = 2; part <= 4; ++part) {
                Send(Msg(42, U8(static_cast<unsigned>(part))));
                EXPECT_TRUE(
                    Await([part] { return aWorldPartState[part - 1] == WORLD_PART_ARRIVED; }));
            }
        } else {
            EXPECT_TRUE(Await(AllPartsArrived));
        }
        EXPECT_TRUE(AllPartsArrived());
        EnterPlay();
        EXPECT_TRUE(Await([] { return ActorSlotFind(kDemoNpcIds[0]) != kActorNone; }));
        NetPumpFor(100);
        EXPECT_EQ(iLinkState, static_cast<DWORD>(LINK_CONNECTED)) << "none of it closes the link";
        EXPECT_EQ(game_.Refusals(), std::vector<std::string>{});
        return Held{ActorSlotFind(kDemoNpcIds[1]) != kActorNone,
                    ActorSlotFind(kDemoNpcIds[2]) != kActorNone,
                    ActorSlotFind(kDemoMonsterIds[1]) != kActorNone};
    }
};

TEST_F(MalformedEndToEnd, AShortPayloadLosesOnlyItsMessage) {
    const Held h = Run(Malformed::kShortPayload);
    EXPECT_TRUE(h.secondNpc && h.monsters);
    EXPECT_FALSE(h.lastNpc);
}

TEST_F(MalformedEndToEnd, AnUnknownCodeEndsTheBatch) {
    const Held h = Run(Malformed::kUnknownMidBatch);
    EXPECT_FALSE(h.secondNpc || h.monsters || h.lastNpc) << "nothing behind the unknown code";
}

TEST_F(MalformedEndToEnd, ACountRunningPastTheBatchLeavesNobody) {
    const Held h = Run(Malformed::kCountOverflow);
    EXPECT_TRUE(h.secondNpc && h.monsters && h.lastNpc);
}

TEST_F(MalformedEndToEnd, ANameWithoutItsNulEndsInItsField) {
    Run(Malformed::kNameUnterminated);
    const WORD slot = ActorSlotFind(kDemoOtherPlayerId);
    ASSERT_NE(slot, kActorNone);
    EXPECT_STREQ(ActorAt(slot)->m_szName, "SixteenByteName");
}

TEST_F(MalformedEndToEnd, AMoveBeforePlayIsAskedPastPartByPart) {
    const Held h = Run(Malformed::kGatedWrongState);
    EXPECT_TRUE(h.secondNpc && h.monsters && h.lastNpc);
}

} // namespace
