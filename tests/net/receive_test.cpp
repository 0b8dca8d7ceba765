// The receive path of one read over real loopback sockets: frames joined into one plain
// stream, partial frames kept for the next read, bad frames, and the read limits.
#include "net/lobby.h"
#include "net/net.h"
#include "platform/socket.h"
#include "shell/shell.h"
#include "tests/support/net_fixture.h"
#include "tests/support/net_listener.h"
#include "ui/ui.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string U32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

class ReceiveTest : public NetClientTest {
  protected:
    // Connects the client to the listener with the given framing and waits until it stands.
    void Connect(int mode) { ConnectTo(listener_, mode); }
    void ConnectTo(NetListener& listener, int mode) {
        if (mode == 0) {
            for (int i = 0; i < 3; ++i) {
                snprintf(szLoginServerIP[i], sizeof szLoginServerIP[i], "127.0.0.1");
                iLoginServerPort[i] = static_cast<DWORD>(listener.port());
            }
            ASSERT_EQ(LoginServerConnect(), 0u);
        } else {
            iServerIndex = 0;
            snprintf(aServerList[0].m_szIP, sizeof aServerList[0].m_szIP, "127.0.0.1");
            aServerList[0].m_wPort = static_cast<WORD>(listener.port());
            ASSERT_EQ(GameServerConnect(), 0u);
        }
        ASSERT_EQ(iLinkMode, static_cast<DWORD>(mode));
        ASSERT_TRUE(listener.Accept());
        ASSERT_TRUE(NetPumpUntil([&] { return window_->Count(FD_CONNECT) >= 1; }));
    }
    bool Sent(const std::string& bytes, size_t reads) {
        return listener_.Send(bytes) && NetPumpUntil([&] { return readResults_.size() >= reads; });
    }
    NetListener listener_;
};

TEST_F(ReceiveTest, ThreeFramesInOneReadMakeOneStreamAcrossTheirBorders) {
    Connect(0);
    std::string a = U32(1), b = U32(5) + "OrvaneLoginServer", c = U32(0);
    // The second message starts in the second frame and ends in the third.
    std::string bytes = NetFrame(a, 0, 0x21) + NetFrame(b.substr(0, 9), 0, 0x99) +
                        NetFrame(b.substr(9) + c, 0, 0xFE);
    EXPECT_EQ(iLinkState, static_cast<DWORD>(LINK_CONNECTING));
    ASSERT_TRUE(Sent(bytes, 1));
    ASSERT_EQ(readResults_, std::vector<int>{RECV_PLAIN});
    EXPECT_EQ(reads_[0], a + b + c);
    EXPECT_EQ(iLinkState, static_cast<DWORD>(LINK_CONNECTED));
    EXPECT_EQ(iRecvKeptLen, 0);
}

TEST_F(ReceiveTest, AFrameSplitAcrossReadsArrivesWhole) {
    Connect(1);
    std::string body = U32(30) + std::string(276, 'c');
    std::string first = NetFrame(U32(16), 1, 7), second = NetFrame(body, 1, 200);
    struct Cut {
        const char* name;
        size_t at; // where the bytes of the second frame are cut
    };
    for (Cut cut :
         {Cut{"inside the header", 2}, Cut{"after the header", 4}, Cut{"inside the body", 100}}) {
        SCOPED_TRACE(cut.name);
        reads_.clear();
        readResults_.clear();
        ASSERT_TRUE(Sent(first + second.substr(0, cut.at), 1));
        EXPECT_EQ(reads_, std::vector<std::string>{U32(16)}); // the whole frame is applied now
        EXPECT_EQ(iRecvKeptLen, static_cast<int>(cut.at));
        ASSERT_TRUE(Sent(second.substr(cut.at), 2));
        ASSERT_EQ(reads_.size(), 2u);
        EXPECT_EQ(reads_[1], body);
        EXPECT_EQ(iRecvKeptLen, 0);
    }
    // Only part of a frame so far: nothing to apply, nothing lost.
    reads_.clear();
    readResults_.clear();
    ASSERT_TRUE(Sent(second.substr(0, 50), 1));
    EXPECT_EQ(readResults_, std::vector<int>{RECV_EMPTY});
    ASSERT_TRUE(Sent(second.substr(50), 2));
    EXPECT_EQ(reads_, std::vector<std::string>{body});
}

TEST_F(ReceiveTest, ReadsBeyondTheLimitComeInPortions) {
    Connect(1);
    std::string all, bytes;
    for (int i = 0; i < 6; ++i) {
        std::string body(9000, static_cast<char>('a' + i));
        all += body;
        bytes += NetFrame(body, 1, static_cast<unsigned>(i * 40));
    }
    ASSERT_TRUE(listener_.Send(bytes)); // 54024 bytes: more than one game read takes
    std::string got;
    ASSERT_TRUE(NetPumpUntil([&] {
        got.clear();
        for (const std::string& r : reads_)
            got += r;
        return got.size() >= all.size();
    }));
    EXPECT_GE(reads_.size(), 2u);
    EXPECT_EQ(got, all);
}

