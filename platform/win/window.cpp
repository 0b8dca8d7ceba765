// Stands in for user32 and kernel32 on Linux: windows, the message queue and loop, timers,
// files, profile strings, the registry and code pages; SDL2 or headless underneath.
// Window classes, windows, the message queue and the message loop, cursor, message boxes.
#include "platform/internal.h"
#include "platform/testing.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <strings.h>
#include <vector>

namespace {

// Keeps one list of live windows and one message queue, and runs window procedures for both.
// Posted messages enter gQueue under a mutex. GetMessageA and PeekMessageA do the housekeeping,
// then look for a queued match, then a pending quit, then a window that needs painting. Calls that
// change a window update its record before telling the backend, which is chosen on first use.
// Procedures run directly inside calls such as SetWindowPos, so a window can die halfway through
// one, and several calls look the handle up again afterwards. A class must be registered before a
// window can be made from it.
struct WindowClass {
    std::string name;
    WNDPROC proc;
    UINT style;
};

std::vector<WindowClass> gClasses;
std::vector<WindowObject*> gWindows;  // live windows, oldest first
// Dead windows stay allocated, so that an old handle can still be told from a live one. The
// list itself is never destroyed: the records stay reachable to the end of the process.
std::vector<WindowObject*>& gGraveyard = *new std::vector<WindowObject*>;

// Guards gQueue, gQuitPending and gQuitCode. It does not cover gWindows, which belongs to the
// window thread.
std::mutex gQueueMutex;
std::deque<MSG> gQueue;
// Quit is a flag rather than a queued message, so matching messages already queued come out first.
// A second request before pickup only replaces the code.
bool gQuitPending = false;
int gQuitCode = 0;

HWND gForeground = nullptr;  // compared only through WindowFromHandle: dead records stay allocated
// The cursor shows while this is 0 or more, so two hides (-2) need two shows before it is visible
// again.
int gCursorCount = 0;
POINT gCursorPos{0, 0};
// Bit 0x8000 means the key is down, bit 1 is the toggle.
std::atomic<SHORT> gKeyState[256];

bool gCaptureBoxes = false;
bool gFailWindowCreate = false;
std::vector<TestMessageBox> gBoxes;

// Null until BackendCurrent first runs and again after TestPlatformReset. Atomic because
// PostMessageA may read it from the timer thread.
std::atomic<const Backend*> gBackend{nullptr};
const char* gBackendWanted = nullptr;

// A null hwnd accepts messages for every window, and 0 to 0 accepts every message. Otherwise the
// range includes both ends.
bool Matches(const MSG& m, HWND hwnd, UINT first, UINT last) {
    if (hwnd && m.hwnd != hwnd) return false;
    if (first == 0 && last == 0) return true;
    return m.message >= first && m.message <= last;
}

// The result points into gClasses, so it is good only until a class is added or removed.
WindowClass* ClassFind(const char* name) {
    if (!name) return nullptr;
    for (auto& c : gClasses)
        if (strcasecmp(c.name.c_str(), name) == 0) return &c;
    return nullptr;
}

// Work the window thread does each time it looks at its queue: signals, sockets, input.
void Housekeeping() {
    // Fetched first because the first call also runs SignalsInstall, which must come before the
    // pending check below.
    const Backend* b = BackendCurrent();
    if (SignalsTakePending())
        for (WindowObject* w : std::vector<WindowObject*>(gWindows)) PostMessageA(w, WM_CLOSE, 0, 0);
    LoopDispatchFds();
    b->pump();
}

bool PeekInternal(MSG* out, HWND hwnd, UINT first, UINT last, bool remove) {
    {
        // The lock ends before the paint search, which reads only window records and not the
        // queue.
        std::lock_guard<std::mutex> lock(gQueueMutex);
        for (auto it = gQueue.begin(); it != gQueue.end(); ++it) {
            if (!Matches(*it, hwnd, first, last)) continue;
            *out = *it;
            if (remove) gQueue.erase(it);
            return true;
        }
        // Reached only when no queued message passed the filter. The hwnd filter is not applied,
        // so a caller asking for one window still sees the quit; a message range without WM_QUIT
        // leaves it pending.
        if (gQuitPending && ((first == 0 && last == 0) || (WM_QUIT >= first && WM_QUIT <= last))) {
            *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(gQuitCode), 0, timeGetTime(), gCursorPos};
            // The quit is handed out once. A GetMessageA loop started afterwards waits again
            // instead of ending.
            if (remove) gQuitPending = false;
            return true;
        }
    }
    // Like Windows, WM_PAINT is made when nothing else waits and stays until validated.
    if ((first == 0 && last == 0) || (WM_PAINT >= first && WM_PAINT <= last)) {
        // The oldest window that needs painting wins each time, so younger ones wait until its
        // needsPaint is cleared.
        for (WindowObject* w : gWindows) {
            if (w->visible && w->needsPaint && (!hwnd || hwnd == w)) {
                *out = MSG{w, WM_PAINT, 0, 0, timeGetTime(), gCursorPos};
                return true;
            }
        }
    }
    return false;
}

}  // namespace

