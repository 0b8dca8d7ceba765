// Stands in for gdi32's fonts and text output, on FreeType, fontconfig and iconv.
// GDI objects: fonts as the client creates them, brushes, memory device contexts with their
// DIB sections, selection, drawing state and FillRect. Text output is in gdi_text.cpp.
#include "platform/gdi/gdi_object.h"

#include "platform/testing.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

namespace {

int gFailFontCountdown = 0;

// Handles are pointers; a handle is only looked at after it is found among the live
// objects, so a stale handle from the client is refused instead of read.
std::unordered_set<const GdiObject*>& LiveObjects() {
    static std::unordered_set<const GdiObject*> live;
    return live;
}

constexpr GdiObject MakeStock(GdiKind kind) {
    GdiObject o;
    o.magic = kGdiMagic;
    o.kind = kind;
    o.stock = true;
    return o;
}

constinit GdiObject gBlackBrush = MakeStock(GdiKind::Brush);
constinit GdiObject gDefaultBitmap = MakeStock(GdiKind::Bitmap); // 0 x 0: nothing lands anywhere
// Faceless: a context draws glyphs only once the client has selected a font of its own.
constinit GdiObject gSystemFont = [] {
    GdiObject f = MakeStock(GdiKind::Font);
    f.height = 16;
    f.width = 8;
    f.weight = FW_NORMAL;
    return f;
}();

bool IsStock(const GdiObject* o) {
    return o == &gBlackBrush || o == &gDefaultBitmap || o == &gSystemFont;
}

GdiObject* NewObject(GdiKind kind) {
    auto* o = new GdiObject;
    o->magic = kGdiMagic;
    o->kind = kind;
    LiveObjects().insert(o);
    return o;
}

void FreeObject(GdiObject* o) {
    LiveObjects().erase(o);
    if (o->kind == GdiKind::Font) GdiFontClose(o);
    if (o->kind == GdiKind::Bitmap) std::free(o->bits);
    o->magic = 0;
    delete o;
}

// Selection keeps a count so that an object deleted while selected lives until released.
void Hold(GdiObject* o) {
    if (o) ++o->useCount;
}
void Release(GdiObject* o) {
    if (!o) return;
    --o->useCount;
    if (o->useCount == 0 && o->deletePending && !o->stock) FreeObject(o);
}

} // namespace

GdiObject* GdiFromHandle(HGDIOBJ h, GdiKind kind) {
    if (!h) return nullptr;
    if (!IsStock(h) && !LiveObjects().count(h)) return nullptr;
    if (h->magic != kGdiMagic || h->kind != kind || h->deletePending) return nullptr;
    return h;
}

HGDIOBJ GetStockObject(int which) {
    return which == BLACK_BRUSH ? &gBlackBrush : nullptr;
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const char* face) {
    // Glyphs are always upright, plain and 1-bit: the client asks for nothing else.
    (void)escapement, (void)orientation, (void)italic, (void)underline, (void)strikeOut;
    (void)outPrecision, (void)clipPrecision, (void)face;
    if (gFailFontCountdown > 0 && --gFailFontCountdown == 0) return nullptr;
    if (height < 0) height = -height;
    if (height == 0) height = 12;
    height = std::min(height, 256);
    if (width <= 0) width = std::max(1, height / 2);
    width = std::min(width, 256);
    GdiObject* f = NewObject(GdiKind::Font);
    f->height = height;
    f->width = width;
    f->weight = weight;
    f->charSet = charSet;
    f->quality = quality;
    f->pitchAndFamily = pitchAndFamily;
    GdiFontOpen(f);
    return f;
}

HBRUSH CreateSolidBrush(COLORREF color) {
    GdiObject* b = NewObject(GdiKind::Brush);
    b->color = color & 0x00FFFFFFu;
    return b;
}

BOOL DeleteObject(HGDIOBJ obj) {
    if (!obj || IsStock(obj) || !LiveObjects().count(obj)) return FALSE;
    if (obj->kind == GdiKind::Dc || obj->deletePending) return FALSE;
    if (obj->useCount > 0) {
        obj->deletePending = true; // still drawn with by a context: freed when it lets go
        return TRUE;
    }
    FreeObject(obj);
    return TRUE;
}

HDC CreateCompatibleDC(HDC) {
    GdiObject* dc = NewObject(GdiKind::Dc);
    dc->font = &gSystemFont;
    dc->bitmap = &gDefaultBitmap;
    dc->brush = &gBlackBrush;
    Hold(dc->font), Hold(dc->bitmap), Hold(dc->brush);
    dc->textColor = 0x000000;
    dc->bkColor = 0xFFFFFF;
    dc->bkMode = OPAQUE;
    dc->textAlign = TA_LEFT | TA_TOP;
    dc->mapMode = MM_TEXT;
    return dc;
}

