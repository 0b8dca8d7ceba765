// Cursor picking: the quad test as a table (hit, beside, behind the eye, too far, too small, a
// back face, ties, and every ray through the shared diagonal), the normal mode's priorities,
// the target mode's choices as a table with the hiding rule, the ground-target mode, the cell
// procedure's table, the refusals, and the one screen-to-world rule shared with the sparkle.
#include "engine/camera.h"
#include "net/player_state.h"
#include "shell/gameinit.h"
#include "tests/support/pick_fixture.h"
#include "ui/ui.h"
#include "ui/window_manager.h"
#include "world/cursor_pick.h"
#include "world/follow_camera.h"
#include "world/ground_item.h"
#include "world/map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using CursorPickTest = PickTest;

const D3DXVECTOR3 kDown(0, 0, -1);

// Builds a flat square of side 2 * half around (x, y) at height z and returns what PickQuadTest
// makes of it: the distance in lengths of d, or kPickMiss. The default best of kPickMiss means
// nothing has been hit yet.
float Quad(float x, float y, float z, float half, const D3DXVECTOR3& o, const D3DXVECTOR3& d,
           float best = kPickMiss) {
    SpriteVertex q[4];
    PickFlatQuad(q, x, y, z, half);
    return PickQuadTest(o, d, q, best);
}

// Each row shoots one ray at one quad. For most rows the eye is at height 10 and the ray is one
// unit long and points down, so the expected distance is plain subtraction: a quad at height 4 is
// hit at 10 - 4 = 6. The last row doubles the ray, and the same 6 units become 6 / 2 = 3, because
// the result counts ray lengths and not world units.
TEST(PickQuadTest, HitsMissesAndTies) {
    const D3DXVECTOR3 eye(0, 0, 10);
    // best is the distance of the nearest hit so far; a quad has to be strictly nearer to answer.
    // That is why 6 against a best of 6 is a miss, while 6 against 6.001 is a hit. The two rows
    // around 0.0001 follow from the quad's size: for a unit ray straight down the determinant is
    // the side squared, so half 0.004 gives 0.008 * 0.008 = 0.000064 and is refused, and half
    // 0.006 gives 0.012 * 0.012 = 0.000144 and passes.
    struct Row {
        const char* what;
        float x, y, z, half, best;
        D3DXVECTOR3 o, d;
        float want;
    } rows[] = {
        {"a hit", 0.2f, 0.1f, 4, 0.5f, kPickMiss, eye, kDown, 6},
        {"beside", 3, 0, 4, 0.5f, kPickMiss, eye, kDown, kPickMiss},
        {"behind the eye", 0, 0, 12, 0.5f, kPickMiss, eye, kDown, kPickMiss},
        {"on the eye", 0, 0, 10, 0.5f, kPickMiss, eye, kDown, kPickMiss},
        {"just short of 9999", 0, 0, 10 - 9998, 0.5f, kPickMiss, eye, kDown, 9998},
        {"at 9999 and beyond", 0, 0, 10 - 9999, 0.5f, kPickMiss, eye, kDown, kPickMiss},
        {"det below 0.0001", 0, 0, 4, 0.004f, kPickMiss, eye, kDown, kPickMiss},
        {"det above 0.0001", 0, 0, 4, 0.006f, kPickMiss, eye, kDown, 6},
        {"seen from below", 0, 0, 4, 0.5f, kPickMiss, D3DXVECTOR3(0, 0, -10), D3DXVECTOR3(0, 0, 1),
         kPickMiss},
        {"along its plane", 0, 0, 4, 0.5f, kPickMiss, D3DXVECTOR3(-5, 0, 4), D3DXVECTOR3(1, 0, 0),
         kPickMiss},
        {"a tie keeps the earlier", 0, 0, 4, 0.5f, 6, eye, kDown, kPickMiss},
        {"nearer than the best", 0, 0, 4, 0.5f, 6.001f, eye, kDown, 6},
        {"farther than the best", 0, 0, 4, 0.5f, 5, eye, kDown, kPickMiss},
        {"a ray twice as long", 0, 0, 4, 0.5f, kPickMiss, eye, D3DXVECTOR3(0, 0, -2), 3},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_FLOAT_EQ(Quad(r.x, r.y, r.z, r.half, r.o, r.d, r.best), r.want);
    }
    // Both halves: the second triangle answers only where the first does not.
    EXPECT_FLOAT_EQ(Quad(0, 0, 4, 0.5f, D3DXVECTOR3(0.3f, -0.3f, 10), kDown), 6);
    EXPECT_FLOAT_EQ(Quad(0, 0, 4, 0.5f, D3DXVECTOR3(-0.3f, 0.3f, 10), kDown), 6);
}

