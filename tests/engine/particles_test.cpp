// The particle system on the software device: texture pages and frames, emission from the
// descriptor (slots, refusals, ranges), the per-tick motion, fades and culling, the sorted
// draw list and the state changes of the draw.
#include "engine/particles.h"
#include "platform/testing.h"
#include "shell/random.h"
#include "tests/engine/effect_spy.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/image_writers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Runs the global particle system through its cycle: a request from Desc is emitted into slots,
// Update ages and moves them and builds the sorted draw list, and the draw passes the quads to the
// device, where a spy records the calls. Results are read from the slots and the list, not from
// rendered pixels. The fixture makes a new system for each test, with page 0 loaded. The page
// sides differ, so a mix-up of width and height shows, and are powers of two, so frame coordinates
// are exact.
constexpr int kPageW = 64, kPageH = 32;

class ParticleTest : public EngineScreenTest {
  protected:
    ScratchDir dir;

    void SetUp() override {
        // The base fixture supplies dev, which ParticleSystemNew needs, so it has to run first.
        EngineScreenTest::SetUp();
        // A fixed seed makes the drawn lives, sizes and jitters the same on each run, so the tests
        // of spreads cannot fail by chance now and then.
        RandomInit(1234);
        std::vector<uint32_t> texels(kPageW * kPageH, 0x80FFFFFFu);
        // The same picture is written in both file types, so either loader must report the same
        // page size.
        dir.Write("page.txb", imagewriters::TxbArgb(kPageW, kPageH, texels));
        dir.Write("page.tga", imagewriters::TgaTrueColor(kPageW, kPageH, 32, texels));
        pParticleSystem = ParticleSystemNew(dev);
        ASSERT_NE(pParticleSystem, nullptr);
        // A loader returns the page number on success and -1 on failure, so 0 here means page 0
        // was loaded.
        ASSERT_EQ(ParticleSystemLoadPageTxb(Page("txb").c_str(), D3DFMT_A8R8G8B8, 0), 0);
        // A box this large keeps the particles of the other tests in view; only the culling test
        // sets planes of its own.
        const FrustumPlanes wide = EffectBoxPlanes(1000.0f);
        ParticleSystemSetFrustum(&wide);
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the system goes while the base fixture still stands, and the
        // pointer is cleared so that it does not dangle.
        ParticleSystemDelete(pParticleSystem);
        pParticleSystem = nullptr;
        EngineScreenTest::TearDown(); // and nothing of the pages is left alive
    }

    std::string Page(const char* ext) const { return dir.File(std::string("page.") + ext); }

    // A cleared request, as every caller starts: one white particle of half side 1 on page
    // 0, living 10 ticks, not turned, not billboarded.
    static EmitterDesc Desc() {
        EmitterDesc d;
        // Clearing also leaves page 0, frame 0, every flag off and m_pFollow null; a test then
        // sets only what it is about.
        memset(&d, 0, sizeof d);
        d.m_iCount = 1;
        d.m_iLifeMin = d.m_iLifeMax = 10;
        // Sizes are whole numbers in tenths, so 10 is a half side of 1.0. Equal minimum and
        // maximum give that value without any spread.
        d.m_iSizeMin = d.m_iSizeMax = 10;
        for (int c = 0; c < 4; ++c)
            d.m_colStart[c] = d.m_colEnd[c] = 1.0f;
        return d;
    }
    // Counts occupied slots in the array itself. Update returns how many particles are to be
    // drawn, so using both lets a test tell a freed particle from one that was merely not drawn.
    static int Used() {
        int n = 0;
        for (const ParticleRecord& p : pParticleSystem->m_aParticle)
            n += p.m_bUsed != 0;
        return n;
    }
    // Tests name particles by slot, relying on emission taking the lowest free slot: after a
    // clear, the first particle is in slot 0 and the next in slot 1.
    static const ParticleRecord& Slot(int i) { return pParticleSystem->m_aParticle[i]; }
    // The camera looks along +y from far behind, upright.
    static int Update() {
        // The view vector has to agree with the yaw: the cosine and sine of 1.5708 are about 0 and
        // 1.
        const D3DXVECTOR3 view(0, 1, 0);
        return ParticleSystemUpdate(1.5708f, 0.0f, &view);
    }
    // Averaging the four corners cancels the half side, so this gives the place where the quad is
    // drawn, not the position stored in the record.
    static D3DXVECTOR3 Centre(const ParticleRecord& p) {
        D3DXVECTOR3 c(0, 0, 0);
        for (const SpriteVertex& v : p.m_aVertex)
            c.x += v.x / 4, c.y += v.y / 4, c.z += v.z / 4;
        return c;
    }
    // The colour is packed with alpha in its top byte. One corner is taken to stand for all four.
    static DWORD Alpha(const ParticleRecord& p) { return p.m_aVertex[0].color >> 24; }
};

