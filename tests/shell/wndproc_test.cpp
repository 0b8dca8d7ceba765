#include "net/net.h"
#include "platform/testing.h"
#include "shell/shell.h"
#include "ui/keyboard.h"
#include "ui/ui.h"

#include <gtest/gtest.h>

#include <atomic>
#include <utility>
#include <vector>

namespace {

class WndProcTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TestPlatformReset();
        TestClockManual(true);
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = MainWndProc;
        wc.lpszClassName = "WndProcTest";
        RegisterClassExA(&wc);
        bGameReady = 0;
        bFullScreen = 0;
        hMainWnd = CreateWindowExA(0, "WndProcTest", "t", WS_POPUP | WS_CAPTION, 0, 0, 806, 630, nullptr,
                                   nullptr, nullptr, nullptr);
        ASSERT_NE(hMainWnd, nullptr);
        iClientPhase = PHASE_LOGIN;
        iClientState = STATE_LOGIN_DIALOG;
    }
    void TearDown() override {
        bGameReady = 0;  // the destroy handling must not stop a timer that never ran
        TestPlatformReset();
        TestQueueClear();
        TestClockManual(false);
        hMainWnd = nullptr;
        iSendQueueLen = 0;
    }
};

}  // namespace

TEST_F(WndProcTest, SendRuleByTheMillisecondClock) {
    // The flush itself belongs to the network; here the rule decides whether it is due:
    // a due flush with bytes queued leaves the send clock to the flush, an idle one resets it.
    struct Step {
        DWORD now;
        int queued;
        DWORD wantLastSend;
        DWORD wantSince;
    } steps[] = {
        {1000, 0, 1000, 0},     // idle, more than 200 ms since 0: reset
        {1150, 5, 1000, 150},   // a request queued 150 ms after: not yet
        {1200, 5, 1000, 200},   // exactly 200 is not enough
        {900, 0, 900, 200},     // the clock went backwards: only the send clock restarts
        {1100, 0, 900, 200},
        {1101, 0, 1101, 0},     // 201 with an empty queue: idle reset
    };
    dwLastSendTime = 0;
    for (const Step& s : steps) {
        TestClockSet(s.now);
        iSendQueueLen = s.queued;
        FrameTickSend();
        EXPECT_EQ(dwTickTime, s.now);
        EXPECT_EQ(dwLastSendTime, s.wantLastSend) << "at " << s.now;
        if (s.now != 900) {
            EXPECT_EQ(dwSinceSend, s.wantSince) << "at " << s.now;
        }
    }
    // Over the u32 wrap the tick only restarts the send clock.
    dwLastSendTime = 0xFFFFFF00u;
    TestClockSet(0xFFFFFFFFu);
    iSendQueueLen = 0;
    FrameTickSend();
    EXPECT_EQ(dwLastSendTime, 0xFFFFFFFFu);  // 255 ms idle: reset
    TestClockSet(5);  // wrapped: below the last send time, so only a reset
    FrameTickSend();
    EXPECT_EQ(dwLastSendTime, 5u);
}

TEST_F(WndProcTest, TickRearmsTheTimerFlag) {
    bTickArmed = 0;
    SendMessageA(hMainWnd, WM_FRAME_TICK, 0, 0);
    EXPECT_EQ(bTickArmed, 1u);
}

TEST_F(WndProcTest, RoutingResults) {
    struct Case {
        UINT msg;
        WPARAM wParam;
        LRESULT want;
    } cases[] = {
        {WM_MOVING, 0, 1},        {WM_SYSKEYDOWN, VK_F1 + 3, 0}, {WM_SYSKEYUP, VK_MENU, 0},
        {WM_MBUTTONDOWN, 0, 0},   {WM_IME_CONTROL, 0, 0},    {WM_ACTIVATEAPP, 1, 0},
        {WM_CHAR, 'a', 0},        {WM_KEYDOWN, 'A', 0},
    };
    for (const Case& c : cases) EXPECT_EQ(SendMessageA(hMainWnd, c.msg, c.wParam, 0), c.want) << c.msg;
    EXPECT_TRUE(IsWindow(hMainWnd));  // no system key reached the default handling
}

