// The window manager: the 31 fixed interface windows by id, their run-time records, the z-order
// list of the open ones, opening, closing and stacking, the layout kept in the registry, the
// hover grids, the scroll-bar fields and the shared steps of every window painter.
#pragma once

#include "engine/screen_quad.h"
#include "net/player_state.h"
#include "platform/win.h"
#include "ui/ui.h"
#include "world/data_tables.h"

constexpr int kWindowIds = 32; // ids 0 (none) to 31
constexpr int kWindowNameBytes = 64;
// Stored positions beyond this many pixels either way are not taken from the registry.
constexpr int kWindowPositionLimit = 32767;

struct WindowDefaultRecord {
    int32_t m_iX, m_iY;          // default top-left corner in screen pixels
    int32_t m_iWidth, m_iHeight; // the window's hit rectangle, never changed
};

struct WindowRecord {
    int32_t m_bOpen;      // 1 while open
    int32_t m_iHover;     // the cell, slot, answer or button under the cursor, -1 none
    int32_t m_bThumbDrag; // 1 while the scroll thumb is dragged
    int32_t m_iThumbPos;  // pixels from the top of the track, 0..m_iTrackLen
    int32_t m_iTrackLen;  // the thumb's travel in pixels
    int32_t m_iScrollPos; // the first row shown, 0..m_iScrollMax
    int32_t m_iScrollMax; // the largest first row; negative when the list is short
    float m_fScrollScale; // rows per pixel of thumb travel, 0 while nothing scrolls
    int32_t m_iArrowDown; // the scroll arrow held: 0 none, 1 up, 2 down
    int32_t m_iX, m_iY;   // the window's top-left corner now
    int32_t m_iBright;    // grey level of its images, 175..255
};
static_assert(sizeof(WindowRecord) == 48);

struct WindowOrderEntry {
    int32_t m_iID; // 0 for a free entry
    int32_t m_iZ;  // -1 for a free entry
};

extern const char aWindowNames[kWindowIds][kWindowNameBytes];
extern const WindowDefaultRecord aWindowDefault[kWindowIds];
extern const int32_t aWindowRemember[kWindowIds]; // open state kept in the registry
extern const int32_t aWindowKept[kWindowIds];     // left open by WindowCloseAll

extern WindowRecord aWindow[kWindowIds];
// The open windows: the first iWindowOpenCount entries, by ascending z (0 at the bottom, the
// last one on top); every id once, every one with its open flag set.
extern WindowOrderEntry aWindowOrder[kWindowIds];
extern int iWindowOpenCount;
// Written by the mouse code: what lies under the cursor (0 the 3-D view, 1 the heads-up
// display area, 2 the chat panel area, else a window id) and the window pressed (-1 after
// the release).
extern int iWindowUnder, iWindowGrab;

// ---- The layout --------------------------------------------------------------------------
// Every record to its default and the layout read from the registry (positions of all ids,
// the open flag of the remembered ones); then the scroll-bar constants. The list is emptied.
void WindowLayoutLoad();
void WindowLayoutReset(); // every window back to its default position; open flags stay
// WindowLayoutSave (ui.h) writes the remembered open flags and every position.

// ---- The list ----------------------------------------------------------------------------
// Empties the list, clears every hover and the window under the cursor and pressed.
void WindowListReset();
// When play begins, after WindowListReset: the game-option window closes, the remembered
// windows whose open flag is set come back in id order, and every other window is closed.
void WindowLayoutReopen();
// WindowOpen and WindowClose are in ui.h.
void WindowCloseAll();      // every open window that is not kept
void WindowToFront(int id); // an open window gets the top z; nothing for one not in the list
// Repairs the list: a duplicate id closes every window; a z clash or a count that does not
// match the used entries renumbers them in array order. Then compacts and sorts it by z.
void WindowOrderSort();
// Strict weak ordering of two entries: valid ids (1..31) before the rest, then by z.
bool WindowOrderCompare(const WindowOrderEntry& a, const WindowOrderEntry& b);
bool WindowInList(int id); // the id is among the first iWindowOpenCount entries