TEST_F(ParticleTest, PagesLoadFromTgaAndTxbInTheirThreeFormats) {
    struct Case {
        const char* ext;
        DWORD format;
        int page;
        int result;
    };
    // Each case has a page of its own, so an empty page after a failure is the result of that load
    // and not of an earlier one. Pages 31 and 32 lie on either side of the limit.
    const Case cases[] = {
        {"tga", D3DFMT_A8R8G8B8, 3, 3},   {"tga", D3DFMT_A1R5G5B5, 4, 4},
        {"tga", D3DFMT_A4R4G4B4, 5, 5},   {"txb", D3DFMT_A1R5G5B5, 6, 6},
        {"txb", D3DFMT_A4R4G4B4, 7, 7},   {"txb", D3DFMT_A8R8G8B8, 31, 31},
        {"txb", D3DFMT_R5G6B5, 8, -1},    {"tga", D3DFMT_X8R8G8B8, 9, -1},
        {"txb", D3DFMT_A8R8G8B8, 32, -1}, {"tga", D3DFMT_A8R8G8B8, -1, -1},
        {"png", D3DFMT_A8R8G8B8, 10, -1}, // no such file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ext) + " page " + std::to_string(c.page));
        // The second letter picks the loader: 'g' in "tga", but 'x' in "txb" and 'n' in "png", so
        // the missing file goes to the TXB loader.
        const int got = c.ext[1] == 'g'
                            ? ParticleSystemLoadPageTga(Page(c.ext).c_str(), c.format, c.page)
                            : ParticleSystemLoadPageTxb(Page(c.ext).c_str(), c.format, c.page);
        EXPECT_EQ(got, c.result);
        // A refused page number has no array entry to look at, and indexing with it would read out
        // of bounds.
        if (c.page < 0 || c.page >= kParticlePages) continue;
        const ParticleSystem* s = pParticleSystem;
        EXPECT_EQ(s->m_bPageLoaded[c.page], c.result >= 0 ? 1u : 0u);
        EXPECT_EQ(s->m_pPageTexture[c.page] != nullptr, c.result >= 0);
        if (c.result < 0) continue;
        EXPECT_EQ(s->m_iPageWidth[c.page], kPageW);
        EXPECT_EQ(s->m_iPageHeight[c.page], kPageH);
        D3DSURFACE_DESC desc;
        ASSERT_EQ(s->m_pPageTexture[c.page]->GetLevelDesc(0, &desc), D3D_OK);
        EXPECT_EQ(DWORD(desc.Format), c.format);
    }
}

TEST_F(ParticleTest, ReloadingAPageReplacesItsTextureAndAFailureEmptiesIt) {
    // Taken with page 0 already loaded, so its texture is part of the count.
    const int live = TestD3DLiveObjects();
    ASSERT_EQ(ParticleSystemLoadPageTga(Page("tga").c_str(), D3DFMT_A8R8G8B8, 0), 0);
    EXPECT_EQ(TestD3DLiveObjects(), live); // the old texture went
    // The file does not exist. The failed load still releases the old texture, which is why the
    // count falls by one and the page does not keep its former picture.
    EXPECT_EQ(ParticleSystemLoadPageTga(Page("png").c_str(), D3DFMT_A8R8G8B8, 0), -1);
    EXPECT_EQ(TestD3DLiveObjects(), live - 1);
    EXPECT_EQ(pParticleSystem->m_bPageLoaded[0], 0u);
    EmitterDesc d = Desc();
    ParticleSystemEmit(&d);
    EXPECT_EQ(Used(), 0); // an empty page emits nothing
}

