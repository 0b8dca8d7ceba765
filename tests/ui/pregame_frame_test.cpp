// The pre-game frame on the software device, from synthetic atlases in which every sprite of
// the login dialog atlas is one colour of its own: which sprites each state draws and where,
// the texts it draws (read back from the text renderer's cache: a text never drawn is in no
// entry), the version line's alpha, the password's mask and caret, the scroll bar, and the
// cursor drawn last over everything.
#include "engine/engine.h"
#include "engine/screen_quad.h"
#include "engine/stage_states.h"
#include "engine/text_renderer.h"
#include "engine/texture_cache.h"
#include "net/lobby.h"
#include "net/net.h"
#include "platform/testing.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/support/d3d_fixture.h"
#include "tests/support/image_writers.h"
#include "tests/support/png_writer.h"
#include "tests/support/state_fixture.h"
#include "ui/edit_box.h"
#include "ui/interface_sprites.h"
#include "ui/lobby.h"
#include "ui/ui.h"
#include "ui/ui_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using imagewriters::TxbArgb;

constexpr DWORD kBackground = 0x00102030; // the login background, flat
constexpr DWORD kCursorColor = 0x00F01080;
// Its address is the marker and its value is never read: a probe holding &kCleared is told apart
// from a null probe, which stands for the background.
ScreenQuad* kCleared = nullptr; // a probe that expects the cleared frame

// Each row of the rectangle table gets a colour of its own.
DWORD SpriteColor(size_t row) {
    // An odd multiplier modulo 256 does not repeat within 256 rows, so each channel alone
    // separates the rows of a table up to that size. Row 0 gives 0x3C285A and row 1 gives
    // 0x61838F.
    return ((row * 37 + 60) & 0xFF) << 16 | ((row * 91 + 40) & 0xFF) << 8 |
           ((row * 53 + 90) & 0xFF);
}

// Finds the table row whose sprite variable holds this pointer and returns that row's colour, so
// the sprites must have been created first. An unknown sprite fails the test and yields 0.
DWORD ColorOf(ScreenQuad* sprite) {
    for (size_t i = 0; i < aInterfaceSpriteRect.size(); ++i)
        if (*aInterfaceSpriteRect[i].m_ppSprite == sprite) return SpriteColor(i);
    ADD_FAILURE() << "no such sprite";
    return 0;
}

std::string LoginDialogAtlas() {
    const int w = 512, h = 1024;
    // Pixels outside the cut rectangles stay fully transparent.
    std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0);
    for (size_t i = 0; i < aInterfaceSpriteRect.size(); ++i) {
        const InterfaceSpriteRect& r = aInterfaceSpriteRect[i];
        // Skipped rows still advance i, so a sprite's colour depends on its place in the whole
        // table, which is the index ColorOf uses too.
        if (r.m_iAtlas != ATLAS_LOGIN_DIALOG || !r.m_bCut) continue;
        for (int y = r.m_iY; y < r.m_iY + r.m_iHeight; ++y)
            for (int x = r.m_iX; x < r.m_iX + r.m_iWidth; ++x)
                px[static_cast<size_t>(y) * w + x] = 0xFF000000u | SpriteColor(i);
    }
    return TxbArgb(w, h, px);
}

std::string MouseAtlas() {
    const int w = 256, h = 128;
    std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0);
    // The atlas is a grid of 32-pixel cells, eight to a row: index 10 would start at x 64, y 32.
    // Only the lobby cursor's cell is painted, so a wrong cell shows up as a missing cursor.
    const int cx = 32 * (kLobbyCursor % 8), cy = 32 * (kLobbyCursor / 8);
    for (int y = cy; y < cy + 32; ++y)
        for (int x = cx; x < cx + 32; ++x)
            px[static_cast<size_t>(y) * w + x] = 0xFF000000u | kCursorColor;
    return TxbArgb(w, h, px);
}

