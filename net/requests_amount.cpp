// The amount window's confirmation: the typed amount carries out the item move that waits for
// it, as a request, a move between the local trade lists or a price for the own shop.
#include "net/net.h"
#include "net/player_state.h"
#include "net/requests.h"
#include "shell/state.h"
#include "ui/edit_box.h"
#include "ui/personal_shop.h"
#include "ui/ui.h"

#include <cstdint>

namespace {

enum : int { MOVE_SERVER = 0, MOVE_TRADE_LISTS = 1, MOVE_SHOP_PRICE = 2 };

// n items from one list entry into an empty one: the record, its inventory slot and the count
// go across, and the source keeps what is left. Nothing when either entry lies outside its
// table or the source holds fewer.
void ListEntryMove(ItemSlotRecord* from, WORD* fromSlots, int fromRows, int fromIndex,
                   ItemSlotRecord* to, WORD* toSlots, int toRows, int toIndex, DWORD n) {
    if (fromIndex < 0 || fromIndex >= fromRows || toIndex < 0 || toIndex >= toRows) return;
    ItemSlotRecord& src = from[fromIndex];
    if (src.m_byCount < n) return;
    to[toIndex] = src;
    to[toIndex].m_byCount = static_cast<BYTE>(n);
    toSlots[toIndex] = fromSlots[fromIndex];
    src.m_byCount = static_cast<BYTE>(src.m_byCount - n);
}

void TradeListsMove(DWORD n) {
    if (iMoveFromWindow == CnltTradeRight && iMoveToWindow == CnltTradeLeft)
        ListEntryMove(aTradeInventory, aTradeInventorySlot, kTradeInventoryRows, iMoveFromSlot,
                      aTradeOwnOffer, aTradeOwnOfferSlot, kTradeOfferRows, iMoveToSlot, n);
    else if (iMoveFromWindow == CnltTradeLeft && iMoveToWindow == CnltTradeRight)
        ListEntryMove(aTradeOwnOffer, aTradeOwnOfferSlot, kTradeOfferRows, iMoveFromSlot,
                      aTradeInventory, aTradeInventorySlot, kTradeInventoryRows, iMoveToSlot, n);
    iMoveFromWindow = 0;
}

void ShopPriceSet(DWORD n) {
    if (iMoveToSlot >= 0 && iMoveToSlot < kPersonalShopRows) aPersonalShopPrice[iMoveToSlot] = n;
    iMoveFromWindow = 0;
}

bool Blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

DWORD AmountParse(const char* text, DWORD* amount) {
    *amount = 0;
    if (!text) return 1;
    while (Blank(*text))
        ++text;
    if (*text == '-') return 0;
    if (*text == '+') ++text;
    uint64_t v = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        v = v * 10 + static_cast<uint64_t>(*text - '0');
        if (v > 0xFFFFFFFFu) v = 0xFFFFFFFFu;
    }
    *amount = static_cast<DWORD>(v);
    return 1;
}

void DragAmountConfirm() {
    if (iClientState != STATE_PLAY) return;
    char text[kEditBoxBytes] = {};
    EditBoxGetText(EDIT_AMOUNT, text);
    DWORD n = 0;
    if (AmountParse(text, &n)) {
        if (n == 0) n = 1;
        if (iMoveMaxCount > 0 && n <= static_cast<DWORD>(iMoveMaxCount)) {
            iMoveCount = static_cast<int>(n);
            switch (iMoveKind) {
            case MOVE_SERVER:
                ReqItemMove(iMoveFromWindow, iMoveFromSlot, iMoveToWindow, iMoveToSlot,
                            static_cast<int>(n));
                break;
            case MOVE_TRADE_LISTS:
                if (iTradeState == TRADE_OPEN) TradeListsMove(n);
                break;
            case MOVE_SHOP_PRICE:
                if (iPersonalShopState == 1 && iDragWindow == CnltItem &&
                    iDropWindow == CnltPersonalSell)
                    ShopPriceSet(n);
                break;
            default:
                break;
            }
        }
    }
    WindowClose(CnltAskDragAmount);
    ChatBoxRefocus();
}
