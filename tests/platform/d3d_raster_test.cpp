// Pixels the software device draws, on small cases whose answers are known: texel-exact
// screen copies, the fill rule, stage and blend arithmetic, alpha and depth tests, lighting,
// fog, addressing, mip levels and clipping at the near plane.
#include "platform/d3dx.h"
#include "platform/testing.h"
#include "tests/support/d3d_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

class RasterTest : public ::testing::Test {
  protected:
    void SetUp() override { TestPlatformReset(); }
    void TearDown() override {
        d_.Free();
        EXPECT_EQ(TestD3DLiveObjects(), 0);
        TestD3DReset();
        TestPlatformReset();
    }

    // A target with screen-space drawing set up: no culling, no depth, no lighting.
    void Screen(D3DFORMAT format = D3DFMT_A8R8G8B8, int w = 32, int h = 32) {
        ASSERT_TRUE(d_.Make(w, h, format));
        dev = d_.dev;
        dev->SetVertexShader(kD3DTestScreenFvf);
        dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        dev->SetRenderState(D3DRS_LIGHTING, FALSE);
        dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    }
    // Stage 0 as the screen quads set it: texture times diffuse, colour and alpha.
    void Modulate(DWORD filter = D3DTEXF_POINT) {
        dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        dev->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
        dev->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
    }
    void Blend(DWORD src, DWORD dst) {
        dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        dev->SetRenderState(D3DRS_SRCBLEND, src);
        dev->SetRenderState(D3DRS_DESTBLEND, dst);
    }
    void Quad(float x0, float y0, float x1, float y1, DWORD color, float u0 = 0, float v0 = 0,
              float u1 = 1, float v1 = 1, float z = 0) {
        D3DTestScreenVertex q[4];
        D3DTestQuad(q, x0, y0, x1, y1, color, u0, v0, u1, v1, z);
        ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof q[0]), D3D_OK);
    }
    void Triangle(float x0, float y0, float x1, float y1, float x2, float y2, DWORD color) {
        D3DTestScreenVertex t[3] = {
            {x0, y0, 0, 1, color, 0, 0}, {x1, y1, 0, 1, color, 0, 0}, {x2, y2, 0, 1, color, 0, 0}};
        ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, t, sizeof t[0]), D3D_OK);
    }
    void Bind(IDirect3DTexture8* t) {
        ASSERT_NE(t, nullptr);
        dev->SetTexture(0, t);
        t->Release(); // the stage keeps it
    }

    D3DTestDevice d_;
    IDirect3DDevice8* dev = nullptr;
};

DWORD Texel(int x, int y) {
    return 0xFF000000u | x << 16 | y << 8 | ((x * 7 + y * 3) & 255);
}

// A rectangle of an atlas drawn at one texel per pixel, with the screen quad's texture
// coordinates ((x + 0.01) / width): every pixel is exactly its texel, none beside it drawn.
TEST_F(RasterTest, ScreenCopyOfAnAtlasRectangleIsTexelExact) {
    Screen();
    std::vector<DWORD> atlas(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            atlas[y * 64 + x] = Texel(x, y);
    Bind(D3DTestTexture(dev, 64, 64, D3DFMT_A8R8G8B8, atlas));
    Modulate();
    Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    const float sx = 13, sy = 21, w = 16, h = 9, px = 5, py = 3;
    Quad(px, py, px + w, py + h, 0xFFFFFFFFu, (sx + 0.01f) / 64, (sy + 0.01f) / 64,
         (sx + w + 0.01f) / 64, (sy + h + 0.01f) / 64);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool inside = x >= 5 && x < 21 && y >= 3 && y < 12;
            const DWORD want = inside ? Texel(13 + x - 5, 21 + y - 3) : 0xFF000000u;
            ASSERT_EQ(d_.Pixel(x, y), want) << x << "," << y;
        }
}

