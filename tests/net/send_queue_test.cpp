// The request queue and its flush, with a fake send in place of the socket.
#include "net/net.h"
#include "platform/socket.h"
#include "shell/random.h"
#include "shell/shell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct FakeSend {
    std::vector<std::string> calls; // the bytes of every send call
    std::vector<int> results;       // what the calls return in turn; the last one repeats
    int error = 0;                  // the error of a SOCKET_ERROR result
    std::string wire;               // what the calls took, in order: what the server reads
};
FakeSend gFake;

int FakeSendCall(DWORD, const BYTE* data, int len) {
    gFake.calls.emplace_back(reinterpret_cast<const char*>(data), static_cast<size_t>(len));
    size_t i = gFake.calls.size() - 1;
    int r = gFake.results.empty()
                ? len
                : gFake.results[i < gFake.results.size() ? i : gFake.results.size() - 1];
    if (r == SOCKET_ERROR) WSASetLastError(gFake.error);
    if (r > len) r = len;
    if (r > 0) gFake.wire.append(reinterpret_cast<const char*>(data), static_cast<size_t>(r));
    return r;
}

std::string Plain(const std::string& frame, DWORD mode) {
    int keyLen;
    const BYTE* key = FrameKey(mode, &keyLen);
    std::string out(frame.size() - 4, '\0');
    FrameUnscramble(reinterpret_cast<BYTE*>(out.data()),
                    reinterpret_cast<const BYTE*>(frame.data()) + 4, static_cast<int>(out.size()),
                    key, keyLen, static_cast<BYTE>(~frame[2]));
    return out;
}

class SendQueueTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(NetBuffersAlloc(), 1u);
        SendQueueReset();
        gFake = FakeSend{};
        pfnFrameSend = FakeSendCall;
        RandomInit(99);
        iLinkMode = 0;
        iIdleTicks = 0;
        hSocket = 4242; // never a handle here: the closes below fail quietly
        dwTickTime = 5000;
        dwLastSendTime = 0;
        dwSinceSend = 777;
    }
    void TearDown() override {
        pfnFrameSend = saved_;
        NetBuffersFree();
        hSocket = kNoSocket;
        iLinkMode = 0;
        iIdleTicks = 0;
        dwTickTime = dwLastSendTime = dwSinceSend = 0;
    }
    void Queue(const std::string& m) { SendQueueAppend(m.data(), static_cast<int>(m.size())); }
    int (*saved_)(DWORD, const BYTE*, int) = pfnFrameSend;
};

TEST_F(SendQueueTest, TheQueueStopsJustBelow16384Bytes) {
    std::string big(16000, 'a');
    Queue(big);
    ASSERT_EQ(iSendQueueLen, 16000);
    Queue(std::string(16384 - 16000, 'b')); // would reach 16384: dropped
    EXPECT_EQ(iSendQueueLen, 16000);
    Queue(std::string(16384 - 16000 - 1, 'c')); // reaches 16383: queued
    EXPECT_EQ(iSendQueueLen, 16383);
    Queue("d");
    EXPECT_EQ(iSendQueueLen, 16383);
    SendQueueReset();
    Queue(std::string(16384, 'e')); // a single message of the whole size never fits
    EXPECT_EQ(iSendQueueLen, 0);
    SendQueueAppend(nullptr, 4);
    SendQueueAppend("x", -1);
    EXPECT_EQ(iSendQueueLen, 0);
}

