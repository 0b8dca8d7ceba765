// Actor motions and layer animation: the motion setters, what follows the end of each motion
// for players and monsters, looping, holding and one-shot strips, the motion lengths and hit
// timing, the attack speed, re-deriving a turned monster's steps, and the emotion icons.
#include "engine/engine.h"
#include "tests/support/actor_fixture.h"

#include <gtest/gtest.h>

namespace {

constexpr int kBody = 3, kHead = 1, kMonster = 5, kNpcModel = 2;

class ActorMotionTest : public ActorTest {
  protected:
    // Body set 3 (and its weapon set) in direction 0 of these motions: stand, hurt, die,
    // cast, action, release and the stances and attacks of weapon classes 0..2, each a strip
    // of two frames of 2 ticks (die 2 and 3). Head 1 has the same strips with 1-tick frames.
    void PlayerSetsLoad() {
        SpriteSetWriter body(kBodySetEntries), head(kBodySetEntries);
        for (int motion : {0, 1, 2, 3, 5, 6, 7, 10, 11, 12, 20, 21, 22}) {
            StripPut(body, BodyFrameEntry(0, motion, 0), {{2}, {2}});
            StripPut(head, BodyFrameEntry(0, motion, 0), {{1}, {1}, {1}});
        }
        StripPut(body, BodyFrameEntry(0, MOTION_DIE, 0), {{2}, {3}});
        StripPut(head, BodyFrameEntry(0, MOTION_DIE, 0), {{1}, {1}});
        ASSERT_TRUE(SetLoad(body, "B.cd1", &pBodySetIndex[kBody], &pBodySetFrames[kBody]));
        ASSERT_TRUE(SetLoad(head, "H.cd2", &pHeadSetIndex[kHead], &pHeadSetFrames[kHead]));
    }
    ActorRecord& Player(int slot, int motion, int weapon = 2) {
        ActorRecord& a = Actor(slot, ACTOR_PLAYER);
        a.m_iBody = kBody;
        a.m_iHead = kHead;
        a.m_iWeapon = weapon;
        a.m_iMotion = motion;
        return a;
    }
    // Monster type 5: main layer 0 with two 2-tick frames in motions 0, 3, 4 (2 and 3 ticks),
    // 5, 10 and 20; layer 1 with one 1-tick frame in the same motions.
    void MonsterSetLoad() {
        SpriteSetWriter set(kMonsterSetEntries);
        for (int motion : {0, 3, 5, 10, 20}) {
            StripPut(set, MonsterFrameEntry(0, 0, motion, 0), {{2, FRAME_MAIN}, {2}});
            StripPut(set, MonsterFrameEntry(0, 1, motion, 0), {{1}});
        }
        StripPut(set, MonsterFrameEntry(0, 0, MOTION_DIE, 0), {{2, FRAME_MAIN}, {3}});
        ASSERT_TRUE(
            SetLoad(set, "M.cd9", &pMonsterSetIndex[kMonster], &pMonsterSetFrames[kMonster]));
    }
    ActorRecord& Monster(int slot, int motion) {
        ActorRecord& a = Actor(slot, ACTOR_MONSTER);
        a.m_iType = kMonster;
        a.m_iMotion = motion;
        return a;
    }
    static void Frames(void (*update)(int), int slot, int n) {
        for (int i = 0; i < n; ++i)
            update(slot);
    }
    // Damage still on its way to the actor.
    static void Pending(ActorRecord& a) { a.m_aHitQueue[3].m_iDue = 5; }
};

} // namespace

