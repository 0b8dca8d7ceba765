// The interface sprite set: the one table of source rectangles and fixed positions, and the
// creation and deletion of the whole set.
#include "ui/interface_sprites.h"

#include "engine/engine.h"

#include <array>

// Builds the set of screen quads behind the interface from one table worked out at compile time.
// TableBuild writes a row for each sprite, and each row holds the address of the global pointer to
// fill, the atlas rectangle, an optional screen place and the colour. InterfaceSpritesCreate walks
// the rows through SpriteMake, which makes the quad, stores it and applies the row, and then makes
// the item icon quads, which have no rows. InterfaceSpritesDelete walks the same rows and icons
// and sets each pointer back to null. The two therefore work in pairs: delete the old set before
// creating a new one, and keep lpDev ready before creating.
int iTexMouse = -1, iTexSystemIme = -1, iTexInterface = -1;
int iTexEffect = -1, iTexExtEffect = -1, iTexSkill = -1, iTexItem = -1, iTexLoading = -1;

// SpriteMake looks a record up by the row's m_iAtlas, so the order here must match the ATLAS_
// constants. The width and height go to ScreenQuadSetUV together with the pixel rectangle, so a
// size that differs from the real texture shifts the cut of each sprite taken from it.
const InterfaceAtlasRecord aInterfaceAtlas[kInterfaceAtlasCount] = {
    {"LoginDialog", 512, 1024, D3DFMT_A8R8G8B8},
    {"InterFace", 1024, 1024, D3DFMT_A8R8G8B8},
    {"Mouse", 256, 128, D3DFMT_A1R5G5B5},
    {"SystemIme", 32, 32, D3DFMT_A1R5G5B5},
    {"ExtEffect", 256, 256, D3DFMT_A8R8G8B8},
    {"Item", 1024, 1024, D3DFMT_A1R5G5B5},
    {"Skill", 256, 512, D3DFMT_A1R5G5B5},
    {"LoginBG", 1024, 1024, D3DFMT_A8R8G8B8},
    {"Orvane_desktop01", 1024, 1024, D3DFMT_A8R8G8B8},
    {"", 256, 256, D3DFMT_A8R8G8B8},
};

// These pointers have static storage and so start as null, which lets InterfaceSpritesDelete run
// even before the first creation. The table stores their addresses, so a new sprite needs both a
// pointer here and a row in TableBuild.
ScreenQuad* pSprNull;
ScreenQuad* aSprCursor[kCursorImages][2];
ScreenQuad *pSprBalloon, *pSprScreen, *pSprLoadFrame, *pSprLoadBar;
ScreenQuad *pSprServerThumb, *pSprServerTrack, *pSprServerUp, *pSprServerDown, *pSprLobbyMsgBox,
    *pSprLobbyBtnA, *pSprLobbyBtnB, *pSprLoginPanel, *pSprKeepLoginMark, *pSprLoginPlate,
    *pSprLoginBtn, *pSprServerMark, *pSprCharPanel1, *pSprServerBtn, *pSprCharSlot, *pSprCharPanel2,
    *pSprSex1, *pSprSex2, *pSprHeadLeft, *pSprHeadRight, *pSprCreateArrow;
ScreenQuad* pSprLobbyFree;
ScreenQuad* aSprBodyType[kBodyTypeLabels];
ScreenQuad* aSprChoiceA[kChoiceLabels];
ScreenQuad* aSprChoiceB[kChoiceLabels];
ScreenQuad* aSprChoiceC[kChoiceLabels];
ScreenQuad* pSprDesktop;
ScreenQuad *pSprHudBack, *pSprGaugeHP, *pSprGaugeMP, *pSprGaugeST, *pSprGaugeExp, *pSprHudState,
    *pSprHudEQ, *pSprHudItem, *pSprHudSkill, *pSprHudParty, *pSprHudOption;
ScreenQuad* aSprEffectIcon[kEffectIcons];
ScreenQuad *pSprChatBack, *pSprChatMore, *pSprChatLess, *pSprChatLine, *pSprChatTop, *pSprChatUp,
    *pSprChatDown, *pSprChatTrack, *pSprChatThumb;
