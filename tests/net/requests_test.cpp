// The request builders of play: every builder to its exact bytes (and the test server takes
// each as sound), what each refuses, what each changes besides the queue, and the amount
// window's confirmation.
#include "net/net.h"
#include "net/player_state.h"
#include "net/world_messages.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/support/net_world_fixture.h"
#include "tools/testserver/world.h"
#include "ui/edit_box.h"
#include "ui/personal_shop.h"
#include "ui/ui.h"
#include "ui/window_manager.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace testserver;

// The id goes into wOwnActorId in SetUp, and Own() writes it behind the code, so a wrong sender
// shows up as a byte mismatch. Some cases below spell the other ids out as 3001 and 500, so
// changing a constant here means changing those literals too.
constexpr WORD kOwn = 1000;
constexpr unsigned kNpc = 2001, kMonster = 3001, kPlayer = 500;

// Filled by SoundRecord through the replaced sound call, as pairs of sound id and loop flag in
// call order. A test that counts sounds has to clear it first, since builders run earlier in the
// same test add to it as well.
std::vector<std::pair<int, DWORD>> gSounds;
void SoundRecord(int id, DWORD loop) {
    gSounds.push_back({id, loop});
}

// A live actor put straight into the table.
int ActorPut(WORD id, int kind, float x, float y, const char* name) {
    // The slot is chosen from the id, not by the caller, so the returned slot is what a test must
    // keep for setting picks and comparing iTargetSlot.
    const WORD slot = ActorSlotChoose(id);
    ActorRecord& a = *ActorAt(slot);
    a.m_bUsed = a.m_bPresent = 1;
    a.m_iId = id;
    a.m_iKind = kind;
    a.m_fX = x;
    a.m_fY = y;
    // strncpy fills the rest of the field with zeros for a short name. The last byte of the field
    // lies outside the copy, so a name as long as the field would need that byte to be 0 already.
    strncpy(a.m_szName, name, sizeof a.m_szName - 1);
    return slot;
}

// Takes the queue by its length, because requests are full of zero bytes that would end a C string
// early. The reset means each call returns just what was queued since the one before; builders run
// in a row without it come back joined.
std::string Queued() {
    std::string q(reinterpret_cast<const char*>(pSendQueue), static_cast<size_t>(iSendQueueLen));
    SendQueueReset();
    return q;
}

// Eight bytes: the number 50 and the request code, both as 32 bits. The code therefore starts at
// offset 4, which is where the test of the exact bytes reads it back with ReadU32(q, 4).
std::string Head(unsigned code) {
    return U32(50) + U32(code);
}
// Ten bytes, the header and the own id in 16 bits. Own(108) + U16(7) is thus a request of 12
// bytes.
std::string Own(unsigned code) {
    return Head(code) + U16(kOwn);
}

// The builders take most of their input from process-wide globals, so this fixture sets up a small
// world with the own player, an NPC, a monster and another player, and fills those globals through
// Inputs(). A test then changes one input, calls a builder and compares the drained queue.
// TearDown puts the globals back, since a value left behind would reach the next test.
class RequestTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here skips the rest of SetUp and the test body, while TearDown still
        // runs.
        ASSERT_EQ(NetBuffersAlloc(), 1u);
        NetWorldTablesMake();
        EditBoxInit();
        // From here on the builders' sounds are recorded in gSounds instead of being played.
        // TearDown assigns the whole table of calls again, so any other call a test replaces is
        // put back too.
        stNetWorldCalls.m_pSoundPlay = SoundRecord;
        gSounds.clear();
        bEnableSound = 1;
        iClientState = STATE_PLAY;
        wOwnActorId = kOwn;
        wOwnActorSlot = static_cast<WORD>(ActorPut(kOwn, ACTOR_PLAYER, 100.0f, 100.0f, "Demo"));
        npcSlot_ = ActorPut(kNpc, ACTOR_NPC, 104.0f, 100.0f, "Keeper");
        monsterSlot_ = ActorPut(kMonster, ACTOR_MONSTER, 103.0f, 103.0f, "Rabbit");
        playerSlot_ = ActorPut(kPlayer, ACTOR_PLAYER, 98.0f, 97.0f, "Wanderer");
        // With 256 cells each way the valid cells are 0 to 255. The walk cases lean on this: 256.0
        // and 256.4 are refused, 255.9 goes out as cell 255.
        iMapCellsW = iMapCellsH = 256;
        Inputs();
    }
    void TearDown() override {
        stNetWorldCalls = kNetWorldCallsGame;
        NetWorldTablesFree();
        NetBuffersFree();
        iClientState = 0;
        iMapCellsW = iMapCellsH = 0;
        iCursorKind = 0;
        iPickedSlot = iPickedId = 0xFFFF;
        bCellHighlight = 0;
        fPickCellX = fPickCellZ = 0.0f;
        iTalkNpcId = 0;
        iTargetSlot = -1;
        iTargetKind = iTargetMode = 0;
        byPickMode = 0;
        iFriendCount = 0;
        iFriendRowSel = -1;
        memset(&stGuild, 0, sizeof stGuild);
        iPersonalShopState = 0;
        for (int i = 0; i < kPersonalShopRows; ++i) {
            aPersonalShopSlot[i] = -1;
            aPersonalShopPrice[i] = 0;
        }
        iMoveKind = iMoveFromWindow = iMoveFromSlot = iMoveToWindow = iMoveToSlot = 0;
        iMoveMaxCount = iMoveCount = iDragWindow = iDropWindow = 0;
        WindowClose(CnltAskDragAmount);
        WindowClose(CnltComposite);
        EditBoxInit();
        bEnableSound = 0;
    }
    // Every input a builder reads, as a player in the middle of things would leave it.
    void Inputs() {
        // Tests call this again before each builder, because the builders change their own inputs:
        // ReqFriendRemove shifts the friend list and ReqTradeOffer moves the trade state on. It
        // leaves iClientState and the own id alone, so a test can set those apart from it.
        bCellHighlight = 1;
        // Both have a fraction so that the expected walk, cells 12 and 34, proves that it is cut
        // off. The turn row replaces them with its own point.
        fPickCellX = 12.7f;
        fPickCellZ = 34.2f;
        iTalkNpcId = kNpc;
        wInfoActorSlot = static_cast<WORD>(playerSlot_);
        iShopListCount = 2;
        // The price has bits above the low 16 on purpose. ReqNpcSell sends the low half of it
        // where ReqNpcBuy sends the item: 0x50021 goes out as 0x21 and 0x60022 as 0x22.
        aShopList[0].m_wItem = 11, aShopList[0].m_wAmount = 0, aShopList[0].m_dwBuyPrice = 0x50021;
        aShopList[1].m_wItem = 12, aShopList[1].m_wAmount = 4, aShopList[1].m_dwBuyPrice = 0x60022;
        iShopOwnerId = kPlayer;
        aInventory[7].m_wItem = 3;
        EditBoxClear(EDIT_SECOND_NAME);
        EditBoxAppend(EDIT_SECOND_NAME, "Knight");
        EditBoxClear(EDIT_MONEY);
        EditBoxAppend(EDIT_MONEY, "1500");
        wCompositeBase = 4;
        aCompositeMark[1] = aCompositeMark[4] = 1;
        aTradeOwnOfferSlot[0] = 4, aTradeOwnOffer[0].m_byCount = 2;
        aTradeOwnOfferSlot[1] = 9, aTradeOwnOffer[1].m_byCount = 1;
        iTradeState = TRADE_OPEN;
        for (BYTE i = 0; i < 3; ++i) {
            aFriends[i].m_byIndex = i;
            aFriends[i].m_dwValue1 = 0x1111u * (i + 1);
            aFriends[i].m_dwValue2 = 0x22220000u + i;
            aFriends[i].m_szName[0] = static_cast<char>('A' + i);
        }
        iFriendCount = 3;
        iFriendRowSel = 0;
        stGuild.m_wOwnRank = 1;
        stGuild.m_wMemberCount = 5;
        // Rows 0 and 7 are the two valid ones. Row 1 has a price but no slot, row 2 points at slot
        // 40, beyond the 30 inventory entries, and row 3 has a slot but the price 0. The request
        // must carry each of those as slot 255 with price 0, so a stray 7 or 50 in the bytes means
        // a row was not dropped whole.
        const int slots[kPersonalShopRows] = {3, -1, 40, 5, -1, -1, -1, 29};
        const DWORD prices[kPersonalShopRows] = {100, 7, 50, 0, 0, 0, 0, 99999999};
        for (int i = 0; i < kPersonalShopRows; ++i) {
            aPersonalShopSlot[i] = slots[i];
            aPersonalShopPrice[i] = prices[i];
        }
    }
    // The kind decides which builder accepts the pick: 2 for ReqAttackMonster, 3 for
    // ReqAttackPlayer, 6 for ReqPickUp. The id is what they send, while the slot goes to the
    // target indicator.
    void Pick(int kind, int slot, int id) {
        iCursorKind = kind;
        iPickedSlot = slot;
        iPickedId = id;
    }
    int npcSlot_ = 0, monsterSlot_ = 0, playerSlot_ = 0;
};