// The two triangles share the diagonal V1-V2; every ray through it, straight or oblique, on
// the exact centre of a symmetric quad too, hits the quad.
TEST(PickQuadTest, TheSharedDiagonalIsCovered) {
    EXPECT_FLOAT_EQ(Quad(0, 0, 4, 0.5f, D3DXVECTOR3(0, 0, 10), kDown), 6) << "the centre";
    // The fixed seed repeats the same generator sequence on each run, so a miss can be reproduced.
    std::mt19937 rng(7);
    // The range stops just short of 0 and 1, because at the very ends of the diagonal a rounding
    // error could put the point off the quad.
    std::uniform_real_distribution<float> along(0.001f, 0.999f), side(-40.0f, 40.0f),
        size(0.2f, 3.0f), height(-20.0f, 20.0f);
    int misses = 0;
    for (int i = 0; i < 20000; ++i) {
        SpriteVertex q[4];
        // The quads vary in place, height and size so that the edge arithmetic rounds differently
        // from one to the next; a crack between the triangles would show for some of them and not
        // for others.
        const float cx = side(rng), cy = side(rng), z = height(rng), half = size(rng);
        PickFlatQuad(q, cx, cy, z, half);
        // A point of the diagonal from V1 to V2, and a ray toward it from a random eye above.
        const float l = along(rng);
        const D3DXVECTOR3 p(q[1].x + l * (q[2].x - q[1].x), q[1].y + l * (q[2].y - q[1].y), z);
        // The eye ends up between 30 and 110 above the quad, since side() adds at most 40 either
        // way to 70. It therefore sees the front face in each round, and a miss can't be blamed on
        // a back face.
        const D3DXVECTOR3 o(cx + side(rng), cy + side(rng), z + 30 + side(rng) + 40);
        const D3DXVECTOR3 d(p.x - o.x, p.y - o.y, p.z - o.z);
        // The misses are counted and checked once after the loop, so a broken edge rule gives one
        // number instead of thousands of failures.
        if (PickQuadTest(o, d, q, kPickMiss) >= kPickMiss) ++misses;
    }
    EXPECT_EQ(misses, 0);
    // Just beyond either end of the diagonal, and just beyond each outer edge, is off the quad.
    const D3DXVECTOR3 eye(0, 0, 10);
    // The eye is at height 10 and the ray goes down by 6, so after exactly one length it reaches
    // the quad's plane at height 4 in the point p. The points lie 0.002 outside a half size of
    // 0.5.
    for (const auto& p : {D3DXVECTOR3(0.502f, 0.502f, 0), D3DXVECTOR3(-0.502f, -0.502f, 0),
                          D3DXVECTOR3(0.502f, 0.1f, 0), D3DXVECTOR3(-0.1f, -0.502f, 0),
                          D3DXVECTOR3(-0.502f, 0.1f, 0), D3DXVECTOR3(0.1f, 0.502f, 0)}) {
        SCOPED_TRACE(p.x);
        const D3DXVECTOR3 d(p.x, p.y, -6);
        EXPECT_EQ(Quad(0, 0, 4, 0.5f, eye, d), kPickMiss);
        // The same ray hits once the half size is 0.51, at distance 1. This shows that the miss
        // above came from the quad's edge and not from a ray that was wrong in itself.
        EXPECT_FLOAT_EQ(Quad(0, 0, 4, 0.51f, eye, d), 1.0f) << "and on a slightly larger one";
    }
}

// ---- Normal mode --------------------------------------------------------------------------

