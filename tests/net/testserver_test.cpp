// The client and the test server exchange frames over loopback: the server speaks first,
// the client's queued requests reach it as frames and requests, and its answers come back.
#include "net/lobby.h"
#include "net/net.h"
#include "platform/socket.h"
#include "shell/shell.h"
#include "tests/support/net_fixture.h"
#include "tools/testserver/server.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace testserver;

class TestServerExchange : public NetClientTest {
  protected:
    void Send(const std::string& m) {
        SendQueueAppend(m.data(), static_cast<int>(m.size()));
        ASSERT_EQ(SendQueueFlush(), 1u);
    }
    bool ReadsReach(size_t n) {
        return NetPumpUntil([&] { return reads_.size() >= n; });
    }
    TestServer server_;
};

TEST_F(TestServerExchange, LoginHandshakeInLoginFraming) {
    ASSERT_TRUE(server_.Start(LoginDemoScenario(29100)));
    for (int i = 0; i < 3; ++i) {
        snprintf(szLoginServerIP[i], sizeof szLoginServerIP[i], "127.0.0.1");
        iLoginServerPort[i] = static_cast<DWORD>(server_.port());
    }
    ASSERT_EQ(LoginServerConnect(), 0u);
    ASSERT_TRUE(ReadsReach(1));
    EXPECT_EQ(reads_[0], Msg(5, "OrvaneLoginServer"));

    std::string clientTag = Msg(5, "OrvaneClient" + U8(1) + U8(2) + U8(3));
    Send(clientTag);
    ASSERT_TRUE(ReadsReach(2));
    EXPECT_EQ(reads_[1], Msg(6, "BROXOnline"));

    std::string login = Msg(7, Text("account", 20) + Text("secret", 10));
    Send(login);
    ASSERT_TRUE(ReadsReach(3));
    ASSERT_EQ(reads_[2].size(), 4u + 1u + 72u);
    EXPECT_EQ(ReadU32(reads_[2], 0), 16u);
    EXPECT_EQ(reads_[2][4], 1);
    EXPECT_EQ(reads_[2].substr(5 + 32, 9), "127.0.0.1");

    ASSERT_TRUE(server_.WaitRequests(2));
    std::vector<Request> requests = server_.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].bytes, clientTag);
    EXPECT_EQ(requests[1].bytes, login);
    for (const ReceivedFrame& f : server_.Frames())
        EXPECT_EQ(f.flag, 0xFF);

    // The client closes; the server sees its end.
    iLinkState = LINK_CONNECTED;
    LoginServerDisconnect();
    EXPECT_TRUE(server_.WaitClosedByClient(1));
}

TEST_F(TestServerExchange, GameFramingAndServerFramesSplitAndJoined) {
    ASSERT_TRUE(server_.Start(GameDemoScenario()));
    iServerIndex = 0;
    snprintf(aServerList[0].m_szIP, sizeof aServerList[0].m_szIP, "127.0.0.1");
    aServerList[0].m_wPort = static_cast<WORD>(server_.port());
    ASSERT_EQ(GameServerConnect(), 0u);
    ASSERT_TRUE(ReadsReach(1));
    EXPECT_EQ(reads_[0], Msg(5, "OrvaneGameServer"));

    // The tag and the account, each answered.
    Send(Msg(5, "OrvaneClient" + U8(1) + U8(2) + U8(3)));
    ASSERT_TRUE(ReadsReach(2));
    EXPECT_EQ(reads_[1], Msg(6, "BROXOnline"));
    Send(Msg(7, Text("account", 20) + Text("secret", 10)));
    ASSERT_TRUE(ReadsReach(3));
    EXPECT_EQ(reads_[2], Msg(16));

    // Two requests of one moment leave as one frame, which the server splits by their sizes.
    std::string ping = Msg(0), list = Msg(33);
    SendQueueAppend(ping.data(), 4);
    SendQueueAppend(list.data(), 4);
    ASSERT_EQ(SendQueueFlush(), 1u);
    ASSERT_TRUE(server_.WaitRequests(4));
    ASSERT_EQ(server_.Frames().size(), 3u);
    EXPECT_EQ(server_.Frames()[2].flag, 0x00);
    EXPECT_EQ(server_.Frames()[2].body, ping + list);
    EXPECT_EQ(server_.Requests()[3].code, 33u);
    // The answers: the pong, then the three character slots.
    ASSERT_TRUE(NetPumpUntil([&] {
        std::string all;
        for (size_t i = 3; i < reads_.size(); ++i)
            all += reads_[i];
        return all.size() >= 4 + 4 + 276;
    }));
    EXPECT_TRUE(server_.Refusals().empty()) << server_.Refusals()[0];

    // A frame the server sends in two pieces arrives whole.
    Framing framing{KeysFromEnvironment(), 1};
    std::string frame = FrameEncode(framing, Msg(35, U8(0xFF)), 0x42, 0x00);
    size_t before = reads_.size();
    server_.Push({Raw(frame.substr(0, 3))});
    NetPumpFor(30);
    EXPECT_EQ(reads_.size(), before);
    server_.Push({Raw(frame.substr(3))});
    ASSERT_TRUE(ReadsReach(before + 1));
    EXPECT_EQ(reads_.back(), Msg(35, U8(0xFF)));
}

} // namespace
