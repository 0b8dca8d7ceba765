// The main window's mouse messages: the common steps of each routine, then by the client's
// state the pre-game screen's handler or the game's own half.
#include "net/net.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "ui/lobby.h"
#include "ui/ui.h"
#include "ui/window_manager.h"
#include "world/effect_presets.h"

int iMouseX, iMouseY, iMouseOldX, iMouseOldY;
DWORD bRButtonDown;
int iLButtonHold, iRepeatTicks;

namespace {

constexpr int kSparkleCount = 20;
// The held button: the first repeat after 20 ticks, then one every 8 ticks, growing in size
// the longer it is held; a walk repeat every 32 ticks.
constexpr int kRepeatFirstTicks = 20, kRepeatEveryTicks = 8;
constexpr int kRepeatTicksMax = 1000, kRepeatGrowTicks = 50;
constexpr int kWalkRepeatTicks = 30;

bool InPlay() {
    return iClientPhase == PHASE_PLAY && iClientState == STATE_PLAY;
}

// The screens before play: the login and character phases.
bool PreGame() {
    return iClientPhase == PHASE_LOGIN || iClientPhase == PHASE_CHARACTER;
}

void PositionStore(LPARAM lParam) {
    iMouseOldX = iMouseX;
    iMouseOldY = iMouseY;
    iMouseX = GET_X_LPARAM(lParam);
    iMouseY = GET_Y_LPARAM(lParam);
}

void HoldStart() {
    iLButtonHold = 1;
    iWalkRepeat = 1;
    bRepeatWait = 1;
}

// A button that is up holds nothing: a count left running would repeat on its own once the
// client is in play.
void HoldClear() {
    iLButtonHold = 0;
    iWalkRepeat = 0;
    bRepeatWait = 0;
    iRepeatTicks = 0;
}

void PressDispatch() {
    switch (iClientState) {
    case STATE_LOGIN_FADEIN:
    case STATE_LOGIN_DIALOG:
        LoginDialogDown();
        break;
    case STATE_LOGIN_MESSAGE:
    case STATE_CHAR_MESSAGE:
    case STATE_CHAR_CREATE_MESSAGE:
        OkButtonDown();
        break;
    case STATE_LOGIN_WAIT:
    case STATE_SERVER_WAIT:
    case STATE_CHAR_LIST_WAIT:
        CancelButtonDown();
        break;
    case STATE_SERVER_LIST:
        ServerListDown();
        break;
    case STATE_CHAR_SELECT:
        CharSelectDown();
        break;
    case STATE_CHAR_DELETE_ASK:
        CharDeleteDown();
        break;
    case STATE_CHAR_CREATE:
        CharCreateDown();
        break;
    default:
        break;
    }
}

void ReleaseDispatch() {
    switch (iClientState) {
    case STATE_LOGIN_DIALOG:
        LoginDialogUp();
        break;
    case STATE_LOGIN_MESSAGE:
        LoginMessageUp();
        break;
    case STATE_LOGIN_WAIT:
        LoginWaitUp();
        break;
    case STATE_SERVER_LIST:
        ServerListUp();
        break;
    case STATE_SERVER_WAIT:
        ServerWaitUp();
        break;
    case STATE_CHAR_LIST_WAIT:
        CharListWaitUp();
        break;
    case STATE_CHAR_MESSAGE:
        CharMessageUp();
        break;
    case STATE_CHAR_CREATE_MESSAGE:
        CharCreateMessageUp();
        break;
    case STATE_CHAR_SELECT:
        CharSelectUp();
        break;
    case STATE_CHAR_DELETE_ASK:
        CharDeleteUp();
        break;
    case STATE_CHAR_CREATE:
        CharCreateUp();
        break;
    case STATE_CHAR_CREATE_WAIT:
        CharCreateWaitUp();
        break;
    default:
        break;
    }
}

} // namespace

void MouseHoldRepeat() {
    if (iLButtonHold < 1) return; // the button is up
    ++iLButtonHold;
    DWORD walkDue = 0;
    if (iWalkRepeat++ > kWalkRepeatTicks) {
        iWalkRepeat = 0;
        walkDue = 1;
    }
    int step = 0;
    if (bRepeatWait == 1) {
        if (iLButtonHold >= kRepeatFirstTicks) {
            iLButtonHold = 1;
            bRepeatWait = 2;
        }
    } else {
        if (iRepeatTicks < kRepeatTicksMax) ++iRepeatTicks;
        if (iLButtonHold >= kRepeatEveryTicks) {
            iLButtonHold = 1;
            step = 1 + iRepeatTicks / kRepeatGrowTicks;
        }
    }
    if (iClientState == STATE_CHAR_CREATE) {
        // A held stat arrow moves one point a repeat, as far as the points and limits allow.
        if (step) CharCreateStatStep(iCreateHeldButton);
        return;
    }
    if (InPlay()) MousePlayHoldRepeat(step, walkDue);
}

void MouseMove(HWND hwnd, LPARAM lParam) {
    PositionStore(lParam);
    if (iClientState == STATE_SERVER_LIST) {
        if (bServerThumbDrag && !bGrabWarped) ServerThumbDrag(iMouseY - iMouseOldY);
        bGrabWarped = 0;
        return;
    }
    if (InPlay()) MousePlayMove(hwnd);
}

void MouseWheel(HWND hwnd, WPARAM wParam, LPARAM) {
    const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
    const int steps = -delta / WHEEL_DELTA; // a notch toward the user scrolls down
    if (InPlay()) {
        MousePlayWheel(hwnd, delta);
    } else if (iClientState == STATE_SERVER_LIST && fServerScrollScale > 0.0f) {
        ServerListScroll(steps);
    }
    // What lies under the cursor has moved: the hover follows the scrolled content.
    PostMessageA(hMainWnd, WM_MOUSEMOVE, 0, MAKELPARAM(iMouseX, iMouseY));
}

void MouseLButtonDown(HWND, LPARAM lParam) {
    PositionStore(lParam);
    HoldStart();
    if (InPlay()) {
        GameLButtonDown();
        return;
    }
    if (iClientState == STATE_LOGO_SHOW) {
        iFadeAlpha = 0; // a click skips the logo
        iClientState = STATE_LOGO_END;
        return;
    }
    if (!PreGame()) return;
    PressDispatch();
    // The sparkle is a particle effect like any other: none while effects are switched off.
    if (bEnableParticle == 1) FxCursorSparkle(kSparkleCount);
}

void MouseLButtonUp(HWND, LPARAM lParam) {
    PositionStore(lParam);
    if (InPlay()) {
        GameLButtonUp();
    } else {
        if (PreGame()) ReleaseDispatch();
        HoldClear();
    }
    iLobbyButton = 0;
}

// The double click takes the place of the second press.
void MouseLButtonDblClk(HWND, LPARAM lParam) {
    PositionStore(lParam);
    HoldStart();
    if (InPlay()) {
        GameLButtonDblClk();
    } else if (iClientState == STATE_CHAR_SELECT) {
        CharSelectDblClk();
    } else if (iClientState == STATE_CHAR_CREATE) {
        CharCreateDown();
    }
}

void MouseRButtonDown(HWND hwnd, LPARAM) {
    bRButtonDown = 1;
    if (InPlay()) MousePlayRButtonDown(hwnd);
}

void MouseRButtonUp(HWND, LPARAM) {
    bRButtonDown = 0;
}

void MouseRButtonDblClk(HWND hwnd, LPARAM) {
    if (InPlay()) MousePlayRButtonDblClk(hwnd);
}
