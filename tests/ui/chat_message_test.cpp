// The game server's chat messages by kind: balloons over live speakers, whispers, the other
// chat lines and the notice banner.
#include "tests/ui/chat_fixture.h"

#include "engine/screen_quad.h"
#include "ui/chat.h"
#include "ui/interface_sprites.h"
#include "ui/ui_state.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Shown {
    std::vector<std::string> lines;
    std::vector<DWORD> colours;
};

Shown Ring() {
    Shown s;
    for (int i = iChatOldest; i != iChatWrite; i = (i + 1) % kChatLines) {
        s.lines.emplace_back(aChatLine[i].m_szText);
        s.colours.push_back(aChatLine[i].m_dwColor);
    }
    return s;
}

TEST_F(ChatTest, MessagesByKind) {
    struct Case {
        int kind;
        WORD speaker;
        const char* text;
        std::vector<std::string> lines; // what the chat shows
        DWORD colour;
        std::string balloon; // the speaker's balloon afterwards ("" none)
        int time;
    };
    const std::vector<Case> cases = {
        {0, 9, "hi", {"tom:hi"}, 0xFFFFFF, "tom:hi", 180 + 3 * 5},
        {0, 9, "hello", {"tom:hello"}, 0xFFFFFF, "tom:hello", 180 + 4 * 5},
        {0, 55, "nobody", {}, 0, "", 0}, // not a live actor
        {6, 9, "psst", {}, 0, "tom:psst", (4 + 20) * 5},
        {6, 55, "psst", {}, 0, "", 0},
        {2, 55, "two", {"two"}, 0x2BA8FF, "", 0}, // the others need no speaker
        {3, 0, "three", {"three"}, 0xFF99D7, "", 0},
        {5, 0, "five", {"five"}, 0x12FF00, "", 0},
        {7, 0, "seven", {"seven"}, 0x50FFC8, "", 0},
        {8, 0, "eight", {"eight"}, 0x00FFA2, "", 0},
        {9, 9, "nine", {}, 0, "", 0},
        {255, 9, "many", {}, 0, "", 0},
        {-1, 9, "minus", {}, 0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.text);
        RingClear();
        actors_.clear();
        actors_[9].name = "tom";
        ChatMessageShow(c.kind, c.speaker, "sender", c.text);
        const Shown s = Ring();
        EXPECT_EQ(s.lines, c.lines);
        for (DWORD colour : s.colours)
            EXPECT_EQ(colour, c.colour);
        EXPECT_EQ(actors_[9].speech, c.balloon);
        if (!c.balloon.empty()) {
            EXPECT_EQ(actors_[9].len, static_cast<int>(c.balloon.size()));
            EXPECT_EQ(actors_[9].lines, 1);
            EXPECT_EQ(actors_[9].time, c.time);
        }
        EXPECT_EQ(szSecretIDList[0][0], 0); // only whispers name somebody
    }
}

TEST_F(ChatTest, SpeechOf256BytesOrMoreIsDroppedWhole) {
    actors_[9].name = "tom";
    // "tom:" and 251 bytes make 255: a balloon of nine lines of up to 29 bytes, and a chat
    // line cut into four ring lines.
    const std::string fits(251, 's');
    ChatMessageShow(0, 9, "", fits.c_str());
    EXPECT_EQ(actors_[9].speech, "tom:" + fits);
    EXPECT_EQ(actors_[9].len, 255);
    EXPECT_EQ(actors_[9].lines, 9); // 255 bytes, 29 a line
    EXPECT_EQ(actors_[9].time, 180 + 127 * 5);
    EXPECT_EQ(RingTexts().size(), 4u);

    RingClear();
    actors_[9] = FakeActor{};
    actors_[9].name = "tom";
    for (size_t n : {252u, 300u, 511u}) {
        const std::string big(n, 'b');
        ChatMessageShow(0, 9, "", big.c_str());
        ChatMessageShow(6, 9, "", big.c_str());
    }
    EXPECT_EQ(actors_[9].balloons, 0);
    EXPECT_TRUE(RingTexts().empty());

    // A name of 16 bytes from the actor record, with no terminator of its own, stays 16.
    actors_[9].name = "sixteen_byte_nam";
    ChatMessageShow(0, 9, "", "x");
    EXPECT_EQ(actors_[9].speech, "sixteen_byte_nam:x");
}

