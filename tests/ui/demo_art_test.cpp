// The demo's interface pictures: every sprite of the painted atlases has a picture of its own
// where the table cuts it, the cursor cells and the item, skill and effect icons are told apart,
// and the atlas sheets as the client loads them (pictures: ORVANE_UI_PNG_DIR).
#include "engine/texture_cache.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/png_writer.h"
#include "tools/demodata/demo_art.h"
#include "tools/demodata/demodata.h"
#include "ui/interface_sprites.h"
#include "world/actor_sprite.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace {

// A hash of the w x h cell at (x, y).
uint64_t CellHash(const ArtCanvas& c, int x, int y, int w, int h) {
    uint64_t hash = 1469598103934665603ull;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            hash ^= c.Get(x + i, y + j);
            hash *= 1099511628211ull;
        }
    return hash;
}

struct CellLook {
    int visible = 0; // pixels with some alpha
    std::set<uint32_t> colours;
};
CellLook Look(const ArtCanvas& c, int x, int y, int w, int h) {
    CellLook look;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const uint32_t p = c.Get(x + i, y + j);
            if (p >> 24) ++look.visible, look.colours.insert(p);
        }
    return look;
}

TEST(DemoInterfaceArt, EverySpriteHasAPictureWhereItIsCut) {
    const std::pair<int, const char*> atlases[] = {{ATLAS_LOGIN_DIALOG, "LoginDialog"},
                                                   {ATLAS_INTERFACE, "InterFace"},
                                                   {ATLAS_SYSTEM_IME, "SystemIme"},
                                                   {ATLAS_EXT_EFFECT, "ExtEffect"}};
    for (const auto& [atlas, file] : atlases) {
        ArtCanvas c;
        ASSERT_TRUE(DemoInterfaceArt(file, &c)) << file;
        EXPECT_EQ(c.width, aInterfaceAtlas[atlas].m_iWidth);
        EXPECT_EQ(c.height, aInterfaceAtlas[atlas].m_iHeight);
        for (const InterfaceSpriteRect& r : aInterfaceSpriteRect) {
            if (r.m_iAtlas != atlas || !r.m_bCut || r.m_iWidth == 0) continue;
            const std::string name = r.m_szName;
            if (name.rfind("pSprCand", 0) == 0) continue; // the input box's own pictures
            if (name.rfind("aSprChoice", 0) == 0 && r.m_iIndex == 0) continue; // one clear pixel
            SCOPED_TRACE(name + (r.m_iIndex >= 0 ? "[" + std::to_string(r.m_iIndex) + "]" : ""));
            EXPECT_TRUE(DemoInterfaceSpritePainted(r.m_szName));
            const CellLook look = Look(c, r.m_iX, r.m_iY, r.m_iWidth, r.m_iHeight);
            EXPECT_GE(look.visible, r.m_iWidth + r.m_iHeight); // frames are thin
            if (r.m_iWidth >= 8 && r.m_iHeight >= 8) {
                EXPECT_GE(look.colours.size(), 2u);
            }
        }
    }
}

TEST(DemoInterfaceArt, CellsOfOneKindAreToldApart) {
    struct Grid {
        const char* file;
        int count, columns, w, h, pitchX, pitchY, x0, y0;
    };
    const Grid grids[] = {
        {"Mouse", kCursorImages, 8, 32, 32, 32, 32, 0, 0},
        {"Item", kItemIconSprites, kItemIconColumns, kItemIconWidth, kItemIconHeight,
         kItemIconPitchX, kItemIconPitchY, 1, 1},
        {"Skill", kSkillIconColumns * kSkillIconRows, kSkillIconColumns, kSkillIconSize,
         kSkillIconSize, kSkillIconPitch, kSkillIconPitch, 1, 1},
        {"ExtEffect", kEffectIcons, 4, 24, 24, 25, 25, 135, 1},
    };
    for (const Grid& g : grids) {
        SCOPED_TRACE(g.file);
        ArtCanvas c;
        ASSERT_TRUE(DemoInterfaceArt(g.file, &c));
        std::set<uint64_t> seen;
        for (int n = 0; n < g.count; ++n) {
            const int x = g.x0 + g.pitchX * (n % g.columns), y = g.y0 + g.pitchY * (n / g.columns);
            EXPECT_TRUE(seen.insert(CellHash(c, x, y, g.w, g.h)).second) << "cell " << n;
            EXPECT_GT(Look(c, x, y, g.w, g.h).visible, g.w * g.h / 10) << "cell " << n;
        }
    }
    // The cursor atlas keeps one bit of alpha: every pixel is opaque or clear.
    ArtCanvas mouse;
    ASSERT_TRUE(DemoInterfaceArt("Mouse", &mouse));
    for (uint32_t p : mouse.px)
        ASSERT_TRUE(p >> 24 == 0 || p >> 24 == 0xFF);
    ArtCanvas ext;
    ASSERT_TRUE(DemoInterfaceArt("ExtEffect", &ext));
    EXPECT_FALSE(DemoInterfaceArt("Orvane_desktop07", &ext));
    EXPECT_FALSE(DemoInterfaceArt("Effect", &ext)); // the particle page is painted elsewhere
}

