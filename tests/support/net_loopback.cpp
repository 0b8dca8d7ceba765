/*
 * Holds one loopback TCP link between the client's socket globals and a listener in the same
 * process, so that raw bytes can be fed to the receive path. Connect makes the window and the
 * listener through Setup on first use, Deliver needs the link that Connect left, and Settle
 * empties what an input left behind.
 */
#include "tests/support/net_loopback.h"

#include "net/lobby.h"
#include "net/net.h"
#include "platform/socket.h"
#include "platform/testing.h"
#include "shell/shell.h"
#include "tests/support/net_fixture.h"
#include "tests/support/net_listener.h"
#include "tests/support/net_window.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace netloopback {
namespace {

NetListener* gListener = nullptr;
NetTestWindow* gWindow = nullptr;
int gMode = -1;

} // namespace

bool Setup() {
    // The lambda runs once per process, and a failure is remembered too: later calls return false
    // without trying again.
    static bool ready = [] {
        TestPlatformReset();
        NetMessageTableLoad();
        if (!WinsockInit() || !NetBuffersAlloc()) return false;
        gWindow = new NetTestWindow();
        hMainWnd = gWindow->hwnd();
        gListener = new NetListener();
        return hMainWnd != nullptr && gListener->listening();
    }();
    return ready;
}

bool Connect(int mode) {
    if (!Setup()) return false;
    // A kept link may have been moved to another state by the last input, so its state is put back
    // to LINK_CONNECTED.
    if (hSocket != kNoSocket && iLinkState != LINK_CLOSED && mode == gMode) {
        iLinkState = LINK_CONNECTED;
        return true;
    }
    if (hSocket != kNoSocket) SocketCloseSequence(hSocket);
    hSocket = kNoSocket;
    gMode = mode;
    const int port = gListener->port();
    if (mode == 0) {
        for (int i = 0; i < 3; ++i) {
            snprintf(szLoginServerIP[i], sizeof szLoginServerIP[i], "127.0.0.1");
            iLoginServerPort[i] = static_cast<DWORD>(port);
        }
        if (LoginServerConnect() != 0) return false;
    } else {
        iServerIndex = 0;
        snprintf(aServerList[0].m_szIP, sizeof aServerList[0].m_szIP, "127.0.0.1");
        aServerList[0].m_wPort = static_cast<WORD>(port);
        if (GameServerConnect() != 0) return false;
    }
    if (!gListener->Accept()) return false;
    // Dropped before pumping, so that an FD_CONNECT recorded for an earlier link cannot end the
    // wait below.
    gWindow->notices().clear();
    if (!NetPumpUntil([] { return gWindow->Count(FD_CONNECT) >= 1; })) return false;
    iLinkState = LINK_CONNECTED;
    return true;
}

bool Deliver(const std::string& bytes) {
    if (!gListener->Send(bytes)) return false;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    for (;;) {
        ULONG waiting = 0;
        if (ioctlsocket(hSocket, FIONREAD, &waiting) == SOCKET_ERROR) return false;
        // FIONREAD counts all unread bytes, leftovers included, so the count fits this input only
        // after Settle.
        if (waiting >= bytes.size()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

void Settle() {
    if (hSocket != kNoSocket && pRecvBuf) {
        while (recv(hSocket, reinterpret_cast<char*>(pRecvBuf), kRecvBufSize, 0) > 0) {
        }
    }
    FrameReceiveReset();
    SendQueueReset();
    TestQueueClear();
    if (gWindow) gWindow->notices().clear();
}

} // namespace netloopback
