// From the login dialog to the world's doorstep with the real state machine, real sockets
// and the test server in the same process: every request is checked byte for byte by the
// servers, and every refusal, stop and silence ends in a box of the login screen.
#include "net/lobby.h"
#include "net/net.h"
#include "shell/state.h"
#include "tests/support/net_lobby_fixture.h"
#include "ui/ui.h"
#include "ui/ui_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace testserver;

std::string Line(int n) {
    return "L" + std::to_string(n);
}

// Whether the bytes occur anywhere in a block.
bool BlockHolds(const BYTE* block, size_t size, const std::string& bytes) {
    if (!block) return false;
    std::string all(reinterpret_cast<const char*>(block), size);
    return all.find(bytes) != std::string::npos;
}

bool AnyBufferHolds(const std::string& bytes) {
    return BlockHolds(pPacket, kPacketSize, bytes) ||
           BlockHolds(pSendQueue, kSendQueueSize, bytes) ||
           BlockHolds(pFrameBuf, kFrameBufSize, bytes) ||
           BlockHolds(pSendRest, kSendQueueSize + kFrameHeaderSize, bytes);
}

std::string ClientTagBytes() {
    return Msg(5, "OrvaneClient" + U8(1) + U8(2) + U8(3));
}

std::string LoginBytes() {
    return Msg(7, Text("account", 20) + Text("secret", 10));
}

using LobbyEndToEnd = LobbyTest;

// The demo's own servers (those of "testserver --demo") on free ports.
TEST_F(LobbyEndToEnd, LogInChooseAServerCreateDeleteAndStart) {
    ASSERT_TRUE(game_.Start(GameDemoScenario()));
    ASSERT_NO_FATAL_FAILURE(LoginServerStart(LoginDemoScenario(game_.port())));
    ASSERT_NO_FATAL_FAILURE(ToServerList());

    // The login server heard the tag and the account, and the client closed the link.
    std::vector<Request> login = login_.Requests();
    ASSERT_EQ(login.size(), 2u);
    EXPECT_EQ(login[0].bytes, ClientTagBytes());
    EXPECT_EQ(login[1].bytes, LoginBytes());
    EXPECT_TRUE(login_.WaitClosedByClient(1));
    EXPECT_EQ(hSocket, kNoSocket);
    EXPECT_EQ(iServerCount, 1);
    EXPECT_STREQ(aServerList[0].m_szName, "Orvane Demo");
    EXPECT_STREQ(aServerList[0].m_szIP, "127.0.0.1");
    EXPECT_EQ(aServerList[0].m_wPort, game_.port());
    EXPECT_EQ(aServerList[0].m_iUsers, 1);
    EXPECT_FALSE(AnyBufferHolds("secret")) << "the password is gone from every buffer";

    ASSERT_TRUE(PressServerConnect(0));
    EXPECT_STREQ(szMsgBoxText, "L130 Orvane Demo");
    ASSERT_TRUE(AwaitQueued());
    TickFlush();
    ASSERT_TRUE(Await([] { return iReplyCode == kReplyAccepted; }));
    EXPECT_FALSE(AnyBufferHolds("secret"));
    Tick();
    EXPECT_EQ(iClientPhase, static_cast<DWORD>(PHASE_CHARACTER));
    EXPECT_STREQ(szMsgBoxText, "L153");
    ASSERT_NO_FATAL_FAILURE(CharacterListReceive());

    // The three slots, and the sets of the two characters preloaded for the screen.
    EXPECT_STREQ(aCharacterSlots[0].m_szName, "Demo");
    EXPECT_EQ(aCharacterSlots[0].m_bySex, 1);
    EXPECT_EQ(aCharacterSlots[0].m_byLevel, 12);
    EXPECT_EQ(aCharacterSlots[1].m_bySex, 0);
    EXPECT_STREQ(aCharacterSlots[2].m_szName, "Second");
    EXPECT_EQ(aCharacterSlots[2].m_byHeadColor, 2);
    EXPECT_EQ(aCharacterSlots[0].m_byMap, 10); // the two demo maps
    EXPECT_EQ(aCharacterSlots[2].m_byMap, 1);
    EXPECT_EQ(LobbyHookRecord().bodyLoads, (std::vector<int>{3, 7}));
    EXPECT_EQ(LobbyHookRecord().headLoads, (std::vector<int>{1, 11}));

    // Create in the empty slot; the list that follows shows the new character.
    ASSERT_NO_FATAL_FAILURE(PressCreate(1, "Newbie"));
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_CREATE_WAIT));
    TickFlush();
    ASSERT_TRUE(Await([] { return iReplyCode == 0; }));
    Tick();
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_LIST_WAIT));
    EXPECT_STREQ(szMsgBoxText, "L153");
    ASSERT_NO_FATAL_FAILURE(CharacterListReceive());
    EXPECT_STREQ(aCharacterSlots[1].m_szName, "Newbie");
    EXPECT_EQ(aCharacterSlots[1].m_bySex, 1);
    EXPECT_EQ(aCharacterSlots[1].m_byClass, 1);
    EXPECT_EQ(aCharacterSlots[1].m_byMap, kNewCharacterMap);

    // Delete the first; the list that follows has it empty.
    ASSERT_NO_FATAL_FAILURE(PressDelete(0));
    TickFlush();
    ASSERT_TRUE(Await([] { return iReplyCode == 1; }));
    Tick();
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_LIST_WAIT));
    ASSERT_NO_FATAL_FAILURE(CharacterListReceive());
    EXPECT_EQ(aCharacterSlots[0].m_bySex, 0);
    EXPECT_STREQ(aCharacterSlots[0].m_szName, "");

    // Start with the third: the choice leaves at once and the client goes to map loading.
    ASSERT_NO_FATAL_FAILURE(PressStart(2));
    EXPECT_EQ(iClientPhase, static_cast<DWORD>(PHASE_LOADING));
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_MAP_LOAD));
    ASSERT_TRUE(AwaitRequests(game_, 8));

    std::vector<Request> game = game_.Requests();
    ASSERT_EQ(Codes(game), (std::vector<uint32_t>{5, 7, 33, 32, 33, 34, 33, 31}));
    EXPECT_EQ(game[0].bytes, ClientTagBytes());
    EXPECT_EQ(game[1].bytes, LoginBytes());
    EXPECT_EQ(game[2].bytes, Msg(33));
    const std::string& create = game[3].bytes;
    ASSERT_EQ(create.size(), 97u);
    EXPECT_EQ(create.substr(0, 5), Msg(32, U8(1)));
    EXPECT_EQ(create.substr(5, 16), Text("Newbie", 16));
    EXPECT_EQ(create[5 + 56], 1);                                // sex
    EXPECT_EQ(create[5 + 58], 1);                                // class
    EXPECT_EQ(create.substr(5 + 60, 4), std::string(4, '\x05')); // the four stats
    EXPECT_EQ(create[5 + 67], 1);                                // body model
    EXPECT_EQ(game[5].bytes, Msg(34, U8(0)));
    EXPECT_EQ(game[7].bytes, Msg(31, U8(2)));
    EXPECT_TRUE(game_.Problems().empty()) << game_.Problems()[0];
    EXPECT_TRUE(login_.Problems().empty()) << login_.Problems()[0];
    EXPECT_TRUE(game_.Refusals().empty()) << game_.Refusals()[0];
    EXPECT_TRUE(login_.Refusals().empty()) << login_.Refusals()[0];
}

