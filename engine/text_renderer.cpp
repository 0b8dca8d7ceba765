// The text renderer: GDI draws each distinct text once into the memory bitmap, its pixels
// become a texture with black as transparent, and the texture is drawn as a screen quad for
// as long as the text keeps being drawn.
#include "engine/text_renderer.h"
#include "engine/stage_states.h"

#include "platform/d3dx.h"
#include "shell/errorlog.h"
#include "shell/message.h"
#include "shell/shell.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <new>

TextRenderer* pTextRenderer = nullptr;

namespace {

constexpr DWORD kAgeFresh = 100;
constexpr DWORD kAgeInUse = 99; // entries at this age or above are never taken
constexpr DWORD kAgeDrawn = 2;  // a draw adds this, a tick takes 1: drawn every tick stays 100
constexpr int kScreenRight = 800, kScreenBottom = 600;
constexpr UINT kBitmapPitch = kTextBitmapSize * 4; // bytes
constexpr UINT kProbeSize = 512;

// The two utility-library calls the text needs: a one-level texture, and a surface
// rectangle loaded straight from memory.
HRESULT TextureCreate(IDirect3DDevice8* dev, UINT width, UINT height, IDirect3DTexture8** out) {
    return D3DXCreateTexture(dev, width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, out);
}

HRESULT SurfaceLoadFromMemory(IDirect3DSurface8* dst, const RECT* dstRect, const void* src,
                              UINT srcPitch, const RECT* srcRect) {
    return D3DXLoadSurfaceFromMemory(dst, nullptr, dstRect, src, D3DFMT_A8R8G8B8, srcPitch, nullptr,
                                     srcRect, D3DX_FILTER_NONE, 0);
}

// Whether loading from memory works on this device: a default-pool texture filled from a
// block of its size.
DWORD FastUploadProbe(IDirect3DDevice8* dev) {
    if (!dev) return 0;
    IDirect3DTexture8* tex = nullptr;
    if (FAILED(TextureCreate(dev, kProbeSize, kProbeSize, &tex))) return 0;
    DWORD ok = 0;
    void* block = GlobalAlloc(GPTR, static_cast<size_t>(kProbeSize) * kProbeSize * 4);
    IDirect3DSurface8* surface = nullptr;
    if (block && SUCCEEDED(tex->GetSurfaceLevel(0, &surface))) {
        const RECT r{0, 0, kProbeSize, kProbeSize};
        ok = SUCCEEDED(SurfaceLoadFromMemory(surface, &r, block, kProbeSize * 4, &r)) ? 1 : 0;
        surface->Release();
    }
    if (block) GlobalFree(block);
    tex->Release();
    return ok;
}

// ---- Small pieces ------------------------------------------------------------------------

// Bytes of the character at text[i] (len bytes in all): a lead byte with a byte behind it is
// a double-byte character.
DWORD CharBytes(const char* text, DWORD i, DWORD len) {
    return IsDBCSLeadByte(static_cast<BYTE>(text[i])) && i + 1 < len ? 2 : 1;
}

// Copies at most size - 1 bytes and a terminator; returns the bytes copied.
DWORD CopyBounded(char* out, DWORD size, const char* text) {
    DWORD n = static_cast<DWORD>(strnlen(text, size - 1));
    memcpy(out, text, n);
    out[n] = 0;
    return n;
}

DWORD PowerOfTwoAtLeast(DWORD v) {
    DWORD p = 1;
    while (p < v && p < static_cast<DWORD>(kTextBitmapSize))
        p <<= 1;
    return p;
}

void EntryForget(TextCacheRecord* e) {
    e->m_dwKeyLength = 0;
    e->m_dwLineCount = 0;
    e->m_dwTextWidth = e->m_dwTextHeight = 0;
    memset(e->m_szText, 0, sizeof e->m_szText);
    memset(e->m_dwLineLength, 0, sizeof e->m_dwLineLength);
    memset(e->m_szLine, 0, sizeof e->m_szLine);
}

// Puts one piece of text into the record's next line. False when the record is full or the
// piece does not fit a line.
bool LineAdd(TextCacheRecord* rec, const char* piece, DWORD len) {
    if (rec->m_dwLineCount + 1 >= static_cast<DWORD>(kTextMaxLines) ||
        len >= static_cast<DWORD>(kTextLineBytes))
        return false;
    DWORD i = rec->m_dwLineCount++;
    memcpy(rec->m_szLine[i], piece, len);
    rec->m_szLine[i][len] = 0;
    rec->m_dwLineLength[i] = len;
    return true;
}

// Splits at "\n" into the record's lines: runs of line breaks count as one and empty lines
// are dropped. False at a piece of 256 bytes or more or a 64th line.
bool LinesSplit(TextCacheRecord* rec, const char* text) {
    const char* p = text;
    while (*p) {
        while (*p == '\n')
            ++p;
        if (!*p) break;
        const char* end = strchr(p, '\n');
        DWORD len = end ? static_cast<DWORD>(end - p) : static_cast<DWORD>(strlen(p));
        if (!LineAdd(rec, p, len)) return false;
        p += len;
    }
    return true;
}

// Cuts the text into lines of max bytes: a double-byte character that starts below max
// bytes is copied whole, so a line may hold one byte more. False at a line of 256 bytes or
// a 64th line.
bool LinesWrap(TextCacheRecord* rec, const char* text, DWORD maxBytes, DWORD maxLines) {
    const DWORD len = static_cast<DWORD>(strlen(text));
    DWORD pos = 0;
    while (pos < len && rec->m_dwLineCount < maxLines) {
        if (rec->m_dwLineCount + 1 >= static_cast<DWORD>(kTextMaxLines)) return false;
        const DWORD i = rec->m_dwLineCount++;
        DWORD n = 0;
        while (pos < len && n < maxBytes) {
            const DWORD step = CharBytes(text, pos, len);
            if (n + step >= static_cast<DWORD>(kTextLineBytes)) return false;
            memcpy(rec->m_szLine[i] + n, text + pos, step);
            n += step, pos += step;
        }
        rec->m_szLine[i][n] = 0;
        rec->m_dwLineLength[i] = n;
        if (n == 0) break; // max bytes 0 cuts nothing: one empty line is enough to know it
    }
    return true;
}

DWORD LongestLine(const TextCacheRecord* rec) {
    DWORD longest = 0;
    for (DWORD i = 0; i < rec->m_dwLineCount; ++i)
        if (rec->m_dwLineLength[i] > longest) longest = rec->m_dwLineLength[i];
    return longest;
}

// Draws the lines of the entry into the bitmap by the style table.
void LinesRender(TextRenderer* r, const TextCacheRecord* e) {
    const RECT area{0, 0, static_cast<LONG>(e->m_dwTextWidth + 2),
                    static_cast<LONG>(e->m_dwTextHeight + 2)};
    FillRect(r->m_hDC, &area, r->m_hBlackBrush);
    SetBkMode(r->m_hDC, TRANSPARENT);
    static const POINT kOutline[4] = {{1, 0}, {1, 2}, {0, 1}, {2, 1}};
    for (DWORD i = 0; i < e->m_dwLineCount; ++i) {
        const int top = static_cast<int>(i * e->m_dwCharHeight);
        const char* line = e->m_szLine[i];
        const int len = static_cast<int>(e->m_dwLineLength[i]);
        switch (e->m_dwStyle) {
        case TEXT_PLAIN:
            break;
        case TEXT_SHADOW:
            SetTextColor(r->m_hDC, e->m_dwEdgeColor);
            TextOutA(r->m_hDC, 2, top + 2, line, len);
            break;
        case TEXT_OUTLINE:
            SetTextColor(r->m_hDC, e->m_dwEdgeColor);
            for (const POINT& o : kOutline)
                TextOutA(r->m_hDC, o.x, top + o.y, line, len);
            break;
        default:
            continue; // an unknown style leaves the picture blank
        }
        SetTextColor(r->m_hDC, e->m_dwTextColor);
        TextOutA(r->m_hDC, 1, top + 1, line, len);
    }
}

// How a draw cuts its text into lines.
struct LineCut {
    DWORD wrap; // as TextCacheRecord::m_dwWrap
    DWORD maxBytes, maxLines;
};

enum class Band { Whole, OneLine };

// Steps 2 to 9 of a draw, for a text that is already known to fit an entry's key.
int DrawCached(TextRenderer* r, const char* text, const LineCut& cut, int x, int y, DWORD alpha,
               Band band, DWORD line) {
    const DWORD keyLength = static_cast<DWORD>(strlen(text)) + 1;
    auto draw = [&](int entry) {
        return band == Band::Whole ? TextRendererDrawEntry(entry, x, y, alpha)
                                   : TextRendererDrawEntryLine(entry, line, x, y, alpha);
    };
    int hit = TextRendererFindCached(text, keyLength, cut.wrap);
    if (hit != kTextNoEntry) return draw(hit);

    const int slot = TextRendererFindFreeSlot();
    if (slot == kTextNoEntry) return kTextNoEntry;
    TextCacheRecord* e = &r->m_pCache[slot];
    EntryForget(e);
    memcpy(e->m_szText, text, keyLength);
    memcpy(r->m_szSplit, text, keyLength);
    e->m_dwKeyLength = keyLength;
    e->m_dwWrap = cut.wrap;

    const bool cutOk = cut.wrap ? LinesWrap(e, r->m_szSplit, cut.maxBytes, cut.maxLines)
                                : LinesSplit(e, r->m_szSplit);
    const DWORD longest = LongestLine(e);
    const DWORD width = longest * r->m_dwCharWidth + 2;
    const DWORD height = e->m_dwLineCount * r->m_dwCharHeight + 2;
    if (!cutOk || e->m_dwLineCount == 0 || longest == 0 ||
        width >= static_cast<DWORD>(kTextBitmapSize) ||
        height >= static_cast<DWORD>(kTextBitmapSize)) {
        e->m_dwKeyLength = 0;
        return kTextNoEntry;
    }
    e->m_dwStyle = r->m_dwStyle;
    e->m_dwTextWidth = width, e->m_dwTextHeight = height;
    e->m_dwCharWidth = r->m_dwCharWidth, e->m_dwCharHeight = r->m_dwCharHeight;
    e->m_dwTextColor = r->m_dwTextColor, e->m_dwEdgeColor = r->m_dwEdgeColor;
    r->m_dwTextWidth = width, r->m_dwTextHeight = height;

    LinesRender(r, e);
    if (!TextRendererMakeTexture(slot)) {
        // Without its picture the entry must not be found again: a reused texture would
        // still show the text it held before.
        e->m_dwKeyLength = 0;
        return kTextNoEntry;
    }
    e->m_dwAge = kAgeFresh;
    return draw(slot);
}

void DrawStyle(TextRenderer* r, DWORD style, COLORREF textColor, COLORREF edgeColor) {
    r->m_dwStyle = style;
    r->m_dwTextColor = textColor;
    r->m_dwEdgeColor = edgeColor;
}

void EntryStatesSet(IDirect3DDevice8* dev, IDirect3DTexture8* tex) {
    dev->SetTexture(0, tex);
    TextureStageModulateDiffuse(dev, 0);
    dev->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    dev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    // The right and bottom coordinates reach a little past the last texel when the text
    // fills its texture exactly; clamping keeps that column on the picture's own edge.
    dev->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    dev->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_COLORVERTEX, TRUE);
    dev->SetVertexShader(kFvfScreenVertex);
}

