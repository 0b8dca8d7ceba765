// The text renderer on the software device with the real GDI text layer: texts land on the
// back buffer exactly where GDI draws their glyphs, in the three styles, through both
// upload paths; the cache keeps one entry per text, style and colours; the line, length
// and size bounds; wrapping that keeps double-byte characters whole; the per-tick limit of
// new texts; ageing; the screen-edge rule; and a picture of the result for people to see.
#include "engine/text_renderer.h"
#include "platform/gdi/gdi_object.h"
#include "platform/testing.h"
#include "shell/errorlog.h"
#include "shell/message.h"
#include "shell/shell.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/png_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The background is neither black nor any text colour used here, so a transparent texel, which
// lets it through, can be told from a drawn one.
constexpr DWORD kBack = 0xFF102030u;
constexpr COLORREF kYellow = 0x0000FFFFu; // GDI colours are 0x00BBGGRR
constexpr COLORREF kBlue = 0x00FF0000u;
constexpr COLORREF kRed = 0x000000FFu;
constexpr COLORREF kGreen = 0x0000FF00u;

// Big5 bytes of a few characters.
const std::string kZhong = "\xA4\xA4"; // 中
// Both characters are two bytes long and take two cells, since every width in these tests is
// counted as one cell per byte.
const std::string kWen = "\xA4\xE5";   // 文

// The caller owns the font and must delete it. Fixed pitch matters because the tests work out
// widths as bytes times cell width.
HFONT ClientFont(int height, int width) {
    return CreateFontA(height, width, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_DONTCARE, nullptr);
}

// Where GDI puts the glyphs of one line drawn at (0, 0): 1 for a glyph pixel.
struct GlyphMask {
    int w = 0, h = 0;
    std::vector<uint8_t> on;
    // Places outside the mask count as empty, so StylePicture can ask for x - 2 or a negative row
    // without checking bounds itself.
    bool At(int x, int y) const {
        return x >= 0 && y >= 0 && x < w && y < h && on[static_cast<size_t>(y) * w + x];
    }
    int Count() const {
        int n = 0;
        for (uint8_t b : on)
            n += b;
        return n;
    }
};

// Draws one line into a memory bitmap with plain GDI, without the renderer, which gives the tests
// an independent picture to compare with. The line must not be empty, as the bitmap would then
// have no width.
GlyphMask MaskOf(HFONT font, int cellW, int cellH, const std::string& line) {
    GlyphMask m;
    // One cell per byte: the two bytes of kZhong at cell width 6 give a mask 12 pixels wide.
    m.w = cellW * static_cast<int>(line.size()), m.h = cellH;
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = m.w;
    // A negative height makes the bitmap top-down, so pixel (x, y) lies at y * w + x, just as At
    // reads it. Rows of 32-bit pixels need no padding.
    bi.bmiHeader.biHeight = -m.h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    SelectObject(dc, bm);
    SelectObject(dc, font);
    SetTextColor(dc, 0x00FFFFFFu);
    // With a transparent background mode TextOutA writes glyph pixels only, so any pixel that is
    // not zero afterwards belongs to a glyph.
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, 0, 0, line.data(), static_cast<int>(line.size()));
    const uint32_t* px = static_cast<const uint32_t*>(bits);
    for (int i = 0; i < m.w * m.h; ++i)
        m.on.push_back(px[i] ? 1 : 0);
    // The DC goes first because a bitmap cannot be deleted while it is selected into one. The mask
    // has been copied by now, as the bits go away with the bitmap; the font stays with the caller.
    DeleteDC(dc);
    DeleteObject(bm);
    return m;
}

// The entry's picture by the style table, from the glyphs of each line drawn at (0, 0):
// the pixel colour (0x00RRGGBB), or -1 where the texture is transparent.
struct Picture {
    int w = 0, h = 0;
    // 64-bit values leave room for -1 beside every 32-bit colour, black included.
    std::vector<int64_t> px;
    int64_t At(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

// Text pixels are the glyphs moved by (1, 1), so the edge around them fits into a border of one
// pixel on each side. That border is the + 2 in all the expected widths and heights. A glyph pixel
// (3, 4) of the first line gives text at (4, 5), a shadow at (5, 6), and an outline at (4, 4), (4,
// 6), (3, 5) and (5, 5).
Picture StylePicture(const std::vector<GlyphMask>& lines, int cellH, int width, int height,
                     DWORD style, COLORREF text, COLORREF edge) {
    Picture p;
    p.w = width, p.h = height;
    p.px.assign(static_cast<size_t>(width) * height, -1);
    // GDI colours carry blue in the high byte and the screen carries red there: kBlue, 0x00FF0000,
    // becomes pixel 0x000000FF.
    const int64_t textPx = GdiColorToPixel(text), edgePx = GdiColorToPixel(edge);
    for (size_t i = 0; i < lines.size(); ++i) {
        const GlyphMask& m = lines[i];
        const int top = static_cast<int>(i) * cellH;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Each line is tried against the full height of the picture, not just its own
                // band, because it reaches beyond it: with 12-pixel lines the shadow of glyph row
                // 11 lands on row 13, inside the second line's band.
                const int ly = y - top;
                int64_t& out = p.px[static_cast<size_t>(y) * width + x];
                bool isEdge = false;
                if (style == TEXT_SHADOW) isEdge = m.At(x - 2, ly - 2);
                if (style == TEXT_OUTLINE)
                    isEdge = m.At(x - 1, ly) || m.At(x - 1, ly - 2) || m.At(x, ly - 1) ||
                             m.At(x - 2, ly - 1);
                // Text wins over edge whichever line comes first: later text overwrites an earlier
                // edge, and an edge never replaces text already there. A style above TEXT_OUTLINE
                // passes neither test and leaves the picture blank.
                if (style <= TEXT_OUTLINE && m.At(x - 1, ly - 1))
                    out = textPx;
                else if (isEdge && out != textPx)
                    out = edgePx;
            }
    }
    return p;
}

// Gives each test a fresh renderer on a screen cleared to kBack, with the small font in place. The
// fonts and their cell sizes are globals, so a test that selects the large font has to go back to
// the small one before it relies on the defaults.
class TextRendererTest : public EngineScreenTest {
  protected:
    int gdiBefore = 0;

