// Stand-ins for the world calls whose real versions are not written yet (none are called yet).
#include "world/world.h"
#include "world/effect_presets.h"
#include "world/follow_camera.h"
#include "world/map_environment.h"

void FxLoginMotes() {}
void BodySpriteSetLoad(int) {}
void HeadSpriteSetLoad(int) {}
BYTE* pNpcClientData;
WORD wOwnActorId = 0xFFFF;
WORD wOwnActorSlot = 9999;
ActorTint stHitFlashTint;
ActorTint aStatusTint[16];
DWORD aTargetColor[kTargetColors];
DWORD dwOutlineColor;
DWORD dwItemGlintColor;
SpriteVertex aCellHighlightQuad[4];
D3DXVECTOR3 vGroundItemCorner[4];
D3DXVECTOR3 vProjectileCorner[4];
BYTE* pBodySetIndex[kBodySets];
BYTE* pBodySetFrames[kBodySets];
int iTexBody[kBodySets];
BYTE* pWeaponSetIndex[kWeaponSets];
BYTE* pWeaponSetFrames[kWeaponSets];
int iTexWeapon[kWeaponTextures];
BYTE* pHeadSetIndex[kHeadSets];
BYTE* pHeadSetFrames[kHeadSets];
int iTexHead[kHeadSets];
BYTE* pTailSetIndex[kTailSets];
BYTE* pTailSetFrames[kTailSets];
int iTexTail[kTailSets];
BYTE* pMonsterSetIndex[kMonsterSets];
BYTE* pMonsterSetFrames[kMonsterSets];
int iTexMonster[kMonsterSets];
BYTE* pEffectSetIndex[kEffectSets];
BYTE* pEffectSetFrames[kEffectSets];
int iEffectSetTex[kEffectSets];
BYTE *pHelmetSetIndex, *pHelmetSetFrames;
int iTexHelmet = -1;
BYTE *pNpcSetIndex, *pNpcSetFrames;
int iTexNpc = -1;
BYTE *pEmotionSetIndex, *pEmotionSetFrames;
int iTexEmotion = -1;
void ProjectileTableInit() {}
void ItemIconSpritesCreate() {}
DWORD SkillDataLoad() { return 0; }
DWORD NpcClientDataLoad() { return 0; }
DWORD ItemSkillTablesLoad() { return 0; }
DWORD HelmetSpriteSetLoad() { return 0; }
// The map environment's water and ambient emitters come with the water surfaces.
int FrustumSphereTest(const float[3], float) { return 1; }
void MapWaterSetup() {}
void MapAmbientUpdate() {}
void MapWaterDraw() {}
