// Speed of the software device on what the game draws: the fill rate of a full-screen
// textured, modulated, alpha-blended quad in the 16-bit back buffer, and a synthetic frame of
// 2000 small sprites and 200 large blended quads drawn one strip at a time. The cases run on
// the widest span path of the processor; BM_Sse2/... and BM_OnePixel/... run them again on
// the SSE2 floor and on the one-pixel loops.
#include "bench/bench_device.h"
#include "platform/d3d.h"
#include "platform/d3d/raster.h"
#include "platform/d3dx.h"
#include "platform/testing.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Each case builds a Bench, which makes a headless window, a device and a texture atlas before
// timing starts and drops them when the case returns. The case sets its render states and geometry
// on that device, and its loop then repeats one scene. FillRate is shared by three cases that
// differ in filter and blending. OnPath runs a case on a chosen span path and puts the best path
// back afterwards. Since the device is new each time, states that a case doesn't set keep the
// device's defaults.
constexpr int kWidth = 800, kHeight = 600;

LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProcA(h, m, w, l);
}

// Owns the device and the atlas for one run of a case. The atlas is already bound to stage 0 when
// the constructor ends, so the cases draw without choosing a texture for that stage.
struct Bench {
    HWND window = nullptr;
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* dev = nullptr;
    IDirect3DTexture8* atlas = nullptr;

    Bench() {
        // Comes before the window and device are made, so that the choice is in place by then. The
        // last argument replaces a value already in the environment.
        setenv("ORVANE_VIDEO", "headless", 1);
        BenchDeviceMake("D3DBench", Proc, kWidth, kHeight, true, &window, &d3d, &dev);
        // An atlas with soft alpha edges, like the game's sprite pages.
        dev->CreateTexture(256, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &atlas);
        D3DLOCKED_RECT lr;
        atlas->LockRect(0, &lr, nullptr, 0);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                // The mask repeats the picture every 64 texels, which gives 4 by 4 discs. cx and
                // cy run from -32 to 31 around the centre of each cell.
                const int cx = (x & 63) - 32, cy = (y & 63) - 32;
                const int d = cx * cx + cy * cy;
                // d is the squared distance from the centre: opaque below 600 (a radius of about
                // 24), clear from 1000 (about 32), and falling evenly in d between them. At d =
                // 800 alpha is 200 * 255 / 400 = 127.
                const DWORD a =
                    d < 600 ? 255u : (d < 1000 ? static_cast<DWORD>(1000 - d) * 255 / 400 : 0u);
                // Pitch counts bytes, so the row offset is added before the cast to DWORD.
                reinterpret_cast<DWORD*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch)[x] =
                    a << 24 | static_cast<DWORD>(x) << 16 | static_cast<DWORD>(y) << 8 |
                    static_cast<DWORD>(x ^ y);
            }
        atlas->UnlockRect(0);
        dev->SetTexture(0, atlas);
    }
    ~Bench() {
        // Released in the reverse order of creation, and the platform is reset after the objects
        // that live on it are gone.
        if (atlas) atlas->Release();
        if (dev) dev->Release();
        if (d3d) d3d->Release();
        TestPlatformReset();
    }

    // Multiplies texture by vertex colour, for colour and alpha alike, on stage 0. With a vertex
    // alpha of 0x80, an opaque texel comes out at about half strength. Wrapping lets coordinates
    // above 1 repeat the atlas.
    void StageModulate(DWORD filter) {
        dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        dev->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
        dev->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
        dev->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
        dev->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    }
};

// The field order is fixed by the vertex format FillRate sets: position with rhw, then diffuse,
// then one texture coordinate pair.
struct ScreenVertex {
    float x, y, z, rhw;
    DWORD color;
    float u, v;
};
// Laid out for the position, normal, diffuse and one-texture format; a field moved here without
// the format would be read as something else.
struct SpriteVertex {
    float x, y, z, nx, ny, nz;
    DWORD color;
    float u, v;
};

