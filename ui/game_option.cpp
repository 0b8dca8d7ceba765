// The game option window of play (opened by the HUD's option button, and by the own
// character's death): stand a fallen character up again, leave the world for the character
// list, or quit. Leaving and quitting wait until 5 seconds after the last fight.
#include "engine/engine.h"
#include "net/net.h"
#include "shell/gameinit.h"
#include "shell/message.h"
#include "shell/state.h"
#include "ui/chat.h"
#include "ui/keyboard.h"
#include "ui/ui.h"
#include "ui/window_manager.h"
#include "world/world.h"

namespace {

constexpr DWORD kCalmAfterCombatMs = 5000;
constexpr int kNotCalmLine = 180; // "still in a fight" into the chat panel
constexpr int kNotCalmKind = 5;

enum Option { kRevive = 1, kLeave = 2, kQuit = 3 };

// The cursor in the window's rectangle, both ends inclusive, relative to its corner.
bool Over(int x0, int x1, int y0, int y1) {
    const WindowRecord& w = aWindow[CnltGameOption];
    const int x = iMouseX - w.m_iX, y = iMouseY - w.m_iY;
    return x >= x0 && x <= x1 && y >= y0 && y <= y1;
}

// The clock wraps: the difference is taken unsigned.
bool Calm() {
    return timeGetTime() - iLastCombatTime > kCalmAfterCombatMs;
}

void NotCalm() {
    ChatLineAdd(MessageLine(kNotCalmLine), kNotCalmKind);
}

void Close() {
    WindowClose(CnltGameOption);
    SoundPlay(0, 0);
}

} // namespace

void CnltGameOptionClick() {
    WindowRecord& w = aWindow[CnltGameOption];
    if (Over(141, 147, 5, 11)) {
        Close();
        return;
    }
    if (Over(42, 108, 17, 28)) {
        w.m_iHover = kRevive;
        const ActorRecord* own = OwnActor();
        if (own && own->m_bDead == 1) ReqRevive();
        Close();
        return;
    }
    if (Over(42, 108, 34, 45)) {
        w.m_iHover = kLeave;
        if (Calm())
            iClientState = STATE_LEAVE;
        else
            NotCalm();
        return;
    }
    if (Over(42, 108, 51, 62)) {
        w.m_iHover = kQuit;
        if (iClientPhase == PHASE_EXIT) return;
        if (!Calm()) {
            NotCalm();
            return;
        }
        // An open guild invitation is left unanswered here, unlike the other ways out.
        if (iClientState == STATE_PLAY) {
            if (WindowIsOpen(CnltTradeLeft)) ReqTradeCancel();
            if (WindowIsOpen(CnltInviteParty)) ReqPartyAnswer(0);
            if (WindowIsOpen(CnltInviteTrade)) ReqTradeAnswer(0);
            pfnCharSettingsSave();
            pfnWindowLayoutSave();
        }
        GameServerDisconnect();
        iClientPhase = PHASE_EXIT;
        iClientState = STATE_EXIT_REQUEST;
    }
}