TEST_F(ParticleTest, FramesArePixelRectanglesOfTheirPage) {
    // The arguments after page and frame are width, height, x and y in pixels. On the 64 x 32
    // page, u runs from 32 / 64 = 0.5 to (32 + 16) / 64 = 0.75, and v from 16 / 32 = 0.5 to (16 +
    // 8) / 32 = 0.75.
    ParticleSystemSetFrameUV(0, 3, 16, 8, 32, 16);
    const ParticleSystem* s = pParticleSystem;
    EXPECT_FLOAT_EQ(s->m_fFrameU0[0][3], 0.5f);
    EXPECT_FLOAT_EQ(s->m_fFrameU1[0][3], 0.75f);
    EXPECT_FLOAT_EQ(s->m_fFrameV0[0][3], 0.5f);
    EXPECT_FLOAT_EQ(s->m_fFrameV1[0][3], 0.75f);
    // Unloaded or out-of-range pages and frames keep the whole page.
    const int bad[][2] = {{1, 3}, {32, 3}, {-1, 3}, {0, 32}, {0, -1}};
    for (const auto& b : bad)
        ParticleSystemSetFrameUV(b[0], b[1], 16, 8, 32, 16);
    EXPECT_FLOAT_EQ(s->m_fFrameU0[1][3], 0.0f);
    EXPECT_FLOAT_EQ(s->m_fFrameU1[1][3], 1.0f);
    EXPECT_FLOAT_EQ(s->m_fFrameV1[0][31], 1.0f);

    // A particle takes its frame's corners: right top, left top, right bottom, left bottom.
    EmitterDesc d = Desc();
    d.m_iFrame = 3;
    ParticleSystemEmit(&d);
    const float u[4] = {0.75f, 0.5f, 0.75f, 0.5f}, v[4] = {0.5f, 0.5f, 0.75f, 0.75f};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(Slot(0).m_aVertex[k].u, u[k]) << k;
        EXPECT_FLOAT_EQ(Slot(0).m_aVertex[k].v, v[k]) << k;
        EXPECT_EQ(Slot(0).m_aVertex[k].color, 0xFFFFFFFFu); // until the first update
    }
    // Or the request's own coordinates.
    d.m_bCornerUV = 1;
    for (int k = 0; k < 4; ++k)
        d.m_fCornerUV[k][0] = 0.1f * k, d.m_fCornerUV[k][1] = 0.2f * k;
    // Slot 0 is still occupied, so this particle goes to slot 1.
    ParticleSystemEmit(&d);
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(Slot(1).m_aVertex[k].u, 0.1f * k);
        EXPECT_FLOAT_EQ(Slot(1).m_aVertex[k].v, 0.2f * k);
    }
}

TEST_F(ParticleTest, EmissionTakesFreeSlotsAndRefusesBadRequests) {
    struct Case {
        const char* what;
        int page, frame, count, busy, made;
    };
    // With 200 slots, 197 busy ones leave room for 3 of the 10 asked for: a request that does not
    // fit is cut short, not refused. Frame 31 is the last valid one.
    const Case cases[] = {
        {"more asked than free", 0, 0, 10, 197, 3},
        {"all fit", 0, 31, 5, 0, 5},
        {"none free", 0, 0, 4, 200, 0},
        {"page below 0", -1, 0, 1, 0, 0},
        {"page 32", 32, 0, 1, 0, 0},
        {"page not loaded", 5, 0, 1, 0, 0},
        {"frame below 0", 0, -1, 1, 0, 0},
        {"frame 32", 0, 32, 1, 0, 0},
        {"count 0", 0, 0, 0, 0, 0},
        {"count below 0", 0, 0, -3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleSystemClear();
        EmitterDesc d = Desc();
        // A life of 50 marks the particles that were there first. The request under test uses 10,
        // so a slot that was overwritten shows it.
        d.m_iLifeMin = d.m_iLifeMax = 50;
        d.m_iCount = c.busy;
        // A count of 0 is a refused request in its own right, so the cases that start empty skip
        // the call.
        if (c.busy) ParticleSystemEmit(&d);
        ASSERT_EQ(Used(), c.busy);
        d = Desc();
        d.m_iPage = c.page, d.m_iFrame = c.frame, d.m_iCount = c.count;
        ParticleSystemEmit(&d);
        EXPECT_EQ(Used(), c.busy + c.made);
        for (int i = 0; i < c.busy; ++i)
            ASSERT_EQ(Slot(i).m_iLife, 50) << "a live particle was replaced";
    }
}

TEST_F(ParticleTest, RangesRunFromMinimumToOneBelowMaximum) {
    struct Case {
        int min, max, low, high;
    };
    // The maximum is left out, so 10 to 20 gives 10 to 19, but equal ends give that one value, and
    // 0 to 1 gives only 0.
    const Case cases[] = {{10, 20, 10, 19}, {20, 20, 20, 20}, {0, 1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max));
        int lowLife = 1 << 30, highLife = -1;
        float lowSize = 1e9f, highSize = -1;
        // Twenty rounds over all slots make thousands of draws from at most ten values, enough for
        // both ends of the range to turn up.
        for (int round = 0; round < 20; ++round) {
            ParticleSystemClear();
            EmitterDesc d = Desc();
            d.m_iLifeMin = c.min, d.m_iLifeMax = c.max;
            d.m_iSizeMin = c.min, d.m_iSizeMax = c.max;
            // Each slot is filled because the loop below reads the whole array, used or not. No
            // update runs, so even a life of 0 is still in its slot.
            d.m_iCount = kParticleSlots;
            ParticleSystemEmit(&d);
            for (const ParticleRecord& p : pParticleSystem->m_aParticle) {
                lowLife = std::min(lowLife, p.m_iLife), highLife = std::max(highLife, p.m_iLife);
                lowSize = std::min(lowSize, p.m_fSize), highSize = std::max(highSize, p.m_fSize);
            }
        }
        EXPECT_EQ(lowLife, c.low);
        EXPECT_EQ(highLife, c.high);
        EXPECT_FLOAT_EQ(lowSize, c.low * 0.1f);
        EXPECT_FLOAT_EQ(highSize, c.high * 0.1f);
    }
}

