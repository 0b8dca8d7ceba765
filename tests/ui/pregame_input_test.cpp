// The pre-game screens' clicks and keys: the press and release tables of the login dialog,
// the message and wait boxes and the server list (with its scroll in every form), the keys
// the screens answer, and typed characters reaching only a box that takes them.
#include "net/lobby.h"
#include "net/net.h"
#include "platform/testing.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/support/state_fixture.h"
#include "ui/edit_box.h"
#include "ui/keyboard.h"
#include "ui/lobby.h"
#include "ui/ui.h"
#include "ui/ui_state.h"
#include "ui/window_manager.h"
#include "world/effect_presets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

class PreGameInputTest : public StateTest {
  protected:
    void SetUp() override {
        StateTest::SetUp();
        ScrollReset(0);
        bCtrlDown = bShiftDown = 0;
        iLButtonHold = iWalkRepeat = bRepeatWait = iRepeatTicks = 0;
        bCursorShown = 1;
    }
    void TearDown() override {
        ScrollReset(0);
        iLButtonHold = iWalkRepeat = bRepeatWait = iRepeatTicks = 0;
        TestProcessCapture(false);
        TestProcessesClear();
        StateTest::TearDown();
    }

    // The list's scroll values as the login protocol sets them when a list arrives.
    static void ScrollReset(int rows) {
        iServerListTop = iServerThumbPos = 0;
        bServerThumbDrag = 0;
        iServerThumbMax = 62;
        iServerListMax = rows > 6 ? rows - 6 : 0;
        fServerScrollScale = rows > 6 ? static_cast<float>(rows - 6) / 62 : 0.0f;
    }
    static void ServersSet(int count) {
        memset(aServerList, 0, sizeof aServerList);
        for (int i = 0; i < count && i < kServerListMax; ++i) {
            snprintf(aServerList[i].m_szName, sizeof aServerList[i].m_szName, "S%d", i);
            aServerList[i].m_iUsers = i;
        }
        iServerCount = count;
        iServerIndex = 0;
        ScrollReset(count);
    }

    void Press(int x, int y) { MouseLButtonDown(window_, MAKELPARAM(x, y)); }
    void Release(int x, int y) { MouseLButtonUp(window_, MAKELPARAM(x, y)); }
    void Click(int x, int y) {
        Press(x, y);
        Release(x, y);
    }
    void Move(int x, int y) { MouseMove(window_, MAKELPARAM(x, y)); }
    void Wheel(int notches) {
        MouseWheel(window_, static_cast<WPARAM>(static_cast<WORD>(notches * WHEEL_DELTA)) << 16,
                   MAKELPARAM(iMouseX, iMouseY));
    }
    void Key(UINT vk) {
        KeyDown(window_, vk);
        KeyUp(window_, vk);
    }

    // The login dialog as the state machine leaves it after the fade, with texts typed.
    void LoginDialog(const char* id, const char* password) {
        Enter(PHASE_LOGIN, STATE_LOGIN_DIALOG);
        EditBoxSetLimit(EDIT_LOGIN_ID, 20);
        EditBoxSetLimit(EDIT_PASSWORD, 10);
        bEditEnable = 1;
        iEditActive = EDIT_LOGIN_ID;
        iLoginDelay = kLoginDelayTicks;
        for (const char* c = id; *c; ++c)
            KeyChar(window_, static_cast<BYTE>(*c));
        iEditActive = EDIT_PASSWORD;
        for (const char* c = password; *c; ++c)
            KeyChar(window_, static_cast<BYTE>(*c));
    }

    static bool ShowHolds(const char* secret) {
        for (const auto& show : szEditShow)
            if (strstr(show, secret)) return true;
        return false;
    }
};

// ---- Login dialog ----------------------------------------------------------------------

TEST_F(PreGameInputTest, LogInActsOnTheReleaseWhereverTheCursorIsThen) {
    LoginDialog("account", "secret");
    Press(400, 508);
    EXPECT_EQ(iLobbyButton, 1);
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_DIALOG)) << "a press only records";
    Release(700, 100);
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_SUBMIT));
    EXPECT_STREQ(szMsgBoxText, "L129");
    EXPECT_EQ(bEditEnable, 0u);
    EXPECT_EQ(iLoginDelay, 0u);
    EXPECT_EQ(iLobbyButton, 0) << "every release forgets the button";
    EXPECT_EQ(iLButtonHold, 0) << "a released button holds nothing";
    EXPECT_FALSE(ShowHolds("secret")) << "the password stands in no display copy";
}

