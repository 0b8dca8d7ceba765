// The interface sprite set: the rectangle table against its atlases, the set made and deleted
// in full (also when a quad cannot be had), the named cells, and every fixed sprite drawn from
// an atlas with one colour per sprite landing on its own place of the screen.
#include "engine/engine.h"
#include "tests/support/engine_fixture.h"
#include "ui/interface_sprites.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

std::string RowName(const InterfaceSpriteRect& r) {
    std::string name = r.m_szName;
    if (r.m_iIndex >= 0) name += "[" + std::to_string(r.m_iIndex) + "]";
    return name;
}

// Rectangles that two sprites share on purpose: a cursor's shadow and image, the input box
// and the candidate box, and the empty first label of the three class columns.
bool SharedOnPurpose(const InterfaceSpriteRect& a, const InterfaceSpriteRect& b) {
    const std::string na = a.m_szName, nb = b.m_szName;
    if (na.rfind("aSprCursor", 0) == 0 && nb.rfind("aSprCursor", 0) == 0)
        return a.m_iIndex == b.m_iIndex;
    if (na.rfind("pSprIme", 0) == 0 && nb.rfind("pSprCand", 0) == 0)
        return na.substr(7) == nb.substr(8);
    if (na.rfind("aSprChoice", 0) == 0 && nb.rfind("aSprChoice", 0) == 0)
        return a.m_iIndex == 0 && b.m_iIndex == 0;
    return false;
}

TEST(InterfaceSpriteTable, EveryRectangleLiesInItsAtlasAndNoneOverlap) {
    std::set<ScreenQuad**> slots;
    int cut = 0;
    for (size_t i = 0; i < kInterfaceSpriteRects; ++i) {
        const InterfaceSpriteRect& r = aInterfaceSpriteRect[i];
        SCOPED_TRACE(RowName(r));
        EXPECT_TRUE(slots.insert(r.m_ppSprite).second) << "made twice";
        ASSERT_GE(r.m_iAtlas, 0);
        ASSERT_LT(r.m_iAtlas, kInterfaceAtlasCount);
        if (!r.m_bCut) continue;
        ++cut;
        const InterfaceAtlasRecord& a = aInterfaceAtlas[r.m_iAtlas];
        EXPECT_GE(r.m_iX, 0);
        EXPECT_GE(r.m_iY, 0);
        EXPECT_LE(r.m_iX + r.m_iWidth, a.m_iWidth);
        EXPECT_LE(r.m_iY + r.m_iHeight, a.m_iHeight);
        if (r.m_iWidth == 0) continue; // pSprNull
        for (size_t j = 0; j < i; ++j) {
            const InterfaceSpriteRect& o = aInterfaceSpriteRect[j];
            if (!o.m_bCut || o.m_iAtlas != r.m_iAtlas || o.m_iWidth == 0) continue;
            const bool overlap = r.m_iX < o.m_iX + o.m_iWidth && o.m_iX < r.m_iX + r.m_iWidth &&
                                 r.m_iY < o.m_iY + o.m_iHeight && o.m_iY < r.m_iY + r.m_iHeight;
            if (!overlap) continue;
            EXPECT_TRUE(SharedOnPurpose(o, r)) << "overlaps " << RowName(o);
            EXPECT_TRUE(o.m_iX == r.m_iX && o.m_iY == r.m_iY && o.m_iWidth == r.m_iWidth &&
                        o.m_iHeight == r.m_iHeight)
                << "shares only part of " << RowName(o);
        }
    }
    EXPECT_EQ(cut, static_cast<int>(kInterfaceSpriteRects) - 2); // the lobby and skill sprites
    EXPECT_EQ(kInterfaceSpriteRects + kItemIconSprites, 1296u);
    // The item-icon and skill-icon grids fit their atlases.
    EXPECT_LE((kItemIconColumns - 1) * kItemIconPitchX + 1 + kItemIconWidth,
              aInterfaceAtlas[ATLAS_ITEM].m_iWidth);
    EXPECT_LE((kItemIconRows - 1) * kItemIconPitchY + 1 + kItemIconHeight,
              aInterfaceAtlas[ATLAS_ITEM].m_iHeight);
    EXPECT_GE(kItemIconColumns * kItemIconRows, kItemIconSprites);
    EXPECT_LE((kSkillIconRows - 1) * kSkillIconPitch + 1 + kSkillIconSize,
              aInterfaceAtlas[ATLAS_SKILL].m_iHeight);
}

class InterfaceSpritesTest : public EngineScreenTest {
  protected:
    void SetUp() override {
        EngineScreenTest::SetUp();
        lpDev = dev;
    }
    void TearDown() override {
        InterfaceSpritesDelete();
        pfnInterfaceSpriteNew = ScreenQuadCreate;
        lpDev = nullptr;
        EngineScreenTest::TearDown();
    }
};

