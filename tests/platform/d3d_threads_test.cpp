// The rasterizer's worker threads and span paths: every scene drawn with several threads
// leaves the same bytes as drawn with one, including what is read back in the middle of a
// scene, after a texture changes between draws, through a render target texture and after a
// texture that queued triangles sample is released; and the span loops on vector units (SSE2,
// the floor of every x86-64, and AVX2 where the processor has it) draw the same bytes as the
// one-pixel loops.
#include "platform/d3d/raster.h"
#include "platform/testing.h"
#include "tests/support/d3d_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kW = 320, kH = 240;

class D3DThreadsTest : public ::testing::Test {
  protected:
    void SetUp() override { TestPlatformReset(); }
    void TearDown() override {
        raster::SpanPathSet(raster::SpanPathBest());
        unsetenv("ORVANE_RASTER_THREADS");
        EXPECT_EQ(TestD3DLiveObjects(), 0);
        TestD3DReset();
        TestPlatformReset();
    }
};

// What a scene leaves to compare: raw back-buffer values, appended at each reading.
using Readings = std::vector<DWORD>;
using Scene = std::function<void(IDirect3DDevice8*, Readings*)>;

void ReadBack(IDirect3DDevice8* dev, Readings* out) {
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            out->push_back(TestD3DBackBufferRaw(dev, x, y));
}

// Draws a scene on a fresh device with that many rasterizer threads and that span path.
Readings Render(int threads, D3DFORMAT format, const Scene& scene,
                raster::SpanPath path = raster::SpanPathBest()) {
    setenv("ORVANE_RASTER_THREADS", std::to_string(threads).c_str(), 1);
    EXPECT_EQ(raster::SpanPathSet(path), path);
    Readings r;
    D3DTestDevice d;
    EXPECT_TRUE(d.Make(kW, kH, format));
    if (!d.dev) return r;
    scene(d.dev, &r);
    EXPECT_EQ(raster::QueueThreads(), threads);
    ReadBack(d.dev, &r);
    d.Free();
    return r;
}

std::vector<DWORD> Pattern(int w, int h, DWORD seed) {
    std::vector<DWORD> p(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int cx = (x & 15) - 8, cy = (y & 15) - 8;
            const DWORD a = cx * cx + cy * cy < 40 ? 255u : static_cast<DWORD>((x * 37 + y) & 255);
            p[static_cast<size_t>(y) * w + x] = a << 24 | (static_cast<DWORD>(x * 7) ^ seed) << 16 |
                                                static_cast<DWORD>(y * 5 + seed) << 8 |
                                                static_cast<DWORD>(x ^ y);
        }
    return p;
}

void StageModulate(IDirect3DDevice8* dev, DWORD filter) {
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    dev->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
    dev->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
}

void ScreenSetup(IDirect3DDevice8* dev) {
    dev->SetVertexShader(kD3DTestScreenFvf);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
}

void Quad(IDirect3DDevice8* dev, float x0, float y0, float x1, float y1, DWORD color, float u0 = 0,
          float v0 = 0, float u1 = 1, float v1 = 1) {
    D3DTestScreenVertex q[4];
    D3DTestQuad(q, x0, y0, x1, y1, color, u0, v0, u1, v1);
    dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof q[0]);
}

// A perspective camera looking down the y axis at the xz plane, as the world draws.
void WorldCamera(IDirect3DDevice8* dev) {
    D3DMATRIX id{}, view{}, proj{};
    id._11 = id._22 = id._33 = id._44 = 1;
    // Eye at (0, -30, 12) looking along +y, z up: right-handed look-at, written out.
    const float ey = -30, ez = 12;
    view._11 = 1;
    view._23 = -1, view._32 = 1; // camera z is -y, camera y is z
    view._42 = -ez, view._43 = ey, view._44 = 1;
    const float zn = 0.5f, zf = 200, h = 1.0f / std::tan(0.4f), w = h * kH / kW;
    proj._11 = w, proj._22 = h, proj._33 = zf / (zn - zf), proj._34 = -1;
    proj._43 = zn * zf / (zn - zf);
    dev->SetTransform(D3DTS_WORLD, &id);
    dev->SetTransform(D3DTS_VIEW, &view);
    dev->SetTransform(D3DTS_PROJECTION, &proj);
}

