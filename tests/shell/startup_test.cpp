// WinMain's start-up steps and their failures, in-process: boxes are captured, the log is
// read back, and the forced failures come from the platform's test hooks.
#include "engine/d3d_display.h"
#include "engine/engine.h"
#include "net/net.h"
#include "platform/socket.h"
#include "platform/testing.h"
#include "shell/errorlog.h"
#include "shell/gameinit.h"
#include "shell/shell.h"
#include "shell/settings.h"
#include "shell/state.h"
#include "tests/support/fixtures.h"
#include "tests/support/registry_fixture.h"
#include "ui/ui_state.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <csignal>
#include <string>
#include <vector>

namespace {

// Line 24 and 25 carry the log's time stamps; everything after '|' is the entry's text.
std::vector<std::string> DemoLines() {
    std::vector<std::string> lines = NumberedMessageLines(220);
    lines[23] = "HDR %02d:%02d:%02d";
    lines[24] = "%02d:%02d:%02d|%s";
    lines[206] = "winsock %d: %s"; // line 207
    return lines;
}

class StartupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TestPlatformReset();
        TestMessageBoxCapture(true);
        TestMessageBoxesClear();
        dir_.Write("Data/Message.txt", MessageFileBytes(DemoLines()));
        dir_.Write("IPData.ini", "[LoginServer1]\r\nServerIP=127.0.0.1\r\nServerPort=29001\r\n");
        dir_.Write("Patch.ver", std::string("\x01\x02\x03", 3));
        dir_.Enter();
    }
    void TearDown() override {
        TestFailWindowCreate(false);
        TestFailFontCreate(0);
        TestMessageBoxCapture(false);
        TestMessageBoxesClear();
        bGameReady = 0;
        TestPlatformReset();
        MessageTableFree();
        hMainWnd = nullptr;
    }

    int Run(const char* cmd, int show = SW_SHOWNORMAL) {
        std::string c = cmd;
        return WinMain(nullptr, nullptr, c.data(), show);
    }

    // The texts of the log's entries after its header, or {"<none>"} without a log.
    std::vector<std::string> LogTexts() {
        if (!dir_.Exists("Error.Log")) return {"<none>"};
        std::vector<std::string> texts;
        for (const std::string& line : SplitCrLf(dir_.Read("Error.Log"))) {
            size_t bar = line.find('|');
            texts.push_back(bar == std::string::npos ? "<header>" : line.substr(bar + 1));
        }
        return texts;
    }

    std::vector<std::string> BoxTexts() {
        std::vector<std::string> t;
        for (const TestMessageBox& b : TestMessageBoxes()) t.push_back(b.text);
        return t;
    }

    ScratchDir dir_;
};

}  // namespace

TEST_F(StartupTest, RefusedCommandLinesAndShowCommand) {
    struct Case {
        const char* cmd;
        int show;
    } cases[] = {{"", SW_SHOWNORMAL},           {"/DebugMode", SW_SHOWNORMAL}, {"/debugmode ", SW_SHOWNORMAL},
                 {" /patchover", SW_SHOWNORMAL}, {"/patchover x", SW_SHOWNORMAL}, {"/debugmode", SW_HIDE}};
    for (const Case& c : cases) {
        TestMessageBoxesClear();
        EXPECT_EQ(Run(c.cmd, c.show), 0) << c.cmd;
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"L7"}) << c.cmd;
        EXPECT_EQ(TestMessageBoxes()[0].type, static_cast<UINT>(MB_ICONEXCLAMATION));
        EXPECT_EQ(TestMessageBoxes()[0].caption, "L1");
        EXPECT_FALSE(dir_.Exists("Error.Log")) << c.cmd;  // refused before the log opens
        EXPECT_EQ(FindWindowA(nullptr, "L1"), nullptr);
        EXPECT_EQ(pMessageText, nullptr);  // the table is freed on the way out
    }
}

TEST_F(StartupTest, MissingMessageFileEndsSilently) {
    ScratchDir empty;
    empty.Enter();
    EXPECT_EQ(Run("/debugmode"), 0);
    EXPECT_TRUE(TestMessageBoxes().empty());
    EXPECT_FALSE(empty.Exists("Error.Log"));
}

TEST_F(StartupTest, MissingVersionFileShowsItsBoxAfterTheLogOpened) {
    std::remove((dir_.path() + "/Patch.ver").c_str());
    EXPECT_EQ(Run("/patchover"), 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"L8"});
    EXPECT_EQ(TestMessageBoxes()[0].type, static_cast<UINT>(MB_ICONHAND));
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"<header>"});
    EXPECT_EQ(FindWindowA(nullptr, "L1"), nullptr);
}

