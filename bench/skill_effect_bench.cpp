// A frame of skill effects with the table full: 128 set effects of eight animated layers each
// (every quad built, moved and coloured, every effect listed), and the same with particles
// off (frames advanced only). The particles and presets they would start go nowhere.
#include "shell/shell.h"
#include "shell/state.h"
#include "world/follow_camera.h"
#include "world/skill_effect.h"
#include "world/sprite_set.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kSet = 15; // the poison cloud's set, a ground-point effect

void NoEmit(const EmitterDesc*) {}
void NoNumber(const float*, WORD) {}
void NoSlot(int) {}
void NoHurt(int, int) {}
void NoBurst(const D3DXVECTOR3&, int) {}
void NoSound(int, DWORD) {}

// Eight layers of one long step each, scaled and fading, in blocks laid out as the loader
// leaves them.
struct BenchSet {
    std::vector<BYTE> index = std::vector<BYTE>(4 + 4 * size_t(kEffectSetEntries));
    std::vector<SpriteFrameRecord> frames = std::vector<SpriteFrameRecord>(kSkillEffectLayers);
    BenchSet() {
        const int32_t count = kSkillEffectLayers;
        memcpy(index.data(), &count, 4);
        for (int e = 1; e <= kEffectSetEntries; ++e) {
            const int32_t none = -1;
            memcpy(index.data() + 4 * size_t(e), &none, 4);
        }
        for (int l = 0; l < kSkillEffectLayers; ++l) {
            SpriteFrameRecord& f = frames[l];
            f.m_fLeft = 64.0f * (l % 4), f.m_fTop = 64.0f * (l / 4);
            f.m_fRight = f.m_fLeft + 64, f.m_fBottom = f.m_fTop + 64;
            const float corners[8] = {31, -60, -32, -60, 31, 3, -32, 3};
            memcpy(f.m_fCorner, corners, sizeof corners);
            f.m_fScale = 1.0f, f.m_fScaleD = 0.01f, f.m_fAlpha = 255, f.m_fAlphaD = -2;
            f.m_wFlags = FRAME_SCALE | FRAME_FADE | FRAME_ADDITIVE;
            f.m_wDuration = 60000;
            const int32_t frame = l;
            memcpy(index.data() + 4 * size_t(EffectFrameEntry(l, 0)), &frame, 4);
        }
        pEffectSetIndex[kSet] = index.data();
        pEffectSetFrames[kSet] = reinterpret_cast<BYTE*>(frames.data());
        iEffectSetTex[kSet] = 0;
        fEffectSetTexW[kSet] = fEffectSetTexH[kSet] = 256;
    }
    ~BenchSet() {
        pEffectSetIndex[kSet] = pEffectSetFrames[kSet] = nullptr;
        iEffectSetTex[kSet] = -1;
    }
};

void BM_SkillEffectUpdateFullTable(benchmark::State& state) {
    BenchSet set;
    stSkillEffectCalls = {NoEmit,  NoNumber, NoHurt,  NoSlot, NoBurst,
                          NoBurst, NoBurst,  NoBurst, NoSound};
    memset(aSkillEffects, 0, sizeof aSkillEffects);
    for (int s = 0; s < kSkillEffectSlots; ++s) {
        SkillEffectRecord& r = aSkillEffects[s];
        r.m_bUsed = 1;
        r.m_wSkill = 57;
        r.m_iSet = kSet;
        r.m_vPos = D3DXVECTOR3(float(s), float(s % 16), 2.0f);
        r.m_iFrameTick[0] = 100 + s; // the ticks differ, so every quad differs
    }
    D3DXMatrixIdentity(&matBillboard);
    vViewDir = D3DXVECTOR3(0, 1, 0);
    bEnableParticle = static_cast<DWORD>(state.range(0));
    iFrameTicks = 0; // the steps stand still, so the table stays full however long it runs
    for (auto _ : state) {
        bSceneDarken = 0;
        SkillEffectUpdate();
        benchmark::DoNotOptimize(iEffectDrawNum);
        benchmark::ClobberMemory();
    }
    iFrameTicks = 1;
    bEnableParticle = 0;
    memset(aSkillEffects, 0, sizeof aSkillEffects);
    stSkillEffectCalls = kSkillEffectCallsGame;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSkillEffectSlots);
}
BENCHMARK(BM_SkillEffectUpdateFullTable)->Arg(1)->Arg(0);

} // namespace
