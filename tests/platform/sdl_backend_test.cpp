// The SDL backend's translation of events into window messages, without a display: SDL's
// dummy video driver, events pushed into SDL's queue or handed to the translation directly.
#include "platform/win/backend_sdl.h"
#include "platform/internal.h"
#include "platform/testing.h"
#include "tests/support/window_recorder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Whichever way an event goes in, the result is read from RecordedMessages after the message queue
// has been pumped. The event builders fill in the fixture's window ID, and a test that uses
// another window has to overwrite it.
class SdlBackendTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // SDL picks its video driver when the video system starts, so the variable has to be set
        // before the first window is created.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        TestPlatformReset();
        TestBackendSelect("sdl");
        RecordedMessages().clear();
        hwnd_ = RecorderWindowCreate("Sdl");
        ASSERT_NE(hwnd_, nullptr);
        // Checked before the cast below, because backendData is an SDL_Window only when the SDL
        // backend made the window.
        ASSERT_STREQ(TestBackendName(), "sdl");
        window_ = static_cast<SDL_Window*>(hwnd_->backendData);
        ASSERT_NE(window_, nullptr);
        id_ = SDL_GetWindowID(window_);
        // Creating the window may record messages of its own. They are cleared so that each test
        // sees only what its events cause.
        RecordedMessages().clear();
    }
    void TearDown() override {
        TestPlatformReset();
        TestBackendSelect(nullptr);
    }

    // The timestamp comes from the caller, so the double-click tests can place presses
    // milliseconds or seconds apart without waiting.
    SDL_Event Button(Uint32 type, Uint8 button, int x, int y, Uint32 time) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = id_;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        e.button.timestamp = time;
        return e;
    }
    // Sets the key symbol and leaves the scancode at zero, so the tests cover a translation that
    // goes by symbol.
    SDL_Event Key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = id_;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat;
        return e;
    }
    SDL_Event Window(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = id_;
        e.window.event = event;
        return e;
    }
    // Returns the message numbers in the order they were recorded. It does not clear the record,
    // so a second call also returns the earlier ones, and tests clear it themselves between steps.
    std::vector<UINT> Pump() {
        TestPumpMessages();
        std::vector<UINT> k;
        for (const RecordedMessage& m : RecordedMessages()) k.push_back(m.msg);
        return k;
    }

    HWND hwnd_ = nullptr;
    SDL_Window* window_ = nullptr;
    Uint32 id_ = 0;
};

}  // namespace

TEST_F(SdlBackendTest, PushedEventsArriveThroughTheQueue) {
    SDL_Event e = Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 6, 0);
    SDL_PushEvent(&e);
    e = Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 5, 6, 0);
    SDL_PushEvent(&e);
    e = Window(SDL_WINDOWEVENT_CLOSE);
    SDL_PushEvent(&e);
    // The press comes at a new position and so brings a WM_MOUSEMOVE first; the release at the
    // same place does not. The close event also ends the window, which adds WM_DESTROY.
    EXPECT_EQ(Pump(), (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_CLOSE, WM_DESTROY}));
    auto down = RecordedOf(WM_LBUTTONDOWN);
    EXPECT_EQ(GET_X_LPARAM(down[0].lParam), 5);
    EXPECT_EQ(GET_Y_LPARAM(down[0].lParam), 6);
    EXPECT_TRUE(down[0].wParam & MK_LBUTTON);
}

TEST_F(SdlBackendTest, MoveComesBeforeAButtonOnlyWhenThePositionChanged) {
    // The first press moves to (10, 10), the release there moves nothing, and the release at x =
    // 12 moves again. That second release is passed on although no press came before it.
    SdlTranslateEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 10, 1000));
    SdlTranslateEvent(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 10, 10, 1050));
    SdlTranslateEvent(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 12, 10, 1060));
    EXPECT_EQ(Pump(), (std::vector<UINT>{WM_MOUSEMOVE, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MOUSEMOVE, WM_RBUTTONUP}));
}

