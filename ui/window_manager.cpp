// The window manager: the window tables, the z-order list and its operations, the layout in
// the registry, the hover grids and the scroll-bar fields.
#include "ui/window_manager.h"

#include "shell/settings.h"
#include "ui/edit_box.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Indexed by window id, so the rows must stay in the order of the Cnlt ids. LayoutName builds the
// registry value names from them: changing a row's text loses the position saved under the old
// one.
const char aWindowNames[kWindowIds][kWindowNameBytes] = {
    "CnltNone",
    "CnltMain",
    "CnltChatLog",
    "CnltShortCut",
    "CnltState",
    "CnltSkill",
    "CnltItem",
    "CnltEQ",
    "CnltTradeLeft",
    "CnltTradeRight",
    "CnltBuyMenu",
    "CnltSellMenu",
    "CnltStore",
    "CnltEventMessage",
    "CnltEventSelect",
    "CnltPlayerInfo",
    "CnltPartyInfo",
    "CnltInviteParty",
    "CnltInviteGuild",
    "CnltInviteTrade",
    "CnltItemDesc",
    "CnltComposite",
    "CnltCompositeReport",
    "CnltAskDragAmount",
    "CnltBank",
    "CnltErrorMessage",
    "CnltGameOption",
    "CnltInvitePtBattle",
    "CnltAskGuildName",
    "CnltGuildInfo",
    "CnltPersonalSell",
    "CnltBuyPersonalSell",
};

// The rectangles of ids 1 and 2 are not the areas the mouse code gives the heads-up display
// and the chat panel; nothing tests against them.
const WindowDefaultRecord aWindowDefault[kWindowIds] = {
    {0, 0, 0, 0},         {255, 181, 289, 180}, {0, 465, 449, 134},   {482, 447, 318, 40},
    {0, 3, 259, 172},     {0, 3, 259, 330},     {510, 184, 259, 172}, {510, 3, 259, 172},
    {0, 3, 257, 328},     {510, 184, 259, 172}, {0, 3, 257, 328},     {0, 3, 257, 328},
    {0, 183, 257, 170},   {255, 181, 257, 170}, {255, 144, 257, 340}, {0, 3, 259, 172},
    {418, 292, 259, 172}, {418, 292, 257, 170}, {418, 292, 257, 170}, {418, 292, 257, 170},
    {245, 310, 257, 170}, {0, 3, 516, 328},     {245, 310, 257, 170}, {617, 365, 153, 77},
    {220, 3, 257, 328},   {255, 181, 257, 170}, {324, 210, 153, 77},  {418, 292, 257, 170},
    {255, 144, 257, 340}, {0, 3, 261, 332},     {220, 3, 257, 328},   {0, 3, 257, 328},
};

