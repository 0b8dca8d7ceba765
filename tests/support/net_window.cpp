/*
 * Records the messages a test window gets and bounds the waits for them. Posted messages reach
 * Proc only while one of the wait functions dispatches them, so a test has to pump before it
 * counts. The static Proc finds its object through gCurrent, which means that only the newest
 * window records.
 */
#include "tests/support/net_window.h"

#include <chrono>
#include <thread>

namespace {

constexpr char kClassName[] = "NetTestWindow";
NetTestWindow* gCurrent = nullptr;

void WatchdogProc(UINT, UINT, uintptr_t user, uintptr_t, uintptr_t) {
    // The message does nothing by itself; it only gives GetMessageA something to return.
    PostMessageA(reinterpret_cast<HWND>(user), WM_NULL, 0, 0);
}

} // namespace

NetTestWindow::NetTestWindow() {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = kClassName;
    RegisterClassExA(&wc); // fails harmlessly when already registered
    gCurrent = this;
    // While the window is being created hwnd_ is still null, so messages sent during that time go
    // to DefWindowProcA unrecorded.
    hwnd_ = CreateWindowExA(0, kClassName, "net test", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                            nullptr, nullptr);
}

NetTestWindow::~NetTestWindow() {
    if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
    if (gCurrent == this) gCurrent = nullptr;
}

int NetTestWindow::Count(WORD event, UINT socket) const {
    int n = 0;
    for (const NetNotice& m : notices_)
        if (m.event == event && (socket == 0 || m.socket == socket)) ++n;
    return n;
}

LRESULT NetTestWindow::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg >= WM_USER && gCurrent && gCurrent->hwnd_ == hwnd) {
        // The layout of a socket notification: wParam is the socket, the low word of lParam the
        // event and the high word the error.
        NetNotice n{msg, static_cast<UINT>(wParam), LOWORD(static_cast<uintptr_t>(lParam)),
                    HIWORD(static_cast<uintptr_t>(lParam))};
        gCurrent->notices_.push_back(n);
        if (gCurrent->onNotice_) gCurrent->onNotice_(n, wParam, lParam);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

bool NetPumpUntil(const std::function<bool()>& done, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        MSG m;
        // A flood of messages must not outlast the wait either.
        while (std::chrono::steady_clock::now() < end &&
               PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&m);
            // Asked after each message, so that the ones behind the awaited message stay queued.
            if (done()) return true;
        }
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void NetPumpFor(int ms) {
    NetPumpUntil([] { return false; }, ms);
}

UINT NetGetMessageBounded(int timeoutMs) {
    HWND target = gCurrent ? gCurrent->hwnd() : nullptr;
    UINT id = timeSetEvent(static_cast<UINT>(timeoutMs), 1, WatchdogProc,
                           reinterpret_cast<uintptr_t>(target), TIME_ONESHOT);
    MSG m{};
    GetMessageA(&m, nullptr, 0, 0);
    // Stops the watchdog when a real message came first, so that no late WM_NULL turns up in a
    // later wait.
    if (id) timeKillEvent(id);
    DispatchMessageA(&m);
    return m.message;
}
