// MainTick: the steps every tick takes, then the work of the client's phase and state.
#include "engine/text_renderer.h"
#include "engine/texture_cache.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "ui/keyboard.h"
#include "ui/ui.h"

#include <cstring>

int iFrameCount;
DWORD iWaitTicks;
DWORD iLoginDelay;
DWORD iFadeAlpha;
char szPassword[11];
int iTexDesktop = kTextureNoSlot;
int iTexLoginDialog = kTextureNoSlot;
int iTexAllClass = kTextureNoSlot;

void MainTick() {
    FrameRateCount();
    MouseHoldRepeat();
    // Other code sets stage textures directly between ticks; the next bind must set its own.
    TextureCacheResetBind();
    TextRendererAgeCache();
    switch (iClientPhase) {
    case PHASE_LOGO:
        LogoPhaseTick();
        break;
    case PHASE_LOGIN:
        LoginPhaseTick();
        break;
    case PHASE_CHARACTER:
        CharacterPhaseTick();
        break;
    case PHASE_LOADING:
        LoadingPhaseTick();
        break;
    case PHASE_PLAY:
        PlayPhaseTick();
        break;
    case PHASE_EXIT:
        ExitPhaseTick();
        break;
    default:
        break; // a phase without its own tick does only the common steps
    }
}

void KeyStatesReset() {
    memset(aKeyDown, 0, sizeof aKeyDown);
}
