// The GDI objects of the layer: fonts, brushes, device contexts and bitmaps, and the font
// engine behind the fonts. Inside the platform and its tests only.
#pragma once

#include "platform/gdi.h"

#include <cstdint>
#include <vector>

enum class GdiKind : uint8_t { Font, Brush, Dc, Bitmap };

struct GdiFace; // a font file opened by the font engine (gdi_font.cpp)

struct GdiObject {
    uint32_t magic = 0; // kGdiMagic while alive
    GdiKind kind = GdiKind::Font;
    bool stock = false;         // never freed
    bool deletePending = false; // deleted while selected: freed once no context holds it
    int useCount = 0;           // contexts this object is selected into

    // Font: the cell the client asked for (one byte's width, the line's height).
    int height = 0, width = 0, weight = 0;
    DWORD charSet = 0, quality = 0, pitchAndFamily = 0;
    GdiFace* face = nullptr; // null when no font was found: cells stay empty
    int baseline = 0;        // rows from the cell's top to the baseline

    // Brush: its colour (0x00BBGGRR).
    COLORREF color = 0;

    // Bitmap: 32-bit pixels 0x00RRGGBB.
    uint32_t* bits = nullptr;
    int bmWidth = 0, bmHeight = 0;
    bool topDown = true;

    // Device context.
    GdiObject* font = nullptr;
    GdiObject* bitmap = nullptr;
    GdiObject* brush = nullptr;
    COLORREF textColor = 0, bkColor = 0;
    int bkMode = 0;
    UINT textAlign = 0;
    int mapMode = 0;
};
constexpr uint32_t kGdiMagic = 0x47444930;

GdiObject* GdiFromHandle(HGDIOBJ h, GdiKind kind); // null for a dead handle or another kind

// A bitmap's row y (0 at the top) as 32-bit pixels; the caller keeps y inside the bitmap.
inline uint32_t* GdiBitmapRow(const GdiObject* bm, int y) {
    int row = bm->topDown ? y : bm->bmHeight - 1 - y;
    return bm->bits + static_cast<size_t>(row) * static_cast<size_t>(bm->bmWidth);
}
// A GDI colour 0x00BBGGRR as a DIB pixel 0x00RRGGBB.
constexpr uint32_t GdiColorToPixel(COLORREF c) {
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

// ---- Font engine (gdi_font.cpp) --------------------------------------------------------
// One rendered glyph: 1 byte a pixel (0 or 1), rows top-down; left and top are the offsets
// of its first column and row from the pen position on the baseline (top upwards).
struct GdiGlyph {
    int left = 0, top = 0, width = 0, rows = 0;
    int advance = 0; // pixels
    std::vector<uint8_t> on;
};
// Finds the face for a new font (one fontconfig look-up per engine life, FreeType started on
// first use), sizes it to the font's cell and chooses the baseline. A font stays faceless
// when nothing is found.
void GdiFontOpen(GdiObject* font);
// Closes the font's face; the last font to go releases FreeType, fontconfig and iconv.
void GdiFontClose(GdiObject* font);
// The glyph of a code point, rendered once and kept; null when the face has none.
const GdiGlyph* GdiFontGlyph(GdiObject* font, uint32_t codePoint);
// One Big5 character (1 or 2 bytes) as a Unicode code point; 0 when it does not decode.
uint32_t GdiBig5Decode(const uint8_t* bytes, int len);

// ---- Test hooks ------------------------------------------------------------------------
// The font file and face index a font uses; null when it has no face.
const char* GdiTestFontFile(HFONT font, int* faceIndex);
int GdiTestFontBaseline(HFONT font); // -1 for a bad handle
// FreeType's own 1-bit rendering of a code point at the font's size, loaded directly
// without the glyph cache; false when the font has no face or the glyph is missing.
bool GdiTestGlyphReference(HFONT font, uint32_t codePoint, GdiGlyph* out);
int GdiTestLiveObjects(); // objects not yet freed, stock objects excluded
