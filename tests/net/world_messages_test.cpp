// The in-game batch on plain bytes, without a socket: the walk over the code table, the actor
// messages and what they write into the actor table, the map change and the re-entry, and the
// world parts with the player-state records they fill. Messages are built with the test
// server's own encoders.
#include "net/lobby.h"
#include "net/net.h"
#include "net/player_state.h"
#include "net/world_messages.h"
#include "platform/testing.h"
#include "shell/gameinit.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/support/net_fixture.h"
#include "tests/support/net_world_fixture.h"
#include "tools/testserver/world.h"
#include "ui/edit_box.h"
#include "ui/ui.h"
#include "ui/ui_state.h"
#include "ui/window_manager.h"
#include "world/follow_camera.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace testserver;

constexpr DWORD kFakeSocket = 4242; // never a handle here: a disconnect only changes the link

// Each test feeds encoded bytes to NetWorldBatch and then reads the client's globals. Those
// globals outlive a test, so SetUp builds a client in play with slot 0 selected and TearDown puts
// back what the tests touch. A test that changes a further global has to reset it itself or add it
// to TearDown.
class WorldBatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The clock stands still at 70000, so the start time that a move stores can be compared
        // exactly.
        TestClockManual(true);
        TestClockSet(70000);
        // The skill list message rewrites these choices, so they are saved here and copied back in
        // TearDown.
        memcpy(choices_, aSkillLevelChoice, sizeof choices_);
        NetMessageTableLoad();
        ASSERT_EQ(NetBuffersAlloc(), 1u);
        // This comes after the message table and the buffers; TearDown releases the three in the
        // reverse order.
        NetWorldTablesMake();
        const std::string record = CharacterRecordBytes(DemoCharacterSlots()[0]);
        // Slot 0 must hold the character whose name Entry() carries, because an entry under
        // another name is dropped. The entry test expects the 4, 2 and 250 set below to come back
        // as stat points, skill points and experience.
        memcpy(&aCharacterSlots[0], record.data(), sizeof aCharacterSlots[0]);
        aCharacterSlots[0].m_wStatPoints = 4;
        aCharacterSlots[0].m_wSkillPoints = 2;
        aCharacterSlots[0].m_dwValue84 = 250;
        iCharIndex = 0;
        Link();
        iClientPhase = PHASE_PLAY;
        iClientState = STATE_PLAY;
        KeepAliveHeard();
    }
    void TearDown() override {
        NetWorldTablesFree();
        NetBuffersFree();
        NetMessageTableUnload();
        hSocket = kNoSocket;
        iLinkState = LINK_IDLE;
        bDisconnectShown = 0;
        szErrorText[0] = 0;
        iClientState = iClientPhase = 0;
        memset(aCharacterSlots, 0, sizeof aCharacterSlots);
        iCharIndex = 0;
        KeepAliveHeard();
        WindowClose(CnltErrorMessage);
        WindowClose(CnltPlayerInfo);
        EditBoxClear(EDIT_SECOND_NAME);
        memcpy(aSkillLevelChoice, choices_, sizeof choices_);
        // Once the clock is no longer manual, the two tick globals go back to 0, since the map
        // change test writes its own numbers into them.
        TestClockManual(false);
        dwTickTime = dwLastSendTime = 0;
    }
    int32_t choices_[kSkillLevelChoices];
    // Tests call this again after a case that closed the link. Without it Disconnected() would
    // still report the earlier case.
    static void Link() {
        hSocket = kFakeSocket;
        iLinkState = LINK_CONNECTED;
        bDisconnectShown = 0;
    }
    static bool Disconnected() { return iLinkState == LINK_CLOSED; }
    // Reading the queue also empties it, so each check sees only the bytes queued since the last
    // one. Most tests use it as a probe: a ping2 put behind a message queues Msg(1), but only if
    // the walk really got that far.
    static std::string Queued() {
        std::string q(reinterpret_cast<const char*>(pSendQueue),
                      static_cast<size_t>(iSendQueueLen));
        SendQueueReset();
        return q;
    }
    // A valid entry that the tests change one field at a time. The name has to match slot 0. The
    // look indices 0, 2, 4 and 5 arrive as head, body, helmet and weapon, and the two map points
    // give the count check something to see.
    static EnterWorld Entry() {
        EnterWorld e;
        e.id = 1000;
        e.name = "Demo";
        e.look[0] = 1, e.look[2] = 3, e.look[4] = 2, e.look[5] = 1;
        e.points = {{10, 20, 30, 40, 50}, {11, 21, 31, 41, 51}};
        return e;
    }
    // This dereferences without a check, so a test must first know that an own actor exists, for
    // example through an ASSERT on the entry's result.
    static ActorRecord& Own() { return *OwnActor(); }
    static ActorRecord& At(int slot) { return *ActorAt(slot); }
    // A live actor of the kind at (x, y) through the appear message of the test server.
    static int PlayerAt(unsigned id, unsigned x, unsigned z) {
        PlayerAppear a;
        a.id = id;
        // Start and target are the same point, so the actor stands still until a test moves it.
        a.x = a.toX = x;
        a.z = a.toZ = z;
        EXPECT_EQ(NetWorldBatch(PlayerAppearMessage(a)), 1u);
        // The batch result alone does not say that the actor was placed: an id beyond the map is
        // passed over with result 1, and then the value returned here is kActorNone.
        return ActorSlotFind(static_cast<WORD>(id));
    }
};

// ---- The walk over the batch ---------------------------------------------------------------

TEST_F(WorldBatchTest, DispatchEndsWhereTheTableSays) {
    EXPECT_EQ(WorldMessageIn(nullptr, 0), 1u);
    EXPECT_EQ(NetWorldBatch(""), 1u) << "an empty batch";

    // A ping applies; code 5 is no code of the table and ends the batch, so the NPC behind it
    // is not read.
    EXPECT_EQ(NetWorldBatch(Msg(kSmPing) + U32(5) + NpcAppearMessage({})), 1u);
    EXPECT_EQ(iIdleTicks, kPingAfter) << "the next count pings";
    // 2001 is the id that a default NpcAppear carries. Looking it up tells whether the walk
    // reached the message behind the one under test.
    EXPECT_EQ(ActorSlotFind(2001), kActorNone);
    // An unknown code ends the batch with result 1, not 0. Its size cannot be known, so nothing
    // behind it can be read, yet it does not count as a failure.
    EXPECT_EQ(NetWorldBatch(U32(338) + NpcAppearMessage({})), 1u) << "above the table";
    EXPECT_EQ(ActorSlotFind(2001), kActorNone);

    // A short payload fails the batch; what stood before it is applied.
    const std::string npc = NpcAppearMessage({});
    NpcAppear second;
    second.id = 2002;
    // The whole message for 2002 stands first and the cut one for 2001 second. Messages are
    // applied as the walk goes, and a later failure does not take them back.
    EXPECT_EQ(NetWorldBatch(NpcAppearMessage(second) + npc.substr(0, npc.size() - 1)), 0u);
    EXPECT_NE(ActorSlotFind(2002), kActorNone);
    EXPECT_EQ(ActorSlotFind(2001), kActorNone);
    // A code is four bytes long. Two left-over bytes are a failure, unlike an unknown code, which
    // ends the batch with 1.
    EXPECT_EQ(NetWorldBatch(U16(0)), 0u) << "a code cut short";

    // A code for play only, outside play, fails before its payload is looked at.
    iClientState = STATE_MAP_WAIT;
    // The empty move list is well formed, so only the state can make it fail. The same bytes pass
    // below once the state is STATE_PLAY again.
    EXPECT_EQ(NetWorldBatch(ActorsMoveMessage({}) + npc), 0u);
    EXPECT_EQ(ActorSlotFind(2001), kActorNone);
    iClientState = STATE_PLAY;
    EXPECT_EQ(NetWorldBatch(ActorsMoveMessage({}) + npc), 1u);
    EXPECT_NE(ActorSlotFind(2001), kActorNone);
}

