// The chat request: a typed line as the game server takes it; and what every in-game request
// shares, its header and the checks of its arguments.
#include "net/net.h"
#include "net/requests.h"
#include "shell/state.h"
#include "ui/edit_box.h"
#include "world/world.h"

#include <cstring>

// Builds game requests in the one shared buffer pPacket and passes them to the send queue.
// GameRequestBegin or GameRequestBeginOwn comes first, the caller then fills the body through the
// returned pointer, and GameRequestSend takes the same size and has the bytes copied into the
// queue. A null pointer means that no request may be made now, so callers test it before they
// write. Numbers go out low byte first: 0x1234 becomes 34 12.
void RequestU16(BYTE* p, DWORD v) {
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
}

void RequestU32(BYTE* p, DWORD v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<BYTE>(v >> (8 * i));
}

// The whole size is zeroed, so a field the caller leaves unset never carries bytes of the previous
// request.
BYTE* GameRequestBegin(DWORD code, int size) {
    if (iClientState != STATE_PLAY || wOwnActorId == 0xFFFF || !pPacket) return nullptr;
    if (size < kGameRequestHeader || size > kPacketSize) return nullptr;
    memset(pPacket, 0, static_cast<size_t>(size));
    RequestU32(pPacket, CM_GAME);
    RequestU32(pPacket + 4, code);
    return pPacket;
}

BYTE* GameRequestBeginOwn(DWORD code, int size) {
    BYTE* p = GameRequestBegin(code, size);
    if (p) RequestU16(p + 8, wOwnActorId);
    return p;
}

void GameRequestSend(int size) {
    SendQueueAppend(pPacket, size);
}

// Accepts 0 to 65534; 0xFFFF stands for none.
bool RequestArg(int v) {
    return v >= 0 && v < 0xFFFF;
}

// For four-byte fields: 65536 passes, 65535 is still refused.
bool RequestArg32(int v) {
    return v >= 0 && v != 0xFFFF;
}

bool GameRequestOneArg(DWORD code, int value) {
    if (!RequestArg(value)) return false;
    BYTE* p = GameRequestBeginOwn(code, 12);
    if (!p) return false;
    RequestU16(p + 10, static_cast<DWORD>(value));
    GameRequestSend(12);
    return true;
}

bool GameRequestNoBody(DWORD code) {
    if (!GameRequestBegin(code, kGameRequestHeader)) return false;
    GameRequestSend(kGameRequestHeader);
    return true;
}

// The -1 makes RequestArg refuse the id later.
int RequestIdArg(DWORD id) {
    return id < 0xFFFF ? static_cast<int>(id) : -1;
}

void ChatBoxRefocus() {
    EditBoxActivate(EDIT_CHAT, 0);
}

void TargetIndicatorClear() {
    iTargetSlot = -1;
    iTargetKind = 0;
}

void ReqChat(const char* text, int len) {
    constexpr int kChatHeader = kGameRequestHeader + 4;
    // Checked before the copy, which would otherwise run past pPacket.
    if (!text || len < 0 || len > kPacketSize - kChatHeader || len > 0xFFFF) return;
    BYTE* p = GameRequestBeginOwn(CM_CHAT, kChatHeader + len);
    if (!p) return;
    RequestU16(p + 10, static_cast<DWORD>(len));
    memcpy(p + kChatHeader, text, static_cast<size_t>(len));
    GameRequestSend(kChatHeader + len);
}