TEST_F(SendQueueTest, MessagesQueuedTogetherLeaveAsOneFrame) {
    std::string a("\x05\0\0\0OrvaneClient\x01\x02\x03", 19), b("\x01\0\0\0\x01\0\0\0", 8);
    Queue(a);
    Queue(b);
    EXPECT_EQ(SendQueueFlush(), 1u);
    ASSERT_EQ(gFake.calls.size(), 1u);
    const std::string& f = gFake.calls[0];
    ASSERT_EQ(f.size(), 4u + 27u);
    EXPECT_EQ(static_cast<unsigned char>(f[0]), 0xFF - 27); // NOT 27, low byte
    EXPECT_EQ(static_cast<unsigned char>(f[1]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(f[3]), 0xFF); // login flag
    EXPECT_EQ(Plain(f, 0), a + b);
    EXPECT_EQ(iSendQueueLen, 0);
    EXPECT_EQ(dwSinceSend, 0u);
    EXPECT_EQ(dwLastSendTime, 5000u);

    iLinkMode = 1;
    Queue(b);
    SendQueueFlush();
    ASSERT_EQ(gFake.calls.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(gFake.calls[1][3]), 0x00); // game flag
    EXPECT_EQ(Plain(gFake.calls[1], 1), b);
}

TEST_F(SendQueueTest, FlushResults) {
    struct Case {
        const char* name;
        int result;
        int error;
        DWORD idle;
        bool queueKept;
    };
    const Case cases[] = {
        {"would block", SOCKET_ERROR, WSAEWOULDBLOCK, 5000, true},
        {"error, server heard lately", SOCKET_ERROR, WSAECONNRESET, 3600, true},
        {"error after long silence", SOCKET_ERROR, WSAECONNRESET, 3601, true},
        {"nothing sent", 0, 0, 0, true},
        {"all sent", 12, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SendQueueReset();
        gFake = FakeSend{{}, {c.result}, c.error, ""};
        iIdleTicks = c.idle;
        dwLastSendTime = 0;
        dwSinceSend = 777;
        Queue("01234567");
        EXPECT_EQ(SendQueueFlush(), c.queueKept ? 0u : 1u);
        EXPECT_EQ(iSendQueueLen, c.queueKept ? 8 : 0);
        EXPECT_EQ(dwLastSendTime, 5000u); // every attempt sets the send clock
        EXPECT_EQ(dwSinceSend, c.queueKept ? 777u : 0u);
        EXPECT_EQ(hSocket, 4242u); // even the closing results leave the handle for the keep-alive
        EXPECT_EQ(iSendRestLen, 0);
    }
}

TEST_F(SendQueueTest, AFailedFlushSendsTheSameQueueWithANewSaltNextTime) {
    gFake.results = {SOCKET_ERROR, 16};
    gFake.error = WSAEWOULDBLOCK;
    Queue("abcd");
    SendQueueFlush();
    Queue("efgh"); // added meanwhile
    RandomInit(7);
    SendQueueFlush();
    ASSERT_EQ(gFake.calls.size(), 2u);
    EXPECT_EQ(Plain(gFake.calls[0], 0), "abcd");
    EXPECT_EQ(Plain(gFake.calls[1], 0), "abcdefgh");
    EXPECT_NE(gFake.calls[0][2], gFake.calls[1][2]);  // each frame draws its own salt
    EXPECT_EQ(iSendQueueLen, 0);
}

TEST_F(SendQueueTest, APartialSendKeepsTheRestInFrontOfTheQueue) {
    gFake.results = {5, SOCKET_ERROR, 4, 3, 100};
    gFake.error = WSAEWOULDBLOCK;
    Queue("0123456789"); // a frame of 14 bytes
    EXPECT_EQ(SendQueueFlush(), 1u);
    EXPECT_EQ(iSendQueueLen, 0); // the frame's messages are on their way
    EXPECT_EQ(iSendRestLen, 9);  // the socket took 5, then had no room
    std::string frame1 = gFake.calls[0];
    Queue("next");
    EXPECT_EQ(SendQueueFlush(), 1u); // the rest first (4, 3, then 2 bytes), then the new frame
    EXPECT_EQ(iSendRestLen, 0);
    EXPECT_EQ(iSendQueueLen, 0);

    // What the server read: the first frame whole, then the second.
    ASSERT_EQ(gFake.calls.size(), 6u);
    ASSERT_EQ(gFake.wire.size(), 14u + 8u);
    EXPECT_EQ(gFake.wire.substr(0, 14), frame1);
    EXPECT_EQ(Plain(gFake.wire.substr(0, 14), 0), "0123456789");
    EXPECT_EQ(Plain(gFake.wire.substr(14), 0), "next");
}

TEST_F(SendQueueTest, TheRestLeavesWhenTheSocketHasRoomAgain) {
    gFake.results = {5, SOCKET_ERROR, 100};
    gFake.error = WSAEWOULDBLOCK;
    Queue("0123456789");
    SendQueueFlush();
    ASSERT_EQ(iSendRestLen, 9);
    EXPECT_EQ(SendRestFlush(), 1u); // FD_WRITE: no queued request needed
    EXPECT_EQ(iSendRestLen, 0);
    EXPECT_EQ(gFake.wire, gFake.calls[0]);
    EXPECT_EQ(SendRestFlush(), 1u); // nothing left: no call
    EXPECT_EQ(gFake.calls.size(), 3u);
}

} // namespace
