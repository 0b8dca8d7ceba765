// The in-game messages of combat, skills and effects: who attacks whom and when the blow lands,
// casts and the skills they release, effects on actors and on the ground, deaths, looks and
// emotions, and arrows and thrown items.
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/particles.h"
#include "engine/terrain.h"
#include "net/net.h"
#include "net/requests.h"
#include "net/world_messages.h"
#include "shell/gameinit.h"
#include "shell/random.h"
#include "shell/shell.h"
#include "ui/ui.h"
#include "world/effect_presets.h"
#include "world/world.h"

#include <cmath>
#include <cstring>

// Turns the bytes of in-game combat messages into changes of actor records and into motions,
// sounds and particles. A handler that names an actor resolves the wire id to a slot first and,
// when that fails, skips what depends on it; each handler still returns 1. Particle effects are
// built one at a time in the shared request stEmitterDesc and handed over by Emit, so one burst
// must be emitted before the next is begun. Sounds, emits, hit displays, skill effects and
// projectiles go out through the replaceable table stNetWorldCalls. Blows are not applied on
// arrival: AttackIn queues them on the target with a due time.
const NetWorldCalls kNetWorldCallsGame = {
    ParticleSystemEmit, SoundPlay,         HitEffectShow,
    SkillEffectStart,   LogOutEffectStart, ProjectileLaunch,
};
// The handlers call through this writable copy, so single calls can be swapped while the constant
// table above keeps the game's own set to restore from.
NetWorldCalls stNetWorldCalls = kNetWorldCallsGame;

