// The main window's procedure, the frame timer and the send rule of each tick.
#include "engine/engine.h"
#include "net/net.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "ui/ui.h"

// A periodic timer posts a tick message to the main window, and the window thread answers it by
// running the send rule, then one game tick, then arming the timer again. bTickArmed is the
// handshake between the two threads: the callback takes it from 1 to 0 before posting, so ticks do
// not pile up in the queue. The window procedure also hands input, input-method, socket and music
// messages to their handlers, so these run between ticks, not during them. In full screen, losing
// the focus moves the game to its exit phase.
volatile DWORD bTickArmed;
UINT uFrameTimerID;
float fTicksPerSecond = 60.0f;
DWORD dwTickTime;
DWORD dwLastSendTime;
DWORD dwSinceSend;
int iRateFrameCount;
float fFrameRateStart;
float fFrameRate;
// The window procedure reaches the key handlers through these pointers, so assigning another
// function here changes what a key message does.
void (*pfnKeyDown)(HWND hwnd, WPARAM vk) = KeyDown;
void (*pfnKeyUp)(HWND hwnd, WPARAM vk) = KeyUp;
int (*pfnKeyChar)(HWND hwnd, WPARAM ch) = KeyChar;
BOOL (*pfnImeIsComposing)(HWND hwnd) = ImeIsComposing;

namespace {

bool FullScreen() { return bFullScreen != 0; }
// Such an input method shows its own interface, so its composition messages go to DefWindowProcA
// even in full screen.
bool ImeSpecialUi() { return (dwImeProperty & IME_PROP_SPECIAL_UI) != 0; }

// Losing focus in full screen ends the game; in play the open trade and invitations are
// refused first and the character's preferences and the window layout saved.
void QuitOnFocusLoss() {
    // One loss of focus can bring both WM_ACTIVATE and WM_KILLFOCUS here. After the first the
    // state is no longer STATE_PLAY, so the refusals and saves are not repeated.
    if (iClientState == STATE_PLAY) {
        if (WindowIsOpen(CnltTradeLeft)) ReqTradeCancel();
        if (WindowIsOpen(CnltInviteParty)) ReqPartyAnswer(0);
        if (WindowIsOpen(CnltInviteGuild)) ReqGuildAnswer(0);
        if (WindowIsOpen(CnltInviteTrade)) ReqTradeAnswer(0);
        CharSettingsSave();
        WindowLayoutSave();
    }
    iClientPhase = PHASE_EXIT;
    iClientState = STATE_EXIT_REQUEST;
}

void FrameTick() {
    FrameTickSend();
    MainTick();
    // Arming comes last, so a frame longer than the timer period drops ticks. With a 16 ms period,
    // a 40 ms frame lets the callbacks in between find 0 and post nothing.
    __atomic_store_n(&bTickArmed, 1, __ATOMIC_SEQ_CST);
}

}  // namespace

void FrameTickSend() {
    dwTickTime = timeGetTime();
    if (dwTickTime < dwLastSendTime) {
        dwLastSendTime = dwTickTime;  // the clock wrapped: only restart the send clock
        return;
    }
    dwSinceSend = dwTickTime - dwLastSendTime;
    // The limit is strict: 200 ms after the last send time still waits, 201 ms flushes. With
    // nothing queued the send clock restarts, so a message appended just afterwards waits for a
    // new interval.
    if (dwSinceSend > 200) {
        if (iSendQueueLen > 0) {
            SendQueueFlush();
        } else {
            dwLastSendTime = dwTickTime;
            dwSinceSend = 0;
        }
    }
}

