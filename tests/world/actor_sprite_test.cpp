// The actors' sprite quads on small sets of known frames, with the billboard turned off (the
// identity), so that every quad lies in the world where its sprite-space numbers say: the
// colour from fade, flash, tints and shade; the layers of each kind and the players' drawing
// order; the head at the body's pivot with its colour shift; outline, shadow, emotion and
// anchors; the cast markers; leaving actors; and wire values outside their tables.
#include "engine/particles.h"
#include "shell/random.h"
#include "shell/state.h"
#include "tests/support/actor_draw.h"
#include "tests/support/actor_fixture.h"
#include "world/actor_sprite.h"
#include "world/effect_presets.h"
#include "world/follow_camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr float kUnit = 0.0666667f; // world units a pixel
// Three different non-zero values, so a missing or swapped translation changes at least one
// expected coordinate.
constexpr float kX = 10.0f, kY = 20.0f, kZ = 1.0f;
// The shifts of 192 and 382 rows expected in the head colour test belong to head 11, so another
// head number needs other figures there.
constexpr int kBody = 3, kHead = 11;
constexpr int kBodyTex = 1, kHeadTex = 2, kTailTex = 3, kWeaponTex = 4, kHelmetTex = 5;

// Body frames cut (0, 0, 40, 80) and stand on the origin; their pivot (the neck) and the
// attachment point (over the head) are where head, tail and helmet go.
constexpr float kPivotX = 2.0f, kPivotY = -62.0f, kAttachX = -1.0f, kAttachY = -84.0f;
constexpr float kHeadLeft = 10.0f, kHeadTop = 20.0f;

// The offsets (-20, -80) centre the 40-pixel width on x = 0 and put the bottom edge at y = 0.
// Pixel y grows downward, so the pivot at -62 lies 18 pixels below the frame's top.
SpriteFrameRecord BodyFrame(WORD flags = 0) {
    SpriteFrameRecord f = SpriteFrameMake(0, 0, 40, 80, -20, -80, 30, flags, kPivotX, kPivotY);
    f.m_fAttachX = kAttachX;
    f.m_fAttachY = kAttachY;
    return f;
}

// The vertex k of a frame placed at (x, y) pixels with size w x h, in sprite space at draw
// position pos, moved to the actor (the billboard is the identity).
D3DXVECTOR3 Corner(int k, float x, float y, float w, float h, int pos) {
    // The vertex order is top right, top left, bottom right, bottom left. Texture checks rely on
    // it too: vertex 0 holds the right u and top v, vertex 3 the left u and bottom v.
    const float cx = (k % 2 == 0) ? x + w : x; // right for 0 and 2
    const float cy = (k < 2) ? y : y + h;      // top for 0 and 1
    // Depth starts at 3.0 and grows by 0.05 a draw position, and pixel y is negated because world
    // z points up. For the body's vertex 0, Corner(0, -20, -80, 40, 80, 0) has cx = 20 and cy =
    // -80, which gives (13, 21.333, 6.333).
    return D3DXVECTOR3(3.0f + 0.05f * pos + kX, cx * kUnit + kY, -cy * kUnit + kZ);
}

// Compares the position alone, so colour and texture coordinates need checks of their own. The
// label names the quad but not the vertex.
void ExpectAt(const SpriteVertex& v, const D3DXVECTOR3& p, const char* what) {
    EXPECT_NEAR(v.x, p.x, 1e-4f) << what;
    EXPECT_NEAR(v.y, p.y, 1e-4f) << what;
    EXPECT_NEAR(v.z, p.z, 1e-4f) << what;
}

// The tests work on global tables, counters and hooks, so what a test changes there has to be put
// back in SetUp or TearDown.
class ActorSpriteTest : public ActorTest {
  protected:
    void SetUp() override {
        ActorTest::SetUp();
        // Set again before each test, because the billboard test leaves a quarter turn in this
        // global.
        D3DXMatrixIdentity(&matBillboard);
        ActorGameConstantsSet();
        iFrameCount = 1;
        iFrameCount720 = 0;
        stEffectPresetCalls = kEffectPresetCallsEngine;
    }
    void TearDown() override {
        // One test points the emit hook at a recorder of its own. Restoring the engine's calls
        // here keeps later tests from emitting into that recorder.
        stEffectPresetCalls = kEffectPresetCallsEngine;
        iFrameCount = iFrameCount720 = 0;
        ActorTest::TearDown();
    }

