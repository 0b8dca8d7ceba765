// The error log's bytes, the patcher hand-over against a window that stays for a number of
// looks, and the version file.
#include "platform/testing.h"
#include "shell/errorlog.h"
#include "shell/shell.h"
#include "tests/support/fixtures.h"
#include "tests/support/registry_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr char kPatcherTitle[] = "Orvane Patcher";

std::vector<std::string> MessageLines() {
    std::vector<std::string> lines = NumberedMessageLines(120);
    lines[1 - 1] = "Orvane";
    lines[2 - 1] = "closing";
    lines[24 - 1] = "%02d:%02d:%02d start";
    lines[25 - 1] = "%02d:%02d:%02d %s";
    lines[108 - 1] = kPatcherTitle;
    lines[113 - 1] = "patcher updated";
    return lines;
}

int SecondsOfDay() {
    std::time_t now = std::time(nullptr);
    std::tm tm = *std::localtime(&now);
    return tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
}

// Gives each test a scratch directory with a loaded message table. No log is open at the start; a
// test opens one itself when it needs it.
class ErrorLogTest : public ::testing::Test {
  protected:
    ScratchDir dir;
    RegistryScratch reg;

    void SetUp() override { Load(MessageLines()); }
    // The table, log path, sleep hook and clock are globals that outlive the fixture, so they are
    // put back here. A path left behind would let the test that writes before any open find a log.
    void TearDown() override {
        MessageTableFree();
        szErrorLogPath[0] = 0;
        TestSleepHook(nullptr);
        TestClockManual(false);
        TestPlatformReset();
    }
    void Load(const std::vector<std::string>& lines) {
        // A test may call Load again after SetUp to change the layout lines, so the previous table
        // is released first.
        MessageTableFree();
        dir.Write("Data/Message.txt", MessageFileBytes(lines));
        dir.Enter();
        ASSERT_EQ(ConfigLoad(), 1u);
    }
    std::string LogPath() const { return std::string(szCurrentDir) + "\\Error.Log"; }
    std::string Log() const { return dir.Read("Error.Log"); }

    // Checks "hh:mm:ss<rest>" with a time between the two readings of the clock.
    void ExpectStamped(const std::string& line, const std::string& rest, int before, int after) {
        ASSERT_GE(line.size(), 8u) << line;
        int h, m, s;
        ASSERT_EQ(sscanf(line.c_str(), "%2d:%2d:%2d", &h, &m, &s), 3) << line;
        // "%2d" also accepts a single digit, so colons at positions 2 and 5 confirm that the
        // fields are two characters wide.
        EXPECT_EQ(line.substr(2, 1) + line.substr(5, 1), "::");
        int t = h * 3600 + m * 60 + s;
        // When midnight falls between the readings, before is larger than after. With 86399 and 1,
        // a time of 86399, 0 or 1 passes.
        bool inside = before <= after ? t >= before && t <= after : t >= before || t <= after;
        EXPECT_TRUE(inside) << line;
        EXPECT_EQ(line.substr(8), rest);
    }
};

TEST_F(ErrorLogTest, HeaderAndEntriesAreStampedLinesEndingInCrLf) {
    int before = SecondsOfDay();
    ErrorLogOpen(LogPath().c_str());
    ErrorLogWrite("first entry");
    ErrorLogWrite("100% %s %n %d"); // a text is never a format
    ErrorLogWrite("");
    ErrorLogWrite(nullptr);
    int after = SecondsOfDay();

    std::string bytes = Log();
    // Each line has an 8-byte stamp and a 2-byte line end. The texts, with their leading space,
    // take 6, 12 and 14 bytes, and the empty and null entries leave one space each: 84 bytes in
    // all.
    ASSERT_EQ(bytes.size(), (8 + 6) + (8 + 12) + (8 + 14) + (8 + 1) * 2 + 5 * 2);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    std::vector<std::string> lines = SplitCrLf(bytes);
    ASSERT_EQ(lines.size(), 5u);
    ExpectStamped(lines[0], " start", before, after);
    ExpectStamped(lines[1], " first entry", before, after);
    ExpectStamped(lines[2], " 100% %s %n %d", before, after);
    ExpectStamped(lines[3], " ", before, after);
    ExpectStamped(lines[4], " ", before, after);
    for (const std::string& l : lines)
        EXPECT_EQ(l.find('\n'), std::string::npos);
}

TEST_F(ErrorLogTest, ASecondStartReplacesTheLog) {
    ErrorLogOpen(LogPath().c_str());
    ErrorLogWrite("from the first run");
    ErrorLogOpen(LogPath().c_str());
    ErrorLogWrite("from the second run");
    std::vector<std::string> lines = SplitCrLf(Log());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(8), " start");
    EXPECT_EQ(lines[1].substr(8), " from the second run");
}

