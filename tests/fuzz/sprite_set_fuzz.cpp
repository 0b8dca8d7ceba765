// The sprite-set reader on any bytes, read as a set of every kind: what it accepts is walked
// entry by entry and every frame it names is built into a quad, so a count or an index that
// lies would show as a read outside the blocks.
#include "tests/fuzz/fuzz.h"
#include "tools/demodata/sprite_set_writer.h"

#include "world/world.h"

namespace {
const int kKinds[] = {kBodySetEntries,   kHelmetSetEntries,  kNpcSetEntries,
                      kEffectSetEntries, kEmotionSetEntries, kMonsterSetEntries};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* path = fuzz::ScratchPath("cd1");
    fuzz::WriteScratch(path, data, size);
    for (int entries : kKinds) {
        BYTE *index = nullptr, *frames = nullptr;
        if (!SpriteSetLoad(path, entries, &index, &frames, 0)) continue;
        const SpriteSetView set{index, frames, entries, 0, 256.0f, 256.0f};
        for (int e = 0; e <= entries + 1; ++e) {
            const SpriteFrameRecord* f = SpriteSetFrame(set, e);
            if (!f) continue;
            SpriteVertex quad[4];
            float alpha;
            int32_t additive;
            SpriteQuadBuild(f, set.m_fTexW, set.m_fTexH, 1, 2, 3, 4, e % 8, e % 20, f->m_wDuration,
                            9999, quad, &alpha, &additive);
        }
        SpriteSetFree(&index, &frames);
    }
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    auto frames = [](SpriteSetWriter& w) {
        SpriteFrameRecord a = SpriteFrameMake(0, 0, 40, 80, -20, -80, 8, FRAME_MAIN);
        SpriteFrameRecord b = SpriteFrameMake(40, 0, 20, 20, -10, -20, 4,
                                              FRAME_ROTATE | FRAME_SCALE | FRAME_FADE | FRAME_MOVE);
        b.m_fAngle = 45, b.m_fScale = 1.5f, b.m_fAlphaD = -10;
        SpriteFrameRecord c = SpriteFrameMake(0, 80, 8, 8, 0, 0, 0, FRAME_ADDITIVE);
        return std::vector<int>{w.Add(a), w.Add(b), w.Add(c)};
    };
    std::vector<std::string> seeds;
    for (int entries : {kEffectSetEntries, kEmotionSetEntries, kBodySetEntries}) {
        SpriteSetWriter w(entries);
        const std::vector<int> f = frames(w);
        for (int e = 1; e <= 40 && e <= entries; ++e)
            w.Set(e, f[size_t(e) % f.size()]);
        w.Set(entries, f[0]);
        seeds.push_back(w.Bytes("Seed"));
    }
    return seeds;
}
