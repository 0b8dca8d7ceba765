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
    // What the batch left must hold: the own actor, when there is one, is a live record; every
    // emotion is one of the set's, every cast target a slot or none, every queued hit pending.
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
    for (int slot = 1; slot < kActorSlots; ++slot) {
        const ActorRecord* a = ActorAt(slot);
        if (!a->m_bUsed) continue;
        if (a->m_iEmotion < 0 || a->m_iEmotion > 24) __builtin_trap();
        if (a->m_iCastKind != 0 && a->m_iCastTarget != kActorNone &&
            (a->m_iCastTarget < 1 || a->m_iCastTarget >= kActorSlots))
            __builtin_trap();
        for (const HitQueueEntry& h : a->m_aHitQueue)
            if (h.m_iDue < 0) __builtin_trap();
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
    // The combat, skill and effect messages on the actors of the world.
    const unsigned look[6] = {5, 1, 3, 0, 2, 4};
    std::string combat = CombatMarkMessage();
    for (unsigned kind : {1u, 2u, 3u, 4u, 7u, 9u, 10u, 16u, 21u, 22u, 23u, 12u})
        combat += ActorEffectMessage(kind % 2 ? 3001 : 500, kind);
    for (uint32_t kind : {1u, 5u, 6u, 2u})
        combat += GroundEffectMessage(kind, 127.5f, 130.0f);
    combat += HitEffectMessage({2, 0x0F, 3001, 1000, 33}) + HitEffectMessage({4, 0, 500, 3001, 7});
    combat += AttackMessage({1000, 3001, 0, 1, 0x05, 12}) + AttackMessage({500, 3001, 1, 3, 0, 9}) +
              AttackMessage({3001, 1000, 2, 0, 0, 0}) + AttackMessage({2001, 500, 0, 2, 0x10, 4});
    combat += ActorMotionsMessage({{3001, 3}, {500, 4}, {1000, 10}, {9, 1}});
    combat += TargetClearMessage();
    CastBegin onMonster;
    onMonster.caster = 1000, onMonster.kind = 2, onMonster.target = 3001, onMonster.progress = 1;
    CastBegin onGround;
    onGround.caster = 500, onGround.kind = 7, onGround.x = 128, onGround.y = 129, onGround.area = 4;
    CastBegin onSelf;
    onSelf.caster = 3001, onSelf.kind = 5, onSelf.progress = 5, onSelf.duration = 5;
    combat += CastBeginMessage(onMonster) + CastBeginMessage(onGround) + CastBeginMessage(onSelf);
    SkillEffect skill;
    skill.caster = 1000, skill.skill = 21, skill.level = 2, skill.targets = {{3001, 40}, {500, 2}};
    SkillEffect tooMany = skill;
    tooMany.targets.assign(25, TargetValue{3001, 1});
    combat += SkillEffectMessage(skill) + SkillEffectMessage(tooMany) + CastCancelMessage(500);
    combat += ActorEmotionMessage(3001, 24) + ActorEmotionMessage(500, 25) + SystemSoundMessage();
    combat += ActorLooksMessage(1000, look) + ActorDeathMessage(3001, 1) +
              ActorDeathMessage(1000, 1) + ActorDeathMessage(1000, 0);
    RangedAttack arrow;
    arrow.shooter = 500, arrow.targets = {{3001, 12}, {1000, 3}};
    RangedAttack thrown = arrow;
    thrown.icon = 1, thrown.shooter = 3001, thrown.targets = {{500, 8}};
    combat += RangedAttackMessage(arrow) + RangedAttackMessage(thrown) + Msg(kSmPing2);
    return {
        Seed(STATE_MAP_WAIT, EnterWorldMessage(e) + world + combat), // refused outside play
        Seed(STATE_PLAY, world + combat),
        Seed(STATE_PLAY, world + MessageCut(combat, 3)),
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
