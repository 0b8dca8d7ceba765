// The demo effect page and the effects drawn from it: every frame and glyph is painted where
// the client cuts it, the page and the glyph atlas load through the scene objects and the
// texture cache, and a picture of bursts and rising numbers (written as a PNG to look at).
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/floating_numbers.h"
#include "engine/particles.h"
#include "engine/texture_cache.h"
#include "platform/testing.h"
#include "shell/random.h"
#include "shell/shell.h"
#include "tests/support/d3d_fixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/png_writer.h"
#include "tools/demodata/demodata.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// The first test paints the demo page in memory and checks it pixel by pixel against the frame and
// glyph rectangles. The fixture instead writes the demo data to a scratch directory, lets the
// scene objects load it, and gives one camera's planes to both the particle and the number system.
// Its burst helpers fill the shared request stEmitterDesc and emit it at once, Number does the
// same with stFloatingNumberDesc, and Tick ages both systems together. Render then draws the
// particles before the numbers and reads the pixels back. Requests must come before the last Tick,
// and the device must outlive the scene objects.
constexpr int kPage = kEffectPageSize;

// The page starts as 0xDEADBEEF rather than zero, so a pixel the painter never writes fails the
// check that everything outside the rectangles is clear.
std::vector<uint32_t> DemoPage() {
    std::vector<uint32_t> px(size_t(kPage) * kPage, 0xDEADBEEFu);
    DemoEffectPaint(px.data());
    return px;
}

// Right and bottom edges are outside. Digit 0 starts at column 382 and is 12 wide, so it covers
// 382 to 393; column 394 is the gap before digit 1 at 395 and must stay clear.
bool Inside(int x, int y, float left, float top, float w, float h) {
    return x >= left && x < left + w && y >= top && y < top + h;
}

// ---- The page -----------------------------------------------------------------------------

