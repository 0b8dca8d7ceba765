// The graphics and sound engine as the rest of the client calls it.
#pragma once

#include "platform/win.h"

// ---- Display and device ----------------------------------------------------------------
struct IDirect3DDevice8;
struct D3DDisplay;

extern int iScreenWidth, iScreenHeight, iBackBufferWidth, iBackBufferHeight;
extern DWORD iPixelMode;
extern WORD wRedMask, wGreenMask, wBlueMask, wRedShift, wGreenShift, wBlueShift;
extern DWORD iD3DErrorCode;
extern DWORD iDisplayWidth, iDisplayHeight, dwDisplayFormat;  // the chosen mode, set by D3DInit
extern D3DDisplay* pD3DDisplay;
extern IDirect3DDevice8* lpDev;

DWORD D3DInit();  // brings the device up and shows the window; 0 with iD3DErrorCode set
IDirect3DDevice8* D3DDisplayGetDevice(D3DDisplay* display);  // null before creation
void D3DDisplayRelease(D3DDisplay* display);  // releases the device and Direct3D; safe twice
void D3DDisplayDelete(D3DDisplay* display);   // releases, then frees the object

// ---- Scene objects and per-tick engine work --------------------------------------------
DWORD SceneObjectsCreate();
void SceneObjectsDelete();
void TextureCacheResetBind();
void TextRendererAgeCache();

// ---- Sound, music and the mixer --------------------------------------------------------
extern DWORD bUseDirectSound, bUseMusicPlayer;

DWORD SoundInit(HWND hwnd);
void SoundRelease();
constexpr int kSoundSlots = 50;
// Plays sound slot id (0..49) from its start, once or looping while loop is 1; silent while
// sound is off or the slot did not load.
void SoundPlay(int id, DWORD loop);
// Until the sound effects are built, their placeholder only counts the plays of each slot, so
// that the callers' choices can be checked; it goes with the placeholder.
extern DWORD aPendingSoundPlays[kSoundSlots];
DWORD MixerOpen(int lineKind, HWND hwnd);
DWORD MixerGetVolume(int* left, int* right);  // 0, or the mixer's error
void MixerSetVolume(int left, int right);
void MixerClose();
void MusicOnGraphEvent();
