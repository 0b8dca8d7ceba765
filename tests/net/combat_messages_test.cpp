// The combat, skill and effect messages of the in-game batch: each code applied with its exact
// payload, refused one byte short and in the wrong state, and skipped for an actor that is not
// there; then what each does, over a flat piece of ground. Messages are built with the test
// server's own encoders; the effects they start are caught by recorders.
#include "engine/particles.h"
#include "net/net.h"
#include "net/world_messages.h"
#include "platform/testing.h"
#include "shell/gameinit.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/support/net_world_fixture.h"
#include "tests/support/terrain_fixture.h"
#include "tools/testserver/world.h"
#include "ui/ui.h"
#include "ui/window_manager.h"
#include "world/effect_presets.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace testserver;

constexpr WORD kOwn = 1000, kMonster = 3001, kPlayer = 500, kNobody = 2222;
constexpr float kGround = 12.0f;                    // the flat ground's height
constexpr float kGroundDistance = 500.0f - kGround; // from the probe's height
constexpr DWORD kNow = 70000;

struct HitShown {
    WORD slot, kind, value;
};
struct SkillStarted {
    WORD caster, skill, level, x, y, radius;
    std::vector<WORD> ids, values;
};
struct Launched {
    D3DXVECTOR3 from, to;
    WORD delay;
    ProjectileDesc desc;
    std::vector<WORD> ids, values;
};

// Everything the messages hand on.
struct Record {
    std::vector<EmitterDesc> emits; // the messages' own bursts and the presets' alike
    std::vector<int> sounds;
    std::vector<HitShown> hits;
    std::vector<SkillStarted> skills;
    std::vector<D3DXVECTOR3> logouts;
    std::vector<Launched> shots;
    int Particles() const {
        int n = 0;
        for (const EmitterDesc& d : emits)
            n += d.m_iCount;
        return n;
    }
};
Record gRec;

void Emit(const EmitterDesc* d) {
    gRec.emits.push_back(*d);
}
void Sound(int id, DWORD) {
    gRec.sounds.push_back(id);
}
void NumberAdd(const FloatingNumberDesc*) {}
void Hit(WORD slot, WORD kind, WORD value) {
    gRec.hits.push_back({slot, kind, value});
}
void Skill(WORD caster, WORD skill, WORD level, WORD x, WORD y, WORD radius, WORD count,
           const WORD* ids, const WORD* values) {
    gRec.skills.push_back(
        {caster, skill, level, x, y, radius, {ids, ids + count}, {values, values + count}});
}
void LogOut(float x, float y, float z) {
    gRec.logouts.push_back(D3DXVECTOR3(x, y, z));
}
void Shot(const D3DXVECTOR3& from, const D3DXVECTOR3& to, WORD delay, const ProjectileDesc& desc,
          WORD count, const WORD* ids, const WORD* values) {
    gRec.shots.push_back({from, to, delay, desc, {ids, ids + count}, {values, values + count}});
}

std::string Queued() {
    std::string q(reinterpret_cast<const char*>(pSendQueue), static_cast<size_t>(iSendQueueLen));
    SendQueueReset();
    return q;
}

class CombatTest : public TerrainTest {
  protected:
    void SetUp() override {
        TerrainTest::SetUp();
        melwriter::Mesh mesh;
        mesh.floor = {TerrainTestSquare(96, 96, 64, kGround)};
        ASSERT_EQ(Load(mesh), 1u);
        TestClockManual(true);
        TestClockSet(kNow);
        ASSERT_EQ(NetBuffersAlloc(), 1u);
        NetWorldTablesMake();
        stNetWorldCalls = {Emit, Sound, Hit, Skill, LogOut, Shot};
        stEffectPresetCalls = {Emit, NumberAdd, Sound};
        bEnableParticle = 1;
        iClientState = STATE_PLAY;
        Actors();
    }
    void TearDown() override {
        stNetWorldCalls = kNetWorldCallsGame;
        stEffectPresetCalls = kEffectPresetCallsEngine;
        WindowClose(CnltGameOption);
        NetWorldTablesFree();
        NetBuffersFree();
        iClientState = 0;
        bEnableParticle = 0;
        iLastCombatTime = 0;
        iTargetSlot = -1;
        iTargetKind = 0;
        TestClockManual(false);
        TerrainTest::TearDown();
    }
    // The own character, a monster and another player, standing, and nothing recorded.
    void Actors() {
        ActorTableClear();
        wOwnActorId = kOwn;
        wOwnActorSlot = static_cast<WORD>(Put(kOwn, ACTOR_PLAYER, 110, 110));
        Own().m_iWeapon = 1;
        Put(kMonster, ACTOR_MONSTER, 113, 114);
        Put(kPlayer, ACTOR_PLAYER, 110, 120);
        Player().m_iWeapon = 9;
        gRec = Record{};
        iLastCombatTime = 0;
        iTargetSlot = 5;
        iTargetKind = 2;
        SendQueueReset();
    }
    static int Put(WORD id, int kind, float x, float y) {
        const WORD slot = ActorSlotChoose(id);
        ActorRecord& a = *ActorAt(slot);
        a.m_bUsed = a.m_bPresent = 1;
        a.m_iId = id;
        a.m_iKind = kind;
        a.m_fX = x, a.m_fY = y, a.m_fZ = kGround + 0.05f;
        a.m_vPos = D3DXVECTOR3(x, y, a.m_fZ);
        a.m_vCenter = D3DXVECTOR3(x, y, a.m_fZ + 2.0f);
        a.m_vHead = D3DXVECTOR3(x, y, a.m_fZ + 4.0f);
        a.m_fAngle = 2.0f;
        a.m_iCastTarget = kActorNone;
        a.m_fShade = 1.0f;
        return slot;
    }
    static int SlotOf(WORD id) { return ActorSlotFind(id); }
    static ActorRecord& Of(WORD id) { return *ActorAt(SlotOf(id)); }
    static ActorRecord& Own() { return Of(kOwn); }
    static ActorRecord& Monster() { return Of(kMonster); }
    static ActorRecord& Player() { return Of(kPlayer); }
    static DWORD In(const std::string& batch) { return NetWorldBatch(batch); }
};