TEST_F(ActorMotionTest, ChangeKeepsACurrentMotionSetRestartsItAndDieNeedsTheDeadFlag) {
    ActorRecord& a = Player(2, MOTION_STANCE);
    a.m_fMotionTime = 7.0f;
    a.m_fFrame[0] = 1.0f;
    a.m_fFrameTick[3] = 1.5f;
    ActorMotionChange(2, MOTION_STANCE);
    EXPECT_EQ(a.m_fMotionTime, 7.0f) << "the same motion: nothing changes";
    EXPECT_EQ(a.m_fFrame[0], 1.0f);
    ActorMotionSet(2, MOTION_STANCE);
    EXPECT_EQ(a.m_fMotionTime, 0.0f) << "set to the same motion: it starts again";
    EXPECT_EQ(a.m_fFrame[0], 0.0f);
    EXPECT_EQ(a.m_fFrameTick[3], 0.0f);

    // Die without the dead flag is only stored: the cast goes on and no sound plays.
    Own(2);
    Player(2, MOTION_CAST).m_fCastDone = 4.0f;
    pActorTable[2].m_iCastTarget = 7;
    ActorMotionChange(2, MOTION_DIE);
    EXPECT_EQ(pActorTable[2].m_iMotion, MOTION_DIE);
    EXPECT_EQ(pActorTable[2].m_fCastDone, 4.0f);
    EXPECT_EQ(aPendingSoundPlays[kSoundDeath], 0u);
    // With the flag it is the death: the cast ends and the own actor's death sound plays.
    pActorTable[2].m_iMotion = MOTION_CAST;
    pActorTable[2].m_bDead = 1;
    ActorMotionChange(2, MOTION_DIE);
    EXPECT_EQ(pActorTable[2].m_fCastDone, 0.0f);
    EXPECT_EQ(pActorTable[2].m_iCastTarget, kActorNone);
    EXPECT_EQ(aPendingSoundPlays[kSoundDeath], 1u);
    // Another actor's death is silent.
    ActorRecord& other = Player(3, MOTION_STAND);
    other.m_bDead = 1;
    other.m_fCastDone = other.m_fCastTotal = 2.0f;
    ActorMotionSet(3, MOTION_DIE);
    EXPECT_EQ(other.m_fCastTotal, 0.0f);
    EXPECT_EQ(aPendingSoundPlays[kSoundDeath], 1u);

    ActorMotionSet(0, MOTION_DIE);
    ActorMotionSet(kActorSlots, MOTION_DIE);
    EXPECT_EQ(aPendingSoundPlays[kSoundDeath], 1u) << "slots 0 and 400 are nobody";
}

TEST_F(ActorMotionTest, StanceAttackAndHurtByKindAndWeapon) {
    struct Case {
        int kind, weapon;
        int stance, attack; // -1: the motion is left as it was (6)
    } cases[] = {
        {ACTOR_PLAYER, 0, 10, 20},  {ACTOR_PLAYER, 9, 19, 29},  {ACTOR_PLAYER, 10, -1, -1},
        {ACTOR_PLAYER, -1, -1, -1}, {ACTOR_MONSTER, 7, 10, 20}, {ACTOR_NPC, 3, 13, 23},
    };
    for (const Case& c : cases) {
        ActorRecord& a = Actor(4, c.kind);
        a.m_iWeapon = c.weapon;
        a.m_iMotion = MOTION_ACTION;
        ActorStanceSet(4);
        EXPECT_EQ(a.m_iMotion, c.stance < 0 ? MOTION_ACTION : c.stance)
            << c.kind << "/" << c.weapon;
        a.m_iMotion = MOTION_ACTION;
        ActorAttackMotionSet(4);
        EXPECT_EQ(a.m_iMotion, c.attack < 0 ? MOTION_ACTION : c.attack)
            << c.kind << "/" << c.weapon;
    }

    ActorRecord& p = Actor(4, ACTOR_PLAYER);
    p.m_iWeapon = 5;
    p.m_iMotion = 12;
    ActorStanceRefresh(4);
    EXPECT_EQ(p.m_iMotion, 15) << "the stance follows a new weapon";
    p.m_iMotion = MOTION_WALK;
    ActorStanceRefresh(4);
    EXPECT_EQ(p.m_iMotion, MOTION_WALK) << "only a running stance is refreshed";

    struct Hurt {
        int kind, motion, force;
        bool dead, pending;
        int after;
        int showHp;
    } hurts[] = {
        {ACTOR_PLAYER, 25, 0, false, false, 25, 1}, // an attack is left to finish
        {ACTOR_PLAYER, 25, 1, false, false, MOTION_HURT, 1},
        {ACTOR_PLAYER, 12, 0, false, false, MOTION_HURT, 1},
        {ACTOR_MONSTER, 20, 0, false, false, 20, 1},
        {ACTOR_MONSTER, 21, 0, false, false, MOTION_HURT, 1}, // not a monster's attack
        {ACTOR_PLAYER, 25, 0, true, false, MOTION_DIE, 0},    // dead, nothing pending: dies
        {ACTOR_PLAYER, MOTION_STAND, 1, true, true, MOTION_HURT, 1},
    };
    for (const Hurt& h : hurts) {
        ActorRecord& a = Actor(4, h.kind);
        a.m_iMotion = h.motion;
        a.m_bDead = h.dead;
        a.m_bShowHp = 1;
        a.m_fFrame[0] = 1.0f;
        if (h.pending) Pending(a);
        ActorHurtMotionSet(4, h.force);
        EXPECT_EQ(a.m_iMotion, h.after) << h.kind << " in " << h.motion << " force " << h.force;
        EXPECT_EQ(a.m_bShowHp, h.showHp);
        if (h.after == MOTION_HURT) {
            EXPECT_EQ(a.m_fFrame[0], 0.0f) << "the hurt starts again";
        }
    }
}