// Additive drawing counts how often each pixel is drawn: shapes cut into triangles that
// share edges (through pixel centres and between them) draw every covered pixel once.
TEST_F(RasterTest, TrianglesSharingAnEdgeDrawEveryPixelOnce) {
    Screen(D3DFMT_A8R8G8B8, 64, 64);
    Blend(D3DBLEND_ONE, D3DBLEND_ONE);
    const DWORD one = 0xFF000010u;
    Quad(2, 2, 12, 12, one);                // edges on pixel centres, diagonal through them
    Quad(14.5f, 3.25f, 25.75f, 17.5f, one); // edges between centres
    Triangle(30, 2, 40, 5, 34, 12, one);    // two triangles sharing a slanted edge
    Triangle(40, 5, 44, 14, 34, 12, one);
    // A fan of eight triangles around (16, 40), each edge shared with the next one.
    const float cx = 16, cy = 40;
    for (int i = 0; i < 8; ++i) {
        const float a0 = i * 0.785398f, a1 = (i + 1) * 0.785398f;
        Triangle(cx, cy, cx + 10 * std::cos(a0), cy + 10 * std::sin(a0), cx + 10 * std::cos(a1),
                 cy + 10 * std::sin(a1), one);
    }
    int square = 0, fractional = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const DWORD b = d_.Pixel(x, y) & 0xFF;
            ASSERT_TRUE(b == 0 || b == 0x10)
                << "pixel " << x << "," << y << " drawn " << b / 16 << " times";
            if (b && x < 14 && y < 14) ++square;
            if (b && x >= 14 && x < 28 && y < 20) ++fractional;
        }
    EXPECT_EQ(square, 100);         // columns and rows 2..11
    EXPECT_EQ(fractional, 11 * 14); // columns 15..25, rows 4..17
    for (int y = 2; y < 12; ++y)
        for (int x = 2; x < 12; ++x)
            EXPECT_EQ(d_.Pixel(x, y) & 0xFF, 0x10u);
    for (int y = 34; y <= 46; ++y) // inside the fan's octagon: no gaps
        for (int x = 10; x <= 22; ++x)
            EXPECT_EQ(d_.Pixel(x, y) & 0xFF, 0x10u) << x << "," << y;
    EXPECT_EQ(d_.Pixel(34, 8) & 0xFF, 0x10u); // on the shared slanted edge's side
}

// Texture 0x80C04020 times diffuse 0xFF808080, every channel rounded: 0x80602010.
TEST_F(RasterTest, ModulatedPixelValue) {
    struct Case {
        D3DFORMAT target;
        DWORD raw;
    } cases[] = {{D3DFMT_A8R8G8B8, 0x80602010u},
                 {D3DFMT_R5G6B5, (0x60u >> 3) << 11 | (0x20u >> 2) << 5 | 0x10u >> 3},
                 {D3DFMT_X1R5G5B5, (0x60u >> 3) << 10 | (0x20u >> 3) << 5 | 0x10u >> 3}};
    for (const Case& c : cases) {
        Screen(c.target, 8, 8);
        Bind(D3DTestTexture(dev, 1, 1, D3DFMT_A8R8G8B8, {0x80C04020u}));
        Modulate();
        Quad(0, 0, 8, 8, 0xFF808080u);
        EXPECT_EQ(d_.Raw(3, 3), c.raw) << c.target;
        d_.Free();
        TestPlatformReset();
    }
}

// Diffuse 0x80FF0000 over opaque blue with SRCALPHA / INVSRCALPHA: red 128, blue 127.
TEST_F(RasterTest, AlphaBlendedPixelValue) {
    struct Case {
        D3DFORMAT target;
        DWORD raw;
    } cases[] = {{D3DFMT_A8R8G8B8, 0xBF80007Fu}, {D3DFMT_R5G6B5, (0x80u >> 3) << 11 | 0x7Fu >> 3}};
    for (const Case& c : cases) {
        Screen(c.target, 8, 8);
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
        Modulate(); // no texture: the stage reads opaque white
        Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
        Quad(0, 0, 8, 8, 0x80FF0000u);
        EXPECT_EQ(d_.Raw(4, 4), c.raw) << c.target;
        d_.Free();
        TestPlatformReset();
    }
    // Additive (SRCALPHA, ONE) adds the source scaled by its alpha.
    Screen(D3DFMT_A8R8G8B8, 8, 8);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030u, 1.0f, 0);
    Modulate();
    Blend(D3DBLEND_SRCALPHA, D3DBLEND_ONE);
    Quad(0, 0, 8, 8, 0x80FF4000u);
    EXPECT_EQ(d_.Raw(4, 4) & 0xFFFFFF, 0x904030u); // 0x10 + 128, 0x20 + 32, 0x30 + 0
}