namespace {

constexpr float kDegree = 0.01745f;    // radians in a degree, as the effects turn them
constexpr float kEffectRise = 4.0f;    // an actor effect plays this far above the actor
constexpr float kGroundProbe = 500.0f; // ground queries start this high
// Ground height is the probe's start less the distance it fell, 500 - d, so this lifts an effect
// 4.05 above the ground: with d = 480 the ground is at 20 and the effect at 24.05.
constexpr float kGroundEffectLift = 504.05f;
constexpr float kCastPointLift = 500.5f;  // a ground cast's point, above the probe's hit
constexpr float kShotLift = 502.0f;       // arrows fly 2 above the ground under both ends
constexpr float kShotLiftNoGround = 2.0f; // and as high above an actor that has no ground
constexpr int kActorBurstCount = 20;
constexpr int kHitDelayRanged = 15; // a mode-2 hit lands this much later
constexpr WORD kAttackRanged = 2;
constexpr WORD kAttackBurst = 1;
// Sizes the local id and value arrays of SkillEffectIn and RangedAttackIn, so a larger table on
// the wire needs this raised first.
constexpr int kSkillTargetsMax = 24;
constexpr int kEmotionLast = 24; // the emotion set holds icons 1..24
constexpr WORD kDeathFlag = 1;
constexpr int kSoundSystem = 3, kSoundBow = 14, kSoundThrow = 8;
constexpr float kCastStarted = 0.01f; // a cast that begins at 0 has begun all the same

void Sound(int id) {
    stNetWorldCalls.m_pSoundPlay(id, 0);
}

// The live actor the id names, with its slot; null when it does not resolve.
ActorRecord* Resolved(WORD id, int* slot) {
    const WORD s = ActorSlotFind(id);
    // Slot 0 and kActorNone both mean that no actor was found. The slot output is written only on
    // success, so a caller must test the returned pointer before it uses the slot.
    if (s == 0 || s == kActorNone) return nullptr;
    *slot = s;
    return ActorAt(s);
}

void Colour(float* out, float r, float g, float b, float a) {
    out[0] = r, out[1] = g, out[2] = b, out[3] = a;
}

void Vec(float* out, float x, float y, float z) {
    out[0] = x, out[1] = y, out[2] = z;
}

// The shared request cleared, then a billboarded additive burst of page 0 at the point.
EmitterDesc& Burst(float x, float y, float z, int frame, int count) {
    // The reference returned is to the one shared request, not to a new object. A second call
    // wipes what the first one set, so references from two calls must not be filled side by side.
    EmitterDesc& d = stEmitterDesc;
    // Whatever an effect does not set afterwards is 0, such as velocity, acceleration, jitter and
    // the depth test. An effect therefore inherits nothing from the one emitted before it.
    memset(&d, 0, sizeof d);
    d.m_iPage = 0;
    d.m_iFrame = frame;
    d.m_iCount = count;
    d.m_bBillboard = 1;
    d.m_bAdditive = 1;
    Vec(d.m_vPos, x, y, z);
    return d;
}

EmitterDesc& Burst(const D3DXVECTOR3& at, int frame, int count) {
    return Burst(at.x, at.y, at.z, frame, count);
}

// The pairs run velocity jitter, position jitter, life, size, each with its minimum first. All
// eight are plain ints, so the compiler does not notice a swapped pair.
void Ranges(EmitterDesc& d, int velMin, int velMax, int posMin, int posMax, int lifeMin,
            int lifeMax, int sizeMin, int sizeMax) {
    d.m_iVelJitterMin = velMin, d.m_iVelJitterMax = velMax;
    d.m_iPosJitterMin = posMin, d.m_iPosJitterMax = posMax;
    d.m_iLifeMin = lifeMin, d.m_iLifeMax = lifeMax;
    d.m_iSizeMin = sizeMin, d.m_iSizeMax = sizeMax;
}

void Emit() {
    stNetWorldCalls.m_pEmit(&stEmitterDesc);
}

// -0.25..0.24 on an axis, the small shift of a hit's fire.
float Jitter() {
    return static_cast<float>(RandomInt(50) - 25) * 0.01f;
}

// The ground distance straight down from 500 above the point, or kTerrainNoGround.
float GroundDistance(float x, float y) {
    // GroundEffectIn copies its coordinates as raw float bits from the message, so they can be NaN
    // or infinite. Such a point counts as having no ground and never reaches the terrain query.
    if (!std::isfinite(x) || !std::isfinite(y)) return kTerrainNoGround;
    return TerrainGetGroundDistance(x, y, kGroundProbe);
}

void TurnToward(ActorRecord& a, float x, float y) {
    a.m_fAngle = Vector2DAngle(x - a.m_fX, y - a.m_fY);
}

// Ends a cast by zeroing its progress, which is what marks it as running. The skill, ground point,
// size and clocks keep their values; CastBeginIn resets the point and size itself.
void CastClear(ActorRecord& a) {
    a.m_fCastDone = 0.0f;
    a.m_fCastTotal = 0.0f;
    a.m_iCastKind = 0;
    a.m_iCastTarget = kActorNone;
}

// ---- Actor effects -------------------------------------------------------------------------

void RisingSparkle(const D3DXVECTOR3& at) { // kind 1
    EmitterDesc& d = Burst(at, 0, 30);
    Vec(d.m_vAccel, 0.0f, 0.0f, 0.005f);
    Vec(d.m_vVelocity, 0.0f, 0.0f, 0.005f);
    Ranges(d, 10, 25, 10, 25, 50, 100, 15, 40);
    d.m_iSizeDelta = -5;
    d.m_iSpin = 10;
    d.m_iFadeIn = 5, d.m_iFadeOut = 5;
    Colour(d.m_colStart, 1.0f, 1.0f, 0.3f, 0.8f);
    Colour(d.m_colEnd, 0.3f, 1.0f, 0.3f, 0.8f);
    Emit();
}

void GreenRise(const D3DXVECTOR3& at) { // kind 2
    EmitterDesc& d = Burst(at, 0, 30);
    Vec(d.m_vVelocity, 0.0f, 0.0f, 0.01f);
    Ranges(d, 10, 10, 10, 25, 30, 60, 15, 40);
    // RandomInt(5) gives 0 to 4, so the size changes by -1 to -5. It is rolled once for the
    // request, so all 30 particles of a burst shrink at the same rate while another burst may
    // differ.
    d.m_iSizeDelta = -1 - RandomInt(5);
    d.m_iSpin = 10;
    d.m_iFadeIn = 5, d.m_iFadeOut = 5;
    Colour(d.m_colStart, 0.3f, 1.0f, 0.3f, 0.8f);
    Colour(d.m_colEnd, 0.3f, 1.0f, 0.3f, 0.8f);
    Emit();
}

void GoldFountain(const D3DXVECTOR3& at) { // kind 7, after the hit burst
    EmitterDesc& d = Burst(at, 0, 20);
    d.m_bDepthTest = 1;
    // The acceleration points down against an upward start velocity, so the sparks slow, turn and
    // fall back instead of drifting up as those of kinds 1 and 2 do.
    Vec(d.m_vAccel, 0.0f, 0.0f, -0.05f);
    Vec(d.m_vVelocity, 0.0f, 0.0f, 0.7f);
    Ranges(d, 40, 60, 2, 5, 30, 40, 20, 30);
    d.m_iSizeDelta = -1 - RandomInt(5);
    d.m_iSpin = 10;
    d.m_iFadeIn = 5, d.m_iFadeOut = 5;
    Colour(d.m_colStart, 1.0f, 1.0f, 0.3f, 0.8f);
    Colour(d.m_colEnd, 1.0f, 1.0f, 0.3f, 0.8f);
    Emit();
}

void InwardRing(const D3DXVECTOR3& at) { // kind 9: 18 particles closing in, 20 degrees apart
    for (int k = 0; k < 18; ++k) {
        const float a = static_cast<float>(20 * k) * kDegree;
        const float c = std::cos(a), s = std::sin(a);
        EmitterDesc& d = Burst(at.x + 0.8f * c, at.y + 0.8f * s, at.z, 8, 1);
        // Burst switches additive blending on in every request, so this has to be cleared again
        // for each particle of the ring.
        d.m_bAdditive = 0;
        // The velocity points back along the same angle as the start offset. At 0.02 a step the
        // radius of 0.8 takes 40 steps, which equals the life below, so the particles end at the
        // centre. Radius, speed and life have to be changed together.
        Vec(d.m_vVelocity, -0.02f * c, -0.02f * s, 0.0f);
        d.m_iLifeMin = d.m_iLifeMax = 40;
        d.m_iSizeMin = d.m_iSizeMax = 30;
        d.m_iSizeDelta = -1;
        d.m_iSpin = 15;
        d.m_iFadeIn = 5, d.m_iFadeOut = 20;
        Colour(d.m_colStart, 0.7f, 0.7f, 0.4f, 0.4f);
        Colour(d.m_colEnd, 0.7f, 0.7f, 0.4f, 0.4f);
        Emit();
    }
}

void GreenSwell(const D3DXVECTOR3& at) { // kind 22
    EmitterDesc& d = Burst(at, 0, 30);
    Ranges(d, 10, 10, 3, 10, 30, 60, 5, 20);
    // The change is positive here, 1 to 5, so the particles grow where those of GreenRise shrink.
    d.m_iSizeDelta = RandomInt(5) + 1;
    d.m_iSpin = 10;
    d.m_iFadeIn = 5, d.m_iFadeOut = 5;
    Colour(d.m_colStart, 0.3f, 1.0f, 0.3f, 0.8f);
    Colour(d.m_colEnd, 0.3f, 1.0f, 0.3f, 0.8f);
    Emit();
}

void GreyPuffs(const D3DXVECTOR3& at) { // kind 23
    for (int k = 0; k < 8; ++k) {
        EmitterDesc& d = Burst(at, 8, 1);
        d.m_bAdditive = 0;
        Ranges(d, 10, 20, 0, 0, 35, 45, 20, 40);
        d.m_iSizeDelta = -1;
        d.m_iSpin = 15;
        d.m_iFadeIn = 5, d.m_iFadeOut = 20;
        Colour(d.m_colStart, 0.7f, 0.7f, 0.7f, 0.4f);
        Colour(d.m_colEnd, 0.7f, 0.7f, 0.7f, 0.4f);
        Emit();
    }
}

// The kinds that are an actor burst with a sound (or only a sound, -1 for no burst).
struct BurstSound {
    // The kind is the number ActorEffectIn reads from the message. A kind that its switch already
    // handles returns there and would never reach a row of this table.
    WORD kind;
    bool burst;
    int sound;
};
// Kind 10, for example, makes a burst of 20 and plays sound 21, kind 16 only plays sound 23, and
// kind 3 is a silent burst. ActorEffectIn does not stop at the first match, so a kind listed twice
// would act twice.
constexpr BurstSound kBurstSounds[] = {
    {3, true, -1},   {14, true, -1},  {10, true, 21}, {11, true, 22},
    {13, true, 28},  {15, true, 30},  {19, true, 26}, {16, false, 23},
    {17, false, 24}, {18, false, 25}, {21, false, 4},
};

// ---- Hit effects -----------------------------------------------------------------------------

enum : WORD {
    HIT_BIT_FIRE = 0x01,
    HIT_BIT_FROST = 0x02,
    HIT_BIT_MIST = 0x04,
    HIT_BIT_SPARK = 0x08
};
constexpr int kHitFireCount = 5; // the flames of a fiery hit, as a queued hit shows them

// The bits are tested one by one, so they combine: 0x05 shows flames and mist together. Bits above
// 0x08 show nothing.
void HitBits(const D3DXVECTOR3& centre, WORD bits) {
    if (bits & HIT_BIT_FIRE)
        FxFireBurst(D3DXVECTOR3(centre.x + Jitter(), centre.y + Jitter(), centre.z + Jitter()),
                    kHitFireCount);
    if (bits & HIT_BIT_FROST) {
        // Two layers make the frost, both starting 3 above the centre and sinking. Frame 5
        // scatters and shrinks, while frame 8 has no jitter and keeps its size.
        for (int frame : {5, 8}) {
            EmitterDesc& d = Burst(centre.x, centre.y, centre.z + 3.0f, frame, 4);
            Vec(d.m_vVelocity, 0.0f, 0.0f, -0.2f);
            if (frame == 5) {
                Ranges(d, 5, 15, 15, 20, 20, 30, 10, 20);
                d.m_iSizeDelta = -2;
            } else {
                Ranges(d, 0, 0, 0, 0, 20, 30, 15, 20);
            }
            d.m_iSpin = 15;
            d.m_iFadeIn = 5, d.m_iFadeOut = 5;
            Colour(d.m_colStart, 0.6f, 0.6f, 1.0f, 0.3f);
            Colour(d.m_colEnd, 0.6f, 0.6f, 1.0f, 0.3f);
            Emit();
        }
    }
    if (bits & HIT_BIT_MIST) {
        for (int k = 0; k < 5; ++k) {
            EmitterDesc& d = Burst(centre, 11, 1);
            d.m_bAdditive = 0;
            Ranges(d, 10, 20, 10, 20, 15, 25, 15, 25);
            // RandomInt(6) gives 0 to 5, so a puff grows by 6 to 11. The roll is inside the loop,
            // so the five puffs swell at different rates.
            d.m_iSizeDelta = RandomInt(6) + 6;
            d.m_iFadeIn = 5, d.m_iFadeOut = 5;
            Colour(d.m_colStart, 0.5f, 0.5f, 0.8f, 0.5f);
            Colour(d.m_colEnd, 0.5f, 0.5f, 0.8f, 0.5f);
            Emit();
        }
    }
    if (bits & HIT_BIT_SPARK) {
        for (int k = 0; k < 5; ++k) {
            // The division is between integers and drops the tenths, so the direction is a whole
            // degree from 0 to 359: a roll of 1234 gives 123.
            const float a = static_cast<float>(RandomInt(3600) / 10) * kDegree;
            EmitterDesc& d = Burst(centre, 8, 1);
            Vec(d.m_vVelocity, 0.3f * std::cos(a), 0.3f * std::sin(a), 0.0f);
            Ranges(d, 0, 0, 0, 0, 20, 30, 10, 20);
            d.m_iSizeDelta = -1;
            d.m_iSpin = 30;
            d.m_iFadeIn = 5, d.m_iFadeOut = 5;
            Colour(d.m_colStart, 1.0f, 0.6f, 1.0f, 0.3f);
            Colour(d.m_colEnd, 1.0f, 0.6f, 1.0f, 0.3f);
            Emit();
        }
    }
}

// The swing a player's attack makes, by 10 + the weapon class (a bare hand and classes 9 and
// up make none).
int SwingSound(int weaponClass) {
    // Class 0 becomes key 10 and sound 8. Classes 1 and 7 share sound 9, and classes 6 and 8 share
    // sound 14. The result -1 means silence, so the caller has to test for it before playing.
    switch (weaponClass + 10) {
    case 10:
        return 8;
    case 11:
    case 17:
        return 9;
    case 12:
        return 10;
    case 13:
        return 11;
    case 14:
        return 12;
    case 15:
        return 13;
    case 16:
    case 18:
        return 14;
    default:
        return -1;
    }
}

// The first free entry of the target's pending hits, or null when all are taken.
HitQueueEntry* HitQueueFree(ActorRecord& target) {
    // A due time of 0 is the only mark of a free entry. The entry is not claimed here: the caller
    // does that by storing a due time above 0.
    for (HitQueueEntry& e : target.m_aHitQueue)
        if (e.m_iDue == 0) return &e;
    return nullptr;
}

} // namespace