// ---- Backend choice --------------------------------------------------------------------
const Backend* BackendStarted() { return gBackend.load(); }

const Backend* BackendCurrent() {
    if (const Backend* b = gBackend.load()) return b;
    // A name set by TestBackendSelect beats the environment variable.
    const char* want = gBackendWanted ? gBackendWanted : getenv("ORVANE_VIDEO");
    bool headless = want && strcmp(want, "headless") == 0;
    bool sdl = want && strcmp(want, "sdl") == 0;
    // With no name, or one that is neither "headless" nor "sdl", a display variable decides.
    // Asking for "sdl" by name tries it even when neither variable is set.
    if (!headless && !sdl) sdl = getenv("DISPLAY") || getenv("WAYLAND_DISPLAY");
    SignalsInstall();
    // If SDL fails to start, headless takes over, even when SDL was asked for by name.
    if (sdl && kBackendSdl.start()) {
        gBackend = &kBackendSdl;
    } else {
        kBackendHeadless.start();
        gBackend = &kBackendHeadless;
    }
    return gBackend;
}

// Keeps the pointer, not a copy, so the string must outlive the choice. It has no effect on a
// backend already running.
void TestBackendSelect(const char* name) { gBackendWanted = name; }
const char* TestBackendName() { return gBackend ? gBackend.load()->name : ""; }

// ---- Windows ---------------------------------------------------------------------------
WindowObject* WindowFromHandle(HWND hwnd) {
    // Reads through the handle, so a non-null handle must point to a record made by
    // CreateWindowExA. Destroyed windows have magic 0 and give null.
    if (!hwnd || hwnd->magic != kWindowMagic) return nullptr;
    return hwnd;
}

HWND WindowFirstTopLevel() { return gWindows.empty() ? nullptr : gWindows.front(); }

void WindowClientOrigin(const WindowObject* w, int* dx, int* dy) {
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared. A
    // window with only a border gets no frame.
    bool caption = (w->style & WS_CAPTION) == WS_CAPTION;
    *dx = caption ? kCaptionFrameX : 0;
    *dy = caption ? kCaptionFrameTop : 0;
}

// Takes the frame off both sides, and stops at 0 when the window is smaller than its frame.
void WindowClientSize(const WindowObject* w, int* cw, int* ch) {
    bool caption = (w->style & WS_CAPTION) == WS_CAPTION;
    *cw = std::max(0, w->width - (caption ? 2 * kCaptionFrameX : 0));
    *ch = std::max(0, w->height - (caption ? kCaptionFrameTop + kCaptionFrameBottom : 0));
}

ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
    if (!wc || !wc->lpszClassName || !*wc->lpszClassName || !wc->lpfnWndProc) return 0;
    // Names are compared without case, so "Main" and "MAIN" clash and the second registration
    // returns 0.
    if (ClassFind(wc->lpszClassName)) return 0;
    gClasses.push_back({wc->lpszClassName, wc->lpfnWndProc, wc->style});
    // The size is read after the push, so the first class gets 0xC001.
    return static_cast<ATOM>(0xC000 + gClasses.size());
}

