// A real window through SDL2: SDL events become window messages, the wait sleeps in
// SDL_WaitEvent and posts from other threads wake it with a user event.
#include "platform/win/backend_sdl.h"
#include "platform/internal.h"

#include <cstdlib>
#include <cstring>

namespace {

// Bridges SDL2 and the window-message model in both directions. Pump and Wait take events from the
// SDL queue and hand them to SdlTranslateEvent, which finds the target WindowObject and posts
// messages to it. The Window functions push a record's title, position and visibility out to its
// SDL window, and Present draws its pixels. Each SDL window carries a pointer back to its
// WindowObject, while backendData points the other way. Mouse position, held buttons and click
// history live in one shared gMouse. Start has to succeed first, since it initialises SDL and
// registers the event type that Wake pushes.
Uint32 gWakeEvent = 0;
bool gStarted = false;

// The arrays are indexed by button: 1 left, 2 right, 3 middle, with slot 0 standing for a button
// that has no message. The position starts at -1, -1 so that a first event at 0, 0 still counts as
// a move.
struct MouseState {
    HWND hwnd = nullptr;
    int x = -1, y = -1;      // last position posted, client pixels
    Uint32 lastDownTime[4] = {0, 0, 0, 0};
    int lastDownX[4] = {0, 0, 0, 0}, lastDownY[4] = {0, 0, 0, 0};
    bool lastWasDouble[4] = {false, false, false, false};
    bool havePrev[4] = {false, false, false, false};
    WPARAM buttons = 0;
};
MouseState gMouse;

// Null when the record has no SDL window, which callers must check before passing it to SDL.
SDL_Window* SdlWindow(WindowObject* w) { return static_cast<SDL_Window*>(w->backendData); }
void ScreenFree(SDL_Window* s);

// An event whose window id SDL does not know goes to the first top-level window instead of being
// dropped. The result can still be null, so the event handlers test it.
WindowObject* WindowForSdl(Uint32 id) {
    SDL_Window* sw = SDL_GetWindowFromID(id);
    if (!sw) return WindowFromHandle(WindowFirstTopLevel());
    return WindowFromHandle(static_cast<WindowObject*>(SDL_GetWindowData(sw, "orvane")));
}

// SDL reports window pixels; a full-screen window may be larger than the client area the
// client draws, so positions are scaled to the client area.
void ToClient(WindowObject* w, int wx, int wy, int* cx, int* cy) {
    int cw, ch;
    WindowClientSize(w, &cw, &ch);
    // Starting from the client size makes the scale 1:1 when there is no SDL window. With an
    // 800-wide client in a 1600-wide window, a wx of 400 becomes 400 * 800 / 1600 = 200.
    int sw = cw, sh = ch;
    if (SDL_Window* s = SdlWindow(w)) SDL_GetWindowSize(s, &sw, &sh);
    *cx = sw > 0 ? wx * cw / sw : wx;
    *cy = sh > 0 ? wy * ch / sh : wy;
}

WPARAM KeyFlags() {
    WPARAM f = gMouse.buttons;
    SDL_Keymod m = SDL_GetModState();
    if (m & KMOD_SHIFT) f |= MK_SHIFT;
    if (m & KMOD_CTRL) f |= MK_CONTROL;
    return f;
}

// Takes client coordinates. The platform's cursor is kept in screen coordinates, so the window
// position and the client origin are added for it: a window at 100 with a client offset of 4 and x
// = 46 gives 150.
void PostMouseMove(WindowObject* w, int x, int y) {
    gMouse.x = x, gMouse.y = y;
    int dx, dy;
    WindowClientOrigin(w, &dx, &dy);
    PlatformCursorMoved(w->x + dx + x, w->y + dy + y);
    PostMessageA(w, WM_MOUSEMOVE, KeyFlags(), MAKELPARAM(x, y));
}

void OnButton(const SDL_MouseButtonEvent& b, bool down) {
    WindowObject* w = WindowForSdl(b.windowID);
    if (!w) return;
    int x, y;
    ToClient(w, b.x, b.y, &x, &y);
    // The press or release must find the pointer already in place, so a changed position is posted
    // as a move first. This also happens for buttons that are ignored just below.
    if (x != gMouse.x || y != gMouse.y) PostMouseMove(w, x, y);
    int idx = b.button == SDL_BUTTON_LEFT ? 1 : b.button == SDL_BUTTON_RIGHT ? 2 : b.button == SDL_BUTTON_MIDDLE ? 3 : 0;
    if (!idx) return;
    static const UINT kDown[4] = {0, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static const UINT kUp[4] = {0, WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    static const UINT kDbl[4] = {0, WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
    static const WPARAM kMk[4] = {0, MK_LBUTTON, MK_RBUTTON, MK_MBUTTON};
    static const int kVk[4] = {0, VK_LBUTTON, VK_RBUTTON, 0x04};
    if (down) {
        // Set before KeyFlags runs, so the down message includes its own button; the release
        // branch clears the bit first, so the up message does not.
        gMouse.buttons |= kMk[idx];
        // A double click needs a window class that asks for it and an earlier press of the same
        // button that is close enough in time and on both axes. A press that follows a double
        // click never pairs with it, so four quick presses give down, double, down, double. The
        // timestamp subtraction is unsigned and stays right when SDL's tick counter wraps.
        bool dbl = (w->classStyle & CS_DBLCLKS) && gMouse.havePrev[idx] && !gMouse.lastWasDouble[idx] &&
                   b.timestamp - gMouse.lastDownTime[idx] <= kDoubleClickMs &&
                   abs(x - gMouse.lastDownX[idx]) <= kDoubleClickSlop &&
                   abs(y - gMouse.lastDownY[idx]) <= kDoubleClickSlop;
        gMouse.havePrev[idx] = true;
        gMouse.lastWasDouble[idx] = dbl;
        gMouse.lastDownTime[idx] = b.timestamp;
        gMouse.lastDownX[idx] = x, gMouse.lastDownY[idx] = y;
        PlatformKeyStateSet(kVk[idx], true);
        PostMessageA(w, dbl ? kDbl[idx] : kDown[idx], KeyFlags(), MAKELPARAM(x, y));
    } else {
        gMouse.buttons &= ~kMk[idx];
        PlatformKeyStateSet(kVk[idx], false);
        PostMessageA(w, kUp[idx], KeyFlags(), MAKELPARAM(x, y));
    }
}

// The key state is updated before the message is posted. Keys without a virtual-key code change
// nothing and post nothing.
void OnKey(const SDL_KeyboardEvent& k, bool down) {
    WindowObject* w = WindowForSdl(k.windowID);
    if (!w) return;
    unsigned vk = SdlVirtualKey(k.keysym.sym);
    if (!vk) return;
    PlatformKeyStateSet(static_cast<int>(vk), down);
    if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) {
        // Windows also keeps the left/right keys; the client asks only for the generic ones.
    }
    // The Alt key itself counts as Alt even if the modifier bits no longer show it, so its own
    // release still goes out as WM_SYSKEYUP.
    bool alt = (k.keysym.mod & KMOD_ALT) || vk == VK_MENU;
    // Packs the message's lParam: repeat count 1 in the low word, the low byte of the SDL scancode
    // from bit 16, Alt in bit 29, "was already down" in bit 30 and "being released" in bit 31. A
    // release sets both of the last two.
    LPARAM lp = 1 | (static_cast<LPARAM>(k.keysym.scancode & 0xFF) << 16);
    if (alt) lp |= 1 << 29;
    if (down && k.repeat) lp |= 1 << 30;
    if (!down) lp |= (1 << 30) | (static_cast<LPARAM>(1) << 31);
    UINT msg = alt ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    PostMessageA(w, msg, vk, lp);
}

void OnText(const SDL_TextInputEvent& t) {
    WindowObject* w = WindowForSdl(t.windowID);
    if (!w) return;
    std::string bytes = Utf8ToBig5(t.text);
    // One message goes out per byte, so a two-byte Big5 character arrives as two consecutive
    // WM_CHAR messages, lead byte first. The unsigned type keeps bytes above 0x7F from being
    // sign-extended in wParam.
    for (unsigned char c : bytes) PostMessageA(w, WM_CHAR, c, 1);
}

void OnWindow(const SDL_WindowEvent& e) {
    WindowObject* w = WindowForSdl(e.windowID);
    if (!w) return;
    switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE: PostMessageA(w, WM_CLOSE, 0, 0); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // Activation is announced before focus, for the application first and then the window. On
        // loss the window is deactivated before the application.
        PostMessageA(w, WM_ACTIVATEAPP, 1, 0);
        PostMessageA(w, WM_ACTIVATE, WA_ACTIVE, 0);
        PostMessageA(w, WM_SETFOCUS, 0, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        PostMessageA(w, WM_ACTIVATE, WA_INACTIVE, 0);
        PostMessageA(w, WM_ACTIVATEAPP, 0, 0);
        PostMessageA(w, WM_KILLFOCUS, 0, 0);
        break;
    // Nothing is drawn here; the whole client area is marked for repainting, without erasing the
    // background.
    case SDL_WINDOWEVENT_EXPOSED: InvalidateRect(w, nullptr, FALSE); break;
    case SDL_WINDOWEVENT_MOVED: {
        int dx, dy;
        WindowClientOrigin(w, &dx, &dy);
        // SDL reports where the client area is, while the record keeps the outer corner, so the
        // client origin is taken off. With an offset of 4, an event at 104 stores 100.
        // WindowCreate and WindowPlace add the same offset back.
        w->x = e.data1 - dx;
        w->y = e.data2 - dy;
        PostMessageA(w, WM_MOVE, 0, MAKELPARAM(e.data1, e.data2));
        break;
    }
    default: break;
    }
}

// Repeated calls return at once while started. The hints come before SDL_Init because SDL reads
// them during initialisation.
bool Start() {
    if (gStarted) return true;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // SIGINT/SIGTERM are the loop's own
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
    // A registered type cannot collide with SDL's own events, and SdlTranslateEvent lets it fall
    // through to its default case: its only effect is to end the wait.
    gWakeEvent = SDL_RegisterEvents(1);
    // SDL_TEXTINPUT events, the source of WM_CHAR here, arrive only while text input is on.
    SDL_StartTextInput();
    gMouse = MouseState{};
    gStarted = true;
    return true;
}

void Stop() {
    if (!gStarted) return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    gStarted = false;
}

// The window starts hidden and appears only through WindowShow. On failure backendData is left
// untouched and false is returned.
bool WindowCreate(WindowObject* w) {
    int cw, ch;
    WindowClientSize(w, &cw, &ch);
    Uint32 flags = SDL_WINDOW_HIDDEN;
    // WS_CAPTION is made of two bits, so both must be set; testing for nonzero would take a plain
    // border for a caption.
    bool caption = (w->style & WS_CAPTION) == WS_CAPTION;
    if (!caption) flags |= SDL_WINDOW_BORDERLESS;
    // Only a captionless popup with a client area of exactly 800x600 goes full screen. It takes
    // the desktop's resolution, which is why ToClient scales positions and Present stretches the
    // picture.
    if (!caption && (w->style & WS_POPUP) && cw == 800 && ch == 600) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    std::string title = Big5ToUtf8(w->title.c_str());
    int dx, dy;
    WindowClientOrigin(w, &dx, &dy);
    // SDL positions and sizes the client area, hence the added origin. An empty client area is
    // raised to one pixel in each direction.
    SDL_Window* s = SDL_CreateWindow(title.c_str(), w->x + dx, w->y + dy, cw > 0 ? cw : 1, ch > 0 ? ch : 1, flags);
    if (!s) return false;
    SDL_SetWindowData(s, "orvane", w);
    w->backendData = s;
    return true;
}

void WindowDestroy(WindowObject* w) {
    if (SDL_Window* s = SdlWindow(w)) {
        // Must come before SDL_DestroyWindow: the Screen is reached through the window's data, and
        // its renderer belongs to that window.
        ScreenFree(s);
        SDL_DestroyWindow(s);
    }
    // From here on SdlWindow returns null, and the other functions that take this record do
    // nothing to a window.
    w->backendData = nullptr;
    if (gMouse.hwnd == w) gMouse.hwnd = nullptr;
}

void WindowShow(WindowObject* w, bool show) {
    if (SDL_Window* s = SdlWindow(w)) show ? SDL_ShowWindow(s) : SDL_HideWindow(s);
}

void WindowRaise(WindowObject* w) {
    if (SDL_Window* s = SdlWindow(w)) SDL_RaiseWindow(s);
}

void WindowPlace(WindowObject* w) {
    SDL_Window* s = SdlWindow(w);
    if (!s) return;
    int dx, dy, cw, ch;
    WindowClientOrigin(w, &dx, &dy);
    WindowClientSize(w, &cw, &ch);
    SDL_SetWindowPosition(s, w->x + dx, w->y + dy);
    // A full-screen window keeps the desktop's size; only windowed ones follow the client size.
    if (!(SDL_GetWindowFlags(s) & SDL_WINDOW_FULLSCREEN_DESKTOP)) SDL_SetWindowSize(s, cw, ch);
}

void WindowTitle(WindowObject* w) {
    if (SDL_Window* s = SdlWindow(w)) SDL_SetWindowTitle(s, Big5ToUtf8(w->title.c_str()).c_str());
}

// Empties the queue without blocking, including events that arrive while it runs.
void Pump() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) SdlTranslateEvent(e);
}

void Wait() {
    SDL_Event e;
    // SDL_WaitEvent removes the event it returns, so it is translated here or it would be lost.
    // Any others stay queued for Pump.
    if (SDL_WaitEvent(&e)) SdlTranslateEvent(e);
}

// May be called from other threads, since SDL_PushEvent locks the queue itself.
void Wake() {
    SDL_Event e;
    memset(&e, 0, sizeof e);
    e.type = gWakeEvent;
    SDL_PushEvent(&e);
}

// Converts screen coordinates to positions in the first top-level window, the reverse of the sum
// in PostMouseMove. Without such a window the call does nothing.
void CursorPos(int x, int y) {
    HWND h = WindowFirstTopLevel();
    WindowObject* w = WindowFromHandle(h);
    if (!w || !SdlWindow(w)) return;
    int dx, dy;
    WindowClientOrigin(w, &dx, &dy);
    SDL_WarpMouseInWindow(SdlWindow(w), x - w->x - dx, y - w->y - dy);
}

void CursorShow(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

void MessageBox(const char* text, const char* caption, UINT type) {
    // The icon choice sits in bits 4 to 7 of the type, so it is compared as one masked value, not
    // bit by bit. Other icons, or none, show as information.
    Uint32 flags = (type & 0xF0) == MB_ICONHAND ? SDL_MESSAGEBOX_ERROR
                   : (type & 0xF0) == MB_ICONEXCLAMATION ? SDL_MESSAGEBOX_WARNING
                                                          : SDL_MESSAGEBOX_INFORMATION;
    std::string t = Big5ToUtf8(text), c = Big5ToUtf8(caption);
    if (SDL_ShowSimpleMessageBox(flags, c.c_str(), t.c_str(), nullptr) != 0)
        fprintf(stderr, "[%s] %s\n", c.c_str(), t.c_str());
}

// Drawing resources of one SDL window, created by its first Present, held in the window's data
// under "screen" and released by ScreenFree.
struct Screen {
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
};

void Present(WindowObject* w, const uint32_t* pixels, int width, int height, int pitch) {
    SDL_Window* s = SdlWindow(w);
    if (!s || !pixels) return;
    auto* screen = static_cast<Screen*>(SDL_GetWindowData(s, "screen"));
    if (!screen) {
        screen = new Screen;
        SDL_SetWindowData(s, "screen", screen);
    }
    // Tried again on each call while it is missing, so a failed creation only skips that frame.
    if (!screen->renderer) screen->renderer = SDL_CreateRenderer(s, -1, 0);
    if (!screen->renderer) return;
    // The texture is kept between frames and rebuilt only when the picture size changes.
    if (!screen->texture || screen->width != width || screen->height != height) {
        if (screen->texture) SDL_DestroyTexture(screen->texture);
        screen->texture = SDL_CreateTexture(screen->renderer, SDL_PIXELFORMAT_ARGB8888,
                                            SDL_TEXTUREACCESS_STREAMING, width, height);
        screen->width = width, screen->height = height;
    }
    if (!screen->texture) return;
    // The pitch comes in pixels, but SDL wants bytes, and each pixel takes four: 800 becomes 3200.
    SDL_UpdateTexture(screen->texture, nullptr, pixels, pitch * 4);
    SDL_RenderClear(screen->renderer);
    // Null rectangles stretch the whole texture over the whole window, so an 800x600 picture fills
    // a larger full-screen window.
    SDL_RenderCopy(screen->renderer, screen->texture, nullptr, nullptr);
    SDL_RenderPresent(screen->renderer);
}

void ScreenFree(SDL_Window* s) {
    auto* screen = static_cast<Screen*>(SDL_GetWindowData(s, "screen"));
    if (!screen) return;
    // The texture goes before the renderer that created it, because destroying a renderer also
    // frees its textures.
    if (screen->texture) SDL_DestroyTexture(screen->texture);
    if (screen->renderer) SDL_DestroyRenderer(screen->renderer);
    delete screen;
    SDL_SetWindowData(s, "screen", nullptr);
}

// Asks for the first display and falls back to 1024x768x32 if SDL cannot tell. Depth is reported
// only as 16 or 32, so a 24-bit format counts as 32.
void DesktopMode(int* width, int* height, int* bpp) {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        *width = 1024, *height = 768, *bpp = 32;
        return;
    }
    *width = mode.w;
    *height = mode.h;
    *bpp = SDL_BITSPERPIXEL(mode.format) <= 16 ? 16 : 32;
}

}  // namespace