TEST_F(StartupTest, MainWindowFailures) {
    struct Case {
        const char* name;
        void (*arrange)();
        std::vector<std::string> boxes;
        std::vector<std::string> log;
        bool windowLeft;
    } cases[] = {
        {"another window carries the title",
         [] {
             WNDCLASSEXA wc{};
             wc.cbSize = sizeof wc;
             wc.lpfnWndProc = DefWindowProcA;
             wc.lpszClassName = "Other";
             RegisterClassExA(&wc);
             CreateWindowExA(0, "Other", "L1", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
         },
         {"L3"}, {"<header>", "L9"}, true},
        {"the class name is taken",
         [] {
             WNDCLASSEXA wc{};
             wc.cbSize = sizeof wc;
             wc.lpfnWndProc = DefWindowProcA;
             wc.lpszClassName = "L1";
             RegisterClassExA(&wc);
         },
         {"L4"}, {"<header>", "L4", "L9"}, false},
        {"the window cannot be made", [] { TestFailWindowCreate(true); }, {"L5"}, {"<header>", "L5", "L9"}, false},
        // The font failure destroys the window, whose release writes the closing line.
        {"the first font", [] { TestFailFontCreate(1); }, {"L6"}, {"<header>", "L6", "L2", "L9"}, false},
        {"the last font", [] { TestFailFontCreate(3); }, {"L6"}, {"<header>", "L6", "L2", "L9"}, false},
    };
    for (const Case& c : cases) {
        TestPlatformReset();
        TestMessageBoxesClear();
        c.arrange();
        EXPECT_EQ(Run("/debugmode"), 0) << c.name;
        EXPECT_EQ(BoxTexts(), c.boxes) << c.name;
        for (const TestMessageBox& b : TestMessageBoxes()) EXPECT_EQ(b.type, static_cast<UINT>(MB_OK)) << c.name;
        EXPECT_EQ(LogTexts(), c.log) << c.name;
        EXPECT_EQ(FindWindowA(nullptr, "L1") != nullptr, c.windowLeft) << c.name;
        EXPECT_EQ(pMessageText, nullptr) << c.name;
        TestFailWindowCreate(false);
        TestFailFontCreate(0);
        TestQueueClear();
    }
}

// ---- The render target's failures ------------------------------------------------------
// The software device never fails to give its render target or its description, and its
// target is always in a format the client knows; RenderInit checks all three. This test
// executable links those two calls of the device through the wrappers below (-Wl,--wrap in
// tests/CMakeLists.txt), which pass every call through unless a fault is armed.
namespace {
enum class TargetFault { kNone, kNoTarget, kNoDescription, kUnknownFormat };
TargetFault gTargetFault = TargetFault::kNone;
IDirect3DSurface8* gFaultTarget = nullptr; // the target the armed fault was handed out for
} // namespace

extern "C" {
HRESULT __real__ZN16IDirect3DDevice815GetRenderTargetEPP17IDirect3DSurface8(IDirect3DDevice8*,
                                                                            IDirect3DSurface8**);
HRESULT __real__ZN17IDirect3DSurface87GetDescEP15D3DSURFACE_DESC(IDirect3DSurface8*,
                                                                 D3DSURFACE_DESC*);

HRESULT
__wrap__ZN16IDirect3DDevice815GetRenderTargetEPP17IDirect3DSurface8(IDirect3DDevice8* device,
                                                                    IDirect3DSurface8** target) {
    if (gTargetFault == TargetFault::kNoTarget) {
        if (target) *target = nullptr;
        return D3DERR_INVALIDCALL;
    }
    HRESULT r = __real__ZN16IDirect3DDevice815GetRenderTargetEPP17IDirect3DSurface8(device, target);
    if (gTargetFault != TargetFault::kNone && r == D3D_OK) gFaultTarget = *target;
    return r;
}

HRESULT __wrap__ZN17IDirect3DSurface87GetDescEP15D3DSURFACE_DESC(IDirect3DSurface8* surface,
                                                                 D3DSURFACE_DESC* desc) {
    if (surface != gFaultTarget || gTargetFault == TargetFault::kNone)
        return __real__ZN17IDirect3DSurface87GetDescEP15D3DSURFACE_DESC(surface, desc);
    if (gTargetFault == TargetFault::kNoDescription) return D3DERR_INVALIDCALL;
    HRESULT r = __real__ZN17IDirect3DSurface87GetDescEP15D3DSURFACE_DESC(surface, desc);
    if (r == D3D_OK) desc->Format = D3DFMT_A4R4G4B4; // a format the back buffer never has
    return r;
}
}

namespace {
void* NoWorkTable(size_t) {
    return nullptr;
}
} // namespace

// Every start-up step after the window exists that can fail: the socket library and the
// local addresses (steps 9 and 10), Direct3D with each of its error codes and RenderInit's
// own failures (step 14), and the game initialisation (step 15). Each shows its box with
// the stop icon and writes its log lines in the order the failure path takes; the message
// table is gone at the end.
TEST_F(StartupTest, FailuresAfterTheWindowExists) {
    struct Case {
        const char* name;
        void (*arrange)();
        std::vector<std::string> boxes;
        std::vector<std::string> log; // after the header; sound's and the mixer's lines left out
    } cases[] = {
        {"the socket library does not start",
         [] { TestSocketFailStartup(WSASYSNOTREADY); },
         {"L10"},
         {"winsock 10091: WSASYSNOTREADY: Network subsystem is unavailable", "L10"}},
        {"the socket library grants another version",
         [] { TestSocketGrantVersion(MAKEWORD(2, 2)); },
         {"L10"},
         {"L206", "L10"}},
        {"no host name",
         [] { TestSocketFailHostLookup(1); },
         {"L11"},
         {"Gethostname Error", "L11"}},
        {"the host name does not resolve",
         [] { TestSocketFailHostLookup(2); },
         {"L11"},
         {"Gethostbyname Error", "L11"}},
        {"code 1: no Direct3D 8",
         [] { TestD3DFailCreate8(true); },
         {"L16"},
         {"DirectX Version Error", "D3D Init Failed !", "L14", "L2", "L16"}},
        {"code 3: no display mode",
         [] { TestD3DFailDisplayMode(true); },
         {"L17"},
         {"D3D Init Failed !", "L14", "L2", "L17"}},
        {"code 4: no device",
         [] {
             for (DWORD f : {0x50u, 0x80u, 0x40u, 0x20u})
                 TestD3DFailCreateDevice(D3DDEVTYPE_HAL, f);
             for (DWORD f : {0x20u, 0x40u, 0x80u})
                 TestD3DFailCreateDevice(D3DDEVTYPE_SW, f);
         },
         {"L18"},
         {"D3D Hal Failed, Try Software ...", "D3DInit Failed", "L14", "L2", "L18"}},
        {"code 8: a desktop smaller than the back buffer",
         [] { TestD3DDesktopMode(640, 480, D3DFMT_X8R8G8B8); },
         {"L22"},
         {"D3D Init Failed !", "L14", "L2", "L22"}},
        {"code 8: a desktop in a format not drawn",
         [] { TestD3DDesktopMode(1024, 768, D3DFMT_A4R4G4B4); },
         {"L22"},
         {"D3D Init Failed !", "L14", "L2", "L22"}},
        {"RenderInit: no render target",
         [] { gTargetFault = TargetFault::kNoTarget; },
         {},
         {"2D Graphic Failed", "RenderInit Failed", "L14", "L2"}},
        {"RenderInit, code 7: no description",
         [] { gTargetFault = TargetFault::kNoDescription; },
         {"L21"},
         {"Release 2D Graphic Failed", "RenderInit Failed", "L14", "L2", "L21"}},
        {"RenderInit, code 7: an unknown format",
         [] { gTargetFault = TargetFault::kUnknownFormat; },
         {"L21"},
         {"UnKnown Mode", "RenderInit Failed", "L14", "L2", "L21"}},
        {"the game initialisation", [] { pfnWorkTableAlloc = NoWorkTable; }, {}, {"L2"}},
    };
    void* (*alloc)(size_t) = pfnWorkTableAlloc;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPlatformReset();
        TestD3DReset();
        TestMessageBoxesClear();
        c.arrange();
        EXPECT_EQ(Run("/debugmode"), 0);
        EXPECT_EQ(BoxTexts(), c.boxes);
        for (const TestMessageBox& b : TestMessageBoxes())
            EXPECT_EQ(b.type, static_cast<UINT>(MB_OK | MB_ICONHAND));
        std::vector<std::string> log = LogTexts();
        std::erase_if(log, [](const std::string& t) { return t == "L12" || t == "L13"; });
        std::vector<std::string> want = {"<header>"};
        want.insert(want.end(), c.log.begin(), c.log.end());
        EXPECT_EQ(log, want);
        EXPECT_EQ(pMessageText, nullptr);
        EXPECT_EQ(bGameReady, 0u);

        // What a failed start leaves ends with the process; the next case starts clean.
        TestSocketFailStartup(0);
        TestSocketGrantVersion(0);
        TestSocketFailHostLookup(0);
        gTargetFault = TargetFault::kNone;
        gFaultTarget = nullptr;
        pfnWorkTableAlloc = alloc;
        GameRelease();
        if (bWinsockReady) WinsockCleanup();
        for (HFONT* f : {&hFontSmall, &hFontSmall2, &hFontLarge}) {
            if (*f) DeleteObject(*f);
            *f = nullptr;
        }
        TestD3DReset();
        TestQueueClear();
    }
}

