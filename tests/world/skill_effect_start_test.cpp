// Skill effects: what each skill starts (records, delays, lives, hit timers, positions, the
// record that shows the values, the set and the sound), the chain's lists, slots running out,
// and the slot services (frame advance, quad build and reset).
#include "tests/support/skill_effect_fixture.h"

#include "shell/random.h"
#include "shell/state.h"
#include "world/actor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

// Checks what a skill start leaves in the shared global tables: records in aSkillEffects, hit
// timers in pActorTable and the recorded sound events. A test places actors, calls Start or
// StartThree with actor ids, then reads back records that hold table slots instead of ids. Those
// globals outlive a single start, so a test that starts twice clears aSkillEffects in between
// unless it wants the slots to stay taken. The last tests skip the start and install a hand-made
// sprite set, then call the frame, quad and reset services directly on a record.
constexpr int kCaster = 1, kT1 = 2, kT2 = 3, kT3 = 4; // slots
// Ids differ from the slots above on purpose: a record that stored the id where the slot belongs
// would show 10 instead of 1 and fail.
constexpr WORD kCasterId = 10, kT1Id = 20, kT2Id = 21, kT3Id = 22;
constexpr int kUnset = -7; // a hit timer nobody wrote

class SkillStartTest : public SkillEffectTest {
  protected:
    // The timers are overwritten after ActorPut, so kUnset is what a target holds when a start
    // leaves it alone. The fixed seed makes the random positions and delays repeat from run to
    // run, which the spread counts further down rely on.
    void SetUp() override {
        SkillEffectTest::SetUp();
        ActorPut(kCaster, kCasterId, 100, 100);
        ActorPut(kT1, kT1Id, 110, 90);
        ActorPut(kT2, kT2Id, 120, 100);
        ActorPut(kT3, kT3Id, 90, 120);
        for (int s : {kT1, kT2, kT3})
            pActorTable[s].m_iHitTimer = kUnset;
        RandomInit(1234);
    }
    // The three targets with values 30, 0 and 50.
    void StartThree(WORD skill, WORD level, WORD radius = 6) {
        // The 0 in the middle is deliberate: a target with value 0 must still take its place in
        // the lists and get its hit timer like the others.
        Start(kCasterId, skill, level, 100, 120, radius, {kT1Id, kT2Id, kT3Id}, {30, 0, 50});
    }
    // Returns the sound numbers in the order they were played. The loop flag is checked here, so
    // each test that asks for sounds checks it as well.
    std::vector<int> Sounds() const {
        std::vector<int> out;
        for (const EffectEvent& e : Of(EffectEvent::Sound)) {
            EXPECT_EQ(e.count, 0) << "played once, not looping";
            out.push_back(e.slot);
        }
        return out;
    }
    int Hit(int slot) const { return pActorTable[slot].m_iHitTimer; }
};

// One expected start, with all three targets on the map and the level given. Record i is expected
// to wait delayStep * i updates, so skill 50 with step 6 spreads its 12 records over delays 0 to
// 66.
struct StartRow {
    WORD skill, level;
    int records;
    int delayStep; // -1: drawn per record, 0..49
    int life;
    // Where a skill starts several records, this is the last one (records - 1), except for skill
    // 49, which uses record 3, and the chain, where each hop shows its own hit.
    int shows; // the record that shows the values; -1 none, -3 every one
    int set;
    int sound;               // -1 none
    int hitFirst, hitOthers; // hit timers of the first and of the other targets (kUnset: none)
    bool all;                // the lists hold every target, else the first alone
    int target;              // m_wTarget of record 0
};

} // namespace

