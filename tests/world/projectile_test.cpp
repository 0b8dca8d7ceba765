// Projectiles: flights on the manual clock at several frame rates and uptimes, the start delay,
// the arrow's direction and quad, the spinning icon, what an arrival shows on which target, its
// particles and sound, and the slots: refused kinds, a full table, stale quads and targets.
#include "platform/testing.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/support/world_items_fixture.h"
#include "ui/interface_sprites.h"
#include "world/follow_camera.h"
#include "world/sprite_set.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Each test launches flights into aProjectiles, moves the manual clock by hand and calls
// ProjectileUpdate, then reads the record back or looks at what the update gave out: the numbers,
// sounds and emits lists. Because an arrival shows its hit one update after the projectile reaches
// its end point, the tests run one more update before they expect a number.
class ProjectileTest : public WorldItemsTest {
  protected:
    // The defaults describe a plain arrow: no icon, hit kind 1, hits shown, no effect flags and
    // size 0, which is too small to play a sound.
    static ProjectileDesc Desc(BYTE icon = 0, BYTE hitKind = 1, BYTE show = 1, WORD fx = 0,
                               WORD iconNumber = 0, WORD size = 0) {
        ProjectileDesc d{};
        d.m_bIcon = icon, d.m_byHitKind = hitKind, d.m_bShowHits = show;
        d.m_wFxFlags = fx, d.m_wIcon = iconNumber, d.m_wSize = size;
        return d;
    }
    // ids and values are pairs matched by index. The count comes from ids alone, so values must be
    // at least as long. The default pair is actor 105 with a value of 30, so a test has to Put
    // that actor first for a hit to show.
    static void Launch(const D3DXVECTOR3& from, const D3DXVECTOR3& to, const ProjectileDesc& d,
                       std::vector<WORD> ids = {105}, std::vector<WORD> values = {30},
                       WORD delay = 0) {
        ProjectileLaunch(from, to, delay, d, static_cast<WORD>(ids.size()), ids.data(),
                         values.data());
    }
    // Arrow pictures for the four directions, each its own rectangle of a 256 x 128 texture.
    static void ArrowFramesInstall() {
        for (int d = 0; d < kArrowFrames; ++d) {
            SpriteFrameRecord& f = aArrowFrames[d];
            f = SpriteFrameRecord{};
            // A frame with a duration of 0 counts as one the set did not hold and is not drawn, so
            // the duration must be nonzero here.
            f.m_wDuration = 1;
            // The frames sit 40 pixels apart, so a quad's u tells which direction was drawn:
            // direction 0 spans pixels 10 to 40, direction 1 spans 50 to 80.
            f.m_fLeft = 10.0f + 40 * d, f.m_fTop = 8, f.m_fRight = 40.0f + 40 * d, f.m_fBottom = 16;
            // Four x, y pairs in the order right top, left top, right bottom, left bottom, with y
            // growing downward as in the picture. The quad's vertices keep this order.
            const float c[8] = {15, -4, -15, -4, 15, 4, -15, 4};
            for (int k = 0; k < 8; ++k)
                f.m_fCorner[k] = c[k];
        }
        iTexArrow = 3;
        // Pixels are divided by these sizes to give u and v, for example 40 / 256 and 8 / 128.
        fTexArrowW = 256, fTexArrowH = 128;
    }
};