TEST_F(PreGameInputTest, RefusedLoginsShowTheirLineAndSendNothing) {
    struct Row {
        const char *id, *password;
        DWORD delay;
        const char* box;
    } rows[] = {
        {"", "secret", 300, "L126"},        {"account", "", 300, "L127"},     {"", "", 300, "L126"},
        {"account", "secret", 299, "L128"}, {"account", "secret", 0, "L128"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.id) + "/" + r.password + " after " + std::to_string(r.delay));
        StateGlobalsReset();
        LoginDialog(r.id, r.password);
        iLoginDelay = r.delay;
        Click(410, 510);
        EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_MESSAGE));
        EXPECT_STREQ(szMsgBoxText, r.box);
        EXPECT_EQ(iLobbyButton, 0);
        EXPECT_EQ(bEditEnable, 1u) << "the boxes still take text";
        EXPECT_EQ(hSocket, kNoSocket) << "nothing connects";
        EXPECT_EQ(iSendQueueLen, 0);
        // The OK of the box goes back to the fade-in with the password gone.
        strcpy(szPassword, "secret");
        Click(470, 514);
        EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_FADEIN));
        EXPECT_EQ(iFadeAlpha, 0u);
        EXPECT_EQ(aEditBytes[EDIT_PASSWORD], 0);
        EXPECT_EQ(std::string(szPassword, sizeof szPassword), std::string(sizeof szPassword, '\0'));
        EXPECT_EQ(CursorRefreshes(), 1);
    }
}

TEST_F(PreGameInputTest, TheDialogsOtherHitBoxes) {
    LoginDialog("ab", "xyz");
    // The account field: both boxes show their text, the caret in the account's.
    Click(378, 418);
    EXPECT_EQ(iEditActive, EDIT_LOGIN_ID);
    EXPECT_STREQ(szEditShow[EDIT_LOGIN_ID], "ab_");
    EXPECT_STREQ(szEditShow[EDIT_PASSWORD], "***");
    EXPECT_EQ(aEditShowLen[EDIT_PASSWORD], 3);
    // The password field at its far corner.
    Click(497, 470);
    EXPECT_EQ(iEditActive, EDIT_PASSWORD);
    EXPECT_STREQ(szEditShow[EDIT_LOGIN_ID], "ab");
    EXPECT_STREQ(szEditShow[EDIT_PASSWORD], "***_");
    // Between the fields: nothing.
    Click(400, 444);
    EXPECT_EQ(iEditActive, EDIT_PASSWORD);
    // The remember box toggles on each press.
    Click(326, 422);
    EXPECT_EQ(bKeepLoginID, 1u);
    Click(339, 434);
    EXPECT_EQ(bKeepLoginID, 0u);
    Click(340, 434);
    EXPECT_EQ(bKeepLoginID, 0u);
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_DIALOG));
    // Quit.
    Click(443, 498);
    EXPECT_EQ(iClientPhase, static_cast<DWORD>(PHASE_EXIT));
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_EXIT_REQUEST));
}

TEST_F(PreGameInputTest, TheWebPageOpensWithTheOpenerAndNothingWaits) {
    TestProcessCapture(true);
    unsetenv("ORVANE_OPENER");
    LoginDialog("a", "b");
    Click(330, 508);
    ASSERT_EQ(TestProcesses().size(), 1u);
    EXPECT_EQ(TestProcesses()[0], (std::vector<std::string>{"xdg-open", kWebPageDefault}));
    EXPECT_EQ(TestProcessHandlesOpen(), 0) << "both handles are closed at once";
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_DIALOG));

    // A configured address; one that could carry more than an address is not opened.
    struct Row {
        const char* address;
        bool opened;
    } rows[] = {
        {"http://example.org/news?a=1&b=2", true},
        {"https://x.example/\" --help", false},
        {"https://x.example/ two", false},
        {"file:///etc/passwd", false},
        {"-h", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.address);
        TestProcessesClear();
        dir_.Write("IPData.ini", std::string("[WebPage]\r\nAddress=") + r.address + "\r\n");
        Click(310, 500);
        ASSERT_EQ(TestProcesses().size(), r.opened ? 1u : 0u);
        if (r.opened) {
            EXPECT_EQ(TestProcesses()[0][1], r.address);
        }
    }
    setenv("ORVANE_OPENER", "my-opener --new-window", 1);
    TestProcessesClear();
    dir_.Write("IPData.ini", "");
    Click(352, 518);
    ASSERT_EQ(TestProcesses().size(), 1u);
    EXPECT_EQ(TestProcesses()[0][0], "my-opener --new-window") << "the opener is one program";
    unsetenv("ORVANE_OPENER");
}

