// The user interface as the rest of the client calls it.
#pragma once

#include "platform/win.h"

// Interface window ids.
enum : int {
    CnltNone = 0, CnltMain, CnltChatLog, CnltShortCut, CnltState, CnltSkill, CnltItem, CnltEQ,
    CnltTradeLeft, CnltTradeRight, CnltBuyMenu, CnltSellMenu, CnltStore, CnltEventMessage,
    CnltEventSelect, CnltPlayerInfo, CnltPartyInfo, CnltInviteParty, CnltInviteGuild,
    CnltInviteTrade, CnltItemDesc, CnltComposite, CnltCompositeReport, CnltAskDragAmount,
    CnltBank, CnltErrorMessage, CnltGameOption, CnltInvitePtBattle, CnltAskGuildName,
    CnltGuildInfo, CnltPersonalSell, CnltBuyPersonalSell,
};
DWORD WindowIsOpen(int id);  // the window's open flag
void WindowLayoutSave();

// The heads-up display's gauges in percent and their trailing copies, which jump up at once
// and fall back over several frames (defined in ui/pending.cpp until the display is built).
extern float fHpPercent, fMpPercent, fStPercent, fExpPercent;
extern float fHpTrail, fMpTrail, fStTrail;
// The actor slot CnltPlayerInfo shows (defined in ui/pending.cpp until the window is built).
extern WORD wInfoActorSlot;

// Mouse state the start-up resets.
extern int iMouseX, iMouseY, iMouseOldX, iMouseOldY;
extern DWORD bRButtonDown;
extern int iLButtonHold, iRepeatTicks;

DWORD InterfaceSpritesCreate();
void InterfaceSpritesDelete();
void FrameRender();
void MouseHoldRepeat();

void MouseMove(HWND hwnd, LPARAM lParam);
void MouseLButtonDown(HWND hwnd, LPARAM lParam);
void MouseLButtonUp(HWND hwnd, LPARAM lParam);
void MouseLButtonDblClk(HWND hwnd, LPARAM lParam);
void MouseRButtonDown(HWND hwnd, LPARAM lParam);
void MouseRButtonUp(HWND hwnd, LPARAM lParam);
void MouseRButtonDblClk(HWND hwnd, LPARAM lParam);
void MouseWheel(HWND hwnd, WPARAM wParam, LPARAM lParam);

// The mouse routines dispatch on the client's state: before play the pre-game screens answer,
// in play these halves do, each after the routine's common steps (the position stored, the
// hold values set, bRButtonDown kept).
void GameLButtonDown();
void GameLButtonUp();
void GameLButtonDblClk();
void MousePlayMove(HWND hwnd);               // the hover, window and thumb drags, the camera
void MousePlayWheel(HWND hwnd, int delta);   // zoom, use level, chat and window scrolling
void MousePlayRButtonDown(HWND hwnd);        // descriptions, leaving target mode
void MousePlayRButtonDblClk(HWND hwnd);      // shop view, player info, camera reset
// The held left button's repeats in play: step is the repeat's size (0 when no repeat falls
// on this tick), walkDue 1 when a walk repeat is due.
void MousePlayHoldRepeat(int step, DWORD walkDue);

extern DWORD bCtrlDown, bShiftDown; // 1 while CONTROL or SHIFT is held
// Every held key let go (CONTROL, SHIFT and the once-per-press keys): the window lost the
// focus, so the key-ups of keys held then go to another window and never arrive here.
void KeysHeldRelease();
void KeyDown(HWND hwnd, WPARAM vk);
void KeyUp(HWND hwnd, WPARAM vk);
int KeyChar(HWND hwnd, WPARAM ch);
// The keys of play (everything but the editing, SHIFT, CONTROL, F11 and F12, which KeyDown
// answers in every state).
void KeyPlayDown(HWND hwnd, UINT vk);
extern int iLabelMode; // the TAB key's label mode, 0..2 (names and health bars)
// The input method's composition and candidates beside the active box.
void ImeCompDraw();

constexpr DWORD IME_PROP_AT_CARET = 0x10000;
constexpr DWORD IME_PROP_SPECIAL_UI = 0x20000;
extern DWORD dwImeProperty;
void ImeInit(HWND hwnd);
void ImeInputLangChange(HWND hwnd);
BOOL ImeIsComposing(HWND hwnd);
void ImeStartComposition();
void ImeEndComposition();
void ImeComposition(WPARAM wParam, LPARAM lParam);
LRESULT ImeNotify(HWND hwnd, WPARAM wParam, LPARAM lParam);

