// The Windows calls the client makes, for Linux: types, windows and messages, the message
// loop, clocks and timers, files and profile strings, cursor and message boxes.
// Each call keeps the name and the contract the client relies on; nothing more is offered.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// ---- Basic types -----------------------------------------------------------------------
using BOOL = int;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using SHORT = int16_t;
using USHORT = uint16_t;
using ATOM = uint16_t;
using HRESULT = int32_t;
using MMRESULT = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using LANGID = uint16_t;
using HANDLE = void*;

struct WindowObject;
using HWND = WindowObject*;
struct GdiObject;
using HGDIOBJ = GdiObject*;
using HFONT = GdiObject*;
using HBRUSH = GdiObject*;
using HDC = GdiObject*;
using HBITMAP = GdiObject*;
using HCURSOR = void*;
using HICON = void*;
using HMENU = void*;
using HINSTANCE = void*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(-1))
#define MAX_PATH 260

struct RECT {
    LONG left, top, right, bottom;
};
struct POINT {
    LONG x, y;
};
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
};

constexpr WORD LOWORD(uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr LPARAM MAKELPARAM(int lo, int hi) {
    return static_cast<LPARAM>(static_cast<DWORD>((static_cast<DWORD>(lo) & 0xFFFF) |
                                                  ((static_cast<DWORD>(hi) & 0xFFFF) << 16)));
}
constexpr int GET_X_LPARAM(LPARAM l) { return static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(l))); }
constexpr int GET_Y_LPARAM(LPARAM l) { return static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(l))); }
constexpr SHORT GET_WHEEL_DELTA_WPARAM(WPARAM w) { return static_cast<SHORT>(HIWORD(w)); }

// ---- Window messages -------------------------------------------------------------------
enum : UINT {
    WM_NULL = 0x0000,
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_MOVE = 0x0003,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_ACTIVATEAPP = 0x001C,
    WM_INPUTLANGCHANGE = 0x0051,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_IME_STARTCOMPOSITION = 0x010D,
    WM_IME_ENDCOMPOSITION = 0x010E,
    WM_IME_COMPOSITION = 0x010F,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_RBUTTONDBLCLK = 0x0206,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    WM_MBUTTONDBLCLK = 0x0209,
    WM_MOUSEWHEEL = 0x020A,
    WM_MOVING = 0x0216,
    WM_IME_SETCONTEXT = 0x0281,
    WM_IME_NOTIFY = 0x0282,
    WM_IME_CONTROL = 0x0283,
    WM_IME_COMPOSITIONFULL = 0x0284,
    WM_USER = 0x0400,
};
enum : WORD { WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2 };
enum : WPARAM { MK_LBUTTON = 0x01, MK_RBUTTON = 0x02, MK_SHIFT = 0x04, MK_CONTROL = 0x08, MK_MBUTTON = 0x10 };
constexpr int WHEEL_DELTA = 120;

// Virtual-key codes.
enum : UINT {
    VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D,
    VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13, VK_CAPITAL = 0x14,
    VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23,
    VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28,
    VK_SNAPSHOT = 0x2C, VK_INSERT = 0x2D, VK_DELETE = 0x2E,
    VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_F12 = 0x7B, VK_NUMLOCK = 0x90, VK_SCROLL = 0x91,
    VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD,
    VK_OEM_PERIOD = 0xBE, VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB, VK_OEM_5 = 0xDC,
    VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE,
};

// ---- Window classes and windows --------------------------------------------------------
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);

struct WNDCLASSEXA {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    const char* lpszMenuName;
    const char* lpszClassName;
    HICON hIconSm;
};

enum : UINT { CS_DBLCLKS = 0x0008 };
enum : DWORD {
    WS_POPUP = 0x80000000u,
    WS_VISIBLE = 0x10000000u,
    WS_CAPTION = 0x00C00000u,
    WS_SYSMENU = 0x00080000u,
    WS_EX_APPWINDOW = 0x00040000u,
};
enum : int { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOW = 5 };
enum : UINT { SWP_NOSIZE = 0x0001, SWP_NOMOVE = 0x0002, SWP_NOZORDER = 0x0004, SWP_SHOWWINDOW = 0x0040 };
#define HWND_TOP (static_cast<HWND>(nullptr))
enum : int { GCL_HICON = -14 };
#define IDC_ARROW (reinterpret_cast<const char*>(32512))
enum : int { BLACK_BRUSH = 4 };