TEST_F(SkillStartTest, EverySkillRowStartsItsRecords) {
    // Record counts can depend on the level: skill 42 gives 12 at level 2, and 126 at level 40 and
    // 186 at level 60 in later tests, which fits 3 * level + 6. Changing a level here therefore
    // means recomputing records, shows and the hit times too.
    const StartRow rows[] = {
        {18, 2, 1, 0, 0, 0, 1, 27, 5, kUnset, false, kT1},
        {20, 2, 1, 0, 0, -1, 2, 29, kUnset, kUnset, false, kT1},
        {41, 3, 3, 6, 10, 2, -1, 44, 22, kUnset, false, kT1}, // hit times 10, 16, 22: 22 stays
        {42, 2, 12, 2, 0, 11, 3, 44, 26, 26, true, kT1},
        {43, 2, 1, 0, 20, 0, -1, 44, 20, kUnset, false, kT1},
        {44, 2, 1, 0, 0, 0, 4, 44, 20, kUnset, false, kT1},
        {45, 2, 1, 0, 0, 0, 5, 44, 11, 11, true, 0},
        {46, 2, 2, 8, 14, 1, -1, 45, 18, kUnset, false, kT1},
        {47, 2, 1, 0, 0, 0, 6, 45, 11, 11, true, 0},
        {48, 2, 49, -1, 0, 48, 7, 45, 17, 17, true, kT1},
        {49, 2, 15, 1, 0, 3, 8, 45, 27, 27, true, kT1},
        {50, 2, 12, 6, 51, 11, -1, 45, 26, 26, true, kT1},
        {51, 2, 1, 0, 0, 0, 9, 46, 20, kUnset, false, kT1},
        {52, 2, 1, 0, 0, 0, 10, 46, 11, 11, true, 0},
        {53, 2, 1, 0, 0, 0, 11, 46, 20, kUnset, false, kT1},
        {54, 2, 1, 0, 0, 0, 12, 47, 20, kUnset, false, kT1},
        {55, 2, 3, 5, 15, -3, 13, 47, 11, 11, true, 0},
        {56, 2, 1, 0, 0, 0, 14, 48, 5, kUnset, false, kT1},
        {57, 2, 1, 0, 0, 0, 15, 48, 11, 11, true, 0},
        {58, 2, 1, 0, 0, 0, 16, 48, 5, kUnset, false, kT1},
        {59, 2, 1, 0, 0, 0, 17, 49, 5, kUnset, false, kT1},
        {60, 2, 1, 0, 0, 0, 18, 48, 11, 11, true, 0},
        {63, 2, 1, 0, 0, -1, -1, 29, kUnset, kUnset, false, kT1},
        // Not in the table: a plain hit with no picture and no sound, whatever the set row.
        {30, 2, 1, 0, 1, 0, -1, -1, 11, 11, true, 0},
        {99, 2, 1, 0, 1, 0, -1, -1, 11, 11, true, 0},
        {100, 2, 1, 0, 1, 0, -1, -1, 11, 11, true, 0}, // the log-out effect's id from the server
        {0, 2, 1, 0, 1, 0, -1, -1, 11, 11, true, 0},
        {65535, 2, 1, 0, 1, 0, -1, -1, 11, 11, true, 0},
    };
    for (const StartRow& row : rows) {
        SCOPED_TRACE("skill " + std::to_string(row.skill));
        // Each row needs an empty table, since the checks expect its records from slot 0 upward.
        // Events and timers are reset for the same reason: a sound or timer left by the row before
        // would pass for this one's.
        memset(aSkillEffects, 0, sizeof aSkillEffects);
        events.clear();
        for (int s : {kT1, kT2, kT3})
            pActorTable[s].m_iHitTimer = kUnset;
        StartThree(row.skill, row.level);

        const std::vector<int> used = UsedSlots();
        // This stops the test on a mismatch because the loop below indexes used by record number.
        ASSERT_EQ(int(used.size()), row.records);
        EXPECT_EQ(Sounds(), row.sound < 0 ? std::vector<int>{} : std::vector<int>{row.sound});
        EXPECT_EQ(Hit(kT1), row.hitFirst);
        EXPECT_EQ(Hit(kT2), row.hitOthers);
        EXPECT_EQ(Hit(kT3), row.hitOthers);
        int showing = 0;
        for (int i = 0; i < row.records; ++i) {
            const SkillEffectRecord& r = aSkillEffects[i];
            SCOPED_TRACE("record " + std::to_string(i));
            EXPECT_EQ(used[i], i) << "first free slots, in order";
            EXPECT_EQ(r.m_wSkill, row.skill);
            EXPECT_EQ(r.m_wCaster, kCaster);
            EXPECT_EQ(r.m_iSet, row.set);
            EXPECT_EQ(r.m_iLife, row.life);
            EXPECT_EQ(r.m_iFrame[0], 0);
            EXPECT_EQ(r.m_iFrameTick[0], 0);
            if (row.delayStep >= 0)
                EXPECT_EQ(r.m_iDelay, row.delayStep * i);
            else
                EXPECT_TRUE(r.m_iDelay >= 0 && r.m_iDelay < 50) << r.m_iDelay;
            const bool shows = row.shows == -3 || row.shows == i;
            EXPECT_EQ(r.m_bShowHits, shows ? 1 : 0);
            showing += r.m_bShowHits;
            // The chain puts the caster at entry 0 with value 0 and moves the targets up by one.
            // Here m_wTarget is an index into that list and not an actor slot, and m_wTargetNum
            // counts the targets alone, so it is 3 while four entries are filled.
            if (row.skill == 55) {
                EXPECT_EQ(r.m_wTarget, i) << "a hop from entry i to entry i + 1";
                EXPECT_EQ(r.m_wTargetNum, 3);
                const WORD slots[4] = {kCaster, kT1, kT2, kT3}, values[4] = {0, 30, 0, 50};
                for (int k = 0; k < 4; ++k) {
                    EXPECT_EQ(r.m_wTargets[k], slots[k]);
                    EXPECT_EQ(r.m_wValues[k], values[k]);
                }
            } else if (row.all) {
                // In these rows the lists name who is hit. m_wTarget is 0 for skills that aim at
                // nobody in particular, and the first target's slot for those that still keep one.
                EXPECT_EQ(r.m_wTarget, row.target);
                ASSERT_EQ(r.m_wTargetNum, 3);
                const WORD slots[3] = {kT1, kT2, kT3}, values[3] = {30, 0, 50};
                for (int k = 0; k < 3; ++k) {
                    EXPECT_EQ(r.m_wTargets[k], slots[k]);
                    EXPECT_EQ(r.m_wValues[k], values[k]);
                }
            } else {
                EXPECT_EQ(r.m_wTarget, row.target);
                // Ids after the first are dropped from the record, which matches the timers of kT2
                // and kT3 staying at kUnset above.
                ASSERT_EQ(r.m_wTargetNum, 1);
                EXPECT_EQ(r.m_wTargets[0], kT1);
                EXPECT_EQ(r.m_wValues[0], 30);
            }
        }
        // Counted over the whole start, so the values appear once for a skill with many records;
        // the chain counts 3, one for each hop.
        EXPECT_EQ(showing, row.shows == -1 ? 0 : (row.shows == -3 ? row.records : 1));
    }
}