int AllocationsLeft;
ScreenQuad* FailingNew(IDirect3DDevice8* device) {
    if (AllocationsLeft-- <= 0) return nullptr;
    return ScreenQuadCreate(device);
}

void ExpectAllNull() {
    for (const InterfaceSpriteRect& r : aInterfaceSpriteRect)
        EXPECT_EQ(*r.m_ppSprite, nullptr) << RowName(r);
    for (ScreenQuad* q : aItemIconSprites)
        ASSERT_EQ(q, nullptr);
}

TEST_F(InterfaceSpritesTest, CreatesTheWholeSetAndDeletesIt) {
    ASSERT_EQ(InterfaceSpritesCreate(), 1u);
    for (const InterfaceSpriteRect& r : aInterfaceSpriteRect) {
        SCOPED_TRACE(RowName(r));
        const ScreenQuad* q = *r.m_ppSprite;
        ASSERT_NE(q, nullptr);
        if (r.m_bCut) {
            EXPECT_EQ(q->m_fTexWidth, aInterfaceAtlas[r.m_iAtlas].m_iWidth);
            EXPECT_EQ(q->m_fSrcX, r.m_iX);
            EXPECT_EQ(q->m_fSrcY, r.m_iY);
        }
        if (r.m_iScreenX != kNoScreenPos) {
            EXPECT_EQ(q->m_fX, r.m_iScreenX);
            EXPECT_EQ(q->m_fY, r.m_iScreenY);
        }
    }
    for (ScreenQuad* q : aItemIconSprites) {
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->m_fWidth, 0.0f);
    }
    InterfaceSpritesDelete();
    ExpectAllNull();
    InterfaceSpritesDelete(); // a second release finds nothing to do
    ExpectAllNull();
}

// The cells the other parts name, and the corners and colours they must come with.
TEST_F(InterfaceSpritesTest, NamedCellsAndPlaces) {
    ASSERT_EQ(InterfaceSpritesCreate(), 1u);
    struct Cell {
        const char* what;
        ScreenQuad* q;
        float x, y, w, h; // source rectangle
        float sx, sy;     // screen corner, -1 for a sprite placed when drawn
        DWORD color;
    };
    const Cell cells[] = {
        {"cursor 9", aSprCursor[9][CURSOR_IMAGE], 32, 32, 32, 32, -1, -1, 0xFFFFFFFF},
        {"cursor 9 shadow", aSprCursor[9][CURSOR_SHADOW], 32, 32, 32, 32, -1, -1, 0x50000000},
        {"cursor 31", aSprCursor[31][CURSOR_IMAGE], 224, 96, 32, 32, -1, -1, 0xFFFFFFFF},
        {"effect icon 5", aSprEffectIcon[5], 160, 26, 24, 24, 138, 3, 0xFFFFFFFF},
        {"effect icon 15", aSprEffectIcon[15], 210, 76, 24, 24, 408, 3, 0xFFFFFFFF},
        {"party dot 11", aSprPartyDot[11], 448, 264, 5, 5, -1, -1, 0xFFFFFFFF},
        {"choice B 2", aSprChoiceB[2], 261, 320, 61, 17, -1, -1, 0xFFFFFFFF},
        {"choice A 0", aSprChoiceA[0], 0, 0, 1, 1, -1, -1, 0xFFFFFFFF},
        {"body type 3", aSprBodyType[3], 420, 115, 38, 13, 313, 206, 0xFFFFFFFF},
        {"balloon", pSprBalloon, 131, 102, 123, 75, -1, -1, 0xFFFFFFFF},
        {"loading picture", pSprScreen, 0, 0, 800, 600, 0, 0, 0xFFFFFFFF},
        {"login panel", pSprLoginPanel, 2, 2, 257, 187, 271, 360, 0xFFFFFFFF},
        {"candidate middle", pSprCandMid, 6, 1, 12, 18, -1, -1, 0xFFFFFFFF},
        {"nothing", pSprNull, 0, 0, 0, 0, 0, 0, 0xFFFFFFFF},
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.q, nullptr);
        EXPECT_EQ(c.q->m_fSrcX, c.x);
        EXPECT_EQ(c.q->m_fSrcY, c.y);
        EXPECT_EQ(c.q->m_fWidth, c.w);
        EXPECT_EQ(c.q->m_fHeight, c.h);
        if (c.sx >= 0) {
            EXPECT_EQ(c.q->m_stCorner[1].x, c.sx); // top-left corner
            EXPECT_EQ(c.q->m_stCorner[1].y, c.sy);
            EXPECT_EQ(c.q->m_stCorner[2].x, c.sx + c.w); // bottom-right corner
            EXPECT_EQ(c.q->m_stCorner[2].y, c.sy + c.h);
        }
        for (const ScreenVertex& v : c.q->m_stCorner)
            EXPECT_EQ(v.color, c.color);
    }
    // The login picture covers the screen, the 800 x 600 part of its texture at (4, 4).
    EXPECT_EQ(pSprDesktop->m_stCorner[0].x, 800.0f);
    EXPECT_EQ(pSprDesktop->m_stCorner[3].y, 600.0f);
    EXPECT_NEAR(pSprDesktop->m_stCorner[1].u, 4.01f / 1024.0f, 1e-6);
    EXPECT_NEAR(pSprDesktop->m_stCorner[2].u, 804.01f / 1024.0f, 1e-6);
    // Sprites cut when drawn start without a rectangle.
    EXPECT_EQ(pSprLobbyFree->m_fWidth, 0.0f);
    EXPECT_EQ(pSprSkillIcon->m_fWidth, 0.0f);
}

