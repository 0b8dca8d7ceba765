// The actor table's rules: finding a live actor by id, choosing a slot for a new one, the
// fade of a leaving one, and the own record kept across a map change.
#include "world/actor.h"

#include <cstring>

// Gives actors their slots in one shared table and maps server ids to those slots. A look-up
// trusts the map only after checking the record it points to, so freeing a slot leaves its map
// entry alone. Across a map change the own record must be saved before the table is cleared, then
// restored under the same id.
WORD wOwnActorSlot = kActorNone;
WORD wOwnActorId = kNoActorId;
ActorRecord stSavedOwnActor;
WORD wSavedOwnActorId = kNoActorId;

namespace {

constexpr float kFadeStep = 0.05f;

void RecordClear(ActorRecord* actor) {
    memset(actor, 0, sizeof *actor);
}

} // namespace

ActorRecord* ActorAt(int slot) {
    if (!pActorTable || slot < 1 || slot >= kActorSlots) return nullptr;
    return &pActorTable[slot];
}

ActorRecord* OwnActor() {
    return ActorAt(wOwnActorSlot);
}

WORD ActorSlotFind(WORD id) {
    if (!pActorTable || !pActorSlotMap || id >= kActorIds) return kActorNone;
    const WORD slot = pActorSlotMap[id];
    if (slot >= kActorSlots) return kActorNone;
    const ActorRecord& a = pActorTable[slot];
    // A cleared map entry reads 0 and leads to slot 0, whose unused record fails here. The id test
    // rejects an old entry whose slot has since gone to another actor.
    if (a.m_bUsed != 1 || a.m_bPresent != 1 || a.m_iId != id) return kActorNone;
    return slot;
}

WORD ActorSlotFirstFree() {
    if (!pActorTable) return kActorNone;
    for (int slot = 1; slot < kActorSlots; ++slot)
        if (pActorTable[slot].m_bUsed == 0) return static_cast<WORD>(slot);
    return kActorNone;
}

WORD ActorSlotChoose(WORD id) {
    if (!pActorTable || !pActorSlotMap || id >= kActorIds) return kActorNone;
    WORD slot = ActorSlotFind(id);
    if (slot == kActorNone) slot = ActorSlotFirstFree();
    if (slot == kActorNone) return kActorNone;
    // The slot still counts as free after this, so the caller must set used, present and id before
    // the next slot is chosen.
    RecordClear(&pActorTable[slot]);
    pActorSlotMap[id] = slot;
    return slot;
}

void ActorTableClear() {
    if (pActorTable) memset(pActorTable, 0, kActorTableBytes);
    if (pActorSlotMap) memset(pActorSlotMap, 0, kActorSlotMapBytes);
}

DWORD ActorFadeOutStep(ActorRecord* actor) {
    if (!actor) return 0;
    if (actor->m_fFade > kFadeStep) {
        actor->m_fFade -= kFadeStep;
        // A fade of 1.0 drops to 0.95 and gives alpha 242.
        const DWORD alpha = static_cast<DWORD>(actor->m_fFade * 255.0f);
        const DWORD colour = (alpha << 24) | (actor->m_dwTint & 0xFFFFFFu);
        for (auto& quad : actor->m_LayerQuad)
            for (SpriteVertex& v : quad)
                v.color = colour;
        for (SpriteVertex& v : actor->m_ShadowQuad)
            v.color = colour;
        return 0;
    }
    RecordClear(actor);
    return 1;
}

void OwnActorSave() {
    RecordClear(&stSavedOwnActor);
    // Must precede the reset of wOwnActorSlot below, through which OwnActor finds the record.
    if (const ActorRecord* own = OwnActor()) stSavedOwnActor = *own;
    wSavedOwnActorId = wOwnActorId;
    wOwnActorId = kNoActorId;
    wOwnActorSlot = kActorNone;
}

WORD OwnActorRestore(WORD id) {
    wOwnActorId = id;
    if (id != wSavedOwnActorId || !pActorTable) return kActorNone;
    WORD slot = kActorNone;
    if (stSavedOwnActor.m_bUsed) {
        slot = ActorSlotFirstFree();
        // The saved copy is kept when the table is full, so a later call can still place it.
        if (slot == kActorNone) return kActorNone;
        pActorTable[slot] = stSavedOwnActor;
        RecordClear(&stSavedOwnActor);
        if (pActorSlotMap && id < kActorIds) pActorSlotMap[id] = slot;
    } else {
        // The copy went into the table on an earlier try; an empty record is never placed.
        slot = ActorSlotFind(id);
        if (slot == kActorNone) return kActorNone;
    }
    wOwnActorSlot = slot;
    return slot;
}