// Places the corners over [x, right) x [y, bottom) and draws them when the rectangle lies
// wholly on the screen; stage 0's texture is put back afterwards and the entry aged.
void EntryQuadDraw(TextRenderer* r, TextCacheRecord* e, int x, int y, int right, int bottom,
                   DWORD alpha) {
    IDirect3DDevice8* dev = r->m_pDevice;
    r->m_pSavedTexture = nullptr;
    dev->GetTexture(0, &r->m_pSavedTexture);
    EntryStatesSet(dev, e->m_pTexture);
    const float l = static_cast<float>(x), t = static_cast<float>(y);
    const float rt = static_cast<float>(right), b = static_cast<float>(bottom);
    ScreenVertex* c = e->m_stCorner;
    c[0].x = rt, c[0].y = t;
    c[1].x = l, c[1].y = t;
    c[2].x = rt, c[2].y = b;
    c[3].x = l, c[3].y = b;
    const DWORD color = (alpha << 24) | 0xFFFFFFu;
    for (int i = 0; i < 4; ++i)
        c[i].color = color;
    if (x >= 0 && right < kScreenRight && y >= 0 && bottom < kScreenBottom)
        dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, c, sizeof(ScreenVertex));
    e->m_dwAge = std::min(e->m_dwAge + kAgeDrawn, kAgeFresh);
    dev->SetTexture(0, r->m_pSavedTexture);
    if (r->m_pSavedTexture) r->m_pSavedTexture->Release(); // the stage holds its own count
    r->m_pSavedTexture = nullptr;
}

