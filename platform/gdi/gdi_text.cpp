// TextOutA: Big5 text in the fixed cells of the selected font, 1-bit glyphs into the
// selected 32-bit bitmap.
#include "platform/gdi/gdi_object.h"

#include <algorithm>

namespace {

bool IsBig5Trail(uint8_t b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE);
}

// Pixel bounds a character may touch: its cells, cut to the bitmap.
struct Clip {
    int left, top, right, bottom; // right and bottom exclusive
};

void FillCells(const GdiObject* bm, const Clip& c, uint32_t px) {
    for (int y = c.top; y < c.bottom; ++y) {
        uint32_t* row = GdiBitmapRow(bm, y);
        std::fill(row + c.left, row + c.right, px);
    }
}

// Puts a glyph with its pen at (penX, baselineY); only pixels inside the clip are written.
void DrawGlyph(const GdiObject* bm, const GdiGlyph& g, int penX, int baselineY, const Clip& c,
               uint32_t px) {
    int x0 = penX + g.left, y0 = baselineY - g.top;
    int rFirst = std::max(0, c.top - y0), rEnd = std::min(g.rows, c.bottom - y0);
    int cFirst = std::max(0, c.left - x0), cEnd = std::min(g.width, c.right - x0);
    for (int r = rFirst; r < rEnd; ++r) {
        uint32_t* row = GdiBitmapRow(bm, y0 + r);
        const uint8_t* src = g.on.data() + static_cast<size_t>(r) * static_cast<size_t>(g.width);
        for (int col = cFirst; col < cEnd; ++col)
            if (src[col]) row[x0 + col] = px;
    }
}

} // namespace

BOOL TextOutA(HDC hdc, int x, int y, const char* text, int count) {
    GdiObject* dc = GdiFromHandle(hdc, GdiKind::Dc);
    if (!dc || count < 0 || (count > 0 && !text)) return FALSE;
    GdiObject* font = dc->font;
    const GdiObject* bm = dc->bitmap;
    const int64_t cellW = font->width, cellH = font->height;

    // Alignment moves the whole run; every byte is one cell wide.
    int64_t left = x, top = y;
    const int64_t total = cellW * count;
    switch (dc->textAlign & TA_CENTER) {
    case TA_RIGHT:
        left -= total;
        break;
    case TA_CENTER:
        left -= total / 2;
        break;
    default:
        break;
    }
    switch (dc->textAlign & TA_BASELINE) {
    case TA_BOTTOM:
        top -= cellH;
        break;
    case TA_BASELINE:
        top -= font->baseline;
        break;
    default:
        break;
    }
    if (top >= bm->bmHeight || top + cellH <= 0) return TRUE;

    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    const bool opaque = dc->bkMode == OPAQUE;
    const uint32_t fg = GdiColorToPixel(dc->textColor), bg = GdiColorToPixel(dc->bkColor);
    int64_t cellX = left;
    for (int i = 0; i < count;) {
        // A lead byte takes its trail byte along; a lead byte without one (the last byte, or
        // followed by a byte that cannot trail) stands alone in one empty cell.
        int len = IsDBCSLeadByte(bytes[i]) && i + 1 < count && IsBig5Trail(bytes[i + 1]) ? 2 : 1;
        int64_t span = cellW * len;
        if (cellX >= bm->bmWidth) break;
        if (cellX + span > 0) {
            Clip c{static_cast<int>(std::max<int64_t>(cellX, 0)),
                   static_cast<int>(std::max<int64_t>(top, 0)),
                   static_cast<int>(std::min<int64_t>(cellX + span, bm->bmWidth)),
                   static_cast<int>(std::min<int64_t>(top + cellH, bm->bmHeight))};
            if (opaque) FillCells(bm, c, bg);
            uint32_t cp = font->face ? GdiBig5Decode(bytes + i, len) : 0;
            // Controls and undecodable bytes leave their cells empty.
            const GdiGlyph* g = cp >= 0x20 ? GdiFontGlyph(font, cp) : nullptr;
            if (g) {
                // A glyph narrower than its cells is centred in them.
                int64_t pad = g->advance < span ? (span - g->advance) / 2 : 0;
                DrawGlyph(bm, *g, static_cast<int>(cellX + pad),
                          static_cast<int>(top + font->baseline), c, fg);
            }
        }
        cellX += span;
        i += len;
    }
    return TRUE;
}