// 1 for the windows whose open flag is saved and restored: ids 3 to 7 and 16. Positions are saved
// for every id, whatever stands here.
const int32_t aWindowRemember[kWindowIds] = {0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0,
                                             1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// 1 for the windows that WindowCloseAll leaves open, with their entry, scroll position and hover
// untouched.
const int32_t aWindowKept[kWindowIds] = {0, 1, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0,
                                         0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 1};

// One record per id, valid whether the window is open or not. A window shown has both m_bOpen set
// here and an entry in aWindowOrder; the functions below keep the two in step.
WindowRecord aWindow[kWindowIds];
// Between operations the used entries lie packed at the front, bottom window first, with m_iZ
// running from 0 to iWindowOpenCount - 1. A free entry has id 0 and z -1. Code that adds, frees or
// raises an entry ends with WindowOrderSort to restore this.
WindowOrderEntry aWindowOrder[kWindowIds];
int iWindowOpenCount;
// Window ids, 0 for none. WindowClose zeroes them when their window goes, so neither keeps naming
// a closed one.
int iWindowUnder, iWindowGrab;

namespace {

// Guards the table lookups. Id 0 is refused although the tables have a row for it, because 0 marks
// a free entry.
bool IdValid(int id) {
    return id > CnltNone && id < kWindowIds;
}

// Frees the entry only: the caller still has to lower the entries above it and correct
// iWindowOpenCount.
void EntryFree(WindowOrderEntry& e) {
    e.m_iID = 0;
    e.m_iZ = -1;
}

// Every used entry above z moves down by one.
void EntriesAboveLower(int z) {
    // With z 0, 1, 2, 3 and the window at 1 closed, 2 and 3 become 1 and 2, so the numbering has
    // no gap.
    for (WindowOrderEntry& e : aWindowOrder)
        if (e.m_iID > 0 && e.m_iZ > z) --e.m_iZ;
}

// Closing a window that holds the keyboard or the item description gives them back.
void CloseSideEffects(int id) {
    // The keyboard goes back to the chat line only if this window's own box had it; closing the
    // window must not take it from another box.
    if (id == CnltState) {
        if (iEditActive == EDIT_SECOND_NAME) EditBoxActivate(EDIT_CHAT, 0);
    } else if (id == CnltTradeLeft || id == CnltAskDragAmount) {
        EditBoxActivate(EDIT_CHAT, 0);
    } else if (id == CnltItemDesc) {
        // WindowsDraw tests this flag as well and closes the window when it finds it 0.
        bItemDescOpen = 0;
        iItemDescLen = 0;
        iItemDescLines = 0;
    }
}

// The list of window 16 follows the party or the friend list it is about to show.
void PartyInfoScrollPrepare() {
    WindowRecord& w = aWindow[CnltPartyInfo];
    // Seven rows are visible and the track is 86 pixels long. Twelve members give a maximum of 5
    // and a scale of 5 / 86, so a thumb at 43 shows row 2. With seven or fewer the maximum is 0 or
    // below and the scale 0, which the wheel and thumb routines take as nothing to scroll.
    auto rows = [&w](int n) {
        w.m_bThumbDrag = 0;
        w.m_iScrollPos = 0;
        w.m_iThumbPos = 0;
        w.m_iScrollMax = n - 7;
        w.m_fScrollScale = n > 7 ? static_cast<float>(n - 7) / 86.0f : 0.0f;
    };
    if (iPartyInfoTab == 0) {
        if (stParty.m_bInParty == 1) {
            // The list has twelve places, whatever count the server sent.
            const int n = static_cast<int>(std::min<DWORD>(stParty.m_dwMemberCount, kPartyMembers));
            // The bar is set up again only when the count differs from the last one seen, so
            // reopening the window on an unchanged party keeps its scroll position.
            if (n != wPartyCountSeen) {
                wPartyCountSeen = static_cast<WORD>(n);
                rows(n);
            } else if (iPartyRowSel >= n) {
                iPartyRowSel = -1;
            }
        } else {
            iPartyRowSel = -1;
            w.m_bThumbDrag = w.m_iScrollPos = w.m_iThumbPos = 0;
            // Forgetting the count makes the next party with members set the bar up afresh.
            wPartyCountSeen = 0;
        }
    } else if (iFriendCount > 0) {
        // No count is remembered for friends: the list starts at its top on each call.
        rows(std::min(iFriendCount, kFriendSlots));
    } else {
        iFriendRowSel = -1;
        w.m_bThumbDrag = w.m_iScrollPos = w.m_iThumbPos = 0;
    }
}

// The scroll bars that exist from the start; the lists' own code changes maximum and scale.
struct ScrollStart {
    // track is the thumb's travel in pixels, max the highest first row, and scale the rows per
    // pixel, max / track.
    int id, track, max;
    float scale;
};
const ScrollStart kScrollStart[] = {
    {CnltChatLog, 212, 0, 0.0f},          {CnltSkill, 215, 0, 0.0f},
    {CnltItem, 62, 3, 3.0f / 62.0f},      {CnltTradeRight, 62, 3, 3.0f / 62.0f},
    {CnltBuyMenu, 215, 0, 0.0f},          {CnltSellMenu, 215, 0, 0.0f},
    {CnltPartyInfo, 86, 0, 0.0f},         {CnltItemDesc, 62, 0, 0.0f},
    {CnltComposite, 62, 3, 3.0f / 62.0f}, {CnltCompositeReport, 62, 0, 0.0f},
    {CnltBank, 215, 42, 42.0f / 215.0f},  {CnltGuildInfo, 219, 0, 0.0f},
    {CnltPersonalSell, 215, 0, 0.0f},     {CnltBuyPersonalSell, 215, 0, 0.0f},
};

// The value's name: the window's name and the suffix ("CnltItemX").
void LayoutName(char (&name)[kWindowNameBytes + 8], int id, const char* suffix) {
    // The precision caps the name at kWindowNameBytes - 1 characters, which leaves room for the
    // longest suffix used, "Open", and the terminator.
    snprintf(name, sizeof name, "%.*s%s", kWindowNameBytes - 1, aWindowNames[id], suffix);
}

// True only when the value was read; on false the caller must not use *value.
bool LayoutRead(int id, const char* suffix, DWORD* value) {
    char name[kWindowNameBytes + 8];
    LayoutName(name, id, suffix);
    return RegReadDword(value, HKEY_CURRENT_USER, kRegistryKey, name) == 1;
}

void LayoutWrite(int id, const char* suffix, DWORD value) {
    char name[kWindowNameBytes + 8];
    LayoutName(name, id, suffix);
    // The write takes parent and subkey apart while LayoutRead takes one path; both must lead to
    // the same key or nothing saved is found again.
    RegWriteDword(HKEY_CURRENT_USER, kRegistryParent, kRegistrySubKey, name, value, sizeof value);
}

bool PositionSane(DWORD stored) {
    // Coordinates are stored as unsigned: a window at -5 is saved as 4294967291 and becomes -5
    // again here, before the range test.
    const int32_t v = static_cast<int32_t>(stored);
    return v >= -kWindowPositionLimit && v <= kWindowPositionLimit;
}

// Both edges count as inside, so a box from 22 to 51 is 30 pixels wide.
bool Inside(int x, int y, int x0, int y0, int x1, int y1) {
    return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}

// The item-window cell shows an item: its tab entry names an inventory slot that holds some.
bool ItemCellFilled(int entry) {
    if (iItemTabSel < 0 || iItemTabSel >= kItemTabs || entry < 0 || entry >= kInventorySlots)
        return false;
    // Two steps: the selected tab maps the entry to an inventory slot, and that slot's count
    // decides. The slot is range-checked before it is used as an index.
    const int slot = aItemTab[iItemTabSel][entry];
    return slot >= 0 && slot < kInventorySlots && aInventory[slot].m_byCount > 0;
}

// Cell k of a grid of rows x cols cells at (x0 + px c .. x0 + px c + w, y0 + py r .. + h)
// relative to the window, or -1.
int GridCell(int mx, int my, int rows, int cols, int x0, int y0, int w, int h, int px, int py) {
    // For the right trade window (3 x 5 cells, origin 22, 39, pitch 42, 34) the point 70, 80 lies
    // in column 1 (64 to 93) and row 1 (73 to 98), so the cell is 1 * 5 + 1 = 6. A point in the
    // gap between cells matches none.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (Inside(mx, my, x0 + px * c, y0 + py * r, x0 + px * c + w, y0 + py * r + h))
                return r * cols + c;
    return -1;
}

// Takes the mouse relative to the window's corner and gives the cell under it, or -1. The
// numbering is each window's own, so a result means nothing without its id.
int HoverFind(int id, int mx, int my) {
    switch (id) {
    case CnltEventSelect:
    case CnltAskGuildName: {
        const int answers = id == CnltEventSelect ? 5 : 2;
        // Answers count from 1. Row 3 spans y 246 to 262, and it is reported only if its
        // aNpcChoice entry does not exceed iNpcTextMax.
        for (int k = 1; k <= answers; ++k)
            if (Inside(mx, my, 23, 196 + 25 * (k - 1), 233, 212 + 25 * (k - 1)))
                return aNpcChoice[k - 1] <= iNpcTextMax ? k : -1;
        return -1;
    }
    case CnltShortCut:
        return GridCell(mx, my, 1, 9, 2, 2, 31, 27, 34, 0);
    case CnltItem: {
        // The scroll position enters only the test for an item; the result is the visible cell.
        // Scrolled by 2, row 1 column 3 tests entry 18 but returns 8.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 5; ++c)
                if (Inside(mx, my, 22 + 42 * c, 39 + 34 * r, 51 + 42 * c, 64 + 34 * r))
                    return ItemCellFilled((aWindow[CnltItem].m_iScrollPos + r) * 5 + c) ? 5 * r + c
                                                                                        : -1;
        return -1;
    }
    case CnltTradeLeft:
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 5; ++c) {
                // Two grids share these columns: the lower one returns 0 to 14, the upper one 50
                // to 64, so the caller can tell them apart.
                const int x0 = 29 + 42 * c, x1 = 60 + 42 * c;
                if (Inside(mx, my, x0, 190 + 34 * r, x1, 217 + 34 * r)) return 5 * r + c;
                if (Inside(mx, my, x0, 33 + 34 * r, x1, 60 + 34 * r)) return 50 + 5 * r + c;
            }
        return -1;
    case CnltTradeRight:
        return GridCell(mx, my, 3, 5, 22, 39, 29, 25, 42, 34);
    case CnltComposite:
        return GridCell(mx, my, 3, 5, 278, 40, 31, 27, 42, 34);
    default:
        return -1;
    }
}

} // namespace

