// The message walks of the login and game connections on plain streams, without a socket:
// what each message writes, where a read ends, and what is bounded and checked on the way.
#include "net/lobby.h"
#include "net/net.h"
#include "shell/errorlog.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/support/net_fixture.h"
#include "tools/testserver/server.h"
#include "ui/ui.h"
#include "ui/ui_state.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace testserver;

// The body and head sets asked for, in the order of the calls. A test can clear them midway to
// show that a later message asks for nothing.
std::vector<int> gBodyLoads, gHeadLoads;
std::vector<std::string> gBatches;
DWORD gBatchResult = 1;

void BodyLoad(int set) {
    gBodyLoads.push_back(set);
}
void HeadLoad(int head) {
    gHeadLoads.push_back(head);
}
// Copies the bytes, because the pointer leads into a stream that is often a temporary of the test
// and gone before the checks run.
DWORD Batch(const BYTE* p, int len) {
    gBatches.emplace_back(reinterpret_cast<const char*>(p), static_cast<size_t>(len));
    return gBatchResult;
}

// Hands a hand-made stream straight to the walk of either connection and then reads the globals it
// changed. Those globals outlive each test, so SetUp and TearDown together must cover whatever a
// walk can write.
class LobbyStreamTest : public ::testing::Test {
  protected:
    void SetUp() override {
        NetMessageTableLoad();
        ASSERT_EQ(NetBuffersAlloc(), 1u);
        hSocket = kNoSocket; // the walks alone: a close finds no socket to end
        // Starts as connected so that a walk which closes the link shows as a change to
        // LINK_CLOSED.
        iLinkState = LINK_CONNECTED;
        gBodyLoads.clear();
        gHeadLoads.clear();
        gBatches.clear();
        gBatchResult = 1;
        // The three hooks only record, so a character list loads no sprites and a batch does not
        // reach the world code.
        pfnBodySpriteSetLoad = BodyLoad;
        pfnHeadSpriteSetLoad = HeadLoad;
        pfnWorldMessageIn = Batch;
    }
    void TearDown() override {
        // The hooks are global pointers; the real functions go back so that later tests in the
        // same process do not call the recorders.
        pfnBodySpriteSetLoad = BodySpriteSetLoad;
        pfnHeadSpriteSetLoad = HeadSpriteSetLoad;
        pfnWorldMessageIn = WorldMessageIn;
        NetBuffersFree();
        NetMessageTableUnload();
        iLinkState = LINK_IDLE;
        iReplyCode = 0;
        iServerCount = 0;
        iIdleTicks = 0;
        bPingPending = 0;
        bDisconnectShown = 0;
        iServerListTop = iServerThumbPos = iServerListMax = 0;
        fServerScrollScale = 0.0f;
        // Tables and login texts are cleared whole, not just ended at the first byte, because
        // tests here put bytes behind the NUL or fill a field completely.
        memset(aServerList, 0, sizeof aServerList);
        memset(aCharacterSlots, 0, sizeof aCharacterSlots);
        memset(szLoginID, 0, sizeof szLoginID);
        memset(szPassword, 0, sizeof szPassword);
        szErrorText[0] = 0;
    }
    // Returns the walk's own result: 1 when the stream was walked through, 0 when a message ended
    // the read early. The length is passed along since the messages contain NUL bytes.
    static DWORD Login(const std::string& s) {
        return LoginStreamApply(reinterpret_cast<const BYTE*>(s.data()),
                                static_cast<int>(s.size()));
    }
    static DWORD Game(const std::string& s) {
        return GameStreamApply(reinterpret_cast<const BYTE*>(s.data()), static_cast<int>(s.size()));
    }
    // Looks at the queue without emptying it, so a test that wants only the next answers calls
    // SendQueueReset first.
    static std::string Queued() {
        return std::string(reinterpret_cast<const char*>(pSendQueue),
                           static_cast<size_t>(iSendQueueLen));
    }
};

