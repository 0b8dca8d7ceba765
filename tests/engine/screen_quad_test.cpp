// Screen quads on the software device: the source rectangle lands texel for texel at its
// position, alpha and brightness modulate and blend, a gauge squeezes the picture into its
// part of the width, and a rotation turns it about its centre.
#include "engine/screen_quad.h"
#include "tests/support/engine_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

constexpr int kTex = 16;
constexpr DWORD kBack = 0xFF0A0B0Cu;

// Every texel of the atlas differs from every other in red or green.
DWORD Texel(int x, int y) {
    return 0xFF000000u | DWORD(x * 15) << 16 | DWORD(y * 15) << 8 | 0x80u;
}

// round(a * b / 255), the device's product of two channels.
DWORD Mul(DWORD a, DWORD b) {
    return static_cast<DWORD>(std::lround(a * b / 255.0));
}

class ScreenQuadTest : public EngineScreenTest {
  protected:
    IDirect3DTexture8* atlas = nullptr;
    ScreenQuad q;

    void SetUp() override {
        EngineScreenTest::SetUp();
        std::vector<DWORD> texels;
        for (int y = 0; y < kTex; ++y)
            for (int x = 0; x < kTex; ++x)
                texels.push_back(Texel(x, y));
        atlas = EngineTestTexture(dev, kTex, kTex, texels);
        ASSERT_NE(atlas, nullptr);
        dev->SetTexture(0, atlas); // the caller binds before drawing
        ScreenQuadCtor(&q, dev);
        Clear(kBack);
    }
    void TearDown() override {
        dev->SetTexture(0, nullptr);
        if (atlas) atlas->Release();
        EngineScreenTest::TearDown();
    }

    // Checks the w x h pixels from (x0, y0) against expected(i, j) and that nothing else
    // of the back buffer changed.
    void ExpectPicture(int x0, int y0, int w, int h,
                       const std::function<DWORD(int i, int j)>& expected) {
        std::vector<DWORD> blank(kWidth * kHeight, kBack);
        std::vector<DWORD> px = Pixels();
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                EXPECT_EQ(At(px, x0 + i, y0 + j), expected(i, j) & 0xFFFFFFu)
                    << "pixel " << x0 + i << "," << y0 + j;
        EXPECT_EQ(ChangedOutside(blank, px, x0, y0, x0 + w, y0 + h), 0);
    }
};