// The clock moves by whole milliseconds from `start` at `fps`; the arrow over 50 units must
// stand on its end point in the first update at or after 500 ms, and show its hit in the next.
TEST_F(ProjectileTest, AnArrowLandsOnItsTargetAtItsTimeAtEveryFrameRateAndUptime) {
    // The later starts are too large for a signed 32-bit integer, and a float there only resolves
    // steps of 256 ms. The last one lies 256 ms before the 32-bit clock wraps, so the clock passes
    // through zero in mid-flight and only an unsigned difference of times gives the right elapsed
    // time.
    const DWORD starts[] = {1000u, 3000000000u, 0xF0000000u, 0xFFFFFF00u};
    const double rates[] = {20.0, 60.0, 144.0};
    for (DWORD start : starts)
        for (double fps : rates)
            for (BYTE icon : {BYTE(0), BYTE(1)}) {
                SCOPED_TRACE(std::to_string(start) + " at " + std::to_string(fps) +
                             (icon ? " fps, thrown" : " fps, arrow"));
                // An empty table makes the launch take slot 0, the record that p refers to below.
                memset(aProjectiles, 0, sizeof aProjectiles);
                Put(5, 105, ACTOR_MONSTER, 60, 10, 0);
                Clear();
                TestClockSet(start);
                const D3DXVECTOR3 from(10, 10, 2), to(60, 10, 2);
                Launch(from, to, Desc(icon, 1, 1, 0, 31));
                // An arrow covers the 50 units in 500 ms and a thrown item needs twice that. The
                // record counts flight time in units of 100 ms, so it starts at 5 for the arrow
                // and 10 for the item.
                const DWORD flight = icon ? 1000 : 500;
                const ProjectileRecord& p = aProjectiles[0];
                EXPECT_FLOAT_EQ(p.m_fFlightTime, flight / 100.0f);
                bool landed = false;
                // The loop normally ends when the slot is freed. The bound of 400 only stops a
                // projectile that never lands: at 144 fps it still allows more than 2700 ms, well
                // past the longest flight.
                for (int frame = 1; frame < 400 && p.m_bUsed; ++frame) {
                    // The time is worked out from the frame number and not summed, so rounding
                    // does not pile up: at 60 fps the first frames fall at 17, 33 and 50 ms.
                    const DWORD elapsed = static_cast<DWORD>(std::lround(frame * 1000.0 / fps));
                    TestClockSet(start + elapsed);
                    ProjectileUpdate();
                    if (!landed && elapsed >= flight) {
                        landed = true;
                        EXPECT_EQ(p.m_fFlightTime, 0.0f) << "arrived at " << elapsed;
                        EXPECT_EQ(p.m_vPos.x, to.x) << "on the end point";
                        EXPECT_EQ(p.m_vPos.y, to.y);
                        EXPECT_EQ(p.m_bUsed, 1) << "one update at the end point";
                        EXPECT_TRUE(numbers.empty());
                    } else if (!landed) {
                        ASSERT_GT(p.m_fFlightTime, 0.0f) << "still flying at " << elapsed;
                        EXPECT_NEAR(p.m_vPos.x, 10.0f + 50.0f * elapsed / flight, 2e-3f)
                            << "on the line at the pace of the clock, at " << elapsed;
                    } else {
                        // This branch runs once, in the update after the landing, since the freed
                        // slot then ends the loop.
                        EXPECT_EQ(p.m_bUsed, 0);
                        ASSERT_EQ(numbers.size(), 1u) << "the hit shows in the next update";
                        EXPECT_EQ(numbers[0].desc.m_iValue, 30);
                    }
                }
                EXPECT_TRUE(landed);
                EXPECT_EQ(p.m_bUsed, 0);
            }
}

TEST_F(ProjectileTest, TheStartDelayCountsTicksAndStartsTheClockWhenItRunsOut) {
    Put(5, 105, ACTOR_MONSTER, 50, 0, 0);
    ArrowFramesInstall();
    for (int ticks : {1, 3}) {
        SCOPED_TRACE(ticks);
        memset(aProjectiles, 0, sizeof aProjectiles);
        Steps(ticks);
        Launch(D3DXVECTOR3(0, 0, 2), D3DXVECTOR3(50, 0, 2), Desc(), {105}, {30}, 20);
        const ProjectileRecord& p = aProjectiles[0];
        // Division rounded up: 20 ticks at 3 an update take (20 + 2) / 3 = 7 updates, at 1 an
        // update they take 20.
        const int waits = (20 + ticks - 1) / ticks; // updates until the delay is out
        for (int u = 1; u <= waits; ++u) {
            TestClockAdvance(16);
            ProjectileUpdate();
            EXPECT_EQ(p.m_vPos.x, 0.0f) << "waiting, update " << u;
            EXPECT_EQ(ProjectileDrawable(0), 0) << "not drawn while waiting, update " << u;
            EXPECT_EQ(bProjectilesActive, 1);
        }
        // Seven updates of 3 ticks count 21 against a delay of 20, so the delay has to stop at
        // zero and not go below it.
        EXPECT_EQ(p.m_iDelay, 0);
        // With 3 ticks an update, 7 * 16 = 112 ms have passed since the launch by now. A flight
        // timed from the launch would jump ahead by that much on its first move.
        EXPECT_EQ(p.m_dwStartClock, timeGetTime()) << "the flight starts only now";
        TestClockAdvance(250);
        ProjectileUpdate();
        EXPECT_NEAR(p.m_vPos.x, 25.0f, 1e-4f);
        EXPECT_EQ(ProjectileDrawable(0), 1);
        TestClockAdvance(250);
        ProjectileUpdate();
        EXPECT_EQ(p.m_fFlightTime, 0.0f);
    }
}