bool EntryValid(const TextRenderer* r, int entry) {
    return r && r->m_pCache && entry >= 0 && entry < kTextCacheEntries;
}

} // namespace

// ---- Life ----------------------------------------------------------------------------------

void TextRendererCtor(TextRenderer* r, IDirect3DDevice8* device) {
    memset(r, 0, sizeof *r);
    r->m_pDevice = device;
    r->m_dwCharWidth = 12;
    r->m_dwCharHeight = 12;
    r->m_dwFastUpload = FastUploadProbe(device);
}

DWORD TextRendererInit(TextRenderer* r) {
    if (!r) return 0;
    r->m_pScratch = static_cast<TextCacheRecord*>(GlobalAlloc(GPTR, sizeof(TextCacheRecord)));
    r->m_pCache = static_cast<TextCacheRecord*>(
        GlobalAlloc(GPTR, sizeof(TextCacheRecord) * kTextCacheEntries));
    if (!r->m_pScratch || !r->m_pCache) return 0;

    r->m_hDC = CreateCompatibleDC(nullptr);
    if (!r->m_hDC) return 0;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = kTextBitmapSize;
    bi.bmiHeader.biHeight = -kTextBitmapSize; // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    r->m_hBitmap = CreateDIBSection(r->m_hDC, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!r->m_hBitmap || !bits) return 0;
    r->m_pBits = static_cast<DWORD*>(bits);
    SetMapMode(r->m_hDC, MM_TEXT);
    SelectObject(r->m_hDC, r->m_hBitmap);
    SelectObject(r->m_hDC, hFontSmall);
    r->m_hFont = hFontSmall;
    SetTextColor(r->m_hDC, 0x00FFFFFFu);
    SetBkColor(r->m_hDC, 0x00000000u);
    SetTextAlign(r->m_hDC, TA_LEFT | TA_TOP);
    r->m_dwCharWidth = static_cast<DWORD>(iCharWidth);
    r->m_dwCharHeight = static_cast<DWORD>(iCharHeight);
    r->m_hBlackBrush = CreateSolidBrush(0x00000000u);
    if (r->m_pDevice)
        r->m_pDevice->CreateTexture(kTextBitmapSize, kTextBitmapSize, 1, 0, D3DFMT_A8R8G8B8,
                                    D3DPOOL_SYSTEMMEM, &r->m_pStaging);
    return 1;
}