TEST_F(ParticleTest, JittersStayWithinTheirAmplitude) {
    EmitterDesc d = Desc();
    d.m_vPos[0] = 5.0f;
    d.m_vVelocity[2] = 1.0f;
    // The two jitters have different units: tenths for the position, so 20 is 2.0, and hundredths
    // for the velocity, so 30 is 0.3.
    d.m_iPosJitterMin = d.m_iPosJitterMax = 20; // +-2.0
    d.m_iVelJitterMin = d.m_iVelJitterMax = 30; // +-0.3
    d.m_iCount = kParticleSlots;
    ParticleSystemEmit(&d);
    float lowX = 1e9f, highX = -1e9f, lowVz = 1e9f, highVz = -1e9f;
    for (const ParticleRecord& p : pParticleSystem->m_aParticle) {
        lowX = std::min(lowX, p.m_vPos.x), highX = std::max(highX, p.m_vPos.x);
        lowVz = std::min(lowVz, p.m_vVelocity.z), highVz = std::max(highVz, p.m_vVelocity.z);
    }
    // Two kinds of check: the loose ones show that the draws spread almost to 5 - 2 = 3 and 5 + 2
    // = 7, the tight ones that none goes beyond, apart from rounding.
    EXPECT_NEAR(lowX, 3.0f, 0.25f);
    EXPECT_NEAR(highX, 7.0f, 0.25f);
    EXPECT_GE(lowX, 3.0f - 1e-5f);
    EXPECT_LE(highX, 7.0f + 1e-5f);
    EXPECT_GE(lowVz, 0.7f - 1e-5f);
    EXPECT_LE(highVz, 1.3f + 1e-5f);
    // Without these two, a velocity that had no jitter at all would pass the bounds above.
    EXPECT_LT(lowVz, 0.8f);
    EXPECT_GT(highVz, 1.2f);
}

// Ranges and jitters at the ends of their type stay defined (the sanitizer build checks the
// arithmetic): spreads beyond the generator's bounds give the minimum.
TEST_F(ParticleTest, ExtremeRangesAndJittersStayDefined) {
    EmitterDesc d = Desc();
    // The distance between these ends is 2^32 - 1, which a signed 32-bit difference cannot hold.
    d.m_iLifeMin = INT32_MIN, d.m_iLifeMax = INT32_MAX;
    d.m_iPosJitterMin = d.m_iPosJitterMax = INT32_MAX;
    d.m_iVelJitterMin = INT32_MIN, d.m_iVelJitterMax = 0;
    // INT32_MIN has no positive counterpart in 32 bits, so simply negating it would overflow.
    d.m_iSpin = INT32_MIN;
    ParticleSystemEmit(&d);
    ASSERT_EQ(Used(), 1);
    EXPECT_EQ(Slot(0).m_iLife, INT32_MIN);
    EXPECT_EQ(Update(), 0); // a life below 1 ends unseen
    EXPECT_EQ(Used(), 0);
}