TEST_F(ProjectileTest, TheArrowPictureFollowsItsHeadingAgainstTheCamera) {
    // The direction is the quarter turn that heading minus yaw falls in, after wrapping into 0 to
    // 2 pi. 1.2 - 2.5 = -1.3 wraps to 4.98, past three quarters of a turn, so direction 3. The
    // pair 3.14 and 3.15 stands on either side of the half turn, and a heading that is not a
    // number gives direction 0.
    struct Case {
        float heading, yaw;
        int dir;
    } cases[] = {
        {1.0f, 0.0f, 0}, {2.0f, 0.0f, 1}, {5.0f, 0.0f, 3},  {3.5f, 2.5f, 0},
        {4.5f, 2.5f, 1}, {1.2f, 2.5f, 3}, {0.1f, 6.2f, 0},  {6.2831f, 0.0f, 3},
        {0.0f, 0.0f, 0}, {NAN, 0.0f, 0},  {3.14f, 0.0f, 1}, {3.15f, 0.0f, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProjectileArrowDir(c.heading, c.yaw), c.dir) << c.heading << " " << c.yaw;

    // Through the update: an arrow heading 1 radian off the camera's yaw draws direction 0
    // with its frame cut as the frame says.
    ArrowFramesInstall();
    Put(5, 105, ACTOR_MONSTER);
    fYawMinusPi = 0.5f;
    const D3DXVECTOR3 from(0, 0, 2), to(50.0f * std::cos(1.5f), 50.0f * std::sin(1.5f), 2);
    Launch(from, to, Desc());
    TestClockAdvance(100);
    ProjectileUpdate();
    const ProjectileRecord& p = aProjectiles[0];
    EXPECT_EQ(p.m_iDir, 0);
    ASSERT_EQ(ProjectileDrawable(0), 1);
    const float corners[4][2] = {{15, -4}, {-15, -4}, {15, 4}, {-15, 4}};
    // Direction 0's rectangle in pixels, taken in the vertex order of the corners: right top is
    // (40, 8), left bottom is (10, 16).
    const float uv[4][2] = {{40, 8}, {10, 8}, {40, 16}, {10, 16}};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        // Fifteen picture pixels make one world unit, and the picture's downward y becomes upward
        // z by a change of sign. Corner 0 at (15, -4) therefore lies 1 along y and 4 / 15 up from
        // the position, with the whole quad moved 2.5 along x.
        EXPECT_NEAR(p.m_Quad[k].x, p.m_vPos.x + 2.5f, 1e-5f);
        EXPECT_NEAR(p.m_Quad[k].y, p.m_vPos.y + corners[k][0] / 15.0f, 1e-5f);
        EXPECT_NEAR(p.m_Quad[k].z, p.m_vPos.z - corners[k][1] / 15.0f, 1e-5f);
        EXPECT_FLOAT_EQ(p.m_Quad[k].u, uv[k][0] / 256.0f);
        EXPECT_FLOAT_EQ(p.m_Quad[k].v, uv[k][1] / 128.0f);
        EXPECT_EQ(p.m_Quad[k].nx, 1.0f);
        EXPECT_EQ(p.m_Quad[k].color, 0xFFFFFFFFu);
    }
    fYawMinusPi = 6.0f; // now 1.5 - 6.0 + 2 pi = 1.78: direction 1
    TestClockAdvance(16);
    ProjectileUpdate();
    EXPECT_EQ(p.m_iDir, 1);
    // Vertex 1 is the left top one, so its u is the left edge of frame 1, 10 + 40 = 50. The quad
    // is cut again when the direction changes in flight.
    EXPECT_FLOAT_EQ(p.m_Quad[1].u, 50.0f / 256.0f);

    // A direction whose frame the set did not hold is not drawn.
    aArrowFrames[1].m_wDuration = 0;
    TestClockAdvance(16);
    ProjectileUpdate();
    EXPECT_EQ(ProjectileDrawable(0), 0);
}

