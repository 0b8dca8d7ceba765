// Stand-ins for the network calls whose real versions are not written yet.
#include "net/net.h"

void ReqTradeCancel() {}
void ReqPartyAnswer(int) {}
void ReqGuildAnswer(int) {}
void ReqTradeAnswer(int) {}
DWORD bWorldEntered;
// What the minimap reads until the entry into play places the map points.
#include "net/player_state.h"
float aMapPointX[kMapPoints], aMapPointY[kMapPoints];
DWORD aWorldPartState[kWorldParts];
DWORD iWorldWaitTicks;
void ActorEffectsReset(int) {}
// The shop, bank and trade tables, until their messages fill them.
ShopItemRecord aShopList[kShopListEntries];
DWORD iShopListCount, iShopOwnerId;
ItemSlotRecord aBank[kBankSlots];
int32_t aBankOrder[kBankSlots];
WORD wBankCount;
ItemSlotRecord aTradeInventory[kTradeInventoryEntries];
WORD aTradeInventorySlot[kTradeInventoryEntries];
ItemSlotRecord aTradeOwnOffer[kTradeOfferEntries];
WORD aTradeOwnOfferSlot[kTradeOfferEntries];
ItemSlotRecord aTradePartnerOffer[kTradeOfferEntries];
DWORD iTradeState, iTradePartnerState;
