// A frame of the ground items and projectiles with their tables full: 199 items (a third of
// them dropping) turned to the camera, glinting and listed; 128 projectiles in flight, arrows
// and thrown items, moved on the clock and their quads built. Nothing arrives while the clock
// stands still, so the tables stay full however long it runs.
#include "platform/testing.h"
#include "shell/gameinit.h"
#include "shell/state.h"
#include "ui/interface_sprites.h"
#include "world/follow_camera.h"
#include "world/world.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

void BM_GroundItemUpdateFullTable(benchmark::State& state) {
    pGroundItemTable =
        static_cast<GroundItemRecord*>(GlobalAlloc(GMEM_ZEROINIT, kGroundItemTableBytes));
    pGroundItemSlotMap = static_cast<WORD*>(GlobalAlloc(GMEM_ZEROINIT, kGroundItemSlotMapBytes));
    BYTE block[kGroundItemBlockBytes] = {0, 0, 31, 0, 1, 2};
    for (WORD id = 0; id < kGroundItemSlots - 1; ++id)
        GroundItemAppear(id, id % 3 == 0 ? 1 : 0, WORD(100 * (id % 20)), WORD(100 * (id / 20)),
                         block);
    D3DXMatrixRotationZ(&matBillboard, 0.7f);
    vViewDir = D3DXVECTOR3(0, 1, -0.5f);
    for (auto _ : state) {
        GroundItemUpdate();
        benchmark::DoNotOptimize(aGroundItemDrawList[iGroundItemDrawNum - 1]);
        // Every item is dropped again now and then, so the drop stays in the measure.
        for (int s = 1; s < kGroundItemSlots; s += 3)
            if (pGroundItemTable[s].m_bFalling == 0) pGroundItemTable[s].m_bFalling = 1;
    }
    state.SetItemsProcessed(state.iterations() * (kGroundItemSlots - 1));
    GlobalFree(pGroundItemTable), pGroundItemTable = nullptr;
    GlobalFree(pGroundItemSlotMap), pGroundItemSlotMap = nullptr;
}
BENCHMARK(BM_GroundItemUpdateFullTable);

void BM_ProjectileUpdateFullTable(benchmark::State& state) {
    TestClockManual(true);
    TestClockSet(1000);
    pActorTable = static_cast<ActorRecord*>(GlobalAlloc(GMEM_ZEROINIT, kActorTableBytes));
    pActorSlotMap = static_cast<WORD*>(GlobalAlloc(GMEM_ZEROINIT, kActorSlotMapBytes));
    for (int d = 0; d < kArrowFrames; ++d) {
        aArrowFrames[d].m_wDuration = 1;
        aArrowFrames[d].m_fRight = aArrowFrames[d].m_fBottom = 16;
    }
    fTexArrowW = fTexArrowH = 256;
    memset(aProjectiles, 0, sizeof aProjectiles);
    ProjectileTableInit();
    for (int i = 0; i < kProjectileSlots; ++i) {
        ProjectileDesc d{};
        d.m_bIcon = BYTE(i % 2);
        d.m_wIcon = WORD(i);
        ProjectileLaunch(D3DXVECTOR3(0, 0, 2), D3DXVECTOR3(float(1000 + i), float(i), 2), 0, d, 0,
                         nullptr, nullptr);
    }
    D3DXMatrixRotationZ(&matBillboard, 0.7f);
    fYawMinusPi = 1.0f;
    for (auto _ : state) {
        ProjectileUpdate();
        benchmark::DoNotOptimize(aProjectiles[127].m_Quad[0]);
    }
    state.SetItemsProcessed(state.iterations() * kProjectileSlots);
    memset(aProjectiles, 0, sizeof aProjectiles);
    GlobalFree(pActorTable), pActorTable = nullptr;
    GlobalFree(pActorSlotMap), pActorSlotMap = nullptr;
    TestClockManual(false);
}
BENCHMARK(BM_ProjectileUpdateFullTable);

} // namespace
