// Stand-ins for the world calls whose real versions are not written yet (none are called yet).
#include "world/world.h"
#include "world/follow_camera.h"
#include "world/map_environment.h"

ActorTint stHitFlashTint;
ActorTint aStatusTint[16];
DWORD aTargetColor[kTargetColors];
DWORD dwOutlineColor;
DWORD dwItemGlintColor;
// Particle-effect presets the actor update calls.
// Hit effects. Until projectiles exist only the actor's own queue can hold damage on its way.
void HitEffectShow(WORD, WORD, WORD) {}
int ActorDamagePending(int slot) {
    const ActorRecord* a = ActorAt(slot);
    if (!a) return 0;
    for (const HitQueueEntry& hit : a->m_aHitQueue)
        if (hit.m_iDue > 0) return 1;
    return 0;
}
SpriteVertex aCellHighlightQuad[4];
D3DXVECTOR3 vGroundItemCorner[4];
D3DXVECTOR3 vProjectileCorner[4];
void ProjectileTableInit() {}
void ItemIconSpritesCreate() {}
// The map environment's water and ambient emitters come with the water surfaces.
int FrustumSphereTest(const float[3], float) { return 1; }
void MapWaterSetup() {}
void MapAmbientUpdate() {}
void MapWaterDraw() {}
// The world stages of the play frame, until each is built.
void GroundItemUpdate() {}
void ProjectileUpdate() {}
void ProjectileTableClear() {}
void CursorPick() {}
int iPickedId = 0xFFFF;
float fPickCellX, fPickCellZ;
// What the game frame reads of picking and of the projectiles until they are built: nothing
// under the cursor, no projectile in flight.
#include "world/cursor_pick.h"
#include "world/projectile.h"
int iCursorKind;
int iPickedSlot = kPickedNone;
int bCellHighlight;
ProjectileRecord aProjectiles[kProjectileSlots];
int bProjectilesActive;