// One full-screen quad per iteration: textured, modulated by a half-transparent diffuse,
// alpha-blended over the back buffer.
void FillRate(benchmark::State& state, DWORD filter, bool blend = true) {
    Bench b;
    IDirect3DDevice8* dev = b.dev;
    b.StageModulate(filter);
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, blend);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Vertices with rhw are already in screen space, so the device skips transform and lighting
    // and no matrices are needed here.
    dev->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    const DWORD c = 0xC0FFFFFFu;
    // Strip order: top right, top left, bottom right, bottom left. The coordinates pass 1, so the
    // atlas repeats; 2.3 * 256 is about 589 texels over 800 pixels, a slight magnification.
    ScreenVertex q[4] = {{kWidth, 0, 0, 1, c, 2.3f, 0},
                         {0, 0, 0, 1, c, 0, 0},
                         {kWidth, kHeight, 0, 1, c, 2.3f, 1.7f},
                         {0, kHeight, 0, 1, c, 0, 1.7f}};
    // Cleared once, outside the loop, so the clear isn't timed and each blended quad goes over the
    // result of the ones before.
    dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060u, 1.0f, 0);
    for (auto _ : state) {
        // The scene's end waits for the rasterizer's threads: the quad is in the buffer.
        dev->BeginScene();
        dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, q, sizeof q[0]);
        dev->EndScene();
        benchmark::ClobberMemory();
    }
    // One iteration counts as 800 * 600 pixels, or 0.48 Mpixel, transparent texels included. The
    // rate divides the total by the measured time: 1000 iterations in 2 seconds give 240.
    state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(kWidth * kHeight) * 1e-6 *
                                                        static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
void BM_FillRatePoint(benchmark::State& s) {
    FillRate(s, D3DTEXF_POINT);
}
void BM_FillRateLinear(benchmark::State& s) {
    FillRate(s, D3DTEXF_LINEAR);
}
// For comparison: the same quad drawn opaque.
void BM_FillRatePointOpaque(benchmark::State& s) {
    FillRate(s, D3DTEXF_POINT, false);
}

// A frame as the play frame draws it: clear, 2000 small depth-tested, alpha-tested and
// blended sprites in the world (about 24 x 32 pixels each), then 200 large blended quads
// (about 128 x 128 pixels each); every quad is its own strip from memory.
void BM_SyntheticFrame(benchmark::State& state) {
    Bench b;
    IDirect3DDevice8* dev = b.dev;
    D3DXMATRIX proj, view, world;
    D3DXMatrixPerspectiveFovRH(&proj, 0.5f, 800.0f / 600.0f, 0.1f, 250.0f);
    // The eye is 75 units from the origin, where a field of view of 0.5 radians spans about 38
    // units of height, so one unit there is near 16 pixels.
    D3DXVECTOR3 eye(0, -60, 45), at(0, 0, 0), up(0, 0, 1);
    D3DXMatrixLookAtRH(&view, &eye, &at, &up);
    D3DXMatrixIdentity(&world);
    dev->SetTransform(D3DTS_PROJECTION, &proj);
    dev->SetTransform(D3DTS_VIEW, &view);
    dev->SetTransform(D3DTS_WORLD, &world);

    // Camera-facing quads: the camera's right and up directions.
    const D3DXVECTOR3 right(view._11, view._21, view._31), upv(view._12, view._22, view._32);
    std::vector<SpriteVertex> small(2000 * 4), large(200 * 4);
    // A fixed seed makes repeated runs draw the same scene.
    srand(7);
    // Writes the four corners of one quad around its centre in strip order, as multiples hw and hh
    // of the camera's right and up vectors. The texture step of 0.25 is one 64-texel cell of the
    // atlas.
    auto quad = [&](SpriteVertex* v, float x, float y, float z, float hw, float hh, DWORD color,
                    float u0, float v0) {
        const float du = 0.25f, dv = 0.25f;
        const float cx[4] = {hw, -hw, hw, -hw}, cy[4] = {hh, hh, -hh, -hh};
        const float us[4] = {u0 + du, u0, u0 + du, u0}, vs[4] = {v0, v0, v0 + dv, v0 + dv};
        for (int k = 0; k < 4; ++k) {
            v[k].x = x + right.x * cx[k] + upv.x * cy[k];
            v[k].y = y + right.y * cx[k] + upv.y * cy[k];
            v[k].z = z + right.z * cx[k] + upv.z * cy[k];
            // The format has a normal, so it must be filled, but with lighting off it doesn't
            // affect the colour.
            v[k].nx = 1, v[k].ny = 0, v[k].nz = 0;
            v[k].color = color;
            v[k].u = us[k], v[k].v = vs[k];
        }
    };
    for (int i = 0; i < 2000; ++i)
        quad(&small[i * 4], static_cast<float>(rand() % 60 - 30),
             static_cast<float>(rand() % 50 - 25), 1.2f, 0.9f, 1.2f, 0xFFFFFFFFu,
             static_cast<float>(rand() % 4) * 0.25f, static_cast<float>(rand() % 4) * 0.25f);
    for (int i = 0; i < 200; ++i)
        quad(&large[i * 4], static_cast<float>(rand() % 40 - 20),
             static_cast<float>(rand() % 30 - 15), 3.0f, 4.5f, 4.5f, 0x80FFFFFFu, 0, 0);

    for (auto _ : state) {
        dev->BeginScene();
        dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF406080u, 1.0f, 0);
        // The states are set in every frame because the large quads change some of them; without
        // this the next frame's sprites would be drawn with no depth or alpha test. The cost of
        // these calls is timed too.
        dev->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        dev->SetRenderState(D3DRS_LIGHTING, FALSE);
        dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        dev->SetRenderState(D3DRS_ZENABLE, D3DZB_USEW);
        dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        // Pixels with alpha below 16 are dropped before they write depth. Otherwise the clear
        // corners of a disc would hide sprites that are drawn later and lie behind it.
        dev->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        dev->SetRenderState(D3DRS_ALPHAREF, 0x10);
        dev->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        dev->SetRenderState(D3DRS_DITHERENABLE, TRUE);
        b.StageModulate(D3DTEXF_LINEAR);
        for (int i = 0; i < 2000; ++i)
            dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, &small[i * 4], sizeof(SpriteVertex));
        dev->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        // With the depth test off, the large quads blend over whatever is there, and depth is not
        // written either, although the write state is still on.
        dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        for (int i = 0; i < 200; ++i)
            dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, &large[i * 4], sizeof(SpriteVertex));
        dev->EndScene();
        dev->Present(nullptr, nullptr, nullptr, nullptr);
        benchmark::ClobberMemory();
    }
}

