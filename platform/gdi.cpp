// GDI objects: fonts as the client creates them, stock objects, deletion.
#include "platform/gdi_object.h"

#include "platform/testing.h"

namespace {
int gFailFontCountdown = 0;
GdiObject gBlackBrush{kGdiMagic, GdiKind::StockBrush, 0, 0, 0, 0, 0, 0, 0};
}

// Null, a wrong magic and another kind all give null, so callers need one test.
GdiObject* GdiFromHandle(HGDIOBJ h, GdiKind kind) {
    if (!h || h->magic != kGdiMagic || h->kind != kind) return nullptr;
    return h;
}

HGDIOBJ GetStockObject(int which) { return which == BLACK_BRUSH ? &gBlackBrush : nullptr; }

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const char* face) {
    (void)escapement, (void)orientation, (void)italic, (void)underline, (void)strikeOut;
    (void)outPrecision, (void)clipPrecision, (void)face;
    // Set to 2, the first call leaves 1 and succeeds, the second reaches 0 and returns null; later
    // calls succeed, as 0 stops the counting.
    if (gFailFontCountdown > 0 && --gFailFontCountdown == 0) return nullptr;
    if (height < 0) height = -height;
    if (height == 0) height = 12;
    // Needs the settled height: -13 with width 0 gives 13 and 6.
    if (width <= 0) width = height / 2;
    auto* f = new GdiObject{kGdiMagic, GdiKind::Font, height, width, weight, charSet, quality,
                            pitchAndFamily, 0};
    return f;
}

BOOL DeleteObject(HGDIOBJ obj) {
    // The stock brush has static storage, so it must not reach the delete.
    if (!obj || obj->magic != kGdiMagic || obj->kind == GdiKind::StockBrush) return FALSE;
    obj->magic = 0;
    delete obj;
    return TRUE;
}

// Counts from the next CreateFontA call, replacing any pending countdown; zero or less turns the
// failure off.
void TestFailFontCreate(int nth) { gFailFontCountdown = nth; }
