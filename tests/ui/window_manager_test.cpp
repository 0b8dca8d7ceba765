// The window manager: the z-order list and its count under every sequence of opening,
// closing, raising, closing all and the play-start reopen; the sort's repairs; the fade and
// the painter walk; the layout through the registry; the hover grids and the scroll fields.
#include "platform/testing.h"
#include "shell/settings.h"
#include "tests/support/registry_fixture.h"
#include "ui/edit_box.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class WindowManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WindowLayoutLoad();
        memset(aInventory, 0, sizeof aInventory);
        memset(&stParty, 0, sizeof stParty);
        memset(aItemTab, 0xFF, sizeof aItemTab);
        memset(aNpcChoice, 0, sizeof aNpcChoice);
        iFriendCount = 0;
        iNpcTextMax = 0;
        iItemTabSel = 0;
        iPartyInfoTab = 0;
        iPartyRowSel = iFriendRowSel = -1;
        wPartyCountSeen = 0;
        bItemDescOpen = iItemDescLen = iItemDescLines = 0;
        iEditActive = EDIT_CHAT;
        iMouseX = iMouseY = 0;
    }
    void TearDown() override { WindowLayoutLoad(); }

    RegistryScratch registry;
};

// The ids of the list from the bottom up.
std::vector<int> Order() {
    std::vector<int> ids;
    for (int i = 0; i < iWindowOpenCount; ++i)
        ids.push_back(aWindowOrder[i].m_iID);
    return ids;
}

// What must hold after every change: the used entries first, z equal to the place, every id
// once and open, the rest free, and the count equal to the used entries.
void ExpectListSound() {
    int used = 0;
    for (int i = 0; i < kWindowIds; ++i) {
        const WindowOrderEntry& e = aWindowOrder[i];
        if (i < iWindowOpenCount) {
            EXPECT_GT(e.m_iID, 0) << "entry " << i;
            EXPECT_EQ(e.m_iZ, i) << "entry " << i;
            EXPECT_EQ(aWindow[e.m_iID].m_bOpen, 1) << "window " << e.m_iID;
            for (int j = 0; j < i; ++j)
                EXPECT_NE(aWindowOrder[j].m_iID, e.m_iID) << "window " << e.m_iID << " twice";
            ++used;
        } else {
            EXPECT_EQ(e.m_iID, 0) << "entry " << i;
            EXPECT_EQ(e.m_iZ, -1) << "entry " << i;
        }
    }
    EXPECT_EQ(used, iWindowOpenCount);
}

// One step of a sequence: 'o' open, 'c' close, 'f' to front, 'a' close all, 'r' the
// play-start list reset and reopen, 't' toggle (close when open, else open).
struct Step {
    char op;
    int id;
};
void StepsRun(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        switch (s.op) {
        case 'o':
            WindowOpen(s.id);
            break;
        case 'c':
            WindowClose(s.id);
            break;
        case 'f':
            WindowToFront(s.id);
            break;
        case 'a':
            WindowCloseAll();
            break;
        case 'r':
            WindowListReset();
            WindowLayoutReopen();
            break;
        case 't':
            if (WindowIsOpen(s.id))
                WindowClose(s.id);
            else
                WindowOpen(s.id);
            break;
        }
        ExpectListSound();
    }
}

