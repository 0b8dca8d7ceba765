// The item-icon grid over the item texture and the copy of a cell's texture coordinates into
// a world quad.
#include "world/item_icon_grid.h"

#include "engine/screen_quad.h"
#include "ui/interface_sprites.h"

// Turns an icon number into a pixel cell, cuts the interface quads to those cells and lends their
// texture coordinates to world quads. Icon 31, at 30 cells to a row, is column 1 of row 1.
DWORD ItemIconCell(int icon, int* x, int* y) {
    if (icon < 0 || icon >= kItemIconSprites) return 0;
    *x = (icon % kItemIconColumns) * kItemIconPitchX + 1;
    *y = (icon / kItemIconColumns) * kItemIconPitchY + 1;
    return 1;
}

DWORD ItemIconSpritesCreate() {
    for (int icon = 0; icon < kItemIconSprites; ++icon) {
        ScreenQuad* q = aItemIconSprites[icon];
        int x = 0, y = 0;
        // A quad that was not made is skipped, so the remaining icons still get their cells.
        if (!q || !ItemIconCell(icon, &x, &y)) continue;
        ScreenQuadSetUV(q, kItemIconTextureSize, kItemIconTextureSize, float(kItemIconWidth),
                        float(kItemIconHeight), float(x), float(y));
    }
    return 1;
}

DWORD ItemIconUVCopy(int icon, SpriteVertex quad[4]) {
    if (icon < 0 || icon >= kItemIconSprites) return 0;
    const ScreenQuad* q = aItemIconSprites[icon];
    for (int k = 0; k < 4; ++k) {
        // Only u and v are written; the vertices keep their position and colour.
        quad[k].u = q ? q->m_stCorner[k].u : 0.0f;
        quad[k].v = q ? q->m_stCorner[k].v : 0.0f;
    }
    return 1;
}