TEST_F(ChatTest, WhispersNameTheirSender) {
    ChatMessageShow(1, 0, "amy", "psst");
    EXPECT_STREQ(szSecretIDList[0], "amy");
    EXPECT_EQ(Ring().lines, std::vector<std::string>{"psst"});
    EXPECT_EQ(Ring().colours, std::vector<DWORD>{0x00FFFC});

    ChatMessageShow(1, 0, "bob", "hey");
    ChatMessageShow(1, 0, "amy", "again"); // known: stays where it is
    EXPECT_STREQ(szSecretIDList[0], "bob");
    EXPECT_STREQ(szSecretIDList[1], "amy");

    // A name longer than an entry holds is not cut into somebody else's; the text still shows.
    char field[16];
    memcpy(field, "fifteen_bytes_x_", 16); // 16 bytes, no terminator
    ChatMessageShow(1, 0, field, "long");
    ChatMessageShow(1, 0, "fifteen_bytes_x", "long");
    EXPECT_STREQ(szSecretIDList[0], "bob");
    EXPECT_EQ(Ring().lines.back(), "long");
    ChatMessageShow(1, 0, "fourteen_bytes", "fits");
    EXPECT_STREQ(szSecretIDList[0], "fourteen_bytes");
}

TEST_F(ChatTest, NoticesSetTheBanner) {
    ScreenQuad* quad = ScreenQuadCreate(nullptr);
    ASSERT_NE(quad, nullptr);
    pSprBalloon = quad;
    struct Case {
        std::string text;
        float left, right, top, bottom;
        size_t bannerBytes;
        size_t ringLines;
    };
    const std::vector<Case> cases = {
        // One line: half the width of its characters either side of x 400.
        {"hello", 400 - 15, 400 + 15, 75 - 6, 75 + 6, 5, 1},
        // 100 bytes make two lines of up to 59: 30 characters either side.
        {std::string(100, 'n'), 400 - 180, 400 + 180, 75 - 12, 75 + 12, 100, 2},
        // More than the banner holds: it keeps 255 bytes, the chat line takes all of it.
        {std::string(300, 'w'), 400 - 180, 400 + 180, 75 - 30, 75 + 30, 255, 5},
        // Cut before a Big5 character that would be halved.
        {std::string(254, 'a') + "\xA4\xA4" + "zz", 400 - 180, 400 + 180, 75 - 30, 75 + 30, 254, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        RingClear();
        iBannerTime = 3;
        ChatMessageShow(4, 0, "", c.text.c_str());
        EXPECT_EQ(iBannerTime, 600);
        EXPECT_EQ(strlen(szBanner), c.bannerBytes);
        EXPECT_EQ(std::string(szBanner), c.text.substr(0, c.bannerBytes));
        EXPECT_FLOAT_EQ(fBannerLeft, c.left);
        EXPECT_FLOAT_EQ(fBannerRight, c.right);
        EXPECT_FLOAT_EQ(fBannerTop, c.top);
        EXPECT_FLOAT_EQ(fBannerBottom, c.bottom);
        // The background is the text's box grown by 5 on every side.
        EXPECT_FLOAT_EQ(quad->m_fX, c.left - 5);
        EXPECT_FLOAT_EQ(quad->m_fY, c.top - 5);
        EXPECT_FLOAT_EQ(quad->m_fWidth, c.right - c.left + 10);
        EXPECT_FLOAT_EQ(quad->m_fHeight, c.bottom - c.top + 10);
        const Shown s = Ring();
        EXPECT_EQ(s.lines.size(), c.ringLines);
        for (DWORD colour : s.colours)
            EXPECT_EQ(colour, 0xFFF600u);
    }
    pSprBalloon = nullptr;
    ScreenQuadDelete(quad);
    // Without the sprite set the banner still comes.
    ChatMessageShow(4, 0, "", "plain");
    EXPECT_STREQ(szBanner, "plain");
}

} // namespace
