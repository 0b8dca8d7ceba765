// The own character's state tables and the bounds its values are held to.
#include "net/player_state.h"

#include "world/actor.h"

#include <cstring>
#include <initializer_list>

// Holds the global tables and counters for the player's own character, checks them against fixed
// bounds and resets them. The range check combines these globals with fields of the own actor
// record, so its answer covers both. The reset touches only the globals defined here, leaving the
// actor record and the short-cuts as they are.
ShortCutRecord aShortCut[kShortCutSlots];
ItemSlotRecord aInventory[kInventorySlots];
ItemSlotRecord aEquipment[kEquipmentSlots];
LearnedSkillRecord aLearnedSkills[kLearnedSkillSlots];
DWORD iLearnedSkillCount;
DWORD iSkillCapacityMax;
DWORD iSkillCapacityUsed;
DWORD iMoney;
DWORD iStatPoints, iSkillPoints;
DWORD byStatA1, byStatA2, byStatA3, byStatA4;
DWORD byStatB1, byStatB2, byStatB3, byStatB4;
DWORD iOwnValue;
DWORD iOwnAttr1, iOwnAttr2, iOwnAttr3, iOwnAttr4, iOwnAttr5, iOwnAttr6, iOwnAttr7;
float fHpPercent, fMpPercent, fStPercent, fExpPercent;
float fHpTrail, fMpTrail, fStTrail;
MapPointRecord aMapPoints[kMapPoints];
DWORD iMapPointCount;
ShopItemRecord aShopList[kShopListRows];
DWORD iShopListCount;
DWORD iShopOwnerId;
// Starts at 0xFFFF rather than the zero the other globals get, because zero would read as an open
// composition.
WORD wCompositeBase = kNoComposition;
WORD wCompositeValue;
BYTE aCompositeMark[kInventorySlots];
FriendRecord aFriends[kFriendRecords];
GuildRecord stGuild;
ItemSlotRecord aTradeInventory[kTradeInventoryRows];
WORD aTradeInventorySlot[kTradeInventoryRows];
ItemSlotRecord aTradeOwnOffer[kTradeOfferRows];
WORD aTradeOwnOfferSlot[kTradeOfferRows];
ItemSlotRecord aTradePartnerOffer[kTradeOfferRows];
DWORD iTradePartnerMoney, iTradeOwnMoney;
DWORD iTradeState, iTradePartnerState;

namespace {

// Both ends are included: 0 and 49999 pass, -1 and 50000 fail.
bool GaugeFits(int32_t v) {
    return v >= 0 && static_cast<DWORD>(v) <= kOwnGaugeMax;
}

// A float position is in range when it lies within the whole-unit bounds (NaN is not).
bool PositionFits(float v) {
    return v >= static_cast<float>(kOwnPositionMin) && v <= static_cast<float>(kOwnPositionMax);
}

} // namespace

// Returns 1 only when every test passes and 0 at the first that fails. The null test must come
// first, since the later tests read through the pointer.
DWORD OwnValuesInRange() {
    const ActorRecord* own = OwnActor();
    if (!own) return 0;
    // These limits are exclusive, unlike most others here: experience of 49999999 passes and
    // 50000000 fails. Money follows the same pattern below.
    if (own->m_iExp >= kOwnExpLimit || own->m_iExpNext >= kOwnExpLimit) return 0;
    if (iSkillCapacityMax > kSkillCapacityLimit || iMoney >= kOwnMoneyLimit ||
        iOwnValue > kOwnValueMax)
        return 0;
    // Each gauge is held to the bound on its own; a current value is not compared with its
    // maximum.
    for (int32_t v :
         {own->m_iHp, own->m_iHpMax, own->m_iMp, own->m_iMpMax, own->m_iSt, own->m_iStMax})
        if (!GaugeFits(v)) return 0;
    for (DWORD v : {byStatA1, byStatA2, byStatA3, byStatA4, byStatB1, byStatB2, byStatB3, byStatB4})
        if (v > kOwnStatMax) return 0;
    if (own->m_iSpeed < 0 || static_cast<DWORD>(own->m_iSpeed) > kOwnSpeedMax) return 0;
    // The order must match kOwnAttrMax, because the loop pairs them by index: iOwnAttr2 is held to
    // 100, iOwnAttr3 to 255.
    const DWORD attrs[7] = {iOwnAttr1, iOwnAttr2, iOwnAttr3, iOwnAttr4,
                            iOwnAttr5, iOwnAttr6, iOwnAttr7};
    for (int i = 0; i < 7; ++i)
        if (attrs[i] > kOwnAttrMax[i]) return 0;
    if (!PositionFits(own->m_fX) || !PositionFits(own->m_fY)) return 0;
    if (own->m_iMap < 0 || static_cast<DWORD>(own->m_iMap) > kOwnMapMax) return 0;
    return 1;
}

void PlayerStateTablesClear() {
    // A count of 0 marks an empty slot, so zero bytes empty the whole table.
    memset(aInventory, 0, sizeof aInventory);
    memset(aEquipment, 0, sizeof aEquipment);
    memset(aLearnedSkills, 0, sizeof aLearnedSkills);
    iLearnedSkillCount = iSkillCapacityMax = iSkillCapacityUsed = 0;
    iMoney = iStatPoints = iSkillPoints = iOwnValue = 0;
    byStatA1 = byStatA2 = byStatA3 = byStatA4 = 0;
    byStatB1 = byStatB2 = byStatB3 = byStatB4 = 0;
    iOwnAttr1 = iOwnAttr2 = iOwnAttr3 = iOwnAttr4 = iOwnAttr5 = iOwnAttr6 = iOwnAttr7 = 0;
    fHpPercent = fMpPercent = fStPercent = fExpPercent = 0.0f;
    fHpTrail = fMpTrail = fStTrail = 0.0f;
    memset(aMapPoints, 0, sizeof aMapPoints);
    iMapPointCount = 0;
    memset(aShopList, 0, sizeof aShopList);
    iShopListCount = iShopOwnerId = 0;
    // Needs its own assignment, as zero is not the empty value here.
    wCompositeBase = kNoComposition;
    wCompositeValue = 0;
    memset(aCompositeMark, 0, sizeof aCompositeMark);
    memset(aFriends, 0, sizeof aFriends);
    memset(&stGuild, 0, sizeof stGuild);
    memset(aTradeInventory, 0, sizeof aTradeInventory);
    memset(aTradeInventorySlot, 0, sizeof aTradeInventorySlot);
    memset(aTradeOwnOffer, 0, sizeof aTradeOwnOffer);
    memset(aTradeOwnOfferSlot, 0, sizeof aTradeOwnOfferSlot);
    memset(aTradePartnerOffer, 0, sizeof aTradePartnerOffer);
    iTradePartnerMoney = iTradeOwnMoney = 0;
    // Zero is TRADE_NONE, so DragAmountConfirm moves nothing between the trade lists until the
    // state is TRADE_OPEN again.
    iTradeState = iTradePartnerState = 0;
}
