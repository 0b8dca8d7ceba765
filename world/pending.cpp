// Stand-ins for the world calls whose real versions are not written yet (none are called yet).
#include "world/world.h"
#include "world/effect_presets.h"
#include "world/follow_camera.h"

void FxLoginMotes() {}
BYTE* pMapCells;
ActorTint stHitFlashTint;
ActorTint aStatusTint[16];
DWORD aTargetColor[kTargetColors];
DWORD dwOutlineColor;
DWORD dwItemGlintColor;
// Particle-effect presets the actor update calls.
void FxFireBurst(const D3DXVECTOR3*, int) {}
void FxGoldBurst(int) {}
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
