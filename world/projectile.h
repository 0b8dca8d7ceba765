// Projectiles: the arrows and thrown items that ranged attacks launch from the shooter toward
// the target. 128 slots in aProjectiles; the launch fills one, the per-frame update waits out
// its start delay, flies it by the millisecond clock, builds its quad and shows the hits when
// it arrives; the frame renderer draws the quads (declared here until projectiles are built).
#pragma once

#include "engine/vertex.h"
#include "platform/d3dx.h"
#include "platform/win.h"

constexpr int kProjectileSlots = 128;
constexpr int kProjectileTargets = 24;

struct ProjectileRecord {
    int32_t m_bUsed;  // 1 while the projectile exists
    int32_t m_iDelay; // ticks before it starts to fly
    WORD m_wFxFlags;
    WORD m_wHitKind;
    int32_t m_bShowHits;
    int32_t m_bIcon; // 0 an arrow, 1 a thrown item icon
    int32_t m_iIcon; // item icon number (icons only)
    D3DXVECTOR3 m_vPos;
    float m_fAngle;
    int32_t m_iDir; // arrows: the drawn direction 0..3
    D3DXVECTOR3 m_vVelocity;
    float m_fFlightTime;    // 100 ms units; 0 once arrived
    DWORD m_dwStartClock;   // millisecond clock at the start of the flight
    DWORD m_dwNowClock;     // of this update
    DWORD m_dwLastClock;    // of the previous move
    SpriteVertex m_Quad[4]; // the drawn quad
    // 1 once the update has built m_Quad for this flight: the update that ends the start delay
    // builds none, so until the next one the quad is the slot's previous flight (or zeros).
    int32_t m_bQuadBuilt;
    WORD m_wSize;
    WORD m_wTargetNum;
    WORD m_wTargets[kProjectileTargets];
    WORD m_wValues[kProjectileTargets];
};

extern ProjectileRecord aProjectiles[kProjectileSlots];
// 1 when at least one record was in use at the last update; the renderer skips the pass
// otherwise.
extern int bProjectilesActive;
