// The requests between players: party, guild and party-battle invitations and answers, the
// party and guild buttons, trades, the friend list and the personal shop.
#include "net/net.h"
#include "net/player_state.h"
#include "net/requests.h"
#include "shell/state.h"
#include "ui/edit_box.h"
#include "ui/personal_shop.h"
#include "ui/ui.h"
#include "ui/window_manager.h"
#include "world/world.h"

#include <cstdio>
#include <cstring>

namespace {

// Turns the player's dealings with others into requests and keeps the local trade and friend state
// in step with them. Most functions hand one argument or none to the shared builders, which queue
// nothing outside play. The trade state and the friend list change only after the builder has
// accepted the request, so a refused one leaves them as they were. Adding a friend has no request
// of its own: it travels as a chat line.
constexpr int kTradeOfferSize = 60;
// The money ends at 12. Two bytes a slot leave room for 16 rows up to 44, and 16 one-byte counts
// then end at 60, the full size.
constexpr int kTradeOfferSlotsAt = 12;
constexpr int kTradeOfferCountsAt = 44;
constexpr int kFriendRemoveSize = 20;
constexpr int kShopOpenSize = 52;
// One byte a slot gives 8 rows from 12 to 20, and 8 prices of four bytes end at 52, the full size.
constexpr int kShopSlotsAt = 12;
constexpr int kShopPricesAt = 20;
constexpr BYTE kShopRowEmpty = 255;
constexpr int kFriendTextBytes = 8 + kActorNameBytes; // "+friend " and a name

bool GuildHasMembers() {
    return stGuild.m_wMemberCount != 0;
}

// An own rank of 0 holds back the requests that ask this, even in a guild with members.
bool GuildManaged() {
    return stGuild.m_wOwnRank != 0 && GuildHasMembers();
}

} // namespace

void ReqFriendAdd() {
    const ActorRecord* a = ActorAt(wInfoActorSlot);
    // ReqChat reports no result, so the play state is tested here too; otherwise the selection
    // below would be cleared outside play with nothing sent.
    if (!a || a->m_bUsed != 1 || iClientState != STATE_PLAY || wOwnActorId == kNoActorId) return;
    // The extra zero byte ends a name that fills its whole field.
    char name[kActorNameBytes + 1] = {};
    memcpy(name, a->m_szName, kActorNameBytes);
    char text[kFriendTextBytes + 1];
    // The text has at most 8 + kActorNameBytes characters, so it is never cut and len is its true
    // length.
    const int len = snprintf(text, sizeof text, "+friend %s", name);
    if (len <= 0) return;
    ReqChat(text, len);
    iFriendRowSel = -1;
}

void ReqPartyInvite(int player) {
    GameRequestOneArg(CM_PARTY_INVITE, player);
}

void ReqPartyAnswer(int answer) {
    GameRequestOneArg(CM_PARTY_ANSWER, answer);
}

void ReqGuildInvite(int player) {
    GameRequestOneArg(CM_GUILD_INVITE, player);
}

void ReqGuildAnswer(int answer) {
    GameRequestOneArg(CM_GUILD_ANSWER, answer);
}

void ReqPtBattleAnswer(int answer) {
    GameRequestOneArg(CM_PTBATTLE_ANSWER, answer);
}

void ReqPartyButton2() {
    GameRequestNoBody(CM_PARTY_BUTTON2);
}

void ReqPartyButton1() {
    GameRequestNoBody(CM_PARTY_BUTTON1);
}

void ReqPartyKick(int member) {
    GameRequestOneArg(CM_PARTY_KICK, member);
}

void ReqGuildButton1(int member) {
    if (GuildManaged()) GameRequestOneArg(CM_GUILD_BUTTON1, member);
}

void ReqGuildButton2() {
    if (GuildHasMembers()) GameRequestNoBody(CM_GUILD_BUTTON2);
}

void ReqGuildButton3() {
    if (GuildHasMembers()) GameRequestNoBody(CM_GUILD_BUTTON3);
}

void ReqGuildButton4() {
    if (GuildHasMembers()) GameRequestNoBody(CM_GUILD_BUTTON4);
}

void ReqGuildButton5(int member) {
    if (GuildManaged()) GameRequestOneArg(CM_GUILD_BUTTON5, member);
}

void ReqGuildButton6() {
    if (GuildManaged()) GameRequestNoBody(CM_GUILD_BUTTON6);
}