TEST_F(PreGameInputTest, WaitBoxesCancelOnlyWhileNoAnswerHasCome) {
    struct Row {
        DWORD state;
        DWORD reply;
        DWORD after;
    } rows[] = {
        {STATE_LOGIN_WAIT, 0, STATE_LOGIN_FADEIN},
        {STATE_LOGIN_WAIT, kReplyAccepted, STATE_LOGIN_WAIT},
        {STATE_SERVER_WAIT, 0, STATE_LOGIN_FADEIN},
        {STATE_SERVER_WAIT, 3, STATE_SERVER_WAIT},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.state) + " reply " + std::to_string(r.reply));
        Enter(PHASE_LOGIN, r.state);
        iReplyCode = r.reply;
        iFadeAlpha = 77;
        Click(451, 514); // just beside the button
        EXPECT_EQ(iClientState, r.state);
        Press(452, 504);
        EXPECT_EQ(iLobbyButton, 2);
        Release(0, 0);
        EXPECT_EQ(iClientState, r.after);
        EXPECT_EQ(iFadeAlpha, r.after == STATE_LOGIN_FADEIN ? 0u : 77u);
    }
}

TEST_F(PreGameInputTest, TheLogoEndsOnAClickOrReturn) {
    for (bool key : {false, true}) {
        Enter(PHASE_LOGO, STATE_LOGO_SHOW);
        iFadeAlpha = 300;
        key ? Key(VK_RETURN) : Click(5, 5);
        EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGO_END));
        EXPECT_EQ(iFadeAlpha, 0u);
    }
}

// A press on a pre-game screen throws a burst of sparkles at the cursor, but only while
// particle effects are on (the "/effect" switch and the settings' option).
namespace {
std::vector<EmitterDesc> gSparkles;
} // namespace

TEST_F(PreGameInputTest, PressesSparkleOnlyWithEffectsOn) {
    const DWORD saved = bEnableParticle;
    stEffectPresetCalls.m_pEmit = [](const EmitterDesc* d) { gSparkles.push_back(*d); };
    for (DWORD on : {1u, 0u}) {
        SCOPED_TRACE(on);
        gSparkles.clear();
        bEnableParticle = on;
        LoginDialog("", "");
        Click(5, 5);
        ASSERT_EQ(gSparkles.size(), on ? 1u : 0u);
        if (on) EXPECT_EQ(gSparkles[0].m_iCount, 20);
    }
    stEffectPresetCalls = kEffectPresetCallsEngine;
    bEnableParticle = saved;
}

// ---- Server list -----------------------------------------------------------------------