class LobbyFrameTest : public StateTest {
  protected:
    // The order matters: the cache and the sprites need the device, the atlas files must be on
    // disk before the cache loads them, and the render code finds all of it through globals.
    void SetUp() override {
        StateTest::SetUp();
        ASSERT_TRUE(screen_.Make(800, 600, D3DFMT_X8R8G8B8, true));
        IDirect3DDevice8* dev = screen_.dev;
        lpDev = dev;
        dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        dev->SetRenderState(D3DRS_LIGHTING, FALSE);
        dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        TextureStageModulateDiffuse(dev, 0);
        pTextureCache = TextureCacheCreate(dev);
        ASSERT_NE(pTextureCache, nullptr);
        ASSERT_EQ(InterfaceSpritesCreate(), 1u);
        std::vector<uint32_t> bg(1024u * 1024u, 0xFF000000u | kBackground);
        dir_.Write("Texture/LoginBG.txb", TxbArgb(1024, 1024, bg));
        dir_.Write("Texture/LoginDialog.txb", LoginDialogAtlas());
        dir_.Write("Texture/Mouse.txb", MouseAtlas());
        // The background is one flat colour, so a background probe reads the same value whichever
        // part of the texture lands under it.
        iTexDesktop = TextureCacheLoad("Texture\\LoginBG.txb", D3DFMT_A8R8G8B8, TEXGROUP_SCREEN);
        ScreenQuadSetUV(pSprDesktop, 1024, 1024, 800, 600, 4, 4);
        iTexLoginDialog =
            TextureCacheLoad("Texture\\LoginDialog.txb", D3DFMT_A8R8G8B8, TEXGROUP_SCREEN);
        iTexMouse = TextureCacheLoad("Texture\\Mouse.txb", D3DFMT_A8R8G8B8, TEXGROUP_RUN);
        ASSERT_GE(iTexDesktop, 0);
        ASSERT_GE(iTexLoginDialog, 0);
        ASSERT_GE(iTexMouse, 0);
        hFontSmall =
            CreateFontA(12, 6, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH, nullptr);
        // These must agree with the fixed-pitch font above, because the tests find a character
        // cell by arithmetic: column 5 of a text starting at x 389 begins at 389 + 6 * 5 = 419.
        iCharWidth = 6, iCharHeight = 12;
        dwTextColorB = 0xFAFAFA;
        dwEdgeColor = 0x143228;
        // The text colours have red in the low byte, the reverse of the pixels read back: 0x50FAFA
        // appears on the screen as 0xFAFA50, the value the server list test looks for.
        dwSelectColor = 0x50FAFA;
        TextRendererFresh();
        bCursorShown = 1;
        // Parks the cursor in the bottom right corner, clear of the sprite probes. With its 32
        // pixels and the shadow's offset of 4 it ends at 796 by 596, still inside the frame.
        iMouseX = 760, iMouseY = 560;
    }
    void TearDown() override {
        // Everything made from the device goes before the device itself. The globals are reset as
        // well, since they outlive the fixture and would otherwise carry stale pointers into the
        // next test.
        TextRendererDelete(pTextRenderer);
        pTextRenderer = nullptr;
        DeleteObject(hFontSmall);
        hFontSmall = nullptr;
        InterfaceSpritesDelete();
        TextureCacheDelete(pTextureCache);
        pTextureCache = nullptr;
        iTexMouse = -1;
        lpDev = nullptr;
        screen_.Free();
        StateTest::TearDown();
    }

    // A renderer with an empty cache: after one frame its entries are what that frame drew.
    void TextRendererFresh() {
        TextRendererDelete(pTextRenderer);
        pTextRenderer = TextRendererCreate(screen_.dev);
        ASSERT_NE(pTextRenderer, nullptr);
        ASSERT_EQ(TextRendererInit(pTextRenderer), 1u);
    }
    // Renders one frame, keeps its pixels for At and the other readers, and returns the distinct
    // texts drawn. A text drawn twice appears once in the set.
    std::set<std::string> Frame() {
        TextRendererFresh();
        LobbyFrameRender();
        px_ = screen_.Pixels();
        std::set<std::string> texts;
        for (int i = 0; i < kTextCacheEntries; ++i)
            if (pTextRenderer->m_pCache[i].m_dwKeyLength)
                texts.insert(pTextRenderer->m_pCache[i].m_szText);
        return texts;
    }
    // Reads the last frame taken, so Frame must have run, and x and y must lie within 800 by 600.
    // The top byte is masked off because it carries no colour in this format.
    DWORD At(int x, int y) const { return px_[static_cast<size_t>(y) * 800 + x] & 0xFFFFFF; }
    // The brightest red channel in a rectangle (text is light on the dark background).
    int RedMax(int x0, int y0, int x1, int y1) const {
        int m = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                m = std::max(m, static_cast<int>(At(x, y) >> 16));
        return m;
    }
    // True if at least one pixel differs from the colour under the text, whether lighter or
    // darker. The right and bottom limits are excluded, as in RedMax.
    bool AnyLit(int x0, int y0, int x1, int y1, DWORD under) const {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (At(x, y) != under) return true;
        return false;
    }
    // Writes the last frame as a picture for viewing by eye when the environment names a
    // directory; otherwise it does nothing.
    void Save(const char* name) {
        const char* dir = getenv("ORVANE_UI_PNG_DIR");
        if (dir && *dir) PngWriteXrgb(std::string(dir) + "/" + name, px_, 800, 600);
    }

