// Projectiles: arrows and thrown items that a ranged attack launches from the shooter toward
// its first target. A projectile waits out its start delay in ticks, then flies by the
// millisecond clock (so a slow frame moves it further rather than slowing it), spins or turns
// its arrow picture to the camera, and once its time is up it stands one update at the end
// point and then shows the hits of all its targets with the particles and sound of its effect
// flags. 128 slots; what does not fit is dropped.
#pragma once

#include "engine/vertex.h"
#include "platform/d3dx.h"
#include "platform/win.h"

#include <cstdint>

constexpr int kProjectileSlots = 128;
constexpr int kProjectileTargets = 24;
constexpr float kArrowUnitsPer100Ms = 10.0f;
constexpr float kThrownUnitsPer100Ms = 5.0f;
constexpr int kSoundProjectileBig = 7; // "System08.wav", for an effect size above 5
constexpr int kProjectileBigSize = 5;

// The 12-byte launch description a ranged attack carries, byte for byte.
struct ProjectileDesc {
    BYTE m_bIcon;     // 0 an arrow, 1 a thrown item icon; other kinds are refused
    BYTE m_byHitKind; // how the hits show on arrival: 1 normal, 2 and 4 special (4 with smoke)
    BYTE m_bShowHits; // 1: the values show on arrival
    BYTE m_bySpare;
    WORD m_wFxFlags; // arrival particles: bit 0 sparks, bit 1 smoke and glow, bit 2 ring
    WORD m_wSpare;
    WORD m_wIcon; // item icon of a thrown item, 0..1049
    WORD m_wSize; // strength of the arrival effects
};
static_assert(sizeof(ProjectileDesc) == 12, "ProjectileDesc is read from the wire");

enum : WORD { PROJECTILE_FX_SPARKS = 0x01, PROJECTILE_FX_SMOKE = 0x02, PROJECTILE_FX_RING = 0x04 };

// Clocks are u32 timeGetTime values compared by difference, so that a flight survives the
// wrap of the clock and keeps whole milliseconds at any uptime.
struct ProjectileRecord {
    int32_t m_bUsed;  // 1 while the projectile exists
    int32_t m_iDelay; // ticks before it starts to fly
    WORD m_wFxFlags;  // PROJECTILE_FX_ bits
    WORD m_wHitKind;  // from m_byHitKind
    int32_t m_bShowHits;
    int32_t m_bIcon;         // 0 arrow, 1 item icon
    int32_t m_iIcon;         // item icon number; -1 for an icon the grid does not hold (not drawn)
    D3DXVECTOR3 m_vPos;      // current position
    float m_fAngle;          // arrows: heading over the ground; icons: spin angle (radians)
    int32_t m_iDir;          // arrows: the drawn direction 0..3
    D3DXVECTOR3 m_vVelocity; // movement per 100 ms
    float m_fFlightTime;     // whole flight in units of 100 ms; 0 once arrived
    DWORD m_dwStartClock;    // millisecond clock at the start of the flight
    DWORD m_dwNowClock;      // of this update
    DWORD m_dwLastClock;     // of the previous move
    SpriteVertex m_Quad[4];  // normals (1, 0, 0), white
    // 1 once m_Quad holds this flight's picture: a projectile is drawn only from then on, never
    // with what the slot held before or while its delay runs.
    int32_t m_bQuadBuilt;
    WORD m_wSize;
    WORD m_wTargetNum;                     // entries used in the lists, 0..24
    WORD m_wTargets[kProjectileTargets];   // actor slots of the targets
    WORD m_wValues[kProjectileTargets];    // the value shown on each
    WORD m_wTargetIds[kProjectileTargets]; // the id each slot held at the launch
    D3DXVECTOR3 m_vEnd;                    // where the flight ends
};

extern ProjectileRecord aProjectiles[kProjectileSlots];
// 1 when at least one record was in use at the last update: the projectile pass of the frame
// renderer is skipped otherwise.
extern int bProjectilesActive;
// The corners of a thrown item's quad in the billboard's own frame, set at game initialisation.
extern D3DXVECTOR3 vProjectileCorner[4];

// At game initialisation, once: every slot's quad gets the normal (1, 0, 0) and white.
void ProjectileTableInit();
// Map loading: every slot free; the hits of projectiles still flying are never shown.
void ProjectileTableClear();
// A ranged attack: from one point to another after delay ticks, with count pairs of target id
// and value (at most 24 are taken; ids not on the map are left out). Dropped when every slot
// is busy or the description's kind is neither an arrow nor an item icon.
void ProjectileLaunch(const D3DXVECTOR3& from, const D3DXVECTOR3& to, WORD delay,
                      const ProjectileDesc& desc, WORD count, const WORD* ids, const WORD* values);
// Once per play frame, after the ground items and before the skill effects.
void ProjectileUpdate();

// 1 when the slot's projectile is to be drawn this frame: used, its delay over and its quad
// built for this flight; the frame renderer draws kind 0 with iTexArrow and kind 1 with iTexItem.
int ProjectileDrawable(int slot);
// 1 when a projectile in flight (or waiting) has the actor in the slot, as it was at the
// launch, for its first target with a first value above 0.
int ProjectileAimedAt(int slot);
// The drawn direction 0..3 of an arrow heading at that angle, seen with the camera's
// fYawMinusPi.
int ProjectileArrowDir(float heading, float yawMinusPi);
