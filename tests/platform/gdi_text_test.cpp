#include "platform/gdi.h"
#include "platform/gdi/gdi_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint32_t kSentinel = 0x00123456; // what the bitmap holds before a draw
constexpr COLORREF kText = 0x000000FF;     // red as GDI writes it
constexpr COLORREF kBack = 0x0000FF00;     // green
constexpr uint32_t kTextPx = 0x00FF0000;
constexpr uint32_t kBackPx = 0x0000FF00;

HFONT ClientFont(int height, int width) {
    return CreateFontA(height, width, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_DONTCARE, nullptr);
}

struct Surface {
    HDC dc = nullptr;
    HBITMAP bm = nullptr;
    uint32_t* px = nullptr;
    int w = 0, h = 0;
};

Surface SurfaceMake(int w, int h, bool topDown = true) {
    Surface s;
    s.w = w, s.h = h;
    s.dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = topDown ? -h : h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    s.bm = CreateDIBSection(s.dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    s.px = static_cast<uint32_t*>(bits);
    SelectObject(s.dc, s.bm);
    return s;
}

void SurfaceFree(Surface& s) {
    DeleteDC(s.dc);
    DeleteObject(s.bm);
    s = Surface{};
}

void SurfaceFill(Surface& s, uint32_t px) {
    for (int i = 0; i < s.w * s.h; ++i)
        s.px[i] = px;
}

// Draws the bytes exactly as given (no terminator behind them, so a read past the count
// shows under the address sanitizer).
void Draw(Surface& s, HFONT font, int x, int y, const std::string& bytes, int mode = OPAQUE) {
    std::vector<char> exact(bytes.begin(), bytes.end());
    SelectObject(s.dc, font);
    SetTextColor(s.dc, kText);
    SetBkColor(s.dc, kBack);
    SetBkMode(s.dc, mode);
    EXPECT_TRUE(TextOutA(s.dc, x, y, exact.data(), static_cast<int>(exact.size())));
}

// What one character must look like: background over its cells, the glyph as FreeType
// renders it by itself, pen on the cells' left (centred when narrower), baseline from the
// font; pixels of the glyph outside the cells are counted in *outside.
std::vector<uint32_t> Expected(HFONT font, uint32_t codePoint, int cellW, int cellH, int cells,
                               int* outside) {
    int span = cellW * cells;
    std::vector<uint32_t> img(static_cast<size_t>(span * cellH), kBackPx);
    GdiGlyph g;
    EXPECT_TRUE(GdiTestGlyphReference(font, codePoint, &g)) << std::hex << codePoint;
    int pad = g.advance < span ? (span - g.advance) / 2 : 0;
    int baseline = GdiTestFontBaseline(font);
    *outside = 0;
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.width; ++c) {
            if (!g.on[static_cast<size_t>(r * g.width + c)]) continue;
            int x = pad + g.left + c, y = baseline - g.top + r;
            if (x < 0 || x >= span || y < 0 || y >= cellH)
                ++*outside;
            else
                img[static_cast<size_t>(y * span + x)] = kTextPx;
        }
    return img;
}

class GdiTextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        liveBefore = GdiTestLiveObjects();
        small = ClientFont(12, 6);
        large = ClientFont(20, 10);
        ASSERT_NE(small, nullptr);
        ASSERT_NE(large, nullptr);
        s = SurfaceMake(200, 64);
        SurfaceFill(s, kSentinel);
    }
    void TearDown() override {
        SurfaceFree(s);
        DeleteObject(small);
        DeleteObject(large);
        EXPECT_EQ(GdiTestLiveObjects(), liveBefore); // nothing leaked by the calls
    }
    uint32_t At(int x, int y) const { return s.px[y * s.w + x]; }
    // Pixels of the rectangle [x, x + w) x [y, y + h) in row order.
    std::vector<uint32_t> Block(int x, int y, int w, int h) const {
        std::vector<uint32_t> out;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                out.push_back(At(i, j));
        return out;
    }
    int CountOutside(int x, int y, int w, int h, uint32_t except) const {
        int n = 0;
        for (int j = 0; j < s.h; ++j)
            for (int i = 0; i < s.w; ++i)
                if ((i < x || i >= x + w || j < y || j >= y + h) && At(i, j) != except) ++n;
        return n;
    }

    int liveBefore = 0;
    HFONT small = nullptr, large = nullptr;
    Surface s;
};