BOOL DeleteDC(HDC hdc) {
    GdiObject* dc = GdiFromHandle(hdc, GdiKind::Dc);
    if (!dc) return FALSE;
    Release(dc->font), Release(dc->bitmap), Release(dc->brush);
    FreeObject(dc);
    return TRUE;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset) {
    if (bits) *bits = nullptr;
    if (!info || usage != DIB_RGB_COLORS || section || offset) return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    constexpr int64_t kMaxSide = 16384;
    int64_t w = h.biWidth, ht = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
    if (h.biBitCount != 32 || h.biCompression != BI_RGB || h.biPlanes != 1) return nullptr;
    if (w <= 0 || ht <= 0 || w > kMaxSide || ht > kMaxSide) return nullptr;
    auto* px = static_cast<uint32_t*>(std::calloc(static_cast<size_t>(w * ht), sizeof(uint32_t)));
    if (!px) return nullptr;
    GdiObject* bm = NewObject(GdiKind::Bitmap);
    bm->bits = px;
    bm->bmWidth = static_cast<int>(w);
    bm->bmHeight = static_cast<int>(ht);
    bm->topDown = h.biHeight < 0;
    if (bits) *bits = px;
    return bm;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj) {
    GdiObject* dc = GdiFromHandle(hdc, GdiKind::Dc);
    if (!dc || !obj) return nullptr;
    GdiObject** slot = nullptr;
    if (GdiFromHandle(obj, GdiKind::Font)) {
        slot = &dc->font;
    } else if (GdiFromHandle(obj, GdiKind::Brush)) {
        slot = &dc->brush;
    } else if (GdiFromHandle(obj, GdiKind::Bitmap)) {
        // One bitmap, one context: drawing through two contexts at once is refused.
        if (dc->bitmap != obj && obj->useCount > 0 && !obj->stock) return nullptr;
        slot = &dc->bitmap;
    } else {
        return nullptr;
    }
    GdiObject* old = *slot;
    Hold(obj);
    *slot = obj;
    // The caller gets the old handle back to reselect it; one deleted meanwhile is gone.
    bool oldFreed = old->deletePending && old->useCount == 1;
    Release(old);
    return oldFreed ? nullptr : old;
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    GdiObject* dc = GdiFromHandle(hdc, GdiKind::Dc);
    if (!dc) return CLR_INVALID;
    COLORREF old = dc->textColor;
    dc->textColor = color & 0x00FFFFFFu;
    return old;
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
    GdiObject* dc = GdiFromHandle(hdc, GdiKind::Dc);
    if (!dc) return CLR_INVALID;
    COLORREF old = dc->bkColor;
    dc->bkColor = color & 0x00FFFFFFu;
    return old;
}

int SetBkMode(HDC hdc, int mode) {
    GdiObject* dc = GdiFromHandle(hdc, GdiKind::Dc);
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int old = dc->bkMode;
    dc->bkMode = mode;
    return old;
}

UINT SetTextAlign(HDC hdc, UINT align) {
    GdiObject* dc = GdiFromHandle(hdc, GdiKind::Dc);
    if (!dc) return GDI_ERROR;
    UINT old = dc->textAlign;
    dc->textAlign = align;
    return old;
}

int SetMapMode(HDC hdc, int mode) {
    GdiObject* dc = GdiFromHandle(hdc, GdiKind::Dc);
    if (!dc || mode != MM_TEXT) return 0;
    int old = dc->mapMode;
    dc->mapMode = mode;
    return old;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH hbrush) {
    GdiObject* dc = GdiFromHandle(hdc, GdiKind::Dc);
    GdiObject* brush = GdiFromHandle(hbrush, GdiKind::Brush);
    if (!dc || !rect || !brush) return 0;
    const GdiObject* bm = dc->bitmap;
    int left = std::max<LONG>(rect->left, 0), top = std::max<LONG>(rect->top, 0);
    int right = std::min<LONG>(rect->right, bm->bmWidth);
    int bottom = std::min<LONG>(rect->bottom, bm->bmHeight);
    uint32_t px = GdiColorToPixel(brush->color);
    for (int y = top; y < bottom; ++y) {
        uint32_t* row = GdiBitmapRow(bm, y);
        std::fill(row + left, row + std::max(left, right), px);
    }
    return 1;
}

int GdiTestFontBaseline(HFONT font) {
    GdiObject* f = GdiFromHandle(font, GdiKind::Font);
    return f ? f->baseline : -1;
}

int GdiTestLiveObjects() {
    return static_cast<int>(LiveObjects().size());
}

void TestFailFontCreate(int nth) {
    gFailFontCountdown = nth;
}