TEST(DemoEffectPage, EveryFrameAndGlyphIsPaintedInItsRectangleAndNothingElse) {
    const std::vector<uint32_t> px = DemoPage();
    auto at = [&](int x, int y) { return px[size_t(y) * kPage + x]; };
    for (int f = 0; f < kEffectFrameCount; ++f) {
        const ParticleFrameRect& r = kEffectFrames[f];
        int painted = 0;
        // A pixel counts as painted from alpha 16 up, so a barely visible haze does not pass for a
        // picture. More than a thirtieth of the rectangle must count: a 30 by 30 frame needs at
        // least 31 such pixels.
        for (int y = int(r.top); y < int(r.top + r.height); ++y)
            for (int x = int(r.left); x < int(r.left + r.width); ++x)
                painted += (at(x, y) >> 24) >= 16;
        EXPECT_GT(painted, r.width * r.height / 30) << "frame " << f;
    }
    // Outside the frames and the glyphs the page is clear.
    for (int y = 0; y < kPage; ++y)
        for (int x = 0; x < kPage; ++x) {
            bool used = Inside(x, y, kSpriteLeft, kSpriteTop, kSpriteWidth, kSpriteHeight);
            for (int d = 0; d < 10 && !used; ++d)
                used =
                    Inside(x, y, kDigitLeft + kDigitStep * d, kDigitTop, kDigitWidth, kDigitHeight);
            for (const ParticleFrameRect& r : kEffectFrames)
                used = used || Inside(x, y, r.left, r.top, r.width, r.height);
            if (!used) {
                // ASSERT ends the test at the first stray pixel; with EXPECT a wrongly placed
                // frame would report thousands.
                ASSERT_EQ(at(x, y), 0u) << "stray paint at " << x << "," << y;
            }
        }
    // The loops above skip whatever lies in a rectangle, so this still fails if a frame or glyph
    // comes to cover the blank pixel, which the numbers use as their empty glyph.
    EXPECT_EQ(at(int(kBlankLeft), int(kBlankTop)), 0u);

    // Ten different digits, each white ink in a dark edge; 1 has the least ink, 8 the most.
    std::set<std::vector<uint32_t>> shapes;
    int ink[10] = {};
    for (int d = 0; d < 10; ++d) {
        std::vector<uint32_t> cell;
        for (int y = 0; y < int(kDigitHeight); ++y)
            for (int x = 0; x < int(kDigitWidth); ++x) {
                const uint32_t p = at(int(kDigitLeft + kDigitStep * d) + x, int(kDigitTop) + y);
                // The numbers use this page as A1R5G5B5, where alpha has a single bit, so a soft
                // edge could not survive the load. Each pixel must be fully clear or fully opaque.
                EXPECT_TRUE(p == 0 || (p >> 24) == 0xFF) << "digit " << d << ": soft alpha";
                // Only pure white counts as ink; the dark edge is opaque too but is left out.
                ink[d] += p == 0xFFFFFFFFu;
                cell.push_back(p);
            }
        shapes.insert(cell);
    }
    // Equal cells collapse in the set, so two digits with the same picture would leave nine
    // entries.
    EXPECT_EQ(shapes.size(), 10u);
    for (int d = 0; d < 10; ++d) {
        EXPECT_GE(ink[d], ink[1]) << d;
        EXPECT_LE(ink[d], ink[8]) << d;
    }
    int spriteInk = 0;
    for (int y = 0; y < int(kSpriteHeight); ++y)
        for (int x = 0; x < int(kSpriteWidth); ++x)
            spriteInk += at(int(kSpriteLeft) + x, int(kSpriteTop) + y) == 0xFFFFFFFFu;
    EXPECT_GT(spriteInk, 60);

    // The picture is written only when the variable names a file, so an ordinary run leaves
    // nothing behind.
    if (const char* out = getenv("ORVANE_EFFECT_PAGE_PNG"); out && *out) {
        // Over a dark checker, so that soft white shapes show.
        std::vector<uint32_t> shown(px.size());
        for (int y = 0; y < kPage; ++y)
            for (int x = 0; x < kPage; ++x) {
                // Each channel is blended over the checker by the pixel's alpha. White at alpha
                // 128 over 0x20 gives (255 * 128 + 32 * 127) / 255 = 143. The division happens
                // before the shift, which puts the result back in its channel.
                const uint32_t p = at(x, y), a = p >> 24;
                const uint32_t back = ((x / 8 + y / 8) & 1) ? 0x30 : 0x20;
                uint32_t rgb = 0;
                for (int sh = 0; sh < 24; sh += 8)
                    rgb |= (((p >> sh) & 0xFF) * a + back * (255 - a)) / 255 << sh;
                shown[size_t(y) * kPage + x] = rgb;
            }
        ASSERT_TRUE(PngWriteXrgb(out, shown, kPage, kPage));
        printf("effect page picture: %s\n", out);
    }
}

// ---- Bursts and numbers ----------------------------------------------------------------

class EffectsPictureTest : public ::testing::Test {
  protected:
    static constexpr int kW = 800, kH = 600;
    static constexpr DWORD kBackground = 0xFF46523Cu;
    D3DTestDevice screen;
    ScratchDir dir;
    D3DXMATRIX view, proj;
    D3DXVECTOR3 viewDir;
    // A quarter turn, which is the heading along +y; the pitch is filled in by CameraPlace.
    float yaw = 1.5708f, pitch = 0;

    // The order matters: the demo files must exist and the directory be entered before the scene
    // objects load their textures by relative path, and lpDev must be set before they are created.
    void SetUp() override {
        TestPlatformReset();
        ASSERT_TRUE(DemoDataWrite(dir.path().c_str())) << DemoDataError();
        dir.Enter();
        snprintf(szTextureExt, sizeof szTextureExt, "%s", "txb");
        ASSERT_TRUE(screen.Make(kW, kH, D3DFMT_X8R8G8B8));
        lpDev = screen.dev;
        ASSERT_EQ(SceneObjectsCreate(), 1u);
        // A fixed seed makes the random angles, lives and sizes, and so the picture, the same in
        // each run.
        RandomInit(2024);
        CameraPlace();
    }
    // Takes things down in reverse: the scene objects go while lpDev still points to the device,
    // and only then is the device freed.
    void TearDown() override {
        stEffectDrawCalls = kEffectDrawCallsDevice;
        SceneObjectsDelete();
        lpDev = nullptr;
        screen.Free();
        TestPlatformReset();
    }

