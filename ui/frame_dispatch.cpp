// The paint of the main window: whatever screen the client is on is drawn again.
#include "engine/texture_cache.h"
#include "shell/state.h"
#include "ui/frame_dispatch.h"
#include "ui/lobby.h"
#include "ui/ui.h"

namespace {
// Takes no arguments so that it fits the table's pointer type; the percentage is read at each
// paint, so the bar follows fLoadPercent.
void LoadingScreenAtPercent() {
    LoadingScreenRender(fLoadPercent);
}
void LoadingSnapshotAtPercent() {
    LoadingSnapshotRender(fLoadPercent);
}
} // namespace

// The initialisers are positional and must keep the member order of FrameRenderCalls; the two
// loading entries share a type, so swapping them would still compile.
const FrameRenderCalls kFrameRenderCallsInterface = {LobbyFrameRender, LoadingScreenAtPercent,
                                                     LoadingSnapshotAtPercent, GameFrameRender};
FrameRenderCalls stFrameRenderCalls = kFrameRenderCallsInterface;

// Phase and state must agree: PHASE_PLAY with STATE_MAP_LOAD gives FRAME_NONE, although that state
// has a screen under PHASE_LOADING. A new state draws nothing until it is listed here.
FrameRoutine FrameRoutineFor(DWORD phase, DWORD state) {
    switch (phase) {
    case PHASE_LOGO:
        if (state == STATE_LOGO_SHOW || state == STATE_LOGO_END) return FRAME_LOBBY;
        break;
    case PHASE_LOGIN:
        switch (state) {
        case STATE_LOGIN_FADEIN:
        case STATE_LOGIN_DIALOG:
        case STATE_LOGIN_MESSAGE:
        case STATE_LOGIN_WAIT:
        case STATE_SERVER_LIST:
        case STATE_SERVER_WAIT:
            return FRAME_LOBBY;
        case STATE_SERVER_RECONNECT:
            return FRAME_LOADING;
        default:
            break;
        }
        break;
    case PHASE_CHARACTER:
        switch (state) {
        case STATE_CHAR_LIST_WAIT:
        case STATE_CHAR_SELECT:
        case STATE_CHAR_DELETE_ASK:
        case STATE_CHAR_DELETE_WAIT:
        case STATE_CHAR_MESSAGE:
        case STATE_CHAR_CREATE_MESSAGE:
        case STATE_CHAR_CREATE:
        case STATE_CHAR_CREATE_WAIT:
            return FRAME_LOBBY;
        default:
            break;
        }
        break;
    case PHASE_LOADING:
        if (state == STATE_MAP_LOAD || state == STATE_MAP_WAIT) return FRAME_LOADING;
        if (state == STATE_MAPCHANGE_LOAD || state == STATE_MAPCHANGE_WAIT) return FRAME_SNAPSHOT;
        break;
    case PHASE_PLAY:
        // GameFrameRender tests for these same two states itself, so one added only here would
        // reach Present with no scene drawn.
        if (state == STATE_PLAY || state == STATE_LEAVE_WAIT) return FRAME_GAME;
        break;
    default:
        break;
    }
    return FRAME_NONE;
}

void FrameRender() {
    // Forgets the remembered texture first, so the screen's first bind does not rely on what was
    // bound before this paint.
    TextureCacheResetBind();
    const FrameRenderCalls& c = stFrameRenderCalls;
    // Nothing is presented here; GameFrameRender, for one, calls Present itself.
    switch (FrameRoutineFor(iClientPhase, iClientState)) {
    case FRAME_LOBBY:
        c.m_pLobby();
        break;
    case FRAME_LOADING:
        c.m_pLoadingScreen();
        break;
    case FRAME_SNAPSHOT:
        c.m_pLoadingSnapshot();
        break;
    case FRAME_GAME:
        c.m_pGame();
        break;
    case FRAME_NONE:
        break; // a waiting state without a screen draws nothing
    }
}
