// The socket client: the library's life, the local addresses, the two connects, the routing
// of notifications, the closes and the error texts.
#include "net/lobby.h"
#include "net/net.h"
#include "platform/socket.h"
#include "shell/message.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "ui/ui.h"
#include "tests/support/net_fixture.h"
#include "tests/support/net_listener.h"
#include "tests/support/registry_fixture.h"
#include "shell/settings.h"
#include "ui/ui_state.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace {

class SocketClientTest : public NetClientTest {
  protected:
    // All three slots get the same address, so whichever index LoginServerConnect settles on leads
    // to the one listener.
    void LoginServersAt(int port) {
        for (int i = 0; i < 3; ++i) {
            snprintf(szLoginServerIP[i], sizeof szLoginServerIP[i], "127.0.0.1");
            iLoginServerPort[i] = static_cast<DWORD>(port);
        }
    }
    // Selects slot 3 as well as filling it, since GameServerConnect takes its target from
    // iServerIndex. The snprintf bound keeps the address terminated within its field.
    void GameServerAt(const char* ip, int port) {
        iServerIndex = 3;
        snprintf(aServerList[3].m_szIP, sizeof aServerList[3].m_szIP, "%s", ip);
        aServerList[3].m_wPort = static_cast<WORD>(port);
    }
    // A game link that has received its first frame, as the handlers leave it.
    void GameLinkUp() {
        GameServerAt("127.0.0.1", listener_.port());
        ASSERT_EQ(GameServerConnect(), 0u);
        ASSERT_TRUE(listener_.Accept());
        // The explicit length 4 keeps the zero bytes, which would otherwise end the string after
        // \x10. The 1 matches iLinkMode on a game link; the login test passes 0 here.
        ASSERT_TRUE(listener_.Send(NetFrame(std::string("\x10\0\0\0", 4), 1, 5)));
        // Expects an empty reads_, so this helper suits the start of a test. Later links in the
        // same test must wait for a higher count.
        ASSERT_TRUE(NetPumpUntil([&] { return reads_.size() == 1; }));
        ASSERT_EQ(iLinkState, static_cast<DWORD>(LINK_CONNECTED));
    }
    NetListener listener_;
};

TEST(WsaErrorText, TheTableInOrderAndTheUnknownCode) {
    EXPECT_STREQ(WsaErrorText(10035),
                 "WSAEWOULDBLOCK: Resource temporarily unavailable (Would block)");
    EXPECT_STREQ(WsaErrorText(10061), "WSAECONNREFUSED: Connection refused");
    EXPECT_STREQ(WsaErrorText(11004), "WSANO_DATA: Valid name, no data record of requested type");
    EXPECT_STREQ(WsaErrorText(12345), "Unknown error");
    EXPECT_STREQ(WsaErrorText(0), "Unknown error");
    std::set<DWORD> codes;
    DWORD previous = 0;
    for (const WsaErrorEntry& e : aWsaErrors) {
        // Strictly rising codes starting above 0 rule out duplicates and a zero entry, which is
        // why code 0 gets the unknown text above. A duplicate would also hide its second text from
        // the lookup check below.
        EXPECT_GT(e.code, previous);
        previous = e.code;
        codes.insert(e.code);
        EXPECT_EQ(strncmp(e.text, "WSA", 3), 0) << e.code;
        EXPECT_STREQ(WsaErrorText(e.code), e.text);
    }
    EXPECT_EQ(codes.size(), 51u);
}

TEST_F(SocketClientTest, TheLibraryStartsOnceAndCleansUpTheLink) {
    EXPECT_EQ(bWinsockReady, 1u);
    LoginServersAt(listener_.port());
    // No frame is sent, so the cleanup meets a socket that is still connecting and has to close
    // that too, not just a connected one.
    ASSERT_EQ(LoginServerConnect(), 0u);
    ASSERT_TRUE(listener_.Accept());
    EXPECT_EQ(WinsockCleanup(), 1u);
    EXPECT_EQ(bWinsockReady, 0u);
    EXPECT_EQ(hSocket, kNoSocket);
    EXPECT_TRUE(listener_.PeerClosed()); // the connecting socket was closed on the way out
    EXPECT_EQ(WinsockCleanup(), 1u);     // a second call does nothing
}

