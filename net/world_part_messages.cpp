// The world-data parts that follow the own character into the world: the learned skills, the
// equipment and the inventory, each the answer to one part of the data asked for before play.
#include "net/net.h"
#include "net/player_state.h"
#include "net/world_messages.h"
#include "shell/state.h"
#include "ui/ui.h"
#include "ui/ui_state.h"
#include "ui/window_manager.h"

#include <cstring>

namespace {

constexpr int kSkillRowsShown = 8;          // rows the skill window shows at once
constexpr float kSkillTrackPixels = 215.0f; // the skill window's thumb travel
constexpr int kItemEntryBytes = 12;         // u16 slot, u16 not read, the item record

bool SkillLearned(const LearnedSkillRecord& s) {
    return s.m_bySkill != 0 && s.m_byLevel != 0;
}

// The skill window's list starts again from its top for the new list.
void SkillListScrollReset(DWORD count) {
    WindowRecord& w = aWindow[CnltSkill];
    w.m_iScrollPos = w.m_iThumbPos = w.m_bThumbDrag = 0;
    if (count > static_cast<DWORD>(kSkillRowsShown)) {
        w.m_iScrollMax = static_cast<int32_t>(count) - kSkillRowsShown;
        w.m_fScrollScale = static_cast<float>(w.m_iScrollMax) / kSkillTrackPixels;
    } else {
        w.m_iScrollMax = 0;
        w.m_fScrollScale = 0.0f;
    }
}

// A list of {u16 slot, u16 not read, item record} entries for a table of that many slots: a
// slot beyond it fails the whole list before any entry is taken.
bool ItemListSlotsFit(const BYTE* p, DWORD n, int slots) {
    for (DWORD i = 0; i < n; ++i)
        if (WireU16(p + 4 + kItemEntryBytes * i) >= slots) return false;
    return true;
}

ItemSlotRecord ItemEntry(const BYTE* entry) {
    ItemSlotRecord r;
    memcpy(&r, entry + 4, sizeof r);
    return r;
}

} // namespace

DWORD SkillListIn(const BYTE* p, int) {
    const DWORD n = WireU32(p);
    memset(aLearnedSkills, 0, sizeof aLearnedSkills);
    for (DWORD i = 0; i < n && i < static_cast<DWORD>(kLearnedSkillSlots); ++i) {
        LearnedSkillRecord s;
        memcpy(&s, p + 4 + sizeof s * i, sizeof s);
        if (s.m_bySkill <= kLearnedSkillIdMax && s.m_byLevel >= 1 &&
            s.m_byLevel <= kLearnedSkillLevelMax)
            aLearnedSkills[i] = s;
    }
    iLearnedSkillCount = n;
    iSkillCapacityUsed = 0;
    for (int i = 0; i < kLearnedSkillSlots; ++i) {
        const LearnedSkillRecord& s = aLearnedSkills[i];
        if (!SkillLearned(s)) continue;
        iSkillCapacityUsed += s.m_byCost;
        // A chosen use level stays while the skill lets it be chosen and it is still learned.
        int32_t& choice = aSkillLevelChoice[i];
        const bool keep = (s.m_wFlags & SKILL_LEVEL_CHOSEN) && choice != 0 && choice <= s.m_byLevel;
        if (!keep) choice = s.m_byLevel;
    }
    SkillListScrollReset(n);
    RaiseCostUpdate();
    SkillCapacitySum();
    ShortCutRefresh(kShortCutClassSkill);
    if (iClientState == STATE_MAP_WAIT) {
        aWorldPartState[1] = WORLD_PART_ARRIVED;
        aWorldPartState[2] = WORLD_PART_ASKED;
        fLoadPercent = 70.0f;
        fLoadTarget = 80.0f;
        iWorldWaitTicks = 38;
    }
    return 1;
}

DWORD EquipmentIn(const BYTE* p, int) {
    const DWORD n = WireU16(p);
    if (!ItemListSlotsFit(p, n, kEquipmentSlots)) return 0;
    for (DWORD i = 0; i < n; ++i) {
        const BYTE* e = p + 4 + kItemEntryBytes * i;
        aEquipment[WireU16(e)] = ItemEntry(e);
    }
    if (WireU16(p + 2) == 0 && iClientState == STATE_MAP_WAIT) {
        aWorldPartState[2] = WORLD_PART_ARRIVED;
        aWorldPartState[3] = WORLD_PART_ASKED;
        fLoadPercent = 80.0f;
        fLoadTarget = 95.0f;
        iWorldWaitTicks = 38;
    }
    return 1;
}

DWORD InventoryIn(const BYTE* p, int) {
    const DWORD n = WireU16(p);
    if (!ItemListSlotsFit(p, n, kInventorySlots)) return 0;
    for (DWORD i = 0; i < n; ++i) {
        const BYTE* e = p + 4 + kItemEntryBytes * i;
        const ItemSlotRecord r = ItemEntry(e);
        ItemSlotRecord& slot = aInventory[WireU16(e)];
        // An empty entry only empties the slot; the rest of its record stays.
        if (r.m_byCount > 0)
            slot = r;
        else
            slot.m_byCount = 0;
    }
    if (WireU16(p + 2) == 0) {
        ItemTabBuild();
        ShortCutRefresh(kShortCutClassItem);
        if (iClientState == STATE_MAP_WAIT) {
            aWorldPartState[3] = WORLD_PART_ARRIVED;
            fLoadPercent = 99.0f;
            fLoadTarget = 100.0f;
            iWorldWaitTicks = 0;
        }
    }
    return 1;
}
