// The requests a click in the world sends: walk, turn, pick up, attack, talk, a skill or an
// item used on a target, the description of a slot and another player's shop.
#include "engine/camera.h"
#include "engine/engine.h"
#include "net/net.h"
#include "shell/state.h"
#include "ui/ui.h"
#include "ui/window_manager.h"
#include "world/cursor_pick.h"
#include "world/world.h"

namespace {

enum : DWORD {
    CM_WALK = 101,
    CM_ATTACK = 102,
    CM_PICK_UP = 103,
    CM_NPC_TALK = 104,
    CM_ITEM_INFO = 110,
    CM_USE_SKILL = 112,
    CM_USE_ITEM_ON = 125,
    CM_TURN = 132,
    CM_PERSONAL_SHOP_VIEW = 148,
    CM_PERSONAL_SHOP_ITEM_INFO = 150,
};
constexpr int kNone = 0xFFFF;
constexpr float kFacingScale = 1000.0f;
constexpr DWORD kFacingMax = 6283; // a full turn in thousandths, truncated
constexpr int kTargetNone = -1;

void U8Write(BYTE* p, DWORD v) {
    p[0] = static_cast<BYTE>(v);
}

void U16Write(BYTE* p, DWORD v) {
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
}

void U32Write(BYTE* p, DWORD v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<BYTE>(v >> (8 * i));
}

// The in-game header with the own id behind it, the body zeroed; false when no request may
// leave now.
bool Begin(DWORD code, int size) {
    if (iClientState != STATE_PLAY || wOwnActorId == kNoActorId || !pPacket) return false;
    for (int i = 0; i < size; ++i)
        pPacket[i] = 0;
    U32Write(pPacket, CM_GAME);
    U32Write(pPacket + 4, code);
    U16Write(pPacket + 8, wOwnActorId);
    return true;
}

void Send(int size) {
    SendQueueAppend(pPacket, size);
}

// The highlighted cell as a column and row inside the map's grid, or false.
bool HighlightedCell(DWORD* column, DWORD* row) {
    if (bCellHighlight != 1) return false;
    // Compared as floats first, so that no value beyond an int is ever converted.
    if (!(fPickCellX >= 0.0f && fPickCellX < static_cast<float>(iMapCellsW))) return false;
    if (!(fPickCellZ >= 0.0f && fPickCellZ < static_cast<float>(iMapCellsH))) return false;
    *column = static_cast<DWORD>(fPickCellX);
    *row = static_cast<DWORD>(fPickCellZ);
    return true;
}

void TargetIndicatorSet() {
    iTargetSlot = iPickedSlot;
    iTargetKind = iCursorKind;
}

void TargetIndicatorClear() {
    iTargetSlot = kTargetNone;
    iTargetKind = 0;
}

void TargetModeEnd() {
    iTargetMode = 0;
    byPickMode = 0;
}

bool Picked() {
    return iPickedSlot != kNone && iPickedId != kNone;
}

// The one u16 after the own id: a target, an item, a player; false when nothing was queued.
bool SendWithWord(DWORD code, DWORD value) {
    if (!Begin(code, 12)) return false;
    U16Write(pPacket + 10, value);
    Send(12);
    return true;
}

void ItemDescScrollReset() {
    WindowRecord& w = aWindow[CnltItemDesc];
    w.m_bThumbDrag = 0;
    w.m_iScrollPos = 0;
    w.m_iThumbPos = 0;
}

} // namespace

void ReqWalk() {
    DWORD column, row;
    if (!HighlightedCell(&column, &row) || !Begin(CM_WALK, 16)) return;
    U16Write(pPacket + 10, column);
    U16Write(pPacket + 12, row);
    Send(16);
}

void ReqTurn() {
    DWORD column, row;
    const ActorRecord* own = OwnActor();
    if (!own || !HighlightedCell(&column, &row) || !Begin(CM_TURN, 12)) return;
    const float angle = Vector2DAngle(fPickCellX - own->m_fX, fPickCellZ - own->m_fY);
    DWORD facing = static_cast<DWORD>(angle * kFacingScale);
    if (facing > kFacingMax) facing = kFacingMax;
    U16Write(pPacket + 10, facing);
    Send(12);
}

void ReqPickUp() {
    if (iCursorKind != CURSOR_GROUND_ITEM || !Picked()) return;
    if (!SendWithWord(CM_PICK_UP, static_cast<DWORD>(iPickedId))) return;
    TargetIndicatorSet();
}

void ReqAttackMonster() {
    if (iCursorKind != CURSOR_MONSTER || !Picked()) return;
    if (!SendWithWord(CM_ATTACK, static_cast<DWORD>(iPickedId) & 0xFFFF)) return;
    TargetIndicatorSet();
}

void ReqAttackPlayer() {
    if (iCursorKind != CURSOR_PLAYER || !Picked()) return;
    if (!SendWithWord(CM_ATTACK, static_cast<DWORD>(iPickedId) & 0xFFFF)) return;
    TargetIndicatorSet();
}

void ReqNpcTalk() {
    if (iTalkNpcId < 0 || iTalkNpcId >= kActorIds) return;
    if (ActorSlotFind(static_cast<WORD>(iTalkNpcId)) == kActorNone) return;
    if (!Begin(CM_NPC_TALK, 12)) return;
    U16Write(pPacket + 10, static_cast<DWORD>(iTalkNpcId));
    Send(12);
    SoundPlay(0, 0);
}

void ReqUseSkill(int targetKind, int targetId, int skill, int level, int cellX, int cellZ) {
    if (targetId == kNone || !Begin(CM_USE_SKILL, 20)) return;
    U16Write(pPacket + 10, static_cast<DWORD>(targetKind));
    U8Write(pPacket + 12, static_cast<DWORD>(level));
    U8Write(pPacket + 13, static_cast<DWORD>(skill));
    U16Write(pPacket + 14, static_cast<DWORD>(targetId));
    U16Write(pPacket + 16, static_cast<DWORD>(cellX));
    U16Write(pPacket + 18, static_cast<DWORD>(cellZ));
    Send(20);
    TargetModeEnd();
    TargetIndicatorClear();
}

void ReqUseItemOn(int slot, int target) {
    if (slot == kNone || target == kNone || !Begin(CM_USE_ITEM_ON, 16)) return;
    U16Write(pPacket + 10, static_cast<DWORD>(slot));
    U32Write(pPacket + 12, static_cast<DWORD>(target) & 0xFFFF);
    Send(16);
    TargetModeEnd();
    TargetIndicatorClear();
}

void ReqItemInfo(int window, int slot) {
    if (slot == kNone || !Begin(CM_ITEM_INFO, 16)) return;
    U16Write(pPacket + 10, static_cast<DWORD>(window));
    U32Write(pPacket + 12, static_cast<DWORD>(slot));
    Send(16);
    ItemDescScrollReset();
}

void ReqPersonalShopItemInfo(int row) {
    if (row == kNone || !Begin(CM_PERSONAL_SHOP_ITEM_INFO, 16)) return;
    U16Write(pPacket + 10, iShopOwnerId);
    U32Write(pPacket + 12, static_cast<DWORD>(row));
    Send(16);
    ItemDescScrollReset();
}

void ReqPersonalShopView(int player) {
    if (player == kNone) return;
    SendWithWord(CM_PERSONAL_SHOP_VIEW, static_cast<DWORD>(player));
}