BOOL UnregisterClassA(const char* className, HINSTANCE) {
    for (auto it = gClasses.begin(); it != gClasses.end(); ++it) {
        if (strcasecmp(it->name.c_str(), className ? className : "") == 0) {
            // Existing windows keep working, since each one holds its own class name, procedure
            // and style.
            gClasses.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE inst,
                     void* param) {
    (void)parent, (void)menu, (void)inst, (void)param;
    WindowClass* cls = ClassFind(className);
    if (!cls || gFailWindowCreate) return nullptr;
    const Backend* b = BackendCurrent();
    auto* w = new WindowObject{kWindowMagic, cls->name, title ? title : "", cls->proc, cls->style,
                               style, exStyle, x, y, width, height, false, false, false, nullptr};
    // The backend window exists before WM_CREATE is sent. If it can't be made, the procedure has
    // seen nothing, so the record is retired without WM_DESTROY.
    if (!b->windowCreate(w)) {
        w->magic = 0;
        gGraveyard.push_back(w);
        return nullptr;
    }
    // Listed before WM_CREATE, so the procedure can already find the window and DestroyWindow can
    // take it out again.
    gWindows.push_back(w);
    // A procedure refuses the window by returning -1; it then still receives WM_DESTROY.
    if (w->proc(w, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(w);
        return nullptr;
    }
    if (style & WS_VISIBLE) ShowWindow(w, SW_SHOW);
    return w;
}

BOOL DestroyWindow(HWND hwnd) {
    WindowObject* w = WindowFromHandle(hwnd);
    if (!w) return FALSE;
    // A procedure that calls DestroyWindow again from WM_DESTROY returns here instead of
    // recursing.
    if (w->destroying) return TRUE;
    w->destroying = true;
    // Sent while the handle, the list entry and the backend window are all still there, so the
    // handler can use them.
    w->proc(w, WM_DESTROY, 0, 0);
    BackendCurrent()->windowDestroy(w);
    gWindows.erase(std::remove(gWindows.begin(), gWindows.end(), w), gWindows.end());
    // From here on WindowFromHandle turns the handle down. The record must not be freed, because
    // old handles are still read.
    w->magic = 0;
    gGraveyard.push_back(w);
    std::lock_guard<std::mutex> lock(gQueueMutex);
    // Drops what was still queued for this window, so the loop does not fetch messages for a dead
    // handle.
    gQueue.erase(std::remove_if(gQueue.begin(), gQueue.end(), [&](const MSG& m) { return m.hwnd == w; }),
                 gQueue.end());
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return WindowFromHandle(hwnd) != nullptr; }

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM, LPARAM) {
    switch (msg) {
    // This does not end the message loop; some code must call PostQuitMessage for that.
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_PAINT:
        if (WindowObject* w = WindowFromHandle(hwnd)) w->needsPaint = false;
        return 0;
    default: return 0;
    }
}

// Returns the earlier visibility, not success: the first show of a hidden window gives FALSE.
// Showing a visible window again causes no repaint.
BOOL ShowWindow(HWND hwnd, int cmd) {
    WindowObject* w = WindowFromHandle(hwnd);
    if (!w) return FALSE;
    bool was = w->visible;
    bool show = cmd != SW_HIDE;
    if (show != was) {
        w->visible = show;
        if (show) w->needsPaint = true;
        BackendCurrent()->windowShow(w, show);
    }
    return was;
}

BOOL IsWindowVisible(HWND hwnd) {
    WindowObject* w = WindowFromHandle(hwnd);
    return w && w->visible;
}

BOOL UpdateWindow(HWND hwnd) {
    WindowObject* w = WindowFromHandle(hwnd);
    if (!w) return FALSE;
    if (w->visible && w->needsPaint) {
        // Calls the procedure at once, without going through the queue.
        w->proc(w, WM_PAINT, 0, 0);
        // The paint handler may have destroyed the window, so the handle is looked up again.
        if (WindowFromHandle(hwnd)) w->needsPaint = false;
    }
    return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL) {
    WindowObject* w = WindowFromHandle(hwnd);
    if (!w) return FALSE;
    w->needsPaint = true;
    // The paint flag is not a queue entry, so a thread asleep in wait() must be woken to notice
    // it.
    BackendCurrent()->wake();
    return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    WindowObject* w = WindowFromHandle(hwnd);
    if (!w) return nullptr;
    // The window counts as painted from here, which leaves EndPaint nothing to do.
    w->needsPaint = false;
    if (ps) {
        *ps = PAINTSTRUCT{};
        int cw, ch;
        WindowClientSize(w, &cw, &ch);
        ps->rcPaint = RECT{0, 0, cw, ch};
    }
    return nullptr;
}

BOOL EndPaint(HWND, const PAINTSTRUCT*) { return TRUE; }

BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags) {
    WindowObject* w = WindowFromHandle(hwnd);
    if (!w) return FALSE;
    // Only real changes count, so a WM_SIZE handler that sets the same size again does not cause
    // another WM_SIZE.
    bool moved = !(flags & SWP_NOMOVE) && (x != w->x || y != w->y);
    bool sized = !(flags & SWP_NOSIZE) && (cx != w->width || cy != w->height);
    if (moved) w->x = x, w->y = y;
    if (sized) w->width = cx, w->height = cy;
    if (moved || sized) BackendCurrent()->windowPlace(w);
    if (sized) {
        int cw, ch;
        WindowClientSize(w, &cw, &ch);
        // Carries the client size, without the frame: width in the low word, height in the high
        // word.
        w->proc(w, WM_SIZE, 0, MAKELPARAM(cw, ch));
    }
    // The WM_SIZE handler may have destroyed the window. The position sent is that of the client
    // area's corner, not the frame's.
    if (moved && WindowFromHandle(hwnd)) {
        int dx, dy;
        WindowClientOrigin(w, &dx, &dy);
        w->proc(w, WM_MOVE, 0, MAKELPARAM(w->x + dx, w->y + dy));
    }
    if ((flags & SWP_SHOWWINDOW) && WindowFromHandle(hwnd)) ShowWindow(hwnd, SW_SHOW);
    return TRUE;
}

BOOL SetWindowTextA(HWND hwnd, const char* text) {
    WindowObject* w = WindowFromHandle(hwnd);
    if (!w) return FALSE;
    w->title = text ? text : "";
    BackendCurrent()->windowTitle(w);
    return TRUE;
}

int GetWindowTextA(HWND hwnd, char* buf, int max) {
    WindowObject* w = WindowFromHandle(hwnd);
    if (!buf || max <= 0) return 0;
    // Emptied before the handle is checked, so a dead handle leaves an empty string rather than
    // old bytes.
    buf[0] = 0;
    if (!w) return 0;
    // Leaves room for the ending zero: "Hello" with max 4 gives "Hel" and returns 3.
    int n = std::min<int>(static_cast<int>(w->title.size()), max - 1);
    memcpy(buf, w->title.data(), n);
    buf[n] = 0;
    return n;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    WindowObject* w = WindowFromHandle(hwnd);
    if (!w || !rect) return FALSE;
    int cw, ch;
    WindowClientSize(w, &cw, &ch);
    *rect = RECT{0, 0, cw, ch};
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    WindowObject* w = WindowFromHandle(hwnd);
    if (!w || !rect) return FALSE;
    *rect = RECT{w->x, w->y, w->x + w->width, w->y + w->height};
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* pt) {
    WindowObject* w = WindowFromHandle(hwnd);
    if (!w || !pt) return FALSE;
    int dx, dy;
    WindowClientOrigin(w, &dx, &dy);
    // For a window at x 100 without a caption, screen x 130 becomes 30. ClientToScreen adds the
    // same offsets back.
    pt->x -= w->x + dx;
    pt->y -= w->y + dy;
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* pt) {
    WindowObject* w = WindowFromHandle(hwnd);
    if (!w || !pt) return FALSE;
    int dx, dy;
    WindowClientOrigin(w, &dx, &dy);
    pt->x += w->x + dx;
    pt->y += w->y + dy;
    return TRUE;
}

DWORD SetClassLongA(HWND, int, LONG) { return 0; }
HICON LoadIconA(HINSTANCE, const char*) { return nullptr; }
HCURSOR LoadCursorA(HINSTANCE, const char* name) {
    // The name pointer itself serves as the handle; it is compared by address and is not a real
    // cursor object.
    return name == IDC_ARROW ? reinterpret_cast<HCURSOR>(const_cast<char*>(IDC_ARROW)) : nullptr;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM param) {
    if (!proc) return FALSE;
    // Walks a copy because the callback may create or destroy windows. Destroyed ones are skipped
    // by the check below, and new ones are not visited.
    for (WindowObject* w : std::vector<WindowObject*>(gWindows)) {
        if (!WindowFromHandle(w)) continue;
        if (!proc(w, param)) break;
    }
    return TRUE;
}

// A null class or title matches any window. The class ignores case, the title must match exactly,
// and the oldest match wins.
HWND FindWindowA(const char* className, const char* title) {
    for (WindowObject* w : gWindows) {
        if (className && strcasecmp(w->className.c_str(), className) != 0) continue;
        if (title && w->title != title) continue;
        return w;
    }
    return nullptr;
}

HWND GetForegroundWindow() {
    // The stored window may have died or never been set; then the oldest live window stands in, or
    // null if there is none.
    if (WindowObject* w = WindowFromHandle(gForeground)) return w;
    return WindowFirstTopLevel();
}

BOOL SetForegroundWindow(HWND hwnd) {
    WindowObject* w = WindowFromHandle(hwnd);
    if (!w) return FALSE;
    gForeground = w;
    BackendCurrent()->windowRaise(w);
    return TRUE;
}

// ---- Queue -----------------------------------------------------------------------------
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The handle is only compared here; it may be read from the timer thread, where the
    // window list must not be touched. Dead windows' records stay allocated.
    if (hwnd && hwnd->magic != kWindowMagic) return FALSE;
    {
        std::lock_guard<std::mutex> lock(gQueueMutex);
        gQueue.push_back(MSG{hwnd, msg, wParam, lParam, timeGetTime(), gCursorPos});
    }
    // Reads gBackend directly, since BackendCurrent could start a backend from the wrong thread.
    // With none started, the message just stays queued.
    if (const Backend* b = gBackend.load()) b->wake();
    return TRUE;
}

