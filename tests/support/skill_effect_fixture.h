// The skill-effect tests' fixture: the world fixture with an empty effect table, actors put
// where a test wants them, effect sets made to measure, an optional flat floor for the
// ground heights, a recorder in place of everything the effects hand on (particles, numbers,
// hurt motions, presets, sounds), and a frame stepper that runs the update as the play frame
// does (the particle clock advancing with it unless a test holds it).
#pragma once

#include "engine/particles.h"
#include "tests/support/world_fixture.h"
#include "tools/demodata/sprite_set_writer.h"
#include "world/skill_effect.h"
#include "world/sprite_set.h"

#include <string>
#include <vector>

// One call the effects made.
struct EffectEvent {
    enum Kind {
        Emit,
        Number,
        Hurt,
        HitBurst,
        FireBurst,
        BlueGlow,
        FallingSparks,
        SpreadSparks,
        Sound
    } kind;
    int slot = 0;                  // Hurt, HitBurst: the actor slot; Sound: the sound id
    int count = 0;                 // the presets' count; Hurt: the force; Sound: the loop flag
    WORD value = 0;                // Number
    const float* follow = nullptr; // Number: the followed point
    D3DXVECTOR3 pos{0, 0, 0};      // the presets' position
    EmitterDesc desc{};            // Emit: the request as it was handed on
    int update = 0; // the stepper's update (1, 2, ...) it came in; 0 outside the stepper
};

class SkillEffectTest : public WorldTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Puts an actor with that id in the slot, at map (x, y) on height z: m_vPos (x, y, z),
    // m_vCenter 3 above, m_vHead 6 above, m_vFoot at z; used, present, mapped.
    ActorRecord& ActorPut(int slot, WORD id, float x, float y, float z = 0.0f);
    // The record freed as a leaving actor's is after its fade (and its id unmapped).
    void ActorGone(int slot);

    // Effect set `set` (1..20) from the writer, as its loader would leave it, with a texture
    // size (no texture is made: the effects only read the size).
    void SetInstall(int set, const SpriteSetWriter& writer, float texW = 256, float texH = 256);
    // A set whose layer 0 has the durations in order (then an empty entry), and a layer 1 of
    // one step of `layer1` ticks when given.
    void SetInstallSteps(int set, const std::vector<WORD>& durations, WORD layer1 = 0);

    // Runs n updates, each as a play frame: bSceneDarken cleared, the update, the particle
    // clock advanced (unless held).
    void Step(int n = 1);
    bool holdParticleClock = false;
    int updates = 0; // updates run so far

    // The recorded calls, and those of one kind (in an update, when given).
    std::vector<EffectEvent> events;
    std::vector<EffectEvent> Of(EffectEvent::Kind kind, int update = -1) const;
    // The update in which the first call of a kind came, or 0.
    int FirstUpdate(EffectEvent::Kind kind) const;
    // The records in use, by slot.
    std::vector<int> UsedSlots() const;

    // Starts a skill with targets given as ids and values.
    void Start(WORD caster, WORD skill, WORD level, WORD x, WORD y, WORD radius,
               const std::vector<WORD>& ids, const std::vector<WORD>& values);
};