TEST_F(GdiTextTest, FontsMapToATraditionalChineseFaceWithTheBaselineInsideTheCell) {
    int index = -1;
    const char* file = GdiTestFontFile(small, &index);
    ASSERT_NE(file, nullptr) << "no font covering zh-tw (scripts/setup.sh installs one)";
    EXPECT_GE(index, 0);
    EXPECT_STREQ(GdiTestFontFile(large, nullptr), file); // one look-up serves every font
    EXPECT_GT(GdiTestFontBaseline(small), 0);
    EXPECT_LE(GdiTestFontBaseline(small), 12);
    EXPECT_GT(GdiTestFontBaseline(large), 0);
    EXPECT_LE(GdiTestFontBaseline(large), 20);
}

TEST_F(GdiTextTest, OneCharacterIsExactlyItsGlyphInItsCells) {
    struct Case {
        const char* name;
        bool isLarge;
        std::string bytes;
        uint32_t codePoint;
    };
    const Case cases[] = {
        {"A small", false, "A", 'A'},
        {"g small", false, "g", 'g'},
        {"zhong small", false, "\xA4\xA4", 0x4E2D},
        {"ti small", false, "\xC5\xE9", 0x9AD4},
        {"A large", true, "A", 'A'},
        {"g large", true, "g", 'g'},
        {"zhong large", true, "\xA4\xA4", 0x4E2D},
        {"ti large", true, "\xC5\xE9", 0x9AD4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SurfaceFill(s, kSentinel);
        HFONT font = c.isLarge ? large : small;
        int cellW = c.isLarge ? 10 : 6, cellH = c.isLarge ? 20 : 12;
        int cells = static_cast<int>(c.bytes.size());
        const int x = 7, y = 5;
        Draw(s, font, x, y, c.bytes);
        int outside = 0;
        std::vector<uint32_t> want = Expected(font, c.codePoint, cellW, cellH, cells, &outside);
        EXPECT_EQ(outside, 0); // the baseline keeps these glyphs whole
        int ink = 0;
        for (uint32_t p : want)
            ink += p == kTextPx;
        EXPECT_GT(ink, 4);
        EXPECT_EQ(Block(x, y, cellW * cells, cellH), want);
        // A double-byte character covers exactly two cells, a letter one; nothing else moved.
        EXPECT_EQ(CountOutside(x, y, cellW * cells, cellH, kSentinel), 0);
    }
}

TEST_F(GdiTextTest, EachByteAdvancesOneCellAndDoubleByteCharactersTakeTwo) {
    // "A", "中", "b", "體", "7": cells 0, 1-2, 3, 4-5, 6.
    const std::string text = "A\xA4\xA4"
                             "b\xC5\xE9"
                             "7";
    for (HFONT font : {small, large}) {
        int cellW = font == small ? 6 : 10, cellH = font == small ? 12 : 20;
        SurfaceFill(s, kSentinel);
        Draw(s, font, 3, 2, text);
        std::vector<uint32_t> whole = Block(3, 2, cellW * 7, cellH);
        EXPECT_EQ(CountOutside(3, 2, cellW * 7, cellH, kSentinel), 0);
        // Drawn alone at its own cell, every character gives the same pixels.
        const std::pair<std::string, int> pieces[] = {
            {"A", 0}, {"\xA4\xA4", 1}, {"b", 3}, {"\xC5\xE9", 4}, {"7", 6}};
        SurfaceFill(s, kSentinel);
        for (const auto& [bytes, cell] : pieces)
            Draw(s, font, 3 + cell * cellW, 2, bytes);
        EXPECT_EQ(Block(3, 2, cellW * 7, cellH), whole);
    }
}

TEST_F(GdiTextTest, OnlyTextAndBackgroundColoursAppearAndTransparentKeepsTheBitmap) {
    const std::string text = "Hello, \xA4\xA4\xA4\xE5 (\xB0\xEA)!";
    for (HFONT font : {small, large}) {
        int cellW = font == small ? 6 : 10, cellH = font == small ? 12 : 20;
        int w = cellW * static_cast<int>(text.size());
        SurfaceFill(s, kSentinel);
        Draw(s, font, 0, 1, text);
        std::vector<uint32_t> opaque = Block(0, 1, w, cellH);
        int ink = 0;
        for (uint32_t p : opaque) {
            EXPECT_TRUE(p == kTextPx || p == kBackPx) << std::hex << p; // no grey edges
            ink += p == kTextPx;
        }
        EXPECT_GT(ink, 40);

        SurfaceFill(s, kSentinel);
        Draw(s, font, 0, 1, text, TRANSPARENT);
        std::vector<uint32_t> clear = Block(0, 1, w, cellH);
        for (size_t i = 0; i < clear.size(); ++i)
            EXPECT_EQ(clear[i], opaque[i] == kTextPx ? kTextPx : kSentinel) << i;
        EXPECT_EQ(CountOutside(0, 1, w, cellH, kSentinel), 0);
    }
}

TEST_F(GdiTextTest, GdiColoursBecomeRgbPixels) {
    SelectObject(s.dc, small);
    EXPECT_EQ(SetTextColor(s.dc, 0x00112233), 0x000000u); // a new context writes black
    EXPECT_EQ(SetBkColor(s.dc, 0x00445566), 0xFFFFFFu);   // on white
    EXPECT_EQ(SetTextColor(s.dc, 0x00112233), 0x00112233u);
    EXPECT_EQ(SetBkMode(s.dc, OPAQUE), OPAQUE);
    ASSERT_TRUE(TextOutA(s.dc, 0, 0, "\xA4\xA4", 2));
    std::vector<uint32_t> cell = Block(0, 0, 12, 12);
    int text = 0, back = 0;
    for (uint32_t p : cell) {
        text += p == 0x00332211;
        back += p == 0x00665544;
    }
    EXPECT_GT(text, 0);
    EXPECT_GT(back, 0);
    EXPECT_EQ(text + back, 144);

    HBRUSH brush = CreateSolidBrush(0x00ABCDEF);
    RECT r{20, 20, 22, 21};
    EXPECT_NE(FillRect(s.dc, &r, brush), 0);
    EXPECT_EQ(At(20, 20), 0x00EFCDABu);
    EXPECT_EQ(At(21, 20), 0x00EFCDABu);
    EXPECT_EQ(At(22, 20), kSentinel); // right and bottom are exclusive
    EXPECT_EQ(At(20, 21), kSentinel);
    EXPECT_EQ(FillRect(s.dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 1);
    EXPECT_EQ(At(20, 20), 0u);
    DeleteObject(brush);
    EXPECT_EQ(FillRect(s.dc, &r, brush), 0); // a freed brush is refused, not read
}

TEST_F(GdiTextTest, IncompleteAndInvalidDoubleByteCharactersDrawSafely) {
    // A lead byte as the last byte: its own cell, left empty.
    Draw(s, small, 0, 0, "A\xA4");
    EXPECT_EQ(Block(6, 0, 6, 12), std::vector<uint32_t>(72, kBackPx));
    EXPECT_EQ(CountOutside(0, 0, 12, 12, kSentinel), 0);
    std::vector<uint32_t> a = Block(0, 0, 6, 12);

    // A count that stops inside a character draws only what it covers.
    SurfaceFill(s, kSentinel);
    Draw(s, small, 0, 0, "\xA4");
    EXPECT_EQ(Block(0, 0, 6, 12), std::vector<uint32_t>(72, kBackPx));
    EXPECT_EQ(CountOutside(0, 0, 6, 12, kSentinel), 0);

    // A lead byte before a byte that cannot trail stays alone; the next byte still shows.
    SurfaceFill(s, kSentinel);
    Draw(s, small, 0, 0,
         "\xA4"
         "\x0A"
         "A");
    EXPECT_EQ(Block(0, 0, 12, 12), std::vector<uint32_t>(144, kBackPx));
    EXPECT_EQ(Block(12, 0, 6, 12), a);

    // A pair iconv cannot decode keeps its two cells empty.
    SurfaceFill(s, kSentinel);
    Draw(s, small, 0, 0,
         "\xFE\xFE"
         "A");
    EXPECT_EQ(Block(0, 0, 12, 12), std::vector<uint32_t>(144, kBackPx));
    EXPECT_EQ(Block(12, 0, 6, 12), a);

    EXPECT_TRUE(TextOutA(s.dc, 0, 0, nullptr, 0));
    EXPECT_FALSE(TextOutA(s.dc, 0, 0, nullptr, 3));
    EXPECT_FALSE(TextOutA(s.dc, 0, 0, "A", -1));
    EXPECT_FALSE(TextOutA(nullptr, 0, 0, "A", 1));
}

TEST_F(GdiTextTest, DrawingIsClippedToTheBitmap) {
    // The same text drawn whole into a large bitmap and half off the edges of a small one.
    const std::string text = "\xA4\xA4W\xC5\xE9";
    Draw(s, large, 20, 20, text);
    Surface tiny = SurfaceMake(24, 16);
    SurfaceFill(tiny, kSentinel);
    Draw(tiny, large, -7, -9, text);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
            // The text covers tiny's columns 0..23 (it ends at column 42) and rows 0..10.
            uint32_t want = y < 11 ? At(x + 27, y + 29) : kSentinel;
            ASSERT_EQ(tiny.px[y * 24 + x], want) << x << "," << y;
        }
    SurfaceFill(tiny, kSentinel);
    Draw(tiny, large, 20, 10, text); // runs off the right and bottom edges
    Draw(tiny, large, -500, 3, text);
    Draw(tiny, large, 3, 100, text);
    Draw(tiny, large, 3, -100, text);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(tiny.px[y * 24 + x], x >= 20 && y >= 10 ? At(x + 0, y + 10) : kSentinel)
                << x << "," << y;

    // FillRect: partly outside, wholly outside, empty and inverted rectangles.
    HBRUSH brush = CreateSolidBrush(0x000000FF);
    SurfaceFill(tiny, kSentinel);
    const RECT rects[] = {{-5, -5, 3, 2}, {22, 14, 90, 90}, {30, 0, 40, 5},
                          {5, 5, 5, 9},   {9, 9, 4, 4},     {-9, -9, -1, -1}};
    for (const RECT& r : rects)
        EXPECT_EQ(FillRect(tiny.dc, &r, brush), 1);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
            bool in = (x < 3 && y < 2) || (x >= 22 && y >= 14);
            ASSERT_EQ(tiny.px[y * 24 + x], in ? 0x00FF0000u : kSentinel) << x << "," << y;
        }
    EXPECT_EQ(FillRect(tiny.dc, nullptr, brush), 0);
    DeleteObject(brush);
    SurfaceFree(tiny);
}