// Posts at the front: the character of a key-down is the next message, as on Windows.
static void PostFront(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    std::lock_guard<std::mutex> lock(gQueueMutex);
    // Needs no wake: TranslateMessage is the only caller, and it runs on the thread that reads the
    // queue.
    gQueue.push_front(MSG{hwnd, msg, wParam, lParam, timeGetTime(), gCursorPos});
}

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    WindowObject* w = WindowFromHandle(hwnd);
    // Runs at once on the calling thread, ahead of anything queued. A dead handle gives 0, which
    // looks the same as a procedure returning 0.
    return w ? w->proc(w, msg, wParam, lParam) : 0;
}

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove) {
    Housekeeping();
    MSG tmp;
    if (!PeekInternal(msg ? msg : &tmp, hwnd, first, last, remove & PM_REMOVE)) return FALSE;
    return TRUE;
}

BOOL GetMessageA(MSG* msg, HWND hwnd, UINT first, UINT last) {
    for (;;) {
        // Unlike PeekMessageA, this needs a non-null msg. FALSE means quit, which ends the usual
        // loop.
        if (PeekMessageA(msg, hwnd, first, last, PM_REMOVE)) return msg->message != WM_QUIT;
        // Waking proves nothing about the filter, so the loop searches again after each wait.
        BackendCurrent()->wait();
    }
}

