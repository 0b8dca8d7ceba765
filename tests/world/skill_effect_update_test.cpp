// Skill effects frame by frame: when each kind starts, shows its values and ends; what every
// group shows on which targets; the particles it asks for and the effects it lists for
// drawing; what changes with particles off; the chain's bolts; and the scene light.
#include "tests/support/skill_effect_fixture.h"

#include "shell/random.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "world/actor.h"
#include "world/follow_camera.h"
#include "world/map_environment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

namespace {

constexpr int kCaster = 1, kT1 = 2, kT2 = 3, kT3 = 4;
constexpr WORD kCasterId = 10, kT1Id = 20, kT2Id = 21, kT3Id = 22;

class SkillUpdateTest : public SkillEffectTest {
  protected:
    void SetUp() override {
        SkillEffectTest::SetUp();
        ActorPut(kCaster, kCasterId, 100, 100, 1);
        ActorPut(kT1, kT1Id, 110, 90, 2);
        ActorPut(kT2, kT2Id, 120, 100, 3);
        ActorPut(kT3, kT3Id, 90, 120, 4);
        RandomInit(99);
        // Every set a skill may name plays two steps of 2 ticks: set effects end on their
        // fourth update.
        for (int set = 1; set <= 20; ++set)
            SetInstallSteps(set, {2, 2});
    }
    void StartThree(WORD skill, WORD level = 1) {
        Start(kCasterId, skill, level, 100, 120, 6, {kT1Id, kT2Id, kT3Id}, {30, 0, 50});
    }
    // Steps until the table is empty (at most n updates); the number of updates it took.
    int RunOut(int n = 400) {
        for (int i = 0; i < n; ++i) {
            if (UsedSlots().empty()) return updates;
            Step();
        }
        return -1;
    }
    // Slot -> the updates a kind of call came on it, for the calls that carry a slot.
    std::map<int, std::vector<int>> BySlot(EffectEvent::Kind kind) const {
        std::map<int, std::vector<int>> out;
        for (const EffectEvent& e : Of(kind))
            out[e.slot].push_back(e.update);
        return out;
    }
    // The actor slot whose head a number follows, or 0.
    int NumberSlot(const EffectEvent& e) const {
        for (int s = 1; s < 10; ++s)
            if (e.follow == &pActorTable[s].m_vHead.x) return s;
        return 0;
    }
    std::vector<std::pair<int, WORD>> Numbers() const {
        std::vector<std::pair<int, WORD>> out;
        for (const EffectEvent& e : Of(EffectEvent::Number))
            out.push_back({NumberSlot(e), e.value});
        return out;
    }
};

using Numbered = std::vector<std::pair<int, WORD>>;

} // namespace

// ---- Timing ------------------------------------------------------------------------------------
TEST_F(SkillUpdateTest, EachKindShowsItsValuesAndEndsOnItsUpdate) {
    struct Case {
        WORD skill;
        int numberOn;  // the update the value shows on
        int endsAfter; // updates until the table is empty
    } cases[] = {
        {44, 4, 4},   // a target set: two steps of 2 ticks
        {57, 4, 4},   // a ground set
        {45, 4, 4},   // a caster set
        {30, 2, 2},   // the plain hit: on the second update
        {100, 1, 1},  // the log-out effect's id from the server: no set, so over at once
        {43, 21, 21}, // the flash: life 20, over on the 21st
        {55, 11, 16}, // one chain hop: its number when the bolt arrives, over after 16
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skill);
        memset(aSkillEffects, 0, sizeof aSkillEffects);
        events.clear();
        updates = 0;
        Start(kCasterId, c.skill, 1, 100, 120, 6, {kT1Id}, {30});
        EXPECT_EQ(RunOut(), c.endsAfter);
        EXPECT_EQ(Of(EffectEvent::Number).size(), 1u);
        EXPECT_EQ(FirstUpdate(EffectEvent::Number), c.numberOn);
    }
}

