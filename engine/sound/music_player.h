// The music player object: one, pMusic, made by the game initialisation when the music
// player is in use, and destroyed at release.
#pragma once

#include "platform/win.h"

// ---- The object (placeholders until the music player is built) -------------------------
struct Music {
    HWND m_hWnd;
    UINT m_uNotifyMsg; // posted to the window when a track ends
};
extern Music* pMusic;
// A new player that posts notifyMsg to hwnd at the end of a track; null when it cannot be
// made.
Music* MusicNew(HWND hwnd, UINT notifyMsg);
void MusicDelete(Music* music); // stops and frees it; null is fine