// Both tags in one frame: the tag and the account leave together, in one frame.
TEST_F(LobbyEndToEnd, TwoTagsInOneReadAreAnsweredInOneFlush) {
    ASSERT_NO_FATAL_FAILURE(GameServerStart());
    LoginScript script;
    script.tagsTogether = true;
    ASSERT_NO_FATAL_FAILURE(LoginServerStart(script));
    ASSERT_NO_FATAL_FAILURE(ToLoginDialog());
    ASSERT_NO_FATAL_FAILURE(PressLogin("account", "secret"));
    Tick();
    ASSERT_TRUE(Await([] { return iReplyCode == kReplyAccepted; }));
    std::vector<ReceivedFrame> frames = login_.Frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].body, ClientTagBytes() + LoginBytes());
    EXPECT_EQ(frames[0].flag, 0xFF);
    Tick();
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_SERVER_LIST));
}

// A ping before the tags is answered on either connection, in that connection's framing.
TEST_F(LobbyEndToEnd, APingBeforeTheTagsIsAnswered) {
    GameScript game = DemoGameScript();
    game.pingFirst = true;
    ASSERT_NO_FATAL_FAILURE(GameServerStart(game));
    LoginScript script;
    script.pingFirst = true;
    ASSERT_NO_FATAL_FAILURE(LoginServerStart(script));
    ASSERT_NO_FATAL_FAILURE(ToCharacterList());
    EXPECT_EQ(Codes(login_.Requests()), (std::vector<uint32_t>{1, 5, 7}));
    EXPECT_EQ(login_.Requests()[0].bytes, Msg(1));
    EXPECT_EQ(Codes(game_.Requests()), (std::vector<uint32_t>{1, 5, 7, 33}));
    EXPECT_TRUE(login_.Problems().empty()) << login_.Problems()[0]; // login framing
    EXPECT_TRUE(game_.Problems().empty()) << game_.Problems()[0];   // game framing
}

