// One play frame's actor work on a full table: the actor update (moves, hit queues, casts,
// facing, the draw list) and the animation step of every layer and emotion icon, for 399
// actors: players walking on four layers, monsters in a stance on eight, a quarter of them
// with an emotion icon. The ground query is left out (no terrain): its own benchmark is in
// terrain_bench.
#include "shell/state.h"
#include "world/follow_camera.h"
#include "world/world.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kBody = 3, kHead = 1, kMonster = 5;

// A set of one kind whose every strip has three 4-tick frames (all the same picture).
struct SetBlocks {
    std::vector<BYTE> index, frames;
    explicit SetBlocks(int entries) : index(4 + 4 * size_t(entries)) {
        SpriteFrameRecord f{};
        f.m_fRight = f.m_fBottom = 16;
        f.m_wDuration = 4;
        const uint32_t count = 3;
        memcpy(index.data(), &count, 4);
        for (int e = 1; e <= entries; ++e) {
            const int step = (e - 1) % kSpriteStripSteps;
            const int32_t v = step < 3 ? step : -1;
            memcpy(index.data() + 4 * size_t(e), &v, 4);
        }
        frames.resize(sizeof f * count);
        for (uint32_t i = 0; i < count; ++i)
            memcpy(frames.data() + sizeof f * i, &f, sizeof f);
    }
};

void BM_ActorFrame(benchmark::State& state) {
    std::vector<BYTE> table(kActorTableBytes);
    pActorTable = reinterpret_cast<ActorRecord*>(table.data());
    SetBlocks body(kBodySetEntries), head(kBodySetEntries);
    SetBlocks monster(kMonsterSetEntries), emotion(kEmotionSetEntries);
    pBodySetIndex[kBody] = body.index.data(), pBodySetFrames[kBody] = body.frames.data();
    pWeaponSetIndex[kBody] = body.index.data(), pWeaponSetFrames[kBody] = body.frames.data();
    pHeadSetIndex[kHead] = head.index.data(), pHeadSetFrames[kHead] = head.frames.data();
    pMonsterSetIndex[kMonster] = monster.index.data();
    pMonsterSetFrames[kMonster] = monster.frames.data();
    pEmotionSetIndex = emotion.index.data(), pEmotionSetFrames = emotion.frames.data();
    vViewDir = D3DXVECTOR3(0.6f, 0.8f, -0.5f);
    fCameraYaw = 0.7f;
    iFrameTicks = 1, fFrameTicks = 1.0f;

    for (int slot = 1; slot < kActorSlots; ++slot) {
        ActorRecord& a = pActorTable[slot];
        a.m_bUsed = a.m_bPresent = 1;
        a.m_iKind = slot % 2 ? ACTOR_PLAYER : ACTOR_MONSTER;
        a.m_iBody = kBody, a.m_iHead = kHead, a.m_iWeapon = 2;
        a.m_iType = kMonster;
        a.m_iMotion = a.m_iKind == ACTOR_MONSTER ? MOTION_STANCE : MOTION_WALK;
        a.m_iCastTarget = kActorNone;
        a.m_fX = static_cast<float>(slot % 20) * 4.0f;
        a.m_fY = static_cast<float>(slot / 20) * 4.0f;
        a.m_fAngle = static_cast<float>(slot) * 0.37f;
        if (slot % 4 == 0) a.m_iEmotion = 1 + slot % 24;
    }
    auto walk = [](ActorRecord& a) {
        a.m_fMoveToX = a.m_fX + 3.0f, a.m_fMoveToY = a.m_fY + 1.0f;
        a.m_fMoveTime = 5.0f;
        a.m_fStepX = 0.6f, a.m_fStepY = 0.2f;
        a.m_dwMoveClock[0] = a.m_dwMoveClock[2] = timeGetTime();
    };
    for (auto _ : state) {
        for (int slot = 1; slot < kActorSlots; slot += 2) {
            ActorRecord& a = pActorTable[slot];
            if (!(a.m_fMoveTime > 0.0f)) walk(a);
            if (a.m_iEmotion == 0 && slot % 8 == 1) a.m_iEmotion = 3;
        }
        ActorUpdate();
        ActorAnimationUpdate();
        benchmark::DoNotOptimize(iActorDrawNum);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * (kActorSlots - 1));
    for (BYTE** p : {&pBodySetIndex[kBody], &pBodySetFrames[kBody], &pWeaponSetIndex[kBody],
                     &pWeaponSetFrames[kBody], &pHeadSetIndex[kHead], &pHeadSetFrames[kHead],
                     &pMonsterSetIndex[kMonster], &pMonsterSetFrames[kMonster], &pEmotionSetIndex,
                     &pEmotionSetFrames})
        *p = nullptr;
    pActorTable = nullptr;
}
BENCHMARK(BM_ActorFrame);

} // namespace
