// The mouse in play: what lies under the cursor (the heads-up display, the chat panel, the
// windows top-down, else the 3-D view), window and thumb drags, the camera's turn and zoom,
// the left button on windows and in the world (walk, turn, pick up, attack, talk, a skill or an
// item on its target), drops, the right button's descriptions and double click, and the held
// button's repeats.
#include "engine/engine.h"
#include "engine/text_renderer.h"
#include "net/net.h"
#include "net/player_state.h"
#include "shell/gameinit.h"
#include "shell/state.h"
#include "ui/chat.h"
#include "ui/lobby.h"
#include "ui/ui.h"
#include "ui/window_manager.h"
#include "world/cursor_pick.h"
#include "world/follow_camera.h"
#include "world/world.h"

#include <algorithm>
#include <cstring>

int iWalkRepeat, bRepeatWait;
int bItemDescOpen, iItemDescIcon, iItemDescLen, iItemDescLines;
int iTargetMode;
BYTE byPickMode;
WORD wPickSlot, wPickSkill;
BYTE byPickLevel, byPickLevelMin, byPickLevelMax;
int bDragItem, iDragWindow, iDragIndex = 99, iDropWindow, iDropIndex = 99;
int iBuyPlusRow, iBuyMinusRow, iSellPlusRow, iSellMinusRow;
int iTalkNpcId;
int iTargetSlot = -1, iTargetKind;
void (*pfnItemDragDrop)() = ItemDragDrop;

namespace {

// ---- Areas and cells -----------------------------------------------------------------------
constexpr int kHudLeft = 482, kHudTop = 490;           // the heads-up display's area
constexpr int kChatRight = 482, kChatBottomLine = 555; // the chat panel's, 13 px a line
constexpr int kChatLinePixels = 13;
constexpr float kTurnPerPixel = 0.1f * 0.01745f;

// A grid of cells relative to a window's corner: cell (r, c) spans x0 + stepX c .. x1 + stepX c
// and y0 + stepY r .. y1 + stepY r, both ends included.
struct Grid {
    int x0, x1, y0, y1, stepX, stepY, rows, cols;
};
constexpr Grid kItemGrid = {22, 51, 39, 64, 42, 34, 3, 5};       // windows 6, 9
constexpr Grid kOwnOfferGrid = {29, 60, 190, 217, 42, 34, 3, 5}; // window 8, lower
constexpr Grid kPartnerGrid = {29, 60, 33, 60, 42, 34, 3, 5};    // window 8, upper
constexpr Grid kListRows = {20, 223, 23, 47, 0, 32, 8, 1};       // windows 5, 10, 11, 24, 31
constexpr Grid kQuickBar = {2, 33, 2, 29, 34, 0, 1, 9};          // window 3
constexpr int kGridCols = 5;
// The equipment cells' corners by slot 0..9, each 32 x 28 pixels.
constexpr int kEquipCorner[kEquipmentSlots][2] = {{77, 14},   {149, 14}, {77, 42}, {149, 42},
                                                  {149, 126}, {77, 126}, {77, 98}, {149, 98},
                                                  {77, 70},   {149, 70}};
constexpr int kEquipCellW = 32, kEquipCellH = 28;
constexpr int kEquipDropSlot = 7, kEquipDropOther = 6;
constexpr int kDropNone = 0xFFFF;

// ---- Repeats, zoom and the camera reset ---------------------------------------------------
constexpr int kBuyAmountMax = 999;
constexpr float kZoomStep = 2.0f;
constexpr float kResetDist = 70.0f, kResetYaw = 1.5705f, kResetPitch = 0.78525f;
constexpr int kDescVisibleLines = 8;
constexpr float kDescScalePerLine = 0.016129f; // one thumb pixel per line of the 62-pixel track

bool Inside(int x, int y, int x0, int y0, int x1, int y1) {
    return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}

// The cell of the grid under the cursor in window id, r x cols + c, or -1.
int GridCell(int id, const Grid& g) {
    const int x = iMouseX - aWindow[id].m_iX, y = iMouseY - aWindow[id].m_iY;
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.cols; ++c)
            if (Inside(x, y, g.x0 + g.stepX * c, g.y0 + g.stepY * r, g.x1 + g.stepX * c,
                       g.y1 + g.stepY * r))
                return r * g.cols + c;
    return -1;
}

