// The actor update and movement: once per play frame, before the camera follows the own actor.
#include "world/actor_update.h"

#include "engine/camera.h"
#include "engine/particles.h"
#include "engine/terrain.h"
#include "net/net.h"
#include "shell/random.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "ui/ui.h"
#include "world/actor_motion.h"
#include "world/effect_presets.h"
#include "world/follow_camera.h"
#include "world/world.h"

#include <cmath>
#include <cstring>

DrawListEntry aActorDrawList[kActorDrawListRoom];
int iActorDrawNum;
int iTargetMarkerNum;
float fOwnFacing;

namespace {

constexpr float kHalfTurn = 3.14159f;
constexpr float kGroundProbe = 500.0f;  // the height the ground is queried down from
constexpr float kGroundStand = 500.05f; // an actor stands this much above the ground hit
constexpr float kGroundLimit = 150.0f;  // heights beyond it mean no ground under the actor
constexpr float kHurtStepMoving = 3.0f; // a hurt actor walks on only after body step 3
constexpr float kCastMarkerSize = 5.0f; // the marker under a cast's target actor
constexpr float kTrailStep = 0.2f;      // a trailing gauge falls this much a frame
constexpr WORD kHitResultMiss = 0, kHitResultHit = 1, kHitResultSecond = 2, kHitResultGold = 3;
enum : WORD {
    HIT_FIRE = 0x01,
    HIT_FROST = 0x02,
    HIT_MIST = 0x04,
    HIT_SPARK = 0x08,
    HIT_GLOW = 0x10
};
enum : int32_t { MARKER_ACTOR = 1, MARKER_AREA = 2 };
constexpr int32_t kCastGround = 7; // m_iCastKind of a cast on a ground point

float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// -0.25..0.24: the small random shifts of the hit effects.
float Jitter() {
    return static_cast<float>(RandomInt(50) - 25) * 0.01f;
}

// A random direction in radians, in tenths of a degree as the presets draw them.
float RandomAngle() {
    return static_cast<float>(RandomInt(3600)) * 0.1f * (kHalfTurn / 180.0f);
}

void Colour(float* out, float r, float g, float b, float a) {
    out[0] = r, out[1] = g, out[2] = b, out[3] = a;
}

// A cleared emitter request on page 0, billboarded, at the point.
EmitterDesc& EmitterStart(const D3DXVECTOR3& at, int frame, int count, DWORD additive) {
    EmitterDesc& d = stEmitterDesc;
    memset(&d, 0, sizeof d);
    d.m_iPage = 0;
    d.m_iFrame = frame;
    d.m_iCount = count;
    d.m_bBillboard = 1;
    d.m_bAdditive = additive;
    d.m_vPos[0] = at.x, d.m_vPos[1] = at.y, d.m_vPos[2] = at.z;
    return d;
}

// The particle bursts a landing hit's flags ask for, at the actor's centre. The two cold
// bursts and the outward sparks have no size of their own: they take those of the spreading
// sparks, whose frames and colours they share, so that they can be seen at all.
void HitFlagBursts(const D3DXVECTOR3& centre, WORD flags) {
    if (flags & HIT_FIRE) {
        const D3DXVECTOR3 at(centre.x + Jitter(), centre.y + Jitter(), centre.z + Jitter());
        FxFireBurst(at, 5);
    }
    if (flags & HIT_FROST) {
        const D3DXVECTOR3 above(centre.x, centre.y, centre.z + 3.0f);
        for (int frame : {5, 8}) {
            EmitterDesc& d = EmitterStart(above, frame, 4, 1);
            d.m_vVelocity[2] = -0.2f;
            d.m_iLifeMin = 20, d.m_iLifeMax = 30;
            if (frame == 5)
                d.m_iSizeMin = 10, d.m_iSizeMax = 20, d.m_iSizeDelta = -2;
            else
                d.m_iSizeMin = 15, d.m_iSizeMax = 20;
            Colour(d.m_colStart, 0.6f, 0.6f, 1.0f, 0.3f);
            Colour(d.m_colEnd, 0.6f, 0.6f, 1.0f, 0.3f);
            ParticleSystemEmit(&d);
        }
    }
    if (flags & HIT_MIST) {
        for (int i = 0; i < 5; ++i) {
            EmitterDesc& d = EmitterStart(centre, 11, 1, 0);
            d.m_iLifeMin = 15, d.m_iLifeMax = 25;
            d.m_iSizeDelta = 6 + RandomInt(6); // 0.06..0.11 a tick
            Colour(d.m_colStart, 0.5f, 0.5f, 0.8f, 0.5f);
            Colour(d.m_colEnd, 0.5f, 0.5f, 0.8f, 0.5f);
            ParticleSystemEmit(&d);
        }
    }
    if (flags & HIT_SPARK) {
        for (int i = 0; i < 5; ++i) {
            EmitterDesc& d = EmitterStart(centre, 8, 1, 1);
            const float a = RandomAngle();
            d.m_vVelocity[0] = 0.3f * std::cos(a);
            d.m_vVelocity[1] = 0.3f * std::sin(a);
            d.m_iLifeMin = 20, d.m_iLifeMax = 30;
            d.m_iSizeMin = 15, d.m_iSizeMax = 20;
            Colour(d.m_colStart, 1.0f, 0.6f, 1.0f, 0.3f);
            Colour(d.m_colEnd, 1.0f, 0.6f, 1.0f, 0.3f);
            ParticleSystemEmit(&d);
        }
    }
    if (flags & HIT_GLOW) {
        EmitterDesc& d = EmitterStart(centre, 18, 1, 1);
        d.m_iLifeMin = 17, d.m_iLifeMax = 22;
        d.m_iSizeMin = 20, d.m_iSizeMax = 30;
        d.m_iSizeDelta = 100;
        Colour(d.m_colStart, 0.5f, 1.5f, 0.5f, 0.7f);
        Colour(d.m_colEnd, 0.5f, 1.5f, 0.5f, 0.7f);
        ParticleSystemEmit(&d);
    }
}

// A queued hit whose time has come. True when it stops the actor's movement step this frame.
bool HitLand(int slot, ActorRecord* a, const HitQueueEntry& hit) {
    const int kind = HitLandKind(a->m_iKind, hit.m_wResult, hit.m_wValue);
    if (kind >= 0)
        HitEffectShow(static_cast<WORD>(slot), static_cast<WORD>(kind),
                      hit.m_wResult == kHitResultMiss ? 0 : hit.m_wValue);
    if (hit.m_wResult == kHitResultGold) FxGoldBurst(slot);
    if (bEnableParticle == 1) HitFlagBursts(a->m_vCenter, hit.m_wFlags);
    return hit.m_wValue != 0 &&
           (hit.m_wResult == kHitResultHit || hit.m_wResult == kHitResultSecond ||
            hit.m_wResult == kHitResultGold);
}

void CastEnd(ActorRecord* a) {
    a->m_fCastDone = 0.0f;
    a->m_fCastTotal = 0.0f;
    a->m_iCastKind = 0;
    a->m_iCastTarget = kActorNone;
}

void MarkerAdd(int32_t type, int32_t colour, float size, const D3DXVECTOR3& at) {
    TargetMarkerRecord* m = TargetMarkerAt(iTargetMarkerNum);
    if (!m) return;
    m->m_iType = type;
    m->m_iColor = colour;
    m->m_fSize = size;
    m->m_vPos = at;
    ++iTargetMarkerNum;
}

// The cast's progress on the millisecond clock, and the marker of its target.
void CastStep(ActorRecord* a) {
    if (!(a->m_fCastTotal > a->m_fCastDone)) {
        CastEnd(a);
        return;
    }
    const DWORD now = timeGetTime();
    a->m_dwCastClock[2] = now;
    const float d = static_cast<float>(now - a->m_dwCastClock[1]) * 0.01f;
    if (!(a->m_fCastTotal > a->m_fCastDone + d)) {
        CastEnd(a);
        return;
    }
    a->m_dwCastClock[1] = now;
    a->m_fCastDone += d;
    if (iTargetMarkerNum >= kTargetMarkersPerFrame) return;
    if (a->m_iCastKind == kCastGround) {
        MarkerAdd(MARKER_AREA, a->m_iCastSkill, a->m_fCastSize, a->m_vCastPoint);
        return;
    }
    ActorRecord* target = a->m_iCastTarget < kActorNone ? ActorAt(a->m_iCastTarget) : nullptr;
    if (!target || target->m_bUsed != 1) return;
    MarkerAdd(MARKER_ACTOR, a->m_iCastSkill, kCastMarkerSize, target->m_vPos);
    if (a == OwnActor() && target->m_bDead == 0) target->m_bShowHp = 1;
}

void FacingDirs(float angle, float c, int32_t* dir8, int32_t* dir4) {
    int d8 = static_cast<int>(AngleWrap(angle + 0.392625f - c) * 1.2734798f);
    int d4 = static_cast<int>(AngleWrap(angle - c) * 0.6366203100977531f);
    if (d8 > 7) d8 -= 8;
    if (d4 > 3) d4 -= 4;
    *dir8 = d8;
    *dir4 = d4;
}

// Steps a to h for a present actor.
void ActorFrame(int slot, ActorRecord* a, float c) {
    // a. A cast or the first steps of the hurt motion hold a walk back. A move in the die
    // motion or the shop pose is taken whatever holds the actor: ActorMove only sets such an
    // actor down on its target.
    const bool setDown = a->m_iMotion == MOTION_DIE || a->m_iMotion == MOTION_SHOP;
    const bool held = a->m_fCastDone > 0.0f ||
                      (a->m_iMotion == MOTION_HURT && a->m_fFrame[LAYER_BODY] <= kHurtStepMoving);
    bool moving = a->m_fMoveTime > 0.0f && (setDown || !held);
    // b, c. The hit timer and the queued hits count logic steps.
    if (a->m_iHitTimer >= iFrameTicks) a->m_iHitTimer -= iFrameTicks;
    for (HitQueueEntry& hit : a->m_aHitQueue) {
        if (hit.m_iDue <= 0) continue;
        if (hit.m_iDue > iFrameTicks) {
            hit.m_iDue -= iFrameTicks;
            continue;
        }
        hit.m_iDue = 0;
        if (HitLand(slot, a, hit)) moving = false;
    }
    if (moving) {
        // d.
        ActorMove(slot);
        ActorGroundHeight(a);
        if (!(a->m_fMoveTime > 0.0f)) {
            if (a->m_iMotion == MOTION_WALK) ActorMotionChange(slot, MOTION_STAND);
        } else {
            ActorMotionChange(slot, MOTION_WALK);
        }
    } else {
        // e.
        if (!(a->m_fMoveTime > 0.0f) && a->m_iMotion == MOTION_WALK)
            ActorMotionSet(slot, MOTION_STAND);
        if (a->m_fCastDone > 0.0f) CastStep(a);
        if (a->m_bRefreshZ == 1) ActorGroundHeight(a);
    }
    // f.
    if (a->m_wStatus & kStatusHeldMask) ActorHurtMotionSet(slot, 1);
    // g, h.
    int32_t d8, d4;
    FacingDirs(a->m_fAngle, c, &d8, &d4);
    if (d8 != a->m_iDir8 || d4 != a->m_iDir4) {
        a->m_iDir8 = d8;
        a->m_iDir4 = d4;
        if (a->m_iKind == ACTOR_MONSTER) MonsterFramesFromTime(slot);
    }
}

// The trailing gauges fall back toward their gauges.
void TrailStep(float* trail, float gauge) {
    if (*trail > gauge) *trail -= kTrailStep;
}

// The PlayerInfo window closes once its actor is no longer a live character or monster.
void PlayerInfoCheck() {
    if (!WindowIsOpen(CnltPlayerInfo)) return;
    const ActorRecord* a = ActorAt(wInfoActorSlot);
    if (!a || a->m_bUsed == 0 || a->m_bDead != 0 ||
        (a->m_iKind != ACTOR_PLAYER && a->m_iKind != ACTOR_MONSTER))
        WindowClose(CnltPlayerInfo);
}

} // namespace

