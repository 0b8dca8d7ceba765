// The heads-up display as its draws land: the gauges with their trails (empty, half, full, a
// zero maximum and values outside the gauge), the level, class and experience texts, the lit
// buttons, the chat panel's height and scroll bar, the chat input line and its tail, and the
// chat lines walked back from the view across the ring's wrap.
#include "tests/ui/hud_fixture.h"

#include "engine/text_renderer.h"
#include "net/player_state.h"
#include "shell/gameinit.h"
#include "ui/chat.h"
#include "ui/edit_box.h"
#include "ui/hud.h"
#include "ui/ime.h"
#include "ui/window_manager.h"
#include "world/actor.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

const std::string kZhong = "\xA4\xA4"; // a Big5 character whose trail byte is a lead value

// The trail and the value are two draws of the same sprite, the trail first so that the value
// covers it. Percentages are limited to 0 to 100 at drawing time: 150 is drawn as 100, -20 and a
// NaN as 0. The numbers in the text are not limited, so 300 of 200 still reads "300/200".
TEST_F(HudTest, GaugesShowTheirTrailFaintlyThenTheirValue) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        int hp, max;
        float percent, trail;
        float drawnPercent, drawnTrail;
        const char* text;
    } cases[] = {
        {"empty", 0, 200, 0, 0, 0, 0, "0/200"},
        {"half, a quarter just lost", 100, 200, 50, 75, 50, 75, "100/200"},
        {"full", 200, 200, 100, 100, 100, 100, "200/200"},
        // The message handler gives 0 for a zero maximum; the text still shows the values.
        {"zero maximum", 0, 0, 0, 0, 0, 0, "0/0"},
        {"above its maximum", 300, 200, 150, 150, 100, 100, "300/200"},
        {"not a number", 5, 200, nan, -20, 0, 0, "5/200"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        ActorRecord& own = Own();
        own.m_iHp = c.hp, own.m_iHpMax = c.max;
        // The percentages are set directly and not worked out from the hit points, so a case can
        // pair any values with any text.
        fHpPercent = c.percent, fHpTrail = c.trail;
        HudDraw();
        const std::vector<HudDrawn> hp = Of("pSprGaugeHP");
        // The order matters: entry 0 is the trail, recognisable by its alpha of 95, and entry 1
        // the opaque value.
        ASSERT_EQ(hp.size(), 2u);
        EXPECT_EQ(hp[0].alpha, 95u);
        EXPECT_FLOAT_EQ(hp[0].percent, c.drawnTrail);
        EXPECT_EQ(hp[1].alpha, 255u);
        EXPECT_FLOAT_EQ(hp[1].percent, c.drawnPercent);
        for (const HudDrawn& d : hp) {
            EXPECT_EQ(d.x, 531.0f);
            EXPECT_EQ(d.y, 520.0f);
            // A full gauge is 83 wide, so a percentage that slipped past the limit would show up
            // here as a larger width.
            EXPECT_LE(d.w, 83.0f);
        }
        // The text is centred on x 572 with 6 pixels to a character, and half the length is
        // rounded down: "100/200" has 7 characters, 7 / 2 = 3, so it starts at 572 - 18 = 554.
        const HudDrawn* t = TextAt(572 - static_cast<int>(strlen(c.text) / 2) * 6, 519);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->text, c.text);
    }

    // The other gauges in their rows; experience has no trail.
    Reset();
    // The own actor made in the loop above is still in place; without one no gauge would be drawn.
    // MP and ST get different values and trails, so a mixed-up row or order is noticed.
    fMpPercent = 30, fMpTrail = 40, fStPercent = 60, fStTrail = 60, fExpPercent = 12.5f;
    HudDraw();
    const std::vector<HudDrawn> mp = Of("pSprGaugeMP"), st = Of("pSprGaugeST"),
                                ex = Of("pSprGaugeExp");
    ASSERT_EQ(mp.size(), 2u);
    ASSERT_EQ(st.size(), 2u);
    ASSERT_EQ(ex.size(), 1u);
    EXPECT_EQ(mp[0].y, 540.0f);
    EXPECT_FLOAT_EQ(mp[0].percent, 40);
    EXPECT_FLOAT_EQ(mp[1].percent, 30);
    EXPECT_EQ(st[1].y, 558.0f);
    EXPECT_FLOAT_EQ(st[1].percent, 60);
    EXPECT_EQ(ex[0].x, 531.0f);
    EXPECT_EQ(ex[0].y, 576.0f);
    EXPECT_EQ(ex[0].alpha, 255u);
    EXPECT_FLOAT_EQ(ex[0].percent, 12.5f);
}

