// Frames on both connections: the masked header, the body scrambled with the connection's
// key and a salt, the two keys as settings, and the receive path of one read.
#include "net/net.h"
#include "platform/socket.h"
#include "shell/message.h"
#include "shell/shell.h"
#include "ui/ui.h"

#include <cstdlib>
#include <cstring>

namespace {

// Our own default keys; both servers must be given the same ones (ORVANE_LOGIN_KEY and
// ORVANE_GAME_KEY override them for the client and the test server alike).
constexpr BYTE kDefaultLoginKey[kLoginKeyLen] = {0x5A, 0xC3, 0x1E, 0x97, 0x64};
constexpr BYTE kDefaultGameKey[kGameKeyLen] = {0xB2, 0x4F, 0xE8, 0x0D, 0x73, 0x9A};

BYTE aLoginKey[kLoginKeyLen] = {0x5A, 0xC3, 0x1E, 0x97, 0x64};
BYTE aGameKey[kGameKeyLen] = {0xB2, 0x4F, 0xE8, 0x0D, 0x73, 0x9A};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A key setting: exactly two hex digits per byte, else the default stays.
void KeyFromSetting(const char* name, BYTE* key, const BYTE* def, int len) {
    memcpy(key, def, static_cast<size_t>(len));
    const char* text = std::getenv(name);
    if (!text || strlen(text) != static_cast<size_t>(len) * 2) return;
    BYTE parsed[8];
    for (int i = 0; i < len; ++i) {
        int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return;
        parsed[i] = static_cast<BYTE>(hi * 16 + lo);
    }
    memcpy(key, parsed, static_cast<size_t>(len));
}

WORD ReadU16(const BYTE* p) {
    return static_cast<WORD>(p[0] | (p[1] << 8));
}

void ChatLineFormatted(int line, DWORD error, int kind) {
    char text[256];
    MessageFormat(text, sizeof text, line, "s", WsaErrorText(error));
    ChatLineAdd(text, kind);
}

} // namespace

BYTE* pRecvKept;
int iRecvKeptLen;

void FrameKeysLoad() {
    KeyFromSetting("ORVANE_LOGIN_KEY", aLoginKey, kDefaultLoginKey, kLoginKeyLen);
    KeyFromSetting("ORVANE_GAME_KEY", aGameKey, kDefaultGameKey, kGameKeyLen);
}

const BYTE* FrameKey(DWORD mode, int* keyLen) {
    if (mode == 1) {
        *keyLen = kGameKeyLen;
        return aGameKey;
    }
    *keyLen = kLoginKeyLen;
    return aLoginKey;
}

void FrameScramble(BYTE* out, const BYTE* plain, int len, const BYTE* key, int keyLen, BYTE salt) {
    int k = 0;
    for (int i = 0; i < len; ++i) {
        out[i] = static_cast<BYTE>(static_cast<BYTE>(~plain[i]) + key[k] + salt);
        if (++k == keyLen) k = 0;
    }
}

void FrameUnscramble(BYTE* out, const BYTE* scrambled, int len, const BYTE* key, int keyLen,
                     BYTE salt) {
    int k = 0;
    for (int i = 0; i < len; ++i) {
        out[i] = static_cast<BYTE>(~static_cast<BYTE>(scrambled[i] - key[k] - salt));
        if (++k == keyLen) k = 0;
    }
}

int FrameBuild(BYTE* out, const BYTE* body, int len, DWORD mode, BYTE salt) {
    WORD notLen = static_cast<WORD>(~static_cast<WORD>(len));
    out[0] = static_cast<BYTE>(notLen & 0xFF);
    out[1] = static_cast<BYTE>(notLen >> 8);
    out[2] = static_cast<BYTE>(~salt);
    out[3] = mode == 1 ? 0x00 : 0xFF;
    int keyLen;
    const BYTE* key = FrameKey(mode, &keyLen);
    FrameScramble(out + kFrameHeaderSize, body, len, key, keyLen, salt);
    return len + kFrameHeaderSize;
}

