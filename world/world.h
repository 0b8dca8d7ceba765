// The game world as the rest of the client calls it.
#pragma once

#include "platform/win.h"

// ---- Sprite animation sets (world/sprite_set.h has the rest) ------------------------------
void BodySpriteSetLoad(int bodySet); // body set 1..31: its texture and ".cd1" set, once
void HeadSpriteSetLoad(int head);    // head 0..99: its head and tail textures and sets, once

// ---- Values the game initialisation sets (their owners are not built yet) -----------------
#include "engine/vertex.h"
#include "platform/d3dx.h"

extern BYTE* pMapCells;      // the current map's cell grid
extern BYTE* pNpcClientData; // the dialogue table's block
extern WORD wOwnActorId;     // 0xFFFF while there is no own actor
extern WORD wOwnActorSlot;   // 9999 while there is no own actor

// The follow cameras' start and limits.
extern float fCameraPitch, fCameraDist, fCameraDistMax, fCameraDistMin, fCameraPitchMax,
    fCameraPitchMin;

// An actor tint contribution, each channel on a 0 to 255 scale.
struct ActorTint {
    float a, r, g, b;
};
extern ActorTint stHitFlashTint;
extern ActorTint aStatusTint[16]; // by status bit number: 0x01 is entry 0, 0x8000 entry 15
constexpr int kTargetColors = 12;
extern DWORD aTargetColor[kTargetColors]; // ARGB, by a marker's m_iColor
extern DWORD dwOutlineColor;              // ARGB of an actor's outline quad

// One marker of a running cast, in the work table pTargetMarkers.
struct TargetMarkerRecord {
    int32_t m_iType;  // 1 on an actor, 2 on a ground area
    int32_t m_iColor; // 0..11, index of aTargetColor
    float m_fSize;    // half side of the square
    D3DXVECTOR3 m_vPos;
    SpriteVertex m_aQuad[4];
};
constexpr int kTargetMarkers = 24;
constexpr size_t kTargetMarkerRecordBytes = 180; // the table's stride
static_assert(sizeof(TargetMarkerRecord) <= kTargetMarkerRecordBytes);

extern SpriteVertex aCellHighlightQuad[4];

// ---- Sprite-set tables: each set's index and frame blocks and its texture slot -------------
constexpr int kBodySets = 32, kWeaponSets = 32, kWeaponTextures = 9, kHeadSets = 100,
              kTailSets = 100, kMonsterSets = 400, kEffectSets = 21;
extern BYTE* pBodySetIndex[kBodySets];
extern BYTE* pBodySetFrames[kBodySets];
extern int iTexBody[kBodySets];
extern BYTE* pWeaponSetIndex[kWeaponSets];
extern BYTE* pWeaponSetFrames[kWeaponSets];
extern int iTexWeapon[kWeaponTextures];
extern BYTE* pHeadSetIndex[kHeadSets];
extern BYTE* pHeadSetFrames[kHeadSets];
extern int iTexHead[kHeadSets];
extern BYTE* pTailSetIndex[kTailSets];
extern BYTE* pTailSetFrames[kTailSets];
extern int iTexTail[kTailSets];
extern BYTE* pMonsterSetIndex[kMonsterSets];
extern BYTE* pMonsterSetFrames[kMonsterSets];
extern int iTexMonster[kMonsterSets];
extern BYTE* pEffectSetIndex[kEffectSets];
extern BYTE* pEffectSetFrames[kEffectSets];
extern int iEffectSetTex[kEffectSets];
extern BYTE *pHelmetSetIndex, *pHelmetSetFrames;
extern int iTexHelmet;
extern BYTE *pNpcSetIndex, *pNpcSetFrames;
extern int iTexNpc;
extern BYTE *pEmotionSetIndex, *pEmotionSetFrames;
extern int iTexEmotion;

