// The skill-effect tests' fixture.
#include "tests/support/skill_effect_fixture.h"

#include "engine/terrain.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "world/actor.h"
#include "world/follow_camera.h"
#include "world/map_environment.h"

#include <cstring>

namespace {

// Points at the running test's events vector between SetUp and TearDown. While it is null, Record
// drops the call, so a late effect call cannot write into a finished test object.
std::vector<EffectEvent>* gEvents = nullptr;
int gCurrentUpdate = 0; // the update running now; 0 outside the stepper

void Record(EffectEvent e) {
    if (!gEvents) return;
    e.update = gCurrentUpdate;
    gEvents->push_back(e);
}
// The request is copied by value, so the event still holds what was asked for after the caller
// reuses or drops its descriptor.
void OnEmit(const EmitterDesc* d) {
    EffectEvent e{EffectEvent::Emit};
    e.desc = *d;
    Record(e);
}
// Only the address of the followed point is kept. A test can compare it with an actor's field, but
// reading through it later gives the coordinates of that moment, not those at the call.
void OnNumber(const float* follow, WORD value) {
    EffectEvent e{EffectEvent::Number};
    e.follow = follow;
    e.value = value;
    Record(e);
}
void OnHurt(int slot, int force) {
    EffectEvent e{EffectEvent::Hurt};
    e.slot = slot;
    e.count = force;
    Record(e);
}
void OnHitBurst(int slot) {
    EffectEvent e{EffectEvent::HitBurst};
    e.slot = slot;
    Record(e);
}
EffectEvent At(EffectEvent::Kind kind, const D3DXVECTOR3& pos, int count) {
    EffectEvent e{kind};
    e.pos = pos;
    e.count = count;
    return e;
}
void OnFire(const D3DXVECTOR3& p, int n) {
    Record(At(EffectEvent::FireBurst, p, n));
}
void OnBlue(const D3DXVECTOR3& p, int n) {
    Record(At(EffectEvent::BlueGlow, p, n));
}
void OnFalling(const D3DXVECTOR3& p, int n) {
    Record(At(EffectEvent::FallingSparks, p, n));
}
void OnSpread(const D3DXVECTOR3& p, int n) {
    Record(At(EffectEvent::SpreadSparks, p, n));
}
void OnSound(int id, DWORD loop) {
    EffectEvent e{EffectEvent::Sound};
    e.slot = id;
    e.count = static_cast<int>(loop);
    Record(e);
}

} // namespace

void SkillEffectTest::SetUp() {
    WorldTest::SetUp();
    memset(aSkillEffects, 0, sizeof aSkillEffects);
    iEffectDrawNum = 0;
    bSceneDarken = 0;
    fSceneLight = 1.0f;
    memset(&stMapMaterial, 0, sizeof stMapMaterial);
    stSceneMaterial = stMapMaterial;
    D3DXMatrixIdentity(&matBillboard);
    vViewDir = D3DXVECTOR3(1, 0, 0);
    bEnableParticle = 1;
    iFrameTicks = 1;
    iFrameCount = 0;
    gEvents = &events;
    gCurrentUpdate = 0;
    // The handlers are matched by position, so their order must follow the table's members. The
    // four burst handlers share one signature, and swapping two of them would compile and merely
    // record the wrong kind.
    stSkillEffectCalls = {OnEmit, OnNumber,  OnHurt,   OnHitBurst, OnFire,
                          OnBlue, OnFalling, OnSpread, OnSound};
}

void SkillEffectTest::TearDown() {
    stSkillEffectCalls = kSkillEffectCallsGame;
    gEvents = nullptr;
    gCurrentUpdate = 0;
    memset(aSkillEffects, 0, sizeof aSkillEffects);
    // The terrain was made on the base fixture's device, so it has to go before
    // WorldTest::TearDown frees that device.
    FloorFree();
    iFrameTicks = 1;
    iFrameCount = 0;
    WorldTest::TearDown();
}