// ---- The dispatch of every code -------------------------------------------------------------

TEST_F(CombatTest, EveryCodeWithItsPayloadCutShortInTheWrongStateAndForNobody) {
    const unsigned look[6] = {7, 1, 3, 0, 2, 4};
    SkillEffect skill;
    skill.caster = kOwn, skill.skill = 21, skill.targets = {{kMonster, 30}};
    SkillEffect skillBy = skill;
    RangedAttack shot;
    shot.shooter = kOwn, shot.targets = {{kMonster, 9}};
    RangedAttack shotBy = shot;
    shotBy.shooter = kNobody;
    CastBegin cast;
    cast.caster = kOwn, cast.duration = 10;
    CastBegin castBy = cast;
    castBy.caster = kNobody;
    struct Case {
        DWORD code;
        std::string exact, nobody; // nobody: "" for a message that names no actor
        bool play;                 // needs the play state
        std::function<bool()> applied;
    };
    const std::vector<Case> cases = {
        {202, CombatMarkMessage(), "", false, [] { return iLastCombatTime == kNow; }},
        {230, ActorEffectMessage(kMonster, 1), ActorEffectMessage(kNobody, 1), true,
         [] { return gRec.Particles() == 30; }},
        {231, GroundEffectMessage(1, 120.0f, 121.0f), "", false,
         [] { return gRec.Particles() == 30; }},
        {232, HitEffectMessage({2, 0, kMonster, kOwn, 33}),
         HitEffectMessage({2, 0, kNobody, kOwn, 33}), true, [] { return gRec.hits.size() == 1; }},
        {233, AttackMessage({kOwn, kMonster, 0, 1, 0, 12}),
         AttackMessage({kNobody, kMonster, 0, 1, 0, 12}), true,
         [] { return Monster().m_aHitQueue[0].m_wValue == 12; }},
        {234, ActorMotionsMessage({{kMonster, 3}}), ActorMotionsMessage({{kNobody, 3}}), true,
         [] { return Monster().m_iMotion == 3; }},
        {235, TargetClearMessage(), "", true, [] { return iTargetSlot == -1; }},
        {236, CastBeginMessage(cast), CastBeginMessage(castBy), true,
         [] { return Own().m_iMotion == MOTION_CAST; }},
        {237, SkillEffectMessage(skill), "", true, [] { return gRec.skills.size() == 1; }},
        {238, CastCancelMessage(kOwn), CastCancelMessage(kNobody), true,
         [] { return Own().m_fCastTotal == 0.0f; }},
        {239, ActorEmotionMessage(kMonster, 3), ActorEmotionMessage(kNobody, 3), true,
         [] { return Monster().m_iEmotion == 3; }},
        {240, SystemSoundMessage(), "", true, [] { return gRec.sounds == std::vector<int>{3}; }},
        {241, ActorLooksMessage(kOwn, look), ActorLooksMessage(kNobody, look), true,
         [] { return Own().m_iHead == 7 && Own().m_iWeapon == 4; }},
        {242, ActorDeathMessage(kMonster, 1), ActorDeathMessage(kNobody, 1), true,
         [] { return Monster().m_bDead == 1; }},
        {284, RangedAttackMessage(shot), RangedAttackMessage(shotBy), true,
         [] { return gRec.shots.size() == 1; }},
    };
    auto prepare = [this] {
        Actors();
        Own().m_fCastTotal = 10.0f, Own().m_fCastDone = 1.0f; // a cast the cancel ends
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_EQ(ReadU32(c.exact, 0), c.code);
        // The exact payload applies, and the message behind it is read.
        prepare();
        EXPECT_EQ(In(c.exact + Msg(kSmPing2)), 1u);
        EXPECT_TRUE(c.applied());
        EXPECT_EQ(Queued(), Msg(1));
        // One byte short the batch fails.
        if (c.exact.size() > 4) {
            prepare();
            EXPECT_EQ(In(MessageCut(c.exact, 1)), 0u);
            EXPECT_FALSE(c.applied());
        }
        // Outside play the codes of play fail the batch, and what follows is not read.
        prepare();
        iClientState = STATE_MAP_WAIT;
        EXPECT_EQ(In(c.exact + Msg(kSmPing2)), c.play ? 0u : 1u);
        EXPECT_EQ(c.applied(), !c.play);
        EXPECT_EQ(Queued(), c.play ? "" : Msg(1));
        iClientState = STATE_PLAY;
        // An actor that is not there: the message is skipped and the batch goes on.
        if (!c.nobody.empty()) {
            prepare();
            EXPECT_EQ(In(c.nobody + Msg(kSmPing2)), 1u);
            EXPECT_FALSE(c.applied());
            EXPECT_EQ(Queued(), Msg(1));
        }
    }
}