void SdlTranslateEvent(const SDL_Event& e) {
    switch (e.type) {
    case SDL_MOUSEMOTION: {
        WindowObject* w = WindowForSdl(e.motion.windowID);
        if (!w) return;
        int x, y;
        ToClient(w, e.motion.x, e.motion.y, &x, &y);
        if (x != gMouse.x || y != gMouse.y) PostMouseMove(w, x, y);
        break;
    }
    case SDL_MOUSEBUTTONDOWN: OnButton(e.button, true); break;
    case SDL_MOUSEBUTTONUP: OnButton(e.button, false); break;
    case SDL_MOUSEWHEEL: {
        WindowObject* w = WindowForSdl(e.wheel.windowID);
        if (!w || e.wheel.y == 0) return;
        // Flipped ("natural") scrolling reports the opposite sign, so it is turned back.
        int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        POINT pt;
        GetCursorPos(&pt);
        // The signed wheel distance goes in the high word and the key flags in the low one. One
        // notch down is -1 * 120, stored as 0xFF88; the cast to WORD keeps the sign bits from
        // spreading further up.
        WPARAM wp = (KeyFlags() & 0xFFFF) | (static_cast<WPARAM>(static_cast<WORD>(notches * WHEEL_DELTA)) << 16);
        PostMessageA(w, WM_MOUSEWHEEL, wp, MAKELPARAM(pt.x, pt.y));
        break;
    }
    case SDL_KEYDOWN: OnKey(e.key, true); break;
    case SDL_KEYUP: OnKey(e.key, false); break;
    case SDL_TEXTINPUT: OnText(e.text); break;
    case SDL_WINDOWEVENT: OnWindow(e.window); break;
    default: break;
    }
}

// The ranges rely on SDL's key codes being consecutive: SDLK_c gives 'A' + 2 = 'C'. Keypad 0 is
// handled separately because SDL places it after keypad 9. Left and right modifiers share one
// code, and a result of 0 makes OnKey drop the key.
unsigned SdlVirtualKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
    if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
    if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + (k - SDLK_F1);
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return VK_NUMPAD0 + 1 + (k - SDLK_KP_1);
    switch (k) {
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return VK_SCROLL;
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    default: return 0;
    }
}

// The entries are matched by position, so their order must follow the members of Backend;
// WindowRaise comes last, apart from the other window functions.
const Backend kBackendSdl = {"sdl",      Start,      Stop,        WindowCreate, WindowDestroy,
                             WindowShow, WindowPlace, WindowTitle, Pump,        Wait,
                             Wake,       CursorPos,  CursorShow,  MessageBox,  Present,
                             DesktopMode, WindowRaise};