    void SetUp() override {
        EngineScreenTest::SetUp();
        // Counted after the base set-up and before the fonts are made, so the comparison in
        // TearDown covers the fonts and whatever GDI objects the renderer creates.
        gdiBefore = GdiTestLiveObjects();
        hFontSmall = ClientFont(12, 6);
        iCharHeight = 12, iCharWidth = 6;
        hFontLarge = ClientFont(20, 10);
        iCharHeightLarge = 20, iCharWidthLarge = 10;
        ASSERT_NE(hFontSmall, nullptr);
        // Without a font file behind the handle the Chinese cases would have no glyphs to compare,
        // so the test stops here with a clear message.
        ASSERT_NE(GdiTestFontFile(hFontSmall, nullptr), nullptr) << "no Traditional Chinese font";
        pTextRenderer = TextRendererCreate(dev);
        ASSERT_NE(pTextRenderer, nullptr);
        ASSERT_EQ(TextRendererInit(pTextRenderer), 1u);
        Clear(kBack);
    }
    void TearDown() override {
        // The order matters: the renderer goes before the fonts it was using, both go before the
        // objects are counted, and the device's own tear-down comes last because the renderer was
        // created on that device.
        TextRendererDelete(pTextRenderer);
        pTextRenderer = nullptr;
        DeleteObject(hFontSmall);
        DeleteObject(hFontLarge);
        hFontSmall = hFontLarge = nullptr;
        EXPECT_EQ(GdiTestLiveObjects(), gdiBefore) << "a GDI object outlived the renderer";
        EngineScreenTest::TearDown();
    }

    TextCacheRecord& Entry(int i) { return pTextRenderer->m_pCache[i]; }
    int UsedEntries() {
        int n = 0;
        // A key length of zero marks an unused entry. A used one is at least 1, since the
        // terminating zero is counted in the key.
        for (int i = 0; i < kTextCacheEntries; ++i)
            n += Entry(i).m_dwKeyLength != 0;
        return n;
    }