// Depends on SetUp leaving no own actor. The HP percentage is set to show that it is the missing
// actor, not an empty gauge, that keeps the gauges away.
TEST_F(HudTest, WithoutAnOwnActorNeitherGaugesNorTexts) {
    fHpPercent = 80; // left over from the last map
    HudDraw();
    EXPECT_EQ(Count("pSprGaugeHP"), 0);
    EXPECT_EQ(Count("pSprGaugeExp"), 0);
    EXPECT_TRUE(Texts().empty());
    // The rest of the display is there.
    ASSERT_EQ(Count("pSprHudBack"), 1);
    EXPECT_EQ(Of("pSprHudBack")[0].x, 481.0f);
    EXPECT_EQ(Of("pSprHudBack")[0].y, 466.0f);
    // The chat back is drawn twice in a frame, once before the strips and once after the panel's
    // top.
    EXPECT_EQ(Count("pSprChatBack"), 2);
    EXPECT_EQ(Count("pSprChatMore"), 1);
    EXPECT_EQ(Count("pSprChatLess"), 1);
}

// The level is padded to two places ("Lv. 1") and simply grows beyond them ("Lv.120"). A class
// outside 0 to 6 gives an empty name, which leaves the space after the level in place. Experience
// is a share of the next value with two decimals, 1234 / 5000 = 24.68 %, and is left out from
// level 99 on and when the next value is 0, where there is nothing to divide by.
TEST_F(HudTest, LevelClassAndExperienceTexts) {
    const struct {
        const char* name;
        int level, job;
        uint32_t exp, next;
        const char* levelText;
        const char* expText; // null: none shown
    } cases[] = {
        {"a novice", 1, 0, 0, 100, "Lv. 1 Novice", "0.00 %"},
        {"a worker", 12, 6, 1234, 5000, "Lv.12 Worker", "24.68 %"},
        {"a magician", 45, 4, 4999, 5000, "Lv.45 Magician", "99.98 %"},
        {"class 7 from the server", 3, 7, 1, 4, "Lv. 3 ", "25.00 %"},
        {"a negative class", 3, -1, 1, 4, "Lv. 3 ", "25.00 %"},
        {"a huge class", 3, 1 << 30, 1, 4, "Lv. 3 ", "25.00 %"},
        {"at the cap", 99, 3, 10, 20, "Lv.99 Warrior", nullptr},
        {"above the cap", 120, 3, 10, 20, "Lv.120 Warrior", nullptr},
        {"no next value", 50, 5, 10, 0, "Lv.50 Priest", nullptr},
        {"at the cap without a next value", 99, 5, 10, 0, "Lv.99 Priest", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        ActorRecord& own = Own();
        own.m_iLevel = c.level, own.m_iJob = c.job, own.m_iExp = c.exp, own.m_iExpNext = c.next;
        HudDraw();
        // Centred on 555 in the same way: "Lv.12 Worker" has 12 characters, so it starts at 555 -
        // 6 * 6 = 519.
        const int levelX = 555 - static_cast<int>(strlen(c.levelText) / 2) * 6;
        const HudDrawn* level = TextAt(levelX, 493);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->text, c.levelText);
        EXPECT_EQ(level->color, dwTextColor);
        EXPECT_EQ(level->edge, dwEdgeColor);
        EXPECT_EQ(level->style, TEXT_SHADOW);
        EXPECT_EQ(level->alpha, 255u);
        // The experience text is looked for by its row and not by its place, because its x depends
        // on its length. That way an unexpected text of any length is found too, and the count
        // catches one drawn twice.
        int atExpRow = 0;
        for (const HudDrawn& d : Of("text"))
            if (d.y == 575.0f) {
                ++atExpRow;
                ASSERT_NE(c.expText, nullptr) << d.text;
                EXPECT_EQ(d.text, c.expText);
                EXPECT_EQ(d.x, 572 - static_cast<int>(strlen(c.expText) / 2) * 6);
            }
        EXPECT_EQ(atExpRow, c.expText ? 1 : 0);
    }
    EXPECT_STREQ(JobName(0), "Novice");
    EXPECT_STREQ(JobName(6), "Worker");
    // The first number past the last class gives an empty string, not null, so the result can go
    // straight into a text.
    EXPECT_STREQ(JobName(7), "");
}

