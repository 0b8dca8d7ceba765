// Skill effects, once per play frame: delays, the sprite-set effects with their draw list,
// the moving effects with their particles, the hits they show when they end, and the scene
// light.
#include "world/skill_effect.h"

#include "engine/camera.h"
#include "shell/random.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "world/actor.h"
#include "world/follow_camera.h"
#include "world/map_environment.h"
#include "world/skill_effect_internal.h"
#include "world/sprite_set.h"

#include <cstring>

int bSceneDarken;
float fSceneLight = 1.0f;
D3DMATERIAL8 stSceneMaterial;

namespace {

constexpr int kParticlePageEffect = 13; // the chain texture, loaded with effect set 13
constexpr int kChainHitAge = 10;        // a hop shows its value when its bolt arrives
constexpr int kChainBoltSteps = 8;      // the bolt pictures: steps 0..7 of layer 0

bool ParticlesOn() {
    return bEnableParticle == 1;
}

// An actor that is still there to show something on: a used record in slot 1..399. A record
// freed since the effect started (the actor left and faded out) is skipped, so nothing is
// shown at the cleared record's zeros.
ActorRecord* LiveActor(int slot) {
    ActorRecord* a = ActorAt(slot);
    return a && a->m_bUsed == 1 ? a : nullptr;
}

D3DXVECTOR3 Add(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return D3DXVECTOR3(a.x + b.x, a.y + b.y, a.z + b.z);
}
D3DXVECTOR3 Sub(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return D3DXVECTOR3(a.x - b.x, a.y - b.y, a.z - b.z);
}
D3DXVECTOR3 Scale(const D3DXVECTOR3& a, float k) {
    return D3DXVECTOR3(a.x * k, a.y * k, a.z * k);
}

// ---- Requests -------------------------------------------------------------------------------
EmitterDesc& EmitterClear() {
    memset(&stEmitterDesc, 0, sizeof stEmitterDesc);
    stEmitterDesc.m_iCount = 1;
    return stEmitterDesc;
}
void Emit() {
    stSkillEffectCalls.m_pEmit(&stEmitterDesc);
}
void Put(float out[3], const D3DXVECTOR3& v) {
    out[0] = v.x, out[1] = v.y, out[2] = v.z;
}
void Colour(EmitterDesc& d, float r, float g, float b, float a) {
    const float c[4] = {r, g, b, a};
    memcpy(d.m_colStart, c, sizeof c);
    memcpy(d.m_colEnd, c, sizeof c);
}
void Life(EmitterDesc& d, int life) {
    d.m_iLifeMin = d.m_iLifeMax = life;
}

// The value over the target's head, the hurt motion and the hit burst, in that order.
void HitShow(int slot, WORD value) {
    ActorRecord* a = LiveActor(slot);
    if (!a) return;
    stSkillEffectCalls.m_pNumberShow(&a->m_vHead.x, value);
    stSkillEffectCalls.m_pHurtMotion(slot, 1);
    stSkillEffectCalls.m_pHitBurst(slot);
}

void HurtMotion(int slot) {
    if (LiveActor(slot)) stSkillEffectCalls.m_pHurtMotion(slot, 1);
}

// ---- The sprite-set groups --------------------------------------------------------------
// The point the set is drawn at, or false when there is none to draw at.
bool SetAnchor(const SkillEffectRecord& r, SkillEffectGroup group, D3DXVECTOR3* p) {
    switch (group) {
    case SKILL_GROUP_GROUND_SET:
        *p = r.m_vPos;
        return true;
    case SKILL_GROUP_CASTER_SET:
        if (const ActorRecord* a = LiveActor(r.m_wCaster)) {
            *p = a->m_vCenter;
            return true;
        }
        return false;
    default:
        if (const ActorRecord* a = LiveActor(r.m_wTarget)) {
            *p = a->m_vPos;
            return true;
        }
        return false;
    }
}

void SetDraw(int slot, SkillEffectRecord& r, SkillEffectGroup group) {
    D3DXVECTOR3 p;
    if (!SetAnchor(r, group, &p)) return;
    D3DXMATRIX scale, move, w;
    D3DXMatrixScaling(&scale, 2.0f, 2.0f, 2.0f);
    D3DXMatrixTranslation(&move, p.x, p.y, p.z);
    D3DXMatrixMultiply(&w, &scale, &matBillboard);
    D3DXMatrixMultiply(&w, &w, &move);
    if (iEffectDrawNum < kEffectDrawListRoom)
        aEffectDrawList[iEffectDrawNum++] = {slot, D3DXVec3Dot(&vViewDir, &p)};
    SkillEffectQuadsBuild(slot, r.m_iSet, &w);
}

void SetGroupUpdate(int slot, SkillEffectRecord& r, SkillEffectGroup group) {
    if (!SkillEffectFramesAdvance(slot, r.m_iSet)) {
        // While the set plays, the targets that take damage are held in the hurt motion.
        if (group != SKILL_GROUP_SILENT_SET)
            for (int i = 0; i < r.m_wTargetNum && i < kSkillEffectListRoom; ++i)
                if (r.m_wValues[i] > 0) HurtMotion(r.m_wTargets[i]);
        if (ParticlesOn()) SetDraw(slot, r, group);
        return;
    }
    r.m_bUsed = 0;
    if (group == SKILL_GROUP_GROUND_SET && r.m_wSkill == 42 && ParticlesOn())
        stSkillEffectCalls.m_pFallingSparks(r.m_vPos, 5);
    if (group == SKILL_GROUP_SILENT_SET || !r.m_bShowHits) return;
    for (int i = 0; i < r.m_wTargetNum && i < kSkillEffectListRoom; ++i) {
        if (r.m_wValues[i] == 0) continue;
        const ActorRecord* t = LiveActor(r.m_wTargets[i]);
        if (t && group == SKILL_GROUP_TARGET_SET && ParticlesOn()) {
            if (r.m_wSkill == 44) stSkillEffectCalls.m_pFallingSparks(t->m_vPos, 5);
            if (r.m_wSkill == 54) stSkillEffectCalls.m_pBlueGlowBurst(t->m_vPos, 30);
        }
        HitShow(r.m_wTargets[i], r.m_wValues[i]);
    }
}

// ---- The moving groups ---------------------------------------------------------------------
// Two crossed strips 20 to 27 units out on a random line that close in on the target.
void StreakUpdate(SkillEffectRecord& r, int age) {
    const int target = r.m_wTarget;
    ActorRecord* t = LiveActor(target);
    if (age > r.m_iLife) {
        r.m_bUsed = 0;
        if (!t) return;
        if (r.m_bShowHits) {
            stSkillEffectCalls.m_pNumberShow(&t->m_vHead.x, r.m_wValues[0]);
            if (ParticlesOn()) stSkillEffectCalls.m_pSpreadSparks(t->m_vCenter, 2);
        }
        stSkillEffectCalls.m_pHurtMotion(target, 1);
        stSkillEffectCalls.m_pHitBurst(target);
        return;
    }
    if (age != 1 || !ParticlesOn() || !t) return;
    const D3DXMATRIX m = SkillEffectRandomTurn();
    const D3DXVECTOR3 v = SkillEffectTurned(m, 0.0f, 0.0f, 20.0f);
    r.m_vPos = t->m_vCenter;
    const D3DXVECTOR3 delta = Scale(v, -1.0f / static_cast<float>(r.m_iLife));
    static const float kStrips[2][4][3] = {
        {{-2, 0, 27}, {-2, 0, 20}, {2, 0, 27}, {2, 0, 20}},
        {{0, -2, 27}, {0, -2, 20}, {0, 2, 27}, {0, 2, 20}},
    };
    for (const auto& strip : kStrips) {
        EmitterDesc& d = EmitterClear();
        d.m_iPage = 0, d.m_iFrame = 25;
        d.m_bAdditive = 1;
        Put(d.m_vPos, r.m_vPos);
        d.m_bCorners = 1, d.m_bCornerMove = 1;
        for (int k = 0; k < 4; ++k) {
            Put(d.m_vCorner[k], SkillEffectTurned(m, strip[k][0], strip[k][1], strip[k][2]));
            Put(d.m_vCornerDelta[k], delta);
        }
        Life(d, r.m_iLife);
        d.m_iFadeIn = 5, d.m_iFadeOut = 2;
        Colour(d, 0.4f, 0.4f, 0.6f, 0.7f);
        Emit();
    }
    stSkillEffectCalls.m_pSpreadSparks(Add(r.m_vPos, v), 4);
}

// A flash on the target that shrinks over its life.
void FlashUpdate(SkillEffectRecord& r, int age) {
    const int target = r.m_wTarget;
    ActorRecord* t = LiveActor(target);
    if (age > r.m_iLife) {
        r.m_bUsed = 0;
        if (!r.m_bShowHits || !t) return;
        stSkillEffectCalls.m_pNumberShow(&t->m_vHead.x, r.m_wValues[0]);
        if (ParticlesOn()) stSkillEffectCalls.m_pSpreadSparks(t->m_vFoot, 5);
        stSkillEffectCalls.m_pHurtMotion(target, 1);
        stSkillEffectCalls.m_pHitBurst(target);
        return;
    }
    if (age != 1 || !ParticlesOn() || !t) return;
    EmitterDesc& d = EmitterClear();
    d.m_iPage = 0, d.m_iFrame = 26;
    d.m_bBillboard = 1, d.m_bAdditive = 1, d.m_bDepthTest = 1;
    Put(d.m_vPos, t->m_vCenter);
    Life(d, 20);
    d.m_iSizeMin = d.m_iSizeMax = 150;
    d.m_iSizeDelta = -50;
    d.m_iFadeIn = 5, d.m_iFadeOut = 5;
    Colour(d, 0.7f, 0.7f, 0.9f, 0.6f);
    Emit();
}

// A bolt that flies from a random point 20 units out into the target, trailing fire.
void FireBoltUpdate(SkillEffectRecord& r, int age) {
    const int target = r.m_wTarget;
    ActorRecord* t = LiveActor(target);
    if (age > r.m_iLife) {
        r.m_bUsed = 0;
        if (!t) return;
        if (r.m_bShowHits) {
            stSkillEffectCalls.m_pNumberShow(&t->m_vHead.x, r.m_wValues[0]);
            if (ParticlesOn()) {
                EmitterDesc& d = EmitterClear();
                d.m_iPage = 0, d.m_iFrame = 9;
                d.m_bBillboard = 1, d.m_bAdditive = 1;
                Put(d.m_vPos, t->m_vCenter);
                Life(d, 15);
                d.m_iSizeMin = d.m_iSizeMax = 40;
                d.m_iSizeDelta = 25;
                d.m_bRandomAngle = 1, d.m_iSpin = 10;
                d.m_iFadeIn = 2, d.m_iFadeOut = 2;
                Colour(d, 0.5f, 0.5f, 0.2f, 0.6f);
                Emit();
                stSkillEffectCalls.m_pFireBurst(t->m_vCenter, 2);
            }
        }
        stSkillEffectCalls.m_pHurtMotion(target, 1);
        stSkillEffectCalls.m_pHitBurst(target);
        return;
    }
    if (!ParticlesOn() || !t) return;
    if (age == 1) {
        const D3DXMATRIX m = SkillEffectRandomTurn();
        const D3DXVECTOR3 v = SkillEffectTurned(m, 0.0f, 0.0f, 20.0f);
        r.m_vPos = v;
        r.m_vStep = Scale(v, -1.0f / static_cast<float>(r.m_iLife));
        EmitterDesc& d = EmitterClear();
        d.m_iPage = 0, d.m_iFrame = 15;
        d.m_bBillboard = 1, d.m_bAdditive = 1;
        d.m_bFollow = 1, d.m_pFollow = &t->m_vPos.x;
        d.m_bRandomAngle = 1;
        Put(d.m_vPos, v);
        Put(d.m_vVelocity, r.m_vStep);
        Life(d, r.m_iLife);
        d.m_iSizeMin = d.m_iSizeMax = 20;
        d.m_iSpin = 10;
        d.m_iFadeIn = 5, d.m_iFadeOut = 2;
        Colour(d, 0.5f, 0.5f, 0.1f, 1.0f);
        Emit();
        stSkillEffectCalls.m_pFireBurst(Add(t->m_vPos, v), 3);
        return;
    }
    r.m_vPos = Add(r.m_vPos, r.m_vStep);
    stSkillEffectCalls.m_pFireBurst(Add(t->m_vPos, r.m_vPos), 1);
}

// A meteor that falls onto its ground point in 50 moves and leaves a widening ring.
void MeteorUpdate(SkillEffectRecord& r, int age) {
    if (age > r.m_iLife) {
        r.m_bUsed = 0;
        for (int i = 0; i < r.m_wTargetNum && i < kSkillEffectListRoom; ++i)
            if (r.m_bShowHits && r.m_wValues[i] > 0 && r.m_wTargets[i] < kActorNone)
                HitShow(r.m_wTargets[i], r.m_wValues[i]);
        if (ParticlesOn()) {
            EmitterDesc& d = EmitterClear();
            d.m_iPage = 0, d.m_iFrame = 9;
            d.m_bAdditive = 1;
            d.m_bRandomAngle = 1;
            D3DXMATRIX flat;
            D3DXMatrixRotationY(&flat, -1.5705f);
            d.m_bMatrix = 1;
            memcpy(d.m_matTransform, flat.m, sizeof d.m_matTransform);
            static const float kCorners[4][3] = {
                {0.2f, 1, 1}, {0.2f, -1, 1}, {0.2f, 1, -1}, {0.2f, -1, -1}};
            static const float kWiden[4][3] = {
                {0, 0.6f, 0.6f}, {0, -0.6f, 0.6f}, {0, 0.6f, -0.6f}, {0, -0.6f, -0.6f}};
            d.m_bCorners = 1, d.m_bCornerMove = 1;
            memcpy(d.m_vCorner, kCorners, sizeof kCorners);
            memcpy(d.m_vCornerDelta, kWiden, sizeof kWiden);
            Put(d.m_vPos, r.m_vPos);
            Life(d, 40);
            d.m_iSpin = 10;
            d.m_iFadeIn = 5, d.m_iFadeOut = 15;
            Colour(d, 0.5f, 0.5f, 0.2f, 0.6f);
            Emit();
            stSkillEffectCalls.m_pFireBurst(r.m_vPos, 1);
        }
        for (int i = 0; i < r.m_wTargetNum && i < kSkillEffectListRoom; ++i)
            if (r.m_wValues[i] > 0) HurtMotion(r.m_wTargets[i]);
        return;
    }
    if (!ParticlesOn()) return;
    if (age == 1) {
        EmitterDesc& d = EmitterClear();
        d.m_iPage = 0, d.m_iFrame = 17;
        d.m_bBillboard = 1, d.m_bAdditive = 1, d.m_bDepthTest = 1;
        Put(d.m_vPos, r.m_vPos);
        Put(d.m_vVelocity, r.m_vStep);
        Life(d, 50);
        d.m_iSizeMin = 35, d.m_iSizeMax = 50;
        d.m_bRandomAngle = 1, d.m_iSpin = 20;
        d.m_iFadeIn = 5, d.m_iFadeOut = 10;
        Colour(d, 0.6f, 0.6f, 0.3f, 1.0f);
        Emit();
        return;
    }
    r.m_vPos = Add(r.m_vPos, r.m_vStep);
    if (RandomInt(2) == 0) stSkillEffectCalls.m_pFireBurst(r.m_vPos, 1);
}

bool ChainEndUsable(WORD slot) {
    return slot < kActorSlots && LiveActor(slot);
}

// The two ribbons of one bolt between the hop's ends, each cut from a random bolt picture of
// the chain set. The last bolt of a hop lingers and fades.
void ChainBoltEmit(const SkillEffectRecord& r, const ActorRecord& a, const ActorRecord& b,
                   bool last) {
    const SpriteSetView set = EffectSpriteSet(r.m_iSet);
    if (!(set.m_fTexW > 0.0f) || !(set.m_fTexH > 0.0f)) return;
    D3DXMATRIX turn;
    D3DXMatrixRotationZ(&turn, Vector2DAngle(b.m_fX - a.m_fX, b.m_fY - a.m_fY));
    const D3DXVECTOR3 across = SkillEffectTurned(turn, 0.0f, 5.0f, 0.0f);
    const D3DXVECTOR3 up(0.0f, 0.0f, 5.0f);
    const D3DXVECTOR3 offsets[2] = {across, up};
    for (const D3DXVECTOR3& o : offsets) {
        const int step = RandomInt(kChainBoltSteps);
        const SpriteFrameRecord* f = SpriteSetFrame(set, EffectFrameEntry(0, step));
        if (!f) continue;
        EmitterDesc& d = EmitterClear();
        d.m_iPage = kParticlePageEffect, d.m_iFrame = 0;
        d.m_bAdditive = 1;
        d.m_bCorners = 1, d.m_bCornerUV = 1;
        Put(d.m_vCorner[0], Add(a.m_vCenter, o));
        Put(d.m_vCorner[1], Sub(a.m_vCenter, o));
        Put(d.m_vCorner[2], Add(b.m_vCenter, o));
        Put(d.m_vCorner[3], Sub(b.m_vCenter, o));
        const float l = f->m_fLeft / set.m_fTexW, t = f->m_fTop / set.m_fTexH;
        const float rr = f->m_fRight / set.m_fTexW, bb = f->m_fBottom / set.m_fTexH;
        const float uv[4][2] = {{l, t}, {l, bb}, {rr, t}, {rr, bb}};
        memcpy(d.m_fCornerUV, uv, sizeof uv);
        Life(d, last ? 15 : 2);
        d.m_iFadeOut = last ? 10 : 0;
        Colour(d, 1.0f, 1.0f, 1.0f, 0.6f);
        Emit();
    }
}

// One hop of the chain, from list entry h to entry h + 1.
void ChainUpdate(SkillEffectRecord& r) {
    const int h = r.m_wTarget;
    const WORD a = h < kSkillEffectListRoom ? r.m_wTargets[h] : kActorNone;
    const WORD b = h + 1 < kSkillEffectListRoom ? r.m_wTargets[h + 1] : kActorNone;
    const WORD value = h + 1 < kSkillEffectListRoom ? r.m_wValues[h + 1] : 0;
    const bool aUsable = ChainEndUsable(a), bUsable = ChainEndUsable(b);
    int& age = r.m_iFrame[0];
    if (!(aUsable && b >= kActorSlots)) {
        if (bUsable && age == kChainHitAge && value > 0) {
            HitShow(b, value);
            if (ParticlesOn()) stSkillEffectCalls.m_pBlueGlowBurst(LiveActor(b)->m_vPos, 20);
        }
        if (aUsable && bUsable && ParticlesOn()) {
            ++age;
            const bool last = age > r.m_iLife;
            if (last) r.m_bUsed = 0;
            // A bolt lives two particle updates. While the particle update is thinned out
            // it does not run every frame, so a bolt is drawn again only once the particle
            // clock has moved on since the last one; the hop's own timing is unchanged.
            if (last || r.m_iBoltClock != iFrameCount) {
                ChainBoltEmit(r, *LiveActor(a), *LiveActor(b), last);
                r.m_iBoltClock = iFrameCount;
            }
            return;
        }
    }
    ++age;
    if (age > r.m_iLife) r.m_bUsed = 0;
}

// A value shown without a picture, on the second update.
void PlainHitUpdate(SkillEffectRecord& r, int age) {
    if (age <= r.m_iLife) return;
    r.m_bUsed = 0;
    for (int i = 0; i < r.m_wTargetNum && i < kSkillEffectListRoom; ++i)
        if (r.m_wValues[i] > 0) HitShow(r.m_wTargets[i], r.m_wValues[i]);
}

void RecordUpdate(int slot, SkillEffectRecord& r) {
    const SkillEffectGroup group = SkillEffectGroupOf(r.m_wSkill);
    if (SkillEffectDarkens(r.m_wSkill)) bSceneDarken = 1;
    switch (group) {
    case SKILL_GROUP_GROUND_SET:
    case SKILL_GROUP_TARGET_SET:
    case SKILL_GROUP_CASTER_SET:
    case SKILL_GROUP_SILENT_SET:
        SetGroupUpdate(slot, r, group);
        return;
    case SKILL_GROUP_CHAIN:
        ChainUpdate(r);
        return;
    default:
        break;
    }
    const int age = ++r.m_iFrame[0];
    switch (group) {
    case SKILL_GROUP_STREAK:
        StreakUpdate(r, age);
        break;
    case SKILL_GROUP_FLASH:
        FlashUpdate(r, age);
        break;
    case SKILL_GROUP_FIRE_BOLT:
        FireBoltUpdate(r, age);
        break;
    case SKILL_GROUP_METEOR:
        MeteorUpdate(r, age);
        break;
    default:
        PlainHitUpdate(r, age);
        break;
    }
}

// The map's material with the red, green and blue of its diffuse and ambient colours scaled.
void SceneMaterialScale() {
    stSceneMaterial = stMapMaterial;
    for (D3DCOLORVALUE* c : {&stSceneMaterial.Diffuse, &stSceneMaterial.Ambient}) {
        c->r *= fSceneLight;
        c->g *= fSceneLight;
        c->b *= fSceneLight;
    }
}

// Down by 0.02 a frame while a darkening skill runs, until no longer above 0.75; back up by
// 0.02 a frame afterwards. The way back ends on exactly 1.0: thirteen float steps of 0.02
// from 0.74 may stop a hair below it, and one more would make the scene brighter than the
// map, so a light within half a step of 1.0 is taken as 1.0.
void SceneLightStep() {
    if (bSceneDarken == 1) {
        if (fSceneLight > kSceneLightFloor) fSceneLight -= kSceneLightStep;
        SceneMaterialScale();
    } else if (fSceneLight < 1.0f) {
        fSceneLight += kSceneLightStep;
        if (fSceneLight > 1.0f - kSceneLightStep * 0.5f) fSceneLight = 1.0f;
        SceneMaterialScale();
    } else {
        stSceneMaterial = stMapMaterial;
    }
}

} // namespace

void SkillEffectUpdate() {
    iEffectDrawNum = 0;
    for (int slot = 0; slot < kSkillEffectSlots; ++slot) {
        SkillEffectRecord& r = aSkillEffects[slot];
        if (!r.m_bUsed) continue;
        if (r.m_iDelay > 0) {
            --r.m_iDelay;
            continue;
        }
        RecordUpdate(slot, r);
    }
    SceneLightStep();
}