// Many overlapping camera-facing sprites at all depths, some through the near plane, with
// depth, alpha test, blend, dither and fog; then large blended screen quads.
void SpriteScene(IDirect3DDevice8* dev, Readings*) {
    IDirect3DTexture8* tex = D3DTestTexture(dev, 64, 64, D3DFMT_A8R8G8B8, Pattern(64, 64, 3));
    IDirect3DTexture8* tex16 = D3DTestTexture(dev, 32, 32, D3DFMT_A4R4G4B4, Pattern(32, 32, 9));
    WorldCamera(dev);
    dev->BeginScene();
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF304050u, 1.0f, 0);
    dev->SetVertexShader(kD3DTestWorldFvf);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_USEW);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    dev->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    dev->SetRenderState(D3DRS_ALPHAREF, 0x20);
    dev->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    dev->SetRenderState(D3DRS_DITHERENABLE, TRUE);
    dev->SetRenderState(D3DRS_FOGENABLE, TRUE);
    dev->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    dev->SetRenderState(D3DRS_FOGCOLOR, 0xFF8090A0u);
    dev->SetRenderState(D3DRS_FOGSTART, D3DFloatBits(20.0f));
    dev->SetRenderState(D3DRS_FOGEND, D3DFloatBits(80.0f));
    srand(11);
    for (int i = 0; i < 600; ++i) {
        const bool linear = i % 3 == 0;
        StageModulate(dev, linear ? D3DTEXF_LINEAR : D3DTEXF_POINT);
        dev->SetTexture(0, i % 5 == 0 ? tex16 : tex);
        dev->SetRenderState(D3DRS_ZENABLE, i % 7 == 0 ? D3DZB_TRUE : D3DZB_USEW);
        const float x = static_cast<float>(rand() % 40 - 20);
        const float y = static_cast<float>(rand() % 60) - 29.5f; // some behind the eye
        const float z = static_cast<float>(rand() % 16);
        const float s = 0.5f + static_cast<float>(rand() % 30) * 0.2f;
        const DWORD c = static_cast<DWORD>(rand()) | 0x40000000u;
        D3DTestWorldVertex v[4] = {{x + s, y, z + s, 0, -1, 0, c, 1, 0},
                                   {x - s, y, z + s, 0, -1, 0, c, 0, 0},
                                   {x + s, y + s, z - s, 0, -1, 0, c ^ 0x00FF00FFu, 1, 1},
                                   {x - s, y + s, z - s, 0, -1, 0, c, 0, 1}};
        dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof v[0]);
    }
    dev->SetRenderState(D3DRS_FOGENABLE, FALSE);
    dev->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    ScreenSetup(dev);
    dev->SetTexture(0, tex);
    StageModulate(dev, D3DTEXF_LINEAR);
    for (int i = 0; i < 20; ++i) {
        const float x = static_cast<float>(rand() % kW) - 60, y = static_cast<float>(rand() % kH);
        dev->SetRenderState(D3DRS_DESTBLEND, i % 2 ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
        Quad(dev, x, y - 50.3f, x + 150.7f, y + 70.1f, 0x90FFFFFFu, 0, 0, 2.5f, 1.5f);
    }
    // Two stages, the general span: light-mapped and added.
    dev->SetTexture(1, tex16);
    dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADDSIGNED);
    dev->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    dev->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
    Quad(dev, 10, 5, 300, 230, 0xA0C0FFC0u, 0, 0, 3, 3);
    dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    dev->SetTexture(1, nullptr);
    dev->EndScene();
    dev->Present(nullptr, nullptr, nullptr, nullptr);
    dev->SetTexture(0, nullptr);
    tex->Release();
    tex16->Release();
}

