/*
 * Checks windows, messages and the queue against a recorder window whose procedure logs what it
 * receives. Some messages arrive inside the API call that causes them, while posted ones wait
 * until a test pumps or reads the queue. Tests often clear the recorded list midway, so that later
 * checks see just the messages of the next step. The fixture resets the platform around each test,
 * because windows, queue and recorded messages are global state.
 */
#include "platform/testing.h"
#include "platform/win.h"
#include "tests/support/window_recorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TestPlatformReset();
        RecordedMessages().clear();
    }
    void TearDown() override { TestPlatformReset(); }
};

// Reduces the recorded messages to their numbers in order of arrival, so a test can compare a
// whole sequence at once and catch extra or swapped messages.
std::vector<UINT> Kinds() {
    std::vector<UINT> k;
    for (const RecordedMessage& m : RecordedMessages()) k.push_back(m.msg);
    return k;
}

}  // namespace

TEST_F(WindowTest, CreateAndDestroySendTheirMessagesInsideTheCall) {
    HWND w = RecorderWindowCreate("Title");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Kinds(), std::vector<UINT>{WM_CREATE});
    EXPECT_FALSE(IsWindowVisible(w));
    RecordedMessages().clear();
    EXPECT_TRUE(DestroyWindow(w));
    EXPECT_EQ(Kinds(), std::vector<UINT>{WM_DESTROY});
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(DestroyWindow(w));  // a dead handle is refused, not touched
    EXPECT_FALSE(PostMessageA(w, WM_USER, 0, 0));
}

TEST_F(WindowTest, CloseGoesThroughTheDefaultHandlingToDestroy) {
    HWND w = RecorderWindowCreate("T");
    // Posting just queues the message; the window dies when the pump delivers WM_CLOSE and the
    // default handling destroys it.
    PostMessageA(w, WM_CLOSE, 0, 0);
    TestPumpMessages();
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(RecordedOf(WM_DESTROY).size(), 1u);
}

TEST_F(WindowTest, GeometryOfACaptionedWindow) {
    HWND w = RecorderWindowCreate("T");  // 806 x 630 at (10, 20)
    RECT rc;
    ASSERT_TRUE(GetClientRect(w, &rc));
    // The frame takes 3 pixels left, right and below and 27 above: 806 - 6 = 800 and 630 - 30 =
    // 600. The client origin is then (10 + 3, 20 + 27).
    EXPECT_EQ(rc.right, 800);
    EXPECT_EQ(rc.bottom, 600);
    POINT p{0, 0};
    ClientToScreen(w, &p);
    EXPECT_EQ(p.x, 13);
    EXPECT_EQ(p.y, 47);
    RecordedMessages().clear();
    // SWP_NOSIZE makes the 0 x 0 size ignored, so a WM_MOVE comes without a WM_SIZE. WM_MOVE
    // carries the client origin, 100 + 3 and 50 + 27, not the window corner.
    SetWindowPos(w, HWND_TOP, 100, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    auto moves = RecordedOf(WM_MOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 103);  // the client area's new origin
    EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), 77);
    EXPECT_TRUE(RecordedOf(WM_SIZE).empty());
}

TEST_F(WindowTest, ScreenPointsComeBackIntoTheClientArea) {
    HWND w = RecorderWindowCreate("T");  // the client area's origin at (13, 47)
    POINT p{130, 140};
    ASSERT_TRUE(ScreenToClient(w, &p));
    // 130 - 13 = 117 and 140 - 47 = 93; the conversion back must restore the same point.
    EXPECT_EQ(p.x, 117);
    EXPECT_EQ(p.y, 93);
    ClientToScreen(w, &p);
    EXPECT_EQ(p.x, 130);
    EXPECT_EQ(p.y, 140);
    DestroyWindow(w);
    EXPECT_FALSE(ScreenToClient(w, &p));
    EXPECT_EQ(p.x, 130);  // untouched for a dead window
}

TEST_F(WindowTest, TheWindowBroughtToTheFrontIsTheForegroundWhileItLives) {
    HWND a = RecorderWindowCreate("A");
    HWND b = RecorderWindowCreate("B");
    EXPECT_EQ(GetForegroundWindow(), a);  // the oldest until one is brought forward
    EXPECT_TRUE(SetForegroundWindow(b));
    EXPECT_EQ(GetForegroundWindow(), b);
    DestroyWindow(b);
    EXPECT_FALSE(SetForegroundWindow(b));
    // With the front window gone, the foreground falls back to the surviving one.
    EXPECT_EQ(GetForegroundWindow(), a);
}

