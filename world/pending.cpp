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
SpriteVertex aCellHighlightQuad[4];
D3DXVECTOR3 vGroundItemCorner[4];
D3DXVECTOR3 vProjectileCorner[4];
void ProjectileTableInit() {}
void ItemIconSpritesCreate() {}
int iMapNumber;
// Until the actor motions are written a motion is only stored, with its counters started again.
void ActorMotionSet(int slot, int motion) {
    ActorRecord* actor = ActorAt(slot);
    if (!actor) return;
    actor->m_iMotion = motion;
    actor->m_fMotionTime = 0.0f;
    for (int i = 0; i < kActorLayers; ++i)
        actor->m_fFrame[i] = actor->m_fFrameTick[i] = 0.0f;
}
void ActorAttackSpeedUpdate(int) {}