TEST_F(ActorMotionTest, WhatFollowsTheEndOfAPlayersMotion) {
    PlayerSetsLoad();
    struct Case {
        int motion;
        bool dead, pending, cast, own;
        int after, showHp;
        unsigned sounds;
    } cases[] = {
        {MOTION_HURT, true, false, false, true, MOTION_DIE, 0, 1},
        {MOTION_HURT, true, false, false, false, MOTION_DIE, 0, 0},
        {MOTION_HURT, true, true, false, true, 12, 1, 0},
        {MOTION_HURT, false, false, true, false, MOTION_CAST, 1, 0},
        {MOTION_HURT, false, false, false, false, 12, 1, 0},
        {MOTION_ACTION, false, false, true, false, MOTION_CAST, 1, 0},
        {MOTION_RELEASE, false, false, false, false, 12, 1, 0},
        {21, true, false, false, true, MOTION_DIE, 0, 1},
        {21, true, true, false, false, 12, 1, 0},
        {21, false, false, true, false, 12, 1, 0}, // an attack never turns into the cast
        {MOTION_STAND, true, false, false, false, MOTION_STAND, 1, 0},
        {MOTION_CAST, false, false, false, false, MOTION_CAST, 1, 0},
        {11, false, false, false, false, 11, 1, 0},
    };
    for (const Case& c : cases) {
        memset(aPendingSoundPlays, 0, sizeof aPendingSoundPlays);
        wOwnActorSlot = kActorNone;
        ActorRecord& a = Player(6, c.motion);
        if (c.own) wOwnActorSlot = 6;
        a.m_bDead = c.dead;
        a.m_bShowHp = 1;
        if (c.pending) Pending(a);
        if (c.cast) a.m_fCastDone = a.m_fCastTotal = 3.0f;
        // Two frames of 2 ticks: the body's strip ends in the fourth frame.
        Frames(PlayerAnimationUpdate, 6, 3);
        EXPECT_EQ(a.m_iMotion, c.motion) << "still running after three frames";
        EXPECT_EQ(a.m_fFrame[LAYER_BODY], 1.0f);
        Frames(PlayerAnimationUpdate, 6, 1);
        EXPECT_EQ(a.m_iMotion, c.after) << "motion " << c.motion;
        EXPECT_EQ(a.m_bShowHp, c.showHp) << "motion " << c.motion;
        EXPECT_EQ(aPendingSoundPlays[kSoundDeath], c.sounds) << "motion " << c.motion;
        for (int l = 0; l < kActorLayers; ++l) {
            EXPECT_EQ(a.m_fFrame[l], 0.0f) << "every layer starts over";
            EXPECT_EQ(a.m_fFrameTick[l], 0.0f);
        }
        EXPECT_EQ(a.m_fMotionTime, 0.0f);
    }
}