// The chat panel: the one way to show a line to the player; kind 0 to 9 picks the colour.
void ChatLineAdd(const char* text, int colourKind);
// Texts the network writes for the interface to show: the pre-game message or wait box, and
// the error window (CnltErrorMessage).
constexpr int kMsgBoxTextSize = 512;
extern char szMsgBoxText[kMsgBoxTextSize];
constexpr int kErrorTextSize = 512;
extern char szErrorText[kErrorTextSize];
void WindowOpen(int id);  // opens the window on top, or brings it to the front
void WindowClose(int id); // closes the window and takes it out of the z-order

// ---- Loading screens (the map loader and the loading states draw them) -------------------
// The loading bar's value (0..100) and the value it creeps toward while the world data comes.
extern float fLoadPercent, fLoadTarget;
constexpr int kLoadingTextSize = 256;
extern char szLoadingText[kLoadingTextSize]; // the caption under the bar, Big5
void LoadingScreenRender(float percent);     // over the loading picture; draws and presents
void LoadingSnapshotRender(float percent);   // over the last captured frame; draws and presents

// ---- Heads-up display, minimap and composition box -------------------------------------
// The bottom of the game screen: the own gauges, level and class (only while there is an
// own actor), the lit buttons of the open windows, the chat panel with its scroll bar, the
// chat input line and the chat lines. The interface atlas is bound by the caller.
void HudDraw();
// The minimap picture, the map's points, the party's dots and the own arrow; nothing while
// iRaidaMapMode is 0. The caller sets the filtering.
void MiniMapDraw();
// The input method's composition and candidate boxes beside the active text box; sets its
// own states.
void ImeCompDraw();

// The class names by class 0..6; JobName gives "" for any other class.
constexpr int kJobCount = 7, kJobNameBytes = 12;
extern const char aJobNames[kJobCount][kJobNameBytes];
const char* JobName(int job);

// The input method's state that the composition box draws (written by the input method).
constexpr DWORD IME_FLAG_COMPOSING = 0x1, IME_FLAG_CANDIDATES = 0x2;
extern DWORD dwImeFlags;
constexpr int kImeCompBytes = 64;
extern char szImeComp[kImeCompBytes];    // the composition string, Big5
extern BYTE aImeCompAttr[kImeCompBytes]; // one attribute byte per composition byte
constexpr int kImeCandLineBytes = 1024;
extern char szImeCandLine[kImeCandLineBytes]; // the visible page of candidates, one line

// ---- What the in-game messages call, declared here until the windows are written ----------
void GameFrameRender(); // draws and presents one frame of the world
void RaiseCostUpdate(); // the stat and skill raise costs, after the stats, points or skills
void SkillCapacitySum();
void ShortCutRefresh(int shortCutClass); // after the inventory (6) or the skills (5) changed
void ShortCutUse(int slot);              // quick slot 0..8 (F1 to F9): its item or skill
void ItemTabBuild();                     // the inventory tabs, after the inventory changed
extern WORD wInfoActorSlot;              // the actor slot the player-info window shows
void GameFramePreRender(); // one frame from above before play begins, not presented

// ---- The mouse in play ---------------------------------------------------------------------
// Target mode: a skill (byPickMode PICK_SKILL) or an inventory item (PICK_ITEM) waits for the
// thing it is to be used on; the skill and item windows start it, a request that uses it or
// the right button ends it.
constexpr BYTE PICK_SKILL = 1, PICK_ITEM = 2;
extern int iTargetMode;     // 1 while something waits for its target
extern BYTE byPickMode;     // PICK_SKILL or PICK_ITEM, 0 none
extern WORD wPickSlot;      // the waiting learned-skill index or inventory slot
extern WORD wPickSkill;     // the waiting skill's id
extern BYTE byPickLevel;    // the use level; above 0 the wheel cycles it
extern BYTE byPickLevelMin; // the lowest use level the wheel reaches
extern BYTE byPickLevelMax; // and the highest
// Drag and drop: where a drag started (set by the source window's click handler) and where it
// was released (set by the release before ItemDragDrop runs).
extern int bDragItem, iDragWindow, iDragIndex, iDropWindow, iDropIndex;
// The shop lists' held increase and decrease buttons: row + 1 of the held button, 0 none (set
// by those windows' click handlers). The buy rows serve BuyMenu and BuyPersonalSell.
extern int iBuyPlusRow, iBuyMinusRow, iSellPlusRow, iSellMinusRow;
extern int iTalkNpcId; // the non-player character last clicked: the dialogue partner
// The target indicator: the actor or ground item last attacked or picked up (-1 and 0 none).
extern int iTargetSlot, iTargetKind;
// Applies the drag that ended over iDropWindow / iDropIndex (the item windows' routine). The
// release calls it through the pointer, so that tests can see each drop.
void ItemDragDrop();
extern void (*pfnItemDragDrop)();
// The basket totals of the buying windows and of the sell menu after an amount changed.
void BasketBuyTotal();
void BasketSellTotal();
