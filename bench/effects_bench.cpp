// Speed of the particle system and the floating numbers as the play frame runs them: the
// per-tick update (motion, fades, billboard, culling, sort) of 200 particles and 100 numbers,
// their draw on the software device, and both together, seen by the follow camera's start
// pose.
#include "bench/bench_device.h"
#include "engine/floating_numbers.h"
#include "engine/particles.h"
#include "platform/d3dx.h"
#include "platform/testing.h"
#include "shell/random.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr float kYaw = 1.5708f, kPitch = 0.78525f;

LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProcA(h, m, w, l);
}

struct Bench {
    HWND window = nullptr;
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* dev = nullptr;
    IDirect3DTexture8* atlas = nullptr;
    D3DXVECTOR3 viewDir;

    Bench() {
        setenv("ORVANE_VIDEO", "headless", 1);
        BenchDeviceMake("EffectsBench", Proc, kWidth, kHeight, true, &window, &d3d, &dev);
        // A page of soft discs on a 64-pixel grid, like the effect page's frames.
        dev->CreateTexture(512, 512, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &atlas);
        D3DLOCKED_RECT lr;
        atlas->LockRect(0, &lr, nullptr, 0);
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x) {
                const float dx = (x & 63) - 31.5f, dy = (y & 63) - 31.5f;
                const float d = std::sqrt(dx * dx + dy * dy) / 31.5f;
                const DWORD a = d < 1 ? static_cast<DWORD>((1 - d) * (1 - d) * 255) : 0u;
                reinterpret_cast<DWORD*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch)[x] =
                    a << 24 | 0xFFFFFFu;
            }
        atlas->UnlockRect(0);

        pParticleSystem = ParticleSystemNew(dev);
        pParticleSystem->m_pPageTexture[0] = atlas;
        atlas->AddRef();
        pParticleSystem->m_bPageLoaded[0] = 1;
        pParticleSystem->m_iPageWidth[0] = pParticleSystem->m_iPageHeight[0] = 512;
        for (int f = 0; f < 32; ++f)
            ParticleSystemSetFrameUV(0, f, 62, 62, 1 + 64.0f * (f % 8), 1 + 64.0f * (f / 8));
        pFloatingNumbers = FloatingNumbersNew(dev);
        for (int d = 0; d < 10; ++d)
            FloatingNumbersSetGlyphUV(d, 512, 512, 12, 14, 382 + 13.0f * d, 497);

        // The follow camera's start pose: 80 away, 45 degrees down.
        const D3DXVECTOR3 at(0, 0, 4), up(0, 0, 1);
        const D3DXVECTOR3 eye(0, -80 * std::cos(kPitch), 4 + 80 * std::sin(kPitch));
        D3DXMATRIX view, proj, world, m;
        D3DXMatrixLookAtRH(&view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovRH(&proj, 0.5f, 800.0f / 600.0f, 0.1f, 250.0f);
        D3DXMatrixIdentity(&world);
        dev->SetTransform(D3DTS_WORLD, &world);
        dev->SetTransform(D3DTS_VIEW, &view);
        dev->SetTransform(D3DTS_PROJECTION, &proj);
        D3DXVECTOR3 d(at.x - eye.x, at.y - eye.y, at.z - eye.z);
        D3DXVec3Normalize(&viewDir, &d);
        D3DXMatrixMultiply(&m, &view, &proj);
        FrustumPlanes f;
        const float sign[4] = {1, -1, -1, 1};
        const int column[4] = {0, 0, 1, 1};
        for (int i = 0; i < 4; ++i) {
            float p[4];
            for (int r = 0; r < 4; ++r)
                p[r] = m.m[r][3] + sign[i] * m.m[r][column[i]];
            const float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            for (int k = 0; k < 4; ++k)
                f.m_fPlane[i][k] = p[k] / len;
        }
        ParticleSystemSetFrustum(&f);
        FloatingNumbersSetFrustum(&f);
        dev->SetRenderState(D3DRS_LIGHTING, FALSE);
        dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        dev->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        dev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        dev->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        RandomInit(7);
        Fill();
    }
    ~Bench() {
        ParticleSystemDelete(pParticleSystem);
        pParticleSystem = nullptr;
        FloatingNumbersDelete(pFloatingNumbers);
        pFloatingNumbers = nullptr;
        if (atlas) atlas->Release();
        if (dev) dev->Release();
        if (d3d) d3d->Release();
        TestPlatformReset();
    }

    // 200 particles and 100 numbers that live for the whole run: spinning billboards across
    // the view, a quarter of them blended, half depth-tested; numbers of three to five
    // digits rising in place (their offset is reset so that they stay in view).
    void Fill() {
        ParticleSystemClear();
        for (int k = 0; k < 20; ++k) {
            EmitterDesc& d = stEmitterDesc;
            memset(&d, 0, sizeof d);
            d.m_iFrame = k % 29, d.m_bBillboard = 1, d.m_bAdditive = k % 4 != 0;
            d.m_bDepthTest = k % 2, d.m_iCount = 10;
            d.m_vPos[0] = (k % 5) * 9.0f - 18.0f, d.m_vPos[1] = (k / 5) * 6.0f - 8.0f;
            d.m_vPos[2] = 4;
            d.m_iPosJitterMin = 20, d.m_iPosJitterMax = 40;
            d.m_iLifeMin = d.m_iLifeMax = 1 << 30;
            d.m_iSizeMin = 10, d.m_iSizeMax = 25;
            d.m_bRandomAngle = 1, d.m_iSpin = 30, d.m_iFadeIn = 5, d.m_iFadeOut = 5;
            const float c[4] = {1.0f, 0.7f, 0.4f, 0.8f};
            memcpy(d.m_colStart, c, sizeof c);
            memcpy(d.m_colEnd, c, sizeof c);
            ParticleSystemEmit(&d);
        }
        FloatingNumbersClear();
        for (int k = 0; k < kFloatingSlots; ++k) {
            FloatingNumberDesc& d = stFloatingNumberDesc;
            memset(&d, 0, sizeof d);
            d.m_bBillboard = 1, d.m_iValue = 100 + k * 997;
            d.m_vPos[0] = (k % 10) * 4.0f - 18.0f, d.m_vPos[1] = (k / 10) * 3.0f - 12.0f;
            d.m_vPos[2] = 8;
            d.m_iLifeMin = d.m_iLifeMax = 1 << 30, d.m_iSizeMin = d.m_iSizeMax = 12;
            for (int c = 0; c < 4; ++c)
                d.m_colStart[c] = d.m_colEnd[c] = 1.0f;
            FloatingNumbersAdd(&d);
        }
    }
    void Update() {
        benchmark::DoNotOptimize(ParticleSystemUpdate(kYaw, -kPitch, &viewDir));
        benchmark::DoNotOptimize(FloatingNumbersUpdate(kYaw, -kPitch, &viewDir));
    }
    void Draw(bool particles, bool numbers) {
        // The scene's end waits for the rasterizer's threads: the quads are in the buffer.
        dev->BeginScene();
        dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF406080u, 1.0f, 0);
        if (particles) ParticleSystemDraw();
        dev->SetTexture(0, atlas);
        if (numbers) FloatingNumbersDraw();
        dev->EndScene();
        benchmark::ClobberMemory();
    }
};