TEST_F(ActorMotionTest, WhatFollowsTheEndOfAMonstersMotion) {
    MonsterSetLoad();
    struct Case {
        int motion;
        bool dead, pending, cast;
        int after, showHp;
    } cases[] = {
        {MOTION_HURT, true, false, false, MOTION_DIE, 0},
        {MOTION_HURT, true, true, false, MOTION_STANCE, 1},
        {MOTION_HURT, false, false, true, MOTION_CAST, 1},
        {MOTION_HURT, false, false, false, MOTION_STANCE, 1},
        {MOTION_STANCE, false, false, false, MOTION_STANCE, 1}, // replays itself
        {MOTION_STANCE, false, false, true, MOTION_CAST, 1},    // a cast takes over
        {MOTION_ATTACK, true, false, false, MOTION_DIE, 0},
        {MOTION_ATTACK, false, false, false, MOTION_STANCE, 1},
        {MOTION_STAND, true, false, false, MOTION_STAND, 1},
    };
    for (const Case& c : cases) {
        ActorRecord& a = Monster(8, c.motion);
        a.m_bDead = c.dead;
        a.m_bShowHp = 1;
        if (c.pending) Pending(a);
        Frames(MonsterAnimationUpdate, 8, 3);
        ASSERT_EQ(a.m_iMotion, c.motion);
        // The stance is started anew at every pass, so a cast begun meanwhile shows next.
        if (c.cast) a.m_fCastDone = a.m_fCastTotal = 3.0f;
        Frames(MonsterAnimationUpdate, 8, 1);
        EXPECT_EQ(a.m_iMotion, c.after) << "motion " << c.motion;
        EXPECT_EQ(a.m_bShowHp, c.showHp) << "motion " << c.motion;
        EXPECT_EQ(a.m_fFrame[0], 0.0f);
        EXPECT_EQ(a.m_fMotionTime, 0.0f);
    }
}

TEST_F(ActorMotionTest, LoopsRestartTheDieMotionHoldsAndMissingSetsAreSkipped) {
    PlayerSetsLoad();
    MonsterSetLoad();
    // Stand: the body's strip ends and starts over, the motion stays; the head, three 1-tick
    // frames, restarts on its own after three frames.
    ActorRecord& p = Player(2, MOTION_STAND);
    Frames(PlayerAnimationUpdate, 2, 3);
    EXPECT_EQ(p.m_fFrame[LAYER_HEAD], 0.0f);
    EXPECT_EQ(p.m_iBuiltFrame[LAYER_HEAD], 9999);
    EXPECT_EQ(p.m_fFrame[LAYER_BODY], 1.0f);
    EXPECT_EQ(p.m_fMotionTime, 3.0f);
    Frames(PlayerAnimationUpdate, 2, 1);
    EXPECT_EQ(p.m_iMotion, MOTION_STAND);
    EXPECT_EQ(p.m_fFrame[LAYER_BODY], 0.0f);
    EXPECT_EQ(p.m_fMotionTime, 0.0f);

    // The shop pose: the body starts over, the head runs on.
    ActorRecord& shop = Player(3, MOTION_SHOP);
    Frames(PlayerAnimationUpdate, 3, 4);
    EXPECT_EQ(shop.m_iMotion, MOTION_SHOP);
    EXPECT_EQ(shop.m_fFrame[LAYER_BODY], 0.0f);
    EXPECT_EQ(shop.m_fMotionTime, 0.0f);
    EXPECT_EQ(shop.m_fFrame[LAYER_HEAD], 1.0f) << "four 1-tick frames: restarted once, then on";

    // Die: each layer walks to its last frame and holds it.
    ActorRecord& dying = Player(4, MOTION_DIE);
    Frames(PlayerAnimationUpdate, 4, 40);
    EXPECT_EQ(dying.m_iMotion, MOTION_DIE);
    EXPECT_EQ(dying.m_fFrame[LAYER_BODY], 1.0f);
    EXPECT_LT(dying.m_fFrameTick[LAYER_BODY], 3.0f) << "the tick count goes round";
    EXPECT_EQ(dying.m_fFrame[LAYER_HEAD], 1.0f);

    // No body set: loops start over every frame, a one-shot ends at once, die moves the head.
    ActorRecord& bare = Player(5, MOTION_WALK);
    bare.m_iBody = 0;
    Frames(PlayerAnimationUpdate, 5, 1);
    EXPECT_EQ(bare.m_fMotionTime, 0.0f);
    EXPECT_EQ(bare.m_iMotion, MOTION_WALK);
    bare.m_iMotion = MOTION_HURT;
    Frames(PlayerAnimationUpdate, 5, 1);
    EXPECT_EQ(bare.m_iMotion, 12);
    bare.m_iMotion = MOTION_DIE;
    Frames(PlayerAnimationUpdate, 5, 1);
    EXPECT_EQ(bare.m_fFrame[LAYER_HEAD], 1.0f);
    EXPECT_EQ(bare.m_fFrame[LAYER_BODY], 0.0f);

    // Motions 8, 9 and beyond 29 step nothing.
    for (int motion : {8, 9, 30, -1}) {
        ActorRecord& odd = Player(6, motion);
        Frames(PlayerAnimationUpdate, 6, 5);
        EXPECT_EQ(odd.m_fMotionTime, 0.0f) << motion;
        EXPECT_EQ(odd.m_fFrameTick[0], 0.0f) << motion;
    }

    // Monsters: the main layer drives; a monster whose set is not loaded steps nothing.
    ActorRecord& m = Monster(7, MOTION_STAND);
    Frames(MonsterAnimationUpdate, 7, 2);
    EXPECT_EQ(m.m_fFrame[0], 1.0f);
    EXPECT_EQ(m.m_fFrame[1], 0.0f) << "layer 1's one frame ends and restarts by itself";
    m.m_iMainLayer = 1;
    m.m_fFrame[0] = 1.0f;
    Frames(MonsterAnimationUpdate, 7, 1);
    EXPECT_EQ(m.m_fFrame[0], 0.0f) << "with layer 1 driving, its end restarts every layer";
    EXPECT_EQ(m.m_fMotionTime, 0.0f);
    ActorRecord& unknown = Monster(9, MOTION_STAND);
    unknown.m_iType = 6;
    Frames(MonsterAnimationUpdate, 9, 3);
    EXPECT_EQ(unknown.m_fMotionTime, 0.0f);
    EXPECT_EQ(unknown.m_fFrameTick[0], 0.0f);

    // Several logic steps in one frame advance by all of them.
    Steps(3);
    ActorRecord& fast = Player(10, MOTION_STAND);
    Frames(PlayerAnimationUpdate, 10, 1);
    EXPECT_EQ(fast.m_fFrame[LAYER_BODY], 1.0f);
    EXPECT_EQ(fast.m_fMotionTime, 3.0f);
}