    D3DTestDevice screen_;
    std::vector<DWORD> px_;
};

TEST_F(LobbyFrameTest, EachStateDrawsItsScreen) {
    struct Probe {
        int x, y;
        ScreenQuad** sprite; // null: the background shows there; &kCleared: black
    };
    struct Row {
        DWORD phase, state;
        std::vector<Probe> probes;
    } rows[] = {
        {PHASE_LOGIN, STATE_LOGIN_DIALOG, {{275, 365, &pSprLoginPanel}, {300, 300, nullptr}}},
        {PHASE_LOGIN, STATE_LOGIN_FADEIN, {{275, 365, &pSprLoginPanel}}},
        {PHASE_LOGIN,
         STATE_LOGIN_MESSAGE,
         {{275, 380, &pSprLobbyMsgBox}, {460, 508, &pSprLobbyBtnA}, {275, 365, nullptr}}},
        {PHASE_LOGIN, STATE_LOGIN_WAIT, {{275, 380, &pSprLobbyMsgBox}, {460, 508, &pSprLobbyBtnB}}},
        {PHASE_LOGIN,
         STATE_SERVER_WAIT,
         {{275, 380, &pSprLobbyMsgBox}, {460, 508, &pSprLobbyBtnB}}},
        {PHASE_LOGIN,
         STATE_SERVER_LIST,
         {{275, 380, &pSprLobbyMsgBox}, {320, 363, &pSprLoginPlate}, {410, 508, &pSprLoginBtn}}},
        {PHASE_LOGIN, STATE_LOGIN_SUBMIT, {{275, 380, &kCleared}, {300, 300, &kCleared}}},
        {PHASE_CHARACTER,
         STATE_CHAR_LIST_WAIT,
         {{275, 380, &pSprLobbyMsgBox}, {460, 508, &pSprLobbyBtnB}}},
        {PHASE_CHARACTER,
         STATE_CHAR_DELETE_WAIT,
         {{275, 380, &pSprLobbyMsgBox}, {460, 508, &pSprLobbyMsgBox}}},
        {PHASE_CHARACTER,
         STATE_CHAR_MESSAGE,
         {{275, 380, &pSprLobbyMsgBox}, {460, 508, &pSprLobbyBtnA}}},
        {PHASE_CHARACTER,
         STATE_CHAR_CREATE_WAIT,
         {{275, 380, &pSprLobbyMsgBox}, {460, 508, &pSprLobbyMsgBox}}},
    };
    strcpy(szMsgBoxText, "short");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.state);
        Enter(r.phase, r.state);
        // Counted before the frame, so that the check below proves that rendering presents exactly
        // once.
        const unsigned presents = TestD3DPresentCount(screen_.dev);
        std::set<std::string> texts = Frame();
        EXPECT_EQ(TestD3DPresentCount(screen_.dev), presents + 1);
        for (const Probe& p : r.probes)
            EXPECT_EQ(At(p.x, p.y), p.sprite == &kCleared ? 0u
                                    : p.sprite            ? ColorOf(*p.sprite)
                                                          : kBackground)
                << p.x << "," << p.y;
        // The submit state shows a cleared frame, without even the version line.
        EXPECT_EQ(texts.count("L138"), r.state == STATE_LOGIN_SUBMIT ? 0u : 1u) << "version line";
        // The first probe of a row decides whether the message text is expected, so it must stay
        // first in the table. The server list uses the same box sprite but fills it with rows,
        // hence the exception.
        const bool box = r.probes[0].sprite == &pSprLobbyMsgBox && r.state != STATE_SERVER_LIST;
        EXPECT_EQ(texts.count("short"), box ? 1u : 0u) << "message text";
        EXPECT_EQ(At(761, 561), kCursorColor) << "the cursor on every screen";
    }
    // The logo and the exit.
    Enter(PHASE_LOGO, STATE_LOGO_SHOW);
    std::set<std::string> texts = Frame();
    EXPECT_EQ(At(300, 300), kBackground);
    EXPECT_TRUE(texts.empty());
    Enter(PHASE_LOGO, STATE_LOGO_LOAD);
    Frame();
    EXPECT_EQ(At(300, 300), 0u);
    Enter(PHASE_EXIT, STATE_EXIT_REQUEST);
    Frame();
    EXPECT_EQ(At(300, 300), 0u);
    EXPECT_EQ(At(761, 561), kCursorColor);
}