TEST_F(CursorPickTest, AGroundItemWinsOverEveryActorNearOrFar) {
    AimAtCentre();
    // The monster at height 5 is nearer to the eye than the item at height 1, so distance alone
    // would choose the monster. Ground items are compared among themselves, and an actor can't
    // replace one that was hit.
    PutActor(5, ACTOR_MONSTER, 300, 8, 8, 5);
    PutItem(3, 42, 8, 8, 1);
    CursorPick();
    EXPECT_EQ(iCursorKind, CURSOR_GROUND_ITEM);
    EXPECT_EQ(iPickedSlot, 3);
    EXPECT_EQ(iPickedId, 42);
    EXPECT_EQ(bCellHighlight, 0);
    // The nearer of two items, and of two at one distance the first listed.
    PutItem(4, 43, 8, 8, 2);
    CursorPick();
    EXPECT_EQ(iPickedId, 43);
    PutItem(6, 44, 8, 8, 2);
    CursorPick();
    EXPECT_EQ(iPickedId, 43);
}

// Each row puts one actor in the central ray, changes its state and picks. The dead, the faded and
// the ghosts are passed over as if absent, so the pick falls through to the ground cell at (8, 8).
TEST_F(CursorPickTest, ActorsByKindNearestFirstAndThoseNeverPicked) {
    AimAtCentre();
    struct Row {
        const char* what;
        int kind;
        DWORD dead;
        WORD status;
        int wantKind;
    } rows[] = {
        {"a monster", ACTOR_MONSTER, 0, 0, CURSOR_MONSTER},
        {"a non-player character", ACTOR_NPC, 0, 0, CURSOR_NPC},
        {"a player character", ACTOR_PLAYER, 0, 0, CURSOR_PLAYER},
        {"translucent, still there", ACTOR_MONSTER, 0, STATUS_TRANSLUCENT, CURSOR_MONSTER},
        {"dead", ACTOR_MONSTER, 1, 0, CURSOR_NONE},
        {"faded", ACTOR_MONSTER, 0, STATUS_FADED, CURSOR_NONE},
        {"a ghost", ACTOR_PLAYER, 0, STATUS_GHOST, CURSOR_NONE},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Cutting the draw list back to one entry drops the actor of the row before; otherwise it
        // would still lie in the ray and could answer for this row.
        iActorDrawNum = 1; // the own actor stays listed
        // A value that no actor here carries, so that the rows without a pick can tell an
        // untouched id from one that was rewritten.
        iPickedId = 777;
        ActorRecord& a = PutActor(5, r.kind, 300, 8, 8, 3);
        a.m_bDead = static_cast<int32_t>(r.dead);
        a.m_wStatus = r.status;
        CursorPick();
        EXPECT_EQ(iCursorKind, r.wantKind);
        if (r.wantKind != CURSOR_NONE) {
            EXPECT_EQ(iPickedSlot, 5);
            EXPECT_EQ(iPickedId, 300);
            EXPECT_EQ(bCellHighlight, 0);
        } else {
            // The ground behind it: the cell under the cursor, nothing picked.
            EXPECT_EQ(iPickedSlot, kPickedNone);
            EXPECT_EQ(iPickedId, 777) << "the id is left as it was";
            EXPECT_EQ(bCellHighlight, 1);
            EXPECT_FLOAT_EQ(fPickCellX, 8);
            EXPECT_FLOAT_EQ(fPickCellZ, 8);
        }
    }
}

TEST_F(CursorPickTest, TheNearerActorWinsAndATieKeepsTheFirst) {
    AimAtCentre();
    PutActor(5, ACTOR_MONSTER, 300, 8, 8, 2); // farther, listed first (the list runs far to near)
    // Height 4 is nearer to the eye than height 2, so this later entry replaces the earlier pick.
    PutActor(6, ACTOR_NPC, 301, 8, 8, 4);
    CursorPick();
    EXPECT_EQ(iPickedId, 301);
    EXPECT_EQ(iCursorKind, CURSOR_NPC);
    // At the same height the distance is equal, and an equal distance doesn't replace the best
    // one. The order of the draw list therefore decides ties, and sorting the list differently
    // would change the pick.
    PutActor(7, ACTOR_PLAYER, 302, 8, 8, 4);
    CursorPick();
    EXPECT_EQ(iPickedId, 301) << "at one distance the one listed first stays";
}