int EquipCell(int id) {
    const int x = iMouseX - aWindow[id].m_iX, y = iMouseY - aWindow[id].m_iY;
    for (int s = 0; s < kEquipmentSlots; ++s) {
        const int cx = kEquipCorner[s][0], cy = kEquipCorner[s][1];
        if (Inside(x, y, cx, cy, cx + kEquipCellW, cy + kEquipCellH)) return s;
    }
    return -1;
}

bool ValidWindow(int id) {
    return id > CnltNone && id < kWindowIds;
}

// The top-most open window whose hit rectangle holds the cursor, or 0.
int WindowAt(int x, int y) {
    const int count = std::min(iWindowOpenCount, kWindowIds);
    for (int i = count - 1; i >= 0; --i) {
        const int id = aWindowOrder[i].m_iID;
        if (!ValidWindow(id) || aWindow[id].m_bOpen != 1) continue;
        const WindowRecord& w = aWindow[id];
        if (Inside(x, y, w.m_iX, w.m_iY, w.m_iX + aWindowDefault[id].m_iWidth,
                   w.m_iY + aWindowDefault[id].m_iHeight))
            return id;
    }
    return 0;
}

// The inventory slot the item grid's cell under the cursor shows in the selected tab (with
// the window's scroll), or -1.
int InventorySlotUnder() {
    const int cell = GridCell(CnltItem, kItemGrid);
    if (cell < 0 || iItemTabSel < 0 || iItemTabSel >= kItemTabs) return -1;
    const long long entry =
        static_cast<long long>(aWindow[CnltItem].m_iScrollPos) * kGridCols + cell;
    if (entry < 0 || entry >= kInventorySlots) return -1;
    const int slot = aItemTab[iItemTabSel][entry];
    return slot >= 0 && slot < kInventorySlots ? slot : -1;
}

// The list row under the cursor plus the window's scroll, or -1.
int ListEntryUnder(int id, bool scrolled) {
    const int row = GridCell(id, kListRows);
    if (row < 0) return -1;
    return scrolled ? aWindow[id].m_iScrollPos + row : row;
}

bool PartyBattle() {
    return stParty.m_bInParty == 1 && stParty.m_bPartyBattle == 1;
}

void TargetModeLeave() {
    iTargetMode = 0;
    byPickMode = 0;
}

// ---- The right button's descriptions --------------------------------------------------------

void Describe(int open, int icon) {
    bItemDescOpen = open;
    iItemDescIcon = icon;
}

void DescribeSlot(int open, const ItemSlotRecord& item, int window, int slot) {
    if (item.m_byCount == 0) return; // an empty slot says nothing
    Describe(open, item.m_wIcon);
    ReqItemInfo(window, slot);
}

// A skill's description needs no request: its text comes from the skill table.
void DescribeSkill(int learned) {
    if (learned < 0 || learned >= kLearnedSkillSlots) return;
    const LearnedSkillRecord& s = aLearnedSkills[learned];
    if (s.m_bySkill == 0 || s.m_bySkill >= kSkills || s.m_byLevel < 1 ||
        s.m_byLevel > kLearnedSkillLevelMax)
        return;
    // The table's text may fill all its 2048 bytes: the copy keeps its own terminator, and it
    // is handed on as an argument, never as a format.
    const char* desc = aSkillDescs[s.m_bySkill];
    const size_t len = strnlen(desc, std::min<size_t>(kDescBytes, kItemDescTextSize));
    memset(szItemDescText, 0, sizeof szItemDescText);
    memcpy(szItemDescText, desc, len);
    iItemDescLen = static_cast<int>(len);
    iItemDescLines = static_cast<int>(TextRendererSplitLines("%s", "s", szItemDescText));
    WindowRecord& w = aWindow[CnltItemDesc];
    w.m_bThumbDrag = 0;
    w.m_iThumbPos = 0;
    w.m_iScrollPos = 0;
    w.m_iScrollMax = iItemDescLines - kDescVisibleLines;
    w.m_fScrollScale =
        iItemDescLines > kDescVisibleLines
            ? static_cast<float>(iItemDescLines - kDescVisibleLines) * kDescScalePerLine
            : 0.0f;
    Describe(CnltSkill, 0);
    WindowOpen(CnltItemDesc);
}