// Gives the vertices of the shadow, outline, emotion and layer quads a fixed normal and opaque
// white. Texture coordinates are left alone; the appearance handlers set those of shadow and
// outline through ShadowQuadDefaults. An empty slot is ignored.
void ActorEffectsReset(int slot) {
    ActorRecord* a = ActorAt(slot);
    if (!a) return;
    auto reset = [](SpriteVertex* v, int n) {
        for (int i = 0; i < n; ++i) {
            v[i].nx = 1.0f, v[i].ny = 0.0f, v[i].nz = 0.0f;
            v[i].color = 0xFFFFFFFFu;
        }
    };
    reset(a->m_ShadowQuad, 4);
    reset(a->m_OutlineQuad, 4);
    // The emotion and layer quads are arrays of four-vertex quads lying back to back, so each can
    // be walked as one flat run of vertices from its first element.
    reset(&a->m_EmotionQuad[0][0], kEmotionTracks * 4);
    reset(&a->m_LayerQuad[0][0], kActorLayers * 4);
}

DWORD CombatMarkIn(const BYTE*, int) {
    iLastCombatTime = timeGetTime();
    return 1;
}

DWORD ActorEffectIn(const BYTE* p, int) {
    int slot;
    ActorRecord* a = Resolved(WireU16(p), &slot);
    if (!a) return 1;
    const WORD kind = WireU16(p + 2);
    // Only the effects built in this file take this point. FxHitBurst and FxActorBurst are given
    // the slot instead.
    const D3DXVECTOR3 at(a->m_vPos.x, a->m_vPos.y, a->m_vPos.z + kEffectRise);
    switch (kind) {
    case 1:
        RisingSparkle(at);
        return 1;
    case 2:
        GreenRise(at);
        return 1;
    case 4:
        FxHitBurst(slot);
        return 1;
    case 7:
        FxHitBurst(slot);
        GoldFountain(at);
        Sound(19);
        return 1;
    case 9:
        InwardRing(at);
        Sound(20);
        return 1;
    case 22:
        GreenSwell(at);
        return 1;
    case 23:
        GreyPuffs(at);
        return 1;
    default:
        break;
    }
    // Reached only by kinds the switch does not know. A kind without a row here, such as 5, passes
    // without effect.
    for (const BurstSound& b : kBurstSounds) {
        if (b.kind != kind) continue;
        if (b.burst) FxActorBurst(slot, kActorBurstCount);
        if (b.sound >= 0) Sound(b.sound);
    }
    return 1;
}

