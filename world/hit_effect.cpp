// Hit effects: one row per kind of what a landing hit shows, and the question whether damage
// is still on its way to an actor.
#include "world/hit_effect.h"

#include "engine/engine.h"
#include "engine/floating_numbers.h"
#include "shell/random.h"
#include "shell/shell.h"
#include "world/actor.h"
#include "world/actor_motion.h"
#include "world/effect_presets.h"
#include "world/projectile.h"

#include <cstring>

namespace {

constexpr float kNumberRise = 2.0f;  // the number starts this far above the head
constexpr float kNumberSpeed = 0.1f; // and rises this much a tick
constexpr int kNumberFade = 20;
constexpr int kJitterRange = 50;     // jitters of -0.25 to 0.24
constexpr int kHurtForceChance = 20; // percent of normal hits on others that force the flinch

enum Shown { SHOW_NOTHING, SHOW_SPRITE, SHOW_VALUE };
enum Burst { BURST_NONE, BURST_SPARKS, BURST_STAR };
enum Hurt { HURT_NONE, HURT_SOFT, HURT_SOMETIMES_FORCED, HURT_FORCED };
enum Sound { SOUND_NONE, SOUND_PLAIN, SOUND_RANDOM };

struct HitKindRow {
    Shown shown;
    float colour[4];
    int size;        // tenths; its program follows
    bool popProgram; // the special hit's: grow to 5.0, then shrink to 2.0
    Burst burst;
    bool timer; // the hit timer
    bool flash;
    Hurt hurt; // with a value above 0
    Sound sound;
};

// clang-format off
constexpr HitKindRow kHitKinds[HIT_KIND_LAST + 1] = {
    // shown        colour (start = end)     size pop    burst         timer  flash  hurt                   sound
    {SHOW_SPRITE, {1, 0, 0, 1}, 40, false, BURST_NONE,   false, false, HURT_NONE,             SOUND_PLAIN},
    {SHOW_SPRITE, {1, 1, 1, 1}, 40, false, BURST_NONE,   false, false, HURT_NONE,             SOUND_PLAIN},
    {SHOW_VALUE,  {1, 0, 0, 1}, 40, false, BURST_SPARKS, true,  true,  HURT_SOFT,             SOUND_RANDOM},
    {SHOW_VALUE,  {1, 1, 1, 1}, 40, false, BURST_SPARKS, true,  true,  HURT_SOMETIMES_FORCED, SOUND_RANDOM},
    {SHOW_VALUE,  {1, 1, 0, 1}, 20, true,  BURST_STAR,   true,  true,  HURT_FORCED,           SOUND_RANDOM},
    {SHOW_NOTHING, {0, 0, 0, 0}, 0, false, BURST_SPARKS, false, true,  HURT_NONE,             SOUND_RANDOM},
    {SHOW_VALUE,  {0, 1, 0, 1}, 40, false, BURST_NONE,   false, false, HURT_NONE,             SOUND_NONE},
    {SHOW_VALUE,  {0, 1, 1, 1}, 40, false, BURST_NONE,   false, false, HURT_NONE,             SOUND_NONE},
    {SHOW_VALUE,  {0, 1, 1, 1}, 40, false, BURST_NONE,   false, false, HURT_NONE,             SOUND_NONE},
};
// clang-format on

float Jitter() {
    return (RandomInt(kJitterRange) - kJitterRange / 2) * 0.01f;
}

// The request every kind starts from, rising from 2 above the followed head with a jitter.
FloatingNumberDesc& NumberStart(const ActorRecord& a) {
    const float j1 = Jitter(), j2 = Jitter(), j3 = Jitter();
    FloatingNumberDesc& d = stFloatingNumberDesc;
    memset(&d, 0, sizeof d);
    d.m_vPos[0] = j1, d.m_vPos[1] = j2, d.m_vPos[2] = j3 + kNumberRise;
    d.m_vVelocity[2] = kNumberSpeed;
    d.m_iLifeMin = d.m_iLifeMax = kHitNumberLife;
    d.m_iFadeIn = d.m_iFadeOut = kNumberFade;
    d.m_bBillboard = 1;
    d.m_bFollow = 1, d.m_pFollow = &a.m_vHead.x;
    return d;
}

void NumberShow(FloatingNumberDesc& d, const HitKindRow& row, WORD value) {
    d.m_iKind = row.shown == SHOW_SPRITE ? 1 : 0;
    if (row.shown == SHOW_VALUE) d.m_iValue = value;
    for (int c = 0; c < 4; ++c)
        d.m_colStart[c] = d.m_colEnd[c] = row.colour[c];
    d.m_iSizeMin = d.m_iSizeMax = row.size;
    d.m_bSizeProgram = 1;
    if (row.popProgram) {
        d.m_aSizeStep[0] = {2, 5.0f, 0.35f};
        d.m_aSizeStep[1] = {3, 2.0f, -0.15f};
    } else {
        d.m_aSizeStep[0] = {3, 1.0f, -0.15f};
    }
    stEffectPresetCalls.m_pNumberAdd(&d);
}

void HurtStart(int slot, Hurt hurt) {
    switch (hurt) {
    case HURT_SOFT:
        ActorHurtMotionSet(slot, 0);
        break;
    case HURT_SOMETIMES_FORCED:
        ActorHurtMotionSet(slot, RandomInt(100) < kHurtForceChance ? 1 : 0);
        break;
    case HURT_FORCED:
        ActorHurtMotionSet(slot, 1);
        break;
    case HURT_NONE:
        break;
    }
}

void SoundStart(Sound sound) {
    if (sound == SOUND_PLAIN) {
        stEffectPresetCalls.m_pSoundPlay(kSoundHitPlain, 0);
    } else if (sound == SOUND_RANDOM && bUseDirectSound == 1 && bEnableSound == 1) {
        stEffectPresetCalls.m_pSoundPlay(kSoundHitFirst + RandomInt(kSoundHitChoices), 0);
    }
}

} // namespace

void HitEffectShow(WORD slot, WORD kind, WORD value) {
    ActorRecord* a = ActorAt(slot);
    if (!a || a->m_bUsed != 1) return;
    FloatingNumberDesc& d = NumberStart(*a);
    if (kind > HIT_KIND_LAST) return;
    const HitKindRow& row = kHitKinds[kind];
    if (row.burst == BURST_SPARKS) FxHitSparks(slot);
    if (row.burst == BURST_STAR) FxHitBurst(slot);
    if (row.shown != SHOW_NOTHING) NumberShow(d, row, value);
    if (row.timer) a->m_iHitTimer = kHitTimerTicks;
    if (row.flash) a->m_iHitFlash = kHitFlashFrames;
    if (value > 0) HurtStart(slot, row.hurt);
    SoundStart(row.sound);
}

int ActorDamagePending(int slot) {
    const ActorRecord* a = ActorAt(slot);
    if (!a) return 0;
    for (const HitQueueEntry& hit : a->m_aHitQueue)
        if (hit.m_iDue > 0) return 1;
    return ProjectileAimedAt(slot) ? 1 : 0;
}