void TextRendererDtor(TextRenderer* r) {
    if (!r) return;
    if (r->m_pStaging) r->m_pStaging->Release();
    r->m_pStaging = nullptr;
    if (r->m_hBitmap) DeleteObject(r->m_hBitmap);
    r->m_hBitmap = nullptr;
    r->m_pBits = nullptr;
    if (r->m_hDC) DeleteDC(r->m_hDC);
    r->m_hDC = nullptr;
    if (r->m_hBlackBrush) DeleteObject(r->m_hBlackBrush);
    r->m_hBlackBrush = nullptr;
    if (r->m_pScratch) GlobalFree(r->m_pScratch);
    r->m_pScratch = nullptr;
    if (r->m_pCache) {
        for (int i = 0; i < kTextCacheEntries; ++i)
            if (r->m_pCache[i].m_pTexture) r->m_pCache[i].m_pTexture->Release();
        GlobalFree(r->m_pCache);
    }
    r->m_pCache = nullptr;
}

TextRenderer* TextRendererCreate(IDirect3DDevice8* device) {
    TextRenderer* r = new (std::nothrow) TextRenderer;
    if (r) TextRendererCtor(r, device);
    return r;
}

void TextRendererDelete(TextRenderer* r) {
    if (!r) return;
    TextRendererDtor(r);
    delete r;
}

