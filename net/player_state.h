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

// ---- What the heads-up display and the minimap read (declared here until their writers
// come: the own-character messages, the entry into play and the actor update) -------------
// The heads-up display's gauges in percent, and the trailing values that jump up at once and
// fall back over several frames.
extern float fHpPercent, fMpPercent, fStPercent, fExpPercent;
extern float fHpTrail, fMpTrail, fStTrail;
// The current map's points: how many (0..10), and where each stands on the minimap (the
// corner of its mark).
constexpr int kMapPoints = 10;
extern DWORD iMapPointCount;
extern float aMapPointX[kMapPoints], aMapPointY[kMapPoints];