// The open flags are left as they are; WindowLayoutReopen later brings them into line with the
// list.
void WindowListReset() {
    for (WindowOrderEntry& e : aWindowOrder)
        EntryFree(e);
    for (WindowRecord& w : aWindow)
        w.m_iHover = -1;
    iWindowOpenCount = 0;
    iWindowUnder = 0;
    iWindowGrab = 0;
}

// Restores flags and positions but lists no window: those remembered as open appear only once
// WindowLayoutReopen gives them entries.
void WindowLayoutLoad() {
    WindowListReset();
    for (int id = 0; id < kWindowIds; ++id) {
        WindowRecord& w = aWindow[id];
        // This clears the scroll fields too, so the kScrollStart loop has to come after this one.
        w = WindowRecord{};
        w.m_iHover = -1;
        w.m_iX = aWindowDefault[id].m_iX;
        w.m_iY = aWindowDefault[id].m_iY;
        w.m_iBright = 255;
        DWORD v = 0, x = 0, y = 0;
        // Anything but 1 stored by another program reads as closed.
        if (aWindowRemember[id] == 1 && LayoutRead(id, "Open", &v)) w.m_bOpen = v == 1 ? 1 : 0;
        // Read into temporaries: a failed read zeroes its output. A position far off any
        // screen is not one this program wrote; taken, it would overflow the sums of every
        // hit box and painter.
        if (LayoutRead(id, "X", &x) && LayoutRead(id, "Y", &y) && PositionSane(x) &&
            PositionSane(y)) {
            // Both coordinates are taken or neither, so a half-saved position falls back to the
            // default.
            w.m_iX = static_cast<int32_t>(x);
            w.m_iY = static_cast<int32_t>(y);
        }
    }
    for (const ScrollStart& s : kScrollStart) {
        aWindow[s.id].m_iTrackLen = s.track;
        aWindow[s.id].m_iScrollMax = s.max;
        aWindow[s.id].m_fScrollScale = s.scale;
    }
}

