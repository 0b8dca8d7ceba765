// The item-icon grid: every icon's cell on the 1024 x 1024 item texture, the quads it cuts and
// the copy of a cell's texture coordinates into a world quad.
#include "engine/screen_quad.h"
#include "tests/support/d3d_fixture.h"
#include "ui/interface_sprites.h"
#include "world/item_icon_grid.h"

#include <gtest/gtest.h>

namespace {

// Checks how an icon number becomes a cell on the item texture, and how that cell reaches the
// screen quads and then a world quad. Cells are 32 x 28 with a one-pixel gap, so x is 1 + 33 *
// column and y is 1 + 29 * row. Icon 1049 is column 29 of row 34, which gives 958 and 987.
TEST(ItemIconGrid, CellsGoRowByRowThirtyToARowWithAPixelBetween) {
    struct Case {
        int icon;
        DWORD ok;
        int x, y;
    } cases[] = {
        {0, 1, 1, 1},        {1, 1, 34, 1},   {29, 1, 958, 1}, {30, 1, 1, 30},   {31, 1, 34, 30},
        {1049, 1, 958, 987}, {1050, 0, 0, 0}, {-1, 0, 0, 0},   {65535, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int x = 0, y = 0;
        EXPECT_EQ(ItemIconCell(c.icon, &x, &y), c.ok) << c.icon;
        EXPECT_EQ(x, c.x) << c.icon;
        EXPECT_EQ(y, c.y) << c.icon;
    }
    // The last row and column still lie inside the texture.
    int x = 0, y = 0;
    ItemIconCell(1049, &x, &y);
    EXPECT_LE(x + kItemIconWidth, 1024);
    EXPECT_LE(y + kItemIconHeight, 1024);
}

TEST(ItemIconGrid, TheQuadsAreCutToTheirCellsAndCopiedIntoWorldQuads) {
    D3DTestDevice screen;
    ASSERT_TRUE(screen.Make(64, 64, D3DFMT_X8R8G8B8, false));
    // The quads must exist before ItemIconSpritesCreate, which only cuts those it finds; quad 7 is
    // left null to test the gap.
    for (int i = 0; i < kItemIconSprites; ++i)
        aItemIconSprites[i] = i == 7 ? nullptr : ScreenQuadCreate(screen.dev);
    EXPECT_EQ(ItemIconSpritesCreate(), 1u) << "a quad that was not made is passed over";
    for (int icon = 0; icon < kItemIconSprites; ++icon) {
        const ScreenQuad* q = aItemIconSprites[icon];
        if (!q) continue;
        int x, y;
        ItemIconCell(icon, &x, &y);
        ASSERT_EQ(q->m_fSrcX, float(x)) << icon;
        ASSERT_EQ(q->m_fSrcY, float(y)) << icon;
        ASSERT_EQ(q->m_fWidth, 32.0f);
        ASSERT_EQ(q->m_fHeight, 28.0f);
        ASSERT_EQ(q->m_fTexWidth, 1024.0f);
        ASSERT_EQ(q->m_fTexHeight, 1024.0f);
    }

    SpriteVertex quad[4] = {};
    ASSERT_EQ(ItemIconUVCopy(31, quad), 1u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(quad[k].u, aItemIconSprites[31]->m_stCorner[k].u);
        EXPECT_EQ(quad[k].v, aItemIconSprites[31]->m_stCorner[k].v);
    }
    EXPECT_GT(quad[0].u, quad[1].u) << "top right, then top left";
    EXPECT_GT(quad[2].v, quad[0].v) << "bottom below top";
    SpriteVertex untouched[4] = {};
    // The 9 is a marker: it survives a refused icon, and icon 7 then overwrites it with 0.
    untouched[0].u = 9.0f;
    EXPECT_EQ(ItemIconUVCopy(1050, untouched), 0u);
    EXPECT_EQ(untouched[0].u, 9.0f) << "nothing written for an icon outside the grid";
    EXPECT_EQ(ItemIconUVCopy(7, untouched), 1u) << "a quad not made gives zeros";
    EXPECT_EQ(untouched[0].u, 0.0f);

    // The quads were made by this test, so it deletes them and clears the global pointers before
    // the device goes.
    for (ScreenQuad*& q : aItemIconSprites) {
        if (q) ScreenQuadDelete(q);
        q = nullptr;
    }
}

} // namespace