TEST_F(WindowManagerTest, SequencesKeepTheOrderAndTheCount) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<int> order; // bottom first
    };
    const Case cases[] = {
        {"open four", {{'o', 6}, {'o', 7}, {'o', 24}, {'o', 3}}, {6, 7, 24, 3}},
        {"close the top", {{'o', 6}, {'o', 7}, {'o', 24}, {'c', 24}}, {6, 7}},
        {"close the middle", {{'o', 6}, {'o', 7}, {'o', 24}, {'c', 7}}, {6, 24}},
        {"re-open raises", {{'o', 6}, {'o', 7}, {'o', 24}, {'o', 6}}, {7, 24, 6}},
        {"raise the bottom", {{'o', 6}, {'o', 7}, {'o', 24}, {'f', 6}}, {7, 24, 6}},
        {"raise the top", {{'o', 6}, {'o', 7}, {'f', 7}}, {6, 7}},
        {"raise one not open", {{'o', 6}, {'f', 7}, {'f', 1}}, {6}},
        {"close one not open", {{'o', 6}, {'c', 7}, {'c', 7}}, {6}},
        {"escape keeps the kept", {{'o', 6}, {'o', 24}, {'o', 3}, {'a', 0}}, {24, 3}},
        {"escape closes all others",
         {{'o', 4}, {'o', 5}, {'o', 8}, {'o', 20}, {'o', 25}, {'o', 26}, {'a', 0}},
         {8, 25}},
        // Play begins: the remembered windows come back in id order, the others stay shut.
        {"play start", {{'o', 16}, {'o', 29}, {'o', 6}, {'o', 3}, {'o', 26}, {'r', 0}}, {3, 6, 16}},
        // A window left open over a map change and toggled: it opens, it does not vanish.
        {"toggle after a map change", {{'o', 29}, {'r', 0}, {'t', 29}}, {29}},
        {"game option over a map change", {{'o', 26}, {'r', 0}, {'o', 6}, {'o', 7}}, {6, 7}},
        {"toggle twice", {{'o', 15}, {'r', 0}, {'t', 15}, {'t', 15}, {'o', 4}}, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowLayoutLoad();
        StepsRun(c.steps);
        EXPECT_EQ(Order(), c.order);
    }
}

TEST_F(WindowManagerTest, OpeningLightsANewWindowAndKeepsAnOpenOnesBrightness) {
    WindowOpen(6);
    aWindow[6].m_iBright = 185;
    WindowOpen(7);
    WindowOpen(6); // already open: to the front only
    EXPECT_EQ(aWindow[6].m_iBright, 185);
    EXPECT_EQ(Order(), (std::vector<int>{7, 6}));
    WindowClose(6);
    aWindow[6].m_iBright = 185;
    WindowOpen(6);
    EXPECT_EQ(aWindow[6].m_iBright, 255);
}

TEST_F(WindowManagerTest, ClosingGivesBackWhatTheWindowHeld) {
    WindowOpen(6);
    WindowOpen(4);
    iWindowUnder = iWindowGrab = 4;
    iLButtonHold = iWalkRepeat = bRepeatWait = iRepeatTicks = 5;
    iEditActive = EDIT_SECOND_NAME;
    WindowClose(4);
    EXPECT_EQ(iEditActive, EDIT_CHAT);
    EXPECT_EQ(iWindowUnder, 0);
    EXPECT_EQ(iWindowGrab, 0);
    EXPECT_EQ(iLButtonHold + iWalkRepeat + bRepeatWait + iRepeatTicks, 0);

    iEditActive = EDIT_AMOUNT;
    WindowOpen(23);
    WindowClose(23);
    EXPECT_EQ(iEditActive, EDIT_CHAT);

    bItemDescOpen = 6;
    iItemDescLen = 40;
    iItemDescLines = 3;
    WindowOpen(20);
    iWindowUnder = 6; // another window under the cursor stays
    WindowClose(20);
    EXPECT_EQ(bItemDescOpen + iItemDescLen + iItemDescLines, 0);
    EXPECT_EQ(iWindowUnder, 6);

    // Escape: the description and the amount question give back the same.
    bItemDescOpen = 6;
    iEditActive = EDIT_AMOUNT;
    WindowOpen(20);
    WindowOpen(23);
    aWindow[23].m_iScrollPos = 2;
    WindowCloseAll();
    EXPECT_EQ(bItemDescOpen, 0);
    EXPECT_EQ(iEditActive, EDIT_CHAT);
    EXPECT_EQ(aWindow[23].m_iScrollPos, 0);
    EXPECT_EQ(aWindow[23].m_iHover, -1);
    EXPECT_TRUE(Order().empty()); // none of 6, 20 and 23 is kept
}

