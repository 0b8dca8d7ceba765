// The software device outside the rasterizer: creation and its refusals, the state defaults,
// textures and their locks, rectangle copies, texture updates, reference counts, Present.
#include "platform/win/backend_sdl.h"
#include "platform/internal.h"
#include "platform/testing.h"
#include "tests/support/d3d_fixture.h"
#include "tests/support/window_recorder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

// Drives a software Direct3D 8 device through its public interfaces and checks result codes,
// pixels, texels and reference counts. The first test creates its devices directly from
// Direct3DCreate8; the others get one from d_.Make with a small back buffer and a chosen format.
// Drawn results are read back through d_.Pixel, d_.Raw or a locked surface. TearDown frees the
// fixture and then expects no live objects, so a test that forgets a Release fails there even if
// its own checks passed.
class D3DDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override { TestPlatformReset(); }
    // Free comes first because the live count must reach zero with the fixture's own device
    // already gone. The last call drops the backend that the SDL test selects, so the choice does
    // not reach the next test.
    void TearDown() override {
        d_.Free();
        EXPECT_EQ(TestD3DLiveObjects(), 0);
        TestD3DReset();
        TestPlatformReset();
        TestBackendSelect(nullptr);
    }
    D3DTestDevice d_;
};

// Pitch is in bytes, so the row is found on a byte pointer and only then is x counted in DWORDs.
// With a pitch of 32, (2, 3) is at byte 3 * 32 + 2 * 4 = 104. It fits 32-bit formats only, and the
// reference is good only while the lock is held.
DWORD& At(const D3DLOCKED_RECT& lr, int x, int y) {
    return reinterpret_cast<DWORD*>(static_cast<uint8_t*>(lr.pBits) +
                                    static_cast<size_t>(y) * lr.Pitch)[x];
}