TEST_F(SocketClientTest, LocalAddresses) {
    EXPECT_EQ(LocalIpListGet(), 0u);
    EXPECT_GE(iLocalIPCount, 1u);
    EXPECT_EQ(inet_addr(szLocalIP[0]) != INADDR_NONE, true) << szLocalIP[0];

    // A host with twelve addresses lists its first ten.
    ULONG addrs[12];
    // Twelve addresses plus the null pointer that ends a hostent address list.
    char* list[13];
    for (int i = 0; i < 12; ++i) {
        char text[16];
        snprintf(text, sizeof text, "10.0.0.%d", i + 1);
        // inet_addr gives network byte order, the layout hostent entries use. The list holds
        // pointers into addrs, so the array has to stay alive through the call.
        addrs[i] = inet_addr(text);
        list[i] = reinterpret_cast<char*>(&addrs[i]);
    }
    list[12] = nullptr;
    char* aliases[1] = {nullptr};
    char name[] = "many";
    hostent host{name, aliases, AF_INET, 4, list};
    memset(szLocalIP, 0, sizeof szLocalIP);
    iLocalIPCount = 0;
    LocalIpListFromHost(&host);
    EXPECT_EQ(iLocalIPCount, 10u);
    EXPECT_STREQ(szLocalIP[0], "10.0.0.1");
    EXPECT_STREQ(szLocalIP[9], "10.0.0.10");
}

TEST_F(SocketClientTest, LoginConnectStartsAndNotificationsAreRouted) {
    LoginServersAt(listener_.port());
    iSendQueueLen = 0;
    // Nine bytes waiting from before the connect; had they survived, they would go out ahead of
    // the new connection's own messages.
    SendQueueAppend("left over", 9);
    // Zero means the connect was started, not finished: the state is still LINK_CONNECTING, and
    // the outcome arrives later as a window message.
    ASSERT_EQ(LoginServerConnect(), 0u);
    EXPECT_LE(iLoginServerIndex, 2u);
    EXPECT_NE(hSocket, kNoSocket);
    EXPECT_EQ(iLinkState, static_cast<DWORD>(LINK_CONNECTING));
    EXPECT_EQ(iLinkMode, 0u);
    EXPECT_EQ(iSendQueueLen, 0); // a new connection starts with an empty queue
    ASSERT_TRUE(listener_.Accept());
    ASSERT_TRUE(NetPumpUntil([&] { return window_->Count(FD_WRITE) == 1; }));
    EXPECT_EQ(window_->notices()[0].msg, static_cast<UINT>(WM_LOGIN_SOCKET));
    EXPECT_EQ(window_->notices()[0].socket, hSocket);
    EXPECT_EQ(iLinkState,
              static_cast<DWORD>(LINK_CONNECTING)); // the connect notice changes nothing

    // A frame makes the link connected; the server's close closes it.
    ASSERT_TRUE(listener_.Send(NetFrame(std::string("\x05\0\0\0", 4), 0, 77)));
    ASSERT_TRUE(NetPumpUntil([&] { return reads_.size() == 1; }));
    EXPECT_EQ(iLinkState, static_cast<DWORD>(LINK_CONNECTED));
    listener_.Close();
    ASSERT_TRUE(NetPumpUntil([&] { return iLinkState == LINK_CLOSED; }));
    EXPECT_EQ(hSocket, kNoSocket);
    EXPECT_EQ(bDisconnectShown, 0u); // the login connection shows nothing
}