LRESULT MainWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        if (!FullScreen()) break;
        ImeInit(hwnd);
        return 0;
    case WM_DESTROY:
        // The timer stops before the release, so that no new ticks are posted while the game's
        // data goes away.
        if (bGameReady == 1) FrameTimerStop();
        GameRelease();
        AppShutdown();
        PostQuitMessage(0);
        return 0;
    case WM_MOVE: {
        RECT rc;
        // The client corners become screen coordinates: an 800 by 600 area whose corner lies at
        // (100, 80) gives 100, 80, 900, 680.
        GetClientRect(hwnd, &rc);
        POINT tl{rc.left, rc.top}, br{rc.right, rc.bottom};
        ClientToScreen(hwnd, &tl);
        ClientToScreen(hwnd, &br);
        rcClient = RECT{tl.x, tl.y, br.x, br.y};
        return 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_ACTIVE || LOWORD(wParam) == WA_CLICKACTIVE) {
            UpdateWindow(hwnd);
        } else if (LOWORD(wParam) == WA_INACTIVE) {
            // The release of a key still held would go to another window, and the key would stay
            // down here.
            KeysHeldRelease();
            if (FullScreen()) QuitOnFocusLoss();
        }
        return 0;
    case WM_SETFOCUS:
        if (bGameReady == 1) FrameRender();
        return 0;
    case WM_KILLFOCUS:
        KeysHeldRelease();
        if (FullScreen()) QuitOnFocusLoss();
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint validates the update region; without it Windows would keep sending WM_PAINT.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        if (bGameReady == 1) FrameRender();
        return 0;
    }
    case WM_ACTIVATEAPP: return 0;
    case WM_INPUTLANGCHANGE:
        if (FullScreen()) ImeInputLangChange(hwnd);
        break;
    // Keys pressed while the input method composes belong to it; characters reach the boxes
    // only from the login dialog on, and never with CONTROL held.
    case WM_KEYDOWN:
        if (!pfnImeIsComposing(hwnd)) pfnKeyDown(hwnd, wParam);
        return 0;
    case WM_KEYUP:
        if (!pfnImeIsComposing(hwnd)) pfnKeyUp(hwnd, wParam);
        return 0;
    case WM_CHAR:
        // The test relies on the numeric order of the states, so a new state's value decides
        // whether it takes characters.
        if (iClientState >= STATE_LOGIN_DIALOG && bCtrlDown == 0) pfnKeyChar(hwnd, wParam);
        return 0;
    // Keeping these from DefWindowProcA disables its Alt and F10 menu handling and closing by
    // Alt+F4.
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: return 0;
    case WM_IME_STARTCOMPOSITION:
        if (!FullScreen() || ImeSpecialUi()) break;
        ImeStartComposition();
        return 0;
    case WM_IME_ENDCOMPOSITION:
        if (!FullScreen() || ImeSpecialUi()) break;
        ImeEndComposition();
        return 0;
    case WM_IME_COMPOSITION:
        if (!FullScreen() || ImeSpecialUi()) break;
        ImeComposition(wParam, lParam);
        return 0;
    case WM_MOUSEMOVE: MouseMove(hwnd, lParam); return 0;
    case WM_LBUTTONDOWN: MouseLButtonDown(hwnd, lParam); return 0;
    case WM_LBUTTONUP: MouseLButtonUp(hwnd, lParam); return 0;
    case WM_LBUTTONDBLCLK: MouseLButtonDblClk(hwnd, lParam); return 0;
    case WM_RBUTTONDOWN: MouseRButtonDown(hwnd, lParam); return 0;
    case WM_RBUTTONUP: MouseRButtonUp(hwnd, lParam); return 0;
    case WM_RBUTTONDBLCLK: MouseRButtonDblClk(hwnd, lParam); return 0;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK: return 0;
    case WM_MOUSEWHEEL: MouseWheel(hwnd, wParam, lParam); return 0;
    case WM_MOVING: return 1;
    case WM_IME_SETCONTEXT:
        // The mask clears the top bit and the lowest four, so the system shows neither its
        // composition window nor its candidate windows.
        if (FullScreen() && !ImeSpecialUi() && (dwImeProperty & IME_PROP_AT_CARET))
            return DefWindowProcA(hwnd, msg, wParam, lParam & 0x7FFFFFF0);
        break;
    case WM_IME_NOTIFY:
        if (FullScreen() && ImeNotify(hwnd, wParam, lParam)) return 0;
        break;
    case WM_IME_CONTROL: return 0;
    case WM_IME_COMPOSITIONFULL:
        if (!FullScreen()) break;
        return 0;
    case WM_FRAME_TICK: FrameTick(); return 0;
    case WM_LOGIN_SOCKET: LoginSocketEvent(hwnd, wParam, lParam); return 0;
    case WM_GAME_SOCKET: GameSocketEvent(hwnd, wParam, lParam); return 0;
    case WM_MUSIC_EVENT: MusicOnGraphEvent(); return 0;
    default: break;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void FrameTimerProc(UINT, UINT, uintptr_t, uintptr_t, uintptr_t) {
    // Test and clear in one exchange before posting, so the window thread's re-arming
    // can never be lost between them.
    if (__atomic_exchange_n(&bTickArmed, 0, __ATOMIC_SEQ_CST) == 1)
        PostMessageA(hMainWnd, WM_FRAME_TICK, 0, 0);
}

void FrameTimerStart() {
    TIMECAPS caps{};
    timeGetDevCaps(&caps, sizeof caps);
    timeBeginPeriod(caps.wPeriodMin);
    // The cast drops the fraction: 60 ticks per second give 16.67, so the period is 16 ms.
    UINT period = static_cast<UINT>(1000.0f / fTicksPerSecond);
    uFrameTimerID = timeSetEvent(period, 1, FrameTimerProc, 0, TIME_PERIODIC);
    __atomic_store_n(&bTickArmed, 1, __ATOMIC_SEQ_CST);
}

void FrameTimerStop() {
    // Disarmed first, a callback that runs while the timer is being killed finds 0 and posts
    // nothing.
    __atomic_store_n(&bTickArmed, 0, __ATOMIC_SEQ_CST);
    timeKillEvent(uFrameTimerID);
    uFrameTimerID = 0;
    TIMECAPS caps{};
    timeGetDevCaps(&caps, sizeof caps);
    // The period ended must equal the one begun in FrameTimerStart, hence the same query again.
    timeEndPeriod(caps.wPeriodMin);
}

void FrameRateCount() {
    float now = static_cast<float>(timeGetTime()) * 0.001f;
    ++iRateFrameCount;
    // The rate is an average over slightly more than a second: 61 frames in 1.02 s give about
    // 59.8. ParticleUpdateDue uses it to thin the particle updates.
    if (now - fFrameRateStart > 1.0f) {
        fFrameRate = static_cast<float>(iRateFrameCount) / (now - fFrameRateStart);
        iRateFrameCount = 0;
        fFrameRateStart = now;
    }
}