TEST_F(SkillStartTest, AOneTargetSkillWhoseTargetIsGoneStartsNothingAndIsSilent) {
    // Every skill aimed at the first target, and skill 49, which needs it for its line.
    for (WORD skill : {18, 20, 41, 43, 44, 46, 49, 51, 53, 54, 56, 58, 59, 63}) {
        SCOPED_TRACE(skill);
        events.clear();
        // The second id is a real actor. It must not step in for the missing first one, so its
        // timer has to stay kUnset. The table is not cleared in this loop: a record started by
        // mistake would stay and fail the later skills too.
        Start(kCasterId, skill, 3, 100, 120, 6, {77, kT2Id}, {30, 40}); // id 77 is nobody
        Start(kCasterId, skill, 3, 100, 120, 6, {}, {});                // no target at all
        EXPECT_TRUE(UsedSlots().empty());
        EXPECT_TRUE(events.empty());
        EXPECT_EQ(Hit(kT2), kUnset);
    }
    // The area kinds start without targets and still sound.
    for (WORD skill : {42, 45, 48, 50, 57, 30}) {
        SCOPED_TRACE(skill);
        memset(aSkillEffects, 0, sizeof aSkillEffects);
        events.clear();
        Start(kCasterId, skill, 1, 100, 120, 6, {}, {});
        EXPECT_FALSE(UsedSlots().empty());
        EXPECT_EQ(aSkillEffects[0].m_wTargetNum, 0);
        // Skill 30 has no row of its own, so it falls to the plain hit, which still takes a record
        // but plays nothing.
        EXPECT_EQ(Sounds().size(), skill == 30 ? 0u : 1u);
    }
}

TEST_F(SkillStartTest, ACasterNotOnTheMapIsKeptAs9999) {
    // Id 99 belongs to no actor. The start goes on, with kActorNone stored in place of a slot, so
    // code that reads m_wCaster has to expect that marker.
    Start(99, 45, 1, 100, 120, 6, {kT1Id}, {30});
    ASSERT_EQ(UsedSlots().size(), 1u);
    EXPECT_EQ(aSkillEffects[0].m_wCaster, kActorNone);
    EXPECT_EQ(aSkillEffects[0].m_wTargets[0], kT1);
}

// The limit of 24 applies to the ids passed in, before they are looked up. The two unknown ones
// use up places, leaving 22, and the ids from the 25th on do not move up to fill them.
TEST_F(SkillStartTest, TargetsBeyondTwentyFourAndUnknownIdsAreLeftOut) {
    std::vector<WORD> ids, values;
    for (int i = 0; i < 30; ++i) {
        const int slot = 10 + i;
        ActorPut(slot, static_cast<WORD>(100 + i), 50, 50);
        ids.push_back(static_cast<WORD>(i == 5 ? 4799 : 100 + i)); // one id nobody has
        values.push_back(static_cast<WORD>(i + 1));
    }
    ids[7] = 9000; // beyond the id map
    Start(kCasterId, 45, 1, 100, 120, 6, ids, values);
    const SkillEffectRecord& r = aSkillEffects[0];
    ASSERT_EQ(r.m_wTargetNum, 22) << "24 taken, 2 of them unknown";
    for (int k = 0; k < r.m_wTargetNum; ++k) {
        // Maps a list entry back to the id it came from, stepping over ids 5 and 7: entry 4 is id
        // 4, entry 5 is id 6, entry 6 is id 8 and entry 21 is id 23.
        const int i = k < 5 ? k : (k < 6 ? k + 1 : k + 2);
        EXPECT_EQ(r.m_wTargets[k], 10 + i);
        EXPECT_EQ(r.m_wValues[k], i + 1);
    }
    // These actors were not given kUnset, so an untouched timer reads 0 here.
    EXPECT_EQ(pActorTable[10 + 24].m_iHitTimer, 0) << "the 25th target is not taken";
}

// Hop i runs from entry i to entry i + 1, so closing the gap would join the wrong actors. The
// missing target keeps its entry as kActorNone, and its value 40 becomes 0. The area skills do the
// opposite and pack their lists.
TEST_F(SkillStartTest, TheChainListKeepsItsPlacesForTargetsNotOnTheMap) {
    Start(kCasterId, 55, 1, 0, 0, 0, {kT1Id, 77, kT3Id}, {30, 40, 50});
    ASSERT_EQ(UsedSlots().size(), 3u);
    const WORD slots[4] = {kCaster, kT1, kActorNone, kT3}, values[4] = {0, 30, 0, 50};
    for (int hop = 0; hop < 3; ++hop) {
        const SkillEffectRecord& r = aSkillEffects[hop];
        EXPECT_EQ(r.m_wTarget, hop);
        EXPECT_EQ(r.m_iDelay, 5 * hop);
        EXPECT_EQ(r.m_wTargetNum, 3);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(r.m_wTargets[k], slots[k]);
            EXPECT_EQ(r.m_wValues[k], values[k]);
        }
    }
    EXPECT_EQ(Hit(kT1), 11);
    EXPECT_EQ(Hit(kT3), 11);
}

