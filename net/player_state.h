// The own character's state that the game server writes and the windows show.
#pragma once

#include "platform/win.h"

#include <cstddef>

// One quick-bar short-cut.
struct ShortCutRecord {
    int32_t m_iClass;   // 0 empty, 5 a learned skill, 6 an inventory item
    int32_t m_iNumber;  // the learned-skill index or the inventory slot, 0 to 29
    int32_t m_iItemNum; // the item's id (0 for a skill)
    int32_t m_iLevel;   // the use level of a skill short-cut
    int32_t m_iCount;   // the number of items the short-cut stands for (never stored)
};

constexpr int kShortCutSlots = 9;
constexpr int kShortCutClassSkill = 5;
constexpr int kShortCutClassItem = 6;
constexpr int kShortCutTargetMax = 30;           // learned skills and inventory slots alike
extern ShortCutRecord aShortCut[kShortCutSlots]; // slot 0 to 8

// ---- Items -----------------------------------------------------------------------------
// One item slot, the same 8 bytes in memory and on the wire.
struct ItemSlotRecord {
    WORD m_wItem; // row of the item tables
    WORD m_wIcon; // item icon number
    BYTE m_byKind;
    BYTE m_byGrade;
    BYTE m_byCount; // 0: the slot is empty
    BYTE m_bySpare;
};
static_assert(sizeof(ItemSlotRecord) == 8, "ItemSlotRecord is read from the wire");
constexpr int kInventorySlots = 30;
constexpr int kEquipmentSlots = 10;
constexpr int kAmmoSlot = 9; // the equipment slot that holds ammunition
extern ItemSlotRecord aInventory[kInventorySlots];
extern ItemSlotRecord aEquipment[kEquipmentSlots];

// ---- The bank ------------------------------------------------------------------------------
constexpr int kBankSlots = 50;
extern ItemSlotRecord aBank[kBankSlots];
extern int32_t aBankOrder[kBankSlots]; // the used bank slots in slot order
extern WORD wBankCount;                // used bank slots

// ---- Learned skills ----------------------------------------------------------------------
// One learned skill, the same 8 bytes in memory and on the wire.
struct LearnedSkillRecord {
    BYTE m_bySkill; // skill id 1..128; 0 an empty slot
    BYTE m_byCost;  // capacity cost
    BYTE m_byLevel; // 1..20; 0 an empty slot
    BYTE m_bySpare;
    WORD m_wFlags; // SKILL_ bits
    BYTE m_abySpare[2];
};
static_assert(sizeof(LearnedSkillRecord) == 8, "LearnedSkillRecord is read from the wire");
enum : WORD {
    SKILL_ON_MONSTER = 0x04,
    SKILL_ON_PLAYER = 0x08,
    SKILL_ON_SELF = 0x10,
    SKILL_LEVEL_CHOSEN = 0x40, // the use level can be chosen
    SKILL_ON_CELL = 0x200,
};
constexpr int kLearnedSkillSlots = 30;
constexpr int kLearnedSkillIdMax = 128;
constexpr int kLearnedSkillLevelMax = 20;
extern LearnedSkillRecord aLearnedSkills[kLearnedSkillSlots];
extern DWORD iLearnedSkillCount; // entries of aLearnedSkills the last list named
extern DWORD iSkillCapacityMax;
extern DWORD iSkillCapacityUsed; // the sum of the learned skills' costs

// ---- Stats, points and money -------------------------------------------------------------
extern DWORD iMoney; // at most 99999999
extern DWORD iStatPoints, iSkillPoints;
extern DWORD byStatA1, byStatA2, byStatA3, byStatA4; // the first value of each base stat
extern DWORD byStatB1, byStatB2, byStatB3, byStatB4; // and the second
extern DWORD iOwnValue;                              // 0..30, read only by the entry checks
// The own attribute values the state window shows, in their wire order.
extern DWORD iOwnAttr1, iOwnAttr2, iOwnAttr3, iOwnAttr4, iOwnAttr5, iOwnAttr6, iOwnAttr7;

// ---- What the heads-up display and the minimap read (declared here until their writers
// come: the own-character messages, the entry into play and the actor update) -------------
// The heads-up display's gauges in percent, and the trailing values that jump up at once and
// fall back over several frames.
extern float fHpPercent, fMpPercent, fStPercent, fExpPercent;
extern float fHpTrail, fMpTrail, fStTrail;

// ---- Map points --------------------------------------------------------------------------
// One point of the current map that the minimap shows (12 bytes, as on the wire).
struct MapPointRecord {
    WORD m_wColumn, m_wRow;
    DWORD m_dwValue;
    WORD m_wValue2, m_wValue3;
};
static_assert(sizeof(MapPointRecord) == 12, "MapPointRecord is read from the wire");
constexpr int kMapPoints = 10;
extern MapPointRecord aMapPoints[kMapPoints];
extern DWORD iMapPointCount; // 0..10
// Where each point stands on the minimap (the corner of its mark).
extern float aMapPointX[kMapPoints], aMapPointY[kMapPoints];

