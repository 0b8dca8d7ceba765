// The actor update on the manual clock: moves that arrive on time at any frame rate and any
// uptime, standing and dying actors, queued hits, facing directions, the ground height, casts
// and their markers, the draw list, and the frame values the update leaves for others.
#include "engine/particles.h"
#include "engine/terrain.h"
#include "net/net.h"
#include "platform/testing.h"
#include "shell/random.h"
#include "shell/shell.h"
#include "tests/support/actor_fixture.h"
#include "tools/demodata/mel_writer.h"
#include "ui/ui.h"
#include "ui/window_manager.h"
#include "world/follow_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

// Compares exactly, with no tolerance, so it suits vectors whose components are copied and not
// worked out. Use EXPECT_NEAR for results of arithmetic.
bool Same(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Adds helpers that put an actor on the ground and start a move the way a message would. The
// terrain and the particle system are globals that single tests create on demand, so this fixture
// has to release them.
class ActorUpdateTest : public ActorTest {
  protected:
    // The terrain is unloaded before it is deleted, and both pointers go back to null so that the
    // next test starts without terrain or particles. The base teardown comes last because both
    // objects were created with the fixture's device, screen.dev.
    void TearDown() override {
        if (pTerrain) {
            TerrainUnload();
            TerrainDelete(pTerrain);
            pTerrain = nullptr;
        }
        if (pParticleSystem) {
            ParticleSystemDelete(pParticleSystem);
            pParticleSystem = nullptr;
        }
        ActorTest::TearDown();
    }
    // The move message: toward (x, y) in time x 100 ms, starting now.
    static void Walk(ActorRecord& a, float x, float y, float time) {
        // The position is read here, so At must come before Walk. The time must not be 0, since
        // the steps divide by it. Going from 10 to 13 in time 5 gives a step of 0.6 per 100 ms.
        a.m_fMoveToX = x;
        a.m_fMoveToY = y;
        a.m_fMoveTime = time;
        a.m_fStepX = (x - a.m_fX) / time;
        a.m_fStepY = (y - a.m_fY) / time;
        // Asks the next update to take the ground height again, because the actor is about to
        // leave the spot where it was last taken.
        a.m_bRefreshZ = 1;
        a.m_dwMoveClock[0] = a.m_dwMoveClock[2] = timeGetTime();
    }
    // Makes the target equal to the position, so no distance is left to walk. It leaves m_vPos,
    // the move time and the clocks alone; a test that needs the drawn position before an update
    // sets m_vPos itself.
    static ActorRecord& At(ActorRecord& a, float x, float y) {
        a.m_fX = a.m_fMoveToX = x;
        a.m_fY = a.m_fMoveToY = y;
        return a;
    }
};

} // namespace

// Runs the same 500 ms move at three frame rates and three clock starts, and expects the same path
// and the same arrival each time. Only the break after arrival ends the inner loop.
TEST_F(ActorUpdateTest, AMoveArrivesInTheFrameWhereItsTimeHasPassedAtAnyRateAndUptime) {
    // 3000000000 is above 2^31, so a tick count held as a signed number would turn negative.
    // 0xFFFFFF00 is 256 ms short of the wrap, about half way through the move; unsigned
    // differences still give the right elapsed time.
    for (DWORD start : {1000u, 3000000000u, 0xFFFFFF00u}) { // the last one wraps mid-move
        for (int fps : {20, 60, 144}) {
            TestClockSet(start);
            ActorRecord& a = At(Own(4), 10.0f, 20.0f);
            // Gives steps of 0.6 and -0.8 per 100 ms, which at 250 ms puts the actor at (11.5,
            // 18).
            Walk(a, 13.0f, 16.0f, 5.0f); // 500 ms
            for (int k = 1;; ++k) {
                // Each frame's time is worked out from the start, so the rounding of 1000 / fps
                // does not add up: 60 fps gives 16, 33, 50. All three rates have a frame at
                // exactly 500 ms: k = 10, 30 and 72.
                const DWORD elapsed = static_cast<DWORD>(k * 1000 / fps);
                TestClockSet(start + elapsed);
                ActorUpdate();
                EXPECT_EQ(vCameraTarget.x, a.m_vPos.x) << "the camera follows the own actor";
                EXPECT_EQ(vCameraTarget.y, a.m_vPos.y);
                EXPECT_EQ(fOwnFacing, a.m_fAngle);
                if (elapsed < 500) {
                    ASSERT_GT(a.m_fMoveTime, 0.0f) << start << " at " << fps << " fps, " << elapsed;
                    EXPECT_EQ(a.m_iMotion, MOTION_WALK);
                    // On the straight line at the server's pace.
                    EXPECT_NEAR(a.m_fX, 10.0f + 3.0f * float(elapsed) / 500, 1e-4f);
                    EXPECT_NEAR(a.m_fY, 20.0f - 4.0f * float(elapsed) / 500, 1e-4f);
                    continue;
                }
                EXPECT_EQ(elapsed, 500u) << "arrived in the first frame at 500 ms";
                // Compared exactly: adding up rounded steps could end slightly beside the target,
                // so arrival has to store the target itself.
                EXPECT_EQ(a.m_fX, 13.0f) << "exactly on the target";
                EXPECT_EQ(a.m_fY, 16.0f);
                EXPECT_EQ(a.m_vPos.x, 13.0f);
                EXPECT_EQ(a.m_fMoveTime, 0.0f);
                EXPECT_EQ(a.m_iMotion, MOTION_STAND);
                // atan2 gives about -0.927 for this direction, and the facing is kept as a
                // positive angle, so one turn is added: about 5.356.
                EXPECT_NEAR(a.m_fAngle, std::atan2(-4.0f, 3.0f) + 6.28319f, 1e-3f);
                break;
            }
            TestClockAdvance(100);
            ActorUpdate();
            EXPECT_EQ(a.m_fX, 13.0f) << "and stands";
            EXPECT_EQ(a.m_iMotion, MOTION_STAND);
        }
    }
}