TEST_F(WindowManagerTest, SortRepairsABrokenList) {
    auto put = [](std::vector<WindowOrderEntry> entries, int count) {
        for (WindowOrderEntry& e : aWindowOrder)
            e = {0, -1};
        for (size_t i = 0; i < entries.size(); ++i) {
            aWindowOrder[i] = entries[i];
            if (entries[i].m_iID > 0) aWindow[entries[i].m_iID].m_bOpen = 1;
        }
        iWindowOpenCount = count;
    };
    // A duplicate closes every window.
    put({{6, 0}, {7, 1}, {6, 2}}, 3);
    WindowOrderSort();
    EXPECT_EQ(iWindowOpenCount, 0);
    EXPECT_EQ(aWindow[6].m_bOpen + aWindow[7].m_bOpen, 0);
    ExpectListSound();
    // A z clash renumbers in array order.
    put({{6, 1}, {7, 1}, {24, 0}}, 3);
    WindowOrderSort();
    EXPECT_EQ(Order(), (std::vector<int>{6, 7, 24}));
    ExpectListSound();
    // A count that does not match the used entries, with a gap: renumbered and compacted.
    put({{6, 2}, {0, -1}, {7, 0}, {24, 1}}, 2);
    WindowOrderSort();
    EXPECT_EQ(Order(), (std::vector<int>{6, 7, 24}));
    ExpectListSound();
    // A sound list in the wrong order is only sorted.
    put({{6, 2}, {7, 0}, {24, 1}}, 3);
    WindowOrderSort();
    EXPECT_EQ(Order(), (std::vector<int>{7, 24, 6}));
    // A z beyond the count would clash with the next window opened: renumbered.
    put({{6, 0}, {7, 5}}, 2);
    WindowOrderSort();
    WindowOpen(24);
    EXPECT_EQ(Order(), (std::vector<int>{6, 7, 24}));
    ExpectListSound();

    EXPECT_TRUE(WindowOrderCompare({6, 0}, {7, 1}));
    EXPECT_FALSE(WindowOrderCompare({6, 1}, {7, 1})); // strict: equal z is not less
    EXPECT_TRUE(WindowOrderCompare({6, 9}, {0, -1})); // a valid id before a free entry
    EXPECT_FALSE(WindowOrderCompare({0, -1}, {6, 9}));
    EXPECT_FALSE(WindowOrderCompare({0, -1}, {40, 0}));
}

// A covered window dims in steps of 10 to 175 and stays; on top again it lights up by 10.
TEST_F(WindowManagerTest, CoveredWindowsFadeAndLightUpAgain) {
    WindowOpen(6);
    WindowOpen(7);
    std::vector<int> seen;
    for (int frame = 0; frame < 10; ++frame) {
        WindowsDraw();
        seen.push_back(aWindow[6].m_iBright);
        EXPECT_EQ(aWindow[7].m_iBright, 255);
    }
    EXPECT_EQ(seen, (std::vector<int>{245, 235, 225, 215, 205, 195, 185, 175, 175, 175}));
    WindowToFront(6);
    WindowsDraw();
    EXPECT_EQ(aWindow[6].m_iBright, 185);
    EXPECT_EQ(aWindow[7].m_iBright, 245);
    // The quick bar never dims.
    WindowOpen(3);
    WindowOpen(4);
    WindowsDraw();
    EXPECT_EQ(aWindow[3].m_iBright, 255);
}

// The trade pair draws together for each of its entries: covered, both dim twice a frame.
TEST_F(WindowManagerTest, TradePairDrawsTwiceAFrame) {
    WindowOpen(8);
    WindowOpen(9);
    WindowsDraw();
    EXPECT_EQ(aWindow[8].m_iBright, 255); // the pair is on top
    EXPECT_EQ(aWindow[9].m_iBright, 255);
    WindowOpen(4);
    WindowsDraw();
    EXPECT_EQ(aWindow[8].m_iBright, 235);
    EXPECT_EQ(aWindow[9].m_iBright, 235);
}

