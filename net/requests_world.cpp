// The requests of the player's own doings in the world: walking and turning, attacking and
// picking up, talking to and trading with NPCs, items and skills, stats, emotes, the bank and
// the composition.
#include "engine/camera.h"
#include "net/net.h"
#include "net/player_state.h"
#include "net/requests.h"
#include "net/world_messages.h"
#include "shell/shell.h"
#include "ui/edit_box.h"
#include "ui/ui.h"
#include "ui/window_manager.h"
#include "world/world.h"

#include <cstring>

namespace {

constexpr int kSoundClick = 0;
constexpr int kSoundRaise = 1;
constexpr int kCursorMonster = 2, kCursorPlayer = 3, kCursorGroundItem = 6;
constexpr int kNpcSellLimit = 6555; // the sell request takes NPC ids below this
constexpr int kSecondNameBytes = 16;
constexpr int kCompositeRequestSize = 42;
constexpr int kStatFirst = 1, kStatLast = 4;
constexpr int kEmoteLimit = 25;
constexpr float kFacingScale = 1000.0f;
constexpr int kFacingMax = 6283; // a full turn in thousandths, truncated

void Sound(int id) {
    stNetWorldCalls.m_pSoundPlay(id, 0);
}

// The cell a picked ground coordinate names, or -1 for one that is none (negative, not a
// number, or beyond what a u16 carries).
int PickedCell(float v) {
    if (!(v >= 0.0f) || v >= 65535.0f) return -1;
    return static_cast<int>(v);
}

// The picked actor or ground item of that cursor kind: the request, and the target indicator
// takes it.
void PickedTargetRequest(DWORD code, int kind) {
    if (iCursorKind != kind || !RequestArg(iPickedSlot) || iPickedId < 0 || iPickedId == 0xFFFF)
        return;
    BYTE* p = GameRequestBeginOwn(code, 12);
    if (!p) return;
    RequestU16(p + 10, static_cast<DWORD>(iPickedId) & 0xFFFF);
    GameRequestSend(12);
    iTargetSlot = iPickedSlot;
    iTargetKind = kind;
}

// The NPC the player last clicked is on the map.
bool TalkNpcPresent() {
    if (iTalkNpcId < 0 || iTalkNpcId >= kActorIds) return false;
    const WORD slot = ActorSlotFind(static_cast<WORD>(iTalkNpcId));
    return slot != 0 && slot != kActorNone;
}

// The whole shop list for the owner (an NPC or a player), when any row has an amount chosen:
// each row's item (or, selling, the low half of its key) and amount.
void ShopListRequest(DWORD code, int owner, bool sellKeys) {
    if (!RequestArg(owner) || iShopListCount > static_cast<DWORD>(kShopListRows)) return;
    const int n = static_cast<int>(iShopListCount);
    bool any = false;
    for (int i = 0; i < n; ++i)
        any = any || aShopList[i].m_wAmount != 0;
    if (!any) return;
    const int size = 12 + 4 * n;
    BYTE* p = GameRequestBegin(code, size);
    if (!p) return;
    RequestU16(p + 8, static_cast<DWORD>(owner));
    RequestU16(p + 10, static_cast<DWORD>(n));
    for (int i = 0; i < n; ++i) {
        const ShopItemRecord& row = aShopList[i];
        RequestU16(p + 12 + 4 * i, sellKeys ? row.m_dwBuyPrice & 0xFFFF : row.m_wItem);
        RequestU16(p + 14 + 4 * i, row.m_wAmount);
    }
    GameRequestSend(size);
    Sound(kSoundClick);
}

// The sound of using an item: the potions and scrolls have their own.
int ItemUseSound(WORD item) {
    if (item >= 158 && item <= 162) return 39 + (item - 158);
    if (item >= 163 && item <= 170) return 31 + (item - 163);
    return kSoundClick;
}

// The description window shows a new text from its first line.
void ItemDescScrollReset() {
    WindowRecord& w = aWindow[CnltItemDesc];
    w.m_bThumbDrag = 0;
    w.m_iScrollPos = 0;
    w.m_iThumbPos = 0;
}

bool CompositeRequest(DWORD code) {
    if (wCompositeBase == kNoComposition) return false;
    BYTE* p = GameRequestBeginOwn(code, kCompositeRequestSize);
    if (!p) return false;
    RequestU16(p + 10, wCompositeBase);
    memcpy(p + 12, aCompositeMark, sizeof aCompositeMark);
    GameRequestSend(kCompositeRequestSize);
    return true;
}

} // namespace