// ---- Operations ----------------------------------------------------------------------------

HFONT TextRendererSetFont(HFONT font, DWORD charWidth, DWORD charHeight) {
    TextRenderer* r = pTextRenderer;
    if (!r || !r->m_hDC) return nullptr;
    HFONT before = SelectObject(r->m_hDC, font);
    if (before) r->m_hFont = font; // a refused font leaves the old one and its size in force
    if (before) r->m_dwCharWidth = charWidth, r->m_dwCharHeight = charHeight;
    return before;
}

void TextRendererAgeCache() {
    TextRenderer* r = pTextRenderer;
    if (!r || !r->m_pCache) return;
    for (int i = 0; i < kTextCacheEntries; ++i)
        if (r->m_pCache[i].m_dwAge > 0) --r->m_pCache[i].m_dwAge;
}

int TextRendererDrawText(DWORD style, int x, int y, DWORD alpha, COLORREF textColor,
                         COLORREF edgeColor, const char* text) {
    TextRenderer* r = pTextRenderer;
    if (!r || !r->m_pCache || !r->m_hDC || !text) return kTextNoEntry;
    CopyBounded(r->m_szText, kTextBufferBytes, text);
    DrawStyle(r, style, textColor, edgeColor);
    return DrawCached(r, r->m_szText, LineCut{0, 0, 0}, x, y, alpha, Band::Whole, 0);
}

int TextRendererDraw(DWORD style, int x, int y, DWORD alpha, COLORREF textColor, COLORREF edgeColor,
                     const char* format, const char* kinds, ...) {
    TextRenderer* r = pTextRenderer;
    if (!r || !r->m_pCache || !r->m_hDC) return kTextNoEntry;
    va_list args;
    va_start(args, kinds);
    FormatCheckedV(r->m_szText, sizeof r->m_szText, format, kinds, args);
    va_end(args);
    DrawStyle(r, style, textColor, edgeColor);
    return DrawCached(r, r->m_szText, LineCut{0, 0, 0}, x, y, alpha, Band::Whole, 0);
}

int TextRendererDrawWrapped(DWORD style, int x, int y, DWORD alpha, COLORREF textColor,
                            COLORREF edgeColor, DWORD maxBytes, DWORD maxLines, const char* text) {
    TextRenderer* r = pTextRenderer;
    if (!r || !r->m_pCache || !r->m_hDC || !text) return kTextNoEntry;
    if (!text[0]) return 0;
    // The whole text is the entry's key; one that does not fit the key cannot be kept.
    if (strnlen(text, kTextEntryBytes) >= static_cast<size_t>(kTextEntryBytes)) return kTextNoEntry;
    if (maxLines > static_cast<DWORD>(kTextMaxLines)) maxLines = kTextMaxLines;
    // The cut is part of the key. Every max bytes from a line's room up cuts a text the same
    // way (or fails it), so the key keeps it only up to that room.
    const DWORD keyBytes = std::min<DWORD>(maxBytes, kTextLineBytes);
    DrawStyle(r, style, textColor, edgeColor);
    const LineCut cut{0x80000000u | keyBytes << 8 | maxLines, maxBytes, maxLines};
    return DrawCached(r, text, cut, x, y, alpha, Band::Whole, 0);
}