ScreenQuad *pSprShortCutBack, *pSprMessageBack, *pSprStateBack, *pSprListBack, *pSprPlayerInfoBack,
    *pSprItemBack, *pSprEQBack, *pSprTradeBack, *pSprStoreBack, *pSprPartyInfoBack, *pSprAmountBack,
    *pSprOptionBack, *pSprGuildBack;
ScreenQuad *pSprClose, *pSprBtnConfirm, *pSprBtnOk, *pSprBtnCancel, *pSprBtnComposite,
    *pSprPartyBtn1, *pSprPartyBtn2, *pSprPartyBtn3, *pSprPartyBtn4, *pSprPartyBtn5, *pSprPartyBtn6,
    *pSprBtnGuild1, *pSprBtnGuild2, *pSprBtnGuild3;
ScreenQuad *pSprScrollUp, *pSprScrollUpPush, *pSprScrollDown, *pSprScrollDownPush, *pSprSpinLeft,
    *pSprSpinLeftPush, *pSprSpinRight, *pSprSpinRightPush, *pSprThumb, *pSprTrack85, *pSprTrack109,
    *pSprTrack242;
ScreenQuad *pSprSkillPlate, *pSprMoneyPlate, *pSprSkillPoints, *pSprItemTab1, *pSprItemTab2,
    *pSprItemTab3, *pSprEQCount, *pSprShopHead1, *pSprShopHead2, *pSprShopFoot1, *pSprShopFoot2,
    *pSprShopTotal, *pSprShopMoney, *pSprCompositeMark, *pSprAnswerMark, *pSprPartyTab1,
    *pSprPartyTab2, *pSprPartyHead1, *pSprPartyHead2, *pSprPartyPlate, *pSprLeaderMark,
    *pSprRowMark, *pSprOnline, *pSprOffline, *pSprOptionExtra;
ScreenQuad *pSprMiniMap, *pSprMiniMapArrow, *pSprMiniMapMark;
ScreenQuad* aSprPartyDot[kPartyDots];
ScreenQuad *pSprHpFrame, *pSprHpBar1, *pSprHpBar2, *pSprHpBar3, *pSprHpBar4;
ScreenQuad* pSprSkillIcon;
ScreenQuad *pSprImeLeft, *pSprImeMid, *pSprImeRight, *pSprCandLeft, *pSprCandMid, *pSprCandRight;
ScreenQuad* pSprTargetMark;
// These stand outside the table: they are made after it, with no rectangle, place or colour set
// here.
ScreenQuad* aItemIconSprites[kItemIconSprites];

// Both creation loops make their quads through this pointer, but deletion calls ScreenQuadDelete
// directly. A replacement must therefore return either null, which counts as failure, or a quad
// that ScreenQuadDelete can take.
ScreenQuad* (*pfnInterfaceSpriteNew)(IDirect3DDevice8* device) = ScreenQuadCreate;

namespace {

// Short form of the mark for a sprite without a fixed place, to keep the rows readable.
constexpr int N = kNoScreenPos;

// The table is written out below in the order the set is made; the arrays with a rule
// (cursor cells, effect icons, party dots) are expanded by their rule.
struct TableBuilder {
    // Both members have initializers so that a builder can be made inside a constant expression.
    std::array<InterfaceSpriteRect, kInterfaceSpriteRects> rows{};
    size_t count = 0;

