// The text renderer: Big5 text drawn by GDI into a 1024 x 1024 memory bitmap, turned into a
// texture whose black pixels are transparent and drawn as a screen quad. Rendering and
// uploading are slow, so each rendered text stays in a cache of 64 entries keyed by text,
// style, character size and colours; a text drawn every frame is rendered once. The
// line-splitting and wrapping routines measure texts for the chat, balloons and screens.
//
// One renderer, pTextRenderer: the scene objects make it (TextRendererCreate, then
// TextRendererInit) once the device exists and drop it (TextRendererDelete) at release.
// Every other operation works on pTextRenderer and does nothing (-1 or 0) while it is null.
#pragma once

#include "engine/vertex.h"
#include "platform/d3d.h"
#include "platform/gdi.h"

constexpr int kTextCacheEntries = 64;
constexpr int kTextMaxLines = 64;      // a 64th line fails a draw
constexpr int kTextLineBytes = 256;    // a line of 256 bytes fails a draw
constexpr int kTextEntryBytes = 4096;  // the longest key an entry keeps, terminator included
constexpr int kTextBufferBytes = 1024; // a formatted text, terminator included
constexpr int kTextBitmapSize = 1024;  // width and height of the bitmap, in pixels
constexpr int kTextNoEntry = -1;

enum : DWORD { TEXT_PLAIN = 0, TEXT_SHADOW = 1, TEXT_OUTLINE = 2 };

// One cache entry (the scratch record has the same layout; only its lines are used).
struct TextCacheRecord {
    IDirect3DTexture8* m_pTexture; // null while the entry never held one
    DWORD m_dwStyle;
    DWORD m_dwAge;       // 0..100; 0 makes the entry free
    DWORD m_dwKeyLength; // the text's bytes with its terminator; 0 for an empty entry
    DWORD m_dwLineCount;
    DWORD m_dwTextWidth, m_dwTextHeight; // longest line x char width + 2, lines x height + 2
    DWORD m_dwTexWidth, m_dwTexHeight;   // powers of two
    DWORD m_dwCharWidth, m_dwCharHeight; // at rendering time
    DWORD m_dwTextColor, m_dwEdgeColor;  // 0x00BBGGRR
    DWORD m_dwLineLength[kTextMaxLines];
    char m_szText[kTextEntryBytes];
    char m_szLine[kTextMaxLines][kTextLineBytes];
    ScreenVertex m_stCorner[4]; // top-right, top-left, bottom-right, bottom-left
    // How the lines were cut: 0 at line breaks; for a wrapped draw 0x80000000 | max bytes
    // (up to 256) << 8 | max lines. Part of the key, so that one text cut two ways keeps
    // two pictures.
    DWORD m_dwWrap;
};

struct TextRenderer {
    IDirect3DTexture8* m_pStaging; // 1024 x 1024 A8R8G8B8, system memory: the slow upload
    IDirect3DDevice8* m_pDevice;
    IDirect3DTexture8* m_pSavedTexture; // stage 0's texture while an entry is drawn
    DWORD m_dwFastUpload;               // 1: surfaces load straight from the bitmap's memory
    HFONT m_hFont;
    HDC m_hDC;
    HBITMAP m_hBitmap; // 32-bit, 1024 x 1024, top-down
    DWORD* m_pBits;    // its pixels, 0x00RRGGBB
    DWORD m_dwCharWidth, m_dwCharHeight;
    DWORD m_dwMeasured; // after a split the longest line's bytes, after a wrap the text's
    DWORD m_dwLineCount;
    DWORD m_dwStyle, m_dwTextColor, m_dwEdgeColor; // of the current draw
    DWORD m_dwTextWidth, m_dwTextHeight;           // of the current draw
    HBRUSH m_hBlackBrush;
    TextCacheRecord* m_pScratch;     // lines and lengths of SplitLines, WrapLines, WrapLinesF
    TextCacheRecord* m_pCache;       // kTextCacheEntries records in one block
    char m_szText[kTextBufferBytes]; // the formatted text of the current call
    char m_szSplit[kTextEntryBytes]; // the copy the splitting cuts up
};

extern TextRenderer* pTextRenderer;