TEST_F(ProjectileTest, AThrownItemSpinsTwentyDegreesAnUpdateFacingTheCamera) {
    Put(5, 105, ACTOR_MONSTER);
    Launch(D3DXVECTOR3(0, 0, 2), D3DXVECTOR3(50, 0, 2), Desc(1, 1, 1, 0, 31));
    ProjectileRecord& p = aProjectiles[0];
    EXPECT_EQ(p.m_bIcon, 1);
    EXPECT_EQ(p.m_iIcon, 31);
    // The icon's texture corners are already in the quad after the launch, before any update has
    // run.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(p.m_Quad[k].u, aItemIconSprites[31]->m_stCorner[k].u);
        EXPECT_EQ(p.m_Quad[k].v, aItemIconSprites[31]->m_stCorner[k].v);
    }
    // Starting close to a full turn makes the next step of 0.349 radians pass it: 6.349 less
    // 6.28319 leaves about 0.066.
    p.m_fAngle = 6.0f;
    TestClockAdvance(100);
    ProjectileUpdate();
    EXPECT_NEAR(p.m_fAngle, 6.349f - 6.28319f, 1e-5f) << "a turn less once past a turn";
    const float a = p.m_fAngle;
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const D3DXVECTOR3 c = vProjectileCorner[k];
        // RotationX turns y toward z; the identity billboard and the move follow.
        EXPECT_NEAR(p.m_Quad[k].x, p.m_vPos.x + c.x, 1e-5f);
        EXPECT_NEAR(p.m_Quad[k].y, p.m_vPos.y + c.y * std::cos(a) - c.z * std::sin(a), 1e-5f);
        EXPECT_NEAR(p.m_Quad[k].z, p.m_vPos.z + c.y * std::sin(a) + c.z * std::cos(a), 1e-5f);
    }
    // The step is the same after 16 ms as it was after 100 ms: the spin goes by updates, unlike
    // the flight, which goes by the clock.
    TestClockAdvance(16);
    ProjectileUpdate();
    EXPECT_NEAR(p.m_fAngle, a + 0.349f, 1e-5f);
    EXPECT_EQ(ProjectileDrawable(0), 1);

    // An icon the grid lacks flies undrawn and still hits.
    Clear();
    // The first item is still in flight and holds slot 0, so this one takes slot 1. Its 5 units
    // last 100 ms: it is under way at 50 ms, arrives at 110 ms and shows its hit in the update
    // after that.
    Launch(D3DXVECTOR3(0, 0, 2), D3DXVECTOR3(5, 0, 2), Desc(1, 1, 1, 0, 1050));
    ProjectileRecord& lost = aProjectiles[1];
    EXPECT_EQ(lost.m_iIcon, -1);
    TestClockAdvance(50);
    ProjectileUpdate();
    EXPECT_EQ(ProjectileDrawable(1), 0);
    TestClockAdvance(60);
    ProjectileUpdate();
    ProjectileUpdate();
    EXPECT_EQ(lost.m_bUsed, 0);
    EXPECT_EQ(numbers.size(), 1u);
}