    // The follow camera's start pose over the origin: 80 away, 45 degrees down, looking along
    // +y. The device takes its transforms and the effects its frustum, as the play frame
    // hands them over.
    void CameraPlace() {
        // 45 degrees times 0.01745, the rounded degree factor that the bursts below use as well.
        pitch = 0.78525f;
        const D3DXVECTOR3 at(0, 0, 4), up(0, 0, 1);
        // The pitch splits the distance of 80 into about 56.6 back along y and 56.6 up, so the eye
        // sits near (0, -56.6, 60.6).
        const D3DXVECTOR3 eye(0, at.y - 80.0f * std::cos(pitch), at.z + 80.0f * std::sin(pitch));
        D3DXMatrixLookAtRH(&view, &eye, &at, &up);
        // 0.5 is the vertical opening in radians. At distance 80 the view is about 2 * 80 *
        // tan(0.25) = 41 units high and 54 wide, which bounds where the bursts can be placed.
        D3DXMatrixPerspectiveFovRH(&proj, 0.5f, float(kW) / kH, 0.1f, 250.0f);
        D3DXMATRIX world;
        D3DXMatrixIdentity(&world);
        lpDev->SetTransform(D3DTS_WORLD, &world);
        lpDev->SetTransform(D3DTS_VIEW, &view);
        lpDev->SetTransform(D3DTS_PROJECTION, &proj);
        D3DXVECTOR3 d(at.x - eye.x, at.y - eye.y, at.z - eye.z);
        D3DXVec3Normalize(&viewDir, &d);
        // The side planes of view x projection: clip w + x, w - x, w - y, w + y.
        D3DXMATRIX m;
        // D3DX multiplies row vectors from the left, so clip x, y and w are the products with
        // columns 0, 1 and 3. That is why the planes are built from columns, not rows.
        D3DXMatrixMultiply(&m, &view, &proj);
        FrustumPlanes f;
        // Plane i is column 3 plus sign times the chosen column. For i = 1 that is w - x, which is
        // positive left of the right screen edge, so a point in view is on the positive side of
        // all four.
        const float sign[4] = {1, -1, -1, 1};
        const int column[4] = {0, 0, 1, 1};
        for (int i = 0; i < 4; ++i) {
            float p[4];
            for (int r = 0; r < 4; ++r)
                p[r] = m.m[r][3] + sign[i] * m.m[r][column[i]];
            // Dividing all four numbers, d included, by the normal's length makes a plane's value
            // a distance in world units. Culling with a margin of the size depends on that.
            const float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            for (int k = 0; k < 4; ++k)
                f.m_fPlane[i][k] = p[k] / len;
        }
        ParticleSystemSetFrustum(&f);
        FloatingNumbersSetFrustum(&f);
    }

    // Where a world point lands on the screen.
    void Project(const D3DXVECTOR3& p, int* x, int* y) const {
        D3DXMATRIX m;
        D3DXMatrixMultiply(&m, &view, &proj);
        D3DXVECTOR3 c;
        // TransformCoord also divides by w, giving -1 to 1 across the screen. Screen y grows
        // downwards, hence 1 - c.y: clip y 1 is row 0 and clip y -1 is row 600.
        D3DXVec3TransformCoord(&c, &p, &m);
        *x = int((c.x + 1) * 0.5f * kW), *y = int((1 - c.y) * 0.5f * kH);
    }

    // One call is one tick of age for particles and numbers alike. CameraPlace holds the downward
    // pitch as positive, so it is negated here.
    void Tick() {
        ParticleSystemUpdate(yaw, -pitch, &viewDir);
        FloatingNumbersUpdate(yaw, -pitch, &viewDir);
    }