// ---- Attacks -------------------------------------------------------------------------------

TEST_F(CombatTest, AnAttackQueuesItsHitTurnsTheAttackerAndSwings) {
    // The own character's blow: its attack motion, the hit queued with the values in order,
    // turned toward the monster, the monster's bar shown, the sword's swing.
    ASSERT_EQ(In(AttackMessage({kOwn, kMonster, 0, 2, 0x05, 17})), 1u);
    const HitQueueEntry& e = Monster().m_aHitQueue[0];
    EXPECT_EQ(e.m_wMode, 0);
    EXPECT_EQ(e.m_wResult, 2);
    EXPECT_EQ(e.m_wFlags, 0x05);
    EXPECT_EQ(e.m_wValue, 17);
    // Without a hit frame in the motion the blow would be due at 0, which marks a free entry:
    // it is due on the next update instead.
    EXPECT_EQ(e.m_iDue, 1);
    EXPECT_EQ(Own().m_iMotion, MOTION_ATTACK + 1);
    EXPECT_NEAR(Own().m_fAngle, std::atan2(4.0f, 3.0f), 1e-4);
    EXPECT_EQ(Monster().m_bShowHp, 1);
    EXPECT_EQ(gRec.sounds, std::vector<int>{9}) << "weapon class 1: 11 swings sound 9";
    EXPECT_EQ(gRec.Particles(), 0);
    // A second blow takes the next entry; mode 2 lands 15 ticks later and moves no one.
    ActorMotionSet(SlotOf(kOwn), MOTION_STAND);
    ASSERT_EQ(In(AttackMessage({kOwn, kMonster, 2, 1, 0, 5})), 1u);
    EXPECT_EQ(Monster().m_aHitQueue[1].m_iDue, 15);
    EXPECT_EQ(Own().m_iMotion, MOTION_STAND);
    // Mode 1: the burst of 20 rays at the attacker.
    gRec = Record{};
    ASSERT_EQ(In(AttackMessage({kPlayer, kMonster, 1, 1, 0, 5})), 1u);
    EXPECT_EQ(gRec.Particles(), 20);
    ASSERT_EQ(gRec.emits.size(), 20u);
    EXPECT_EQ(gRec.emits[0].m_iFrame, 10);
    EXPECT_EQ(Monster().m_aHitQueue[2].m_iDue, 1);
    EXPECT_TRUE(gRec.sounds.empty()) << "weapon class 9 makes no swing";
    // The monster strikes back: no swing for a monster.
    gRec = Record{};
    Monster().m_bShowHp = 0;
    ASSERT_EQ(In(AttackMessage({kMonster, kOwn, 0, 1, 0, 3})), 1u);
    EXPECT_EQ(Own().m_aHitQueue[0].m_wValue, 3);
    EXPECT_EQ(Monster().m_iMotion, MOTION_ATTACK);
    EXPECT_TRUE(gRec.sounds.empty());
    EXPECT_EQ(Own().m_bShowHp, 0) << "only the own attacks show the target's bar";
}

