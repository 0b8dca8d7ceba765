// Stand-ins for the world calls whose real versions are not written yet (none are called yet).
#include "world/world.h"
#include "world/effect_presets.h"
#include "world/follow_camera.h"
#include "world/map_environment.h"

void FxLoginMotes() {}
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
// The presets and the hurt motion the skill effects call, until they are built.
#include "world/actor_motion.h"
void FxFireBurst(const D3DXVECTOR3&, int) {}
void FxBlueGlowBurst(const D3DXVECTOR3&, int) {}
void FxFallingSparks(const D3DXVECTOR3&, int) {}
void FxSpreadSparks(const D3DXVECTOR3&, int) {}
void FxHitBurst(int) {}
void DamageNumberShow(const float*, WORD) {}
void ActorHurtMotionSet(int, int) {}
// The map environment's water and ambient emitters come with the water surfaces.
int FrustumSphereTest(const float[3], float) { return 1; }
void MapWaterSetup() {}
void MapAmbientUpdate() {}
void MapWaterDraw() {}