// Moves the windows back without touching flags or order. The registry keeps the old positions
// until WindowLayoutSave runs.
void WindowLayoutReset() {
    for (int id = 0; id < kWindowIds; ++id) {
        aWindow[id].m_iX = aWindowDefault[id].m_iX;
        aWindow[id].m_iY = aWindowDefault[id].m_iY;
    }
}

void WindowLayoutSave() {
    for (int id = 0; id < kWindowIds; ++id) {
        if (aWindowRemember[id] == 1) LayoutWrite(id, "Open", aWindow[id].m_bOpen == 1 ? 1 : 0);
        LayoutWrite(id, "X", static_cast<DWORD>(aWindow[id].m_iX));
        LayoutWrite(id, "Y", static_cast<DWORD>(aWindow[id].m_iY));
    }
}

void WindowLayoutReopen() {
    WindowClose(CnltGameOption);
    for (int id = 1; id < kWindowIds; ++id) {
        if (aWindowRemember[id] != 1 || aWindow[id].m_bOpen != 1 || WindowInList(id)) continue;
        for (WindowOrderEntry& e : aWindowOrder)
            if (e.m_iID <= 0) {
                // The new entry takes the old count as its z, one above the current top, and the
                // count then grows. Windows reopened together therefore stack in order of id.
                e = WindowOrderEntry{id, iWindowOpenCount++};
                aWindow[id].m_iBright = 255;
                break;
            }
    }
    // A window left open before the list was emptied is not shown any more, so it is closed:
    // otherwise its flag outlives its entry and a later toggle closes a window nobody sees.
    for (int id = 1; id < kWindowIds; ++id)
        if (!WindowInList(id)) aWindow[id].m_bOpen = 0;
    WindowOrderSort();
}

