// Projectiles: the launch of a ranged attack, the flight on the millisecond clock with its
// camera-facing picture, and the arrival that shows the hits with their particles and sound.
#include "world/projectile.h"

#include "engine/camera.h"
#include "engine/particles.h"
#include "shell/random.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "world/actor.h"
#include "world/actor_update.h"
#include "world/effect_presets.h"
#include "world/follow_camera.h"
#include "world/hit_effect.h"
#include "world/item_icon_grid.h"
#include "world/sprite_set.h"

#include <cmath>
#include <cstring>

ProjectileRecord aProjectiles[kProjectileSlots];
int bProjectilesActive;
D3DXVECTOR3 vProjectileCorner[4];

namespace {

constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr double kMsTo100Ms = 0.01;
constexpr float kArrowTime = 1.0f / kArrowUnitsPer100Ms; // 100 ms units per map unit
constexpr float kThrownTime = 1.0f / kThrownUnitsPer100Ms;
constexpr float kDegToRad = 0.01745f;
constexpr int kRandomAngleRange = 3600;
constexpr float kSpinStep = 0.349f; // 20 degrees an update
constexpr float kQuarterTurns = 0.63662031f;
constexpr float kArrowDepth = 2.5f; // in front of the sprite's point, toward the eye
constexpr float kPixelsPerUnit = 15.0f;
constexpr float kTrailSpeed = -0.0666667f; // a special hit's trail flies back along the path
constexpr int kTrailSparks = 5;
constexpr int kFountainGlows = 25;
const D3DXVECTOR3 kFountainVelocity(0.0f, 0.0f, 0.5f);

D3DXVECTOR3 Scaled(const D3DXVECTOR3& v, float k) {
    return D3DXVECTOR3(v.x * k, v.y * k, v.z * k);
}

void QuadStyle(ProjectileRecord& p) {
    for (SpriteVertex& v : p.m_Quad) {
        v.nx = 1.0f, v.ny = 0.0f, v.nz = 0.0f;
        v.color = kWhite;
    }
}

// The point p of a frame moved by the row-vector matrix m.
void Apply(const D3DXMATRIX& m, float x, float y, float z, SpriteVertex* out) {
    out->x = x * m._11 + y * m._21 + z * m._31 + m._41;
    out->y = x * m._12 + y * m._22 + z * m._32 + m._42;
    out->z = x * m._13 + y * m._23 + z * m._33 + m._43;
}

// The arrow picture of its direction on the billboard at the projectile: 0 when the bow's
// texture or the direction's frame is missing.
bool ArrowQuadBuild(ProjectileRecord& p, const D3DXMATRIX& w) {
    p.m_iDir = ProjectileArrowDir(p.m_fAngle, fYawMinusPi);
    const SpriteFrameRecord& f = aArrowFrames[p.m_iDir];
    if (f.m_wDuration == 0 || !(fTexArrowW > 0.0f) || !(fTexArrowH > 0.0f)) return false;
    for (int k = 0; k < 4; ++k)
        Apply(w, kArrowDepth, f.m_fCorner[2 * k] / kPixelsPerUnit,
              -f.m_fCorner[2 * k + 1] / kPixelsPerUnit, &p.m_Quad[k]);
    const float l = f.m_fLeft / fTexArrowW, r = f.m_fRight / fTexArrowW;
    const float t = f.m_fTop / fTexArrowH, b = f.m_fBottom / fTexArrowH;
    const float uv[4][2] = {{r, t}, {l, t}, {r, b}, {l, b}};
    for (int k = 0; k < 4; ++k)
        p.m_Quad[k].u = uv[k][0], p.m_Quad[k].v = uv[k][1];
    return true;
}

// The thrown item spinning about the view axis while it faces the camera. Its texture
// coordinates came from its icon at the launch; an icon the grid lacks is never built.
bool IconQuadBuild(ProjectileRecord& p, const D3DXMATRIX& t) {
    p.m_fAngle += kSpinStep;
    if (p.m_fAngle > kFullTurn) p.m_fAngle -= kFullTurn;
    if (p.m_iIcon < 0) return false;
    D3DXMATRIX spin, turned, w;
    D3DXMatrixRotationX(&spin, p.m_fAngle);
    D3DXMatrixMultiply(&turned, &spin, &matBillboard);
    D3DXMatrixMultiply(&w, &turned, &t);
    for (int k = 0; k < 4; ++k)
        Apply(w, vProjectileCorner[k].x, vProjectileCorner[k].y, vProjectileCorner[k].z,
              &p.m_Quad[k]);
    return true;
}

void QuadBuild(ProjectileRecord& p) {
    D3DXMATRIX t;
    D3DXMatrixTranslation(&t, p.m_vPos.x, p.m_vPos.y, p.m_vPos.z);
    bool built;
    if (p.m_bIcon == 0) {
        D3DXMATRIX w;
        D3DXMatrixMultiply(&w, &matBillboard, &t);
        built = ArrowQuadBuild(p, w);
    } else {
        built = IconQuadBuild(p, t);
    }
    p.m_bQuadBuilt = built ? 1 : 0;
}

// The target of list entry i is still the actor that was aimed at: its slot was not freed, nor
// taken by another actor, during the flight. One that is leaving is still shown its hit.
ActorRecord* TargetStill(const ProjectileRecord& p, int i) {
    ActorRecord* a = ActorAt(p.m_wTargets[i]);
    return a && a->m_bUsed == 1 && a->m_iId == p.m_wTargetIds[i] ? a : nullptr;
}

void HitsShow(const ProjectileRecord& p) {
    for (int i = 0; i < p.m_wTargetNum && i < kProjectileTargets; ++i) {
        const ActorRecord* a = TargetStill(p, i);
        if (!a) continue;
        const WORD slot = p.m_wTargets[i], v = p.m_wValues[i];
        const bool player = a->m_iKind == ACTOR_PLAYER;
        if (v == 0) {
            HitEffectShow(slot, player ? HIT_MISS_PLAYER : HIT_MISS_OTHER, 0);
            continue;
        }
        switch (p.m_wHitKind) {
        case 1:
            HitEffectShow(slot, player ? HIT_NORMAL_PLAYER : HIT_NORMAL_OTHER, v);
            break;
        case 2:
            HitEffectShow(slot, HIT_SPECIAL, v);
            break;
        case 4:
            if (bEnableParticle == 1)
                FxColourFountain(a->m_vCenter, kFountainVelocity, kFountainGlows);
            HitEffectShow(slot, HIT_SPECIAL, v);
            break;
        default: // other kinds show no number
            break;
        }
    }
}

// ---- The arrival's particles -------------------------------------------------------------
// Every one a billboard of page 0 with a random start angle and a fade-in of 5, from a
// cleared request.
EmitterDesc& ArrivalRequest(const D3DXVECTOR3& at, int frame, DWORD additive, int count) {
    EmitterDesc& d = stEmitterDesc;
    memset(&d, 0, sizeof d);
    d.m_iPage = 0, d.m_iFrame = frame, d.m_iCount = count;
    d.m_bBillboard = 1, d.m_bAdditive = additive;
    d.m_vPos[0] = at.x, d.m_vPos[1] = at.y, d.m_vPos[2] = at.z;
    d.m_bRandomAngle = 1;
    d.m_iFadeIn = 5;
    return d;
}

void Colour(EmitterDesc& d, float r, float g, float b, float a) {
    const float c[4] = {r, g, b, a};
    for (int k = 0; k < 4; ++k)
        d.m_colStart[k] = d.m_colEnd[k] = c[k];
}

void Emit() {
    stEffectPresetCalls.m_pEmit(&stEmitterDesc);
}

void SparksEmit(const D3DXVECTOR3& at, int s) {
    EmitterDesc& d = ArrivalRequest(at, 4, 1, s + 10);
    d.m_iVelJitterMin = 5, d.m_iVelJitterMax = 15;
    d.m_iPosJitterMin = 10 * s + 15, d.m_iPosJitterMax = 10 * s + 20;
    d.m_iLifeMin = d.m_iLifeMax = 30;
    d.m_iSizeMin = s + 20, d.m_iSizeMax = s + 30;
    d.m_iSizeDelta = 5;
    d.m_iSpin = 15;
    d.m_iFadeOut = 5;
    Colour(d, 1.0f, 0.6f, 0.3f, 1.0f);
    Emit();
}

EmitterDesc& SmokeRequest(const D3DXVECTOR3& at, int frame, int s) {
    EmitterDesc& d = ArrivalRequest(D3DXVECTOR3(at.x, at.y, at.z + 5.0f), frame, 1, s + 10);
    d.m_vVelocity[2] = -0.15f;
    d.m_iVelJitterMin = 5, d.m_iVelJitterMax = 15;
    d.m_iPosJitterMin = 10 * s + 15, d.m_iPosJitterMax = 10 * s + 20;
    d.m_iLifeMin = 20, d.m_iLifeMax = 30;
    d.m_iSpin = 15;
    d.m_iFadeOut = 5;
    Colour(d, 0.6f, 0.6f, 1.0f, 1.0f);
    return d;
}

void SmokeEmit(const D3DXVECTOR3& at, int s) {
    EmitterDesc& glow = SmokeRequest(at, 5, s);
    glow.m_iSizeMin = 15, glow.m_iSizeMax = 20;
    glow.m_iSizeDelta = -2;
    Emit();
    EmitterDesc& smoke = SmokeRequest(at, 8, s);
    smoke.m_iSizeMin = s + 15, smoke.m_iSizeMax = s + 20;
    Emit();
}

void RingEmit(const D3DXVECTOR3& at, int s) {
    for (int k = 0; k < 18; ++k) {
        const float a = 20.0f * k * kDegToRad;
        EmitterDesc& d = ArrivalRequest(at, 11, 0, 1);
        d.m_vVelocity[0] = 0.5f * std::cos(a);
        d.m_vVelocity[1] = 0.5f * std::sin(a);
        d.m_iLifeMin = d.m_iLifeMax = 3 * s;
        d.m_iSizeMin = d.m_iSizeMax = s + 15;
        d.m_iSizeDelta = -1;
        d.m_iSpin = 30;
        d.m_iFadeOut = s;
        Colour(d, 1.0f, 1.0f, 1.0f, 1.0f);
        Emit();
    }
}

void Arrive(ProjectileRecord& p) {
    p.m_bUsed = 0;
    p.m_bQuadBuilt = 0;
    if (p.m_bShowHits == 1) HitsShow(p);
    if (p.m_wSize > kProjectileBigSize) stEffectPresetCalls.m_pSoundPlay(kSoundProjectileBig, 0);
    if (bEnableParticle != 1) return;
    const int s = p.m_wSize;
    if (p.m_wFxFlags & PROJECTILE_FX_SPARKS) SparksEmit(p.m_vPos, s);
    if (p.m_wFxFlags & PROJECTILE_FX_SMOKE) SmokeEmit(p.m_vPos, s);
    if (p.m_wFxFlags & PROJECTILE_FX_RING) RingEmit(p.m_vPos, s);
}

// One update of a flight on the clock. The update in which its time is up puts it on the end
// point (the next one shows the hits there), so it lands where it was aimed at every frame
// rate, not one frame's way short of it.
void Fly(ProjectileRecord& p, DWORD now) {
    p.m_dwNowClock = now;
    const double elapsed = static_cast<double>(now - p.m_dwStartClock) * kMsTo100Ms;
    if (p.m_wHitKind == 4 && bEnableParticle == 1)
        FxImpactSparks(p.m_vPos, Scaled(p.m_vVelocity, kTrailSpeed), kTrailSparks);
    if (p.m_fFlightTime <= elapsed) {
        p.m_fFlightTime = 0.0f;
        p.m_vPos = p.m_vEnd;
    } else {
        const float step =
            static_cast<float>(static_cast<double>(now - p.m_dwLastClock) * kMsTo100Ms);
        p.m_vPos.x += p.m_vVelocity.x * step;
        p.m_vPos.y += p.m_vVelocity.y * step;
        p.m_vPos.z += p.m_vVelocity.z * step;
        p.m_dwLastClock = now;
    }
    QuadBuild(p);
}

} // namespace

