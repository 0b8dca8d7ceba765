// Hit effects: what each kind shows (number or sign, colour, size program), the particles, the
// timer and flash, the flinch and the sound; a queued hit shown by the actor update at its due
// time; and whether damage is still on its way to an actor.
#include "engine/engine.h"
#include "platform/testing.h"
#include "shell/random.h"
#include "shell/shell.h"
#include "tests/support/world_items_fixture.h"
#include "world/actor_motion.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Plays hits on actors placed by the fixture and checks both the actor's fields and the requests
// collected in numbers, emits and sounds. Hits reach HitEffectShow directly or from an actor's
// queue through ActorUpdate. The later tests ask ActorDamagePending about queued hits and flying
// projectiles. The collected lists keep growing until Clear is called, so a test that counts
// requests over several cases clears them in between.
class HitEffectTest : public WorldItemsTest {
  protected:
    // The base setup runs first, so the particle switch set here is the value the tests start
    // with.
    void SetUp() override {
        WorldItemsTest::SetUp();
        bEnableParticle = 1;
    }
    // The emitted particles' frames, in order.
    std::string Frames() const {
        // The text is only printed when an emission count fails, to show which frames came
        // instead.
        std::string out;
        for (const EmitterDesc& d : emits)
            out += std::to_string(d.m_iFrame) + " ";
        return out;
    }
};