// Screen quads turned at many angles and seen close up (a few texels across many pixels), with
// point and linear sampling, wrapped and clamped, partly over the edges of the texture: the
// groups whose lanes stay within a small window of texels in both directions.
void TurnedScene(IDirect3DDevice8* dev, Readings*) {
    IDirect3DTexture8* tex = D3DTestTexture(dev, 64, 64, D3DFMT_A8R8G8B8, Pattern(64, 64, 5));
    IDirect3DTexture8* odd = D3DTestTexture(dev, 48, 20, D3DFMT_A8R8G8B8, Pattern(48, 20, 6));
    ScreenSetup(dev);
    dev->BeginScene();
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF203040u, 1.0f, 0);
    for (int i = 0; i < 48; ++i) {
        StageModulate(dev, i % 2 ? D3DTEXF_LINEAR : D3DTEXF_POINT);
        const DWORD address = i % 3 == 0 ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
        dev->SetTextureStageState(0, D3DTSS_ADDRESSU, address);
        dev->SetTextureStageState(0, D3DTSS_ADDRESSV, address);
        dev->SetTexture(0, i % 5 == 0 ? odd : tex);
        const float a = static_cast<float>(i) * 0.37f, r = 40.0f + static_cast<float>(i % 7) * 9;
        const float cx = 30.0f + static_cast<float>((i * 53) % (kW - 60)),
                    cy = 30.0f + static_cast<float>((i * 31) % (kH - 60));
        const float c = std::cos(a) * r, s = std::sin(a) * r;
        // A few texels, somewhere inside the texture or across its edges.
        const float u0 = static_cast<float>(i % 9) * 0.13f - 0.2f, span = 0.05f + 0.02f * (i % 4);
        const DWORD colour = 0xC0FFFFFFu - static_cast<DWORD>(i) * 0x00030507u;
        D3DTestScreenVertex v[4] = {{cx + c, cy + s, 0, 1, colour, u0 + span, u0},
                                    {cx - s, cy + c, 0, 1, colour, u0, u0},
                                    {cx + s, cy - c, 0, 1, colour, u0 + span, u0 + span},
                                    {cx - c, cy - s, 0, 1, colour, u0, u0 + span}};
        dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof v[0]);
    }
    dev->EndScene();
    dev->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    dev->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    dev->SetTexture(0, nullptr);
    tex->Release();
    odd->Release();
}

// Reads in the middle of a scene, a clear between draws, a texture changed by a lock and by
// an update between draws, a copy out of the back buffer.
void ChangeScene(IDirect3DDevice8* dev, Readings* out) {
    ScreenSetup(dev);
    StageModulate(dev, D3DTEXF_POINT);
    IDirect3DTexture8* tex =
        D3DTestTexture(dev, 64, 64, D3DFMT_R5G6B5, Pattern(64, 64, 1), D3DPOOL_DEFAULT);
    IDirect3DTexture8* sys =
        D3DTestTexture(dev, 64, 64, D3DFMT_R5G6B5, Pattern(64, 64, 77), D3DPOOL_SYSTEMMEM);
    IDirect3DTexture8* tex32 = D3DTestTexture(dev, 64, 64, D3DFMT_A8R8G8B8, Pattern(64, 64, 2));
    IDirect3DSurface8* back = nullptr;
    dev->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
    dev->SetTexture(0, tex);
    dev->BeginScene();
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030u, 1.0f, 0);
    Quad(dev, 0, 0, 200, 180, 0xFFFFFFFFu, 0, 0, 3, 3);
    D3DRECT r{40, 30, 260, 120};
    dev->Clear(1, &r, D3DCLEAR_TARGET, 0xFFFF8000u, 1.0f, 0);
    Quad(dev, 100, 50, 320, 240, 0xC0FFFFFFu, 0, 0, 2, 2);
    ReadBack(dev, out); // no end of scene yet
    // New texels by a lock: the quad before keeps the old ones, both for a texture sampled
    // as it is stored and for one sampled from its ARGB copy.
    dev->SetTexture(0, tex32);
    Quad(dev, 30, 20, 290, 140, 0xFFFFFFFFu, 0, 0, 2, 1);
    D3DLOCKED_RECT lr;
    tex32->LockRect(0, &lr, nullptr, 0);
    for (int y = 0; y < 64; ++y)
        memset(static_cast<uint8_t*>(lr.pBits) + static_cast<size_t>(y) * lr.Pitch, 0x80 + y,
               64 * 4);
    tex32->UnlockRect(0);
    // Drawn while locked and then written: both depths sample the texels of the draw's time.
    tex32->LockRect(0, &lr, nullptr, 0);
    Quad(dev, 50, 130, 300, 230, 0xF0FFFFFFu, 0, 0, 1, 2);
    for (int y = 0; y < 64; ++y)
        memset(static_cast<uint8_t*>(lr.pBits) + static_cast<size_t>(y) * lr.Pitch, 0x10 + y,
               64 * 4);
    tex32->UnlockRect(0);
    Quad(dev, 0, 200, 100, 240, 0xFFFFFFFFu, 0, 0, 1, 1);
    dev->SetTexture(0, tex);
    Quad(dev, 0, 120, 160, 240, 0xFFFFFFFFu, 0, 0, 1, 1);
    tex->LockRect(0, &lr, nullptr, 0);
    // Drawn while locked: it samples the texels from before the lock.
    Quad(dev, 10, 60, 310, 200, 0xE0FFFFFFu, 0, 0, 2, 2);
    for (int y = 0; y < 64; ++y)
        memset(static_cast<uint8_t*>(lr.pBits) + static_cast<size_t>(y) * lr.Pitch, y * 4, 64 * 2);
    tex->UnlockRect(0);
    Quad(dev, 20, 100, 250, 235, 0xFFFFFFFFu, 0, 0, 1, 1);
    // And by an update from system memory.
    dev->UpdateTexture(sys, tex);
    Quad(dev, 150, 0, 319, 200, 0xFFFFFFFFu, 0, 0, 2, 2);
    IDirect3DSurface8* copy = nullptr;
    dev->CreateImageSurface(kW, kH, D3DFMT_R5G6B5, &copy);
    dev->CopyRects(back, nullptr, 0, copy, nullptr);
    copy->LockRect(&lr, nullptr, D3DLOCK_READONLY);
    for (int y = 0; y < kH; ++y) {
        const uint16_t* row = reinterpret_cast<const uint16_t*>(static_cast<uint8_t*>(lr.pBits) +
                                                                static_cast<size_t>(y) * lr.Pitch);
        out->insert(out->end(), row, row + kW);
    }
    copy->UnlockRect();
    copy->Release();
    back->Release();
    dev->EndScene();
    dev->SetTexture(0, nullptr);
    tex->Release();
    tex32->Release();
    sys->Release();
}