    // The request is shared, so whatever the last burst set would leak into the next one. After
    // the clear, each option a burst does not mention is zero, that is off.
    static EmitterDesc& Cleared() {
        memset(&stEmitterDesc, 0, sizeof stEmitterDesc);
        return stEmitterDesc;
    }
    // Start and end are the same, so the colour ramp is flat and only the fades change a
    // particle's look.
    static void Colour(EmitterDesc& d, float r, float g, float b, float a) {
        const float c[4] = {r, g, b, a};
        memcpy(d.m_colStart, c, sizeof c);
        memcpy(d.m_colEnd, c, sizeof c);
    }
    // The flag and the matrix are set together, since the cleared request has the flag off.
    static void Matrix(EmitterDesc& d, const D3DXMATRIX& m) {
        d.m_bMatrix = 1;
        memcpy(d.m_matTransform, m.m, sizeof d.m_matTransform);
    }

    // Bursts in the manner of the effect presets, each filling the cleared shared request.
    static void FireBurst(const D3DXVECTOR3& p, int n) {
        EmitterDesc& d = Cleared();
        d.m_iFrame = 4, d.m_bBillboard = 1, d.m_bAdditive = 1, d.m_iCount = n;
        d.m_vPos[0] = p.x, d.m_vPos[1] = p.y, d.m_vPos[2] = p.z;
        d.m_iVelJitterMin = 5, d.m_iVelJitterMax = 15, d.m_iPosJitterMin = 15,
        d.m_iPosJitterMax = 20;
        // The shortest life, 20, is well beyond the six ticks between this burst and the picture,
        // so none of the flames has ended by then.
        d.m_iLifeMin = 20, d.m_iLifeMax = 35, d.m_iSizeMin = 20, d.m_iSizeMax = 40,
        d.m_iSizeDelta = 3;
        d.m_bRandomAngle = 1, d.m_iSpin = 10, d.m_iFadeIn = 5, d.m_iFadeOut = 8;
        Colour(d, 1.0f, 0.6f, 0.3f, 1.0f);
        ParticleSystemEmit(&d);
    }
    static void GlowBurst(const D3DXVECTOR3& p, int n, int frame, float r, float g, float b) {
        EmitterDesc& d = Cleared();
        d.m_iFrame = frame, d.m_bBillboard = 1, d.m_bAdditive = 1, d.m_iCount = n;
        d.m_vPos[0] = p.x, d.m_vPos[1] = p.y, d.m_vPos[2] = p.z;
        d.m_iVelJitterMin = 20, d.m_iVelJitterMax = 35, d.m_iPosJitterMin = 5,
        d.m_iPosJitterMax = 10;
        d.m_iLifeMin = 40, d.m_iLifeMax = 60, d.m_iSizeMin = 20, d.m_iSizeMax = 30,
        d.m_iSizeDelta = -2;
        d.m_bRandomAngle = 1, d.m_iSpin = 10, d.m_iFadeIn = 2, d.m_iFadeOut = 15;
        Colour(d, r, g, b, 0.8f);
        ParticleSystemEmit(&d);
    }
    static void Fountain(const D3DXVECTOR3& p, int n, int frame, float r, float g, float b) {
        EmitterDesc& d = Cleared();
        d.m_iFrame = frame, d.m_bBillboard = 1, d.m_bAdditive = 1, d.m_bDepthTest = 1;
        d.m_iCount = n;
        d.m_vPos[0] = p.x, d.m_vPos[1] = p.y, d.m_vPos[2] = p.z;
        // The upward speed of 0.6 loses 0.05 a tick and is used up after 12 ticks, when the drops
        // begin to fall.
        d.m_vVelocity[2] = 0.6f, d.m_vAccel[2] = -0.05f;
        d.m_iVelJitterMin = 40, d.m_iVelJitterMax = 60, d.m_iPosJitterMin = 2,
        d.m_iPosJitterMax = 5;
        d.m_iLifeMin = 10, d.m_iLifeMax = 30, d.m_iSizeMin = 5, d.m_iSizeMax = 20;
        d.m_bRandomAngle = 1, d.m_iSpin = 30, d.m_iFadeIn = 5, d.m_iFadeOut = 5;
        Colour(d, r, g, b, 0.9f);
        ParticleSystemEmit(&d);
    }
    static void Smoke(const D3DXVECTOR3& p, int n) {
        EmitterDesc& d = Cleared();
        d.m_iFrame = 8, d.m_bBillboard = 1, d.m_bDepthTest = 1, d.m_iCount = n;
        d.m_vPos[0] = p.x, d.m_vPos[1] = p.y, d.m_vPos[2] = p.z;
        d.m_vVelocity[2] = 0.05f, d.m_vAccel[2] = 0.005f;
        d.m_iVelJitterMin = 0, d.m_iVelJitterMax = 8, d.m_iPosJitterMax = 10;
        // Equal minimum and maximum leave nothing to chance here: every puff lives 60 ticks, so
        // the two smoke bursts show at clearly different ages.
        d.m_iLifeMin = d.m_iLifeMax = 60, d.m_iSizeMin = d.m_iSizeMax = 30, d.m_iSizeDelta = 2;
        d.m_bRandomAngle = 1, d.m_iSpin = 2, d.m_iFadeIn = 5, d.m_iFadeOut = 20;
        Colour(d, 0.35f, 0.35f, 0.35f, 0.6f);
        ParticleSystemEmit(&d);
    }
    // Eight spikes in a star, one per 45 degrees give or take 15, narrowing to points.
    static void SpikeStar(const D3DXVECTOR3& p) {
        for (int k = 0; k < 8; ++k) {
            EmitterDesc& d = Cleared();
            // At least 8 ticks, so a spike is still alive at the picture six ticks later.
            const int life = 8 + RandomInt(8);
            d.m_iFrame = 20 + RandomInt(2), d.m_bBillboard = 1, d.m_iCount = 1;
            d.m_bCorners = 1, d.m_bCornerMove = 1;
            d.m_vPos[0] = p.x, d.m_vPos[1] = p.y, d.m_vPos[2] = p.z;
            d.m_iLifeMin = d.m_iLifeMax = life;
            D3DXMATRIX m;
            // The corners below share one x and lie in the y-z plane, so turning about x spreads
            // the spikes like spokes.
            const float a = ((RandomInt(300) - 150) * 0.1f + 45.0f * k) * 0.01745f;
            Matrix(d, *D3DXMatrixRotationX(&m, a));
            const float w = (5 + RandomInt(10)) * 0.1f, l = (30 + RandomInt(15)) * 0.1f;
            // Both rates are chosen so that the movement ends exactly with the life. With life 10
            // and l = 3, g is (25 - 3) / 10 = 2.2 and the outer end goes from 5 to 27. With w = 1,
            // n is 0.1 and the half width reaches zero.
            const float g = ((15.0f * life + 100) * 0.1f - l) / life, n = w / life;
            const float corner[4][3] = {{3, l + 2, w}, {3, 2, w}, {3, l + 2, -w}, {3, 2, -w}};
            // The inner end gets no length change and stays 2 from the centre; only the outer end
            // runs outwards, while both sides close in.
            const float delta[4][3] = {{0, g, -n}, {0, 0, -n}, {0, g, n}, {0, 0, n}};
            memcpy(d.m_vCorner, corner, sizeof corner);
            memcpy(d.m_vCornerDelta, delta, sizeof delta);
            d.m_iFadeIn = 2, d.m_iFadeOut = 2;
            Colour(d, 1, 1, 1, 1);
            ParticleSystemEmit(&d);
        }
    }
    // Rays of light from a point in random directions, not turned to the camera.
    static void Rays(const D3DXVECTOR3& p, int n) {
        for (int k = 0; k < n; ++k) {
            EmitterDesc& d = Cleared();
            d.m_iFrame = 10, d.m_bAdditive = 1, d.m_bDepthTest = 1, d.m_bCorners = 1;
            d.m_bCornerMove = 1, d.m_iCount = 1;
            d.m_vPos[0] = p.x, d.m_vPos[1] = p.y, d.m_vPos[2] = p.z;
            D3DXMATRIX mx, my, mz;
            // Random tenths of a degree, 0 to 359.9, turned into radians.
            D3DXMatrixRotationX(&mx, RandomInt(3600) * 0.1f * 0.01745f);
            D3DXMatrixRotationY(&my, RandomInt(3600) * 0.1f * 0.01745f);
            D3DXMatrixRotationZ(&mz, RandomInt(3600) * 0.1f * 0.01745f);
            // The result turns about x, then y, then z. D3DXMatrixMultiply may write over its own
            // input, so mx can gather the product.
            D3DXMatrixMultiply(&mx, &mx, &my);
            D3DXMatrixMultiply(&mx, &mx, &mz);
            const float l = (150 + RandomInt(50)) * 0.1f + 1.0f;
            // A thin wedge along y: half width 0.1 at distance 1 from the point and 1.5 at the far
            // end, which is 16 to 20.9 away.
            const D3DXVECTOR3 local[4] = {{0, l, 1.5f}, {0, 1, 0.1f}, {0, l, -1.5f}, {0, 1, -0.1f}};
            for (int c = 0; c < 4; ++c) {
                D3DXVECTOR3 q;
                // The corners are turned here, before the emit, so the request's own matrix stays
                // off and the random direction is fixed for the ray's whole life.
                D3DXVec3TransformCoord(&q, &local[c], &mx);
                d.m_vCorner[c][0] = q.x, d.m_vCorner[c][1] = q.y, d.m_vCorner[c][2] = q.z;
            }
            d.m_iLifeMin = d.m_iLifeMax = 30, d.m_iFadeIn = 10, d.m_iFadeOut = 10;
            Colour(d, 1.0f, 0.9f, 0.6f, 1.0f);
            ParticleSystemEmit(&d);
        }
    }
    // A faint square laid flat on the ground, turning and shrinking.
    static void GroundSquare(const D3DXVECTOR3& p) {
        EmitterDesc& d = Cleared();
        d.m_iFrame = 23, d.m_bDepthTest = 1, d.m_bCorners = 1, d.m_bCornerMove = 1;
        d.m_iCount = 1, d.m_iSpin = 20;
        d.m_vPos[0] = p.x, d.m_vPos[1] = p.y, d.m_vPos[2] = p.z;
        D3DXMATRIX flat;
        // The rotation function returns its output pointer, hence the dereference. Under this turn
        // x becomes -z and z becomes x, so the corner (0, 9, 9) goes to (-9, 9, 0) and the square
        // lies level.
        Matrix(d, *D3DXMatrixRotationY(&flat, -1.5708f)); // the quad's face turned up
        const float corner[4][3] = {{0, 9, 9}, {0, -9, 9}, {0, 9, -9}, {0, -9, -9}};
        memcpy(d.m_vCorner, corner, sizeof corner);
        d.m_iLifeMin = d.m_iLifeMax = 60, d.m_iFadeIn = 2, d.m_iFadeOut = 10;
        Colour(d, 0.6f, 0.9f, 1.0f, 0.8f);
        ParticleSystemEmit(&d);
    }

