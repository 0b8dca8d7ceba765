// One play frame's sprite quads for a full actor table, and the sort of three full draw
// lists. The quads: 399 actors, half of them players attacking with body, head, tail, weapon
// and helmet, half monsters on eight layers, a quarter with an emotion icon, an eighth held
// with the outline; every quad is rebuilt each frame, as actors do. The sort: 400 actors, 200
// ground items and 128 effects at random depths with many ties (the terrain cull left out).
#include "shell/random.h"
#include "shell/state.h"
#include "engine/terrain.h"
#include "world/follow_camera.h"
#include "world/world.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Builds made-up actors and draw lists in memory, then times two steps on them: rebuilding the
// actors' sprite quads and sorting the draw lists. Both cases work through the program's globals,
// so each one fills the pointers, sizes and counts before its loop and clears them or puts them
// back after it. SetBlocks makes the sprite data that the first case hangs on those pointers. Its
// blocks and the actor table are locals, so they must stay alive until the pointers are cleared.
constexpr int kBody = 3, kHead = 11, kMonster = 5;

// A set of one kind whose every entry names one of three frames that animate (moving corners
// and a fade), so nothing could be skipped.
struct SetBlocks {
    // Both blocks are raw bytes: index holds a 4-byte frame count and then one 4-byte frame number
    // per entry, frames holds the records end to end.
    std::vector<BYTE> index, frames;
    explicit SetBlocks(int entries) : index(4 + 4 * size_t(entries)) {
        SpriteFrameRecord f{};
        f.m_fRight = f.m_fBottom = 16;
        // The corners are x, y pairs, and those left out stay 0: x runs from -8 to 8 and y from
        // -16 to 0, a 16 by 16 square standing on its origin.
        f.m_fCorner[0] = f.m_fCorner[4] = 8, f.m_fCorner[2] = f.m_fCorner[6] = -8;
        f.m_fCorner[1] = f.m_fCorner[3] = -16;
        f.m_fCornerD[0] = 0.5f;
        f.m_fAlpha = 200, f.m_fAlphaD = -1;
        f.m_fScale = 1;
        f.m_wFlags = FRAME_MOVE | FRAME_FADE;
        f.m_wDuration = 4;
        const uint32_t count = 3;
        memcpy(index.data(), &count, 4);
        // Entries count from 1, so entry e lies at byte 4 * e, just past the count. Entries 1, 2,
        // 3 and 4 name frames 0, 1, 2 and 0 again.
        for (int e = 1; e <= entries; ++e) {
            const int32_t v = (e - 1) % 3;
            memcpy(index.data() + 4 * size_t(e), &v, 4);
        }
        frames.resize(sizeof f * count);
        for (uint32_t i = 0; i < count; ++i)
            memcpy(frames.data() + sizeof f * i, &f, sizeof f);
    }
};

