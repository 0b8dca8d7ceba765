// The client's one TCP socket: the socket library's life, the local addresses, the login
// and game connections, the routing of their notifications and every way they close.
#include "net/lobby.h"
#include "net/net.h"
#include "platform/socket.h"
#include "shell/errorlog.h"
#include "shell/message.h"
#include "shell/random.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "ui/ui.h"

#include <cstdio>
#include <cstring>

// Opens, watches and closes the single connection held in hSocket, first to a login server and
// then to a game server. WinsockInit has to succeed before any connect. ServerConnect only starts
// a connection; window messages then reach LoginSocketEvent or GameSocketEvent, which pass on
// reads, closes and room to write. Both compare the message's socket with hSocket, so the
// functions that end a link set it to kNoSocket once the socket is closed. iLinkState and
// iLinkMode describe the same link and change along with it.
DWORD hSocket = kNoSocket;
DWORD iLinkState = LINK_IDLE;
DWORD iLinkMode;
DWORD bWinsockReady;
DWORD bDisconnectShown;
DWORD iLoginServerIndex;
char szLocalIP[kLocalIPMax][256];
DWORD iLocalIPCount;

namespace {

constexpr long kSocketEvents = FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE;

void TextSet(char* out, size_t size, const char* text) {
    // The text is an argument, not the format, so a percent sign in it is harmless; a text too
    // long is cut and still ends in zero.
    snprintf(out, size, "%s", text);
}

// The disconnect text goes to the error window once, until the state machine clears the flag.
void DisconnectShow() {
    // Several closing paths can meet here for one lost link; the flag keeps the window from
    // opening again.
    if (bDisconnectShown) return;
    bDisconnectShown = 1;
    TextSet(szErrorText, sizeof szErrorText, MessageLine(747));
    WindowOpen(CnltErrorMessage);
}

// Both connects: a fresh socket, notifications as msg, a connect that goes on by itself.
DWORD ServerConnect(const char* ip, USHORT port, UINT msg, DWORD mode) {
    // A socket that a disconnect left open (the link never got past connecting) would be
    // lost once hSocket is replaced: it is closed first.
    if (hSocket != kNoSocket) {
        SocketCloseSequence(hSocket);
        hSocket = kNoSocket;
    }
    // A new connection starts with an empty queue and nothing half read or half sent.
    SendQueueReset();
    FrameReceiveReset();

    SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    if (s == INVALID_SOCKET) {
        TextSet(szMsgBoxText, sizeof szMsgBoxText, MessageLine(181));
        return 1;
    }
    hSocket = s;
    // This call also makes the socket non-blocking, so it has to come before connect, which would
    // otherwise hold up the window's thread.
    if (WSAAsyncSelect(s, hMainWnd, msg, kSocketEvents) == SOCKET_ERROR) {
        TextSet(szMsgBoxText, sizeof szMsgBoxText, MessageLine(182));
        closesocket(s);
        hSocket = kNoSocket;
        return 2;
    }
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = inet_addr(ip);
    if (connect(s, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == SOCKET_ERROR) {
        int e = WSAGetLastError();
        // Would-block is the normal answer of a non-blocking connect: it is still under way. Any
        // other error gives the socket up.
        if (e != WSAEWOULDBLOCK) {
            MessageFormat(szMsgBoxText, sizeof szMsgBoxText, 183, "s",
                          WsaErrorText(static_cast<DWORD>(e)));
            closesocket(s);
            hSocket = kNoSocket;
            return 2;
        }
    }
    if (mode == 1) {
        // Small frames then leave at once instead of waiting for earlier ones to be acknowledged.
        int on = 1;
        setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    }
    iLinkState = LINK_CONNECTING;
    // SendQueueFlush hands this mode to FrameBuild, so it must match the server being connected.
    iLinkMode = mode;
    // 0 means the connect has begun, not that it succeeded. 1 and 2 are failures with their reason
    // in szMsgBoxText and hSocket back at kNoSocket.
    return 0;
}

} // namespace

DWORD WinsockInit() {
    bWinsockReady = 0;
    WSADATA data;
    int e = WSAStartup(MAKEWORD(1, 1), &data);
    if (e != 0) {
        char text[256];
        MessageFormat(text, sizeof text, 207, "ds", e, WsaErrorText(static_cast<DWORD>(e)));
        ErrorLogWrite(text);
        return 0;
    }
    if (data.wVersion != MAKEWORD(1, 1)) {
        ErrorLogWrite(MessageLine(206));
        // The startup itself succeeded, so it needs its matching cleanup even though the version
        // is refused.
        WSACleanup();
        return 0;
    }
    bWinsockReady = 1;
    FrameKeysLoad();
    return 1;
}

// The socket is closed before WSACleanup, after which socket calls fail. With the library not
// ready there is nothing to do, and the result is 1 as well.
DWORD WinsockCleanup() {
    if (bWinsockReady != 1) return 1;
    WSACancelBlockingCall();
    if (iLinkState == LINK_CONNECTED || hSocket != kNoSocket) SocketCloseSequence(hSocket);
    hSocket = kNoSocket;
    WSACleanup();
    bWinsockReady = 0;
    return 1;
}

// Appends at iLocalIPCount, so the caller resets the count first. It takes only four-byte
// addresses and stops at the list's null entry or at kLocalIPMax.
void LocalIpListFromHost(const hostent* host) {
    if (!host || host->h_length != 4 || !host->h_addr_list) return;
    for (int i = 0; host->h_addr_list[i] && iLocalIPCount < kLocalIPMax; ++i) {
        in_addr a;
        memcpy(&a.s_addr, host->h_addr_list[i], 4);
        // inet_ntoa reuses one buffer for its result, so each text is copied before the next call.
        TextSet(szLocalIP[iLocalIPCount++], sizeof szLocalIP[0], inet_ntoa(a));
    }
}

DWORD LocalIpListGet() {
    memset(szLocalIP, 0, sizeof szLocalIP);
    iLocalIPCount = 0;
    char name[256];
    if (gethostname(name, static_cast<int>(sizeof name)) == SOCKET_ERROR) {
        // The first entry gets this text, but the count stays 0.
        TextSet(szLocalIP[0], sizeof szLocalIP[0], "UnKnown IP");
        ErrorLogWrite("Gethostname Error");
        return 1;
    }
    const hostent* host = gethostbyname(name);
    if (!host) {
        TextSet(szLocalIP[0], sizeof szLocalIP[0], "UnKnown IP");
        ErrorLogWrite("Gethostbyname Error");
        return 2;
    }
    LocalIpListFromHost(host);
    return 0;
}

DWORD LoginServerConnect() {
    iLoginServerIndex = static_cast<DWORD>(RandomInt(3));
    // Keeps the index within 0 to 2 for both server tables; a negative number turns into a huge
    // DWORD and is caught too.
    if (iLoginServerIndex > 2) iLoginServerIndex = 0;
    return ServerConnect(szLoginServerIP[iLoginServerIndex],
                         static_cast<USHORT>(iLoginServerPort[iLoginServerIndex] & 0xFFFF),
                         WM_LOGIN_SOCKET, 0);
}

DWORD GameServerConnect() {
    // The index comes from the registry or the list screen, the record from the server.
    if (iServerIndex < 0 || iServerIndex >= kServerListMax) {
        // Reported like a failed connect, with the same message and result, so callers need no
        // separate case.
        MessageFormat(szMsgBoxText, sizeof szMsgBoxText, 183, "s", WsaErrorText(WSAEADDRNOTAVAIL));
        return 2;
    }
    const ServerRecord& server = aServerList[iServerIndex];
    char ip[sizeof server.m_szIP + 1];
    // The address may fill its field without a closing zero; the extra byte of ip supplies it.
    memcpy(ip, server.m_szIP, sizeof server.m_szIP);
    ip[sizeof server.m_szIP] = 0;
    return ServerConnect(ip, server.m_wPort, WM_GAME_SOCKET, 1);
}

// Notifications stop first, then the sending side is shut, what has already arrived is read away,
// and the socket is closed. Unread data at the close could make TCP reset the connection and lose
// the last bytes sent. The socket is still non-blocking, so the loop ends when nothing more is
// waiting. hSocket is not touched: the caller resets it.
void SocketCloseSequence(DWORD socket) {
    WSAAsyncSelect(socket, hMainWnd, 0, 0);
    shutdown(socket, SD_SEND);
    char spare[4096];
    // Draining overwrites whatever pRecvBuf holds; the local array serves when the buffers are not
    // allocated.
    char* sink = pRecvBuf ? reinterpret_cast<char*>(pRecvBuf) : spare;
    int sinkSize = pRecvBuf ? kRecvBufSize : static_cast<int>(sizeof spare);
    while (recv(socket, sink, sinkSize, 0) > 0) {
    }
    shutdown(socket, SD_BOTH);
    closesocket(socket);
}

void LoginSocketEvent(HWND, WPARAM wParam, LPARAM lParam) {
    DWORD s = static_cast<DWORD>(wParam);
    if (s != hSocket) return; // a late notification of a socket closed meanwhile
    switch (WSAGETSELECTEVENT(lParam)) {
    case FD_READ:
        MessageIn(s);
        break;
    case FD_CLOSE:
        LoginSocketOnClose(s);
        break;
    case FD_WRITE:
        SendRestFlush();
        break; // room again for a frame the socket took in part
    default:
        break;
    }
}

void GameSocketEvent(HWND, WPARAM wParam, LPARAM lParam) {
    DWORD s = static_cast<DWORD>(wParam);
    if (s != hSocket) return;
    switch (WSAGETSELECTEVENT(lParam)) {
    case FD_READ:
        GameMessageIn(s);
        break;
    case FD_CLOSE:
        GameSocketOnClose(s);
        break;
    case FD_WRITE:
        // Sends only the rest of a frame already begun; queued requests wait for SendQueueFlush.
        SendRestFlush();
        break;
    default:
        break;
    }
}

void LoginSocketOnClose(DWORD socket) {
    if (socket != hSocket) return;
    SocketCloseSequence(socket);
    hSocket = kNoSocket;
    iLinkState = LINK_CLOSED;
}

// Unlike the login side, losing this link also leaves the world and tells the player.
void GameSocketOnClose(DWORD socket) {
    if (socket != hSocket) return;
    SocketCloseSequence(socket);
    hSocket = kNoSocket;
    iLinkState = LINK_CLOSED;
    bWorldEntered = 0;
    DisconnectShow();
}

void LoginServerDisconnect() {
    // A socket that is still connecting is left open here; the next ServerConnect or
    // WinsockCleanup closes it.
    if (iLinkState != LINK_CONNECTED || hSocket >= kNoSocket) return;
    LoginLinkEnd();
}

void GameServerDisconnect() {
    if (iLinkState != LINK_CONNECTED || hSocket >= kNoSocket) return;
    GameLinkEnd();
}

// Works in any link state: without a socket it only marks the link closed.
void LoginLinkEnd() {
    if (hSocket < kNoSocket) SocketCloseSequence(hSocket);
    hSocket = kNoSocket;
    iLinkState = LINK_CLOSED;
}

void GameLinkEnd() {
    if (hSocket < kNoSocket) SocketCloseSequence(hSocket);
    hSocket = kNoSocket;
    iLinkState = LINK_CLOSED;
    bWorldEntered = 0;
    // In this state the link's end is expected, so nothing is saved here and no disconnect text
    // appears.
    if (iClientState == STATE_LEAVE) return;
    // Settings and window layout are saved only when the link ends during play.
    if (iClientState == STATE_PLAY) {
        CharSettingsSave();
        WindowLayoutSave();
    }
    DisconnectShow();
}