void DescribeUnderCursor(int id) {
    switch (id) {
    case CnltItem: {
        const int slot = InventorySlotUnder();
        if (slot >= 0) DescribeSlot(CnltItem, aInventory[slot], CnltItem, slot);
        return;
    }
    case CnltEQ: {
        const int slot = EquipCell(id);
        if (slot >= 0) DescribeSlot(CnltEQ, aEquipment[slot], CnltEQ, slot);
        return;
    }
    case CnltTradeLeft: {
        const int own = GridCell(id, kOwnOfferGrid);
        if (own >= 0) {
            DescribeSlot(CnltItem, aTradeOwnOffer[own], CnltItem, aTradeOwnOfferSlot[own]);
            return;
        }
        const int partner = GridCell(id, kPartnerGrid);
        if (partner >= 0 && iTradePartnerState > 1)
            DescribeSlot(CnltTradeLeft, aTradePartnerOffer[partner], CnltTradeLeft, partner);
        return;
    }
    case CnltTradeRight: {
        const int cell = GridCell(id, kItemGrid);
        if (cell < 0) return;
        const long long entry = static_cast<long long>(aWindow[id].m_iScrollPos) * kGridCols + cell;
        if (entry < 0 || entry >= kTradeInventoryRows) return;
        DescribeSlot(CnltItem, aTradeInventory[entry], CnltItem, aTradeInventorySlot[entry]);
        return;
    }
    case CnltBuyMenu:
    case CnltSellMenu: {
        const int entry = ListEntryUnder(id, true);
        if (entry < 0 ||
            entry >= static_cast<int>(std::min<DWORD>(iShopListCount, kShopListRows)))
            return;
        Describe(id, aShopList[entry].m_wIcon);
        ReqItemInfo(id, entry);
        return;
    }
    case CnltBank: {
        const int entry = ListEntryUnder(id, true);
        if (entry < 0 || entry >= std::min<int>(wBankCount, kBankSlots)) return;
        const int slot = aBankOrder[entry];
        if (slot >= 0 && slot < kBankSlots) DescribeSlot(CnltBank, aBank[slot], CnltBank, slot);
        return;
    }
    case CnltBuyPersonalSell: {
        const int row = ListEntryUnder(id, false);
        if (row < 0 || row >= static_cast<int>(std::min<DWORD>(iShopListCount, kShopListRows)) ||
            aShopList[row].m_byCount == 0)
            return;
        Describe(id, aShopList[row].m_wIcon);
        ReqPersonalShopItemInfo(row);
        return;
    }
    case CnltSkill: {
        const int entry = ListEntryUnder(id, true);
        if (entry >= 0) DescribeSkill(entry);
        return;
    }
    default:
        return;
    }
}

// ---- The left button in the world -------------------------------------------------------------

// A click on the world does nothing while one of these windows waits for the player, or while
// the own character dies, casts or acts (and without an own character at all).
bool WorldClickBlocked() {
    for (int id : {CnltEventMessage, CnltEventSelect, CnltAskGuildName, CnltBuyMenu, CnltSellMenu})
        if (WindowIsOpen(id)) return true;
    const ActorRecord* own = OwnActor();
    return !own || own->m_iMotion == MOTION_DIE || own->m_iMotion == MOTION_CAST ||
           own->m_iMotion == MOTION_ACTION;
}