TEST_F(RasterTest, AlphaTestAtTheReference) {
    struct Case {
        DWORD func;
        bool drawn[3]; // texel alphas 0x0F, 0x10, 0x11
    } cases[] = {{D3DCMP_GREATEREQUAL, {false, true, true}},
                 {D3DCMP_GREATER, {false, false, true}},
                 {D3DCMP_LESS, {true, false, false}},
                 {D3DCMP_EQUAL, {false, true, false}}};
    for (const Case& c : cases) {
        Screen(D3DFMT_A8R8G8B8, 4, 1);
        Bind(D3DTestTexture(dev, 3, 1, D3DFMT_A8R8G8B8, {0x0FFFFFFFu, 0x10FFFFFFu, 0x11FFFFFFu}));
        Modulate();
        dev->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        dev->SetRenderState(D3DRS_ALPHAREF, 0x10);
        dev->SetRenderState(D3DRS_ALPHAFUNC, c.func);
        Quad(0, 0, 3, 1, 0xFFFFFFFFu, 0.01f / 3, 0, 3.01f / 3, 1);
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(d_.Pixel(x, 0), c.drawn[x] ? 0xFFFFFFFFu : 0xFF000000u)
                << c.func << " texel " << x;
        d_.Free();
        TestPlatformReset();
    }
}

TEST_F(RasterTest, DepthTestKeepsTheNearerQuadInEitherOrder) {
    struct Case {
        bool nearFirst;
        BOOL depthWrite;
        DWORD expect;
    } cases[] = {{true, TRUE, 0xFFFF0000u}, {false, TRUE, 0xFFFF0000u}, {true, FALSE, 0xFF0000FFu}};
    for (const Case& c : cases) {
        Screen(D3DFMT_R5G6B5, 8, 8);
        dev->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        dev->SetRenderState(D3DRS_ZWRITEENABLE, c.depthWrite);
        Modulate();
        if (c.nearFirst) {
            Quad(0, 0, 8, 8, 0xFFFF0000u, 0, 0, 1, 1, 0.25f);
            Quad(0, 0, 8, 8, 0xFF0000FFu, 0, 0, 1, 1, 0.75f);
        } else {
            Quad(0, 0, 8, 8, 0xFF0000FFu, 0, 0, 1, 1, 0.75f);
            Quad(0, 0, 8, 8, 0xFFFF0000u, 0, 0, 1, 1, 0.25f);
        }
        EXPECT_EQ(d_.Pixel(4, 4), c.expect) << c.nearFirst << c.depthWrite;
        d_.Free();
        TestPlatformReset();
    }
}

// ---- World geometry --------------------------------------------------------------------

class WorldTest : public RasterTest {
  protected:
    void World(int w = 32, int h = 32) {
        Screen(D3DFMT_A8R8G8B8, w, h);
        dev->SetVertexShader(kD3DTestWorldFvf);
    }
    // With identity transforms a quad from (-1, -1) to (1, 1) covers the whole viewport.
    void FullQuad(float z, DWORD color, float nz = 1.0f) {
        D3DTestWorldVertex q[4] = {{1, 1, z, 0, 0, nz, color, 1, 0},
                                   {-1, 1, z, 0, 0, nz, color, 0, 0},
                                   {1, -1, z, 0, 0, nz, color, 1, 1},
                                   {-1, -1, z, 0, 0, nz, color, 0, 1}};
        ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof q[0]), D3D_OK);
    }
    static int Red(DWORD c) { return static_cast<int>((c >> 16) & 255); }
    static int Green(DWORD c) { return static_cast<int>((c >> 8) & 255); }
    static int Blue(DWORD c) { return static_cast<int>(c & 255); }
};