// Looks only at the first iWindowOpenCount entries, so it relies on the list being packed.
bool WindowInList(int id) {
    for (int i = 0; i < iWindowOpenCount && i < kWindowIds; ++i)
        if (aWindowOrder[i].m_iID == id) return true;
    return false;
}

DWORD WindowIsOpen(int id) {
    return IdValid(id) && aWindow[id].m_bOpen == 1 ? 1 : 0;
}

void WindowOpen(int id) {
    if (!IdValid(id)) return;
    // A flag without an entry, as WindowLayoutLoad can leave it, does not count as open: the
    // window is then given an entry below.
    const bool open = aWindow[id].m_bOpen == 1 && WindowInList(id);
    // Runs for a window already open too, so its bar follows a list that has changed since.
    if (id == CnltPartyInfo) PartyInfoScrollPrepare();
    if (open) {
        WindowToFront(id);
        return;
    }
    for (WindowOrderEntry& e : aWindowOrder)
        if (e.m_iID <= 0) {
            e = WindowOrderEntry{id, iWindowOpenCount};
            aWindow[id].m_bOpen = 1;
            aWindow[id].m_iBright = 255;
            ++iWindowOpenCount;
            WindowOrderSort();
            return;
        }
}

// Flag and entry are handled apart: a set flag is cleared with its side effects even if no entry
// exists, and an entry is freed even if the flag was already 0.
void WindowClose(int id) {
    if (!IdValid(id)) return;
    if (aWindow[id].m_bOpen == 1) {
        aWindow[id].m_bOpen = 0;
        CloseSideEffects(id);
    }
    int z = -1, freed = 0;
    for (WindowOrderEntry& e : aWindowOrder)
        if (e.m_iID == id) {
            // The z is kept before EntryFree sets it to -1; EntriesAboveLower needs the old value.
            z = e.m_iZ;
            EntryFree(e);
            ++freed;
        }
    if (!freed) return;
    // The count follows the entries removed, never the open flag alone.
    iWindowOpenCount = std::max(0, iWindowOpenCount - freed);
    EntriesAboveLower(z);
    WindowOrderSort();
    if (iWindowUnder == id) iWindowUnder = 0;
    if (iWindowGrab == id) iWindowGrab = 0;
    // The held-button repeats stop, so a button still down on the closed window does not go on
    // acting.
    iLButtonHold = 0;
    iWalkRepeat = 0;
    bRepeatWait = 0;
    iRepeatTicks = 0;
}