// Drawn into a texture that is then sampled on the back buffer; a texture released while
// queued triangles still sample it.
void TargetScene(IDirect3DDevice8* dev, Readings* out) {
    ScreenSetup(dev);
    StageModulate(dev, D3DTEXF_LINEAR);
    IDirect3DTexture8* pattern = D3DTestTexture(dev, 64, 64, D3DFMT_A8R8G8B8, Pattern(64, 64, 5));
    // Sampled as stored (32-bit) and from its ARGB copy (16-bit).
    IDirect3DTexture8* targets[2] = {};
    const D3DFORMAT formats[2] = {D3DFMT_A8R8G8B8, D3DFMT_R5G6B5};
    IDirect3DSurface8* back = nullptr;
    dev->GetRenderTarget(&back);
    dev->BeginScene();
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(dev->CreateTexture(256, 256, 1, D3DUSAGE_RENDERTARGET, formats[pass],
                                     D3DPOOL_DEFAULT, &targets[pass]),
                  D3D_OK);
        IDirect3DSurface8* level = nullptr;
        targets[pass]->GetSurfaceLevel(0, &level);
        dev->SetRenderTarget(level, nullptr);
        level->Release();
        dev->SetTexture(0, pattern);
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u | (0x402000u * (pass + 1)), 1, 0);
        Quad(dev, pass * 30.0f, 0, 256, 256 - pass * 40.0f, 0xE0FFFFFFu, 0, 0, 4, 4);
        dev->SetRenderTarget(back, nullptr);
        dev->SetTexture(0, targets[pass]);
        Quad(dev, 0, 0, kW, kH, 0xB0FFFFFFu, 0.1f, 0, 1.2f, 1);
    }
    dev->EndScene();
    ReadBack(dev, out);
    back->Release();
    targets[1]->Release();
    IDirect3DTexture8* target = targets[0];
    // The only reference to the pattern goes while its quads are still queued.
    dev->BeginScene();
    dev->SetTexture(0, pattern);
    pattern->Release();
    Quad(dev, 5, 5, 300, 220, 0xFFFFFFFFu, 0, 0, 3, 3);
    dev->SetTexture(0, target);
    Quad(dev, 60, 40, 310, 230, 0x80FFFFFFu, 0, 0, 1, 1);
    dev->SetTexture(0, nullptr);
    target->Release();
    dev->EndScene();
}