    // Checks the picture at (x, y) on the back buffer (transparent pixels show the
    // background) and that nothing else changed.
    void ExpectOnScreen(const Picture& want, int x, int y) {
        // The screen must have been cleared to kBack and hold this one text only, because every
        // pixel outside the picture's rectangle is required to be background.
        std::vector<DWORD> px = Pixels();
        int mismatches = 0;
        for (int j = 0; j < want.h; ++j)
            for (int i = 0; i < want.w; ++i) {
                const int64_t w = want.At(i, j);
                const DWORD expect = w < 0 ? (kBack & 0xFFFFFFu) : static_cast<DWORD>(w);
                // All mismatches are counted but only the first five are printed, so a shifted
                // text does not flood the output.
                if (At(px, x + i, y + j) != expect && ++mismatches <= 5)
                    ADD_FAILURE() << "pixel " << i << "," << j << " is " << std::hex
                                  << At(px, x + i, y + j) << ", want " << expect;
            }
        EXPECT_EQ(mismatches, 0);
        std::vector<DWORD> blank(kWidth * kHeight, kBack);
        EXPECT_EQ(ChangedOutside(blank, px, x, y, x + want.w, y + want.h), 0);
    }
    void ExpectNothingDrawn() {
        std::vector<DWORD> blank(kWidth * kHeight, kBack);
        // An empty rectangle leaves the whole screen outside it, so a single changed pixel fails
        // the check.
        EXPECT_EQ(ChangedOutside(blank, Pixels(), 0, 0, 0, 0), 0);
    }
    // The picture of a text split at line breaks, drawn with the small font.
    Picture PictureOf(const std::vector<std::string>& lines, DWORD style, COLORREF text,
                      COLORREF edge, HFONT font = nullptr, int cw = 6, int ch = 12) {
        // Leave font null for the small one. When another font is passed, cw and ch must be its
        // cell size, or the masks and the total size no longer match the renderer's.
        std::vector<GlyphMask> masks;
        size_t longest = 0;
        for (const std::string& l : lines) {
            masks.push_back(MaskOf(font ? font : hFontSmall, cw, ch, l));
            longest = std::max(longest, l.size());
        }
        // The longest line sets the width: "One" and "Two" in the small font give 3 * 6 + 2 = 20
        // by 2 * 12 + 2 = 26.
        return StylePicture(masks, ch, static_cast<int>(longest) * cw + 2,
                            static_cast<int>(lines.size()) * ch + 2, style, text, edge);
    }
};

TEST_F(TextRendererTest, AsciiAndBig5LandExactlyOnTheirGlyphPixelsAtTheirCellWidths) {
    struct Case {
        std::string text;
        bool large;
        // Texture sides are the text's sides rounded up to a power of two. The four bytes of the
        // third case measure 4 * 6 + 2 = 26 by 14 and need 32 by 16.
        DWORD width, height, texWidth, texHeight;
    } cases[] = {
        {"A", false, 8, 14, 8, 16},
        {kZhong, false, 14, 14, 16, 16},
        {"g" + kWen + "Q", false, 26, 14, 32, 16},
        {kZhong, true, 22, 22, 32, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Clear(kBack);
        HFONT font = c.large ? hFontLarge : hFontSmall;
        const int cw = c.large ? 10 : 6, ch = c.large ? 20 : 12;
        // The return value is the font selected until now. It is not null even the first time, so
        // the renderer already has a font after TextRendererInit.
        HFONT before = TextRendererSetFont(font, cw, ch);
        EXPECT_NE(before, nullptr);
        const int e = TextRendererDraw(TEXT_PLAIN, 100, 200, 255, kYellow, 0, c.text.c_str(), "");
        ASSERT_GE(e, 0);
        EXPECT_EQ(Entry(e).m_dwTextWidth, c.width);
        EXPECT_EQ(Entry(e).m_dwTextHeight, c.height);
        EXPECT_EQ(Entry(e).m_dwTexWidth, c.texWidth);
        EXPECT_EQ(Entry(e).m_dwTexHeight, c.texHeight);
        GlyphMask m = MaskOf(font, cw, ch, c.text);
        // If the font drew nothing, the expected picture would be blank and a blank screen would
        // pass, so the mask itself is checked first.
        EXPECT_GT(m.Count(), 3) << "the font drew no glyph";
        if (c.text == kZhong) {
            int inSecondCell = 0; // a double-byte character spans both of its cells
            for (int y = 0; y < m.h; ++y)
                for (int x = cw; x < 2 * cw; ++x)
                    inSecondCell += m.At(x, y);
            EXPECT_GT(inSecondCell, 0);
        }
        ExpectOnScreen(PictureOf({c.text}, TEXT_PLAIN, kYellow, 0, font, cw, ch), 100, 200);
        // Back to the small font, so that the next case starts from the same state.
        TextRendererSetFont(hFontSmall, 6, 12);
    }
}

TEST_F(TextRendererTest, TheThreeStylesFollowTheStyleTable) {
    // Five cells fill a 32-texel texture exactly, and the outline of W reaches column 0.
    const std::string text = "Wg" + kWen + "W";
    for (DWORD style : {TEXT_PLAIN, TEXT_SHADOW, TEXT_OUTLINE}) {
        SCOPED_TRACE(style);
        Clear(kBack);
        const int e = TextRendererDrawText(style, 300, 100, 255, kYellow, kBlue, text.c_str());
        ASSERT_GE(e, 0);
        Picture want = PictureOf({text}, style, kYellow, kBlue);
        ExpectOnScreen(want, 300, 100);
        // Checks the expected picture rather than the screen: without a visible edge colour, the
        // shadow and outline cases would prove no more than the plain one.
        int edges = 0;
        for (int64_t p : want.px)
            edges += p == GdiColorToPixel(kBlue);
        EXPECT_EQ(edges > 0, style != TEXT_PLAIN);
    }
    // Any other style makes its entry with a blank picture.
    Clear(kBack);
    // The call succeeds and returns an entry, so a caller cannot tell an unknown style from the
    // return value.
    const int e = TextRendererDrawText(7, 300, 100, 255, kYellow, kBlue, text.c_str());
    EXPECT_GE(e, 0);
    ExpectNothingDrawn();
    // A black text is invisible: black is what the texture takes as transparent.
    TextRendererDrawText(TEXT_PLAIN, 300, 100, 255, 0x00000000u, 0, "black");
    ExpectNothingDrawn();
}

TEST_F(TextRendererTest, BothUploadPathsGiveTheSamePictureAndAlphaFadesIt) {
    EXPECT_EQ(pTextRenderer->m_dwFastUpload, 1u) << "loading from memory works on our device";
    const std::string text = "Up" + kZhong;
    for (DWORD fast : {1u, 0u}) {
        SCOPED_TRACE(fast);
        // Overrides the renderer's own choice, so that both paths run on the same device.
        pTextRenderer->m_dwFastUpload = fast;
        Clear(kBack);
        // A new colour per path, so that each renders and uploads anew.
        const COLORREF color = fast ? kYellow : kGreen;
        ASSERT_GE(TextRendererDrawText(TEXT_OUTLINE, 20, 30, 255, color, kBlue, text.c_str()), 0);
        ExpectOnScreen(PictureOf({text}, TEXT_OUTLINE, color, kBlue), 20, 30);
    }
    // The same entry at half alpha: each opaque texel blends with the background.
    Clear(kBack);
    // Alpha is applied when drawing and is not part of the key, so this finds the green entry that
    // the slow path uploaded last.
    ASSERT_GE(TextRendererDrawText(TEXT_OUTLINE, 20, 30, 128, kGreen, kBlue, text.c_str()), 0);
    Picture want = PictureOf({text}, TEXT_OUTLINE, kGreen, kBlue);
    for (int64_t& p : want.px) {
        if (p < 0) continue;
        DWORD mixed = 0;
        // Each channel is source * 128 + background * 127, over 255 and rounded. Green 255 over
        // 0x20 gives 36704 / 255, or 144; red 0 over 0x10 gives 8 and blue 0 over 0x30 gives 24,
        // so green text becomes 0x089018.
        for (int shift = 0; shift <= 16; shift += 8) {
            const DWORD s = (static_cast<DWORD>(p) >> shift) & 255, d = (kBack >> shift) & 255;
            mixed |= static_cast<DWORD>(std::lround((s * 128 + d * 127) / 255.0)) << shift;
        }
        p = mixed;
    }
    ExpectOnScreen(want, 20, 30);
}

TEST_F(TextRendererTest, OneEntryPerTextAndColoursNotPerPosition) {
    // Positions differ between the first two calls and nothing else, so equal indices show that
    // the second draw reused the first one's entry.
    const int a = TextRendererDrawText(TEXT_PLAIN, 10, 10, 255, kRed, 0, "Hello");
    const int b = TextRendererDrawText(TEXT_PLAIN, 400, 300, 255, kRed, 0, "Hello");
    EXPECT_EQ(a, b);
    EXPECT_EQ(UsedEntries(), 1);
    const int c = TextRendererDrawText(TEXT_PLAIN, 10, 10, 255, kGreen, 0, "Hello");
    EXPECT_NE(c, a);
    EXPECT_EQ(UsedEntries(), 2);
    // Style, edge colour and character size are part of the key too.
    TextRendererDrawText(TEXT_SHADOW, 10, 10, 255, kRed, 0, "Hello");
    TextRendererDrawText(TEXT_SHADOW, 10, 10, 255, kRed, kBlue, "Hello");
    TextRendererSetFont(hFontLarge, 10, 20);
    TextRendererDrawText(TEXT_SHADOW, 10, 10, 255, kRed, kBlue, "Hello");
    // Two plain entries in red and green, a shadow with edge 0, one with a blue edge, and the same
    // again in the large size: five in all.
    EXPECT_EQ(UsedEntries(), 5);
    // A formatted text finds the entry of the same bytes drawn as they stand.
    TextRendererSetFont(hFontSmall, 6, 12);
    // The string after the format names the kind of each argument, here one "s". The lookup works
    // on the finished bytes, so "He%s" with "llo" is the same key as "Hello".
    EXPECT_EQ(TextRendererDraw(TEXT_PLAIN, 50, 50, 255, kRed, 0, "He%s", "s", "llo"), a);
    EXPECT_EQ(UsedEntries(), 5);
}

TEST_F(TextRendererTest, LineAndSizeBounds) {
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    // Sizes follow from bytes * cell width + 2 and lines * cell height + 2, with 1024 as the
    // limit. 171 * 6 + 2 = 1028 and 52 * 20 + 2 = 1042 are too large. The 64 lines (770 pixels
    // high) and the 256-byte line at width 3 (770 wide) would fit, so they fail on the count of
    // lines and of bytes instead.
    struct Case {
        const char* what;
        std::string text;
        int charWidth, charHeight; // as given to SetFont for measuring
        bool drawn;
        DWORD lines, width, height;
    } cases[] = {
        {"runs of breaks are one", "A\n\nB", 6, 12, true, 2, 8, 26},
        {"leading and trailing breaks", "\n\nAB\n", 6, 12, true, 1, 14, 14},
        {"63 lines", repeat("x\n", 63), 6, 12, true, 63, 8, 758},
        {"64 lines", repeat("x\n", 64), 6, 12, false, 0, 0, 0},
        {"170 bytes, 1022 pixels", repeat("w", 170), 6, 12, true, 1, 1022, 14},
        {"171 bytes, 1028 pixels", repeat("w", 171), 6, 12, false, 0, 0, 0},
        {"255-byte line", repeat("n", 255), 3, 12, true, 1, 767, 14},
        {"256-byte line", repeat("n", 256), 3, 12, false, 0, 0, 0},
        {"51 large lines", repeat("L\n", 51), 10, 20, true, 51, 12, 1022},
        {"52 large lines", repeat("L\n", 52), 10, 20, false, 0, 0, 0},
        {"empty", "", 6, 12, false, 0, 0, 0},
        {"only breaks", "\n\n", 6, 12, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The renderer measures with the numbers given here, not with the font: the small font at
        // width 3 lets 255 bytes measure only 767 pixels, which brings the byte limit within
        // reach.
        TextRendererSetFont(c.charHeight == 20 ? hFontLarge : hFontSmall,
                            static_cast<DWORD>(c.charWidth), static_cast<DWORD>(c.charHeight));
        // Earlier cases leave their entries in the cache, so a refused text is checked against the
        // count just before it, not against zero.
        const int used = UsedEntries();
        const int e = TextRendererDrawText(TEXT_PLAIN, 0, 0, 255, kRed, 0, c.text.c_str());
        if (!c.drawn) {
            EXPECT_EQ(e, -1);
            EXPECT_EQ(UsedEntries(), used) << "a failed text keeps no entry";
            continue;
        }
        ASSERT_GE(e, 0);
        EXPECT_EQ(Entry(e).m_dwLineCount, c.lines);
        EXPECT_EQ(Entry(e).m_dwTextWidth, c.width);
        EXPECT_EQ(Entry(e).m_dwTextHeight, c.height);
        EXPECT_LE(Entry(e).m_dwTexWidth, 1024u);
    }
    // A formatted text is cut at 1023 bytes.
    TextRendererSetFont(hFontSmall, 6, 12);
    // 1200 bytes before the cut. The remaining 1023 still make 341 lines, too many to draw, so
    // only the formatted buffer is looked at.
    const std::string many = repeat("ab\n", 400);
    TextRendererDraw(TEXT_PLAIN, 0, 0, 255, kRed, 0, "%s", "s", many.c_str());
    EXPECT_EQ(strlen(pTextRenderer->m_szText), 1023u);
}

TEST_F(TextRendererTest, TooWideTextsAreMadeButNotDrawnOffTheScreen) {
    const std::string wide(170, 'w');
    // Making an entry and drawing it are separate: an index of 0 or more says that the entry
    // exists, not that anything reached the screen.
    const int e = TextRendererDrawText(TEXT_PLAIN, 0, 0, 255, kRed, 0, wide.c_str());
    ASSERT_GE(e, 0);
    EXPECT_EQ(Entry(e).m_dwTexWidth, 1024u);
    ExpectNothingDrawn(); // 1022 pixels cannot lie inside 800
}

TEST_F(TextRendererTest, AnEntryTouchingAScreenEdgeIsNotDrawnAtAll) {
    // "AB" is 14 x 14: its right edge at x + 14, its bottom at y + 14.
    struct Case {
        // The screen is 800 by 600 and the far edge must stay below it: 785 + 14 = 799 is drawn,
        // 786 + 14 = 800 is not, and 585 and 586 do the same vertically. On the near side 0 is
        // still allowed.
        int x, y;
        bool drawn;
    } cases[] = {
        {785, 100, true}, {786, 100, false}, {100, 585, true}, {100, 586, false},
        {0, 0, true},     {-1, 100, false},  {100, -1, false}, {785, 585, true},
    };
    // One picture serves every case, as the position changes where the text lands but not how it
    // looks.
    const Picture ab = PictureOf({"AB"}, TEXT_PLAIN, kYellow, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        Clear(kBack);
        const int e = TextRendererDrawText(TEXT_PLAIN, c.x, c.y, 255, kYellow, 0, "AB");
        EXPECT_GE(e, 0) << "the entry is made and aged either way";
        if (c.drawn)
            ExpectOnScreen(ab, c.x, c.y);
        else
            ExpectNothingDrawn();
    }
}

TEST_F(TextRendererTest, WrapLinesNeverSplitsADoubleByteCharacter) {
    // A double-byte character across bytes 28 and 29 goes to the next line.
    const std::string straddle = std::string(28, 'x') + kZhong + "abc";
    EXPECT_EQ(TextRendererWrapLines(30, 10, straddle.c_str()), 2u);
    // Every split or wrap writes into this one scratch record, so its lines must be read before
    // the next such call.
    TextCacheRecord* s = pTextRenderer->m_pScratch;
    EXPECT_EQ(std::string(s->m_szLine[0]), std::string(28, 'x'));
    EXPECT_EQ(std::string(s->m_szLine[1]), kZhong + "abc");
    // The measured value after a wrap is the length of the text taken in, here 28 + 2 + 3 = 33
    // bytes, and not the longest line as it is after TextRendererSplitLines.
    EXPECT_EQ(pTextRenderer->m_dwMeasured, straddle.size());

    // Odd and even starts of a long Chinese text: every line at most 29 bytes, whole
    // characters only, nothing lost, and no more than ten lines.
    for (const std::string& lead : {std::string(), std::string("a")}) {
        std::string text = lead;
        // 400 bytes of characters, more than ten lines can hold. With the even start each line
        // takes 28 bytes, 280 in all; with the leading "a" the first takes 29 and the others 28,
        // 281 in all.
        for (int i = 0; i < 200; ++i)
            text += i % 2 ? kZhong : kWen;
        const DWORD n = TextRendererWrapLines(30, 10, text.c_str());
        EXPECT_EQ(n, 10u);
        std::string joined;
        for (DWORD i = 0; i < n; ++i) {
            const std::string line = s->m_szLine[i];
            EXPECT_EQ(line.size(), s->m_dwLineLength[i]);
            EXPECT_LE(line.size(), 29u);
            size_t k = 0;
            // Steps from character to character. If a line ended in a lone lead byte, the last
            // step would carry k one past the size and the check below would fail.
            while (k < line.size())
                k += IsDBCSLeadByte(static_cast<BYTE>(line[k])) ? 2 : 1;
            EXPECT_EQ(k, line.size()) << "line " << i << " ends inside a character";
            joined += line;
        }
        // The joined lines must be the beginning of the text, which shows that no byte is dropped
        // or doubled at a break. What follows the tenth line is simply left out.
        EXPECT_EQ(text.compare(0, joined.size(), joined), 0);
    }

    // Max bytes below 2 counts as 2: one byte a line, but a double-byte character whole.
    EXPECT_EQ(TextRendererWrapLinesF(0, 64, ("a" + kZhong + "b").c_str()), 3u);
    // The character does not fit into the single byte a line has here, yet it is taken whole, so
    // wrapping moves on instead of stalling.
    EXPECT_EQ(std::string(s->m_szLine[1]), kZhong);
    EXPECT_EQ(TextRendererWrapLines(30, 10, ""), 0u);
}

TEST_F(TextRendererTest, DrawWrappedCutsAtMaxBytesAndKeepsDoubleByteWhole) {
    const std::string text = "abcdefghi" + kZhong + "xyz";
    // Here the limit is the full 10 bytes and a character that starts within it is finished: nine
    // letters plus two bytes make 11. TextRendererWrapLines instead keeps one byte less than its
    // limit and moves such a character to the next line.
    const int e = TextRendererDrawWrapped(TEXT_PLAIN, 40, 40, 255, kYellow, 0, 10, 5, text.c_str());
    ASSERT_GE(e, 0);
    ASSERT_EQ(Entry(e).m_dwLineCount, 2u);
    EXPECT_EQ(std::string(Entry(e).m_szLine[0]), "abcdefghi" + kZhong); // one byte beyond 10
    EXPECT_EQ(std::string(Entry(e).m_szLine[1]), "xyz");
    // The key is the whole unwrapped text with its terminating zero, 14 + 1 = 15 bytes, so the cut
    // itself has to be compared separately.
    EXPECT_EQ(Entry(e).m_dwKeyLength, text.size() + 1);
    ExpectOnScreen(PictureOf({"abcdefghi" + kZhong, "xyz"}, TEXT_PLAIN, kYellow, 0), 40, 40);

    // The same text cut another way is another picture.
    const int other =
        TextRendererDrawWrapped(TEXT_PLAIN, 40, 40, 255, kYellow, 0, 4, 5, text.c_str());
    ASSERT_GE(other, 0);
    EXPECT_NE(other, e);
    // At 4 bytes the lines are "abcd", "efgh", "i" with the Chinese character and "x", and "yz".
    EXPECT_EQ(Entry(other).m_dwLineCount, 4u);
    // The entry cut at 10 is still there and is found again, so the two cuts live side by side in
    // the cache.
    EXPECT_EQ(TextRendererDrawWrapped(TEXT_PLAIN, 40, 40, 255, kYellow, 0, 10, 5, text.c_str()), e);

    // Max lines ends the cut; the rest is not shown. 64 lines fail.
    const std::string fifty(50, 'a');
    // 50 bytes at 10 a line would make five lines. Reaching the maximum of three is no failure,
    // unlike reaching 64 lines below, where the maximum of 100 does not help.
    const int three = TextRendererDrawWrapped(TEXT_PLAIN, 0, 0, 255, kRed, 0, 10, 3, fifty.c_str());
    ASSERT_GE(three, 0);
    EXPECT_EQ(Entry(three).m_dwLineCount, 3u);
    EXPECT_EQ(TextRendererDrawWrapped(TEXT_PLAIN, 0, 0, 255, kRed, 0, 1, 100,
                                      std::string(64, 'b').c_str()),
              -1);
    const int sixtyThree = TextRendererDrawWrapped(TEXT_PLAIN, 0, 0, 255, kRed, 0, 1, 100,
                                                   std::string(63, 'b').c_str());
    ASSERT_GE(sixtyThree, 0);
    EXPECT_EQ(Entry(sixtyThree).m_dwLineCount, 63u);
    EXPECT_EQ(TextRendererDrawWrapped(TEXT_PLAIN, 0, 0, 255, kRed, 0, 300, 3,
                                      std::string(256, 'c').c_str()),
              -1);
    // An empty text gives 0 here, while TextRendererDrawText gives -1 for one. As 0 is also the
    // index of the first entry, the result alone does not show that something was drawn.
    EXPECT_EQ(TextRendererDrawWrapped(TEXT_PLAIN, 0, 0, 255, kRed, 0, 10, 3, ""), 0);
    // A limit of 0 bytes is refused, whereas TextRendererWrapLinesF raises it to 2.
    EXPECT_EQ(TextRendererDrawWrapped(TEXT_PLAIN, 0, 0, 255, kRed, 0, 0, 3, "abc"), -1);
}

TEST_F(TextRendererTest, TheSixtyFifthDistinctTextOfOneTickIsRefused) {
    auto label = [](int i) { return "T" + std::to_string(i); };
    // The texts fill entries 0 to 63 in order, so text "T5" sits in entry 5, which the lookups
    // below rely on.
    for (int i = 0; i < 64; ++i)
        ASSERT_GE(TextRendererDrawText(TEXT_PLAIN, 10 + (i % 8) * 40, 10 + (i / 8) * 20, 255,
                                       kYellow, 0, label(i).c_str()),
                  0);
    EXPECT_EQ(TextRendererDrawText(TEXT_PLAIN, 500, 500, 255, kYellow, 0, "T64"), -1);
    // A text already kept still draws.
    EXPECT_EQ(TextRendererDrawText(TEXT_PLAIN, 500, 500, 255, kYellow, 0, "T5"), 5);
    TextRendererAgeCache(); // every entry at 99: still in use
    EXPECT_EQ(TextRendererDrawText(TEXT_PLAIN, 500, 500, 255, kYellow, 0, "T64"), -1);
    TextRendererAgeCache(); // 98: the first of the oldest goes
    // Entry 0 is the first of those at age 98 and is handed to the new text, which is why "T0" can
    // no longer be found afterwards.
    EXPECT_EQ(TextRendererDrawText(TEXT_PLAIN, 500, 500, 255, kYellow, 0, "T64"), 0);
    // The length passed counts the terminating zero: two letters and one more byte.
    EXPECT_EQ(TextRendererFindCached("T0", 3, 0), -1);
}

TEST_F(TextRendererTest, AgeingFreesEntriesNotDrawnForAHundredTicks) {
    const int keep = TextRendererDrawText(TEXT_PLAIN, 10, 10, 255, kYellow, 0, "keep");
    const int drop = TextRendererDrawText(TEXT_PLAIN, 10, 30, 255, kYellow, 0, "drop");
    ASSERT_EQ(keep, 0);
    ASSERT_EQ(drop, 1);
    // Drawing sets the age to 100 and each TextRendererAgeCache takes one off, down to 0.
    EXPECT_EQ(Entry(drop).m_dwAge, 100u);
    for (int tick = 0; tick < 100; ++tick) {
        // Ageing comes before the draw, as in a tick: "keep" drops to 99 and is put back to 100,
        // while "drop" goes down by one each time and reaches 0 after the hundredth.
        TextRendererAgeCache();
        TextRendererDrawText(TEXT_PLAIN, 10, 10, 255, kYellow, 0, "keep");
    }
    EXPECT_EQ(Entry(keep).m_dwAge, 100u) << "drawn every tick: never ages";
    EXPECT_EQ(Entry(drop).m_dwAge, 0u);
    TextRendererAgeCache();
    EXPECT_EQ(Entry(drop).m_dwAge, 0u) << "age stops at 0";
    // The aged entry 1 is chosen ahead of the later entries that were never used, and the next new
    // text then takes its place.
    EXPECT_EQ(TextRendererFindFreeSlot(), drop);
    EXPECT_EQ(TextRendererDrawText(TEXT_PLAIN, 10, 50, 255, kYellow, 0, "new"), drop);
}

TEST_F(TextRendererTest, DrawLineShowsOnlyTheBandOfItsLine) {
    // Lines are counted from 0, so 1 is "Two". The whole text is cached as one entry and only a
    // part of its texture is drawn.
    const int e = TextRendererDrawLine(TEXT_PLAIN, 50, 60, 255, kYellow, 0, 1, "One\nTwo");
    ASSERT_GE(e, 0);
    EXPECT_EQ(Entry(e).m_dwLineCount, 2u);
    // The band is the text's width and one line plus 2 high, showing the second line as
    // a one-line text of its own would look.
    Picture band = PictureOf({"Two"}, TEXT_PLAIN, kYellow, 0);
    ExpectOnScreen(band, 50, 60);
    const float vBottom = Entry(e).m_stCorner[2].v;
    // Two lines are 2 * 12 + 2 = 26 high in a texture of 32, and coordinates are divided by the
    // size less one. Drawing a band changes the corners for a moment; if they stayed changed, the
    // next full draw of this entry would show a single line.
    EXPECT_FLOAT_EQ(vBottom, 26.0f / 31.0f) << "the entry's own coordinates are put back";
    Clear(kBack);
    EXPECT_EQ(TextRendererDrawLine(TEXT_PLAIN, 50, 60, 255, kYellow, 0, 2, "One\nTwo"), -1);
    ExpectNothingDrawn();
    // The line number is not part of the key, so another line of the same text comes from the same
    // entry.
    EXPECT_EQ(TextRendererDrawLine(TEXT_PLAIN, 50, 60, 255, kYellow, 0, 0, "One\nTwo"), e);
}

TEST_F(TextRendererTest, SplitLinesMeasuresTheLongestLine) {
    TextCacheRecord* s = pTextRenderer->m_pScratch;
    EXPECT_EQ(TextRendererSplitLines("%s-%d\nxy", "sd", "ab", 5), 2u);
    EXPECT_EQ(std::string(s->m_szLine[0]), "ab-5");
    EXPECT_EQ(std::string(s->m_szLine[1]), "xy");
    // After a split this is the longest line in bytes, "ab-5" with 4, from which the text's width
    // follows.
    EXPECT_EQ(pTextRenderer->m_dwMeasured, 4u);
    EXPECT_EQ(TextRendererSplitLines("A\n\n\nBC", ""), 2u);
    EXPECT_EQ(pTextRenderer->m_dwMeasured, 2u);
    EXPECT_EQ(TextRendererSplitLines("", ""), 0u);
    EXPECT_EQ(TextRendererSplitLines("\n\n", ""), 0u);
    // A format whose conversions do not match the arguments is shown as it stands.
    EXPECT_EQ(TextRendererSplitLines("%s and %n", "s", "x"), 1u);
    // "%n" has no argument kind to go with it, so the whole format is left as it is, including the
    // "%s" that would have matched.
    EXPECT_EQ(std::string(s->m_szLine[0]), "%s and %n");
    // Beyond the scratch record: 64 lines kept, 255 bytes of a line, whole characters.
    std::string lines;
    for (int i = 0; i < 70; ++i)
        lines += "l\n";
    // Splitting stops at 64 lines and reports them rather than failing; it is the drawing calls
    // that refuse a text of 64 lines.
    EXPECT_EQ(TextRendererSplitLines("%s", "s", lines.c_str()), 64u);
    std::string longLine = std::string(254, 'q') + kZhong;
    EXPECT_EQ(TextRendererSplitLines("%s", "s", longLine.c_str()), 1u);
    // The line would be 256 bytes. Cutting at 255 would leave half a character, so both its bytes
    // go and 254 remain.
    EXPECT_EQ(pTextRenderer->m_dwMeasured, 254u);
}

TEST_F(TextRendererTest, TextsFromOutsideAreDrawnAsTheyStand) {
    const char* name = "100%s %n%d";
    const int e = TextRendererDrawText(TEXT_PLAIN, 10, 10, 255, kYellow, 0, name);
    ASSERT_GE(e, 0);
    // TextRendererDrawText does not treat its text as a format, so percent signs in a name reach
    // the entry unchanged.
    EXPECT_STREQ(Entry(e).m_szText, name);
    const int f = TextRendererDraw(TEXT_PLAIN, 10, 40, 255, kYellow, 0, "%d%%", "d", 50);
    ASSERT_GE(f, 0);
    // Here the text is a format: "%d" takes the number and "%%" becomes one percent sign.
    EXPECT_STREQ(Entry(f).m_szText, "50%");
    // A format given arguments of the wrong kind is drawn as it stands, not run.
    const int g = TextRendererDraw(TEXT_PLAIN, 10, 70, 255, kYellow, 0, "%s", "d", 7);
    ASSERT_GE(g, 0);
    EXPECT_STREQ(Entry(g).m_szText, "%s");
}

TEST_F(TextRendererTest, StageZeroKeepsTheCallersTexture) {
    IDirect3DTexture8* mine = EngineTestTexture(dev, 4, 4, std::vector<DWORD>(16, 0xFFFFFFFFu));
    ASSERT_NE(mine, nullptr);
    // Stands for a texture the caller had set before drawing text; the renderer has to put it back
    // after using stage 0 for its own.
    dev->SetTexture(0, mine);
    ASSERT_GE(TextRendererDrawText(TEXT_PLAIN, 10, 10, 255, kYellow, 0, "stage"), 0);
    IDirect3DTexture8* now = nullptr;
    dev->GetTexture(0, &now);
    EXPECT_EQ(now, mine);
    // GetTexture adds a reference, which has to be given back. The stage is then emptied before
    // the test drops its own reference, so the device does not hold on to the texture.
    if (now) now->Release();
    dev->SetTexture(0, nullptr);
    mine->Release();
    // Starts from a value other than D3DZB_FALSE, so the check cannot pass if GetRenderState
    // writes nothing.
    DWORD z = 1;
    dev->GetRenderState(D3DRS_ZENABLE, &z);
    EXPECT_EQ(z, DWORD{D3DZB_FALSE}) << "the depth test stays off";
}

TEST_F(TextRendererTest, AFailedUploadIsLoggedAndKeepsNoEntry) {
    ScratchDir dir;
    std::vector<std::string> lines = NumberedMessageLines(30);
    // Messages are counted from 1 and the vector from 0, hence the - 1. The log takes its wording
    // from this table, so the table is split before the log is opened.
    lines[24 - 1] = "log start";
    lines[25 - 1] = "%02d:%02d:%02d %s";
    const std::string bytes = MessageFileBytes(lines);
    // GPTR clears the block, so the bytes after the copied messages are zero.
    pMessageText = static_cast<char*>(GlobalAlloc(GPTR, kMessageBlockSize));
    ASSERT_NE(pMessageText, nullptr);
    memcpy(pMessageText, bytes.data(), bytes.size());
    dwMessageSize = static_cast<DWORD>(bytes.size());
    MessageTableSplit(pMessageText, dwMessageSize);
    ErrorLogOpen(dir.File("Error.Log").c_str());

    // The slow path without its staging texture cannot upload.
    pTextRenderer->m_dwFastUpload = 0;
    pTextRenderer->m_pStaging->Release();
    // Cleared after the release, so the pointer to the released surface is not used again, neither
    // by the upload nor by TextRendererDelete.
    pTextRenderer->m_pStaging = nullptr;
    EXPECT_EQ(TextRendererDrawText(TEXT_PLAIN, 10, 10, 255, kYellow, 0, "lost"), -1);
    EXPECT_EQ(UsedEntries(), 0);
    ExpectNothingDrawn();
    std::vector<std::string> log = SplitCrLf(dir.Read("Error.Log"));
    // One line from opening the log and one from the failed upload.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[1].find(" Text pSrcSurface GetSurfaceLevel Failed !"), std::string::npos)
        << log[1];

    // The log path and the message table are globals. They are reset so that later tests do not
    // write to this test's scratch directory or use its messages.
    szErrorLogPath[0] = 0;
    MessageTableFree();
}

// Not a check of its own: a picture of what the renderer draws, for people to look at. The
// file goes to $ORVANE_TEXT_DEMO_PNG when set, else into the test's scratch directory.
TEST_F(TextRendererTest, DemoPictureOfAsciiAndChineseText) {
    Clear(0xFF203040u);
    const std::string zh1 =
        "\xC1\x63\xC5\xE9\xA4\xA4\xA4\xE5\xA6\x72\xAB\xAC\xB4\xFA\xB8\xD5"; // 繁體中文字型測試
    const std::string zh2 = "\xC5\x77\xAA\xEF\xA8\xD3\xA8\xEC\xB9\x43\xC0\xB8"; // 歡迎來到遊戲
    // Some second bytes are ASCII letters, such as 0x41 in the first character, so code that looks
    // at single bytes would take them for text of their own.
    const std::string zh3 = "\xA7\x41\xA6\x6E\xA1\x41\xA5\x40\xAC\xC9";         // 你好，世界
    int y = 20;
    // Takes y by reference and moves it down 20 after each text, more than the 14 pixels a single
    // small line is high.
    auto line = [&](DWORD style, COLORREF color, COLORREF edge, const std::string& text) {
        EXPECT_GE(TextRendererDrawText(style, 20, y, 255, color, edge, text.c_str()), 0) << text;
        y += 20;
    };
    line(TEXT_PLAIN, 0x00FFFFFFu, 0,
         "Plain: The quick brown fox jumps over the lazy dog 0123456789");
    line(TEXT_SHADOW, 0x0000FFFFu, 0x00202020u, "Shadow: Lv.12 Warrior  HP 340/400  MP 120/150");
    line(TEXT_OUTLINE, 0x00FFFFFFu, 0x000000C0u, "Outline: [Guild] Name <Party>");
    line(TEXT_PLAIN, 0x0080FF80u, 0, "Plain: " + zh1);
    line(TEXT_SHADOW, 0x00FFFFFFu, 0x00101010u, "Shadow: " + zh2);
    line(TEXT_OUTLINE, 0x0000FFFFu, 0x00A00000u,
         "Outline: " + zh3 + " Mixed ASCII " + kZhong + kWen);
    // 21 ASCII bytes and 92 Chinese ones, 113 in all. The first line takes 41 bytes to finish a
    // character, the second 40 and the third 32, so the maximum of four lines is not reached.
    EXPECT_GE(TextRendererDrawWrapped(
                  TEXT_SHADOW, 20, y, 255, 0x00E0E0E0u, 0x00202020u, 40, 4,
                  ("Wrapped at 40 bytes: " + zh1 + zh2 + zh3 + zh1 + zh2 + zh3 + zh1).c_str()),
              0);
    y += 4 * 12 + 10;
    TextRendererSetFont(hFontLarge, 10, 20);
    y += 10;
    EXPECT_GE(TextRendererDrawText(TEXT_OUTLINE, 20, y, 255, 0x0000FFFFu, 0x00400000u,
                                   ("Large 20px: " + zh2 + " " + zh3).c_str()),
              0);
    y += 30;
    EXPECT_GE(TextRendererDrawText(TEXT_SHADOW, 20, y, 255, 0x00FFFFFFu, 0x00000000u,
                                   ("Large: " + zh1).c_str()),
              0);
    TextRendererSetFont(hFontSmall, 6, 12);

    std::vector<DWORD> px = Pixels();
    ScratchDir dir;
    const char* env = getenv("ORVANE_TEXT_DEMO_PNG");
    // A variable that is set but empty counts as not set.
    const std::string path = env && *env ? std::string(env) : dir.File("text_demo.png");
    ASSERT_TRUE(PngWriteXrgb(path, px, kWidth, kHeight)) << path;
    std::vector<uint32_t> back;
    int w = 0, h = 0;
    // The file is read back and compared, so the picture people look at is known to match the back
    // buffer.
    ASSERT_TRUE(PngReadXrgb(path, &back, &w, &h));
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);
    // Only the three colour bytes are compared, because the picture is written without alpha.
    for (size_t i = 0; i < back.size(); ++i)
        ASSERT_EQ(back[i] & 0xFFFFFFu, px[i] & 0xFFFFFFu) << "pixel " << i;
    printf("text demo picture: %s\n", path.c_str());
}

} // namespace