void FrameReceiveReset() {
    iRecvKeptLen = 0;
}

int FrameReceive(DWORD socket, int connection, int* plainLen, int* error) {
    *plainLen = 0;
    *error = 0;
    if (!pRecvBuf || !pFrameBuf || !pRecvKept) return RECV_EMPTY;
    ULONG waiting = 0;
    if (ioctlsocket(socket, FIONREAD, &waiting) == SOCKET_ERROR || waiting == 0) return RECV_EMPTY;

    // What does not fit waits in the socket for the next pass; a read never takes more than
    // the frame buffer holds beside a kept partial frame.
    long want = static_cast<long>(waiting);
    long limit = connection == 1 ? kGameReadMax : kLoginReadMax;
    if (want > limit) want = limit;
    if (want > kFrameBufSize - iRecvKeptLen) want = kFrameBufSize - iRecvKeptLen;
    int got = recv(socket, reinterpret_cast<char*>(pRecvBuf), static_cast<int>(want), 0);
    if (got == SOCKET_ERROR) {
        int e = WSAGetLastError();
        if (e == WSAEWOULDBLOCK) return RECV_EMPTY;
        *error = e;
        return RECV_ERROR;
    }
    if (got == 0) return RECV_CLOSED;

    int total = iRecvKeptLen + got;
    memcpy(pFrameBuf, pRecvKept, static_cast<size_t>(iRecvKeptLen));
    memcpy(pFrameBuf + iRecvKeptLen, pRecvBuf, static_cast<size_t>(got));
    iRecvKeptLen = 0;

    // Every whole frame is unscrambled before anything of the read is applied.
    int keyLen;
    const BYTE* key = FrameKey(iLinkMode, &keyLen);
    int off = 0, plain = 0;
    while (off + kFrameHeaderSize <= total) {
        int len = static_cast<WORD>(~ReadU16(pFrameBuf + off));
        BYTE salt = static_cast<BYTE>(~pFrameBuf[off + 2]);
        // A length no buffer can hold is no frame: waiting for its bytes would swallow
        // every frame behind it.
        if (kFrameHeaderSize + len > kFrameBufSize) return RECV_CORRUPT;
        if (off + kFrameHeaderSize + len > total) break;
        FrameUnscramble(pRecvBuf + plain, pFrameBuf + off + kFrameHeaderSize, len, key, keyLen,
                        salt);
        plain += len;
        off += kFrameHeaderSize + len;
    }
    int rest = total - off;
    if (rest > 0) {
        memcpy(pRecvKept, pFrameBuf + off, static_cast<size_t>(rest));
        iRecvKeptLen = rest;
    }
    if (plain == 0) return rest > 0 ? RECV_EMPTY : RECV_BAD_FRAME;
    iLinkState = LINK_CONNECTED;
    *plainLen = plain;
    return RECV_PLAIN;
}

int LoginFramesRead(DWORD socket) {
    int len, error;
    switch (FrameReceive(socket, 0, &len, &error)) {
    case RECV_PLAIN:
        return len;
    case RECV_EMPTY:
        return 0;
    case RECV_CORRUPT:
        LoginLinkEnd(); // also before the first frame: the server has said nothing readable
        return 0;
    default:
        LoginServerDisconnect();
        return 0;
    }
}

int GameFramesRead(DWORD socket) {
    int len, error;
    switch (FrameReceive(socket, 1, &len, &error)) {
    case RECV_PLAIN:
        return len;
    case RECV_CLOSED:
        GameServerDisconnect();
        return 0;
    case RECV_CORRUPT:
        GameLinkEnd();
        return 0;
    case RECV_ERROR:
        if (error == WSAEMSGSIZE)
            ChatLineFormatted(184, static_cast<DWORD>(error), 5);
        else if (bDebugMode)
            ChatLineFormatted(185, static_cast<DWORD>(error), 5);
        return 0;
    default:
        return 0; // nothing waiting, or a bad frame: the read ends, the link stays
    }
}