void TargetClick() {
    const bool skill = byPickMode == PICK_SKILL, item = byPickMode == PICK_ITEM;
    const WORD flags =
        skill && wPickSlot < kLearnedSkillSlots ? aLearnedSkills[wPickSlot].m_wFlags : 0;
    switch (iCursorKind) {
    case CURSOR_MONSTER:
        if (skill && (flags & SKILL_ON_MONSTER))
            ReqUseSkill(CURSOR_MONSTER, iPickedId, wPickSkill, byPickLevel, 0, 0);
        else if (item)
            ReqUseItemOn(wPickSlot, iPickedId);
        return;
    case CURSOR_CELL:
        if (skill && bCellHighlight == 1 && (flags & SKILL_ON_CELL))
            ReqUseSkill(CURSOR_CELL, kPickedGround, wPickSkill, byPickLevel,
                        static_cast<int>(fPickCellX), static_cast<int>(fPickCellZ));
        return;
    case CURSOR_PLAYER:
        if (skill && ((flags & SKILL_ON_PLAYER) || ((flags & SKILL_ON_MONSTER) && PartyBattle())))
            ReqUseSkill(CURSOR_PLAYER, iPickedId, wPickSkill, byPickLevel, 0, 0);
        else if (item)
            ReqUseItemOn(wPickSlot, iPickedId);
        return;
    case CURSOR_SELF:
        if (skill && (flags & SKILL_ON_SELF))
            ReqUseSkill(CURSOR_SELF, iPickedId, wPickSkill, byPickLevel, 0, 0);
        return;
    default:
        return; // the target keeps waiting
    }
}

void WorldClick() {
    if (WorldClickBlocked()) return;
    switch (iCursorKind) {
    case CURSOR_NONE:
        if (bShiftDown)
            ReqTurn();
        else
            ReqWalk();
        return;
    case CURSOR_GROUND_ITEM:
        ReqPickUp();
        return;
    case CURSOR_MONSTER:
        ReqAttackMonster();
        return;
    case CURSOR_NPC:
        iTalkNpcId = iPickedId;
        ReqNpcTalk();
        return;
    case CURSOR_PLAYER:
        if (PartyBattle()) ReqAttackPlayer();
        return;
    default:
        return;
    }
}

void WindowPress(DWORD bDouble) {
    WindowToFront(iWindowGrab);
    WindowClick(iWindowGrab, bDouble);
}

// ---- The release --------------------------------------------------------------------------

void Drop() {
    const int id = iWindowUnder;
    switch (id) {
    case CnltNone:
        break;
    case CnltShortCut: {
        const int slot = GridCell(id, kQuickBar);
        if (slot < 0) return; // outside the nine slots nothing is dropped
        iDropIndex = slot;
        break;
    }
    case CnltItem: {
        const int slot = InventorySlotUnder();
        iDropIndex = slot >= 0 ? slot : kDropNone;
        if (iDragWindow == CnltItem && iDropIndex == iDragIndex) return; // onto itself
        break;
    }
    case CnltEQ: {
        const int x = iMouseX - aWindow[id].m_iX, y = iMouseY - aWindow[id].m_iY;
        const int cx = kEquipCorner[kEquipDropSlot][0], cy = kEquipCorner[kEquipDropSlot][1];
        iDropIndex = Inside(x, y, cx, cy, cx + kEquipCellW, cy + kEquipCellH) ? kEquipDropSlot
                                                                              : kEquipDropOther;
        break;
    }
    case CnltTradeLeft:
    case CnltTradeRight:
        break;
    case CnltBank:
    case CnltPersonalSell:
        iDropIndex = 0;
        break;
    default:
        return; // no other window takes a drop
    }
    iDropWindow = id;
    pfnItemDragDrop();
}

// A release ends everything the press started, in every mode: the hold counts, the drag, the
// held shop buttons and every thumb drag and held scroll arrow.
void PressEnd() {
    iLButtonHold = 0;
    iWalkRepeat = 0;
    bRepeatWait = 0;
    iRepeatTicks = 0;
    bDragItem = 0;
    iBuyPlusRow = iBuyMinusRow = iSellPlusRow = iSellMinusRow = 0;
    for (WindowRecord& w : aWindow) {
        w.m_bThumbDrag = 0;
        w.m_iArrowDown = 0;
    }
}