// The gates in front of the keyboard: keys go to the keyboard unless the input method is
// composing; characters from the login dialog (state 8) on, and never with CONTROL held.
namespace {
struct KeySpy {
    std::vector<std::pair<UINT, WPARAM>> calls;
    BOOL composing = FALSE;
};
KeySpy gKeys;
} // namespace

TEST_F(WndProcTest, KeyAndCharacterGates) {
    auto* keyDown = pfnKeyDown;
    auto* keyUp = pfnKeyUp;
    auto* keyChar = pfnKeyChar;
    auto* composing = pfnImeIsComposing;
    pfnKeyDown = [](HWND, WPARAM vk) { gKeys.calls.push_back({WM_KEYDOWN, vk}); };
    pfnKeyUp = [](HWND, WPARAM vk) { gKeys.calls.push_back({WM_KEYUP, vk}); };
    pfnKeyChar = [](HWND, WPARAM ch) {
        gKeys.calls.push_back({WM_CHAR, ch});
        return 0;
    };
    pfnImeIsComposing = [](HWND) { return gKeys.composing; };
    struct Case {
        UINT msg;
        DWORD state;
        DWORD ctrl;
        BOOL composing;
        bool reaches;
    } cases[] = {
        {WM_CHAR, STATE_LOGIN_FADEIN, 0, FALSE, false}, // before the login dialog
        {WM_CHAR, STATE_LOGO_SHOW, 0, FALSE, false},
        {WM_CHAR, STATE_LOGIN_DIALOG, 0, FALSE, true},
        {WM_CHAR, STATE_PLAY, 0, FALSE, true},
        {WM_CHAR, STATE_LOGIN_DIALOG, 1, FALSE, false}, // CONTROL held
        {WM_CHAR, STATE_PLAY, 1, FALSE, false},
        {WM_KEYDOWN, STATE_PLAY, 0, TRUE, false}, // the input method composes
        {WM_KEYDOWN, STATE_PLAY, 0, FALSE, true},
        {WM_KEYDOWN, STATE_LOGO_SHOW, 1, FALSE, true},
        {WM_KEYUP, STATE_PLAY, 0, TRUE, false},
        {WM_KEYUP, STATE_PLAY, 0, FALSE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.msg << " state " << c.state << " ctrl " << c.ctrl
                                          << " composing " << c.composing);
        gKeys = KeySpy{};
        gKeys.composing = c.composing;
        iClientState = c.state;
        bCtrlDown = c.ctrl;
        EXPECT_EQ(SendMessageA(hMainWnd, c.msg, 'k', 0), 0);
        if (c.reaches) {
            ASSERT_EQ(gKeys.calls.size(), 1u);
            EXPECT_EQ(gKeys.calls[0].first, c.msg);
            EXPECT_EQ(gKeys.calls[0].second, static_cast<WPARAM>('k'));
        } else {
            EXPECT_TRUE(gKeys.calls.empty());
        }
    }
    bCtrlDown = 0;
    pfnKeyDown = keyDown;
    pfnKeyUp = keyUp;
    pfnKeyChar = keyChar;
    pfnImeIsComposing = composing;
}

TEST_F(WndProcTest, FocusLossEndsTheGameOnlyInFullScreen) {
    struct Case {
        DWORD fullScreen;
        UINT msg;
        WPARAM wParam;
        bool quits;
    } cases[] = {
        {0, WM_KILLFOCUS, 0, false},
        {0, WM_ACTIVATE, WA_INACTIVE, false},
        {1, WM_KILLFOCUS, 0, true},
        {1, WM_ACTIVATE, WA_INACTIVE, true},
        {1, WM_ACTIVATE, WA_ACTIVE, false},
        {2, WM_KILLFOCUS, 0, true},  // any non-zero value is full screen here
    };
    for (const Case& c : cases) {
        bFullScreen = c.fullScreen;
        iClientPhase = PHASE_LOGIN;
        iClientState = STATE_LOGIN_DIALOG;
        SendMessageA(hMainWnd, c.msg, c.wParam, 0);
        EXPECT_EQ(iClientState == STATE_EXIT_REQUEST && iClientPhase == PHASE_EXIT, c.quits)
            << c.fullScreen << " " << c.msg;
    }
    bFullScreen = 0;
}

