// The paint of the main window (FrameRender, ui.h) picks the screen of the client's phase and
// state.
#pragma once

#include "platform/win.h"

enum FrameRoutine : int {
    FRAME_NONE = 0, // a state without a screen of its own: nothing is drawn
    FRAME_LOBBY,    // the pre-game frame
    FRAME_LOADING,  // the loading picture with the bar, at fLoadPercent
    FRAME_SNAPSHOT, // the last frame with the small bar, at fLoadPercent
    FRAME_GAME,     // the game frame
};
FrameRoutine FrameRoutineFor(DWORD phase, DWORD state);

// The four screens, through one table so that tests can see which one a paint drew.
struct FrameRenderCalls {
    void (*m_pLobby)();
    void (*m_pLoadingScreen)();
    void (*m_pLoadingSnapshot)();
    void (*m_pGame)();
};
extern FrameRenderCalls stFrameRenderCalls;
extern const FrameRenderCalls kFrameRenderCallsInterface;