TEST_F(SocketClientTest, ConnectFailuresLeaveTheirText) {
    LoginServersAt(1);
    // Replaces the address in all three slots, as any of them may be chosen. The text is no dotted
    // address, so the connect fails at once with 2 and creates no lasting socket.
    for (int i = 0; i < 3; ++i)
        snprintf(szLoginServerIP[i], sizeof szLoginServerIP[i], "no address");
    EXPECT_EQ(LoginServerConnect(), 2u);
    EXPECT_EQ(hSocket, kNoSocket);
    EXPECT_STREQ(szMsgBoxText, "connect failed: WSAEADDRNOTAVAIL: Cannot assign requested address");
    EXPECT_EQ(iLinkState, static_cast<DWORD>(LINK_IDLE));

    // Emptied so that the next check cannot pass on the text left by the login failure.
    szMsgBoxText[0] = 0;
    iServerIndex = 20; // outside the list
    EXPECT_EQ(GameServerConnect(), 2u);
    EXPECT_STREQ(szMsgBoxText, "connect failed: WSAEADDRNOTAVAIL: Cannot assign requested address");

    // A server text that fills its field without a terminator is read within the field.
    iServerIndex = 0;
    memset(aServerList[0].m_szIP, '7', sizeof aServerList[0].m_szIP);
    EXPECT_EQ(GameServerConnect(), 2u);
    EXPECT_EQ(hSocket, kNoSocket);
}

