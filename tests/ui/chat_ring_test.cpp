// The chat ring: texts cut into ring lines, the full ring, and a view the player scrolled
// back that stays on its lines while new ones arrive.
#include "tests/ui/chat_fixture.h"

#include "ui/chat.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The text in a block of exactly its size, so that reading past its terminator is caught.
std::unique_ptr<char[]> Exact(const std::string& s) {
    std::unique_ptr<char[]> p(new char[s.size() + 1]);
    memcpy(p.get(), s.c_str(), s.size() + 1);
    return p;
}

TEST_F(ChatTest, TextsAreCutIntoRingLines) {
    const std::string a69(69, 'a');
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"150 ASCII bytes",
         std::string(150, 'x'),
         {std::string(70, 'x'), std::string(70, 'x'), std::string(10, 'x')}},
        {"exactly 70", std::string(70, 'y'), {std::string(70, 'y')}},
        {"71 ASCII bytes", std::string(71, 'y'), {std::string(70, 'y'), "y"}},
        {"Big5 starting at byte 69 goes along whole",
         a69 + "\xA4\xA4" + "bcd",
         {a69 + "\xA4\xA4", "bcd"}},
        {"Big5 starting at byte 68 fits",
         std::string(68, 'a') + "\xA4\x40" + "z",
         {std::string(68, 'a') + "\xA4\x40", "z"}},
        {"a lone lead byte at byte 69 ends the text", a69 + "\xA4", {a69 + "\xA4"}},
        {"a lone lead byte after a short text", "ab\xA4", {"ab\xA4"}},
        {"the empty text adds no line", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RingClear();
        auto text = Exact(c.text);
        ChatLineAdd(text.get(), 2);
        EXPECT_EQ(RingTexts(), c.lines);
        for (int i = iChatOldest; i != iChatWrite; ++i)
            EXPECT_EQ(aChatLine[i].m_dwColor, 0x2BA8FFu);
    }
}

TEST_F(ChatTest, ColourKindsAndKindsOutsideTheTable) {
    const DWORD want[] = {0xFFFFFF, 0x00FFFC, 0x2BA8FF, 0xFF99D7, 0xFFF600,
                          0x12FF00, 0x00FFA2, 0x50FFC8, 0xFFFFFF, 0xFF00FF};
    for (int kind = 0; kind < 10; ++kind) {
        ChatLineAdd("c", kind);
        EXPECT_EQ(aChatLine[iChatWrite - 1].m_dwColor, want[kind]) << kind;
    }
    for (int kind : {-1, 10, 1000}) {
        ChatLineAdd("c", kind);
        EXPECT_EQ(aChatLine[iChatWrite - 1].m_dwColor, 0xFFFFFFu) << kind;
    }
    ChatLineAdd(nullptr, 0);
    EXPECT_EQ(RingTexts().size(), 13u);
}

TEST_F(ChatTest, RingAndViewWhileLinesArrive) {
    // The ring keeps 255 lines; the view follows the newest and the thumb stays at the bottom.
    for (int i = 0; i < 300; ++i)
        ChatLineAdd(std::to_string(i).c_str(), 0);
    EXPECT_EQ(iChatLineCount, 255);
    EXPECT_EQ(RingTexts().front(), "45");
    EXPECT_EQ(RingTexts().back(), "299");
    EXPECT_EQ(iChatView, iChatWrite);
    EXPECT_EQ(iChatThumb, 0);
    EXPECT_FLOAT_EQ(fChatScrollRatio, 250.0f / 43.0f);
    EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"295", "296", "297", "298", "299"}));

    // Scrolled back to the oldest lines, each new line moves the view on with the oldest, so
    // the panel stays full.
    while (ChatViewOffset() > iChatShowLines)
        ChatScrollUp();
    EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"45", "46", "47", "48", "49"}));
    const int thumbAtTop = iChatThumb;
    EXPECT_EQ(thumbAtTop, static_cast<int>(250 / fChatScrollRatio));
    ChatScrollUp(); // the oldest lines are shown: nothing further
    EXPECT_EQ(ShownTexts().front(), "45");
    ChatLineAdd("300", 0);
    EXPECT_EQ(ChatViewOffset(), iChatShowLines);
    EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"46", "47", "48", "49", "50"}));
    EXPECT_EQ(iChatLineCount, 255);

    // Scrolled back part of the way, the shown lines stay exactly where the player put them
    // however many lines arrive, and the thumb follows the view.
    for (int i = 0; i < 100; ++i)
        ChatScrollDown();
    const std::vector<std::string> shown = ShownTexts();
    const int below = ChatLinesBelowView();
    for (int i = 0; i < 30; ++i) {
        ChatLineAdd(("new" + std::to_string(i)).c_str(), 0);
        ASSERT_EQ(ShownTexts(), shown) << i;
        EXPECT_EQ(ChatLinesBelowView(), below + i + 1);
        EXPECT_EQ(iChatThumb, static_cast<int>((below + i + 1) / fChatScrollRatio));
    }

    // Down to the newest again: the view follows once more.
    while (iChatView != iChatWrite)
        ChatScrollDown();
    EXPECT_EQ(iChatThumb, 0);
    ChatLineAdd("last", 0);
    EXPECT_EQ(ShownTexts().back(), "last");
}