void ReqWalk() {
    if (bCellHighlight != 1) return;
    // A cell index names a cell only inside the grid: the width itself is one past it.
    const int x = PickedCell(fPickCellX), z = PickedCell(fPickCellZ);
    if (x < 0 || z < 0 || x >= iMapCellsW || z >= iMapCellsH) return;
    BYTE* p = GameRequestBeginOwn(CM_WALK, 16);
    if (!p) return;
    RequestU16(p + 10, static_cast<DWORD>(x));
    RequestU16(p + 12, static_cast<DWORD>(z));
    GameRequestSend(16);
}

void ReqTurn() {
    const ActorRecord* own = OwnActor();
    if (bCellHighlight != 1 || !own) return;
    const float angle = Vector2DAngle(fPickCellX - own->m_fX, fPickCellZ - own->m_fY);
    int facing = angle >= 0.0f ? static_cast<int>(angle * kFacingScale) : 0;
    if (facing > kFacingMax) facing = kFacingMax;
    GameRequestOneArg(CM_TURN, facing);
}

void ReqAttackMonster() {
    PickedTargetRequest(CM_ATTACK, kCursorMonster);
}

void ReqAttackPlayer() {
    PickedTargetRequest(CM_ATTACK, kCursorPlayer);
}

void ReqPickUp() {
    PickedTargetRequest(CM_PICK_UP, kCursorGroundItem);
}

void ReqNpcTalk() {
    if (!TalkNpcPresent()) return;
    BYTE* p = GameRequestBeginOwn(CM_NPC_TALK, 12);
    if (!p) return;
    RequestU16(p + 10, static_cast<DWORD>(iTalkNpcId));
    GameRequestSend(12);
    Sound(kSoundClick);
}

void ReqNpcAnswer(int answer) {
    if (!RequestArg32(answer) || !TalkNpcPresent()) return;
    BYTE* p = GameRequestBeginOwn(CM_NPC_ANSWER, 16);
    if (!p) return;
    RequestU16(p + 10, static_cast<DWORD>(iTalkNpcId));
    RequestU32(p + 12, static_cast<DWORD>(answer));
    GameRequestSend(16);
    Sound(kSoundClick);
}

void ReqNpcBuy() {
    ShopListRequest(CM_NPC_BUY, iTalkNpcId, false);
}

void ReqNpcSell() {
    if (iTalkNpcId >= kNpcSellLimit) return;
    ShopListRequest(CM_NPC_SELL, iTalkNpcId, true);
}

void ReqPersonalShopBuy() {
    ShopListRequest(CM_PERSONAL_SHOP_BUY, RequestIdArg(iShopOwnerId), false);
}

void ReqUseItem(int slot) {
    // The slot indexes the inventory here for the sound, and on the server.
    if (slot < 0 || slot >= kInventorySlots) return;
    BYTE* p = GameRequestBeginOwn(CM_USE_ITEM, 12);
    if (!p) return;
    RequestU16(p + 10, static_cast<DWORD>(slot));
    GameRequestSend(12);
    if (bEnableSound == 1) Sound(ItemUseSound(aInventory[slot].m_wItem));
}

void ReqUseItemOn(int slot, int target) {
    if (slot < 0 || slot >= kInventorySlots || !RequestArg(target)) return;
    BYTE* p = GameRequestBeginOwn(CM_USE_ITEM_ON, 16);
    if (!p) return;
    RequestU16(p + 10, static_cast<DWORD>(slot));
    RequestU32(p + 12, static_cast<DWORD>(target) & 0xFFFF);
    GameRequestSend(16);
    iTargetMode = 0;
    byPickMode = 0;
    TargetIndicatorClear();
}