DWORD GroundEffectIn(const BYTE* p, int) {
    const DWORD kind = WireU32(p);
    float x, y;
    // The coordinates are floats in wire order at byte offsets, so they are copied out instead of
    // being read through a float pointer, which would break the aliasing and alignment rules.
    memcpy(&x, p + 4, 4);
    memcpy(&y, p + 8, 4);
    const float d = GroundDistance(x, y);
    // Without ground there is no height to play at, so the effect is dropped. CastBeginIn differs
    // here: it falls back to a fixed height.
    if (d >= kTerrainNoGround) return 1;
    const float h = kGroundEffectLift - d;
    if (kind == 1) {
        EmitterDesc& e = Burst(x, y, h, 0, 30);
        Vec(e.m_vAccel, 0.0f, 0.0f, 0.005f);
        Vec(e.m_vVelocity, 0.0f, 0.0f, 0.005f);
        Ranges(e, 10, 25, 10, 25, 50, 100, 15, 40);
        e.m_iSizeDelta = -5;
        e.m_iSpin = 10;
        e.m_iFadeIn = 5, e.m_iFadeOut = 5;
        Colour(e.m_colStart, 1.0f, 1.0f, 0.3f, 0.8f);
        Colour(e.m_colEnd, 1.0f, 1.0f, 0.3f, 0.8f);
        Emit();
    } else if (kind == 5) {
        // Motes rising round the point from one height, each 1.0 to 3.9 out in its own
        // direction.
        const float z = 497.0f - d + static_cast<float>(RandomInt(20)) * 0.1f;
        // The height was rolled once before this loop, so all 30 motes share it. As 497 - d is 3
        // below the ground, they start between 3.0 and 1.1 under it and rise through it.
        for (int k = 0; k < 30; ++k) {
            EmitterDesc& e = Burst(x, y, z, 1, 1);
            e.m_bRotate3D = 1;
            Vec(e.m_vOffset, static_cast<float>(RandomInt(30) + 10) * 0.1f, 0.0f, 0.0f);
            // The offset above lies along x only; this turn about z, 0 to 359.9 degrees, is what
            // spreads the motes round the point.
            Vec(e.m_vAngle3D, 0.0f, 0.0f, static_cast<float>(RandomInt(3600)) * 0.1f * kDegree);
            Vec(e.m_vVelocity, 0.0f, 0.0f, 0.1f + static_cast<float>(RandomInt(10)) * 0.02f);
            Ranges(e, 0, 0, 0, 0, 50, 70, 10, 25);
            e.m_iFadeIn = 15, e.m_iFadeOut = 15;
            Colour(e.m_colStart, 1.0f, 1.0f, 1.0f, 0.5f);
            Colour(e.m_colEnd, 1.0f, 1.0f, 1.0f, 0.5f);
            Emit();
        }
    } else if (kind == 6) {
        EmitterDesc& e = Burst(x, y, h, 0, 30);
        Vec(e.m_vVelocity, 0.0f, 0.0f, 0.4f);
        Ranges(e, 30, 40, 10, 25, 40, 60, 5, 20);
        e.m_iSizeDelta = -1;
        e.m_iSpin = 10;
        e.m_iFadeIn = 5, e.m_iFadeOut = 5;
        Colour(e.m_colStart, 0.2f, 0.2f, 0.8f, 0.5f);
        Colour(e.m_colEnd, 0.2f, 0.2f, 0.8f, 0.5f);
        Emit();
        stNetWorldCalls.m_pLogOutEffectStart(x, y, h);
    }
    return 1;
}