TEST_F(HudTest, ButtonsAreLitWhileTheirWindowIsOpen) {
    // The flags are set directly, without WindowOpen, since the display is expected to follow
    // m_bOpen alone.
    aWindow[CnltState].m_bOpen = 1;
    aWindow[CnltGameOption].m_bOpen = 1;
    aWindow[CnltBank].m_bOpen = 1; // no button of its own
    HudDraw();
    ASSERT_EQ(Count("pSprHudState"), 1);
    EXPECT_EQ(Of("pSprHudState")[0].x, 629.0f);
    EXPECT_EQ(Of("pSprHudState")[0].y, 509.0f);
    ASSERT_EQ(Count("pSprHudOption"), 1);
    EXPECT_EQ(Of("pSprHudOption")[0].x, 728.0f);
    EXPECT_EQ(Of("pSprHudOption")[0].y, 553.0f);
    for (const char* off : {"pSprHudEQ", "pSprHudItem", "pSprHudSkill", "pSprHudParty"})
        EXPECT_EQ(Count(off), 0) << off;

    Reset();
    for (int id : {CnltState, CnltEQ, CnltItem, CnltSkill, CnltPartyInfo, CnltGameOption})
        aWindow[id].m_bOpen = 1;
    HudDraw();
    // Collects what is lit by the shared name prefix, in drawing order. The display's back has the
    // same prefix and is drawn whether or not a window is open, so it is left out.
    std::vector<std::string> lit;
    for (const HudDrawn& d : drawn_)
        if (d.what.rfind("pSprHud", 0) == 0 && d.what != "pSprHudBack") lit.push_back(d.what);
    // The bank window is still open from the first part, so the exact list also shows that it
    // lights no button.
    EXPECT_EQ(lit, (std::vector<std::string>{"pSprHudState", "pSprHudEQ", "pSprHudItem",
                                             "pSprHudSkill", "pSprHudParty", "pSprHudOption"}));
}