    // A body-like set with one frame in every direction of every motion.
    bool BodyLikeLoad(const SpriteFrameRecord& frame, const char* name, BYTE** index,
                      BYTE** frames) {
        // One frame record serves all eight directions of each motion, so a change of facing or
        // motion can alter which layers show and their order, but not a part's own rectangle. Only
        // the entries whose last argument is 0 are filled. Callers must check the result, since
        // the set is loaded through the two output pointers.
        SpriteSetWriter set(kBodySetEntries);
        const int n = set.Add(frame);
        for (int motion = 0; motion < kSpriteMotions; ++motion)
            for (int d = 0; d < 8; ++d)
                set.Set(BodyFrameEntry(d, motion, 0), n);
        return SetLoad(set, name, index, frames);
    }
    // Body 3 with head 11 (and its tail), the weapon set of body 3, helmets 1..99, each with a
    // texture slot and size of its own.
    void PlayerSets() {
        // ASSERT_TRUE needs a function that returns void, and a failure leaves this helper only;
        // the calling test goes on.
        ASSERT_TRUE(
            BodyLikeLoad(BodyFrame(), "B.cd1", &pBodySetIndex[kBody], &pBodySetFrames[kBody]));
        // The texture size is the divisor that turns a frame's pixel rectangle into u and v, so
        // the expected coordinates below change with it.
        iTexBody[kBody] = kBodyTex, fTexBodyW[kBody] = 64, fTexBodyH[kBody] = 128;
        ASSERT_TRUE(BodyLikeLoad(SpriteFrameMake(kHeadLeft, kHeadTop, 26, 26, -13, -26, 30),
                                 "H.cd2", &pHeadSetIndex[kHead], &pHeadSetFrames[kHead]));
        iTexHead[kHead] = kHeadTex, fTexHeadW[kHead] = 256, fTexHeadH[kHead] = 512;
        ASSERT_TRUE(BodyLikeLoad(SpriteFrameMake(100, 8, 26, 32, -13, -30, 30), "T.cd8",
                                 &pTailSetIndex[kHead], &pTailSetFrames[kHead]));
        iTexTail[kHead] = kTailTex, fTexTailW[kHead] = 256, fTexTailH[kHead] = 1024;
        ASSERT_TRUE(BodyLikeLoad(SpriteFrameMake(0, 0, 64, 100, -32, -100, 30), "W.cd3",
                                 &pWeaponSetIndex[kBody], &pWeaponSetFrames[kBody]));
        // All weapon classes share one slot and size, so the tests tell weapons apart by whether
        // the layer is on, not by its texture.
        for (int c = 0; c < kWeaponTextures; ++c)
            iTexWeapon[c] = kWeaponTex, fTexWeaponW[c] = 128, fTexWeaponH[c] = 128;
        SpriteSetWriter helmets(kHelmetSetEntries);
        const int n = helmets.Add(SpriteFrameMake(0, 0, 32, 18, -16, -16, 1));
        // Helmets 90 to 99 get frames like the others, so when they draw nothing it is the drawing
        // order that decides it, not an absent frame. Only motions 0, 3 and 4 are filled, yet
        // cases with motions 1, 21, 22 and 25 expect a visible helmet, so the drawing must map
        // those motions onto filled entries.
        for (int h = 1; h <= kHelmetLast; ++h)
            for (int motion : {0, 3, 4})
                for (int d = 0; d < 8; ++d)
                    helmets.Set(HelmetFrameEntry(h, motion, d, d % 4), n);
        ASSERT_TRUE(SetLoad(helmets, "Helmet.cd4", &pHelmetSetIndex, &pHelmetSetFrames));
        iTexHelmet = kHelmetTex, fTexHelmetW = fTexHelmetH = 256;
    }
    // Returns the live record of the slot. Tests keep the reference and change fields between
    // updates, as the game does with a moving actor.
    ActorRecord& Player(int slot) {
        ActorRecord& a = Actor(slot, ACTOR_PLAYER);
        a.m_fX = kX, a.m_fY = kY, a.m_fZ = kZ;
        a.m_iBody = kBody, a.m_iHead = kHead;
        a.m_iDir8 = 2; // code 2 of a bare head: body, head, tail
        return a;
    }
    // A monster type 7 of one layer per entry given: the frame cut at 8 x 8 and placed at x.
    void MonsterSet(std::initializer_list<std::pair<int, WORD>> layers) {
        // Each pair becomes one layer, numbered in list order, with x as the left edge in pixels.
        // A pair with x = 6 covers 6 to 14 across and stands 8 pixels high on the origin.
        SpriteSetWriter set(kMonsterSetEntries);
        int l = 0;
        for (const auto& [x, flags] : layers) {
            const int n = set.Add(SpriteFrameMake(0, 0, 8, 8, float(x), -8, 30, flags));
            // Four directions share the frame, and only entries ending in 0, 0 are filled, so the
            // actor's facing does not matter to the monster tests.
            for (int d = 0; d < 4; ++d)
                set.Set(MonsterFrameEntry(d, l, 0, 0), n);
            ++l;
        }
        ASSERT_TRUE(SetLoad(set, "M.cd9", &pMonsterSetIndex[7], &pMonsterSetFrames[7]));
        iTexMonster[7] = 6, fTexMonsterW[7] = fTexMonsterH[7] = 64;
    }
    // Copies the flags into ints so that a whole row can be compared at once and a mismatch prints
    // as a readable list.
    static std::vector<int> LayersOn(const ActorRecord& a) {
        std::vector<int> on;
        for (int l = 0; l < kActorLayers; ++l)
            on.push_back(a.m_bLayerOn[l]);
        return on;
    }
    static std::vector<int> LayerParts(const ActorRecord& a) {
        return std::vector<int>(a.m_iLayerPart, a.m_iLayerPart + kActorLayers);
    }
};

// ---- Colour ----------------------------------------------------------------------------------

TEST_F(ActorSpriteTest, TheColourMeansFadeFlashTintsAndShade) {
    PlayerSets();
    struct Case {
        const char* what;
        float fade, shade;
        int flash, groundShade;
        WORD status;
        DWORD tint;
    };
    // Channels are truncated after the arithmetic. The flash alone packs red 0xF2 (242) and green
    // 0x4C (76). Averaged with white, these become 248 and 165, the F8 and A5 of the fade-in row.
    // A quarter of 255 is 63.75, hence the ghost's alpha of 0x3F.
    const Case cases[] = {
        {"nothing: opaque white", 1.0f, 1.0f, 0, 0, 0, 0xFFFFFFFF},
        // (255, 82.875, 153, 82.875), each channel truncated.
        {"green and grey", 1.0f, 1.0f, 0, 0, STATUS_GREEN | STATUS_GREY, 0xFF529952},
        {"held with the outline", 1.0f, 1.0f, 0, 0, STATUS_HELD_OUTLINE, 0xFFCCCCFF},
        {"the hit flash", 1.0f, 1.0f, 3, 0, 0, 0xFFF24C4C},
        // The fade grows to 0.55 and is one of two: ((140.25, 255, 255, 255) + the flash) / 2.
        {"fading in with a flash", 0.5f, 1.0f, 1, 0, 0, 0xC5F8A5A5},
        {"ghost at a quarter", 1.0f, 1.0f, 0, 0, STATUS_GHOST, 0x3FFFFFFF},
        // 255 x 0.5 is 127.5: truncated to 127.
        {"half shade", 1.0f, 0.5f, 0, 255, 0, 0xFF7F7F7F},
        {"yellow in half shade", 1.0f, 0.5f, 0, 255, STATUS_YELLOW, 0xFF7F7F2C},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ActorRecord& a = Player(5);
        // All cases share slot 5, and an update changes fade, shade and flash, so each case writes
        // them again. Shade and ground shade go in matching pairs, 1.0 with 0 and 0.5 with 255;
        // otherwise the shade would move a step and spoil the expected colour.
        a.m_fFade = c.fade, a.m_fShade = c.shade;
        a.m_iHitFlash = c.flash, a.m_iGroundShade = c.groundShade;
        a.m_wStatus = c.status;
        ActorSpriteUpdate();
        EXPECT_EQ(a.m_dwTint, c.tint) << std::hex << a.m_dwTint;
        ASSERT_EQ(a.m_bLayerOn[0], 1);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(a.m_LayerQuad[0][k].color, c.tint) << "frame alpha 1: the tint itself";
        // The shadow takes only the alpha of the tint and stays white: the fade-in row,
        // 0xC5F8A5A5, leaves 0xC5FFFFFF here.
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(a.m_ShadowQuad[k].color, (c.tint & 0xFF000000u) | 0xFFFFFFu);
        // The flash colours the frame before it is counted down, so a value of 1 still tints this
        // update and is 0 after it. Zero stays at zero.
        EXPECT_EQ(a.m_iHitFlash, c.flash > 0 ? c.flash - 1 : 0);
        EXPECT_NEAR(a.m_fShade, c.shade, 1e-6f) << "already at its target";
    }
}

