// The text-entry buffers: appending whole or not at all, the Big5-aware backspace, the
// display copies of activation, and full boxes that keep their terminator.
#include "ui/edit_box.h"
#include "ui/ime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kBig5 = "\xA4\xA4";   // one Big5 character, lead and trail
constexpr const char* kBig5Lo = "\xA4\x40"; // one whose trail byte is below 0x80

class EditBoxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EditBoxInit();
        memset(szEditShow, 0, sizeof szEditShow);
        memset(aEditShowLen, 0, sizeof aEditShowLen);
        iEditActive = EDIT_LOGIN_ID;
    }
    void TearDown() override { SetUp(); }
    static std::string Text(int id) { return szEditText[id]; }
};

// One step of a sequence: append a text (or backspace when null) and what it returns.
struct Step {
    const char* append;
    int result;
    const char* after;
};

TEST_F(EditBoxTest, AppendAndBackspaceSequences) {
    struct Case {
        const char* name;
        int limit;
        const char* start;
        std::vector<Step> steps;
    };
    const std::string ten(10, 'a');
    const std::string twelve(12, 'b');
    const std::vector<Case> cases = {
        {"ten letters fill a limit of 10, the eleventh is refused",
         10,
         ten.c_str(),
         {{"c", -1, ten.c_str()}, {nullptr, 9, "aaaaaaaaa"}, {"c", 10, "aaaaaaaaac"}}},
        {"a Big5 character that would pass the limit is refused whole",
         13,
         twelve.c_str(),
         {{kBig5, -1, twelve.c_str()}, {"c", 13, "bbbbbbbbbbbbc"}}},
        {"a text that would pass the limit is refused whole",
         5,
         "abc",
         {{"def", -1, "abc"}, {"de", 5, "abcde"}}},
        {"a then Big5: two bytes, then one, then nothing",
         20,
         "",
         {{"a", 1, "a"},
          {kBig5, 3, "a\xA4\xA4"},
          {nullptr, 1, "a"},
          {nullptr, 0, ""},
          {nullptr, -1, ""}}},
        {"a trail byte below 0x80 still goes with its lead",
         20,
         "x",
         {{kBig5Lo, 3, "x\xA4\x40"}, {nullptr, 1, "x"}}},
        {"Big5 whose trail has a lead byte's value, then ASCII, then back",
         20,
         "",
         {{kBig5, 2, kBig5},
          {kBig5, 4, "\xA4\xA4\xA4\xA4"},
          {"z", 5, "\xA4\xA4\xA4\xA4z"},
          {nullptr, 4, "\xA4\xA4\xA4\xA4"},
          {nullptr, 2, kBig5},
          {nullptr, 0, ""}}},
        {"a lone lead byte at the end goes by itself", 20, "ab\xA4", {{nullptr, 2, "ab"}}},
        {"a zero limit takes nothing but the empty text", 0, "", {{"a", -1, ""}, {"", 0, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditBoxClear(EDIT_CHAT);
        EditBoxSetLimit(EDIT_CHAT, 512);
        ASSERT_EQ(EditBoxAppend(EDIT_CHAT, c.start), static_cast<int>(strlen(c.start)));
        EditBoxSetLimit(EDIT_CHAT, c.limit);
        for (const Step& s : c.steps) {
            const int r =
                s.append ? EditBoxAppend(EDIT_CHAT, s.append) : EditBoxBackspace(EDIT_CHAT);
            EXPECT_EQ(r, s.result) << (s.append ? s.append : "(backspace)");
            EXPECT_EQ(Text(EDIT_CHAT), s.after);
            EXPECT_EQ(aEditBytes[EDIT_CHAT], static_cast<int>(strlen(s.after)));
        }
    }
}

TEST_F(EditBoxTest, LimitsOutsideTheRangeBecome512AndBadIdsDoNothing) {
    for (int bytes : {600, -1, 513, 100000}) {
        EditBoxSetLimit(EDIT_LOGIN_ID, 7);
        EditBoxSetLimit(EDIT_LOGIN_ID, bytes);
        EXPECT_EQ(aEditLimit[EDIT_LOGIN_ID], 512) << bytes;
    }
    EditBoxSetLimit(EDIT_LOGIN_ID, 0);
    EXPECT_EQ(aEditLimit[EDIT_LOGIN_ID], 0);
    for (int id : {-1, 7, 1000}) {
        EditBoxSetLimit(id, 5);
        EditBoxClear(id);
        EXPECT_EQ(EditBoxAppend(id, "a"), -1);
        EXPECT_EQ(EditBoxBackspace(id), -1);
        char out[kEditBoxBytes] = "x";
        EXPECT_EQ(EditBoxGetText(id, out), 0);
        EXPECT_STREQ(out, "");
        EditBoxActivate(id, 1);
        EXPECT_EQ(iEditActive, EDIT_LOGIN_ID);
    }
}

TEST_F(EditBoxTest, ActivateShowsTheCaretOnlyInTheActiveBox) {
    EditBoxAppend(EDIT_CHAT, "hello");
    EditBoxAppend(EDIT_SECOND_NAME, "sub");
    EditBoxActivate(EDIT_SECOND_NAME, 0);
    EXPECT_STREQ(szEditShow[EDIT_SECOND_NAME], "sub_");
    EXPECT_EQ(aEditShowLen[EDIT_SECOND_NAME], 3);

    // Without clearing: the text stays and shows with the caret; the box left behind shows
    // its text without one.
    EditBoxActivate(EDIT_CHAT, 0);
    EXPECT_EQ(iEditActive, EDIT_CHAT);
    EXPECT_STREQ(szEditShow[EDIT_CHAT], "hello_");
    EXPECT_EQ(aEditShowLen[EDIT_CHAT], 5);
    EXPECT_STREQ(szEditShow[EDIT_SECOND_NAME], "sub");
    EXPECT_EQ(Text(EDIT_SECOND_NAME), "sub");

    // With clearing: an empty box and the caret alone.
    EditBoxActivate(EDIT_CHAT, 1);
    EXPECT_EQ(Text(EDIT_CHAT), "");
    EXPECT_EQ(aEditBytes[EDIT_CHAT], 0);
    EXPECT_STREQ(szEditShow[EDIT_CHAT], "_");
    EXPECT_EQ(aEditShowLen[EDIT_CHAT], 0);

    // Typing's rebuild: the display length decides the caret.
    EditBoxAppend(EDIT_CHAT, "ab");
    aEditShowLen[EDIT_CHAT] = 2;
    EditBoxShowRebuild(EDIT_CHAT, 1);
    EXPECT_STREQ(szEditShow[EDIT_CHAT], "ab_");
    EditBoxShowRebuild(EDIT_CHAT, 0);
    EXPECT_STREQ(szEditShow[EDIT_CHAT], "ab");
}

// 511 and 512 bytes in every box, the last of the arrays included: a full box shows no caret,
// one byte less shows it, and nothing is written past a buffer (ASan watches).
TEST_F(EditBoxTest, TextsAtTheLimitKeepTheirTerminator) {
    const std::string full(kEditBoxSize, 'x');
    for (int id = 0; id < kEditBoxes; ++id) {
        SCOPED_TRACE(id);
        for (int len : {kEditBoxSize - 1, kEditBoxSize}) {
            EditBoxClear(id);
            ASSERT_EQ(EditBoxAppend(id, full.substr(0, len).c_str()), len);
            EXPECT_EQ(EditBoxAppend(id, kBig5), -1); // 513 or 514 bytes: past the limit
            EditBoxActivate(id, 0);
            const std::string want = full.substr(0, len) + (len < kEditBoxSize ? "_" : "");
            EXPECT_EQ(std::string(szEditShow[id]), want);
            EXPECT_EQ(szEditShow[id][kEditBoxSize], 0);
            char out[kEditBoxBytes];
            EXPECT_EQ(EditBoxGetText(id, out), len);
            EXPECT_EQ(EditBoxBackspace(id), len - 1);
            // The box left behind: its text, no caret.
            EditBoxActivate((id + 1) % kEditBoxes, 0);
            EXPECT_EQ(std::string(szEditShow[id]), full.substr(0, len - 1));
        }
        // A display length that claims room the text does not have adds no caret past the end.
        EditBoxClear(id);
        EditBoxAppend(id, full.c_str());
        aEditShowLen[id] = 3;
        EditBoxShowRebuild(id, 1);
        EXPECT_EQ(strlen(szEditShow[id]), static_cast<size_t>(kEditBoxSize));
        EditBoxClear(id);
    }
}

TEST_F(EditBoxTest, TrailBytesByTheParityOfTheLeadRun) {
    struct Case {
        const char* text;
        int index;
        int trail;
    };
    const Case cases[] = {
        {"a\xA4\xA4", 2, 1}, // lead, then trail with a lead value
        {"a\xA4\x40", 2, 1}, // trail below 0x80
        {"\xA4\xA4\xA4\xA4", 3, 1},
        {"\xA4\xA4\xA4\xA4", 2, 0}, // the second character's lead
        {"\xA4\xA4z", 2, 0},        // ASCII after a whole character
        {"ab", 1, 0},
        {"\xA4", 0, 0}, // the start itself is never a trail byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImeIsTrailByte(c.text, c.text + c.index), c.trail) << c.index;
    const char* t = "abc";
    EXPECT_EQ(ImeIsTrailByte(t + 1, t), 0); // before the start
    EXPECT_EQ(ImeIsTrailByte(nullptr, t), 0);
}

} // namespace