// ---- Hover and scrolling -----------------------------------------------------------------
void WindowHoverClear();
// Every hover cleared, then the cell of the window's own grid under (iMouseX, iMouseY).
void WindowHoverUpdate(int id);
// A wheel of n steps over a window that scrolls: the first row moves by n within 0..maximum
// and the thumb follows. Nothing while its scale is 0.
void WindowScrollWheel(int id, int steps);
// The thumb moved by dy pixels while dragged: at either end of the track the list goes to
// its first or last row, in between the row is the thumb times the scale.
void WindowThumbDrag(int id, int dy);
// The thumb placed by the first row shown (after the arrows moved it): row / scale, within
// the track; 0 while the scale is 0.
void WindowThumbFollow(int id);

// ---- Painting ----------------------------------------------------------------------------
// The open windows in z-order, bottom first, each by its painter; the interface atlas is
// bound and pSprNull drawn by the caller. A window closed during the walk is not drawn.
void WindowsDraw();
// The shared steps of a painter: the image as a shadow (alpha 80, grey 0) 4 pixels down and
// right of (x, y), alpha back to 255; the brightness step of one drawn frame; an image of the
// window at (m_iX + dx, m_iY + dy) in the window's grey.
void WindowShadowDraw(ScreenQuad* image, int x, int y);
void WindowFadeStep(int id, DWORD bWindowNotTop);
void WindowImageDraw(int id, ScreenQuad* image, int dx, int dy);
// The frame of a window: its background images with their shadows, the fade step and its close
// box, as every painter begins.
void WindowFrameDraw(int id, DWORD bWindowNotTop);

// Painters by window id (windows 1 and 2 are drawn by the heads-up display). Each window
// family writes its own; until then a window shows its frame.
void CnltShortCutDraw();
void CnltStateDraw(DWORD bWindowNotTop);
void CnltSkillDraw(DWORD bWindowNotTop);
void CnltItemDraw(DWORD bWindowNotTop);
void CnltEQDraw(DWORD bWindowNotTop);
void CnltTradeLeftDraw(DWORD bWindowNotTop);
void CnltTradeRightDraw(DWORD bWindowNotTop);
void CnltBuyMenuDraw(DWORD bWindowNotTop);
void CnltSellMenuDraw(DWORD bWindowNotTop);
void CnltStoreDraw(DWORD bWindowNotTop);
void CnltEventMessageDraw(DWORD bWindowNotTop);
void CnltEventSelectDraw(DWORD bWindowNotTop);
void CnltPlayerInfoDraw(DWORD bWindowNotTop);
void CnltPartyInfoDraw(DWORD bWindowNotTop);
void CnltInvitePartyDraw(DWORD bWindowNotTop);
void CnltInviteGuildDraw(DWORD bWindowNotTop);
void CnltInviteTradeDraw(DWORD bWindowNotTop);
void CnltItemDescDraw(DWORD bWindowNotTop);
void CnltCompositeDraw(DWORD bWindowNotTop);
void CnltCompositeReportDraw(DWORD bWindowNotTop);
void CnltAskDragAmountDraw(DWORD bWindowNotTop);
void CnltBankDraw(DWORD bWindowNotTop);
void CnltErrorMessageDraw(DWORD bWindowNotTop);
void CnltGameOptionDraw(DWORD bWindowNotTop);
void CnltInvitePtBattleDraw(DWORD bWindowNotTop);
void CnltAskGuildNameDraw(DWORD bWindowNotTop);
void CnltGuildInfoDraw(DWORD bWindowNotTop);
void CnltPersonalSellDraw(DWORD bWindowNotTop);
void CnltBuyPersonalSellDraw(DWORD bWindowNotTop);

