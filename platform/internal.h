// Inside the platform layer only: the window record, the backend seam and the event loop's
// file-descriptor watch. Nothing above platform/ includes this.
#pragma once

#include "platform/win.h"

#include <string>

struct WindowObject {
    uint32_t magic;  // kWindowMagic while alive
    std::string className;
    std::string title;
    WNDPROC proc;
    UINT classStyle;
    DWORD style;
    DWORD exStyle;
    int x, y, width, height;  // outer rectangle in screen pixels
    bool visible;
    bool needsPaint;
    bool destroying;
    void* backendData;
};
constexpr uint32_t kWindowMagic = 0x574E4457;  // "WDNW"

// Client-area geometry of a window: a caption adds a frame around the client area.
void WindowClientOrigin(const WindowObject* w, int* dx, int* dy);
void WindowClientSize(const WindowObject* w, int* cw, int* ch);
WindowObject* WindowFromHandle(HWND hwnd);  // null for a dead or foreign handle
HWND WindowFirstTopLevel();                 // the oldest live window, or null

// A backend turns the machine's events into window messages and waits for them.
struct Backend {
    const char* name;
    bool (*start)();
    void (*stop)();
    bool (*windowCreate)(WindowObject* w);
    void (*windowDestroy)(WindowObject* w);
    void (*windowShow)(WindowObject* w, bool show);
    void (*windowPlace)(WindowObject* w);  // after x, y, width or height changed
    void (*windowTitle)(WindowObject* w);
    void (*pump)();                        // posts messages for pending events; never waits
    void (*wait)();                        // blocks until an event arrives or LoopWake is called
    void (*wake)();                        // any thread: makes wait return
    void (*cursorPos)(int x, int y);       // screen pixels
    void (*cursorShow)(bool show);
    void (*messageBox)(const char* text, const char* caption, UINT type);
    // Shows a finished frame (32-bit X8R8G8B8 pixels, pitch in pixels) in the window's
    // client area, scaled to the window. Headless keeps nothing: the device keeps its
    // back buffer for tests to read.
    void (*present)(WindowObject* w, const uint32_t* pixels, int width, int height, int pitch);
    // The desktop's display mode: size and bits per pixel (16 or 32).
    void (*desktopMode)(int* width, int* height, int* bitsPerPixel);
    void (*windowRaise)(WindowObject* w);  // above the other windows, with the input focus
};
extern const Backend kBackendHeadless;
extern const Backend kBackendSdl;
const Backend* BackendCurrent();  // starts the chosen backend on first use (window thread)
const Backend* BackendStarted();  // the running backend or null; any thread

// ---- File descriptors watched by the message loop --------------------------------------
// A handler runs on the window thread, from inside PeekMessage/GetMessage/WaitMessage, when
// its descriptor is ready for one of the watched events (poll flags). A handler must stop
// watching an event it does not consume (LoopFdEvents), or the loop would wake for it again
// at once: the socket layer, like WSAAsyncSelect, re-enables FD_READ only after a recv.
using LoopFdHandler = void (*)(int fd, short revents, void* ctx);
void LoopFdAdd(int fd, short events, LoopFdHandler handler, void* ctx);
void LoopFdEvents(int fd, short events);
void LoopFdRemove(int fd);
void LoopWake();           // any thread: the waiting window thread returns from its wait
void LoopDispatchFds();    // window thread: runs the handlers of ready descriptors, no wait
bool LoopFdsArmedReady();  // whether a wake came from the descriptors (watcher thread)
void LoopReset();          // forget every descriptor (tests)

// ---- File handles and mappings ---------------------------------------------------------
int FileHandleDescriptor(HANDLE h);  // the descriptor of a CreateFileA handle, or -1
BOOL FileMappingClose(HANDLE h);     // closes a CreateFileMappingA handle; 0 for anything else
void FileErrorSet(DWORD error);      // what GetLastError returns next on this thread
BOOL ProcessHandleClose(HANDLE h);   // closes a CreateProcessA handle; 0 for anything else

// ---- Signals ---------------------------------------------------------------------------
// SIGINT and SIGTERM become WM_CLOSE for every top-level window, posted from the window
// thread the next time it looks at its queue.
void SignalsInstall();
bool SignalsTakePending();  // true once per delivered signal burst

// ---- Double clicks ---------------------------------------------------------------------
constexpr DWORD kDoubleClickMs = 500;
constexpr int kDoubleClickSlop = 4;  // pixels the second press may be away from the first

// ---- Input state kept by the queue -----------------------------------------------------
void PlatformKeyStateSet(int vk, bool down);  // the backend reports each key change
void PlatformCursorMoved(int x, int y);       // screen pixels

// ---- Text conversion -------------------------------------------------------------------
std::string Big5ToUtf8(const char* big5);    // undecodable bytes become '?'
std::string Utf8ToBig5(const char* utf8);    // characters Big5 lacks become '?'