TEST_F(CursorPickTest, TheOwnCharacterIsLookedThrough) {
    AimAtCentre();
    // The own quad at height 6 lies between the eye and the monster at height 2. Were it tested
    // like the others, it would be the nearest hit. In normal mode it neither becomes the pick nor
    // hides what is behind it.
    PickFlatQuad(pActorTable[kOwnSlot].m_LayerQuad[2], 8, 8, 6, 0.5f);
    PutActor(5, ACTOR_MONSTER, 300, 8, 8, 2);
    CursorPick();
    EXPECT_EQ(iPickedSlot, 5);
    EXPECT_EQ(iCursorKind, CURSOR_MONSTER);
}

TEST_F(CursorPickTest, OverAWindowNothingIsPickedInEitherMode) {
    AimAtCentre();
    PutActor(5, ACTOR_MONSTER, 300, 8, 8, 2);
    // The skill may be used on monsters, so in the second mode the monster in the ray would be a
    // valid target; what stops the pick is the window under the cursor.
    aLearnedSkills[0] = LearnedSkillRecord{9, 1, 1, 0, SKILL_ON_MONSTER, {0, 0}};
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        iTargetMode = mode;
        byPickMode = mode ? PICK_SKILL : 0;
        for (int under : {CnltMain, CnltChatLog, CnltItem}) {
            iWindowUnder = under;
            // The results are set to something else before each call, so the checks below prove
            // that the call clears them and that they weren't simply empty from the start.
            iCursorKind = CURSOR_MONSTER;
            bCellHighlight = 1;
            CursorPick();
            EXPECT_EQ(iCursorKind, CURSOR_NONE);
            EXPECT_EQ(iPickedSlot, kPickedNone);
            EXPECT_EQ(bCellHighlight, 0);
            EXPECT_EQ(iTargetMode, mode) << "a waiting skill keeps waiting";
        }
    }
}

// ---- Target mode ----------------------------------------------------------------------------

