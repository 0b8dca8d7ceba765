/*
 * Puts together enough of the client to exercise its networking in a gtest case: a message table
 * built in memory, sockets, work buffers and a window whose notices go either to FrameReceive or
 * to the protocol handlers. SetUp creates the window last, when what its notices use is ready;
 * TearDown stops the sockets before freeing the buffers and the window, then resets the link
 * globals. NetFrame encodes server frames for the tests to send, sharing only the key lookup with
 * the client.
 */
#include "tests/support/net_fixture.h"

#include "net/lobby.h"
#include "net/net.h"
#include "platform/socket.h"
#include "platform/testing.h"
#include "shell/message.h"
#include "shell/random.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "ui/ui.h"

#include <cstring>

namespace {

// pMessageText points here while the table is loaded. The extra byte keeps a terminating zero
// behind a full block.
char gBlock[kMessageBlockSize + 1];

} // namespace

void NetMessageTableLoad() {
    std::string bytes;
    for (int n = 1; n <= 760; ++n) {
        switch (n) {
        case 183:
            bytes += "connect failed: %s";
            break;
        case 184:
            bytes += "read too long: %s";
            break;
        case 185:
            bytes += "read failed: %s";
            break;
        case 207:
            bytes += "winsock %d: %s";
            break;
        default:
            bytes += "L" + std::to_string(n);
            break;
        }
        bytes += "\r\n";
    }
    memset(gBlock, 0, sizeof gBlock);
    memcpy(gBlock, bytes.data(), bytes.size());
    pMessageText = gBlock;
    dwMessageSize = static_cast<DWORD>(bytes.size());
    MessageTableSplit(gBlock, dwMessageSize);
}

void NetMessageTableUnload() {
    pMessageText = nullptr; // the block is static
    dwMessageSize = 0;
}

void NetClientTest::SetUp() {
    TestPlatformReset();
    NetMessageTableLoad();
    RandomInit(1234);
    ASSERT_EQ(WinsockInit(), 1u);
    ASSERT_EQ(NetBuffersAlloc(), 1u);
    window_ = new NetTestWindow();
    hMainWnd = window_->hwnd();
    window_->OnNotice([this](const NetNotice& n, WPARAM w, LPARAM l) {
        if (routeReads_ && n.event == FD_READ &&
            (n.msg == WM_LOGIN_SOCKET || n.msg == WM_GAME_SOCKET)) {
            // A notice from a socket other than the current one is dropped, so a late read on an
            // old link adds nothing to readResults_.
            if (n.socket != hSocket) return;
            int len = 0, error = 0;
            int r = FrameReceive(n.socket, n.msg == WM_GAME_SOCKET ? 1 : 0, &len, &error);
            readResults_.push_back(r);
            if (r == RECV_PLAIN)
                reads_.emplace_back(reinterpret_cast<const char*>(pRecvBuf),
                                    static_cast<size_t>(len));
            return;
        }
        // The protocol handlers would take the read themselves: the test reads it.
        if (!routeReads_ && n.event == FD_READ) return;
        // With routeReads_ on, reads of these two messages have already returned above, so the
        // handlers get just the other events, such as connect and close.
        if (n.msg == WM_LOGIN_SOCKET) LoginSocketEvent(hMainWnd, w, l);
        if (n.msg == WM_GAME_SOCKET) GameSocketEvent(hMainWnd, w, l);
    });
}

void NetClientTest::TearDown() {
    WinsockCleanup();
    NetBuffersFree();
    delete window_;
    window_ = nullptr;
    hMainWnd = nullptr;
    hSocket = kNoSocket;
    iLinkState = LINK_IDLE;
    iLinkMode = 0;
    bDisconnectShown = 0;
    bWorldEntered = 0;
    iIdleTicks = 0;
    iClientState = 0;
    bDebugMode = 0;
    dwTickTime = dwLastSendTime = dwSinceSend = 0;
    szMsgBoxText[0] = 0;
    szErrorText[0] = 0;
    memset(aServerList, 0, sizeof aServerList);
    iServerIndex = 0;
    NetMessageTableUnload();
    TestPlatformReset();
}

// The header is four bytes: inverted length (low byte first), inverted salt, mode flag. A 3-byte
// body in mode 1 with salt 5 starts FC FF FA 00. Each body byte is inverted, then key byte and
// salt are added modulo 256: 0x41 with key byte 0x10 gives BE + 10 + 05 = D3.
std::string NetFrame(const std::string& body, int mode, unsigned salt) {
    int keyLen;
    const BYTE* key = FrameKey(static_cast<DWORD>(mode), &keyLen);
    std::string out;
    unsigned notLen = ~static_cast<unsigned>(body.size()) & 0xFFFF;
    out += static_cast<char>(notLen & 0xFF);
    out += static_cast<char>(notLen >> 8);
    out += static_cast<char>(~salt & 0xFF);
    out += static_cast<char>(mode == 1 ? 0x00 : 0xFF);
    for (size_t i = 0; i < body.size(); ++i) {
        unsigned b = static_cast<unsigned char>(body[i]);
        out +=
            static_cast<char>(((~b & 0xFF) + key[i % static_cast<size_t>(keyLen)] + salt) & 0xFF);
    }
    return out;
}