TEST_F(ProjectileTest, TheArrivalShowsEachTargetsHitByTheAttacksHitKind) {
    // A value of 0 shows number kind 1 under each hit kind tried here, while a value above 0 shows
    // kind 0 only for hit kinds 1, 2 and 4. Green is 0 on players and 1 on others, except that hit
    // kinds 2 and 4 with a value use 1 for both and a smaller size.
    struct Case {
        BYTE hitKind;
        WORD value;
        int actorKind;
        int numberKind; // -1 nothing shown
        float green;    // the number's green channel tells the kinds apart
        int size;
        int fountain; // glows of the colour fountain
    } cases[] = {
        {1, 0, ACTOR_PLAYER, 1, 0, 40, 0},   {1, 0, ACTOR_MONSTER, 1, 1, 40, 0},
        {2, 0, ACTOR_PLAYER, 1, 0, 40, 0},   {9, 0, ACTOR_MONSTER, 1, 1, 40, 0},
        {1, 25, ACTOR_PLAYER, 0, 0, 40, 0},  {1, 25, ACTOR_MONSTER, 0, 1, 40, 0},
        {2, 25, ACTOR_PLAYER, 0, 1, 20, 0},  {2, 25, ACTOR_MONSTER, 0, 1, 20, 0},
        {4, 25, ACTOR_PLAYER, 0, 1, 20, 25}, {4, 25, ACTOR_NPC, 0, 1, 20, 25},
        {3, 25, ACTOR_PLAYER, -1, 0, 0, 0},  {0, 25, ACTOR_MONSTER, -1, 0, 0, 0},
    };
    bEnableParticle = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hitKind) + " value " + std::to_string(c.value) + " on " +
                     std::to_string(c.actorKind));
        memset(aProjectiles, 0, sizeof aProjectiles);
        const ActorRecord& t = Put(5, 105, c.actorKind, 5, 0, 0);
        Launch(D3DXVECTOR3(0, 0, 2), D3DXVECTOR3(5, 0, 2), Desc(0, c.hitKind), {105}, {c.value});
        // An arrow needs 50 ms for 5 units, so this update reaches the end point and the next one
        // shows the hit.
        TestClockAdvance(50);
        ProjectileUpdate();
        // Drops what the flight itself gave out, such as the trail of hit kind 4, so that only the
        // arrival is counted.
        Clear();
        ProjectileUpdate();
        ASSERT_EQ(aProjectiles[0].m_bUsed, 0);
        if (c.numberKind < 0) {
            EXPECT_TRUE(numbers.empty());
            // These rows have no number to read, so the checks below do not apply to them.
            continue;
        }
        ASSERT_EQ(numbers.size(), 1u);
        const FloatingNumberDesc& d = numbers[0].desc;
        EXPECT_EQ(d.m_iKind, c.numberKind);
        EXPECT_EQ(d.m_colStart[1], c.green);
        EXPECT_EQ(d.m_iSizeMin, c.size);
        EXPECT_EQ(d.m_pFollow, &t.m_vHead.x);
        int fountain = 0;
        for (const EmitterDesc& e : emits)
            if (e.m_iFrame == 0 && e.m_vVelocity[2] == 0.5f) {
                ++fountain;
                EXPECT_EQ(e.m_vPos[2], t.m_vCenter.z) << "from the target's centre";
            }
        EXPECT_EQ(fountain, c.fountain);
    }
}

