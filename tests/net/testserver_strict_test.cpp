// The test server as a strict partner: what the client must never send (a request out of
// order, a creation that breaks the record or lands on a character, a deletion of an empty
// slot, a request cut short by its frame) is refused, recorded and changes nothing; what it
// accepts it keeps within the record's layout.
#include "net/lobby.h"
#include "net/net.h"
#include "platform/socket.h"
#include "shell/shell.h"
#include "tests/support/net_fixture.h"
#include "tools/testserver/server.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace testserver;

class StrictServerTest : public NetClientTest {
  protected:
    // Connects to the server (game framing unless login) and waits for its first tag.
    void Connect(bool login = false) {
        if (login) {
            for (int i = 0; i < 3; ++i) {
                snprintf(szLoginServerIP[i], sizeof szLoginServerIP[i], "127.0.0.1");
                iLoginServerPort[i] = static_cast<DWORD>(server_.port());
            }
            ASSERT_EQ(LoginServerConnect(), 0u);
        } else {
            iServerIndex = 0;
            snprintf(aServerList[0].m_szIP, sizeof aServerList[0].m_szIP, "127.0.0.1");
            aServerList[0].m_wPort = static_cast<WORD>(server_.port());
            ASSERT_EQ(GameServerConnect(), 0u);
        }
        ASSERT_TRUE(NetPumpUntil([&] { return reads_.size() == 1; }));
    }
    // Sends the bytes as one frame and waits for the server to have read as many requests
    // (or for the answer count to reach `answers`).
    void Send(const std::string& bytes, size_t answers) {
        SendQueueAppend(bytes.data(), static_cast<int>(bytes.size()));
        ASSERT_EQ(SendQueueFlush(), 1u);
        ASSERT_TRUE(NetPumpUntil([&] { return reads_.size() >= answers; }));
    }
    void LogIn() {
        Send(Msg(5, "OrvaneClient" + U8(1) + U8(2) + U8(3)), 2);
        Send(Msg(7, Text("account", 20) + Text("secret", 10)), 3);
        ASSERT_EQ(reads_.back(), Msg(16));
    }
    // The client sees the server's end of the connection.
    bool ServerClosed() {
        return NetPumpUntil([&] { return window_->Count(FD_CLOSE) >= 1; });
    }
    bool Refused(const std::string& what) {
        for (const std::string& r : server_.Refusals())
            if (r.find(what) != std::string::npos) return true;
        return false;
    }
    TestServer server_;
};

CharacterSlot NewCharacter() {
    CharacterSlot c;
    c.name = "Newbie";
    c.sex = 1;
    c.job = 1;
    c.bodyModel = 1;
    c.level = 0;
    c.helmet = 3;
    return c;
}

std::string Create(int slot, const std::string& record) {
    return Msg(32, U8(static_cast<unsigned>(slot)) + record);
}

std::string WithByte(std::string record, size_t at, unsigned value) {
    record[at] = static_cast<char>(value);
    return record;
}