// What the vector spans do beside the sprites: a lit, light-mapped, fogged ground in
// perspective (two stages, clamped second stage, Gouraud colour), the z buffer with every
// compare function, additive blending, opaque quads, a texture whose size is no power of two,
// coordinates far out (sampled one pixel at a time), colour ramps too steep for 32 bits and
// spans of every length from 1 up.
void PathScene(IDirect3DDevice8* dev, Readings*) {
    IDirect3DTexture8* ground = D3DTestTexture(dev, 64, 64, D3DFMT_A8R8G8B8, Pattern(64, 64, 4));
    IDirect3DTexture8* light = D3DTestTexture(dev, 32, 32, D3DFMT_R5G6B5, Pattern(32, 32, 21));
    IDirect3DTexture8* odd = D3DTestTexture(dev, 48, 20, D3DFMT_A8R8G8B8, Pattern(48, 20, 8));
    WorldCamera(dev);
    dev->BeginScene();
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF8090A0u, 1.0f, 0);
    struct GroundVertex {
        float x, y, z, nx, ny, nz, u, v, u2, v2;
    };
    std::vector<GroundVertex> verts;
    std::vector<uint16_t> index;
    const int n = 24;
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const float x = (j - n / 2) * 3.0f, y = i * 4.0f - 20.0f;
            const float nx = std::sin(j * 0.7f) * 0.6f, ny = std::cos(i * 0.9f) * 0.6f;
            verts.push_back({x, y, std::sin(x * 0.3f), nx, ny, 1, j * 0.4f, i * 0.4f,
                             j * 1.1f / n - 0.05f, i * 1.1f / n - 0.05f});
        }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const uint16_t k = static_cast<uint16_t>(i * (n + 1) + j);
            for (uint16_t v : {static_cast<uint16_t>(k + 1), static_cast<uint16_t>(k + n + 1), k,
                               static_cast<uint16_t>(k + 1), static_cast<uint16_t>(k + n + 2),
                               static_cast<uint16_t>(k + n + 1)})
                index.push_back(v);
        }
    D3DLIGHT8 l{};
    l.Type = D3DLIGHT_DIRECTIONAL;
    l.Diffuse = {0.7f, 0.6f, 0.5f, 1};
    l.Ambient = {0.2f, 0.2f, 0.3f, 1};
    l.Direction = {0.3f, 0.2f, -1};
    dev->SetLight(0, &l);
    dev->LightEnable(0, TRUE);
    D3DMATERIAL8 m{};
    m.Diffuse = {0.9f, 0.8f, 0.7f, 0.6f};
    m.Ambient = {0.6f, 0.6f, 0.6f, 1};
    dev->SetMaterial(&m);
    dev->SetRenderState(D3DRS_LIGHTING, TRUE);
    dev->SetRenderState(D3DRS_AMBIENT, 0xFF606060u);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_USEW);
    dev->SetRenderState(D3DRS_FOGENABLE, TRUE);
    dev->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    dev->SetRenderState(D3DRS_RANGEFOGENABLE, TRUE);
    dev->SetRenderState(D3DRS_FOGCOLOR, 0xFF8090A0u);
    dev->SetRenderState(D3DRS_FOGSTART, D3DFloatBits(25.0f));
    dev->SetRenderState(D3DRS_FOGEND, D3DFloatBits(90.0f));
    dev->SetRenderState(D3DRS_DITHERENABLE, TRUE);
    dev->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2);
    for (DWORD st = 0; st < 2; ++st) {
        dev->SetTextureStageState(st, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        dev->SetTextureStageState(st, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        dev->SetTextureStageState(st, D3DTSS_TEXCOORDINDEX, st);
    }
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    dev->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    dev->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    dev->SetTextureStageState(1, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    dev->SetTextureStageState(1, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    dev->SetTexture(0, ground);
    dev->SetTexture(1, light);
    const UINT tris = static_cast<UINT>(index.size() / 3);
    // The two halves of the ground: light-mapped, then lit colour only on the second stage's
    // absence (stage 0 without a texture reads none).
    dev->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(verts.size()), tris / 2,
                                index.data(), D3DFMT_INDEX16, verts.data(), sizeof verts[0]);
    dev->SetTexture(0, nullptr);
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    dev->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(verts.size()),
                                tris - tris / 2, index.data() + 3 * (tris / 2), D3DFMT_INDEX16,
                                verts.data(), sizeof verts[0]);
    dev->SetTexture(1, nullptr);
    dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetRenderState(D3DRS_FOGENABLE, FALSE);

    // Screen quads: every depth compare, opaque and additive, point and bilinear, wrapped
    // and clamped, on a texture of no power-of-two size and far out in a repeating one.
    ScreenSetup(dev);
    const DWORD funcs[] = {D3DCMP_NEVER,   D3DCMP_LESS,     D3DCMP_EQUAL,        D3DCMP_LESSEQUAL,
                           D3DCMP_GREATER, D3DCMP_NOTEQUAL, D3DCMP_GREATEREQUAL, D3DCMP_ALWAYS};
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    dev->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    for (int i = 0; i < 24; ++i) {
        dev->SetRenderState(D3DRS_ZFUNC, funcs[i % 8]);
        dev->SetRenderState(D3DRS_ALPHAFUNC, funcs[(i + 3) % 8]);
        dev->SetRenderState(D3DRS_ALPHAREF, static_cast<DWORD>(i * 11));
        dev->SetRenderState(D3DRS_ZWRITEENABLE, i % 3 != 0);
        dev->SetRenderState(D3DRS_ALPHABLENDENABLE, i % 4 != 0);
        dev->SetRenderState(D3DRS_DESTBLEND, i % 2 ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
        StageModulate(dev, i % 3 == 1 ? D3DTEXF_POINT : D3DTEXF_LINEAR);
        if (i % 5 == 2) dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
        const DWORD address = i % 2 ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
        dev->SetTextureStageState(0, D3DTSS_ADDRESSU, address);
        dev->SetTextureStageState(0, D3DTSS_ADDRESSV, address);
        dev->SetTexture(0, i % 3 == 2 ? odd : ground);
        const float far = i % 6 == 5 ? 30000.0f : 0.0f;
        const float x = static_cast<float>((i * 53) % 250) - 20.0f,
                    y = static_cast<float>((i * 31) % 180) - 10.0f;
        D3DTestScreenVertex q[4];
        D3DTestQuad(q, x, y, x + 40.0f + i * 3.1f, y + 30.0f + i * 2.3f,
                    0x30FFFFFFu + static_cast<DWORD>(i) * 0x07050301u, far - 0.3f, -0.2f,
                    far + 1.7f, 1.4f, (i % 4) * 0.2f);
        q[1].color ^= 0x00FF0000u;
        q[2].z += 0.3f;
        dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof q[0]);
    }
    // Magnified quads, at most a texel a pixel along texel rows: wrapped across the edge and
    // far out, clamped past either edge, exactly a texel a pixel, point and bilinear.
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    dev->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    for (int i = 0; i < 12; ++i) {
        StageModulate(dev, i % 2 ? D3DTEXF_POINT : D3DTEXF_LINEAR);
        const DWORD address = i % 3 == 1 ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
        dev->SetTextureStageState(0, D3DTSS_ADDRESSU, address);
        dev->SetTextureStageState(0, D3DTSS_ADDRESSV, address);
        dev->SetTexture(0, i % 4 == 3 ? odd : ground);
        dev->SetRenderState(D3DRS_ALPHABLENDENABLE, i % 5 != 0);
        // Some far out along a repeating texture, where the coordinates need 64 bits.
        const float u0 = (i % 4 == 2 ? 20000.0f : 0.0f) - 0.3f + 0.17f * i, v0 = 0.1f * i - 0.4f;
        const float x = static_cast<float>((i * 67) % 220), y = static_cast<float>((i * 41) % 200);
        const float w = i == 5 ? 64.0f : 70.0f + i * 4.0f, du = i == 5 ? 1.0f : 0.85f;
        Quad(dev, x, y, x + w, y + 35.0f, 0xE0FFFFFFu - static_cast<DWORD>(i) * 0x00050307u, u0, v0,
             u0 + du, v0 + 0.4f);
    }
    // Minified quads along texel rows, from just over one texel a pixel (a sprite seen a
    // little farther away than it was drawn for) to just over two: wrapped and clamped, with
    // runs that reach a texture's right edge, point and bilinear.
    for (int i = 0; i < 12; ++i) {
        StageModulate(dev, i % 2 ? D3DTEXF_POINT : D3DTEXF_LINEAR);
        const DWORD address = i % 3 == 1 ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP;
        dev->SetTextureStageState(0, D3DTSS_ADDRESSU, address);
        dev->SetTextureStageState(0, D3DTSS_ADDRESSV, address);
        const bool odd48 = i % 4 == 3;
        dev->SetTexture(0, odd48 ? odd : ground);
        dev->SetRenderState(D3DRS_ALPHABLENDENABLE, i % 5 != 0);
        const float texW = odd48 ? 48.0f : 64.0f;
        const float perPixel = 1.02f + 0.09f * i, w = 20.0f + 3.0f * i;
        const float u0 = (i % 3 == 2 ? 0.62f : 0.05f) + 0.013f * i, v0 = 0.07f * i - 0.2f;
        const float x = static_cast<float>((i * 59) % 230) + 0.3f, y = 250.0f + (i % 6) * 6.0f;
        Quad(dev, x, y, x + w, y + 5.0f, 0xF0FFFFFFu - static_cast<DWORD>(i) * 0x00030507u, u0, v0,
             u0 + perPixel * w / texW, v0 + 0.05f);
    }
    // Colour ramps too steep for 32 bits, and spans of every length.
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    dev->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    dev->SetTexture(0, ground);
    D3DTestScreenVertex steep[3] = {{10.0f, 200.0f, 0, 1, 0xFF000000u, 0, 0},
                                    {10.001f, 200.0f, 0, 1, 0xFFFFFFFFu, 1, 0},
                                    {300.0f, 239.0f, 0, 1, 0x80FF00FFu, 0, 1}};
    dev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, steep, sizeof steep[0]);
    for (int len = 1; len <= 20; ++len)
        Quad(dev, 200.0f, 150.0f + len * 4, 200.0f + len, 153.0f + len * 4,
             0xC0FFFFFFu - static_cast<DWORD>(len) * 0x010203u, 0, 0, 0.3f, 0.2f);
    dev->EndScene();
    dev->SetTexture(0, nullptr);
    ground->Release();
    light->Release();
    odd->Release();
}