void BM_ActorSpriteUpdate(benchmark::State& state) {
    // The vector starts zeroed, so slot 0 and each actor field not set below are zero.
    std::vector<BYTE> table(kActorTableBytes);
    pActorTable = reinterpret_cast<ActorRecord*>(table.data());
    SetBlocks body(kBodySetEntries), helmet(kHelmetSetEntries);
    SetBlocks monster(kMonsterSetEntries), emotion(kEmotionSetEntries);
    pBodySetIndex[kBody] = body.index.data(), pBodySetFrames[kBody] = body.frames.data();
    // Weapon, head and tail borrow the body's blocks; only the helmet, monster and emotion sets
    // get blocks of their own.
    pWeaponSetIndex[kBody] = body.index.data(), pWeaponSetFrames[kBody] = body.frames.data();
    pHeadSetIndex[kHead] = body.index.data(), pHeadSetFrames[kHead] = body.frames.data();
    pTailSetIndex[kHead] = body.index.data(), pTailSetFrames[kHead] = body.frames.data();
    pHelmetSetIndex = helmet.index.data(), pHelmetSetFrames = helmet.frames.data();
    pMonsterSetIndex[kMonster] = monster.index.data();
    pMonsterSetFrames[kMonster] = monster.frames.data();
    pEmotionSetIndex = emotion.index.data(), pEmotionSetFrames = emotion.frames.data();
    iTexBody[kBody] = iTexHead[kHead] = iTexTail[kHead] = iTexHelmet = iTexEmotion = 1;
    iTexMonster[kMonster] = iTexWeapon[1] = 1;
    fTexBodyW[kBody] = fTexBodyH[kBody] = fTexHeadW[kHead] = fTexHeadH[kHead] = 256;
    fTexTailW[kHead] = fTexTailH[kHead] = fTexHelmetW = fTexHelmetH = 256;
    fTexMonsterW[kMonster] = fTexMonsterH[kMonster] = fTexWeaponW[1] = fTexWeaponH[1] = 256;
    fTexEmotionW = fTexEmotionH = 256;
    D3DXMatrixRotationZ(&matBillboard, 0.7f);
    stHitFlashTint = ActorTint{255, 242.25f, 76.5f, 76.5f};
    aStatusTint[4] = ActorTint{255, 204, 204, 255};

    for (int slot = 1; slot < kActorSlots; ++slot) {
        ActorRecord& a = pActorTable[slot];
        a.m_bUsed = a.m_bPresent = 1;
        a.m_iKind = slot % 2 ? ACTOR_PLAYER : ACTOR_MONSTER;
        a.m_iBody = kBody, a.m_iHead = kHead, a.m_iHeadColor = 2;
        a.m_iWeapon = 2, a.m_iHelmet = 1 + slot % 4;
        a.m_iType = kMonster;
        a.m_iMotion = a.m_iKind == ACTOR_MONSTER ? MOTION_ATTACK : MOTION_ATTACK + 2;
        a.m_iDir8 = slot % 8, a.m_iDir4 = slot % 4;
        // Twenty actors to a row, 4 units apart: slot 45 stands at x = 20, y = 8.
        a.m_fX = static_cast<float>(slot % 20) * 4.0f;
        a.m_fY = static_cast<float>(slot / 20) * 4.0f;
        a.m_fFade = a.m_fShade = 1.0f;
        a.m_iGroundShade = 40;
        // Multiples of 4 are even slots, so the icons fall on monsters. Slot 28 gets icon 1 + 28 %
        // 24 = 5.
        if (slot % 4 == 0) a.m_iEmotion = 1 + slot % 24;
        // Slots 3, 11, 19 and so on are odd, so the outlined actors are players.
        if (slot % 8 == 3) a.m_wStatus = STATUS_HELD_OUTLINE;
    }
    for (auto _ : state) {
        // Set again before each update, so that the same 25 players (slots 1, 17, up to 385) enter
        // each iteration with a flash of 2, whatever the last update left there.
        for (int slot = 1; slot < kActorSlots; slot += 16)
            pActorTable[slot].m_iHitFlash = 2;
        ActorSpriteUpdate();
        benchmark::DoNotOptimize(pActorTable[7].m_LayerQuad[0][0].x);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * (kActorSlots - 1));
    // The globals must let go of the blocks before the vectors are freed at the end of the
    // function.
    for (BYTE** p : {&pBodySetIndex[kBody], &pBodySetFrames[kBody], &pWeaponSetIndex[kBody],
                     &pWeaponSetFrames[kBody], &pHeadSetIndex[kHead], &pHeadSetFrames[kHead],
                     &pTailSetIndex[kHead], &pTailSetFrames[kHead], &pHelmetSetIndex,
                     &pHelmetSetFrames, &pMonsterSetIndex[kMonster], &pMonsterSetFrames[kMonster],
                     &pEmotionSetIndex, &pEmotionSetFrames})
        *p = nullptr;
    pActorTable = nullptr;
}
BENCHMARK(BM_ActorSpriteUpdate);

void NoCull(const float*, const float*, float) {}

void BM_DrawListsSort(benchmark::State& state) {
    pfnDrawListsCull = NoCull;
    RandomInit(3);
    std::vector<DrawListEntry> actors(kActorDrawListRoom), items(kGroundItemDrawListRoom),
        effects(kEffectDrawListRoom);
    for (auto* list : {&actors, &items, &effects})
        for (size_t i = 0; i < list->size(); ++i)
            (*list)[i] = DrawListEntry{int32_t(i), float(RandomInt(100)) * 0.5f};
    for (auto _ : state) {
        // The sort works in place, so each iteration needs the unsorted lists back; otherwise
        // later iterations would time lists already in order. The copies are part of the measured
        // time.
        memcpy(aActorDrawList, actors.data(), sizeof aActorDrawList);
        memcpy(aGroundItemDrawList, items.data(), sizeof aGroundItemDrawList);
        memcpy(aEffectDrawList, effects.data(), sizeof aEffectDrawList);
        iActorDrawNum = kActorDrawListRoom;
        iGroundItemDrawNum = kGroundItemDrawListRoom;
        iEffectDrawNum = kEffectDrawListRoom;
        DrawListsSort();
        benchmark::DoNotOptimize(aActorDrawList[0].m_iIndex);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) *
                            (kActorDrawListRoom + kGroundItemDrawListRoom + kEffectDrawListRoom));
    iActorDrawNum = iGroundItemDrawNum = iEffectDrawNum = 0;
    // The cull hook is global, so the terrain's own function goes back in for whatever runs next
    // in this process.
    pfnDrawListsCull = TerrainCull;
}
BENCHMARK(BM_DrawListsSort);

} // namespace