void ProjectileTableInit() {
    for (ProjectileRecord& p : aProjectiles)
        QuadStyle(p);
}

void ProjectileTableClear() {
    for (ProjectileRecord& p : aProjectiles) {
        p.m_bUsed = 0;
        p.m_bQuadBuilt = 0;
    }
    bProjectilesActive = 0;
}

void ProjectileLaunch(const D3DXVECTOR3& from, const D3DXVECTOR3& to, WORD delay,
                      const ProjectileDesc& desc, WORD count, const WORD* ids, const WORD* values) {
    if (desc.m_bIcon > 1) return; // neither an arrow nor an item icon
    ProjectileRecord* slot = nullptr;
    for (ProjectileRecord& p : aProjectiles)
        if (p.m_bUsed == 0) {
            slot = &p;
            break;
        }
    if (!slot) return;
    ProjectileRecord& p = *slot;
    memset(&p, 0, sizeof p);
    QuadStyle(p);
    const D3DXVECTOR3 d(to.x - from.x, to.y - from.y, to.z - from.z);
    const float length = D3DXVec3Length(&d);
    const DWORD now = timeGetTime();
    p.m_bUsed = 1;
    p.m_iDelay = delay;
    p.m_dwStartClock = p.m_dwLastClock = p.m_dwNowClock = now;
    p.m_wFxFlags = desc.m_wFxFlags;
    p.m_wHitKind = desc.m_byHitKind;
    p.m_bShowHits = desc.m_bShowHits;
    p.m_wSize = desc.m_wSize;
    float flight;
    if (desc.m_bIcon == 0) {
        flight = length * kArrowTime;
        p.m_bIcon = 0;
        p.m_iIcon = 0;
        p.m_fAngle = Vector2DAngle(d.x, d.y);
    } else {
        flight = length * kThrownTime;
        p.m_bIcon = 1;
        p.m_iIcon = ItemIconUVCopy(desc.m_wIcon, p.m_Quad) ? desc.m_wIcon : -1;
        p.m_fAngle = RandomInt(kRandomAngleRange) * kDegToRad;
    }
    // A flight of no length (or none that can be measured) arrives on its first update and
    // moves nowhere.
    if (!(flight > 0.0f) || !std::isfinite(flight)) flight = 0.0f;
    p.m_vPos = from;
    p.m_vEnd = flight > 0.0f ? to : from;
    p.m_vVelocity = flight > 0.0f ? Scaled(d, 1.0f / flight) : D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    p.m_fFlightTime = flight;
    p.m_wTargetNum = 0;
    for (int i = 0; i < count && i < kProjectileTargets && ids && values; ++i) {
        const WORD target = ActorSlotFind(ids[i]);
        if (target < 1 || target >= kActorNone) continue;
        p.m_wTargets[p.m_wTargetNum] = target;
        p.m_wValues[p.m_wTargetNum] = values[i];
        p.m_wTargetIds[p.m_wTargetNum] = ids[i];
        ++p.m_wTargetNum;
    }
}

