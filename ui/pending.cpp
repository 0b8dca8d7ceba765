// Stand-ins for the interface calls whose real versions are not written yet.
#include "ui/ui.h"
#include "ui/chat.h"
#include "ui/edit_box.h"
#include "ui/interface_sprites.h"
#include "ui/keyboard.h"
#include "ui/lobby.h"
#include "ui/window_manager.h"
#include <cstring>

int iMouseX, iMouseY, iMouseOldX, iMouseOldY;
DWORD bRButtonDown;
int iLButtonHold, iRepeatTicks;
DWORD bCtrlDown;
DWORD dwImeProperty;

void FrameRender() {}
void MouseHoldRepeat() {}
void MouseMove(HWND, LPARAM) {}
void MouseLButtonDown(HWND, LPARAM) {}
void MouseLButtonUp(HWND, LPARAM) {}
void MouseLButtonDblClk(HWND, LPARAM) {}
void MouseRButtonDown(HWND, LPARAM) {}
void MouseRButtonUp(HWND, LPARAM) {}
void MouseRButtonDblClk(HWND, LPARAM) {}
void MouseWheel(HWND, WPARAM, LPARAM) {}
void KeyDown(HWND, WPARAM) {}
void KeyUp(HWND, WPARAM) {}
int KeyChar(HWND, WPARAM) { return 0; }
void ImeInit(HWND) {}
void ImeInputLangChange(HWND) {}
BOOL ImeIsComposing(HWND) { return FALSE; }
void ImeStartComposition() {}
void ImeEndComposition() {}
void ImeComposition(WPARAM, LPARAM) {}
LRESULT ImeNotify(HWND, WPARAM, LPARAM) { return 0; }
void ChatLineAdd(const char*, int) {}
char szMsgBoxText[kMsgBoxTextSize];
char szErrorText[kErrorTextSize];
int iLobbyButton;
void LobbyFrameRender() {}
ChatLineRecord aChatLine[kChatLines];
int iChatWrite, iChatOldest, iChatView, iChatLineCount, iChatThumb;
BYTE aKeyDown[256];
char szEditText[kEditBoxes][kEditBoxBytes];
int aEditBytes[kEditBoxes];
int aEditLimit[kEditBoxes] = {512, 512, 512, 512, 512, 512, 512};
char szEditShow[kEditBoxes][kEditBoxBytes];
int aEditShowLen[kEditBoxes];
int iEditActive;
DWORD bEditEnable;
const char szCaret[] = "_";
// The edit boxes hold and hand back text so that the screens' steps can be driven before the
// boxes are built; ids outside 0..6 do nothing.
void EditBoxClear(int id) {
    if (id < 0 || id >= kEditBoxes) return;
    memset(szEditText[id], 0, kEditBoxBytes);
    aEditBytes[id] = 0;
}
void EditBoxSetLimit(int id, int bytes) {
    if (id >= 0 && id < kEditBoxes) aEditLimit[id] = bytes >= 0 && bytes <= 512 ? bytes : 512;
}
int EditBoxGetText(int id, char* out) {
    if (id < 0 || id >= kEditBoxes) return out[0] = 0;
    memcpy(out, szEditText[id], kEditBoxBytes);
    out[kEditBoxSize] = 0;
    return static_cast<int>(strlen(out));
}
int EditBoxAppend(int id, const char* text) {
    if (id < 0 || id >= kEditBoxes) return -1;
    size_t n = strlen(text);
    if (aEditBytes[id] + n > static_cast<size_t>(aEditLimit[id])) return -1;
    memcpy(szEditText[id] + aEditBytes[id], text, n);
    aEditBytes[id] += static_cast<int>(n);
    szEditText[id][aEditBytes[id]] = 0;
    return aEditBytes[id];
}
// Values the game initialisation sets, declared with it until their windows are built.
#include "shell/gameinit.h"
char szItemDescText[kItemDescTextSize + 1];
ScreenVertex aPortraitQuad[4];
void EditBoxInit() {}
// The windows show their frame until their own painters are written; their clicks do nothing.
void CnltShortCutDraw() { WindowFrameDraw(CnltShortCut, 0); }
void CnltStateDraw(DWORD bWindowNotTop) { WindowFrameDraw(CnltState, bWindowNotTop); }
void CnltSkillDraw(DWORD bWindowNotTop) { WindowFrameDraw(CnltSkill, bWindowNotTop); }
void CnltItemDraw(DWORD bWindowNotTop) { WindowFrameDraw(CnltItem, bWindowNotTop); }
void CnltEQDraw(DWORD bWindowNotTop) { WindowFrameDraw(CnltEQ, bWindowNotTop); }
void CnltTradeLeftDraw(DWORD bWindowNotTop) { WindowFrameDraw(CnltTradeLeft, bWindowNotTop); }
void CnltTradeRightDraw(DWORD bWindowNotTop) { WindowFrameDraw(CnltTradeRight, bWindowNotTop); }
void CnltBuyMenuDraw(DWORD bWindowNotTop) { WindowFrameDraw(CnltBuyMenu, bWindowNotTop); }
void CnltSellMenuDraw(DWORD bWindowNotTop) { WindowFrameDraw(CnltSellMenu, bWindowNotTop); }
void CnltStoreDraw(DWORD bWindowNotTop) { WindowFrameDraw(CnltStore, bWindowNotTop); }
void CnltEventMessageDraw(DWORD bWindowNotTop) { WindowFrameDraw(CnltEventMessage, bWindowNotTop); }
void CnltEventSelectDraw(DWORD bWindowNotTop) { WindowFrameDraw(CnltEventSelect, bWindowNotTop); }
void CnltPlayerInfoDraw(DWORD bWindowNotTop) { WindowFrameDraw(CnltPlayerInfo, bWindowNotTop); }
void CnltPartyInfoDraw(DWORD bWindowNotTop) { WindowFrameDraw(CnltPartyInfo, bWindowNotTop); }
void CnltInvitePartyDraw(DWORD bWindowNotTop) { WindowFrameDraw(CnltInviteParty, bWindowNotTop); }
void CnltInviteGuildDraw(DWORD bWindowNotTop) { WindowFrameDraw(CnltInviteGuild, bWindowNotTop); }
void CnltInviteTradeDraw(DWORD bWindowNotTop) { WindowFrameDraw(CnltInviteTrade, bWindowNotTop); }
void CnltItemDescDraw(DWORD bWindowNotTop) { WindowFrameDraw(CnltItemDesc, bWindowNotTop); }
void CnltCompositeDraw(DWORD bWindowNotTop) { WindowFrameDraw(CnltComposite, bWindowNotTop); }
void CnltCompositeReportDraw(DWORD bWindowNotTop) { WindowFrameDraw(CnltCompositeReport, bWindowNotTop); }
void CnltAskDragAmountDraw(DWORD bWindowNotTop) { WindowFrameDraw(CnltAskDragAmount, bWindowNotTop); }
void CnltBankDraw(DWORD bWindowNotTop) { WindowFrameDraw(CnltBank, bWindowNotTop); }
void CnltErrorMessageDraw(DWORD bWindowNotTop) { WindowFrameDraw(CnltErrorMessage, bWindowNotTop); }
void CnltGameOptionDraw(DWORD bWindowNotTop) { WindowFrameDraw(CnltGameOption, bWindowNotTop); }
void CnltInvitePtBattleDraw(DWORD bWindowNotTop) { WindowFrameDraw(CnltInvitePtBattle, bWindowNotTop); }
void CnltAskGuildNameDraw(DWORD bWindowNotTop) { WindowFrameDraw(CnltAskGuildName, bWindowNotTop); }
void CnltGuildInfoDraw(DWORD bWindowNotTop) { WindowFrameDraw(CnltGuildInfo, bWindowNotTop); }
void CnltPersonalSellDraw(DWORD bWindowNotTop) { WindowFrameDraw(CnltPersonalSell, bWindowNotTop); }
void CnltBuyPersonalSellDraw(DWORD bWindowNotTop) { WindowFrameDraw(CnltBuyPersonalSell, bWindowNotTop); }
void CnltMainClick() {}
void CnltChatLogClick() {}
void CnltShortCutClick(DWORD) {}
void CnltStateClick() {}
void CnltSkillClick(DWORD) {}
void CnltItemClick(DWORD) {}
void CnltEQClick() {}
void CnltTradeLeftClick() {}
void CnltTradeRightClick() {}
void CnltBuyMenuClick() {}
void CnltSellMenuClick() {}
void CnltStoreClick() {}
void CnltEventMessageClick() {}
void CnltEventSelectClick() {}
void CnltPlayerInfoClick() {}
void CnltPartyInfoClick(DWORD) {}
void CnltInvitePartyClick() {}
void CnltInviteGuildClick() {}
void CnltInviteTradeClick() {}
void CnltItemDescClick() {}
void CnltCompositeClick() {}
void CnltCompositeReportClick() {}
void CnltAskDragAmountClick() {}
void CnltBankClick() {}
void CnltErrorMessageClick() {}
void CnltGameOptionClick() {}
void CnltInvitePtBattleClick() {}
void CnltAskGuildNameClick() {}
void CnltGuildInfoClick() {}
void CnltPersonalSellClick() {}
void CnltBuyPersonalSellClick() {}
// What the window manager reads of the window families, the mouse and the player state.
PartyRecord stParty;
int iFriendCount;
int32_t aItemTab[kItemTabs][kInventorySlots];
int32_t iItemTabSel;
WORD aNpcChoice[kNpcChoices];
int iPartyInfoTab;
int iPartyRowSel = -1, iFriendRowSel = -1;
WORD wPartyCountSeen;
int bItemDescOpen, iItemDescIcon, iItemDescLen, iItemDescLines;
int iWalkRepeat, bRepeatWait;
// The keyboard goes to the box; the display copies are the text boxes' own business.
void EditBoxActivate(int id, int clear) {
    if (id < 0 || id >= kEditBoxes) return;
    if (clear) EditBoxClear(id);
    iEditActive = id;
}
// What the in-game messages call until the chat, the frame renderer and the windows are built.
void ChatMessageShow(int, WORD, const char*, const char*) {}
void GameFrameRender() {}
void RaiseCostUpdate() {}
void SkillCapacitySum() {}
void ShortCutRefresh(int) {}
void ItemTabBuild() {}
WORD wInfoActorSlot;