TargetMarkerRecord* TargetMarkerAt(int index) {
    if (!pTargetMarkers || index < 0 || index >= kTargetMarkers) return nullptr;
    return reinterpret_cast<TargetMarkerRecord*>(reinterpret_cast<BYTE*>(pTargetMarkers) +
                                                 size_t(index) * kTargetMarkerRecordBytes);
}

float AngleWrap(float angle) {
    if (!std::isfinite(angle)) return 0.0f;
    float r = std::fmod(angle, kFullTurn);
    if (r < 0.0f) r += kFullTurn;
    return r;
}

void ActorFacingDirs(float angle, float cameraYaw, int32_t* dir8, int32_t* dir4) {
    FacingDirs(angle, AngleWrap(cameraYaw - kHalfTurn), dir8, dir4);
}

int HitLandKind(int actorKind, WORD result, WORD value) {
    const bool player = actorKind == ACTOR_PLAYER;
    switch (result) {
    case kHitResultMiss:
        return player ? 0 : 1;
    case kHitResultHit:
    case kHitResultGold:
        return value == 0 ? 5 : player ? 2 : 3;
    case kHitResultSecond:
        return value == 0 ? 5 : 4;
    default:
        return -1;
    }
}

void ActorGroundHeight(ActorRecord* a) {
    float distance, u, v;
    DWORD patch, triangle;
    TerrainGetGroundHit(a->m_fX, a->m_fY, kGroundProbe, &distance, &patch, &triangle, &u, &v);
    a->m_iGroundShade = TerrainGetLightAt(patch, triangle, u, v);
    float z = kGroundStand - distance;
    if (!(z >= -kGroundLimit && z <= kGroundLimit)) z = 0.0f;
    a->m_fZ = z;
    a->m_vPos = D3DXVECTOR3(a->m_fX, a->m_fY, z);
    a->m_bRefreshZ = 0;
}

