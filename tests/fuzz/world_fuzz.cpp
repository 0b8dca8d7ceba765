// The in-game batch on any bytes: the first byte picks the client state the batch arrives in
// (the loading states, play, or another), the rest is the batch that WorldMessageIn walks,
// with the actor table and the player state fresh for every input. A count, a length or an
// id that lies would show as a read or write outside the batch or the tables.
#include "tests/fuzz/fuzz.h"
#include "tests/support/net_fixture.h"
#include "tests/support/net_world_fixture.h"
#include "tools/testserver/world.h"

#include "net/lobby.h"
#include "net/net.h"
#include "shell/state.h"
#include "world/actor.h"
#include "world/ground_item.h"

#include <cstring>

namespace {

const DWORD kStates[] = {STATE_MAP_WAIT,       STATE_PLAY,     STATE_MAPCHANGE_WAIT,
                         STATE_MAPCHANGE_LOAD, STATE_MAP_LOAD, STATE_CHAR_SELECT};

void Setup() {
    static bool done = false;
    if (done) return;
    done = true;
    NetMessageTableLoad();
    NetBuffersAlloc();
    const std::string record =
        testserver::CharacterRecordBytes(testserver::DemoCharacterSlots()[0]);
    memcpy(&aCharacterSlots[0], record.data(), sizeof aCharacterSlots[0]);
    iCharIndex = 0;
    hSocket = kNoSocket; // a disconnect finds no link to end
    iLinkState = LINK_IDLE;
}

std::string Seed(DWORD state, const std::string& batch) {
    for (size_t i = 0; i < sizeof kStates / sizeof kStates[0]; ++i)
        if (kStates[i] == state) return std::string(1, static_cast<char>(i)) + batch;
    return batch;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 70000) return 0;
    Setup();
    NetWorldTablesMake();
    SendQueueReset();
    iClientPhase = PHASE_LOADING;
    iClientState = kStates[data[0] % (sizeof kStates / sizeof kStates[0])];
    // A map change in the batch puts the client into map loading for the rest of it.
    WorldMessageIn(data + 1, static_cast<int>(size - 1));
    // What the batch left must hold: the own actor, when there is one, is a live record.
    if (const ActorRecord* own = OwnActor()) {
        if (own->m_bUsed != 1) __builtin_trap();
    }
    // Every item on the ground is found by its id and its name ends inside its field.
    for (int s = 1; s < kGroundItemSlots; ++s) {
        const GroundItemRecord& g = pGroundItemTable[s];
        if (g.m_bUsed != 1) continue;
        if (GroundItemSlotFind(g.m_wId) != s) __builtin_trap();
        if (!memchr(GroundItemName(g), 0, kItemBlockNameBytes)) __builtin_trap();
    }
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    using namespace testserver;
    EnterWorld e;
    e.name = "Demo";
    e.points = {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}};
    const std::string parts = EnterWorldMessage(e) +
                              SkillListMessage({{1, 2, 3, 0x40}, {4, 1, 0, 0}}) +
                              EquipmentMessage({{0, 4, 4, 10, 0, 1}, {9, 10, 10, 28, 0, 50}}) +
                              InventoryMessage({{0, 1, 1, 1, 0, 5}, {3, 0, 0, 0, 0, 0}});
    PlayerAppear other;
    other.moveTime = 30;
    other.toX = 134;
    MonsterAppear m;
    m.moveTime = 5;
    m.toX = 131;
    const std::string world = NpcAppearMessage({}) + MonsterAppearMessage(m) +
                              PlayerAppearMessage(other) + ActorTeamMessage(500, 2) +
                              ActorPlaceMessage(1000, 130, 126, 0) +
                              ActorsMoveMessage({{500, 10, 122, 122}, {3001, 0, 1, 1}}) +
                              ActorsMoveModeMessage({{3001, 127, 130, 314, 1}, {500, 1, 1, 0, 0}}) +
                              ChatMessage(2, "Wanderer", 500, "hello there") +
                              ActorsLeaveMessage({3001, 9}) + Msg(kSmPing2) + Msg(kSmPong);
    return {
        Seed(STATE_MAP_WAIT, parts),
        Seed(STATE_MAP_WAIT, EnterWorldMessage(e) + world),
        Seed(STATE_PLAY, world),
        Seed(STATE_PLAY, world + MapChangeMessage(1) + ReenterWorldMessage({})),
        Seed(STATE_MAPCHANGE_WAIT, ReenterWorldMessage({}) + EnterWorldMessage(e) + world),
        Seed(STATE_PLAY, Msg(237, std::string(5, '\0') + U8(2) + std::string(14, '\0')) +
                             Msg(284, U16(1) + U16(1) + std::string(16, '\0')) +
                             Msg(282, U16(1) + U16(3) + "abc")),
        Seed(STATE_PLAY, ActorsLeaveMessage({1, 2}, 0x80000000u)),
        Seed(STATE_MAP_WAIT,
             Msg(280, U16(7) + U16(1) + U16(1000) + U16(1000) + U16(0) + U16(31) + U8(2) + U8(1) +
                          U16(0) + std::string(12, 'N')) +
                 Msg(280, U16(499) + U16(0) + U16(5) + U16(5) + U16(0) + U16(1049) + U8(1) + U8(9) +
                              U16(0) + "Ring" + std::string(8, '\0')) +
                 Msg(281, U32(3) + U16(7) + U16(8) + U16(499))),
    };
}
