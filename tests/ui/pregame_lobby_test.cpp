// The pre-game screens driven only by the main window's mouse and keyboard messages, with the
// real state machine and the test server: the account typed (with a Big5 character), the
// log-in pressed and released elsewhere, the list's row and connect clicked, and the waits'
// cancel, which closes the link only while no answer has come.
#include "net/lobby.h"
#include "net/net.h"
#include "platform/testing.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/support/net_lobby_fixture.h"
#include "ui/edit_box.h"
#include "ui/lobby.h"
#include "ui/ui.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace testserver;

class PreGameLobbyTest : public LobbyTest {
  protected:
    void Send(UINT msg, WPARAM w, LPARAM l) { MainWndProc(hMainWnd, msg, w, l); }
    void Click(int x, int y) { ClickApart(x, y, x, y); }
    void ClickApart(int x0, int y0, int x1, int y1) {
        Send(WM_MOUSEMOVE, 0, MAKELPARAM(x0, y0));
        Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x0, y0));
        Send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x1, y1));
        Send(WM_LBUTTONUP, 0, MAKELPARAM(x1, y1));
    }
    // Characters as the window gets them: a double-byte character's trail byte waits in the
    // queue behind its lead byte.
    void Type(const std::string& text) {
        for (size_t i = 0; i < text.size(); ++i) {
            const BYTE c = static_cast<BYTE>(text[i]);
            if (IsDBCSLeadByte(c) && i + 1 < text.size())
                PostMessageA(hMainWnd, WM_CHAR, static_cast<BYTE>(text[++i]), 1);
            Send(WM_CHAR, c, 1);
        }
    }
    void Key(UINT vk) {
        Send(WM_KEYDOWN, vk, 1);
        Send(WM_KEYUP, vk, 1);
    }
    // From the logo to the server list by the mouse and the keyboard alone.
    void LogInByHand(const std::string& account, const std::string& password) {
        ASSERT_NO_FATAL_FAILURE(ToLoginDialog());
        Click(430, 428);
        Type(account);
        Key(VK_TAB);
        Type(password);
        ClickApart(400, 508, 700, 50); // pressed on the log-in, released far from it
        ASSERT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_SUBMIT));
        Tick();
        ASSERT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_WAIT));
        ASSERT_TRUE(AwaitAnswer([] { return iReplyCode == kReplyAccepted; }));
        Tick();
        ASSERT_EQ(iClientState, static_cast<DWORD>(STATE_SERVER_LIST));
    }
};

TEST_F(PreGameLobbyTest, LogInChooseAndConnectByHand) {
    ASSERT_TRUE(game_.Start(GameDemoScenario()));
    ASSERT_NO_FATAL_FAILURE(LoginServerStart(LoginDemoScenario(game_.port())));
    const std::string account = "hero\xA4\xA4"; // a Big5 character at its end
    ASSERT_NO_FATAL_FAILURE(LogInByHand(account, "pw12"));
    std::vector<Request> login = login_.Requests();
    ASSERT_EQ(login.size(), 2u);
    EXPECT_EQ(login[1].code, CM_LOGIN);
    EXPECT_EQ(RequestCheck(0, login[1]), "");
    EXPECT_EQ(login[1].bytes, Msg(7, Text(account, 20) + Text("pw12", 10)));
    EXPECT_TRUE(login_.Refusals().empty());
    EXPECT_EQ(std::string(szEditText[EDIT_PASSWORD]), "") << "the box gave the password up";

    Click(360, 408); // the first row
    EXPECT_EQ(iServerIndex, 0);
    Click(430, 514); // connect
    ASSERT_EQ(iClientState, static_cast<DWORD>(STATE_SERVER_WAIT));
    EXPECT_STREQ(szMsgBoxText, "L130 Orvane Demo");
    ASSERT_TRUE(AwaitAnswer([] { return iReplyCode == kReplyAccepted; }));
    Tick();
    ASSERT_EQ(iClientPhase, static_cast<DWORD>(PHASE_CHARACTER));
    ASSERT_NO_FATAL_FAILURE(CharacterListReceive());
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_SELECT));
    EXPECT_TRUE(game_.Refusals().empty());
}

TEST_F(PreGameLobbyTest, TheWaitsCancelCloseTheLinkOnlyBeforeAnAnswer) {
    // The game server hears the login and stays silent, so the wait goes on.
    GameScript silent = DemoGameScript();
    silent.stopAt = Step::kLogin;
    silent.stop = Stop::kSilent;
    ASSERT_NO_FATAL_FAILURE(GameServerStart(silent));
    ASSERT_NO_FATAL_FAILURE(LoginServerStart(LoginScript{}));
    ASSERT_NO_FATAL_FAILURE(LogInByHand("account", "secret"));
    Key(VK_RETURN); // the chosen row's server
    ASSERT_EQ(iClientState, static_cast<DWORD>(STATE_SERVER_WAIT));
    ASSERT_TRUE(AwaitAnswer([&] { return game_.Requests().size() >= 2; }));

    // An answer has come (a refusal the link still carries): the cancel does nothing.
    iReplyCode = 5;
    Click(470, 514);
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_SERVER_WAIT));
    EXPECT_FALSE(game_.WaitClosedByClient(1, 200));
    iReplyCode = 0;
    Click(470, 514);
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_FADEIN));
    EXPECT_TRUE(game_.WaitClosedByClient(1));
}

} // namespace