TEST_F(CursorPickTest, WhatATargetModeMayPick) {
    // Each row names the pick mode, the skill's flags, the actor in the ray and its state. Outside
    // a party battle the flags must allow the kind of actor, and an item goes to monsters. In a
    // party battle the flags don't matter, and a non-player character counts as a player. The dead
    // are refused, with two exceptions outside battle: skill 38 takes a dead monster and skill 63
    // a dead player.
    AimAtCentre();
    enum Who { kMonster, kPlayer, kNpc, kSelf };
    struct Row {
        const char* what;
        BYTE mode;
        WORD flags;
        bool party;
        Who who;
        bool dead;
        WORD skill;
        int want;
    } rows[] = {
        {"monster skill on a monster", PICK_SKILL, SKILL_ON_MONSTER, false, kMonster, false, 9,
         CURSOR_MONSTER},
        {"player skill on a monster", PICK_SKILL, SKILL_ON_PLAYER, false, kMonster, false, 9,
         CURSOR_NONE},
        {"monster skill on a dead monster", PICK_SKILL, SKILL_ON_MONSTER, false, kMonster, true, 9,
         CURSOR_NONE},
        {"skill 38 on a dead monster", PICK_SKILL, SKILL_ON_MONSTER, false, kMonster, true, 38,
         CURSOR_MONSTER},
        {"skill 63 on a dead monster", PICK_SKILL, SKILL_ON_MONSTER, false, kMonster, true, 63,
         CURSOR_NONE},
        {"an item on a monster", PICK_ITEM, 0, false, kMonster, false, 0, CURSOR_MONSTER},
        {"an item on a dead monster", PICK_ITEM, 0, false, kMonster, true, 38, CURSOR_NONE},
        {"an item on a player", PICK_ITEM, 0, false, kPlayer, false, 0, CURSOR_NONE},
        {"player skill on a player", PICK_SKILL, SKILL_ON_PLAYER, false, kPlayer, false, 9,
         CURSOR_PLAYER},
        {"monster skill on a player", PICK_SKILL, SKILL_ON_MONSTER, false, kPlayer, false, 9,
         CURSOR_NONE},
        {"skill 63 on a dead player", PICK_SKILL, SKILL_ON_PLAYER, false, kPlayer, true, 63,
         CURSOR_PLAYER},
        {"skill 38 on a dead player", PICK_SKILL, SKILL_ON_PLAYER, false, kPlayer, true, 38,
         CURSOR_NONE},
        {"self skill on oneself", PICK_SKILL, SKILL_ON_SELF, false, kSelf, false, 9, CURSOR_SELF},
        {"player skill on oneself", PICK_SKILL, SKILL_ON_PLAYER, false, kSelf, false, 9,
         CURSOR_NONE},
        {"self skill on oneself dead", PICK_SKILL, SKILL_ON_SELF, false, kSelf, true, 63,
         CURSOR_NONE},
        {"an item skill on a player", PICK_SKILL, 0x20, false, kPlayer, false, 9, CURSOR_NONE},
        {"any skill on an npc", PICK_SKILL, 0x1C, false, kNpc, false, 9, CURSOR_NONE},
        {"battle: a monster by any skill", PICK_SKILL, 0x20, true, kMonster, false, 9,
         CURSOR_MONSTER},
        {"battle: a player by any skill", PICK_SKILL, 0x20, true, kPlayer, false, 9, CURSOR_PLAYER},
        {"battle: an npc as a player", PICK_SKILL, 0x20, true, kNpc, false, 9, CURSOR_PLAYER},
        {"battle: oneself", PICK_ITEM, 0, true, kSelf, false, 0, CURSOR_SELF},
        {"battle: the dead stay out", PICK_SKILL, 0x04, true, kMonster, true, 9, CURSOR_NONE},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The draw list is rebuilt for each row. The own character goes in first, with its quad at
        // (2, 2), away from the central ray, so it takes part only in the rows that move its quad
        // to (8, 8).
        iActorDrawNum = 0;
        ActorRecord& own = PutActor(kOwnSlot, ACTOR_PLAYER, kOwnId, 2, 2, 1);
        own.m_fX = kEyeX;
        own.m_fY = kEyeY;
        ActorRecord* a = &own;
        if (r.who == kSelf) {
            PickFlatQuad(own.m_LayerQuad[2], 8, 8, 3, 0.5f);
        } else {
            const int kind = r.who == kMonster  ? ACTOR_MONSTER
                             : r.who == kPlayer ? ACTOR_PLAYER
                                                : ACTOR_NPC;
            a = &PutActor(5, kind, 300, 8, 8, 3);
        }
        a->m_bDead = r.dead ? 1 : 0;
        iTargetMode = 1;
        byPickMode = r.mode;
        // The flags come from the learned skill at index wPickSlot, while the exceptions for the
        // dead go by the skill number. Slot 4 is used so that a lookup that ignores wPickSlot
        // would read the wrong record.
        wPickSlot = 4;
        wPickSkill = r.skill;
        aLearnedSkills[4] = LearnedSkillRecord{static_cast<BYTE>(r.skill), 1, 1, 0, r.flags, {}};
        stParty.m_bInParty = stParty.m_bPartyBattle = r.party ? 1 : 0;
        // Neither a slot used here nor kPickedNone, so both outcomes below have to be written by
        // the call.
        iPickedSlot = 55;
        CursorPick();
        EXPECT_EQ(iCursorKind, r.want);
        if (r.want != CURSOR_NONE) {
            EXPECT_EQ(iPickedSlot, r.who == kSelf ? kOwnSlot : 5);
            EXPECT_EQ(iPickedId, r.who == kSelf ? kOwnId : 300);
        } else {
            EXPECT_EQ(iPickedSlot, kPickedNone);
        }
        EXPECT_EQ(iTargetMode, 1) << "the target keeps waiting";
        EXPECT_EQ(bCellHighlight, 0);
    }
}

// An actor that isn't allowed as a target still sets the nearest distance when the ray hits it,
// without touching the pick. What follows in the list must be nearer than that actor to be picked,
// so the result depends on the list's order.
TEST_F(CursorPickTest, AnActorThatMayNotBePickedHidesTheOnesBehindIt) {
    AimAtCentre();
    iTargetMode = 1;
    byPickMode = PICK_SKILL;
    wPickSlot = 0;
    wPickSkill = 9;
    aLearnedSkills[0] = LearnedSkillRecord{9, 1, 1, 0, SKILL_ON_MONSTER, {}};
    // Listed far to near: the monster first, then a non-player character in front of it.
    PutActor(5, ACTOR_MONSTER, 300, 8, 8, 2);
    // The monster is already picked when this nearer character is tested. The character moves the
    // nearest distance forward, but it doesn't clear the cursor kind, slot or id.
    PutActor(6, ACTOR_NPC, 301, 8, 8, 4);
    CursorPick();
    EXPECT_EQ(iCursorKind, CURSOR_MONSTER) << "an earlier pick is not undone";
    EXPECT_EQ(iPickedId, 300);
    // The other way round the character, tested first, hides the monster behind it.
    iActorDrawNum = 1;
    // The actors are listed in the order of the calls. The character at height 4 now sets the
    // distance first, and the monster at height 2 is farther away and fails against it.
    PutActor(6, ACTOR_NPC, 301, 8, 8, 4);
    PutActor(5, ACTOR_MONSTER, 300, 8, 8, 2);
    CursorPick();
    EXPECT_EQ(iCursorKind, CURSOR_NONE);
    EXPECT_EQ(iPickedSlot, kPickedNone);
}