TEST_F(ErrorLogTest, ALongEntryIsCutTo255Bytes) {
    ErrorLogOpen(LogPath().c_str());
    ErrorLogWrite(std::string(246, 'a').c_str()); // 8 + 1 + 246 = 255: fits exactly
    // One byte too many: the stamp and space take 9 of the 255, so the last 'b' is dropped.
    ErrorLogWrite(std::string(247, 'b').c_str());
    ErrorLogWrite(std::string(1000, 'c').c_str());
    // A double-byte character that would straddle the end goes whole.
    ErrorLogWrite((std::string(245, 'd') + "\xA4\x40" + "tail").c_str());
    // Here 9 + 244 + 2 = 255, so the double-byte character just fits and "tail" is cut. With 245
    // letters one byte was left, too few for the pair.
    ErrorLogWrite((std::string(244, 'e') + "\xA4\x40" + "tail").c_str());
    std::vector<std::string> lines = SplitCrLf(Log());
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1].substr(9), std::string(246, 'a'));
    EXPECT_EQ(lines[2].substr(9), std::string(246, 'b'));
    EXPECT_EQ(lines[3].substr(9), std::string(246, 'c'));
    EXPECT_EQ(lines[4].substr(9), std::string(245, 'd'));
    EXPECT_EQ(lines[5].substr(9), std::string(244, 'e') + "\xA4\x40");
}

TEST_F(ErrorLogTest, ALayoutLineThatDoesNotFitItsArgumentsIsWrittenAsItStands) {
    std::vector<std::string> lines = MessageLines();
    lines[24 - 1] = "header %s"; // would read an integer as a text
    lines[25 - 1] = "entry %d %d %d %d";
    Load(lines);
    ErrorLogOpen(LogPath().c_str());
    ErrorLogWrite("text");
    // Neither layout matches its arguments, three integers for the header and three integers and a
    // text for the entry, so both lines appear raw, without a time or the text.
    EXPECT_EQ(Log(), "header %s\r\nentry %d %d %d %d\r\n");
}

TEST_F(ErrorLogTest, WithoutALogNothingIsWritten) {
    ErrorLogWrite("before any open"); // no path kept yet
    EXPECT_FALSE(dir.Exists("Error.Log"));
    std::string tooLong = std::string(szCurrentDir) + "\\" + std::string(600, 'x');
    ErrorLogOpen(tooLong.c_str());
    ErrorLogWrite("entry");
    // A path too long to keep leaves the stored path empty, which turns the following write into a
    // no-op.
    EXPECT_EQ(szErrorLogPath[0], 0);
    ErrorLogOpen((std::string(szCurrentDir) + "\\Missing\\Error.Log").c_str());
    ErrorLogWrite("entry");
    EXPECT_FALSE(dir.Exists("Missing"));
}

// ---- Patcher hand-over ---------------------------------------------------------------

HWND gPatcher;
// The number of waits after which the hook closes gPatcher; set both before installing the hook.
size_t gCloseAfterWaits;

LRESULT PatcherProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// The patcher closes its window after a given number of the client's waits.
void CloseAfterWaits(DWORD) {
    // The current wait is already in the list when the hook runs, so 1 means the first wait.
    // Clearing the pointer keeps later waits and the test's own cleanup from destroying the window
    // twice.
    if (gPatcher && TestSleeps().size() == gCloseAfterWaits) {
        DestroyWindow(gPatcher);
        gPatcher = nullptr;
    }
}

// Adds a patcher window class, an old and a new patcher file, and an open log. The manual clock
// lets the waits pass without taking real time.
class PatchHandOverTest : public ErrorLogTest {
  protected:
    void SetUp() override {
        ErrorLogTest::SetUp();
        TestClockManual(true);
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = PatcherProc;
        wc.lpszClassName = "PatcherWindow";
        ASSERT_NE(RegisterClassExA(&wc), 0);
        dir.Write("Patch.exe", "old");
        dir.Write("Patch/Patch.new", "new");
        ErrorLogOpen(LogPath().c_str());
    }
    HWND OpenPatcher(const char* title) {
        return CreateWindowExA(0, "PatcherWindow", title, WS_POPUP, 0, 0, 100, 100, nullptr,
                               nullptr, nullptr, nullptr);
    }
    // Needs both the new content in place and the source gone, so a mere copy does not count as a
    // move.
    bool Moved() { return dir.Read("Patch.exe") == "new" && !dir.Exists("Patch/Patch.new"); }
    // Exactly two lines, the header and the success entry, so a repeated or additional entry fails
    // too.
    bool Logged() {
        std::vector<std::string> lines = SplitCrLf(Log());
        return lines.size() == 2 && lines[1].substr(8) == " patcher updated";
    }
};