TEST_F(StrictServerTest, RequestsOutOfOrderAreRefusedWithAClose) {
    struct Case {
        const char* name;
        bool login;
        bool tagFirst;
        std::string request;
        const char* refusal;
    } cases[] = {
        {"login server: the account first", true, false,
         Msg(7, Text("account", 20) + Text("secret", 10)),
         "request 7: the account before the client tag"},
        {"game server: the account first", false, false,
         Msg(7, Text("account", 20) + Text("secret", 10)),
         "request 7: the account before the client tag"},
        {"the list before the login", false, true, Msg(33),
         "request 33: before the login was accepted"},
        {"a choice before the login", false, false, Msg(31, U8(0)),
         "request 31: before the login was accepted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reads_.clear();
        window_->notices().clear();
        ASSERT_TRUE(server_.Start(c.login ? LoginDemoScenario(29100) : GameDemoScenario()));
        ASSERT_NO_FATAL_FAILURE(Connect(c.login));
        if (c.tagFirst) Send(Msg(5, "OrvaneClient" + U8(1) + U8(2) + U8(3)), 2);
        SendQueueAppend(c.request.data(), static_cast<int>(c.request.size()));
        ASSERT_EQ(SendQueueFlush(), 1u);
        EXPECT_TRUE(ServerClosed());
        EXPECT_TRUE(Refused(c.refusal)) << c.refusal;
        EXPECT_EQ(server_.Refusals().size(), 1u);
        SocketCloseSequence(hSocket);
        hSocket = kNoSocket;
        iLinkState = LINK_IDLE;
        server_.Stop();
    }
}

// After the login, each request the client must never send is refused with the answer its
// protocol has for a refusal, and the account stays as it was.
TEST_F(StrictServerTest, LobbyRequestsThatBreakTheAccountOrTheRecordAreRefused) {
    const std::string good = CharacterRecordBytes(NewCharacter());
    struct Case {
        const char* name;
        std::string request;
        std::string answer;
        const char* refusal;
    } cases[] = {
        {"a name without its NUL", Create(1, Text("NewbieNewbie1234", 16) + good.substr(16)),
         Msg(35, U8(1)), "name has no NUL"},
        {"bytes behind the name's NUL",
         Create(1, std::string("Ab\0cd", 5) + std::string(11, '\0') + good.substr(16)),
         Msg(35, U8(1)), "name carries bytes behind its NUL"},
        {"sex 3", Create(1, WithByte(good, 56, 3)), Msg(35, U8(1)), "sex 3"},
        {"body type 5", Create(1, WithByte(good, 57, 5)), Msg(35, U8(1)), "body type 5"},
        {"head colour 5", Create(1, WithByte(good, 66, 5)), Msg(35, U8(1)), "head colour 5"},
        {"a head of the other sex", Create(1, WithByte(good, 65, 10)), Msg(35, U8(1)),
         "head model 10"},
        {"stats beyond the points", Create(1, WithByte(good, 60, 9)), Msg(35, U8(1)),
         "stats add up to 24"},
        {"a class the body model does not have", Create(1, WithByte(good, 58, 3)), Msg(35, U8(1)),
         "class 3 with body model 1"},
        {"a slot that holds a character", Create(0, good), Msg(35, U8(1)),
         "slot 0 holds a character"},
        {"a slot outside the account", Create(3, good), Msg(35, U8(1)), "slot 3 outside 0 to 2"},
        {"the deletion of an empty slot", Msg(34, U8(1)), Msg(39), "slot 1 is empty"},
    };
    ASSERT_TRUE(server_.Start(GameDemoScenario()));
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_NO_FATAL_FAILURE(LogIn());
    const std::string demoList = CharacterListMessage(DemoCharacterSlots());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t refusals = server_.Refusals().size();
        size_t before = reads_.size();
        // The list behind it in the same frame shows the account unchanged.
        Send(c.request + Msg(33), before + 1);
        ASSERT_TRUE(NetPumpUntil([&] {
            std::string all;
            for (size_t i = before; i < reads_.size(); ++i)
                all += reads_[i];
            return all.size() >= c.answer.size() + demoList.size();
        }));
        std::string all;
        for (size_t i = before; i < reads_.size(); ++i)
            all += reads_[i];
        EXPECT_EQ(all, c.answer + demoList);
        ASSERT_EQ(server_.Refusals().size(), refusals + 1);
        EXPECT_NE(server_.Refusals().back().find(c.refusal), std::string::npos)
            << server_.Refusals().back();
    }
}

// A creation within the layout is kept within it: the server places the character on the
// new characters' map and keeps the helmet it chose; the name comes back ended.
TEST_F(StrictServerTest, AnAcceptedCreationComesBackWithinTheLayout) {
    ASSERT_TRUE(server_.Start(GameDemoScenario()));
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_NO_FATAL_FAILURE(LogIn());
    CharacterSlot c = NewCharacter();
    c.name = "Fifteen_bytes_x"; // 15 bytes and the NUL fill the field
    c.map = 77;                 // the client's map byte is not where the character stands
    Send(Create(1, CharacterRecordBytes(c)), 4);
    EXPECT_EQ(reads_.back(), Msg(35, U8(0)));
    Send(Msg(33), 5);
    ASSERT_EQ(reads_.back().size(), 4u + 276u);
    const std::string record = reads_.back().substr(4 + 92, 92);
    EXPECT_EQ(record.substr(0, 16), std::string("Fifteen_bytes_x") + '\0');
    EXPECT_EQ(static_cast<unsigned char>(record[64]), kNewCharacterMap);
    EXPECT_EQ(record[68], 3) << "the helmet chosen at creation";
    EXPECT_EQ(record[69], 3) << "and shown";
    EXPECT_EQ(record[59], 1) << "a new character starts at level 1";
    // The demo's two characters stand on the two demo maps.
    EXPECT_EQ(reads_.back()[4 + 64], 10);
    EXPECT_EQ(reads_.back()[4 + 2 * 92 + 64], 1);
    EXPECT_TRUE(server_.Refusals().empty()) << server_.Refusals()[0];
}

// The client sends its whole queue as one frame: a request cut short at a frame's end is
// refused and dropped, never joined with the next frame's bytes.
TEST_F(StrictServerTest, ARequestCutShortByItsFrameIsDropped) {
    ASSERT_TRUE(server_.Start(GameDemoScenario()));
    ASSERT_NO_FATAL_FAILURE(Connect());
    ASSERT_NO_FATAL_FAILURE(LogIn());
    const std::string del = Msg(34, U8(2));
    Send(del.substr(0, 4), 3); // the slot byte is missing
    ASSERT_TRUE(NetPumpUntil([&] { return !server_.Refusals().empty(); }));
    EXPECT_NE(server_.Refusals()[0].find("request 34: cut short at the end of its frame"),
              std::string::npos)
        << server_.Refusals()[0];
    // Joined with the next frame's list request it would read as a deletion of slot 33; the
    // list is answered, and the first slot still holds its character.
    Send(Msg(33), 4);
    EXPECT_EQ(reads_.back(), CharacterListMessage(DemoCharacterSlots()));
    EXPECT_EQ(server_.Problems().size(), 1u);
    EXPECT_EQ(server_.Refusals().size(), 1u);
}

} // namespace
