// The terrain's share of a play frame on the demo map: the cull from the play camera (and
// from the pre-render's camera high above, which keeps the whole map), and the three draw
// passes into an 800 x 600 16-bit back buffer on the software device.
#include "bench/bench_device.h"
#include "engine/camera.h"
#include "engine/terrain.h"
#include "platform/d3d.h"
#include "platform/testing.h"
#include "tools/demodata/demo_maps.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProcA(h, m, w, l);
}

// The demo maps in a scratch folder entered as the current one, a 16-bit software device,
// map 10 loaded, and the camera where play puts it: 90 behind and 20 degrees above a point
// south-east of the square, looking north-west, far plane at the map's fog end.
struct Scene {
    std::string dir, previous;
    HWND window = nullptr;
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* dev = nullptr;
    float eye[3] = {178.0f, 90.0f, 35.0f}, view[3] = {-0.66f, 0.66f, -0.36f};

    Scene() {
        setenv("ORVANE_VIDEO", "headless", 1);
        char tmpl[] = "/tmp/orvane-terrain-draw-bench-XXXXXX";
        dir = mkdtemp(tmpl);
        std::filesystem::create_directories(dir + "/Map/Textures");
        std::string error;
        if (!DemoMapsWrite(dir, &error)) fprintf(stderr, "%s\n", error.c_str());
        previous = std::filesystem::current_path().string();
        std::filesystem::current_path(dir);
        BenchDeviceMake("TerrainDrawBench", Proc, 800, 600, true, &window, &d3d, &dev);
        pTerrain = TerrainNew(dev);
        pCamera = CameraNew(dev);
        TerrainLoad("Map\\10ArminVillage.mel", "Map\\Textures", "txb", "10ArminVillageShadow.txb",
                    "Map");
        D3DXMATRIX proj, world;
        D3DXMatrixPerspectiveFovRH(&proj, 0.5f, 800.0f / 600.0f, 0.1f, 200.0f);
        D3DXMatrixIdentity(&world);
        dev->SetTransform(D3DTS_PROJECTION, &proj);
        dev->SetTransform(D3DTS_WORLD, &world);
        CameraSetProjection(&proj);
        CameraSetWorld(&world);
        const D3DXVECTOR3 e(eye[0], eye[1], eye[2]), f(view[0], view[1], view[2]);
        const D3DXVECTOR3 side(view[1], -view[0], 0.0f);
        CameraSetAxes(&e, &f, &side);
        D3DXMATRIX v, vi;
        CameraUpdateView(&v, &vi);
        CameraBuildFrustum();
        TerrainSetFrustum(&pCamera->m_Frustum);
    }
    ~Scene() {
        CameraDelete(pCamera);
        pCamera = nullptr;
        TerrainDelete(pTerrain);
        pTerrain = nullptr;
        if (dev) dev->Release();
        if (d3d) d3d->Release();
        TestPlatformReset();
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(dir);
    }
};

void BM_TerrainCullPlay(benchmark::State& state) {
    Scene s;
    if (!pTerrain || !pTerrain->m_bLoaded) state.SkipWithError("the demo map did not load");
    for (auto _ : state) {
        TerrainCull(s.view, s.eye, 200.0f);
        benchmark::DoNotOptimize(pTerrain->m_iFloorListNum);
    }
    state.counters["listed"] = static_cast<double>(
        pTerrain->m_iFloorListNum + pTerrain->m_iLayerListNum + pTerrain->m_iAlphaListNum);
}

// The pre-render's cull: straight down from high above with a range of 1000, every patch kept.
void BM_TerrainCullWholeMap(benchmark::State& state) {
    Scene s;
    FrustumPlanes open{};
    for (auto& p : open.m_fPlane)
        p[3] = 1.0f;
    TerrainSetFrustum(&open);
    const float down[3] = {0, 0, -1}, above[3] = {128, 128, 200};
    for (auto _ : state) {
        TerrainCull(down, above, 1000.0f);
        benchmark::DoNotOptimize(pTerrain->m_iFloorListNum);
    }
    state.counters["listed"] = static_cast<double>(
        pTerrain->m_iFloorListNum + pTerrain->m_iLayerListNum + pTerrain->m_iAlphaListNum);
}

// One frame's terrain: clear, the three passes with lighting and fog as play has them.
void BM_TerrainDrawPlay(benchmark::State& state) {
    Scene s;
    IDirect3DDevice8* dev = s.dev;
    TerrainCull(s.view, s.eye, 200.0f);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {0.5f, 0.5f, 0.5f, 1};
    light.Ambient = {0.2f, 0.2f, 0.2f, 1};
    light.Direction = {0, 0, -1};
    D3DMATERIAL8 material{};
    material.Diffuse = {0.9f, 0.9f, 0.9f, 1};
    material.Ambient = {0.7f, 0.7f, 0.7f, 1};
    dev->SetLight(0, &light);
    dev->LightEnable(0, TRUE);
    dev->SetMaterial(&material);
    dev->SetRenderState(D3DRS_LIGHTING, TRUE);
    dev->SetRenderState(D3DRS_AMBIENT, 0xFFC8C8C8);
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_USEW);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    dev->SetRenderState(D3DRS_FOGCOLOR, 0xFFF0F0F0);
    dev->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    dev->SetRenderState(D3DRS_RANGEFOGENABLE, TRUE);
    dev->SetRenderState(D3DRS_FOGSTART, D3DFloatBits(160.0f));
    dev->SetRenderState(D3DRS_FOGEND, D3DFloatBits(200.0f));
    dev->SetRenderState(D3DRS_FOGENABLE, TRUE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    for (DWORD st = 0; st < 2; ++st) {
        dev->SetTextureStageState(st, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        dev->SetTextureStageState(st, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    }
    for (auto _ : state) {
        dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFF0F0F0, 1.0f, 0);
        dev->BeginScene();
        dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        TerrainDrawFloor();
        dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        TerrainDrawLayer();
        TerrainDrawAlphaTested();
        dev->EndScene();
    }
    state.counters["patches"] = static_cast<double>(
        pTerrain->m_iFloorListNum + pTerrain->m_iLayerListNum + pTerrain->m_iAlphaListNum);
}

} // namespace

BENCHMARK(BM_TerrainCullPlay)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TerrainCullWholeMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TerrainDrawPlay)->Unit(benchmark::kMillisecond)->UseRealTime();