TEST_F(HitEffectTest, EachKindShowsItsNumberColourParticlesFlashFlinchAndSound) {
    struct Row {
        WORD kind;
        int numbers, numberKind; // numbers handed on, and the request's m_iKind
        float colour[4];
        int size;
        bool pop;                // the special hit's two-step size program
        int sparks, stars;       // emissions of the hit sparks (frame 22) and the star (20, 21)
        int timer, flash;        // the actor's values after the hit (from 0)
        bool hurt;               // a standing monster flinches
        bool hurtWhileAttacking; // ... and one in its attack motion
        int sound;               // -1 none, 0 the random hit sound, else the sound id
    } rows[] = {
        {0, 1, 1, {1, 0, 0, 1}, 40, false, 0, 0, 0, 0, false, false, 15},
        {1, 1, 1, {1, 1, 1, 1}, 40, false, 0, 0, 0, 0, false, false, 15},
        {2, 1, 0, {1, 0, 0, 1}, 40, false, 4, 0, 8, 6, true, false, 0},
        {3, 1, 0, {1, 1, 1, 1}, 40, false, 4, 0, 8, 6, true, false /* mostly */, 0},
        {4, 1, 0, {1, 1, 0, 1}, 20, true, 0, 8, 8, 6, true, true, 0},
        {5, 0, 0, {0, 0, 0, 0}, 0, false, 4, 0, 0, 6, false, false, 0},
        {6, 1, 0, {0, 1, 0, 1}, 40, false, 0, 0, 0, 0, false, false, -1},
        {7, 1, 0, {0, 1, 1, 1}, 40, false, 0, 0, 0, 0, false, false, -1},
        {8, 1, 0, {0, 1, 1, 1}, 40, false, 0, 0, 0, 0, false, false, -1},
        {9, 0, 0, {0, 0, 0, 0}, 0, false, 0, 0, 0, 0, false, false, -1},
        {200, 0, 0, {0, 0, 0, 0}, 0, false, 0, 0, 0, 0, false, false, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("kind " + std::to_string(r.kind));
        // Putting the actor anew for each row starts its timer, flash and motion afresh, so the
        // values checked below come from this one hit.
        ActorRecord& a = Put(5, 105, ACTOR_MONSTER, 10, 20, 3);
        Clear();
        RandomInit(77); // kind 3 forces its flinch on a fifth of its hits; not with this seed
        HitEffectShow(5, r.kind, 30);
        ASSERT_EQ(int(numbers.size()), r.numbers);
        if (r.numbers) {
            const FloatingNumberDesc& d = numbers[0].desc;
            EXPECT_EQ(d.m_iKind, r.numberKind);
            // Kinds 0 and 1 show a sign instead of a number, so the 30 passed in must not reach
            // the request.
            EXPECT_EQ(d.m_iValue, r.numberKind == 0 ? 30 : 0);
            // Start and end colours are equal, so the colour holds for the whole life and only the
            // fades change how it looks.
            for (int c = 0; c < 4; ++c) {
                EXPECT_EQ(d.m_colStart[c], r.colour[c]);
                EXPECT_EQ(d.m_colEnd[c], r.colour[c]);
            }
            EXPECT_EQ(d.m_iSizeMin, r.size);
            EXPECT_EQ(d.m_iSizeMax, r.size);
            EXPECT_EQ(d.m_bSizeProgram, 1u);
            // The special hit grows by 0.35 a step towards 5 and then shrinks by 0.15 a step
            // towards 2. The other kinds have a single shrinking step towards 1, and operation 0
            // in the second place means there is none.
            if (r.pop) {
                EXPECT_EQ(d.m_aSizeStep[0].m_iOp, 2u);
                EXPECT_EQ(d.m_aSizeStep[0].m_fTarget, 5.0f);
                EXPECT_EQ(d.m_aSizeStep[0].m_fDelta, 0.35f);
                EXPECT_EQ(d.m_aSizeStep[1].m_iOp, 3u);
                EXPECT_EQ(d.m_aSizeStep[1].m_fTarget, 2.0f);
                EXPECT_EQ(d.m_aSizeStep[1].m_fDelta, -0.15f);
            } else {
                EXPECT_EQ(d.m_aSizeStep[0].m_iOp, 3u);
                EXPECT_EQ(d.m_aSizeStep[0].m_fTarget, 1.0f);
                EXPECT_EQ(d.m_aSizeStep[0].m_fDelta, -0.15f);
                EXPECT_EQ(d.m_aSizeStep[1].m_iOp, 0u);
            }
            // The common part: a jittered start 2 above the followed head, rising.
            EXPECT_EQ(d.m_bFollow, 1u);
            // The request holds a pointer into the actor's record, not a copy, so the number keeps
            // up with the head as it moves.
            EXPECT_EQ(d.m_pFollow, &a.m_vHead.x);
            EXPECT_EQ(d.m_bBillboard, 1u);
            // The jitter runs from -0.25 to 0.24, and the height adds 2 to the same range, giving
            // 1.75 to 2.24. The extra 1e-6 allows for float rounding.
            for (int c = 0; c < 2; ++c) {
                EXPECT_GE(d.m_vPos[c], -0.25f);
                EXPECT_LE(d.m_vPos[c], 0.24f + 1e-6f);
            }
            EXPECT_GE(d.m_vPos[2], 1.75f);
            EXPECT_LE(d.m_vPos[2], 2.24f + 1e-6f);
            EXPECT_EQ(d.m_vVelocity[2], 0.1f);
            EXPECT_EQ(d.m_iLifeMin, 70);
            EXPECT_EQ(d.m_iLifeMax, 70);
            EXPECT_EQ(d.m_iFadeIn, 20);
            EXPECT_EQ(d.m_iFadeOut, 20);
            // The fixture noted the actor's timer and flash at the moment the number was
            // requested, which makes the order of the two visible.
            EXPECT_EQ(numbers[0].hitTimer, 0) << "the actor changes after the number";
            EXPECT_EQ(numbers[0].hitFlash, 0);
        }
        int sparks = 0, stars = 0;
        for (const EmitterDesc& d : emits) {
            sparks += d.m_iFrame == 22;
            stars += d.m_iFrame == 20 || d.m_iFrame == 21;
        }
        EXPECT_EQ(sparks, r.sparks) << Frames();
        EXPECT_EQ(stars, r.stars) << Frames();
        EXPECT_EQ(a.m_iHitTimer, r.timer);
        EXPECT_EQ(a.m_iHitFlash, r.flash);
        EXPECT_EQ(a.m_iMotion == MOTION_HURT, r.hurt);
        if (r.sound < 0) {
            EXPECT_TRUE(sounds.empty());
        } else {
            ASSERT_EQ(sounds.size(), 1u);
            // A 0 in the table stands for any of the three random hit sounds, ids 16 to 18.
            if (r.sound == 0) {
                EXPECT_GE(sounds[0].first, 16);
                EXPECT_LE(sounds[0].first, 18);
            } else {
                EXPECT_EQ(sounds[0].first, r.sound);
            }
            EXPECT_EQ(sounds[0].second, 0u);
        }

        // In its attack motion, only a forced flinch interrupts it.
        ActorRecord& busy = Put(6, 106, ACTOR_MONSTER);
        busy.m_iMotion = MOTION_ATTACK;
        // The same seed again keeps kind 3 from forcing its flinch, so kind 4 is the only row that
        // breaks into the attack.
        RandomInit(77);
        HitEffectShow(6, r.kind, 30);
        EXPECT_EQ(busy.m_iMotion == MOTION_HURT, r.hurtWhileAttacking);
    }
}

TEST_F(HitEffectTest, ValuesOfZeroFlashWithoutAFlinchAndKindThreeForcesOneInFive) {
    ActorRecord& a = Put(5, 105, ACTOR_MONSTER);
    HitEffectShow(5, HIT_NORMAL_PLAYER, 0);
    ASSERT_EQ(numbers.size(), 1u);
    EXPECT_EQ(numbers[0].desc.m_iKind, 0);
    EXPECT_EQ(numbers[0].desc.m_iValue, 0) << "a red 0";
    EXPECT_EQ(numbers[0].desc.m_colStart[1], 0.0f);
    // Timer and flash are the same as for a hit of 30; only the flinch depends on the value.
    EXPECT_EQ(a.m_iHitTimer, 8);
    EXPECT_EQ(a.m_iHitFlash, 6);
    EXPECT_EQ(a.m_iMotion, MOTION_STAND) << "no flinch without a value";

    // Kind 3 on an attacking monster: RandomInt(100) < 20 forces the flinch.
    int forced = 0;
    for (int i = 0; i < 1000; ++i) {
        // A forced flinch leaves the actor in its hurt motion, so the attack motion has to be put
        // back or that flinch would be counted again on the next pass.
        a.m_iMotion = MOTION_ATTACK;
        HitEffectShow(5, HIT_NORMAL_OTHER, 12);
        forced += a.m_iMotion == MOTION_HURT;
    }
    // About 200 of 1000 are expected, with a standard deviation near 12.6, so limits 60 away leave
    // ample room for chance.
    EXPECT_GT(forced, 140);
    EXPECT_LT(forced, 260);
}

TEST_F(HitEffectTest, TheRandomSoundNeedsSoundOnAndParticlesNeedParticlesOn) {
    Put(5, 105, ACTOR_PLAYER);
    struct Case {
        DWORD directSound, sound;
        bool plays;
    } cases[] = {{1, 1, true}, {0, 1, false}, {1, 0, false}};
    for (const Case& c : cases) {
        bUseDirectSound = c.directSound, bEnableSound = c.sound;
        Clear();
        HitEffectShow(5, HIT_SPECIAL, 9);
        EXPECT_EQ(sounds.size(), c.plays ? 1u : 0u) << c.directSound << c.sound;
        // The miss plays in all three cases, even with a switch off, so the list is not empty when
        // its last entry is read.
        HitEffectShow(5, HIT_MISS_OTHER, 0);
        EXPECT_EQ(sounds.back().first, 15) << "the miss sound is not the random one";
    }
    // The three hit sounds all come up.
    bUseDirectSound = bEnableSound = 1;
    Clear();
    // Despite its name, HIT_SILENT plays the random hit sound; it only shows no number. With equal
    // odds, 60 draws leave practically no chance of one sound never coming up.
    for (int i = 0; i < 60; ++i)
        HitEffectShow(5, HIT_SILENT, 0);
    bool heard[3] = {};
    for (const auto& s : sounds)
        heard[s.first - 16] = true;
    EXPECT_TRUE(heard[0] && heard[1] && heard[2]);

    bEnableParticle = 0;
    Clear();
    ActorRecord& a = Put(6, 106, ACTOR_MONSTER);
    HitEffectShow(6, HIT_SPECIAL, 50);
    EXPECT_TRUE(emits.empty());
    EXPECT_EQ(numbers.size(), 1u) << "numbers, flashes and flinches are unaffected";
    EXPECT_EQ(a.m_iHitFlash, 6);
    EXPECT_EQ(a.m_iMotion, MOTION_HURT);
}

TEST_F(HitEffectTest, ASlotWithoutAnActorShowsNothing) {
    for (int slot : {0, 9, 400, 9999, 65535}) {
        Clear();
        HitEffectShow(static_cast<WORD>(slot), HIT_SPECIAL, 30);
        EXPECT_TRUE(numbers.empty() && emits.empty() && sounds.empty()) << slot;
    }
    ActorRecord& a = Put(5, 105, ACTOR_MONSTER);
    // A copy of the whole record is compared byte by byte, so a change to any field shows, not
    // just to the timer, flash or motion.
    const ActorRecord before = a;
    HitEffectShow(5, 9, 30);
    EXPECT_EQ(memcmp(&before, &a, sizeof a), 0) << "kind 9 leaves the actor as it was";
}

TEST_F(HitEffectTest, AQueuedHitShowsAtItsDueTimeWithItsNumberAndFlash) {
    ActorRecord& a = Put(5, 105, ACTOR_MONSTER);
    // The first two updates leave the entry queued and its damage pending. The third shows the hit
    // and clears the entry, so the damage stops being pending in that same update.
    a.m_aHitQueue[0] = HitQueueEntry{3, 0, 1, 0, 42}; // a hit of 42, due in three ticks
    ActorUpdate();
    ActorUpdate();
    EXPECT_TRUE(numbers.empty()) << "not yet due";
    EXPECT_EQ(a.m_iHitFlash, 0);
    EXPECT_EQ(ActorDamagePending(5), 1);
    ActorUpdate();
    ASSERT_EQ(numbers.size(), 1u) << "due on the third tick";
    EXPECT_EQ(numbers[0].desc.m_iValue, 42);
    // Blue tells white from the red and the yellow, which both have 0 there.
    EXPECT_EQ(numbers[0].desc.m_colStart[2], 1.0f) << "white: a normal hit on a monster";
    EXPECT_EQ(a.m_iHitFlash, 6);
    EXPECT_EQ(a.m_iHitTimer, 8);
    EXPECT_EQ(a.m_iMotion, MOTION_HURT);
    EXPECT_EQ(ActorDamagePending(5), 0);
}

TEST_F(HitEffectTest, DamageIsPendingForAQueuedHitOrAsTheFirstTargetOfAFlyingArrow) {
    ActorRecord& first = Put(5, 105, ACTOR_MONSTER, 0, 0, 0);
    Put(6, 106, ACTOR_MONSTER, 10, 0, 0);
    Put(7, 107, ACTOR_MONSTER, 20, 0, 0);
    EXPECT_EQ(ActorDamagePending(5), 0);
    first.m_aHitQueue[11].m_iDue = 1;
    EXPECT_EQ(ActorDamagePending(5), 1) << "any of the 12 entries";
    // The queue entry is cleared again so that the checks below depend on the projectiles alone.
    first.m_aHitQueue[11].m_iDue = 0;

    ProjectileDesc arrow{};
    arrow.m_byHitKind = 1;
    arrow.m_bShowHits = 1;
    // The two arrays run in parallel and name targets by actor id, not by slot: 105 is in slot 5
    // and 106 in slot 6, each with a value of 30.
    const WORD ids[] = {105, 106}, values[] = {30, 30};
    ProjectileLaunch(D3DXVECTOR3(50, 0, 2), D3DXVECTOR3(0, 0, 2), 0, arrow, 2, ids, values);
    EXPECT_EQ(ActorDamagePending(5), 1) << "the first target of a flying arrow with 30";
    EXPECT_EQ(ActorDamagePending(6), 0) << "the second target only";
    EXPECT_EQ(ActorDamagePending(7), 0);

    const WORD zero[] = {0};
    ProjectileLaunch(D3DXVECTOR3(50, 0, 2), D3DXVECTOR3(20, 0, 2), 0, arrow, 1, ids + 0, zero);
    // The first arrow still carries 30 for the same target, so it is hidden while the arrow with 0
    // is checked and put back afterwards.
    aProjectiles[0].m_bUsed = 0;
    EXPECT_EQ(ActorDamagePending(5), 0) << "a first value of 0 is no damage";
    aProjectiles[0].m_bUsed = 1;

    // Flying 50 units: 500 ms, one update standing at the end, then freed.
    TestClockAdvance(500);
    // The first update after arrival keeps the record in use, so the damage still counts as
    // pending; the second one frees it.
    ProjectileUpdate();
    EXPECT_EQ(ActorDamagePending(5), 1) << "arrived, its hits not yet shown";
    ProjectileUpdate();
    EXPECT_EQ(aProjectiles[0].m_bUsed, 0);
    EXPECT_EQ(ActorDamagePending(5), 0) << "the record is freed";
}

TEST_F(HitEffectTest, ANewActorInTheSlotOfALeftTargetHasNoDamageOnItsWay) {
    Put(5, 105, ACTOR_MONSTER);
    ProjectileDesc arrow{};
    arrow.m_byHitKind = 1;
    arrow.m_bShowHits = 1;
    const WORD ids[] = {105}, values[] = {30};
    ProjectileLaunch(D3DXVECTOR3(50, 0, 2), D3DXVECTOR3(0, 0, 2), 0, arrow, 1, ids, values);
    // The clock does not advance, so the arrow is still in flight when its target leaves and
    // another actor takes slot 5. The arrow was meant for id 105 and the newcomer is 222, so
    // matching by slot alone would give the wrong answer.
    Gone(5);
    ActorRecord& other = Put(5, 222, ACTOR_MONSTER);
    EXPECT_EQ(ActorDamagePending(5), 0);
    other.m_bDead = 1;
    // For a dead actor this call starts the death motion, which would wait if damage were still on
    // its way.
    ActorHurtMotionSet(5, 0);
    EXPECT_EQ(other.m_iMotion, MOTION_DIE) << "so its death is not held back";
}

} // namespace