void ReqTradeInvite(int player) {
    GameRequestOneArg(CM_TRADE_INVITE, player);
}

void ReqTradeAnswer(int answer) {
    GameRequestOneArg(CM_TRADE_ANSWER, answer);
}

// Moves only the focus; iTradeState stays as it is.
void ReqTradeCancel() {
    if (GameRequestNoBody(CM_TRADE_CANCEL)) ChatBoxRefocus();
}

void ReqTradeOffer() {
    char text[kEditBoxBytes] = {};
    EditBoxGetText(EDIT_MONEY, text);
    DWORD money = 0;
    if (!AmountParse(text, &money)) return; // a typed minus offers nothing
    // The variant without the own id is used because the money takes offset 8, where that id would
    // go.
    BYTE* p = GameRequestBegin(CM_TRADE_OFFER, kTradeOfferSize);
    if (!p) return;
    RequestU32(p + 8, money);
    for (int i = 0; i < kTradeOfferRows; ++i) {
        // Row 3 has its slot at 18 and its count at 47.
        RequestU16(p + kTradeOfferSlotsAt + 2 * i, aTradeOwnOfferSlot[i]);
        p[kTradeOfferCountsAt + i] = aTradeOwnOffer[i].m_byCount;
    }
    GameRequestSend(kTradeOfferSize);
    // Kept from the same parsed value that went into the request, so the two cannot differ.
    iTradeOwnMoney = money;
    iTradeState = TRADE_OFFERED;
    ChatBoxRefocus();
}

void ReqTradeConfirm() {
    if (!GameRequestNoBody(CM_TRADE_CONFIRM)) return;
    iTradeState = TRADE_CONFIRMED;
    ChatBoxRefocus();
}

void ReqFriendButton() {
    if (GameRequestNoBody(CM_FRIEND_BUTTON)) iFriendRowSel = -1;
}

void ReqFriendRemove() {
    // The selection indexes the friend list: it must name one of the friends it holds.
    const int count = iFriendCount < kFriendRecords ? iFriendCount : kFriendRecords;
    const int sel = iFriendRowSel;
    // The count is capped at the array's size, so a selection that passes here always lies inside
    // aFriends.
    if (count < 1 || sel < 0 || sel >= count) return;
    BYTE* p = GameRequestBeginOwn(CM_FRIEND_REMOVE, kFriendRemoveSize);
    if (!p) return;
    // Both values must be read before the memmove below overwrites this record.
    RequestU32(p + 12, aFriends[sel].m_dwValue1);
    RequestU32(p + 16, aFriends[sel].m_dwValue2);
    GameRequestSend(kFriendRemoveSize);
    // Closes the gap by moving the later records up one. For the last record the length is 0 and
    // nothing moves.
    memmove(&aFriends[sel], &aFriends[sel + 1],
            sizeof(FriendRecord) * static_cast<size_t>(kFriendRecords - 1 - sel));
    // The move leaves the last record in place as well as its copy, so it is cleared.
    memset(&aFriends[kFriendRecords - 1], 0, sizeof(FriendRecord));
    iFriendCount = count - 1;
    iFriendRowSel = -1;
}

void ReqPersonalShopOpen() {
    BYTE* p = GameRequestBegin(CM_PERSONAL_SHOP_OPEN, kShopOpenSize);
    if (!p) return;
    // The own id takes four bytes here, not the two that GameRequestBeginOwn writes.
    RequestU32(p + 8, wOwnActorId);
    for (int i = 0; i < kPersonalShopRows; ++i) {
        const int slot = aPersonalShopSlot[i];
        // A slot outside the inventory or a price of 0 makes the row empty: it goes out as 255
        // with price 0. Row 2 with slot 5 at price 300 puts 5 at offset 14 and 300 at offset 28.
        const bool offered = slot >= 0 && slot < kInventorySlots && aPersonalShopPrice[i] != 0;
        p[kShopSlotsAt + i] = offered ? static_cast<BYTE>(slot) : kShopRowEmpty;
        RequestU32(p + kShopPricesAt + 4 * i, offered ? aPersonalShopPrice[i] : 0);
    }
    GameRequestSend(kShopOpenSize);
}

void ReqPersonalShopClose() {
    GameRequestNoBody(CM_PERSONAL_SHOP_CLOSE);
}

void ReqPersonalShopView(int player) {
    GameRequestOneArg(CM_PERSONAL_SHOP_VIEW, player);
}