// ---- Held shop buttons ----------------------------------------------------------------------

// The entry of a held row (row + 1, 0 none) with the window's scroll, or null.
ShopItemRecord* HeldEntry(int heldRow, int scroll) {
    if (heldRow <= 0) return nullptr;
    const long long entry = static_cast<long long>(heldRow) - 1 + scroll;
    if (entry < 0 || entry >= std::min<long long>(iShopListCount, kShopListRows)) return nullptr;
    return &aShopList[entry];
}

// Up by step to at most cap, never down; false when nothing changed.
bool AmountRaise(ShopItemRecord* e, int step, int cap) {
    if (!e || e->m_wAmount >= cap) return false;
    e->m_wAmount = static_cast<WORD>(std::min(static_cast<int>(e->m_wAmount) + step, cap));
    return true;
}

// Down by step to at least 0, never up.
bool AmountLower(ShopItemRecord* e, int step) {
    if (!e || e->m_wAmount == 0) return false;
    e->m_wAmount = static_cast<WORD>(std::max(static_cast<int>(e->m_wAmount) - step, 0));
    return true;
}

void ShopRepeat(int step) {
    bool changed = false;
    switch (iWindowGrab) {
    case CnltBuyMenu: {
        const int scroll = aWindow[CnltBuyMenu].m_iScrollPos;
        changed = AmountRaise(HeldEntry(iBuyPlusRow, scroll), step, kBuyAmountMax);
        changed = AmountLower(HeldEntry(iBuyMinusRow, scroll), step) || changed;
        if (changed) BasketBuyTotal();
        break;
    }
    case CnltSellMenu: {
        const int scroll = aWindow[CnltSellMenu].m_iScrollPos;
        ShopItemRecord* up = HeldEntry(iSellPlusRow, scroll);
        changed = up && AmountRaise(up, step, up->m_byCount);
        changed = AmountLower(HeldEntry(iSellMinusRow, scroll), step) || changed;
        if (changed) BasketSellTotal();
        break;
    }
    case CnltBuyPersonalSell: {
        ShopItemRecord* up = HeldEntry(iBuyPlusRow, 0);
        changed = up && AmountRaise(up, step, up->m_byCount);
        changed = AmountLower(HeldEntry(iBuyMinusRow, 0), step) || changed;
        if (changed) BasketBuyTotal();
        break;
    }
    default:
        return;
    }
    if (changed) SoundPlay(0, 0);
}

} // namespace

// ---- The routines ---------------------------------------------------------------------------

void MousePlayMove(HWND) {
    if (bGrabWarped == 1) { // the echo of our own cursor warp
        bGrabWarped = 0;
        return;
    }
    const int x = iMouseX, y = iMouseY;
    iWindowUnder = 0;
    if (x >= kHudLeft && y >= kHudTop) {
        iWindowUnder = CnltMain;
    } else if (x < kChatRight && y >= kChatBottomLine - kChatLinePixels * iChatShowLines) {
        iWindowUnder = CnltChatLog;
    } else if (iLButtonHold > 0 && bDragItem == 0 && ValidWindow(iWindowGrab)) {
        WindowRecord& w = aWindow[iWindowGrab];
        if (w.m_bThumbDrag == 1) {
            WindowThumbDrag(iWindowGrab, y - iMouseOldY);
        } else {
            w.m_iX += x - iMouseOldX; // the window follows the mouse, wherever it goes
            w.m_iY += y - iMouseOldY;
        }
        // What lies under the cursor is still known (the dragged window, mostly), so that a
        // click right after the drag reaches the window and not the ground behind it; the
        // hover stays as it was.
        iWindowUnder = WindowAt(x, y);
    } else {
        iWindowUnder = WindowAt(x, y);
        WindowHoverUpdate(iWindowUnder);
    }
    if (bRButtonDown) {
        if (bCtrlDown)
            fCameraPitch =
                std::clamp(fCameraPitch + static_cast<float>(y - iMouseOldY) * kTurnPerPixel,
                           fCameraPitchMin, fCameraPitchMax);
        fCameraYawSpeed += static_cast<float>(iMouseOldX - x) * kTurnPerPixel;
    }
}