// Emissive 0 + ambient material x ambient state + light ambient x ambient material + diffuse
// material x light diffuse x N.L, per channel.
TEST_F(WorldTest, LitQuadColourComesFromLightAndMaterial) {
    World();
    dev->SetRenderState(D3DRS_LIGHTING, TRUE);
    dev->SetRenderState(D3DRS_COLORVERTEX, FALSE);
    dev->SetRenderState(D3DRS_AMBIENT, 0xFF404040u);
    D3DMATERIAL8 m{};
    m.Diffuse = {0.5f, 0.5f, 0.5f, 1.0f};
    m.Ambient = {0.2f, 0.2f, 0.2f, 1.0f};
    dev->SetMaterial(&m);
    struct Case {
        D3DVECTOR dir;
        float r, g, b; // 0..1
    } cases[] = {
        {{0, 0, -1}, 0.0502f + 0.02f + 0.4f, 0.0502f + 0.02f + 0.3f, 0.0502f + 0.02f + 0.2f},
        {{0, -0.8660254f, -0.5f}, 0.0702f + 0.2f, 0.0702f + 0.15f, 0.0702f + 0.1f},
        {{0, 0, 1}, 0.0702f, 0.0702f, 0.0702f}, // lit from behind: ambient only
    };
    for (const Case& c : cases) {
        D3DLIGHT8 l{};
        l.Type = D3DLIGHT_DIRECTIONAL;
        l.Diffuse = {0.8f, 0.6f, 0.4f, 1.0f};
        l.Ambient = {0.1f, 0.1f, 0.1f, 1.0f};
        l.Direction = c.dir;
        dev->SetLight(0, &l);
        dev->LightEnable(0, TRUE);
        FullQuad(0.5f, 0xFFFFFFFFu);
        const DWORD p = d_.Pixel(16, 16);
        EXPECT_NEAR(Red(p), c.r * 255, 1.0) << c.dir.z;
        EXPECT_NEAR(Green(p), c.g * 255, 1.0) << c.dir.z;
        EXPECT_NEAR(Blue(p), c.b * 255, 1.0) << c.dir.z;
    }
    // With vertex colour on, the vertex's diffuse replaces the material's.
    dev->SetRenderState(D3DRS_COLORVERTEX, TRUE);
    D3DLIGHT8 l{};
    l.Type = D3DLIGHT_DIRECTIONAL;
    l.Diffuse = {1, 1, 1, 1};
    l.Direction = {0, 0, -1};
    dev->SetLight(0, &l);
    dev->SetRenderState(D3DRS_AMBIENT, 0);
    FullQuad(0.5f, 0xFF00FF00u);
    EXPECT_EQ(d_.Pixel(16, 16), 0xFF00FF00u);
}

TEST_F(WorldTest, FogAtStartAndEndDistance) {
    struct Case {
        float start, end;
        BOOL range;
        DWORD expect; // the quad is red at view depth 0.5, its corners 1.5 away
    } cases[] = {{0.5f, 1.0f, FALSE, 0xFFFF0000u}, // at the start: no fog
                 {0.0f, 0.5f, FALSE, 0xFF00FF00u}, // at the end: all fog colour
                 {0.5f, 1.5f, TRUE, 0xFF00FF00u},  // by range the corners are at the end
                 {0.25f, 0.75f, FALSE, 0}};        // half way
    for (const Case& c : cases) {
        World();
        dev->SetRenderState(D3DRS_FOGENABLE, TRUE);
        dev->SetRenderState(D3DRS_FOGCOLOR, 0xFF00FF00u);
        dev->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
        dev->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
        dev->SetRenderState(D3DRS_RANGEFOGENABLE, c.range);
        dev->SetRenderState(D3DRS_FOGSTART, D3DFloatBits(c.start));
        dev->SetRenderState(D3DRS_FOGEND, D3DFloatBits(c.end));
        FullQuad(0.5f, 0xFFFF0000u);
        const DWORD p = d_.Pixel(16, 16);
        if (c.expect) {
            EXPECT_EQ(p, c.expect) << c.start << " " << c.end;
        } else {
            EXPECT_NEAR(Red(p), 128, 1);
            EXPECT_NEAR(Green(p), 127, 1);
        }
        d_.Free();
        TestPlatformReset();
    }
}