TEST_F(D3DDeviceTest, CreateDeviceChecksItsParameters) {
    HWND w = RecorderWindowCreate("Dev", WS_POPUP);
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    EXPECT_EQ(Direct3DCreate8(119), nullptr);
    // The windowed cases below depend on this mode: a windowed back buffer must have the desktop's
    // format, so X8R8G8B8 passes and R5G6B5 does not.
    TestD3DDesktopMode(1024, 768, D3DFMT_X8R8G8B8);
    D3DDISPLAYMODE mode;
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 1024u);
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(d3d->GetAdapterDisplayMode(1, &mode), D3DERR_INVALIDCALL);

    // Builds a fresh structure for each try, since CreateDevice takes it by non-const pointer and
    // may write to it. The swap effect follows the mode: COPY in a window, FLIP on the full
    // screen.
    auto params = [&](BOOL windowed, D3DFORMAT format) {
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = 800;
        pp.BackBufferHeight = 600;
        pp.BackBufferFormat = format;
        pp.BackBufferCount = 1;
        pp.SwapEffect = windowed ? D3DSWAPEFFECT_COPY : D3DSWAPEFFECT_FLIP;
        pp.hDeviceWindow = w;
        pp.Windowed = windowed;
        pp.EnableAutoDepthStencil = TRUE;
        pp.AutoDepthStencilFormat = D3DFMT_D16;
        return pp;
    };
    // The flags are bits. Exactly one of 0x20, 0x40 and 0x80 must be set, so 0x60 and 0 are
    // refused. 0x10 is accepted beside 0x40 (0x50) but not beside 0x20 (0x30).
    struct Case {
        const char* name;
        D3DDEVTYPE type;
        DWORD flags;
        BOOL windowed;
        D3DFORMAT format;
        HRESULT result;
    } cases[] = {
        {"windowed in the desktop format", D3DDEVTYPE_HAL, 0x50, TRUE, D3DFMT_X8R8G8B8, D3D_OK},
        {"windowed in another format", D3DDEVTYPE_HAL, 0x50, TRUE, D3DFMT_R5G6B5,
         D3DERR_INVALIDCALL},
        {"full screen 16-bit", D3DDEVTYPE_HAL, 0x40, FALSE, D3DFMT_R5G6B5, D3D_OK},
        {"software device", D3DDEVTYPE_SW, 0x20, FALSE, D3DFMT_X1R5G5B5, D3D_OK},
        {"pure device without hardware processing", D3DDEVTYPE_HAL, 0x30, FALSE, D3DFMT_R5G6B5,
         D3DERR_INVALIDCALL},
        {"two kinds of processing", D3DDEVTYPE_HAL, 0x60, FALSE, D3DFMT_R5G6B5, D3DERR_INVALIDCALL},
        {"no processing kind", D3DDEVTYPE_HAL, 0, FALSE, D3DFMT_R5G6B5, D3DERR_INVALIDCALL},
        {"A4R4G4B4 back buffer", D3DDEVTYPE_HAL, 0x20, FALSE, D3DFMT_A4R4G4B4, D3DERR_INVALIDCALL},
    };
    for (const Case& c : cases) {
        D3DPRESENT_PARAMETERS pp = params(c.windowed, c.format);
        IDirect3DDevice8* dev = nullptr;
        EXPECT_EQ(d3d->CreateDevice(0, c.type, w, c.flags, &pp, &dev), c.result) << c.name;
        // A refused call must leave the pointer null, and a successful one must set it; callers
        // may test either the result or the pointer.
        EXPECT_EQ(dev != nullptr, c.result == D3D_OK) << c.name;
        if (dev) {
            D3DCAPS8 caps;
            dev->GetDeviceCaps(&caps);
            EXPECT_EQ(caps.DeviceType, c.type) << c.name;
            EXPECT_EQ(dev->Release(), 0u) << c.name;
        }
    }
    // A refused type and flags pair fails alone; the tries are recorded in order.
    TestD3DFailCreateDevice(D3DDEVTYPE_HAL, 0x50);
    D3DPRESENT_PARAMETERS pp = params(FALSE, D3DFMT_R5G6B5);
    IDirect3DDevice8* dev = nullptr;
    // The forced refusal has its own code, NOTAVAILABLE, so it can be told from INVALIDCALL, which
    // the table above gets for bad parameters.
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, w, 0x50, &pp, &dev), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, w, 0x80, &pp, &dev), D3D_OK);
    // An ASSERT, because back() on an empty list would be undefined. The bound is a minimum since
    // the tries made by the table may be in the list too.
    ASSERT_GE(TestD3DCreateTries().size(), 2u);
    EXPECT_EQ(TestD3DCreateTries().back(), std::make_pair(D3DDEVTYPE_HAL, DWORD{0x80}));
    dev->Release();
    // Zero here also shows that each released device gave back the count it held on the Direct3D
    // object.
    EXPECT_EQ(d3d->Release(), 0u);
}