TEST_F(D3DThreadsTest, EverySpanPathDrawsTheSameBytes) {
    std::vector<raster::SpanPath> wide = {raster::SpanPath::Sse2};
    for (raster::SpanPath p : {raster::SpanPath::Avx2, raster::SpanPath::Avx512})
        if (raster::SpanPathBest() >= p) wide.push_back(p);
    if (raster::SpanPathBest() == raster::SpanPath::OnePixel) GTEST_SKIP() << "no vector unit";
    struct Case {
        const char* name;
        D3DFORMAT format;
        Scene scene;
    } cases[] = {
        {"ground and quads R5G6B5", D3DFMT_R5G6B5, PathScene},
        {"ground and quads X1R5G5B5", D3DFMT_X1R5G5B5, PathScene},
        {"ground and quads A8R8G8B8", D3DFMT_A8R8G8B8, PathScene},
        {"sprites R5G6B5", D3DFMT_R5G6B5, SpriteScene},
        {"sprites A8R8G8B8", D3DFMT_A8R8G8B8, SpriteScene},
        {"turned close-ups R5G6B5", D3DFMT_R5G6B5, TurnedScene},
        {"turned close-ups A8R8G8B8", D3DFMT_A8R8G8B8, TurnedScene},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Readings one = Render(1, c.format, c.scene, raster::SpanPath::OnePixel);
        ASSERT_FALSE(one.empty());
        for (raster::SpanPath path : wide)
            for (int threads : {1, 3}) {
                SCOPED_TRACE(static_cast<int>(path) * 100 + threads);
                const Readings many = Render(threads, c.format, c.scene, path);
                ASSERT_EQ(many.size(), one.size());
                size_t firstDiff = 0;
                while (firstDiff < one.size() && one[firstDiff] == many[firstDiff])
                    ++firstDiff;
                EXPECT_EQ(firstDiff, one.size())
                    << "first difference at pixel " << firstDiff % kW << "," << firstDiff / kW
                    << " " << std::hex << (firstDiff < one.size() ? one[firstDiff] : 0) << " "
                    << (firstDiff < one.size() ? many[firstDiff] : 0);
            }
    }
}