TEST_F(ScreenQuadTest, ConstructionCoversTheScreenInOpaqueWhite) {
    const float want[4][4] = {{800, 0, 1, 0}, {0, 0, 0, 0}, {800, 600, 1, 1}, {0, 600, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(q.m_stCorner[i].x, want[i][0]);
        EXPECT_EQ(q.m_stCorner[i].y, want[i][1]);
        EXPECT_EQ(q.m_stCorner[i].u, want[i][2]);
        EXPECT_EQ(q.m_stCorner[i].v, want[i][3]);
        EXPECT_EQ(q.m_stCorner[i].z, 0.0f);
        EXPECT_EQ(q.m_stCorner[i].rhw, 1.0f);
        EXPECT_EQ(q.m_stCorner[i].color, 0xFFFFFFFFu);
    }
    EXPECT_EQ(q.m_fTexWidth, 256.0f);
    EXPECT_EQ(q.m_fWidth, 0.0f);
}

TEST_F(ScreenQuadTest, SourceRectangleMustLieInsideTheTexture) {
    EXPECT_EQ(ScreenQuadSetUV(&q, 256, 256, 64, 64, 192, 0), 1u); // touches the right edge
    EXPECT_FLOAT_EQ(q.m_stCorner[0].u, (256 + 0.01f) / 256);
    EXPECT_FLOAT_EQ(q.m_stCorner[1].u, (192 + 0.01f) / 256);
    EXPECT_FLOAT_EQ(q.m_stCorner[2].v, (64 + 0.01f) / 256);
    const ScreenQuad before = q;
    EXPECT_EQ(ScreenQuadSetUV(&q, 256, 256, 64, 64, 193, 0), 0u);
    EXPECT_EQ(ScreenQuadSetUV(&q, 256, 256, 64, 64, 0, 193), 0u);
    EXPECT_EQ(ScreenQuadSetUV(&q, 256, 256, 64, 64, -1, 0), 0u);
    EXPECT_EQ(memcmp(&before, &q, sizeof q), 0) << "a refused rectangle changed the quad";

    // A texture without size gives coordinates 0 rather than a division by zero.
    EXPECT_EQ(ScreenQuadSetUV(&q, 0, 0, 0, 0, 0, 0), 1u);
    for (const ScreenVertex& c : q.m_stCorner)
        EXPECT_TRUE(c.u == 0.0f && c.v == 0.0f);
}

TEST_F(ScreenQuadTest, AlphaAndGrayKeepTheOtherPartOfTheColour) {
    struct Case {
        void (*set)(ScreenQuad*, DWORD);
        DWORD value, start, want;
    } cases[] = {
        {ScreenQuadSetAlpha, 300, 0x10808080u, 0xFF808080u},
        {ScreenQuadSetAlpha, 0, 0xFF808080u, 0x00808080u},
        {ScreenQuadSetGray, 0, 0x7FFFFFFFu, 0x7F000000u},
        {ScreenQuadSetGray, 300, 0x7F000000u, 0x7FFFFFFFu},
        {ScreenQuadSetGray, 0x40, 0x7F123456u, 0x7F404040u},
    };
    for (const Case& c : cases) {
        for (ScreenVertex& v : q.m_stCorner)
            v.color = c.start;
        c.set(&q, c.value);
        for (const ScreenVertex& v : q.m_stCorner)
            EXPECT_EQ(v.color, c.want) << std::hex << c.start << " " << c.value;
    }
}

TEST_F(ScreenQuadTest, PlacingKeepsTheSizeAndCornersMayComeInAnyOrder) {
    ScreenQuadSetUV(&q, kTex, kTex, 5, 4, 3, 2);
    ScreenQuadSetPos(&q, 100, 50);
    EXPECT_EQ(q.m_stCorner[0].x, 105.0f);
    EXPECT_EQ(q.m_stCorner[3].y, 54.0f);
    ScreenQuadSetCorners(&q, 30, 40, 10, 20);
    EXPECT_EQ(q.m_fX, 10.0f);
    EXPECT_EQ(q.m_fY, 20.0f);
    EXPECT_EQ(q.m_fWidth, 20.0f);
    EXPECT_EQ(q.m_fHeight, 20.0f);
    EXPECT_EQ(q.m_stCorner[2].x, 30.0f);
    EXPECT_EQ(q.m_stCorner[2].y, 40.0f);
}

TEST_F(ScreenQuadTest, AtlasRectangleLandsTexelForTexelAtItsPosition) {
    ASSERT_EQ(ScreenQuadSetUV(&q, kTex, kTex, 5, 4, 3, 2), 1u);
    ScreenQuadSetPos(&q, 100, 50);
    ScreenQuadDraw(&q); // blending is left as the caller had it: off here
    ExpectPicture(100, 50, 5, 4, [](int i, int j) { return Texel(3 + i, 2 + j); });

    Clear(kBack);
    ScreenQuadDrawAt(&q, 200, 300);
    ExpectPicture(200, 300, 5, 4, [](int i, int j) { return Texel(3 + i, 2 + j); });
    EXPECT_EQ(q.m_fX, 100.0f) << "DrawAt keeps the stored position";
    DWORD blend = 0;
    dev->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
    EXPECT_EQ(blend, DWORD{TRUE});
}

TEST_F(ScreenQuadTest, RectStretchesTheSourceOverItsSize) {
    ASSERT_EQ(ScreenQuadSetUV(&q, kTex, kTex, 2, 2, 4, 4), 1u);
    ScreenQuadSetRect(&q, 10, 10, 4, 4); // twice the source size
    ScreenQuadDraw(&q);
    ExpectPicture(10, 10, 4, 4, [](int i, int j) { return Texel(4 + i / 2, 4 + j / 2); });
}

TEST_F(ScreenQuadTest, AlphaAndBrightnessModulateAndBlend) {
    const DWORD back = 0xFF204060u;
    Clear(back);
    ScreenQuadSetUV(&q, kTex, kTex, 6, 3, 8, 1);
    ScreenQuadSetGray(&q, 128);
    ScreenQuadSetAlpha(&q, 100);
    ScreenQuadSetPos(&q, 40, 30);
    ScreenQuadDrawAt(&q, 40, 30);
    std::vector<DWORD> px = Pixels();
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 6; ++i) {
            const DWORD t = Texel(8 + i, 1 + j);
            DWORD want = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                const DWORD c = Mul((t >> shift) & 255, 128);
                const DWORD d = (back >> shift) & 255;
                want |= static_cast<DWORD>(std::lround((c * 100 + d * 155) / 255.0)) << shift;
            }
            EXPECT_EQ(At(px, 40 + i, 30 + j), want) << i << "," << j;
        }
    EXPECT_EQ(At(px, 46, 30), back & 0xFFFFFFu);
}