void ProjectileUpdate() {
    bProjectilesActive = 0;
    const DWORD now = timeGetTime();
    for (ProjectileRecord& p : aProjectiles) {
        if (p.m_bUsed != 1) continue;
        bProjectilesActive = 1;
        if (p.m_iDelay > 0) {
            if (p.m_iDelay > iFrameTicks) {
                p.m_iDelay -= iFrameTicks;
            } else {
                p.m_iDelay = 0;
                p.m_dwStartClock = p.m_dwLastClock = now;
            }
            continue;
        }
        if (p.m_fFlightTime > 0.0f)
            Fly(p, now);
        else
            Arrive(p);
    }
}

int ProjectileDrawable(int slot) {
    if (slot < 0 || slot >= kProjectileSlots) return 0;
    const ProjectileRecord& p = aProjectiles[slot];
    return p.m_bUsed == 1 && p.m_iDelay == 0 && p.m_bQuadBuilt == 1 &&
           (p.m_bIcon == 0 || p.m_bIcon == 1);
}

int ProjectileAimedAt(int slot) {
    for (const ProjectileRecord& p : aProjectiles)
        if (p.m_bUsed == 1 && p.m_wTargetNum > 0 && p.m_wTargets[0] == slot && p.m_wValues[0] > 0 &&
            TargetStill(p, 0))
            return 1;
    return 0;
}

int ProjectileArrowDir(float heading, float yawMinusPi) {
    const float a = AngleWrap(heading - yawMinusPi);
    return static_cast<int>(a * kQuarterTurns) % 4;
}