// Clears of parts of the colour and the depth buffer between depth-tested draws, read in
// the middle of the scene and at its end: the clears land in order with the triangles.
void ClearScene(IDirect3DDevice8* dev, Readings* out) {
    ScreenSetup(dev);
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    dev->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    auto quad = [&](float x0, float y0, float x1, float y1, DWORD color, float z) {
        D3DTestScreenVertex q[4];
        D3DTestQuad(q, x0, y0, x1, y1, color, 0, 0, 1, 1, z);
        dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof q[0]);
    };
    dev->BeginScene();
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF101010u, 1.0f, 0);
    for (int i = 0; i < 6; ++i)
        quad(i * 20.0f, i * 15.0f, i * 20.0f + 200, i * 15.0f + 150, 0xC0000000u | (0x2050F0u * i),
             0.5f - i * 0.05f);
    const D3DRECT zOnly{50, 40, 250, 200};
    dev->Clear(1, &zOnly, D3DCLEAR_ZBUFFER, 0, 0.2f, 0);
    quad(10, 10, 310, 230, 0xFF40C020u, 0.3f); // kept out where the depth was cleared to 0.2
    const D3DRECT both[2] = {{0, 100, 320, 140}, {200, 0, 260, 240}};
    dev->Clear(2, both, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFE0A060u, 0.4f, 0);
    ReadBack(dev, out);
    quad(0, 0, 320, 240, 0x80FF00FFu, 0.35f);
    dev->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.0f, 0);
    quad(30, 30, 290, 210, 0xFFFFFFFFu, 0.1f); // fails the depth test everywhere
    dev->EndScene();
}