int TextRendererDrawLine(DWORD style, int x, int y, DWORD alpha, COLORREF textColor,
                         COLORREF edgeColor, DWORD line, const char* text) {
    TextRenderer* r = pTextRenderer;
    if (!r || !r->m_pCache || !r->m_hDC || !text) return kTextNoEntry;
    if (strnlen(text, kTextEntryBytes) >= static_cast<size_t>(kTextEntryBytes)) return kTextNoEntry;
    DrawStyle(r, style, textColor, edgeColor);
    return DrawCached(r, text, LineCut{0, 0, 0}, x, y, alpha, Band::OneLine, line);
}

DWORD TextRendererSplitLines(const char* format, const char* kinds, ...) {
    TextRenderer* r = pTextRenderer;
    if (!r || !r->m_pScratch) return 0;
    va_list args;
    va_start(args, kinds);
    FormatCheckedV(r->m_szText, sizeof r->m_szText, format, kinds, args);
    va_end(args);
    memcpy(r->m_szSplit, r->m_szText, sizeof r->m_szText);
    TextCacheRecord* s = r->m_pScratch;
    EntryForget(s);
    // Beyond the room of the scratch record: lines after the 64th are dropped, a long line
    // keeps what fits without splitting a double-byte character.
    const char* p = r->m_szSplit;
    while (*p && s->m_dwLineCount < static_cast<DWORD>(kTextMaxLines)) {
        while (*p == '\n')
            ++p;
        if (!*p) break;
        const char* end = strchr(p, '\n');
        const DWORD len = end ? static_cast<DWORD>(end - p) : static_cast<DWORD>(strlen(p));
        DWORD keep = 0;
        while (keep < len) {
            const DWORD step = CharBytes(p, keep, len);
            if (keep + step >= static_cast<DWORD>(kTextLineBytes)) break;
            keep += step;
        }
        const DWORD i = s->m_dwLineCount++;
        memcpy(s->m_szLine[i], p, keep);
        s->m_szLine[i][keep] = 0;
        s->m_dwLineLength[i] = keep;
        p += len;
    }
    r->m_dwLineCount = s->m_dwLineCount;
    r->m_dwMeasured = LongestLine(s);
    return r->m_dwMeasured == 0 ? 0 : r->m_dwLineCount;
}

DWORD TextRendererWrapLines(DWORD maxBytes, DWORD maxLines, const char* text) {
    TextRenderer* r = pTextRenderer;
    if (!r || !r->m_pScratch) return 0;
    if (maxBytes < 2) maxBytes = 2;
    if (maxBytes > static_cast<DWORD>(kTextLineBytes)) maxBytes = kTextLineBytes;
    const DWORD len = CopyBounded(r->m_szText, kTextBufferBytes, text ? text : "");
    TextCacheRecord* s = r->m_pScratch;
    EntryForget(s);
    r->m_dwMeasured = len;
    r->m_dwLineCount = 0;
    if (len == 0) return 0;
    const DWORD lines = maxLines < static_cast<DWORD>(kTextMaxLines) ? maxLines : kTextMaxLines;
    const DWORD room = maxBytes - 1;
    DWORD pos = 0;
    while (pos < len && s->m_dwLineCount < lines) {
        DWORD n = 0;
        while (pos + n < len) {
            const DWORD step = CharBytes(r->m_szText, pos + n, len);
            // A double-byte character whose lead would be the line's last byte waits for
            // the next line; one that cannot fit even an empty line goes along whole.
            if (n + step > room && n > 0) break;
            n += step;
            if (n >= room) break;
        }
        const DWORD i = s->m_dwLineCount++;
        memcpy(s->m_szLine[i], r->m_szText + pos, n);
        s->m_szLine[i][n] = 0;
        s->m_dwLineLength[i] = n;
        pos += n;
    }
    r->m_dwLineCount = s->m_dwLineCount;
    return r->m_dwLineCount;
}

