// Stand-ins for the world calls whose real versions are not written yet (none are called yet).
#include "world/world.h"
#include "world/effect_presets.h"
#include "world/follow_camera.h"

void FxLoginMotes() {}
void FxCursorSparkle(int) {}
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