// ---- Start-up loads ---------------------------------------------------------------------
DWORD SkillDataLoad();        // world/data_tables.h
DWORD NpcClientDataLoad();
DWORD ItemSkillTablesLoad();
DWORD HelmetSpriteSetLoad(); // world/sprite_set.h

// ---- Declared here until the map table and the actor motions are written -----------------
extern int iMapNumber; // the current map, 0..33
// Actor motions: the motion stored and its time, steps and ticks started again.
void ActorMotionSet(int slot, int motion);
// The attack motions' speed-up from the actor's action speed.
void ActorAttackSpeedUpdate(int slot);

// The actor table, the sprite sets and the data tables.
#include "world/actor.h"
#include "world/data_tables.h"
#include "world/sprite_set.h"

// ---- What the chat reads and writes of the actor and map tables -------------------------
#include "world/map.h"

#include <cstddef>

// The name of the live actor with that id (found as ActorSlotFind finds it; slot 0 is no
// actor): 1 and m_szName, cut to size - 1 bytes and terminated; 0 when there is none.
DWORD ActorSpeakerName(WORD id, char* name, size_t size);
// The speech balloon of the live actor with that id: m_szSpeech cleared and set to the
// message (at most 255 bytes and the NUL), m_iSpeechLen = len, m_iSpeechLines = lines,
// m_iSpeechTime = time (frames). Nothing when there is no such actor.
void ActorBalloonSet(WORD id, const char* message, int len, int lines, int time);
WORD OwnActorStatus();                      // the own actor's m_wStatus; 0 while there is none
DWORD OwnActorPosition(float* x, float* z); // its m_fX and m_fY: 1, or 0 while there is none
// The map table's m_szName and m_szFile of the map: 1, or 0 outside 0..33.
DWORD MapNamesGet(int map, const char** name, const char** file);

// Hit effects; ground items, projectiles and the item-icon grid (ProjectileTableInit and
// ItemIconSpritesCreate at game initialisation, GroundItemUpdate and ProjectileUpdate in the
// play frame, ProjectileTableClear when a map loads).
#include "world/ground_item.h"
#include "world/hit_effect.h"
#include "world/item_icon_grid.h"
#include "world/projectile.h"

// ---- Skill effects (world/skill_effect.h) and projectiles ----------------------------------
// A skill the server reports: caster and target ids, skill and level, the ground point, the
// area radius and count targets with the value shown on each (at most 24 are taken).
void SkillEffectStart(WORD caster, WORD skill, WORD level, WORD x, WORD y, WORD radius, WORD count,
                      const WORD* ids, const WORD* values);
// A player leaving the world at that point: the log-out effect plays there.
void LogOutEffectStart(float x, float y, float z);
// ProjectileDesc and ProjectileLaunch: world/projectile.h.

// ---- Cursor picking's results (placeholders in world/pending.cpp until it is built) ----------
extern int iCursorKind; // 0 nothing, 2 monster, 3 player, 4 NPC, 5 own, 6 ground item, 7 cell
extern int iPickedSlot; // the picked actor's or ground item's slot; 0xFFFF none
extern int iPickedId;   // its server id
extern float fPickCellX, fPickCellZ; // the ground cell under the cursor (world x and y)
extern int bCellHighlight;           // 1: a walkable cell lies under the cursor

// Actor motions and animation, the actor update and movement, the actor draw list.
#include "world/actor_motion.h"
#include "world/actor_update.h"
#include "world/draw_list.h"

// The actors' sprite quads and the cast markers of each play frame, the skill effects.
#include "world/actor_sprite.h"
#include "world/skill_effect.h"
// ---- The world stages of a play frame (placeholders in world/pending.cpp until each is
// built) -------------------------------------------------------------------------------
void CursorPick();           // what lies under the cursor in the 3-D view
// The picked object of the last CursorPick: its server id (0xFFFF none) and the ground cell.
extern int iPickedId;
extern float fPickCellX, fPickCellZ;
