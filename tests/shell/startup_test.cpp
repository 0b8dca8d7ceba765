// WinMain's start-up steps and their failures, in-process: boxes are captured, the log is
// read back, and the forced failures come from the platform's test hooks.
#include "engine/engine.h"
#include "platform/testing.h"
#include "shell/shell.h"
#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <string>
#include <vector>

namespace {

// Line 24 and 25 carry the log's time stamps; everything after '|' is the entry's text.
std::vector<std::string> DemoLines() {
    std::vector<std::string> lines = NumberedMessageLines(120);
    lines[23] = "HDR %02d:%02d:%02d";
    lines[24] = "%02d:%02d:%02d|%s";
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