// A 4 x 1 texture across 8 pixels with u from 0 to 2: the right half repeats the texture
// when wrapping and repeats the last texel when clamping; bilinear filtering at the left
// edge reaches round to the last texel only when wrapping.
TEST_F(RasterTest, ClampVersusWrapAtTheEdge) {
    const std::vector<DWORD> texels = {0xFF000000u, 0xFF404040u, 0xFF808080u, 0xFFFFFFFFu};
    for (DWORD address : {D3DTADDRESS_WRAP, D3DTADDRESS_CLAMP}) {
        Screen(D3DFMT_A8R8G8B8, 8, 2);
        Bind(D3DTestTexture(dev, 4, 1, D3DFMT_A8R8G8B8, texels));
        Modulate(D3DTEXF_POINT);
        dev->SetTextureStageState(0, D3DTSS_ADDRESSU, address);
        dev->SetTextureStageState(0, D3DTSS_ADDRESSV, address);
        Quad(0, 0, 8, 1, 0xFFFFFFFFu, 0.125f, 0, 2.125f, 1); // pixel centres on texel centres
        for (int x = 0; x < 8; ++x) {
            const DWORD want =
                x < 4 ? texels[x] : (address == D3DTADDRESS_WRAP ? texels[x - 4] : texels[3]);
            EXPECT_EQ(d_.Pixel(x, 0), want) << address << " pixel " << x;
        }
        Modulate(D3DTEXF_LINEAR);
        Quad(0, 1, 8, 2, 0xFFFFFFFFu, 0, 0, 2, 1);
        const int left = static_cast<int>(d_.Pixel(0, 1) & 255);
        if (address == D3DTADDRESS_WRAP)
            EXPECT_NEAR(left, 128, 1); // half of the last texel, half of the first
        else
            EXPECT_EQ(left, 0);
        d_.Free();
        TestPlatformReset();
    }
}

// Each level of a 16 x 16 chain a flat colour of its own: a quad drawn 2 x 2 pixels with mip
// filtering reads level 3 (8 texels per pixel); without it, level 0.
TEST_F(RasterTest, MipFilterPicksTheLevelOfTheTriangle) {
    const DWORD colors[5] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu};
    for (DWORD mip : {D3DTEXF_NONE, D3DTEXF_POINT}) {
        Screen(D3DFMT_A8R8G8B8, 8, 8);
        IDirect3DTexture8* t = nullptr;
        ASSERT_EQ(dev->CreateTexture(16, 16, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
        ASSERT_EQ(t->GetLevelCount(), 5u);
        for (UINT level = 0; level < 5; ++level) {
            D3DSURFACE_DESC desc;
            t->GetLevelDesc(level, &desc);
            D3DLOCKED_RECT lr;
            ASSERT_EQ(t->LockRect(level, &lr, nullptr, 0), D3D_OK);
            for (UINT y = 0; y < desc.Height; ++y)
                for (UINT x = 0; x < desc.Width; ++x)
                    reinterpret_cast<DWORD*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch)[x] =
                        colors[level];
            t->UnlockRect(level);
        }
        Bind(t);
        Modulate();
        dev->SetTextureStageState(0, D3DTSS_MIPFILTER, mip);
        Quad(2, 2, 4, 4, 0xFFFFFFFFu);
        EXPECT_EQ(d_.Pixel(2, 2), mip == D3DTEXF_NONE ? colors[0] : colors[3]);
        d_.Free();
        TestPlatformReset();
    }
}

// A floor triangle reaching behind the eye: only its part in front of the near plane is
// drawn, so nothing appears above the horizon; unclipped, the vertex behind the eye would
// project into the upper half.
TEST_F(WorldTest, TriangleCrossingTheNearPlaneIsClipped) {
    World(64, 64);
    D3DXMATRIX proj;
    D3DXMatrixPerspectiveFovRH(&proj, 1.5707963f, 1.0f, 1.0f, 100.0f);
    dev->SetTransform(D3DTS_PROJECTION, &proj);
    D3DTestWorldVertex t[3] = {{-2, -1, -3, 0, 1, 0, 0xFFFFFFFFu, 0, 0},
                               {2, -1, -3, 0, 1, 0, 0xFFFFFFFFu, 0, 0},
                               {0, -1, 3, 0, 1, 0, 0xFFFFFFFFu, 0, 0}};
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, t, sizeof t[0]), D3D_OK);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(d_.Pixel(x, y), 0xFF000000u) << x << "," << y;
    // Points of the floor in front of the eye land where the projection puts them.
    for (float z : {-2.9f, -2.0f, -1.2f}) {
        D3DXVECTOR3 p(0, -1, z), s;
        D3DXVec3TransformCoord(&s, &p, &proj);
        const int px = static_cast<int>((s.x + 1) * 32), py = static_cast<int>((1 - s.y) * 32);
        EXPECT_EQ(d_.Pixel(px, py), 0xFFFFFFFFu) << z;
    }
    // Wholly behind the eye: nothing.
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    for (D3DTestWorldVertex& v : t)
        v.z = 3 + v.z + 3;
    dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, t, sizeof t[0]);
    for (DWORD p : d_.Pixels())
        ASSERT_EQ(p, 0xFF000000u);
}