TEST_F(ProjectileTest, HitsShowOnlyOnTargetsThatAreStillTheActorsAimedAt) {
    // 24 pairs of which 3 ids are not on the map: 21 targets take part.
    std::vector<WORD> ids, values;
    // Pair i uses actor slot 10 + i and value 10 + i. Ids 104 and 117 are never placed, and pair 9
    // asks for id 4800, which is not on the map either.
    for (int i = 0; i < 24; ++i) {
        const bool absent = i == 4 || i == 9 || i == 17;
        ids.push_back(static_cast<WORD>(i == 9 ? 4800 : 100 + i));
        values.push_back(static_cast<WORD>(10 + i));
        if (!absent) Put(10 + i, ids.back(), ACTOR_MONSTER);
    }
    Launch(D3DXVECTOR3(0, 0, 2), D3DXVECTOR3(5, 0, 2), Desc(), ids, values);
    const ProjectileRecord& p = aProjectiles[0];
    EXPECT_EQ(p.m_wTargetNum, 21);
    // The targets close up over a left-out pair: index 4 holds pair 5, with slot 15, value 15 and
    // id 105. Slot, value and id have to move together or a hit would land on the wrong actor.
    EXPECT_EQ(p.m_wTargets[4], 15) << "the pair after the left-out one";
    EXPECT_EQ(p.m_wValues[4], 15);
    EXPECT_EQ(p.m_wTargetIds[4], 105);

    // During the flight: 100 leaves and is freed, its slot taken by another; 101 leaves but
    // still fades out; 102 is freed outright.
    Gone(10);
    // The slot is in use again but under id 300, so the slot number alone cannot tell that the
    // target is gone; the id kept at launch can.
    Put(10, 300, ACTOR_MONSTER);
    pActorTable[11].m_bPresent = 0;
    Gone(12);
    TestClockAdvance(50);
    ProjectileUpdate();
    ProjectileUpdate();
    // Of the 21 targets, the two whose records were freed, in slots 10 and 12, drop out.
    EXPECT_EQ(numbers.size(), 19u);
    bool leavingShown = false;
    for (const NumberShown& n : numbers) {
        EXPECT_NE(n.desc.m_pFollow, &pActorTable[10].m_vHead.x) << "not the newcomer";
        EXPECT_NE(n.desc.m_pFollow, &pActorTable[12].m_vHead.x);
        leavingShown |= n.desc.m_pFollow == &pActorTable[11].m_vHead.x;
    }
    EXPECT_TRUE(leavingShown) << "a target on its way out is still shown its hit";
    EXPECT_EQ(pActorTable[10].m_iHitFlash, 0);
    EXPECT_EQ(pActorTable[12].m_iHitFlash, 0);
}