TEST_F(D3DThreadsTest, SeveralThreadsDrawTheSameBytesAsOne) {
    struct Case {
        const char* name;
        D3DFORMAT format;
        Scene scene;
    } cases[] = {
        {"sprites R5G6B5", D3DFMT_R5G6B5, SpriteScene},
        {"sprites X1R5G5B5", D3DFMT_X1R5G5B5, SpriteScene},
        {"sprites A8R8G8B8", D3DFMT_A8R8G8B8, SpriteScene},
        {"changes between draws", D3DFMT_R5G6B5, ChangeScene},
        {"render target texture", D3DFMT_A8R8G8B8, TargetScene},
        {"clears between depth-tested draws", D3DFMT_R5G6B5, ClearScene},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Readings one = Render(1, c.format, c.scene);
        ASSERT_FALSE(one.empty());
        for (int threads : {2, 3, 8, 16}) {
            SCOPED_TRACE(threads);
            const Readings many = Render(threads, c.format, c.scene);
            ASSERT_EQ(many.size(), one.size());
            size_t firstDiff = 0;
            while (firstDiff < one.size() && one[firstDiff] == many[firstDiff])
                ++firstDiff;
            EXPECT_EQ(firstDiff, one.size()) << "first difference at reading " << firstDiff << " "
                                             << (firstDiff < one.size() ? one[firstDiff] : 0) << " "
                                             << (firstDiff < one.size() ? many[firstDiff] : 0);
        }
    }
}

TEST_F(D3DThreadsTest, ThreadCountComesFromTheEnvironment) {
    // Bad values leave the default: the processor count, at most 12.
    for (const char* bad : {"0", "-3", "many", ""}) {
        setenv("ORVANE_RASTER_THREADS", bad, 1);
        D3DTestDevice d;
        ASSERT_TRUE(d.Make(16, 16, D3DFMT_R5G6B5));
        ScreenSetup(d.dev);
        Quad(d.dev, 0, 0, 16, 16, 0xFFFFFFFFu);
        EXPECT_GE(raster::QueueThreads(), 1) << bad;
        EXPECT_LE(raster::QueueThreads(), 12) << bad;
        d.Free();
        // The last device gone, the pool is down until the next draw.
        EXPECT_EQ(raster::QueueThreads(), 1);
    }
    // 1 to 16 as asked; more is cut to 16.
    for (const auto& [value, threads] :
         {std::pair{"3", 3}, {"8", 8}, {"16", 16}, {"17", 16}, {"64", 16}}) {
        setenv("ORVANE_RASTER_THREADS", value, 1);
        D3DTestDevice d;
        ASSERT_TRUE(d.Make(16, 16, D3DFMT_R5G6B5));
        ScreenSetup(d.dev);
        Quad(d.dev, 0, 0, 16, 16, 0xFFFFFFFFu);
        EXPECT_EQ(raster::QueueThreads(), threads) << value;
        d.Free();
    }
}

} // namespace
