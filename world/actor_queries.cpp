// What the chat reads and writes of the actor and map tables: a speaker's name, a speech
// balloon, the own actor's status and position, a map's names. Each looks its actor up as
// the message handlers do, so a message about an actor that has left changes nothing.
#include "world/world.h"

#include <cstring>

DWORD ActorSpeakerName(WORD id, char* name, size_t size) {
    if (!name || size == 0) return 0;
    name[0] = 0;
    const ActorRecord* actor = ActorAt(ActorSlotFind(id));
    if (!actor) return 0;
    size_t len = strnlen(actor->m_szName, kActorNameBytes);
    if (len > size - 1) len = size - 1;
    memcpy(name, actor->m_szName, len);
    name[len] = 0;
    return 1;
}

void ActorBalloonSet(WORD id, const char* message, int len, int lines, int time) {
    ActorRecord* actor = ActorAt(ActorSlotFind(id));
    if (!actor || !message) return;
    memset(actor->m_szSpeech, 0, kSpeechBytes);
    memcpy(actor->m_szSpeech, message, strnlen(message, kSpeechBytes - 1));
    actor->m_iSpeechLen = len;
    actor->m_iSpeechLines = lines;
    actor->m_iSpeechTime = time;
}

WORD OwnActorStatus() {
    const ActorRecord* own = OwnActor();
    return own ? own->m_wStatus : 0;
}

DWORD OwnActorPosition(float* x, float* z) {
    const ActorRecord* own = OwnActor();
    if (!own || !x || !z) return 0;
    *x = own->m_fX;
    *z = own->m_fY;
    return 1;
}

DWORD MapNamesGet(int map, const char** name, const char** file) {
    if (map < 0 || map >= kMapCount || !name || !file) return 0;
    *name = aMaps[map].m_szName;
    *file = aMaps[map].m_szFile;
    return 1;
}