DWORD TextRendererWrapLinesF(DWORD maxBytes, DWORD maxLines, const char* text) {
    return TextRendererWrapLines(maxBytes, maxLines, text);
}

// ---- Steps of a draw -----------------------------------------------------------------------

int TextRendererFindCached(const char* text, DWORD keyLength, DWORD wrap) {
    TextRenderer* r = pTextRenderer;
    if (!r || !r->m_pCache || !text || !text[0]) return kTextNoEntry;
    for (int i = 0; i < kTextCacheEntries; ++i) {
        const TextCacheRecord* e = &r->m_pCache[i];
        // The cheap fields first; the whole text only when they all agree.
        if (!e->m_pTexture || e->m_dwKeyLength != keyLength || e->m_szText[0] != text[0] ||
            e->m_dwStyle != r->m_dwStyle || e->m_dwCharWidth != r->m_dwCharWidth ||
            e->m_dwCharHeight != r->m_dwCharHeight || e->m_dwTextColor != r->m_dwTextColor ||
            e->m_dwEdgeColor != r->m_dwEdgeColor || e->m_dwWrap != wrap)
            continue;
        if (memcmp(e->m_szText, text, keyLength) == 0) return i;
    }
    return kTextNoEntry;
}

int TextRendererFindFreeSlot() {
    TextRenderer* r = pTextRenderer;
    if (!r || !r->m_pCache) return kTextNoEntry;
    int best = kTextNoEntry;
    DWORD bestAge = kAgeInUse;
    for (int i = 0; i < kTextCacheEntries; ++i) {
        const TextCacheRecord* e = &r->m_pCache[i];
        if (e->m_dwKeyLength == 0 || e->m_dwAge == 0) return i;
        if (e->m_dwAge < bestAge) best = i, bestAge = e->m_dwAge;
    }
    return best;
}