TEST_F(ActorSpriteTest, FrameAlphaScalesTheLayerAndNeverLeavesItsByte) {
    // A body frame that fades: alpha 127.5 gives a half; 600 (past the end) counts as 1.
    for (const auto& [alpha, colour] :
         {std::pair{127.5f, 0x7F7F7F7Fu}, std::pair{600.0f, 0xFFFFFFFFu},
          std::pair{-50.0f, 0x00000000u}}) {
        SpriteFrameRecord f = BodyFrame(FRAME_FADE);
        f.m_fAlpha = alpha;
        // The same body slot is loaded once for each alpha, so the tables are reset first and the
        // texture slot and size are written again afterwards.
        SpriteSetTablesReset();
        ASSERT_TRUE(BodyLikeLoad(f, "B.cd1", &pBodySetIndex[kBody], &pBodySetFrames[kBody]));
        iTexBody[kBody] = kBodyTex, fTexBodyW[kBody] = 64, fTexBodyH[kBody] = 128;
        ActorRecord& a = Player(5);
        ActorSpriteUpdate();
        ASSERT_EQ(a.m_bLayerOn[0], 1);
        EXPECT_EQ(a.m_LayerQuad[0][0].color, colour) << alpha;
        EXPECT_EQ(a.m_dwTint, 0xFFFFFFFFu) << "the tint is packed without the frame's alpha";
    }
}

TEST_F(ActorSpriteTest, ShadeFollowsTheGroundAndStopsAtBlack) {
    PlayerSets();
    ActorRecord& a = Player(5);
    a.m_iGroundShade = 255; // target 0.5
    std::vector<float> shades;
    for (int i = 0; i < 12; ++i) {
        ActorSpriteUpdate();
        shades.push_back(a.m_fShade);
    }
    // The shade moves 0.05 an update: 0.95 after the first, 0.70 after the sixth, and 0.5 after
    // ten.
    EXPECT_NEAR(shades[0], 0.95f, 1e-5f);
    EXPECT_NEAR(shades[5], 0.70f, 1e-5f);
    // Rounding may leave the shade just short of its target, so it may rest up to one step away.
    // The next check then demands that it really stands still and does not swing around the
    // target.
    EXPECT_NEAR(shades[11], 0.5f, 0.05f + 1e-5f);
    EXPECT_EQ(shades[11], shades[10]) << "within a step of its target it rests";
    a.m_iGroundShade = 2000; // darker than black: the target is 0, never below
    // Ten steps cover the way from 0.5 to 0. The other updates show that the shade does not creep
    // on below zero.
    for (int i = 0; i < 30; ++i)
        ActorSpriteUpdate();
    EXPECT_GE(a.m_fShade, -1e-5f);
    EXPECT_LT(a.m_fShade, 0.06f);
    EXPECT_EQ(a.m_dwTint >> 24, 0xFFu);
    // With no tint the three channels are equal, so a bound on the packed value bounds each of
    // them. A shade just under 0.06 gives at most trunc(15.3) = 0x0F, while a negative value
    // wrapped into a byte would come out far brighter.
    EXPECT_LE(a.m_dwTint & 0xFFFFFF, 0x0F0F0Fu) << "dark, and no channel wrapped";
}

TEST_F(ActorSpriteTest, TheFlickeringTintShowsOnARandomHalfOfTheFrames) {
    PlayerSets();
    // A fixed seed makes the run repeatable.
    RandomInit(99);
    ActorRecord& a = Player(5);
    a.m_wStatus = STATUS_HELD_FLICKER;
    int tinted = 0, plain = 0;
    for (int i = 0; i < 200; ++i) {
        ActorSpriteUpdate();
        if (a.m_dwTint == 0xCC6666FFu)
            ++tinted;
        else if (a.m_dwTint == 0xFFFFFFFFu)
            ++plain;
    }
    // The sum shows that no third colour appears. At even odds about 100 of the 200 frames are
    // tinted, with a deviation near 7, so the limits of 70 lie some four deviations away and pass
    // for nearly any seed.
    EXPECT_EQ(tinted + plain, 200);
    EXPECT_GT(tinted, 70);
    EXPECT_GT(plain, 70);
}

TEST_F(ActorSpriteTest, NewActorsFadeInAndLeavingOnesFadeOutThenFreeTheirSlot) {
    PlayerSets();
    ActorRecord& a = Player(5);
    a.m_fFade = 0.0f;
    for (int i = 1; i <= 19; ++i) {
        ActorSpriteUpdate();
        EXPECT_NEAR(a.m_fFade, 0.05f * i, 1e-4f);
    }
    EXPECT_LT(a.m_dwTint >> 24, 255u);
    // Twenty additions of 0.05 may round to just under 1, which would truncate the alpha to 254.
    // The second update takes the fade to its end before opacity is checked.
    ActorSpriteUpdate();
    ActorSpriteUpdate();
    EXPECT_EQ(a.m_dwTint, 0xFFFFFFFFu) << "opaque after twenty frames";

    a.m_bPresent = 0; // it left
    // Once the actor has left, its tint is no longer worked out from status and shade. The colour
    // stored here is kept and only its alpha follows the fade.
    a.m_dwTint = 0xFF112233;
    a.m_fFade = 0.5f;
    ActorSpriteUpdate();
    EXPECT_NEAR(a.m_fFade, 0.45f, 1e-5f);
    EXPECT_EQ(a.m_LayerQuad[2][3].color, 0x72112233u) << "trunc(0.45 x 255) = 114";
    // A leaving actor's shadow takes the whole frozen colour, unlike that of a present actor,
    // which is white.
    EXPECT_EQ(a.m_ShadowQuad[0].color, 0x72112233u);
    for (int i = 0; i < 7; ++i)
        ActorSpriteUpdate();
    EXPECT_EQ(a.m_bUsed, 1);
    EXPECT_NEAR(a.m_fFade, 0.10f, 1e-5f);
    int frames = 0;
    // The fade is about 0.10 here, and the next step lands on 0.05, give or take rounding. That
    // decides whether the slot goes free after one update or two. The limit of five keeps the loop
    // from running forever if the slot is never released.
    while (a.m_bUsed && frames < 5) // at 0.05 or less the slot is free
        ActorSpriteUpdate(), ++frames;
    EXPECT_LE(frames, 2);
    EXPECT_EQ(a.m_bUsed, 0);
    EXPECT_EQ(a.m_iKind, 0) << "the whole record cleared";
}

