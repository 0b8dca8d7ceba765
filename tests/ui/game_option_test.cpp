// The game option window clicked through the mouse routines of play: the fallen character
// stood up (and only the fallen), the close box, leaving and quitting only 5 seconds after
// the last fight, with a chat line that says why otherwise.
#include "net/net.h"
#include "shell/gameinit.h"
#include "shell/state.h"
#include "tests/support/pick_fixture.h"
#include "ui/chat.h"
#include "ui/keyboard.h"
#include "ui/ui.h"
#include "ui/window_manager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int gSaves;
void SaveCount() {
    ++gSaves;
}

class GameOptionTest : public PickTest {
  protected:
    static constexpr int kX = 300, kY = 200; // where the window stands

    void SetUp() override {
        PickTest::SetUp();
        gSaves = 0;
        saveChar_ = pfnCharSettingsSave;
        saveLayout_ = pfnWindowLayoutSave;
        pfnCharSettingsSave = SaveCount;
        pfnWindowLayoutSave = SaveCount;
        WindowOpen(CnltGameOption);
        aWindow[CnltGameOption].m_iX = kX;
        aWindow[CnltGameOption].m_iY = kY;
        iLastCombatTime = timeGetTime() - 6000; // calm
    }
    void TearDown() override {
        pfnCharSettingsSave = saveChar_;
        pfnWindowLayoutSave = saveLayout_;
        PickTest::TearDown();
    }
    // A click at (x, y) inside the window.
    void Click(int x, int y) {
        const LPARAM at = MAKELPARAM(kX + x, kY + y);
        MouseMove(window_, at);
        MouseLButtonDown(window_, at);
        MouseLButtonUp(window_, at);
    }
    static ActorRecord& Own() { return pActorTable[kOwnSlot]; }

    void (*saveChar_)() = nullptr;
    void (*saveLayout_)() = nullptr;
};

TEST_F(GameOptionTest, TheReviveOptionStandsOnlyTheFallenUpAndClosesTheWindow) {
    const std::string revive = GameRequest(133, "");
    struct Case {
        int dead;
        bool sent;
    };
    for (const Case c : {Case{1, true}, Case{0, false}}) {
        SCOPED_TRACE(c.dead);
        WindowOpen(CnltGameOption);
        Own().m_bDead = c.dead;
        Sent();
        Click(75, 22);
        EXPECT_EQ(Sent(), c.sent ? revive : "");
        EXPECT_FALSE(WindowIsOpen(CnltGameOption));
        EXPECT_EQ(aWindow[CnltGameOption].m_iHover, 1);
    }
    // The close box, and a click beside the options, send nothing.
    WindowOpen(CnltGameOption);
    Own().m_bDead = 1;
    Click(30, 22);
    EXPECT_TRUE(WindowIsOpen(CnltGameOption)) << "beside the options";
    Click(144, 8);
    EXPECT_FALSE(WindowIsOpen(CnltGameOption));
    EXPECT_EQ(Sent(), "");
}

TEST_F(GameOptionTest, LeavingAndQuittingWaitFiveSecondsAfterTheLastFight) {
    // Within the 5 seconds: the line that says why, the state kept.
    iLastCombatTime = timeGetTime() - 5000;
    for (int y : {40, 56}) {
        const int lines = iChatLineCount;
        Click(75, y);
        EXPECT_EQ(iChatLineCount, lines + 1) << y;
        EXPECT_EQ(iClientPhase, static_cast<DWORD>(PHASE_PLAY));
        EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_PLAY));
    }
    EXPECT_EQ(gSaves, 0);
    EXPECT_EQ(aWindow[CnltGameOption].m_iHover, 3);

    // After them: leaving goes to the leave state, which says goodbye and saves itself.
    iLastCombatTime = timeGetTime() - 5001;
    Click(75, 40);
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LEAVE));
    EXPECT_EQ(gSaves, 0);

    // Quitting from play saves the character's choices and the windows, then ends.
    iClientState = STATE_PLAY;
    Click(75, 56);
    EXPECT_EQ(gSaves, 2);
    EXPECT_EQ(iClientPhase, static_cast<DWORD>(PHASE_EXIT));
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_EXIT_REQUEST));
    // Once ending, another click does nothing more.
    Click(75, 56);
    EXPECT_EQ(gSaves, 2);
}

} // namespace