// ---- Shops ---------------------------------------------------------------------------------
// One row of an NPC's buy or sell list or of another player's personal shop (20 bytes, as on
// the wire).
struct ShopItemRecord {
    BYTE m_byGrade; // colour class of the name
    BYTE m_byCount; // sell list: how many the player owns; a personal shop: how many it offers
    BYTE m_byStep;  // NPC buy list: the amount a click on the icon adds
    BYTE m_bySpare;
    WORD m_wItem;
    WORD m_wAmount; // the amount the player chose in the shop window
    WORD m_wIcon;
    WORD m_wSpare;
    DWORD m_dwBuyPrice; // in a sell list: the key whose low half the sell request sends back
    DWORD m_dwSellPrice;
};
static_assert(sizeof(ShopItemRecord) == 20, "ShopItemRecord is read from the wire");
constexpr int kShopListRows = 64;
extern ShopItemRecord aShopList[kShopListRows];
extern DWORD iShopListCount; // rows of aShopList in use
extern DWORD iShopOwnerId;   // the player whose personal shop aShopList shows

// ---- Composition -----------------------------------------------------------------------------
constexpr WORD kNoComposition = 0xFFFF;
extern WORD wCompositeBase;  // the composition context of the open composition, 0xFFFF none
extern WORD wCompositeValue; // the value that came with it
extern BYTE aCompositeMark[kInventorySlots]; // 1 for each inventory slot chosen for it

// ---- Friends and guild -----------------------------------------------------------------------
// One friend (28 bytes, as on the wire); the two values go back with the removal request.
struct FriendRecord {
    BYTE m_byIndex; // its place in aFriends
    BYTE m_byOnline;
    BYTE m_byLevel;
    BYTE m_byJob;
    DWORD m_dwValue1, m_dwValue2;
    char m_szName[16];
};
static_assert(sizeof(FriendRecord) == 28, "FriendRecord is read from the wire");
constexpr int kFriendRecords = 50;
extern FriendRecord aFriends[kFriendRecords]; // iFriendCount of them (ui/window_manager.h)

struct GuildMemberRecord {
    BYTE m_byPresent, m_byOnline, m_byLevel, m_byJob;
    char m_szName[16];
};
static_assert(sizeof(GuildMemberRecord) == 20, "GuildMemberRecord is read from the wire");
constexpr int kGuildMembers = 30;
struct GuildRecord {
    char m_szName[24];
    WORD m_wOwnRank; // 0: not the guild's master, and the management buttons do nothing
    WORD m_wMemberCount;
    GuildMemberRecord m_aMember[kGuildMembers];
};
extern GuildRecord stGuild;

// ---- Trade -----------------------------------------------------------------------------------
constexpr int kTradeInventoryRows = 50; // the first 30 hold the inventory's copy
constexpr int kTradeOfferRows = 15;
extern ItemSlotRecord aTradeInventory[kTradeInventoryRows];
extern WORD aTradeInventorySlot[kTradeInventoryRows]; // the inventory slot of each row
extern ItemSlotRecord aTradeOwnOffer[kTradeOfferRows];
extern WORD aTradeOwnOfferSlot[kTradeOfferRows];
extern ItemSlotRecord aTradePartnerOffer[kTradeOfferRows];
extern DWORD iTradePartnerMoney, iTradeOwnMoney;
// Own side: 0 none, 1 open, 2 offer sent, 3 confirmed; the partner: 0, 1, 2 offer received.
enum : DWORD { TRADE_NONE = 0, TRADE_OPEN = 1, TRADE_OFFERED = 2, TRADE_CONFIRMED = 3 };
extern DWORD iTradeState, iTradePartnerState;

// ---- The bounds of the own values ----------------------------------------------------------
// One set of bounds for everything the client takes about its own character: the entry into
// the world refuses a value beyond them, and the check after a map change holds the same
// values to the same bounds, so a character the first entry accepted is never refused after a
// map change. They are the bounds the entry message carries on the wire (the largest values a
// server sends); experience and money follow their own messages.
constexpr DWORD kOwnGaugeMax = 49999;      // HP, MP, ST and their maxima
constexpr DWORD kOwnStatMax = 199;         // each of the eight stat values
constexpr DWORD kOwnSpeedMax = 2000;       // action speed in percent
constexpr DWORD kOwnValueMax = 30;         // iOwnValue
constexpr DWORD kSkillCapacityLimit = 30;  // iSkillCapacityMax
constexpr DWORD kOwnTeamMax = 3;           // team 0..3
constexpr DWORD kOwnMapMax = 33;           // maps 0..33
constexpr DWORD kOwnPositionMin = 1;       // map x and y, in whole units
constexpr DWORD kOwnPositionMax = 1000;    //
constexpr DWORD kOwnExpLimit = 50000000;   // experience and the next level's stay below
constexpr DWORD kOwnMoneyLimit = 99999999; // money stays below; at entry a larger value is 0
constexpr DWORD kOwnAttrMax[7] = {10000, 100, 255, 100, 255, 10000, 10000};
// The own values against those bounds: the own actor's experience, gauges, speed, position
// and map, and the player-state values. 0 when there is no own actor.
DWORD OwnValuesInRange();

// Everything above back to empty (the start of a new world), the short-cuts excepted.
void PlayerStateTablesClear();