// A quad that cannot be had fails the set; what was made is released with the rest.
TEST_F(InterfaceSpritesTest, FailsWhenAQuadCannotBeHad) {
    for (int made : {0, 1, 100, 245, 246, 1295}) {
        SCOPED_TRACE("quads made before the failure: " + std::to_string(made));
        AllocationsLeft = made;
        pfnInterfaceSpriteNew = FailingNew;
        EXPECT_EQ(InterfaceSpritesCreate(), 0u);
        pfnInterfaceSpriteNew = ScreenQuadCreate;
        InterfaceSpritesDelete();
        ExpectAllNull();
    }
    AllocationsLeft = 1296;
    pfnInterfaceSpriteNew = FailingNew;
    EXPECT_EQ(InterfaceSpritesCreate(), 1u);
}

// One colour per sprite: sprite i paints its rectangle of an otherwise black atlas in colour
// i. Each fixed sprite drawn where it was placed shows its own colour over its whole place, so
// a swapped x and y, width and height or atlas in the table shows at once.
DWORD SpriteColor(size_t row) {
    const DWORD n = static_cast<DWORD>(row) + 1;
    return 0xFF000000u | (n * 37 % 256) << 16 | (n * 101 % 256) << 8 | (n * 7 + 64) % 256;
}

TEST_F(InterfaceSpritesTest, FixedSpritesLandOnTheirPlacesFromTheirOwnCells) {
    ASSERT_EQ(InterfaceSpritesCreate(), 1u);
    std::map<int, IDirect3DTexture8*> atlases;
    for (int a = 0; a < kInterfaceAtlasCount; ++a) {
        const InterfaceAtlasRecord& rec = aInterfaceAtlas[a];
        std::vector<DWORD> texels(static_cast<size_t>(rec.m_iWidth) * rec.m_iHeight, 0xFF000000u);
        for (size_t i = 0; i < kInterfaceSpriteRects; ++i) {
            const InterfaceSpriteRect& r = aInterfaceSpriteRect[i];
            if (r.m_iAtlas != a || !r.m_bCut || r.m_iScreenX == kNoScreenPos) continue;
            for (int y = r.m_iY; y < r.m_iY + r.m_iHeight; ++y)
                for (int x = r.m_iX; x < r.m_iX + r.m_iWidth; ++x)
                    texels[static_cast<size_t>(y) * rec.m_iWidth + x] = SpriteColor(i);
        }
        atlases[a] = EngineTestTexture(dev, rec.m_iWidth, rec.m_iHeight, texels);
        ASSERT_NE(atlases[a], nullptr);
    }
    int checked = 0;
    for (size_t i = 0; i < kInterfaceSpriteRects; ++i) {
        const InterfaceSpriteRect& r = aInterfaceSpriteRect[i];
        if (!r.m_bCut || r.m_iScreenX == kNoScreenPos || r.m_iWidth == 0) continue;
        SCOPED_TRACE(RowName(r));
        Clear(0xFF000000u);
        dev->SetTexture(0, atlases[r.m_iAtlas]);
        dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        ScreenQuadDraw(*r.m_ppSprite);
        const int w = r.m_iScreenWidth > 0 ? r.m_iScreenWidth : r.m_iWidth;
        const int h = r.m_iScreenHeight > 0 ? r.m_iScreenHeight : r.m_iHeight;
        const std::vector<DWORD> px = Pixels();
        const DWORD want = SpriteColor(i) & 0xFFFFFFu;
        for (int y : {r.m_iScreenY, r.m_iScreenY + h / 2, r.m_iScreenY + h - 1})
            for (int x : {r.m_iScreenX, r.m_iScreenX + w / 2, r.m_iScreenX + w - 1})
                EXPECT_EQ(At(px, x, y), want) << "at " << x << "," << y;
        EXPECT_EQ(ChangedOutside(std::vector<DWORD>(px.size(), 0xFF000000u), px, r.m_iScreenX,
                                 r.m_iScreenY, r.m_iScreenX + w, r.m_iScreenY + h),
                  0);
        ++checked;
    }
    EXPECT_EQ(checked, 27 + kEffectIcons + kBodyTypeLabels + 2); // 27 table sprites and the rest
    dev->SetTexture(0, nullptr);
    for (auto& [a, tex] : atlases)
        tex->Release();
}

} // namespace