// A window with a caption is the client area plus a 3-pixel frame on each side and a
// 27-pixel caption on top: 806 x 630 outside gives the 800 x 600 client area.
constexpr int kCaptionFrameX = 3;
constexpr int kCaptionFrameTop = 27;
constexpr int kCaptionFrameBottom = 3;

ATOM RegisterClassExA(const WNDCLASSEXA* wc);  // 0 when the name is taken or missing
BOOL UnregisterClassA(const char* className, HINSTANCE inst);  // 0 when not registered
// Sends WM_CREATE before it returns; a WM_CREATE result of -1 destroys the window and gives null.
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE inst,
                     void* param);
BOOL DestroyWindow(HWND hwnd);  // sends WM_DESTROY inside the call; 0 for a dead handle
BOOL IsWindow(HWND hwnd);       // 1 while the handle names a live window
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);  // WM_CLOSE destroys
BOOL ShowWindow(HWND hwnd, int cmd);   // returns whether the window was visible before
BOOL IsWindowVisible(HWND hwnd);
BOOL UpdateWindow(HWND hwnd);          // sends WM_PAINT at once when the window needs painting
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);  // marks the whole window
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);  // validates the window
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags);
BOOL SetWindowTextA(HWND hwnd, const char* text);
int GetWindowTextA(HWND hwnd, char* buf, int max);  // copies at most max-1 bytes and a NUL
BOOL GetClientRect(HWND hwnd, RECT* rect);          // (0, 0, client width, client height)
BOOL GetWindowRect(HWND hwnd, RECT* rect);          // the outer rectangle in screen pixels
BOOL ClientToScreen(HWND hwnd, POINT* pt);
BOOL ScreenToClient(HWND hwnd, POINT* pt);  // screen pixels to the client area's; 0 for a dead handle
DWORD SetClassLongA(HWND hwnd, int index, LONG value);  // icons do not exist here: returns 0
HICON LoadIconA(HINSTANCE inst, const char* name);      // null: there are no icon resources
HCURSOR LoadCursorA(HINSTANCE inst, const char* name);
HGDIOBJ GetStockObject(int which);
// Top-level windows of this process, oldest first. Other programs' windows are not visible.
BOOL EnumWindows(WNDENUMPROC proc, LPARAM param);
HWND FindWindowA(const char* className, const char* title);  // null arguments match anything
HWND GetForegroundWindow();  // the window last brought to the front while it lives, else the oldest
BOOL SetForegroundWindow(HWND hwnd);  // raises the window and makes it the foreground; 0 for a dead handle

// ---- Message queue (one per process, like the client's one thread) ---------------------
enum : UINT { PM_NOREMOVE = 0, PM_REMOVE = 1 };
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);  // any thread; 0 for a dead window
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);  // window thread only
// Looks at the queue without waiting; first/last 0 means every message.
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove);
BOOL GetMessageA(MSG* msg, HWND hwnd, UINT first, UINT last);  // waits; 0 for WM_QUIT
BOOL WaitMessage();  // returns when a message, a socket event or input is there; no CPU meanwhile
BOOL TranslateMessage(const MSG* msg);  // posts WM_CHAR for the control keys a key-down gives
LRESULT DispatchMessageA(const MSG* msg);
void PostQuitMessage(int exitCode);

// Key state as the queued key messages left it: bit 0x8000 while down, bit 1 toggled.
SHORT GetKeyState(int vk);
SHORT GetAsyncKeyState(int vk);

// ---- Cursor and message boxes ----------------------------------------------------------
int ShowCursor(BOOL show);         // the display counter after the change; shown while >= 0
BOOL SetCursorPos(int x, int y);   // screen coordinates
BOOL GetCursorPos(POINT* pt);
enum : UINT { MB_OK = 0x0, MB_ICONHAND = 0x10, MB_ICONEXCLAMATION = 0x30, MB_ICONASTERISK = 0x40 };
enum : int { IDOK = 1 };
// Blocks until dismissed: an SDL message box with a display, standard error headless.
int MessageBoxExA(HWND owner, const char* text, const char* caption, UINT type, WORD lang);
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