DWORD HitEffectIn(const BYTE* p, int) {
    int slot;
    ActorRecord* a = Resolved(WireU16(p + 4), &slot);
    if (!a) return 1;
    // The id at offset 4 names the actor that is hit. The one at offset 6 is compared with the own
    // id directly, so it needs no slot of its own, and a match reveals the hit actor's HP bar.
    if (WireU16(p + 6) == wOwnActorId) a->m_bShowHp = 1;
    stNetWorldCalls.m_pHitEffectShow(static_cast<WORD>(slot), WireU16(p), WireU16(p + 10));
    // The particle option silences only the elemental particles; the hit display above is called
    // whatever its setting.
    if (bEnableParticle == 1) HitBits(a->m_vCenter, WireU16(p + 2));
    return 1;
}

DWORD AttackIn(const BYTE* p, int) {
    int slot;
    ActorRecord* attacker = Resolved(WireU16(p), &slot);
    if (!attacker) return 1;
    const WORD mode = WireU16(p + 4);
    // The motion is set before ActorHitDelay is asked below, because that call gets only the slot
    // and the delay belongs to the motion being played. For a mode-2 blow no motion is started
    // here.
    if (mode == 0 || mode == 1) ActorAttackMotionSet(slot);
    int targetSlot;
    // An attack on a target that does not resolve still shows the attacker's motion and swing
    // sound, but there is nobody to turn to and no hit to queue.
    if (ActorRecord* target = Resolved(WireU16(p + 2), &targetSlot)) {
        TurnToward(*attacker, target->m_fX, target->m_fY);
        if (attacker == OwnActor()) target->m_bShowHp = 1;
        // When all entries are taken this blow's result is not queued, while the turn, burst and
        // sound go on as usual.
        if (HitQueueEntry* e = HitQueueFree(*target)) {
            // An entry whose due time is 0 counts as free: a blow that lands at once (an NPC,
            // a motion without a hit frame) is due on the next update instead of being lost.
            const int due = ActorHitDelay(slot) + (mode == kAttackRanged ? kHitDelayRanged : 0);
            // A ranged blow with a hit delay of 8 is stored as 8 + 15 = 23, and a melee blow with
            // a delay of 0 as 1.
            e->m_iDue = due > 0 ? due : 1;
            e->m_wMode = mode;
            e->m_wResult = WireU16(p + 6);
            e->m_wFlags = WireU16(p + 8);
            e->m_wValue = WireU16(p + 10);
        }
        if (mode == kAttackBurst) FxActorBurst(slot, kActorBurstCount);
    }
    if (attacker->m_iKind == ACTOR_PLAYER) {
        const int swing = SwingSound(attacker->m_iWeapon);
        if (swing >= 0) Sound(swing);
    }
    return 1;
}