// ---- Life ------------------------------------------------------------------------------
// Character size 12 x 12, nothing allocated; probes whether surfaces can be loaded straight
// from memory on this device (a 512 x 512 texture and a 1 MB block, both freed again).
void TextRendererCtor(TextRenderer* r, IDirect3DDevice8* device);
// Allocates the scratch record and the cache, makes the memory context with its bitmap,
// selects hFontSmall (iCharWidth x iCharHeight), white on black, left-top; then the black
// brush and the staging texture. 0 when the context or the bitmap cannot be had.
DWORD TextRendererInit(TextRenderer* r);
// Releases the staging texture, the bitmap, the context, the brush and every entry's texture.
void TextRendererDtor(TextRenderer* r);
// A new constructed renderer (null when out of memory); TextRendererInit comes next.
TextRenderer* TextRendererCreate(IDirect3DDevice8* device);
void TextRendererDelete(TextRenderer* r); // Dtor, then frees it; null is fine

// ---- Operations on pTextRenderer -------------------------------------------------------
// Selects the font and keeps the character size used for measuring; returns the font that
// was selected before (null without a renderer).
HFONT TextRendererSetFont(HFONT font, DWORD charWidth, DWORD charHeight);
// Once per client tick: every entry whose age is above 0 loses 1 (declared in engine.h).
void TextRendererAgeCache();

// Formats the text with the checked formatter (kinds as FormatChecked takes them; at most
// 1023 bytes), splits it at "\n" and draws it at (x, y) with the alpha (0..255). Returns the
// entry index, or -1 when nothing could be drawn (empty, a line of 256 bytes, 64 lines, 1024
// pixels, or every entry in use). A text that touches or crosses a screen edge is not drawn.
int TextRendererDraw(DWORD style, int x, int y, DWORD alpha, COLORREF textColor, COLORREF edgeColor,
                     const char* format, const char* kinds, ...);
// The same for a text taken as it stands (cut to 1023 bytes): names, chat and every other
// text that comes from the servers or the player.
int TextRendererDrawText(DWORD style, int x, int y, DWORD alpha, COLORREF textColor,
                         COLORREF edgeColor, const char* text);
// Cuts the literal text into lines of max bytes (a double-byte character that starts at the
// last byte goes along whole), at most max lines (64 at most); the rest is not shown.
// Returns the entry index, 0 for an empty text, or -1.
int TextRendererDrawWrapped(DWORD style, int x, int y, DWORD alpha, COLORREF textColor,
                            COLORREF edgeColor, DWORD maxBytes, DWORD maxLines, const char* text);
// Renders the whole literal text (split at "\n") and draws only the given line at (x, y).
int TextRendererDrawLine(DWORD style, int x, int y, DWORD alpha, COLORREF textColor,
                         COLORREF edgeColor, DWORD line, const char* text);

// Formats (checked) and splits at "\n" into the scratch record's lines; the measured length
// becomes the longest line's. Lines beyond 64 are dropped and a line keeps at most 255 bytes
// (cut before a double-byte character that would not fit). 0 when the longest line is empty.
DWORD TextRendererSplitLines(const char* format, const char* kinds, ...);
// Cuts the literal text into scratch lines of at most max bytes - 1 (max bytes clamped to
// 2..256), never splitting a double-byte character, at most min(max lines, 64) lines; the
// measured length becomes the text's. Returns the line count, 0 for an empty text.
DWORD TextRendererWrapLines(DWORD maxBytes, DWORD maxLines, const char* text);
DWORD TextRendererWrapLinesF(DWORD maxBytes, DWORD maxLines, const char* text); // the same

// ---- Steps of a draw (each on pTextRenderer) -------------------------------------------
// The entry holding this text in the current style, size and colours, or -1.
int TextRendererFindCached(const char* text, DWORD keyLength, DWORD wrap);
// The entry a new text may take, or -1 when every entry has age 99 or 100.
int TextRendererFindFreeSlot();
// Makes or reuses the entry's texture and uploads the rendered pixels: 1, or 0 after a log
// line.
DWORD TextRendererMakeTexture(int entry);
// Draws the entry (only when wholly on the screen), ages it by +2: the index, or -1 when it
// has no texture.
int TextRendererDrawEntry(int entry, int x, int y, DWORD alpha);
// The same for the band of one line; -1 also for a line the entry does not have.
int TextRendererDrawEntryLine(int entry, DWORD line, int x, int y, DWORD alpha);
