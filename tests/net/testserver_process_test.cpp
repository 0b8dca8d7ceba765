// The test server as the demo runs it, a process of its own ("testserver --demo"), on ports it
// chose: its login server lists its game server, and the game server's world takes a client
// from the login to the world and moves it.
#include "tests/support/net_process.h"
#include "tools/testserver/world.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace testserver;

TEST(TestServerProcess, TheDemoWorldAsItsOwnProcess) {
    TestServerProcess server;
    ASSERT_TRUE(server.Start(
        {"--demo", "--login-port", "0", "--game-port", "0", "--seed", "5", "--step-ms", "40"}));
    ASSERT_EQ(server.loginPorts().size(), 1u);

    // The login server names the game server's port.
    NetPeer login(0);
    ASSERT_TRUE(login.Connect(server.loginPorts()[0]));
    EXPECT_EQ(login.NextBody(), Msg(5, "OrvaneLoginServer"));
    ASSERT_TRUE(login.Send(Msg(5, "OrvaneClient" + U8(1) + U8(0) + U8(0))));
    EXPECT_EQ(login.NextBody(), Msg(6, "BROXOnline"));
    ASSERT_TRUE(login.Send(Msg(7, Text("account", 20) + Text("secret", 10))));
    const std::string list = login.NextBody();
    ASSERT_EQ(list.size(), 4u + 1u + 72u);
    EXPECT_EQ(static_cast<int>(static_cast<unsigned char>(list[5 + 64]) |
                               (static_cast<unsigned char>(list[5 + 65]) << 8)),
              server.gamePort());

    NetPeer game(1);
    ASSERT_TRUE(game.Connect(server.gamePort()));
    EXPECT_EQ(game.NextBody(), Msg(5, "OrvaneGameServer"));
    ASSERT_TRUE(game.Send(Msg(5, "OrvaneClient" + U8(1) + U8(0) + U8(0))));
    EXPECT_EQ(game.NextBody(), Msg(6, "BROXOnline"));
    ASSERT_TRUE(game.Send(Msg(7, Text("account", 20) + Text("secret", 10))));
    EXPECT_EQ(game.NextBody(), Msg(16));
    ASSERT_TRUE(game.Send(Msg(33)));
    EXPECT_EQ(game.NextBody(), CharacterListMessage(DemoCharacterSlots()));
    ASSERT_TRUE(game.Send(Msg(31, U8(0)) + Msg(42, U8(1))));
    const std::vector<InGameMessage> parts = BatchSplit(game.NextBody());
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0].code, kSmEnterWorld);
    EXPECT_EQ(parts[0].payload.substr(4, 16), Text("Demo", 16));
    ASSERT_TRUE(game.Send(Msg(44)));
    EXPECT_EQ(BatchSplit(game.NextBody()).size(), 10u) << "the world's people and monsters";

    // The world steps by itself: the other player sets off for the next corner.
    bool moved = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!moved && std::chrono::steady_clock::now() < end) {
        for (const InGameMessage& m : BatchSplit(game.NextBody(500)))
            moved = moved || m.code == kSmActorsMove;
    }
    EXPECT_TRUE(moved);

    // A walk is answered with the own character's move; the process printed every request.
    ASSERT_TRUE(game.Send(U32(50) + U32(101) + U16(1000) + U16(130) + U16(126) + U16(0)));
    bool walked = false;
    while (!walked && std::chrono::steady_clock::now() < end + std::chrono::seconds(2)) {
        for (const InGameMessage& m : BatchSplit(game.NextBody(500)))
            walked = walked || (m.code == kSmActorsMove && m.payload.substr(4, 2) == U16(1000));
    }
    EXPECT_TRUE(walked);
    bool printed = false;
    for (const std::string& line : server.Lines(200))
        printed = printed || line == "game client 1: request 50.101, 16 bytes";
    EXPECT_TRUE(printed);
}

} // namespace
