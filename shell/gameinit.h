// Game initialisation: render states, the music player, the work tables and their release.
#pragma once

#include "engine/vertex.h"
#include "platform/d3dx.h"
#include "platform/win.h"

#include <cstddef>

void RenderStatesInit();
DWORD MusicPlayerInit();
DWORD GameDataInit();
void GameMemoryFree();

// ---- Render values ---------------------------------------------------------------------
extern float fAspect;                    // iScreenWidth / iScreenHeight
extern D3DXMATRIX matProjection;         // the projection last set on the device
extern D3DXMATRIX matWorld;              // identity at start-up
extern DWORD bUseLighting;               // the device offers at least one light
extern DWORD bUseAlphaTest;              // sprites drawn with the alpha test
extern DWORD bUseMipFilter;              // never switched on
extern D3DLIGHT8 stLayerLight;           // terrain layer pass
extern D3DLIGHT8 stTerrainLight;         // terrain floor pass
extern D3DMATERIAL8 stSpriteMaterial;    // water and actor passes, loading screens
extern D3DMATERIAL8 stEffectMaterial;    // cell highlight, target markers, effects
extern D3DMATERIAL8 stInterfaceMaterial; // screen-space passes

// A directional light of those colours along the direction, normalised.
D3DLIGHT8 DirectionalLight(D3DCOLORVALUE diffuse, D3DCOLORVALUE ambient, float dx, float dy,
                           float dz);

// Start values of the render set-up.
constexpr float kProjectionFov = 0.5f;
constexpr float kProjectionNear = 0.1f;
constexpr float kProjectionFar = 250.0f;
constexpr DWORD kStartAmbient = 0xC0C0C0;

// ---- Text colours (GDI colour values, 0x00BBGGRR) --------------------------------------
extern DWORD dwTextColor, dwTextColorB, dwEdgeColor, dwSelectColor;

// ---- Work tables -----------------------------------------------------------------------
// Fixed blocks allocated once, in this order, and filled by their owners. The four of the
// frame layer (net.h) come first; the network's own extra blocks follow them.
struct ActorRecord;
struct GroundItemRecord;
struct SkillDataRecord;
struct TargetMarkerRecord;
extern ActorRecord* pActorTable;
extern WORD* pActorSlotMap;
extern GroundItemRecord* pGroundItemTable;
extern WORD* pGroundItemSlotMap;
extern TargetMarkerRecord* pTargetMarkers;
extern SkillDataRecord* pSkillData;

constexpr size_t kActorTableBytes = 1707200;     // 400 records of 4268 bytes
constexpr size_t kActorSlotMapBytes = 9600;      // 4800 slots, by actor id
constexpr size_t kGroundItemTableBytes = 43200;  // 200 records of 216 bytes
constexpr size_t kGroundItemSlotMapBytes = 1000; // 500 slots, by ground-item id
constexpr size_t kTargetMarkerBytes = 4320;      // 24 records of 180 bytes
constexpr size_t kSkillDataBytes = 58368;        // 128 records of 456 bytes
constexpr int kWorkTables = 10;

// Bytes of the work tables allocated so far; back to 0 when they are freed.
extern size_t dwWorkTableBytes;
// How the work tables get their memory: GlobalAlloc of a fixed block by default. Tests put
// an allocator here that fails at a chosen table; blocks are given back with GlobalFree.
extern void* (*pfnWorkTableAlloc)(size_t bytes);

// ---- Values of the shell the initialisation starts ----------------------------------------
extern DWORD iLastCombatTime; // millisecond clock of the last combat, for the exit guard
extern DWORD bFrameSkip;
extern DWORD iSkipCount;

// ---- Values of the interface the initialisation sets (declared here until the interface's
// own code is written)
extern int iTexMouse, iTexSystemIme, iTexInterface; // kept for the whole run
extern int iTexEffect, iTexExtEffect, iTexSkill, iTexItem, iTexLoading;
constexpr int kItemDescTextSize = 2048;            // the longest description, in bytes
extern char szItemDescText[kItemDescTextSize + 1]; // the item-description window's text
extern ScreenVertex aPortraitQuad[4];          // a screen quad of the pre-game screens
void EditBoxInit();
void WindowLayoutLoad();