// A wall receding from x = -1 at depth 2 to x = 1 at depth 10, black on its first half and
// white on its second: the pixel at screen x 30 shows u 0.35 (black) with perspective, where
// straight screen-space interpolation would give u 0.73.
TEST_F(WorldTest, TexturesArePerspectiveCorrect) {
    World(64, 64);
    D3DXMATRIX proj;
    D3DXMatrixPerspectiveFovRH(&proj, 1.5707963f, 1.0f, 1.0f, 100.0f);
    dev->SetTransform(D3DTS_PROJECTION, &proj);
    Bind(D3DTestTexture(dev, 2, 1, D3DFMT_A8R8G8B8, {0xFF000000u, 0xFFFFFFFFu}));
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
    D3DTestWorldVertex q[4] = {{1, 1, -10, 0, 0, 1, 0xFFFFFFFFu, 1, 0},
                               {-1, 1, -2, 0, 0, 1, 0xFFFFFFFFu, 0, 0},
                               {1, -1, -10, 0, 0, 1, 0xFFFFFFFFu, 1, 1},
                               {-1, -1, -2, 0, 0, 1, 0xFFFFFFFFu, 0, 1}};
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof q[0]), D3D_OK);
    EXPECT_EQ(d_.Pixel(30, 32), 0xFF000000u);
    EXPECT_EQ(d_.Pixel(34, 32), 0xFFFFFFFFu);
    EXPECT_EQ(d_.Pixel(18, 32), 0xFF000000u);
    EXPECT_EQ(d_.Pixel(40, 32), 0xFF0000FFu); // beyond the wall's far edge (x 35.2)
}

// The W buffer orders two quads at view depths 3 and 6 whichever is drawn first.
TEST_F(WorldTest, WBufferOrdersByViewDepth) {
    for (bool nearFirst : {true, false}) {
        World();
        dev->SetRenderState(D3DRS_ZENABLE, D3DZB_USEW);
        D3DXMATRIX proj;
        D3DXMatrixPerspectiveFovRH(&proj, 1.0f, 1.0f, 0.1f, 250.0f);
        dev->SetTransform(D3DTS_PROJECTION, &proj);
        auto quad = [&](float z, DWORD color) {
            D3DTestWorldVertex q[4] = {{4, 4, z, 0, 0, 1, color, 0, 0},
                                       {-4, 4, z, 0, 0, 1, color, 0, 0},
                                       {4, -4, z, 0, 0, 1, color, 0, 0},
                                       {-4, -4, z, 0, 0, 1, color, 0, 0}};
            dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof q[0]);
        };
        if (nearFirst)
            quad(-3, 0xFFFF0000u), quad(-6, 0xFF0000FFu);
        else
            quad(-6, 0xFF0000FFu), quad(-3, 0xFFFF0000u);
        EXPECT_EQ(d_.Pixel(16, 16), 0xFFFF0000u) << nearFirst;
        d_.Free();
        TestPlatformReset();
    }
}

TEST_F(RasterTest, CullModesByScreenWinding) {
    struct Case {
        DWORD cull;
        bool clockwiseDrawn, counterDrawn;
    } cases[] = {{D3DCULL_CCW, true, false}, {D3DCULL_CW, false, true}, {D3DCULL_NONE, true, true}};
    for (const Case& c : cases) {
        Screen(D3DFMT_A8R8G8B8, 16, 8);
        dev->SetRenderState(D3DRS_CULLMODE, c.cull);
        Triangle(0, 0, 8, 0, 0, 8, 0xFFFFFFFFu);  // clockwise on the screen (y down)
        Triangle(8, 0, 8, 8, 16, 0, 0xFFFFFFFFu); // counter-clockwise
        EXPECT_EQ(d_.Pixel(1, 1) == 0xFFFFFFFFu, c.clockwiseDrawn) << c.cull;
        EXPECT_EQ(d_.Pixel(10, 1) == 0xFFFFFFFFu, c.counterDrawn) << c.cull;
        d_.Free();
        TestPlatformReset();
    }
}