void ReqSetSecondName() {
    BYTE* p = GameRequestBegin(CM_SET_SECOND_NAME, 28);
    if (!p) return;
    char text[kEditBoxBytes] = {};
    EditBoxGetText(EDIT_SECOND_NAME, text);
    RequestU32(p + 8, wOwnActorId);
    memcpy(p + 12, text, kSecondNameBytes);
    GameRequestSend(28);
    ChatBoxRefocus();
    Sound(kSoundClick);
}

void ReqItemInfo(int window, int slot) {
    if (!RequestArg(window) || !RequestArg32(slot)) return;
    BYTE* p = GameRequestBeginOwn(CM_ITEM_INFO, 16);
    if (!p) return;
    RequestU16(p + 10, static_cast<DWORD>(window));
    RequestU32(p + 12, static_cast<DWORD>(slot));
    GameRequestSend(16);
    ItemDescScrollReset();
}

void ReqPersonalShopItemInfo(int row) {
    if (!RequestArg32(row) || !RequestArg(RequestIdArg(iShopOwnerId))) return;
    BYTE* p = GameRequestBeginOwn(CM_PERSONAL_SHOP_ITEM_INFO, 16);
    if (!p) return;
    RequestU16(p + 10, iShopOwnerId);
    RequestU32(p + 12, static_cast<DWORD>(row));
    GameRequestSend(16);
    ItemDescScrollReset();
}

void ReqItemMove(int fromWindow, int fromSlot, int toWindow, int toSlot, int amount) {
    for (int v : {fromWindow, fromSlot, toWindow, toSlot, amount})
        if (!RequestArg(v)) return;
    BYTE* p = GameRequestBeginOwn(CM_ITEM_MOVE, 20);
    if (!p) return;
    RequestU16(p + 10, static_cast<DWORD>(fromWindow));
    RequestU16(p + 12, static_cast<DWORD>(fromSlot));
    RequestU16(p + 14, static_cast<DWORD>(toWindow));
    RequestU16(p + 16, static_cast<DWORD>(toSlot));
    RequestU16(p + 18, static_cast<DWORD>(amount));
    GameRequestSend(20);
    WindowClose(CnltAskDragAmount);
    ChatBoxRefocus();
}

void ReqUseSkill(int targetKind, int targetId, int skill, int level, int cellX, int cellZ) {
    for (int v : {targetKind, targetId, skill, level, cellX, cellZ})
        if (!RequestArg(v)) return;
    if (skill > 0xFF || level > 0xFF) return; // each goes out in one byte
    BYTE* p = GameRequestBeginOwn(CM_USE_SKILL, 20);
    if (!p) return;
    RequestU16(p + 10, static_cast<DWORD>(targetKind));
    p[12] = static_cast<BYTE>(level);
    p[13] = static_cast<BYTE>(skill);
    RequestU16(p + 14, static_cast<DWORD>(targetId));
    RequestU16(p + 16, static_cast<DWORD>(cellX));
    RequestU16(p + 18, static_cast<DWORD>(cellZ));
    GameRequestSend(20);
    iTargetMode = 0;
    byPickMode = 0;
    TargetIndicatorClear();
}

void ReqRaiseStat(int stat) {
    if (stat < kStatFirst || stat > kStatLast) return;
    if (GameRequestOneArg(CM_RAISE_STAT, stat)) Sound(kSoundRaise);
}

void ReqRaiseSkill(int, int slot) {
    // The slot indexes the learned skills.
    if (slot < 0 || slot >= kLearnedSkillSlots) return;
    if (GameRequestOneArg(CM_RAISE_SKILL, slot)) Sound(kSoundRaise);
}

void ReqEmote(int emote) {
    if (emote >= kEmoteLimit) return;
    GameRequestOneArg(CM_EMOTE, emote);
}

void ReqCompositeCheck() {
    CompositeRequest(CM_COMPOSITE_CHECK);
}

void ReqCompositeConfirm() {
    if (CompositeRequest(CM_COMPOSITE_CONFIRM)) WindowClose(CnltComposite);
}

void ReqBankClose() {
    GameRequestNoBody(CM_BANK_CLOSE);
}

void ReqBankOpened() {
    GameRequestNoBody(CM_BANK_OPENED);
}

void ReqRevive() {
    GameRequestNoBody(CM_REVIVE);
}

void ReqInsertKey() {
    GameRequestNoBody(CM_INSERT_KEY);
}