// ---- GDI objects (contexts, bitmaps and text drawing: platform/gdi.h) ------------------
enum : int { FW_NORMAL = 400, DEFAULT_CHARSET = 1, OUT_DEFAULT_PRECIS = 0, CLIP_DEFAULT_PRECIS = 0,
             DEFAULT_QUALITY = 0, NONANTIALIASED_QUALITY = 3, FIXED_PITCH = 1, FF_DONTCARE = 0 };
// A font of fixed cells: height rows (negative taken as positive, 0 as 12) and width columns
// a byte (0: half the height), both at most 256, drawn 1-bit with a Traditional Chinese font
// found through fontconfig; when none is found the font still exists and draws no glyphs.
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const char* face);
// Frees a font, brush or bitmap; one still selected into a context is freed when the context
// lets it go. 0 for a stock, unknown or context handle.
BOOL DeleteObject(HGDIOBJ obj);

// ---- Clocks, timers, sleeping ----------------------------------------------------------
DWORD timeGetTime();  // milliseconds since an arbitrary start; wraps like a u32
struct TIMECAPS {
    UINT wPeriodMin;
    UINT wPeriodMax;
};
enum : MMRESULT { TIMERR_NOERROR = 0, TIMERR_NOCANDO = 97 };
MMRESULT timeGetDevCaps(TIMECAPS* caps, UINT size);  // period 1 to 1000000 ms
MMRESULT timeBeginPeriod(UINT period);
MMRESULT timeEndPeriod(UINT period);  // TIMERR_NOCANDO without a matching begin
using LPTIMECALLBACK = void (*)(UINT id, UINT msg, uintptr_t user, uintptr_t dw1, uintptr_t dw2);
enum : UINT { TIME_ONESHOT = 0, TIME_PERIODIC = 1 };
// Runs the callback on a thread of its own every period ms (fixed rate, missed periods are
// not caught up). Returns the timer id, 0 on failure.
UINT timeSetEvent(UINT period, UINT resolution, LPTIMECALLBACK proc, uintptr_t user, UINT flags);
// After it returns the callback never runs again (a running call has finished). Called from
// the callback itself, it only stops later calls.
MMRESULT timeKillEvent(UINT id);
void Sleep(DWORD ms);
struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;  // 1..12
    WORD wDayOfWeek;  // 0 Sunday
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
void GetLocalTime(SYSTEMTIME* st);  // the local date and time

// ---- COM -------------------------------------------------------------------------------
HRESULT CoInitialize(void* reserved);  // S_OK the first time, S_FALSE when already done
void CoUninitialize();
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;

// ---- Memory ----------------------------------------------------------------------------
enum : UINT { GMEM_FIXED = 0x0000, GMEM_ZEROINIT = 0x0040, GPTR = 0x0040 };
void* GlobalAlloc(UINT flags, size_t bytes);  // null on failure; zeroed with GMEM_ZEROINIT
void* GlobalFree(void* block);                // null on success

// ---- Files and paths -------------------------------------------------------------------
// Paths above the layer use "\" and the game data's letter case may differ from the disk:
// PathToHost maps "\" to "/" and, where a component does not exist as written, takes the
// one entry of its directory that matches it without regard to case. New files keep the
// name as given. Returns 0 when the result does not fit.
BOOL PathToHost(const char* path, char* out, size_t outSize);
DWORD GetCurrentDirectoryA(DWORD size, char* buf);  // length, or the size needed when too small
BOOL SetCurrentDirectoryA(const char* path);
FILE* FileOpen(const char* path, const char* mode);  // fopen on the mapped path
enum : DWORD { GENERIC_READ = 0x80000000u, GENERIC_WRITE = 0x40000000u };
enum : DWORD { FILE_SHARE_READ = 1, FILE_SHARE_WRITE = 2 };
enum : DWORD { CREATE_NEW = 1, CREATE_ALWAYS = 2, OPEN_EXISTING = 3, OPEN_ALWAYS = 4 };
enum : DWORD { FILE_ATTRIBUTE_NORMAL = 0x80 };
enum : DWORD { FILE_BEGIN = 0, FILE_CURRENT = 1, FILE_END = 2 };
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;
HANDLE CreateFileA(const char* path, DWORD access, DWORD share, void* security, DWORD creation,
                   DWORD flags, HANDLE tmpl);  // INVALID_HANDLE_VALUE on failure