// Indexed lists with 16- and 32-bit indices draw what the strip draws; a triangle naming a
// vertex outside the given range is dropped alone.
TEST_F(RasterTest, IndexedListsWithBothIndexSizes) {
    Screen(D3DFMT_A8R8G8B8, 16, 16);
    D3DTestScreenVertex q[4];
    D3DTestQuad(q, 2, 2, 10, 10, 0xFFFFFFFFu);
    dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof q[0]);
    const std::vector<DWORD> strip = d_.Pixels();
    const uint16_t i16[6] = {0, 1, 2, 2, 1, 3};
    const uint32_t i32[6] = {0, 1, 2, 2, 1, 3};
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(dev->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, i16, D3DFMT_INDEX16, q,
                                          sizeof q[0]),
              D3D_OK);
    EXPECT_EQ(d_.Pixels(), strip);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    ASSERT_EQ(dev->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, i32, D3DFMT_INDEX32, q,
                                          sizeof q[0]),
              D3D_OK);
    EXPECT_EQ(d_.Pixels(), strip);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    const uint16_t bad[6] = {0, 1, 2, 2, 1, 7};
    dev->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, bad, D3DFMT_INDEX16, q, sizeof q[0]);
    EXPECT_EQ(d_.Pixel(9, 2), 0xFFFFFFFFu); // first triangle (top right, top left, bottom right)
    EXPECT_EQ(d_.Pixel(2, 9), 0xFF000000u); // the second one was dropped
    EXPECT_EQ(dev->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, i16, D3DFMT_A8R8G8B8, q,
                                          sizeof q[0]),
              D3DERR_INVALIDCALL);
}

// Every texture format reads back as the ARGB its bits stand for.
TEST_F(RasterTest, TextureFormatsSampleAsTheirBits) {
    auto expand = [](DWORD v, int bits) {
        return bits == 8 ? v : (v << (8 - bits)) | (v >> (2 * bits - 8));
    };
    const DWORD c = 0x80C46A1Du;
    struct Case {
        D3DFORMAT format;
        int a, r, g, b; // bits per channel, 0 for none
    } cases[] = {{D3DFMT_A8R8G8B8, 8, 8, 8, 8}, {D3DFMT_X8R8G8B8, 0, 8, 8, 8},
                 {D3DFMT_R5G6B5, 0, 5, 6, 5},   {D3DFMT_X1R5G5B5, 0, 5, 5, 5},
                 {D3DFMT_A1R5G5B5, 1, 5, 5, 5}, {D3DFMT_A4R4G4B4, 4, 4, 4, 4}};
    for (const Case& k : cases) {
        Screen(D3DFMT_A8R8G8B8, 2, 2);
        Bind(D3DTestTexture(dev, 1, 1, k.format, {c}));
        dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        Quad(0, 0, 2, 2, 0xFFFFFFFFu);
        auto chan = [&](int shift, int bits) {
            if (bits == 0) return 255u;
            if (bits == 1) return ((c >> shift) & 255) >= 128 ? 255u : 0u;
            if (bits == 4) return (((c >> shift) & 255) >> 4) * 17;
            return expand(((c >> shift) & 255) >> (8 - bits), bits);
        };
        const DWORD want =
            chan(24, k.a) << 24 | chan(16, k.r) << 16 | chan(8, k.g) << 8 | chan(0, k.b);
        EXPECT_EQ(d_.Raw(1, 1), want) << k.format;
        d_.Free();
        TestPlatformReset();
    }
}

// Light map style: stage 1 modulates what stage 0 made with its own texture and coordinates.
TEST_F(RasterTest, SecondStageModulatesTheFirst) {
    Screen(D3DFMT_A8R8G8B8, 4, 4);
    struct TwoSetVertex {
        float x, y, z, rhw;
        DWORD color;
        float u0, v0, u1, v1;
    } q[4] = {{4, 0, 0, 1, 0xFFFFFFFFu, 1, 0, 0, 0},
              {0, 0, 0, 1, 0xFFFFFFFFu, 0, 0, 0, 0},
              {4, 4, 0, 1, 0xFFFFFFFFu, 1, 1, 0, 0},
              {0, 4, 0, 1, 0xFFFFFFFFu, 0, 1, 0, 0}};
    dev->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2);
    Bind(D3DTestTexture(dev, 1, 1, D3DFMT_A8R8G8B8, {0xFFFF8040u}));
    IDirect3DTexture8* light = D3DTestTexture(dev, 1, 1, D3DFMT_A8R8G8B8, {0xFF808080u});
    dev->SetTexture(1, light);
    light->Release();
    Modulate();
    dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    dev->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    dev->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    dev->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    ASSERT_EQ(dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof q[0]), D3D_OK);
    EXPECT_EQ(d_.Raw(2, 2), 0xFF804020u);
    dev->SetTexture(1, nullptr);
}

