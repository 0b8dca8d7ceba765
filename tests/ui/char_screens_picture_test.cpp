// The character screens as the player sees them, from the demo's own data: its message lines,
// its login atlas, class pictures and character sets, and the test server's demo slots. The
// frames are drawn by the real pre-game frame on the software device after the screens' own
// clicks (pictures: ORVANE_UI_PNG_DIR, else the test's scratch folder).
#include "engine/engine.h"
#include "engine/text_renderer.h"
#include "engine/texture_cache.h"
#include "net/lobby.h"
#include "net/net.h"
#include "platform/testing.h"
#include "shell/message.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/support/d3d_fixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/png_writer.h"
#include "tests/support/registry_fixture.h"
#include "tests/support/state_fixture.h"
#include "tests/support/window_recorder.h"
#include "tests/support/world_fixture.h"
#include "tools/demodata/demodata.h"
#include "tools/testserver/server.h"
#include "ui/char_preview.h"
#include "ui/edit_box.h"
#include "ui/interface_sprites.h"
#include "ui/lobby.h"
#include "ui/ui.h"
#include "world/sprite_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

class CharScreensPictureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TestPlatformReset();
        TestClockManual(true);
        ASSERT_TRUE(DemoDataWrite(dir_.path().c_str())) << DemoDataError();
        dir_.Enter();
        ASSERT_EQ(ConfigLoad(), 1u);
        ASSERT_EQ(NetBuffersAlloc(), 1u);
        StateGlobalsReset();
        SpriteSetTablesReset();
        window_ = RecorderWindowCreate("CharScreensPicture");
        hMainWnd = window_;
        const char* env = getenv("ORVANE_UI_PNG_DIR");
        out_ = env && *env ? env : dir_.path();

        ASSERT_TRUE(screen_.Make(800, 600, D3DFMT_X8R8G8B8, true));
        lpDev = screen_.dev;
        pTextureCache = TextureCacheCreate(lpDev);
        ASSERT_NE(pTextureCache, nullptr);
        ASSERT_EQ(InterfaceSpritesCreate(), 1u);
        iTexMouse = TextureCacheLoad("Texture\\Mouse.txb", D3DFMT_A1R5G5B5, TEXGROUP_RUN);
        hFontSmall = Font(12, 6);
        hFontLarge = Font(20, 10);
        iCharWidth = 6, iCharHeight = 12, iCharWidthLarge = 10, iCharHeightLarge = 20;
        dwTextColorB = 0xFAFAFA;
        dwEdgeColor = 0x143228;
        pTextRenderer = TextRendererCreate(lpDev);
        ASSERT_NE(pTextRenderer, nullptr);
        ASSERT_EQ(TextRendererInit(pTextRenderer), 1u);
        LoginScreenSetUp(true);
        ASSERT_GE(iTexAllClass, 0);

        // The demo's slots as the game server sends them, and their sets as the list loads
        // them.
        std::string list;
        for (const testserver::CharacterSlot& s : testserver::DemoCharacterSlots())
            list += testserver::CharacterRecordBytes(s);
        ASSERT_EQ(list.size(), sizeof aCharacterSlots);
        memcpy(aCharacterSlots, list.data(), sizeof aCharacterSlots);
        for (const CharacterRecord& c : aCharacterSlots) {
            if (!c.m_bySex) continue;
            BodySpriteSetLoad(c.m_byBodyModel);
            HeadSpriteSetLoad(c.m_byHeadModel);
        }
        HelmetSpriteSetLoad();
        iClientPhase = PHASE_CHARACTER;
        bCursorShown = 1;
    }
    void TearDown() override {
        TextRendererDelete(pTextRenderer);
        pTextRenderer = nullptr;
        for (HFONT* f : {&hFontSmall, &hFontLarge}) {
            DeleteObject(*f);
            *f = nullptr;
        }
        SpriteSetTablesReset();
        InterfaceSpritesDelete();
        TextureCacheDelete(pTextureCache);
        pTextureCache = nullptr;
        iTexMouse = -1;
        lpDev = nullptr;
        screen_.Free();
        StateGlobalsReset();
        NetBuffersFree();
        MessageTableFree();
        TestQueueClear();
        TestPlatformReset();
        TestClockManual(false);
        hMainWnd = nullptr;
    }
    static HFONT Font(int height, int width) {
        return CreateFontA(height, width, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH,
                           nullptr);
    }
    void Click(int x, int y) {
        MouseLButtonDown(window_, MAKELPARAM(x, y));
        MouseLButtonUp(window_, MAKELPARAM(x, y));
    }
    // One frame with the cursor where the player would leave it; saved by name.
    std::vector<DWORD> Picture(const char* name, int mouseX, int mouseY) {
        iMouseX = mouseX, iMouseY = mouseY;
        LobbyFrameRender();
        std::vector<DWORD> px = screen_.Pixels();
        const std::string path = out_ + "/" + name;
        PngWriteXrgb(path, px, 800, 600);
        printf("character screen picture: %s\n", path.c_str());
        return px;
    }
    static DWORD At(const std::vector<DWORD>& px, int x, int y) {
        return px[static_cast<size_t>(y) * 800 + x] & 0xFFFFFF;
    }

    RegistryScratch registry_;
    ScratchDir dir_;
    HWND window_ = nullptr;
    D3DTestDevice screen_;
    std::string out_;
};