// RenderInit without a device (D3DInit only calls it after one was made): its log line, and
// the error code stays 0.
TEST_F(StartupTest, RenderInitWithoutADevice) {
    ASSERT_EQ(ConfigLoad(), 1u);
    char path[MAX_PATH + 32];
    snprintf(path, sizeof path, "%s\\Error.Log", szCurrentDir);
    ErrorLogOpen(path);
    D3DDisplay* saved = pD3DDisplay;
    pD3DDisplay = nullptr;
    EXPECT_EQ(RenderInit(), 0u);
    pD3DDisplay = saved;
    EXPECT_EQ(iD3DErrorCode, 0u);
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"<header>", "lpDev Failed"}));
    szErrorLogPath[0] = 0;
}

namespace {
std::atomic<bool> gSignalSent{false};
void SignalWhenReady(UINT, UINT, uintptr_t sig, uintptr_t, uintptr_t) {
    if (!gSignalSent && bGameReady == 1) {
        gSignalSent = true;
        raise(static_cast<int>(sig));
    }
}
}  // namespace

// A whole run: every step up to the message loop, then SIGTERM or SIGINT asks for the
// orderly shutdown that closing the window gives.
TEST_F(StartupTest, SignalEndsARunInOrder) {
    for (int sig : {SIGTERM, SIGINT}) {
        TestPlatformReset();
        gSignalSent = false;
        UINT watcher = timeSetEvent(5, 1, SignalWhenReady, static_cast<uintptr_t>(sig), TIME_PERIODIC);
        EXPECT_EQ(Run("/debugmode"), 0);
        timeKillEvent(watcher);
        EXPECT_TRUE(gSignalSent);
        EXPECT_EQ(bDebugMode, 1u);
        EXPECT_TRUE(TestMessageBoxes().empty());
        EXPECT_EQ(FindWindowA(nullptr, "L1"), nullptr);  // destroyed
        EXPECT_EQ(uFrameTimerID, 0u);                    // stopped
        // Sound and the mixer may log that they stay off (12, 13), and the skill table and the
        // helmet set that this run has no files for their own lines; nothing else may fail.
        std::vector<std::string> log = LogTexts();
        std::erase_if(log, [](const std::string& t) {
            return t == "L12" || t == "L13" || t == "Skill.dat Not Found !" || t == "L107";
        });
        EXPECT_EQ(log, (std::vector<std::string>{"<header>", "L2"}));
        EXPECT_EQ(pMessageText, nullptr);
        EXPECT_EQ(hFontSmall, nullptr);
        bGameReady = 0;
    }
}