// A skill with flag 0x01 or 0x02 needs no target, so the pick ends target mode at once. The third
// value shows that this comes before the monster flag: with both set, the monster in the ray still
// isn't picked.
TEST_F(CursorPickTest, SkillsWithoutATargetEndTheWait) {
    AimAtCentre();
    PutActor(5, ACTOR_MONSTER, 300, 8, 8, 2);
    for (WORD flags : {WORD{0x01}, WORD{0x02}, WORD{0x01 | SKILL_ON_MONSTER}}) {
        SCOPED_TRACE(flags);
        iTargetMode = 1;
        byPickMode = PICK_SKILL;
        aLearnedSkills[0] = LearnedSkillRecord{9, 1, 1, 0, flags, {}};
        CursorPick();
        EXPECT_EQ(iTargetMode, 0);
        EXPECT_EQ(byPickMode, 0);
        EXPECT_EQ(iCursorKind, CURSOR_NONE);
    }
    // Another pick mode picks nothing and waits on.
    iTargetMode = 1;
    byPickMode = 3;
    CursorPick();
    EXPECT_EQ(iTargetMode, 1);
    EXPECT_EQ(iCursorKind, CURSOR_NONE);
}

TEST_F(CursorPickTest, GroundTargetsTakeAWalkableCellOnly) {
    iTargetMode = 1;
    byPickMode = PICK_SKILL;
    // With the cell flag and the monster flag both set, the cell decides: the monster standing in
    // the ray at (5, 6) is ignored, and the ground behind it is tested.
    aLearnedSkills[0] = LearnedSkillRecord{20, 1, 1, 0, SKILL_ON_CELL | SKILL_ON_MONSTER, {}};
    PutActor(5, ACTOR_MONSTER, 300, 5, 6, 2); // ground skills never take actors
    AimAtGround(5, 6);
    CursorPick();
    EXPECT_EQ(iCursorKind, CURSOR_CELL);
    EXPECT_EQ(bCellHighlight, 1);
    EXPECT_FLOAT_EQ(fPickCellX, 5);
    EXPECT_FLOAT_EQ(fPickCellZ, 6);
    EXPECT_EQ(iPickedSlot, kPickedGround);
    EXPECT_EQ(iPickedId, kPickedGround);
    // Cells are stored row by row, so cell (5, 6) is at 6 * kGridSide + 5. A value of 2 isn't
    // walkable. The slot and id still say ground; the cursor kind and the highlight tell whether
    // the cell can be used.
    pMapCells[6 * kGridSide + 5] = 2;
    CursorPick();
    EXPECT_EQ(iCursorKind, CURSOR_NONE) << "7 only with the highlight";
    EXPECT_EQ(bCellHighlight, 0);
    EXPECT_EQ(iPickedSlot, kPickedGround);
    EXPECT_EQ(iPickedId, kPickedGround);
    AimAtGround(40, 8); // beyond the ground: no ray hit
    CursorPick();
    EXPECT_EQ(iCursorKind, CURSOR_NONE);
    EXPECT_EQ(iPickedId, kPickedGround);
}

// ---- Refusals -----------------------------------------------------------------------------