DWORD ActorMotionsIn(const BYTE* p, int len) {
    const DWORD n = WireU32(p);
    // The count comes from the message, so the loop also stops when an entry would run past the
    // received length. With len = 12, entries 0 and 1 fit, the second ending at byte 12, and entry
    // 2 would need 16. The sum is done in 64 bits so that a huge index cannot wrap round and pass
    // the test.
    for (DWORD i = 0; i < n && 4 + 4 * static_cast<long long>(i) + 4 <= len; ++i) {
        const BYTE* e = p + 4 + 4 * i;
        int slot;
        if (!Resolved(WireU16(e), &slot)) continue;
        const WORD motion = WireU16(e + 2);
        if (motion == MOTION_DIE)
            ActorMotionChange(slot, MOTION_DIE);
        else
            ActorMotionSet(slot, motion);
    }
    return 1;
}

DWORD TargetClearIn(const BYTE*, int) {
    TargetIndicatorClear();
    return 1;
}

DWORD CastBeginIn(const BYTE* p, int) {
    int slot;
    ActorRecord* a = Resolved(WireU16(p), &slot);
    if (!a) return 1;
    const BYTE kind = p[4];
    const BYTE colour = p[5];
    // The point and size of an earlier ground cast would otherwise remain in the record when the
    // new cast is of another kind.
    a->m_vCastPoint = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    a->m_fCastSize = 0.0f;
    int target = kActorNone; // no target
    // Kind 5 targets the caster, kinds 2 and 3 another actor and kind 7 a point on the ground. Any
    // other kind has no target and leaves m_iCastSkill as it was.
    switch (kind) {
    case 5:
        a->m_iCastSkill = colour;
        target = slot;
        break;
    case 2:
    case 3: {
        a->m_iCastSkill = colour;
        int targetSlot;
        // If the target is gone, the cast still begins, with kActorNone as its target and the
        // caster's facing unchanged.
        if (ActorRecord* t = Resolved(WireU16(p + 6), &targetSlot)) {
            target = targetSlot;
            TurnToward(*a, t->m_fX, t->m_fY);
        }
        break;
    }
    case 7: {
        const float x = WireU16(p + 8), y = WireU16(p + 10);
        const float d = GroundDistance(x, y);
        // Without ground under the point it lies where an actor without ground stands.
        const float z = d >= kTerrainNoGround ? kCastPointLift - kGroundProbe : kCastPointLift - d;
        // With d = 480 the point lies at 20.5, half a unit above ground at 20; without ground it
        // lies at 0.5.
        a->m_vCastPoint = D3DXVECTOR3(x, y, z);
        a->m_fCastSize = WireU16(p + 2);
        a->m_iCastSkill = colour;
        TurnToward(*a, x, y);
        break;
    }
    default:
        break;
    }
    const WORD progress = WireU16(p + 12), duration = WireU16(p + 14);
    // A cast that is already complete, or has a duration of 0, is not started. The facing, skill
    // and ground point set above stay, but clocks, progress and motion are untouched.
    if (progress >= duration) return 1;
    const DWORD now = timeGetTime();
    a->m_dwCastClock[0] = a->m_dwCastClock[1] = a->m_dwCastClock[2] = now;
    // A cast runs while its progress is above 0: one that begins at 0 has begun all the same.
    a->m_fCastDone = progress > 0 ? static_cast<float>(progress) : kCastStarted;
    a->m_fCastTotal = duration;
    a->m_iCastKind = kind;
    a->m_iCastTarget = target;
    ActorMotionChange(slot, MOTION_CAST);
    if (a == OwnActor()) iLastCombatTime = now;
    return 1;
}