BOOL WaitMessage() {
    MSG tmp;
    if (PeekMessageA(&tmp, nullptr, 0, 0, PM_NOREMOVE)) return TRUE;
    // Returns after one wait without looking again, so callers must peek for themselves and may
    // find nothing.
    BackendCurrent()->wait();
    return TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
    // TRUE means a WM_CHAR was queued. Only the four keys below produce one, for example Enter
    // gives 13 and Escape gives 27.
    if (!msg || msg->message != WM_KEYDOWN) return FALSE;
    switch (msg->wParam) {
    case VK_RETURN: PostFront(msg->hwnd, WM_CHAR, '\r', msg->lParam); return TRUE;
    case VK_BACK: PostFront(msg->hwnd, WM_CHAR, '\b', msg->lParam); return TRUE;
    case VK_TAB: PostFront(msg->hwnd, WM_CHAR, '\t', msg->lParam); return TRUE;
    case VK_ESCAPE: PostFront(msg->hwnd, WM_CHAR, 0x1B, msg->lParam); return TRUE;
    default: return FALSE;
    }
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (!msg) return 0;
    WindowObject* w = WindowFromHandle(msg->hwnd);
    if (!w) return 0;
    LRESULT r = w->proc(w, msg->message, msg->wParam, msg->lParam);
    // A procedure may ignore WM_PAINT. Unless the flag is cleared here, PeekInternal would make
    // the same paint again without end.
    if (msg->message == WM_PAINT && WindowFromHandle(msg->hwnd)) w->needsPaint = false;
    return r;
}

void PostQuitMessage(int exitCode) {
    {
        std::lock_guard<std::mutex> lock(gQueueMutex);
        gQuitPending = true;
        gQuitCode = exitCode;
    }
    if (const Backend* b = gBackend.load()) b->wake();
}

