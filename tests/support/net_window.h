// A window for the socket tests: it records the socket notifications it gets and can hand
// them on to the client's handlers. Waits are bounded, so a missing notification fails the
// test instead of hanging it.
#pragma once

#include "platform/win.h"

#include <functional>
#include <vector>

struct NetNotice {
    UINT msg;
    UINT socket;
    WORD event;
    WORD error;
};

class NetTestWindow {
  public:
    NetTestWindow(); // registers the class when needed and creates the window
    ~NetTestWindow();
    HWND hwnd() const { return hwnd_; }
    // Every message at or above WM_USER that reached the window, in order.
    std::vector<NetNotice>& notices() { return notices_; }
    int Count(WORD event, UINT socket = 0) const; // socket 0: any
    // Called for each recorded notice after it is recorded (e.g. the client's handlers).
    void OnNotice(std::function<void(const NetNotice&, WPARAM, LPARAM)> f) {
        onNotice_ = std::move(f);
    }

  private:
    static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    HWND hwnd_ = nullptr;
    std::vector<NetNotice> notices_;
    std::function<void(const NetNotice&, WPARAM, LPARAM)> onNotice_;
};

// Handles queued messages with PeekMessageA until done() holds or timeoutMs of real time
// pass; true when done() held.
bool NetPumpUntil(const std::function<bool()>& done, int timeoutMs = 2000);
// Handles messages for the given real time (to show that nothing more arrives).
void NetPumpFor(int ms);
// Waits in GetMessageA for one message and dispatches it, with a watchdog that posts
// WM_NULL after timeoutMs so that the wait always ends. Returns the message handled.
UINT NetGetMessageBounded(int timeoutMs = 2000);