// The item description closes itself during the walk while it has nothing to show; the
// window after it is still drawn in the same frame.
TEST_F(WindowManagerTest, WalkSurvivesAWindowClosedInsideIt) {
    WindowOpen(6);
    WindowOpen(20);
    WindowOpen(7);
    aWindow[7].m_iBright = 175;
    aWindow[6].m_iBright = 255;
    bItemDescOpen = 0;
    WindowsDraw();
    EXPECT_EQ(Order(), (std::vector<int>{6, 7}));
    EXPECT_EQ(aWindow[7].m_iBright, 185); // drawn, as the top window
    EXPECT_EQ(aWindow[6].m_iBright, 245);
    ExpectListSound();
    // With something to describe it is drawn and stays.
    bItemDescOpen = 6;
    WindowOpen(20);
    WindowsDraw();
    EXPECT_EQ(Order(), (std::vector<int>{6, 7, 20}));
}

TEST_F(WindowManagerTest, LayoutRoundTripThroughTheRegistry) {
    WindowOpen(6);
    WindowOpen(16);
    WindowOpen(29); // not remembered
    aWindow[6].m_iX = 77, aWindow[6].m_iY = -12;
    aWindow[29].m_iX = 300, aWindow[29].m_iY = 40;
    WindowLayoutSave();
    DWORD v = 9;
    ASSERT_EQ(RegReadDword(&v, HKEY_CURRENT_USER, kRegistryKey, "CnltItemX"), 1u);
    EXPECT_EQ(v, 77u);
    ASSERT_EQ(RegReadDword(&v, HKEY_CURRENT_USER, kRegistryKey, "CnltItemOpen"), 1u);
    EXPECT_EQ(v, 1u);
    EXPECT_EQ(RegReadDword(&v, HKEY_CURRENT_USER, kRegistryKey, "CnltEQOpen"), 1u);
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(RegReadDword(&v, HKEY_CURRENT_USER, kRegistryKey, "CnltGuildInfoOpen"), 0u);
    EXPECT_EQ(RegReadDword(&v, HKEY_CURRENT_USER, kRegistryKey, "CnltNoneX"), 1u);

    registry.NewRun();
    WindowLayoutLoad();
    EXPECT_EQ(iWindowOpenCount, 0); // nothing is in the list before play
    EXPECT_EQ(aWindow[6].m_iX, 77);
    EXPECT_EQ(aWindow[6].m_iY, -12);
    EXPECT_EQ(aWindow[29].m_iX, 300);
    EXPECT_EQ(aWindow[6].m_bOpen, 1);
    EXPECT_EQ(aWindow[16].m_bOpen, 1);
    EXPECT_EQ(aWindow[29].m_bOpen, 0);
    EXPECT_EQ(aWindow[7].m_bOpen, 0);
    WindowListReset();
    WindowLayoutReopen();
    EXPECT_EQ(Order(), (std::vector<int>{6, 16}));

    WindowLayoutReset();
    EXPECT_EQ(aWindow[6].m_iX, 510);
    EXPECT_EQ(aWindow[6].m_iY, 184);
    EXPECT_EQ(aWindow[6].m_bOpen, 1);
}