    // Adds a sprite with a source rectangle, given as size first and then corner. Leaving out sx
    // and sy means that creation sets no place. Give both or neither, because SpriteMake tests
    // only the x.
    constexpr void Add(ScreenQuad** sprite, const char* name, int index, int atlas, int w, int h,
                       int x, int y, int sx = N, int sy = N) {
        // Writing past the end of rows is not allowed in a constant expression, so one row too
        // many stops the build here, while one too few is caught by the static_assert below. The
        // closing values are no forced screen size, then full alpha and gray; a caller that wants
        // others patches the row afterwards.
        rows[count++] = {sprite, name, index, atlas, 1, w, h, x, y, sx, sy, 0, 0, 255, 255};
    }
    // Adds a sprite whose m_bCut is 0, so SpriteMake makes the quad but sets no texture rectangle.
    // The atlas is only noted in the row; creation does not look it up.
    constexpr void Uncut(ScreenQuad** sprite, const char* name, int atlas) {
        rows[count++] = {sprite, name, -1, atlas, 0, 0, 0, 0, 0, N, N, 0, 0, 255, 255};
    }
};

// Takes the pointer's address and its spelled name from one argument, so the two cannot drift
// apart. It expects a builder called b in scope, and the index -1 marks a sprite that is not part
// of an array.
#define ONE(sprite, ...) b.Add(&sprite, #sprite, -1, __VA_ARGS__)

// The order of the calls is the order of creation and of deletion. Adding or removing a sprite
// also means changing kInterfaceSpriteRects.
constexpr TableBuilder TableBuild() {
    TableBuilder b;
    ONE(pSprNull, ATLAS_INTERFACE, 0, 0, 0, 0, 0, 0);
    for (int k = 0; k < kCursorImages; ++k) {
        // The cells are 32 pixels square, eight to a row, which fills the 256 pixel width of the
        // Mouse atlas. Image 9, for example, is cut at x 32, y 32.
        const int x = 32 * (k % 8), y = 32 * (k / 8);
        b.Add(&aSprCursor[k][CURSOR_SHADOW], "aSprCursor shadow", k, ATLAS_MOUSE, 32, 32, x, y);
        // The shadow is the same cell as the image, made faint by alpha 80 and dark by gray 0. The
        // patch reaches the row through count - 1, so it must come right after its own Add and
        // before the next one.
        b.rows[b.count - 1].m_byAlpha = 80;
        b.rows[b.count - 1].m_byGray = 0;
        b.Add(&aSprCursor[k][CURSOR_IMAGE], "aSprCursor", k, ATLAS_MOUSE, 32, 32, x, y);
    }
    ONE(pSprBalloon, ATLAS_EXT_EFFECT, 123, 75, 131, 102);
    ONE(pSprScreen, ATLAS_LOADING, 800, 600, 0, 0, 0, 0);
    ONE(pSprLoadFrame, ATLAS_INTERFACE, 190, 19, 621, 177, 306, 462);
    // The bar sits two pixels inside the frame on each side: 306 + 2 = 308 and 462 + 2 = 464, with
    // 190 - 4 = 186 wide and 19 - 4 = 15 high. Move or resize the two together.
    ONE(pSprLoadBar, ATLAS_INTERFACE, 186, 15, 621, 199, 308, 464);

    // Login dialog atlas.
    ONE(pSprServerThumb, ATLAS_LOGIN_DIALOG, 5, 23, 376, 50);
    ONE(pSprServerTrack, ATLAS_LOGIN_DIALOG, 5, 85, 368, 50);
    ONE(pSprServerUp, ATLAS_LOGIN_DIALOG, 11, 7, 376, 76);
    ONE(pSprServerDown, ATLAS_LOGIN_DIALOG, 11, 7, 376, 86);
    ONE(pSprLobbyMsgBox, ATLAS_LOGIN_DIALOG, 259, 172, 1, 191, 270, 376);
    ONE(pSprLobbyBtnA, ATLAS_LOGIN_DIALOG, 54, 21, 368, 140);
    ONE(pSprLobbyBtnB, ATLAS_LOGIN_DIALOG, 54, 21, 262, 207);
    ONE(pSprLoginPanel, ATLAS_LOGIN_DIALOG, 257, 187, 2, 2, 271, 360);
    ONE(pSprKeepLoginMark, ATLAS_LOGIN_DIALOG, 8, 7, 262, 2, 329, 425);
    ONE(pSprLoginPlate, ATLAS_LOGIN_DIALOG, 164, 38, 262, 166, 317, 360);
    ONE(pSprLoginBtn, ATLAS_LOGIN_DIALOG, 98, 21, 411, 26, 408, 504);
    ONE(pSprServerMark, ATLAS_LOGIN_DIALOG, 10, 10, 422, 2);
    ONE(pSprCharPanel1, ATLAS_LOGIN_DIALOG, 422, 313, 2, 681, 189, 144);
    ONE(pSprServerBtn, ATLAS_LOGIN_DIALOG, 45, 21, 429, 78, 543, 390);
    ONE(pSprCharSlot, ATLAS_LOGIN_DIALOG, 103, 113, 262, 50);
    // Same size and screen place as pSprCharPanel1, cut from another part of the atlas, so either
    // one covers the other exactly.
    ONE(pSprCharPanel2, ATLAS_LOGIN_DIALOG, 422, 313, 2, 365, 189, 144);
    ONE(pSprSex1, ATLAS_LOGIN_DIALOG, 18, 27, 428, 49, 295, 314);
    ONE(pSprSex2, ATLAS_LOGIN_DIALOG, 18, 27, 447, 49, 351, 314);
    ONE(pSprHeadLeft, ATLAS_LOGIN_DIALOG, 7, 11, 449, 2);
    ONE(pSprHeadRight, ATLAS_LOGIN_DIALOG, 7, 11, 459, 2);
    ONE(pSprCreateArrow, ATLAS_LOGIN_DIALOG, 11, 7, 435, 2);
    b.Uncut(&pSprLobbyFree, "pSprLobbyFree", ATLAS_LOGIN_DIALOG);
    // Source corners as x, y. The labels differ only in these: they share the size 38 by 13 and
    // the screen place 313, 206.
    constexpr int kBodyTypeAt[kBodyTypeLabels][2] = {
        {466, 49}, {420, 101}, {466, 63}, {420, 115}, {459, 101}};
    for (int i = 0; i < kBodyTypeLabels; ++i)
        b.Add(&aSprBodyType[i], "aSprBodyType", i, ATLAS_LOGIN_DIALOG, 38, 13, kBodyTypeAt[i][0],
              kBodyTypeAt[i][1], 313, 206);
    // Entry 0 of each column is a single pixel in the corner: no class has label 0.
    constexpr int kChoiceY[kChoiceLabels] = {0, 230, 302, 244, 287, 273, 258};
    // The middle column needs its own rows because its labels are 17 pixels high instead of 13,
    // and so are stacked 18 apart. In neither list do the labels lie in index order: label 3 comes
    // right below label 1, and label 2 is the lowest.
    constexpr int kChoiceBY[kChoiceLabels] = {0, 230, 320, 248, 302, 284, 266};
    struct Column {
        ScreenQuad** sprites;
        const char* name;
        int w, h, x;
        const int* y;
    };
    // The first and third columns share kChoiceY and differ only in x, so a change to that list
    // moves the cuts of both.
    const Column columns[3] = {{aSprChoiceA, "aSprChoiceA", 59, 13, 383, kChoiceY},
                               {aSprChoiceB, "aSprChoiceB", 61, 17, 261, kChoiceBY},
                               {aSprChoiceC, "aSprChoiceC", 59, 13, 323, kChoiceY}};
    for (const Column& c : columns) {
        b.Add(&c.sprites[0], c.name, 0, ATLAS_LOGIN_DIALOG, 1, 1, 0, 0);
        for (int i = 1; i < kChoiceLabels; ++i)
            b.Add(&c.sprites[i], c.name, i, ATLAS_LOGIN_DIALOG, c.w, c.h, c.x, c.y[i]);
    }
    // The login screen's picture; the logo screen cuts it again from the logo's own texture.
    ONE(pSprDesktop, ATLAS_LOGIN_BG, 800, 600, 4, 4, 0, 0);
    // This is the only row with a screen size, which makes SpriteMake set a full rectangle instead
    // of just a position. Like the cursor patch, it changes the row added last.
    b.rows[b.count - 1].m_iScreenWidth = 800;
    b.rows[b.count - 1].m_iScreenHeight = 600;

    // Heads-up display and chat panel, with the effect icons before the chat panel.
    ONE(pSprHudBack, ATLAS_INTERFACE, 319, 134, 2, 164, 481, 466);
    // The HP gauge has no place in its row, unlike the three gauges after it. Their places equal
    // kHudGaugeX and the matching y constants in ui/hud.h, but are written separately, so a move
    // has to be made in both.
    ONE(pSprGaugeHP, ATLAS_INTERFACE, 83, 10, 324, 218);
    ONE(pSprGaugeMP, ATLAS_INTERFACE, 83, 8, 324, 231, 531, 540);
    ONE(pSprGaugeST, ATLAS_INTERFACE, 83, 8, 324, 242, 531, 558);
    ONE(pSprGaugeExp, ATLAS_INTERFACE, 83, 8, 324, 253, 531, 576);
    // The six buttons keep their atlas spacing on the screen: each screen x is the atlas x plus
    // 305, as in 324 to 629 and 423 to 728.
    ONE(pSprHudState, ATLAS_INTERFACE, 30, 24, 324, 164, 629, 509);
    ONE(pSprHudEQ, ATLAS_INTERFACE, 30, 24, 357, 164, 662, 509);
    ONE(pSprHudItem, ATLAS_INTERFACE, 30, 24, 390, 164, 695, 509);
    ONE(pSprHudSkill, ATLAS_INTERFACE, 30, 24, 423, 164, 728, 509);
    ONE(pSprHudParty, ATLAS_INTERFACE, 30, 24, 324, 191, 629, 553);
    ONE(pSprHudOption, ATLAS_INTERFACE, 30, 24, 423, 191, 728, 553);
    // Icons are 24 pixels with a one pixel gap, four to an atlas row, but stand in a single line
    // on the screen, 27 apart. Icon 5 is cut at x 160, y 26 and placed at x 138, y 3.
    for (int i = 0; i < kEffectIcons; ++i)
        b.Add(&aSprEffectIcon[i], "aSprEffectIcon", i, ATLAS_EXT_EFFECT, 24, 24, 135 + 25 * (i % 4),
              1 + 25 * (i / 4), 3 + 27 * i, 3);
    // Ends at y 600, as the display's background does, and its width of 482 overlaps that
    // background's left edge at 481 by one pixel.
    ONE(pSprChatBack, ATLAS_INTERFACE, 482, 134, 2, 2, 0, 466);
    ONE(pSprChatMore, ATLAS_INTERFACE, 9, 9, 432, 218, 464, 574);
    ONE(pSprChatLess, ATLAS_INTERFACE, 9, 9, 432, 230, 464, 584);
    // The height of 13 equals kChatStripHeight in ui/hud.h; the strip has no fixed place.
    ONE(pSprChatLine, ATLAS_INTERFACE, 473, 13, 2, 148);
    ONE(pSprChatTop, ATLAS_INTERFACE, 473, 6, 2, 139);
    ONE(pSprChatUp, ATLAS_INTERFACE, 11, 6, 410, 218, 463, 498);
    ONE(pSprChatDown, ATLAS_INTERFACE, 11, 6, 410, 227, 463, 562);
    ONE(pSprChatTrack, ATLAS_INTERFACE, 5, 11, 410, 237);
    ONE(pSprChatThumb, ATLAS_INTERFACE, 5, 16, 424, 218);

    // Window backgrounds.
    ONE(pSprShortCutBack, ATLAS_INTERFACE, 318, 40, 264, 978);
    ONE(pSprMessageBack, ATLAS_INTERFACE, 257, 170, 264, 474);
    ONE(pSprStateBack, ATLAS_INTERFACE, 259, 172, 2, 301);
    ONE(pSprListBack, ATLAS_INTERFACE, 257, 328, 264, 647);
    ONE(pSprPlayerInfoBack, ATLAS_INTERFACE, 259, 172, 621, 2);
    ONE(pSprItemBack, ATLAS_INTERFACE, 259, 172, 2, 826);
    ONE(pSprEQBack, ATLAS_INTERFACE, 259, 172, 2, 476);
    ONE(pSprTradeBack, ATLAS_INTERFACE, 257, 328, 524, 301);
    ONE(pSprStoreBack, ATLAS_INTERFACE, 257, 170, 264, 301);
    ONE(pSprPartyInfoBack, ATLAS_INTERFACE, 259, 172, 2, 651);
    ONE(pSprAmountBack, ATLAS_INTERFACE, 153, 77, 784, 301);
    ONE(pSprOptionBack, ATLAS_INTERFACE, 153, 77, 784, 381);
    ONE(pSprGuildBack, ATLAS_INTERFACE, 261, 332, 523, 631);

    // Buttons.
    ONE(pSprClose, ATLAS_INTERFACE, 15, 15, 477, 229);
    ONE(pSprBtnConfirm, ATLAS_INTERFACE, 41, 21, 577, 2);
    ONE(pSprBtnOk, ATLAS_INTERFACE, 41, 21, 577, 74);
    ONE(pSprBtnCancel, ATLAS_INTERFACE, 41, 21, 577, 98);
    ONE(pSprBtnComposite, ATLAS_INTERFACE, 41, 21, 577, 184);
    ONE(pSprPartyBtn1, ATLAS_INTERFACE, 41, 21, 487, 74);
    ONE(pSprPartyBtn2, ATLAS_INTERFACE, 41, 21, 531, 2);
    ONE(pSprPartyBtn3, ATLAS_INTERFACE, 41, 21, 531, 26);
    ONE(pSprPartyBtn4, ATLAS_INTERFACE, 41, 21, 487, 2);
    ONE(pSprPartyBtn5, ATLAS_INTERFACE, 41, 21, 487, 26);
    ONE(pSprPartyBtn6, ATLAS_INTERFACE, 41, 21, 487, 50);
    ONE(pSprBtnGuild1, ATLAS_INTERFACE, 41, 21, 577, 208);
    ONE(pSprBtnGuild2, ATLAS_INTERFACE, 41, 21, 577, 232);
    ONE(pSprBtnGuild3, ATLAS_INTERFACE, 41, 21, 577, 256);

    // Scroll bars and amount arrows.
    ONE(pSprScrollUp, ATLAS_INTERFACE, 11, 7, 324, 264);
    // The Push sprites have the size of their plain partners, so one can be drawn in place of the
    // other without moving.
    ONE(pSprScrollUpPush, ATLAS_INTERFACE, 11, 7, 338, 264);
    ONE(pSprScrollDown, ATLAS_INTERFACE, 11, 7, 324, 274);
    ONE(pSprScrollDownPush, ATLAS_INTERFACE, 11, 7, 338, 274);
    ONE(pSprSpinLeft, ATLAS_INTERFACE, 7, 11, 324, 284);
    ONE(pSprSpinLeftPush, ATLAS_INTERFACE, 7, 11, 344, 284);
    ONE(pSprSpinRight, ATLAS_INTERFACE, 7, 11, 334, 284);
    ONE(pSprSpinRightPush, ATLAS_INTERFACE, 7, 11, 354, 284);
    ONE(pSprThumb, ATLAS_INTERFACE, 5, 23, 421, 237);
    ONE(pSprTrack85, ATLAS_INTERFACE, 5, 85, 561, 213);
    ONE(pSprTrack109, ATLAS_INTERFACE, 5, 109, 553, 189);
    ONE(pSprTrack242, ATLAS_INTERFACE, 5, 242, 569, 56);

    // Plates, tabs, headers and highlights.
    ONE(pSprSkillPlate, ATLAS_INTERFACE, 45, 10, 495, 256);
    ONE(pSprMoneyPlate, ATLAS_INTERFACE, 77, 18, 707, 257);
    ONE(pSprSkillPoints, ATLAS_INTERFACE, 98, 18, 707, 278);
    ONE(pSprItemTab1, ATLAS_INTERFACE, 75, 22, 487, 98);
    ONE(pSprItemTab2, ATLAS_INTERFACE, 75, 22, 487, 123);
    ONE(pSprItemTab3, ATLAS_INTERFACE, 75, 22, 487, 148);
    ONE(pSprEQCount, ATLAS_INTERFACE, 37, 10, 504, 186);
    ONE(pSprShopHead1, ATLAS_INTERFACE, 45, 10, 456, 173);
    ONE(pSprShopHead2, ATLAS_INTERFACE, 45, 10, 456, 186);
    ONE(pSprShopFoot1, ATLAS_INTERFACE, 32, 12, 456, 199);
    ONE(pSprShopFoot2, ATLAS_INTERFACE, 32, 12, 456, 214);
    ONE(pSprShopTotal, ATLAS_INTERFACE, 34, 12, 493, 199);
    ONE(pSprShopMoney, ATLAS_INTERFACE, 83, 37, 621, 257);
    ONE(pSprCompositeMark, ATLAS_INTERFACE, 32, 28, 443, 228);
    ONE(pSprAnswerMark, ATLAS_INTERFACE, 211, 17, 621, 217);
    ONE(pSprPartyTab1, ATLAS_INTERFACE, 16, 70, 883, 2);
    ONE(pSprPartyTab2, ATLAS_INTERFACE, 16, 70, 902, 2);
    ONE(pSprPartyHead1, ATLAS_INTERFACE, 45, 10, 495, 229);
    ONE(pSprPartyHead2, ATLAS_INTERFACE, 45, 10, 495, 242);
    ONE(pSprPartyPlate, ATLAS_INTERFACE, 35, 59, 577, 122);
    ONE(pSprLeaderMark, ATLAS_INTERFACE, 8, 7, 410, 252);
    ONE(pSprRowMark, ATLAS_INTERFACE, 153, 17, 621, 237);
    ONE(pSprOnline, ATLAS_INTERFACE, 13, 13, 432, 271);
    ONE(pSprOffline, ATLAS_INTERFACE, 13, 13, 418, 271);
    ONE(pSprOptionExtra, ATLAS_INTERFACE, 105, 12, 416, 286);

    // The minimap, its marks, the health bars, the skill icon, the input-method box.
    ONE(pSprMiniMap, ATLAS_MINIMAP, 256, 256, 0, 0);
    ONE(pSprMiniMapArrow, ATLAS_INTERFACE, 5, 13, 352, 264);
    // Dots are 5 pixels wide and 8 apart, so dot 2 is cut at x 376.
    for (int i = 0; i < kPartyDots; ++i)
        b.Add(&aSprPartyDot[i], "aSprPartyDot", i, ATLAS_INTERFACE, 5, 5, 360 + 8 * i, 264);
    ONE(pSprMiniMapMark, ATLAS_INTERFACE, 5, 5, 360, 272);
    ONE(pSprHpFrame, ATLAS_INTERFACE, 50, 8, 367, 271);
    ONE(pSprHpBar1, ATLAS_INTERFACE, 44, 4, 370, 280);
    ONE(pSprHpBar2, ATLAS_INTERFACE, 44, 4, 370, 285);
    ONE(pSprHpBar3, ATLAS_INTERFACE, 44, 4, 370, 290);
    ONE(pSprHpBar4, ATLAS_INTERFACE, 44, 4, 370, 295);
    b.Uncut(&pSprSkillIcon, "pSprSkillIcon", ATLAS_SKILL);
    // The box is cut as two 3 pixel ends and a 12 pixel middle, all 18 high like kImeBoxHeight.
    ONE(pSprImeLeft, ATLAS_SYSTEM_IME, 3, 18, 1, 1);
    ONE(pSprImeMid, ATLAS_SYSTEM_IME, 12, 18, 6, 1);
    ONE(pSprImeRight, ATLAS_SYSTEM_IME, 3, 18, 20, 1);
    // The same three rectangles again, but as quads of their own, so moving or resizing the
    // candidate pieces leaves the composition pieces alone.
    ONE(pSprCandLeft, ATLAS_SYSTEM_IME, 3, 18, 1, 1);
    ONE(pSprCandMid, ATLAS_SYSTEM_IME, 12, 18, 6, 1);
    ONE(pSprCandRight, ATLAS_SYSTEM_IME, 3, 18, 20, 1);
    ONE(pSprTargetMark, ATLAS_INTERFACE, 18, 22, 457, 260);
    return b;
}

#undef ONE

// Without this, a forgotten row would stay zeroed at the end of the table, and creation would
// write through its null m_ppSprite.
static_assert(TableBuild().count == kInterfaceSpriteRects, "every row of the table is filled");

// One sprite as its row says: the rectangle, the fixed place and the colour.
bool SpriteMake(const InterfaceSpriteRect& r) {
    // The quad is stored in its global before anything else can fail. If the cut fails later,
    // InterfaceSpritesDelete still finds the quad; if the creation fails, the pointer holds null
    // and deletion skips it.
    ScreenQuad* q = pfnInterfaceSpriteNew(lpDev);
    *r.m_ppSprite = q;
    if (!q) return false;
    if (r.m_bCut) {
        const InterfaceAtlasRecord& a = aInterfaceAtlas[r.m_iAtlas];
        // The record gives the size of the whole texture, the row the part to cut out, both in
        // pixels. A zero result ends the creation of the set.
        if (!ScreenQuadSetUV(q, float(a.m_iWidth), float(a.m_iHeight), float(r.m_iWidth),
                             float(r.m_iHeight), float(r.m_iX), float(r.m_iY)))
            return false;
    }
    // A screen size takes precedence and sets place and size together. Otherwise only a given
    // position is set, and a row with neither is left for the drawing code to place.
    if (r.m_iScreenWidth > 0)
        ScreenQuadSetRect(q, float(r.m_iScreenX), float(r.m_iScreenY), float(r.m_iScreenWidth),
                          float(r.m_iScreenHeight));
    else if (r.m_iScreenX != kNoScreenPos)
        ScreenQuadSetPos(q, float(r.m_iScreenX), float(r.m_iScreenY));
    // Applied to uncut sprites too. Only the cursor shadows carry values other than 255.
    ScreenQuadSetAlpha(q, r.m_byAlpha);
    ScreenQuadSetGray(q, r.m_byGray);
    return true;
}

} // namespace