// Wild coordinates (far outside the screen, slivers, NaN, w near 0) must neither crash nor
// write outside the target; the sanitizer build checks the memory.
TEST_F(WorldTest, WildGeometryStaysInsideTheTarget) {
    World(40, 30);
    Bind(D3DTestTexture(dev, 4, 4, D3DFMT_A8R8G8B8, std::vector<DWORD>(16, 0x80FFFFFFu)));
    D3DXMATRIX proj;
    D3DXMatrixPerspectiveFovRH(&proj, 1.0f, 1.333f, 0.1f, 250.0f);
    dev->SetTransform(D3DTS_PROJECTION, &proj);
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_USEW);
    Blend(D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA);
    Modulate(D3DTEXF_LINEAR);
    dev->SetRenderState(D3DRS_LIGHTING, TRUE);
    dev->LightEnable(0, TRUE);
    dev->SetRenderState(D3DRS_FOGENABLE, TRUE);
    dev->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    dev->SetRenderState(D3DRS_RANGEFOGENABLE, TRUE);
    unsigned seed = 12345;
    auto rnd = [&](float range) {
        seed = seed * 1103515245u + 12345u;
        return (static_cast<float>((seed >> 8) & 0xFFFF) / 65535.0f - 0.5f) * range;
    };
    const float ranges[] = {2.0f, 50.0f, 1e4f, 1e8f};
    for (int i = 0; i < 400; ++i) {
        const float r = ranges[i % 4];
        D3DTestWorldVertex t[3];
        for (D3DTestWorldVertex& v : t)
            v = {rnd(r), rnd(r), rnd(r) - 1.0f, 0, 0, 1, 0xFFFFFFFFu, rnd(100.0f), rnd(100.0f)};
        if (i % 50 == 7) t[1].x = std::nanf("");
        if (i % 50 == 8) t[0].u = t[2].nz = std::nanf("");
        dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, t, sizeof t[0]);
    }
    dev->SetVertexShader(kD3DTestScreenFvf);
    for (int i = 0; i < 400; ++i) {
        const float r = ranges[i % 4];
        D3DTestScreenVertex t[3];
        for (D3DTestScreenVertex& v : t)
            v = {rnd(r), rnd(r), rnd(2.0f), 1.0f + rnd(1.0f), 0xFFFFFFFFu, rnd(10.0f), rnd(10.0f)};
        if (i % 50 == 9) t[2].rhw = 0.0f;
        if (i % 50 == 10) t[1].v = t[0].z = std::nanf("");
        dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, t, sizeof t[0]);
    }
    SUCCEED();
}

// Operations and modifiers beyond the simple forms take the general path.
TEST_F(RasterTest, GeneralStageOperations) {
    Screen(D3DFMT_A8R8G8B8, 4, 4);
    Bind(D3DTestTexture(dev, 1, 1, D3DFMT_A8R8G8B8, {0x80C04020u}));
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE | D3DTA_COMPLEMENT);
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    Quad(0, 0, 4, 4, 0x40F0E0D0u);
    EXPECT_EQ(d_.Raw(1, 1), 0x40CF5F4Fu); // texture + (1 - diffuse), diffuse alpha
    // Stage 1 selecting its own texture replaces the colour and keeps stage 0's alpha.
    IDirect3DTexture8* second = D3DTestTexture(dev, 1, 1, D3DFMT_A8R8G8B8, {0x11223344u});
    dev->SetTexture(1, second);
    second->Release();
    dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    Quad(0, 0, 4, 4, 0x40F0E0D0u);
    EXPECT_EQ(d_.Raw(1, 1), 0x40223344u);
    dev->SetTexture(1, nullptr);
}

} // namespace