TEST_F(GdiTextTest, AlignmentPlacesTheRunAroundThePoint) {
    Draw(s, small, 30, 10, "Ab\xA4\xA4"); // left-top: cells 30..53, rows 10..21
    std::vector<uint32_t> ref = Block(30, 10, 24, 12);
    struct Case {
        UINT align;
        int x, y;
    };
    int base = GdiTestFontBaseline(small);
    const Case cases[] = {{TA_RIGHT | TA_TOP, 54, 10},
                          {TA_CENTER | TA_BOTTOM, 42, 22},
                          {TA_LEFT | TA_BASELINE, 30, 10 + base}};
    for (const Case& c : cases) {
        SurfaceFill(s, kSentinel);
        EXPECT_NE(SetTextAlign(s.dc, c.align), GDI_ERROR);
        Draw(s, small, c.x, c.y, "Ab\xA4\xA4");
        EXPECT_EQ(Block(30, 10, 24, 12), ref) << c.align;
        EXPECT_EQ(CountOutside(30, 10, 24, 12, kSentinel), 0) << c.align;
    }
    EXPECT_EQ(SetTextAlign(s.dc, TA_LEFT | TA_TOP), TA_LEFT | TA_BASELINE);
    EXPECT_EQ(SetMapMode(s.dc, MM_TEXT), MM_TEXT);
    EXPECT_EQ(SetMapMode(s.dc, 7), 0);
    EXPECT_EQ(SetBkMode(s.dc, 5), 0);
}