// With the caster in front, 24 targets need 25 entries, so the lists must reach index 24. A list
// sized for the targets alone would be overrun by the last hop.
TEST_F(SkillStartTest, AChainOfTwentyFourTargetsHoldsTheCasterAndAllOfThem) {
    std::vector<WORD> ids, values;
    for (int i = 0; i < 24; ++i) {
        ActorPut(10 + i, static_cast<WORD>(100 + i), float(i), 0);
        ids.push_back(static_cast<WORD>(100 + i));
        values.push_back(static_cast<WORD>(500 + i));
    }
    Start(kCasterId, 55, 1, 0, 0, 0, ids, values);
    ASSERT_EQ(UsedSlots().size(), 24u);
    const SkillEffectRecord& last = aSkillEffects[23];
    EXPECT_EQ(last.m_wTarget, 23);
    EXPECT_EQ(last.m_wTargets[0], kCaster);
    EXPECT_EQ(last.m_wTargets[24], 10 + 23) << "the last hop's end has its own entry";
    EXPECT_EQ(last.m_wValues[24], 523);
    EXPECT_EQ(last.m_wTargetNum, 24);
}

TEST_F(SkillStartTest, SlotsRunningOutDropTheRestOfTheStart) {
    // Leaves 8 of the 128 slots free. Skill 48 asks for 49 records, so its first 8 are placed and
    // the other 41 are dropped.
    for (int s = 0; s < 120; ++s)
        aSkillEffects[s].m_bUsed = 1;
    StartThree(48, 1);
    EXPECT_EQ(UsedSlots().size(), 128u);
    int showing = 0;
    for (int s = 120; s < 128; ++s)
        showing += aSkillEffects[s].m_bShowHits;
    EXPECT_EQ(showing, 0) << "the record that shows is the 49th, which found no slot";
    EXPECT_EQ(Sounds(), std::vector<int>{45});
    // A single record with no room: the sound still plays, nothing else changes.
    events.clear();
    StartThree(18, 1);
    EXPECT_EQ(Sounds(), std::vector<int>{27});
    // A freed slot is taken again first.
    aSkillEffects[37].m_bUsed = 0;
    StartThree(44, 1);
    EXPECT_EQ(aSkillEffects[37].m_wSkill, 44);
    EXPECT_EQ(aSkillEffects[37].m_bUsed, 1);
}

TEST_F(SkillStartTest, MoreThanAHundredAndTwentyEightAtOnceFillTheTable) {
    // The values belong to the last record, number 185 counted from 0, so a start cut off at 128
    // shows none of them.
    StartThree(42, 60); // 186 records asked for
    EXPECT_EQ(UsedSlots().size(), 128u);
    EXPECT_EQ(Sounds(), std::vector<int>{44});
    for (int s = 0; s < 128; ++s)
        EXPECT_EQ(aSkillEffects[s].m_bShowHits, 0) << "the last one asked for is not there";
    StartThree(50, 255); // 1024 more: none fit
    EXPECT_EQ(UsedSlots().size(), 128u);
}

// ---- Positions ------------------------------------------------------------------------------
TEST_F(SkillStartTest, IceRainFallsAroundThePointAndRadiusZeroPutsItOnThePoint) {
    FloorMake(10.0f);
    // With radius 0 there is no width to draw from, so x and y must equal the point exactly. The
    // height still varies, in tenths around 2 above the floor's 10.
    StartThree(42, 2, 0);
    for (int i = 0; i < 12; ++i) {
        const D3DXVECTOR3& p = aSkillEffects[i].m_vPos;
        EXPECT_EQ(p.x, 100.0f);
        EXPECT_EQ(p.y, 120.0f);
        EXPECT_GE(p.z, 12.0f - 5.0f - 1e-3f); // 502 - 490 with a jitter of -5.0..4.9
        EXPECT_LE(p.z, 12.0f + 4.9f + 1e-3f);
    }
    // Without this the next start would begin at slot 12, and its 126 records would not all fit.
    memset(aSkillEffects, 0, sizeof aSkillEffects);
    // Offsets are whole numbers from -radius to radius - 1, here -8 to 7, which gives 92 to 107 in
    // x and 112 to 127 in y.
    StartThree(42, 40, 8);
    std::set<std::pair<int, int>> seen;
    for (int i = 0; i < 126; ++i) {
        const D3DXVECTOR3& p = aSkillEffects[i].m_vPos;
        EXPECT_GE(p.x, 92.0f);
        EXPECT_LE(p.x, 107.0f);
        EXPECT_GE(p.y, 112.0f);
        EXPECT_LE(p.y, 127.0f);
        seen.insert({int(p.x), int(p.y)});
    }
    // The square has 16 * 16 = 256 places, and 126 even draws over them hit about 100 different
    // ones, so 60 leaves room for chance but fails if the draws bunch up.
    EXPECT_GT(seen.size(), 60u) << "spread over the square";
}

