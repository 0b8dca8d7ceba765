// The pre-game waits against real sockets on loopback: a wait that gives up, a cancel and a
// lobby answer that marks the link closed leave no socket behind.
#include "net/lobby.h"
#include "net/net.h"
#include "platform/socket.h"
#include "shell/message.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/support/net_fixture.h"
#include "tests/support/net_listener.h"
#include "tests/support/state_fixture.h"
#include "ui/edit_box.h"
#include "ui/ui.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// At namespace scope, so the storage pMessageText points to outlives each test's fixture object.
// The extra byte leaves room for a zero after a text that fills the whole block.
char gTable[kMessageBlockSize + 1];

// Tests step the state machine by hand with MainTick, while NetPumpUntil lets the socket
// notifications arrive in between. Each check can then look at both ends of the link: hSocket
// here, PeerClosed at the listener.
class StateLinkTest : public NetClientTest {
  protected:
    void SetUp() override {
        NetClientTest::SetUp();
        StateGlobalsReset();
        // Line n reads "L<n>"; 156 takes the server's name.
        std::string bytes;
        for (int n = 1; n <= 800; ++n)
            bytes += (n == 156 ? "L156 %s" : "L" + std::to_string(n)) + "\r\n";
        memset(gTable, 0, sizeof gTable);
        // The 800 lines come to 4695 bytes (36 + 450 + 4206, plus 3 for " %s") and must fit the
        // block.
        memcpy(gTable, bytes.data(), bytes.size());
        pMessageText = gTable;
        dwMessageSize = static_cast<DWORD>(bytes.size());
        MessageTableSplit(gTable, dwMessageSize);
    }
    void TearDown() override {
        NetClientTest::TearDown();
        StateGlobalsReset();
    }
    // All three entries get the same address, so it does not matter which one the login picks.
    void LoginServersAt(int port) {
        for (int i = 0; i < 3; ++i) {
            snprintf(szLoginServerIP[i], sizeof szLoginServerIP[i], "127.0.0.1");
            iLoginServerPort[i] = static_cast<DWORD>(port);
        }
    }
    void GameServerAt(int port) {
        iServerIndex = 3;
        snprintf(aServerList[3].m_szName, sizeof aServerList[3].m_szName, "Beta");
        snprintf(aServerList[3].m_szIP, sizeof aServerList[3].m_szIP, "127.0.0.1");
        aServerList[3].m_wPort = static_cast<WORD>(port);
    }
    // Leaves the client at the very start of the login wait: the submitting tick is not counted,
    // so a test has the full 600 wait ticks ahead of it.
    void LoginStarted() {
        LoginServersAt(listener_.port());
        EditBoxClear(EDIT_LOGIN_ID);
        EditBoxAppend(EDIT_LOGIN_ID, "bob");
        EditBoxClear(EDIT_PASSWORD);
        EditBoxAppend(EDIT_PASSWORD, "pw");
        iClientPhase = PHASE_LOGIN;
        iClientState = STATE_LOGIN_SUBMIT;
        MainTick();
        ASSERT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_WAIT));
        ASSERT_STREQ(szMsgBoxText, "L139");
        ASSERT_NE(hSocket, kNoSocket);
        ASSERT_TRUE(listener_.Accept());
        // The connect has completed on the client's side too, so the next check shows that an open
        // connection alone does not move the link on from LINK_CONNECTING.
        ASSERT_TRUE(NetPumpUntil([&] { return window_->Count(FD_WRITE) == 1; }));
        ASSERT_EQ(iLinkState, static_cast<DWORD>(LINK_CONNECTING)); // no frame has come
    }
    static void Ticks(int n) {
        for (int i = 0; i < n; ++i)
            MainTick();
    }
    NetListener listener_;
};

} // namespace

TEST_F(StateLinkTest, ALoginWaitThatGivesUpClosesItsSocket) {
    LoginStarted();
    // The wait lasts 600 ticks: after 599 it must still stand, and the next one ends it.
    Ticks(599);
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_WAIT));
    Ticks(1);
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_MESSAGE));
    EXPECT_STREQ(szMsgBoxText, "L152");
    // The disconnect alone would keep a link that never heard its server.
    EXPECT_EQ(hSocket, kNoSocket);
    // A handle that was merely forgotten would also read kNoSocket; only the listener can tell
    // that the connection really ended.
    EXPECT_TRUE(listener_.PeerClosed());
}

TEST_F(StateLinkTest, ACancelledLoginWaitLeavesNoSocketBehindTheDialog) {
    LoginStarted();
    // The wait box's Cancel: disconnect, no fade, back to the dialog.
    LoginServerDisconnect();
    // With no fade left, a single tick takes the state from the fade-in to the dialog.
    iFadeAlpha = 0;
    iClientState = STATE_LOGIN_FADEIN;
    MainTick();
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_DIALOG));
    EXPECT_EQ(hSocket, kNoSocket);
    EXPECT_TRUE(listener_.PeerClosed());
}

TEST_F(StateLinkTest, AGameServerConnectRefusedAfterItStartedEndsInTheTimeOut) {
    GameServerAt(NetRefusingPort());
    iClientPhase = PHASE_LOGIN;
    iClientState = STATE_SERVER_RECONNECT;
    MainTick();
    ASSERT_EQ(iClientState, static_cast<DWORD>(STATE_SERVER_WAIT));
    EXPECT_STREQ(szMsgBoxText, "L156 Beta");
    EXPECT_EQ(iFadeAlpha, 400u);
    // The refusal arrives as a notification after the connect call has returned, so it is awaited
    // before the ticks are counted.
    ASSERT_TRUE(NetPumpUntil([&] { return window_->Count(FD_CONNECT) == 1; }));
    EXPECT_EQ(iLinkState, static_cast<DWORD>(LINK_CONNECTING)); // the refusal goes unnoticed
    Ticks(599);
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_SERVER_WAIT));
    Ticks(1);
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_MESSAGE));
    EXPECT_STREQ(szMsgBoxText, "L152");
    EXPECT_EQ(hSocket, kNoSocket);
}

TEST_F(StateLinkTest, ARefusedDeletionClosesTheLinkItMarkedClosed) {
    GameServerAt(listener_.port());
    ASSERT_EQ(GameServerConnect(), 0u);
    ASSERT_TRUE(listener_.Accept());
    // The explicit length 4 keeps the three zero bytes, which a plain C string would lose. A first
    // frame is needed because the link counts as connected only once one has come.
    ASSERT_TRUE(listener_.Send(NetFrame(std::string("\x01\0\0\0", 4), 1, 9)));
    ASSERT_TRUE(NetPumpUntil([&] { return reads_.size() == 1; }));
    ASSERT_EQ(iLinkState, static_cast<DWORD>(LINK_CONNECTED));
    // What the deletion refusal does: the answer, and the link marked closed with its socket
    // left open.
    iClientPhase = PHASE_CHARACTER;
    iClientState = STATE_CHAR_DELETE_WAIT;
    iReplyCode = 2;
    // hSocket is still open here, so a clean-up that went by the link state alone would take the
    // link for closed and leave the socket behind.
    iLinkState = LINK_CLOSED;
    MainTick();
    EXPECT_EQ(iClientPhase, static_cast<DWORD>(PHASE_LOGIN));
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_MESSAGE));
    EXPECT_STREQ(szMsgBoxText, "L158");
    EXPECT_EQ(hSocket, kNoSocket);
    EXPECT_TRUE(listener_.PeerClosed());
}
