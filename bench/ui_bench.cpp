// Cost of the interface windows on the software device: one walk of the window order, each
// window's shadow, fade step and background drawn from a 1024 x 1024 atlas into the 16-bit back
// buffer; a few windows as in ordinary play, and all 29 at their default places.
#include "bench/bench_device.h"
#include "engine/engine.h"
#include "platform/d3d.h"
#include "platform/testing.h"
#include "ui/interface_sprites.h"
#include "ui/window_manager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <initializer_list>

namespace {

LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProcA(h, m, w, l);
}

struct WindowBench {
    HWND window = nullptr;
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* dev = nullptr;
    IDirect3DTexture8* atlas = nullptr;

    WindowBench() {
        setenv("ORVANE_VIDEO", "headless", 1);
        BenchDeviceMake("UiBench", Proc, 800, 600, false, &window, &d3d, &dev);
        // An opaque atlas with some pattern: the windows' backgrounds are opaque pictures.
        dev->CreateTexture(1024, 1024, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &atlas);
        D3DLOCKED_RECT lr;
        atlas->LockRect(0, &lr, nullptr, 0);
        for (int y = 0; y < 1024; ++y)
            for (int x = 0; x < 1024; ++x)
                reinterpret_cast<DWORD*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch)[x] =
                    0xFF000000u | static_cast<DWORD>(x & 0xFF) << 16 |
                    static_cast<DWORD>(y & 0xFF) << 8 | 0x40u;
        atlas->UnlockRect(0);
        dev->SetTexture(0, atlas);
        dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        dev->SetRenderState(D3DRS_LIGHTING, FALSE);
        lpDev = dev;
        InterfaceSpritesCreate();
        WindowLayoutLoad();
    }
    ~WindowBench() {
        InterfaceSpritesDelete();
        lpDev = nullptr;
        if (atlas) atlas->Release();
        if (dev) dev->Release();
        if (d3d) d3d->Release();
        TestPlatformReset();
    }
};

void Walk(benchmark::State& state, std::initializer_list<int> ids, bool all) {
    WindowBench b;
    if (all)
        for (int id = CnltShortCut; id < kWindowIds; ++id)
            WindowOpen(id);
    for (int id : ids)
        WindowOpen(id);
    bItemDescOpen = CnltItem;
    for (auto _ : state) {
        b.dev->BeginScene();
        WindowsDraw();
        b.dev->EndScene(); // waits for the rasterizer's threads
        benchmark::ClobberMemory();
    }
    bItemDescOpen = 0;
    state.counters["windows"] = iWindowOpenCount;
}

// The quick bar, the state, inventory and equipment windows.
void BM_WindowsPlay(benchmark::State& s) {
    Walk(s, {CnltShortCut, CnltState, CnltItem, CnltEQ}, false);
}
void BM_WindowsAll(benchmark::State& s) {
    Walk(s, {}, true);
}

} // namespace

BENCHMARK(BM_WindowsPlay)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowsAll)->Unit(benchmark::kMicrosecond);