// Record i is named "S" plus i and has port 100 + i: Servers(2) gives S0 on 100 and S1 on 101. The
// checks rebuild the same values from the index.
std::string Servers(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += ServerRecordBytes("S" + std::to_string(i), "10.0.0." + std::to_string(i), 100 + i, i);
    return s;
}

// ---- Login connection ------------------------------------------------------------------

TEST_F(LobbyStreamTest, ServerListCountsAndScrollRange) {
    struct Case {
        const char* name;
        unsigned countByte;
        int records; // records actually in the message
        // The count byte is signed, so 128 becomes -128 and 255 becomes -1, and it is not cut to
        // the table: 21 stays 21 although 20 records are copied. Only a list that runs out of
        // bytes lowers it, as 5 announced with 3 present gives 3.
        int count;   // iServerCount after it
        int copied;  // records in the table
        // How far the list can scroll: the copied records less the six that fit the screen, and
        // not below 0. 20 gives 14, and 21 gives 14 as well because only 20 were copied.
        int listMax;
        // List rows per step of the thumb, listMax over the thumb's range of 62: 14 / 62 is about
        // 0.23.
        float scale;
    };
    const Case cases[] = {
        {"empty", 0, 0, 0, 0, 0, 0.0f},
        {"one", 1, 1, 1, 1, 0, 0.0f},
        {"six fit the screen", 6, 6, 6, 6, 0, 0.0f},
        {"seven scroll by one", 7, 7, 7, 7, 1, 1.0f / 62},
        {"twenty", 20, 20, 20, 20, 14, 14.0f / 62},
        {"twenty-one: the table's twenty", 21, 21, 21, 20, 14, 14.0f / 62},
        {"a negative count lists nothing", 128, 3, -128, 0, 0, 0.0f},
        {"0xFF", 255, 0, -1, 0, 0, 0.0f},
        {"a list cut short counts what came", 5, 3, 3, 3, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before ended with the link closed, so each one opens it again.
        iLinkState = LINK_CONNECTED;
        iReplyCode = 0;
        // The scroll position and the drag start away from 0, otherwise their reset by a new list
        // could not be seen.
        iServerListTop = 3;
        bServerThumbDrag = 1;
        memset(aServerList, 0x41, sizeof aServerList); // an older list
        // Anything behind the list in the read is not looked at.
        EXPECT_EQ(Login(Msg(16, U8(c.countByte) + Servers(c.records)) + Msg(0)), 0u);
        EXPECT_EQ(iReplyCode, kReplyAccepted);
        EXPECT_EQ(iServerCount, c.count);
        // An accepted login closes this link too: the server list is the last thing the client
        // takes from the login server.
        EXPECT_EQ(iLinkState, static_cast<DWORD>(LINK_CLOSED));
        EXPECT_EQ(iServerListTop, 0);
        EXPECT_EQ(bServerThumbDrag, 0u);
        EXPECT_EQ(iServerThumbMax, 62);
        EXPECT_EQ(iServerListMax, c.listMax);
        EXPECT_FLOAT_EQ(fServerScrollScale, c.scale);
        EXPECT_EQ(iSendQueueLen, 0) << "the ping behind the list is not answered";
        // Goes over the whole table, not only the copied part: an entry the walk left alone would
        // still begin with 0x41 and fail the check for a cleared name.
        for (int i = 0; i < kServerListMax; ++i) {
            if (i < c.copied) {
                EXPECT_EQ(std::string(aServerList[i].m_szName), "S" + std::to_string(i));
                EXPECT_EQ(aServerList[i].m_wPort, 100 + i);
            } else {
                EXPECT_EQ(aServerList[i].m_szName[0], 0) << "entry " << i << " is cleared";
            }
        }
    }
}

TEST_F(LobbyStreamTest, ServerTextsEndInsideTheirFields) {
    // Both texts fill their 32 bytes and bring no NUL; the last byte has to give way to one, which
    // leaves 31 characters.
    std::string full = ServerRecordBytes(std::string(32, 'N'), std::string(32, '9'), 7, 1);
    EXPECT_EQ(Login(Msg(16, U8(1) + full)), 0u);
    EXPECT_EQ(std::string(aServerList[0].m_szName), std::string(31, 'N'));
    EXPECT_EQ(std::string(aServerList[0].m_szIP), std::string(31, '9'));
    EXPECT_EQ(aServerList[0].m_wPort, 7);
}

TEST_F(LobbyStreamTest, LoginMessagesBeforeTheAnswer) {
    // A ping is answered at any time; an unknown code is passed over as a bare code.
    EXPECT_EQ(Login(Msg(0) + Msg(99) + Msg(1)), 1u);
    // One pong for three messages: code 0 is answered with code 1, while 99 and the server's own 1
    // queue nothing.
    EXPECT_EQ(Queued(), Msg(1));
    EXPECT_EQ(iLinkState, static_cast<DWORD>(LINK_CONNECTED));
    SendQueueReset();

    // Set away from 0 so that the tag below is seen to count as hearing the server.
    iIdleTicks = 77;
    bPingPending = 1;
    EXPECT_EQ(Login(Msg(5, "OrvaneLoginServer")), 1u);
    EXPECT_EQ(iIdleTicks, 0u);
    EXPECT_EQ(bPingPending, 0u);
    EXPECT_EQ(Queued(), Msg(5, "OrvaneClient" + U8(byVersion1) + U8(byVersion2) + U8(byVersion3)));
}

TEST_F(LobbyStreamTest, AWrongOrShortTagEndsTheRead) {
    // The first tag differs only in its last letter. The second is a true beginning of the right
    // one, 11 of 17 characters, so comparing just the bytes that came would accept it.
    for (std::string tag : {std::string("OrvaneLoginServeR"), std::string("OrvaneLogin")}) {
        SCOPED_TRACE(tag);
        iLinkState = LINK_CONNECTED;
        EXPECT_EQ(Login(Msg(5, tag)), 0u);
        EXPECT_EQ(iLinkState, static_cast<DWORD>(LINK_CLOSED));
        EXPECT_EQ(iSendQueueLen, 0);
        // A bad tag closes the link without a reply code, which keeps it apart from a refusal,
        // where the code is set.
        EXPECT_EQ(iReplyCode, 0u);
    }
}

TEST_F(LobbyStreamTest, ARefusalEndsTheReadBeforeAnythingBehindIt) {
    // Code 18 gives reply 5. Had the walk gone on, the list behind it would have replaced that
    // with kReplyAccepted and filled the table.
    EXPECT_EQ(Login(Msg(18) + Msg(16, U8(1) + Servers(1)) + Msg(0)), 0u);
    EXPECT_EQ(iReplyCode, 5u);
    EXPECT_EQ(iServerCount, 0);
    EXPECT_EQ(iSendQueueLen, 0);
    EXPECT_EQ(iLinkState, static_cast<DWORD>(LINK_CLOSED));
}

// The account leaves padded: no byte of an older, longer text behind the NUL goes out, and
// no buffer it went through keeps the password once it has left.
std::string gSent;
// Reports the whole frame as sent, so nothing is kept back as an unsent rest. The copy is needed
// because the client clears its buffers after the send.
int FakeSend(DWORD, const BYTE* data, int len) {
    gSent.assign(reinterpret_cast<const char*>(data), static_cast<size_t>(len));
    return len;
}

TEST_F(LobbyStreamTest, TheAccountIsSentPaddedAndItsBuffersCleared) {
    // Both fields hold leftovers behind the NUL, "xyz" and "ecre". The expected message has zeros
    // there, so a plain copy of the fields would fail.
    memcpy(szLoginID, "longer-name\0xyz", 15);
    memcpy(szPassword, "pass1\0ecre", 10);
    auto send = pfnFrameSend;
    pfnFrameSend = FakeSend;
    hSocket = 1; // a link for the fake send; nothing else touches the socket
    gSent.clear();
    EXPECT_EQ(Login(Msg(6, "BROXOnline")), 1u);
    hSocket = kNoSocket;
    // Put back before the first ASSERT, which leaves the test at once when it fails; TearDown does
    // not restore this pointer.
    pfnFrameSend = send;
    EXPECT_EQ(iSendQueueLen, 0) << "the login leaves at once";
    std::string frame = gSent;
    DecodedFrame f;
    ASSERT_TRUE(FrameDecodeFirst(Framing{KeysFromEnvironment(), 0}, &frame, &f));
    EXPECT_EQ(f.body, Msg(7, Text("longer-name", 20) + Text("pass1", 10)));
    EXPECT_EQ(f.flag, 0xFF);
    for (const BYTE* b : {pPacket, pSendQueue, pFrameBuf, pSendRest}) {
        std::string all(reinterpret_cast<const char*>(b), kPacketSize);
        EXPECT_EQ(all.find("pass1"), std::string::npos);
    }

    // Without a link the login has nobody to go to: it is dropped with the queue.
    EXPECT_EQ(Login(Msg(6, "BROXOnline")), 1u);
    EXPECT_EQ(iSendQueueLen, 0);
    // Built with the full size, so the search also covers the bytes behind iSendQueueLen and does
    // not stop at a NUL.
    std::string queue(reinterpret_cast<const char*>(pSendQueue), kSendQueueSize);
    EXPECT_EQ(queue.find("pass1"), std::string::npos);
}

TEST_F(LobbyStreamTest, SecretsWipeKeepsWhatStillWaits) {
    std::string waiting = Msg(7, Text("a", 20) + Text("pw", 10));
    SendQueueAppend(waiting.data(), static_cast<int>(waiting.size()));
    // Written right behind the 34 waiting bytes (code 4, account 20, password 10), where the
    // remains of sent messages would lie. The wipe has to begin exactly there: earlier would
    // damage the login still to be sent, later would leave remains.
    memcpy(pSendQueue + iSendQueueLen, "stale", 5);
    memcpy(pPacket, "scratch", 7);
    memcpy(pFrameBuf, "frame", 5);
    NetSecretsWipe();
    EXPECT_EQ(Queued(), waiting);
    EXPECT_EQ(pSendQueue[iSendQueueLen], 0);
    EXPECT_EQ(pPacket[0], 0);
    EXPECT_EQ(pFrameBuf[0], 0);
}

// ---- Game connection -------------------------------------------------------------------

TEST_F(LobbyStreamTest, TheCharacterListReplacesTheSlotsAndPreloadsTheUsedOnes) {
    CharacterSlot a;
    a.name = std::string(16, 'A'); // fills its field: cut to 15 and ended
    a.sex = 1;
    a.bodyModel = 4;
    a.headModel = 2;
    a.secondName = std::string(16, 'b');
    CharacterSlot b;
    b.name = "Bea";
    b.sex = 2;
    b.bodyModel = 9;
    b.headModel = 12;
    CharacterSlot empty; // slot 2 is empty: no sets for it
    // A body model alone does not make a slot used. The sex does, so set 30 must not turn up among
    // the loads below.
    empty.bodyModel = 30;
    iIdleTicks = 500;
    bPingPending = 1;
    // The code 1 behind the list shows that the walk goes on after it and finds the next message
    // at the right place.
    EXPECT_EQ(Game(CharacterListMessage({a, b, empty}) + Msg(1)), 1u);
    EXPECT_EQ(iReplyCode, 2u);
    EXPECT_EQ(iIdleTicks, 0u);
    EXPECT_EQ(bPingPending, 0u);
    EXPECT_EQ(std::string(aCharacterSlots[0].m_szName), std::string(15, 'A'));
    EXPECT_EQ(std::string(aCharacterSlots[0].m_szSecondName), std::string(15, 'b'));
    EXPECT_STREQ(aCharacterSlots[1].m_szName, "Bea");
    EXPECT_EQ(aCharacterSlots[1].m_bySex, 2);
    EXPECT_EQ(aCharacterSlots[2].m_bySex, 0);
    EXPECT_EQ(aCharacterSlots[1].m_dwMoney, 1000u);
    EXPECT_EQ(gBodyLoads, (std::vector<int>{4, 9}));
    EXPECT_EQ(gHeadLoads, (std::vector<int>{2, 12}));

    // A list that the read cuts short changes nothing.
    gBodyLoads.clear();
    iReplyCode = 0;
    std::string cut = CharacterListMessage({b, b, b});
    // One byte short is enough: the length has to be checked before the first slot is written, or
    // slot 0 would already read "Bea".
    cut.resize(cut.size() - 1);
    EXPECT_EQ(Game(cut), 0u);
    EXPECT_EQ(iReplyCode, 0u);
    EXPECT_STREQ(aCharacterSlots[0].m_szName, std::string(15, 'A').c_str());
    EXPECT_TRUE(gBodyLoads.empty());
}

TEST_F(LobbyStreamTest, LobbyAnswers) {
    struct Case {
        const char* name;
        std::string stream;
        DWORD reply;
        DWORD link;
        // The walk's result, separate from the link: a refused deletion sets LINK_CLOSED and still
        // lets the read go on.
        DWORD goesOn;
    };
    const Case cases[] = {
        {"login accepted", Msg(16), kReplyAccepted, LINK_CONNECTED, 1},
        {"created", Msg(35, U8(0)), 0, LINK_CONNECTED, 1},
        {"refused 3", Msg(35, U8(3)), 3, LINK_CONNECTED, 1},
        {"the byte 0xFF is -1", Msg(35, U8(0xFF)), 0xFFFFFFFFu, LINK_CONNECTED, 1},
        {"a result without its byte", Msg(35), 1234, LINK_CONNECTED, 0},
        {"deleted", Msg(38), 1, LINK_CONNECTED, 1},
        {"deletion refused: the link counts as closed", Msg(39), 2, LINK_CLOSED, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        iLinkState = LINK_CONNECTED;
        // A value none of the answers gives, so a reply code left alone differs from one set to 0.
        // The result without its byte must leave it standing.
        iReplyCode = 1234;
        iIdleTicks = 9;
        EXPECT_EQ(Game(c.stream), c.goesOn);
        EXPECT_EQ(iReplyCode, c.reply);
        EXPECT_EQ(iLinkState, c.link);
    }
    EXPECT_EQ(Game(Msg(16)), 1u);
    EXPECT_EQ(iIdleTicks, 0u) << "the login answer counts as hearing the server";
}

TEST_F(LobbyStreamTest, TheInGameBatchTakesTheRestOfTheReadOnce) {
    iIdleTicks = 40;
    bPingPending = 1;
    gBatchResult = 0; // a failed check in the batch: it is still handed over only once
    // The batch contains a ping of its own. The walk must hand it over unread, so just the ping in
    // front of code 51 gets a pong.
    std::string batch = Msg(200) + Msg(0) + "tail";
    EXPECT_EQ(Game(Msg(0) + Msg(51) + batch), 0u);
    EXPECT_EQ(Queued(), Msg(1)) << "the ping before the batch is answered";
    ASSERT_EQ(gBatches.size(), 1u);
    EXPECT_EQ(gBatches[0], batch);
    EXPECT_EQ(iIdleTicks, 0u);
    EXPECT_EQ(bPingPending, 0u);
}

TEST_F(LobbyStreamTest, AnUnknownGameCodeEndsTheRead) {
    // Unlike the login walk, which steps over an unknown code, this one drops the rest of the
    // read, so the ping behind 77 stays unanswered.
    EXPECT_EQ(Game(Msg(77) + Msg(0)), 0u);
    EXPECT_EQ(iSendQueueLen, 0);
    EXPECT_EQ(iLinkState, static_cast<DWORD>(LINK_CONNECTED)) << "the link stays";
}

TEST_F(LobbyStreamTest, TheGameServerTagIsAnsweredAndAWrongOneEndsTheRead) {
    EXPECT_EQ(Game(Msg(5, "OrvaneGameServer") + Msg(0)), 1u);
    // The answers queue in the order of the messages: first the client's tag, then the pong.
    EXPECT_EQ(Queued(),
              Msg(5, "OrvaneClient" + U8(byVersion1) + U8(byVersion2) + U8(byVersion3)) + Msg(1));
    SendQueueReset();
    // One letter short, but the ping behind it supplies enough bytes for the length. The
    // comparison then meets a zero byte in place of the final "r" and fails on the content.
    EXPECT_EQ(Game(Msg(5, "OrvaneGameServe") + Msg(0)), 0u);
    EXPECT_EQ(iSendQueueLen, 0);
}

TEST_F(LobbyStreamTest, TheRefusalsTable) {
    // The refusals and their lines as the lobby protocol lists them.
    const GameRefusal want[] = {
        {15, 0, 186, 3}, {17, 188, 189, 4}, {18, 0, 187, 5}, {19, 0, 194, 6},   {20, 0, 190, 7},
        {21, 0, 191, 7}, {22, 192, 193, 8}, {23, 0, 199, 9}, {24, 195, 196, 7}, {25, 197, 198, 7},
    };
    // Both tables are indexed by the same count, so a refusal added to the client's table needs
    // its row in the one above.
    for (int i = 0; i < kGameRefusalCount; ++i) {
        SCOPED_TRACE(want[i].code);
        EXPECT_EQ(aGameRefusals[i].code, want[i].code);
        EXPECT_EQ(aGameRefusals[i].debugLine, want[i].debugLine);
        EXPECT_EQ(aGameRefusals[i].errorLine, want[i].errorLine);
        EXPECT_EQ(aGameRefusals[i].replyCode, want[i].replyCode);
    }
}

TEST_F(LobbyStreamTest, LobbyRequestsCarryTheirSlot) {
    // Valid slots are 0 to 2. A request outside them returns 0 and queues nothing, not even its
    // code.
    EXPECT_EQ(ReqCharSelect(3), 0u);
    EXPECT_EQ(ReqCharDelete(-1), 0u);
    EXPECT_EQ(ReqCharCreate(3), 0u);
    EXPECT_EQ(iSendQueueLen, 0);

    EXPECT_EQ(ReqCharSelect(2), 1u);
    EXPECT_EQ(ReqCharDelete(0), 1u);
    // Filled to the last byte without a NUL, so the request itself has to end the name.
    memset(aCharacterSlots[1].m_szName, 'Z', sizeof aCharacterSlots[1].m_szName);
    aCharacterSlots[1].m_bySex = 2;
    // Four different bytes, so a changed byte order would show in the request.
    aCharacterSlots[1].m_dwMoney = 0x01020304;
    EXPECT_EQ(ReqCharCreate(1), 1u);
    std::string q = Queued();
    // Two requests of code and slot, 5 bytes each, then the create request: the same 5 and a
    // record of 92. The record therefore starts at 10 + 5 = 15, and the offsets 56 and 88 below
    // count from there.
    ASSERT_EQ(q.size(), 5u + 5u + 97u);
    EXPECT_EQ(q.substr(0, 10), Msg(31, U8(2)) + Msg(34, U8(0)));
    EXPECT_EQ(q.substr(10, 5), Msg(32, U8(1)));
    EXPECT_EQ(q.substr(15, 16), std::string(15, 'Z') + '\0') << "the name ends in its field";
    EXPECT_EQ(q[15 + 56], 2);
    EXPECT_EQ(q.substr(15 + 88, 4), U32(0x01020304));
}

} // namespace
