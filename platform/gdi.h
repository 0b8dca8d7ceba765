// GDI text drawing: memory device contexts with a 32-bit DIB section, solid brushes and
// TextOutA of Big5 text in the fixed cells of the client's fonts. Fonts, DeleteObject and
// the stock objects are declared with the other GDI objects in platform/win.h.
#pragma once

#include "platform/win.h"

using COLORREF = DWORD; // 0x00BBGGRR
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;
constexpr UINT GDI_ERROR = 0xFFFFFFFFu;

// ---- Bitmaps ---------------------------------------------------------------------------
struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight; // negative: rows run top-down
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER is 40 bytes");
struct RGBQUAD {
    BYTE rgbBlue, rgbGreen, rgbRed, rgbReserved;
};
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
enum : DWORD { BI_RGB = 0 };
enum : UINT { DIB_RGB_COLORS = 0 };

// ---- Device contexts -------------------------------------------------------------------
// A memory context (the argument is ignored) with a 0 x 0 bitmap and a system font that
// draws no glyphs selected, black text on a white opaque background, alignment left-top.
HDC CreateCompatibleDC(HDC hdc);
// Deselects everything (objects deleted while selected are freed now) and frees the context.
BOOL DeleteDC(HDC hdc);
// A 32-bit BI_RGB section of |biHeight| rows, zero-filled; *bits gets its pixels
// (0x00RRGGBB, width x 4 bytes a row, the first row on top when biHeight is negative).
// Null (and *bits null) for another format, a zero or over 16384 size, or no memory.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
// Selects a font, bitmap or brush; returns the one it replaces, null on failure (a bitmap
// selected into another context is refused).
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);
HBRUSH CreateSolidBrush(COLORREF color); // a brush of that colour, freed by DeleteObject

// ---- Drawing state ---------------------------------------------------------------------
enum : int { TRANSPARENT = 1, OPAQUE = 2 };
enum : UINT {
    TA_LEFT = 0,
    TA_RIGHT = 2,
    TA_CENTER = 6,
    TA_TOP = 0,
    TA_BOTTOM = 8,
    TA_BASELINE = 24
};
enum : int { MM_TEXT = 1 };
COLORREF SetTextColor(HDC hdc, COLORREF color); // the previous colour, CLR_INVALID on failure
COLORREF SetBkColor(HDC hdc, COLORREF color);   // the previous colour, CLR_INVALID on failure
int SetBkMode(HDC hdc, int mode);               // previous mode; 0 for a bad context or mode
UINT SetTextAlign(HDC hdc, UINT align);         // previous alignment; GDI_ERROR on failure
int SetMapMode(HDC hdc, int mode);              // only MM_TEXT (pixels) exists; 0 otherwise

// ---- Drawing ---------------------------------------------------------------------------
// Fills [left, right) x [top, bottom), clipped to the selected bitmap, with the brush's
// colour. Returns 0 for a bad context, rectangle or brush.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
// Draws count bytes of Big5 text, one cell of the font's width per byte: a lead byte with a
// valid trail byte is one double-byte character across two cells, every other byte one
// character in one cell. Glyphs are 1-bit (no antialiasing) in the text colour and never
// leave their cells; OPAQUE first fills each cell with the background colour. (x, y) is
// placed by the text alignment. Bytes without a glyph leave their cells empty; a font
// without a face draws no glyphs. Clipped to the bitmap; 0 for a bad context or count.
BOOL TextOutA(HDC hdc, int x, int y, const char* text, int count);