// Covers the moves that end without being walked: one whose target is already reached, and those
// of actors in a motion that does not walk.
TEST_F(ActorUpdateTest, StandingOnTheTargetStopsAtOnceAndADyingActorIsSetDown) {
    ActorRecord& still = At(Actor(2, ACTOR_PLAYER), 5.0f, 6.0f);
    // A move time with no distance to cover. The update must clear it at once and not wait out the
    // 300 ms.
    still.m_fMoveTime = 3.0f;
    still.m_dwMoveClock[0] = still.m_dwMoveClock[2] = timeGetTime();
    for (int motion : {MOTION_DIE, MOTION_SHOP}) {
        ActorRecord& down = At(Actor(3, ACTOR_MONSTER), 1.0f, 1.0f);
        Walk(down, 8.0f, 9.0f, 5.0f);
        down.m_iMotion = motion;
        ActorRecord& walker = At(Actor(4, ACTOR_PLAYER), 0.0f, 0.0f);
        walker.m_iMotion = MOTION_WALK; // its move has ended: it stands
        // 16 ms of a 500 ms move would bring a walking actor only to x = 1.224, so finding it at 8
        // below proves the jump.
        TestClockAdvance(16);
        ActorUpdate();
        EXPECT_EQ(down.m_fX, 8.0f) << "set down on the target at once, motion " << motion;
        EXPECT_EQ(down.m_fY, 9.0f);
        EXPECT_EQ(down.m_vPos.y, 9.0f);
        EXPECT_EQ(down.m_fMoveTime, 0.0f);
        EXPECT_EQ(down.m_fStepX, 0.0f);
        EXPECT_EQ(down.m_fStepY, 0.0f);
        EXPECT_EQ(down.m_bRefreshZ, 0) << "its height was taken";
        EXPECT_EQ(down.m_iMotion, motion);
        EXPECT_EQ(walker.m_iMotion, MOTION_STAND);
    }
    EXPECT_EQ(still.m_fMoveTime, 0.0f) << "standing on its target: stopped";
    EXPECT_EQ(still.m_fX, 5.0f);
    EXPECT_EQ(still.m_iMotion, MOTION_STAND) << "without a walk";
}