// Every refusal of the login server: its reply code, the client's own close and the line.
TEST_F(LobbyEndToEnd, LoginRefusalsGiveTheirReplyCodeAndCloseTheLink) {
    struct Case {
        uint32_t code;
        DWORD reply;
    };
    const Case cases[] = {{10, 1}, {11, 2}, {15, 3}, {17, 4}, {18, 5},
                          {19, 6}, {21, 7}, {22, 8}, {23, 9}};
    ASSERT_NO_FATAL_FAILURE(ToLoginDialog());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        LoginScript script;
        script.refusal = c.code;
        ASSERT_NO_FATAL_FAILURE(LoginServerStart(script));
        iClientPhase = PHASE_LOGIN;
        iClientState = STATE_LOGIN_DIALOG;
        ASSERT_NO_FATAL_FAILURE(PressLogin("account", "secret"));
        Tick();
        ASSERT_TRUE(AwaitQueued());
        TickFlush();
        ASSERT_TRUE(Await([] { return iReplyCode != 0; }));
        EXPECT_EQ(iReplyCode, c.reply);
        EXPECT_EQ(hSocket, kNoSocket);
        EXPECT_EQ(iLinkState, static_cast<DWORD>(LINK_CLOSED));
        EXPECT_TRUE(login_.WaitClosedByClient(1)) << "the client closes after a refusal";
        EXPECT_FALSE(AnyBufferHolds("secret"));
        Tick();
        EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_MESSAGE));
        EXPECT_EQ(szMsgBoxText, Line(141 + static_cast<int>(c.reply)));
        EXPECT_TRUE(login_.Problems().empty());
    }
}

// Every refusal of the game server: its line in the error window, its reply code, the close
// (with no second box), and the login screen's line for the reply.
TEST_F(LobbyEndToEnd, GameRefusalsShowTheirLineAndDisconnect) {
    struct Case {
        uint32_t code;
        int errorLine;
        DWORD reply;
    };
    const Case cases[] = {{15, 186, 3}, {17, 189, 4}, {18, 187, 5}, {19, 194, 6}, {20, 190, 7},
                          {21, 191, 7}, {22, 193, 8}, {23, 199, 9}, {24, 196, 7}, {25, 198, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        GameScript script = DemoGameScript();
        script.refusal = c.code;
        ASSERT_NO_FATAL_FAILURE(GameServerStart(script));
        // The server list as the login server left it.
        iServerCount = 1;
        snprintf(aServerList[0].m_szName, sizeof aServerList[0].m_szName, "Game");
        snprintf(aServerList[0].m_szIP, sizeof aServerList[0].m_szIP, "127.0.0.1");
        aServerList[0].m_wPort = static_cast<WORD>(game_.port());
        snprintf(szLoginID, sizeof szLoginID, "account");
        snprintf(szPassword, sizeof szPassword, "secret");
        iClientPhase = PHASE_LOGIN;
        iClientState = STATE_SERVER_LIST;
        bDisconnectShown = 0;
        szErrorText[0] = 0;
        ASSERT_TRUE(PressServerConnect(0));
        ASSERT_TRUE(AwaitQueued());
        TickFlush();
        ASSERT_TRUE(Await([] { return iLinkState == LINK_CLOSED; }));
        EXPECT_EQ(iReplyCode, c.reply);
        EXPECT_EQ(szErrorText, Line(c.errorLine)) << "its own line, not the disconnect's";
        EXPECT_EQ(bDisconnectShown, 1u);
        EXPECT_EQ(hSocket, kNoSocket);
        EXPECT_TRUE(game_.WaitClosedByClient(1));
        Tick();
        EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_MESSAGE));
        EXPECT_EQ(szMsgBoxText, Line(141 + static_cast<int>(c.reply)));
    }
}