TEST_F(SkillStartTest, AnAreaWiderThanTheGeneratorStillSpreadsOverAllOfIt) {
    // Twice the radius is past the generator's 65535: a single draw would give 0 every time
    // and put every instance on the same corner, -radius from the point.
    const WORD radius = 40000;
    // 40000 still fits a WORD but its double, 80000, does not, so the width has to be worked out
    // in a wider type.
    StartThree(42, 40, radius);
    int below = 0, above = 0;
    std::set<int> xs;
    for (int i = 0; i < 126; ++i) {
        const float dx = aSkillEffects[i].m_vPos.x - 100.0f;
        const float dy = aSkillEffects[i].m_vPos.y - 120.0f;
        EXPECT_GE(dx, -float(radius));
        EXPECT_LT(dx, float(radius));
        EXPECT_GE(dy, -float(radius));
        EXPECT_LT(dy, float(radius));
        (dx < 0 ? below : above) += 1;
        xs.insert(int(dx));
    }
    // An even spread puts about 63 of the 126 on each side of the point.
    EXPECT_GT(below, 30);
    EXPECT_GT(above, 30);
    EXPECT_GT(xs.size(), 100u);
}

TEST_F(SkillStartTest, ExplodeTakesFortyNineShuffledPointsOfItsGrid) {
    FloorMake(10.0f);
    StartThree(48, 1, 60); // step 10: offsets -45, -35, ..., 35 on each axis
    std::multiset<std::pair<int, int>> grid;
    // Rebuilds the 81 offsets the 49 points are picked from. The factor is slightly above 1/6, so
    // the step comes out a hair over 10 and the cut to int gives 35 and not 34. A different factor
    // or order of operations could shift a point by one.
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j)
            grid.insert({int((i - 4.5f) * (60 * 0.1666667f)), int((j - 4.5f) * (60 * 0.1666667f))});
    EXPECT_EQ(grid.count({-45, -45}), 1u);
    EXPECT_EQ(grid.count({35, 35}), 1u);
    std::multiset<std::pair<int, int>> taken;
    std::set<int> delays;
    for (int n = 0; n < 49; ++n) {
        const SkillEffectRecord& r = aSkillEffects[n];
        const std::pair<int, int> d{int(r.m_vPos.x - 100.0f), int(r.m_vPos.y - 120.0f)};
        // The offsets are whole numbers once cut, so exact comparison is right here.
        EXPECT_EQ(r.m_vPos.x - 100.0f, float(d.first));
        ASSERT_TRUE(grid.count(d)) << d.first << "," << d.second;
        taken.insert(d);
        EXPECT_FLOAT_EQ(r.m_vPos.z, 9.5f); // 499.5 - 490
        delays.insert(r.m_iDelay);
    }
    // Points are taken without putting them back: none may turn up more often than the grid holds
    // it.
    for (const auto& d : taken)
        EXPECT_LE(taken.count(d), grid.count(d)) << "each entry of the grid once";
    // 49 even draws from 50 delays give about 31 different values.
    EXPECT_GT(delays.size(), 20u);
    // Off the floor there is no ground: the height is 0.
    memset(aSkillEffects, 0, sizeof aSkillEffects);
    // This point lies outside the floor. The height must be exactly 0, with the usual half unit
    // below the ground not applied.
    Start(kCasterId, 48, 1, 600, 600, 6, {kT1Id}, {1});
    for (int n = 0; n < 49; ++n)
        EXPECT_EQ(aSkillEffects[n].m_vPos.z, 0.0f);
}

// The way to the target is (10, -10), about 14.14 long, so each step moves about 2.21 along x and
// -2.21 along y, and record 0 lands near (102.21, 97.79). Record 14 is 46.875 from the caster,
// well past the target: the target sets the direction and not the length. The point (100, 120)
// passed to the start plays no part.
TEST_F(SkillStartTest, FlameStrikeRunsFromTheCasterTowardTheTargetInStepsOf3125) {
    FloorMake(10.0f);
    StartThree(49, 1); // caster (100, 100), first target (110, 90): toward the lower right
    const float len = std::sqrt(200.0f);
    const float ux = 10.0f / len, uy = -10.0f / len;
    for (int i = 0; i < 15; ++i) {
        const SkillEffectRecord& r = aSkillEffects[i];
        EXPECT_NEAR(r.m_vPos.x, 100.0f + (i + 1) * 3.125f * ux, 2e-3f) << i;
        EXPECT_NEAR(r.m_vPos.y, 100.0f + (i + 1) * 3.125f * uy, 2e-3f) << i;
        EXPECT_FLOAT_EQ(r.m_vPos.z, 9.5f);
        EXPECT_EQ(r.m_iDelay, i);
        EXPECT_EQ(r.m_wTarget, kT1);
    }
    // The caster on the target: angle 0, along +x.
    memset(aSkillEffects, 0, sizeof aSkillEffects);
    // With both actors on one spot there is no direction to normalize, so the line must fall back
    // to +x: 110 + 3.125 = 113.125.
    pActorTable[kCaster].m_fX = 110, pActorTable[kCaster].m_fY = 90;
    StartThree(49, 1);
    EXPECT_NEAR(aSkillEffects[0].m_vPos.x, 113.125f, 1e-3f);
    EXPECT_NEAR(aSkillEffects[0].m_vPos.y, 90.0f, 1e-3f);
    // A caster not on the map has no place to start from: the line starts at the target.
    memset(aSkillEffects, 0, sizeof aSkillEffects);
    Start(99, 49, 1, 100, 120, 6, {kT1Id}, {30});
    ASSERT_EQ(UsedSlots().size(), 15u);
    EXPECT_EQ(aSkillEffects[0].m_wCaster, kActorNone);
    EXPECT_NEAR(aSkillEffects[0].m_vPos.x, 113.125f, 1e-3f);
    EXPECT_NEAR(aSkillEffects[0].m_vPos.y, 90.0f, 1e-3f);
}