TEST_F(ScreenQuadTest, GaugeDrawsItsPercentOfTheWidthSqueezed) {
    ScreenQuadSetUV(&q, kTex, kTex, 8, 2, 0, 3);
    ScreenQuadSetPos(&q, 100, 100);
    ScreenQuadDrawGauge(&q, 50);
    // The texture coordinates stay: every second texel lands in the half width.
    ExpectPicture(100, 100, 4, 2, [](int i, int j) { return Texel(2 * i, 3 + j); });
    EXPECT_EQ(q.m_stCorner[0].x, 108.0f);
    EXPECT_EQ(q.m_stCorner[2].x, 108.0f);

    Clear(kBack);
    ScreenQuadDrawGauge(&q, 0);
    ExpectPicture(100, 100, 0, 0, [](int, int) { return 0u; });
    EXPECT_EQ(q.m_stCorner[0].x, 108.0f);

    ScreenQuadDrawGauge(&q, 100);
    ExpectPicture(100, 100, 8, 2, [](int i, int j) { return Texel(i, 3 + j); });
}

TEST_F(ScreenQuadTest, RotationTurnsAboutTheCentre) {
    ScreenQuadSetUV(&q, kTex, kTex, 4, 2, 3, 5);
    // Corners on half pixels, so that rounding in sine and cosine moves no edge.
    ScreenQuadDrawRotated(&q, 1.5707963f, 10.5f, 20.5f);
    // A quarter turn: the texture's top runs up the left side, its left at the bottom.
    ExpectPicture(10, 19, 2, 4, [](int i, int j) { return Texel(6 - j, 5 + i); });

    Clear(kBack);
    // At angle 0 the picture is upside down and mirrored: half a turn.
    ScreenQuadDrawRotated(&q, 0.0f, 50.5f, 60.5f);
    ExpectPicture(49, 60, 4, 2, [](int i, int j) { return Texel(6 - i, 6 - j); });

    // The corners stay turned for a plain draw until the next placing call.
    Clear(kBack);
    ScreenQuadDraw(&q);
    ExpectPicture(49, 60, 4, 2, [](int i, int j) { return Texel(6 - i, 6 - j); });
    ScreenQuadSetPos(&q, 0, 0);
    Clear(kBack);
    ScreenQuadDraw(&q);
    ExpectPicture(0, 0, 4, 2, [](int i, int j) { return Texel(3 + i, 5 + j); });
}

} // namespace
