// The display globals the configuration presets and the device start-up overwrites.
#include "engine/engine.h"

int iScreenWidth = 800, iScreenHeight = 600, iBackBufferWidth = 800, iBackBufferHeight = 600;
DWORD iPixelMode = 1;
WORD wRedMask = 0xF800, wGreenMask = 0x07E0, wBlueMask = 0x001F;
WORD wRedShift = 11, wGreenShift = 5, wBlueShift = 0;
DWORD iD3DErrorCode = 0;
DWORD iDisplayWidth = 0, iDisplayHeight = 0, dwDisplayFormat = 0;
D3DDisplay* pD3DDisplay = nullptr;
IDirect3DDevice8* lpDev = nullptr;
DWORD bUseDirectSound = 1, bUseMusicPlayer = 1;