TEST_F(ChatTest, ScrolledBackBeforeTheRingIsFull) {
    for (int i = 0; i < 40; ++i)
        ChatLineAdd(std::to_string(i).c_str(), 0);
    for (int i = 0; i < 12; ++i)
        ChatScrollUp();
    EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"23", "24", "25", "26", "27"}));
    for (int i = 0; i < 200; ++i)
        ChatLineAdd("more", 0);
    EXPECT_EQ(ShownTexts(), (std::vector<std::string>{"23", "24", "25", "26", "27"}));
}

TEST_F(ChatTest, PanelSizeChanges) {
    struct Case {
        const char* name;
        int lines, scrollUp, showLines;
        float ratio;
        std::vector<std::string> shownFront; // the first shown lines afterwards
    };
    const std::vector<Case> cases = {
        // 8 lines scrolled back, then a panel of 15 shows them all: nothing to scroll, the
        // thumb rests at 0 and no division by a zero ratio happens.
        {"grown to show everything", 8, 3, 15, 0.0f, {"", "", "", "", "", "", "", "0", "1"}},
        // 40 lines at the oldest of a 5-line panel, grown to 15 at once: the view moves on
        // until the panel is full.
        {"grown by ten lines at the top", 40, 100, 15, 25.0f / 173.0f, {"0", "1", "2"}},
        // Shrunk: the view stays.
        {"shrunk", 40, 2, 5, 35.0f / 43.0f, {"33", "34"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RingClear();
        for (int i = 0; i < c.lines; ++i)
            ChatLineAdd(std::to_string(i).c_str(), 0);
        for (int i = 0; i < c.scrollUp; ++i)
            ChatScrollUp();
        iChatShowLines = c.showLines;
        ChatScrollUpdate();
        EXPECT_FLOAT_EQ(fChatScrollRatio, c.ratio);
        const std::vector<std::string> shown = ShownTexts();
        for (size_t i = 0; i < c.shownFront.size(); ++i)
            EXPECT_EQ(shown[i], c.shownFront[i]) << i;
        EXPECT_GE(ChatViewOffset(), std::min(iChatShowLines, iChatLineCount));
        if (c.ratio == 0.0f) {
            EXPECT_EQ(iChatThumb, 0);
            EXPECT_EQ(iChatView, iChatWrite);
            ChatScrollDown();
            ChatScrollUp();
            ChatScrollFromThumb();
            EXPECT_EQ(iChatThumb, 0);
            EXPECT_EQ(iChatView, iChatWrite);
        } else {
            EXPECT_EQ(iChatThumb, static_cast<int>(ChatLinesBelowView() / fChatScrollRatio));
        }
    }
}

TEST_F(ChatTest, TheThumbMovesTheView) {
    for (int i = 0; i < 100; ++i)
        ChatLineAdd(std::to_string(i).c_str(), 0);
    const float ratio = 95.0f / 43.0f;
    ASSERT_FLOAT_EQ(fChatScrollRatio, ratio);
    for (int thumb : {0, 1, 10, 43}) {
        iChatThumb = thumb;
        ChatScrollFromThumb();
        EXPECT_EQ(ChatLinesBelowView(), static_cast<int>(thumb * ratio)) << thumb;
    }
    // The top of the bar shows the oldest lines (or the next ones, as the thumb truncates).
    EXPECT_EQ(ShownTexts().front(), std::to_string(100 - ChatLinesBelowView() - 5));
    EXPECT_LE(ChatLinesBelowView(), 95);
}

} // namespace
