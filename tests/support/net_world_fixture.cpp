/*
 * Makes, clears and frees the global tables and values that in-game batches write.
 * NetWorldTablesMake has to run before NetWorldBatch, which hands the bytes straight to the
 * client's handler with no socket or framing between. From Make to Free, chat lines land in gChat
 * through the pfnChatMessageShow hook.
 */
#include "tests/support/net_world_fixture.h"

#include "net/net.h"
#include "net/player_state.h"
#include "shell/gameinit.h"
#include "ui/ui.h"
#include "ui/window_manager.h"
#include "world/follow_camera.h"
#include "world/world.h"
#include "ui/chat.h"

#include <cstring>

namespace {

std::vector<ChatShown> gChat;

void ChatRecord(int kind, WORD speaker, const char* name, const char* text) {
    // The name and the text are copied into strings, so the record does not depend on the caller's
    // buffers.
    gChat.push_back(ChatShown{kind, speaker, name, text});
}

void GlobalsReset() {
    wOwnActorSlot = kActorNone;
    wOwnActorId = wSavedOwnActorId = kNoActorId;
    memset(&stSavedOwnActor, 0, sizeof stSavedOwnActor);
    PlayerStateTablesClear();
    memset(aWorldPartState, 0, sizeof aWorldPartState);
    iWorldWaitTicks = 0;
    fLoadPercent = fLoadTarget = 0.0f;
    bWorldEntered = 0;
    iMapNumber = 0;
    vCameraTarget = vCameraLookAt = vCameraChaseVel = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    bCameraChase = 0;
    wInfoActorSlot = 0;
    memset(&aWindow[CnltSkill], 0, sizeof aWindow[CnltSkill]);
    gChat.clear();
}

} // namespace

void NetWorldTablesMake() {
    // Tables that already stand are kept, so a repeated call leaks nothing. For the same reason
    // their contents are cleared below instead of relying on the zeroed allocation.
    if (!pActorTable)
        pActorTable = static_cast<ActorRecord*>(GlobalAlloc(GMEM_ZEROINIT, kActorTableBytes));
    if (!pActorSlotMap)
        pActorSlotMap = static_cast<WORD*>(GlobalAlloc(GMEM_ZEROINIT, kActorSlotMapBytes));
    ActorTableClear();
    if (!pGroundItemTable)
        pGroundItemTable =
            static_cast<GroundItemRecord*>(GlobalAlloc(GMEM_ZEROINIT, kGroundItemTableBytes));
    if (!pGroundItemSlotMap)
        pGroundItemSlotMap =
            static_cast<WORD*>(GlobalAlloc(GMEM_ZEROINIT, kGroundItemSlotMapBytes));
    memset(pGroundItemTable, 0, kGroundItemTableBytes);
    memset(pGroundItemSlotMap, 0, kGroundItemSlotMapBytes);
    GlobalsReset();
    pfnChatMessageShow = ChatRecord;
}

void NetWorldTablesFree() {
    GlobalsReset();
    GlobalFree(pActorTable);
    GlobalFree(pActorSlotMap);
    // Nulled because NetWorldTablesMake allocates only where the pointer is null; a stale one
    // would make it clear freed memory.
    pActorTable = nullptr;
    pActorSlotMap = nullptr;
    GlobalFree(pGroundItemTable);
    GlobalFree(pGroundItemSlotMap);
    pGroundItemTable = nullptr;
    pGroundItemSlotMap = nullptr;
    pfnChatMessageShow = ChatMessageShow;
}

std::vector<ChatShown>& NetChatRecord() {
    return gChat;
}

DWORD NetWorldBatch(const std::string& batch) {
    return WorldMessageIn(reinterpret_cast<const BYTE*>(batch.data()),
                          static_cast<int>(batch.size()));
}
