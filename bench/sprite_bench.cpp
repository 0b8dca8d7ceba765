// SpriteQuadBuild for a full table's worth of layers (399 actors x 8 layers a frame), static
// and animated frames, and the look-up of a frame through a set's index.
#include "world/world.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Times two steps of sprite work on data made up in memory. The quad benchmark takes one record
// from Frame and builds 3192 quads from it per iteration, in one run with no flags and in another
// with rotate, scale, fade and move set. The look-up benchmark fills an index and a frame array,
// then makes 32 look-ups per iteration through a view of both.
SpriteFrameRecord Frame(WORD flags) {
    SpriteFrameRecord f{};
    f.m_fRight = 40, f.m_fBottom = 80;
    const float corners[8] = {19, -80, -20, -80, 19, -1, -20, -1};
    memcpy(f.m_fCorner, corners, sizeof corners);
    f.m_fScale = 1.25f, f.m_fAlpha = 200, f.m_fAngle = 30;
    f.m_wFlags = flags;
    f.m_wDuration = 8;
    return f;
}

void BM_SpriteQuadBuild(benchmark::State& state) {
    const SpriteFrameRecord f = Frame(static_cast<WORD>(state.range(0)));
    SpriteVertex quad[4];
    float alpha;
    int32_t additive;
    for (auto _ : state) {
        for (int layer = 0; layer < 399 * 8; ++layer)
            benchmark::DoNotOptimize(SpriteQuadBuild(&f, 512, 512, 3, -62, 0, 96, layer & 7, 1,
                                                     layer & 3, 9999, quad, &alpha, &additive));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 399 * 8);
}
BENCHMARK(BM_SpriteQuadBuild)->Arg(0)->Arg(FRAME_ROTATE | FRAME_SCALE | FRAME_FADE | FRAME_MOVE);

void BM_SpriteSetFrame(benchmark::State& state) {
    // The count fills the first four bytes, so entry e, counted from 1, starts at byte 4 * e.
    std::vector<BYTE> index(4 + 4 * size_t(kMonsterSetEntries)), frames(140 * 64);
    const uint32_t count = 64;
    memcpy(index.data(), &count, 4);
    for (int e = 1; e <= kMonsterSetEntries; ++e) {
        // Cycles through 0 to 63 and then -1: e = 1 gives 0, e = 64 gives 63, e = 65 gives -1, so
        // no value passes the last of the 64 records.
        const int32_t v = e % 65 - 1;
        memcpy(index.data() + 4 * size_t(e), &v, 4);
    }
    const SpriteSetView set{index.data(), frames.data(), kMonsterSetEntries, 0, 512, 512};
    for (auto _ : state) {
        for (int layer = 0; layer < 8; ++layer)
            for (int d = 0; d < 4; ++d)
                benchmark::DoNotOptimize(SpriteSetFrame(set, MonsterFrameEntry(d, layer, 20, 3)));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 32);
}
BENCHMARK(BM_SpriteSetFrame);

} // namespace