TEST_F(LobbyEndToEnd, AWrongTagEndsTheLink) {
    struct Case {
        const char* name;
        bool game;
        bool protocolTag; // the second tag is the wrong one
        std::vector<uint32_t> requests;
        const char* box;
        const char* error;
    };
    const Case cases[] = {
        {"login server tag", false, false, {}, "L151", ""},
        {"login protocol tag", false, true, {5}, "L151", ""},
        {"game server tag", true, false, {}, "L140", "L747"},
        {"game protocol tag", true, true, {5}, "L140", "L747"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bDisconnectShown = 0;
        szErrorText[0] = 0;
        GameScript game = DemoGameScript();
        LoginScript login;
        std::string& tag = c.game ? (c.protocolTag ? game.protocolTag : game.serverTag)
                                  : (c.protocolTag ? login.protocolTag : login.serverTag);
        tag.back() = 'X';
        ASSERT_NO_FATAL_FAILURE(GameServerStart(game));
        ASSERT_NO_FATAL_FAILURE(LoginServerStart(login));
        TestServer& server = c.game ? game_ : login_;
        if (c.game) {
            ASSERT_NO_FATAL_FAILURE(ToServerList());
            ASSERT_TRUE(PressServerConnect(0));
        } else {
            iClientPhase = PHASE_LOGIN;
            iClientState = STATE_LOGIN_DIALOG;
            ASSERT_NO_FATAL_FAILURE(PressLogin("account", "secret"));
            Tick();
        }
        if (c.protocolTag) {
            ASSERT_TRUE(AwaitQueued());
            TickFlush();
        }
        ASSERT_TRUE(Await([] { return iLinkState == LINK_CLOSED; }));
        EXPECT_TRUE(server.WaitClosedByClient(1));
        EXPECT_EQ(hSocket, kNoSocket);
        EXPECT_EQ(iReplyCode, 0u);
        EXPECT_STREQ(szErrorText, c.error);
        Tick();
        EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_MESSAGE));
        EXPECT_STREQ(szMsgBoxText, c.box);
        EXPECT_EQ(Codes(server.Requests()), c.requests) << "the account never left";
    }
}

// A server that closes, resets or falls silent at any step of the handshakes brings the
// client back to the login screen's box with the line for that wait; nothing hangs and no
// socket stays open.
TEST_F(LobbyEndToEnd, AServerThatStopsAtAnyStepEndsInTheLoginBox) {
    struct Case {
        bool game;
        Step step;
        Stop stop;
        const char* box; // or one of two when the loss has its own text
        const char* orBox;
    };
    const Step loginSteps[] = {Step::kConnect, Step::kClientTag, Step::kLogin};
    const Step gameSteps[] = {Step::kConnect, Step::kClientTag, Step::kLogin, Step::kCharList};
    std::vector<Case> cases;
    // A reset that beats the end of the connect fails the connect instead, which only the
    // wait's time limit notices (line 152).
    for (Step s : loginSteps) {
        bool atConnect = s == Step::kConnect;
        cases.push_back({false, s, Stop::kClose, "L151", nullptr});
        cases.push_back({false, s, Stop::kReset, "L151", atConnect ? "L152" : nullptr});
        cases.push_back({false, s, Stop::kSilent, "L152", nullptr});
    }
    for (Step s : gameSteps) {
        bool inList = s == Step::kCharList;
        // A loss in the character screens shows the disconnect's text, or line 157.
        cases.push_back(
            {true, s, Stop::kClose, inList ? "L747" : "L140", inList ? "L157" : nullptr});
        cases.push_back({true, s, Stop::kReset, inList ? "L747" : "L140",
                         inList ? "L157" : (s == Step::kConnect ? "L152" : nullptr)});
        cases.push_back({true, s, Stop::kSilent, "L152", nullptr});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << (c.game ? "game" : "login") << " step " << static_cast<int>(c.step)
                     << " stop " << static_cast<int>(c.stop));
        bDisconnectShown = 0;
        szErrorText[0] = 0;
        GameScript game = DemoGameScript();
        LoginScript login;
        if (c.game) {
            game.stopAt = c.step;
            game.stop = c.stop;
        } else {
            login.stopAt = c.step;
            login.stop = c.stop;
        }
        ASSERT_NO_FATAL_FAILURE(GameServerStart(game));
        ASSERT_NO_FATAL_FAILURE(LoginServerStart(login));
        TestServer& server = c.game ? game_ : login_;
        if (c.game) {
            ASSERT_NO_FATAL_FAILURE(ToServerList());
            ASSERT_TRUE(PressServerConnect(0));
        } else {
            iClientPhase = PHASE_LOGIN;
            iClientState = STATE_LOGIN_DIALOG;
            ASSERT_NO_FATAL_FAILURE(PressLogin("account", "secret"));
            Tick();
        }
        // Go as far as the step: each answer before it is awaited.
        if (c.step != Step::kConnect) {
            ASSERT_TRUE(AwaitQueued());
            TickFlush();
        }
        if (c.step == Step::kLogin || c.step == Step::kCharList) {
            ASSERT_TRUE(AwaitRequests(server, 2)); // the login follows the protocol tag
        }
        if (c.step == Step::kCharList) {
            ASSERT_TRUE(Await([] { return iReplyCode == kReplyAccepted; }));
            Tick();
            ASSERT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_LIST_WAIT));
            Tick();
            TickFlush();
            ASSERT_TRUE(AwaitRequests(server, 3));
        }
        if (c.stop != Stop::kSilent) {
            bool closed = Await([] { return iLinkState == LINK_CLOSED; }, 300);
            EXPECT_TRUE(closed || c.orBox) << "the close is seen";
        }
        for (int t = 0; t < 2000 && iClientState != STATE_LOGIN_MESSAGE; ++t)
            Tick();
        EXPECT_EQ(iClientPhase, static_cast<DWORD>(PHASE_LOGIN));
        EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_MESSAGE));
        if (c.orBox && strcmp(szMsgBoxText, c.box) != 0)
            EXPECT_STREQ(szMsgBoxText, c.orBox);
        else
            EXPECT_STREQ(szMsgBoxText, c.box);
        EXPECT_EQ(hSocket, kNoSocket) << "no socket is left open";
        if (c.stop == Stop::kSilent) {
            EXPECT_TRUE(server.WaitClosedByClient(1)) << "the client gives the silent link up";
        }
        EXPECT_TRUE(server.Problems().empty());
    }
}