// Click handlers by window id: the mouse code calls WindowClick after WindowToFront; the
// handlers compare iMouseX, iMouseY with their boxes relative to the window's corner. Windows
// 3, 5, 6 and 16 tell a double click (bDouble 1) from a single one.
void WindowClick(int id, DWORD bDouble);
void CnltMainClick();
void CnltChatLogClick();
void CnltShortCutClick(DWORD bDouble);
void CnltStateClick();
void CnltSkillClick(DWORD bDouble);
void CnltItemClick(DWORD bDouble);
void CnltEQClick();
void CnltTradeLeftClick();
void CnltTradeRightClick();
void CnltBuyMenuClick();
void CnltSellMenuClick();
void CnltStoreClick();
void CnltEventMessageClick();
void CnltEventSelectClick();
void CnltPlayerInfoClick();
void CnltPartyInfoClick(DWORD bDouble);
void CnltInvitePartyClick();
void CnltInviteGuildClick();
void CnltInviteTradeClick();
void CnltItemDescClick();
void CnltCompositeClick();
void CnltCompositeReportClick();
void CnltAskDragAmountClick();
void CnltBankClick();
void CnltErrorMessageClick();
void CnltGameOptionClick();
void CnltInvitePtBattleClick();
void CnltAskGuildNameClick();
void CnltGuildInfoClick();
void CnltPersonalSellClick();
void CnltBuyPersonalSellClick();

// ---- What the manager reads of the window families, the mouse and the player state ---------
// Declared here until their own code is written.
struct PartyMemberRecord {
    BYTE m_byPresent, m_byOnline;
    WORD m_wActorId;
    char m_szName[18];
    WORD m_wMap, m_wCellX, m_wCellZ;
};
static_assert(sizeof(PartyMemberRecord) == 28);
struct PartyMarkRecord {
    int32_t m_bVisible;
    float m_fX, m_fY; // the member's point on the minimap
};
constexpr int kPartyMembers = 12;
struct PartyRecord {
    DWORD m_bInParty; // 1 in a party
    DWORD m_dwValue1, m_dwValue2;
    DWORD m_bPartyBattle;
    char m_szName[24];
    DWORD m_dwMemberCount; // at most 12
    PartyMemberRecord m_aMember[kPartyMembers];
    PartyMarkRecord m_aMark[kPartyMembers];
};
extern PartyRecord stParty;
constexpr int kFriendSlots = 50;
extern int iFriendCount;

constexpr int kItemTabs = 3;
extern int32_t aItemTab[kItemTabs][kInventorySlots]; // inventory slots per tab, -1 after the last
extern int32_t iItemTabSel;                          // the tab shown, 0..2
constexpr int kNpcChoices = 5;
extern WORD aNpcChoice[kNpcChoices]; // dialogue text of answers 1..5, 0 none
extern int iPartyInfoTab;            // 0 the party tab, 1 the friend tab
extern int iPartyRowSel, iFriendRowSel;
extern WORD wPartyCountSeen; // the member count the party list's scroll was last set for
// The item description: the window whose slot is described (0 nothing) and its text's size.
extern int bItemDescOpen, iItemDescIcon, iItemDescLen, iItemDescLines;
extern int iWalkRepeat, bRepeatWait; // held-button counters of the mouse code
// Gives the keyboard to a text box; clear 1 empties it first.
void EditBoxActivate(int id, int clear);

// ---- The bank and the interface state the loading states put back to rest (declared here
// until their windows and messages are written) -------------------------------------------
// (the bank's slots are the player state's, net/player_state.h)
extern DWORD bBankOpened;              // 1 once the server opened the bank, until it is told
constexpr int kLearnedSkillRaiseSlots = 30;
extern WORD aSkillRaiseCost[kLearnedSkillRaiseSlots]; // 0: the skill cannot be raised now
extern WORD wRaiseCost1, wRaiseCost2, wRaiseCost3, wRaiseCost4; // the four stats' raise costs
extern int bStatRaisable, bSkillRaisable;
extern DWORD iTradeState, iTradePartnerState; // 0 no trade
extern int iTargetMode;                       // 1 while a skill or an item waits for its target
extern BYTE byPickMode;                       // 1 a skill waits, 2 an inventory item
extern int bDragItem, iDragWindow, iDragIndex, iDropWindow, iDropIndex;
extern DWORD iShopListCount, iBasketTotal;
extern char szPartyInviter[24], szGuildInviter[24], szTradeInviter[16];
extern int iLabelMode; // the TAB key's label mode, 0..2