TEST_F(CursorPickTest, ADragOrTheOwnMotionEndsTheWaitAndPicksNothing) {
    // A dragged item and the own motions 4, 5 and 6 stop the pick before anything is tested. The
    // wait for a target ends, but the slot and id keep their old values, so code that reads them
    // has to look at the cursor kind first.
    AimAtCentre();
    PutActor(5, ACTOR_MONSTER, 300, 8, 8, 2);
    struct Row {
        const char* what;
        int drag, motion;
    } rows[] = {{"a drag", 1, 0}, {"dying", 0, 4}, {"casting", 0, 5}, {"an action", 0, 6}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        bDragItem = r.drag;
        pActorTable[kOwnSlot].m_iMotion = r.motion;
        iTargetMode = 1;
        byPickMode = PICK_ITEM;
        iCursorKind = CURSOR_MONSTER;
        bCellHighlight = 1;
        iPickedSlot = 5;
        iPickedId = 300;
        CursorPick();
        EXPECT_EQ(iCursorKind, CURSOR_NONE);
        EXPECT_EQ(bCellHighlight, 0);
        EXPECT_EQ(iTargetMode, 0);
        EXPECT_EQ(byPickMode, 0);
        EXPECT_EQ(iPickedSlot, 5) << "the last pick is kept";
        EXPECT_EQ(iPickedId, 300);
    }
    bDragItem = 0;
    pActorTable[kOwnSlot].m_iMotion = 7; // throwing is no refusal
    // The last row left target mode switched off, so this call runs in normal mode and finds the
    // monster.
    CursorPick();
    EXPECT_EQ(iCursorKind, CURSOR_MONSTER);
}

// Unlike the refusals above, a missing own character clears the picked slot but leaves the target
// mode waiting. The two early exits differ in exactly these two points.
TEST_F(CursorPickTest, WithoutAnOwnCharacterNothingIsPicked) {
    AimAtCentre();
    PutActor(5, ACTOR_MONSTER, 300, 8, 8, 2);
    wOwnActorSlot = kActorNone;
    iTargetMode = 1;
    byPickMode = PICK_ITEM;
    iCursorKind = CURSOR_MONSTER;
    bCellHighlight = 1;
    CursorPick();
    EXPECT_EQ(iCursorKind, CURSOR_NONE);
    EXPECT_EQ(bCellHighlight, 0);
    EXPECT_EQ(iPickedSlot, kPickedNone);
    EXPECT_EQ(iTargetMode, 1) << "left for the loading to settle";
}

// ---- The ground cell -----------------------------------------------------------------------

