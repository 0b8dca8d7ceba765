/*
 * Walks the real client from the logo to map loading against scripted login and game servers. Tick
 * moves the manual clock and has one frame message handled, while Await and AwaitAnswer pump
 * socket notices against real time. The Press methods set the globals and send the requests a
 * button would, leaving the client in the state that follows; the To methods chain them, each
 * building on the one before. A login server must be started before ToServerList, and a game
 * server before that login server if its port is to be announced. Sprite loads and world batches
 * are recorded in gHooks instead of being carried out.
 */
#include "tests/support/net_lobby_fixture.h"

#include "net/lobby.h"
#include "net/net.h"
#include "platform/testing.h"
#include "shell/errorlog.h"
#include "shell/message.h"
#include "shell/random.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/support/state_fixture.h"
#include "ui/edit_box.h"
#include "ui/lobby.h"
#include "ui/ui.h"
#include "ui/ui_state.h"
#include "world/world.h"

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

LobbyHooks gHooks;

void BodyLoadRecord(int set) {
    gHooks.bodyLoads.push_back(set);
}
void HeadLoadRecord(int head) {
    gHooks.headLoads.push_back(head);
}
DWORD WorldBatchRecord(const BYTE* batch, int len) {
    // Built from pointer and length, so zero bytes inside the batch are kept and the record
    // outlives the caller's buffer.
    gHooks.worldBatches.emplace_back(reinterpret_cast<const char*>(batch),
                                     static_cast<size_t>(len));
    return gHooks.worldResult;
}

// Runs at both ends of a test, so a case neither inherits scroll, link or queue state nor leaves
// its own behind.
void LobbyGlobalsReset() {
    StateGlobalsReset();
    iIdleTicks = 0;
    bPingPending = 0;
    iServerListTop = iServerThumbPos = iServerListMax = 0;
    iServerThumbMax = 62;
    bServerThumbDrag = 0;
    fServerScrollScale = 0.0f;
    bDebugMode = 0;
    iLinkMode = 0;
    dwTickTime = dwLastSendTime = dwSinceSend = 0;
    SendQueueReset();
    FrameReceiveReset();
}

} // namespace

LobbyHooks& LobbyHookRecord() {
    return gHooks;
}

testserver::GameScript LobbyTest::DemoGameScript() {
    testserver::GameScript s;
    s.slots = testserver::DemoCharacterSlots();
    return s;
}

void LobbyTest::SetUp() {
    TestPlatformReset();
    TestClockManual(true);
    TestClockSet(1000);
    std::vector<std::string> lines = NumberedMessageLines(800);
    // Line n sits at index n - 1. The replaced lines carry the conversions their arguments need:
    // 130, for one, is formatted with the server's name in PressServerConnect.
    lines[130 - 1] = "L130 %s";
    lines[156 - 1] = "L156 %s";
    lines[183 - 1] = "L183 %s";
    lines[184 - 1] = "L184 %s";
    lines[185 - 1] = "L185 %s";
    lines[207 - 1] = "L207 %d %s";
    dir_.Write("Data/Message.txt", MessageFileBytes(lines));
    dir_.Enter();
    ASSERT_EQ(ConfigLoad(), 1u);
    RandomInit(4321);
    ASSERT_EQ(WinsockInit(), 1u);
    ASSERT_EQ(NetBuffersAlloc(), 1u);
    LobbyGlobalsReset();
    aClientVersion[0] = 1;
    aClientVersion[1] = 2;
    aClientVersion[2] = 3;
    gHooks = LobbyHooks{};
    // The client calls these through pointers, so swapping them is enough to record the calls;
    // TearDown puts the real functions back.
    pfnBodySpriteSetLoad = BodyLoadRecord;
    pfnHeadSpriteSetLoad = HeadLoadRecord;
    pfnWorldMessageIn = WorldBatchRecord;

    window_ = new NetTestWindow();
    hMainWnd = window_->hwnd();
    window_->OnNotice([this](const NetNotice& n, WPARAM w, LPARAM l) {
        // The count tells Tick that its own message has been dispatched. Just the frame tick and
        // the two socket messages are passed on to the client's window procedure.
        if (n.msg == WM_FRAME_TICK) ++ticksHandled_;
        if (n.msg == WM_FRAME_TICK || n.msg == WM_LOGIN_SOCKET || n.msg == WM_GAME_SOCKET)
            MainWndProc(hMainWnd, n.msg, w, l);
    });
}

void LobbyTest::TearDown() {
    // The servers stop first, then the client's sockets, and only afterwards do the buffers and
    // the window go away.
    login_.Stop();
    game_.Stop();
    WinsockCleanup();
    LobbyGlobalsReset();
    NetBuffersFree();
    MessageTableFree();
    pfnBodySpriteSetLoad = BodySpriteSetLoad;
    pfnHeadSpriteSetLoad = HeadSpriteSetLoad;
    pfnWorldMessageIn = WorldMessageIn;
    gHooks = LobbyHooks{};
    memset(aClientVersion, 0, sizeof aClientVersion);
    delete window_;
    window_ = nullptr;
    hMainWnd = nullptr;
    TestQueueClear();
    TestPlatformReset();
    TestClockManual(false);
}