TEST_F(PatchHandOverTest, WaitsForThePatcherWindowAtMostSixteenSeconds) {
    struct Case {
        size_t present; // looks that find the window
        DWORD result;
        size_t waits; // a look follows every wait: looks = waits + 1
        bool moved;
    };
    // With 16, the sixteenth wait closes the window and the seventeenth look finds it gone, so the
    // move goes ahead. With 17, that look still finds it and the hand-over gives up with 0, after
    // 16 waits of 1000 ms.
    const Case cases[] = {{0, 1, 0, true}, {1, 1, 1, true}, {16, 1, 16, true}, {17, 0, 16, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.present);
        // An earlier case may have moved the files and written to the log, so both are set up
        // afresh.
        dir.Write("Patch.exe", "old");
        dir.Write("Patch/Patch.new", "new");
        ErrorLogOpen(LogPath().c_str());
        TestSleepsClear();
        gPatcher = c.present > 0 ? OpenPatcher(kPatcherTitle) : nullptr;
        gCloseAfterWaits = c.present;
        TestSleepHook(CloseAfterWaits);  // closes the window after the given number of waits
        EXPECT_EQ(PatchHandOver(), c.result);
        EXPECT_EQ(TestSleeps(), std::vector<DWORD>(c.waits, 1000));
        EXPECT_EQ(Moved(), c.moved);
        EXPECT_EQ(Logged(), c.moved);
        if (!c.moved) {
            EXPECT_EQ(dir.Read("Patch.exe"), "old");
            EXPECT_EQ(dir.Read("Patch/Patch.new"), "new");
        }
        // In the case that gives up, the hook never closes the window; left open, it would outlive
        // its case.
        if (gPatcher) DestroyWindow(gPatcher);
        gPatcher = nullptr;
    }
}

TEST_F(PatchHandOverTest, AWindowWithAnotherTitleIsNotThePatcher) {
    OpenPatcher("Orvane Patcher 2");
    OpenPatcher("orvane patcher");
    // A longer title and one differing in case are both passed over, so the move happens without a
    // wait.
    EXPECT_EQ(PatchHandOver(), 1u);
    EXPECT_TRUE(TestSleeps().empty());
    EXPECT_TRUE(Moved());
    EXPECT_TRUE(Logged());
}

TEST_F(PatchHandOverTest, AFailedMoveIsSilent) {
    std::filesystem::remove(dir.File("Patch/Patch.new"));
    // The result is still 1 when there is nothing to move; the old file stays and no success entry
    // is logged.
    EXPECT_EQ(PatchHandOver(), 1u);
    EXPECT_EQ(dir.Read("Patch.exe"), "old");
    EXPECT_EQ(SplitCrLf(Log()).size(), 1u); // the header alone
}

// ---- Version file --------------------------------------------------------------------

TEST_F(ErrorLogTest, VersionFileGivesTheThreeBytes) {
    std::string path = std::string(szCurrentDir) + "\\Patch.ver";
    // The 0xEE filler tells bytes left alone from bytes set to 0: a missing file keeps it, while a
    // short file has its absent bytes zeroed.
    memset(aClientVersion, 0xEE, sizeof aClientVersion);
    EXPECT_EQ(PatchVersionRead(path.c_str()), 0u); // missing
    EXPECT_EQ(aClientVersion[0], 0xEE);

    struct Case {
        std::string bytes;
        BYTE v1, v2, v3;
    };
    // Lengths are explicit so the strings hold exactly the bytes meant. Bytes past the third do
    // not affect the result, and an empty file still counts as read.
    const Case cases[] = {
        {std::string("\x01\x02\x03\x04", 4), 1, 2, 3},
        {std::string("\x09\x08\x07\x06\x05", 5), 9, 8, 7},
        {std::string("\x05\x06\x07", 3), 5, 6, 7},
        {std::string("\x05\x06", 2), 5, 6, 0}, // bytes the file does not hold are 0
        {"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        dir.Write("Patch.ver", c.bytes);
        memset(aClientVersion, 0xEE, sizeof aClientVersion);
        EXPECT_EQ(PatchVersionRead(path.c_str()), 1u);
        EXPECT_EQ(byVersion1, c.v1);
        EXPECT_EQ(byVersion2, c.v2);
        EXPECT_EQ(byVersion3, c.v3);
    }
}

} // namespace