TEST_F(ActorMotionTest, NpcsLoopTheirOneLayerWhateverTheMotion) {
    SpriteSetWriter set(kNpcSetEntries);
    StripPut(set, NpcFrameEntry(0, kNpcModel, 0), {{1}, {2}});
    ASSERT_TRUE(SetLoad(set, "Npc.cd5", &pNpcSetIndex, &pNpcSetFrames));
    ActorRecord& n = Actor(3, ACTOR_NPC);
    n.m_iType = kNpcModel;
    n.m_iMotion = MOTION_HURT;
    n.m_iBuiltFrame[0] = 1;
    Frames(NpcAnimationUpdate, 3, 2);
    EXPECT_EQ(n.m_fFrame[0], 1.0f);
    Frames(NpcAnimationUpdate, 3, 1);
    EXPECT_EQ(n.m_fFrame[0], 0.0f);
    EXPECT_EQ(n.m_fMotionTime, 0.0f);
    EXPECT_EQ(n.m_iBuiltFrame[0], 9999);
    EXPECT_EQ(n.m_iMotion, MOTION_HURT) << "the motion is not looked at";
}

TEST_F(ActorMotionTest, MotionLengthsAndHitTicks) {
    SpriteSetWriter body(kBodySetEntries);
    StripPut(body, BodyFrameEntry(0, MOTION_ACTION, 0), {{4}, {5}});
    StripPut(body, BodyFrameEntry(0, MOTION_RELEASE, 0), {{7, FRAME_HIT}, {9}});
    StripPut(body, BodyFrameEntry(0, MOTION_ATTACK, 0), {{4}, {6, FRAME_HIT}, {8}});
    StripPut(body, BodyFrameEntry(0, MOTION_CAST, 0),
             {{1}, {1}, {1}, {1}, {1}, {1}, {1}, {1}, {1}, {1},
              {1}, {1}, {1}, {1}, {1}, {1}, {1}, {1}, {1}, {1}});
    // In another direction: the lengths are always those of direction 0.
    StripPut(body, BodyFrameEntry(2, MOTION_ACTION, 0), {{50}});
    ASSERT_TRUE(SetLoad(body, "B.cd1", &pBodySetIndex[kBody], &pBodySetFrames[kBody]));
    Player(2, MOTION_STAND).m_iDir4 = 2;
    EXPECT_EQ(PlayerMotionTicks(2, MOTION_ACTION), 5 + 6 + 1);
    EXPECT_EQ(PlayerMotionTicks(2, MOTION_CAST), 40) << "20 frames: no empty step to count";
    EXPECT_EQ(PlayerMotionTicks(2, MOTION_STAND), 1) << "an empty strip";
    EXPECT_EQ(PlayerMotionTicks(2, 31), 1) << "a motion past the table";
    EXPECT_EQ(PlayerMotionHitTicks(2, MOTION_RELEASE), 3) << "half of 7 on the first frame";
    EXPECT_EQ(PlayerMotionHitTicks(2, MOTION_ATTACK), 5 + 3);
    EXPECT_EQ(PlayerMotionHitTicks(2, MOTION_ACTION), 12) << "no hit frame: the whole length";
    pActorTable[2].m_iBody = 4;
    EXPECT_EQ(PlayerMotionTicks(2, MOTION_ACTION), 0) << "body set not loaded";
    EXPECT_EQ(PlayerMotionHitTicks(2, MOTION_ACTION), 0);

    // Monsters count the first layer that drives the motion, else layer 0.
    SpriteSetWriter set(kMonsterSetEntries);
    StripPut(set, MonsterFrameEntry(0, 0, MOTION_ATTACK, 0), {{1}});
    StripPut(set, MonsterFrameEntry(0, 2, MOTION_ATTACK, 0), {{3, FRAME_MAIN}, {3, FRAME_HIT}});
    StripPut(set, MonsterFrameEntry(0, 0, MOTION_HURT, 0), {{2}, {2}});
    ASSERT_TRUE(SetLoad(set, "M.cd9", &pMonsterSetIndex[kMonster], &pMonsterSetFrames[kMonster]));
    Monster(3, MOTION_STAND);
    EXPECT_EQ(MonsterMotionTicks(3, MOTION_ATTACK), 4 + 4 + 1);
    EXPECT_EQ(MonsterMotionHitTicks(3, MOTION_ATTACK), 4 + 1);
    EXPECT_EQ(MonsterMotionTicks(3, MOTION_HURT), 3 + 3 + 1);
    pActorTable[3].m_iType = 6;
    EXPECT_EQ(MonsterMotionTicks(3, MOTION_ATTACK), 0) << "set not loaded";
    EXPECT_EQ(MonsterMotionTicks(0, MOTION_ATTACK), 0);
}

