// The keep-alive counts on their own: when pings are queued, what a pong and a server ping
// do, map loading, and the play count while the own character is not in the world.
#include "net/net.h"
#include "shell/state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kPing("\0\0\0\0", 4);

class KeepAliveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(NetBuffersAlloc(), 1u);
        KeepAliveHeard();
        iClientState = STATE_CHAR_SELECT;
    }
    void TearDown() override {
        NetBuffersFree();
        KeepAliveHeard();
        iClientState = 0;
        iClientPhase = 0;
    }
    // Takes what the counts queued since the last call.
    static std::string Take() {
        std::string q(reinterpret_cast<const char*>(pSendQueue),
                      static_cast<size_t>(iSendQueueLen));
        SendQueueReset();
        return q;
    }
};

TEST_F(KeepAliveTest, PingsAt301ThenEverySixtiethCountWhileUnanswered) {
    // No link: the give-up above 3600 finds nothing to close (the end-to-end test sees it).
    std::vector<DWORD> pingsAt;
    for (DWORD n = 1; n <= 3700; ++n) {
        KeepAliveTick();
        ASSERT_EQ(iIdleTicks, n);
        std::string q = Take();
        if (q.empty()) continue;
        ASSERT_EQ(q, kPing) << "count " << n;
        pingsAt.push_back(n);
    }
    std::vector<DWORD> want = {301};
    for (DWORD n = 360; n <= 3600; n += 60)
        want.push_back(n);
    EXPECT_EQ(pingsAt, want) << "none above 3600: the link is given up there";
    EXPECT_EQ(bPingPending, 1u);
}

TEST_F(KeepAliveTest, HearingTheServerStartsTheCountAgain) {
    for (int i = 0; i < 330; ++i)
        KeepAliveTick();
    ASSERT_EQ(Take(), kPing);
    KeepAliveHeard(); // a pong
    EXPECT_EQ(iIdleTicks, 0u);
    EXPECT_EQ(bPingPending, 0u);
    for (int i = 0; i < 300; ++i)
        KeepAliveTick();
    EXPECT_EQ(Take(), "");
    KeepAliveTick();
    EXPECT_EQ(Take(), kPing) << "count 301 of the new silence";
}

TEST_F(KeepAliveTest, NoPingWhileAMapLoads) {
    for (DWORD state : {STATE_MAP_LOAD, STATE_MAPCHANGE_LOAD}) {
        SCOPED_TRACE(state);
        iClientState = state;
        ReqPing();
        EXPECT_EQ(Take(), "");
        EXPECT_EQ(bPingPending, 0u);
        // The server's in-game ping counts as a pong here.
        iIdleTicks = 500;
        bPingPending = 1;
        KeepAliveServerPing();
        EXPECT_EQ(iIdleTicks, 0u);
        EXPECT_EQ(bPingPending, 0u);
    }
    iClientState = STATE_MAP_WAIT;
    ReqPing();
    EXPECT_EQ(Take(), kPing);
    EXPECT_EQ(bPingPending, 1u);
}

TEST_F(KeepAliveTest, TheServersInGamePingMakesTheNextCountPing) {
    iClientPhase = PHASE_PLAY;
    iClientState = STATE_PLAY;
    iIdleTicks = 12;
    KeepAliveServerPing();
    EXPECT_EQ(iIdleTicks, 301u);
    KeepAlivePlayCount(7);
    EXPECT_EQ(Take(), kPing);
    iIdleTicks = 900; // a higher count stays
    KeepAliveServerPing();
    EXPECT_EQ(iIdleTicks, 900u);
}

TEST_F(KeepAliveTest, PlayCountAsksForTheWorldUntilTheOwnCharacterIsIn) {
    iClientPhase = PHASE_PLAY;
    iClientState = STATE_PLAY;
    const std::string part0("\x2A\0\0\0\0", 5);
    std::vector<DWORD> asked;
    for (DWORD n = 1; n <= 400; ++n) {
        KeepAlivePlayCount(0xFFFF);
        std::string q = Take();
        if (q.empty()) continue;
        ASSERT_EQ(q, part0) << "count " << n;
        asked.push_back(n);
    }
    EXPECT_EQ(asked.size(), 26u); // 15, 30, ... 390
    EXPECT_EQ(asked.front(), 15u);
    EXPECT_EQ(bPingPending, 0u) << "no ping while the own character is away";
    KeepAlivePlayCount(1); // 401: in the world now, the ping rule applies
    EXPECT_EQ(Take(), kPing);
}

} // namespace