    // A damage number over a point: rising, shrinking from its size to 1.0, fading out.
    static void Number(const float* head, int value, int size, bool pop, float r, float g,
                       float b) {
        FloatingNumberDesc& d = stFloatingNumberDesc;
        memset(&d, 0, sizeof d);
        // The number keeps the pointer and reads the point at each update, so head must live as
        // long as the number is updated. The position set below is then an offset from it.
        d.m_bBillboard = 1, d.m_bFollow = 1, d.m_pFollow = head;
        // Any negative value selects the sprite instead of digits.
        d.m_iKind = value < 0 ? 1 : 0, d.m_iValue = value;
        d.m_vPos[2] = 1.0f, d.m_vVelocity[2] = 0.1f;
        d.m_iLifeMin = d.m_iLifeMax = 60, d.m_iSizeMin = d.m_iSizeMax = size;
        d.m_bSizeProgram = 1;
        // Sizes are in tenths, so 20 starts at 2.0. The pop grows by 0.35 to 5.15 in nine ticks
        // and then shrinks by 0.15 to 2.0 in 21 more. The steps left at zero end the program.
        if (pop) {
            d.m_aSizeStep[0] = {2, 5.0f, 0.35f};
            d.m_aSizeStep[1] = {3, 2.0f, -0.15f};
        } else {
            // From size 40 this takes (4.0 - 1.0) / 0.15 = 20 ticks, then the number stays at 1.0.
            d.m_aSizeStep[0] = {3, 1.0f, -0.15f};
        }
        d.m_iFadeOut = 30;
        const float c[4] = {r, g, b, 1.0f};
        memcpy(d.m_colStart, c, sizeof c);
        memcpy(d.m_colEnd, c, sizeof c);
        FloatingNumbersAdd(&d);
    }