TEST_F(D3DDeviceTest, StateDefaultsAreDirect3D8s) {
    ASSERT_TRUE(d_.Make(64, 32, D3DFMT_R5G6B5));
    IDirect3DDevice8* dev = d_.dev;
    struct Rs {
        D3DRENDERSTATETYPE state;
        // States are raw DWORDs, so a float state such as FOGEND is compared by its bit pattern,
        // not by a converted number.
        DWORD value;
    } rs[] = {{D3DRS_ZENABLE, D3DZB_TRUE},
              {D3DRS_ZWRITEENABLE, TRUE},
              {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
              {D3DRS_CULLMODE, D3DCULL_CCW},
              {D3DRS_SRCBLEND, D3DBLEND_ONE},
              {D3DRS_DESTBLEND, D3DBLEND_ZERO},
              {D3DRS_ALPHABLENDENABLE, FALSE},
              {D3DRS_ALPHATESTENABLE, FALSE},
              {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
              {D3DRS_LIGHTING, TRUE},
              {D3DRS_COLORVERTEX, TRUE},
              {D3DRS_AMBIENT, 0},
              {D3DRS_FOGENABLE, FALSE},
              {D3DRS_FOGEND, D3DFloatBits(1.0f)},
              {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
              {D3DRS_FILLMODE, D3DFILL_SOLID},
              {D3DRS_DITHERENABLE, FALSE},
              {D3DRS_CLIPPING, TRUE},
              {D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu},
              {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1}};
    for (const Rs& r : rs) {
        // The odd starting value is not among the expected ones, so a getter that returns D3D_OK
        // without writing is caught.
        DWORD v = 12345;
        EXPECT_EQ(dev->GetRenderState(r.state, &v), D3D_OK);
        EXPECT_EQ(v, r.value) << "render state " << r.state;
    }
    // Stage 0 starts with MODULATE while stage 1 starts disabled, and TEXCOORDINDEX defaults to
    // the stage's own number, hence 1 for stage 1.
    struct Tss {
        DWORD stage;
        D3DTEXTURESTAGESTATETYPE type;
        DWORD value;
    } tss[] = {{0, D3DTSS_COLOROP, D3DTOP_MODULATE}, {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1},
               {0, D3DTSS_COLORARG1, D3DTA_TEXTURE}, {0, D3DTSS_COLORARG2, D3DTA_CURRENT},
               {1, D3DTSS_COLOROP, D3DTOP_DISABLE},  {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
               {1, D3DTSS_TEXCOORDINDEX, 1},         {0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP},
               {0, D3DTSS_MAGFILTER, D3DTEXF_POINT}, {0, D3DTSS_MIPFILTER, D3DTEXF_NONE}};
    for (const Tss& t : tss) {
        DWORD v = 12345;
        EXPECT_EQ(dev->GetTextureStageState(t.stage, t.type, &v), D3D_OK);
        EXPECT_EQ(v, t.value) << "stage " << t.stage << " state " << t.type;
    }
    // With no SetViewport call yet, the viewport covers the whole 64x32 target.
    D3DVIEWPORT8 vp;
    dev->GetViewport(&vp);
    EXPECT_EQ(vp.Width, 64u);
    EXPECT_EQ(vp.Height, 32u);
    EXPECT_EQ(vp.MaxZ, 1.0f);
    D3DMATRIX m;
    dev->GetTransform(D3DTS_WORLD, &m);
    EXPECT_EQ(m._11, 1.0f);
    EXPECT_EQ(m._12, 0.0f);
    // Both setters check their range: the state count is not itself a state, and stages run from 0
    // to 7.
    EXPECT_EQ(dev->SetRenderState(D3DRS_COUNT_, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->SetTextureStageState(8, D3DTSS_COLOROP, 0), D3DERR_INVALIDCALL);
    // A viewport outside the target is refused; one inside clears only itself.
    D3DVIEWPORT8 big{0, 0, 65, 32, 0, 1};
    // One pixel too wide: 0 + 65 passes the target's width of 64. The refusal must leave the old
    // viewport in place, as the black Clear that follows relies on covering the whole target.
    EXPECT_EQ(dev->SetViewport(&big), D3DERR_INVALIDCALL);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    // Covers x from 8 to 23 and y from 4 to 11. The checks below take its first and last pixels,
    // then the neighbours just outside at x = 24 and x = 7.
    D3DVIEWPORT8 part{8, 4, 16, 8, 0, 1};
    ASSERT_EQ(dev->SetViewport(&part), D3D_OK);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
    EXPECT_EQ(d_.Pixel(8, 4), 0xFFFFFFFFu);
    EXPECT_EQ(d_.Pixel(23, 11), 0xFFFFFFFFu);
    EXPECT_EQ(d_.Pixel(24, 11), 0xFF000000u);
    EXPECT_EQ(d_.Pixel(7, 4), 0xFF000000u);
}

TEST_F(D3DDeviceTest, TexturesHaveFullChainsAndLockEveryLevel) {
    ASSERT_TRUE(d_.Make(16, 16, D3DFMT_A8R8G8B8));
    IDirect3DDevice8* dev = d_.dev;
    struct Case {
        D3DFORMAT format;
        int bytes;
    } cases[] = {{D3DFMT_A8R8G8B8, 4}, {D3DFMT_X8R8G8B8, 4}, {D3DFMT_R5G6B5, 2},
                 {D3DFMT_X1R5G5B5, 2}, {D3DFMT_A1R5G5B5, 2}, {D3DFMT_A4R4G4B4, 2}};
    for (const Case& c : cases) {
        for (D3DPOOL pool : {D3DPOOL_DEFAULT, D3DPOOL_MANAGED, D3DPOOL_SYSTEMMEM}) {
            IDirect3DTexture8* t = nullptr;
            // A level count of 0 asks for the full chain. Each side halves but stops at 1, so the
            // number of levels follows the longer side: 8, 4, 2, 1.
            ASSERT_EQ(dev->CreateTexture(8, 2, 0, 0, c.format, pool, &t), D3D_OK);
            ASSERT_EQ(t->GetLevelCount(), 4u); // 8x2, 4x1, 2x1, 1x1
            const UINT sizes[4][2] = {{8, 2}, {4, 1}, {2, 1}, {1, 1}};
            for (UINT level = 0; level < 4; ++level) {
                D3DSURFACE_DESC desc;
                ASSERT_EQ(t->GetLevelDesc(level, &desc), D3D_OK);
                EXPECT_EQ(desc.Width, sizes[level][0]);
                EXPECT_EQ(desc.Height, sizes[level][1]);
                EXPECT_EQ(desc.Format, c.format);
                EXPECT_EQ(desc.Pool, pool);
                D3DLOCKED_RECT lr;
                ASSERT_EQ(t->LockRect(level, &lr, nullptr, 0), D3D_OK);
                // Rows are packed with no padding, even on small levels: level 1 of a 16-bit
                // format is 4 texels wide and has a pitch of 8.
                EXPECT_EQ(lr.Pitch, static_cast<int>(sizes[level][0]) * c.bytes);
                // The refused lock must leave lr as it was, because the memset below still writes
                // through it.
                EXPECT_EQ(t->LockRect(level, &lr, nullptr, 0),
                          D3DERR_INVALIDCALL); // already locked
                // Pitch bytes fill just the first row, which is enough for the single byte read
                // back through the second lock.
                memset(lr.pBits, 0x40 + static_cast<int>(level), static_cast<size_t>(lr.Pitch));
                EXPECT_EQ(t->UnlockRect(level), D3D_OK);
                EXPECT_EQ(t->UnlockRect(level), D3DERR_INVALIDCALL);
                // A 1x1 rectangle fits every level, down to the last one.
                const RECT r{0, 0, 1, 1};
                ASSERT_EQ(t->LockRect(level, &lr, &r, D3DLOCK_READONLY), D3D_OK);
                EXPECT_EQ(*static_cast<uint8_t*>(lr.pBits), 0x40 + level);
                t->UnlockRect(level);
            }
            D3DLOCKED_RECT lr;
            // Levels count from 0, so 4 is one past the end of a four-level chain.
            EXPECT_EQ(t->LockRect(4, &lr, nullptr, 0), D3DERR_INVALIDCALL);
            // The right edge, 9, passes the width of 8. The rectangle is refused, not clipped as
            // CopyRects does with its own.
            const RECT outside{0, 0, 9, 1};
            EXPECT_EQ(t->LockRect(0, &lr, &outside, 0), D3DERR_INVALIDCALL);
            EXPECT_EQ(t->Release(), 0u);
        }
    }
    // One pointer serves all three refusals, and it must still be null after them. The first asks
    // for 5 levels where 8x8 has only 4, the second for a side of 4096, the third for a depth
    // format.
    IDirect3DTexture8* t = nullptr;
    EXPECT_EQ(dev->CreateTexture(8, 8, 5, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->CreateTexture(4096, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->CreateTexture(8, 8, 1, 0, D3DFMT_D16, D3DPOOL_MANAGED, &t), D3DERR_INVALIDCALL);
    EXPECT_EQ(t, nullptr);
}

TEST_F(D3DDeviceTest, UpdateTextureCopiesOnlyTheDirtyRectangles) {
    ASSERT_TRUE(d_.Make(16, 16, D3DFMT_A8R8G8B8));
    IDirect3DDevice8* dev = d_.dev;
    IDirect3DTexture8 *sys = nullptr, *vid = nullptr;
    ASSERT_EQ(dev->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &sys), D3D_OK);
    ASSERT_EQ(dev->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &vid), D3D_OK);
    // Writes one colour over the rectangle, or over all 8x8 texels when r is null. pBits points at
    // the rectangle's own corner, so At counts from there: for {2, 2, 4, 4}, At(lr, 0, 0) is texel
    // (2, 2). The ASSERT inside leaves only the lambda, not the test.
    auto fill = [](IDirect3DTexture8* t, const RECT* r, DWORD flags, DWORD color) {
        D3DLOCKED_RECT lr;
        ASSERT_EQ(t->LockRect(0, &lr, r, flags), D3D_OK);
        const int w = r ? r->right - r->left : 8, h = r ? r->bottom - r->top : 8;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                At(lr, x, y) = color;
        t->UnlockRect(0);
    };
    // Locks the whole level, so x and y are texture coordinates here, unlike in fill. The value is
    // copied out before the lock ends.
    auto read = [](IDirect3DTexture8* t, int x, int y) {
        D3DLOCKED_RECT lr;
        t->LockRect(0, &lr, nullptr, D3DLOCK_READONLY);
        DWORD v = At(lr, x, y);
        t->UnlockRect(0);
        return v;
    };
    fill(sys, nullptr, 0, 0xFFFF0000u);
    ASSERT_EQ(dev->UpdateTexture(sys, vid), D3D_OK);
    EXPECT_EQ(read(vid, 7, 7), 0xFFFF0000u);
    // Only the dirty rectangle goes across; a lock that asks for no dirt adds none.
    const RECT r{2, 2, 4, 4};
    // Blue fills the source without marking it, then white marks only texels 2 and 3 each way.
    // Blue must therefore never show up in vid: outside the white square it keeps the red of the
    // first update.
    fill(sys, nullptr, D3DLOCK_NO_DIRTY_UPDATE, 0xFF0000FFu);
    fill(sys, &r, 0, 0xFFFFFFFFu);
    ASSERT_EQ(dev->UpdateTexture(sys, vid), D3D_OK);
    EXPECT_EQ(read(vid, 2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(read(vid, 3, 3), 0xFFFFFFFFu);
    EXPECT_EQ(read(vid, 4, 4), 0xFFFF0000u);
    EXPECT_EQ(read(vid, 0, 0), 0xFFFF0000u);
    // Nothing dirty: nothing copied. AddDirtyRect marks by hand.
    fill(sys, nullptr, D3DLOCK_NO_DIRTY_UPDATE, 0xFF123456u);
    dev->UpdateTexture(sys, vid);
    EXPECT_EQ(read(vid, 5, 5), 0xFFFF0000u);
    // Marks texels 6 and 7 each way, as right and bottom are exclusive. (7, 7) is copied and (5,
    // 5) is not, though the source has the new colour in both.
    const RECT corner{6, 6, 8, 8};
    sys->AddDirtyRect(&corner);
    dev->UpdateTexture(sys, vid);
    EXPECT_EQ(read(vid, 7, 7), 0xFF123456u);
    EXPECT_EQ(read(vid, 5, 5), 0xFFFF0000u);
    // The pools must be system memory to default, the formats equal.
    EXPECT_EQ(dev->UpdateTexture(vid, sys), D3DERR_INVALIDCALL);
    // A smaller source lands in the top-left corner of a larger destination.
    IDirect3DTexture8* big = nullptr;
    ASSERT_EQ(dev->CreateTexture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &big), D3D_OK);
    // A null rectangle marks the whole texture. It is needed because the last update used up the
    // dirty list, and without it nothing would reach big.
    sys->AddDirtyRect(nullptr);
    ASSERT_EQ(dev->UpdateTexture(sys, big), D3D_OK);
    EXPECT_EQ(read(big, 7, 7), 0xFF123456u);
    // Texels beyond the 8x8 source keep the zero they were created with.
    EXPECT_EQ(read(big, 8, 8), 0u);
    big->Release();
    sys->Release();
    vid->Release();
}

TEST_F(D3DDeviceTest, CopyRectsFromTheBackBuffer) {
    ASSERT_TRUE(d_.Make(8, 8, D3DFMT_R5G6B5));
    IDirect3DDevice8* dev = d_.dev;
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0);
    // Red covers (0, 0) to (1, 1) and the rest stays blue, so the copy from (1, 1) to (2, 2)
    // crosses the border between the colours.
    D3DRECT corner{0, 0, 2, 2};
    dev->Clear(1, &corner, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0);
    IDirect3DSurface8* target = nullptr;
    ASSERT_EQ(dev->GetRenderTarget(&target), D3D_OK);
    D3DLOCKED_RECT lr;
    EXPECT_EQ(target->LockRect(&lr, nullptr, 0), D3DERR_INVALIDCALL); // not a lockable back buffer
    IDirect3DTexture8* copy = nullptr;
    ASSERT_EQ(dev->CreateTexture(4, 4, 1, 0, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, &copy), D3D_OK);
    IDirect3DSurface8* level = nullptr;
    ASSERT_EQ(copy->GetSurfaceLevel(0, &level), D3D_OK);
    // The second rectangle is cut twice: the 8x8 source leaves 2x2 of it, and the 4x4 destination
    // has room for one pixel at (3, 3).
    const RECT rects[2] = {{1, 1, 3, 3}, {6, 6, 10, 10}}; // the second runs past the source
    const POINT points[2] = {{0, 0}, {3, 3}};
    ASSERT_EQ(dev->CopyRects(target, rects, 2, level, points), D3D_OK);
    ASSERT_EQ(level->LockRect(&lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Reads 16-bit texels through the lr captured by reference, so it works only until level is
    // unlocked.
    auto px = [&](int x, int y) {
        return reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch)[x];
    };
    EXPECT_EQ(px(0, 0), 0xF800u); // red from (1, 1)
    EXPECT_EQ(px(1, 1), 0x001Fu); // blue from (2, 2)
    EXPECT_EQ(px(3, 3), 0x001Fu); // clipped copy of (6, 6)
    EXPECT_EQ(px(2, 0), 0u);      // untouched
    level->UnlockRect();
    IDirect3DSurface8* image = nullptr;
    ASSERT_EQ(dev->CreateImageSurface(4, 4, D3DFMT_A8R8G8B8, &image), D3D_OK);
    EXPECT_EQ(dev->CopyRects(target, nullptr, 0, image, nullptr),
              D3DERR_INVALIDCALL); // formats differ
    image->Release();
    level->Release();
    copy->Release();
    target->Release();
}

TEST_F(D3DDeviceTest, ReferenceCountsAndRelease) {
    ASSERT_TRUE(d_.Make(8, 8, D3DFMT_R5G6B5));
    IDirect3DDevice8* dev = d_.dev;
    // A baseline, so the checks below count only what this test adds to the objects the fixture
    // already holds.
    const int live = TestD3DLiveObjects();
    IDirect3DTexture8* t = nullptr;
    ASSERT_EQ(dev->CreateTexture(4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
    // A texture with three levels adds one object; its levels are not counted apart.
    EXPECT_EQ(TestD3DLiveObjects(), live + 1);
    EXPECT_EQ(t->AddRef(), 2u);
    EXPECT_EQ(t->Release(), 1u);
    dev->SetTexture(0, t); // the stage holds one
    EXPECT_EQ(t->AddRef(), 3u);
    t->Release();
    IDirect3DSurface8* s = nullptr;
    t->GetSurfaceLevel(1, &s); // a level counts on its texture
    EXPECT_EQ(t->AddRef(), 4u);
    t->Release();
    // A level's Release returns the texture's count: 4 less the probing AddRef is 3, and this
    // takes it to 2, the caller's and the stage's.
    EXPECT_EQ(s->Release(), 2u);
    IDirect3DBaseTexture8* got = nullptr;
    dev->GetTexture(0, &got);
    EXPECT_EQ(got, t);
    EXPECT_EQ(got->Release(), 2u);
    EXPECT_EQ(t->Release(), 1u); // still on the stage
    EXPECT_EQ(TestD3DLiveObjects(), live + 1);
    // Clearing the stage drops the last count and destroys the texture, so t must not be used
    // after this.
    dev->SetTexture(0, nullptr);
    EXPECT_EQ(TestD3DLiveObjects(), live);
    // got still holds the old address, so the null check proves that the call writes an empty
    // stage's null.
    dev->GetTexture(0, &got);
    EXPECT_EQ(got, nullptr);
    // The device goes with its last count, taking its buffers; Direct3D with its own.
    IDirect3DSurface8* target = nullptr;
    dev->GetRenderTarget(&target);
    EXPECT_EQ(target->Release(), 2u); // the device's own and the target slot's
    IDirect3D8* d3d = nullptr;
    dev->GetDirect3D(&d3d);
    // Three counts before this: the fixture's, the device's and the one GetDirect3D added.
    EXPECT_EQ(d3d->Release(), 2u);
    EXPECT_EQ(dev->AddRef(), 2u);
    EXPECT_EQ(dev->Release(), 1u);
    EXPECT_EQ(dev->Release(), 0u);
    // Cleared because TearDown calls Free, which must not release a device that is already gone.
    // The same holds for d3d below.
    d_.dev = nullptr;
    EXPECT_EQ(d_.d3d->Release(), 0u);
    d_.d3d = nullptr;
}

// A texture the device draws into is sampled with what was drawn.
TEST_F(D3DDeviceTest, RenderTargetTextures) {
    ASSERT_TRUE(d_.Make(8, 8, D3DFMT_A8R8G8B8));
    IDirect3DDevice8* dev = d_.dev;
    IDirect3DTexture8* rt = nullptr;
    ASSERT_EQ(
        dev->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R5G6B5, D3DPOOL_DEFAULT, &rt),
        D3D_OK);
    // The back buffer and depth surface are fetched before the switch so that they can be put
    // back. Each getter adds a count, paid off at the end of the test.
    IDirect3DSurface8 *surface = nullptr, *back = nullptr, *depth = nullptr;
    rt->GetSurfaceLevel(0, &surface);
    dev->GetRenderTarget(&back);
    dev->GetDepthStencilSurface(&depth);
    ASSERT_EQ(dev->SetRenderTarget(surface, nullptr), D3D_OK);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0);
    EXPECT_EQ(dev->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0),
              D3DERR_INVALIDCALL); // no depth now
    // Back on the 8x8 target, the viewport has to cover all of it again: the pixel checked later,
    // (5, 5), lies outside the texture's 4x4 area.
    ASSERT_EQ(dev->SetRenderTarget(back, depth), D3D_OK);
    // Black in the back buffer means that green can come only from the texture.
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    dev->SetTexture(0, rt);
    // COLORARG1 is the texture by default, so this passes the texel through and leaves out the
    // white vertex colour. The states after it keep lighting, culling and depth from changing or
    // dropping the quad.
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    dev->SetVertexShader(kD3DTestScreenFvf);
    D3DTestScreenVertex q[4];
    D3DTestQuad(q, 0, 0, 8, 8, 0xFFFFFFFFu);
    dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof q[0]);
    // Pure green passes through R5G6B5 without loss: 0x07E0 widens back to 0x00FF00.
    EXPECT_EQ(d_.Pixel(5, 5), 0xFF00FF00u);
    // The stage's count has to go first, so that the final Release of rt can destroy it.
    dev->SetTexture(0, nullptr);
    surface->Release();
    back->Release();
    depth->Release();
    rt->Release();
}

TEST_F(D3DDeviceTest, ScenesAndPresentKeepTheBackBuffer) {
    ASSERT_TRUE(d_.Make(8, 8, D3DFMT_R5G6B5));
    IDirect3DDevice8* dev = d_.dev;
    EXPECT_EQ(dev->EndScene(), D3DERR_INVALIDCALL);
    ASSERT_EQ(dev->BeginScene(), D3D_OK);
    EXPECT_EQ(dev->BeginScene(), D3DERR_INVALIDCALL);
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF8000u, 1.0f, 0);
    ASSERT_EQ(dev->EndScene(), D3D_OK);
    // Ending a scene shows nothing by itself; only Present raises the count.
    EXPECT_EQ(TestD3DPresentCount(dev), 0u);
    ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_EQ(dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(TestD3DPresentCount(dev), 2u);
    EXPECT_EQ(d_.Raw(7, 7), 0xFC00u); // 0xFF8000 in R5G6B5, still there after the presents
    // Widening repeats the high bits in the low ones. Green 0x80 is stored as 32 in six bits and
    // comes back as 32 * 4 + 32 / 16 = 130, or 0x82.
    EXPECT_EQ(d_.Pixel(7, 7), 0xFFFF8200u);
    // The return value is the previous state, and the cursor starts shown, so the first call gives
    // TRUE and the second FALSE.
    EXPECT_EQ(dev->ShowCursor(FALSE), TRUE);
    EXPECT_EQ(dev->ShowCursor(FALSE), FALSE);
}

// With a real backend (SDL's dummy video driver here) Present puts the back buffer into the
// window.
TEST_F(D3DDeviceTest, PresentShowsTheBackBufferInTheSdlWindow) {
    // SDL reads this variable when its video part starts, so it must be set before the backend is
    // selected and the window made.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    TestPlatformReset();
    TestBackendSelect("sdl");
    ASSERT_TRUE(d_.Make(16, 8, D3DFMT_R5G6B5));
    ASSERT_STREQ(TestBackendName(), "sdl");
    d_.dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0);
    ASSERT_EQ(d_.dev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // backendData is an untyped pointer; the cast holds only for the SDL backend, which the name
    // check above makes sure of.
    SDL_Window* window = static_cast<SDL_Window*>(d_.window->backendData);
    ASSERT_NE(window, nullptr);
    SDL_Renderer* renderer = SDL_GetRenderer(window);
    ASSERT_NE(renderer, nullptr);
    int w = 0, h = 0;
    // The output size is asked for instead of taken as 16x8, so the middle pixel is found whatever
    // size the window has.
    SDL_GetRendererOutputSize(renderer, &w, &h);
    ASSERT_GT(w, 0);
    Uint32 pixel = 0;
    SDL_Rect one{w / 2, h / 2, 1, 1};
    ASSERT_EQ(SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4), 0);
    // Alpha is masked off; only the colour matters here.
    EXPECT_EQ(pixel & 0xFFFFFF, 0xFF0000u);
    // Frees the device and window while the SDL backend is still selected. TearDown calls Free
    // again, so Free has to allow a second call.
    d_.Free();
}

} // namespace
