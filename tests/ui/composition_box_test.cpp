// The composition box as its draws land: the boxes beside each text box, stretched to the
// text; the composition in one colour or character by character in its attributes' colours;
// the candidate line; and nothing for the password box.
#include "tests/ui/hud_fixture.h"

#include "engine/text_renderer.h"
#include "ui/edit_box.h"
#include "ui/hud.h"
#include "ui/interface_sprites.h"

#include <cstring>

namespace {

void Compose(const std::string& text, const std::vector<BYTE>& attrs) {
    memset(szImeComp, 0, sizeof szImeComp);
    memset(aImeCompAttr, 0, sizeof aImeCompAttr);
    memcpy(szImeComp, text.data(), text.size());
    if (!attrs.empty()) memcpy(aImeCompAttr, attrs.data(), attrs.size());
}

// The three parts of a box: its left end at the corner, the middle stretched over the text's
// width, the right end.
void ExpectBox(const std::vector<HudDrawn>& d, size_t at, const char* left, const char* mid,
               const char* right, float x, float y, float w) {
    ASSERT_GE(d.size(), at + 3);
    EXPECT_EQ(d[at].what, left);
    EXPECT_EQ(d[at].x, x);
    EXPECT_EQ(d[at].y, y);
    EXPECT_EQ(d[at + 1].what, mid);
    EXPECT_EQ(d[at + 1].x, x + 3);
    EXPECT_EQ(d[at + 1].y, y);
    EXPECT_EQ(d[at + 1].w, w);
    EXPECT_EQ(d[at + 1].h, 18.0f);
    EXPECT_EQ(d[at + 2].what, right);
    EXPECT_EQ(d[at + 2].x, x + w);
    EXPECT_EQ(d[at + 2].y, y);
}

TEST_F(HudTest, CompositionBoxesStandBesideTheActiveTextBox) {
    const struct {
        int box;
        float cx, cy, kx, ky;
    } cases[] = {
        {EDIT_LOGIN_ID, 33, 523, 33, 552},
        {EDIT_CHAR_NAME, 206, 396, 206, 425},
        {EDIT_CHAT, 21, 407, 21, 436},
        {EDIT_SECOND_NAME, 158, 106, 158, 135},
        {EDIT_AMOUNT, 21, 407, 21, 436},
        {EDIT_MONEY, 21, 407, 21, 436},
        {99, 21, 407, 21, 436},
        {-1, 21, 407, 21, 436},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        Reset();
        iEditActive = c.box;
        dwImeFlags = IME_FLAG_COMPOSING | IME_FLAG_CANDIDATES;
        Compose("abc", {});
        strcpy(szImeCandLine, "1 x  2 y");
        ImeCompDraw();
        std::vector<HudDrawn> sprites;
        for (const HudDrawn& d : drawn_)
            if (d.what != "text" && d.what != "bind" && d.what != "pSprNull") sprites.push_back(d);
        ASSERT_EQ(sprites.size(), 6u);
        ExpectBox(sprites, 0, "pSprImeLeft", "pSprImeMid", "pSprImeRight", c.cx, c.cy, 18);
        ExpectBox(sprites, 3, "pSprCandLeft", "pSprCandMid", "pSprCandRight", c.kx, c.ky, 48);
        const std::vector<HudDrawn> texts = Of("text");
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0].text, "abc");
        EXPECT_EQ(texts[0].x, c.cx + 3);
        EXPECT_EQ(texts[0].y, c.cy + 3);
        EXPECT_EQ(texts[0].color, 0x40FFFFu);
        EXPECT_EQ(texts[1].text, "1 x  2 y");
        EXPECT_EQ(texts[1].x, c.kx + 3);
        EXPECT_EQ(texts[1].y, c.ky + 3);
        EXPECT_EQ(texts[1].color, 0x40FFFFu);
        ASSERT_FALSE(drawn_.empty());
        EXPECT_EQ(drawn_[0].what, "bind");
        EXPECT_EQ(drawn_[0].slot, iTexSystemIme);
    }

    // What is composed for the password is never shown.
    Reset();
    iEditActive = EDIT_PASSWORD;
    dwImeFlags = IME_FLAG_COMPOSING | IME_FLAG_CANDIDATES;
    Compose("secret", {});
    strcpy(szImeCandLine, "1 x");
    ImeCompDraw();
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(Count("pSprImeLeft"), 0);
    EXPECT_EQ(Count("pSprCandLeft"), 0);
}