void WindowCloseAll() {
    // The count is fixed before the loop, which lowers iWindowOpenCount as it goes. Sorting waits
    // until the end because it would move entries under the index.
    const int count = std::min(iWindowOpenCount, kWindowIds);
    for (int i = 0; i < count; ++i) {
        WindowOrderEntry& e = aWindowOrder[i];
        const int id = e.m_iID;
        if (!IdValid(id)) continue;
        // The left trade window also has a side effect but is absent here, since aWindowKept keeps
        // it open.
        if (id == CnltState || id == CnltAskDragAmount || id == CnltItemDesc) CloseSideEffects(id);
        if (aWindowKept[id] == 1) continue;
        // This must precede EntryFree: with z already -1, every remaining window would be lowered.
        EntriesAboveLower(e.m_iZ);
        EntryFree(e);
        WindowRecord& w = aWindow[id];
        w.m_bOpen = 0;
        w.m_iHover = -1;
        w.m_iScrollPos = 0;
        w.m_bThumbDrag = 0;
        --iWindowOpenCount;
    }
    WindowOrderSort();
    iWindowUnder = 0;
    iWindowGrab = 0;
}

void WindowToFront(int id) {
    for (int i = 0; i < iWindowOpenCount && i < kWindowIds; ++i) {
        WindowOrderEntry& e = aWindowOrder[i];
        if (e.m_iID != id) continue;
        // Raising z 1 of 0 to 3 turns 2 and 3 into 1 and 2, and the window then takes 3. The range
        // stays without gaps or repeats.
        EntriesAboveLower(e.m_iZ);
        e.m_iZ = iWindowOpenCount - 1;
        WindowOrderSort();
        return;
    }
}

// Used entries come first, by rising z. Two free ones compare equal, which keeps this a valid
// ordering for the sort.
bool WindowOrderCompare(const WindowOrderEntry& a, const WindowOrderEntry& b) {
    const bool va = IdValid(a.m_iID), vb = IdValid(b.m_iID);
    if (va != vb) return va;
    return va && a.m_iZ < b.m_iZ;
}

// Checks the list, repairs it where its rules are broken, packs it and sorts it by z. A sound list
// is only packed and sorted.
void WindowOrderSort() {
    int used = 0;
    bool duplicate = false, clash = false;
    for (int i = 0; i < kWindowIds; ++i) {
        const WindowOrderEntry& a = aWindowOrder[i];
        if (a.m_iID <= 0) continue;
        ++used;
        for (int j = i + 1; j < kWindowIds; ++j) {
            const WindowOrderEntry& b = aWindowOrder[j];
            if (b.m_iID <= 0) continue;
            duplicate = duplicate || a.m_iID == b.m_iID;
            clash = clash || a.m_iZ == b.m_iZ;
        }
    }
    clash = clash || used != iWindowOpenCount;
    // A z outside 0..count - 1 would let the next opened window share a z with it.
    for (const WindowOrderEntry& e : aWindowOrder)
        if (e.m_iID > 0 && (e.m_iZ < 0 || e.m_iZ >= used)) clash = true;
    // With one id listed twice the whole list is dropped, and the flags with it, so that no window
    // counts as open without an entry.
    if (duplicate) {
        for (WindowOrderEntry& e : aWindowOrder)
            EntryFree(e);
        for (WindowRecord& w : aWindow)
            w.m_bOpen = 0;
        iWindowOpenCount = 0;
        return;
    }
    if (clash) {
        // The new numbers follow the places in the array, not the old z values, which cannot be
        // relied on at this point.
        int z = 0;
        for (WindowOrderEntry& e : aWindowOrder)
            if (e.m_iID > 0) e.m_iZ = z++;
        iWindowOpenCount = z;
    }
    // Each hole is filled with the next used entry behind it. The sort below covers only the first
    // iWindowOpenCount places, so a used entry left further back would be missed.
    for (int i = 0; i < kWindowIds - 1; ++i) {
        if (aWindowOrder[i].m_iID > 0) continue;
        for (int j = i + 1; j < kWindowIds; ++j)
            if (aWindowOrder[j].m_iID > 0) {
                std::swap(aWindowOrder[i], aWindowOrder[j]);
                break;
            }
    }
    std::stable_sort(aWindowOrder, aWindowOrder + iWindowOpenCount, WindowOrderCompare);
}