// The actors' cells of the extra-effects atlas, where the client's own table puts them: a soft
// dark disc for the shadow, and a ring for the outline that leaves the figure inside it clear.
// Both fade out before their cell's edge, so filtering never pulls in a neighbour's texels.
TEST(DemoInterfaceArt, TheActorsShadowAndOutlineCells) {
    ArtCanvas ext;
    ASSERT_TRUE(DemoInterfaceArt("ExtEffect", &ext));
    const ExtEffectCell shadow = aExtEffectActorCells[EXT_CELL_SHADOW];
    const ExtEffectCell outline = aExtEffectActorCells[EXT_CELL_OUTLINE];
    EXPECT_EQ(kExtEffectAtlasSize, aInterfaceAtlas[ATLAS_EXT_EFFECT].m_iWidth);
    EXPECT_EQ(kExtEffectAtlasSize, aInterfaceAtlas[ATLAS_EXT_EFFECT].m_iHeight);
    EXPECT_EQ(shadow.x, 66);
    EXPECT_EQ(shadow.y, 1);
    EXPECT_EQ(outline.x, 131);
    EXPECT_EQ(outline.y, 180);
    for (const ExtEffectCell& cell : {shadow, outline}) {
        ASSERT_LE(cell.x + cell.w, kExtEffectAtlasSize);
        ASSERT_LE(cell.y + cell.h, kExtEffectAtlasSize);
        for (int k = 0; k < cell.w; ++k) {
            EXPECT_EQ(ext.Get(cell.x + k, cell.y) >> 24, 0u) << "top edge " << k;
            EXPECT_EQ(ext.Get(cell.x, cell.y + k) >> 24, 0u) << "left edge " << k;
            EXPECT_EQ(ext.Get(cell.x + cell.w - 1, cell.y + k) >> 24, 0u) << "right edge " << k;
        }
        // No other sprite of the table cuts into them.
        for (const InterfaceSpriteRect& r : aInterfaceSpriteRect) {
            if (r.m_iAtlas != ATLAS_EXT_EFFECT || !r.m_bCut || r.m_iWidth == 0) continue;
            EXPECT_TRUE(r.m_iX >= cell.x + cell.w || r.m_iX + r.m_iWidth <= cell.x ||
                        r.m_iY >= cell.y + cell.h || r.m_iY + r.m_iHeight <= cell.y)
                << r.m_szName;
        }
    }
    // The shadow: dark and densest in the middle, thinning steadily toward the rim.
    const uint32_t mid = ext.Get(shadow.x + 32, shadow.y + 32);
    EXPECT_GE(mid >> 24, 150u);
    EXPECT_LE((mid >> 16 & 0xFF) + (mid >> 8 & 0xFF) + (mid & 0xFF), 0x60u);
    uint32_t last = 256;
    for (int r = 0; r <= 31; ++r) {
        const uint32_t a = ext.Get(shadow.x + 32 + r, shadow.y + 32) >> 24;
        EXPECT_LE(a, last) << r;
        last = a;
    }
    EXPECT_EQ(last, 0u);
    EXPECT_EQ(ext.Get(shadow.x + shadow.w - 1, shadow.y + shadow.h - 1) >> 24, 0u);
    // The outline: clear over the figure, a white ring round it.
    EXPECT_EQ(ext.Get(outline.x + 32, outline.y + 42) >> 24, 0u);
    EXPECT_EQ(ext.Get(outline.x + 32, outline.y + 30) >> 24, 0u);
    const CellLook ring = Look(ext, outline.x, outline.y, outline.w, outline.h);
    EXPECT_GT(ring.visible, 600);
    EXPECT_GT(ext.Get(outline.x + 32 + 26, outline.y + 42) >> 24, 150u);
    EXPECT_EQ(ext.Get(outline.x + 32 + 26, outline.y + 42) & 0xFFFFFF, 0xFFFFFFu);
}

// ARGB of a pixel of a locked texture in one of the two formats the atlases use.
uint32_t TexelArgb(const BYTE* row, int x, DWORD format) {
    if (format == D3DFMT_A8R8G8B8) return reinterpret_cast<const uint32_t*>(row)[x];
    const uint16_t p = reinterpret_cast<const uint16_t*>(row)[x];
    auto five = [](int v) { return static_cast<uint32_t>(v << 3 | v >> 2); };
    return (p & 0x8000 ? 0xFF000000u : 0) | five(p >> 10 & 31) << 16 | five(p >> 5 & 31) << 8 |
           five(p & 31);
}

