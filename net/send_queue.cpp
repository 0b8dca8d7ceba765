// The network work tables, the request queue and its flush: every request of a moment
// leaves together in one frame.
#include "net/net.h"
#include "platform/socket.h"
#include "shell/message.h"
#include "shell/random.h"
#include "shell/shell.h"
#include "ui/ui.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

BYTE* pPacket;
BYTE* pSendQueue;
BYTE* pRecvBuf;
BYTE* pFrameBuf;
int iSendQueueLen;
BYTE* pSendRest;
int iSendRestLen;

namespace {

constexpr int kSendRestSize = kSendQueueSize + kFrameHeaderSize;

int FrameSendSocket(DWORD socket, const BYTE* data, int len) {
    return send(socket, reinterpret_cast<const char*>(data), len, 0);
}

void Release(BYTE** block) {
    if (*block) GlobalFree(*block);
    *block = nullptr;
}

void* BufferAllocZeroed(size_t bytes) {
    return GlobalAlloc(GPTR, bytes);
}

// One send with the flush's error rules; the count the socket took, 0 when none.
int FlushSend(const BYTE* data, int len) {
    int sent = pfnFrameSend(hSocket, data, len);
    if (sent > 0) return sent > len ? len : sent;
    if (sent == 0) {
        if (bDebugMode) ChatLineAdd(MessageLine(205), 5);
        SocketCloseSequence(hSocket);
        return 0;
    }
    // Would-block, or a failure while the server was heard recently: the same bytes go out
    // at the next flush. A long silence as well ends the socket; the keep-alive then ends
    // the link and tells the player.
    if (WSAGetLastError() == WSAEWOULDBLOCK || iIdleTicks <= 3600) return 0;
    if (bDebugMode) ChatLineAdd(MessageLine(204), 5);
    SocketCloseSequence(hSocket);
    return 0;
}

} // namespace

int (*pfnFrameSend)(DWORD socket, const BYTE* data, int len) = FrameSendSocket;

DWORD NetBuffersAlloc(void* (*alloc)(size_t bytes)) {
    if (!alloc) alloc = BufferAllocZeroed;
    struct Block {
        BYTE** block;
        size_t size;
    };
    const Block blocks[] = {
        {&pPacket, kPacketSize},     {&pSendQueue, kSendQueueSize}, {&pRecvBuf, kRecvBufSize},
        {&pFrameBuf, kFrameBufSize}, {&pRecvKept, kFrameBufSize},   {&pSendRest, kSendRestSize},
    };
    // A block that cannot be had ends the allocation; what came before stays (the caller
    // holds and counts it) until NetBuffersFree.
    for (const Block& b : blocks) {
        if (*b.block) continue;
        *b.block = static_cast<BYTE*>(alloc(b.size));
        if (!*b.block) return 0;
    }
    return 1;
}

void NetBuffersFree() {
    for (BYTE** b : {&pPacket, &pSendQueue, &pRecvBuf, &pFrameBuf, &pRecvKept, &pSendRest})
        Release(b);
    iSendQueueLen = 0;
    iSendRestLen = 0;
    iRecvKeptLen = 0;
}

void SendQueueAppend(const void* message, int len) {
    if (!message || len <= 0 || !pSendQueue) return;
    if (static_cast<int64_t>(iSendQueueLen) + len >= kSendQueueSize) {
        if (bDebugMode) ChatLineAdd(MessageLine(203), 7);
        return;
    }
    memcpy(pSendQueue + iSendQueueLen, message, static_cast<size_t>(len));
    iSendQueueLen += len;
}

void SendQueueReset() {
    iSendQueueLen = 0;
    iSendRestLen = 0;
}

DWORD SendRestFlush() {
    // Until the socket has no room: a send that would block asks for FD_WRITE, which
    // brings the rest here again.
    while (iSendRestLen > 0 && pSendRest) {
        int sent = FlushSend(pSendRest, iSendRestLen);
        if (sent <= 0) return 0;
        iSendRestLen -= sent;
        memmove(pSendRest, pSendRest + sent, static_cast<size_t>(iSendRestLen));
    }
    return 1;
}

DWORD SendQueueFlush() {
    dwLastSendTime = dwTickTime;
    if (!pSendQueue || !pFrameBuf || !pSendRest) return 0;
    DWORD sentAny = 0;
    // The server is in the middle of the frame the socket took in part: its rest goes first,
    // and the queue waits behind it.
    if (iSendRestLen > 0) {
        int before = iSendRestLen;
        DWORD done = SendRestFlush();
        sentAny = iSendRestLen < before ? 1 : 0;
        if (!done) return sentAny;
    }
    if (iSendQueueLen <= 0) return sentAny;

    int len = iSendQueueLen;
    BYTE salt = static_cast<BYTE>(RandomInt(256));
    int frameLen = FrameBuild(pFrameBuf, pSendQueue, len, iLinkMode, salt);
    int sent = FlushSend(pFrameBuf, frameLen);
    if (sent <= 0) return sentAny;
    iSendQueueLen = 0;
    dwSinceSend = 0;
    if (sent < frameLen) {
        iSendRestLen = frameLen - sent;
        memcpy(pSendRest, pFrameBuf + sent, static_cast<size_t>(iSendRestLen));
        SendRestFlush();
    }
    return 1;
}