TEST_F(PreGameInputTest, ServerListScrollByArrowsWheelAndThumb) {
    struct Row {
        int count;
        int max; // the last first row
    } rows[] = {{1, 0}, {6, 0}, {7, 1}, {20, 14}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.count) + " servers");
        StateGlobalsReset();
        Enter(PHASE_LOGIN, STATE_SERVER_LIST);
        ServersSet(r.count);
        // Down arrow to the end and beyond: the thumb follows to the end of its track.
        for (int i = 0; i < 20; ++i) {
            Click(499, 495);
            EXPECT_GE(iServerListTop, 0);
            EXPECT_LE(iServerListTop, r.max);
        }
        EXPECT_EQ(iServerListTop, r.max);
        EXPECT_EQ(iServerThumbPos, r.max > 0 ? 62 : 0) << "no division by a zero scale";
        // Up arrow once, then to the top.
        Click(494, 400);
        EXPECT_EQ(iServerListTop, r.max > 0 ? r.max - 1 : 0);
        for (int i = 0; i < 20; ++i)
            Click(504, 406);
        EXPECT_EQ(iServerListTop, 0);
        EXPECT_EQ(iServerThumbPos, 0);
        // The wheel: a notch toward the player goes down, only when the list scrolls.
        Wheel(-1);
        EXPECT_EQ(iServerListTop, r.max > 0 ? 1 : 0);
        Wheel(-30);
        EXPECT_EQ(iServerListTop, r.max);
        Wheel(2);
        EXPECT_EQ(iServerListTop, r.max > 2 ? r.max - 2 : 0);
        Wheel(100);
        EXPECT_EQ(iServerListTop, 0);
        EXPECT_EQ(iServerThumbPos, 0);
        EXPECT_EQ(CursorRefreshes(), 4) << "each notch looks at the cursor again";
        // The thumb: taken at its middle, dragged down 31 pixels, then past the end, back.
        Move(499, 418);
        Press(499, 418);
        EXPECT_EQ(bServerThumbDrag, 1u);
        EXPECT_EQ(iGrabY, 418);
        Move(499, 449);
        EXPECT_EQ(iServerThumbPos, 31);
        EXPECT_EQ(iServerListTop, static_cast<int>(31 * fServerScrollScale));
        Move(499, 600);
        EXPECT_EQ(iServerThumbPos, 62);
        EXPECT_EQ(iServerListTop, r.max);
        Move(499, 599);
        EXPECT_EQ(iServerThumbPos, 61);
        Move(499, 0);
        EXPECT_EQ(iServerThumbPos, 0);
        EXPECT_EQ(iServerListTop, 0);
        Release(499, 0);
        EXPECT_EQ(bServerThumbDrag, 0u) << "the release ends the drag";
        Move(499, 300);
        EXPECT_EQ(iServerThumbPos, 0);
    }
}

TEST_F(PreGameInputTest, RowsChooseTheirServerAndEmptyRowsAreNotTaken) {
    Enter(PHASE_LOGIN, STATE_SERVER_LIST);
    ServersSet(20);
    ServerListScroll(5);
    Click(294, 404 + 16 * 2);
    EXPECT_EQ(iServerIndex, 7);
    Click(488, 414 + 16 * 5);
    EXPECT_EQ(iServerIndex, 10);
    Click(489, 414);
    EXPECT_EQ(iServerIndex, 10);

    ServersSet(3);
    iServerIndex = 1;
    Click(300, 404 + 16 * 3); // the fourth row is empty
    EXPECT_EQ(iServerIndex, 1);
    Click(300, 404 + 16 * 2);
    EXPECT_EQ(iServerIndex, 2);
}

TEST_F(PreGameInputTest, ServerListButtons) {
    Enter(PHASE_LOGIN, STATE_SERVER_LIST);
    ServersSet(2);
    // Connect with no server listening on the record's address fails at once.
    strcpy(aServerList[0].m_szIP, "not an address");
    bServerThumbDrag = 1;
    Press(408, 504);
    Release(100, 100);
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_MESSAGE));
    EXPECT_STREQ(szMsgBoxText, "L131");
    EXPECT_EQ(bServerThumbDrag, 0u);
    // Back.
    Enter(PHASE_LOGIN, STATE_SERVER_LIST);
    iFadeAlpha = 9;
    Click(505, 524);
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_FADEIN));
    EXPECT_EQ(iFadeAlpha, 0u);
    // Elsewhere: nothing changes.
    Enter(PHASE_LOGIN, STATE_SERVER_LIST);
    Click(457, 514);
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_SERVER_LIST));
}

// ---- Keys ------------------------------------------------------------------------------

