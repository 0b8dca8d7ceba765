// Skill effects: what the game server's skill reports (and a player leaving the map) become
// on screen. Each start fills one or more records of the fixed table aSkillEffects; the
// per-frame update waits out their delays, plays the layered animation of an effect sprite
// set (".cd6") at a ground point, on the target or on the caster, or flies a moving effect
// with particles toward its target, and when an effect ends shows the damage the server
// already decided on its targets. It also eases the scene light down while big skills run.
//
// Time: delays and lives count updates (one SkillEffectUpdate per play frame); sprite-frame
// durations count ticks of 1/60 s, advanced by iFrameTicks each update.
#pragma once

#include "engine/particles.h"
#include "engine/vertex.h"
#include "platform/d3d.h"
#include "platform/d3dx.h"
#include "platform/win.h"
#include "world/draw_list.h"

#include <cstdint>

constexpr int kSkillEffectSlots = 128;
constexpr int kSkillEffectLayers = 8;
constexpr int kSkillEffectTargets = 24; // targets a start takes from its message
// A chain holds the caster and then one entry per target, so its list has one entry more
// than the targets a message can name.
constexpr int kSkillEffectListRoom = kSkillEffectTargets + 1;
constexpr int kSkillIdLast = 100;
constexpr int kLogOutSkill = 100;

// The update behaviour of a skill id.
enum SkillEffectGroup : int {
    SKILL_GROUP_GROUND_SET, // a set at m_vPos
    SKILL_GROUP_TARGET_SET, // a set on the first target
    SKILL_GROUP_CASTER_SET, // a set on the caster
    SKILL_GROUP_SILENT_SET, // a set on the target that shows nothing at its end
    SKILL_GROUP_STREAK,     // two crossed strips closing in on the target
    SKILL_GROUP_FLASH,      // a shrinking flash on the target
    SKILL_GROUP_FIRE_BOLT,  // a bolt flying into the target with a fire trail
    SKILL_GROUP_METEOR,     // a meteor falling onto a ground point
    SKILL_GROUP_CHAIN,      // one hop of a lightning chain
    SKILL_GROUP_PLAIN_HIT,  // no picture; shows the values after two updates
};
SkillEffectGroup SkillEffectGroupOf(int skill); // ids outside 18..100 and unlisted ones: plain hit
// 1 for the skills whose running effects darken the scene: all but the silent sets, the
// plain hit and the log-out effect.
int SkillEffectDarkens(int skill);

struct SkillEffectRecord {
    int32_t m_bUsed;     // 1 while the effect runs
    int32_t m_bShowHits; // 1: its end shows the values on the targets
    int32_t m_iDelay;    // updates still to wait
    int32_t m_iLife;     // moving effects: updates to live after the delay
    // Sprite effects: the step 0..19 and the ticks spent in it, per layer. Moving effects
    // keep their age (updates since the delay ran out) in m_iFrame[0].
    int32_t m_iFrame[kSkillEffectLayers];
    int32_t m_iFrameTick[kSkillEffectLayers];
    int32_t m_iSet;      // effect set 1..20, -1 none
    D3DXVECTOR3 m_vPos;  // ground point, falling meteor, or the fire bolt's offset from the target
    D3DXVECTOR3 m_vStep; // a meteor's or a fire bolt's move per update
    WORD m_wSkill;       // selects the update behaviour
    WORD m_wCaster;      // actor slot, 9999 when the caster is not on the map
    // The first target's slot (9999 when it is not on the map); a chain hop's index into
    // m_wTargets; 0 for the kinds that use neither.
    WORD m_wTarget;
    WORD m_wTargetNum;                      // entries used in the lists; a chain: its hop count
    WORD m_wTargets[kSkillEffectListRoom];  // actor slots; a chain: the caster first, 9999 for gone
    WORD m_wValues[kSkillEffectListRoom];   // value shown on the target of the same index; 0 none
    int32_t m_bLayerOn[kSkillEffectLayers]; // the layer's quad was built this update
    SpriteVertex m_LayerQuad[kSkillEffectLayers][4];
    // A chain hop's particle clock (iFrameCount) when it last drew its bolt: the bolt is drawn
    // again only once the particle system has aged the last one.
    int32_t m_iBoltClock;
};

extern SkillEffectRecord aSkillEffects[kSkillEffectSlots];

// ---- Starting ------------------------------------------------------------------------------
// A skill the server reports, from the skill message: the caster's and targets' ids, the
// skill id and level, the ground point (map units), the area radius and count targets with
// the value to show on each (only the first 24 are taken). Creates the skill's records in the
// first free slots (what does not fit is dropped), sets the targets' hit timers and plays the
// skill's sound. A skill aimed at one target that is not on the map does nothing at all.
void SkillEffectStart(WORD caster, WORD skill, WORD level, WORD x, WORD y, WORD radius, WORD count,
                      const WORD* ids, const WORD* values);
// A player leaving the world at that point (x, y, height): the log-out set plays there.
void LogOutEffectStart(float x, float y, float z);

// ---- Slot services -----------------------------------------------------------------------
// A new record's quads: layers 0..3 at the origin with the normal (0, 0, 1).
void SkillEffectQuadsReset(int slot);
// Advances every layer by iFrameTicks: 1 when the animation has ended (layer 0 ran out of
// steps) or cannot play (no set, set not loaded, texture of size 0), 0 while it runs. Index
// entries that name no frame of the set count as empty steps.
int SkillEffectFramesAdvance(int slot, int set);
// Builds the layer quads of the current steps, moves them by the world matrix and colours
// them white with the frame's alpha; m_bLayerOn tells which were built.
void SkillEffectQuadsBuild(int slot, int set, const D3DXMATRIX* world);

// ---- The update, once per play frame ---------------------------------------------------------
void SkillEffectUpdate();

// The effects to draw this frame with their depth go into aEffectDrawList (world/draw_list.h),
// which the draw-list sort orders.
// Set by the update while a darkening skill runs; the play frame clears it before the update.
extern int bSceneDarken;
// The scene light, 1.0 at map entry, eased toward 0.74 while a darkening skill runs and back
// to exactly 1.0 afterwards; stSceneMaterial is the map's material scaled by it (a plain copy
// of the map's at 1.0).
extern float fSceneLight;
extern D3DMATERIAL8 stSceneMaterial;
constexpr float kSceneLightStep = 0.02f;
constexpr float kSceneLightFloor = 0.75f; // it stops once it is no longer above this

// ---- Where the effects hand what they start -------------------------------------------------
// They lead to the particle system, the presets, the actor motions and the sound player; a
// test may point them at recorders of its own.
struct SkillEffectCalls {
    void (*m_pEmit)(const EmitterDesc* desc);
    void (*m_pNumberShow)(const float* follow, WORD value);
    void (*m_pHurtMotion)(int slot, int force);
    void (*m_pHitBurst)(int slot);
    void (*m_pFireBurst)(const D3DXVECTOR3& pos, int count);
    void (*m_pBlueGlowBurst)(const D3DXVECTOR3& pos, int count);
    void (*m_pFallingSparks)(const D3DXVECTOR3& pos, int count);
    void (*m_pSpreadSparks)(const D3DXVECTOR3& pos, int count);
    void (*m_pSoundPlay)(int id, DWORD loop);
};
extern SkillEffectCalls stSkillEffectCalls;
extern const SkillEffectCalls kSkillEffectCallsGame; // the game's own calls