TEST_F(ActorMotionTest, AttackSpeedAndHitDelay) {
    SpriteSetWriter body(kBodySetEntries);
    // Motion 20 lasts 6 + 13 + 13 + 1 = 33 ticks; its blow lands after 6 + 6 = 12.
    StripPut(body, BodyFrameEntry(0, MOTION_ATTACK, 0), {{5}, {12, FRAME_HIT}, {12}});
    ASSERT_TRUE(SetLoad(body, "B.cd1", &pBodySetIndex[kBody], &pBodySetFrames[kBody]));
    ActorRecord& a = Player(2, MOTION_ATTACK, 0);
    struct Case {
        int speed;
        float animSpeed;
    } cases[] = {
        {100, 0.0f},              // an action a second: the attack's 0.55 s fit
        {0, 0.0f},                // never acts
        {500, 33.0f / 60 / 0.2f}, // every 0.2 s: played 2.75 more ticks a frame
    };
    for (const Case& c : cases) {
        a.m_iSpeed = c.speed;
        ActorAttackSpeedUpdate(2);
        EXPECT_NEAR(a.m_fAnimSpeed, c.animSpeed, 1e-4f) << c.speed;
    }
    EXPECT_EQ(ActorHitDelay(2), 3) << "12 ticks at 3.75 times the speed";

    a.m_fAnimSpeed = 2.0f;
    EXPECT_EQ(ActorHitDelay(2), 4) << "a third of 12";
    PlayerAnimationUpdate(2);
    EXPECT_EQ(a.m_fFrameTick[LAYER_BODY], 3.0f) << "one step and the speed's two";
    EXPECT_EQ(a.m_fMotionTime, 3.0f);
    a.m_fAnimSpeed = 0.0f;
    EXPECT_EQ(ActorHitDelay(2), 12);
    a.m_iKind = ACTOR_NPC;
    EXPECT_EQ(ActorHitDelay(2), 0);
    a.m_fAnimSpeed = 5.0f;
    ActorAttackSpeedUpdate(2);
    EXPECT_EQ(a.m_fAnimSpeed, 5.0f) << "NPCs keep theirs";
}