TEST_F(SkillUpdateTest, DelaysHoldARecordBackByThatManyUpdates) {
    // Skill 41 at level 2: the second streak waits 6 updates and starts on the seventh; each
    // streak shows after its life of 10, and only the last one carries the value.
    StartThree(41, 2);
    EXPECT_EQ(RunOut(), 17);
    const std::vector<EffectEvent> strips = Of(EffectEvent::Emit);
    ASSERT_EQ(strips.size(), 4u);
    EXPECT_EQ(strips[0].update, 1);
    EXPECT_EQ(strips[2].update, 7);
    EXPECT_EQ(Numbers(), (Numbered{{kT1, 30}}));
    EXPECT_EQ(FirstUpdate(EffectEvent::Number), 17);
    // Both streaks hurt and burst on the target when they arrive.
    EXPECT_EQ(BySlot(EffectEvent::HitBurst)[kT1], (std::vector<int>{11, 17}));
    EXPECT_EQ(BySlot(EffectEvent::Hurt)[kT1], (std::vector<int>{11, 17}));
}

TEST_F(SkillUpdateTest, FireBoltsFlyFifteenUpdatesAndTrailFire) {
    StartThree(46, 1);
    EXPECT_EQ(RunOut(), 15);
    // The bolt itself on update 1, following the target, with its first burst of 3.
    const std::vector<EffectEvent> emits = Of(EffectEvent::Emit);
    ASSERT_EQ(emits.size(), 2u);
    const EmitterDesc& bolt = emits[0].desc;
    EXPECT_EQ(emits[0].update, 1);
    EXPECT_EQ(bolt.m_iFrame, 15);
    EXPECT_EQ(bolt.m_bFollow, 1u);
    EXPECT_EQ(bolt.m_pFollow, &pActorTable[kT1].m_vPos.x);
    EXPECT_EQ(bolt.m_iLifeMin, 14);
    const D3DXVECTOR3 v(bolt.m_vPos[0], bolt.m_vPos[1], bolt.m_vPos[2]);
    EXPECT_NEAR(D3DXVec3Length(&v), 20.0f, 1e-3f);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(bolt.m_vVelocity[k] * 14.0f, -bolt.m_vPos[k], 1e-4f) << "reaches the target";
    // The trail: one burst a frame along the bolt's way in, a step behind it.
    const std::vector<EffectEvent> fire = Of(EffectEvent::FireBurst);
    ASSERT_EQ(fire.size(), 1u + 13u + 1u);
    EXPECT_EQ(fire[0].count, 3);
    const D3DXVECTOR3& at = pActorTable[kT1].m_vPos;
    for (int k = 0; k <= 13; ++k) {
        const float left = 1.0f - float(k) / 14.0f; // of the way still to go
        EXPECT_EQ(fire[k].update, k + 1);
        EXPECT_NEAR(fire[k].pos.x, at.x + left * v.x, 1e-3f) << k;
        EXPECT_NEAR(fire[k].pos.y, at.y + left * v.y, 1e-3f) << k;
        EXPECT_NEAR(fire[k].pos.z, at.z + left * v.z, 1e-3f) << k;
    }
    EXPECT_EQ(fire[14].update, 15); // the hit's own burst at the centre
    EXPECT_EQ(fire[14].count, 2);
    EXPECT_EQ(emits[1].update, 15); // and its flash
    EXPECT_EQ(emits[1].desc.m_iFrame, 9);
    EXPECT_EQ(Numbers(), (Numbered{{kT1, 30}}));
}

TEST_F(SkillUpdateTest, MeteorsFallFiftyOneUpdatesOntoTheirPoint) {
    FloorMake(10.0f);
    StartThree(50, 1); // 8 meteors, 6 updates apart; only the last shows the values
    SkillEffectRecord& first = aSkillEffects[0];
    const D3DXVECTOR3 ground(first.m_vPos.x + 50 * first.m_vStep.x,
                             first.m_vPos.y + 50 * first.m_vStep.y,
                             first.m_vPos.z + 50 * first.m_vStep.z);
    Step(51);
    EXPECT_NEAR(first.m_vPos.x, ground.x, 1e-3f);
    EXPECT_NEAR(first.m_vPos.z, ground.z, 1e-3f);
    EXPECT_EQ(first.m_bUsed, 1);
    Step(1);
    EXPECT_EQ(first.m_bUsed, 0);
    EXPECT_EQ(RunOut(), 52 + 42);
    // Every meteor hurts the targets with a value as it lands; the last shows the numbers.
    EXPECT_EQ(BySlot(EffectEvent::Hurt)[kT1].size(), 8u + 1u);
    EXPECT_EQ(BySlot(EffectEvent::Hurt)[kT3].size(), 8u + 1u);
    EXPECT_EQ(BySlot(EffectEvent::Hurt).count(kT2), 0u) << "value 0";
    EXPECT_EQ(Numbers(), (Numbered{{kT1, 30}, {kT3, 50}}));
    EXPECT_EQ(FirstUpdate(EffectEvent::Number), 52 + 42);
    // A falling particle per meteor and a widening ring where each lands.
    int falling = 0, rings = 0;
    for (const EffectEvent& e : Of(EffectEvent::Emit)) {
        falling += e.desc.m_iFrame == 17;
        rings += e.desc.m_iFrame == 9 && e.desc.m_bCornerMove;
    }
    EXPECT_EQ(falling, 8);
    EXPECT_EQ(rings, 8);
}

