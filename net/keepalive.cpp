// The keep-alive: ticks counted since the server was last heard, a ping after five seconds
// of silence, another every second while it stays unanswered, and the link given up after
// a minute.
#include "net/net.h"
#include "shell/state.h"

DWORD iIdleTicks;
DWORD bPingPending;

namespace {

constexpr DWORD kWorldPartEvery = 15;
constexpr WORD kNoOwnActor = 0xFFFF;

bool MapLoading() {
    return iClientState == STATE_MAP_LOAD || iClientState == STATE_MAPCHANGE_LOAD;
}

// Steps 3 and 4 of a count: the ping rule on the new count n.
void PingRule(DWORD n) {
    if (!bPingPending) {
        if (n >= kPingAfter) ReqPing();
        return;
    }
    if (n > kDisconnectAbove)
        GameServerDisconnect();
    else if (n >= kPingAfter && n % kPingRepeat == 0)
        ReqPing();
}

} // namespace

void KeepAliveHeard() {
    iIdleTicks = 0;
    bPingPending = 0;
}

void ReqPing() {
    if (MapLoading()) return;
    const BYTE message[4] = {CM_PING, 0, 0, 0};
    SendQueueAppend(message, sizeof message);
    bPingPending = 1;
}

void KeepAliveTick() {
    PingRule(++iIdleTicks);
}

void KeepAlivePlayCount(WORD ownActorId) {
    DWORD n = ++iIdleTicks;
    // Until the own character is in the world, the count asks for the world data instead.
    if (ownActorId == kNoOwnActor) {
        if (n % kWorldPartEvery == 0) {
            const BYTE message[5] = {42, 0, 0, 0, 0}; // CM_WORLD_PART, part 0
            SendQueueAppend(message, sizeof message);
        }
        return;
    }
    PingRule(n);
}

void KeepAliveServerPing() {
    if (MapLoading()) {
        KeepAliveHeard();
        return;
    }
    if (iIdleTicks < kPingAfter) iIdleTicks = kPingAfter;
}