// Four actors get the same walk and differ only in what disturbs it, so any difference in x after
// a frame comes from the pause rule.
TEST_F(ActorUpdateTest, HurtCastingAndHitActorsPauseTheirWalk) {
    // One unit per 100 ms along x.
    ActorRecord& hit = At(Actor(2, ACTOR_MONSTER), 0.0f, 0.0f);
    Walk(hit, 10.0f, 0.0f, 10.0f);
    // The first value is the due time in logic steps, the third the result and the last the
    // damage. With one step a frame, 2 becomes 1 and then 0, where the hit lands.
    hit.m_aHitQueue[0] = HitQueueEntry{2, 0, 1, 0, 30}; // lands in the second frame
    ActorRecord& missed = At(Actor(3, ACTOR_MONSTER), 0.0f, 0.0f);
    Walk(missed, 10.0f, 0.0f, 10.0f);
    missed.m_aHitQueue[5] = HitQueueEntry{2, 0, 0, 0, 0};
    missed.m_aHitQueue[6] = HitQueueEntry{2, 0, 1, 0, 0}; // a hit without damage
    ActorRecord& hurt = At(Actor(4, ACTOR_MONSTER), 0.0f, 0.0f);
    Walk(hurt, 10.0f, 0.0f, 10.0f);
    hurt.m_iMotion = MOTION_HURT;
    // Step 3 is the last one that still holds the actor; the test moves it to 4 later to let the
    // walk go on.
    hurt.m_fFrame[LAYER_BODY] = 3.0f;
    ActorRecord& caster = At(Actor(5, ACTOR_MONSTER), 0.0f, 0.0f);
    Walk(caster, 10.0f, 0.0f, 10.0f);
    // The cast must outlast the test: it grows by 1 per 100 ms and three such frames pass, far
    // from the total of 100.
    caster.m_fCastDone = 1.0f;
    caster.m_fCastTotal = 100.0f;
    caster.m_dwCastClock[1] = timeGetTime();

    TestClockAdvance(100);
    ActorUpdate();
    EXPECT_NEAR(hit.m_fX, 1.0f, 1e-5f);
    EXPECT_EQ(hit.m_aHitQueue[0].m_iDue, 1);
    EXPECT_EQ(hurt.m_fX, 0.0f) << "hurt, at or before the body's step 3";
    EXPECT_EQ(caster.m_fX, 0.0f) << "casting";
    EXPECT_EQ(caster.m_iMotion, MOTION_STAND);

    TestClockAdvance(100);
    ActorUpdate();
    EXPECT_EQ(hit.m_aHitQueue[0].m_iDue, 0) << "landed";
    EXPECT_NEAR(hit.m_fX, 1.0f, 1e-5f) << "a hit with a value stops the step of its frame";
    EXPECT_NEAR(missed.m_fX, 2.0f, 1e-5f) << "a miss or a hit without damage does not";

    hurt.m_fFrame[LAYER_BODY] = 4.0f;
    hit.m_fFrame[LAYER_BODY] = 4.0f; // the landing hit's flinch is past its step 3 too
    TestClockAdvance(100);
    ActorUpdate();
    // The position follows from the time since the move began, not from the frames walked. At 300
    // ms the actor is therefore at 3 although it stood still for a frame, and it still arrives on
    // time.
    EXPECT_NEAR(hit.m_fX, 3.0f, 1e-5f) << "only that frame: it catches up";
    EXPECT_NEAR(hurt.m_fX, 3.0f, 1e-5f) << "past step 3 it walks on";
    EXPECT_EQ(hurt.m_iMotion, MOTION_WALK);

    // Hit timers and due times count logic steps.
    Steps(3);
    // With three steps a frame, both 4s become 1. In the next frame they part: the hit timer is
    // left at 1 because it cannot give three steps, while the due time stops at 0 so that the hit
    // still lands.
    hit.m_iHitTimer = 4;
    hit.m_aHitQueue[1].m_iDue = 4;
    ActorUpdate();
    EXPECT_EQ(hit.m_iHitTimer, 1);
    EXPECT_EQ(hit.m_aHitQueue[1].m_iDue, 1);
    ActorUpdate();
    EXPECT_EQ(hit.m_iHitTimer, 1) << "fewer left than the frame's steps: kept";
    EXPECT_EQ(hit.m_aHitQueue[1].m_iDue, 0);
}

// The server tells a death in the same batch as the blow that kills: the blow is still on its
// way, so the death waits, and the last blow to land lays the actor down. Until then, and
// for a blow without a value, it stands.
TEST_F(ActorUpdateTest, TheLastBlowToLandOnTheDeadLaysItDown) {
    ActorRecord& own = At(Actor(2, ACTOR_PLAYER), 0.0f, 0.0f);
    // Two blows due one frame apart: after the first lands, the second still has 1 to go, which is
    // what holds the death back.
    own.m_aHitQueue[0] = HitQueueEntry{1, 0, 1, 0, 4};
    own.m_aHitQueue[1] = HitQueueEntry{2, 0, 1, 0, 3};
    own.m_bDead = 1;
    own.m_bShowHp = 1;
    // Marked dead, but its only blow has value 0. Landing it must not start the dying motion.
    ActorRecord& spared = At(Actor(3, ACTOR_MONSTER), 0.0f, 0.0f);
    spared.m_aHitQueue[0] = HitQueueEntry{1, 0, 1, 0, 0};
    spared.m_bDead = 1;
    // The opposite case: a blow with a value lands, but the actor is not marked dead.
    ActorRecord& alive = At(Actor(4, ACTOR_MONSTER), 0.0f, 0.0f);
    alive.m_aHitQueue[0] = HitQueueEntry{1, 0, 1, 0, 9};

    Steps(1);
    ActorUpdate();
    EXPECT_EQ(own.m_aHitQueue[0].m_iDue, 0);
    EXPECT_NE(own.m_iMotion, MOTION_DIE) << "one more blow is on its way";
    EXPECT_NE(spared.m_iMotion, MOTION_DIE) << "a blow without a value";
    EXPECT_NE(alive.m_iMotion, MOTION_DIE);
    ActorUpdate();
    EXPECT_EQ(own.m_iMotion, MOTION_DIE);
    EXPECT_EQ(own.m_bShowHp, 0);
}