// The terrain floor as the play frame draws it: a 64 x 64-cell ground grid filling the view,
// lit per vertex, light-mapped on the second stage, bilinear, fogged, W-buffered.
void BM_TerrainFloor(benchmark::State& state) {
    // The atlas on stage 0 serves as the ground texture; the light map made below goes on stage 1.
    Bench b;
    IDirect3DDevice8* dev = b.dev;
    IDirect3DTexture8* light = nullptr;
    dev->CreateTexture(256, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &light);
    D3DLOCKED_RECT lr;
    light->LockRect(0, &lr, nullptr, 0);
    // A grey pattern from 128 to 255, where the multiplication copies one byte into red, green and
    // blue. At x = 10, y = 20: 200 & 127 = 72, plus 128 gives 200, so the texel is 0xFFC8C8C8.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            reinterpret_cast<DWORD*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch)[x] =
                0xFF000000u | 0x010101u * static_cast<DWORD>(128 + ((x * y) & 127));
    light->UnlockRect(0);
    // Has no diffuse field: the vertex colour comes from the light and the material.
    struct TerrainVertex {
        float x, y, z, nx, ny, nz, u, v, u2, v2;
    };
    const int n = 64;
    std::vector<TerrainVertex> verts;
    std::vector<uint32_t> index;
    // Runs to n inclusive, since 64 cells need 65 vertices along each side: 4225 in all.
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const float x = (j - n / 2) * 2.0f, y = (i - n / 2) * 2.0f;
            // The first coordinates repeat the atlas every 4 cells, and the second stretch the
            // light map once over the whole grid. The sine ripples the height by half a unit,
            // while the normals stay straight up.
            verts.push_back({x, y, std::sin(x * 0.3f) * 0.5f, 0, 0, 1, j * 0.25f, i * 0.25f,
                             static_cast<float>(j) / n, static_cast<float>(i) / n});
        }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Rows are n + 1 = 65 vertices apart. For i = 1, j = 2, k is 67, and the cell's
            // triangles are 68, 132, 67 and 68, 133, 132, which share the diagonal from 68 to 132.
            const uint32_t k = static_cast<uint32_t>(i * (n + 1) + j);
            for (uint32_t v : {k + 1, k + n + 1, k, k + 1, k + n + 2, k + n + 1})
                index.push_back(v);
        }
    D3DXMATRIX proj, view, world;
    D3DXMatrixPerspectiveFovRH(&proj, 0.5f, 800.0f / 600.0f, 0.1f, 250.0f);
    D3DXVECTOR3 eye(0, -40, 30), at(0, 10, 0), up(0, 0, 1);
    D3DXMatrixLookAtRH(&view, &eye, &at, &up);
    D3DXMatrixIdentity(&world);
    dev->SetTransform(D3DTS_PROJECTION, &proj);
    dev->SetTransform(D3DTS_VIEW, &view);
    dev->SetTransform(D3DTS_WORLD, &world);
    D3DLIGHT8 l{};
    l.Type = D3DLIGHT_DIRECTIONAL;
    l.Diffuse = {0.5f, 0.5f, 0.5f, 1};
    l.Ambient = {0.2f, 0.2f, 0.2f, 1};
    l.Direction = {0, 0, -1};
    dev->SetLight(0, &l);
    dev->LightEnable(0, TRUE);
    D3DMATERIAL8 m{};
    m.Diffuse = {0.8f, 0.8f, 0.8f, 1};
    m.Ambient = {0.6f, 0.6f, 0.6f, 1};
    dev->SetMaterial(&m);
    dev->SetRenderState(D3DRS_LIGHTING, TRUE);
    // 0xC0 is about 0.75; with the light's 0.2, times the material's 0.6, ambient gives about
    // 0.57. The light shines straight down on upward normals and adds 0.5 * 0.8 = 0.4, so vertices
    // are lit at about 0.97, just under the limit of 1.
    dev->SetRenderState(D3DRS_AMBIENT, 0xFFC0C0C0u);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_USEW);
    dev->SetRenderState(D3DRS_FOGENABLE, TRUE);
    dev->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    // Fog goes by the distance from the eye instead of depth: none at 40, full at 120, half at 80.
    // Its colour is also the clear colour, so the far floor fades into the background.
    dev->SetRenderState(D3DRS_RANGEFOGENABLE, TRUE);
    dev->SetRenderState(D3DRS_FOGCOLOR, 0xFF8090A0u);
    // Render states take a DWORD, so the float is passed as its bit pattern; a plain conversion to
    // an integer would be read as a tiny number.
    dev->SetRenderState(D3DRS_FOGSTART, D3DFloatBits(40.0f));
    dev->SetRenderState(D3DRS_FOGEND, D3DFloatBits(120.0f));
    dev->SetRenderState(D3DRS_DITHERENABLE, TRUE);
    dev->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX2);
    for (DWORD s = 0; s < 2; ++s) {
        dev->SetTextureStageState(s, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        dev->SetTextureStageState(s, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        dev->SetTextureStageState(s, D3DTSS_TEXCOORDINDEX, s);
    }
    // Stage 0 multiplies the ground texture by the lit vertex colour, and stage 1 multiplies that
    // by the light map. The arguments aren't set here, so the stages use the default ones: texture
    // and current colour.
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    dev->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    // The light map's coordinates end at exactly 0 and 1, where bilinear filtering with wrap would
    // mix in texels from the opposite edge.
    dev->SetTextureStageState(1, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    dev->SetTextureStageState(1, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    dev->SetTexture(1, light);
    for (auto _ : state) {
        dev->BeginScene();
        dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF8090A0u, 1.0f, 0);
        dev->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(verts.size()),
                                    static_cast<UINT>(index.size() / 3), index.data(),
                                    D3DFMT_INDEX32, verts.data(), sizeof(TerrainVertex));
        dev->EndScene();
        dev->Present(nullptr, nullptr, nullptr, nullptr);
        benchmark::ClobberMemory();
    }
    // Unbound first, so that the device no longer holds the texture when it is released. Both must
    // happen before b goes out of scope and takes the device with it.
    dev->SetTexture(1, nullptr);
    light->Release();
}

void OnPath(benchmark::State& state, raster::SpanPath path, void (*run)(benchmark::State&)) {
    // The call returns the path now in use, so a different answer means the requested one can't
    // run here. SkipWithError doesn't leave the function, hence the return.
    if (raster::SpanPathSet(path) != path) {
        state.SkipWithError("this processor has no such path");
        return;
    }
    run(state);
    // The path outlives this case, so it is set back for the benchmarks that run without a chosen
    // path.
    raster::SpanPathSet(raster::SpanPathBest());
}

} // namespace