// Every code of the table is passed over by exactly its size: a ping2 behind each is read
// (it queues a pong). Codes told elsewhere are only skipped.
TEST_F(WorldBatchTest, EveryCodeIsPassedOverByItsExactSize) {
    struct Case {
        DWORD code;
        std::string payload;
    };
    auto zeros = [](size_t n) { return std::string(n, '\0'); };
    // Lists carry a count of 2 and two entries, so that the entry size is checked too.
    auto list32 = [&](size_t base, size_t unit) { return U32(2) + zeros(base - 4 + 2 * unit); };
    // The base size includes the count field itself. For list16(4, 12) that is 2 bytes of count, 2
    // zero bytes and 2 x 12 bytes of entries, 28 in all; list32(4, 12) also comes to 28, with a
    // 4-byte count and no filler.
    auto list16 = [&](size_t base, size_t unit) { return U16(2) + zeros(base - 2 + 2 * unit); };
    // A message with a length inside it needs a value that agrees with its bytes. Code 237 has a
    // fixed part of 5 + 1 + 6 = 12 bytes, whose count of 3 announces 3 x 4 = 12 more. Code 284 has
    // 2 + 2 + 12 = 16 fixed bytes, and its count of 2 announces 8. When a size in the client's
    // table changes, the row here has to change with it.
    const std::vector<Case> cases = {
        {51, ""},
        {202, ""},
        {215, list32(4, 2)},
        {220, zeros(22) + U16(3) + "abc"},
        {221, list32(4, 8)},
        {222, list32(4, 12)},
        {223, zeros(8)},
        {230, zeros(4)},
        {231, zeros(12)},
        {232, zeros(12)},
        {233, zeros(12)},
        {234, list32(4, 4)},
        {235, ""},
        {236, zeros(16)},
        {237, zeros(5) + U8(3) + zeros(6) + zeros(12)},
        {238, zeros(4)},
        {239, zeros(4)},
        {240, ""},
        {241, zeros(8)},
        {242, zeros(4)},
        {243, zeros(8)},
        {244, zeros(4)},
        {245, zeros(12)},
        {246, list32(4, 8)},
        {247, zeros(4)},
        {248, zeros(4)},
        {249, zeros(4)},
        {250, zeros(4)},
        {251, zeros(4)},
        {252, zeros(4)},
        {253, list32(4, 8)},
        {254, list32(4, 8)},
        {255, zeros(4)},
        {256, zeros(4)},
        {257, zeros(20)},
        {258, zeros(32)},
        {259, zeros(32)},
        {265, list16(4, 12)},
        {266, list16(4, 12)},
        {267, zeros(4)},
        {270, ""},
        {271, ""},
        {272, list16(4, 12)},
        {275, zeros(4)},
        {276, zeros(4) + U16(5) + zeros(2) + "hello"},
        {280, zeros(28)},
        {281, list32(4, 2)},
        {282, zeros(2) + U16(4) + "desc"},
        {284, zeros(2) + U16(2) + zeros(12) + zeros(8)},
        {290, ""},
        {291, list16(4, 20)},
        {292, list16(4, 20)},
        {293, list16(4, 20)},
        {300, ""},
        {301, ""},
        {302, zeros(4)},
        {303, zeros(16)},
        {304, zeros(6) + U16(2) + "ok"},
        {310, zeros(364)},
        {311, zeros(24)},
        {312, ""},
        {313, ""},
        {314, zeros(144)},
        {315, zeros(24)},
        {316, ""},
        {317, zeros(4)},
        {320, ""},
        {321, zeros(16)},
        {322, ""},
        {323, ""},
        {324, ""},
        {325, zeros(124)},
        {330, list16(4, 28)},
        {335, zeros(628)},
        {336, zeros(24)},
        {337, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        SendQueueReset();
        // The result alone would not catch a wrong size: a walk that lands between two messages
        // may meet an unknown code and still end with 1. The pong checked next appears only if the
        // walk stands exactly on the ping2.
        EXPECT_EQ(NetWorldBatch(Msg(c.code, c.payload) + Msg(kSmPing2)), 1u);
        EXPECT_EQ(Queued(), Msg(1)) << "the message behind it was read";
        // One byte less, and the message no longer fits.
        if (!c.payload.empty()) {
            // No ping2 follows here, because its bytes would fill the gap and the shortened
            // message would seem to fit.
            EXPECT_EQ(NetWorldBatch(Msg(c.code, c.payload.substr(0, c.payload.size() - 1))), 0u);
        }
    }
}

TEST_F(WorldBatchTest, CountsFromTheWireAreBounded) {
    struct Case {
        const char* what;
        std::string batch;
        DWORD result;
    };
    // Where a count is over its limit, the batch still carries all the bytes it announces, such as
    // 31 x 8 for the skills or 11 x 12 for the equipment. The failure therefore comes from the
    // limit and not from a short batch. In the overflow case, entries of 8 bytes would come to
    // 0x100000008, which is 8 when kept in 32 bits.
    const std::vector<Case> cases = {
        {"a leave whose count runs past the batch", ActorsLeaveMessage({1, 2}, 0xFFFFFFFFu), 0},
        {"a count whose size overflows 32 bits",
         ActorsMoveMessage({}).substr(0, 4) + U32(0x20000001), 0},
        {"31 learned skills", SkillListMessage({}, 31) + std::string(31 * 8, '\0'), 0},
        {"11 equipment entries", Msg(265, U16(11) + U16(0) + std::string(11 * 12, '\0')), 0},
        {"31 inventory entries", Msg(266, U16(31) + U16(0) + std::string(31 * 12, '\0')), 0},
        {"a ranged attack on nobody", Msg(284, std::string(16, '\0')), 0},
        {"a ranged attack on 25", Msg(284, U16(0) + U16(25) + std::string(12 + 100, '\0')), 0},
        {"an item text of 2049", Msg(282, U16(0) + U16(2049) + std::string(2049, 'x')), 0},
        // 25 targets do nothing but are still passed over: 12 + 100 bytes.
        {"a skill effect on 25",
         Msg(237, std::string(5, '\0') + U8(25) + std::string(106, '\0')) + Msg(kSmPing2), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SendQueueReset();
        EXPECT_EQ(NetWorldBatch(c.batch), c.result);
        // Only the last case carries a ping2, so it is the only one that expects a pong.
        EXPECT_EQ(Queued(), c.result ? Msg(1) : "");
    }
}

TEST_F(WorldBatchTest, KeepAliveInsideTheBatch) {
    // Both values start away from 0, otherwise a pong that did nothing would pass unnoticed.
    iIdleTicks = 200;
    bPingPending = 1;
    EXPECT_EQ(NetWorldBatch(Msg(kSmPong)), 1u);
    EXPECT_EQ(iIdleTicks, 0u);
    EXPECT_EQ(bPingPending, 0u);
    iIdleTicks = 200;
    bPingPending = 1;
    EXPECT_EQ(NetWorldBatch(Msg(kSmPong2) + Msg(kSmPing2)), 1u);
    EXPECT_EQ(iIdleTicks, 0u);
    EXPECT_EQ(bPingPending, 0u);
    EXPECT_EQ(Queued(), Msg(1));
    // While a map loads a server ping counts as a pong.
    iClientState = STATE_MAPCHANGE_LOAD;
    // In play the same ping raises the count to kPingAfter, as the first test checks, so that the
    // client answers with a ping of its own. Here the count has to drop to 0 instead.
    iIdleTicks = 200;
    EXPECT_EQ(NetWorldBatch(Msg(kSmPing)), 1u);
    EXPECT_EQ(iIdleTicks, 0u);
}

// ---- Entering the world --------------------------------------------------------------------

TEST_F(WorldBatchTest, EnterWorldFillsTheOwnRecordAndThePlayerState) {
    iClientPhase = PHASE_LOADING;
    iClientState = STATE_MAP_WAIT;
    // Part 0 is the entry itself. Its arrival makes the client ask for part 1, the skill list;
    // that leads to part 2, the equipment, and then to part 3, the inventory. Each message moves
    // the chain on by one only while the client waits for the world.
    aWorldPartState[0] = WORLD_PART_ASKED;
    // The money is taken from the selected character's slot; the entry test finds it again in
    // iMoney.
    aCharacterSlots[0].m_dwMoney = 1234;
    EnterWorld e = Entry();
    // The first two gauges are HP and its maximum. With both at 49999 the HP bar must read 100
    // percent.
    e.gauge[0] = 49999; // the largest value taken
    e.gauge[1] = 49999;
    ASSERT_EQ(NetWorldBatch(EnterWorldMessage(e)), 1u);
    EXPECT_FALSE(Disconnected());
    // Slot 1 is the first one given out, even in an empty table. The id map holds 0 for an id that
    // has no actor, so 0 could not also name a live slot.
    ASSERT_EQ(wOwnActorSlot, 1);
    EXPECT_EQ(wOwnActorId, 1000);
    EXPECT_EQ(ActorSlotFind(1000), 1);
    const ActorRecord& a = Own();
    EXPECT_EQ(a.m_iId, 1000u);
    EXPECT_STREQ(a.m_szName, "Demo");
    EXPECT_EQ(a.m_iKind, ACTOR_PLAYER);
    EXPECT_EQ(a.m_bUsed, 1);
    EXPECT_EQ(a.m_bPresent, 1);
    EXPECT_EQ(a.m_bRefreshZ, 1);
    EXPECT_EQ(a.m_bShowHp, 1);
    EXPECT_FLOAT_EQ(a.m_fShade, 1.0f);
    EXPECT_EQ(a.m_iSex, 1);
    EXPECT_EQ(a.m_iJob, 3);
    EXPECT_EQ(a.m_iLevel, 12);
    EXPECT_EQ(a.m_iExp, 250u);
    EXPECT_EQ(a.m_iExpNext, 1000u);
    EXPECT_EQ(a.m_iHp, 49999);
    EXPECT_EQ(a.m_iMp, 60);
    EXPECT_EQ(a.m_iStMax, 100);
    EXPECT_EQ(a.m_iSpeed, 100);
    EXPECT_EQ(a.m_iHead, 1);
    EXPECT_EQ(a.m_iBody, 3);
    EXPECT_EQ(a.m_iHelmet, 2);
    EXPECT_EQ(a.m_iWeapon, 1);
    EXPECT_EQ(a.m_iMap, 10);
    EXPECT_FLOAT_EQ(a.m_fX, 128.0f);
    EXPECT_FLOAT_EQ(a.m_fY, 126.0f);
    EXPECT_FLOAT_EQ(a.m_fMoveTime, 0.0f);
    EXPECT_EQ(a.m_iMotion, 0);
    for (int32_t f : a.m_iBuiltFrame)
        EXPECT_EQ(f, 9999);
    // The shadow samples its whole texture.
    EXPECT_FLOAT_EQ(a.m_ShadowQuad[0].u, 1.0f);
    EXPECT_FLOAT_EQ(a.m_ShadowQuad[3].v, 1.0f);

    EXPECT_EQ(iOwnValue, 5u);
    EXPECT_EQ(iSkillCapacityMax, 20u);
    // Nothing is used yet, because the used capacity is summed up from the skill list, which
    // arrives later.
    EXPECT_EQ(iSkillCapacityUsed, 0u);
    EXPECT_EQ(byStatA1, 12u);
    EXPECT_EQ(byStatB4, 4u);
    EXPECT_EQ(iOwnAttr1, 400u);
    EXPECT_EQ(iOwnAttr5, 9u);
    EXPECT_EQ(iOwnAttr7, 900u);
    EXPECT_EQ(iMoney, 1234u);
    EXPECT_EQ(iStatPoints, 4u);
    EXPECT_EQ(iSkillPoints, 2u);
    ASSERT_EQ(iMapPointCount, 2u);
    EXPECT_EQ(aMapPoints[1].m_wColumn, 11);
    EXPECT_EQ(aMapPoints[1].m_dwValue, 31u);
    EXPECT_FLOAT_EQ(fHpPercent, 100.0f);
    // MP is 60 at 75 percent, which means a maximum of 80. The experience bar further down is 250
    // of 1000, so 25 percent.
    EXPECT_FLOAT_EQ(fMpPercent, 75.0f);
    EXPECT_FLOAT_EQ(fMpTrail, 75.0f);
    EXPECT_FLOAT_EQ(fExpPercent, 25.0f);

    // No ground under it: height 0; the camera follows from 50 above.
    EXPECT_FLOAT_EQ(a.m_fZ, 0.0f);
    EXPECT_FLOAT_EQ(vCameraTarget.x, 128.0f);
    EXPECT_FLOAT_EQ(vCameraLookAt.z, 50.0f);

    EXPECT_EQ(aWorldPartState[0], WORLD_PART_ARRIVED);
    EXPECT_EQ(aWorldPartState[1], WORLD_PART_ASKED);
    // The bar stands at 60 and may run on to 70 while the skill list is awaited. The wait count
    // starts anew at 38 with each part that is asked for.
    EXPECT_FLOAT_EQ(fLoadPercent, 60.0f);
    EXPECT_FLOAT_EQ(fLoadTarget, 70.0f);
    EXPECT_EQ(iWorldWaitTicks, 38u);
    // The entry's values pass the check made after a map change: one set of bounds.
    EXPECT_EQ(OwnValuesInRange(), 1u);
}

TEST_F(WorldBatchTest, EnterWorldBoundsDisconnect) {
    struct Case {
        const char* what;
        void (*change)(EnterWorld&);
        bool taken;
    };
    // Where a limit has a row with true, that row is the largest value accepted, and the refused
    // row is usually one above it. Each row changes a single field of a valid entry, so a refusal
    // can only come from that field. The lambdas capture nothing, which lets them be stored as
    // plain function pointers.
    const Case cases[] = {
        {"own id 4799", [](EnterWorld& e) { e.id = 4799; }, true},
        {"own id 4800, beyond the id map", [](EnterWorld& e) { e.id = 4800; }, false},
        {"own id 10000", [](EnterWorld& e) { e.id = 10000; }, false},
        {"team 4", [](EnterWorld& e) { e.team = 4; }, false},
        {"dead 2", [](EnterWorld& e) { e.dead = 2; }, false},
        {"value 31", [](EnterWorld& e) { e.ownValue = 31; }, false},
        {"capacity 31", [](EnterWorld& e) { e.capacity = 31; }, false},
        {"HP 50000", [](EnterWorld& e) { e.gauge[0] = 50000; }, false},
        {"ST maximum 50000", [](EnterWorld& e) { e.gauge[5] = 50000; }, false},
        {"stat 199", [](EnterWorld& e) { e.statA[3] = 199; }, true},
        {"stat 200", [](EnterWorld& e) { e.statB[0] = 200; }, false},
        {"speed 2001", [](EnterWorld& e) { e.speed = 2001; }, false},
        {"first attribute 10001", [](EnterWorld& e) { e.attr[0] = 10001; }, false},
        {"second attribute 101", [](EnterWorld& e) { e.attr[1] = 101; }, false},
        {"third attribute 255", [](EnterWorld& e) { e.attr[2] = 255; }, true},
        {"head 99", [](EnterWorld& e) { e.look[0] = 99; }, true},
        {"head 100, beyond the head table", [](EnterWorld& e) { e.look[0] = 100; }, false},
        {"body 31", [](EnterWorld& e) { e.look[2] = 31; }, true},
        {"body 32, beyond the body table", [](EnterWorld& e) { e.look[2] = 32; }, false},
        {"map 34", [](EnterWorld& e) { e.map = 34; }, false},
        {"11 map points", [](EnterWorld& e) { e.pointCount = 11; }, false},
        {"x 0", [](EnterWorld& e) { e.x = 0; }, false},
        {"x 1000", [](EnterWorld& e) { e.x = 1000; }, true},
        {"z 1001", [](EnterWorld& e) { e.z = 1001; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An accepted case leaves an own actor behind and a refused one a closed link. Table, ids,
        // link and state are all set back, so that the order of the rows does not matter.
        ActorTableClear();
        wOwnActorSlot = kActorNone;
        wOwnActorId = kNoActorId;
        Link();
        iClientState = STATE_MAP_WAIT;
        EnterWorld e = Entry();
        c.change(e);
        EXPECT_EQ(NetWorldBatch(EnterWorldMessage(e)), c.taken ? 1u : 0u);
        EXPECT_EQ(Disconnected(), !c.taken);
        EXPECT_EQ(OwnActor() != nullptr, c.taken);
        if (!c.taken) {
            EXPECT_EQ(wOwnActorId, kNoActorId);
            // Slot 1 is still free, so the values are checked before any record is filled, and a
            // refused entry leaves no half-made actor.
            EXPECT_EQ(ActorSlotFirstFree(), 1) << "nothing was placed";
        }
    }
}

TEST_F(WorldBatchTest, EnterWorldForAnotherNameOrStateOrCutShort) {
    // Another character's entry is dropped, the link stays.
    iClientState = STATE_MAP_WAIT;
    EnterWorld e = Entry();
    e.name = "Second";
    // The result is 0, so the ping2 behind the entry is not read and no pong is queued, even
    // though the link stays up.
    EXPECT_EQ(NetWorldBatch(EnterWorldMessage(e) + Msg(kSmPing2)), 0u);
    EXPECT_FALSE(Disconnected());
    EXPECT_EQ(OwnActor(), nullptr);
    EXPECT_EQ(wOwnActorId, kNoActorId);
    EXPECT_EQ(aWorldPartState[0], 0u);
    EXPECT_EQ(Queued(), "");
    // Compared over all 16 bytes: a byte behind the NUL counts.
    e.name = std::string("Demo\0x", 6);
    EXPECT_EQ(NetWorldBatch(EnterWorldMessage(e)), 0u);
    EXPECT_EQ(OwnActor(), nullptr);

    // In the wait after a map change the parts stay as they are.
    iClientState = STATE_MAPCHANGE_WAIT;
    // Part 0 is marked as asked to show that the entry leaves it so. In STATE_MAP_WAIT the same
    // message would mark it as arrived and ask for part 1.
    aWorldPartState[0] = WORLD_PART_ASKED;
    EXPECT_EQ(NetWorldBatch(EnterWorldMessage(Entry())), 1u);
    EXPECT_NE(OwnActor(), nullptr);
    EXPECT_EQ(aWorldPartState[0], WORLD_PART_ASKED);
    EXPECT_EQ(aWorldPartState[1], 0u);
    EXPECT_FLOAT_EQ(fLoadPercent, 0.0f);

    // Outside the two waits it is out of place: the link goes.
    iClientState = STATE_MAP_LOAD;
    // STATE_MAP_LOAD is not one of the two waiting states. A well-formed entry is refused there,
    // and the link is closed as for a value out of range.
    EXPECT_EQ(NetWorldBatch(EnterWorldMessage(Entry())), 0u);
    EXPECT_TRUE(Disconnected());

    // Cut short: no own character, and the link goes.
    Link();
    iClientState = STATE_MAP_WAIT;
    // An id from before is set on purpose, so that the check below can see the failed entry clear
    // it.
    wOwnActorId = 1000;
    const std::string m = EnterWorldMessage(Entry());
    EXPECT_EQ(NetWorldBatch(m.substr(0, m.size() - 1)), 0u);
    EXPECT_EQ(wOwnActorId, kNoActorId);
    EXPECT_TRUE(Disconnected());
}

TEST_F(WorldBatchTest, EnterWorldMoneyAboveItsLimitIsZeroAndAFullTableGoesOn) {
    iClientState = STATE_MAP_WAIT;
    // Too much money is not a reason to refuse the entry: the character enters with 0.
    // OwnValuesInRange also rejects 99999999, so keeping the number would fail that check later.
    aCharacterSlots[0].m_dwMoney = 99999999;
    ASSERT_EQ(NetWorldBatch(EnterWorldMessage(Entry())), 1u);
    EXPECT_EQ(iMoney, 0u);

    // No free slot: no own character, and the batch goes on.
    ActorTableClear();
    // The loop starts at 1 because slot 0 is not given out. With the others marked as used, the
    // search for a free slot finds none.
    for (int slot = 1; slot < kActorSlots; ++slot)
        At(slot).m_bUsed = 1;
    EXPECT_EQ(NetWorldBatch(EnterWorldMessage(Entry()) + Msg(kSmPing2)), 1u);
    EXPECT_EQ(wOwnActorId, kNoActorId);
    EXPECT_EQ(Queued(), Msg(1));
    EXPECT_FALSE(Disconnected());
}

// ---- Actors appearing, leaving, moving -----------------------------------------------------

TEST_F(WorldBatchTest, AppearReusesALiveSlotElseTakesTheLowestFree) {
    EXPECT_EQ(PlayerAt(7, 10, 10), 1);
    EXPECT_EQ(PlayerAt(8, 11, 11), 2);
    // The odd value marks the old record. It must be gone after the second appear message, which
    // shows that the slot is kept but its contents are not.
    At(1).m_iHitTimer = 55;
    EXPECT_EQ(PlayerAt(7, 12, 12), 1) << "the same id keeps its slot";
    EXPECT_EQ(At(1).m_iHitTimer, 0) << "with a cleared record";
    EXPECT_FLOAT_EQ(At(1).m_fX, 12.0f);
    // A leaving actor keeps its slot while it fades: the next one takes the lowest free.
    EXPECT_EQ(NetWorldBatch(ActorsLeaveMessage({8})), 1u);
    // Slot 2 still belongs to the fading actor 8, so the new one gets 3. Handing out slot 2 now
    // would overwrite a record that is still in use.
    EXPECT_EQ(PlayerAt(9, 1, 1), 3);
    At(2) = ActorRecord{}; // the fade is over
    EXPECT_EQ(PlayerAt(10, 1, 1), 2);
    // An id beyond the id map could never leave again: it is not taken in.
    EXPECT_EQ(PlayerAt(4800, 1, 1), kActorNone);
    // Slots 1 to 3 are taken, so 4 shows that the refused id did not use one up.
    EXPECT_EQ(ActorSlotFirstFree(), 4);
}

TEST_F(WorldBatchTest, PlayerAppearFields) {
    PlayerAppear p;
    p.id = 77;
    p.dead = 1;
    p.team = 3;
    // The name fills all 16 bytes. The copy keeps 15 characters and ends them with a NUL, so the
    // last character, the exclamation mark, is lost.
    p.name = "SixteenByteName!"; // no NUL in its field
    p.x = 100, p.z = 200;
    p.facing = 65535; // 655.35 radians
    // From (100, 200) to (110, 180) in 10 units of time gives steps of +1 and -2. The message's z
    // goes into the record's Y; the record's own Z is the height.
    p.moveTime = 10, p.toX = 110, p.toZ = 180;
    p.speed = 150, p.sex = 2, p.body = 4, p.job = 5, p.level = 9;
    p.status = 0x21, p.status2 = 0x10;
    ASSERT_EQ(NetWorldBatch(PlayerAppearMessage(p)), 1u);
    const ActorRecord& a = At(ActorSlotFind(77));
    EXPECT_STREQ(a.m_szName, "SixteenByteName");
    EXPECT_EQ(a.m_iTeam, 3);
    EXPECT_EQ(a.m_iKind, ACTOR_PLAYER);
    EXPECT_GE(a.m_fAngle, 0.0f);
    EXPECT_LT(a.m_fAngle, 6.28319f);
    // 655.35 radians are 104 whole turns of 6.28319, or 653.45, and a rest of about 1.898. The
    // tolerance is wider than elsewhere, since the error of the reduction grows with the number of
    // turns.
    EXPECT_NEAR(a.m_fAngle, std::fmod(655.35f, 6.28319f), 1e-3);
    EXPECT_FLOAT_EQ(a.m_fMoveTime, 10.0f);
    EXPECT_FLOAT_EQ(a.m_fStepX, 1.0f);
    EXPECT_FLOAT_EQ(a.m_fStepY, -2.0f);
    EXPECT_EQ(a.m_dwMoveClock[0], 70000u) << "the move starts now";
    EXPECT_EQ(a.m_dwMoveClock[2], 70000u);
    EXPECT_EQ(a.m_iSpeed, 150);
    EXPECT_EQ(a.m_iRace, 4);
    EXPECT_EQ(a.m_iJob, 5);
    EXPECT_EQ(a.m_iHead, 11);
    EXPECT_EQ(a.m_iBody, 7);
    EXPECT_EQ(a.m_wStatus, 0x21);
    EXPECT_EQ(a.m_bDead, 1);
    EXPECT_EQ(a.m_bShopOpen, 1);
    // The player is also marked dead, and the shop pose is still the one expected. A dead monster
    // in the next test gets motion 4.
    EXPECT_EQ(a.m_iMotion, 2) << "the shop pose";

    // A move time of 0 moves nothing, and divides by nothing.
    p.id = 78;
    p.moveTime = 0;
    p.dead = 0, p.status2 = 0;
    ASSERT_EQ(NetWorldBatch(PlayerAppearMessage(p)), 1u);
    const ActorRecord& b = At(ActorSlotFind(78));
    EXPECT_EQ(b.m_fStepX, 0.0f);
    EXPECT_EQ(b.m_fStepY, 0.0f);
    EXPECT_EQ(b.m_iMotion, 0);
}

TEST_F(WorldBatchTest, NpcsAndMonstersAppear) {
    NpcAppear n;
    n.id = 21, n.name = "Keeper", n.x = 5, n.z = 6, n.facing = 314, n.model = 3;
    MonsterAppear m;
    m.id = 31, m.model = 2, m.level = 8, m.dead = 1, m.x = 7, m.z = 8, m.type = 200;
    // The way is 4 units along x in a time of 4, so the step is 1.
    m.moveTime = 4, m.toX = 11, m.toZ = 8, m.hp = 20, m.hpMax = 40, m.status = 4;
    ASSERT_EQ(NetWorldBatch(NpcAppearMessage(n) + MonsterAppearMessage(m)), 1u);
    const ActorRecord& npc = At(ActorSlotFind(21));
    EXPECT_EQ(npc.m_iKind, ACTOR_NPC);
    EXPECT_EQ(npc.m_iType, 3);
    EXPECT_EQ(npc.m_iLevel, 1);
    // The test sets no level, hit points, speed or guild on the NPC, so these checks hold the
    // values that an NPC gets without them.
    EXPECT_EQ(npc.m_iHp, 9999);
    EXPECT_EQ(npc.m_iSpeed, 100);
    EXPECT_EQ(npc.m_iGuildId, 1000000u);
    EXPECT_EQ(npc.m_iAllianceId, 1000000u);
    EXPECT_NEAR(npc.m_fAngle, 3.14f, 1e-5);
    EXPECT_FLOAT_EQ(npc.m_ShadowQuad[0].u, 1.0f) << "its shadow samples the texture too";
    const ActorRecord& mon = At(ActorSlotFind(31));
    EXPECT_EQ(mon.m_iKind, ACTOR_MONSTER);
    EXPECT_EQ(mon.m_iRace, 2);
    EXPECT_EQ(mon.m_iType, 200);
    EXPECT_EQ(mon.m_iLevel, 8);
    EXPECT_EQ(mon.m_iHpMax, 40);
    EXPECT_EQ(mon.m_wStatus, 4);
    EXPECT_EQ(mon.m_bDead, 1);
    EXPECT_EQ(mon.m_iMotion, 4);
    EXPECT_FLOAT_EQ(mon.m_fStepX, 1.0f);
    EXPECT_FLOAT_EQ(mon.m_ShadowQuad[2].v, 1.0f);
}

TEST_F(WorldBatchTest, LeaveFadesOutAndClearsTheIdMapEntry) {
    const int slot = PlayerAt(40, 1, 1);
    ActorRecord& a = At(slot);
    // The fade starts from the alpha in the tint's top byte. 0x80 is 128, so it starts at 128 /
    // 255, about 0.5, and a half transparent actor does not flash up before it fades.
    a.m_dwTint = 0x80FFFFFF;
    // The fields set here all start with a value that the leave must remove. An actor that is
    // fading must not walk on, finish a cast or go on speaking.
    a.m_fMoveTime = 3.0f;
    a.m_fCastDone = 1.0f;
    a.m_iCastTarget = 5;
    a.m_bShowHp = 1;
    a.m_iEmotion = 4;
    a.m_iSpeechTime = 90;
    strcpy(a.m_szSpeech, "hello");
    // The window is tied to the actor by its slot. If it stayed open, it could show whoever takes
    // that slot next.
    wInfoActorSlot = static_cast<WORD>(slot);
    WindowOpen(CnltPlayerInfo);
    ASSERT_EQ(NetWorldBatch(ActorsLeaveMessage({40, 41})), 1u) << "an unknown id is skipped";
    // The id map entry goes at once, while the record stays until the fade ends. Messages for id
    // 40 therefore no longer find the fading actor.
    EXPECT_EQ(pActorSlotMap[40], 0);
    EXPECT_EQ(ActorSlotFind(40), kActorNone);
    EXPECT_EQ(a.m_bUsed, 1) << "it keeps its slot while it fades";
    EXPECT_EQ(a.m_bPresent, 0);
    EXPECT_NEAR(a.m_fFade, 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(a.m_fMoveTime, 0.0f);
    EXPECT_EQ(a.m_fCastDone, 0.0f);
    // A cleared cast target is 9999 and not 0, unlike the other fields checked here.
    EXPECT_EQ(a.m_iCastTarget, 9999);
    EXPECT_EQ(a.m_bShowHp, 0);
    EXPECT_EQ(a.m_iEmotion, 0);
    EXPECT_EQ(a.m_iSpeechTime, 0);
    EXPECT_STREQ(a.m_szSpeech, "");
    EXPECT_EQ(WindowIsOpen(CnltPlayerInfo), 0u) << "the window that showed it closed";
    // A second leave finds nothing.
    EXPECT_EQ(NetWorldBatch(ActorsLeaveMessage({40})), 1u);
}

TEST_F(WorldBatchTest, MovesSetTargetsStepsAndTime) {
    const int slot = PlayerAt(50, 100, 100);
    // No entries: 4 bytes, nothing changes, and the next message is read.
    EXPECT_EQ(NetWorldBatch(ActorsMoveMessage({}) + Msg(kSmPing2)), 1u);
    EXPECT_EQ(Queued(), Msg(1));
    ActorRecord& a = At(slot);
    // The flag is cleared first, so that the check below shows the move setting it and not the
    // appear message.
    a.m_bRefreshZ = 0;
    // Id 49 has no actor and is skipped without failing the list. For id 50 the steps are (120 -
    // 100) / 20 = 1 and (90 - 100) / 20 = -0.5.
    ASSERT_EQ(NetWorldBatch(ActorsMoveMessage({{49, 5, 1, 1}, {50, 20, 120, 90}})), 1u);
    EXPECT_FLOAT_EQ(a.m_fMoveTime, 20.0f);
    EXPECT_FLOAT_EQ(a.m_fMoveToX, 120.0f);
    EXPECT_FLOAT_EQ(a.m_fMoveToY, 90.0f);
    EXPECT_FLOAT_EQ(a.m_fStepX, 1.0f);
    EXPECT_FLOAT_EQ(a.m_fStepY, -0.5f);
    EXPECT_EQ(a.m_bRefreshZ, 1);
    EXPECT_EQ(a.m_dwMoveClock[0], 70000u);
    ASSERT_EQ(NetWorldBatch(ActorsMoveMessage({{50, 0, 130, 130}})), 1u);
    EXPECT_EQ(a.m_fMoveTime, 0.0f);
    EXPECT_EQ(a.m_fStepX, 0.0f) << "a move time of 0 divides by nothing";
}

TEST_F(WorldBatchTest, MoveModesStopOrMoveWithinOneToFiveTenths) {
    struct Case {
        const char* what;
        float fromX; // the wire's positions are whole units: short ways start off the grid
        unsigned x, z;
        uint32_t mode;
        float moveTime;
    };
    // In mode 1 the time equals the distance, held between 1 and 5: 3 stays 3, 0.5 is raised to 1
    // and 12 is cut to 5. A way as short as 0.05 is no move at all. The last case is far away, so
    // its stop can only come from the mode.
    const Case cases[] = {
        {"0.05 away stops", 100.05f, 100, 100, 1, 0.0f},
        {"12 away takes 5", 100.0f, 112, 100, 1, 5.0f},
        {"0.5 away takes 1", 100.5f, 100, 100, 1, 1.0f},
        {"3 away takes 3", 100.0f, 100, 103, 1, 3.0f},
        {"another mode stops and faces", 100.0f, 130, 130, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int slot = PlayerAt(60, 100, 100);
        ActorRecord& a = At(slot);
        // A time of 7 is none of the expected results, so a message that left the old move running
        // would be noticed.
        a.m_fMoveTime = 7.0f;
        a.m_fX = c.fromX;
        ASSERT_EQ(NetWorldBatch(ActorsMoveModeMessage({{60, c.x, c.z, 157, c.mode}})), 1u);
        EXPECT_FLOAT_EQ(a.m_fMoveTime, c.moveTime);
        if (c.moveTime == 0.0f) {
            EXPECT_FLOAT_EQ(a.m_fMoveToX, a.m_fX) << "stopped where it stands";
            EXPECT_FLOAT_EQ(a.m_fMoveToY, a.m_fY);
        } else {
            EXPECT_FLOAT_EQ(a.m_fMoveToX, static_cast<float>(c.x));
            // Step times time has to cover the whole way. For 12 units in a time of 5 the step is
            // 2.4.
            EXPECT_FLOAT_EQ(a.m_fStepX * c.moveTime, c.x - a.m_fX);
        }
        // The wire's 157 is 1.57 radians. The angle is left unchecked for the one case that stops
        // in mode 1.
        if (c.mode != 1 || c.moveTime > 0.0f) {
            EXPECT_NEAR(a.m_fAngle, 1.57f, 1e-5);
        }
    }
}

TEST_F(WorldBatchTest, PlacingTheOwnActorStartsTheChase) {
    iClientState = STATE_MAP_WAIT;
    ASSERT_EQ(NetWorldBatch(EnterWorldMessage(Entry())), 1u);
    iClientState = STATE_PLAY;
    const int other = PlayerAt(70, 5, 5);
    // Another actor is placed first, while no chase is running. That way bCameraChase can still be
    // checked as 0.
    ASSERT_EQ(NetWorldBatch(ActorPlaceMessage(70, 9, 9, 100)), 1u);
    EXPECT_FLOAT_EQ(At(other).m_fX, 9.0f);
    EXPECT_FLOAT_EQ(At(other).m_fMoveToY, 9.0f);
    EXPECT_EQ(bCameraChase, 0u) << "only the own actor moves the camera";

    ASSERT_EQ(NetWorldBatch(ActorPlaceMessage(1000, 140, 130, 0)), 1u);
    EXPECT_FLOAT_EQ(Own().m_fX, 140.0f);
    EXPECT_FLOAT_EQ(Own().m_fMoveToX, 140.0f);
    EXPECT_EQ(Own().m_bRefreshZ, 1);
    EXPECT_FLOAT_EQ(vCameraTarget.x, 140.0f);
    EXPECT_FLOAT_EQ(vCameraTarget.y, 130.0f);
    EXPECT_FLOAT_EQ(vCameraChaseVel.z, 3.0f);
    EXPECT_EQ(bCameraChase, 1u);
    // -0.5 differs from the starting speed of 3, so a second placement that started the chase over
    // would show.
    vCameraChaseVel.z = -0.5f; // a chase under way keeps its speed
    ASSERT_EQ(NetWorldBatch(ActorPlaceMessage(1000, 141, 130, 0)), 1u);
    EXPECT_FLOAT_EQ(vCameraChaseVel.z, -0.5f);
}

TEST_F(WorldBatchTest, ChatIsCutAtItsBoundAndHandedOn) {
    const std::string text(600, 'c');
    ASSERT_EQ(NetWorldBatch(ChatMessage(3, "SixteenByteName!", 500, text) + Msg(kSmPing2)), 1u);
    EXPECT_EQ(Queued(), Msg(1)) << "passed over by its whole length";
    ASSERT_EQ(NetChatRecord().size(), 1u);
    const ChatShown& c = NetChatRecord()[0];
    EXPECT_EQ(c.kind, 3);
    EXPECT_EQ(c.speaker, 500);
    EXPECT_EQ(c.name, "SixteenByteName");
    // The kept text is 511 characters, while the walk still has to pass all 600, or the ping2
    // behind it would be looked for in the middle of the text.
    EXPECT_EQ(c.text, std::string(511, 'c'));
    // The length of 8 covers the NUL and the five letters behind it. The shown text ends at the
    // NUL, although the message is longer.
    ASSERT_EQ(NetWorldBatch(ChatMessage(0, "A", 1, std::string("hi\0there", 8))), 1u);
    EXPECT_EQ(NetChatRecord()[1].text, "hi");
    // A length that runs past the batch fails it.
    EXPECT_EQ(NetWorldBatch(ChatMessage(0, "A", 1, "short", 6)), 0u);
    EXPECT_EQ(NetChatRecord().size(), 2u);
}

TEST_F(WorldBatchTest, TeamOfALiveActor) {
    const int slot = PlayerAt(80, 1, 1);
    // Id 81 has no actor. Its message is skipped and the batch still ends with 1.
    ASSERT_EQ(NetWorldBatch(ActorTeamMessage(80, 2) + ActorTeamMessage(81, 3)), 1u);
    EXPECT_EQ(At(slot).m_iTeam, 2);
}

// ---- Map change and re-entry ---------------------------------------------------------------

TEST_F(WorldBatchTest, MapChangeKeepsTheOwnRecordUntilTheReentry) {
    iClientState = STATE_MAP_WAIT;
    ASSERT_EQ(NetWorldBatch(EnterWorldMessage(Entry())), 1u);
    iClientState = STATE_PLAY;
    iClientPhase = PHASE_PLAY;
    bWorldEntered = 1;
    aWorldPartState[0] = aWorldPartState[3] = WORLD_PART_ARRIVED;
    // A marker deep inside the record: finding 77 again shows that the whole record was copied and
    // not just the name and the level.
    Own().m_aHitQueue[2].m_wValue = 77;
    // The own actor is sent on a walk toward (200, 200) of the old map. The re-entry has to drop
    // that walk, or the character would set off for it on the new map.
    ASSERT_EQ(NetWorldBatch(ActorsMoveMessage({{1000, 30, 200, 200}})), 1u);
    dwTickTime = 5555;
    ASSERT_EQ(NetWorldBatch(MapChangeMessage(1)), 1u);
    EXPECT_EQ(iMapNumber, 1);
    EXPECT_EQ(iClientPhase, static_cast<DWORD>(PHASE_LOADING));
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_MAPCHANGE_LOAD));
    EXPECT_EQ(wOwnActorSlot, kActorNone);
    EXPECT_EQ(wOwnActorId, kNoActorId);
    EXPECT_EQ(wSavedOwnActorId, 1000);
    EXPECT_EQ(stSavedOwnActor.m_aHitQueue[2].m_wValue, 77);
    for (DWORD part : aWorldPartState)
        EXPECT_EQ(part, 0u);
    // The map change counts as a send at the current tick. This number also shows below whether a
    // later message was taken as a change.
    EXPECT_EQ(dwLastSendTime, 5555u);

    // A second change while the first still loads saves nothing over the first copy, and a
    // map the table does not have is no change at all.
    dwTickTime = 6666;
    ASSERT_EQ(NetWorldBatch(MapChangeMessage(34)), 1u);
    EXPECT_EQ(iMapNumber, 1);
    EXPECT_EQ(dwLastSendTime, 5555u) << "no change at all";
    // The own id is already kNoActorId at this point. Saving again would replace the kept
    // character with nothing, so only the map number may change.
    ASSERT_EQ(NetWorldBatch(MapChangeMessage(10)), 1u);
    EXPECT_EQ(iMapNumber, 10);
    EXPECT_EQ(wSavedOwnActorId, 1000);
    EXPECT_STREQ(stSavedOwnActor.m_szName, "Demo");

    // The loading state clears the table, then the wait takes the re-entry.
    ActorTableClear();
    iClientState = STATE_MAPCHANGE_WAIT;
    aWorldPartState[0] = WORLD_PART_ASKED;
    ReenterWorld r;
    r.id = 1000, r.hp = 90, r.x = 130, r.z = 131, r.map = 10;
    // One point takes the place of the two that the entry brought; the list is replaced and not
    // added to.
    r.points = {{1, 2, 3, 4, 5}};
    ASSERT_EQ(NetWorldBatch(ReenterWorldMessage(r)), 1u);
    ASSERT_NE(OwnActor(), nullptr);
    EXPECT_EQ(wOwnActorId, 1000);
    EXPECT_EQ(ActorSlotFind(1000), wOwnActorSlot);
    const ActorRecord& a = Own();
    // The re-entry message is given no name or level here. Both come from the kept record, and the
    // message then lays its own HP, position and map over it.
    EXPECT_STREQ(a.m_szName, "Demo") << "the kept record";
    EXPECT_EQ(a.m_iLevel, 12);
    EXPECT_EQ(a.m_aHitQueue[2].m_wValue, 77);
    EXPECT_EQ(a.m_iHp, 90);
    EXPECT_FLOAT_EQ(a.m_fX, 130.0f);
    EXPECT_FLOAT_EQ(a.m_fY, 131.0f);
    EXPECT_EQ(a.m_iMap, 10);
    EXPECT_EQ(a.m_fMoveTime, 0.0f) << "no walk toward the old map's target";
    EXPECT_FLOAT_EQ(a.m_fMoveToX, 130.0f);
    EXPECT_EQ(iMapPointCount, 1u);
    EXPECT_EQ(stSavedOwnActor.m_bUsed, 0) << "the copy is used up";
    EXPECT_EQ(aWorldPartState[0], WORLD_PART_ARRIVED);
    // A first entry stands at 60 at this point. The re-entry goes straight to 99, where the
    // inventory list ends a first entry.
    EXPECT_FLOAT_EQ(fLoadPercent, 99.0f);
    EXPECT_FLOAT_EQ(fLoadTarget, 100.0f);
    EXPECT_FLOAT_EQ(vCameraTarget.x, 130.0f);
    EXPECT_EQ(OwnValuesInRange(), 1u);
}

TEST_F(WorldBatchTest, AMapChangeWithoutAnOwnCharacterCopiesNothing) {
    // An earlier test may have left a copy behind, and TearDown does not name these two. They are
    // cleared here so that the checks see only this map change.
    memset(&stSavedOwnActor, 0, sizeof stSavedOwnActor);
    wSavedOwnActorId = kNoActorId;
    ASSERT_EQ(NetWorldBatch(MapChangeMessage(1)), 1u);
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_MAPCHANGE_LOAD));
    EXPECT_EQ(stSavedOwnActor.m_bUsed, 0);
    EXPECT_EQ(wSavedOwnActorId, kNoActorId);
}

TEST_F(WorldBatchTest, ReentryWhileTheMapIsStillToLoadIsRefused) {
    iClientState = STATE_MAP_WAIT;
    ASSERT_EQ(NetWorldBatch(EnterWorldMessage(Entry())), 1u);
    iClientState = STATE_PLAY;
    // Both in one batch: the re-entry comes in state 42, whose next tick clears the table.
    ReenterWorld r;
    r.id = 1000, r.map = 1;
    // If the re-entry were accepted here, the clearing of the table would remove the new own actor
    // and the kept copy would already be used up. It is refused instead, and the same message
    // succeeds below in the waiting state.
    EXPECT_EQ(NetWorldBatch(MapChangeMessage(1) + ReenterWorldMessage(r)), 0u);
    EXPECT_EQ(OwnActor(), nullptr);
    EXPECT_EQ(stSavedOwnActor.m_bUsed, 1) << "the record stays kept";
    EXPECT_EQ(wSavedOwnActorId, 1000);
    ActorTableClear();
    iClientState = STATE_MAPCHANGE_WAIT;
    EXPECT_EQ(NetWorldBatch(ReenterWorldMessage(r)), 1u);
    ASSERT_NE(OwnActor(), nullptr);
    EXPECT_STREQ(Own().m_szName, "Demo");
}

TEST_F(WorldBatchTest, AReentryThatFailsAsksForTheWorldAgain) {
    struct Case {
        const char* what;
        void (*change)(ReenterWorld&);
    };
    const Case cases[] = {
        {"another id", [](ReenterWorld& r) { r.id = 1001; }},
        {"HP 50000", [](ReenterWorld& r) { r.hp = 50000; }},
        {"x 0", [](ReenterWorld& r) { r.x = 0; }},
        {"z 1001", [](ReenterWorld& r) { r.z = 1001; }},
        {"dead 2", [](ReenterWorld& r) { r.dead = 2; }},
        {"map 34", [](ReenterWorld& r) { r.map = 34; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        memset(&stSavedOwnActor, 0, sizeof stSavedOwnActor);
        // Built by hand instead of through a map change: a record in use, with the id that the
        // saved id names. It is made anew for each row.
        stSavedOwnActor.m_bUsed = stSavedOwnActor.m_bPresent = 1;
        stSavedOwnActor.m_iId = 1000;
        wSavedOwnActorId = 1000;
        iClientState = STATE_MAPCHANGE_WAIT;
        aWorldPartState[0] = WORLD_PART_ASKED;
        // The later parts are marked as arrived, so that their fall back to 0 can be seen.
        aWorldPartState[1] = aWorldPartState[2] = WORLD_PART_ARRIVED;
        bWorldEntered = 1;
        ReenterWorld r;
        c.change(r);
        EXPECT_EQ(NetWorldBatch(ReenterWorldMessage(r)), 0u);
        EXPECT_EQ(wOwnActorId, kNoActorId);
        // Part 0 is to be asked for again and the others start over. The link stays up, unlike
        // after a first entry with bad values, which closes it.
        EXPECT_EQ(aWorldPartState[0], WORLD_PART_TO_ASK);
        EXPECT_EQ(aWorldPartState[1], 0u);
        EXPECT_EQ(aWorldPartState[2], 0u);
        EXPECT_EQ(bWorldEntered, 0u);
        EXPECT_EQ(OwnActor(), nullptr);
        EXPECT_FALSE(Disconnected());
    }
    // Cut short: the same.
    const std::string m = ReenterWorldMessage({});
    bWorldEntered = 1;
    EXPECT_EQ(NetWorldBatch(m.substr(0, m.size() - 1)), 0u);
    EXPECT_EQ(aWorldPartState[0], WORLD_PART_TO_ASK);
    EXPECT_EQ(bWorldEntered, 0u);
    // Outside the waits it fails with no change at all.
    iClientState = STATE_PLAY;
    // Set again, because the cut message has just cleared it. It must still be 1 after the call.
    bWorldEntered = 1;
    EXPECT_EQ(NetWorldBatch(ReenterWorldMessage({})), 0u);
    EXPECT_EQ(bWorldEntered, 1u);
}

// ---- The world parts -----------------------------------------------------------------------

TEST_F(WorldBatchTest, SkillListFillsTheLearnedSkills) {
    iClientState = STATE_MAP_WAIT;
    aWorldPartState[1] = WORLD_PART_ASKED;
    aLearnedSkills[20].m_bySkill = 9; // an older list
    aSkillLevelChoice[0] = 2;         // skill 0 lets its level be chosen: kept
    aSkillLevelChoice[1] = 5;         // above its level: back to the level
    aSkillLevelChoice[2] = 1;         // not selectable: the level
    // The numbers of an entry are skill, capacity, level and flags; in this test the flag 0x40 is
    // what lets a level be chosen. Skill numbers start at 1 and the choices at 0, so skill 2 with
    // level 4 belongs to aSkillLevelChoice[1], whose 5 is cut to 4. The last three entries are
    // invalid, through level 0, skill 129 and level 21.
    std::vector<LearnedSkill> skills = {
        {1, 2, 3, 0x40}, {2, 3, 4, 0x40}, {3, 4, 5, 0}, {4, 9, 0, 0}, {129, 9, 5, 0}, {6, 1, 21, 0},
    };
    // Four plain skills, 10 to 13, bring the list to ten entries. That is two more than fit
    // without scrolling, hence the maximum of 2 below.
    for (unsigned i = 0; i < 4; ++i)
        skills.push_back({10 + i, 1, 1, 0});
    ASSERT_EQ(NetWorldBatch(SkillListMessage(skills)), 1u);
    EXPECT_EQ(iLearnedSkillCount, 10u) << "the empty entries count too";
    EXPECT_EQ(aLearnedSkills[0].m_bySkill, 1);
    EXPECT_EQ(aLearnedSkills[2].m_byLevel, 5);
    EXPECT_EQ(aLearnedSkills[3].m_bySkill, 0) << "level 0 leaves the slot empty";
    EXPECT_EQ(aLearnedSkills[4].m_bySkill, 0) << "skill 129";
    EXPECT_EQ(aLearnedSkills[5].m_bySkill, 0) << "level 21";
    EXPECT_EQ(aLearnedSkills[9].m_bySkill, 13);
    EXPECT_EQ(aLearnedSkills[20].m_bySkill, 0) << "the list is cleared first";
    // Only the valid entries count: 2, 3 and 4 for the first three and 1 for each of the four
    // added ones, 13 in all. The 9, 9 and 1 of the invalid entries are left out.
    EXPECT_EQ(iSkillCapacityUsed, 2u + 3u + 4u + 4u);
    EXPECT_EQ(aSkillLevelChoice[0], 2);
    EXPECT_EQ(aSkillLevelChoice[1], 4);
    EXPECT_EQ(aSkillLevelChoice[2], 5);
    // A reference and not a copy, so the checks after the second list read the new values through
    // it.
    const WindowRecord& w = aWindow[CnltSkill];
    EXPECT_EQ(w.m_iScrollMax, 2);
    EXPECT_FLOAT_EQ(w.m_fScrollScale, 2.0f / 215.0f);
    EXPECT_EQ(aWorldPartState[1], WORLD_PART_ARRIVED);
    EXPECT_EQ(aWorldPartState[2], WORLD_PART_ASKED);
    EXPECT_FLOAT_EQ(fLoadPercent, 70.0f);
    EXPECT_FLOAT_EQ(fLoadTarget, 80.0f);
    EXPECT_EQ(iWorldWaitTicks, 38u);

    // A short list in play: no scrolling, and the parts stay.
    iClientState = STATE_PLAY;
    // Set to 0 so that a request for the equipment, which is right only during the wait, would be
    // noticed in play.
    aWorldPartState[2] = 0;
    ASSERT_EQ(NetWorldBatch(SkillListMessage({{1, 2, 3, 0}})), 1u);
    EXPECT_EQ(w.m_iScrollMax, 0);
    EXPECT_EQ(w.m_fScrollScale, 0.0f);
    EXPECT_EQ(aWorldPartState[2], 0u);
    EXPECT_EQ(iSkillCapacityUsed, 2u);
}

TEST_F(WorldBatchTest, EquipmentAndInventoryLists) {
    iClientState = STATE_MAP_WAIT;
    aInventory[3] = ItemSlotRecord{5, 6, 7, 8, 9, 0};
    // The first number of an entry is the slot, and the last two are grade and count. Slot 9 is
    // the ammunition slot, so its 50 is looked up through kAmmoSlot.
    ASSERT_EQ(NetWorldBatch(EquipmentMessage({{0, 4, 4, 10, 1, 1}, {9, 10, 10, 28, 0, 50}})), 1u);
    EXPECT_EQ(aEquipment[0].m_wItem, 4);
    EXPECT_EQ(aEquipment[0].m_byGrade, 1);
    EXPECT_EQ(aEquipment[kAmmoSlot].m_byCount, 50);
    EXPECT_EQ(aWorldPartState[2], WORLD_PART_ARRIVED);
    EXPECT_EQ(aWorldPartState[3], WORLD_PART_ASKED);
    EXPECT_FLOAT_EQ(fLoadTarget, 95.0f);

    ASSERT_EQ(NetWorldBatch(InventoryMessage({{3, 0, 0, 0, 0, 0}, {4, 2, 2, 1, 0, 3}})), 1u);
    EXPECT_EQ(aInventory[3].m_byCount, 0) << "an empty entry empties the slot";
    EXPECT_EQ(aInventory[3].m_wItem, 5) << "and leaves the rest of its record";
    EXPECT_EQ(aInventory[4].m_wItem, 2);
    EXPECT_EQ(aInventory[4].m_byCount, 3);
    EXPECT_EQ(aWorldPartState[3], WORLD_PART_ARRIVED);
    EXPECT_FLOAT_EQ(fLoadPercent, 99.0f);
    // The inventory is the last part. Nothing more is awaited, so the wait count is 0 instead of
    // starting at 38 again.
    EXPECT_EQ(iWorldWaitTicks, 0u);

    // A flag other than 0: more lists follow, the parts wait.
    aWorldPartState[3] = WORLD_PART_ASKED;
    // The part is put back to asked before this list, so a change to arrived could only come from
    // it. The second argument is the flag.
    ASSERT_EQ(NetWorldBatch(InventoryMessage({{5, 1, 1, 1, 0, 1}}, 1)), 1u);
    EXPECT_EQ(aWorldPartState[3], WORLD_PART_ASKED);

    // A slot beyond its table fails the batch, and no entry of that list is taken.
    EXPECT_EQ(NetWorldBatch(InventoryMessage({{6, 3, 3, 1, 0, 1}, {30, 3, 3, 1, 0, 1}})), 0u);
    // Slot 6 was valid and stood first, and it is still empty. The slots of a list are therefore
    // all checked before the first entry is stored.
    EXPECT_EQ(aInventory[6].m_wItem, 0);
    EXPECT_EQ(NetWorldBatch(EquipmentMessage({{10, 3, 3, 1, 0, 1}})), 0u);
    const std::string whole = InventoryMessage({{7, 3, 3, 1, 0, 1}});
    EXPECT_EQ(NetWorldBatch(whole.substr(0, whole.size() - 1)), 0u) << "a list cut short";
    EXPECT_EQ(aInventory[7].m_wItem, 0);
}

// ---- The own values' one set of bounds -----------------------------------------------------

TEST_F(WorldBatchTest, OwnValuesAfterAMapChangeKeepTheEntrysBounds) {
    EXPECT_EQ(OwnValuesInRange(), 0u) << "no own actor";
    iClientState = STATE_MAP_WAIT;
    // Each bounded field is raised to the largest value that the entry accepts. If the later check
    // were stricter in any of them, a character could enter and then be rejected after a map
    // change.
    EnterWorld e = Entry();
    for (unsigned& g : e.gauge)
        g = 49999;
    for (int i = 0; i < 4; ++i)
        e.statA[i] = e.statB[i] = 199;
    e.speed = 2000;
    e.attr[0] = e.attr[5] = e.attr[6] = 10000;
    e.attr[1] = e.attr[3] = 100;
    e.attr[2] = e.attr[4] = 255;
    e.x = e.z = 1000;
    e.map = 33;
    e.ownValue = e.capacity = 30;
    ASSERT_EQ(NetWorldBatch(EnterWorldMessage(e)), 1u);
    EXPECT_EQ(OwnValuesInRange(), 1u) << "the largest entry there is";
    struct Case {
        const char* what;
        void (*change)();
    };
    // Each row breaks one bound by a small amount. The two coordinates use half units, 1000.5 and
    // 0.5, which the whole numbers on the wire could not express.
    const Case cases[] = {
        {"HP 50000", [] { OwnActor()->m_iHp = 50000; }},
        {"stat 200", [] { byStatB2 = 200; }},
        {"speed 2001", [] { OwnActor()->m_iSpeed = 2001; }},
        {"experience 50000000", [] { OwnActor()->m_iExp = 50000000; }},
        {"next level 50000000", [] { OwnActor()->m_iExpNext = 50000000; }},
        {"money 99999999", [] { iMoney = 99999999; }},
        {"value 31", [] { iOwnValue = 31; }},
        {"capacity 31", [] { iSkillCapacityMax = 31; }},
        {"attribute 10001", [] { iOwnAttr7 = 10001; }},
        {"x 1000.5", [] { OwnActor()->m_fX = 1000.5f; }},
        {"y 0.5", [] { OwnActor()->m_fY = 0.5f; }},
        {"map 34", [] { OwnActor()->m_iMap = 34; }},
    };
    const ActorRecord own = Own();
    const DWORD money = iMoney;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Everything that a row may change is put back here: the whole own record and the listed
        // globals. A new row that changes another global needs it added to the line below.
        Own() = own;
        iMoney = money, iOwnValue = 30, iSkillCapacityMax = 30, byStatB2 = 199, iOwnAttr7 = 10000;
        // Shows that the values are in range before the change, so the 0 that follows can only
        // come from this row.
        ASSERT_EQ(OwnValuesInRange(), 1u);
        c.change();
        EXPECT_EQ(OwnValuesInRange(), 0u);
    }
}

TEST(ActorFacing, FromTheWireIntoOneTurn) {
    EXPECT_FLOAT_EQ(ActorFacingFromWire(0), 0.0f);
    EXPECT_NEAR(ActorFacingFromWire(314), 3.14f, 1e-5);
    EXPECT_NEAR(ActorFacingFromWire(628), 6.28f, 1e-5);
    // The wire counts hundredths of a radian. 628 is still below one turn and stays as it is; 629
    // is just above it and comes out as about 0.0068.
    EXPECT_NEAR(ActorFacingFromWire(629), 6.29f - 6.28319f, 1e-4);
    // 31416 is 314.16 radians, almost exactly 50 turns, with a rest of only 0.0005. 65535 is the
    // largest value a WORD can hold. The range is checked separately, because a result just
    // outside the turn could still lie within the tolerance.
    for (WORD w : {WORD(1000), WORD(31416), WORD(65535)}) {
        const float a = ActorFacingFromWire(w);
        EXPECT_GE(a, 0.0f);
        EXPECT_LT(a, 6.28319f);
        EXPECT_NEAR(a, std::fmod(w * 0.01f, 6.28319f), 1e-3);
    }
}

} // namespace