// ---- What each group shows, on whom -------------------------------------------------------
TEST_F(SkillUpdateTest, EveryGroupShowsItsValuesOnItsTargets) {
    struct Case {
        WORD skill, level;
        Numbered numbers; // in order
        int hurtsAtEnd;   // hurt motions from the records' ends
    } cases[] = {
        {18, 1, {{kT1, 30}}, 1},            // target set
        {20, 1, {}, 0},                     // silent: nothing at all
        {63, 1, {}, 0},                     // silent
        {45, 1, {{kT1, 30}, {kT3, 50}}, 2}, // caster set: every target with a value
        {57, 1, {{kT1, 30}, {kT3, 50}}, 2}, // ground set
        {42, 1, {{kT1, 30}, {kT3, 50}}, 2}, // nine records, the last one shows
        {30, 1, {{kT1, 30}, {kT3, 50}}, 2}, // plain hit
        {43, 1, {{kT1, 30}}, 1},            // flash
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skill);
        memset(aSkillEffects, 0, sizeof aSkillEffects);
        events.clear();
        StartThree(c.skill, c.level);
        RunOut();
        EXPECT_EQ(Numbers(), c.numbers);
        // The burst goes with every number; the hurt motion with it, and while a set plays
        // its targets with a value are held hurt.
        EXPECT_EQ(Of(EffectEvent::HitBurst).size(), size_t(c.hurtsAtEnd));
        for (const EffectEvent& e : Of(EffectEvent::Hurt)) {
            EXPECT_EQ(e.count, 1) << "forced";
            EXPECT_TRUE(e.slot == kT1 || e.slot == kT3) << e.slot;
        }
        if (c.skill == 20 || c.skill == 63) {
            EXPECT_TRUE(Of(EffectEvent::Hurt).empty());
        }
    }
}