TEST_F(GdiTextTest, ObjectsDeletedWhileSelectedLiveUntilTheContextLetsGo) {
    HDC dc = CreateCompatibleDC(nullptr);
    // A new context draws no glyphs with its own font: opaque cells only, and nowhere to
    // draw until a bitmap is selected.
    EXPECT_TRUE(TextOutA(dc, 0, 0, "A", 1));
    BITMAPINFO bi{};
    bi.bmiHeader = {
        static_cast<DWORD>(sizeof(BITMAPINFOHEADER)), 8, -4, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bm = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bm, nullptr);
    auto* px = static_cast<uint32_t*>(bits);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(px[i], 0u); // sections start zeroed
    HGDIOBJ oldBitmap = SelectObject(dc, bm);
    EXPECT_NE(oldBitmap, nullptr);
    EXPECT_EQ(SelectObject(s.dc, bm), nullptr); // one bitmap, one context
    EXPECT_TRUE(TextOutA(dc, 0, 0, "A", 1));    // the system font: background only
    EXPECT_EQ(px[0], 0x00FFFFFFu);

    HFONT font = ClientFont(12, 6);
    HGDIOBJ systemFont = SelectObject(dc, font);
    EXPECT_NE(systemFont, nullptr);
    EXPECT_TRUE(DeleteObject(font)); // still selected: freed later
    EXPECT_FALSE(DeleteObject(font));
    EXPECT_TRUE(DeleteObject(bm));
    EXPECT_EQ(SelectObject(s.dc, bm), nullptr); // a deleted handle is refused
    RECT r{0, 0, 8, 4};
    EXPECT_EQ(FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 1);
    EXPECT_EQ(px[0], 0u); // the deleted bitmap is still the context's to draw on
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_FALSE(DeleteObject(GetStockObject(BLACK_BRUSH)));

    // Refused formats.
    void* none = &bi;
    bi.bmiHeader.biBitCount = 16;
    EXPECT_EQ(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &none, nullptr, 0), nullptr);
    EXPECT_EQ(none, nullptr);
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biWidth = 0;
    EXPECT_EQ(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &none, nullptr, 0), nullptr);
    bi.bmiHeader.biWidth = 100000;
    EXPECT_EQ(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &none, nullptr, 0), nullptr);
}

TEST_F(GdiTextTest, BottomUpSectionsKeepTheirFirstRowAtTheBottom) {
    Surface up = SurfaceMake(4, 3, false);
    SurfaceFill(up, kSentinel);
    HBRUSH brush = CreateSolidBrush(0x00000001);
    RECT top{0, 0, 4, 1};
    FillRect(up.dc, &top, brush);
    EXPECT_EQ(up.px[8], 0x00010000u); // the top row is the last in memory
    EXPECT_EQ(up.px[0], kSentinel);
    DeleteObject(brush);
    SurfaceFree(up);
}

} // namespace