TEST_F(CursorPickTest, TheGroundCellTable) {
    const D3DXVECTOR3 eye(0, 0, 100);
    struct Row {
        const char* what;
        float gx, gy, t;
        int highlight;
        float cellX, cellZ;
    } rows[] = {
        {"halves away from zero", 2.5f, -2.5f, 100, 0, 3, -3},
        {"and the other way", -2.5f, 2.5f, 100, 0, -3, 3},
        {"a walkable cell", 8.4f, 7.6f, 100, 1, 8, 8},
        {"the last cell of the grid", 15.2f, 14.5f, 100, 1, 15, 15},
        {"a corner without ground", 0.2f, 5, 100, 0, 0, 5},
        {"beyond the grid", 16.2f, 3, 100, 0, 16, 3},
        {"t just inside 500", 4, 4, 499.9f, 1, 4, 4},
        {"t just inside -300", 4, 4, -299.9f, 1, 4, 4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // A ray that is at (gx, gy) after t lengths.
        const D3DXVECTOR3 d((r.gx - eye.x) / r.t, (r.gy - eye.y) / r.t, -1.0f);
        // The opposite of the expected value, so the call has to write the highlight in both
        // directions.
        bCellHighlight = 1 - r.highlight;
        PickGroundCell(eye, d, r.t);
        EXPECT_EQ(bCellHighlight, r.highlight);
        EXPECT_FLOAT_EQ(fPickCellX, r.cellX);
        EXPECT_FLOAT_EQ(fPickCellZ, r.cellZ);
    }
    // t at 500 or beyond, at -300 or below, or not a number: nothing moves.
    for (float t : {500.0f, 800.0f, -300.0f, -1000.0f, NAN}) {
        SCOPED_TRACE(t);
        fPickCellX = fPickCellZ = 77;
        bCellHighlight = 1;
        PickGroundCell(eye, D3DXVECTOR3(0.01f, 0.01f, -1), t);
        EXPECT_EQ(bCellHighlight, 0);
        EXPECT_FLOAT_EQ(fPickCellX, 77);
    }
}

TEST_F(CursorPickTest, TheCellMustHoldOneInsideTheGridAndTheQuadLiesOnTheGround) {
    const D3DXVECTOR3 eye(0, 0, 100);
    auto at = [&](float x, float y) {
        PickGroundCell(eye, D3DXVECTOR3(x / 100, y / 100, -1), 100);
    };
    pMapCells[9 * kGridSide + 6] = 2;
    at(6, 9);
    EXPECT_EQ(bCellHighlight, 0);
    EXPECT_FLOAT_EQ(fPickCellX, 6) << "the rounded point stays";
    EXPECT_FLOAT_EQ(fPickCellZ, 9);
    // A smaller grid than the ground: a row below the grid's height is not walkable, even
    // where the cell's index would still land inside the block.
    iMapCellsH = 10;
    // Row 12 lies outside a height of 10, so the row has to be compared with iMapCellsH itself;
    // the size of the block says nothing about it.
    at(3, 12);
    EXPECT_EQ(bCellHighlight, 0);
    iMapCellsW = 10;
    // With a width of 10 the index would be 3 * 10 + 12 = 42, which is cell (2, 4) of the next
    // row. Without a check of the column, a different cell would decide whether this one is
    // walkable.
    at(12, 3);
    EXPECT_EQ(bCellHighlight, 0);
    iMapCellsW = iMapCellsH = kGridSide;
    at(6, 8);
    ASSERT_EQ(bCellHighlight, 1);
    // The corners lie half a cell around the rounded point (6, 8), high x first and high y first.
    // The order matters to whoever changes the quad, as its triangles are formed from it.
    const float corner[4][2] = {{6.5f, 8.5f}, {5.5f, 8.5f}, {6.5f, 7.5f}, {5.5f, 7.5f}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(aCellHighlightQuad[i].x, corner[i][0]);
        EXPECT_FLOAT_EQ(aCellHighlightQuad[i].y, corner[i][1]);
        // The expected value is written as a subtraction on purpose. Near 500 a float moves in
        // steps of about 0.00003, so the difference is about 0.100006, which is too far from 0.1f
        // for this comparison.
        EXPECT_FLOAT_EQ(aCellHighlightQuad[i].z, 500.1f - 500.0f) << "0.1 above the ground";
    }
}

// ---- One rule for the ray -------------------------------------------------------------------

TEST_F(CursorPickTest, ThePickRayIsTheSparklesRay) {
    pCamera = CameraNew(screen.dev);
    ASSERT_NE(pCamera, nullptr);
    // The camera gets the same matrices and screen size that the cursor's ray uses, so both
    // functions start from equal input and any difference comes from their arithmetic.
    pCamera->m_matViewInv = matViewInverse;
    pCamera->m_matProj = matProjection;
    pCamera->m_Viewport.Width = 800;
    pCamera->m_Viewport.Height = 600;
    const int pixels[][2] = {{0, 0}, {400, 300}, {799, 599}, {800, 600}, {123, 456}};
    for (const auto& p : pixels) {
        SCOPED_TRACE(p[0]);
        iMouseX = p[0];
        iMouseY = p[1];
        D3DXVECTOR3 o, d, sparkle;
        CursorPickRay(&o, &d);
        CameraScreenToWorld(static_cast<float>(p[0]), static_cast<float>(p[1]), 100.0f, &sparkle);
        // The comparison is exact, without a tolerance: at distance 100 both must give the same
        // bits. Reordering the arithmetic in one of the two functions could already break this.
        EXPECT_EQ(o.x + 100 * d.x, sparkle.x);
        EXPECT_EQ(o.y + 100 * d.y, sparkle.y);
        EXPECT_EQ(o.z + 100 * d.z, sparkle.z);
    }
    // The centre pixel looks straight ahead, exactly.
    AimAtCentre();
    D3DXVECTOR3 o, d;
    CursorPickRay(&o, &d);
    EXPECT_EQ(d.x, 0.0f);
    EXPECT_EQ(d.y, 0.0f);
    EXPECT_FLOAT_EQ(o.z, kEyeZ);
    // The global pointer is cleared together with the delete, so that later code doesn't reach a
    // camera that is gone.
    CameraDelete(pCamera);
    pCamera = nullptr;
}

} // namespace