TEST_F(SocketClientTest, ARefusedConnectIsLeftToTheWaitingState) {
    GameServerAt("127.0.0.1", NetRefusingPort());
    // The refusal is not visible in the return value; it comes as the error part of the FD_CONNECT
    // notice pumped below.
    ASSERT_EQ(GameServerConnect(), 0u);
    EXPECT_EQ(iLinkMode, 1u);
    ASSERT_TRUE(NetPumpUntil([&] { return window_->Count(FD_CONNECT) == 1; }));
    EXPECT_EQ(window_->notices()[0].error, WSAECONNREFUSED);
    // Keeps pumping after the notice so that a late state change or an FD_CLOSE would have time to
    // show up.
    NetPumpFor(30);
    EXPECT_EQ(iLinkState, static_cast<DWORD>(LINK_CONNECTING));
    EXPECT_EQ(window_->Count(FD_CLOSE), 0);
    GameServerDisconnect(); // still connecting: nothing is closed
    EXPECT_NE(hSocket, kNoSocket);

    // The next connect closes the socket left behind before it replaces hSocket.
    DWORD old = hSocket;
    GameServerAt("127.0.0.1", listener_.port());
    ASSERT_EQ(GameServerConnect(), 0u);
    EXPECT_NE(hSocket, old);
    ULONG n;
    // A call on the old handle failing with WSAENOTSOCK proves that the socket was really closed,
    // not merely forgotten when hSocket was overwritten.
    EXPECT_EQ(ioctlsocket(old, FIONREAD, &n), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
}

TEST_F(SocketClientTest, AStaleNotificationIsIgnored) {
    GameLinkUp();
    DWORD live = hSocket;
    // live + 1000 differs from hSocket, as a message still queued for an earlier socket would.
    // Both event handlers and the direct close call must leave the live link alone.
    LoginSocketEvent(hMainWnd, live + 1000, WSAMAKESELECTREPLY(FD_CLOSE, 0));
    GameSocketEvent(hMainWnd, live + 1000, WSAMAKESELECTREPLY(FD_CLOSE, 0));
    GameSocketOnClose(live + 1000);
    EXPECT_EQ(hSocket, live);
    EXPECT_EQ(iLinkState, static_cast<DWORD>(LINK_CONNECTED));
    EXPECT_EQ(bDisconnectShown, 0u);
}

TEST_F(SocketClientTest, TheGameServerClosingShowsTheDisconnectOnce) {
    GameLinkUp();
    // Set by hand, so that the loss has something to clear.
    bWorldEntered = 1;
    listener_.Close();
    ASSERT_TRUE(NetPumpUntil([&] { return iLinkState == LINK_CLOSED; }));
    EXPECT_EQ(hSocket, kNoSocket);
    EXPECT_EQ(bWorldEntered, 0u);
    EXPECT_EQ(bDisconnectShown, 1u);
    EXPECT_STREQ(szErrorText, "L747");

    // A second loss before the state machine clears the flag keeps the first text.
    snprintf(szErrorText, sizeof szErrorText, "a refusal");
    // bDisconnectShown is still 1 from the first loss, which is what protects the text written
    // above.
    NetListener second;
    GameServerAt("127.0.0.1", second.port());
    ASSERT_EQ(GameServerConnect(), 0u);
    ASSERT_TRUE(second.Accept());
    ASSERT_TRUE(second.Send(NetFrame(std::string("\x10\0\0\0", 4), 1, 5)));
    // reads_ counts over both links, hence 2. Waiting for it first also makes sure the LINK_CLOSED
    // seen next belongs to this link and not to the first.
    ASSERT_TRUE(NetPumpUntil([&] { return reads_.size() == 2; }));
    second.Close();
    ASSERT_TRUE(NetPumpUntil([&] { return iLinkState == LINK_CLOSED; }));
    EXPECT_STREQ(szErrorText, "a refusal");
}

// Only the closing results of a flush (an error after a long silence, nothing sent) end the
// socket, seen from the server's end of a real connection; the harmless ones leave it
// working for the next flush.
TEST_F(SocketClientTest, FlushResultsCloseTheSocketOnlyWhereTheyMust) {
    struct Case {
        const char* name;
        int result;
        int error;
        DWORD idle;
        bool closes;
    };
    // The pair 3600 and 3601 marks the limit: an error closes the socket only when the idle count
    // is above 3600. Would block is tried at 5000 to show that it is harmless even past that
    // limit.
    const Case cases[] = {
        {"all sent", 12, 0, 0, false},
        {"would block", SOCKET_ERROR, WSAEWOULDBLOCK, 5000, false},
        {"error, server heard lately", SOCKET_ERROR, WSAECONNRESET, 3600, false},
        {"error after long silence", SOCKET_ERROR, WSAECONNRESET, 3601, true},
        {"nothing sent", 0, 0, 0, true},
    };
    // Static because the lambda below becomes a plain function pointer, which cannot capture the
    // loop variable.
    static const Case* gCase = nullptr;
    auto* realSend = pfnFrameSend;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NetListener server;
        GameServerAt("127.0.0.1", server.port());
        ASSERT_EQ(GameServerConnect(), 0u);
        ASSERT_TRUE(server.Accept());
        ASSERT_TRUE(NetPumpUntil([&] { return window_->Count(FD_CONNECT) >= 1; }));
        DWORD s = hSocket;
        gCase = &c;
        pfnFrameSend = [](DWORD, const BYTE*, int len) {
            if (gCase->result == SOCKET_ERROR) WSASetLastError(gCase->error);
            return gCase->result > 0 ? len : gCase->result;
        };
        iIdleTicks = c.idle;
        const std::string m("\x21\0\0\0", 4);
        SendQueueAppend(m.data(), 4);
        SendQueueFlush();
        pfnFrameSend = realSend;
        EXPECT_EQ(hSocket, s); // the keep-alive ends the link itself
        // An expected close gets a long wait, which ends as soon as it arrives. Where none is
        // expected the full wait is always spent, so it is kept short.
        EXPECT_EQ(server.PeerClosed(c.closes ? 2000 : 100), c.closes);
        if (!c.closes) {
            // The socket still carries the next flush.
            SendQueueReset();
            SendQueueAppend(m.data(), 4);
            EXPECT_EQ(SendQueueFlush(), 1u);
            // Four header bytes plus the four message bytes, sent by the real function restored
            // above.
            EXPECT_EQ(server.Receive(8).size(), 8u);
        }
        SendQueueReset();
        // The link never received a frame, so GameServerDisconnect would leave it open as still
        // connecting. The socket and state are therefore reset directly for the next case.
        if (hSocket != kNoSocket) SocketCloseSequence(hSocket);
        hSocket = kNoSocket;
        iLinkState = LINK_IDLE;
    }
    iIdleTicks = 0;
}