// The call runs long after the row is made and after a fresh Inputs(), so a row that needs a pick
// or another cell sets it inside the call. Set while the table is built, it would be overwritten
// or leak into other rows.
struct Row {
    const char* name;
    std::function<void()> call;
    std::string bytes;
};

// Every builder with the fixture's inputs, and the bytes it must queue.
std::vector<Row> AllBuilders(RequestTest* t, const std::function<void(int, int, int)>& pick) {
    (void)t;
    // One byte for each of 30 slots, matching the marks 1 and 4 that Inputs() sets.
    std::string marks(30, '\0');
    marks[1] = marks[4] = 1;
    // The offer has 15 entries: 2 slots and 26 zero bytes make 30 bytes of 16-bit slots, and below
    // 2 counts and 13 zeros make 15 bytes. The entries not offered must go out as zeros.
    std::string offerSlots = U16(4) + U16(9) + std::string(26, '\0');
    std::string offerCounts = U8(2) + U8(1) + std::string(13, '\0');
    // Rows 1 to 6 all become 255, though three of them hold something in the fixture. The prices
    // follow the same pattern: 4 + 24 + 4 bytes are 8 prices, the middle six of them 0.
    const std::string shopSlots =
        U8(3) + U8(255) + U8(255) + U8(255) + U8(255) + U8(255) + U8(255) + U8(29);
    const std::string shopPrices = U32(100) + std::string(24, '\0') + U32(99999999);
    // The order in a request is not always that of the arguments. ReqUseSkill(7, 9999, 21, 3, 130,
    // 131) sends 7, then the level 3 and the skill 21 as single bytes, then the target 9999 and
    // the cell. ReqRaiseSkill(77, 4) sends just the 4, and ReqFriendAdd is a chat line of 16
    // characters, "+friend " and the name of the info window's actor.
    return {
        {"ReqChat", [] { ReqChat("hi", 2); }, Own(100) + U16(2) + "hi"},
        {"ReqFriendAdd", [] { ReqFriendAdd(); }, Own(100) + U16(16) + "+friend Wanderer"},
        {"ReqWalk", [] { ReqWalk(); }, Own(101) + U16(12) + U16(34) + U16(0)},
        {"ReqAttackMonster",
         [=] {
             // The slot 2 is made up and does not show in the bytes; just the id does.
             pick(2, 2, kMonster);
             ReqAttackMonster();
         },
         Own(102) + U16(kMonster)},
        {"ReqAttackPlayer",
         [=] {
             pick(3, 4, kPlayer);
             ReqAttackPlayer();
         },
         Own(102) + U16(kPlayer)},
        {"ReqPickUp",
         [=] {
             // The picked id is wider than its field: 0x10077 is cut to 16 bits and goes out as
             // 0x77.
             pick(6, 9, 0x10077);
             ReqPickUp();
         },
         Own(103) + U16(0x77)},
        {"ReqNpcTalk", [] { ReqNpcTalk(); }, Own(104) + U16(kNpc)},
        {"ReqNpcAnswer", [] { ReqNpcAnswer(3); }, Own(105) + U16(kNpc) + U32(3)},
        {"ReqNpcBuy", [] { ReqNpcBuy(); },
         Head(106) + U16(kNpc) + U16(2) + U16(11) + U16(0) + U16(12) + U16(4)},
        {"ReqNpcSell", [] { ReqNpcSell(); },
         Head(107) + U16(kNpc) + U16(2) + U16(0x21) + U16(0) + U16(0x22) + U16(4)},
        {"ReqUseItem", [] { ReqUseItem(7); }, Own(108) + U16(7)},
        {"ReqSetSecondName", [] { ReqSetSecondName(); },
         Head(109) + U32(kOwn) + Text("Knight", 16)},
        {"ReqItemInfo", [] { ReqItemInfo(6, 12); }, Own(110) + U16(6) + U32(12)},
        {"ReqItemMove", [] { ReqItemMove(6, 2, 7, 0, 3); },
         Own(111) + U16(6) + U16(2) + U16(7) + U16(0) + U16(3)},
        {"ReqUseSkill", [] { ReqUseSkill(7, 9999, 21, 3, 130, 131); },
         Own(112) + U16(7) + U8(3) + U8(21) + U16(9999) + U16(130) + U16(131)},
        {"ReqRaiseStat", [] { ReqRaiseStat(2); }, Own(113) + U16(2)},
        {"ReqRaiseSkill", [] { ReqRaiseSkill(77, 4); }, Own(114) + U16(4)},
        {"ReqEmote", [] { ReqEmote(24); }, Own(115) + U16(24)},
        {"ReqPartyInvite", [] { ReqPartyInvite(kPlayer); }, Own(116) + U16(kPlayer)},
        {"ReqPartyAnswer", [] { ReqPartyAnswer(1); }, Own(117) + U16(1)},
        {"ReqGuildInvite", [] { ReqGuildInvite(kPlayer); }, Own(118) + U16(kPlayer)},
        {"ReqGuildAnswer", [] { ReqGuildAnswer(0); }, Own(119) + U16(0)},
        {"ReqPartyButton2", [] { ReqPartyButton2(); }, Head(120)},
        {"ReqPartyButton1", [] { ReqPartyButton1(); }, Head(121)},
        {"ReqPartyKick", [] { ReqPartyKick(3); }, Own(122) + U16(3)},
        {"ReqCompositeCheck", [] { ReqCompositeCheck(); }, Own(123) + U16(4) + marks},
        {"ReqCompositeConfirm", [] { ReqCompositeConfirm(); }, Own(124) + U16(4) + marks},
        {"ReqUseItemOn", [] { ReqUseItemOn(3, kMonster); }, Own(125) + U16(3) + U32(kMonster)},
        {"ReqTradeInvite", [] { ReqTradeInvite(kPlayer); }, Own(126) + U16(kPlayer)},
        {"ReqTradeAnswer", [] { ReqTradeAnswer(1); }, Own(127) + U16(1)},
        {"ReqTradeCancel", [] { ReqTradeCancel(); }, Head(128)},
        {"ReqTradeOffer", [] { ReqTradeOffer(); },
         Head(129) + U32(1500) + offerSlots + U16(0) + offerCounts + U8(0)},
        {"ReqTradeConfirm", [] { ReqTradeConfirm(); }, Head(130)},
        {"ReqBankClose", [] { ReqBankClose(); }, Head(131)},
        // From (100, 100) toward (100, 101): a quarter turn, 1.5708 radians.
        {"ReqTurn",
         [] {
             // The own actor stands at (100, 100). The angle is sent in thousandths with the rest
             // cut off, so 1570.8 becomes 1570 and not 1571.
             fPickCellX = 100.0f, fPickCellZ = 101.0f;
             ReqTurn();
         },
         Own(132) + U16(1570)},
        {"ReqRevive", [] { ReqRevive(); }, Head(133)},
        {"ReqPtBattleAnswer", [] { ReqPtBattleAnswer(1); }, Own(134) + U16(1)},
        {"ReqInsertKey", [] { ReqInsertKey(); }, Head(135)},
        {"ReqBankOpened", [] { ReqBankOpened(); }, Head(136)},
        {"ReqFriendButton", [] { ReqFriendButton(); }, Head(137)},
        {"ReqFriendRemove", [] { ReqFriendRemove(); },
         Own(138) + U16(0) + U32(0x1111) + U32(0x22220000)},
        {"ReqGuildButton1", [] { ReqGuildButton1(2); }, Own(140) + U16(2)},
        {"ReqGuildButton2", [] { ReqGuildButton2(); }, Head(141)},
        {"ReqGuildButton3", [] { ReqGuildButton3(); }, Head(142)},
        {"ReqGuildButton4", [] { ReqGuildButton4(); }, Head(143)},
        {"ReqGuildButton5", [] { ReqGuildButton5(2); }, Own(144) + U16(2)},
        {"ReqGuildButton6", [] { ReqGuildButton6(); }, Head(145)},
        {"ReqPersonalShopOpen", [] { ReqPersonalShopOpen(); },
         Head(146) + U32(kOwn) + shopSlots + shopPrices},
        {"ReqPersonalShopClose", [] { ReqPersonalShopClose(); }, Head(147)},
        {"ReqPersonalShopView", [] { ReqPersonalShopView(kPlayer); }, Own(148) + U16(kPlayer)},
        {"ReqPersonalShopBuy", [] { ReqPersonalShopBuy(); },
         Head(149) + U16(kPlayer) + U16(2) + U16(11) + U16(0) + U16(12) + U16(4)},
        {"ReqPersonalShopItemInfo", [] { ReqPersonalShopItemInfo(2); },
         Own(150) + U16(kPlayer) + U32(2)},
    };
}