DWORD SkillEffectIn(const BYTE* p, int) {
    const int n = p[5];
    // Checked before the copy because the count is a byte and could reach 255, while the arrays
    // hold 24.
    if (n > kSkillTargetsMax) return 1; // passed over by its size all the same
    WORD ids[kSkillTargetsMax], values[kSkillTargetsMax];
    for (int i = 0; i < n; ++i) {
        // Each target takes four bytes, id then value, from offset 12: target 2 has its id at 20
        // and its value at 22.
        ids[i] = WireU16(p + 12 + 4 * i);
        values[i] = WireU16(p + 14 + 4 * i);
    }
    const WORD caster = WireU16(p), skill = WireU16(p + 2);
    // The skill's sprites are requested before the effect that uses them is started.
    EffectSpriteSetLoad(skill);
    // Caster and targets are passed as wire ids, not slots, so the effect starts even when the
    // caster does not resolve. Only the first n array elements are filled, and the arrays end with
    // this call.
    stNetWorldCalls.m_pSkillEffectStart(caster, skill, p[4], WireU16(p + 6), WireU16(p + 8),
                                        WireU16(p + 10), static_cast<WORD>(n), ids, values);
    int slot;
    if (ActorRecord* a = Resolved(caster, &slot)) {
        // The release ends the cast, so its progress is cleared along with the switch to the
        // action motion.
        CastClear(*a);
        ActorMotionChange(slot, MOTION_ACTION);
    }
    return 1;
}

DWORD CastCancelIn(const BYTE* p, int) {
    int slot;
    ActorRecord* a = Resolved(WireU16(p), &slot);
    if (!a) return 1;
    CastClear(*a);
    // Only an actor still in the casting motion is put back to standing. If another motion, such
    // as dying, has replaced it meanwhile, that one goes on.
    if (a->m_iMotion == MOTION_CAST) ActorMotionChange(slot, MOTION_STAND);
    return 1;
}

DWORD ActorEmotionIn(const BYTE* p, int) {
    int slot;
    ActorRecord* a = Resolved(WireU16(p), &slot);
    const int emotion = p[2];
    // The emotion set holds icons 1..24 only: another number would index past it.
    if (!a || emotion < 1 || emotion > kEmotionLast) return 1;
    a->m_iEmotion = emotion;
    // Both counters restart on every track, so an emotion sent while another is playing runs from
    // its beginning.
    memset(a->m_iEmotionFrame, 0, sizeof a->m_iEmotionFrame);
    memset(a->m_iEmotionTick, 0, sizeof a->m_iEmotionTick);
    return 1;
}