TEST_F(SocketClientTest, DisconnectsByLinkStateAndClientState) {
    struct Case {
        const char* name;
        DWORD clientState;
        bool shown;
        bool saved; // the character's settings were written
    };
    RegistryScratch registry;
    // The server name and the character name in the selected slot form the last two parts of the
    // registry key read below.
    snprintf(aServerList[3].m_szName, sizeof aServerList[3].m_szName, "Srv");
    iCharIndex = 1;
    snprintf(aCharacterSlots[1].m_szName, sizeof aCharacterSlots[1].m_szName, "Hero");
    for (const Case& c :
         {Case{"character screens", STATE_CHAR_SELECT, true, false},
          Case{"play", STATE_PLAY, true, true}, Case{"leaving", STATE_LEAVE, false, false}}) {
        SCOPED_TRACE(c.name);
        // Removes what an earlier case saved; otherwise the leaving case would find the 7 written
        // by the play case.
        RegDeleteSubKey(HKEY_CURRENT_USER, kRegistryParent, "Brox\\Orvane\\Srv\\Hero");
        aSkillLevelChoice[0] = 7;
        NetListener server;
        GameServerAt("127.0.0.1", server.port());
        ASSERT_EQ(GameServerConnect(), 0u);
        ASSERT_TRUE(server.Accept());
        // reads_ keeps growing over the cases, so each waits for one more than it started with.
        size_t before = reads_.size();
        ASSERT_TRUE(server.Send(NetFrame(std::string("\x10\0\0\0", 4), 1, 5)));
        ASSERT_TRUE(NetPumpUntil([&] { return reads_.size() == before + 1; }));
        // A flag left at 1 by the previous case would suppress the text, as a second loss does.
        bDisconnectShown = 0;
        szErrorText[0] = 0;
        bWorldEntered = 1;
        iClientState = c.clientState;
        GameServerDisconnect();
        EXPECT_EQ(hSocket, kNoSocket);
        EXPECT_EQ(iLinkState, static_cast<DWORD>(LINK_CLOSED));
        EXPECT_EQ(bWorldEntered, 0u);
        EXPECT_EQ(bDisconnectShown, c.shown ? 1u : 0u);
        EXPECT_STREQ(szErrorText, c.shown ? "L747" : "");
        EXPECT_TRUE(server.PeerClosed());
        DWORD level = 0;
        // When nothing was saved the read returns 0 and level keeps its starting 0; after a save
        // it returns 1 with the 7 chosen above.
        EXPECT_EQ(RegReadDword(&level, HKEY_CURRENT_USER, "Software\\Brox\\Orvane\\Srv\\Hero",
                               "SkillLevel1"),
                  c.saved ? 1u : 0u);
        EXPECT_EQ(level, c.saved ? 7u : 0u);

        // Cleared so that a second disconnect that wrongly acted would set it again in the states
        // that show one.
        bDisconnectShown = 0;
        GameServerDisconnect(); // the link is closed already: nothing at all
        EXPECT_EQ(bDisconnectShown, 0u);
    }

    // The login link closes only once connected, and shows nothing.
    NetListener login;
    LoginServersAt(login.port());
    ASSERT_EQ(LoginServerConnect(), 0u);
    ASSERT_TRUE(login.Accept());
    LoginServerDisconnect();
    EXPECT_NE(hSocket, kNoSocket);
    // Sets the state directly instead of sending a frame; the same call that was ignored a moment
    // ago now closes the socket.
    iLinkState = LINK_CONNECTED;
    LoginServerDisconnect();
    EXPECT_EQ(hSocket, kNoSocket);
    EXPECT_EQ(iLinkState, static_cast<DWORD>(LINK_CLOSED));
    EXPECT_TRUE(login.PeerClosed());
    // These globals outlive the fixture object, so the character slots, index and skill choice are
    // put back for the tests that follow.
    memset(aCharacterSlots, 0, sizeof aCharacterSlots);
    iCharIndex = 0;
    aSkillLevelChoice[0] = 1;
}

} // namespace