TEST_F(CombatTest, AnAttackOnAFullHitQueueQueuesNothingButStillTurns) {
    for (HitQueueEntry& e : Monster().m_aHitQueue)
        e = HitQueueEntry{7, 0, 1, 0, 99};
    ASSERT_EQ(In(AttackMessage({kOwn, kMonster, 0, 1, 0, 12}) + Msg(kSmPing2)), 1u);
    for (const HitQueueEntry& e : Monster().m_aHitQueue) {
        EXPECT_EQ(e.m_iDue, 7);
        EXPECT_EQ(e.m_wValue, 99);
    }
    EXPECT_NEAR(Own().m_fAngle, std::atan2(4.0f, 3.0f), 1e-4);
    EXPECT_EQ(Queued(), Msg(1));
    // One entry free again, the next blow takes it.
    Monster().m_aHitQueue[11].m_iDue = 0;
    ASSERT_EQ(In(AttackMessage({kOwn, kMonster, 0, 1, 0, 12})), 1u);
    EXPECT_EQ(Monster().m_aHitQueue[11].m_wValue, 12);
    // A target that is not there: the attack motion, but no turn.
    Own().m_fAngle = 2.0f;
    ActorMotionSet(SlotOf(kOwn), MOTION_STAND);
    ASSERT_EQ(In(AttackMessage({kOwn, kNobody, 0, 1, 0, 12})), 1u);
    EXPECT_EQ(Own().m_iMotion, MOTION_ATTACK + 1);
    EXPECT_FLOAT_EQ(Own().m_fAngle, 2.0f);
}

TEST_F(CombatTest, HitEffectsShowTheNumberAndTheirBits) {
    ASSERT_EQ(In(HitEffectMessage({3, 0x0F, kMonster, kOwn, 41})), 1u);
    ASSERT_EQ(gRec.hits.size(), 1u);
    EXPECT_EQ(gRec.hits[0].slot, SlotOf(kMonster));
    EXPECT_EQ(gRec.hits[0].kind, 3);
    EXPECT_EQ(gRec.hits[0].value, 41);
    EXPECT_EQ(Monster().m_bShowHp, 1);
    // Fire 5, the cold's two bursts of 4, mist 5 and sparks 5.
    EXPECT_EQ(gRec.Particles(), 5 + 8 + 5 + 5);
    int frost = 0;
    for (const EmitterDesc& d : gRec.emits)
        if (d.m_iCount == 4) {
            ++frost;
            EXPECT_FLOAT_EQ(d.m_vPos[2], Monster().m_vCenter.z + 3.0f);
            EXPECT_FLOAT_EQ(d.m_vVelocity[2], -0.2f);
            EXPECT_GT(d.m_iSizeMin, 0) << "every burst can be seen";
        }
    EXPECT_EQ(frost, 2);
    // Another attacker shows no bar; with particles off only the number shows.
    gRec = Record{};
    Monster().m_bShowHp = 0;
    bEnableParticle = 0;
    ASSERT_EQ(In(HitEffectMessage({2, 0x0F, kMonster, kPlayer, 8})), 1u);
    EXPECT_EQ(gRec.hits.size(), 1u);
    EXPECT_EQ(gRec.Particles(), 0);
    EXPECT_EQ(Monster().m_bShowHp, 0);
}

// ---- Casts and skills ----------------------------------------------------------------------

TEST_F(CombatTest, CastsBeginOnThemselvesOnActorsAndOnTheGround) {
    CastBegin c;
    c.caster = kOwn;
    // On the monster, with the progress already at its end: the fields of the target are set,
    // no cast runs.
    c.kind = 2, c.colour = 4, c.target = kMonster, c.progress = 10, c.duration = 10;
    ASSERT_EQ(In(CastBeginMessage(c)), 1u);
    EXPECT_EQ(Own().m_iCastSkill, 4);
    EXPECT_NEAR(Own().m_fAngle, std::atan2(4.0f, 3.0f), 1e-4);
    EXPECT_FLOAT_EQ(Own().m_fCastTotal, 0.0f);
    EXPECT_EQ(Own().m_iMotion, MOTION_STAND);
    EXPECT_EQ(iLastCombatTime, 0u);
    // On a ground point: its height 500.5 - d, the area, the turn, the cast on the clock.
    c.kind = 7, c.colour = 11, c.x = 120, c.y = 110, c.area = 3, c.progress = 2, c.duration = 10;
    TestClockSet(kNow + 5);
    ASSERT_EQ(In(CastBeginMessage(c)), 1u);
    const ActorRecord& a = Own();
    EXPECT_FLOAT_EQ(a.m_vCastPoint.x, 120.0f);
    EXPECT_FLOAT_EQ(a.m_vCastPoint.z, 500.5f - kGroundDistance);
    EXPECT_FLOAT_EQ(a.m_fCastSize, 3.0f);
    EXPECT_NEAR(a.m_fAngle, 0.0f, 1e-5);
    EXPECT_FLOAT_EQ(a.m_fCastDone, 2.0f);
    EXPECT_FLOAT_EQ(a.m_fCastTotal, 10.0f);
    EXPECT_EQ(a.m_iCastKind, 7);
    EXPECT_EQ(a.m_iCastTarget, kActorNone) << "no target is 9999, not slot 0";
    EXPECT_EQ(a.m_dwCastClock[0], kNow + 5);
    EXPECT_EQ(a.m_dwCastClock[1], kNow + 5);
    EXPECT_EQ(a.m_iMotion, MOTION_CAST);
    EXPECT_EQ(iLastCombatTime, kNow + 5);
    // A ground point without ground under it lies where an actor without ground stands.
    c.x = 20, c.y = 20;
    ASSERT_EQ(In(CastBeginMessage(c)), 1u);
    EXPECT_FLOAT_EQ(a.m_vCastPoint.z, 0.5f);
    // On itself, from the start: it is its own target, and a progress of 0 runs.
    c.kind = 5, c.progress = 0, c.area = 9;
    ASSERT_EQ(In(CastBeginMessage(c)), 1u);
    EXPECT_EQ(a.m_iCastTarget, SlotOf(kOwn));
    EXPECT_FLOAT_EQ(a.m_fCastSize, 0.0f) << "the area is cleared first";
    EXPECT_GT(a.m_fCastDone, 0.0f) << "a cast from 0 has begun";
    EXPECT_LT(a.m_fCastDone, 0.1f);
    // The monster casts at a player that is not there, and at an unknown kind: no target.
    c.caster = kMonster, c.kind = 3, c.target = kNobody, c.progress = 1;
    ASSERT_EQ(In(CastBeginMessage(c)), 1u);
    EXPECT_EQ(Monster().m_iCastTarget, kActorNone);
    c.kind = 9, c.target = kOwn;
    ASSERT_EQ(In(CastBeginMessage(c)), 1u);
    EXPECT_EQ(Monster().m_iCastTarget, kActorNone);
    EXPECT_EQ(Monster().m_iCastKind, 9);
    // A cancel ends it; the cast motion falls back to standing, another motion stays.
    ASSERT_EQ(In(CastCancelMessage(kOwn)), 1u);
    EXPECT_FLOAT_EQ(a.m_fCastDone, 0.0f);
    EXPECT_EQ(a.m_iCastTarget, kActorNone);
    EXPECT_EQ(a.m_iMotion, MOTION_STAND);
    ActorMotionSet(SlotOf(kMonster), MOTION_HURT);
    ASSERT_EQ(In(CastCancelMessage(kMonster)), 1u);
    EXPECT_EQ(Monster().m_iMotion, MOTION_HURT);
    EXPECT_FLOAT_EQ(Monster().m_fCastTotal, 0.0f);
}