// ---- Keys, cursor, boxes ---------------------------------------------------------------
SHORT GetKeyState(int vk) { return vk >= 0 && vk < 256 ? gKeyState[vk].load() : 0; }
// Drops the toggle bit: a stored 0x8001 is returned as 0x8000.
SHORT GetAsyncKeyState(int vk) { return GetKeyState(vk) & static_cast<SHORT>(0x8000); }

void PlatformKeyStateSet(int vk, bool down) {
    if (vk < 0 || vk >= 256) return;
    SHORT s = gKeyState[vk];
    // From 0, a press gives 0x8001, release 0x0001, the next press 0x8000, release 0. Repeated
    // downs while the key is held leave the toggle alone.
    if (down && !(s & 0x8000)) s ^= 1;  // toggled on each new press
    s = static_cast<SHORT>(down ? (s | 0x8000) : (s & 0x7FFF));
    gKeyState[vk] = s;
}

int ShowCursor(BOOL show) {
    gCursorCount += show ? 1 : -1;
    BackendCurrent()->cursorShow(gCursorCount >= 0);
    return gCursorCount;
}

BOOL SetCursorPos(int x, int y) {
    gCursorPos = POINT{x, y};
    BackendCurrent()->cursorPos(x, y);
    return TRUE;
}

BOOL GetCursorPos(POINT* pt) {
    if (!pt) return FALSE;
    *pt = gCursorPos;
    return TRUE;
}

// Only records the position. Calling the backend here, as SetCursorPos does, would send a reported
// movement back to it.
void PlatformCursorMoved(int x, int y) { gCursorPos = POINT{x, y}; }

int MessageBoxExA(HWND owner, const char* text, const char* caption, UINT type, WORD) {
    // When capturing, the box is recorded and nothing is shown or started. The answer is IDOK in
    // both cases, whatever buttons type asks for.
    if (gCaptureBoxes) {
        gBoxes.push_back({text ? text : "", caption ? caption : "", type, WindowFromHandle(owner) != nullptr});
        return IDOK;
    }
    BackendCurrent()->messageBox(text ? text : "", caption ? caption : "", type);
    return IDOK;
}

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
    return MessageBoxExA(owner, text, caption, type, 0);
}

// ---- Test hooks ------------------------------------------------------------------------
int TestPumpMessages() {
    int n = 0;
    MSG m;
    // In queue order; the quit request stays for the caller to see.
    while (PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE) && m.message != WM_QUIT) {
        PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);
        TranslateMessage(&m);
        DispatchMessageA(&m);
        ++n;
    }
    return n;
}

// Passing 0 counts everything. A pending quit and the paints made by PeekInternal are not in
// gQueue, so they are not counted.
int TestQueuedCount(UINT msg) {
    std::lock_guard<std::mutex> lock(gQueueMutex);
    return static_cast<int>(std::count_if(gQueue.begin(), gQueue.end(),
                                          [&](const MSG& m) { return msg == 0 || m.message == msg; }));
}

void TestQueueClear() {
    std::lock_guard<std::mutex> lock(gQueueMutex);
    gQueue.clear();
    // Clearing the queue does not touch this flag; left set, it would end the next message loop at
    // once.
    gQuitPending = false;
}

void TestPlatformReset() {
    while (!gWindows.empty()) DestroyWindow(gWindows.back());
    gClasses.clear();
    gForeground = nullptr;
    // Comes after the windows are destroyed, so that anything their WM_DESTROY handlers posted, a
    // quit included, goes too.
    TestQueueClear();
    gCursorCount = 0;
    gCursorPos = POINT{0, 0};
    for (auto& k : gKeyState) k = 0;
    LoopReset();
    // With the pointer null, the next BackendCurrent chooses afresh. The backend name, box
    // capture, recorded boxes and forced create failure all survive the reset.
    if (const Backend* b = gBackend.exchange(nullptr)) b->stop();
}

void TestMessageBoxCapture(bool on) { gCaptureBoxes = on; }
// While on, CreateWindowExA returns null before it makes a record or calls the backend.
void TestFailWindowCreate(bool on) { gFailWindowCreate = on; }
// Returns the live list, so later boxes and TestMessageBoxesClear change what the caller sees.
const std::vector<TestMessageBox>& TestMessageBoxes() { return gBoxes; }
void TestMessageBoxesClear() { gBoxes.clear(); }