// A strip is 13 pixels high and the strips stack upwards from y 483. The top piece sits at 490 -
// 13 * (lines - 5): 10 lines give 490 - 65 = 425, and 15 lines give 360.
TEST_F(HudTest, ThePanelGrowsOneStripForEveryLineAboveFive) {
    const struct {
        int lines, strips;
        float top;
    } cases[] = {{5, 0, 490}, {6, 1, 477}, {10, 5, 425}, {15, 10, 360}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        Reset();
        iChatShowLines = c.lines;
        HudDraw();
        const std::vector<HudDrawn> strips = Of("pSprChatLine");
        ASSERT_EQ(static_cast<int>(strips.size()), c.strips);
        for (int j = 0; j < c.strips; ++j) {
            EXPECT_EQ(strips[j].x, 9.0f);
            EXPECT_EQ(strips[j].y, 483.0f - 13 * j);
        }
        ASSERT_EQ(Count("pSprChatTop"), 1);
        EXPECT_EQ(Of("pSprChatTop")[0].x, 9.0f);
        EXPECT_EQ(Of("pSprChatTop")[0].y, c.top);
        // The back before the strips and once more after the top.
        std::vector<std::string> order;
        for (const HudDrawn& d : drawn_)
            if (d.what.rfind("pSprChat", 0) == 0) order.push_back(d.what);
        // Makes the fixed indexes below valid. With 5 lines the list begins back, top, back; other
        // chat sprites, such as the size buttons, may follow, so the length is only a lower bound.
        ASSERT_GE(order.size(), static_cast<size_t>(c.strips + 3));
        EXPECT_EQ(order[0], "pSprChatBack");
        EXPECT_EQ(order[static_cast<size_t>(c.strips) + 1], "pSprChatTop");
        EXPECT_EQ(order[static_cast<size_t>(c.strips) + 2], "pSprChatBack");
    }
}

// The ring filled with n lines, the view moved back by the given number of lines.
void RingFill(int n, int back) {
    // The texts are numbered from 0, the oldest, and go in through ChatLineAdd so that the ring's
    // own counters move as they do in play.
    for (int i = 0; i < n; ++i)
        ChatLineAdd(("line " + std::to_string(i)).c_str(), 0);
    // Steps beyond the oldest line are allowed; the view is expected to stop there.
    for (int i = 0; i < back; ++i)
        ChatScrollUp();
}