TEST_F(CharScreensPictureTest, SelectDeleteAndCreate) {
    // The select screen with "Demo" chosen: its texts, the marker, both figures.
    iClientState = STATE_CHAR_SELECT;
    Click(290, 248);
    std::vector<DWORD> select = Picture("char_select.png", 700, 540);
    // The figures stand on their cards: something is drawn where the empty card has nothing.
    EXPECT_NE(At(select, 291, 238), At(select, 401, 238));
    EXPECT_NE(At(select, 511, 238), At(select, 401, 238));

    // The delete question over the chosen character.
    Click(565, 400);
    ASSERT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_DELETE_ASK));
    Picture("char_delete.png", 430, 514);
    Click(480, 514); // no

    // Creation in the empty slot: the second option (Warrior on body 3), the second head in
    // colour 1, a point moved, a name typed.
    Click(400, 248);
    Click(514, 424);
    ASSERT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_CREATE));
    Picture("char_create_empty.png", 700, 540);
    Click(250, 279);
    Click(360, 288);
    Click(331, 264);
    Click(506, 225);
    Click(584, 258);
    for (const char* c = "Hero"; *c; ++c)
        KeyChar(window_, static_cast<BYTE>(*c));
    ASSERT_EQ(iCreateJob, 3);
    ASSERT_EQ(bCreateReady, 1u);
    std::vector<DWORD> create = Picture("char_create.png", 504, 408);
    EXPECT_NE(At(create, 331, 320), At(select, 331, 320)) << "the figure";
    EXPECT_NE(At(create, 100, 300), At(select, 100, 300)) << "the class picture";
}

// Every figure the creation screen can offer has its art in the demo data: each option the
// player may choose, with each head the arrows step through for its body type and sex, shows
// its body and (where the head table names one) its head. The figures are put side by side
// into "char_create_figures.png", each cut from the screen as the creation frame draws it.
TEST_F(CharScreensPictureTest, EveryFigureTheCreationScreenOffersIsDrawn) {
    iClientState = STATE_CHAR_SELECT;
    Click(400, 248);
    Click(514, 424);
    ASSERT_EQ(iClientState, static_cast<DWORD>(STATE_CHAR_CREATE));
    CharacterRecord* record = CharSlotSelected();
    ASSERT_NE(record, nullptr);
    constexpr int kFeetX = 331, kFeetY = 344, kCellW = 48, kCellH = 104, kColumns = 16;
    std::vector<std::vector<DWORD>> cells;
    auto cut = [&] {
        iMouseX = 700, iMouseY = 540;
        LobbyFrameRender();
        const std::vector<DWORD> px = screen_.Pixels();
        std::vector<DWORD> cell;
        for (int y = kFeetY - kCellH + 4; y < kFeetY + 4; ++y)
            for (int x = kFeetX - kCellW / 2; x < kFeetX + kCellW / 2; ++x)
                cell.push_back(px[static_cast<size_t>(y) * 800 + x]);
        return cell;
    };
    const std::vector<DWORD> none = cut(); // no option chosen yet: no figure
    int figures = 0;
    for (int row = 0; row < kCreateOptionRows; ++row) {
        const int bodyType = row / 2, sex = row % 2 + 1;
        const int base = CreateHeadBase(bodyType, sex);
        for (int k = 1; k < kCreateOptionPositions; ++k) {
            const CreateOptionRecord& o = aCreateOptions[row][k];
            if (!o.m_bSelectable || o.m_iJob <= 0) continue;
            for (int head = base; head < base + kHeadModelsPerKind; ++head) {
                const bool named = aHeadTexNames[head][0] != 0;
                if (!named && head != base) continue; // the arrows stay on the base then
                SCOPED_TRACE(::testing::Message() << "body type " << bodyType << " sex " << sex
                                                  << " option " << k << " head " << head);
                // The choice as the screen's own clicks leave it, and its sets loaded.
                record->m_bySex = static_cast<BYTE>(sex);
                iCreateBodyType = bodyType, iCreateOption = k, iCreateJob = o.m_iJob;
                iCreateBodySet = o.m_iBodySet, iCreateHead = head, iCreateHeadColor = 0;
                BodySpriteSetLoad(iCreateBodySet);
                HeadSpriteSetLoad(iCreateHead);
                CharPreviewQuad parts[kPreviewParts];
                const int n = CharPreviewBuild({iCreateBodySet, iCreateHead, 0, 0}, 0, 0, parts);
                auto has = [&](int part) {
                    return std::any_of(parts, parts + n, [part](const CharPreviewQuad& q) {
                        return q.m_iPart == part;
                    });
                };
                EXPECT_TRUE(has(PREVIEW_PART_BODY));
                EXPECT_EQ(has(PREVIEW_PART_HEAD), named);
                cells.push_back(cut());
                EXPECT_NE(cells.back(), none) << "the figure is drawn";
                ++figures;
            }
        }
    }
    EXPECT_GE(figures, 20);
    const int rows = (figures + kColumns - 1) / kColumns;
    std::vector<uint32_t> sheet(static_cast<size_t>(kColumns * kCellW) * rows * kCellH, 0);
    for (int i = 0; i < figures; ++i)
        for (int y = 0; y < kCellH; ++y)
            for (int x = 0; x < kCellW; ++x)
                sheet[(static_cast<size_t>(i / kColumns) * kCellH + y) * kColumns * kCellW +
                      (i % kColumns) * kCellW + x] = cells[i][static_cast<size_t>(y) * kCellW + x];
    const std::string path = out_ + "/char_create_figures.png";
    ASSERT_TRUE(PngWriteXrgb(path, sheet, kColumns * kCellW, rows * kCellH));
    printf("character screen picture: %s\n", path.c_str());
}

} // namespace