// A meteor stores where it begins and its move per update, so its landing point is not in the
// record. The test gets it back by adding 50 moves, then checks it against the area: offsets -6 to
// 5 around (100, 120).
TEST_F(SkillStartTest, MeteorsReachTheirGroundPointsAfterFiftyMovesFromOneDirection) {
    FloorMake(10.0f);
    StartThree(50, 2, 6);
    D3DXVECTOR3 dir0;
    for (int i = 0; i < 12; ++i) {
        const SkillEffectRecord& r = aSkillEffects[i];
        D3DXVECTOR3 p(r.m_vPos.x + 50 * r.m_vStep.x, r.m_vPos.y + 50 * r.m_vStep.y,
                      r.m_vPos.z + 50 * r.m_vStep.z);
        EXPECT_NEAR(p.z, 10.1f, 1e-3f) << "500.1 - 490";
        EXPECT_GE(p.x, 94.0f - 1e-3f);
        EXPECT_LE(p.x, 105.0f + 1e-3f);
        EXPECT_GE(p.y, 114.0f - 1e-3f);
        EXPECT_LE(p.y, 125.0f + 1e-3f);
        const float speed = D3DXVec3Length(&r.m_vStep);
        EXPECT_GE(speed, 0.6f - 1e-4f);
        EXPECT_LE(speed, 1.5f + 1e-4f);
        D3DXVECTOR3 dir;
        D3DXVec3Normalize(&dir, &r.m_vStep);
        // The first record sets the direction for the rest. Speeds may differ between meteors, but
        // one start must share one direction, so it is compared after normalizing.
        if (i == 0) dir0 = dir;
        EXPECT_NEAR(dir.x, dir0.x, 1e-5f);
        EXPECT_NEAR(dir.y, dir0.y, 1e-5f);
        EXPECT_LT(r.m_vStep.z, 0.0f) << "falling: within 60 degrees of straight down";
        EXPECT_EQ(r.m_iDelay, 6 * i);
    }
}

TEST_F(SkillStartTest, PoisonCloudSitsOnThePointForAllItsTargets) {
    FloorMake(10.0f);
    StartThree(57, 1);
    ASSERT_EQ(UsedSlots().size(), 1u);
    EXPECT_EQ(aSkillEffects[0].m_vPos.x, 100.0f);
    EXPECT_EQ(aSkillEffects[0].m_vPos.y, 120.0f);
    EXPECT_FLOAT_EQ(aSkillEffects[0].m_vPos.z, 12.0f);
}

TEST_F(SkillStartTest, TheLogOutEffectPlaysAtItsPoint) {
    // Slot 0 is taken so that the effect has to search and lands in slot 1.
    aSkillEffects[0].m_bUsed = 1;
    LogOutEffectStart(5.0f, 6.0f, 7.0f);
    const SkillEffectRecord& r = aSkillEffects[1];
    EXPECT_EQ(r.m_bUsed, 1);
    // The same skill number sent through Start gives a plain hit with no set, as the row for 100
    // above shows. The picture comes only with this separate call.
    EXPECT_EQ(r.m_wSkill, 100);
    EXPECT_EQ(r.m_iSet, 20);
    EXPECT_EQ(r.m_vPos.x, 5.0f);
    EXPECT_EQ(r.m_vPos.y, 6.0f);
    EXPECT_EQ(r.m_vPos.z, 7.0f);
    EXPECT_EQ(r.m_iDelay, 0);
    EXPECT_EQ(r.m_bShowHits, 0);
    EXPECT_EQ(r.m_wCaster, 0);
    EXPECT_EQ(r.m_wTarget, 0);
    EXPECT_EQ(r.m_wTargetNum, 0);
    EXPECT_TRUE(Of(EffectEvent::Sound).empty());
    // Its set was asked for: no file here, so the loader left its line.
    const std::vector<std::string> log = LogEntries();
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find("E_LogOut.cd6"), std::string::npos) << log.back();
    for (int s = 0; s < 128; ++s)
        aSkillEffects[s].m_bUsed = 1;
    // Slot 2 was marked used but otherwise left at zero, so a skill number there would mean a
    // taken record had been overwritten.
    LogOutEffectStart(1, 1, 1); // no room: nothing
    EXPECT_EQ(aSkillEffects[2].m_wSkill, 0);
}