// Alpha over a particle's life: fading in from a tenth, fading out to nothing, and the
// programmed ramp from the start to the end colour.
TEST_F(ParticleTest, FadeTable) {
    struct Case {
        int fadeIn, fadeOut, life;
        float startAlpha, endAlpha;
        int age;
        DWORD alpha;
    };
    // Alpha is cut to a whole number, not rounded: age 1 of a fade-in of 10 is 25.5, shown as 25.
    // A fade-out of 5 in a life of 20 is still full at age 15; at 16 there are 4 of 5 ticks left,
    // 204. The fade multiplies the colour's own alpha: 0.5 x 5/10 x 255 = 63.75 gives 63.
    const Case cases[] = {
        {10, 0, 20, 1.0f, 1.0f, 1, 25},   {10, 0, 20, 1.0f, 1.0f, 5, 127},
        {10, 0, 20, 1.0f, 1.0f, 10, 255}, {0, 0, 20, 1.0f, 1.0f, 19, 255},
        {0, 0, 20, 1.0f, 1.0f, 20, 255},  {0, 5, 20, 1.0f, 1.0f, 15, 255},
        {0, 5, 20, 1.0f, 1.0f, 16, 204},  {0, 5, 20, 1.0f, 1.0f, 20, 0},
        {0, 0, 10, 1.0f, 0.0f, 5, 127},   {10, 0, 20, 0.5f, 0.5f, 5, 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("fade " + std::to_string(c.fadeIn) + "/" + std::to_string(c.fadeOut) +
                     " age " + std::to_string(c.age));
        ParticleSystemClear();
        EmitterDesc d = Desc();
        d.m_iFadeIn = c.fadeIn, d.m_iFadeOut = c.fadeOut;
        d.m_iLifeMin = d.m_iLifeMax = c.life;
        d.m_colStart[3] = c.startAlpha, d.m_colEnd[3] = c.endAlpha;
        ParticleSystemEmit(&d);
        for (int t = 0; t < c.age; ++t)
            Update();
        // Age goes up by one with each update. Checking it first keeps a miscounted tick from
        // looking like a wrong fade.
        ASSERT_EQ(Slot(0).m_iAge, c.age);
        EXPECT_EQ(Alpha(Slot(0)), c.alpha);
    }
}

TEST_F(ParticleTest, ColourRampsAndChannelsHoldAtTheirEnds) {
    EmitterDesc d = Desc();
    // After 5 of 10 ticks, the falling, the rising and the constant channel all stand at 0.5,
    // which is 127 or 0x7F.
    const float start[4] = {1.0f, 0.0f, 0.5f, 1.0f}, end[4] = {0.0f, 1.0f, 0.5f, 1.0f};
    memcpy(d.m_colStart, start, sizeof start);
    memcpy(d.m_colEnd, end, sizeof end);
    ParticleSystemEmit(&d);
    // The start-up defaults ask for an alpha of 2.0: it shows as opaque, not as a wrapped byte.
    EmitterDescDefaults(&d);
    // Unlimited, 1.8 x 255 = 459 would leave 203 in the low byte, a partly transparent particle,
    // where 0xFF is wanted.
    d.m_iLifeMin = d.m_iLifeMax = 50; // alpha 1.8 at age 5
    ParticleSystemEmit(&d);
    for (int t = 0; t < 5; ++t)
        Update();
    EXPECT_EQ(Slot(0).m_aVertex[3].color, 0xFF7F7F7Fu);
    EXPECT_EQ(Slot(1).m_aVertex[0].color >> 24, 0xFFu);
}

TEST_F(ParticleTest, ALifeOfZeroIsFreedUnseenAndNeverDivides) {
    EmitterDesc d = Desc();
    d.m_iLifeMin = d.m_iLifeMax = 0;
    // Different ends matter here: the change per tick is the difference divided by the life, which
    // would be -1 / 0. The steps must come out as 0 instead.
    d.m_colStart[3] = 1.0f, d.m_colEnd[3] = 0.0f;
    ParticleSystemEmit(&d);
    ASSERT_EQ(Used(), 1);
    for (float step : Slot(0).m_colStep)
        EXPECT_EQ(step, 0.0f);
    // The spy has to exist before the draw it is to record.
    EffectDrawSpy spy;
    EXPECT_EQ(Update(), 0);
    EXPECT_EQ(Used(), 0);
    ParticleSystemDraw();
    EXPECT_EQ(spy.Count(EffectCall::Quad), 0);
}

// The particle lives its life updates: drawn at the last one, freed by the next.
TEST_F(ParticleTest, AParticleIsDrawnForItsWholeLife) {
    EmitterDesc d = Desc();
    d.m_iLifeMin = d.m_iLifeMax = 3;
    ParticleSystemEmit(&d);
    EXPECT_EQ(Update(), 1);
    EXPECT_EQ(Update(), 1);
    EXPECT_EQ(Update(), 1);
    EXPECT_EQ(Update(), 0);
    EXPECT_EQ(Used(), 0);
}

TEST_F(ParticleTest, MotionTable) {
    float followed[3] = {10.0f, 0.0f, 0.0f};
    struct Case {
        const char* what;
        // Cases without a capture convert to plain function pointers, so the followed point is
        // handed in as an argument.
        void (*fill)(EmitterDesc* d, float* followed);
        int ticks;
        D3DXVECTOR3 centre;
    };
    const Case cases[] = {
        {"velocity and acceleration",
         [](EmitterDesc* d, float*) {
             // Acceleration is added before the move: the speeds are 0.75 and then 0.5, together
             // 1.25. Moving first would give 1 + 0.75 = 1.75.
             d->m_vVelocity[2] = 1.0f;
             d->m_vAccel[2] = -0.25f;
         },
         2,
         {0, 0, 1.25f}},
        {"a followed point",
         [](EmitterDesc* d, float* f) {
             d->m_bFollow = 1;
             // The point is read during the update: x is 20, where it stands by then, not the 10
             // it had at emission. The request's position and velocity are added on top, 1 + 0.5 =
             // 1.5.
             d->m_pFollow = f;
             d->m_vPos[2] = 1.0f;
             d->m_vVelocity[2] = 0.5f;
         },
         1,
         {20, 0, 1.5f}},
        {"follow without a point stays put",
         [](EmitterDesc* d, float*) {
             // m_pFollow is still null from Desc, so the flag alone must not lead to a read
             // through it.
             d->m_bFollow = 1;
             d->m_vPos[0] = 3.0f;
         },
         1,
         {3, 0, 0}},
        {"halfway along a path",
         [](EmitterDesc* d, float*) {
             // The place on the curve is age over life: 2 of 4 ticks is 0.5, and with zero
             // tangents that is the midpoint, 5.
             d->m_bPath = 1;
             d->m_vPath[2][0] = 10.0f; // from the origin to (10, 0, 0), no tangents
             d->m_iLifeMin = d->m_iLifeMax = 4;
         },
         2,
         {5, 0, 0}},
        {"the end of a path",
         [](EmitterDesc* d, float*) {
             // At age 4 of 4 the curve has reached its end exactly, and the particle is still
             // drawn there on its last tick.
             d->m_bPath = 1;
             d->m_vPath[2][0] = 10.0f;
             d->m_iLifeMin = d->m_iLifeMax = 4;
         },
         4,
         {10, 0, 0}},
        {"an offset turned a quarter about z",
         [](EmitterDesc* d, float*) {
             // Only the offset is turned, (3, 0, 0) to (0, 3, 0); the position (0, 0, 2) is then
             // added unturned.
             d->m_bRotate3D = 1;
             d->m_vPos[2] = 2.0f;
             d->m_vOffset[0] = 3.0f;
             d->m_vAngle3D[2] = 1.5707963f;
         },
         1,
         {0, 3, 2}},
        {"attraction",
         [](EmitterDesc* d, float*) {
             // The pull builds up speed before each move, 1 and then 2, so two ticks cover 3
             // units.
             d->m_vAttract[0] = 10.0f;
             d->m_iAttract = 100; // one unit per tick squared
         },
         2,
         {3, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleSystemClear();
        // The previous case left the point at 20; it has to be back at 10 before the emission for
        // the later move to mean anything.
        followed[0] = 10.0f;
        EmitterDesc d = Desc();
        c.fill(&d, followed);
        ParticleSystemEmit(&d);
        followed[0] = 20.0f; // the followed point moves after the emission
        for (int t = 0; t < c.ticks; ++t)
            ASSERT_EQ(Update(), 1);
        const D3DXVECTOR3 got = Centre(Slot(0));
        EXPECT_NEAR(got.x, c.centre.x, 1e-4f);
        EXPECT_NEAR(got.y, c.centre.y, 1e-4f);
        EXPECT_NEAR(got.z, c.centre.z, 1e-4f);
    }
}

TEST_F(ParticleTest, HermiteCurveMeetsItsEndsAndTangents) {
    const D3DXVECTOR3 v1(1, 2, 3), t1(4, 0, 0), v2(5, 6, 7), t2(0, 8, 0);
    D3DXVECTOR3 p;
    // At 0 and 1 the tangents have no weight, so the end points must come out unchanged.
    D3DXVec3Hermite(&p, &v1, &t1, &v2, &t2, 0.0f);
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    EXPECT_FLOAT_EQ(p.z, 3.0f);
    D3DXVec3Hermite(&p, &v1, &t1, &v2, &t2, 1.0f);
    EXPECT_FLOAT_EQ(p.y, 6.0f);
    // Halfway: the middle of the ends plus an eighth of the tangents' difference.
    D3DXVec3Hermite(&p, &v1, &t1, &v2, &t2, 0.5f);
    // In numbers, x is (1 + 5) / 2 + (4 - 0) / 8 = 3.5 and y is (2 + 6) / 2 + (0 - 8) / 8 = 3; z
    // has no tangents and stays at the middle.
    EXPECT_FLOAT_EQ(p.x, 3.0f + 0.5f);
    EXPECT_FLOAT_EQ(p.y, 4.0f - 1.0f);
    EXPECT_FLOAT_EQ(p.z, 5.0f);
}

// Billboarded quads turn their face to the camera and keep their frame's top up and its
// right edge on the camera's right.
TEST_F(ParticleTest, BillboardsFaceTheCamera) {
    struct Case {
        float yaw;
        D3DXVECTOR3 right; // the camera's right on the ground; it looks along (cos, sin)
    };
    // The right-hand direction is (sin, -cos) of the yaw: looking along +x it is -y, looking along
    // +y it is +x.
    const Case cases[] = {{0.0f, {0, -1, 0}}, {1.5708f, {1, 0, 0}}, {3.14159f, {0, 1, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaw);
        ParticleSystemClear();
        EmitterDesc d = Desc();
        d.m_bBillboard = 1;
        d.m_vPos[0] = 4.0f;
        ParticleSystemEmit(&d);
        const D3DXVECTOR3 view(std::cos(c.yaw), std::sin(c.yaw), 0);
        ASSERT_EQ(ParticleSystemUpdate(c.yaw, 0.0f, &view), 1);
        const SpriteVertex* v = Slot(0).m_aVertex;
        // Vertex 0 is the frame's right top, vertex 3 its left bottom.
        const D3DXVECTOR3 diag(v[0].x - v[3].x, v[0].y - v[3].y, v[0].z - v[3].z);
        // The position cancels out in the diagonal. A half side of 1 leaves 2 units along the
        // camera's right and 2 upwards; a mirrored quad would flip the sign of the first.
        EXPECT_NEAR(diag.x, 2 * c.right.x, 1e-3f);
        EXPECT_NEAR(diag.y, 2 * c.right.y, 1e-3f);
        EXPECT_NEAR(diag.z, 2.0f, 1e-3f);
    }
}

TEST_F(ParticleTest, CullingKeepsAMarginOfTheHalfSide) {
    struct Case {
        const char* what;
        float x;       // the centre, left of the left plane x = 0
        bool corners;  // a quad given by its corners, spanning `span` either way
        float span, y; // the corners' reach across the view, and their offset
        bool visible;
    };
    const Case cases[] = {
        {"inside", 0.5f, false, 0, 0, true},
        {"out by less than the half side", -0.9f, false, 0, 0, true},
        {"out by more than the half side", -1.1f, false, 0, 0, false},
        {"corners spanning the view, all outside it", 0.0f, true, 50.0f, 0, true},
        {"corners all beyond one plane", -30.0f, true, 10.0f, 0, false},
        {"corners partly inside", -5.0f, true, 10.0f, 0, true},
    };
    // Each row is a, b, c, d with the inside where ax + by + cz + d is not negative. The view is
    // therefore x from 0 to 20 and z from -20 to 20, with no limit along y.
    const float planes[4][4] = {{1, 0, 0, 0}, {-1, 0, 0, 20}, {0, 0, -1, 20}, {0, 0, 1, 20}};
    const FrustumPlanes f = EffectPlanes(planes);
    ParticleSystemSetFrustum(&f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleSystemClear();
        EmitterDesc d = Desc();
        d.m_vPos[0] = c.x;
        if (c.corners) {
            d.m_bCorners = 1;
            const float s = c.span;
            // Corners are offsets from the position, in the order of the frame's corners. At x =
            // -30 a span of 10 covers -40 to -20, all beyond the left plane, so it is culled. At x
            // = 0 a span of 50 puts each corner outside, but not all beyond the same plane, so it
            // must stay.
            const float corner[4][3] = {{s, 0, s}, {-s, 0, s}, {s, 0, -s}, {-s, 0, -s}};
            memcpy(d.m_vCorner, corner, sizeof corner);
        }
        ParticleSystemEmit(&d);
        EXPECT_EQ(Update(), c.visible ? 1 : 0);
    }
}

// Depth-tested first; among those and among the rest blended before additive; then farther
// first; particles that compare equal keep their slot order, frame after frame.
TEST_F(ParticleTest, DrawListOrder) {
    struct Emit {
        DWORD depthTest, additive;
        float y; // along the view
    };
    const Emit emits[] = {{0, 1, 5}, {1, 1, 5}, {0, 0, 1}, {1, 0, 2},
                          {1, 0, 8}, {0, 1, 9}, {0, 1, 5}, {1, 1, 5}};
    for (const Emit& e : emits) {
        EmitterDesc d = Desc();
        d.m_bDepthTest = e.depthTest, d.m_bAdditive = e.additive;
        d.m_vPos[1] = e.y;
        d.m_iLifeMin = d.m_iLifeMax = 100;
        ParticleSystemEmit(&d);
    }
    // Slots 4 and 3 are depth-tested and blended, at 8 and 2; 1 and 7 are depth-tested and
    // additive, tied at 5. Of the rest, 2 is blended and comes first although it is nearest, then
    // 5 at 9, then 0 and 6, tied at 5.
    const WORD expected[] = {4, 3, 1, 7, 2, 5, 0, 6};
    // The list is sorted again on each update. If ties could change places between frames,
    // overlapping particles would flicker.
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_EQ(Update(), 8);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(pParticleSystem->m_aDrawList[i].m_wIndex, expected[i])
                << "frame " << frame << " entry " << i;
    }
}

TEST_F(ParticleTest, DrawChangesStatesOnlyBetweenDifferingNeighbours) {
    ASSERT_EQ(ParticleSystemLoadPageTga(Page("tga").c_str(), D3DFMT_A8R8G8B8, 1), 1);
    // Two additive particles in a row, then a depth-tested blended one of another page.
    for (int k = 0; k < 3; ++k) {
        // Slots 0 and 1 are alike in page, blending and depth, and slot 2 differs in all three;
        // sorting puts slot 2 in front.
        EmitterDesc d = Desc();
        d.m_bAdditive = k < 2;
        d.m_bDepthTest = k == 2;
        d.m_iPage = k == 2 ? 1 : 0;
        ParticleSystemEmit(&d);
    }
    ASSERT_EQ(Update(), 3);
    // Made after the update, so that the lists below hold the draw's calls and nothing earlier.
    EffectDrawSpy spy;
    ParticleSystemDraw();
    // The pass starts blended without depth, sets ONE once for both additive particles.
    EXPECT_EQ(spy.StateValues(D3DRS_DESTBLEND),
              (std::vector<DWORD>{D3DBLEND_INVSRCALPHA, D3DBLEND_ONE}));
    // Off at the start of the pass, on for the depth-tested particle, off again for the first
    // additive one; the second additive one needs no call.
    EXPECT_EQ(spy.StateValues(D3DRS_ZENABLE),
              (std::vector<DWORD>{D3DZB_FALSE, D3DZB_USEW, D3DZB_FALSE}));
    // One texture for page 1 and one for page 0; the second particle of page 0 reuses what is set.
    EXPECT_EQ(spy.Count(EffectCall::Texture), 2);
    EXPECT_EQ(spy.Count(EffectCall::Quad), 3);
    EXPECT_EQ(spy.StateValues(D3DRS_COLORVERTEX), (std::vector<DWORD>{TRUE, FALSE}));
    EXPECT_EQ(spy.StateValues(D3DRS_SRCBLEND), (std::vector<DWORD>{D3DBLEND_SRCALPHA}));
    // In order: the depth-tested one, then the two additive ones.
    ASSERT_EQ(spy.quads().size(), 3u);
    // Quads are recognised by the address of their slot's vertices.
    EXPECT_EQ(spy.quads()[0], Slot(2).m_aVertex);
    EXPECT_EQ(spy.quads()[1], Slot(0).m_aVertex);
    EXPECT_EQ(spy.quads()[2], Slot(1).m_aVertex);
    // Between the two additive quads nothing changes.
    const auto& calls = spy.calls();
    int quads = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].kind == EffectCall::Quad) {
            ++quads;
            // The second quad is the first additive one, so the very next call has to be the third
            // quad, with no state or texture call between them.
            if (quads == 2) {
                ASSERT_LT(i + 1, calls.size());
                EXPECT_EQ(calls[i + 1].kind, EffectCall::Quad);
            }
        }
    }
    DWORD fvf = 0;
    // In Direct3D 8 a vertex format code is set and read back through the vertex shader handle.
    dev->GetVertexShader(&fvf);
    EXPECT_EQ(fvf, kFvfSpriteVertex);
}