TEST_F(WindowTest, PaintOnlyWhenShownAndUntilValidated) {
    HWND w = RecorderWindowCreate("T");
    UpdateWindow(w);
    EXPECT_TRUE(RecordedOf(WM_PAINT).empty());  // hidden windows are not painted
    ShowWindow(w, SW_SHOW);
    UpdateWindow(w);
    EXPECT_EQ(RecordedOf(WM_PAINT).size(), 1u);
    UpdateWindow(w);
    EXPECT_EQ(RecordedOf(WM_PAINT).size(), 1u);  // already valid
    InvalidateRect(w, nullptr, FALSE);
    EXPECT_EQ(TestPumpMessages(), 1);  // the queue makes one WM_PAINT when nothing else waits
    EXPECT_EQ(RecordedOf(WM_PAINT).size(), 2u);
}

TEST_F(WindowTest, QueueOrderFiltersAndQuit) {
    HWND w = RecorderWindowCreate("T");
    PostMessageA(w, WM_USER + 1, 1, 0);
    PostMessageA(w, WM_USER + 2, 2, 0);
    PostQuitMessage(7);
    MSG m;
    // Equal bounds select a single message number, so the earlier WM_USER + 1 stays queued and is
    // still first for the next unfiltered call.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_USER + 2, WM_USER + 2, PM_REMOVE));  // out of order by filter
    EXPECT_EQ(m.wParam, 2u);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER + 1);
    ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, WM_USER + 1);
    EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0));  // the quit comes after the posted messages
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 7u);
    // GetMessageA returned the quit and used it up, so the queue is now empty.
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowTest, PostFromAnotherThreadWakesTheWait) {
    HWND w = RecorderWindowCreate("T");
    std::thread poster([w] {
        Sleep(30);
        PostMessageA(w, WM_USER + 5, 0, 0);
    });
    MSG m;
    DWORD start = timeGetTime();
    ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));  // blocks without spinning until the post
    EXPECT_EQ(m.message, WM_USER + 5);
    // 25 rather than 30 leaves slack, since the poster may begin its sleep before start is read.
    EXPECT_GE(timeGetTime() - start, 25u);
    // The thread must be joined before its object goes out of scope, or the program terminates.
    poster.join();
}

TEST_F(WindowTest, TranslateGivesTheCharacterRightAfterItsKey) {
    HWND w = RecorderWindowCreate("T");
    PostMessageA(w, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageA(w, WM_USER, 0, 0);
    TestPumpMessages();
    // WM_CHAR comes ahead of WM_USER although WM_USER was queued before the key was translated.
    EXPECT_EQ(Kinds(), (std::vector<UINT>{WM_CREATE, WM_KEYDOWN, WM_CHAR, WM_USER}));
    EXPECT_EQ(RecordedOf(WM_CHAR)[0].wParam, static_cast<WPARAM>('\r'));
}

TEST_F(WindowTest, WindowSearchSeesOnlyThisProcessByTitle) {
    HWND a = RecorderWindowCreate("Alpha");
    HWND b = RecorderWindowCreate("Beta");
    EXPECT_EQ(FindWindowA(nullptr, "Beta"), b);
    EXPECT_EQ(FindWindowA(nullptr, "Gamma"), nullptr);
    std::vector<HWND> seen;
    // A lambda without captures converts to the plain callback pointer, so the vector travels
    // through the LPARAM. Returning TRUE keeps the enumeration going.
    EnumWindows([](HWND h, LPARAM p) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
        return TRUE;
    }, reinterpret_cast<LPARAM>(&seen));
    EXPECT_EQ(seen, (std::vector<HWND>{a, b}));
    char text[4];
    // Four bytes hold three characters and the NUL, and the returned length leaves the NUL out.
    EXPECT_EQ(GetWindowTextA(a, text, sizeof text), 3);  // cut and terminated
    EXPECT_STREQ(text, "Alp");
}

TEST_F(WindowTest, CursorCounterAndBoxes) {
    // The counter starts at 0 after the reset, and the call returns its new value.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    TestMessageBoxCapture(true);
    TestMessageBoxesClear();
    EXPECT_EQ(MessageBoxExA(nullptr, "text", "cap", MB_OK | MB_ICONHAND, 0), IDOK);
    ASSERT_EQ(TestMessageBoxes().size(), 1u);
    EXPECT_EQ(TestMessageBoxes()[0].text, "text");
    // MB_OK is 0, so the icon flag is all that remains of the type.
    EXPECT_EQ(TestMessageBoxes()[0].type, static_cast<UINT>(MB_ICONHAND));
    TestMessageBoxCapture(false);
    TestMessageBoxesClear();
}

TEST_F(WindowTest, RegisteringTwiceFails) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "Twice";
    EXPECT_NE(RegisterClassExA(&wc), 0);
    // Class names are compared without regard to case, so this is the same class again.
    wc.lpszClassName = "TWICE";
    EXPECT_EQ(RegisterClassExA(&wc), 0);
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
}
