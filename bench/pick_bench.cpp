// The picking of one play frame on full draw lists: 399 actors and 199 ground items around
// the own character on the demo village, the follow camera over it, the cursor on open ground
// just in front of the crowd (every quad is tested and missed, then the terrain's ray and the
// cell's four corners) or on
// an actor in the crowd.
#include "bench/bench_device.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/terrain.h"
#include "platform/d3d.h"
#include "platform/testing.h"
#include "shell/gameinit.h"
#include "tools/demodata/demo_maps.h"
#include "ui/ui.h"
#include "world/cursor_pick.h"
#include "world/follow_camera.h"
#include "world/ground_item.h"
#include "world/map.h"
#include "world/world.h"

#include <benchmark/benchmark.h>

#include <cmath>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProcA(h, m, w, l);
}

constexpr float kCentreX = 128.0f, kCentreY = 126.0f;
constexpr int kCells = 256;

// An upright quad facing the camera's side of the world, as the sprite pass turns them: half
// width w across, height h, its foot at (x, y, z).
void Billboard(SpriteVertex q[4], float x, float y, float z, float w, float h) {
    const D3DXVECTOR3 side(-vViewDir.y, vViewDir.x, 0.0f);
    const float len = std::sqrt(side.x * side.x + side.y * side.y);
    const float sx = side.x / len * w, sy = side.y / len * w;
    const float corner[4][3] = {
        {x - sx, y - sy, z + h}, {x + sx, y + sy, z + h}, {x - sx, y - sy, z}, {x + sx, y + sy, z}};
    for (int i = 0; i < 4; ++i) {
        q[i] = SpriteVertex{};
        q[i].x = corner[i][0], q[i].y = corner[i][1], q[i].z = corner[i][2];
    }
}

struct Bench {
    std::string dir, previous;
    HWND window = nullptr;
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* dev = nullptr;
    std::vector<BYTE> actors, items, cells;

    Bench() {
        setenv("ORVANE_VIDEO", "headless", 1);
        char tmpl[] = "/tmp/orvane-pick-bench-XXXXXX";
        dir = mkdtemp(tmpl);
        std::filesystem::create_directories(dir + "/Map/Textures");
        std::string error;
        if (!DemoMapsWrite(dir, &error)) fprintf(stderr, "%s\n", error.c_str());
        previous = std::filesystem::current_path().string();
        std::filesystem::current_path(dir);
        BenchDeviceMake("PickBench", Proc, 800, 600, true, &window, &d3d, &dev);
        pTerrain = TerrainNew(dev);
        TerrainLoad("Map\\10ArminVillage.mel", "Map\\Textures", "txb", "", "Map");
        pCamera = CameraNew(dev);

        // The camera over the own character, as in play.
        D3DXMatrixPerspectiveFovRH(&matProjection, kProjectionFov, 800.0f / 600.0f, kProjectionNear,
                                   kProjectionFar);
        CameraSetProjection(&matProjection);
        const float ground = 500.05f - TerrainGetGroundDistance(kCentreX, kCentreY, 500.0f);
        vCameraTarget = vCameraLookAt = D3DXVECTOR3(kCentreX, kCentreY, ground);
        fCameraDist = 80.0f, fCameraPitch = 0.78525f, fCameraYaw = 1.5705f;
        CameraFollowUpdate();
        iBackBufferWidth = 800, iBackBufferHeight = 600;

        cells.assign(kCells * kCells, kMapCellOpen);
        pMapCells = cells.data();
        iMapCellsW = iMapCellsH = kCells;

        // 399 actors on a 20 x 20 grid two units apart around the centre (slot 1 the own one),
        // 199 items between them; the lists far to near as the sort leaves them.
        actors.assign(kActorTableBytes, 0);
        pActorTable = reinterpret_cast<ActorRecord*>(actors.data());
        items.assign(kGroundItemTableBytes, 0);
        pGroundItemTable = reinterpret_cast<GroundItemRecord*>(items.data());
        iActorDrawNum = 0;
        for (int slot = 1; slot < kActorSlots; ++slot) {
            ActorRecord& a = pActorTable[slot];
            a.m_bUsed = a.m_bPresent = 1;
            a.m_iId = static_cast<uint32_t>(slot);
            a.m_iKind = slot % 3 + 1;
            a.m_fX = kCentreX - 19.0f + 2.0f * static_cast<float>((slot - 1) % 20);
            a.m_fY = kCentreY - 19.0f + 2.0f * static_cast<float>((slot - 1) / 20);
            a.m_iMainLayer = 0;
            const float z = 500.05f - TerrainGetGroundDistance(a.m_fX, a.m_fY, 500.0f);
            Billboard(a.m_LayerQuad[0], a.m_fX, a.m_fY, z, 0.6f, 2.4f);
            aActorDrawList[iActorDrawNum++] = DrawListEntry{slot, 0.0f};
        }
        wOwnActorSlot = 1;
        iGroundItemDrawNum = 0;
        for (int slot = 1; slot < kGroundItemSlots; ++slot) {
            GroundItemRecord& g = pGroundItemTable[slot];
            g.m_bUsed = 1;
            g.m_wId = static_cast<WORD>(slot);
            const float x = kCentreX - 18.0f + 2.0f * static_cast<float>((slot - 1) % 19);
            const float y = kCentreY - 18.0f + 2.0f * static_cast<float>((slot - 1) / 19);
            const float z = 500.0f - TerrainGetGroundDistance(x, y, 500.0f);
            Billboard(g.m_Quad, x, y, z, 0.3f, 0.6f);
            aGroundItemDrawList[iGroundItemDrawNum++] = DrawListEntry{slot, 0.0f};
        }
    }
    ~Bench() {
        pActorTable = nullptr;
        pGroundItemTable = nullptr;
        pMapCells = nullptr;
        iMapCellsW = iMapCellsH = 0;
        iActorDrawNum = iGroundItemDrawNum = 0;
        wOwnActorSlot = kActorNone;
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

// The pixel a world point is drawn at.
void Aim(float x, float y, float z) {
    const D3DXVECTOR3 p(x, y, z);
    float sx, sy;
    CameraWorldToScreen(&p, &sx, &sy);
    iMouseX = static_cast<int>(sx);
    iMouseY = static_cast<int>(sy);
}

void BM_CursorPickGround(benchmark::State& state) {
    Bench b;
    // On the ground just in front of the crowd: the ray passes every quad.
    const float x = kCentreX + 1.0f, y = kCentreY - 22.0f;
    Aim(x, y, 500.0f - TerrainGetGroundDistance(x, y, 500.0f));
    for (auto _ : state) {
        CursorPick();
        benchmark::DoNotOptimize(bCellHighlight);
    }
    if (iCursorKind != CURSOR_NONE || bCellHighlight != 1)
        state.SkipWithError("the cursor is not on open ground");
}

void BM_CursorPickActor(benchmark::State& state) {
    Bench b;
    const ActorRecord& a = pActorTable[210];
    Aim(a.m_fX, a.m_fY, a.m_LayerQuad[0][2].z + 1.2f);
    for (auto _ : state) {
        CursorPick();
        benchmark::DoNotOptimize(iPickedSlot);
    }
    if (iCursorKind == CURSOR_NONE) state.SkipWithError("no actor under the cursor");
}

} // namespace

BENCHMARK(BM_CursorPickGround)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CursorPickActor)->Unit(benchmark::kMicrosecond);
