// Stand-ins for the world calls whose real versions are not written yet (none are called yet).
#include "world/world.h"
#include "world/effect_presets.h"
#include "world/follow_camera.h"

void FxLoginMotes() {}
void BodySpriteSetLoad(int) {}
void HeadSpriteSetLoad(int) {}
BYTE* pMapCells;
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
// The chat's seam into the actor and map tables: no actor and no map names until they exist.
DWORD ActorSpeakerName(WORD, char* name, size_t size) {
    if (name && size) name[0] = 0;
    return 0;
}
void ActorBalloonSet(WORD, const char*, int, int, int) {}
WORD OwnActorStatus() { return 0; }
DWORD OwnActorPosition(float*, float*) { return 0; }
int iMapNumber;
DWORD MapNamesGet(int, const char**, const char**) { return 0; }
