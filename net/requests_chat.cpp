// The chat request: a typed line as the game server takes it.
#include "net/net.h"
#include "shell/state.h"
#include "world/world.h"

#include <cstring>

namespace {

void U16Write(BYTE* p, DWORD v) {
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
}

void U32Write(BYTE* p, DWORD v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<BYTE>(v >> (8 * i));
}

// The in-game header; false when no request may leave now.
bool GameRequestBegin(DWORD code) {
    if (iClientState != STATE_PLAY || wOwnActorId == 0xFFFF || !pPacket) return false;
    U32Write(pPacket, CM_GAME);
    U32Write(pPacket + 4, code);
    return true;
}

} // namespace

void ReqChat(const char* text, int len) {
    constexpr int kChatHeader = kGameRequestHeader + 4;
    if (!text || len < 0 || len > kPacketSize - kChatHeader || len > 0xFFFF) return;
    if (!GameRequestBegin(CM_CHAT)) return;
    U16Write(pPacket + 8, wOwnActorId);
    U16Write(pPacket + 10, static_cast<DWORD>(len));
    memcpy(pPacket + kChatHeader, text, static_cast<size_t>(len));
    SendQueueAppend(pPacket, kChatHeader + len);
}