// The bar appears when the ring holds more lines than the panel shows. The up arrow needs older
// lines above the view, the down arrow a view that has been moved back. The furthest view back is
// lines minus shown, 40 - 5 = 35, so 99 steps must look the same as 35.
TEST_F(HudTest, TheScrollBarAndItsArrowsFollowTheRingAndTheView) {
    const struct {
        const char* name;
        int shown, lines, back;
        bool bar, up, down;
    } cases[] = {
        {"empty", 5, 0, 0, false, false, false},
        {"every line fits", 5, 5, 0, false, false, false},
        {"one line more, newest shown", 5, 6, 0, true, true, false},
        {"one line more, scrolled to the oldest", 5, 6, 1, true, false, true},
        {"in the middle", 5, 40, 10, true, true, true},
        {"at the oldest", 5, 40, 35, true, false, true},
        {"scrolled further than there is", 5, 40, 99, true, false, true},
        {"a tall panel, newest shown", 15, 40, 0, true, true, false},
        {"a tall panel that holds them all", 15, 15, 0, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        // RingClear also puts the panel back to its smallest height, so the case's height has to
        // be set after it.
        RingClear();
        iChatShowLines = c.shown;
        RingFill(c.lines, c.back);
        HudDraw();
        // How far the panel's top has risen above the five-line layout: 15 lines give 13 * 10 =
        // 130 pixels. The up arrow and the track's top move with it, while the down arrow stays
        // where it is.
        const float rise = 13.0f * (c.shown - 5);
        EXPECT_EQ(Count("pSprChatTrack"), c.bar ? 1 : 0);
        EXPECT_EQ(Count("pSprChatThumb"), c.bar ? 1 : 0);
        EXPECT_EQ(Count("pSprChatUp"), c.up ? 1 : 0);
        EXPECT_EQ(Count("pSprChatDown"), c.down ? 1 : 0);
        if (c.up) {
            EXPECT_EQ(Of("pSprChatUp")[0].x, 463.0f);
            EXPECT_EQ(Of("pSprChatUp")[0].y, 498.0f - rise);
        }
        if (c.down) {
            EXPECT_EQ(Of("pSprChatDown")[0].x, 463.0f);
            EXPECT_EQ(Of("pSprChatDown")[0].y, 563.0f);
        }
        if (c.bar) {
            const HudDrawn track = Of("pSprChatTrack")[0];
            EXPECT_EQ(track.x, 466.0f);
            EXPECT_EQ(track.y, 504.0f - rise);
            // The right and bottom edges are fixed, so a taller panel stretches the track upwards:
            // at 15 lines it runs from 374 to 562.
            EXPECT_EQ(track.x + track.w, 470.0f);
            EXPECT_EQ(track.y + track.h, 562.0f);
            const HudDrawn thumb = Of("pSprChatThumb")[0];
            EXPECT_EQ(thumb.x, 466.0f);
            // iChatThumb counts pixels upwards from the lowest position, 547. With five lines
            // shown the track begins at 504, so the thumb can rise at most 43.
            EXPECT_EQ(thumb.y, 547.0f - iChatThumb);
            EXPECT_GE(thumb.y, 504.0f - rise) << "the thumb stays on its track";
        }
    }
}

TEST_F(HudTest, ChatLinesWalkBackFromTheViewAcrossTheWrap) {
    // The slots are written directly instead of through ChatLineAdd, so that the cases can put the
    // oldest line and the view anywhere in the ring.
    for (int i = 0; i < kChatLines; ++i) {
        snprintf(aChatLine[i].m_szText, sizeof aChatLine[i].m_szText, "ring %d", i);
        // Gives every slot a colour of its own, slot 255 getting 0xFF0000, so a line drawn with
        // its neighbour's colour is caught.
        aChatLine[i].m_dwColor = 0x010000u * static_cast<DWORD>(i);
    }
    // The view is the slot after the newest line shown: with the view at 2 the first line is slot
    // 1, then 0, then 255 across the wrap. The walk ends after the shown number of lines or once
    // the oldest slot has been drawn, so a view equal to the oldest shows nothing.
    const struct {
        const char* name;
        int oldest, view, shown;
        std::vector<int> lines; // newest first
    } cases[] = {
        {"five before the view", 250, 2, 5, {1, 0, 255, 254, 253}},
        {"stops at the oldest", 254, 2, 5, {1, 0, 255, 254}},
        {"the oldest is the only one", 1, 2, 5, {1}},
        {"the view on the oldest", 250, 250, 5, {}},
        {"a tall panel",
         240,
         2,
         15,
         {1, 0, 255, 254, 253, 252, 251, 250, 249, 248, 247, 246, 245, 244, 243}},
        {"the view at 0", 200, 0, 5, {255, 254, 253, 252, 251}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        iChatOldest = c.oldest, iChatView = c.view, iChatWrite = c.view;
        iChatShowLines = c.shown;
        HudDraw();
        std::vector<HudDrawn> lines;
        // Chat lines start at x 39, which separates them from other texts of the display.
        for (const HudDrawn& d : Of("text"))
            if (d.x == 39.0f) lines.push_back(d);
        ASSERT_EQ(lines.size(), c.lines.size());
        for (size_t k = 0; k < lines.size(); ++k) {
            EXPECT_EQ(lines[k].text, "ring " + std::to_string(c.lines[k]));
            // The newest line is at the bottom, y 554, and each older one 13 pixels higher, so the
            // fifth is at 502 and the fifteenth at 372.
            EXPECT_EQ(lines[k].y, 554.0f - 13 * static_cast<float>(k));
            EXPECT_EQ(lines[k].color, 0x010000u * static_cast<DWORD>(c.lines[k]));
            EXPECT_EQ(lines[k].style, TEXT_SHADOW);
        }
    }

    // A line is drawn as it stands: conversions in it are not formats.
    Reset();
    // If the line were taken as a format, the conversions would ask for arguments that nobody
    // passes, and the text would not come out unchanged.
    strcpy(aChatLine[9].m_szText, "100% %s%n%d");
    iChatOldest = 0, iChatView = iChatWrite = 10;
    HudDraw();
    const HudDrawn* newest = TextAt(39, 554);
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(newest->text, "100% %s%n%d");

    // A view outside the ring draws nothing.
    Reset();
    // The ring's slots end at 255, so 300 must be rejected before it is used as an index.
    iChatView = 300;
    HudDraw();
    for (const HudDrawn& d : Of("text"))
        EXPECT_NE(d.x, 39.0f);
}

// The chat box as the text-entry buffers leave it: the text, the caret while it is active.
void ChatBoxSet(const std::string& text) {
    // Zeroing first gives strcat its terminator. The text has to leave room in kEditBoxBytes for
    // the caret and the final zero.
    memset(szEditShow[EDIT_CHAT], 0, kEditBoxBytes);
    memcpy(szEditShow[EDIT_CHAT], text.data(), text.size());
    strcat(szEditShow[EDIT_CHAT], "_");
    // The length leaves out the caret: "abc" is stored as "abc_" with a length of 3.
    aEditShowLen[EDIT_CHAT] = static_cast<int>(text.size());
}

// Up to 52 bytes of text are shown whole with the caret, 53 bytes in all, at y 578. Longer text
// shows its last 52 bytes without the caret, at y 577. If that cut falls on a trail byte it moves
// one byte on: 55 bytes give 55 - 52 = 3, the second half of a character, so the tail starts at 4
// and is 51 bytes long.
TEST_F(HudTest, TheChatInputShowsItsTailWithoutHalfACharacter) {
    std::string big5;
    for (int i = 0; i < 27; ++i)
        big5 += kZhong;
    const struct {
        const char* name;
        std::string text;
        std::string shown;
        int y;
    } cases[] = {
        {"empty", "", "_", 578},
        {"short", "hello", "hello_", 578},
        {"52 bytes", std::string(52, 'x'), std::string(52, 'x') + "_", 578},
        {"53 bytes", "a" + std::string(52, 'x'), std::string(52, 'x'), 577},
        {"Big5, the cut on a lead byte", big5, big5.substr(2), 577},
        // 27 characters and a letter: 55 bytes, the cut at byte 3, a trail byte.
        {"Big5, the cut on a trail byte", big5 + "a", big5.substr(4) + "a", 577},
        {"letters, then Big5", "ab" + big5, big5.substr(2), 577},
        {"Big5 after one letter", "a" + big5, big5.substr(2), 577},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        bEditEnable = 1;
        ChatBoxSet(c.text);
        HudDraw();
        const HudDrawn* input = TextAt(82, c.y);
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(input->text, c.shown);
        EXPECT_EQ(input->color, dwTextColorB);
        EXPECT_LE(input->text.size(), 53u);
        if (c.y == 577) {
            // The long form has no caret, so the difference in length is exactly the offset in the
            // typed text at which the shown part begins.
            const size_t start = c.text.size() - input->text.size();
            // The character's two bytes are equal, so the byte at the cut cannot tell which half
            // it is. The check therefore gets the start of the text as well as the position.
            EXPECT_EQ(ImeIsTrailByte(c.text.c_str(), c.text.c_str() + start), 0);
            // Skipping half a character costs one byte at most, so a tail shorter than 51 would
            // mean that too much was dropped.
            EXPECT_GE(input->text.size(), 51u);
        }
    }

    // Typing off: no input line.
    Reset();
    // The buffer still holds a text, so it is the flag alone that hides the line.
    bEditEnable = 0;
    ChatBoxSet("hello");
    HudDraw();
    EXPECT_EQ(TextAt(82, 578), nullptr);
    // A display length beyond what the copy holds reads only what is there.
    Reset();
    bEditEnable = 1;
    ChatBoxSet("abc");
    // The row and the text follow what the buffer holds, not the claimed length: 400 would call
    // for the tail form at 577, yet the four bytes "abc_" appear at 578.
    aEditShowLen[EDIT_CHAT] = 400;
    HudDraw();
    ASSERT_NE(TextAt(82, 578), nullptr);
    EXPECT_EQ(TextAt(82, 578)->text, "abc_");
}

} // namespace
