// Particle-effect presets: fixed emitter programs that the world and the screens start. Each
// clears the shared request (stEmitterDesc or stFloatingNumberDesc), fills the fields of its
// look on texture page 0 and hands it on; callers only say where and how many. Sizes, jitters,
// lives and fades are in the emitter's own units (engine/particles.h).
#pragma once

#include "engine/floating_numbers.h"
#include "engine/particles.h"
#include "platform/d3dx.h"
#include "platform/win.h"

// ---- Plain bursts at a world point ------------------------------------------------------
void FxFireBurst(const D3DXVECTOR3& pos, int count);     // orange flames that swell and fade
void FxBlueGlowBurst(const D3DXVECTOR3& pos, int count); // soft blue glows scattering
void FxFallingSparks(const D3DXVECTOR3& pos, int count); // sparks thrown up that fall back
// Single sparks of random colours, `count` emissions moving at `velocity` (world units a tick).
void FxImpactSparks(const D3DXVECTOR3& pos, const D3DXVECTOR3& velocity, int count);
// Coloured glows thrown at `velocity` that fall: `count` emissions of one.
void FxColourFountain(const D3DXVECTOR3& pos, const D3DXVECTOR3& velocity, int count);
void FxAmbientFlame(const D3DXVECTOR3& pos, int count);      // a torch or brazier flame
void FxAmbientFlameSmall(const D3DXVECTOR3& pos, int count); // a candle-sized flame
void FxAmbientSmoke(const D3DXVECTOR3& pos, int count);      // thin grey smoke rising
void FxAmbientSmokeLarge(const D3DXVECTOR3& pos, int count); // a wider column of it
void FxFountainSpray(const D3DXVECTOR3& pos, int count);     // drops arcing one way per call
void FxDriftingDrops(const D3DXVECTOR3& pos, int count);     // faint drops on the wind
void FxBlowingDust(const D3DXVECTOR3& pos, int count);       // dust clouds sweeping past
void FxGreenGlow(const D3DXVECTOR3& pos, int count);         // a lingering green glow
void FxColourSparkles(const D3DXVECTOR3& pos, int count);    // faint sparkles, one per emission
// Blue sparks and puffs spreading in the ground plane: `count` passes of two particles.
void FxSpreadSparks(const D3DXVECTOR3& pos, int count);
void FxFallingFlakes(const D3DXVECTOR3& pos, int count); // flakes falling from 40 above
void FxDrivingFlakes(const D3DXVECTOR3& pos, int count); // flakes driven sideways
void FxRisingSpiral(const D3DXVECTOR3& pos);             // one mote circling upward
// `count` glows sharing one random Hermite path near the point, in the colour (r, g, b, a).
void FxDriftingWisps(const D3DXVECTOR3& pos, int count, const float colour[4]);

// ---- At the cursor and over the pre-game screens ---------------------------------------
void FxCursorSparkle(int count); // 100 units along the pick ray through iMouseX, iMouseY
void FxLoginMotes(); // the motes rising over the pre-game screens; emits on every third tick

// ---- On an actor (a slot of pActorTable; nothing for a slot without an actor) -------------
// These three do nothing while particles are switched off (bEnableParticle 0).
void FxHitSparks(int slot);             // four short streaks shooting out of the hit
void FxHitBurst(int slot);              // a star of eight spikes
void FxActorBurst(int slot, int count); // rays of light from the centre in random directions
// The hit burst, then a golden fountain at the feet (even with particles off) and its sound.
void FxGoldBurst(int slot);

// A damage number of that value rising from 1 above the followed point (three floats; it
// must outlive the number, as an actor's m_vHead does), shrinking to size 1 and fading.
void DamageNumberShow(const float* follow, WORD value);

// Leaves a fading copy of the actor in a free slot: drawn like a leaving actor, never found by
// its id, and without the source's labels, shop mark, hit queue, trail or any motion. A copy
// is only made while at least kAfterimageFreeReserve slots stay free besides the one it
// takes, so that afterimages never leave appearing actors without room.
constexpr int kAfterimageFreeReserve = 64;
void ActorAfterimageSpawn(int slot);

// ---- Where the presets hand their requests -----------------------------------------------
// They lead to the particle system, the floating numbers and the sound player; a test may
// point them at recorders of its own.
struct EffectPresetCalls {
    void (*m_pEmit)(const EmitterDesc* desc);
    void (*m_pNumberAdd)(const FloatingNumberDesc* desc);
    void (*m_pSoundPlay)(int id, DWORD loop);
};
extern EffectPresetCalls stEffectPresetCalls;
extern const EffectPresetCalls kEffectPresetCallsEngine; // the engine's own calls
