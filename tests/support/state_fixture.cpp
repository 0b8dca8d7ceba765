/*
 * Builds the surroundings in which the real MainTick can run without a user, a server or real
 * time. SetUp goes from platform and clock to files, configuration, network buffers and window,
 * and then puts the globals at their start values; TearDown resets them again before releasing the
 * buffers and the message table. Between the two, a test picks a phase and state with Enter,
 * advances with Tick and looks at the queues.
 */
#include "tests/support/state_fixture.h"

#include "net/lobby.h"
#include "net/net.h"
#include "platform/testing.h"
#include "shell/message.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/support/window_recorder.h"
#include "ui/chat.h"
#include "ui/edit_box.h"
#include "ui/keyboard.h"
#include "ui/lobby.h"
#include "ui/ui.h"
#include "ui/ui_state.h"

#include <cstring>
#include <vector>

void StateGlobalsReset() {
    iClientPhase = PHASE_LOGO;
    iClientState = STATE_LOGO_LOAD;
    iFrameCount = 0;
    iWaitTicks = 0;
    iLoginDelay = 0;
    iFadeAlpha = 0;
    iReplyCode = 0;
    iServerCount = 0;
    iServerIndex = 0;
    iCharIndex = 0;
    iLobbyButton = 0;
    iLinkState = LINK_IDLE;
    hSocket = kNoSocket;
    bDisconnectShown = 0;
    bWorldEntered = 0;
    iIdleTicks = 0;
    bPingPending = 1;
    bKeepLoginID = 0;
    memset(szLoginID, 0, sizeof szLoginID);
    memset(szPassword, 0, sizeof szPassword);
    memset(szMsgBoxText, 0, sizeof szMsgBoxText);
    memset(szErrorText, 0, sizeof szErrorText);
    memset(aServerList, 0, sizeof aServerList);
    memset(aCharacterSlots, 0, sizeof aCharacterSlots);
    memset(szEditText, 0, sizeof szEditText);
    memset(szEditShow, 0, sizeof szEditShow);
    for (int i = 0; i < kEditBoxes; ++i) {
        aEditBytes[i] = 0;
        aEditShowLen[i] = 0;
        aEditLimit[i] = kEditBoxSize;
    }
    iEditActive = 0;
    bEditEnable = 0;
    memset(aChatLine, 0, sizeof aChatLine);
    iChatWrite = iChatOldest = iChatView = iChatLineCount = iChatThumb = 0;
    memset(aKeyDown, 0, sizeof aKeyDown);
    // Texture indices start at -1 because 0 is a usable index.
    iTexDesktop = iTexLoginDialog = iTexAllClass = -1;
    iMouseX = iMouseY = 0;
    iSendQueueLen = 0;
    iCreateBodyType = iCreateHead = iCreateHeadColor = iCreateOption = iCreateJob = 0;
    iCreateBodySet = iCreateHelmet = iCreatePoints = iCreateHeldButton = 0;
    bCreateReady = 0;
}

void StateTest::SetUp() {
    TestPlatformReset();
    TestClockManual(true);
    TestClockSet(1000);
    std::vector<std::string> lines = NumberedMessageLines(800);
    // Message numbers count from 1 and the vector from 0, hence the - 1.
    lines[130 - 1] = "L130 %s";
    lines[156 - 1] = "L156 %s";
    dir_.Write("Data/Message.txt", MessageFileBytes(lines));
    // Relative paths resolve against the scratch directory from here on, so this has to precede
    // ConfigLoad.
    dir_.Enter();
    ASSERT_EQ(ConfigLoad(), 1u);
    ASSERT_EQ(NetBuffersAlloc(), 1u);
    window_ = RecorderWindowCreate("StateTest");
    ASSERT_NE(window_, nullptr);
    hMainWnd = window_;
    // Comes last so that values left in these globals by the loading and allocation above do not
    // reach the test.
    StateGlobalsReset();
}

void StateTest::TearDown() {
    StateGlobalsReset();
    NetBuffersFree();
    MessageTableFree();
    TestQueueClear();
    TestPlatformReset();
    TestClockManual(false);
    hMainWnd = nullptr;
    window_ = nullptr;
}

void StateTest::Enter(DWORD phase, DWORD state) {
    iClientPhase = phase;
    iClientState = state;
}

void StateTest::Tick(int count) {
    for (int i = 0; i < count; ++i) {
        // The clock moves before the tick, so the first MainTick after SetUp sees 1016, and
        // Tick(3) ends at 1048.
        TestClockAdvance(16);
        MainTick();
    }
}

int StateTest::CursorRefreshes() {
    int n = TestQueuedCount(WM_MOUSEMOVE);
    // Empties the whole queue, so other posted messages are lost too; count those before calling
    // this.
    TestQueueClear();
    return n;
}

std::string StateTest::Queued() const {
    // The length is passed because requests contain zero bytes.
    return std::string(reinterpret_cast<const char*>(pSendQueue),
                       static_cast<size_t>(iSendQueueLen));
}

std::string CharListRequestBytes() {
    // Without the explicit 4 the string would end at the first zero and hold one byte.
    return std::string("\x21\0\0\0", 4);
}