BOOL ReadFile(HANDLE f, void* buf, DWORD toRead, DWORD* read, void* overlapped);
BOOL WriteFile(HANDLE f, const void* buf, DWORD toWrite, DWORD* written, void* overlapped);
DWORD GetFileSize(HANDLE f, DWORD* high);
DWORD SetFilePointer(HANDLE f, LONG dist, LONG* high, DWORD method);
BOOL CloseHandle(HANDLE h);
BOOL DeleteFileA(const char* path);
enum : DWORD { MOVEFILE_REPLACE_EXISTING = 1 };
BOOL MoveFileExA(const char* from, const char* to, DWORD flags);  // atomic rename when possible
BOOL CreateDirectoryA(const char* path, void* security);  // 0 when it exists or cannot be made
DWORD GetLastError();
enum : DWORD { ERROR_SUCCESS = 0, ERROR_FILE_NOT_FOUND = 2, ERROR_ACCESS_DENIED = 5,
               ERROR_INVALID_HANDLE = 6, ERROR_INVALID_PARAMETER = 87, ERROR_ALREADY_EXISTS = 183,
               ERROR_MORE_DATA = 234,
               ERROR_CANTWRITE = 1013,  // the store file could not be written; nothing changed
               ERROR_KEY_DELETED = 1018 };

// ---- File mapping (read-only) ----------------------------------------------------------
enum : DWORD { PAGE_READONLY = 0x02 };
enum : DWORD { FILE_MAP_READ = 0x0004 };
enum : DWORD { ERROR_FILE_INVALID = 1006 };
// A read-only mapping of an open file (PAGE_READONLY only); a size of 0, 0 takes the whole
// file. Null for an empty file (ERROR_FILE_INVALID), a size beyond the file's or a bad handle.
// Closed with CloseHandle; views stay valid until they are unmapped.
HANDLE CreateFileMappingA(HANDLE file, void* security, DWORD protect, DWORD maxSizeHigh,
                          DWORD maxSizeLow, const char* name);
// A read-only view of the mapping from the offset (a multiple of 65536) for bytes (0: to its
// end); null when that runs past the mapping.
void* MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow,
                    size_t bytes);
BOOL UnmapViewOfFile(const void* view); // 0 for an address no view starts at

// Reads key from [section] of an ini file. Missing file, section or key: copies the default
// (empty for null). Copies at most size-1 bytes and a NUL; returns the bytes copied.
// Section and key names compare without regard to case; blanks around the value are cut.
DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* def, char* buf,
                               DWORD size, const char* file);

// ---- Processes -------------------------------------------------------------------------
struct STARTUPINFOA {
    DWORD cb;
    DWORD dwFlags;
    WORD wShowWindow;
};
struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
enum : DWORD { NORMAL_PRIORITY_CLASS = 0x20 };
// Starts a program and returns at once (no shell): the program is app, or the command line's
// first word when app is null, found on PATH; the command line is split at blanks, a part in
// double quotes kept whole, its first word being the program's own name. "explorer.exe" is the
// desktop's opener ($ORVANE_OPENER, else xdg-open). The two handles are closed with
// CloseHandle. 0 (nothing started) when the program cannot be started.
BOOL CreateProcessA(const char* app, char* cmdLine, void* processAttr, void* threadAttr,
                    BOOL inheritHandles, DWORD flags, void* env, const char* dir,
                    STARTUPINFOA* startup, PROCESS_INFORMATION* info);

// ---- Code page 950 ---------------------------------------------------------------------
BOOL IsDBCSLeadByte(BYTE b);  // Big5 lead bytes 0x81 to 0xFE

// ---- Program entry ---------------------------------------------------------------------
// The client's WinMain; the platform's main() calls it with the arguments joined by blanks.
int WinMain(HINSTANCE inst, HINSTANCE prev, char* cmdLine, int showCmd);