// The rows hold addresses of the global pointers, not the quads themselves, so the table can be
// constant while the sprites come and go.
constexpr std::array<InterfaceSpriteRect, kInterfaceSpriteRects> aInterfaceSpriteRect =
    TableBuild().rows;

// Returns 1 when the whole set exists and 0 at the first failure, without undoing what was made;
// InterfaceSpritesDelete clears such a partial set. Old pointers are overwritten unread, so
// calling this twice without a deletion between loses the first set of quads.
DWORD InterfaceSpritesCreate() {
    for (const InterfaceSpriteRect& r : aInterfaceSpriteRect)
        if (!SpriteMake(r)) return 0;
    for (ScreenQuad*& q : aItemIconSprites) {
        // q is a reference into the array, so a failed creation leaves null in that slot for the
        // deletion to skip.
        q = pfnInterfaceSpriteNew(lpDev);
        if (!q) return 0;
    }
    return 1;
}

// Works on a full, partial or empty set, since null pointers are passed over. Setting each pointer
// to null afterwards makes a second call harmless and lets code that tests a sprite pointer see
// that the set is gone.
void InterfaceSpritesDelete() {
    for (const InterfaceSpriteRect& r : aInterfaceSpriteRect) {
        if (*r.m_ppSprite) ScreenQuadDelete(*r.m_ppSprite);
        *r.m_ppSprite = nullptr;
    }
    for (ScreenQuad*& q : aItemIconSprites) {
        if (q) ScreenQuadDelete(q);
        q = nullptr;
    }
}