TEST_F(CombatTest, SkillEffectsStartWithTheirTargetsAndTooManyAreSkippedBySize) {
    // Twenty-five targets: nothing happens, and the next message stands 12 + 100 bytes on.
    SkillEffect e;
    e.caster = kOwn, e.skill = 21, e.level = 3, e.x = 120, e.y = 121, e.radius = 4;
    for (unsigned i = 0; i < 25; ++i)
        e.targets.push_back({kMonster, i});
    const std::string many = SkillEffectMessage(e);
    ASSERT_EQ(many.size(), 4u + 112u);
    Own().m_fCastDone = 1.0f, Own().m_fCastTotal = 5.0f;
    ActorMotionSet(SlotOf(kOwn), MOTION_CAST);
    ASSERT_EQ(In(many + Msg(kSmPing2)), 1u);
    EXPECT_TRUE(gRec.skills.empty());
    EXPECT_EQ(Own().m_iMotion, MOTION_CAST);
    EXPECT_EQ(Queued(), Msg(1));
    // Twenty-four: the start with the arrays in order, and the caster's cast ends in motion 6.
    e.targets.pop_back();
    ASSERT_EQ(In(SkillEffectMessage(e)), 1u);
    ASSERT_EQ(gRec.skills.size(), 1u);
    const SkillStarted& s = gRec.skills[0];
    EXPECT_EQ(s.caster, kOwn);
    EXPECT_EQ(s.skill, 21);
    EXPECT_EQ(s.level, 3);
    EXPECT_EQ(s.x, 120);
    EXPECT_EQ(s.y, 121);
    EXPECT_EQ(s.radius, 4);
    ASSERT_EQ(s.ids.size(), 24u);
    EXPECT_EQ(s.ids[23], kMonster);
    EXPECT_EQ(s.values[0], 0);
    EXPECT_EQ(s.values[23], 23);
    EXPECT_EQ(Own().m_iMotion, MOTION_ACTION);
    EXPECT_FLOAT_EQ(Own().m_fCastTotal, 0.0f);
    EXPECT_EQ(Own().m_iCastTarget, kActorNone);
    // A caster that is not here: the effect starts all the same, from its targets.
    e.caster = kNobody;
    e.targets = {{kMonster, 50}, {kPlayer, 60}};
    ASSERT_EQ(In(SkillEffectMessage(e)), 1u);
    ASSERT_EQ(gRec.skills.size(), 2u);
    EXPECT_EQ(gRec.skills[1].values, (std::vector<WORD>{50, 60}));
    // A count beyond the bytes there fails the batch.
    e.countOverride = 3;
    EXPECT_EQ(In(SkillEffectMessage(e)), 0u);
}

// ---- Effects on actors and on the ground ---------------------------------------------------