// ---- Every builder to its bytes ----------------------------------------------------------------

TEST_F(RequestTest, EveryBuilderQueuesItsExactBytesAndTheServerTakesThem) {
    aShopList[0].m_wAmount = 0;
    // Pick is a protected member, which the free function AllBuilders cannot call, so it gets this
    // lambda made inside the test.
    const auto rows = AllBuilders(this, [this](int k, int s, int id) { Pick(k, s, id); });
    // The codes run from 100 to 150 without 139, which is 50. Codes 100 and 102 have two builders
    // each, which makes 52. A new builder needs a row in the table and a new number here.
    EXPECT_EQ(rows.size(), 52u) << "every builder of the table once";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Inputs();
        r.call();
        const std::string q = Queued();
        EXPECT_EQ(q, r.bytes);
        // The test server reads it back as one request of the size it gives, sound.
        Request req{1, 50, q, "", ReadU32(q, 4)};
        // The size is worked out from the request's own bytes, so a count field that disagrees
        // with the data behind it would show here even if the expected string had the same
        // mistake.
        EXPECT_EQ(GameRequestSize(q), q.size());
        EXPECT_EQ(GameRequestProblem(req), "");
    }
}

// ---- What the builders refuse ------------------------------------------------------------------

TEST_F(RequestTest, NothingLeavesOutsidePlayOrWithoutAnOwnCharacter) {
    const auto rows = AllBuilders(this, [this](int k, int s, int id) { Pick(k, s, id); });
    struct Gate {
        DWORD state;
        WORD own;
    };
    // Each gate breaks one condition alone: two states other than play with a valid own id, then
    // play itself with no own id. Every builder must check both, including those whose request
    // does not carry the id.
    for (const Gate g :
         {Gate{STATE_MAP_WAIT, kOwn}, Gate{STATE_LEAVE, kOwn}, Gate{STATE_PLAY, kNoActorId}}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.name) + " in state " + std::to_string(g.state));
            Inputs();
            iClientState = g.state;
            wOwnActorId = g.own;
            // No actor is meant by 77. It is a mark that a builder would overwrite if it touched
            // the target indicator before checking the gate.
            iTargetSlot = 77;
            gSounds.clear();
            r.call();
            EXPECT_EQ(Queued(), "");
            // Nothing else happens either.
            EXPECT_EQ(iTargetSlot, 77);
            EXPECT_EQ(iTradeState, TRADE_OPEN);
            EXPECT_EQ(iFriendCount, 3);
            EXPECT_EQ(iFriendRowSel, 0);
            EXPECT_TRUE(gSounds.empty());
        }
    }
}