void LobbyTest::LoginServerStart(testserver::LoginScript script) {
    // Port 0 means no game server has been started, and the script's own port then stands. The
    // overload taking a scenario does no such filling in.
    if (game_.port() != 0) script.gamePort = game_.port();
    LoginServerStart(testserver::LoginScenario(script));
}

void LobbyTest::LoginServerStart(const testserver::Scenario& scenario) {
    ASSERT_TRUE(login_.Start(scenario));
    // All three entries lead to the same server, so whichever one the client picks, it reaches
    // login_.
    for (int i = 0; i < 3; ++i) {
        snprintf(szLoginServerIP[i], sizeof szLoginServerIP[i], "127.0.0.1");
        iLoginServerPort[i] = static_cast<DWORD>(login_.port());
    }
}

void LobbyTest::GameServerStart(testserver::GameScript script) {
    ASSERT_TRUE(game_.Start(testserver::GameScenario(script)));
}

// Ticks are handled one by one, so each sees its own time: Tick(3, 16) from 1000 is handled at
// 1016, 1032 and 1048.
void LobbyTest::Tick(int count, DWORD ms) {
    for (int i = 0; i < count; ++i) {
        TestClockAdvance(ms);
        int before = ticksHandled_;
        PostMessageA(hMainWnd, WM_FRAME_TICK, 0, 0);
        ASSERT_TRUE(NetPumpUntil([&] { return ticksHandled_ > before; }));
    }
}

bool LobbyTest::Await(const std::function<bool()>& done, int timeoutMs) {
    return NetPumpUntil(done, timeoutMs);
}

bool LobbyTest::AwaitAnswer(const std::function<bool()>& done, int timeoutMs) {
    // The deadline uses the steady clock because the manual one stands still unless a tick
    // advances it.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        // A queued message leaves only with a flush, and the server cannot answer what it has not
        // received. Hence the late tick comes before any further waiting.
        if (QueuedLen() > 0) {
            TickFlush();
            continue;
        }
        // Wakes for an answer or for newly queued data. The result is ignored because the loop
        // tests both again, and passing the time left keeps the total within timeoutMs.
        Await([&] { return done() || QueuedLen() > 0; }, static_cast<int>(left.count()));
    }
    return true;
}

int LobbyTest::QueuedLen() {
    return iSendQueueLen;
}

std::vector<uint32_t> LobbyTest::Codes(const std::vector<testserver::Request>& requests) {
    std::vector<uint32_t> codes;
    for (const testserver::Request& r : requests)
        codes.push_back(r.code);
    return codes;
}

void LobbyTest::PressLogin(const char* id, const char* password) {
    ASSERT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_DIALOG));
    EditBoxClear(EDIT_LOGIN_ID);
    EditBoxAppend(EDIT_LOGIN_ID, id);
    EditBoxClear(EDIT_PASSWORD);
    EditBoxAppend(EDIT_PASSWORD, password);
    MessageFormat(szMsgBoxText, sizeof szMsgBoxText, 129, "");
    // With no delay left, the next tick starts the connect; ToServerList counts on needing just
    // one.
    iLoginDelay = 0;
    bEditEnable = 0;
    iClientState = STATE_LOGIN_SUBMIT;
}

bool LobbyTest::PressServerConnect(int index) {
    // EXPECT rather than ASSERT, since a gtest ASSERT returns without a value and cannot stand in
    // a bool function.
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_SERVER_LIST));
    iServerIndex = index;
    // Non-zero means the connect could not be started: the message screen is shown and no wait
    // begins.
    if (GameServerConnect() != 0) {
        MessageFormat(szMsgBoxText, sizeof szMsgBoxText, 131, "");
        iClientState = STATE_LOGIN_MESSAGE;
        return false;
    }
    MessageFormat(szMsgBoxText, sizeof szMsgBoxText, 130, "s", aServerList[index].m_szName);
    // The login left kReplyAccepted here; if it stayed, the wait in ToCharacterList would end
    // before the game server had answered.
    iReplyCode = 0;
    iLobbyButton = 0;
    iClientState = STATE_SERVER_WAIT;
    return true;
}