TEST_F(ProjectileTest, WithoutShownHitsTheArrivalStillSoundsAndBursts) {
    Put(5, 105, ACTOR_MONSTER, 5, 0, 0);
    bEnableParticle = 1;
    const D3DXVECTOR3 to(5, 0, 2);
    // Hits are not shown, three effect flag bits are set and the size is 3.
    Launch(D3DXVECTOR3(0, 0, 2), to, Desc(0, 1, 0, 7, 0, 3));
    TestClockAdvance(50);
    ProjectileUpdate();
    Clear();
    ProjectileUpdate();
    EXPECT_TRUE(numbers.empty());
    EXPECT_TRUE(sounds.empty()) << "a size of 3 plays nothing";
    // Sparks, two smoke puffs and the 18-part ring, all billboards of page 0 at the end point.
    ASSERT_EQ(emits.size(), 1u + 2u + 18u);
    const EmitterDesc& sparks = emits[0];
    EXPECT_EQ(sparks.m_iFrame, 4);
    EXPECT_EQ(sparks.m_bAdditive, 1u);
    EXPECT_EQ(sparks.m_iCount, 13);
    EXPECT_EQ(sparks.m_iPosJitterMin, 45);
    EXPECT_EQ(sparks.m_iPosJitterMax, 50);
    EXPECT_EQ(sparks.m_iVelJitterMin, 5);
    EXPECT_EQ(sparks.m_iVelJitterMax, 15);
    EXPECT_EQ(sparks.m_iLifeMin, 30);
    EXPECT_EQ(sparks.m_iSizeMin, 23);
    EXPECT_EQ(sparks.m_iSizeMax, 33);
    EXPECT_EQ(sparks.m_iSizeDelta, 5);
    EXPECT_EQ(sparks.m_iSpin, 15);
    EXPECT_EQ(sparks.m_iFadeOut, 5);
    EXPECT_EQ(sparks.m_colEnd[1], 0.6f);
    // Both puffs start 5 units above the end point and sink toward it. They differ in frame, size
    // and whether they shrink.
    for (int i : {1, 2}) {
        const EmitterDesc& s = emits[i];
        EXPECT_EQ(s.m_iFrame, i == 1 ? 5 : 8);
        EXPECT_EQ(s.m_vPos[2], to.z + 5.0f);
        EXPECT_EQ(s.m_vVelocity[2], -0.15f);
        EXPECT_EQ(s.m_iCount, 13);
        EXPECT_EQ(s.m_iLifeMin, 20);
        EXPECT_EQ(s.m_iLifeMax, 30);
        EXPECT_EQ(s.m_iSizeMin, i == 1 ? 15 : 18);
        EXPECT_EQ(s.m_iSizeDelta, i == 1 ? -2 : 0);
        EXPECT_EQ(s.m_colStart[2], 1.0f);
    }
    for (int k = 0; k < 18; ++k) {
        const EmitterDesc& r = emits[3 + k];
        SCOPED_TRACE(k);
        EXPECT_EQ(r.m_iFrame, 11);
        EXPECT_EQ(r.m_bAdditive, 0u);
        EXPECT_EQ(r.m_iCount, 1);
        EXPECT_NEAR(std::hypot(r.m_vVelocity[0], r.m_vVelocity[1]), 0.5f, 1e-5f);
        // The ring's parts leave 20 degrees apart. atan2 answers between minus pi and pi, so the
        // expected angle is folded the same way: part 10 at 200 degrees is 3.49 radians and
        // becomes -2.79.
        EXPECT_NEAR(std::atan2(r.m_vVelocity[1], r.m_vVelocity[0]),
                    std::remainder(20.0f * k * 0.01745f, 6.28319f), 1e-4f);
        EXPECT_EQ(r.m_iLifeMin, 9);
        EXPECT_EQ(r.m_iSizeMin, 18);
        EXPECT_EQ(r.m_iSizeDelta, -1);
        EXPECT_EQ(r.m_iSpin, 30);
        EXPECT_EQ(r.m_iFadeOut, 3);
        EXPECT_EQ(r.m_iPosJitterMax, 0);
    }
    for (const EmitterDesc& e : emits) {
        EXPECT_EQ(e.m_iPage, 0);
        EXPECT_EQ(e.m_bBillboard, 1u);
        EXPECT_EQ(e.m_bRandomAngle, 1);
        EXPECT_EQ(e.m_iFadeIn, 5);
        EXPECT_EQ(e.m_vPos[0], to.x) << "at the end point";
    }

    // A size above 5 plays "System08.wav"; with particles off nothing is emitted, not even
    // the special hit's trail and fountain, while the number still shows.
    bEnableParticle = 0;
    Launch(D3DXVECTOR3(0, 0, 2), to, Desc(0, 4, 1, 7, 0, 6));
    TestClockAdvance(25);
    ProjectileUpdate();
    TestClockAdvance(25);
    ProjectileUpdate();
    Clear();
    ProjectileUpdate();
    EXPECT_TRUE(emits.empty());
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[1].first, 7) << "after the hit's own sound";
    EXPECT_EQ(numbers.size(), 1u);
}

TEST_F(ProjectileTest, ASpecialHitLeavesATrailBackAlongItsPath) {
    Put(5, 105, ACTOR_MONSTER);
    bEnableParticle = 1;
    Launch(D3DXVECTOR3(0, 0, 2), D3DXVECTOR3(30, 0, 2), Desc(0, 4));
    TestClockAdvance(100);
    ProjectileUpdate();
    ASSERT_EQ(emits.size(), 5u);
    for (const EmitterDesc& e : emits) {
        EXPECT_EQ(e.m_iFrame, 1);
        // The arrow moves 10 units along x in 100 ms. The trail's velocity is that step reversed
        // and divided by 15.
        EXPECT_NEAR(e.m_vVelocity[0], -10.0f / 15.0f, 1e-5f);
        EXPECT_EQ(e.m_vPos[0], 0.0f) << "from where it was before the move";
    }
}