TEST_F(WindowManagerTest, LayoutReadKeepsDefaultsForWhatIsMissingOrStrange) {
    auto put = [](const char* name, DWORD value) {
        RegWriteDword(HKEY_CURRENT_USER, kRegistryParent, kRegistrySubKey, name, value, 4);
    };
    put("CnltItemX", 40);    // an X without a Y
    put("CnltEQY", 50);      // a Y without an X
    put("CnltStateOpen", 7); // not a flag
    put("CnltBankOpen", 1);  // not remembered
    put("CnltSkillOpen", 1);
    RegWriteString(HKEY_CURRENT_USER, kRegistryParent, kRegistrySubKey, "CnltSkillX", "12", 3);
    put("CnltSkillY", 60);
    put("CnltBankX", 0x7FFFFFF0); // far off any screen: no position
    put("CnltBankY", 10);
    put("CnltStoreX", static_cast<DWORD>(-30)); // a little off the left edge: kept
    put("CnltStoreY", 400);
    registry.NewRun();
    WindowLayoutLoad();
    EXPECT_EQ(aWindow[6].m_iX, 510);
    EXPECT_EQ(aWindow[6].m_iY, 184);
    EXPECT_EQ(aWindow[7].m_iX, 510);
    EXPECT_EQ(aWindow[7].m_iY, 3);
    EXPECT_EQ(aWindow[4].m_bOpen, 0);
    EXPECT_EQ(aWindow[24].m_bOpen, 0);
    EXPECT_EQ(aWindow[5].m_bOpen, 1);
    EXPECT_EQ(aWindow[5].m_iX, 0); // a text value is no position
    EXPECT_EQ(aWindow[5].m_iY, 3);
    EXPECT_EQ(aWindow[24].m_iX, 220);
    EXPECT_EQ(aWindow[24].m_iY, 3);
    EXPECT_EQ(aWindow[12].m_iX, -30);
    EXPECT_EQ(aWindow[12].m_iY, 400);
    // The start values of the scroll bars.
    EXPECT_EQ(aWindow[24].m_iTrackLen, 215);
    EXPECT_EQ(aWindow[24].m_iScrollMax, 42);
    EXPECT_FLOAT_EQ(aWindow[24].m_fScrollScale, 0.19534884f);
    EXPECT_FLOAT_EQ(aWindow[6].m_fScrollScale, 0.048387095f);
    EXPECT_EQ(aWindow[29].m_iTrackLen, 219);
    EXPECT_EQ(aWindow[4].m_iTrackLen, 0);
    EXPECT_EQ(aWindow[6].m_iHover, -1);
}

TEST_F(WindowManagerTest, PartyInfoPreparesItsListOnOpening) {
    // The party tab out of a party clears the selection.
    iPartyRowSel = 3;
    wPartyCountSeen = 5;
    aWindow[16].m_iScrollPos = 2;
    WindowOpen(16);
    EXPECT_EQ(iPartyRowSel, -1);
    EXPECT_EQ(wPartyCountSeen, 0);
    EXPECT_EQ(aWindow[16].m_iScrollPos, 0);
    // In a party of 10: three rows to scroll over 86 pixels.
    stParty.m_bInParty = 1;
    stParty.m_dwMemberCount = 10;
    iPartyRowSel = 9;
    WindowOpen(16);
    EXPECT_EQ(aWindow[16].m_iScrollMax, 3);
    EXPECT_FLOAT_EQ(aWindow[16].m_fScrollScale, 3.0f / 86.0f);
    EXPECT_EQ(wPartyCountSeen, 10);
    EXPECT_EQ(iPartyRowSel, 9);
    // The same party, a selection past its end.
    stParty.m_dwMemberCount = 10;
    iPartyRowSel = 10;
    aWindow[16].m_iScrollPos = 1;
    WindowOpen(16);
    EXPECT_EQ(iPartyRowSel, -1);
    EXPECT_EQ(aWindow[16].m_iScrollPos, 1);
    // The friend tab.
    iPartyInfoTab = 1;
    iFriendCount = 5;
    WindowOpen(16);
    EXPECT_EQ(aWindow[16].m_iScrollMax, -2);
    EXPECT_EQ(aWindow[16].m_fScrollScale, 0.0f);
    iFriendCount = 9999; // beyond the fifty places of the list
    WindowOpen(16);
    EXPECT_EQ(aWindow[16].m_iScrollMax, 43);
    stParty.m_dwMemberCount = 300; // the same for the party's twelve
    iPartyInfoTab = 0;
    WindowOpen(16);
    EXPECT_EQ(aWindow[16].m_iScrollMax, 5);
    EXPECT_EQ(wPartyCountSeen, 12);
    iPartyInfoTab = 1;
    iFriendCount = 0;
    iFriendRowSel = 2;
    WindowOpen(16);
    EXPECT_EQ(iFriendRowSel, -1);
    ExpectListSound();
}