void LobbyTest::PressCreate(int slot, const char* name) {
    ASSERT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_SELECT));
    ASSERT_EQ(aCharacterSlots[slot].m_bySex, 0) << "creation opens on an empty slot";
    // The start button on an empty slot opens the creation screen with a fresh record.
    iCharIndex = slot;
    CharacterRecord& r = aCharacterSlots[slot];
    memset(&r, 0, sizeof r);
    // A sex of 0 marks an empty slot, so this makes the fresh record count as taken.
    r.m_bySex = 1;
    memset(r.m_abyStats, 5, sizeof r.m_abyStats);
    EditBoxClear(EDIT_CHAR_NAME);
    EditBoxSetLimit(EDIT_CHAR_NAME, 13);
    iClientState = STATE_CHAR_CREATE;
    Tick();
    ASSERT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_CREATE));
    // The first option of body type 0 (class 1, body model 1), a name, and create.
    EditBoxAppend(EDIT_CHAR_NAME, name);
    char text[kEditBoxBytes];
    EditBoxGetText(EDIT_CHAR_NAME, text);
    memset(r.m_szName, 0, sizeof r.m_szName);
    // Copies at most one byte less than the field holds; after the memset above, the name is
    // zero-terminated even when cut.
    memcpy(r.m_szName, text, strnlen(text, sizeof r.m_szName - 1));
    r.m_byBodyType = 0;
    r.m_byClass = 1;
    r.m_byBodyModel = 1;
    r.m_byHelmetChosen = 0;
    r.m_byHeadModel = 0;
    r.m_byHeadColor = 0;
    // The request is given only the slot number, so the record is filled in beforehand.
    ASSERT_EQ(ReqCharCreate(slot), 1u);
    MessageFormat(szMsgBoxText, sizeof szMsgBoxText, 135, "");
    // Unlike the server and delete waits, this one begins at kReplyAccepted, so that value alone
    // does not show that the server has answered.
    iReplyCode = kReplyAccepted;
    iWaitTicks = 0;
    iLobbyButton = 0;
    iClientState = STATE_CHAR_CREATE_WAIT;
}

void LobbyTest::PressDelete(int slot) {
    ASSERT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_SELECT));
    iCharIndex = slot;
    MessageFormat(szMsgBoxText, sizeof szMsgBoxText, 133, "");
    iClientState = STATE_CHAR_DELETE_ASK;
    // One tick on the question screen checks that it stays open until the player confirms.
    Tick();
    ASSERT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_DELETE_ASK));
    ASSERT_EQ(ReqCharDelete(iCharIndex), 1u);
    iReplyCode = 0;
    MessageFormat(szMsgBoxText, sizeof szMsgBoxText, 134, "");
    iLobbyButton = 0;
    iClientState = STATE_CHAR_DELETE_WAIT;
}

void LobbyTest::PressStart(int slot) {
    ASSERT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_SELECT));
    iCharIndex = slot;
    ASSERT_EQ(ReqCharSelect(slot), 1u);
    // Sent at once instead of with a timed flush, so the selection is on its way before the client
    // enters the loading phase.
    SendQueueFlush();
    CharSettingsLoad();
    iIdleTicks = 0;
    bPingPending = 0;
    iClientPhase = PHASE_LOADING;
    iClientState = STATE_MAP_LOAD;
    dwLastSendTime = timeGetTime();
}

void LobbyTest::ToLoginDialog() {
    iClientPhase = PHASE_LOGO;
    iClientState = STATE_LOGO_LOAD;
    // The cap of 400 ticks, 6400 ms on the manual clock, turns a client stuck on the logo into a
    // failed assertion instead of an endless loop.
    for (int t = 0; t < 400 && iClientState != STATE_LOGIN_DIALOG; ++t)
        Tick();
    ASSERT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_DIALOG));
    ASSERT_EQ(bEditEnable, 1u);
}

void LobbyTest::ToServerList() {
    // A failed ASSERT leaves only the function it stands in; this wrapper makes the caller stop as
    // well.
    ASSERT_NO_FATAL_FAILURE(ToLoginDialog());
    ASSERT_NO_FATAL_FAILURE(PressLogin("account", "secret"));
    Tick(); // the connect starts
    ASSERT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_WAIT));
    // The client tag leaves with a timed flush; the login follows the protocol tag at once.
    ASSERT_TRUE(AwaitAnswer([] { return iReplyCode == kReplyAccepted; }));
    // The socket handler merely notes the reply; the state machine acts on it at the next tick.
    Tick();
    ASSERT_EQ(iClientState, static_cast<DWORD>(STATE_SERVER_LIST));
}

void LobbyTest::ToServerWait() {
    ASSERT_NO_FATAL_FAILURE(ToServerList());
    ASSERT_TRUE(PressServerConnect(0));
}

void LobbyTest::ToCharacterList() {
    ASSERT_NO_FATAL_FAILURE(ToServerWait());
    ASSERT_TRUE(AwaitAnswer([] { return iReplyCode == kReplyAccepted; }));
    Tick();
    ASSERT_EQ(iClientPhase, static_cast<DWORD>(PHASE_CHARACTER));
    ASSERT_NO_FATAL_FAILURE(CharacterListReceive());
}

void LobbyTest::CharacterListReceive() {
    ASSERT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_LIST_WAIT));
    Tick(); // the request is queued, for the timed flush
    // The list's arrival is reported as reply code 2, where the login and server waits look for
    // kReplyAccepted.
    ASSERT_TRUE(AwaitAnswer([] { return iReplyCode == 2; }));
    Tick();
    ASSERT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_SELECT));
}