TEST_F(SkillUpdateTest, ASetHoldsItsTargetsHurtWhileItPlays) {
    SetInstallSteps(5, {3, 3, 3}); // skill 45: nine updates
    StartThree(45);
    RunOut();
    const auto hurt = BySlot(EffectEvent::Hurt);
    EXPECT_EQ(hurt.at(kT1), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(hurt.at(kT3).size(), 9u);
    EXPECT_EQ(hurt.count(kT2), 0u);
    EXPECT_EQ(hurt.count(kCaster), 0u);
}

TEST_F(SkillUpdateTest, TheIceAndThunderSetsAddTheirBurstsBeforeTheValue) {
    StartThree(44);
    RunOut();
    ASSERT_EQ(Of(EffectEvent::FallingSparks).size(), 1u);
    EXPECT_EQ(Of(EffectEvent::FallingSparks)[0].count, 5);
    EXPECT_EQ(Of(EffectEvent::FallingSparks)[0].pos.z, pActorTable[kT1].m_vPos.z);
    EXPECT_EQ(events.back().kind, EffectEvent::HitBurst);
    events.clear();
    StartThree(54);
    RunOut();
    ASSERT_EQ(Of(EffectEvent::BlueGlow).size(), 1u);
    EXPECT_EQ(Of(EffectEvent::BlueGlow)[0].count, 30);
    // Ice rain: sparks fall where each of its records ends.
    events.clear();
    StartThree(42, 1);
    RunOut();
    EXPECT_EQ(Of(EffectEvent::FallingSparks).size(), 9u);
}

TEST_F(SkillUpdateTest, ChainHopsShowTheirValueWhenTheBoltArrives) {
    Start(kCasterId, 55, 1, 0, 0, 0, {kT1Id, 77, kT3Id}, {30, 40, 50});
    EXPECT_EQ(RunOut(), 10 + 16);
    // Hop 0 (caster -> T1) shows 30 on update 11; hop 1 (T1 -> gone) nothing; hop 2 (gone ->
    // T3) shows 50 on update 10 + 11 but draws no bolt, as its first end is not there.
    EXPECT_EQ(Numbers(), (Numbered{{kT1, 30}, {kT3, 50}}));
    EXPECT_EQ(Of(EffectEvent::Number)[0].update, 11);
    EXPECT_EQ(Of(EffectEvent::Number)[1].update, 21);
    EXPECT_EQ(Of(EffectEvent::BlueGlow).size(), 2u);
    // Only the first hop has both its ends to draw a bolt between (this set has pictures
    // for two of the eight bolt steps).
    const std::vector<EffectEvent> bolts = Of(EffectEvent::Emit);
    EXPECT_GT(bolts.size(), 0u);
    for (const EffectEvent& e : bolts)
        EXPECT_LE(e.update, 16);
}

// ---- The chain's bolts --------------------------------------------------------------------
TEST_F(SkillUpdateTest, ChainBoltsAreRibbonsCutFromTheSetsBoltPictures) {
    // Set 13 with eight bolt rows of 256 x 32 on a 256 x 256 texture.
    SpriteSetWriter w(kEffectSetEntries);
    for (int r = 0; r < 8; ++r)
        w.Set(EffectFrameEntry(0, r), w.Add(SpriteFrameMake(0, 32.0f * r, 256, 32, 0, 0, 3)));
    SetInstall(13, w);
    Start(kCasterId, 55, 1, 0, 0, 0, {kT1Id}, {30});
    Step(16);
    EXPECT_EQ(aSkillEffects[0].m_bUsed, 0);
    const std::vector<EffectEvent> bolts = Of(EffectEvent::Emit);
    ASSERT_EQ(bolts.size(), 2u * 16u) << "two ribbons every update";
    const ActorRecord& a = pActorTable[kCaster];
    const ActorRecord& b = pActorTable[kT1];
    for (size_t i = 0; i < bolts.size(); ++i) {
        const EmitterDesc& d = bolts[i].desc;
        EXPECT_EQ(d.m_iPage, 13);
        EXPECT_EQ(d.m_bCorners, 1u);
        EXPECT_EQ(d.m_bCornerUV, 1u);
        EXPECT_EQ(d.m_bAdditive, 1u);
        const bool last = bolts[i].update == 16;
        EXPECT_EQ(d.m_iLifeMin, last ? 15 : 2);
        EXPECT_EQ(d.m_iFadeOut, last ? 10 : 0);
        // Corners 0, 1 at the caster's centre and 2, 3 at the target's, 5 either side.
        for (int k = 0; k < 2; ++k) {
            const float* c0 = d.m_vCorner[2 * k];
            const float* c1 = d.m_vCorner[2 * k + 1];
            const D3DXVECTOR3& end = k == 0 ? a.m_vCenter : b.m_vCenter;
            EXPECT_NEAR((c0[0] + c1[0]) / 2, end.x, 1e-4f);
            EXPECT_NEAR((c0[2] + c1[2]) / 2, end.z, 1e-4f);
            const float half =
                std::sqrt((c0[0] - c1[0]) * (c0[0] - c1[0]) + (c0[1] - c1[1]) * (c0[1] - c1[1]) +
                          (c0[2] - c1[2]) * (c0[2] - c1[2])) /
                2;
            EXPECT_NEAR(half, 5.0f, 1e-4f);
        }
        // The texture coordinates are one of the eight rows, run along the bolt.
        EXPECT_EQ(d.m_fCornerUV[0][0], 0.0f);
        EXPECT_EQ(d.m_fCornerUV[2][0], 1.0f);
        const float top = d.m_fCornerUV[0][1];
        EXPECT_EQ(std::fmod(top * 8.0f, 1.0f), 0.0f) << top;
        EXPECT_EQ(d.m_fCornerUV[1][1], top + 0.125f);
    }
    // The flat ribbon lies across the line between the two, the upright one stands on it.
    const EmitterDesc& flat = bolts[0].desc;
    const float across[2] = {flat.m_vCorner[0][0] - flat.m_vCorner[1][0],
                             flat.m_vCorner[0][1] - flat.m_vCorner[1][1]};
    EXPECT_NEAR(across[0] * (b.m_fX - a.m_fX) + across[1] * (b.m_fY - a.m_fY), 0.0f, 1e-3f);
    EXPECT_NEAR(bolts[1].desc.m_vCorner[0][2] - bolts[1].desc.m_vCorner[1][2], 10.0f, 1e-4f);
}

TEST_F(SkillUpdateTest, ABoltIsDrawnAgainOnlyOnceTheParticleClockHasMoved) {
    SpriteSetWriter w(kEffectSetEntries);
    for (int r = 0; r < 8; ++r)
        w.Set(EffectFrameEntry(0, r), w.Add(SpriteFrameMake(0, 32.0f * r, 256, 32, 0, 0, 3)));
    SetInstall(13, w);
    Start(kCasterId, 55, 1, 0, 0, 0, {kT1Id}, {30});
    // The particle update thinned to one frame in four: a bolt lives two particle updates, so
    // drawing one every frame would pile up eight at a time.
    holdParticleClock = true;
    for (int i = 0; i < 16; ++i) {
        Step();
        if (i % 4 == 3) iFrameCount = (iFrameCount + 1) % 181;
    }
    int perUpdate[17] = {};
    for (const EffectEvent& e : Of(EffectEvent::Emit))
        ++perUpdate[e.update];
    for (int u = 1; u <= 16; ++u) {
        const bool drawn = u == 1 || u == 16 || (u - 1) % 4 == 0;
        EXPECT_EQ(perUpdate[u], drawn ? 2 : 0) << "update " << u;
    }
    EXPECT_EQ(Of(EffectEvent::Number).size(), 1u) << "the hop's timing does not change";
    EXPECT_EQ(FirstUpdate(EffectEvent::Number), 11);
}

TEST_F(SkillUpdateTest, BoltPicturesThatNameNoFrameOfTheSetAreNotCut) {
    // Set 13 holds one frame; steps 0..7 name frames 0..7, so only step 0 is there.
    SpriteSetWriter w(kEffectSetEntries);
    w.Add(SpriteFrameMake(0, 0, 256, 32, 0, 0, 3));
    for (int r = 0; r < 8; ++r)
        w.Set(EffectFrameEntry(0, r), r);
    SetInstall(13, w);
    Start(kCasterId, 55, 1, 0, 0, 0, {kT1Id}, {30});
    Step(16);
    const std::vector<EffectEvent> bolts = Of(EffectEvent::Emit);
    EXPECT_GT(bolts.size(), 0u);
    EXPECT_LT(bolts.size(), 12u) << "about one draw in eight finds its picture";
    for (const EffectEvent& e : bolts)
        EXPECT_EQ(e.desc.m_fCornerUV[1][1], 0.125f) << "only the picture that is there";
}

// ---- Particles, draw list, anchors --------------------------------------------------------
TEST_F(SkillUpdateTest, WithParticlesOffEffectsEndAndShowAlikeButDrawAndEmitNothing) {
    for (DWORD on : {1u, 0u}) {
        memset(aSkillEffects, 0, sizeof aSkillEffects);
        events.clear();
        updates = 0;
        bEnableParticle = on;
        RandomInit(5);
        for (WORD skill : {18, 42, 45, 50, 41, 43, 46, 30})
            StartThree(skill, 1);
        Start(kCasterId, 55, 1, 0, 0, 0, {kT1Id, kT3Id}, {30, 50});
        int listed = 0, built = 0;
        while (!UsedSlots().empty() && updates < 400) {
            Step();
            listed += iEffectDrawNum;
            for (const SkillEffectRecord& r : aSkillEffects)
                for (int l = 0; l < 8; ++l)
                    built += r.m_bUsed && r.m_bLayerOn[l];
        }
        SCOPED_TRACE(on ? "particles on" : "particles off");
        static int endedOn[2];
        static std::vector<std::pair<int, int>> numbers[2];
        endedOn[on] = updates;
        numbers[on].clear();
        for (const EffectEvent& e : Of(EffectEvent::Number))
            numbers[on].push_back({e.update, e.value});
        if (on) {
            EXPECT_GT(listed, 0);
            EXPECT_GT(built, 0);
            EXPECT_FALSE(Of(EffectEvent::Emit).empty());
            EXPECT_FALSE(Of(EffectEvent::FireBurst).empty());
        } else {
            EXPECT_EQ(listed, 0);
            EXPECT_EQ(built, 0);
            for (auto kind : {EffectEvent::Emit, EffectEvent::FireBurst, EffectEvent::BlueGlow,
                              EffectEvent::FallingSparks, EffectEvent::SpreadSparks})
                EXPECT_TRUE(Of(kind).empty()) << kind;
            EXPECT_EQ(endedOn[0], endedOn[1]);
            EXPECT_EQ(numbers[0], numbers[1]);
            EXPECT_FALSE(numbers[0].empty());
        }
    }
}

TEST_F(SkillUpdateTest, SetsAreListedAtTheirAnchorsWithTheirDepth) {
    vViewDir = D3DXVECTOR3(0, 1, 0);
    StartThree(57); // ground point (100, 120, ...)
    StartThree(18); // on T1's feet
    StartThree(45); // on the caster's centre
    Step();
    ASSERT_EQ(iEffectDrawNum, 3);
    EXPECT_EQ(aEffectDrawList[0].m_iIndex, 0);
    EXPECT_EQ(aEffectDrawList[0].m_fDepth, 120.0f);
    EXPECT_EQ(aEffectDrawList[1].m_fDepth, 90.0f);
    EXPECT_EQ(aEffectDrawList[2].m_fDepth, 100.0f);
    // The quads are scaled by 2 and moved to the anchor: layer 0's frame stands 16 pixels
    // tall on it, 8 either side (15 pixels to the unit).
    const SkillEffectRecord& onT1 = aSkillEffects[1];
    ASSERT_EQ(onT1.m_bLayerOn[0], 1);
    const D3DXVECTOR3& feet = pActorTable[kT1].m_vPos;
    EXPECT_NEAR(onT1.m_LayerQuad[0][1].x, feet.x + 6.0f, 1e-4f) << "depth 3, doubled";
    EXPECT_NEAR(onT1.m_LayerQuad[0][1].y, feet.y - 16.0f / 15.0f, 1e-4f);
    EXPECT_NEAR(onT1.m_LayerQuad[0][1].z, feet.z + 32.0f / 15.0f, 1e-4f);
    EXPECT_NEAR(onT1.m_LayerQuad[0][3].z, feet.z, 1e-4f);
    // The caster gone: its set is not drawn but plays on and shows its values.
    events.clear();
    memset(aSkillEffects, 0, sizeof aSkillEffects);
    Start(99, 45, 1, 0, 0, 0, {kT1Id}, {30});
    for (int i = 0; i < 3; ++i) {
        Step();
        EXPECT_EQ(iEffectDrawNum, 0);
    }
    Step();
    EXPECT_EQ(Numbers(), (Numbered{{kT1, 30}}));
}

TEST_F(SkillUpdateTest, AFullTableOfSetsIsAllListed) {
    SetInstallSteps(15, {50});
    for (int i = 0; i < 130; ++i)
        StartThree(57);
    EXPECT_EQ(UsedSlots().size(), 128u);
    Step();
    EXPECT_EQ(iEffectDrawNum, 128) << "the list has room for the whole table";
    for (int i = 0; i < 128; ++i)
        EXPECT_EQ(aEffectDrawList[i].m_iIndex, i);
}

TEST_F(SkillUpdateTest, TargetsThatLeftTheMapAreShownNothing) {
    StartThree(45);
    StartThree(30);
    StartThree(43);
    ActorGone(kT1);
    RunOut();
    EXPECT_EQ(Numbers(), (Numbered{{kT3, 50}, {kT3, 50}})) << "T1 is gone; the flash was its own";
    for (const EffectEvent& e : Of(EffectEvent::Hurt))
        EXPECT_NE(e.slot, kT1);
    for (const EffectEvent& e : Of(EffectEvent::HitBurst))
        EXPECT_NE(e.slot, kT1);
    // A target set whose target left is not drawn at the cleared record's zeros.
    events.clear();
    ActorPut(kT1, kT1Id, 110, 90, 2);
    StartThree(18);
    Step();
    EXPECT_EQ(iEffectDrawNum, 1);
    ActorGone(kT1);
    Step();
    EXPECT_EQ(iEffectDrawNum, 0);
}

TEST_F(SkillUpdateTest, TheLogOutEffectPlaysItsSetAndShowsNothing) {
    LogOutEffectStart(50, 60, 7);
    SetInstallSteps(20, {2, 2});
    Step();
    ASSERT_EQ(iEffectDrawNum, 1);
    EXPECT_EQ(bSceneDarken, 0) << "leaving players do not darken the scene";
    EXPECT_EQ(RunOut(), 4);
    EXPECT_TRUE(Of(EffectEvent::Number).empty());
    EXPECT_TRUE(Of(EffectEvent::Hurt).empty());
}

// ---- Scene light ----------------------------------------------------------------------------
TEST_F(SkillUpdateTest, TheSceneDarkensWhileBigSkillsRunAndComesBackToTheMapsMaterial) {
    stMapMaterial.Diffuse = {0.8f, 0.6f, 0.4f, 0.9f};
    stMapMaterial.Ambient = {0.3f, 0.2f, 0.1f, 0.5f};
    stMapMaterial.Specular = {0.1f, 0.1f, 0.1f, 1.0f};
    stMapMaterial.Power = 7.0f;
    SetInstallSteps(15, std::vector<WORD>(10, 3)); // 30 updates of poison cloud
    StartThree(57);
    std::vector<float> light;
    for (int i = 0; i < 30; ++i) {
        Step();
        EXPECT_EQ(bSceneDarken, 1);
        light.push_back(fSceneLight);
        EXPECT_NEAR(stSceneMaterial.Diffuse.r, 0.8f * fSceneLight, 1e-6f);
        EXPECT_NEAR(stSceneMaterial.Ambient.b, 0.1f * fSceneLight, 1e-6f);
        EXPECT_EQ(stSceneMaterial.Diffuse.a, 0.9f);
        EXPECT_EQ(stSceneMaterial.Specular.r, 0.1f);
        EXPECT_EQ(stSceneMaterial.Power, 7.0f);
    }
    for (int i = 0; i < 13; ++i)
        EXPECT_NEAR(light[i], 1.0f - 0.02f * (i + 1), 1e-5f) << i;
    for (int i = 13; i < 30; ++i)
        EXPECT_NEAR(light[i], 0.74f, 1e-5f) << "held while it runs";
    EXPECT_TRUE(UsedSlots().empty());
    // Back up in steps of 0.02, never past 1.0, then the map's own material, exactly.
    float before = fSceneLight;
    for (int i = 0; i < 13; ++i) {
        Step();
        EXPECT_EQ(bSceneDarken, 0);
        EXPECT_GT(fSceneLight, before);
        EXPECT_LE(fSceneLight, 1.0f);
        before = fSceneLight;
    }
    EXPECT_EQ(fSceneLight, 1.0f);
    EXPECT_EQ(memcmp(&stSceneMaterial, &stMapMaterial, sizeof stMapMaterial), 0);
    Step(3);
    EXPECT_EQ(fSceneLight, 1.0f);
    EXPECT_EQ(memcmp(&stSceneMaterial, &stMapMaterial, sizeof stMapMaterial), 0);
    // Wherever the float steps leave it just below 1.0, it ends on 1.0 itself.
    for (float start : {0.74f, 0.7400001f, 0.7399999f, 0.9999999f, 0.99f}) {
        fSceneLight = start;
        for (int i = 0; i < 20; ++i)
            Step();
        EXPECT_EQ(fSceneLight, 1.0f) << start;
    }
}

TEST_F(SkillUpdateTest, OnlyTheBigSkillsDarken) {
    for (WORD skill : {18, 42, 45, 41, 43, 46, 50, 55, 20, 63, 30}) {
        memset(aSkillEffects, 0, sizeof aSkillEffects);
        StartThree(skill);
        Step();
        const bool darkens = skill != 20 && skill != 63 && skill != 30;
        EXPECT_EQ(bSceneDarken, darkens ? 1 : 0) << skill;
    }
    // A waiting record does not darken.
    memset(aSkillEffects, 0, sizeof aSkillEffects);
    StartThree(45);
    aSkillEffects[0].m_iDelay = 2;
    Step();
    EXPECT_EQ(bSceneDarken, 0);
}