// ---- Players ---------------------------------------------------------------------------------

TEST_F(ActorSpriteTest, PlayersDrawTheirPartsInTheOrderOfHelmetAndFacing) {
    PlayerSets();
    using P = std::vector<int>;
    const int B = PART_BODY, H = PART_HEAD, T = PART_TAIL, W = PART_WEAPON, M = PART_HELMET,
              E = PART_EMPTY;
    struct Case {
        const char* what;
        // Standing takes its facing from dir8 and attacking takes it from dir4, so each row needs
        // only one of them to be meaningful. Standing with dir8 0 and dir4 3 gives code 0, while
        // motion 22 with dir4 9 has no order at all.
        int motion, dir8, dir4, helmet, weapon;
        // The first list is the drawing order, back to front, and the second tells which of those
        // positions really draw. A part can be listed and still be off, like the tail under helmet
        // 7.
        P parts, on;
    };
    // PART_EMPTY draws nothing but still takes a position. In {B, E, H, W, T} the head is
    // therefore at position 2 and depth 3.10, not at 3.05.
    const Case cases[] = {
        {"standing, code 2", 0, 2, 0, 0, 2, {B, H, T, 0, 0, 0, 0, 0}, {1, 1, 1, 0, 0, 0, 0, 0}},
        {"attacking, dir4 1: code 3",
         22,
         0,
         1,
         0,
         2,
         {B, E, H, W, T, 0, 0, 0},
         {1, 0, 1, 1, 1, 0, 0, 0}},
        {"standing, code 0 (tail behind)",
         0,
         0,
         3,
         0,
         2,
         {T, B, H, 0, 0, 0, 0, 0},
         {1, 1, 1, 0, 0, 0, 0, 0}},
        {"a cap (group B), code 4",
         1,
         4,
         0,
         1,
         0,
         {B, H, M, T, 0, 0, 0, 0},
         {1, 1, 1, 1, 0, 0, 0, 0}},
        {"helmet 7 hides the tail",
         0,
         2,
         0,
         7,
         0,
         {B, H, M, T, 0, 0, 0, 0},
         {1, 1, 1, 0, 0, 0, 0, 0}},
        {"group I puts the helmet first",
         25,
         0,
         2,
         55,
         5,
         {M, B, E, H, W, T, 0, 0},
         {1, 1, 0, 1, 1, 1, 0, 0}},
        {"group L puts it last",
         21,
         0,
         0,
         88,
         1,
         {T, B, H, W, E, M, 0, 0},
         {0, 1, 1, 1, 0, 1, 0, 0}},
        {"helmets 90..99 draw nothing",
         0,
         2,
         0,
         93,
         0,
         {0, 0, 0, 0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0, 0, 0, 0}},
        // A helmet outside the table: the bare head's order, and no helmet.
        {"helmet 150", 0, 2, 0, 150, 0, {B, H, T, 0, 0, 0, 0, 0}, {1, 1, 1, 0, 0, 0, 0, 0}},
        {"weapon class 12 is no weapon",
         22,
         0,
         1,
         0,
         12,
         {B, E, H, W, T, 0, 0, 0},
         {1, 0, 1, 0, 1, 0, 0, 0}},
        {"the wand shows while casting",
         5,
         0,
         1,
         0,
         6,
         {B, E, H, W, T, 0, 0, 0},
         {1, 0, 1, 1, 1, 0, 0, 0}},
        {"a sword does not", 5, 0, 1, 0, 2, {B, E, H, W, T, 0, 0, 0}, {1, 0, 1, 0, 1, 0, 0, 0}},
        {"stance 10 holds no weapon",
         10,
         0,
         1,
         0,
         0,
         {B, E, H, W, T, 0, 0, 0},
         {1, 0, 1, 0, 1, 0, 0, 0}},
        {"motion 31 draws nothing",
         31,
         0,
         1,
         0,
         0,
         {B, E, H, W, T, 0, 0, 0},
         {0, 0, 0, 0, 0, 0, 0, 0}},
        {"a facing outside 0..3",
         22,
         0,
         9,
         0,
         2,
         {0, 0, 0, 0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ActorRecord& a = Player(5);
        a.m_iMotion = c.motion, a.m_iDir8 = c.dir8, a.m_iDir4 = c.dir4;
        a.m_iHelmet = c.helmet, a.m_iWeapon = c.weapon;
        ActorSpriteUpdate();
        EXPECT_EQ(LayerParts(a), c.parts);
        EXPECT_EQ(LayersOn(a), c.on);
        for (int p = 0; p < kActorLayers; ++p) {
            if (a.m_bLayerOn[p]) { // later positions lie in front
                EXPECT_NEAR(a.m_LayerQuad[p][0].x, 3.0f + 0.05f * p + kX, 1e-5f) << p;
            }
        }
        // Where the order holds no body, find stops at the end and gives 8, the size of the list,
        // so the main layer is not checked. Nor is it when the body is listed but off.
        const size_t body = std::find(c.parts.begin(), c.parts.end(), B) - c.parts.begin();
        if (body < c.on.size() && c.on[body]) {
            EXPECT_EQ(a.m_iMainLayer, int(body)) << "the body is the main layer";
        }
    }
}

TEST_F(ActorSpriteTest, AShorterOrderLeavesNoPartOfTheLongerOneBehind) {
    PlayerSets();
    ActorRecord& a = Player(5);
    a.m_iWeapon = 2;
    a.m_iHelmet = 1;
    a.m_iMotion = 22, a.m_iDir4 = 1; // B - H M W T
    ActorSpriteUpdate();
    EXPECT_EQ(LayersOn(a), (std::vector<int>{1, 0, 1, 1, 1, 1, 0, 0}));
    a.m_iMotion = 0, a.m_iDir8 = 2, a.m_iHelmet = 0; // B H T
    // Position 7 lies beyond both orders, so the update must clear the whole array and not just
    // the positions the last order used.
    a.m_iLayerPart[7] = PART_WEAPON;                 // whatever stood there before
    ActorSpriteUpdate();
    EXPECT_EQ(LayerParts(a), (std::vector<int>{PART_BODY, PART_HEAD, PART_TAIL, 0, 0, 0, 0, 0}));
    EXPECT_EQ(LayersOn(a), (std::vector<int>{1, 1, 1, 0, 0, 0, 0, 0}));
}

TEST_F(ActorSpriteTest, HeadAndTailHangAtTheBodysPivotWithTheirColourShift) {
    PlayerSets();
    ActorRecord& a = Player(5);
    a.m_iHelmet = 2; // B H M T in code 2
    a.m_iDir8 = 2;
    for (int colour : {0, 2, 9}) {
        SCOPED_TRACE(colour);
        a.m_iHeadColor = colour;
        ActorSpriteUpdate();
        // An ASSERT, since the checks below index these four layers and would otherwise compare
        // quads that were not built this time.
        ASSERT_EQ(LayersOn(a), (std::vector<int>{1, 1, 1, 1, 0, 0, 0, 0}));
        for (int k = 0; k < 4; ++k) {
            ExpectAt(a.m_LayerQuad[0][k], Corner(k, -20, -80, 40, 80, 0), "body");
            // A part's own offset is added to the body's pivot: left -13 + 2 = -11 and top -26 -
            // 62 = -88. The 26-pixel head thus ends at -62, exactly on the neck.
            ExpectAt(a.m_LayerQuad[1][k], Corner(k, -13 + kPivotX, -26 + kPivotY, 26, 26, 1),
                     "head at the neck");
            // The helmet hangs from the attachment point, not the pivot: top -16 - 84 = -100, so
            // it reaches down to -82 and overlaps the head by 6 pixels.
            ExpectAt(a.m_LayerQuad[2][k], Corner(k, -16 + kAttachX, -16 + kAttachY, 32, 18, 2),
                     "helmet on top");
            ExpectAt(a.m_LayerQuad[3][k], Corner(k, -13 + kPivotX, -30 + kPivotY, 26, 32, 3),
                     "tail at the neck");
        }
        // Head 11 shifts colour 2 by 192 rows of its texture, its tail by 382; a colour the
        // tables do not hold (9) shifts nothing.
        const float headShift = colour == 2 ? 192.0f : 0.0f;
        // The shift is in texture rows and is added before the division. For colour 2 the head's
        // top v is (20 + 192) / 512 and the tail's (8 + 382) / 1024. The quads themselves do not
        // move.
        const float tailShift = colour == 2 ? 382.0f : 0.0f;
        EXPECT_FLOAT_EQ(a.m_LayerQuad[1][0].v, (kHeadTop + headShift) / 512.0f);
        EXPECT_FLOAT_EQ(a.m_LayerQuad[1][3].v, (kHeadTop + 26 + headShift) / 512.0f);
        EXPECT_FLOAT_EQ(a.m_LayerQuad[1][0].u, (kHeadLeft + 26) / 256.0f);
        EXPECT_FLOAT_EQ(a.m_LayerQuad[3][0].v, (8 + tailShift) / 1024.0f);
        // The centre of the body's quad.
        EXPECT_NEAR(a.m_vCenter.x, 3.0f + kX, 1e-5f);
        EXPECT_NEAR(a.m_vCenter.y, 0.0f + kY, 1e-5f);
        // The body covers 80 pixels from the ground up, so its middle is 40 pixels high, or 2.667
        // units above the actor. Head, helmet and tail do not pull the centre away from the body.
        EXPECT_NEAR(a.m_vCenter.z, 40.0f * kUnit + kZ, 1e-5f);
    }
}

TEST_F(ActorSpriteTest, PartsFromTheWireOutsideTheirTablesDrawNothing) {
    PlayerSets();
    struct Case {
        const char* what;
        int body, head, helmet;
        std::vector<int> on;
    };
    // Head, tail and helmet hang from the body's frame, so an unknown body removes them all. An
    // unknown head takes its tail along but leaves the helmet, which needs only the body's
    // attachment point.
    const Case cases[] = {
        {"all known", kBody, kHead, 1, {1, 1, 1, 1, 0, 0, 0, 0}},
        {"body set 40", 40, kHead, 1, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"body set 0", 0, kHead, 1, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"head 100", kBody, 100, 1, {1, 0, 1, 0, 0, 0, 0, 0}},
        {"head 255", kBody, 255, 0, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"helmet 255", kBody, kHead, 255, {1, 1, 1, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ActorRecord& a = Player(5);
        a.m_iBody = c.body, a.m_iHead = c.head, a.m_iHelmet = c.helmet;
        a.m_iDir8 = 4; // B H M T
        ActorSpriteUpdate();
        EXPECT_EQ(LayersOn(a), c.on);
    }
    // An NPC model and a monster type outside their tables: only the default shadow.
    for (const auto& [kind, type] : {std::pair{ACTOR_NPC, 128}, std::pair{ACTOR_NPC, -1},
                                     std::pair{ACTOR_MONSTER, 400}, std::pair{ACTOR_MONSTER, -7}}) {
        ActorRecord& a = Actor(6, kind);
        // Both ends are tried, a number past the table and a negative one, so the index must be
        // checked from below as well as from above.
        a.m_iType = type;
        ActorSpriteUpdate();
        EXPECT_EQ(LayersOn(a), std::vector<int>(8, 0)) << kind << " " << type;
        // The actor was given no position and stands at x = 0, so the vertex shows the default
        // half size of 1.5 directly.
        EXPECT_FLOAT_EQ(a.m_ShadowQuad[0].x, 1.5f);
    }
}

TEST_F(ActorSpriteTest, HelmetsNinetyToNinetyNineDrawNoLayerButAShadowWhereTheActorIs) {
    PlayerSets();
    ActorRecord& a = Player(5);
    ActorSpriteUpdate();
    // A copy, because the record itself goes through another update before the comparison.
    const D3DXVECTOR3 centre = a.m_vCenter;
    // The body's half width is 20 pixels, or 1.333 units, which with the margin of 0.5 makes at
    // least 1.833.
    EXPECT_GT(a.m_ShadowQuad[0].x - kX, 1.5f) << "a body's shadow is wider than the default";
    a.m_iHelmet = 90;
    a.m_fX += 7.0f; // it walks on, invisible
    ActorSpriteUpdate();
    EXPECT_EQ(LayersOn(a), std::vector<int>(8, 0));
    // The shadow goes with it at the default size instead of lying where it stood last;
    // nothing gives a new centre, so that stays.
    const float corner[4][2] = {{1.5f, 1.5f}, {-1.5f, 1.5f}, {1.5f, -1.5f}, {-1.5f, -1.5f}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(a.m_ShadowQuad[k].x, kX + 7.0f + corner[k][0]);
        EXPECT_FLOAT_EQ(a.m_ShadowQuad[k].y, kY + corner[k][1]);
        EXPECT_FLOAT_EQ(a.m_ShadowQuad[k].z, kZ + 0.1f);
    }
    // Exact comparison is right here: the value is not worked out again but left untouched, though
    // the actor has moved 7 units.
    EXPECT_EQ(a.m_vCenter.x, centre.x);
    EXPECT_EQ(a.m_vCenter.z, centre.z);
}

// ---- Monsters and NPCs, outline, shadow, anchors -----------------------------------------------

TEST_F(ActorSpriteTest, MonsterLayersShadowOutlineAndAnchors) {
    // Three layers: x at -4 (layer 0), 6 (a main layer), -20 (the widest, at |y| 20 px).
    MonsterSet({{-4, 0}, {6, FRAME_MAIN}, {-20, FRAME_ADDITIVE}});
    ActorRecord& a = Actor(5, ACTOR_MONSTER);
    a.m_iType = 7;
    a.m_fX = kX, a.m_fY = kY, a.m_fZ = kZ;
    a.m_wStatus = STATUS_HELD_OUTLINE;
    ActorSpriteUpdate();
    EXPECT_EQ(LayersOn(a), (std::vector<int>{1, 1, 1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(a.m_bLayerAdd[2], 1);
    EXPECT_EQ(a.m_bLayerAdd[0], 0);
    EXPECT_EQ(a.m_iMainLayer, 1) << "the last layer with the main flag";
    // The centre follows the main layer, which covers 6 to 14 pixels and so has its middle at 10.
    // Without the flag it would come from another layer.
    EXPECT_NEAR(a.m_vCenter.y, 10.0f * kUnit + kY, 1e-5f);

    // Shadow: m = 20 px; a = m + 0.5, b = 0.1 m, flat on the ground under the actor.
    const float m = 20.0f * kUnit, half = m + 0.5f;
    const float corner[4][2] = {{half, half}, {-half, half}, {half, -half}, {-half, -half}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(a.m_ShadowQuad[k].x, kX + corner[k][0], 1e-5f);
        EXPECT_NEAR(a.m_ShadowQuad[k].y, kY + corner[k][1], 1e-5f);
        EXPECT_NEAR(a.m_ShadowQuad[k].z, kZ + 0.1f * m, 1e-5f);
    }
    // The shadow and outline sample their cells of the extra-effects atlas.
    EXPECT_FLOAT_EQ(a.m_ShadowQuad[0].u, 130.0f / 256);
    EXPECT_FLOAT_EQ(a.m_ShadowQuad[0].v, 1.0f / 256);
    EXPECT_FLOAT_EQ(a.m_ShadowQuad[3].u, 66.0f / 256);
    EXPECT_FLOAT_EQ(a.m_ShadowQuad[3].v, 65.0f / 256);
    EXPECT_FLOAT_EQ(a.m_OutlineQuad[1].u, 131.0f / 256);
    EXPECT_FLOAT_EQ(a.m_OutlineQuad[2].v, 244.0f / 256);

    // Outline on the main layer (x 6..14 px, so half its width is 4 px): depth 3.5, y at
    // +/- 1.5 x 4 px about the axis, z half again as high.
    EXPECT_EQ(a.m_bOutline, 1);
    for (int k = 0; k < 4; ++k) {
        // Only the main layer's width is used, not its place: the layer lies at 6 to 14 pixels,
        // but the outline runs from -6 to 6, or 0.4 units to either side. Its top is 8 x 1.5 = 12
        // pixels, 0.8 units.
        const float y = (k % 2 == 0 ? 6.0f : -6.0f) * kUnit;
        const float z = (k < 2 ? 8.0f : 0.0f) * kUnit * 1.5f;
        ExpectAt(a.m_OutlineQuad[k], D3DXVECTOR3(3.5f + kX, y + kY, z + kZ), "outline");
        EXPECT_EQ(a.m_OutlineQuad[k].color, 0x7FCCCCFFu);
    }
    // Anchors: over the head and under the feet of the sprite's point.
    EXPECT_NEAR(a.m_vHead.x, 2.5f + kX, 1e-5f);
    EXPECT_NEAR(a.m_vHead.y, kY, 1e-5f);
    // With the actor at z = 1 the head anchor is at 8 and the foot anchor at 0, although the
    // sprite is only 8 pixels (0.53 units) high.
    EXPECT_NEAR(a.m_vHead.z, 6.5f + kZ + 0.5f, 1e-5f);
    EXPECT_NEAR(a.m_vFoot.z, -1.0f + kZ, 1e-5f);

    // The outline flag has to be worked out on each update, or it would stay on after the status
    // ends.
    a.m_wStatus = 0;
    ActorSpriteUpdate();
    EXPECT_EQ(a.m_bOutline, 0);
    a.m_wStatus = STATUS_HELD_OUTLINE;
    a.m_iKind = ACTOR_NPC; // NPCs never get one (and this one has no set)
    ActorSpriteUpdate();
    EXPECT_EQ(a.m_bOutline, 0);
    EXPECT_FLOAT_EQ(a.m_ShadowQuad[0].x, kX + 1.5f) << "no layer: the default shadow";
    EXPECT_FLOAT_EQ(a.m_ShadowQuad[0].z, kZ + 0.1f);
}

TEST_F(ActorSpriteTest, TheBillboardTurnsQuadsAndAnchorsButNotTheShadow) {
    MonsterSet({{-4, 0}});
    ActorRecord& a = Actor(5, ACTOR_MONSTER);
    a.m_iType = 7;
    a.m_fX = kX, a.m_fY = kY, a.m_fZ = kZ;
    // D3DX multiplies row vectors, so a positive quarter turn about z takes (x, y) to (-y, x). The
    // head anchor's depth of 2.5 therefore moves from world x to world y.
    D3DXMatrixRotationZ(&matBillboard, 1.5707963f); // sprite x (depth) turns onto world y
    ActorSpriteUpdate();
    // Sprite point (3.0, -4 px, 8 px) of corner 1 turned a quarter: (4 px, 3.0, 8 px).
    EXPECT_NEAR(a.m_LayerQuad[0][1].x, 4.0f * kUnit + kX, 1e-4f);
    EXPECT_NEAR(a.m_LayerQuad[0][1].y, 3.0f + kY, 1e-4f);
    EXPECT_NEAR(a.m_LayerQuad[0][1].z, 8.0f * kUnit + kZ, 1e-4f);
    EXPECT_NEAR(a.m_vHead.x, kX, 1e-4f);
    EXPECT_NEAR(a.m_vHead.y, 2.5f + kY, 1e-4f);
    const float half = 4.0f * kUnit + 0.5f;
    // The shadow is square, so turning it would only swap its corners: vertex 0 would move from
    // (half, half) to (-half, half). The sign of x is what tells the two apart.
    EXPECT_NEAR(a.m_ShadowQuad[0].x, kX + half, 1e-5f) << "the shadow keeps the world's axes";
    EXPECT_NEAR(a.m_ShadowQuad[0].y, kY + half, 1e-5f);
}

TEST_F(ActorSpriteTest, NpcsDrawTheirModelsStripAndAreTheirOwnMainLayer) {
    SpriteSetWriter set(kNpcSetEntries);
    const int a0 = set.Add(SpriteFrameMake(0, 0, 8, 8, -4, -8, 30));
    const int a1 = set.Add(SpriteFrameMake(16, 0, 8, 8, -4, -8, 30));
    set.Set(NpcFrameEntry(2, 3, 0), a0);
    set.Set(NpcFrameEntry(2, 3, 1), a1);
    ASSERT_TRUE(SetLoad(set, "Npc.cd5", &pNpcSetIndex, &pNpcSetFrames));
    iTexNpc = 7, fTexNpcW = fTexNpcH = 64;
    ActorRecord& a = Actor(5, ACTOR_NPC);
    a.m_iType = 3, a.m_iDir4 = 2;
    // The fraction is dropped. Rounding 1.7 to 2 would ask for an entry that has no frame.
    a.m_fFrame[0] = 1.7f; // step 1
    // A main layer left over from before, which the update must replace, since an NPC has just
    // layer 0.
    a.m_iMainLayer = 4;
    ActorSpriteUpdate();
    EXPECT_EQ(LayersOn(a), (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0}));
    // Vertex 1 is the left edge, so 16 / 64 identifies the second frame; the first would give 0.
    EXPECT_FLOAT_EQ(a.m_LayerQuad[0][1].u, 16.0f / 64);
    EXPECT_EQ(a.m_iMainLayer, 0);
    EXPECT_NEAR(a.m_ShadowQuad[0].x, 4.0f * kUnit + 0.5f, 1e-5f);
    // The NPC set stays loaded here, so this covers an empty entry in a known set and not an
    // absent set.
    a.m_iDir4 = 1; // a strip without frames
    ActorSpriteUpdate();
    EXPECT_EQ(LayersOn(a), std::vector<int>(8, 0));
}

TEST_F(ActorSpriteTest, TheEmotionIconStandsAHundredPixelsAboveTheFeet) {
    SpriteSetWriter set(kEmotionSetEntries);
    const int icon = set.Add(SpriteFrameMake(0, 0, 32, 32, -16, -32, 50));
    SpriteFrameRecord fading = SpriteFrameMake(32, 0, 32, 32, -16, -32, 10, FRAME_FADE);
    fading.m_fAlpha = 102.0f;
    const int faded = set.Add(fading);
    // The arguments are emotion, track and step. Track 0 has a frame at step 1 only and track 2 at
    // step 0, while track 1 has none, so each track must be looked up by its own step.
    set.Set(EmotionFrameEntry(3, 0, 1), icon);
    set.Set(EmotionFrameEntry(3, 2, 0), faded);
    ASSERT_TRUE(SetLoad(set, "Emotion.cd7", &pEmotionSetIndex, &pEmotionSetFrames));
    iTexEmotion = 8, fTexEmotionW = fTexEmotionH = 256;
    ActorRecord& a = Actor(5, ACTOR_MONSTER); // without a set of its own
    a.m_fX = kX, a.m_fY = kY, a.m_fZ = kZ;
    a.m_iEmotion = 3;
    a.m_iEmotionFrame[0] = 1;
    ActorSpriteUpdate();
    EXPECT_EQ(a.m_bEmotionQuadOn[0], 1);
    EXPECT_EQ(a.m_bEmotionQuadOn[1], 0) << "no frame at its step";
    EXPECT_EQ(a.m_bEmotionQuadOn[2], 1);
    for (int k = 0; k < 4; ++k) {
        // The 100 pixels are taken from the frame's top: -32 - 100 = -132, with the bottom edge at
        // -100. The icon's lower edge is thus 6.67 units above the actor's position.
        ExpectAt(a.m_EmotionQuad[0][k], Corner(k, -16, -32 - 100, 32, 32, 0), "icon");
        EXPECT_EQ(a.m_EmotionQuad[0][k].color, 0xFFFFFFFFu);
        // 102 / 255 = 0.4, which gives 0x66. Only the alpha drops here and the colour stays white,
        // whereas a body frame's alpha scales all four channels.
        EXPECT_EQ(a.m_EmotionQuad[2][k].color, 0x66FFFFFFu) << "its frame's alpha, 0.4";
    }
    // Position 2 gives 3.0 + 2 x 0.05 = 3.1, so the tracks keep their depth even when the one
    // between them draws nothing.
    EXPECT_NEAR(a.m_EmotionQuad[2][0].x, 3.1f + kX, 1e-5f) << "drawn at its track's position";
    a.m_iEmotion = 0; // over
    ActorSpriteUpdate();
    for (int t = 0; t < kEmotionTracks; ++t)
        EXPECT_EQ(a.m_bEmotionQuadOn[t], 0);
    a.m_iEmotion = 25; // outside the table
    ActorSpriteUpdate();
    EXPECT_EQ(a.m_bEmotionQuadOn[0], 0);
}

TEST_F(ActorSpriteTest, SecondFlagsLeaveAfterimagesAndSparklesAndTheBalloonCountsDown) {
    PlayerSets();
    // Static, so that the lambda below can reach it without a capture. It outlives the test, hence
    // the clear before use.
    static std::vector<D3DXVECTOR3> emitted;
    emitted.clear();
    stEffectPresetCalls.m_pEmit = [](const EmitterDesc* d) {
        emitted.push_back(D3DXVECTOR3(d->m_vPos[0], d->m_vPos[1], d->m_vPos[2]));
    };
    ActorRecord& a = Player(5);
    a.m_wStatus2 = STATUS2_AFTERIMAGE | STATUS2_SPARKLES;
    // The sparkle goes out before the update works out a new centre. The first one therefore lands
    // on this hand-set point and the second on the centre found in frame 1.
    a.m_vCenter = D3DXVECTOR3(1, 2, 3);
    // Six updates follow, more than the two counts set here, so the final check also shows that
    // the counter stops at 0.
    a.m_iSpeechTime = 2;
    int copies = 0;
    for (int frame = 1; frame <= 6; ++frame) {
        iFrameCount = frame;
        ActorSpriteUpdate();
        copies = 0;
        // A copy is a slot in use by an actor that is no longer present, the same state as one
        // that is leaving. The copy of frame 3 must still be fading on frame 6, or the count would
        // not reach 2.
        for (int s = 1; s < kActorSlots; ++s)
            copies += pActorTable[s].m_bUsed && !pActorTable[s].m_bPresent;
        EXPECT_EQ(copies, frame / 3) << "a copy on frames 3 and 6";
    }
    EXPECT_EQ(emitted.size(), 6u) << "one sparkle a frame";
    EXPECT_EQ(emitted[0].x, 1.0f) << "at the centre the last frame gave";
    EXPECT_NEAR(emitted[1].z, a.m_vCenter.z, 1e-5f);
    EXPECT_EQ(a.m_iSpeechTime, 0);
}

// ---- Target markers
// ------------------------------------------------------------------------------

TEST_F(ActorSpriteTest, TargetMarkersTurnFlatOnTheGroundInTheirColour) {
    struct Case {
        int type, colour, frame, frame720;
        float turn; // degrees
        DWORD argb;
        float u0, v0, u1, v1;
    };
    // Type 1 turns with iFrameCount: 45 frames give 90 degrees, and its row with iFrameCount720 at
    // 300 stays at 0. Negative classes fall back to class 0 just as those past the end do.
    const Case cases[] = {
        {1, 3, 45, 0, 90.0f, 0xFF7F3333, 1, 1, 64, 64},
        {1, 11, 0, 300, 0.0f, 0xFF7F7F7F, 1, 1, 64, 64},
        {2, 7, 90, 180, 90.0f, 0xFF266666, 1, 99, 128, 226},
        {2, 12, 0, 0, 0.0f, 0xFF7F7F7F, 1, 99, 128, 226}, // a class past the table: class 0
        {1, -3, 0, 0, 0.0f, 0xFF7F7F7F, 1, 1, 64, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 100 + c.colour);
        TargetMarkerRecord* m = TargetMarkerAt(0);
        m->m_iType = c.type, m->m_iColor = c.colour, m->m_fSize = 5.0f;
        m->m_vPos = D3DXVECTOR3(10, 20, 3);
        iTargetMarkerNum = 1;
        iFrameCount = c.frame, iFrameCount720 = c.frame720;
        ActorSpriteUpdate();
        const float r = c.turn * 3.14159f / 180.0f;
        // The size is the distance from the centre to each side, so a size of 5 makes a quad 10
        // units wide.
        const float corner[4][2] = {{5, 5}, {-5, 5}, {5, -5}, {-5, -5}};
        for (int k = 0; k < 4; ++k) {
            const float x = corner[k][0], y = corner[k][1];
            // The corner is turned about the marker's centre first and moved afterwards. At 90
            // degrees, corner (5, 5) becomes (-5, 5) and lands at (5, 25).
            EXPECT_NEAR(m->m_aQuad[k].x, 10 + x * cosf(r) - y * sinf(r), 1e-4f);
            EXPECT_NEAR(m->m_aQuad[k].y, 20 + x * sinf(r) + y * cosf(r), 1e-4f);
            EXPECT_EQ(m->m_aQuad[k].z, 3.0f);
            EXPECT_EQ(m->m_aQuad[k].color, c.argb);
        }
        // These cells are divided by 255, not by 256 as the shadow's and outline's are, so the two
        // kinds of coordinates must not share a divisor.
        EXPECT_FLOAT_EQ(m->m_aQuad[0].u, c.u1 / 255);
        EXPECT_FLOAT_EQ(m->m_aQuad[0].v, c.v0 / 255);
        EXPECT_FLOAT_EQ(m->m_aQuad[3].u, c.u0 / 255);
        EXPECT_FLOAT_EQ(m->m_aQuad[3].v, c.v1 / 255);
    }
    // Only the frame's markers are built; a count past the room builds the 24 there are.
    TargetMarkerAt(1)->m_aQuad[0].x = 77.0f;
    // The count is still 1, so the 77 written into marker 1 must survive this update.
    ActorSpriteUpdate();
    EXPECT_EQ(TargetMarkerAt(1)->m_aQuad[0].x, 77.0f);
    iTargetMarkerNum = 1000;
    ActorSpriteUpdate();
    // Index 23 is the last of the 24 markers, so its colour shows that the build ran to the end of
    // the room there is.
    EXPECT_EQ(TargetMarkerAt(23)->m_aQuad[0].color, 0xFF7F7F7F);
}

} // namespace