TEST_F(PreGameInputTest, KeysOfTheLoginDialog) {
    LoginDialog("ab", "cd");
    iEditActive = EDIT_LOGIN_ID;
    Key(VK_TAB);
    EXPECT_EQ(iEditActive, EDIT_PASSWORD);
    EXPECT_STREQ(szEditShow[EDIT_LOGIN_ID], "ab");
    EXPECT_STREQ(szEditShow[EDIT_PASSWORD], "**_");
    Key(VK_TAB);
    EXPECT_EQ(iEditActive, EDIT_LOGIN_ID);
    EXPECT_STREQ(szEditShow[EDIT_LOGIN_ID], "ab_");
    EXPECT_STREQ(szEditShow[EDIT_PASSWORD], "**");
    // BACK takes the last character of the active box, down to nothing and no further.
    for (int i = 0; i < 4; ++i)
        Key(VK_BACK);
    EXPECT_EQ(aEditBytes[EDIT_LOGIN_ID], 0);
    EXPECT_EQ(aEditShowLen[EDIT_LOGIN_ID], 0);
    EXPECT_STREQ(szEditShow[EDIT_LOGIN_ID], "_");
    // RETURN logs in as the button does; here the account is empty now.
    Key(VK_RETURN);
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_MESSAGE));
    EXPECT_STREQ(szMsgBoxText, "L126");
    EXPECT_EQ(iLobbyButton, 0) << "the key's button does not outlive it";
    Key(VK_RETURN);
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_FADEIN));
    // TAB outside the dialog does nothing to the boxes.
    Key(VK_TAB);
    EXPECT_EQ(iEditActive, EDIT_LOGIN_ID);
}

TEST_F(PreGameInputTest, ReturnConnectsAndAFailedConnectLeavesNoButtonBehind) {
    Enter(PHASE_LOGIN, STATE_SERVER_LIST);
    ServersSet(1);
    strcpy(aServerList[0].m_szIP, "bad");
    Key(VK_RETURN);
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_MESSAGE));
    EXPECT_EQ(iLobbyButton, 0);
    // A press beside the OK followed by its release must not act as OK.
    Click(300, 300);
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_MESSAGE));
}

TEST_F(PreGameInputTest, UpAndDownWalkTheServersRoundAndTheRowsFollow) {
    Enter(PHASE_LOGIN, STATE_SERVER_LIST);
    ServersSet(9);
    Key(VK_UP);
    EXPECT_EQ(iServerIndex, 8);
    EXPECT_EQ(iServerListTop, 3) << "the chosen row is the last shown";
    EXPECT_EQ(iServerThumbPos, 62);
    Key(VK_DOWN);
    EXPECT_EQ(iServerIndex, 0);
    EXPECT_EQ(iServerListTop, 0);
    for (int i = 0; i < 6; ++i)
        Key(VK_DOWN);
    EXPECT_EQ(iServerIndex, 6);
    EXPECT_EQ(iServerListTop, 1);
    // Without servers nothing moves.
    ServersSet(0);
    Key(VK_DOWN);
    EXPECT_EQ(iServerIndex, 0);
}

TEST_F(PreGameInputTest, SlotsShiftControlQuitAndTheOnceKeys) {
    Enter(PHASE_CHARACTER, STATE_CHAR_SELECT);
    Key(VK_LEFT);
    EXPECT_EQ(iCharIndex, 2);
    Key(VK_RIGHT);
    EXPECT_EQ(iCharIndex, 0);
    Key(VK_RIGHT);
    EXPECT_EQ(iCharIndex, 1);

    KeyDown(window_, VK_SHIFT);
    KeyDown(window_, VK_CONTROL);
    EXPECT_EQ(bShiftDown, 1u);
    EXPECT_EQ(bCtrlDown, 1u);
    KeyUp(window_, VK_SHIFT);
    EXPECT_EQ(bShiftDown, 0u);
    EXPECT_EQ(bCtrlDown, 1u);
    KeyUp(window_, VK_CONTROL);
    EXPECT_EQ(bCtrlDown, 0u);
    KeyDown(window_, 0x1234); // beyond the key table: nothing
    KeyUp(window_, 0x1234);

    // F12 on the login screen goes straight to the exit, sending nothing.
    Enter(PHASE_LOGIN, STATE_LOGIN_DIALOG);
    Key(VK_F12);
    EXPECT_EQ(iClientPhase, static_cast<DWORD>(PHASE_EXIT));
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_EXIT_REQUEST));
    EXPECT_EQ(iSendQueueLen, 0);
}

// ---- Typed characters ------------------------------------------------------------------