void Counters(benchmark::State& state, bool particles, bool numbers) {
    state.counters["particles"] = particles ? pParticleSystem->m_iDrawNum : 0;
    state.counters["numbers"] = numbers ? pFloatingNumbers->m_iDrawNum : 0;
}

void BM_EffectsUpdate(benchmark::State& state) {
    Bench b;
    for (auto _ : state)
        b.Update();
    Counters(state, true, true);
}

void BM_ParticlesDraw(benchmark::State& state) {
    Bench b;
    b.Update();
    for (auto _ : state)
        b.Draw(true, false);
    Counters(state, true, false);
}

void BM_FloatingNumbersDraw(benchmark::State& state) {
    Bench b;
    b.Update();
    for (auto _ : state)
        b.Draw(false, true);
    Counters(state, false, true);
}

// What one play frame spends on them: update both, then draw both (with the frame's clear).
void BM_EffectsFrame(benchmark::State& state) {
    Bench b;
    for (auto _ : state) {
        b.Update();
        b.Draw(true, true);
    }
    Counters(state, true, true);
}

// For comparison with the frames above: the clear alone.
void BM_EffectsClearOnly(benchmark::State& state) {
    Bench b;
    for (auto _ : state)
        b.Draw(false, false);
}

} // namespace

BENCHMARK(BM_EffectsUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParticlesDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloatingNumbersDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectsFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectsClearOnly)->Unit(benchmark::kMicrosecond);
