// Stand-ins for the world calls whose real versions are not written yet (none are called yet).
#include "world/world.h"
#include "world/effect_presets.h"
#include "world/follow_camera.h"
#include "world/map_environment.h"

ActorTint stHitFlashTint;
ActorTint aStatusTint[16];
DWORD aTargetColor[kTargetColors];
DWORD dwOutlineColor;
DWORD dwItemGlintColor;
// Particle-effect presets the actor update calls.
// Hit effects. Until projectiles exist only the actor's own queue can hold damage on its way.
// Until they are built, a hit only shows its number (the kinds that carry one), white. A blow
// with a value that lands on an actor the server has said dead, with nothing more on its way,
// lays it down as the flinch would: without it the own character killed by a blow would stand
// on in the picture while the server holds it dead.
void HitEffectShow(WORD slot, WORD kind, WORD value) {
    const ActorRecord* a = ActorAt(slot);
    if (a && ((kind >= 2 && kind <= 4) || (kind >= 6 && kind <= 8)))
        DamageNumberShow(&a->m_vHead.x, value);
    if (a && kind >= 2 && kind <= 4 && value > 0 && a->m_bDead == 1 && !ActorDamagePending(slot))
        ActorHurtMotionSet(slot, 0);
}
int ActorDamagePending(int slot) {
    const ActorRecord* a = ActorAt(slot);
    if (!a) return 0;
    for (const HitQueueEntry& hit : a->m_aHitQueue)
        if (hit.m_iDue > 0) return 1;
    return 0;
}
// Projectiles: nothing starts yet.
void ProjectileLaunch(const D3DXVECTOR3&, const D3DXVECTOR3&, WORD, const ProjectileDesc&, WORD,
                      const WORD*, const WORD*) {}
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
// What the game frame reads of the projectiles until they are built: none in flight.
#include "world/projectile.h"
ProjectileRecord aProjectiles[kProjectileSlots];
int bProjectilesActive;