TEST_F(SdlBackendTest, DoubleClicksByTimeAndPlace) {
    // secondTime is on the same scale as the first press at 1000, so 1000 + 400 means 400 ms
    // later. The limit itself still counts as a double click and one millisecond more does not. In
    // the last case the time would do, so the distance alone decides.
    struct Case {
        const char* name;
        Uint32 secondTime;
        int secondX;
        UINT want;
    } cases[] = {
        {"quick second press", 1000 + 400, 50, WM_LBUTTONDBLCLK},
        {"at the limit", 1000 + kDoubleClickMs, 50, WM_LBUTTONDBLCLK},
        {"too late", 1000 + kDoubleClickMs + 1, 50, WM_LBUTTONDOWN},
        {"too far", 1000 + 100, 50 + kDoubleClickSlop + 1, WM_LBUTTONDOWN},
    };
    Uint32 base = 0;
    for (const Case& c : cases) {
        // The presses of one case lie around base + 1000, so ten seconds between cases keep a
        // press from pairing with one of the case before.
        base += 10000;  // far from the previous case
        RecordedMessages().clear();
        SdlTranslateEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 50, base + 1000));
        SdlTranslateEvent(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 50, 50, base + 1010));
        SdlTranslateEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, c.secondX, 50, base + c.secondTime));
        Pump();
        std::vector<UINT> presses;
        // Keeps the presses only. Moves, and a release left over from the previous case, do not
        // matter here.
        for (const RecordedMessage& m : RecordedMessages())
            if (m.msg == WM_LBUTTONDOWN || m.msg == WM_LBUTTONDBLCLK) presses.push_back(m.msg);
        EXPECT_EQ(presses, (std::vector<UINT>{WM_LBUTTONDOWN, c.want})) << c.name;
        SdlTranslateEvent(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, c.secondX, 50, base + c.secondTime + 5));
    }
    // A third quick press after a double click starts a new click.
    RecordedMessages().clear();
    // Three presses 100 ms apart give down, double click, down. The second press uses up the
    // first, so the third has nothing to pair with.
    SdlTranslateEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 50, 90000));
    SdlTranslateEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 50, 90100));
    SdlTranslateEvent(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 50, 50, 90200));
    Pump();
    EXPECT_EQ(RecordedOf(WM_LBUTTONDBLCLK).size(), 1u);
    EXPECT_EQ(RecordedOf(WM_LBUTTONDOWN).size(), 2u);
}

TEST_F(SdlBackendTest, NoDoubleClicksWithoutTheClassStyle) {
    // The last argument is the class style, and 0 leaves out CS_DBLCLKS. Two presses 100 ms apart
    // at one spot then stay two plain presses.
    HWND plain = RecorderWindowCreate("Plain", WS_POPUP | WS_CAPTION, 0);
    Uint32 id = SDL_GetWindowID(static_cast<SDL_Window*>(plain->backendData));
    RecordedMessages().clear();
    for (Uint32 t : {100u, 200u}) {
        SDL_Event e = Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1, t);
        e.button.windowID = id;
        SdlTranslateEvent(e);
    }
    Pump();
    EXPECT_EQ(RecordedOf(WM_LBUTTONDOWN).size(), 2u);
    EXPECT_TRUE(RecordedOf(WM_LBUTTONDBLCLK).empty());
}

TEST_F(SdlBackendTest, WheelNotchesArePlusOrMinus120) {
    // A wheel step of 2 in one SDL event becomes one message with 240, not two with 120. The sign
    // is kept, so rolling back gives -120.
    for (int y : {1, -1, 2}) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = id_;
        e.wheel.y = y;
        SdlTranslateEvent(e);
    }
    Pump();
    auto wheels = RecordedOf(WM_MOUSEWHEEL);
    ASSERT_EQ(wheels.size(), 3u);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[0].wParam), 120);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[1].wParam), -120);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[2].wParam), 240);
}

