// The own character's state that the game server writes and the windows show.
#pragma once

#include "platform/win.h"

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

// ---- The own character's values the loading states read (placeholders until the in-game
// messages write them) ---------------------------------------------------------------------
extern DWORD iSkillCapacityMax;
extern DWORD iMoney; // at most 99999999
extern DWORD byStatA1, byStatA2, byStatA3, byStatA4; // the first value of each base stat
extern DWORD byStatB1, byStatB2, byStatB3, byStatB4; // and the second
extern DWORD iOwnValue;                              // 0..30, read only by the entry checks
// The own attribute values the state window shows, in their wire order.
extern DWORD iOwnAttr1, iOwnAttr2, iOwnAttr3, iOwnAttr4, iOwnAttr5, iOwnAttr6, iOwnAttr7;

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

// Everything above back to empty (the start of a new world), the short-cuts excepted.
void PlayerStateTablesClear();