TEST_F(PreGameInputTest, TypedCharactersGoOnlyIntoABoxThatTakesThem) {
    LoginDialog("", "");
    iEditActive = EDIT_LOGIN_ID;
    // Control characters are keys, not text.
    EXPECT_EQ(KeyChar(window_, '\b'), 0);
    EXPECT_EQ(KeyChar(window_, '\t'), 1);
    EXPECT_EQ(KeyChar(window_, '\r'), 5);
    EXPECT_EQ(KeyChar(window_, 0x1B), 19);
    EXPECT_EQ(aEditBytes[EDIT_LOGIN_ID], 0);
    // A Big5 character: the lead byte, then the trail byte waiting in the queue.
    const BYTE big5[] = {0xA4, 0xA4, 0xA4, 0xE5}; // two characters
    PostMessageA(window_, WM_CHAR, big5[1], 1);
    KeyChar(window_, big5[0]);
    PostMessageA(window_, WM_CHAR, big5[3], 1);
    KeyChar(window_, big5[2]);
    KeyChar(window_, 'x');
    EXPECT_EQ(std::string(szEditText[EDIT_LOGIN_ID]), std::string("\xA4\xA4\xA4\xE5x"));
    EXPECT_STREQ(szEditShow[EDIT_LOGIN_ID], "\xA4\xA4\xA4\xE5x_");
    EXPECT_EQ(aEditShowLen[EDIT_LOGIN_ID], 5);
    // A lead byte whose trail never comes types nothing.
    KeyChar(window_, 0xA4);
    EXPECT_EQ(aEditBytes[EDIT_LOGIN_ID], 5);
    // While the screen waits for a server the boxes take nothing (the trail is still eaten).
    bEditEnable = 0;
    KeyChar(window_, 'y');
    PostMessageA(window_, WM_CHAR, 0xA4, 1);
    KeyChar(window_, 0xA4);
    EXPECT_EQ(aEditBytes[EDIT_LOGIN_ID], 5);
    EXPECT_EQ(TestQueuedCount(WM_CHAR), 0);
    bEditEnable = 1;
    // The password box: limit 10, a Big5 character that would pass it is refused whole,
    // its display copy masked byte for byte.
    iEditActive = EDIT_PASSWORD;
    for (const char* c = "abcdefghi"; *c; ++c)
        KeyChar(window_, static_cast<BYTE>(*c));
    PostMessageA(window_, WM_CHAR, 0xA4, 1);
    KeyChar(window_, 0xA4);
    EXPECT_EQ(aEditBytes[EDIT_PASSWORD], 9);
    KeyChar(window_, 'j');
    KeyChar(window_, 'k');
    EXPECT_STREQ(szEditText[EDIT_PASSWORD], "abcdefghij");
    EXPECT_STREQ(szEditShow[EDIT_PASSWORD], "**********_");
    EXPECT_FALSE(ShowHolds("abc"));
}

TEST_F(PreGameInputTest, BoxButtonsOfBothPhasesAndNoHoldAfterARelease) {
    // Character screens: their handlers are theirs; the box handlers are these.
    struct Row {
        DWORD phase, state;
        int button; // what a press on the box button records (the creation wait has none)
    } rows[] = {
        {PHASE_LOGIN, STATE_LOGIN_MESSAGE, 1},           {PHASE_CHARACTER, STATE_CHAR_MESSAGE, 1},
        {PHASE_CHARACTER, STATE_CHAR_CREATE_MESSAGE, 1}, {PHASE_CHARACTER, STATE_CHAR_LIST_WAIT, 2},
        {PHASE_CHARACTER, STATE_CHAR_CREATE_WAIT, 0},    {PHASE_LOGIN, STATE_LOGIN_SUBMIT, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.state);
        Enter(r.phase, r.state);
        Press(480, 514);
        EXPECT_EQ(iLobbyButton, r.button);
        EXPECT_EQ(iLButtonHold, 1);
        Release(480, 514);
        EXPECT_EQ(iLobbyButton, 0);
        EXPECT_EQ(iLButtonHold, 0);
        EXPECT_EQ(iWalkRepeat, 0);
    }
    MouseRButtonDown(window_, 0);
    EXPECT_EQ(bRButtonDown, 1u);
    MouseRButtonUp(window_, 0);
    EXPECT_EQ(bRButtonDown, 0u);
}

} // namespace
