// Cost of one frame of each loading screen on the software device at 800 x 600 in 16 bits,
// from the demo's own interface atlas and loading picture: the picture with the bar and its
// caption, and the last captured frame with the small bar. Every map load draws nine or ten
// of them in one tick.
#include "bench/bench_device.h"
#include "engine/engine.h"
#include "engine/snapshot.h"
#include "engine/text_renderer.h"
#include "engine/texture_cache.h"
#include "platform/d3d.h"
#include "platform/gdi.h"
#include "platform/testing.h"
#include "shell/shell.h"
#include "tools/demodata/demodata.h"
#include "ui/interface_sprites.h"
#include "ui/ui.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProcA(h, m, w, l);
}

struct LoadingBench {
    HWND window = nullptr;
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* dev = nullptr;
    std::string dir, previous;
    // Becomes true only at the end of the constructor. An early return there still counts as
    // finished construction, so the destructor runs for a partly built fixture too, and the
    // benchmarks must check this flag before drawing.
    bool ok = false;

    LoadingBench() {
        setenv("ORVANE_VIDEO", "headless", 1);
        char tmpl[] = "/tmp/orvane_loading_bench_XXXXXX";
        // On failure dir stays empty, which later keeps the destructor from removing anything.
        if (!mkdtemp(tmpl)) return;
        dir = tmpl;
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd)) previous = cwd;
        // The data is written first and the directory entered only if that worked; the texture
        // names below are relative to it.
        if (!DemoDataWrite(dir.c_str()) || chdir(dir.c_str()) != 0) return;
        if (BenchDeviceMake("LoadingBench", Proc, 800, 600, true, &window, &d3d, &dev) != D3D_OK)
            return;
        dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        dev->SetRenderState(D3DRS_LIGHTING, FALSE);
        lpDev = dev;
        pTextureCache = TextureCacheCreate(dev);
        iTexInterface = TextureCacheLoad("Texture\\InterFace.txb", D3DFMT_A8R8G8B8, TEXGROUP_RUN);
        iTexLoading =
            TextureCacheLoad("Texture\\Orvane_desktop01.txb", D3DFMT_A8R8G8B8, TEXGROUP_SCREEN);
        InterfaceSpritesCreate();
        hFontSmall = CreateFontA(12, 6, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET,
                                 OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                 FIXED_PITCH | FF_DONTCARE, nullptr);
        iCharWidth = 6, iCharHeight = 12;
        pTextRenderer = TextRendererCreate(dev);
        TextRendererInit(pTextRenderer);
        pSnapshot = SnapshotNew(dev);
        IDirect3DSurface8* target = nullptr;
        // GetRenderTarget adds a reference to the surface, so it is released as soon as its
        // description has been copied. The snapshot is then created from that description and so
        // matches the back buffer's size and format.
        dev->GetRenderTarget(&target);
        D3DSURFACE_DESC desc;
        target->GetDesc(&desc);
        target->Release();
        SnapshotCreate(&desc);
        snprintf(szLoadingText, sizeof szLoadingText, "%s", "Loading the map ...");
        // A texture index below zero means not loaded, the same convention the destructor follows
        // when it sets both to -1.
        ok = iTexInterface >= 0 && iTexLoading >= 0 && pTextRenderer;
    }
    // The snapshot, text renderer, sprites and textures go before the device they were made with.
    // The process then leaves the temporary directory before deleting it.
    ~LoadingBench() {
        SnapshotDelete(pSnapshot);
        pSnapshot = nullptr;
        TextRendererDelete(pTextRenderer);
        pTextRenderer = nullptr;
        if (hFontSmall) DeleteObject(hFontSmall);
        hFontSmall = nullptr;
        InterfaceSpritesDelete();
        TextureCacheDelete(pTextureCache);
        pTextureCache = nullptr;
        iTexInterface = iTexLoading = -1;
        lpDev = nullptr;
        if (dev) dev->Release();
        if (d3d) d3d->Release();
        TestPlatformReset();
        if (!previous.empty() && chdir(previous.c_str()) != 0) {
        }
        if (!dir.empty()) system(("rm -rf '" + dir + "'").c_str());
    }
};

void BM_LoadingScreenFrame(benchmark::State& state) {
    LoadingBench b;
    if (!b.ok) {
        // After SkipWithError the function must return without entering the timed loop.
        state.SkipWithError("no demo data or device");
        return;
    }
    for (auto _ : state) {
        TextureCacheResetBind();
        // The bar stands at the same value in every pass, so each iteration draws the same
        // picture.
        LoadingScreenRender(45.0f);
    }
}
BENCHMARK(BM_LoadingScreenFrame)->Unit(benchmark::kMillisecond);

void BM_LoadingSnapshotFrame(benchmark::State& state) {
    LoadingBench b;
    if (!b.ok) {
        state.SkipWithError("no demo data or device");
        return;
    }
    // One capture before the loop supplies the picture that every pass redraws; its cost stays out
    // of the measured time.
    SnapshotCapture();
    for (auto _ : state) {
        TextureCacheResetBind();
        LoadingSnapshotRender(45.0f);
    }
}
BENCHMARK(BM_LoadingSnapshotFrame)->Unit(benchmark::kMillisecond);

} // namespace
