// Stand-ins for the interface calls whose real versions are not written yet.
#include "ui/ui.h"
#include "ui/chat.h"
#include "ui/edit_box.h"
#include "ui/interface_sprites.h"
#include "ui/keyboard.h"
#include "ui/lobby.h"
#include "ui/personal_shop.h"
#include "ui/window_manager.h"
#include <cstring>

DWORD dwImeProperty;

void ImeInit(HWND) {}
void ImeInputLangChange(HWND) {}
BOOL ImeIsComposing(HWND) { return FALSE; }
void ImeStartComposition() {}
void ImeEndComposition() {}
void ImeComposition(WPARAM, LPARAM) {}
LRESULT ImeNotify(HWND, WPARAM, LPARAM) { return 0; }
char szMsgBoxText[kMsgBoxTextSize];
char szErrorText[kErrorTextSize];
// Values the game initialisation sets, declared with it until their windows are built.
#include "shell/gameinit.h"
char szItemDescText[kItemDescTextSize + 1];
ScreenVertex aPortraitQuad[4];
WORD wInfoActorSlot;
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
// The own personal shop, until the shop windows are built.
int iPersonalShopState;
int aPersonalShopSlot[kPersonalShopRows] = {-1, -1, -1, -1, -1, -1, -1, -1};
DWORD aPersonalShopPrice[kPersonalShopRows];
// The input method's state, until the input method is built.
DWORD dwImeFlags;
char szImeComp[kImeCompBytes];
BYTE aImeCompAttr[kImeCompBytes];
char szImeCandLine[kImeCandLineBytes];
// What the in-game messages call until the windows are built.
void RaiseCostUpdate() {}
void SkillCapacitySum() {}
void ShortCutRefresh(int) {}
void ShortCutUse(int) {}
void ItemTabBuild() {}
// The bank and the interface state the loading states put back to rest.
ItemSlotRecord aBank[kBankSlots];
int32_t aBankOrder[kBankSlots];
WORD wBankCount;
DWORD bBankOpened;
WORD aSkillRaiseCost[kLearnedSkillRaiseSlots];
WORD wRaiseCost1, wRaiseCost2, wRaiseCost3, wRaiseCost4;
int bStatRaisable, bSkillRaisable;
DWORD iBasketTotal;
char szPartyInviter[24], szGuildInviter[24], szTradeInviter[16];
int iLabelMode;
// What the mouse in play calls until the item windows and the shop windows are built: the
// drop does nothing, the baskets are not summed.
void ItemDragDrop() {}
void BasketBuyTotal() {}
void BasketSellTotal() {}
// The status-effect icons over the play view, until they are built: none drawn.
void EffectIconDraw() {}