void WindowHoverClear() {
    for (WindowRecord& w : aWindow)
        w.m_iHover = -1;
}

void WindowHoverUpdate(int id) {
    // Clearing all the records first leaves at most one window with a hovered cell.
    WindowHoverClear();
    if (!IdValid(id) || aWindow[id].m_bOpen != 1) return;
    WindowRecord& w = aWindow[id];
    w.m_iHover = HoverFind(id, iMouseX - w.m_iX, iMouseY - w.m_iY);
}

// The reverse of WindowThumbDrag: row divided by scale. In the item window (3 / 62) row 2 gives
// 41.33, so the thumb stands at 41.
void WindowThumbFollow(int id) {
    if (!IdValid(id)) return;
    WindowRecord& w = aWindow[id];
    if (w.m_fScrollScale > 0.0f) {
        const float t = static_cast<float>(w.m_iScrollPos) / w.m_fScrollScale;
        // The end of the track is tested on the float, before the cast, so a quotient too large
        // for an int is never converted.
        w.m_iThumbPos = t >= static_cast<float>(w.m_iTrackLen) ? w.m_iTrackLen
                                                               : std::max(0, static_cast<int>(t));
    } else {
        w.m_iThumbPos = 0;
    }
}

void WindowScrollWheel(int id, int steps) {
    if (!IdValid(id)) return;
    WindowRecord& w = aWindow[id];
    if (!(w.m_fScrollScale > 0.0f)) return;
    // The sum is formed in 64 bits so that it cannot overflow. Zero is applied last, so a negative
    // maximum still gives row 0.
    const long long pos = static_cast<long long>(w.m_iScrollPos) + steps;
    w.m_iScrollPos =
        static_cast<int>(std::max<long long>(0, std::min<long long>(pos, w.m_iScrollMax)));
    WindowThumbFollow(id);
}

void WindowThumbDrag(int id, int dy) {
    if (!IdValid(id)) return;
    WindowRecord& w = aWindow[id];
    if (w.m_iTrackLen <= 0) { // no track: nothing to drag
        w.m_iThumbPos = 0;
        return;
    }
    const int last = std::max(0, w.m_iScrollMax); // a short list has no row to scroll to
    const long long thumb = static_cast<long long>(w.m_iThumbPos) + dy;
    if (thumb >= w.m_iTrackLen) {
        // The ends are set, not computed: a truncated product of the scale stops a row short
        // (219 x (1 / 219) is 0.99999994).
        w.m_iThumbPos = w.m_iTrackLen;
        w.m_iScrollPos = last;
    } else if (thumb <= 0) {
        w.m_iThumbPos = 0;
        w.m_iScrollPos = 0;
    } else {
        // The dragged pixel is kept instead of being recomputed from the row. In the bank (42 rows
        // over 215 pixels) one pixel is 0.195 of a row, and a slow drag would otherwise never
        // leave row 0.
        w.m_iThumbPos = static_cast<int>(thumb);
        // Truncated, so a row shows once the thumb has fully reached it: in the bank, thumb 100
        // gives 19.53 and row 19.
        const int row = static_cast<int>(static_cast<float>(thumb) * w.m_fScrollScale);
        w.m_iScrollPos = std::max(0, std::min(row, last));
    }
}
