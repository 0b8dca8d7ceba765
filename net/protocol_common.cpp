// The handshake requests that both servers take, and the clearing of the password from
// every buffer it went through.
#include "net/net.h"
#include "net/protocol_common.h"
#include "shell/errorlog.h"
#include "shell/state.h"
#include "ui/ui_state.h"

#include <cstring>

namespace {

constexpr char kClientTag[] = "OrvaneClient";

void U32Write(BYTE* p, DWORD v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<BYTE>(v >> (8 * i));
}

// Stores through a volatile pointer: a clearing the compiler could see as dead still happens.
void Wipe(void* p, size_t n) {
    volatile BYTE* v = static_cast<volatile BYTE*>(p);
    while (n--)
        *v++ = 0;
}

// A text up to its NUL, at most the field's width, NUL-padded: nothing left in the buffer
// behind the text (an older, longer password) goes out with it.
void FieldCopy(BYTE* field, int width, const char* text, size_t textSize) {
    memset(field, 0, static_cast<size_t>(width));
    size_t n = strnlen(text, textSize);
    if (n > static_cast<size_t>(width)) n = static_cast<size_t>(width);
    memcpy(field, text, n);
}

} // namespace

DWORD NetReadU32(const BYTE* p) {
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
           (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24);
}

bool TagMatches(const BYTE* payload, int avail, const char* tag) {
    size_t n = strlen(tag);
    return avail >= 0 && static_cast<size_t>(avail) >= n && memcmp(payload, tag, n) == 0;
}

void TextFieldTerminate(char* field, size_t size) {
    if (size > 0 && !memchr(field, 0, size)) field[size - 1] = 0;
}

void PongQueue() {
    BYTE m[4];
    U32Write(m, CM_PONG);
    SendQueueAppend(m, sizeof m);
}

void ClientTagQueue() {
    if (!pPacket) return;
    U32Write(pPacket, CM_CLIENT_TAG);
    memcpy(pPacket + 4, kClientTag, sizeof kClientTag - 1);
    pPacket[16] = byVersion1;
    pPacket[17] = byVersion2;
    pPacket[18] = byVersion3;
    SendQueueAppend(pPacket, kClientTagSize);
}

void LoginQueue() {
    if (!pPacket) return;
    U32Write(pPacket, CM_LOGIN);
    FieldCopy(pPacket + 4, kLoginIDField, szLoginID, sizeof szLoginID);
    FieldCopy(pPacket + 4 + kLoginIDField, kPasswordField, szPassword, sizeof szPassword);
    SendQueueAppend(pPacket, kLoginSize);
    Wipe(pPacket, kLoginSize);
}

void LoginSendNow() {
    if (hSocket == kNoSocket || iLinkState == LINK_CLOSED) {
        SendQueueReset(); // nobody to send it to; the next connection starts empty anyway
    } else if (iSendQueueLen > 0) {
        SendQueueFlush();
    }
    NetSecretsWipe();
}

void NetSecretsWipe() {
    if (pPacket) Wipe(pPacket, kPacketSize);
    if (pSendQueue && iSendQueueLen >= 0 && iSendQueueLen < kSendQueueSize)
        Wipe(pSendQueue + iSendQueueLen, static_cast<size_t>(kSendQueueSize - iSendQueueLen));
    if (pFrameBuf) Wipe(pFrameBuf, kFrameBufSize);
    // The rest of a frame the socket took in part lies at the front of its block.
    constexpr int kSendRestSize = kSendQueueSize + kFrameHeaderSize;
    if (pSendRest && iSendRestLen >= 0 && iSendRestLen < kSendRestSize)
        Wipe(pSendRest + iSendRestLen, static_cast<size_t>(kSendRestSize - iSendRestLen));
}