TEST_F(ActorMotionTest, ATurnedMonsterTakesItsStepsFromTheMotionTime) {
    SpriteSetWriter set(kMonsterSetEntries);
    StripPut(set, MonsterFrameEntry(1, 0, MOTION_STANCE, 0), {{10}, {10}, {10}});
    StripPut(set, MonsterFrameEntry(1, 1, MOTION_STANCE, 0), {{10}, {10}});
    ASSERT_TRUE(SetLoad(set, "M.cd9", &pMonsterSetIndex[kMonster], &pMonsterSetFrames[kMonster]));
    ActorRecord& m = Monster(4, MOTION_STANCE);
    m.m_iDir4 = 1;
    struct Case {
        float time;
        float step0, tick0, step1, tick1;
    } cases[] = {
        {25.0f, 2, 5, 1, 9},         // 10 + 10 passed, 5 into the third; layer 1 has no third
        {10.5f, 0, 10.5f, 0, 10.5f}, // less than a tick past the first: still on it
        {0.0f, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        m.m_fMotionTime = c.time;
        m.m_fFrame[2] = m.m_fFrameTick[2] = 7.0f;
        MonsterFramesFromTime(4);
        EXPECT_EQ(m.m_fFrame[0], c.step0) << c.time;
        EXPECT_EQ(m.m_fFrameTick[0], c.tick0) << c.time;
        EXPECT_EQ(m.m_fFrame[1], c.step1) << c.time;
        EXPECT_EQ(m.m_fFrameTick[1], c.tick1) << c.time;
        EXPECT_EQ(m.m_fFrame[2], 0.0f) << "a layer without frames starts at 0";
        EXPECT_EQ(m.m_fFrameTick[2], 0.0f);
    }
}

TEST_F(ActorMotionTest, AnEmotionPlaysOnceWhileItsOtherTracksLoop) {
    SpriteSetWriter set(kEmotionSetEntries);
    StripPut(set, EmotionFrameEntry(3, 0, 0), {{10}, {10}, {10}});
    StripPut(set, EmotionFrameEntry(3, 1, 0), {{4}, {4}});
    ASSERT_TRUE(SetLoad(set, "Emotion.cd7", &pEmotionSetIndex, &pEmotionSetFrames));
    // On a monster whose own set is missing: the icon runs through the update all the same.
    ActorRecord& a = Monster(5, MOTION_STAND);
    a.m_iEmotion = 3;
    for (int frame = 1; frame <= 29; ++frame)
        ActorAnimationUpdate();
    EXPECT_EQ(a.m_iEmotion, 3);
    EXPECT_EQ(a.m_iEmotionFrame[0], 2);
    EXPECT_EQ(a.m_iEmotionFrame[1], 1) << "8-tick track: three rounds and 5 ticks";
    EXPECT_EQ(a.m_iEmotionTick[1], 1);
    ActorAnimationUpdate();
    EXPECT_EQ(a.m_iEmotion, 0) << "gone after 30 ticks";
    EXPECT_EQ(a.m_iEmotionFrame[0], 0);
    EXPECT_EQ(a.m_iEmotionTick[0], 0);

    // An emotion whose track 0 the set does not hold ends at once; values past 24 are left.
    a.m_iEmotion = 4;
    ActorAnimationUpdate();
    EXPECT_EQ(a.m_iEmotion, 0);
    a.m_iEmotion = 25;
    a.m_iEmotionTick[0] = 2;
    ActorAnimationUpdate();
    EXPECT_EQ(a.m_iEmotionTick[0], 2);
}
