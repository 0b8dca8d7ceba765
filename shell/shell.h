// The client shell: start-up and shutdown, configuration, the window procedure and the
// frame timer.
#pragma once

#include "platform/win.h"
#include "shell/message.h"
#include "shell/state.h"

// ---- Window messages of the program ----------------------------------------------------
enum : UINT {
    WM_FRAME_TICK = WM_USER,  // 0x400
    WM_LOGIN_SOCKET = 0x402,
    WM_GAME_SOCKET = 0x403,
    WM_MUSIC_EVENT = 0x404,
};

// ---- Start-up and shutdown -------------------------------------------------------------
extern HINSTANCE hInst;
extern HWND hMainWnd;
extern RECT rcClient;
extern DWORD bAlreadyRunning;
extern DWORD bGameReady;
extern HFONT hFontSmall, hFontSmall2, hFontLarge;
extern int iCharHeight, iCharWidth, iCharHeight2, iCharWidth2, iCharHeightLarge, iCharWidthLarge;
extern int iSavedVolumeLeft, iSavedVolumeRight;

DWORD MainWindowCreate();
BOOL WindowTitleEnumProc(HWND hwnd, LPARAM param);
DWORD GameInit();
void GameRelease();
DWORD AppShutdown();

// ---- Configuration ---------------------------------------------------------------------
extern char szCurrentDir[MAX_PATH];
extern char szGameTitle[128];
extern char szWindowClass[128];
extern char szIniFile[16];
extern char szLoginServerIP[3][64];
extern DWORD iLoginServerPort[3];
extern char szTextureExt[4];
extern DWORD bFullScreen, bEnableLightMap, bEnableWave, bEnableBumpMap, bEnableFog,
    bEnableParticle, bEnableLowPerformance, bEnableSound, bEnableMusic;
extern DWORD bDebugMode;

DWORD ConfigLoad();

// ---- Window procedure and frame timer --------------------------------------------------
extern volatile DWORD bTickArmed;  // shared with the timer thread; changed by atomic exchange
extern UINT uFrameTimerID;
extern float fTicksPerSecond;
extern DWORD dwTickTime;
extern DWORD dwLastSendTime;
extern DWORD dwSinceSend;
extern int iRateFrameCount;
extern float fFrameRateStart;
extern float fFrameRate;

LRESULT MainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The keyboard and input-method calls behind the window procedure's gates; tests put spies
// here. Defaults: KeyDown, KeyUp, KeyChar and ImeIsComposing of the interface.
extern void (*pfnKeyDown)(HWND hwnd, WPARAM vk);
extern void (*pfnKeyUp)(HWND hwnd, WPARAM vk);
extern int (*pfnKeyChar)(HWND hwnd, WPARAM ch);
extern BOOL (*pfnImeIsComposing)(HWND hwnd);
void FrameTimerStart();
void FrameTimerStop();
void FrameTimerProc(UINT id, UINT msg, uintptr_t user, uintptr_t dw1, uintptr_t dw2);
void FrameRateCount();
void FrameTickSend();  // the send rule at the start of each tick (steps 1 to 3)