// Clear pixels over a checkerboard, so that what is see-through shows as such.
uint32_t OverChecks(uint32_t argb, int x, int y) {
    const uint32_t back = ((x / 8 + y / 8) % 2) ? 0xFF505058u : 0xFF686870u;
    return art::Mix(back, argb | 0xFF000000u, static_cast<int>(argb >> 24), 255);
}

class DemoAtlasSheetTest : public EngineScreenTest {};

// The sheets as the client has them: written by the demo writer, loaded by path and format
// through the texture cache, read back from the device.
TEST_F(DemoAtlasSheetTest, AtlasesLoadAsTheClientCutsThem) {
    ScratchDir dir;
    ASSERT_TRUE(DemoDataWrite(dir.path().c_str())) << DemoDataError();
    dir.Enter();
    pTextureCache = TextureCacheCreate(dev);
    ASSERT_NE(pTextureCache, nullptr);
    const char* env = getenv("ORVANE_UI_PNG_DIR");
    const std::string out = env && *env ? env : dir.path();

    struct Sheet {
        const char* name;
        DWORD format;
        int x, y; // place on the contact sheet
    };
    const Sheet sheets[] = {
        {"InterFace", D3DFMT_A8R8G8B8, 0, 0},
        {"LoginDialog", D3DFMT_A8R8G8B8, 1032, 0},
        {"Mouse", D3DFMT_A1R5G5B5, 1552, 0},
        {"SystemIme", D3DFMT_A1R5G5B5, 1552, 136},
        {"ExtEffect", D3DFMT_A8R8G8B8, 1552, 176},
        {"Skill", D3DFMT_A1R5G5B5, 1552, 400},
        {"Item", D3DFMT_A1R5G5B5, 1816, 0},
        {"brox", D3DFMT_A1R5G5B5, 2848, 0},
        {"AllClass", D3DFMT_A8R8G8B8, 2848, 520},
        {"LoginBG", D3DFMT_A8R8G8B8, 3880, 0},
        {"Orvane_desktop01", D3DFMT_A8R8G8B8, 0, 1032},
        {"Orvane_desktop02", D3DFMT_A8R8G8B8, 808, 1032},
        {"Orvane_desktop03", D3DFMT_A8R8G8B8, 1616, 1032},
        {"Orvane_desktop04", D3DFMT_A8R8G8B8, 2424, 1032},
        {"Orvane_desktop05", D3DFMT_A8R8G8B8, 3232, 1032},
        {"Orvane_desktop06", D3DFMT_A8R8G8B8, 4040, 1032},
    };
    const int sheetW = 4848, sheetH = 1640;
    std::vector<uint32_t> sheet(static_cast<size_t>(sheetW) * sheetH, 0xFF202020u);
    for (const Sheet& s : sheets) {
        SCOPED_TRACE(s.name);
        const std::string path = std::string("Texture\\") + s.name + ".txb";
        const int slot = TextureCacheLoad(path.c_str(), s.format, TEXGROUP_RUN);
        ASSERT_GE(slot, 0);
        IDirect3DTexture8* tex = pTextureCache->m_pTexture[slot];
        D3DLOCKED_RECT lr{};
        ASSERT_EQ(tex->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        const int w = static_cast<int>(pTextureCache->m_dwWidth[slot]);
        const int h = static_cast<int>(pTextureCache->m_dwHeight[slot]);
        // The loading pictures and the login picture show only their 800 x 600 part.
        const bool screen = std::string(s.name).rfind("Orvane_desktop", 0) == 0;
        const int ox = std::string(s.name) == "LoginBG" ? 4 : 0;
        const int sw = screen || ox ? 800 : w, sh = screen || ox ? 600 : h;
        std::vector<uint32_t> own(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y) {
            const BYTE* row = static_cast<const BYTE*>(lr.pBits) + y * lr.Pitch;
            for (int x = 0; x < w; ++x)
                own[static_cast<size_t>(y) * w + x] = OverChecks(TexelArgb(row, x, s.format), x, y);
        }
        tex->UnlockRect(0);
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x) {
                const int tx = s.x + x, ty = s.y + y;
                if (tx < sheetW && ty < sheetH)
                    sheet[static_cast<size_t>(ty) * sheetW + tx] =
                        own[static_cast<size_t>(y + ox) * w + x + ox];
            }
        EXPECT_TRUE(PngWriteXrgb(out + "/atlas_" + s.name + ".png", own, w, h));
    }
    ASSERT_TRUE(PngWriteXrgb(out + "/atlas_sheet.png", sheet, sheetW, sheetH));
    printf("atlas pictures: %s/atlas_*.png\n", out.c_str());
    TextureCacheDelete(pTextureCache);
    pTextureCache = nullptr;
}

} // namespace
