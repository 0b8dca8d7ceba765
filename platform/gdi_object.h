// The GDI objects of the layer: fonts, brushes, device contexts and bitmaps.
#pragma once

#include "platform/win.h"

enum class GdiKind : uint8_t { Font, Brush, StockBrush, Dc, Bitmap };

struct GdiObject {
    uint32_t magic;  // kGdiMagic while alive
    GdiKind kind;
    // Font: the cell the client asked for.
    int height, width, weight;
    DWORD charSet, quality, pitchAndFamily;
    // Brush: its colour (0x00BBGGRR).
    DWORD color;
};
constexpr uint32_t kGdiMagic = 0x47444930;

GdiObject* GdiFromHandle(HGDIOBJ h, GdiKind kind);  // null for a dead handle or another kind