DWORD TextRendererMakeTexture(int entry) {
    TextRenderer* r = pTextRenderer;
    if (!EntryValid(r, entry) || !r->m_pDevice || !r->m_pBits) return 0;
    TextCacheRecord* e = &r->m_pCache[entry];
    const DWORD width = e->m_dwTextWidth, height = e->m_dwTextHeight;
    const DWORD texW = PowerOfTwoAtLeast(width), texH = PowerOfTwoAtLeast(height);

    if (!e->m_pTexture || e->m_dwTexWidth != texW || e->m_dwTexHeight != texH) {
        if (e->m_pTexture) e->m_pTexture->Release();
        e->m_pTexture = nullptr;
        e->m_dwTexWidth = e->m_dwTexHeight = 0;
        if (FAILED(TextureCreate(r->m_pDevice, texW, texH, &e->m_pTexture))) {
            e->m_pTexture = nullptr;
            ErrorLogWrite("Text D3DXCreateTexture Failed !");
            return 0;
        }
        e->m_dwTexWidth = texW, e->m_dwTexHeight = texH;
    }

    // Whatever GDI drew is opaque; only pure black stays transparent.
    for (DWORD y = 0; y <= height; ++y) {
        DWORD* row = r->m_pBits + static_cast<size_t>(y) * kTextBitmapSize;
        for (DWORD x = 0; x <= width; ++x)
            if (row[x]) row[x] |= 0xFF000000u;
    }

    const RECT rect{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    if (r->m_dwFastUpload) {
        IDirect3DSurface8* surface = nullptr;
        if (FAILED(e->m_pTexture->GetSurfaceLevel(0, &surface))) {
            ErrorLogWrite("Text GetSurfaceLevel Failed !");
            return 0;
        }
        const HRESULT hr = SurfaceLoadFromMemory(surface, &rect, r->m_pBits, kBitmapPitch, &rect);
        surface->Release();
        if (FAILED(hr)) {
            ErrorLogWrite("Text D3DXLoadSurfaceFromMemory Failed !");
            return 0;
        }
    } else {
        // Through the staging texture: the rows into system memory, then one rectangle copy.
        // The lock holds the one row below the text that the copy also takes.
        D3DLOCKED_RECT locked;
        const RECT lockRect{0, 0, static_cast<LONG>(width), static_cast<LONG>(height + 1)};
        if (r->m_pStaging && SUCCEEDED(r->m_pStaging->LockRect(0, &locked, &lockRect, 0))) {
            for (DWORD y = 0; y <= height; ++y)
                memcpy(static_cast<BYTE*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
                       r->m_pBits + static_cast<size_t>(y) * kTextBitmapSize,
                       static_cast<size_t>(width) * 4);
            r->m_pStaging->UnlockRect(0);
        }
        IDirect3DSurface8* src = nullptr;
        IDirect3DSurface8* dst = nullptr;
        if (!r->m_pStaging || FAILED(r->m_pStaging->GetSurfaceLevel(0, &src))) {
            ErrorLogWrite("Text pSrcSurface GetSurfaceLevel Failed !");
            return 0;
        }
        if (FAILED(e->m_pTexture->GetSurfaceLevel(0, &dst))) {
            src->Release();
            ErrorLogWrite("Text pDestSurface GetSurfaceLevel Failed !");
            return 0;
        }
        const POINT to{0, 0};
        const HRESULT hr = r->m_pDevice->CopyRects(src, &rect, 1, dst, &to);
        src->Release();
        dst->Release();
        if (FAILED(hr)) {
            ErrorLogWrite("Text UpdateSurface Failed !");
            return 0;
        }
    }

    const float uMax = static_cast<float>(width) / static_cast<float>(texW - 1);
    const float vMax = static_cast<float>(height) / static_cast<float>(texH - 1);
    const float u[4] = {uMax, 0.0f, uMax, 0.0f}, v[4] = {0.0f, 0.0f, vMax, vMax};
    for (int i = 0; i < 4; ++i)
        e->m_stCorner[i] = ScreenVertex{0.0f, 0.0f, 0.0f, 1.0f, 0xFFFFFFFFu, u[i], v[i]};
    return 1;
}

int TextRendererDrawEntry(int entry, int x, int y, DWORD alpha) {
    TextRenderer* r = pTextRenderer;
    if (!EntryValid(r, entry) || !r->m_pCache[entry].m_pTexture || !r->m_pDevice)
        return kTextNoEntry;
    TextCacheRecord* e = &r->m_pCache[entry];
    EntryQuadDraw(r, e, x, y, x + static_cast<int>(e->m_dwTextWidth),
                  y + static_cast<int>(e->m_dwTextHeight), alpha);
    return entry;
}

int TextRendererDrawEntryLine(int entry, DWORD line, int x, int y, DWORD alpha) {
    TextRenderer* r = pTextRenderer;
    if (!EntryValid(r, entry) || !r->m_pCache[entry].m_pTexture || !r->m_pDevice)
        return kTextNoEntry;
    TextCacheRecord* e = &r->m_pCache[entry];
    // A band below the last line would sample outside the picture (wrapping to its top).
    if (line >= e->m_dwLineCount) return kTextNoEntry;
    const float vTop = e->m_stCorner[0].v, vBottom = e->m_stCorner[2].v;
    const float texH1 = static_cast<float>(e->m_dwTexHeight - 1);
    const float v0 = static_cast<float>(line * e->m_dwCharHeight) / texH1;
    const float v1 = static_cast<float>((line + 1) * e->m_dwCharHeight + 2) / texH1;
    e->m_stCorner[0].v = e->m_stCorner[1].v = v0;
    e->m_stCorner[2].v = e->m_stCorner[3].v = v1;
    EntryQuadDraw(r, e, x, y, x + static_cast<int>(e->m_dwTextWidth),
                  y + static_cast<int>(e->m_dwCharHeight) + 2, alpha);
    e->m_stCorner[0].v = e->m_stCorner[1].v = vTop;
    e->m_stCorner[2].v = e->m_stCorner[3].v = vBottom;
    return entry;
}