TEST_F(LobbyFrameTest, TheCursorIsDrawnLastWithItsShadowAndOnlyWhenShown) {
    Enter(PHASE_LOGIN, STATE_LOGIN_DIALOG);
    iMouseX = 300, iMouseY = 380; // over the panel
    Frame();
    Save("lobby_cursor.png");
    // The first and the last pixel of the 32 by 32 cursor: 300 + 31 = 331 and 380 + 31 = 411.
    EXPECT_EQ(At(300, 380), kCursorColor);
    EXPECT_EQ(At(331, 411), kCursorColor);
    // The shadow: four pixels down and right, black at alpha 80 over the panel.
    const DWORD panel = ColorOf(pSprLoginPanel);
    // The shadow covers x 304 to 335 and the cursor ends at 331, so 334 lies in the strip where
    // the shadow shows alone; 336 is the first column past it.
    const DWORD shadowed = At(334, 414);
    EXPECT_NE(shadowed, panel);
    EXPECT_LT(shadowed >> 16, panel >> 16);
    EXPECT_EQ(At(336, 416), panel);
    bCursorShown = 0;
    Frame();
    EXPECT_EQ(At(300, 380), panel);
    bCursorShown = 1;
    // The flag is on again here, so the missing texture index alone must keep the cursor away.
    iTexMouse = -1;
    Frame();
    EXPECT_EQ(At(300, 380), panel);
}

TEST_F(LobbyFrameTest, TheVersionLineIsOpaqueOnTheDialogOnly) {
    for (DWORD state : {STATE_LOGIN_DIALOG, STATE_LOGIN_MESSAGE, STATE_SERVER_LIST}) {
        SCOPED_TRACE(state);
        Enter(PHASE_LOGIN, state);
        Frame();
        // The brightest pixel stands for the text's full colour, so dimmer pixels at the letters'
        // edges do not matter.
        const int red = RedMax(5, 5, 60, 19);
        if (state == STATE_LOGIN_DIALOG) {
            EXPECT_GE(red, 0xF8);
        } else {
            // 155 of 255 of the way from the background to the text.
            const int expect = 0x10 + (0xFA - 0x10) * 155 / 255;
            // The expected value is 16 + 234 * 155 / 255 = 158, and the margin of 4 allows for
            // rounding in the blend.
            EXPECT_NEAR(red, expect, 4);
        }
    }
}

TEST_F(LobbyFrameTest, ThePasswordIsDrawnAsStarsWithTheCaretOnlyInItsBox) {
    Enter(PHASE_LOGIN, STATE_LOGIN_DIALOG);
    EditBoxAppend(EDIT_LOGIN_ID, "hero");
    EditBoxAppend(EDIT_PASSWORD, "pa55w");
    strcpy(szEditShow[EDIT_LOGIN_ID], "hero_");
    strcpy(szEditShow[EDIT_PASSWORD], "pa55w"); // even a display copy in clear is not drawn
    iEditActive = EDIT_LOGIN_ID;
    std::set<std::string> texts = Frame();
    // The account is drawn from its display copy, underscore included, while the password becomes
    // one star for each of its five characters whatever its display copy holds.
    EXPECT_EQ(texts, (std::set<std::string>{"L138", "hero_", "*****"}));
    iEditActive = EDIT_PASSWORD;
    strcpy(szEditShow[EDIT_LOGIN_ID], "hero");
    texts = Frame();
    Save("lobby_login.png");
    // The display copy of the password has no underscore, so the caret seen here comes from the
    // box being active.
    EXPECT_EQ(texts, (std::set<std::string>{"L138", "hero", "*****_"}));
    // Five cells of stars and the caret's cell, nothing after.
    const DWORD field = At(386, 452);
    EXPECT_TRUE(AnyLit(389 + 6 * 5, 454, 389 + 6 * 6, 470, field)) << "the caret";
    // Starts two pixels past the caret's cell, at x 427, and covers the rest of the next two
    // cells.
    EXPECT_FALSE(AnyLit(389 + 6 * 6 + 2, 454, 389 + 6 * 8, 470, field));
    for (const auto& t : texts)
        EXPECT_EQ(t.find("pa55w"), std::string::npos);
    // The remember mark only when the box is ticked.
    EXPECT_EQ(At(330, 426), ColorOf(pSprLoginPanel));
    bKeepLoginID = 1;
    Frame();
    EXPECT_EQ(At(330, 426), ColorOf(pSprKeepLoginMark));
}