TEST_F(WindowManagerTest, HoverGridsTakeTheirCellsBothEdgesIncluded) {
    for (int id : {3, 6, 8, 9, 14, 21, 28})
        WindowOpen(id);
    for (int id = 0; id < kWindowIds; ++id)
        aWindow[id].m_iX = 100, aWindow[id].m_iY = 50;
    for (int e = 0; e < kInventorySlots; ++e)
        aItemTab[0][e] = e;
    for (int s = 0; s < kInventorySlots; ++s)
        aInventory[s].m_byCount = 1;
    iNpcTextMax = 100;
    for (int k = 0; k < kNpcChoices; ++k)
        aNpcChoice[k] = static_cast<WORD>(10 + k);

    struct Probe {
        int id, x, y; // relative to the window's corner
        int hover;
    };
    const Probe probes[] = {
        {3, 2, 2, 0},
        {3, 33, 29, 0},
        {3, 34, 2, -1},
        {3, 36, 2, 1},
        {3, 2 + 34 * 8, 29, 8},
        {3, 2, 30, -1},
        {3, 1, 2, -1},
        {6, 22, 39, 0},
        {6, 51, 64, 0},
        {6, 52, 39, -1},
        {6, 64, 39, 1},
        {6, 22 + 42 * 4, 39 + 34 * 2, 14},
        {6, 51 + 42 * 4, 64 + 34 * 2, 14},
        {6, 22, 65, -1},
        {8, 29, 190, 0},
        {8, 60, 217, 0},
        {8, 29, 33, 50},
        {8, 60, 60, 50},
        {8, 29 + 42 * 4, 33 + 34 * 2, 64},
        {8, 29 + 42 * 4, 190 + 34 * 2, 14},
        {8, 28, 190, -1},
        {9, 22, 39, 0},
        {9, 51 + 42, 64 + 34, 6},
        {9, 21, 39, -1},
        {21, 278, 40, 0},
        {21, 309, 67, 0},
        {21, 310, 40, -1},
        {21, 278 + 42 * 4, 40 + 68, 14},
        {14, 23, 196, 1},
        {14, 233, 212, 1},
        {14, 23, 213, -1},
        {14, 23, 221, 2},
        {14, 23, 196 + 100, 5},
        {14, 22, 196, -1},
        {28, 23, 221, 2},
        {28, 23, 246, -1},
        {4, 30, 30, -1}, // no grid
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE("window " + std::to_string(p.id) + " at " + std::to_string(p.x) + "," +
                     std::to_string(p.y));
        iMouseX = 100 + p.x;
        iMouseY = 50 + p.y;
        WindowHoverUpdate(p.id);
        EXPECT_EQ(aWindow[p.id].m_iHover, p.hover);
        for (int other = 0; other < kWindowIds; ++other)
            if (other != p.id) {
                EXPECT_EQ(aWindow[other].m_iHover, -1) << "window " << other;
            }
    }
    // A closed window hovers nothing.
    WindowClose(9);
    iMouseX = 100 + 22, iMouseY = 50 + 39;
    WindowHoverUpdate(9);
    EXPECT_EQ(aWindow[9].m_iHover, -1);
}

TEST_F(WindowManagerTest, HoverShowsOnlyCellsThatHoldSomething) {
    WindowOpen(6);
    WindowOpen(14);
    aWindow[6].m_iX = aWindow[6].m_iY = 0;
    aWindow[14].m_iX = aWindow[14].m_iY = 0;
    // Scrolled down one row, the first cell shows the sixth entry of the tab.
    aItemTab[1][0] = 3;
    aItemTab[1][5] = 12;
    aInventory[3].m_byCount = 2;
    iItemTabSel = 1;
    aWindow[6].m_iScrollPos = 1;
    iMouseX = 30, iMouseY = 45;
    WindowHoverUpdate(6);
    EXPECT_EQ(aWindow[6].m_iHover, -1); // slot 12 is empty
    aInventory[12].m_byCount = 1;
    WindowHoverUpdate(6);
    EXPECT_EQ(aWindow[6].m_iHover, 0);
    aWindow[6].m_iScrollPos = 0;
    WindowHoverUpdate(6);
    EXPECT_EQ(aWindow[6].m_iHover, 0); // entry 0, slot 3
    aItemTab[1][0] = 30;               // a slot beyond the inventory
    WindowHoverUpdate(6);
    EXPECT_EQ(aWindow[6].m_iHover, -1);
    aWindow[6].m_iScrollPos = 9; // rows beyond the tab list
    WindowHoverUpdate(6);
    EXPECT_EQ(aWindow[6].m_iHover, -1);
    iItemTabSel = 5;
    aWindow[6].m_iScrollPos = 1;
    WindowHoverUpdate(6);
    EXPECT_EQ(aWindow[6].m_iHover, -1);

    // An answer whose text lies beyond the dialogue table gets no hover.
    iNpcTextMax = 20;
    aNpcChoice[1] = 21;
    iMouseX = 30, iMouseY = 221;
    WindowHoverUpdate(14);
    EXPECT_EQ(aWindow[14].m_iHover, -1);
    aNpcChoice[1] = 20;
    WindowHoverUpdate(14);
    EXPECT_EQ(aWindow[14].m_iHover, 2);
}