TEST_F(ReceiveTest, FramesWithoutAPlainByteApplyNothing) {
    Connect(0);
    // Frames of no body at all give no plain byte; a good frame before them in the same read
    // is lost as well.
    ASSERT_TRUE(Sent(NetFrame("", 0, 1) + NetFrame("", 0, 2), 1));
    EXPECT_EQ(readResults_, std::vector<int>{RECV_BAD_FRAME});
    EXPECT_TRUE(reads_.empty());
    EXPECT_EQ(iRecvKeptLen, 0);
    EXPECT_EQ(iLinkState, static_cast<DWORD>(LINK_CONNECTING)); // no frame ever counted
}

// A header whose length no buffer can hold (4 + L above 65535) is a corrupt stream: on
// either connection the link ends at once, the game link with the disconnect's text, even
// before any frame was read. Waiting for its bytes would swallow every frame behind it.
TEST_F(ReceiveTest, ALengthThatCanNeverFitEndsTheLink) {
    struct Case {
        int mode;
        unsigned length;
        bool goodFrameFirst; // a whole frame before it in the same read
    } cases[] = {{0, 65532, false}, {0, 65535, true}, {1, 65532, true}, {1, 65535, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << ", length " << c.length);
        NetListener listener;
        bDisconnectShown = 0;
        szErrorText[0] = 0;
        ConnectTo(listener, c.mode);
        routeReads_ = false; // the read goes through the connection's own handling
        const unsigned notLen = ~c.length & 0xFFFF;
        std::string header = {static_cast<char>(notLen & 0xFF), static_cast<char>(notLen >> 8),
                              '\x55', c.mode ? '\x00' : '\xFF'};
        std::string bytes = (c.goodFrameFirst ? NetFrame(U32(1), c.mode, 4) : "") + header +
                            std::string(100, 'x') + NetFrame(U32(1), c.mode, 5);
        int reads = window_->Count(FD_READ);
        ASSERT_TRUE(listener.Send(bytes));
        ASSERT_TRUE(NetPumpUntil([&] { return window_->Count(FD_READ) > reads; }));
        DWORD s = hSocket;
        EXPECT_EQ(c.mode == 0 ? LoginFramesRead(s) : GameFramesRead(s), 0);
        EXPECT_EQ(hSocket, kNoSocket);
        EXPECT_EQ(iLinkState, static_cast<DWORD>(LINK_CLOSED));
        EXPECT_EQ(iRecvKeptLen, 0);
        EXPECT_TRUE(listener.PeerClosed());
        EXPECT_STREQ(szErrorText, c.mode == 1 ? "L747" : "");
        routeReads_ = true;
    }
}

// The longest frame the buffers hold (4 + 65531 bytes) is still waited for and completed.
TEST_F(ReceiveTest, TheLongestFrameThatFitsIsCompletedAcrossReads) {
    Connect(1);
    std::string body = U32(51) + std::string(65531 - 4, 'b');
    std::string frame = NetFrame(body, 1, 77);
    ASSERT_TRUE(Sent(frame.substr(0, 30000), 1));
    EXPECT_EQ(readResults_.back(), RECV_EMPTY);
    ASSERT_TRUE(listener_.Send(frame.substr(30000)));
    ASSERT_TRUE(NetPumpUntil([&] { return !reads_.empty(); }));
    EXPECT_EQ(reads_[0], body);
    EXPECT_EQ(iRecvKeptLen, 0);
    EXPECT_NE(hSocket, kNoSocket);
}

TEST_F(ReceiveTest, ABadFrameClosesTheLoginLinkButNotTheGameLink) {
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        NetListener listener;
        ConnectTo(listener, mode);
        readResults_.clear();
        ASSERT_TRUE(listener.Send(NetFrame(U32(16), mode, 9)));
        ASSERT_TRUE(NetPumpUntil([&] { return readResults_.size() == 1; }));
        ASSERT_EQ(iLinkState, static_cast<DWORD>(LINK_CONNECTED));

        routeReads_ = false; // the next read goes through the connection's own handling
        int reads = window_->Count(FD_READ);
        ASSERT_TRUE(listener.Send(NetFrame("", mode, 1)));
        ASSERT_TRUE(NetPumpUntil([&] { return window_->Count(FD_READ) > reads; }));
        DWORD s = hSocket;
        EXPECT_EQ(mode == 0 ? LoginFramesRead(s) : GameFramesRead(s), 0);
        if (mode == 0) {
            EXPECT_EQ(hSocket, kNoSocket);
            EXPECT_EQ(iLinkState, static_cast<DWORD>(LINK_CLOSED));
            EXPECT_TRUE(listener.PeerClosed());
        } else {
            EXPECT_EQ(hSocket, s);
            EXPECT_EQ(iLinkState, static_cast<DWORD>(LINK_CONNECTED));
            ASSERT_TRUE(listener.Send(NetFrame(U32(1), 1, 2)));
            ASSERT_TRUE(NetPumpUntil([&] { return window_->Count(FD_READ) > reads + 1; }));
            EXPECT_EQ(GameFramesRead(s), 4); // the link goes on with the next frame
        }
        routeReads_ = true;
    }
}

} // namespace