// Wall-clock time: the rasterizer's worker threads do most of the work.
BENCHMARK(BM_FillRatePoint)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FillRateLinear)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FillRatePointOpaque)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SyntheticFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TerrainFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

// Registers one case three times through OnPath; FillRatePoint, for example, also runs as
// BM_Sse2/FillRatePoint. The last statement has no semicolon, so that the line using the macro
// supplies it.
#define ORVANE_ON_PATHS(name)                                                                      \
    BENCHMARK_CAPTURE(OnPath, name, raster::SpanPath::Avx2, BM_##name)                             \
        ->Name("BM_Avx2/" #name)                                                                   \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->UseRealTime();                                                                           \
    BENCHMARK_CAPTURE(OnPath, name, raster::SpanPath::Sse2, BM_##name)                             \
        ->Name("BM_Sse2/" #name)                                                                   \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->UseRealTime();                                                                           \
    BENCHMARK_CAPTURE(OnPath, name, raster::SpanPath::OnePixel, BM_##name)                         \
        ->Name("BM_OnePixel/" #name)                                                               \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->UseRealTime()
ORVANE_ON_PATHS(FillRatePoint);
ORVANE_ON_PATHS(FillRateLinear);
ORVANE_ON_PATHS(FillRatePointOpaque);
ORVANE_ON_PATHS(SyntheticFrame);
ORVANE_ON_PATHS(TerrainFloor);