// Each case starts from the full valid inputs and spoils one thing, so the refusal can come from
// that thing alone. A case that spoiled two would still pass if one of the checks were lost.
TEST_F(RequestTest, ArgumentsThatNameNothingAndValuesBeyondTheirTables) {
    struct Case {
        const char* what;
        std::function<void()> call;
    };
    const std::vector<Case> cases = {
        {"ReqNpcAnswer(65535)", [] { ReqNpcAnswer(65535); }},
        {"ReqNpcAnswer(-1)", [] { ReqNpcAnswer(-1); }},
        {"ReqItemInfo(65535, 1)", [] { ReqItemInfo(65535, 1); }},
        {"ReqItemInfo(6, 65535)", [] { ReqItemInfo(6, 65535); }},
        {"ReqItemMove(.., 65535)", [] { ReqItemMove(6, 2, 7, 0, 65535); }},
        {"ReqItemMove(65535, ..)", [] { ReqItemMove(65535, 2, 7, 0, 1); }},
        {"ReqItemMove(.., 70000, ..)", [] { ReqItemMove(6, 2, 7, 70000, 1); }},
        {"ReqUseSkill(65535 target)", [] { ReqUseSkill(2, 65535, 21, 3, 0, 0); }},
        {"ReqUseSkill(skill 256)", [] { ReqUseSkill(2, 3001, 256, 3, 0, 0); }},
        {"ReqUseSkill(level 256)", [] { ReqUseSkill(2, 3001, 21, 256, 0, 0); }},
        {"ReqUseSkill(cell 65535)", [] { ReqUseSkill(7, 9999, 21, 3, 65535, 0); }},
        {"ReqRaiseStat(0)", [] { ReqRaiseStat(0); }},
        {"ReqRaiseStat(5)", [] { ReqRaiseStat(5); }},
        {"ReqEmote(25)", [] { ReqEmote(25); }},
        {"ReqEmote(-1)", [] { ReqEmote(-1); }},
        {"ReqPartyInvite(65535)", [] { ReqPartyInvite(65535); }},
        {"ReqPartyAnswer(65535)", [] { ReqPartyAnswer(65535); }},
        {"ReqGuildInvite(65535)", [] { ReqGuildInvite(65535); }},
        {"ReqGuildAnswer(65535)", [] { ReqGuildAnswer(65535); }},
        {"ReqPartyKick(65535)", [] { ReqPartyKick(65535); }},
        {"ReqUseItemOn(3, 65535)", [] { ReqUseItemOn(3, 65535); }},
        {"ReqUseItemOn(65535, ..)", [] { ReqUseItemOn(65535, 3001); }},
        {"ReqTradeInvite(65535)", [] { ReqTradeInvite(65535); }},
        {"ReqTradeAnswer(65535)", [] { ReqTradeAnswer(65535); }},
        {"ReqPtBattleAnswer(65535)", [] { ReqPtBattleAnswer(65535); }},
        {"ReqGuildButton1(65535)", [] { ReqGuildButton1(65535); }},
        {"ReqGuildButton5(65535)", [] { ReqGuildButton5(65535); }},
        {"ReqPersonalShopView(65535)", [] { ReqPersonalShopView(65535); }},
        {"ReqPersonalShopItemInfo(65535)", [] { ReqPersonalShopItemInfo(65535); }},
        // The slots index tables of 30 entries: 30 is one past them.
        {"ReqUseItem(30)", [] { ReqUseItem(30); }},
        {"ReqUseItem(49)", [] { ReqUseItem(49); }},
        {"ReqUseItem(-1)", [] { ReqUseItem(-1); }},
        {"ReqRaiseSkill(0, 30)", [] { ReqRaiseSkill(0, 30); }},
        {"ReqUseItemOn(30, ..)", [] { ReqUseItemOn(30, 3001); }},
        // Inputs of the picking and the windows.
        {"ReqWalk without a highlighted cell",
         [] {
             bCellHighlight = 0;
             ReqWalk();
         }},
        {"ReqWalk on x = the width",
         [] {
             // The width itself is the first column outside the map.
             fPickCellX = 256.0f;
             ReqWalk();
         }},
        {"ReqWalk on z = the height",
         [] {
             // Cut to a whole cell this is 256, so it must be refused like the exact height.
             fPickCellZ = 256.4f;
             ReqWalk();
         }},
        {"ReqWalk on a negative cell",
         [] {
             fPickCellX = -1.0f;
             ReqWalk();
         }},
        {"ReqTurn without a highlighted cell",
         [] {
             bCellHighlight = 0;
             ReqTurn();
         }},
        {"ReqTurn without an own character",
         [] {
             // The own id stays valid here, so this is not the gate of the test above: the turn
             // needs the actor's position and so its slot.
             wOwnActorSlot = kActorNone;
             ReqTurn();
         }},
        {"ReqAttackMonster on the ground",
         [] {
             iCursorKind = 0;
             ReqAttackMonster();
         }},
        {"ReqAttackMonster on a player",
         [] {
             iCursorKind = 3, iPickedSlot = 4, iPickedId = 500;
             ReqAttackMonster();
         }},
        {"ReqAttackPlayer on a monster",
         [] {
             iCursorKind = 2, iPickedSlot = 2, iPickedId = 3001;
             ReqAttackPlayer();
         }},
        {"ReqAttackMonster with slot 65535",
         [] {
             // This case and the next spoil one half of the pick each, so slot and id both need
             // their own check.
             iCursorKind = 2, iPickedSlot = 0xFFFF, iPickedId = 3001;
             ReqAttackMonster();
         }},
        {"ReqAttackMonster with id 65535",
         [] {
             iCursorKind = 2, iPickedSlot = 2, iPickedId = 0xFFFF;
             ReqAttackMonster();
         }},
        {"ReqPickUp on a monster",
         [] {
             iCursorKind = 2, iPickedSlot = 2, iPickedId = 3001;
             ReqPickUp();
         }},
        {"ReqNpcTalk to an NPC that left",
         [] {
             // The fixture placed just one NPC, 2001, so no actor has this id.
             iTalkNpcId = 2002;
             ReqNpcTalk();
         }},
        {"ReqNpcTalk to id 4800",
         [] {
             iTalkNpcId = 4800;
             ReqNpcTalk();
         }},
        {"ReqNpcAnswer to an NPC that left",
         [] {
             iTalkNpcId = 2002;
             ReqNpcAnswer(1);
         }},
        {"ReqNpcBuy with every amount 0",
         [] {
             // Inputs() already leaves the first amount at 0, so clearing the second makes the
             // whole list empty of amounts.
             aShopList[1].m_wAmount = 0;
             ReqNpcBuy();
         }},
        {"ReqNpcBuy with a list past its table",
         [] {
             // The second entry still asks for 4, so nothing but the count can cause the refusal.
             // The list is refused as a whole, not cut to the size of the table.
             iShopListCount = 65;
             ReqNpcBuy();
         }},
        {"ReqNpcSell from NPC 6555",
         [] {
             iTalkNpcId = 6555;
             ReqNpcSell();
         }},
        {"ReqPersonalShopBuy with every amount 0",
         [] {
             aShopList[1].m_wAmount = 0;
             ReqPersonalShopBuy();
         }},
        {"ReqCompositeCheck without a composition",
         [] {
             wCompositeBase = kNoComposition;
             ReqCompositeCheck();
         }},
        {"ReqCompositeConfirm without a composition",
         [] {
             wCompositeBase = kNoComposition;
             ReqCompositeConfirm();
         }},
        {"ReqFriendAdd without the info window's actor",
         [] {
             wInfoActorSlot = 0;
             ReqFriendAdd();
         }},
        {"ReqFriendRemove without a selection",
         [] {
             iFriendRowSel = -1;
             ReqFriendRemove();
         }},
        {"ReqFriendRemove of a selection past the count",
         [] {
             // With three friends the rows are 0 to 2, so 3 is the first one outside.
             iFriendRowSel = 3;
             ReqFriendRemove();
         }},
        {"ReqFriendRemove without friends",
         [] {
             // The selection stays at 0, a valid row if there were friends, so the count alone
             // must stop it.
             iFriendCount = 0;
             ReqFriendRemove();
         }},
        {"ReqGuildButton1 without rank",
         [] {
             stGuild.m_wOwnRank = 0;
             ReqGuildButton1(2);
         }},
        {"ReqGuildButton6 without rank",
         [] {
             stGuild.m_wOwnRank = 0;
             ReqGuildButton6();
         }},
        {"ReqGuildButton2 without members",
         [] {
             stGuild.m_wMemberCount = 0;
             ReqGuildButton2();
         }},
        {"ReqGuildButton4 without members",
         [] {
             stGuild.m_wMemberCount = 0;
             ReqGuildButton4();
         }},
        {"ReqTradeOffer of a typed minus",
         [] {
             // A minus is refused outright, unlike a number that is too large, which the next
             // tests show going out as the largest possible offer.
             EditBoxClear(EDIT_MONEY);
             EditBoxAppend(EDIT_MONEY, "-3");
             ReqTradeOffer();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Inputs();
        iTargetSlot = 77;
        c.call();
        EXPECT_EQ(Queued(), "");
        EXPECT_EQ(iTargetSlot, 77);
        // A removal would have shifted the second friend, 'B', into this row.
        EXPECT_EQ(aFriends[0].m_szName[0], 'A') << "no friend removed";
        EXPECT_EQ(iTradeState, TRADE_OPEN);
    }
    // Their neighbours go out.
    ReqEmote(24);
    EXPECT_EQ(Queued(), Own(115) + U16(24));
    ReqUseItem(29);
    EXPECT_EQ(Queued(), Own(108) + U16(29));
    ReqRaiseSkill(0, 29);
    EXPECT_EQ(Queued(), Own(114) + U16(29));
    // The last case changed just the money box, so the highlight, the shop list and the rest of
    // Inputs() still hold for these calls.
    fPickCellX = 255.9f;
    fPickCellZ = 0.0f;
    ReqWalk();
    EXPECT_EQ(Queued(), Own(101) + U16(255) + U16(0) + U16(0)) << "the last cell of the row";
    // One amount chosen sends the whole list, zeros included.
    aShopList[0].m_wAmount = 0;
    aShopList[1].m_wAmount = 1;
    ReqNpcBuy();
    EXPECT_EQ(Queued(), Head(106) + U16(kNpc) + U16(2) + U16(11) + U16(0) + U16(12) + U16(1));
}

// ---- What they change besides the queue --------------------------------------------------------

TEST_F(RequestTest, TheTargetIndicatorAndTheTargetMode) {
    // Real slots are used from here on, because the indicator must take over the picked slot and
    // kind.
    Pick(2, monsterSlot_, kMonster);
    ReqAttackMonster();
    EXPECT_EQ(iTargetSlot, monsterSlot_);
    EXPECT_EQ(iTargetKind, 2);
    Pick(6, 9, 77);
    ReqPickUp();
    EXPECT_EQ(iTargetSlot, 9);
    EXPECT_EQ(iTargetKind, 6);
    Pick(3, playerSlot_, kPlayer);
    ReqAttackPlayer();
    EXPECT_EQ(iTargetSlot, playerSlot_);
    EXPECT_EQ(iTargetKind, 3);

    // Set to nonzero values first, so that the zeros below prove the skill request ended the
    // targeting.
    iTargetMode = 1;
    byPickMode = 1;
    ReqUseSkill(2, kMonster, 21, 1, 0, 0);
    EXPECT_EQ(iTargetSlot, -1);
    EXPECT_EQ(iTargetKind, 0);
    EXPECT_EQ(iTargetMode, 0);
    EXPECT_EQ(byPickMode, 0);

    ReqAttackMonster(); // still the player picked: nothing
    Pick(2, monsterSlot_, kMonster);
    ReqAttackMonster();
    iTargetMode = 1;
    byPickMode = 2;
    ReqUseItemOn(3, kMonster);
    EXPECT_EQ(iTargetSlot, -1);
    EXPECT_EQ(iTargetKind, 0);
    EXPECT_EQ(iTargetMode, 0);
    EXPECT_EQ(byPickMode, 0);
    // Nothing was drained in between, so this adds up the whole test: two attacks and a pick-up of
    // 12 bytes each, the skill with 20, another attack with 12 and the item use with 16, 84 in
    // all. The refused attack adds nothing.
    EXPECT_EQ(Queued().size(), 12u + 12u + 12u + 20u + 12u + 16u);
}

TEST_F(RequestTest, TheFriendListTradeStateWindowsBoxesAndSounds) {
    // The first of three friends leaves: the other two move up, the last entry is cleared.
    ReqFriendRemove();
    EXPECT_EQ(iFriendCount, 2);
    EXPECT_EQ(iFriendRowSel, -1);
    EXPECT_EQ(aFriends[0].m_szName[0], 'B');
    EXPECT_EQ(aFriends[1].m_szName[0], 'C');
    EXPECT_EQ(aFriends[1].m_dwValue1, 0x3333u);
    EXPECT_EQ(aFriends[2].m_szName[0], 0);
    // The far end of the table shows that the shift brought in no data from behind it.
    EXPECT_EQ(aFriends[kFriendRecords - 1].m_dwValue1, 0u);
    // The last of the two.
    iFriendRowSel = 1;
    // The first removal set the selection to -1, so it had to be chosen again. Removing the last
    // row shifts nothing; it must just be cleared.
    ReqFriendRemove();
    EXPECT_EQ(iFriendCount, 1);
    EXPECT_EQ(aFriends[0].m_szName[0], 'B');
    EXPECT_EQ(aFriends[1].m_szName[0], 0);
    iFriendRowSel = 0;
    ReqFriendButton();
    EXPECT_EQ(iFriendRowSel, -1);
    iFriendRowSel = 0;
    ReqFriendAdd();
    EXPECT_EQ(iFriendRowSel, -1);

    // The trade: the offer (its money kept) and the confirmation; the chat box takes the
    // keyboard back from the money box.
    iEditActive = EDIT_MONEY;
    ReqTradeOffer();
    EXPECT_EQ(iTradeState, TRADE_OFFERED);
    EXPECT_EQ(iTradeOwnMoney, 1500u);
    EXPECT_EQ(iEditActive, EDIT_CHAT);
    iEditActive = EDIT_MONEY;
    ReqTradeConfirm();
    EXPECT_EQ(iTradeState, TRADE_CONFIRMED);
    EXPECT_EQ(iEditActive, EDIT_CHAT);
    iEditActive = EDIT_MONEY;
    ReqTradeCancel();
    EXPECT_EQ(iEditActive, EDIT_CHAT);
    // A money box of 512 nines offers the most a u32 holds.
    EditBoxClear(EDIT_MONEY);
    // The amount stops at 4294967295 instead of wrapping round, which would offer some unrelated
    // smaller sum.
    EditBoxAppend(EDIT_MONEY, std::string(512, '9').c_str());
    ReqTradeOffer();
    EXPECT_EQ(iTradeOwnMoney, 0xFFFFFFFFu);

    // The amount window closes with a move; the second name gives the keyboard back.
    WindowOpen(CnltAskDragAmount);
    iEditActive = EDIT_AMOUNT;
    ReqItemMove(6, 1, 6, 2, 1);
    EXPECT_FALSE(WindowIsOpen(CnltAskDragAmount));
    EXPECT_EQ(iEditActive, EDIT_CHAT);
    iEditActive = EDIT_SECOND_NAME;
    ReqSetSecondName();
    EXPECT_EQ(iEditActive, EDIT_CHAT);
    WindowOpen(CnltComposite);
    // The check leaves the window open because the confirmation comes after it; only the
    // confirmation closes it.
    ReqCompositeCheck();
    EXPECT_TRUE(WindowIsOpen(CnltComposite));
    ReqCompositeConfirm();
    EXPECT_FALSE(WindowIsOpen(CnltComposite));
    // The description starts again from its first line.
    aWindow[CnltItemDesc].m_iScrollPos = 4;
    aWindow[CnltItemDesc].m_iThumbPos = 20;
    aWindow[CnltItemDesc].m_bThumbDrag = 1;
    ReqItemInfo(6, 3);
    EXPECT_EQ(aWindow[CnltItemDesc].m_iScrollPos, 0);
    EXPECT_EQ(aWindow[CnltItemDesc].m_iThumbPos, 0);
    EXPECT_EQ(aWindow[CnltItemDesc].m_bThumbDrag, 0);
    aWindow[CnltItemDesc].m_iScrollPos = 4;
    ReqPersonalShopItemInfo(1);
    EXPECT_EQ(aWindow[CnltItemDesc].m_iScrollPos, 0);

    // Sounds: the item used chooses its own; clicks and raises have theirs.
    struct Use {
        WORD item;
        int sound;
    };
    // The items are the ends of two runs and their neighbours. From 158 to 162 the sound is the
    // item less 119 (158 gives 39, 162 gives 43), from 163 to 170 the item less 132 (163 gives 31,
    // 170 gives 38). 157 and 171 lie just outside and give 0.
    for (const Use u :
         {Use{157, 0}, Use{158, 39}, Use{162, 43}, Use{163, 31}, Use{170, 38}, Use{171, 0}}) {
        SCOPED_TRACE(u.item);
        gSounds.clear();
        aInventory[5].m_wItem = u.item;
        ReqUseItem(5);
        // Must be fatal: the next line reads the first entry, which an empty list does not have.
        ASSERT_EQ(gSounds.size(), 1u);
        EXPECT_EQ(gSounds[0].first, u.sound);
    }
    bEnableSound = 0;
    gSounds.clear();
    ReqUseItem(5);
    EXPECT_TRUE(gSounds.empty()) << "with sound off the item chooses nothing";
    gSounds.clear();
    // Sound is still off here, yet these six calls must be recorded: they make the call regardless
    // of the flag, unlike the choice by item above.
    ReqNpcTalk();
    ReqNpcAnswer(1);
    ReqNpcBuy();
    ReqRaiseStat(1);
    ReqRaiseSkill(0, 1);
    ReqSetSecondName();
    const std::vector<std::pair<int, DWORD>> want = {{0, 0}, {0, 0}, {0, 0},
                                                     {1, 0}, {1, 0}, {0, 0}};
    EXPECT_EQ(gSounds, want);
    Queued();
}

// ---- The amount window's confirmation --------------------------------------------------------

TEST_F(RequestTest, TheAmountWindowsConfirmation) {
    struct Case {
        const char* typed;
        int max;
        int moved; // the amount the move takes; 0 for nothing
    };
    // An empty box, "0" and text without a number count as 1, and reading stops at the first
    // character that is no digit, so "2x" is 2. More than the maximum is refused, not lowered to
    // it. 4294967296 would be 0 in 32 bits and then count as 1, so it has to be caught before it
    // is narrowed. With a maximum of 0 even 1 is too much.
    const std::vector<Case> cases = {
        {"", 5, 1},
        {"0", 5, 1},
        {"3", 5, 3},
        {"5", 5, 5},
        {"6", 5, 0},
        {"-3", 5, 0},
        {"99999999999999", 5, 0},
        {" +4", 5, 4},
        {"2x", 5, 2},
        {"abc", 5, 1},
        {"4294967296", 5, 0},
        {"1", 0, 0},
    };
    // Kind 0 asks the server to move an item, kind 1 moves between the trade lists and kind 2 sets
    // a shop price. The same 12 inputs go through each, as the reading of the box must not depend
    // on the kind.
    for (int kind : {0, 1, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string("kind ") + std::to_string(kind) + " typed \"" + c.typed +
                         "\"");
            Inputs();
            // Inputs() does not empty these tables, and the pass before may have moved part of the
            // entry, so each pass starts from clean lists.
            memset(aTradeInventory, 0, sizeof aTradeInventory);
            memset(aTradeOwnOffer, 0, sizeof aTradeOwnOffer);
            memset(aTradeOwnOfferSlot, 0, sizeof aTradeOwnOfferSlot);
            aTradeInventory[4] = {21, 22, 3, 1, 5, 0};
            aTradeInventorySlot[4] = 12;
            iPersonalShopState = 1;
            // Inputs() puts 50 in this row, which would be mistaken for a result when the typed
            // amount is refused.
            aPersonalShopPrice[2] = 0;
            iMoveKind = kind;
            iMoveMaxCount = c.max;
            // Not a possible amount, so a refused confirmation can be told from one that stored a
            // count.
            iMoveCount = -1;
            if (kind == 0) {
                iMoveFromWindow = CnltItem, iMoveFromSlot = 4;
                iMoveToWindow = CnltItem, iMoveToSlot = 9;
            } else if (kind == 1) {
                iMoveFromWindow = CnltTradeRight, iMoveFromSlot = 4;
                iMoveToWindow = CnltTradeLeft, iMoveToSlot = 2;
            } else {
                iMoveFromWindow = CnltItem, iMoveFromSlot = 4;
                iMoveToWindow = CnltPersonalSell, iMoveToSlot = 2;
                // A price also depends on where the drag began and ended, kept apart from the
                // move's own windows.
                iDragWindow = CnltItem, iDropWindow = CnltPersonalSell;
            }
            EditBoxClear(EDIT_AMOUNT);
            EditBoxAppend(EDIT_AMOUNT, c.typed);
            WindowOpen(CnltAskDragAmount);
            iEditActive = EDIT_AMOUNT;
            DragAmountConfirm();
            // The window closes and the chat box gets the keyboard even when the amount is
            // refused; the player has to drag again.
            EXPECT_FALSE(WindowIsOpen(CnltAskDragAmount));
            EXPECT_EQ(iEditActive, EDIT_CHAT);
            EXPECT_EQ(iMoveCount, c.moved ? c.moved : -1);
            const std::string q = Queued();
            if (kind == 0)
                EXPECT_EQ(q, c.moved ? Own(111) + U16(6) + U16(4) + U16(6) + U16(9) + U16(c.moved)
                                     : "");
            else
                EXPECT_EQ(q, "") << "the local moves send nothing";
            if (kind == 1) {
                SCOPED_TRACE("the trade lists");
                EXPECT_EQ(aTradeOwnOffer[2].m_byCount, c.moved);
                EXPECT_EQ(aTradeOwnOffer[2].m_wItem, c.moved ? 21 : 0);
                EXPECT_EQ(aTradeOwnOfferSlot[2], c.moved ? 12 : 0);
                // What arrives in the offer must leave the inventory entry: typing 3 splits 5 into
                // 3 and 2, and typing 5 leaves 0.
                EXPECT_EQ(aTradeInventory[4].m_byCount, 5 - c.moved);
            }
            if (kind == 2) {
                EXPECT_EQ(aPersonalShopPrice[2], static_cast<DWORD>(c.moved));
            }
            if (kind != 0 && c.moved) {
                EXPECT_EQ(iMoveFromWindow, 0) << "nothing waits any more";
            }
        }
    }
}

TEST_F(RequestTest, TheLocalMovesNeedTheirStateAndStayInsideTheirLists) {
    // The window is opened for every call because each confirmation closes it, so the check at the
    // end means something each time.
    auto confirm = [](const char* typed) {
        EditBoxClear(EDIT_AMOUNT);
        EditBoxAppend(EDIT_AMOUNT, typed);
        WindowOpen(CnltAskDragAmount);
        DragAmountConfirm();
        EXPECT_FALSE(WindowIsOpen(CnltAskDragAmount));
    };
    aTradeOwnOffer[3] = {21, 22, 3, 1, 4, 0};
    aTradeOwnOfferSlot[3] = 12;
    iMoveKind = 1;
    iMoveMaxCount = 4;
    iMoveFromWindow = CnltTradeLeft, iMoveFromSlot = 3;
    iMoveToWindow = CnltTradeRight, iMoveToSlot = 40;
    // Back from the offer into the trade inventory: the other way round, the same way.
    confirm("3");
    // Of the 4 offered, 3 go back and 1 stays. The inventory slot 12 must travel with the part
    // that moved.
    EXPECT_EQ(aTradeInventory[40].m_byCount, 3);
    EXPECT_EQ(aTradeInventorySlot[40], 12);
    EXPECT_EQ(aTradeOwnOffer[3].m_byCount, 1);
    // Not while the offer is out.
    iTradeState = TRADE_OFFERED;
    // A move that succeeds sets the source window to 0, so it has to be named again before the
    // next one; otherwise the refusal would not show that the trade state caused it.
    iMoveFromWindow = CnltTradeLeft, iMoveToSlot = 41;
    confirm("1");
    EXPECT_EQ(aTradeOwnOffer[3].m_byCount, 1);
    EXPECT_EQ(aTradeInventory[41].m_byCount, 0);
    // Entries outside their lists move nothing.
    iTradeState = TRADE_OPEN;
    // The two values just outside the list, one on each side.
    for (int to : {-1, kTradeInventoryRows}) {
        iMoveFromWindow = CnltTradeLeft, iMoveToSlot = to;
        confirm("1");
        EXPECT_EQ(aTradeOwnOffer[3].m_byCount, 1);
    }
    iMoveFromWindow = CnltTradeRight, iMoveFromSlot = 40;
    iMoveToWindow = CnltTradeLeft, iMoveToSlot = kTradeOfferRows;
    confirm("1");
    EXPECT_EQ(aTradeInventory[40].m_byCount, 3);
    // Nor more than the entry holds.
    iMoveFromWindow = CnltTradeRight, iMoveFromSlot = 40;
    iMoveToWindow = CnltTradeLeft, iMoveToSlot = 5;
    // The maximum is raised to 9 so that the typed 4 passes it. The entry holds 3, so the move
    // needs a second check against the entry itself.
    iMoveMaxCount = 9;
    confirm("4");
    EXPECT_EQ(aTradeInventory[40].m_byCount, 3);
    EXPECT_EQ(aTradeOwnOffer[5].m_byCount, 0);
    // A price only while the shop is being set up, dragged from the inventory onto it, and
    // into one of its rows.
    iMoveKind = 2;
    iMoveMaxCount = 99999999;
    iDragWindow = CnltItem, iDropWindow = CnltPersonalSell;
    // Inputs() left the price 7 in this row, and it must survive each refusal below.
    iMoveToSlot = 1;
    iPersonalShopState = 2;
    confirm("500");
    EXPECT_EQ(aPersonalShopPrice[1], 7u);
    iPersonalShopState = 1;
    iDragWindow = CnltBank;
    confirm("500");
    EXPECT_EQ(aPersonalShopPrice[1], 7u);
    // The source window is put right again, so that in the next call the row alone is wrong.
    iDragWindow = CnltItem;
    iMoveToSlot = kPersonalShopRows;
    confirm("500");
    iMoveToSlot = 1;
    // Equal to the maximum, so it is still accepted, and it shows that the refusals above came
    // from their conditions and not from a row that cannot change.
    confirm("99999999");
    EXPECT_EQ(aPersonalShopPrice[1], 99999999u);
    // Outside play the box is not read at all.
    iClientState = STATE_LEAVE;
    WindowOpen(CnltAskDragAmount);
    DragAmountConfirm();
    EXPECT_TRUE(WindowIsOpen(CnltAskDragAmount));
    // Nothing was drained earlier in this test, so this also shows that none of the local moves
    // above queued a request.
    EXPECT_EQ(Queued(), "");
}

} // namespace
