// The SDL backend's event translation, open to the platform's tests.
#pragma once

#include <SDL.h>

// Turns one SDL event into the window messages the client expects and posts them.
void SdlTranslateEvent(const SDL_Event& e);
// The virtual-key code of an SDL key, 0 when the client has none for it.
unsigned SdlVirtualKey(SDL_Keycode key);
