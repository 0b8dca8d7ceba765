// "/savechat": the ring in a Windows text file under the program folder's "ChatLog", one
// file per save with the first free number of the day, and what happens when it cannot be
// written.
#include "tests/ui/chat_fixture.h"

#include "platform/testing.h"
#include "shell/shell.h"
#include "tests/support/fixtures.h"
#include "ui/chat.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

class ChatLogTest : public ChatTest {
  protected:
    void SetUp() override {
        ChatTest::SetUp();
        memcpy(savedDir_, szCurrentDir, sizeof savedDir_);
        snprintf(szCurrentDir, sizeof szCurrentDir, "%s", dir_.path().c_str());
        SYSTEMTIME t{};
        t.wYear = 2026, t.wMonth = 3, t.wDay = 9, t.wHour = 14, t.wMinute = 5, t.wSecond = 7;
        TestLocalTimeSet(&t);
    }
    void TearDown() override {
        TestLocalTimeSet(nullptr);
        memcpy(szCurrentDir, savedDir_, sizeof savedDir_);
        ChatTest::TearDown();
    }
    // The path as the client names it, with its own separators.
    std::string ClientPath(const std::string& file) const {
        return dir_.path() + "\\ChatLog\\" + file;
    }
    static void Save() { ChatLineSend("/savechat", 9); }
    ScratchDir dir_;
    char savedDir_[MAX_PATH];
};

// An ASCII text as the log holds it: ring lines of 70 bytes, each ended by CR LF.
std::string LogLines(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); i += 70)
        out += text.substr(i, 70) + "\r\n";
    return out;
}

// Line 95 (with the line break it carries), then the empty line.
const char kHeader[] = "log 2026-03-09 14:05:07\r\nby orvane\r\n\r\n";

TEST_F(ChatLogTest, TwoSavesOnOneDayMakeTwoFilesOfOneLinePerRingLine) {
    ChatLineAdd("first", 0);
    ChatLineAdd(std::string(150, 'x').c_str(), 1);
    ChatLineAdd("\xA7\x41\xA6\x6E", 2);
    ChatLineAdd("lone\nlf", 3); // a line break from outside gets its CR
    ChatLineAdd("cr\r\nlf", 3); // one that has it keeps it
    Save();
    const std::string first = std::string(kHeader) + "first\r\n" + LogLines(std::string(150, 'x')) +
                              "\xA7\x41\xA6\x6E\r\n" + "lone\r\nlf\r\n" + "cr\r\nlf\r\n";
    EXPECT_EQ(dir_.Read("ChatLog/Chat20260309_1.txt"), first);
    const std::string answer1 = "saved " + ClientPath("Chat20260309_1.txt");

    // The second save of the day takes N = 2 and holds the first one's answer as well.
    Save();
    EXPECT_EQ(dir_.Read("ChatLog/Chat20260309_2.txt"), first + LogLines(answer1));
    EXPECT_EQ(dir_.Read("ChatLog/Chat20260309_1.txt"), first);
    // Each save answers in the client's colour.
    std::string ring;
    for (const std::string& line : RingTexts())
        ring += line;
    const std::string answers = answer1 + "saved " + ClientPath("Chat20260309_2.txt");
    ASSERT_GE(ring.size(), answers.size());
    EXPECT_EQ(ring.substr(ring.size() - answers.size()), answers);
    EXPECT_EQ(aChatLine[(iChatWrite + 255) % 256].m_dwColor, 0x12FF00u);

    // Another day starts again at 1; a number taken by something else is skipped.
    SYSTEMTIME t{};
    t.wYear = 2027, t.wMonth = 12, t.wDay = 31, t.wHour = 23, t.wMinute = 59, t.wSecond = 59;
    TestLocalTimeSet(&t);
    dir_.Write("ChatLog/Chat20271231_1.txt", "someone else's");
    Save();
    EXPECT_EQ(dir_.Read("ChatLog/Chat20271231_1.txt"), "someone else's");
    EXPECT_EQ(dir_.Read("ChatLog/Chat20271231_2.txt").substr(0, 36),
              "log 2027-12-31 23:59:59\r\nby orvane\r\n");
}

TEST_F(ChatLogTest, AnEmptyRingWritesNothing) {
    Save();
    EXPECT_TRUE(dir_.Exists("ChatLog")); // the folder is made all the same
    EXPECT_FALSE(dir_.Exists("ChatLog/Chat20260309_1.txt"));
    EXPECT_TRUE(RingTexts().empty());
}

TEST_F(ChatLogTest, AFolderThatCannotBeWrittenIsReported) {
    // "ChatLog" is a file here, so nothing can be made inside it.
    dir_.Write("ChatLog", "not a folder");
    ChatLineAdd("words", 0);
    Save();
    EXPECT_EQ(RingTexts(), (std::vector<std::string>{
                               "words", "cannot save " + ClientPath("Chat20260309_1.txt")}));
    EXPECT_EQ(aChatLine[(iChatWrite + 255) % 256].m_dwColor, 0x12FF00u);
    EXPECT_EQ(dir_.Read("ChatLog"), "not a folder");

    // A program folder whose name no file system takes reports the same way.
    memset(szCurrentDir, 'd', sizeof szCurrentDir - 1);
    szCurrentDir[sizeof szCurrentDir - 1] = 0;
    RingClear();
    ChatLineAdd("words", 0);
    Save();
    std::string shown;
    for (const std::string& line : RingTexts())
        shown += line;
    EXPECT_EQ(shown,
              "wordscannot save " + std::string(szCurrentDir) + "\\ChatLog\\Chat20260309_1.txt");
}

} // namespace