    // The effects as the game frame renders them: the particles, then the numbers over the
    // glyph atlas with the depth test off.
    std::vector<DWORD> Render(int texEffect) {
        IDirect3DDevice8* dev = lpDev;
        dev->BeginScene();
        dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
        // Lighting would replace the colours held in the vertices, and culling would drop quads
        // that their rotation turns away from the camera.
        dev->SetRenderState(D3DRS_LIGHTING, FALSE);
        dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        // Without this an early translucent quad would fill the depth buffer and hide later
        // depth-tested ones behind it.
        dev->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        dev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        dev->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        ParticleSystemDraw();
        dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        // FloatingNumbersDraw sets no texture itself, so the atlas must be bound after the
        // particles, which bind their own page.
        TextureCacheBind(0, texEffect);
        FloatingNumbersDraw();
        dev->EndScene();
        return screen.Pixels();
    }
};

TEST_F(EffectsPictureTest, ThePageAndTheGlyphAtlasLoadThroughTheSceneObjects) {
    const ParticleSystem* s = pParticleSystem;
    ASSERT_EQ(s->m_bPageLoaded[0], 1u);
    EXPECT_EQ(s->m_iPageWidth[0], kPage);
    // Frame edges are kept as fractions of the page: the left edge of frame 28 is at pixel 379,
    // the bottom of frame 26 at 504.
    EXPECT_FLOAT_EQ(s->m_fFrameU0[0][28], 379.0f / kPage);
    EXPECT_FLOAT_EQ(s->m_fFrameV1[0][26], 504.0f / kPage);
    // The atlas in its one-bit-alpha form: ink and edge opaque, the blank pixel clear.
    const int tex = TextureCacheLoad("Texture\\Effect.txb", D3DFMT_A1R5G5B5, TEXGROUP_MAP);
    ASSERT_GE(tex, 0);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(pTextureCache->m_pTexture[tex]->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    auto texel = [&](int x, int y) {
        // Pitch is the length of a row in bytes and may exceed two bytes per pixel times the
        // width, so rows are stepped by it and not by the width.
        return *reinterpret_cast<const WORD*>(static_cast<const BYTE*>(lr.pBits) + y * lr.Pitch +
                                              2 * x);
    };
    // Bit 15 is the alpha bit of A1R5G5B5. These checks use EXPECT, so a failure still reaches the
    // unlock below.
    EXPECT_EQ(texel(511, 511) & 0x8000, 0);
    EXPECT_EQ(texel(int(kDigitLeft) + 5, int(kDigitTop) + 1), 0xFFFF);     // the 0's top stroke
    EXPECT_EQ(texel(int(kDigitLeft) + 5, int(kDigitTop) + 5) & 0x8000, 0); // its hollow
    pTextureCache->m_pTexture[tex]->UnlockRect(0);
}

TEST_F(EffectsPictureTest, BurstsAndRisingNumbers) {
    const D3DXVECTOR3 fire(-16, 0, 4), glow(-5, 5, 7), sparks(5, -4, 3), star(15, 2, 6),
        smoke(-15, 15, 2), rays(-3, 17, 8), ground(7, 14, 0.2f), drops(17, 17, 1);
    // The numbers hold pointers into these arrays and read them in each Tick, so they stay in
    // scope for the whole test.
    float heads[4][3] = {{-16, 0, 9}, {-5, 5, 10}, {5, -4, 8}, {15, 2, 10}};
    float popHead[3] = {2, -13, 7};
    float missHead[3] = {-11, -11, 6};

    // Bursts started on different ticks, so that the picture shows them at several ages.
    GroundSquare(ground);
    Smoke(smoke, 6);
    // Ages at the picture follow from the ticks after each start: the square and first smoke 27,
    // the rays 24, glow and drops 12, fire, sparks and star 6.
    Tick(), Tick(), Tick();
    Number(heads[3], 7, 40, false, 1.0f, 1.0f, 1.0f); // oldest: small and fading
    Rays(rays, 6);
    for (int t = 0; t < 12; ++t)
        Tick();
    Smoke(smoke, 6);
    GlowBurst(glow, 14, 0, 0.4f, 0.6f, 0.8f);
    Fountain(drops, 14, 27, 0.6f, 0.6f, 0.9f);
    Number(heads[1], 4096, 40, false, 1.0f, 1.0f, 1.0f);
    for (int t = 0; t < 6; ++t)
        Tick();
    FireBurst(fire, 14);
    Fountain(sparks, 24, 24, 0.7f, 0.7f, 0.9f);
    SpikeStar(star);
    Number(heads[2], 128, 40, false, 1.0f, 0.9f, 0.4f);
    // Six ticks old at the picture, it is still growing: 2.0 + 6 * 0.35 = 4.1.
    Number(popHead, 2500, 20, true, 1.0f, 0.8f, 0.2f);
    Number(missHead, -1, 30, false, 0.8f, 0.9f, 1.0f); // the "miss" sprite
    for (int t = 0; t < 5; ++t)
        Tick();
    Number(heads[0], 35, 40, false, 1.0f, 0.4f, 0.3f); // newest: large
    // This tick is needed: an update builds the draw list, so a number added after the last one
    // would not be drawn. The newest is then at size 3.85.
    Tick();

    const int texEffect = TextureCacheLoad("Texture\\Effect.txb", D3DFMT_A1R5G5B5, TEXGROUP_MAP);
    ASSERT_GE(texEffect, 0);
    const std::vector<DWORD> px = Render(texEffect);

    // Every burst and every number shows where it was started.
    auto changed = [&](const D3DXVECTOR3& p, int half) {
        // Counts the pixels that differ from the background in a square around the projected
        // point, cut off at the screen edges. The top byte is masked out because X8R8G8B8 gives it
        // no meaning.
        int x0, y0, n = 0;
        Project(p, &x0, &y0);
        for (int y = std::max(0, y0 - half); y < std::min(kH, y0 + half); ++y)
            for (int x = std::max(0, x0 - half); x < std::min(kW, x0 + half); ++x)
                n += (px[size_t(y) * kW + x] & 0xFFFFFFu) != (kBackground & 0xFFFFFFu);
        return n;
    };
    for (const D3DXVECTOR3& p : {fire, glow, sparks, star, smoke, rays, ground, drops})
        EXPECT_GT(changed(p, 30), 60) << p.x << "," << p.y << "," << p.z;
    EXPECT_GT(changed({popHead[0], popHead[1], popHead[2] + 3}, 30), 40);
    // All six must be in the draw list, so none was culled or had run out.
    EXPECT_GT(pFloatingNumbers->m_iDrawNum, 5); // four damage numbers, the pop and the miss

    ScratchDir out;
    const char* env = getenv("ORVANE_EFFECTS_DEMO_PNG");
    const std::string path = env && *env ? std::string(env) : out.File("effects_demo.png");
    // DWORD and uint32_t can be different types of the same width, so the pixels are copied
    // element by element.
    std::vector<uint32_t> rgb(px.begin(), px.end());
    ASSERT_TRUE(PngWriteXrgb(path, rgb, kW, kH)) << path;
    printf("effects demo picture: %s\n", path.c_str());
}

} // namespace