// A key let go while another window has the focus sends its key-up there: whatever was held
// when the focus left is let go here, or CONTROL would stay down and swallow every character.
TEST_F(WndProcTest, FocusLossLetsGoOfHeldKeys) {
    auto* keyChar = pfnKeyChar;
    pfnKeyChar = [](HWND, WPARAM ch) {
        gKeys.calls.push_back({WM_CHAR, ch});
        return 0;
    };
    constexpr WPARAM kF11 = VK_F1 + 10;
    struct Case {
        UINT msg;
        WPARAM wParam;
        bool releases;
    } cases[] = {
        {WM_KILLFOCUS, 0, true},
        {WM_ACTIVATE, WA_INACTIVE, true},
        {WM_ACTIVATE, WA_ACTIVE, false},
        {WM_SETFOCUS, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.msg << " " << c.wParam);
        iClientState = STATE_PLAY;
        KeyDown(hMainWnd, VK_CONTROL);
        KeyDown(hMainWnd, VK_SHIFT);
        aKeyDown[kF11] = aKeyDown['E'] = 1;
        SendMessageA(hMainWnd, c.msg, c.wParam, 0);
        EXPECT_EQ(bCtrlDown, c.releases ? 0u : 1u);
        EXPECT_EQ(bShiftDown, c.releases ? 0u : 1u);
        EXPECT_EQ(aKeyDown[kF11] + aKeyDown['E'], c.releases ? 0 : 2);
        EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_PLAY)); // a window keeps playing
        gKeys = KeySpy{};
        SendMessageA(hMainWnd, WM_CHAR, 'k', 0);
        EXPECT_EQ(gKeys.calls.size(), c.releases ? 1u : 0u);
        KeysHeldRelease();
    }
    pfnKeyChar = keyChar;
}

TEST_F(WndProcTest, MoveKeepsTheClientRectangleInScreenPixels) {
    SetWindowPos(hMainWnd, HWND_TOP, 100, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(rcClient.left, 103);
    EXPECT_EQ(rcClient.top, 67);
    EXPECT_EQ(rcClient.right, 903);
    EXPECT_EQ(rcClient.bottom, 667);
}

TEST_F(WndProcTest, CloseDestroysAndQuits) {
    PostMessageA(hMainWnd, WM_CLOSE, 0, 0);
    TestPumpMessages();
    EXPECT_FALSE(IsWindow(hMainWnd));
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 0u);
}

// The real timer thread: a tick that takes 100 ms leaves at most one tick waiting, and
// stopping the timer leaves none to come.
TEST_F(WndProcTest, SlowTickLeavesAtMostOneTickQueued) {
    TestClockManual(false);
    FrameTimerStart();
    MSG m;
    ASSERT_TRUE(GetMessageA(&m, hMainWnd, WM_FRAME_TICK, WM_FRAME_TICK));  // the first tick
    Sleep(100);  // the handler is slow; the flag is still taken
    EXPECT_EQ(TestQueuedCount(WM_FRAME_TICK), 0);
    DispatchMessageA(&m);  // the tick re-arms at its end
    Sleep(100);
    EXPECT_LE(TestQueuedCount(WM_FRAME_TICK), 1);
    EXPECT_EQ(TestQueuedCount(WM_FRAME_TICK), 1);
    FrameTimerStop();
    TestQueueClear();
    Sleep(50);
    EXPECT_EQ(TestQueuedCount(WM_FRAME_TICK), 0);
    EXPECT_EQ(uFrameTimerID, 0u);
}