// Result 0 goes by the actor's kind alone: value 12 on an NPC still gives 1. In results 1 to 3 a
// value of 0 gives 5 for a player, and otherwise the result and the kind decide. Result 4 is not a
// known one and gives -1.
TEST(ActorHitLanding, TheHitEffectKindOfEachResult) {
    struct Case {
        int kind;
        WORD result, value;
        int shown;
    } cases[] = {
        {ACTOR_PLAYER, 0, 0, 0},   {ACTOR_MONSTER, 0, 0, 1}, {ACTOR_NPC, 0, 12, 1},
        {ACTOR_PLAYER, 1, 0, 5},   {ACTOR_PLAYER, 1, 40, 2}, {ACTOR_MONSTER, 1, 40, 3},
        {ACTOR_PLAYER, 2, 0, 5},   {ACTOR_PLAYER, 2, 40, 4}, {ACTOR_MONSTER, 2, 40, 4},
        {ACTOR_MONSTER, 3, 40, 3}, {ACTOR_PLAYER, 3, 0, 5},  {ACTOR_PLAYER, 4, 40, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HitLandKind(c.kind, c.result, c.value), c.shown)
            << c.kind << " result " << c.result << " value " << c.value;
}

// Lands the same hit twice, first with particles off and then on, and sorts the particles of the
// second landing by frame to tell the bursts apart.
TEST_F(ActorUpdateTest, HitFlagsBurstIntoParticlesOnlyWithParticlesOn) {
    pParticleSystem = ParticleSystemNew(screen.dev);
    ASSERT_NE(pParticleSystem, nullptr);
    pParticleSystem->m_bPageLoaded[0] = 1;
    ActorRecord& a = Actor(2, ACTOR_MONSTER);
    a.m_vCenter = D3DXVECTOR3(5.0f, 6.0f, 7.0f);
    // Due 1 makes the hit land in the very next update, and 0x1F sets the five lowest flags at
    // once. Queue entry 0 is free again after each landing, so it can be reused.
    auto landing = [&] {
        a.m_aHitQueue[0] = HitQueueEntry{1, 0, 1, 0x1F, 9};
        ActorUpdate();
    };
    landing();
    int used = 0;
    for (const ParticleRecord& p : pParticleSystem->m_aParticle)
        used += p.m_bUsed;
    EXPECT_EQ(used, 0) << "particles off";

    bEnableParticle = 1;
    landing();
    // Counting by frame lets the final comparison catch a missing burst, an extra one and one
    // drawn with the wrong frame.
    std::map<int, int> byFrame;
    for (const ParticleRecord& p : pParticleSystem->m_aParticle) {
        if (!p.m_bUsed) continue;
        ++byFrame[p.m_iFrame];
        EXPECT_EQ(p.m_bBillboard, 1u);
        if (p.m_iFrame == 22) continue; // the hit effect's sparks, streaks drawn by corners
        EXPECT_GT(p.m_fSize + p.m_fSizeDelta, 0.0f)
            << "every burst can be seen, frame " << p.m_iFrame;
        switch (p.m_iFrame) {
        case 5: // the cold burst falls from 3 above the centre
            // The centre's height of 7 plus 3.
            EXPECT_EQ(p.m_vPos.z, 10.0f);
            EXPECT_EQ(p.m_vVelocity.z, -0.2f);
            break;
        case 11: // the mist grows by 0.06..0.11 a tick
            EXPECT_GE(p.m_fSizeDelta, 0.06f - 1e-6f);
            EXPECT_LE(p.m_fSizeDelta, 0.11f + 1e-6f);
            EXPECT_EQ(p.m_bAdditive, 0u);
            break;
        case 18:
            EXPECT_EQ(p.m_iLife >= 17 && p.m_iLife < 22, true);
            EXPECT_NEAR(p.m_fSizeDelta, 1.0f, 1e-6f);
            break;
        case 8:
            // Two bursts share frame 8, the 4 + 5 in the count below. Zero vertical speed picks
            // out the one thrown along the ground; only the length of its velocity is checked, not
            // its direction.
            if (p.m_vVelocity.z == 0.0f) { // thrown outward in the ground plane
                EXPECT_NEAR(std::hypot(p.m_vVelocity.x, p.m_vVelocity.y), 0.3f, 1e-5f);
            }
            break;
        }
    }
    // Frame 4 is the presets' fire burst (five flames) and frame 22 the hit effect's four
    // sparks; the rest are the update's own.
    EXPECT_EQ(byFrame,
              (std::map<int, int>{{4, 5}, {5, 4}, {8, 4 + 5}, {11, 5}, {18, 1}, {22, 4}}));
}

// Direction 0 is at yaw - pi. The 8-way sectors are pi/4 wide and centred on their directions, so
// the first ends at 0.393, between the 0.39 and 0.40 rows. The 4-way sectors are pi/2 wide and
// start at theirs, so -0.39 is already in sector 3. For -20, four turns added leave 5.133: 8-way
// 7, 4-way 3.
TEST(ActorFacing, TheDirectionsFromTheFormula) {
    struct Case {
        float yaw, angle;
        int dir8, dir4;
        const char* what;
    } cases[] = {
        {3.14159f, 0.0f, 0, 0, "toward the camera"},
        {3.14159f, 0.39f, 0, 0, "just inside the 8-way sector"},
        {3.14159f, -0.39f, 0, 3, "the other side: the 4-way sector starts at the direction"},
        {3.14159f, 0.40f, 1, 0, "the next 8-way sector"},
        {3.14159f, 1.58f, 2, 1, "a quarter turn"},
        {3.14159f, 3.3f, 4, 2, "facing away"},
        {3.14159f, 6.0f, 0, 3, ""},
        {3.14159f, 655.35f, 2, 1, "the wire's largest value: 104 turns and 1.898"},
        {3.14159f, -20.0f, 7, 3, "four turns below 0"},
        {1.0f, 4.2f, 0, 0, "yaw - pi, as the camera sees it"},
        {1.0f, 1.1f, 4, 2, "just past the yaw itself"},
        {0.0f, 3.3f, 0, 0, ""},
        {3.14159f, NAN, 0, 0, "not a number"},
    };
    for (const Case& c : cases) {
        // Starting from -1, which is no direction, shows a call that returns without writing its
        // results.
        int32_t d8 = -1, d4 = -1;
        ActorFacingDirs(c.angle, c.yaw, &d8, &d4);
        EXPECT_EQ(d8, c.dir8) << c.yaw << " / " << c.angle << " " << c.what;
        EXPECT_EQ(d4, c.dir4) << c.yaw << " / " << c.angle << " " << c.what;
    }
    // At 1e9 neighbouring floats are 64 apart, so taking off one turn at a time would change
    // nothing and never end. The wrap has to cope with that and with infinity, and still return a
    // value within one turn.
    for (float a : {-1e9f, -655.35f, -6.28319f, 0.0f, 6.28319f, 1e9f, INFINITY}) {
        const float w = AngleWrap(a);
        EXPECT_TRUE(w >= 0.0f && w <= 6.28319f) << a;
    }
}

TEST_F(ActorUpdateTest, TheUpdateTurnsSpritesWithTheCameraAndAMonsterKeepsItsPace) {
    SpriteSetWriter set(kMonsterSetEntries);
    // Three frames of length 10. A motion time of 25 uses up two of them and leaves 5, hence frame
    // 2 and tick 5 below.
    StripPut(set, MonsterFrameEntry(1, 0, MOTION_STANCE, 0), {{10}, {10}, {10}});
    ASSERT_TRUE(SetLoad(set, "M.cd9", &pMonsterSetIndex[5], &pMonsterSetFrames[5]));
    ActorRecord& m = Actor(3, ACTOR_MONSTER);
    m.m_iType = 5;
    m.m_iMotion = MOTION_STANCE;
    m.m_fMotionTime = 25.0f;
    m.m_fAngle = 655.35f; // one quarter on from the camera, after 104 turns
    ActorUpdate();
    EXPECT_EQ(m.m_iDir8, 2);
    EXPECT_EQ(m.m_iDir4, 1);
    EXPECT_EQ(m.m_fFrame[0], 2.0f) << "the new strip picks up at the motion's time";
    EXPECT_EQ(m.m_fFrameTick[0], 5.0f);
    // Set back by hand: if the update picked the strip up again without a turn, the frame would
    // jump to 2.
    m.m_fFrame[0] = 0.0f;
    ActorUpdate();
    EXPECT_EQ(m.m_fFrame[0], 0.0f) << "no turn: the steps are left alone";
    // Turning the camera takes 1.58 off the actor's angle as seen from it, so the sprite goes from
    // 4-way direction 1 to 0 while m_fAngle stays the same.
    fCameraYaw += 1.58f; // the camera turns a quarter: the sprite shows another side
    ActorUpdate();
    EXPECT_EQ(m.m_iDir4, 0);
}

// The height is taken only when m_bRefreshZ asks for it or the actor walks. First there is no
// terrain at all, then a small one with a gap.
TEST_F(ActorUpdateTest, TheGroundHeightWhereThereIsGroundAndZeroWhereThereIsNone) {
    ActorRecord& still = At(Actor(2, ACTOR_PLAYER), 4.0f, 4.0f);
    // Differs from the actor's own x and y, and has a height no query here would give, so a
    // needless query would show.
    still.m_vPos = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
    ActorRecord& placed = At(Actor(3, ACTOR_PLAYER), 4.0f, 4.0f);
    placed.m_bRefreshZ = 1;
    ActorUpdate();
    EXPECT_EQ(placed.m_fZ, 0.0f) << "no terrain: height 0";
    EXPECT_EQ(placed.m_bRefreshZ, 0);
    EXPECT_EQ(still.m_vPos.z, 3.0f) << "a standing actor is not queried";

    pTerrain = TerrainNew(screen.dev);
    ASSERT_NE(pTerrain, nullptr);
    melwriter::Mesh mesh;
    // Two flat patches, at height 12 from x = 0 and at height 200 from x = 32, with a gap between
    // them that includes x = 24. An actor on the first stands 0.05 above it, at 12.05.
    mesh.floor.push_back(melwriter::FlatPatch(0.0f, 0.0f, 16.0f, 2, 12.0f, 1.0f / 256));
    mesh.floor.push_back(melwriter::FlatPatch(32.0f, 0.0f, 16.0f, 2, 200.0f, 1.0f / 256));
    mesh.floor.back().texture = mesh.floor.front().texture = 65535;
    Write("Map/T.mel", melwriter::MelBytes(mesh));
    ASSERT_EQ(TerrainLoad("Map\\T.mel", "Map", "txb", "", "Map"), 1u);
    struct Case {
        float x, y, z;
        const char* what;
    } cases[] = {
        {4.0f, 4.0f, 12.05f, "on the ground"},
        {40.0f, 8.0f, 0.0f, "ground above 150: taken as none"},
        {24.0f, 8.0f, 0.0f, "between the patches"},
    };
    for (const Case& c : cases) {
        ActorRecord& a = At(Actor(3, ACTOR_PLAYER), c.x, c.y);
        a.m_bRefreshZ = 1;
        ActorUpdate();
        EXPECT_NEAR(a.m_fZ, c.z, 1e-4f) << c.what;
        EXPECT_TRUE(Same(a.m_vPos, D3DXVECTOR3(c.x, c.y, a.m_fZ))) << c.what;
        EXPECT_EQ(a.m_iGroundShade, 0) << "no light map";
    }
    // A walking actor takes the height of every step.
    ActorRecord& w = At(Actor(4, ACTOR_MONSTER), 4.0f, 4.0f);
    // 26 units in 1000 ms: x is 6.6 after the first 100 ms, still on the patch, and 24.8 after 800
    // ms, in the gap.
    Walk(w, 30.0f, 4.0f, 10.0f);
    TestClockAdvance(100);
    ActorUpdate();
    EXPECT_NEAR(w.m_fZ, 12.05f, 1e-4f);
    TestClockAdvance(700);
    ActorUpdate();
    EXPECT_EQ(w.m_fZ, 0.0f) << "past the patch's edge";
}

// Follows seven casts that start together through their markers, their progress and their common
// end, then checks the limit on markers.
TEST_F(ActorUpdateTest, CastsRunOnTheClockAndMarkTheirTargets) {
    ActorRecord& target = At(Actor(20, ACTOR_MONSTER), 7.0f, 8.0f);
    target.m_vPos = D3DXVECTOR3(7.0f, 8.0f, 1.0f);
    ActorRecord& dead = Actor(21, ACTOR_MONSTER);
    dead.m_bDead = 1;
    // Starts a cast of 20 x 100 ms as of now. The progress begins just above 0, because 0 is what
    // an ended cast is left with.
    auto cast = [](ActorRecord& a, int kind, int targetSlot) {
        a.m_fCastTotal = 20.0f;
        a.m_fCastDone = 0.01f;
        a.m_iCastKind = kind;
        a.m_iCastTarget = targetSlot;
        a.m_iCastSkill = 4;
        a.m_fCastSize = 6.5f;
        a.m_vCastPoint = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
        a.m_dwCastClock[0] = a.m_dwCastClock[1] = timeGetTime();
        a.m_iMotion = MOTION_CAST;
    };
    // Kind 7 marks the cast point; kinds 2 and 3 mark the target actor. Of the seven casts the
    // last three have no usable target, so four markers remain, in slot order. The dead actor in
    // slot 21 still gets one.
    cast(Actor(2, ACTOR_MONSTER), 7, 0);
    cast(Own(3), 3, 20);
    cast(Actor(4, ACTOR_PLAYER), 2, 21);
    cast(Actor(5, ACTOR_PLAYER), 2, 20);
    cast(Actor(6, ACTOR_PLAYER), 3, 0);    // no target
    cast(Actor(7, ACTOR_PLAYER), 3, 30);   // a free slot
    cast(Actor(8, ACTOR_PLAYER), 3, 9999); // none
    TestClockAdvance(500);
    ActorUpdate();
    ASSERT_EQ(iTargetMarkerNum, 4);
    const TargetMarkerRecord& area = *TargetMarkerAt(0);
    EXPECT_EQ(area.m_iType, 2);
    EXPECT_EQ(area.m_iColor, 4);
    // A marker on the ground takes the cast's own size, while one on an actor has the fixed size
    // 5.
    EXPECT_EQ(area.m_fSize, 6.5f);
    EXPECT_TRUE(Same(area.m_vPos, D3DXVECTOR3(1.0f, 2.0f, 3.0f)));
    const TargetMarkerRecord& on = *TargetMarkerAt(1);
    EXPECT_EQ(on.m_iType, 1);
    EXPECT_EQ(on.m_fSize, 5.0f);
    EXPECT_TRUE(Same(on.m_vPos, target.m_vPos));
    EXPECT_EQ(target.m_bShowHp, 1) << "the own cast shows its target's health";
    EXPECT_EQ(dead.m_bShowHp, 0);
    // 500 ms add 5 to the starting 0.01. The next 1400 ms bring it to 19.01, and the last 100 ms
    // to 20.01, which passes the total of 20 and ends the cast.
    EXPECT_NEAR(pActorTable[2].m_fCastDone, 5.01f, 1e-4f);
    EXPECT_EQ(pActorTable[2].m_dwCastClock[2], timeGetTime());

    TestClockAdvance(1400);
    ActorUpdate();
    EXPECT_NEAR(pActorTable[2].m_fCastDone, 19.01f, 1e-4f) << "still short of its total";
    TestClockAdvance(100);
    ActorUpdate();
    EXPECT_EQ(pActorTable[2].m_fCastDone, 0.0f) << "ended";
    EXPECT_EQ(pActorTable[2].m_fCastTotal, 0.0f);
    EXPECT_EQ(pActorTable[2].m_iCastKind, 0);
    EXPECT_EQ(pActorTable[2].m_iCastTarget, kActorNone);
    EXPECT_EQ(iTargetMarkerNum, 0) << "a new frame starts the markers over";

    // Slot 3 is the own actor, so only the target's death can be what keeps the health bar hidden
    // here.
    cast(pActorTable[3], 3, 21);
    TestClockAdvance(100);
    ActorUpdate();
    EXPECT_EQ(iTargetMarkerNum, 1);
    EXPECT_EQ(dead.m_bShowHp, 0) << "the own cast at a dead target leaves its bar hidden";

    // At most 23 markers a frame.
    for (int slot = 40; slot < 70; ++slot)
        cast(Actor(slot, ACTOR_MONSTER), 7, 0);
    TestClockAdvance(100);
    // 31 casts want a marker, the 30 new ones and the own one still running. Those past the 23rd
    // are dropped.
    ActorUpdate();
    EXPECT_EQ(iTargetMarkerNum, 23);
    EXPECT_EQ(TargetMarkerAt(24), nullptr);
}

TEST_F(ActorUpdateTest, TheDrawListHoldsEveryUsedActorLeavingOnesToo) {
    // Not of length 1 on purpose: the depth is the dot product of position and view direction, so
    // y = 3 gives 6 and y = 5 gives 10, and x does not count.
    vViewDir = D3DXVECTOR3(0.0f, 2.0f, 0.0f);
    ActorRecord& here = At(Actor(2, ACTOR_PLAYER), 1.0f, 3.0f);
    here.m_vPos = D3DXVECTOR3(1.0f, 3.0f, 0.0f);
    ActorRecord& leaving = At(Actor(9, ACTOR_MONSTER), 4.0f, 5.0f);
    leaving.m_vPos = D3DXVECTOR3(4.0f, 5.0f, 0.0f);
    leaving.m_bPresent = 0;
    // Half of this 100 ms move passes before the update, so a moved actor would be at x = 6.5. The
    // held status would likewise turn its motion to hurt if the update still handled it.
    Walk(leaving, 9.0f, 9.0f, 1.0f);
    leaving.m_wStatus = STATUS_HELD;
    // A free slot between the two used ones, which the list has to skip.
    Actor(5, ACTOR_NPC).m_bUsed = 0;
    TestClockAdvance(50);
    ActorUpdate();
    ASSERT_EQ(iActorDrawNum, 2);
    EXPECT_EQ(aActorDrawList[0].m_iIndex, 2);
    EXPECT_EQ(aActorDrawList[0].m_fDepth, 6.0f);
    EXPECT_EQ(aActorDrawList[1].m_iIndex, 9);
    EXPECT_EQ(aActorDrawList[1].m_fDepth, 10.0f);
    EXPECT_EQ(leaving.m_fX, 4.0f) << "a leaving actor is drawn but not moved";
    EXPECT_EQ(leaving.m_iMotion, MOTION_STAND);

    // Slot 0 is never used, so a full table has one actor fewer than it has slots, and the list
    // must have room for all of them.
    for (int slot = 1; slot < kActorSlots; ++slot)
        Actor(slot, ACTOR_MONSTER);
    ActorUpdate();
    EXPECT_EQ(iActorDrawNum, kActorSlots - 1);
}

TEST_F(ActorUpdateTest, HeldActorsStayHurt) {
    // Each of the three bits has to hold the actor on its own.
    for (WORD bit : {STATUS_HELD, STATUS_HELD_FLICKER, STATUS_HELD_OUTLINE}) {
        ActorRecord& a = Actor(2, ACTOR_MONSTER);
        a.m_wStatus = bit;
        a.m_iMotion = MOTION_HURT;
        a.m_fFrame[0] = 2.0f;
        ActorUpdate();
        EXPECT_EQ(a.m_iMotion, MOTION_HURT) << bit;
        EXPECT_EQ(a.m_fFrame[0], 0.0f) << "started again every frame";
    }
    ActorRecord& a = Actor(2, ACTOR_MONSTER);
    // Other status bits do not hold: the actor goes on to stand.
    a.m_wStatus = STATUS_GREEN | STATUS_GHOST;
    ActorUpdate();
    EXPECT_EQ(a.m_iMotion, MOTION_STAND);
}

// Covers what the update leaves in globals: the camera's target, the facing, the gauges, the idle
// count and the player-info window.
TEST_F(ActorUpdateTest, TheFrameValuesForOthers) {
    // Without an own actor the camera's target and the facing stay as they were.
    vCameraTarget = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
    fOwnFacing = 0.5f;
    Actor(3, ACTOR_PLAYER).m_vPos = D3DXVECTOR3(9.0f, 9.0f, 9.0f);
    wOwnActorSlot = kActorNone;
    ActorUpdate();
    EXPECT_TRUE(Same(vCameraTarget, D3DXVECTOR3(1.0f, 2.0f, 3.0f)));
    EXPECT_EQ(fOwnFacing, 0.5f);
    // One past the last index. The slot has to be checked against the table's size before a record
    // is read through it.
    wOwnActorSlot = kActorSlots; // past the table
    ActorUpdate();
    EXPECT_TRUE(Same(vCameraTarget, D3DXVECTOR3(1.0f, 2.0f, 3.0f)));

    // The trailing gauges fall by 0.2 a frame while above their gauges.
    fHpPercent = 50.0f, fHpTrail = 50.5f;
    // A trail already below its gauge is left where it is and not raised to it.
    fMpPercent = 30.0f, fMpTrail = 20.0f;
    fStPercent = 0.0f, fStTrail = 0.1f;
    iIdleTicks = 0;
    for (int i = 0; i < 4; ++i)
        ActorUpdate();
    EXPECT_NEAR(fHpTrail, 49.9f, 1e-4f);
    EXPECT_EQ(fMpTrail, 20.0f);
    EXPECT_NEAR(fStTrail, -0.1f, 1e-6f);
    EXPECT_EQ(iIdleTicks, 4u) << "the keep-alive counts play frames";

    // The player-info window closes once its actor is no longer a live character or monster.
    WindowListReset();
    // The actor is always placed in slot 4. The rows with slots 0 and 400 point the window
    // elsewhere, so it must close although slot 4 holds a live player.
    struct Case {
        int slot, kind;
        bool dead, used, open;
    } cases[] = {
        {4, ACTOR_MONSTER, false, true, true},   {4, ACTOR_PLAYER, false, true, true},
        {4, ACTOR_NPC, false, true, false},      {4, ACTOR_PLAYER, true, true, false},
        {4, ACTOR_PLAYER, false, false, false},  {0, ACTOR_PLAYER, false, true, false},
        {400, ACTOR_PLAYER, false, true, false},
    };
    for (const Case& c : cases) {
        ActorRecord& a = Actor(4, c.kind);
        a.m_bDead = c.dead;
        a.m_bUsed = c.used;
        wInfoActorSlot = static_cast<WORD>(c.slot);
        // Opened anew for each row, since a row before it may have closed the window.
        WindowOpen(CnltPlayerInfo);
        ActorUpdate();
        EXPECT_EQ(WindowIsOpen(CnltPlayerInfo), c.open ? 1u : 0u)
            << c.slot << " kind " << c.kind << " dead " << c.dead << " used " << c.used;
    }
    WindowListReset();
}