TEST_F(ParticleTest, ClearFreesEverySlot) {
    EmitterDesc d = Desc();
    d.m_iCount = 50;
    ParticleSystemEmit(&d);
    ASSERT_EQ(Update(), 50);
    ParticleSystemClear();
    EXPECT_EQ(Used(), 0);
    // The update after the clear must also build an empty list, so that none of the 50 particles
    // listed before is drawn again.
    EXPECT_EQ(Update(), 0);
}

// Without the object every call is harmless.
TEST(ParticleSystemAbsent, CallsDoNothing) {
    // This test runs without the fixture, so it keeps the global's old value and puts it back at
    // the end, leaving later tests as they were.
    ParticleSystem* saved = pParticleSystem;
    pParticleSystem = nullptr;
    EmitterDesc d;
    EmitterDescDefaults(&d);
    ParticleSystemEmit(&d);
    ParticleSystemClear();
    ParticleSystemSetFrameUV(0, 0, 1, 1, 0, 0);
    EXPECT_EQ(ParticleSystemLoadPageTga("x.tga", D3DFMT_A8R8G8B8, 0), -1);
    // The null view vector is acceptable only because nothing is read when there is no system; the
    // result is then 0 particles to draw.
    EXPECT_EQ(ParticleSystemUpdate(0, 0, nullptr), 0);
    ParticleSystemDraw();
    pParticleSystem = saved;
}

} // namespace