namespace {
std::atomic<bool> gQuitAsked{false};
// Once the game runs: a login name as the login dialog would have taken it, and the quit
// request, asked again until the state machine holds it (a tick running on the window thread
// may write its own state over it once).
void QuitWhenReady(UINT, UINT, uintptr_t, uintptr_t, uintptr_t) {
    if (bGameReady != 1) return;
    if (!gQuitAsked) {
        memcpy(szLoginID, "bob", 4);
        gQuitAsked = true;
    }
    if (__atomic_load_n(&iClientPhase, __ATOMIC_SEQ_CST) != PHASE_EXIT) {
        __atomic_store_n(&iClientState, DWORD{STATE_EXIT_REQUEST}, __ATOMIC_SEQ_CST);
        __atomic_store_n(&iClientPhase, DWORD{PHASE_EXIT}, __ATOMIC_SEQ_CST);
    }
}
}  // namespace

// A quit request (the exit key, the quit buttons, a map that fails, focus lost in full
// screen) ends the program on the next tick: the user settings are saved and the run ends
// through the window's close with the exit status 0.
TEST_F(StartupTest, AQuitRequestEndsTheRunWithTheSettingsSaved) {
    RegistryScratch registry;
    gQuitAsked = false;
    UINT watcher = timeSetEvent(5, 1, QuitWhenReady, 0, TIME_PERIODIC);
    EXPECT_EQ(Run("/patchover"), 0);
    timeKillEvent(watcher);
    EXPECT_TRUE(gQuitAsked);
    EXPECT_EQ(iClientState, DWORD{STATE_EXIT_POSTED});
    EXPECT_EQ(FindWindowA(nullptr, "L1"), nullptr);  // destroyed
    EXPECT_EQ(bWinsockReady, 0u);
    registry.NewRun();
    char user[32] = {};
    EXPECT_EQ(RegReadString(user, sizeof user, HKEY_CURRENT_USER, "Software\\Brox\\Orvane", "User"),
              1u);
    EXPECT_STREQ(user, "bob");
    memset(szLoginID, 0, sizeof szLoginID);
    bGameReady = 0;
}