// In the character screens a silent server is pinged from the 301st count, again every 60,
// and given up above 3600 with the disconnect text.
TEST_F(LobbyEndToEnd, KeepAliveInTheCharacterScreens) {
    GameScript game = DemoGameScript();
    game.answerPings = false;
    ASSERT_NO_FATAL_FAILURE(GameServerStart(game));
    ASSERT_NO_FATAL_FAILURE(LoginServerStart(LoginScript{}));
    ASSERT_NO_FATAL_FAILURE(ToCharacterList());
    ASSERT_EQ(iIdleTicks, 0u);
    bDisconnectShown = 0;
    for (DWORD n = 1; n <= 3600; ++n) {
        Tick();
        ASSERT_EQ(iIdleTicks, n);
        ASSERT_EQ(bPingPending, n >= 301 ? 1u : 0u) << "count " << n;
        ASSERT_EQ(iLinkState, static_cast<DWORD>(LINK_CONNECTED)) << "count " << n;
    }
    Tick();
    EXPECT_EQ(iLinkState, static_cast<DWORD>(LINK_CLOSED)) << "given up at count 3601";
    EXPECT_EQ(hSocket, kNoSocket);
    EXPECT_STREQ(szErrorText, "L747");
    EXPECT_TRUE(game_.WaitClosedByClient(1));
    Tick();
    EXPECT_EQ(iClientPhase, static_cast<DWORD>(PHASE_LOGIN));
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_MESSAGE));

    // The pings that left: 4 bytes each, the first after the 301st count.
    std::vector<Request> requests = game_.Requests();
    int pings = 0;
    for (const Request& r : requests) {
        if (r.code != 0) continue;
        ++pings;
        EXPECT_EQ(r.bytes, Msg(0));
    }
    // 301, 360, 420 ... 3600: 56 queued; the last may still have been waiting at the close.
    EXPECT_GE(pings, 55);
    EXPECT_LE(pings, 56);
    EXPECT_TRUE(game_.Problems().empty());
}

// The server heard again (a pong) clears the count; the next silence starts from 0.
TEST_F(LobbyEndToEnd, APongClearsTheCount) {
    ASSERT_NO_FATAL_FAILURE(GameServerStart());
    ASSERT_NO_FATAL_FAILURE(LoginServerStart(LoginScript{}));
    ASSERT_NO_FATAL_FAILURE(ToCharacterList());
    Tick(301);
    ASSERT_EQ(bPingPending, 1u);
    for (int t = 0; t < 40 && QueuedLen() > 0; ++t)
        Tick(); // the timed flush takes the ping out
    ASSERT_TRUE(Await([] { return bPingPending == 0; })) << "the demo server answers";
    EXPECT_EQ(iIdleTicks, 0u);
    Tick(300);
    EXPECT_EQ(bPingPending, 0u);
    Tick();
    EXPECT_EQ(bPingPending, 1u);
}

} // namespace
