/*
 * Drives a Winsock-style socket layer over real loopback connections and checks which window
 * messages its network events turn into. A test opens a socket aimed at the listener, which plays
 * the far end, then pumps the message loop and counts the notices its window has collected. The
 * order under test is connect, then room to write, then one read notice per recv while bytes wait,
 * and a close notice once the data is used up. Errors are read with WSAGetLastError right after
 * the failing call, before another call can replace them. The library has to be started before any
 * socket call, which the fixture does for all tests but the last.
 */
#include "platform/socket.h"
#include "platform/testing.h"
#include "tests/support/net_listener.h"
#include "tests/support/net_window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

namespace {

// Lies above WM_USER, the range for a program's own messages. The first test checks that notices
// arrive under exactly this number.
constexpr UINT kMsg = WM_USER + 7;

class SocketTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TestPlatformReset();
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
        EXPECT_EQ(data.wVersion, MAKEWORD(1, 1));
        // Created here and not held as a plain member, because members are built before SetUp runs
        // and the window would then exist before the platform reset.
        window_ = new NetTestWindow();
    }
    void TearDown() override {
        // Closes the sockets a test left open, so none is left to notify the window when it is
        // deleted on the next line. Tests may therefore end without calling closesocket.
        WSACleanup();
        delete window_;
        TestPlatformReset();
    }

    // A socket asking for every event, with its connect to the port started.
    SOCKET ConnectTo(int port) {
        SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
        EXPECT_NE(s, INVALID_SOCKET);
        EXPECT_EQ(
            WSAAsyncSelect(s, window_->hwnd(), kMsg, FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE),
            0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(static_cast<USHORT>(port));
        sa.sin_addr.s_addr = inet_addr("127.0.0.1");
        // The notices were asked for before this call, so the outcome can't slip by unseen. The
        // call does not wait: it either succeeds at once or reports WSAEWOULDBLOCK, and the result
        // follows as FD_CONNECT.
        int r = connect(s, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
        if (r == SOCKET_ERROR) {
            EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
        }
        return s;
    }

    // A socket whose connection to the listener stands (FD_CONNECT seen, accepted).
    SOCKET Connected() {
        SOCKET s = ConnectTo(listener_.port());
        EXPECT_TRUE(listener_.Accept());
        EXPECT_TRUE(NetPumpUntil([&] { return window_->Count(FD_CONNECT, s) == 1; }));
        return s;
    }

    NetTestWindow* window_ = nullptr;
    NetListener listener_;
};

TEST_F(SocketTest, AnAsynchronousConnectNotifiesConnectThenWrite) {
    SOCKET s = ConnectTo(listener_.port());
    // The listener has not accepted yet. A TCP connection already stands when the system has
    // queued it for the listener, so both notices can come before Accept.
    ASSERT_TRUE(NetPumpUntil([&] { return window_->Count(FD_WRITE, s) == 1; }));
    ASSERT_GE(window_->notices().size(), 2u);
    EXPECT_EQ(window_->notices()[0].msg, kMsg);
    EXPECT_EQ(window_->notices()[0].event, FD_CONNECT);
    EXPECT_EQ(window_->notices()[0].error, 0);
    EXPECT_EQ(window_->notices()[0].socket, s);
    EXPECT_EQ(window_->notices()[1].event, FD_WRITE);
    EXPECT_TRUE(listener_.Accept());
    NetPumpFor(30);
    EXPECT_EQ(window_->Count(FD_CONNECT), 1);
    EXPECT_EQ(window_->Count(FD_WRITE), 1); // room to send is told once, not every wake
    EXPECT_EQ(window_->Count(FD_READ) + window_->Count(FD_CLOSE), 0);
}

TEST_F(SocketTest, ServerBytesGiveOneReadUntilTheNextRecv) {
    SOCKET s = Connected();
    ASSERT_TRUE(listener_.Send(std::string(100, 'x')));
    // GetMessageA waits until the watcher wakes the loop; the watchdog bounds the wait.
    while (window_->Count(FD_READ, s) == 0)
        ASSERT_NE(NetGetMessageBounded(), static_cast<UINT>(WM_NULL));
    NetPumpFor(30);
    EXPECT_EQ(window_->Count(FD_READ, s), 1); // not again while nobody has read

    ULONG waiting = 0;
    ASSERT_EQ(ioctlsocket(s, FIONREAD, &waiting), 0);
    EXPECT_EQ(waiting, 100u);
    char buf[128];
    // recv is what allows the next FD_READ. Of 100 bytes 40 are taken, and the 60 left bring a
    // second notice although the server sends nothing new.
    EXPECT_EQ(recv(s, buf, 40, 0), 40);
    ASSERT_TRUE(NetPumpUntil([&] { return window_->Count(FD_READ, s) == 2; })); // 60 bytes remain
    EXPECT_EQ(recv(s, buf, sizeof buf, 0), 60);
    NetPumpFor(30);
    EXPECT_EQ(window_->Count(FD_READ, s), 2); // nothing remains: no third
    // An open connection with nothing to read gives an error, not 0, because 0 means that the peer
    // has ended the stream.
    EXPECT_EQ(recv(s, buf, sizeof buf, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    EXPECT_EQ(window_->Count(FD_CLOSE), 0);
}

TEST_F(SocketTest, UnreadBytesDoNotKeepTheLoopAwake) {
    SOCKET s = Connected();
    ASSERT_TRUE(listener_.Send(std::string(10, 'x')));
    ASSERT_TRUE(NetPumpUntil([&] { return window_->Count(FD_READ, s) == 1; }));
    NetPumpFor(10);
    // The bytes stay unread: the wait must sleep until the watchdog, not spin on them.
    std::clock_t before = std::clock();
    // WM_NULL means that the watchdog ended the wait. std::clock counts processor time, so 300 ms
    // asleep cost next to nothing while a busy loop would use about 300; the limit of 150 lies
    // between the two.
    EXPECT_EQ(NetGetMessageBounded(300), static_cast<UINT>(WM_NULL));
    double cpuMs = 1000.0 * static_cast<double>(std::clock() - before) / CLOCKS_PER_SEC;
    EXPECT_LT(cpuMs, 150.0);
    EXPECT_EQ(window_->Count(FD_READ, s), 1);
}

TEST_F(SocketTest, APeerCloseGivesTheRestOfTheDataThenOneClose) {
    SOCKET s = Connected();
    ASSERT_TRUE(listener_.Send("hello world"));
    // The peer is gone before a single byte is read. The 11 bytes are then taken as 5 and 6, and
    // FD_CLOSE is held back until the second recv has emptied the socket.
    listener_.Close();
    ASSERT_TRUE(NetPumpUntil([&] { return window_->Count(FD_READ, s) == 1; }));
    NetPumpFor(30);
    EXPECT_EQ(window_->Count(FD_CLOSE, s), 0); // the data comes first

    char buf[64];
    EXPECT_EQ(recv(s, buf, 5, 0), 5);
    ASSERT_TRUE(NetPumpUntil([&] { return window_->Count(FD_READ, s) == 2; }));
    EXPECT_EQ(window_->Count(FD_CLOSE, s), 0);
    EXPECT_EQ(recv(s, buf, sizeof buf, 0), 6);
    ASSERT_TRUE(NetPumpUntil([&] { return window_->Count(FD_CLOSE, s) == 1; }));
    EXPECT_EQ(window_->notices().back().error, 0);
    EXPECT_EQ(recv(s, buf, sizeof buf, 0), 0); // the end, as often as asked
    NetPumpFor(30);
    EXPECT_EQ(window_->Count(FD_CLOSE, s), 1);
    EXPECT_EQ(window_->Count(FD_READ, s), 2);
    EXPECT_EQ(closesocket(s), 0);
}

TEST_F(SocketTest, ARefusedConnectGivesConnectWithItsErrorAndNoClose) {
    SOCKET s = ConnectTo(NetRefusingPort());
    ASSERT_TRUE(NetPumpUntil([&] { return window_->Count(FD_CONNECT, s) == 1; }));
    // The failure travels inside the FD_CONNECT notice. A program has to look at the error there
    // before it treats the socket as connected.
    EXPECT_EQ(window_->notices()[0].error, WSAECONNREFUSED);
    NetPumpFor(50);
    EXPECT_EQ(window_->notices().size(), 1u); // no write, no read, no close
    char c = 0;
    EXPECT_EQ(send(s, &c, 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTCONN);
}

TEST_F(SocketTest, SendingToAResetPeerFailsWithoutEndingTheProcess) {
    SOCKET s = Connected();
    listener_.Reset();
    ASSERT_TRUE(NetPumpUntil([&] { return window_->Count(FD_CLOSE, s) == 1; }));
    EXPECT_EQ(window_->notices().back().error, WSAECONNRESET);
    std::string block(4096, 'a');
    int lastError = 0;
    // A send may still be accepted before the reset shows, so up to 50 blocks are tried and the
    // loop stops at the first error. On a POSIX system writing to such a connection raises
    // SIGPIPE, which by default ends the process.
    for (int i = 0; i < 50 && lastError == 0; ++i)
        if (send(s, block.data(), static_cast<int>(block.size()), 0) == SOCKET_ERROR)
            lastError = WSAGetLastError();
    EXPECT_EQ(lastError, WSAECONNRESET); // and the process is still here to see it
    NetPumpFor(30);
    EXPECT_EQ(window_->Count(FD_CLOSE, s), 1);
}

TEST_F(SocketTest, AClosedHandleIsStaleForGoodAndNeverComesBack) {
    SOCKET s = Connected();
    // The bytes are on their way while the socket is still open, so a read notice could be due
    // just as it closes.
    ASSERT_TRUE(listener_.Send("late"));
    EXPECT_EQ(closesocket(s), 0);
    NetPumpFor(30);
    EXPECT_EQ(window_->Count(FD_READ, s), 0); // a closed socket reports nothing more

    char buf[8];
    ULONG n = 0;
    int on = 1;
    EXPECT_EQ(send(s, buf, 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    EXPECT_EQ(recv(s, buf, 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    EXPECT_EQ(ioctlsocket(s, FIONREAD, &n), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    EXPECT_EQ(WSAAsyncSelect(s, window_->hwnd(), kMsg, FD_READ), SOCKET_ERROR);
    EXPECT_EQ(
        setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on),
        SOCKET_ERROR);
    EXPECT_EQ(shutdown(s, SD_BOTH), SOCKET_ERROR);
    EXPECT_EQ(closesocket(s), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);

    SOCKET again = socket(AF_INET, SOCK_STREAM, 0);
    // A new socket must not get the old number, or code that still holds the stale handle would
    // act on someone else's connection.
    EXPECT_NE(again, s);
    EXPECT_NE(again, 65535u);
    closesocket(again);
}

TEST_F(SocketTest, TheCloseSequenceOfTheClientEndsCleanly) {
    SOCKET s = Connected();
    ASSERT_TRUE(listener_.Send("bytes the client never reads"));
    int on = 1;
    EXPECT_EQ(
        setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on), 0);
    // Message 0 with no events switches the notices off. Nothing has pumped the loop since the
    // server's bytes were sent, so no read notice has been delivered before this point.
    EXPECT_EQ(WSAAsyncSelect(s, window_->hwnd(), 0, 0), 0);
    // Ends the sending direction only. Receiving goes on, which is why the loop below can still
    // collect all 28 bytes the server sent.
    EXPECT_EQ(shutdown(s, SD_SEND), 0);
    EXPECT_TRUE(listener_.PeerClosed()); // the far end reads the end of the stream
    char buf[256];
    NetPumpFor(10);
    int total = 0, r;
    while ((r = recv(s, buf, sizeof buf, 0)) > 0)
        total += r;
    EXPECT_EQ(total, 28);
    EXPECT_EQ(shutdown(s, SD_BOTH), 0);
    EXPECT_EQ(closesocket(s), 0);
    NetPumpFor(20);
    EXPECT_EQ(window_->Count(FD_READ) + window_->Count(FD_CLOSE), 0); // notifications were off
}

TEST_F(SocketTest, CallsAndTheirErrors) {
    EXPECT_EQ(socket(AF_INET + 1, SOCK_STREAM, 0), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSAEAFNOSUPPORT);
    EXPECT_EQ(socket(AF_INET, SOCK_STREAM + 1, 0), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSAESOCKTNOSUPPORT);

    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_NE(s, INVALID_SOCKET);
    char c = 0;
    EXPECT_EQ(send(s, &c, 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTCONN);
    // Starts at 7 so that the 0 below must have been written by the call. Asking for waiting bytes
    // works even on a socket that was never connected.
    ULONG n = 7;
    EXPECT_EQ(ioctlsocket(s, FIONREAD, &n), 0);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(ioctlsocket(s, FIONBIO, &n), SOCKET_ERROR); // blocking is not offered
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    int on = 1;
    EXPECT_EQ(setsockopt(s, 0xFFFF, 4, reinterpret_cast<const char*>(&on), sizeof on),
              SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOPROTOOPT);

    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(1);
    // Text that is no address gives INADDR_NONE, and connect refuses that value with
    // WSAEADDRNOTAVAIL before trying anything.
    sa.sin_addr.s_addr = inet_addr("not an address");
    EXPECT_EQ(sa.sin_addr.s_addr, INADDR_NONE);
    EXPECT_EQ(connect(s, reinterpret_cast<const sockaddr*>(&sa), sizeof sa), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEADDRNOTAVAIL);
    // The address is still the bad one, yet the error is now WSAEFAULT: a length too short for a
    // sockaddr_in is noticed before the address is looked at.
    EXPECT_EQ(connect(s, reinterpret_cast<const sockaddr*>(&sa), 4), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
    EXPECT_EQ(WSAAsyncSelect(s, nullptr, kMsg, FD_READ), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    EXPECT_EQ(WSACancelBlockingCall(), SOCKET_ERROR); // there is never a blocking call
    EXPECT_EQ(closesocket(s), 0);
}

TEST_F(SocketTest, NamesAddressesAndByteOrder) {
    EXPECT_EQ(ntohs(htons(0x1234)), 0x1234);
    unsigned char bytes[2];
    USHORT port = htons(0x1234);
    memcpy(bytes, &port, 2);
    EXPECT_EQ(bytes[0], 0x12); // network order: the high byte first
    EXPECT_EQ(bytes[1], 0x34);
    EXPECT_EQ(ntohl(htonl(0x01020304u)), 0x01020304u);

    in_addr a;
    a.s_addr = inet_addr("10.20.30.40");
    unsigned char ab[4];
    memcpy(ab, &a.s_addr, 4);
    EXPECT_EQ(ab[0], 10);
    EXPECT_EQ(ab[3], 40);
    EXPECT_STREQ(inet_ntoa(a), "10.20.30.40");
    EXPECT_EQ(inet_addr(""), INADDR_NONE);

    char name[256];
    ASSERT_EQ(gethostname(name, static_cast<int>(sizeof name)), 0);
    EXPECT_GT(strlen(name), 0u);
    // One byte has no room for a name and its terminator, so the call fails and does not return a
    // cut name.
    char tiny[1];
    EXPECT_EQ(gethostname(tiny, static_cast<int>(sizeof tiny)), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
    hostent* self = gethostbyname(name); // resolves, or falls back to the interfaces
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->h_length, 4);
    ASSERT_NE(self->h_addr_list[0], nullptr);

    // A dotted address is accepted as a name and gives a list of that one address, ended by a null
    // pointer.
    hostent* loop = gethostbyname("127.0.0.1");
    ASSERT_NE(loop, nullptr);
    memcpy(&a.s_addr, loop->h_addr_list[0], 4);
    EXPECT_STREQ(inet_ntoa(a), "127.0.0.1");
    EXPECT_EQ(loop->h_addr_list[1], nullptr);
    // Names under .invalid are reserved and never resolve, so this fails with or without a
    // network.
    EXPECT_EQ(gethostbyname("no-such-host.invalid"), nullptr);
}

// Does without the fixture, whose SetUp would already have started the library. The first calls
// here need it stopped.
TEST(SocketLibrary, VersionsAndCallsBeforeTheStart) {
    WSADATA data;
    EXPECT_EQ(socket(AF_INET, SOCK_STREAM, 0), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    // Version 1.0 is refused, and the refusal does not count as a start: the one cleanup further
    // down is enough to close the socket.
    EXPECT_EQ(WSAStartup(MAKEWORD(1, 0), &data), WSAVERNOTSUPPORTED);
    EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0); // a newer request is granted 1.1
    EXPECT_EQ(data.wVersion, MAKEWORD(1, 1));
    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_NE(s, INVALID_SOCKET);
    EXPECT_EQ(WSACleanup(), 0); // the last cleanup closes what is still open
    EXPECT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    // Starting the library again does not bring old handles back. s was closed by the cleanup and
    // stays unknown.
    EXPECT_EQ(closesocket(s), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    EXPECT_EQ(WSACleanup(), 0);
}

} // namespace