TEST_F(WindowManagerTest, ScrollingStaysWithinTheList) {
    WindowRecord& bank = aWindow[24];
    WindowScrollWheel(24, 5);
    EXPECT_EQ(bank.m_iScrollPos, 5);
    EXPECT_EQ(bank.m_iThumbPos, 25); // 5 / (42 / 215), truncated
    WindowScrollWheel(24, 100);
    EXPECT_EQ(bank.m_iScrollPos, 42);
    EXPECT_EQ(bank.m_iThumbPos, 215);
    WindowScrollWheel(24, -1000);
    EXPECT_EQ(bank.m_iScrollPos, 0);
    EXPECT_EQ(bank.m_iThumbPos, 0);
    // Nothing to scroll: the wheel does nothing.
    aWindow[5].m_iScrollPos = 0;
    WindowScrollWheel(5, 3);
    EXPECT_EQ(aWindow[5].m_iScrollPos, 0);

    // The thumb: one row over the guild list's 219 pixels reaches it only at the end.
    WindowRecord& guild = aWindow[29];
    guild.m_iScrollMax = 1;
    guild.m_fScrollScale = 1.0f / 219.0f;
    WindowThumbDrag(29, 218);
    EXPECT_EQ(guild.m_iThumbPos, 218);
    EXPECT_EQ(guild.m_iScrollPos, 0);
    WindowThumbDrag(29, 1);
    EXPECT_EQ(guild.m_iThumbPos, 219);
    EXPECT_EQ(guild.m_iScrollPos, 1);
    WindowThumbDrag(29, 50);
    EXPECT_EQ(guild.m_iThumbPos, 219);
    WindowThumbDrag(29, -1000);
    EXPECT_EQ(guild.m_iThumbPos, 0);
    EXPECT_EQ(guild.m_iScrollPos, 0);
    WindowThumbDrag(24, 100);
    EXPECT_EQ(bank.m_iScrollPos, 19); // 100 x 42 / 215 = 19.53
    // A list shorter than the view never scrolls to a negative row.
    WindowRecord& party = aWindow[16];
    party.m_iScrollMax = -4;
    party.m_fScrollScale = 0.0f;
    WindowThumbDrag(16, 500);
    EXPECT_EQ(party.m_iScrollPos, 0);
    EXPECT_EQ(party.m_iThumbPos, 86);
    // The arrows moved the list: the thumb follows, and stays on its track.
    bank.m_iScrollPos = 21;
    WindowThumbFollow(24);
    EXPECT_EQ(bank.m_iThumbPos, 107);
    party.m_iScrollPos = 3;
    WindowThumbFollow(16);
    EXPECT_EQ(party.m_iThumbPos, 0);
    // A window without a track has no thumb to drag.
    WindowThumbDrag(4, 10);
    EXPECT_EQ(aWindow[4].m_iThumbPos, 0);
    EXPECT_EQ(aWindow[4].m_iScrollPos, 0);
}

TEST_F(WindowManagerTest, IdsOutsideTheTableAreIgnored) {
    for (int id : {-1, 0, 32, 1000}) {
        WindowOpen(id);
        WindowClose(id);
        WindowToFront(id);
        WindowHoverUpdate(id);
        WindowScrollWheel(id, 1);
        WindowThumbDrag(id, 1);
        EXPECT_EQ(WindowIsOpen(id), 0u);
    }
    EXPECT_EQ(iWindowOpenCount, 0);
}

} // namespace