void MousePlayWheel(HWND, int delta) {
    const int steps = -delta / WHEEL_DELTA;
    if (iWindowUnder == CnltNone) {
        if (iTargetMode == 1 && byPickLevel > 0) {
            if (delta < 0)
                byPickLevel = byPickLevel >= byPickLevelMax ? byPickLevelMin : byPickLevel + 1;
            else if (delta > 0)
                byPickLevel = byPickLevel <= byPickLevelMin ? byPickLevelMax : byPickLevel - 1;
        } else if (delta < 0) {
            fCameraDist = fCameraDist < fCameraDistMax
                              ? std::min(fCameraDist + kZoomStep, fCameraDistMax)
                              : fCameraDistMax;
        } else if (delta > 0) {
            fCameraDist = fCameraDist > fCameraDistMin
                              ? std::max(fCameraDist - kZoomStep, fCameraDistMin)
                              : fCameraDistMin;
        }
    } else if (iWindowUnder == CnltChatLog) {
        for (int i = 0; i < steps; ++i)
            ChatScrollDown();
        for (int i = 0; i < -steps; ++i)
            ChatScrollUp();
    } else {
        WindowScrollWheel(iWindowUnder, steps);
    }
}

void GameLButtonDown() {
    iWindowGrab = iWindowUnder;
    if (iTargetMode == 1) CursorPick();
    if (iWindowGrab > 0) {
        WindowPress(0);
        return;
    }
    if (iTargetMode == 1)
        TargetClick();
    else
        WorldClick();
}

void GameLButtonUp() {
    iWindowGrab = -1;
    if (iTargetMode != 1 && bDragItem == 1) Drop();
    PressEnd();
}

void GameLButtonDblClk() {
    iWindowGrab = iWindowUnder;
    if (iTargetMode == 1) {
        CursorPick();
        bCellHighlight = 0;
    }
    if (iWindowGrab > 0) WindowPress(1);
}

void MousePlayRButtonDown(HWND) {
    bItemDescOpen = 0;
    if (iTargetMode == 1) {
        TargetModeLeave();
        return;
    }
    DescribeUnderCursor(iWindowUnder);
}

void MousePlayRButtonDblClk(HWND) {
    if (iTargetMode == 1) {
        TargetModeLeave();
        return;
    }
    if (iWindowUnder != CnltNone) return;
    CursorPick();
    const ActorRecord* picked = iCursorKind == CURSOR_PLAYER || iCursorKind == CURSOR_MONSTER
                                    ? ActorAt(iPickedSlot)
                                    : nullptr;
    if (picked && iCursorKind == CURSOR_PLAYER && picked->m_bShopOpen) {
        ReqPersonalShopView(iPickedId);
    } else if (picked) {
        wInfoActorSlot = static_cast<WORD>(iPickedSlot);
        WindowOpen(CnltPlayerInfo);
        iTargetSlot = -1;
        iTargetKind = 0;
    } else {
        fCameraDist = kResetDist;
        fCameraYaw = kResetYaw;
        fCameraPitch = kResetPitch;
    }
}

void MousePlayHoldRepeat(int step, DWORD walkDue) {
    if (step > 0) ShopRepeat(step);
    // Holding the button on the ground walks on every 32 ticks: only while the press went to
    // the 3-D view (iWindowGrab 0; it is -1 once released), the ground is highlighted under
    // the cursor, and a click there would walk now.
    if (walkDue && iWindowGrab == 0 && iWindowUnder == CnltNone && iTargetMode != 1 &&
        iCursorKind == CURSOR_NONE && bCellHighlight == 1 && !WorldClickBlocked())
        ReqWalk();
}