void ActorMove(int slot) {
    ActorRecord* a = ActorAt(slot);
    if (!a) return;
    if (a->m_fMoveToX == a->m_fX && a->m_fMoveToY == a->m_fY) {
        a->m_fMoveTime = 0.0f;
        return;
    }
    if (a->m_iMotion == MOTION_DIE || a->m_iMotion == MOTION_SHOP) {
        a->m_fX = a->m_fMoveToX;
        a->m_fY = a->m_fMoveToY;
        a->m_fStepX = a->m_fStepY = 0.0f;
        a->m_fMoveTime = 0.0f;
        a->m_bRefreshZ = 1;
        return;
    }
    const DWORD now = timeGetTime();
    a->m_dwMoveClock[1] = now;
    a->m_fAngle = Vector2DAngle(a->m_fStepX, a->m_fStepY);
    // Differences of the u32 clock, in 100 ms units: exact at any uptime and across the wrap.
    if (static_cast<double>(now - a->m_dwMoveClock[0]) * 0.01 >= a->m_fMoveTime) {
        a->m_fX = a->m_fMoveToX;
        a->m_fY = a->m_fMoveToY;
        a->m_fMoveTime = 0.0f;
        return;
    }
    const float dt = static_cast<float>(now - a->m_dwMoveClock[2]) * 0.01f;
    a->m_dwMoveClock[2] = now;
    a->m_fX += dt * a->m_fStepX;
    a->m_fY += dt * a->m_fStepY;
}

void ActorUpdate() {
    const float c = AngleWrap(fCameraYaw - kHalfTurn);
    iActorDrawNum = 0;
    iTargetMarkerNum = 0;
    for (int slot = 1; slot < kActorSlots; ++slot) {
        ActorRecord* a = ActorAt(slot);
        if (!a || a->m_bUsed != 1) continue;
        if (a->m_bPresent == 1) ActorFrame(slot, a, c);
        // i. Leaving actors too: they are drawn while they fade out.
        if (iActorDrawNum < kActorDrawListRoom)
            aActorDrawList[iActorDrawNum++] = DrawListEntry{slot, Dot(vViewDir, a->m_vPos)};
    }
    if (const ActorRecord* own = OwnActor()) {
        fOwnFacing = own->m_fAngle;
        vCameraTarget = own->m_vPos;
    }
    TrailStep(&fHpTrail, fHpPercent);
    TrailStep(&fMpTrail, fMpPercent);
    TrailStep(&fStTrail, fStPercent);
    KeepAlivePlayCount(wOwnActorId);
    PlayerInfoCheck();
}