TEST_F(ProjectileTest, SlotsRefusedKindsAndStaleQuads) {
    Put(5, 105, ACTOR_MONSTER);
    // Kinds other than an arrow and an item icon are refused.
    Launch(D3DXVECTOR3(0, 0, 2), D3DXVECTOR3(5, 0, 2), Desc(2));
    Launch(D3DXVECTOR3(0, 0, 2), D3DXVECTOR3(5, 0, 2), Desc(255));
    EXPECT_EQ(aProjectiles[0].m_bUsed, 0);

    // 128 at once; the 129th is dropped with its hits.
    for (int i = 0; i < 129; ++i)
        Launch(D3DXVECTOR3(0, 0, 2), D3DXVECTOR3(float(i), 0, 2), Desc());
    for (const ProjectileRecord& p : aProjectiles)
        EXPECT_EQ(p.m_bUsed, 1);
    // Launch i went into slot i. The last slot still holds launch 127, so the one that found the
    // table full replaced nothing.
    EXPECT_FLOAT_EQ(aProjectiles[127].m_vEnd.x, 127.0f);
    // A new map frees them all; their hits never show.
    ProjectileTableClear();
    ProjectileUpdate();
    EXPECT_EQ(bProjectilesActive, 0);
    EXPECT_TRUE(numbers.empty());
    for (int s = 0; s < kProjectileSlots; ++s)
        EXPECT_EQ(ProjectileDrawable(s), 0);

    // A flight of no length arrives in its first update and is never drawn.
    Launch(D3DXVECTOR3(3, 4, 2), D3DXVECTOR3(3, 4, 2), Desc());
    // With no length there is no direction to divide by, so time and velocity are plain zeros and
    // the first update already counts as the arrival.
    EXPECT_EQ(aProjectiles[0].m_fFlightTime, 0.0f);
    EXPECT_EQ(aProjectiles[0].m_vVelocity.x, 0.0f);
    ProjectileUpdate();
    EXPECT_EQ(aProjectiles[0].m_bUsed, 0);
    EXPECT_EQ(numbers.size(), 1u);
    EXPECT_EQ(bProjectilesActive, 1) << "in use at the start of the update";
    ProjectileUpdate();
    EXPECT_EQ(bProjectilesActive, 0);

    // A slot that drew a flight does not draw its old quad for the next one.
    ArrowFramesInstall();
    Launch(D3DXVECTOR3(0, 0, 2), D3DXVECTOR3(50, 0, 2), Desc());
    TestClockAdvance(100);
    ProjectileUpdate();
    ASSERT_EQ(ProjectileDrawable(0), 1);
    ProjectileTableClear();
    // The launch reuses slot 0, whose quad was built for the earlier flight. It stays undrawable
    // through both updates of the delay, until the first update that moves it builds a new quad.
    Launch(D3DXVECTOR3(0, 0, 2), D3DXVECTOR3(50, 0, 2), Desc(), {105}, {30}, 2);
    EXPECT_EQ(ProjectileDrawable(0), 0) << "launched, its delay running";
    ProjectileUpdate();
    ProjectileUpdate();
    EXPECT_EQ(aProjectiles[0].m_iDelay, 0);
    EXPECT_EQ(ProjectileDrawable(0), 0) << "the delay ran out, nothing built yet";
    TestClockAdvance(16);
    ProjectileUpdate();
    EXPECT_EQ(ProjectileDrawable(0), 1);
    // The indexes just outside 0 to 127 are answered with 0.
    EXPECT_EQ(ProjectileDrawable(-1), 0);
    EXPECT_EQ(ProjectileDrawable(128), 0);
}

TEST_F(ProjectileTest, TheTableStartsWithWhiteQuadsFacingOut) {
    // Filling the records with a pattern that is neither zero nor a valid vertex proves that the
    // values below are written by ProjectileTableInit and not left over.
    memset(aProjectiles, 0xAB, sizeof aProjectiles);
    ProjectileTableInit();
    for (const ProjectileRecord& p : aProjectiles)
        for (const SpriteVertex& v : p.m_Quad) {
            ASSERT_EQ(v.nx, 1.0f);
            ASSERT_EQ(v.ny, 0.0f);
            ASSERT_EQ(v.nz, 0.0f);
            ASSERT_EQ(v.color, 0xFFFFFFFFu);
        }
    // The pattern would leave slots reading as in use for whatever runs next, so the table is
    // emptied again.
    memset(aProjectiles, 0, sizeof aProjectiles);
}

} // namespace