TEST_F(LobbyFrameTest, TheServerListShowsSixRowsTheChosenMarkAndTheBarFromSeven) {
    Enter(PHASE_LOGIN, STATE_SERVER_LIST);
    // One server, a full page, the first count that scrolls, and a long list.
    for (int count : {1, 6, 7, 20}) {
        SCOPED_TRACE(count);
        memset(aServerList, 0, sizeof aServerList);
        for (int i = 0; i < count; ++i) {
            snprintf(aServerList[i].m_szName, sizeof aServerList[i].m_szName, "S%d", i);
            aServerList[i].m_iUsers = 10 * i;
        }
        // A name that looks like a format is shown as it stands; one that fills its field too.
        strcpy(aServerList[0].m_szName, "100%s %d%n");
        // Fills the whole field and leaves no terminator, so the name must be cut at the field's
        // 32 bytes instead of running on into the next field.
        if (count == 20) memset(aServerList[19].m_szName, 'Z', sizeof aServerList[19].m_szName);
        iServerCount = count;
        // Sets the list scrolled to its end. With 20 servers the last top row is 14, the scale is
        // 14 / 62 and the chosen server 19 stands in row 5; with 6 or fewer all the scroll values
        // are zero.
        iServerListMax = count > 6 ? count - 6 : 0;
        fServerScrollScale = count > 6 ? (count - 6) / 62.0f : 0.0f;
        iServerListTop = iServerListMax;
        iServerThumbPos = count > 6 ? 62 : 0;
        iServerIndex = count - 1;
        std::set<std::string> texts = Frame();
        if (count == 20) Save("lobby_servers.png");
        std::set<std::string> want{"L138"};
        // With 20 servers this expects S14 (140) to S18 (180) and then the Z name; with 7 the list
        // starts at server 1, so the name with the percent signs is scrolled out of view.
        for (int r = iServerListTop; r < count && r < iServerListTop + 6; ++r)
            want.insert(r == 0    ? "100%s %d%n (0)"
                        : r == 19 ? std::string(32, 'Z') + " (190)"
                                  : "S" + std::to_string(r) + " (" + std::to_string(10 * r) + ")");
        EXPECT_EQ(texts, want);
        const int row = iServerIndex - iServerListTop;
        // Rows are 16 pixels apart, so the mark of row 5 is probed at y 487.
        EXPECT_EQ(At(305, 407 + 16 * row), ColorOf(pSprServerMark));
        const DWORD box = ColorOf(pSprLobbyMsgBox);
        // The chosen row in the chosen colour, another one in the plain one.
        bool yellow = false;
        for (int x = 322; x < 380; ++x)
            for (int y = 403 + 16 * row; y < 415 + 16 * row; ++y)
                yellow |= At(x, y) == 0xFAFA50;
        EXPECT_TRUE(yellow);
        const bool bar = count > 6;
        EXPECT_EQ(At(499, 403), bar ? ColorOf(pSprServerUp) : box);
        EXPECT_EQ(At(499, 495), bar ? ColorOf(pSprServerDown) : box);
        // The track starts at y 407, the thumb stands 62 below that, and 10 more reaches into its
        // body. That leaves y 420 uncovered, where the next check expects the bare track.
        EXPECT_EQ(At(499, 407 + 62 + 10), bar ? ColorOf(pSprServerThumb) : box);
        EXPECT_EQ(At(499, 420), bar ? ColorOf(pSprServerTrack) : box);
    }
}

TEST_F(LobbyFrameTest, LongMessagesAreWrappedInTheBox) {
    Enter(PHASE_LOGIN, STATE_LOGIN_MESSAGE);
    // Seventy letters without a space force breaks inside a word: two lines of 30 and one of 10.
    // Half of 30 is the 15 in the position below, which gives x 309 and y 407.
    std::string text(70, 'm');
    strcpy(szMsgBoxText, text.c_str());
    Frame();
    Save("lobby_message.png");
    // Three lines from x = 399 - 15 x 6 and y = 482 - 25 x 3.
    const DWORD box = ColorOf(pSprLobbyMsgBox);
    EXPECT_TRUE(AnyLit(309, 407, 320, 420, box));
    // Looks from column 31 on, x 495 to 506, just past where a 30-letter line ends.
    EXPECT_FALSE(AnyLit(309 + 6 * 31, 407, 309 + 6 * 33, 445, box)) << "no line is longer";
    EXPECT_FALSE(AnyLit(300, 395, 500, 405, box)) << "nothing above the first line";
}

} // namespace
