// Loading a map mesh of just under 8 MB, the most the client reads (reading, parsing,
// normals, one mesh per patch, the textures and the light map), and the downward ground
// query that every actor makes each tick, on the demo map.
#include "bench/bench_device.h"
#include "engine/terrain.h"
#include "platform/d3d.h"
#include "platform/testing.h"
#include "tools/demodata/demo_maps.h"
#include "tools/demodata/mel_writer.h"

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

// A scratch data directory with the demo maps, their textures and the 8 MB mesh, entered as
// the current directory; a software device; a terrain on it.
struct Bench {
    std::string dir, previous;
    size_t meshBytes = 0;
    HWND window = nullptr;
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* dev = nullptr;

    Bench() {
        setenv("ORVANE_VIDEO", "headless", 1);
        char tmpl[] = "/tmp/orvane-terrain-bench-XXXXXX";
        dir = mkdtemp(tmpl);
        std::filesystem::create_directories(dir + "/Map/Textures");
        std::string error;
        if (!DemoMapsWrite(dir, &error)) fprintf(stderr, "%s\n", error.c_str());
        const std::string mesh = melwriter::MelBytes(DemoBenchMesh());
        meshBytes = mesh.size();
        std::string light;
        DemoMapLightMapBuild(kDemoMaps[0], &light);
        Write("/Map/Bench.mel", mesh);
        Write("/Map/BenchShadow.txb", light);
        previous = std::filesystem::current_path().string();
        std::filesystem::current_path(dir);

        BenchDeviceMake("TerrainBench", Proc, 800, 600, true, &window, &d3d, &dev);
        pTerrain = TerrainNew(dev);
    }
    ~Bench() {
        TerrainDelete(pTerrain);
        pTerrain = nullptr;
        if (dev) dev->Release();
        if (d3d) d3d->Release();
        TestPlatformReset();
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(dir);
    }
    void Write(const std::string& relative, const std::string& bytes) {
        FILE* f = fopen((dir + relative).c_str(), "wb");
        if (!f) return;
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
};

void BM_TerrainLoad8MB(benchmark::State& state) {
    Bench b;
    for (auto _ : state) {
        const DWORD ok =
            TerrainLoad("Map\\Bench.mel", "Map\\Textures", "txb", "BenchShadow.txb", "Map");
        if (!ok || pTerrain->m_iFloorNum == 0) state.SkipWithError("the mesh did not load");
        benchmark::DoNotOptimize(pTerrain->m_pMeshFloor);
    }
    state.counters["patches"] = static_cast<double>(pTerrain->m_iFloorNum);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.meshBytes));
}

void BM_TerrainLoadDemoMap(benchmark::State& state) {
    Bench b;
    for (auto _ : state) {
        if (!TerrainLoad("Map\\10ArminVillage.mel", "Map\\Textures", "txb",
                         "10ArminVillageShadow.txb", "Map"))
            state.SkipWithError("the demo map did not load");
    }
}

// 1000 actors' heights and shading, spread over the demo map.
void BM_TerrainGroundHit1000(benchmark::State& state) {
    Bench b;
    TerrainLoad("Map\\10ArminVillage.mel", "Map\\Textures", "txb", "10ArminVillageShadow.txb",
                "Map");
    for (auto _ : state) {
        int light = 0;
        for (int i = 0; i < 1000; ++i) {
            const float x = static_cast<float>((i * 37) % 256) + 0.4f;
            const float y = static_cast<float>((i * 91) % 256) + 0.7f;
            float d, u, v;
            DWORD patch, triangle;
            TerrainGetGroundHit(x, y, 500.0f, &d, &patch, &triangle, &u, &v);
            light += TerrainGetLightAt(patch, triangle, u, v);
        }
        benchmark::DoNotOptimize(light);
    }
}

} // namespace

BENCHMARK(BM_TerrainLoad8MB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TerrainLoadDemoMap)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TerrainGroundHit1000)->Unit(benchmark::kMicrosecond);
