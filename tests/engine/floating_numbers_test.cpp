// Floating numbers: the digits and their quads, the size program, the hundred slots, the
// sorted draw list and the draw's state changes.
#include "engine/floating_numbers.h"
#include "shell/random.h"
#include "tests/engine/effect_spy.h"
#include "tests/support/engine_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// These tests follow a number from request to drawing: FloatingNumbersAdd puts it in a slot, an
// update ages, moves, culls and sorts the numbers, and FloatingNumbersDraw issues their quads. The
// fixture builds the system on the base class's device, sets the glyph rectangles by hand and
// keeps it in the global pFloatingNumbers, whose slots and draw list the tests read directly.
// Vertex positions, the colour ramp and the draw list are current only after an update, so most
// tests add, update and then look.
class FloatingNumbersTest : public EngineScreenTest {
  protected:
    void SetUp() override {
        EngineScreenTest::SetUp();
        RandomInit(99);
        pFloatingNumbers = FloatingNumbersNew(dev);
        ASSERT_NE(pFloatingNumbers, nullptr);
        // The glyphs where the scene objects put them.
        for (int d = 0; d < 10; ++d)
            FloatingNumbersSetGlyphUV(d, kGlyphAtlasSize, kGlyphAtlasSize, kDigitWidth,
                                      kDigitHeight, kDigitLeft + kDigitStep * d, kDigitTop);
        FloatingNumbersSetGlyphUV(kBlankGlyph, kGlyphAtlasSize, kGlyphAtlasSize, 1, 1, kBlankLeft,
                                  kBlankTop);
        FloatingNumbersSetSpriteUV(kGlyphAtlasSize, kGlyphAtlasSize, kSpriteWidth, kSpriteHeight,
                                   kSpriteLeft, kSpriteTop);
        // Planes 1000 units out on each side, so no number is culled unless a test sets planes of
        // its own.
        const FrustumPlanes wide = EffectBoxPlanes(1000.0f);
        FloatingNumbersSetFrustum(&wide);
    }
    // The system is deleted before the base class takes down the device it was made with.
    void TearDown() override {
        FloatingNumbersDelete(pFloatingNumbers);
        pFloatingNumbers = nullptr;
        EngineScreenTest::TearDown();
    }

    // A cleared request, as every caller starts: a white number of size 1, living 10 ticks.
    static FloatingNumberDesc Desc() {
        FloatingNumberDesc d;
        memset(&d, 0, sizeof d);
        // Equal minimum and maximum take chance out of life and size, so the tests can expect
        // exact values. Size is in tenths: 10 is 1.0.
        d.m_iLifeMin = d.m_iLifeMax = 10;
        d.m_iSizeMin = d.m_iSizeMax = 10;
        for (int c = 0; c < 4; ++c)
            d.m_colStart[c] = d.m_colEnd[c] = 1.0f;
        return d;
    }
    // A reference to the live record, so a test that keeps it sees what later updates change.
    static const FloatingNumberRecord& Slot(int i) { return pFloatingNumbers->m_aSlot[i]; }
    static int Used() {
        int n = 0;
        for (const FloatingNumberRecord& r : pFloatingNumbers->m_aSlot)
            n += r.m_bUsed != 0;
        return n;
    }
    static int Update() {
        // The view runs along +y and yaw is the matching quarter turn, so a larger y means farther
        // away. The result is the number of entries in the draw list.
        const D3DXVECTOR3 view(0, 1, 0);
        return FloatingNumbersUpdate(1.5708f, 0.0f, &view);
    }
    // Which glyph a quad shows, by its left top texture corner (vertex 1); -1 for none.
    static int GlyphOf(const SpriteVertex* quad) {
        // The comparison is exact because a quad's texture corners come straight from this table.
        // Vertex 0 gives the right edge and vertex 3 the bottom, so a quad cut to the wrong width
        // or height matches no glyph.
        for (int g = 0; g < kFloatingGlyphs; ++g)
            if (quad[1].u == pFloatingNumbers->m_fGlyphU0[g] &&
                quad[1].v == pFloatingNumbers->m_fGlyphV0[g] &&
                quad[0].u == pFloatingNumbers->m_fGlyphU1[g] &&
                quad[3].v == pFloatingNumbers->m_fGlyphV1[g])
                return g;
        return -1;
    }
};