TEST_F(HudTest, CompositionColoursFollowItsAttributes) {
    const std::string zhong = "\xA4\xA4", wen = "\xA4\xE5";
    // The first attribute 0: the whole composition in one colour, whatever follows.
    dwImeFlags = IME_FLAG_COMPOSING;
    Compose(zhong + wen, {0, 0, 3, 3});
    ImeCompDraw();
    ASSERT_EQ(Texts(), std::vector<std::string>{zhong + wen});
    EXPECT_EQ(Of("text")[0].color, 0x40FFFFu);
    EXPECT_EQ(Of("text")[0].style, TEXT_SHADOW);

    // Otherwise character by character, 6 pixels a byte, each in its first byte's colour;
    // attributes above 3 take 3's colour, a lead byte at the end goes alone.
    Reset();
    Compose("a" + zhong + "b" + wen + "c\xA4", {1, 3, 3, 2, 0, 0, 9, 1});
    ImeCompDraw();
    const std::vector<HudDrawn> t = Of("text");
    const struct {
        std::string text;
        float x;
        COLORREF color;
    } want[] = {{"a", 24, 0xFFFFFF}, {zhong, 30, 0xFF4040}, {"b", 42, 0x40FFFF},
                {wen, 48, 0x40FFFF}, {"c", 60, 0xFF4040},   {"\xA4", 66, 0xFFFFFF}};
    ASSERT_EQ(t.size(), std::size(want));
    for (size_t i = 0; i < t.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t[i].text, want[i].text);
        EXPECT_EQ(t[i].x, want[i].x);
        EXPECT_EQ(t[i].y, 410.0f);
        EXPECT_EQ(t[i].color, want[i].color);
    }
    ExpectBox(drawn_, 2, "pSprImeLeft", "pSprImeMid", "pSprImeRight", 21, 407, 8 * 6);
}

TEST_F(HudTest, CompositionBoxesOnlyWhileTheirFlagIsSetAndTheirTextIsThere) {
    const struct {
        const char* name;
        DWORD flags;
        const char* comp;
        const char* cand;
        int compBoxes, candBoxes;
    } cases[] = {
        {"nothing", 0, "ab", "1 x", 0, 0},
        {"composing", IME_FLAG_COMPOSING, "ab", "1 x", 1, 0},
        {"candidates", IME_FLAG_CANDIDATES, "ab", "1 x", 0, 1},
        {"both", IME_FLAG_COMPOSING | IME_FLAG_CANDIDATES, "ab", "1 x", 1, 1},
        {"composing nothing yet", IME_FLAG_COMPOSING | IME_FLAG_CANDIDATES, "", "", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        dwImeFlags = c.flags;
        Compose(c.comp, {});
        strcpy(szImeCandLine, c.cand);
        ImeCompDraw();
        EXPECT_EQ(Count("pSprImeLeft"), c.compBoxes);
        EXPECT_EQ(Count("pSprImeRight"), c.compBoxes);
        EXPECT_EQ(Count("pSprCandLeft"), c.candBoxes);
        EXPECT_EQ(Count("pSprCandMid"), c.candBoxes);
        EXPECT_EQ(static_cast<int>(Texts().size()), c.compBoxes + c.candBoxes);
    }

    // A composition that fills its buffer without a terminator is read up to its last byte.
    Reset();
    dwImeFlags = IME_FLAG_COMPOSING;
    memset(szImeComp, 'x', sizeof szImeComp);
    memset(aImeCompAttr, 0, sizeof aImeCompAttr);
    ImeCompDraw();
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0], std::string(63, 'x'));
}

} // namespace