DWORD SystemSoundIn(const BYTE*, int) {
    Sound(kSoundSystem);
    return 1;
}

DWORD ActorLooksIn(const BYTE* p, int) {
    int slot;
    ActorRecord* a = Resolved(WireU16(p), &slot);
    if (!a) return 1;
    a->m_iHead = p[2];
    a->m_iHeadColor = p[3];
    a->m_iBody = p[4];
    a->m_iPart3 = p[5];
    a->m_iHelmet = p[6];
    a->m_iWeapon = p[7];
    BodySpriteSetLoad(a->m_iBody);
    HeadSpriteSetLoad(a->m_iHead);
    // The weapon set is made for the body set: a new body needs its own.
    WeaponSpriteSetLoad(a->m_iBody);
    // Comes last, when the new weapon number and the sprite sets are in place.
    ActorStanceRefresh(slot);
    return 1;
}

DWORD ActorDeathIn(const BYTE* p, int) {
    int slot;
    ActorRecord* a = Resolved(WireU16(p), &slot);
    if (!a) return 1;
    // Any value other than 1 brings the actor back: the dead mark is cleared and it stands.
    if (WireU16(p + 2) != kDeathFlag) {
        a->m_bDead = 0;
        ActorMotionSet(slot, MOTION_STAND);
        return 1;
    }
    a->m_bDead = 1;
    // The dead mark is set at once, but while damage is still pending the death motion is not
    // started here, so the actor does not fall before the blow has landed.
    if (!ActorDamagePending(slot)) ActorMotionChange(slot, MOTION_DIE);
    if (a == OwnActor() && !WindowIsOpen(CnltGameOption)) WindowOpen(CnltGameOption);
    a->m_bShowHp = 0;
    return 1;
}

DWORD RangedAttackIn(const BYTE* p, int) {
    int slot;
    ActorRecord* shooter = Resolved(WireU16(p), &slot);
    if (!shooter) return 1;
    const int n = WireU16(p + 2); // 1..24, as the table holds it
    ProjectileDesc desc;
    // Copied byte for byte, so the layout of ProjectileDesc must match the wire, where the target
    // table follows at offset 16.
    memcpy(&desc, p + 4, sizeof desc);
    int delay;
    // Both branches set the motion first and then take the delay of that motion, so the projectile
    // leaves at the moment the motion shows it.
    if (desc.m_bIcon == 0) {
        ActorAttackMotionSet(slot);
        delay = ActorHitDelay(slot);
        Sound(kSoundBow);
    } else {
        // Every icon byte but 0 flies as a thrown item, so each is thrown as one.
        ActorMotionSet(slot, MOTION_RELEASE);
        delay = shooter->m_iKind == ACTOR_PLAYER ? PlayerMotionHitTicks(slot, MOTION_RELEASE)
                                                 : MonsterMotionHitTicks(slot, MOTION_RELEASE);
        Sound(kSoundThrow);
    }
    int targetSlot;
    // The first target in the table decides where the shot flies. If it does not resolve, nothing
    // is launched, though the shooter's motion and sound have already played.
    ActorRecord* target = Resolved(WireU16(p + 16), &targetSlot);
    if (!target) return 1;
    WORD ids[kSkillTargetsMax], values[kSkillTargetsMax];
    for (int i = 0; i < n && i < kSkillTargetsMax; ++i) {
        ids[i] = WireU16(p + 16 + 4 * i);
        values[i] = WireU16(p + 18 + 4 * i);
    }
    // Each end is measured on its own ground, so a shot can slope: with d = 480 the ground is at
    // 20 and the end at 22. Without ground the actor's own height takes its place.
    auto lift = [](const ActorRecord& a) {
        const float d = GroundDistance(a.m_fX, a.m_fY);
        return d >= kTerrainNoGround ? a.m_fZ + kShotLiftNoGround : kShotLift - d;
    };
    const D3DXVECTOR3 from(shooter->m_fX, shooter->m_fY, lift(*shooter));
    const D3DXVECTOR3 to(target->m_fX, target->m_fY, lift(*target));
    // A negative delay is raised to 0 before the cast to WORD, which would otherwise turn -1 into
    // 65535.
    stNetWorldCalls.m_pProjectileLaunch(from, to, static_cast<WORD>(delay > 0 ? delay : 0), desc,
                                        static_cast<WORD>(n), ids, values);
    // A dead target is left out, since ActorDeathIn has hidden its HP bar and this would bring it
    // back.
    if (shooter == OwnActor() && target->m_bDead == 0) target->m_bShowHp = 1;
    TurnToward(*shooter, target->m_fX, target->m_fY);
    return 1;
}