// ---- Slot services ----------------------------------------------------------------------------
TEST_F(SkillStartTest, FramesAdvanceEndsOnTheUpdateItsLayerZeroRunsOut) {
    struct Case {
        const char* what;
        std::vector<WORD> durations;
        int ticks;
        int endsOn; // the call that returns 1
    } cases[] = {
        {"three steps of 3", {3, 3, 3}, 1, 9},
        {"the rest of a tick is not carried", {3, 3, 3}, 2, 6},
        {"a duration of 0 ends the strip", {3, 0, 3}, 1, 3},
        {"twenty steps fill the strip", std::vector<WORD>(20, 1), 1, 20},
        {"one step of one tick", {1}, 1, 1},
        {"many ticks in one update", {4, 4}, 10, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetInstallSteps(3, c.durations, 1);
        memset(&aSkillEffects[0], 0, sizeof aSkillEffects[0]);
        iFrameTicks = c.ticks;
        int call = 0, result = 0;
        // The limit of 100 calls turns a strip that does not end into a failed check instead of a
        // hang.
        while (!result && call < 100)
            result = SkillEffectFramesAdvance(0, 3), ++call;
        EXPECT_EQ(call, c.endsOn);
        EXPECT_EQ(aSkillEffects[0].m_iFrame[1], 0) << "layer 1 holds its last step";
    }
    // iFrameTicks is global, and the checks below count on one tick per call.
    iFrameTicks = 1;
    // A set that cannot play ends at once.
    memset(&aSkillEffects[0], 0, sizeof aSkillEffects[0]);
    // Sets run from 0 to 20, so -1 and 21 are the nearest numbers outside.
    EXPECT_EQ(SkillEffectFramesAdvance(0, -1), 1);
    EXPECT_EQ(SkillEffectFramesAdvance(0, 21), 1);
    EXPECT_EQ(SkillEffectFramesAdvance(0, 4), 1) << "not loaded";
    SetInstallSteps(4, {5, 5});
    // The width divides the texture coordinates, so a set without one cannot be drawn. Putting it
    // back makes the same set play, which proves that the width alone had stopped it.
    fEffectSetTexW[4] = 0;
    EXPECT_EQ(SkillEffectFramesAdvance(0, 4), 1) << "texture of width 0";
    fEffectSetTexW[4] = 256;
    EXPECT_EQ(SkillEffectFramesAdvance(0, 4), 0);
    // Only layer 1: layer 0 has no frame, so it is over.
    SpriteSetWriter w(kEffectSetEntries);
    // Layer 0 alone decides when an effect is over, so a frame of 9 ticks on layer 1 does not keep
    // it going.
    w.Set(EffectFrameEntry(1, 0), w.Add(SpriteFrameMake(0, 0, 8, 8, 0, 0, 9)));
    SetInstall(5, w);
    memset(&aSkillEffects[0], 0, sizeof aSkillEffects[0]);
    EXPECT_EQ(SkillEffectFramesAdvance(0, 5), 1);
}

TEST_F(SkillStartTest, IndexEntriesThatNameNoFrameOfTheSetAreEmptySteps) {
    // The set holds two frames; its index names frames 1 (there), 7 and 1000000 (not there).
    SpriteSetWriter w(kEffectSetEntries);
    w.Add(SpriteFrameMake(0, 0, 8, 8, 0, 0, 2));
    w.Add(SpriteFrameMake(8, 0, 8, 8, 0, 0, 2));
    w.Set(EffectFrameEntry(0, 0), 1);
    w.Set(EffectFrameEntry(0, 1), 7);
    w.Set(EffectFrameEntry(1, 0), 1000000);
    SetInstall(6, w);
    memset(&aSkillEffects[0], 0, sizeof aSkillEffects[0]);
    // Frame 1 lasts 2 ticks, so the first call stays on it and the second looks at the next entry,
    // finds frame 7 missing and ends. The step stays at 0, which is why the quad below can still
    // be built from a real frame.
    EXPECT_EQ(SkillEffectFramesAdvance(0, 6), 0);
    EXPECT_EQ(SkillEffectFramesAdvance(0, 6), 1) << "the next step names no frame: the end";
    EXPECT_EQ(aSkillEffects[0].m_iFrame[0], 0);
    D3DXMATRIX id;
    D3DXMatrixIdentity(&id);
    SkillEffectQuadsBuild(0, 6, &id);
    EXPECT_EQ(aSkillEffects[0].m_bLayerOn[0], 1);
    EXPECT_EQ(aSkillEffects[0].m_bLayerOn[1], 0) << "layer 1's frame is past the set";
    // Forces the record onto the bad entry, which the advance itself refuses to do, to show that
    // the quad builder checks the frame for itself.
    aSkillEffects[0].m_iFrame[0] = 1;
    SkillEffectQuadsBuild(0, 6, &id);
    EXPECT_EQ(aSkillEffects[0].m_bLayerOn[0], 0);
    memset(&aSkillEffects[0], 0, sizeof aSkillEffects[0]);
    aSkillEffects[0].m_iFrame[0] = 1;
    EXPECT_EQ(SkillEffectFramesAdvance(0, 6), 1) << "a current step past the set ends it";
}

TEST_F(SkillStartTest, QuadsAreBuiltMovedAndColouredWithTheFramesAlphaHeldToItsRange) {
    struct Case {
        float alpha, alphaD;
        int ticks;
        DWORD colour;
    } cases[] = {
        {255, 0, 0, 0xFFFFFFFF},
        {300, 0, 0, 0xFFFFFFFF},
        {127.5f, 0, 0, 0x7FFFFFFF},
        {0, 63.75f, 2, 0x7FFFFFFF},
        {63.75f, 0, 0, 0x3FFFFFFF},
        {200, -100, 3, 0x00FFFFFF}, // ramped below 0: clear, not a wrapped colour
        {10, -20, 1, 0x00FFFFFF},
    };
    // Alpha is the start value plus the change times the ticks, held to 0..255 and then cut to a
    // whole number: 0 + 63.75 * 2 = 127.5 gives 0x7F, and 200 - 100 * 3 = -100 gives 0.
    for (const Case& c : cases) {
        SpriteSetWriter w(kEffectSetEntries);
        SpriteFrameRecord f = SpriteFrameMake(0, 0, 30, 15, -15, -15, 50, FRAME_FADE);
        f.m_fAlpha = c.alpha, f.m_fAlphaD = c.alphaD;
        w.Set(EffectFrameEntry(0, 0), w.Add(f));
        // Layer 2 gets no FRAME_FADE, so it must stay fully opaque whatever layer 0 does in the
        // same build.
        w.Set(EffectFrameEntry(2, 0), w.Add(SpriteFrameMake(0, 0, 30, 15, -15, -15, 50)));
        // Width and height differ so that dividing by the wrong one shows: 30 / 128 across and 15
        // / 64 down.
        SetInstall(7, w, 128, 64);
        memset(&aSkillEffects[0], 0, sizeof aSkillEffects[0]);
        aSkillEffects[0].m_iFrameTick[0] = c.ticks;
        D3DXMATRIX move;
        D3DXMatrixTranslation(&move, 10, 20, 30);
        SkillEffectQuadsBuild(0, 7, &move);
        const SkillEffectRecord& r = aSkillEffects[0];
        EXPECT_EQ(r.m_bLayerOn[0], 1);
        EXPECT_EQ(r.m_bLayerOn[1], 0);
        EXPECT_EQ(r.m_bLayerOn[2], 1);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(r.m_LayerQuad[0][k].color, c.colour) << c.alpha << " " << c.ticks;
        EXPECT_EQ(r.m_LayerQuad[2][0].color, 0xFFFFFFFFu);
        // Vertex 1 is the top-left corner (-15, -15): one unit left and up of the origin,
        // then moved.
        EXPECT_NEAR(r.m_LayerQuad[0][1].x, 13.0f, 1e-4f);
        // Before the move the quad faces along x: left is -y, up is +z, and 15 picture units make
        // one world unit. The corner is (3, -1, 1), which the move takes to (13, 19, 31).
        EXPECT_NEAR(r.m_LayerQuad[0][1].y, 19.0f, 1e-4f);
        EXPECT_NEAR(r.m_LayerQuad[0][1].z, 31.0f, 1e-4f);
        EXPECT_NEAR(r.m_LayerQuad[2][1].x, 13.1f, 1e-4f) << "layer 2 lies 0.1 deeper";
        EXPECT_NEAR(r.m_LayerQuad[0][1].u, 0.0f, 1e-6f);
        EXPECT_NEAR(r.m_LayerQuad[0][0].u, 30.0f / 128.0f, 1e-6f);
        EXPECT_NEAR(r.m_LayerQuad[0][3].v, 15.0f / 64.0f, 1e-6f);
    }
    // A set that cannot play clears the flags and builds nothing.
    aSkillEffects[0].m_bLayerOn[3] = 1;
    D3DXMATRIX id;
    D3DXMatrixIdentity(&id);
    // The flags must be cleared even when the set is refused, because drawing goes by m_bLayerOn
    // and would otherwise show an old quad.
    SkillEffectQuadsBuild(0, -1, &id);
    for (int l = 0; l < 8; ++l)
        EXPECT_EQ(aSkillEffects[0].m_bLayerOn[l], 0);
}

TEST_F(SkillStartTest, QuadsResetPutsTheFirstFourLayersAtTheOrigin) {
    SkillEffectRecord& r = aSkillEffects[9];
    // Filled with 0x41, each float reads about 12.08, which is neither 0 nor 1, so a vertex the
    // reset did not touch can be told from one it wrote.
    memset(&r, 0x41, sizeof r);
    SkillEffectQuadsReset(9);
    for (int l = 0; l < 8; ++l)
        for (const SpriteVertex& v : r.m_LayerQuad[l]) {
            if (l < 4) {
                EXPECT_EQ(v.x, 0.0f);
                EXPECT_EQ(v.y, 0.0f);
                EXPECT_EQ(v.z, 0.0f);
                EXPECT_EQ(v.nx, 0.0f);
                EXPECT_EQ(v.ny, 0.0f);
                EXPECT_EQ(v.nz, 1.0f);
            } else {
                EXPECT_NE(v.nz, 1.0f) << "layers 4..7 are left to the quad builder";
            }
        }
    SkillEffectQuadsReset(-1); // out of the table: nothing
    SkillEffectQuadsReset(128);
}