TEST_F(SdlBackendTest, KeysGiveVirtualKeysRepeatsAndCharacters) {
    // The key press alone yields no WM_CHAR for a letter; the text event that follows does. Making
    // one from both would type each letter twice. Backspace brings no text event, so its character
    // comes from the key message.
    SdlTranslateEvent(Key(SDL_KEYDOWN, SDLK_a));
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = id_;
    strcpy(text.text.text, "a");
    SdlTranslateEvent(text);
    SdlTranslateEvent(Key(SDL_KEYDOWN, SDLK_a, true));
    SdlTranslateEvent(Key(SDL_KEYUP, SDLK_a));
    SdlTranslateEvent(Key(SDL_KEYDOWN, SDLK_BACKSPACE));
    SdlTranslateEvent(Key(SDL_KEYDOWN, SDLK_F12));
    // Key state follows the events as they are translated, before any message is pumped: A has
    // gone up again and F12 is still down. Bit 0x8000 means the key is down.
    EXPECT_EQ(GetKeyState('A') & 0x8000, 0);
    EXPECT_NE(GetKeyState(VK_F12) & 0x8000, 0);
    EXPECT_EQ(Pump(), (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYDOWN, WM_KEYUP, WM_KEYDOWN, WM_CHAR, WM_KEYDOWN}));
    const auto& m = RecordedMessages();
    EXPECT_EQ(m[0].wParam, static_cast<WPARAM>('A'));
    EXPECT_EQ(m[0].lParam & (1 << 30), 0);  // first press
    EXPECT_EQ(m[1].wParam, static_cast<WPARAM>('a'));
    EXPECT_NE(m[2].lParam & (1 << 30), 0);  // auto-repeat: the key was already down
    EXPECT_EQ(m[4].wParam, static_cast<WPARAM>(VK_BACK));
    EXPECT_EQ(m[5].wParam, static_cast<WPARAM>('\b'));  // made by TranslateMessage
    EXPECT_EQ(m[6].wParam, static_cast<WPARAM>(VK_F12));
}

TEST_F(SdlBackendTest, ChineseTextBecomesBig5Characters) {
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    text.text.windowID = id_;
    strcpy(text.text.text, "\xE4\xB8\xAD");  // U+4E2D, Big5 A4 A4
    SdlTranslateEvent(text);
    Pump();
    auto chars = RecordedOf(WM_CHAR);
    // Three bytes of UTF-8 become one Big5 character, sent as two WM_CHAR messages of one byte
    // each.
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_EQ(chars[0].wParam, 0xA4u);
    EXPECT_EQ(chars[1].wParam, 0xA4u);
}

TEST_F(SdlBackendTest, WindowEventsBecomeActivationFocusPaintAndClose) {
    // Showing and updating first gets the window's initial messages out of the way. The WM_PAINT
    // expected below must then come from the exposed event.
    ShowWindow(hwnd_, SW_SHOW);
    UpdateWindow(hwnd_);
    RecordedMessages().clear();
    SdlTranslateEvent(Window(SDL_WINDOWEVENT_FOCUS_GAINED));
    SdlTranslateEvent(Window(SDL_WINDOWEVENT_FOCUS_LOST));
    SdlTranslateEvent(Window(SDL_WINDOWEVENT_EXPOSED));
    std::vector<UINT> k = Pump();
    // Gaining focus gives the first three messages, losing it the next three, and the exposed
    // event the paint. Entries 1 and 3 are therefore the two WM_ACTIVATE messages looked at below.
    EXPECT_EQ(k, (std::vector<UINT>{WM_ACTIVATEAPP, WM_ACTIVATE, WM_SETFOCUS, WM_ACTIVATE, WM_ACTIVATEAPP,
                                    WM_KILLFOCUS, WM_PAINT}));
    EXPECT_EQ(LOWORD(RecordedMessages()[1].wParam), WA_ACTIVE);
    EXPECT_EQ(LOWORD(RecordedMessages()[3].wParam), WA_INACTIVE);
    RecordedMessages().clear();
    SdlTranslateEvent(Window(SDL_WINDOWEVENT_CLOSE));
    Pump();
    EXPECT_FALSE(IsWindow(hwnd_));
}

// A plain TEST, because the lookup needs neither a window nor a running backend. Left and right
// modifiers fold into one code, keypad Enter equals Return, and an unknown key gives 0. Both ends
// of the keypad are tried because SDL numbers its digits 1 to 9 and then 0, unlike Windows.
TEST(SdlKeys, VirtualKeyTable) {
    struct Case {
        SDL_Keycode sym;
        unsigned vk;
    } cases[] = {{SDLK_z, 'Z'}, {SDLK_7, '7'}, {SDLK_F1, VK_F1}, {SDLK_F12, VK_F12}, {SDLK_RETURN, VK_RETURN},
                 {SDLK_KP_ENTER, VK_RETURN}, {SDLK_ESCAPE, VK_ESCAPE}, {SDLK_LCTRL, VK_CONTROL},
                 {SDLK_RSHIFT, VK_SHIFT}, {SDLK_KP_0, VK_NUMPAD0}, {SDLK_KP_9, VK_NUMPAD0 + 9},
                 {SDLK_PRINTSCREEN, VK_SNAPSHOT}, {SDLK_UNKNOWN, 0}};
    for (const Case& c : cases) EXPECT_EQ(SdlVirtualKey(c.sym), c.vk) << c.sym;
}