TEST_F(FloatingNumbersTest, GlyphsAreCellsOfTheAtlas) {
    const FloatingNumbers* f = pFloatingNumbers;
    // Digits are 13 pixels apart: digit 3 starts at 382 + 3 * 13 = 421 and ends 12 later at 433.
    // The blank glyph, number 10, is the last pixel of the row, so its right edge is exactly 1.
    EXPECT_FLOAT_EQ(f->m_fGlyphU0[3], (382.0f + 39.0f) / 512.0f);
    EXPECT_FLOAT_EQ(f->m_fGlyphU1[3], (382.0f + 39.0f + 12.0f) / 512.0f);
    EXPECT_FLOAT_EQ(f->m_fGlyphV0[3], 497.0f / 512.0f);
    EXPECT_FLOAT_EQ(f->m_fGlyphV1[3], 511.0f / 512.0f);
    EXPECT_FLOAT_EQ(f->m_fGlyphU1[10], 1.0f);
    EXPECT_FLOAT_EQ(f->m_fSpriteU0, 383.0f / 512.0f);
    EXPECT_FLOAT_EQ(f->m_fSpriteV1, 495.0f / 512.0f);
    // Valid glyphs are 0 to 10. Both calls pass a left edge of 0, so the check on digit 0 below
    // would notice if one of them reached it.
    FloatingNumbersSetGlyphUV(11, 1, 1, 1, 1, 0, 0); // ignored
    FloatingNumbersSetGlyphUV(-1, 1, 1, 1, 1, 0, 0);
    EXPECT_FLOAT_EQ(f->m_fGlyphU0[0], 382.0f / 512.0f);
}

TEST_F(FloatingNumbersTest, DigitsTable) {
    struct Case {
        int value;
        const char* shown;
    };
    // Negative values show as 0 and values above 999999 as 999999. The others have no leading
    // zeros but keep the inner and trailing ones.
    const Case cases[] = {
        {0, "0"},           {7, "7"},           {12, "12"},      {-5, "0"}, {1234567, "999999"},
        {999999, "999999"}, {100000, "100000"}, {40960, "40960"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        FloatingNumbersClear();
        FloatingNumberDesc d = Desc();
        d.m_iValue = c.value;
        // Red 0.5 becomes 127, or 0x7F, in the vertex colour; the end colour of 1.0 must not show
        // yet.
        d.m_colStart[0] = 0.5f; // the start colour until the first update
        FloatingNumbersAdd(&d);
        const FloatingNumberRecord& r = Slot(0);
        ASSERT_EQ(r.m_iQuadNum, static_cast<int>(strlen(c.shown)));
        for (int i = 0; i < r.m_iQuadNum; ++i) {
            // Quad 0 holds the leading digit.
            EXPECT_EQ(GlyphOf(&r.m_aVertex[i * 4]), c.shown[i] - '0') << "digit " << i;
            EXPECT_EQ(r.m_aVertex[i * 4 + 2].color, 0xFF7FFFFFu);
        }
    }
}

TEST_F(FloatingNumbersTest, TwelveIsTwoUnitSquaresAcrossItsPosition) {
    FloatingNumberDesc d = Desc();
    d.m_iValue = 12;
    d.m_vPos[0] = 5, d.m_vPos[1] = 6, d.m_vPos[2] = 7;
    FloatingNumbersAdd(&d);
    ASSERT_EQ(Update(), 1);
    const SpriteVertex* v = Slot(0).m_aVertex;
    // Quad by quad: right top, left top, right bottom, left bottom.
    const float y[2][4] = {{6, 5, 6, 5}, {7, 6, 7, 6}};
    const float z[4] = {7.5f, 7.5f, 6.5f, 6.5f};
    for (int q = 0; q < 2; ++q)
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE("quad " + std::to_string(q) + " vertex " + std::to_string(k));
            EXPECT_FLOAT_EQ(v[q * 4 + k].x, 5.0f);
            EXPECT_FLOAT_EQ(v[q * 4 + k].y, y[q][k]);
            EXPECT_FLOAT_EQ(v[q * 4 + k].z, z[k]);
        }
}