ActorRecord& SkillEffectTest::ActorPut(int slot, WORD id, float x, float y, float z) {
    return ActorStand(slot, id, x, y, z);
}

void SkillEffectTest::ActorGone(int slot) {
    // The id is read from the record to find its map entry, so this must come before the record is
    // zeroed.
    pActorSlotMap[pActorTable[slot].m_iId] = 0;
    memset(&pActorTable[slot], 0, sizeof pActorTable[slot]);
}

void SkillEffectTest::SetInstall(int set, const SpriteSetWriter& writer, float texW, float texH) {
    const std::string file = "Data/Test" + std::to_string(set) + ".cd6";
    Write(file, writer.Bytes("Test"));
    // Whatever the slot held is released first, because the load below overwrites both pointers.
    SpriteSetFree(&pEffectSetIndex[set], &pEffectSetFrames[set]);
    ASSERT_EQ(SpriteSetLoad(GamePath(file).c_str(), kEffectSetEntries, &pEffectSetIndex[set],
                            &pEffectSetFrames[set], 1),
              1u);
    iEffectSetTex[set] = 0;
    fEffectSetTexW[set] = texW;
    fEffectSetTexH[set] = texH;
}

void SkillEffectTest::SetInstallSteps(int set, const std::vector<WORD>& durations, WORD layer1) {
    SpriteSetWriter w(kEffectSetEntries);
    // Step s takes the 16 x 16 cell at x = s * 16. Durations {3, 5} fill steps 0 and 1 from x = 0
    // and x = 16, and step 2 stays unset, which ends the layer.
    for (size_t s = 0; s < durations.size(); ++s)
        w.Set(EffectFrameEntry(0, int(s)),
              w.Add(SpriteFrameMake(float(s) * 16, 0, 16, 16, -8, -16, durations[s], FRAME_MAIN)));
    if (layer1)
        w.Set(EffectFrameEntry(1, 0), w.Add(SpriteFrameMake(0, 16, 16, 16, -8, -16, layer1)));
    SetInstall(set, w);
}

void SkillEffectTest::Step(int n) {
    for (int i = 0; i < n; ++i) {
        // Cleared before each update, so a darkened scene seen after Step was asked for by the
        // last update alone.
        bSceneDarken = 0;
        // Numbering starts at 1 and goes on across Step calls, which leaves 0 free to mark calls
        // recorded outside the stepper.
        gCurrentUpdate = ++updates;
        SkillEffectUpdate();
        gCurrentUpdate = 0;
        // The clock runs through 0..180 inclusive and then wraps: 179 becomes 180, and 180 becomes
        // 0, a cycle of 181 updates.
        if (!holdParticleClock) iFrameCount = iFrameCount >= 180 ? 0 : iFrameCount + 1;
    }
}

// A negative update matches every update, while 0 selects just the calls made outside the stepper.
std::vector<EffectEvent> SkillEffectTest::Of(EffectEvent::Kind kind, int update) const {
    std::vector<EffectEvent> out;
    for (const EffectEvent& e : events)
        if (e.kind == kind && (update < 0 || e.update == update)) out.push_back(e);
    return out;
}

// The events are in call order, so the first match is the earliest. A result of 0 can also mean
// that the first match was recorded outside the stepper.
int SkillEffectTest::FirstUpdate(EffectEvent::Kind kind) const {
    for (const EffectEvent& e : events)
        if (e.kind == kind) return e.update;
    return 0;
}

std::vector<int> SkillEffectTest::UsedSlots() const {
    std::vector<int> out;
    for (int s = 0; s < kSkillEffectSlots; ++s)
        if (aSkillEffects[s].m_bUsed) out.push_back(s);
    return out;
}

// The target count comes from ids alone, so values needs at least as many entries.
void SkillEffectTest::Start(WORD caster, WORD skill, WORD level, WORD x, WORD y, WORD radius,
                            const std::vector<WORD>& ids, const std::vector<WORD>& values) {
    SkillEffectStart(caster, skill, level, x, y, radius, static_cast<WORD>(ids.size()), ids.data(),
                     values.data());
}