TEST_F(CombatTest, ActorEffectsByKind) {
    struct Case {
        WORD kind;
        int particles;
        int sound; // -1 none
    };
    const std::vector<Case> cases = {
        {0, 0, -1},  {1, 30, -1},    {2, 30, -1},  {3, 20, -1},  {4, 8, -1},   {5, 0, -1},
        {6, 0, -1},  {7, 28, 19},    {8, 0, -1},   {9, 18, 20},  {10, 20, 21}, {11, 20, 22},
        {12, 0, -1}, {13, 20, 28},   {14, 20, -1}, {15, 20, 30}, {16, 0, 23},  {17, 0, 24},
        {18, 0, 25}, {19, 20, 26},   {20, 0, -1},  {21, 0, 4},   {22, 30, -1}, {23, 8, -1},
        {24, 0, -1}, {65535, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        gRec = Record{};
        ASSERT_EQ(In(ActorEffectMessage(kMonster, c.kind)), 1u);
        EXPECT_EQ(gRec.Particles(), c.particles);
        EXPECT_EQ(gRec.sounds, c.sound < 0 ? std::vector<int>{} : std::vector<int>{c.sound});
    }
    // The bursts of their own play 4 above the actor's drawing position.
    gRec = Record{};
    ASSERT_EQ(In(ActorEffectMessage(kMonster, 1)), 1u);
    ASSERT_EQ(gRec.emits.size(), 1u);
    EXPECT_FLOAT_EQ(gRec.emits[0].m_vPos[0], 113.0f);
    EXPECT_FLOAT_EQ(gRec.emits[0].m_vPos[2], Monster().m_vPos.z + 4.0f);
    // The ring closes in from 0.8 out, one particle every 20 degrees.
    gRec = Record{};
    ASSERT_EQ(In(ActorEffectMessage(kMonster, 9)), 1u);
    ASSERT_EQ(gRec.emits.size(), 18u);
    EXPECT_NEAR(gRec.emits[0].m_vPos[0], 113.8f, 1e-4);
    EXPECT_NEAR(gRec.emits[0].m_vVelocity[0], -0.02f, 1e-6);
    EXPECT_NEAR(gRec.emits[9].m_vPos[0], 112.2f, 1e-3) << "half way round";
    EXPECT_EQ(gRec.emits[0].m_bAdditive, 0u);
}

TEST_F(CombatTest, GroundEffectsStandOnTheGround) {
    ASSERT_EQ(In(GroundEffectMessage(1, 120.0f, 121.0f)), 1u);
    ASSERT_EQ(gRec.emits.size(), 1u);
    EXPECT_FLOAT_EQ(gRec.emits[0].m_vPos[2], 504.05f - kGroundDistance);
    // Rising motes: thirty single ones from one height a little under the ground line.
    gRec = Record{};
    ASSERT_EQ(In(GroundEffectMessage(5, 120.0f, 121.0f)), 1u);
    ASSERT_EQ(gRec.emits.size(), 30u);
    const float z = gRec.emits[0].m_vPos[2];
    EXPECT_GE(z, 497.0f - kGroundDistance);
    EXPECT_LT(z, 497.0f - kGroundDistance + 2.0f);
    for (const EmitterDesc& d : gRec.emits) {
        EXPECT_FLOAT_EQ(d.m_vPos[2], z);
        EXPECT_EQ(d.m_bRotate3D, 1u);
        EXPECT_GE(d.m_vOffset[0], 1.0f);
        EXPECT_LT(d.m_vOffset[0], 4.0f);
    }
    // A player leaving: the burst, then the log-out effect at the same point.
    gRec = Record{};
    ASSERT_EQ(In(GroundEffectMessage(6, 120.0f, 121.0f)), 1u);
    EXPECT_EQ(gRec.Particles(), 30);
    ASSERT_EQ(gRec.logouts.size(), 1u);
    EXPECT_FLOAT_EQ(gRec.logouts[0].y, 121.0f);
    EXPECT_FLOAT_EQ(gRec.logouts[0].z, 504.05f - kGroundDistance);
    // No ground under the point, an unknown kind, a point that is no number: nothing. Any
    // state takes it.
    gRec = Record{};
    iClientState = STATE_MAP_WAIT;
    ASSERT_EQ(In(GroundEffectMessage(1, 20.0f, 20.0f) + GroundEffectMessage(2, 120, 121) +
                 GroundEffectMessage(6, NAN, 121.0f) + GroundEffectMessage(6, 120.0f, INFINITY)),
              1u);
    EXPECT_TRUE(gRec.emits.empty());
    EXPECT_TRUE(gRec.logouts.empty());
}

TEST_F(CombatTest, EmotionsLooksMotionsDeathsAndTheSmallOnes) {
    // Emotions 1..24 are in the set; anything else is refused and the batch goes on.
    Monster().m_iEmotionFrame[2] = 5, Monster().m_iEmotionTick[3] = 9;
    ASSERT_EQ(In(ActorEmotionMessage(kMonster, 24)), 1u);
    EXPECT_EQ(Monster().m_iEmotion, 24);
    EXPECT_EQ(Monster().m_iEmotionFrame[2], 0);
    EXPECT_EQ(Monster().m_iEmotionTick[3], 0);
    ASSERT_EQ(In(ActorEmotionMessage(kMonster, 25) + ActorEmotionMessage(kMonster, 0) +
                 ActorEmotionMessage(kMonster, 255) + Msg(kSmPing2)),
              1u);
    EXPECT_EQ(Monster().m_iEmotion, 24);
    EXPECT_EQ(Queued(), Msg(1));

    // Looks: the six parts, and a stance running takes the new weapon.
    ActorStanceSet(SlotOf(kOwn));
    EXPECT_EQ(Own().m_iMotion, MOTION_STANCE + 1);
    const unsigned look[6] = {12, 2, 5, 1, 3, 6};
    ASSERT_EQ(In(ActorLooksMessage(kOwn, look)), 1u);
    EXPECT_EQ(Own().m_iHead, 12);
    EXPECT_EQ(Own().m_iHeadColor, 2);
    EXPECT_EQ(Own().m_iBody, 5);
    EXPECT_EQ(Own().m_iPart3, 1);
    EXPECT_EQ(Own().m_iHelmet, 3);
    EXPECT_EQ(Own().m_iWeapon, 6);
    EXPECT_EQ(Own().m_iMotion, MOTION_STANCE + 6);

    // Motions: each set, an entry for nobody skipped.
    Player().m_bDead = 1;
    ASSERT_EQ(In(ActorMotionsMessage({{kMonster, 3}, {kNobody, 5}, {kPlayer, 4}, {kOwn, 1}})), 1u);
    EXPECT_EQ(Monster().m_iMotion, 3);
    EXPECT_EQ(Player().m_iMotion, MOTION_DIE);
    EXPECT_EQ(Own().m_iMotion, 1);
    EXPECT_EQ(In(ActorMotionsMessage({{kMonster, 0}}, 2)), 0u) << "a count past the batch";

    // Deaths: the die motion at once when nothing is on its way, the bar hidden.
    Monster().m_bShowHp = 1;
    ASSERT_EQ(In(ActorDeathMessage(kMonster, 1)), 1u);
    EXPECT_EQ(Monster().m_bDead, 1);
    EXPECT_EQ(Monster().m_iMotion, MOTION_DIE);
    EXPECT_EQ(Monster().m_bShowHp, 0);
    EXPECT_FALSE(WindowIsOpen(CnltGameOption));
    // Alive again.
    ASSERT_EQ(In(ActorDeathMessage(kMonster, 0)), 1u);
    EXPECT_EQ(Monster().m_bDead, 0);
    EXPECT_EQ(Monster().m_iMotion, MOTION_STAND);
    // A blow still on its way holds the death back.
    Monster().m_aHitQueue[4].m_iDue = 3;
    ActorMotionSet(SlotOf(kMonster), MOTION_HURT);
    ASSERT_EQ(In(ActorDeathMessage(kMonster, 1)), 1u);
    EXPECT_EQ(Monster().m_bDead, 1);
    EXPECT_EQ(Monster().m_iMotion, MOTION_HURT);
    // The own death opens the game options once.
    ASSERT_EQ(In(ActorDeathMessage(kOwn, 1) + ActorDeathMessage(kOwn, 1)), 1u);
    EXPECT_TRUE(WindowIsOpen(CnltGameOption));
    EXPECT_EQ(Own().m_iMotion, MOTION_DIE);

    // The combat mark in any state, the target indicator and the system sound in play.
    iClientState = STATE_MAPCHANGE_WAIT;
    ASSERT_EQ(In(CombatMarkMessage()), 1u);
    EXPECT_EQ(iLastCombatTime, kNow);
    iClientState = STATE_PLAY;
    ASSERT_EQ(In(TargetClearMessage() + SystemSoundMessage()), 1u);
    EXPECT_EQ(iTargetSlot, -1);
    EXPECT_EQ(iTargetKind, 0);
    EXPECT_EQ(gRec.sounds.back(), 3);
}

// ---- Arrows and thrown items -----------------------------------------------------------------

TEST_F(CombatTest, RangedAttacksLaunchFromTheShooterToTheFirstTarget) {
    RangedAttack r;
    r.shooter = kOwn, r.icon = 0, r.hitKind = 2, r.fxFlags = 5, r.size = 7;
    r.targets = {{kMonster, 30}, {kPlayer, 10}};
    ASSERT_EQ(In(RangedAttackMessage(r)), 1u);
    ASSERT_EQ(gRec.shots.size(), 1u);
    const Launched& s = gRec.shots[0];
    EXPECT_FLOAT_EQ(s.from.x, 110.0f);
    EXPECT_FLOAT_EQ(s.from.z, 502.0f - kGroundDistance);
    EXPECT_FLOAT_EQ(s.to.x, 113.0f);
    EXPECT_FLOAT_EQ(s.to.y, 114.0f);
    EXPECT_FLOAT_EQ(s.to.z, 502.0f - kGroundDistance);
    EXPECT_EQ(s.delay, 0) << "no hit frame without the body's set";
    EXPECT_EQ(s.desc.m_byHitKind, 2);
    EXPECT_EQ(s.desc.m_wFxFlags, 5);
    EXPECT_EQ(s.desc.m_wSize, 7);
    EXPECT_EQ(s.ids, (std::vector<WORD>{kMonster, kPlayer}));
    EXPECT_EQ(s.values, (std::vector<WORD>{30, 10}));
    EXPECT_EQ(Own().m_iMotion, MOTION_ATTACK + 1);
    EXPECT_EQ(gRec.sounds, std::vector<int>{14});
    EXPECT_NEAR(Own().m_fAngle, std::atan2(4.0f, 3.0f), 1e-4);
    EXPECT_EQ(Monster().m_bShowHp, 1);
    // Thrown: the throw and its sound, for every icon byte but 0 (all of them fly as icons).
    for (unsigned icon : {1u, 2u, 255u}) {
        SCOPED_TRACE(icon);
        gRec = Record{};
        ActorMotionSet(SlotOf(kOwn), MOTION_STAND);
        r.icon = icon;
        ASSERT_EQ(In(RangedAttackMessage(r)), 1u);
        EXPECT_EQ(Own().m_iMotion, MOTION_RELEASE);
        EXPECT_EQ(gRec.sounds, std::vector<int>{8});
        ASSERT_EQ(gRec.shots.size(), 1u);
        EXPECT_EQ(gRec.shots[0].desc.m_bIcon, icon);
    }
    // A dead first target gets no bar; one that is not there gets no shot and no turn.
    gRec = Record{};
    Monster().m_bShowHp = 0, Monster().m_bDead = 1;
    ASSERT_EQ(In(RangedAttackMessage(r)), 1u);
    EXPECT_EQ(Monster().m_bShowHp, 0);
    Own().m_fAngle = 2.0f;
    r.targets = {{kNobody, 1}, {kMonster, 2}};
    ASSERT_EQ(In(RangedAttackMessage(r)), 1u);
    EXPECT_EQ(gRec.shots.size(), 1u);
    EXPECT_FLOAT_EQ(Own().m_fAngle, 2.0f);
    // Counts of 0 and 25 fail the batch, as does a list past its end.
    r.targets = {};
    EXPECT_EQ(In(RangedAttackMessage(r)), 0u);
    for (unsigned i = 0; i < 25; ++i)
        r.targets.push_back({kMonster, i});
    EXPECT_EQ(In(RangedAttackMessage(r)), 0u);
    r.targets.resize(2);
    r.countOverride = 3;
    EXPECT_EQ(In(RangedAttackMessage(r)), 0u);
}

TEST_F(CombatTest, ActorEffectsResetWhitensEveryQuadAndTheAppearsUseIt) {
    ActorRecord& a = Monster();
    memset(a.m_LayerQuad, 0x5A, sizeof a.m_LayerQuad);
    memset(a.m_ShadowQuad, 0x5A, sizeof a.m_ShadowQuad);
    memset(a.m_OutlineQuad, 0x5A, sizeof a.m_OutlineQuad);
    memset(a.m_EmotionQuad, 0x5A, sizeof a.m_EmotionQuad);
    ActorEffectsReset(SlotOf(kMonster));
    auto white = [](const SpriteVertex* v, int n) {
        for (int i = 0; i < n; ++i) {
            if (v[i].color != 0xFFFFFFFFu || v[i].nx != 1.0f || v[i].ny != 0.0f || v[i].nz != 0.0f)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(white(&a.m_LayerQuad[0][0], kActorLayers * 4));
    EXPECT_TRUE(white(a.m_ShadowQuad, 4));
    EXPECT_TRUE(white(a.m_OutlineQuad, 4));
    EXPECT_TRUE(white(&a.m_EmotionQuad[0][0], kEmotionTracks * 4));
    ActorEffectsReset(0);
    ActorEffectsReset(kActorSlots);
    // An NPC's and a monster's appear.
    NpcAppear n;
    n.id = 2005;
    MonsterAppear m;
    m.id = 3005;
    ASSERT_EQ(In(NpcAppearMessage(n) + MonsterAppearMessage(m)), 1u);
    EXPECT_TRUE(white(&Of(2005).m_LayerQuad[0][0], kActorLayers * 4));
    EXPECT_TRUE(white(&Of(3005).m_EmotionQuad[0][0], kEmotionTracks * 4));
}

} // namespace