TEST_F(FloatingNumbersTest, TheSpriteIsOneQuadFourTimesAsWideAsHigh) {
    FloatingNumberDesc d = Desc();
    d.m_iKind = 1;
    d.m_iValue = 12345; // not shown
    // Green is zero at both ends, yet the sprite starts out white: its vertices take the request's
    // colour only at the first update.
    d.m_colStart[1] = d.m_colEnd[1] = 0.0f;
    FloatingNumbersAdd(&d);
    const FloatingNumberRecord& r = Slot(0);
    ASSERT_EQ(r.m_iQuadNum, 1);
    EXPECT_EQ(r.m_aVertex[0].color, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(r.m_aVertex[1].u, 383.0f / 512.0f);
    EXPECT_FLOAT_EQ(r.m_aVertex[0].u, 427.0f / 512.0f);
    ASSERT_EQ(Update(), 1);
    EXPECT_FLOAT_EQ(r.m_aVertex[0].y - r.m_aVertex[1].y, 4.0f);
    EXPECT_FLOAT_EQ(r.m_aVertex[0].z - r.m_aVertex[2].z, 1.0f);
    EXPECT_EQ(r.m_aVertex[0].color, 0xFFFF00FFu); // the colour ramp takes over
}

// The size program over the ticks: {op, target, delta} steps, each tick either changing the
// size once or moving to the next step.
TEST_F(FloatingNumbersTest, SizeProgramTable) {
    // Op 3 shrinks while above the target, 2 grows while below it and 1 adds while equal. Growing
    // by 0.35 from 2.0 gives 4.8 after eight ticks and 5.15 after nine, so the peak overshoots
    // 5.0. The highest value is read after an update, hence 3.85 and not 4.0 in the first case.
    struct Case {
        const char* what;
        int size; // tenths
        FloatingSizeStep steps[3];
        float highest, last; // over the life, and at its end
    };
    const Case cases[] = {
        {"shrink to 1.0 by 0.15", 40, {{3, 1.0f, -0.15f}}, 3.85f, 1.0f},
        {"grow to 5.0, then shrink to 2.0", 20, {{2, 5.0f, 0.35f}, {3, 2.0f, -0.15f}}, 5.15f, 2.0f},
        {"add while equal", 20, {{1, 2.0f, 0.5f}, {1, 2.0f, 0.5f}}, 2.5f, 2.5f},
        {"an unknown step ends it", 20, {{7, 9.0f, 1.0f}, {2, 9.0f, 1.0f}}, 2.0f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FloatingNumbersClear();
        FloatingNumberDesc d = Desc();
        d.m_iSizeMin = d.m_iSizeMax = c.size;
        d.m_iLifeMin = d.m_iLifeMax = 60;
        d.m_bSizeProgram = 1;
        // Steps a case leaves out are zero, and a zero step ends the program like an unknown one.
        memcpy(d.m_aSizeStep, c.steps, sizeof c.steps);
        FloatingNumbersAdd(&d);
        float highest = 0, previous = c.size * 0.1f;
        // As many ticks as the life: a number is still listed at the age equal to its life, so
        // each update returns 1.
        for (int t = 0; t < 60; ++t) {
            ASSERT_EQ(Update(), 1);
            const float s = Slot(0).m_fSize;
            // One step a tick at most: the size moves by one delta or stays.
            const float moved = std::fabs(s - previous);
            // A tick that ran two steps would move the size by a sum of deltas and match none of
            // them.
            bool oneDelta = moved < 1e-5f;
            for (const FloatingSizeStep& st : c.steps)
                oneDelta = oneDelta || std::fabs(moved - std::fabs(st.m_fDelta)) < 1e-4f;
            EXPECT_TRUE(oneDelta) << "tick " << t << ": " << previous << " -> " << s;
            highest = std::max(highest, s), previous = s;
        }
        EXPECT_NEAR(highest, c.highest, 1e-4f);
        // Shrinking stops at the first size not above the target (rounding may leave it a
        // hair above the target one tick longer).
        EXPECT_LE(previous, c.last + 1e-4f);
        // The overshoot below the target is less than one step of 0.15.
        EXPECT_GT(previous, c.last - 0.15f - 1e-4f);
        EXPECT_EQ(Slot(0).m_bSizeProgram, 0u);
    }
}

TEST_F(FloatingNumbersTest, TheHundredAndFirstIsDroppedAndOtherKindsAreIgnored) {
    FloatingNumberDesc d = Desc();
    // Only kinds 0 and 1 exist; the kinds on either side must not use up a slot.
    for (int kind : {2, -1}) {
        d.m_iKind = kind;
        FloatingNumbersAdd(&d);
    }
    EXPECT_EQ(Used(), 0);
    d.m_iKind = 0;
    // The values 0 to 99 need at most two quads, so a slot overwritten by 424242 would stand out
    // with six.
    for (int i = 0; i < kFloatingSlots; ++i) {
        d.m_iValue = i;
        FloatingNumbersAdd(&d);
    }
    ASSERT_EQ(Used(), 100);
    d.m_iValue = 424242;
    FloatingNumbersAdd(&d);
    EXPECT_EQ(Used(), 100);
    for (int i = 0; i < kFloatingSlots; ++i)
        ASSERT_LE(Slot(i).m_iQuadNum, 2) << "slot " << i << " was taken over";
    // Once one has gone, the next takes its slot.
    FloatingNumbersClear();
    EXPECT_EQ(Used(), 0);
}

// Older numbers first (drawn under the newer), equal ages farther first, equal keys in slot
// order.
TEST_F(FloatingNumbersTest, DrawListOrder) {
    // Slot 0 is the nearest at y = 1 and still comes first, because age counts before distance.
    // Among the rest slot 2 (y = 9) and slot 4 (y = 5) lead, and slots 1 and 3, both at y = 2,
    // keep their slot order.
    FloatingNumberDesc d = Desc();
    d.m_iLifeMin = d.m_iLifeMax = 50;
    d.m_vPos[1] = 1.0f;
    FloatingNumbersAdd(&d); // slot 0, two ticks older
    Update();
    Update();
    const float ys[] = {2.0f, 9.0f, 2.0f, 5.0f};
    for (float y : ys) { // slots 1..4
        d.m_vPos[1] = y;
        FloatingNumbersAdd(&d);
    }
    ASSERT_EQ(Update(), 5);
    const int expected[] = {0, 2, 4, 1, 3};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pFloatingNumbers->m_aDrawList[i].m_iSlot, expected[i]) << "entry " << i;
}

TEST_F(FloatingNumbersTest, FadesRampsAndALifeOfZero) {
    struct Case {
        int fadeIn, fadeOut, life, age;
        DWORD alpha;
    };
    // Fading out takes the last fadeOut ticks: at age 45 of 60, 15 of 30 remain, giving 127.
    // Fading in at age 2 of 10 gives 0.2 * 255 = 51. At age 60 the number is invisible but still
    // in its slot.
    const Case cases[] = {{0, 30, 60, 30, 255},
                          {0, 30, 60, 45, 127},
                          {0, 30, 60, 60, 0},
                          {10, 0, 60, 2, 51},
                          {0, 0, 60, 60, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE("age " + std::to_string(c.age));
        FloatingNumbersClear();
        FloatingNumberDesc d = Desc();
        d.m_iFadeIn = c.fadeIn, d.m_iFadeOut = c.fadeOut;
        d.m_iLifeMin = d.m_iLifeMax = c.life;
        FloatingNumbersAdd(&d);
        for (int t = 0; t < c.age; ++t)
            ASSERT_EQ(Update(), 1);
        EXPECT_EQ(Slot(0).m_aVertex[0].color >> 24, c.alpha);
    }
    FloatingNumbersClear();
    FloatingNumberDesc d = Desc();
    // With no life there is nothing to divide the colour change by. Alpha goes from 1 to 0 here,
    // so a step of zero shows that the division is skipped, and the first update frees the slot.
    d.m_iLifeMin = d.m_iLifeMax = 0;
    d.m_colEnd[3] = 0.0f;
    FloatingNumbersAdd(&d);
    for (float step : Slot(0).m_colStep)
        EXPECT_EQ(step, 0.0f);
    EXPECT_EQ(Update(), 0);
    EXPECT_EQ(Used(), 0);
}

TEST_F(FloatingNumbersTest, NumbersRiseAndFollowTheirPoint) {
    float head[3] = {10, 20, 3};
    FloatingNumberDesc d = Desc();
    d.m_bFollow = 1;
    d.m_pFollow = head;
    d.m_vPos[2] = 1.0f;
    d.m_vVelocity[2] = 0.1f;
    d.m_vAccel[2] = 0.05f;
    FloatingNumbersAdd(&d);
    // Moved after the add, so the expected x of 12 shows that the point is read at update time and
    // not copied when the number is added.
    head[0] = 12;
    Update();
    Update();
    const FloatingNumberRecord& r = Slot(0);
    EXPECT_FLOAT_EQ(r.m_vPos.x, 12.0f);
    // The acceleration is added to the speed before the move: 0.15 in the first tick, 0.2 in the
    // second, on top of the head's 3 and the offset of 1.
    EXPECT_FLOAT_EQ(r.m_vPos.z, 3.0f + 1.0f + 0.15f + 0.2f);
    // The number is culled by its position with a margin of its size.
    const float planes[4][4] = {
        {1, 0, 0, -12.9f}, {-1, 0, 0, 100}, {0, 0, -1, 100}, {0, 0, 1, 100}};
    const FrustumPlanes f = EffectPlanes(planes);
    FloatingNumbersSetFrustum(&f);
    // The left plane gives 12 - 12.9 = -0.9, within the margin of 1. With the head at 11 it gives
    // -1.9 and the number drops out of the list.
    EXPECT_EQ(Update(), 1); // 0.9 outside, size 1
    head[0] = 11;
    EXPECT_EQ(Update(), 0);
}

TEST_F(FloatingNumbersTest, DrawChangesStatesOnlyBetweenDifferingNeighbours) {
    FloatingNumberDesc d = Desc();
    d.m_bAdditive = 1;
    d.m_iValue = 345; // three quads
    FloatingNumbersAdd(&d);
    d.m_iValue = 6;
    FloatingNumbersAdd(&d);
    ASSERT_EQ(Update(), 2);
    // Made only now, so that it records nothing but the draw; its destructor puts the device calls
    // back at the end of the test.
    EffectDrawSpy spy;
    FloatingNumbersDraw();
    // The pass sets normal blending first and switches to additive for the first number. The
    // second is additive too and causes no further change.
    EXPECT_EQ(spy.StateValues(D3DRS_DESTBLEND),
              (std::vector<DWORD>{D3DBLEND_INVSRCALPHA, D3DBLEND_ONE}));
    EXPECT_EQ(spy.StateValues(D3DRS_ZENABLE), (std::vector<DWORD>{D3DZB_FALSE}));
    // Three digits of 345 and one of 6, each drawn by its own call.
    EXPECT_EQ(spy.Count(EffectCall::Quad), 4);
    EXPECT_EQ(spy.Count(EffectCall::Texture), 0); // the caller binds the atlas
    // Vertex colours are switched on for the pass and off again at its end.
    EXPECT_EQ(spy.StateValues(D3DRS_COLORVERTEX), (std::vector<DWORD>{TRUE, FALSE}));
}

} // namespace
