// The interface sprite set: every screen-space image of the interface is a screen quad cut out
// of one of a few texture atlases. The set is made once at game initialisation (before the
// atlases themselves are loaded: the rectangles do not depend on the pictures) and deleted when
// the game objects are released. Painters bind the atlas, draw pSprNull, then move, tint and
// draw the sprites of that atlas.
#pragma once

#include "engine/screen_quad.h"

#include <array>
#include <cstddef>

// ---- Atlases ---------------------------------------------------------------------------------
enum InterfaceAtlas : int {
    ATLAS_LOGIN_DIALOG = 0, // "Texture\LoginDialog", 512 x 1024
    ATLAS_INTERFACE,        // "Texture\InterFace", 1024 x 1024
    ATLAS_MOUSE,            // "Texture\Mouse", 256 x 128
    ATLAS_SYSTEM_IME,       // "Texture\SystemIme", 32 x 32
    ATLAS_EXT_EFFECT,       // "Texture\ExtEffect", 256 x 256
    ATLAS_ITEM,             // "Texture\Item", 1024 x 1024
    ATLAS_SKILL,            // "Texture\Skill", 256 x 512
    ATLAS_LOGIN_BG,         // "Texture\LoginBG", 1024 x 1024, the 800 x 600 picture at (4, 4)
    ATLAS_LOADING,          // "Texture\Orvane_desktop01" .. "06", 1024 x 1024
    ATLAS_MINIMAP,          // the current map's minimap image (cut again by the map loader)
    kInterfaceAtlasCount
};

struct InterfaceAtlasRecord {
    const char* m_szName; // the file's name under "Texture" without its extension ("" none)
    int m_iWidth, m_iHeight;
    DWORD m_dwFormat; // the format the client loads it in
};
extern const InterfaceAtlasRecord aInterfaceAtlas[kInterfaceAtlasCount];

// Texture-cache slots of the atlases kept for the run, -1 until loaded.
extern int iTexMouse, iTexSystemIme, iTexInterface;        // loaded by the game data set-up
extern int iTexEffect, iTexExtEffect, iTexSkill, iTexItem; // loaded with the common sprites
extern int iTexLoading;                                    // the loading picture of a map load

// ---- The sprites -----------------------------------------------------------------------------
// All null until InterfaceSpritesCreate and after InterfaceSpritesDelete.
extern ScreenQuad* pSprNull; // an empty rectangle at (0, 0): puts nothing on the screen

constexpr int kCursorImages = 32;
enum : int { CURSOR_SHADOW = 0, CURSOR_IMAGE = 1 };
// Cursor k: the 32 x 32 cell at column k % 8, row k / 8 of the cursor atlas, as a shadow
// (alpha 80, grey 0) and the image itself.
extern ScreenQuad* aSprCursor[kCursorImages][2];

extern ScreenQuad *pSprBalloon, *pSprScreen, *pSprLoadFrame, *pSprLoadBar;

// Login dialog atlas.
extern ScreenQuad *pSprServerThumb, *pSprServerTrack, *pSprServerUp, *pSprServerDown,
    *pSprLobbyMsgBox, *pSprLobbyBtnA, *pSprLobbyBtnB, *pSprLoginPanel, *pSprKeepLoginMark,
    *pSprLoginPlate, *pSprLoginBtn, *pSprServerMark, *pSprCharPanel1, *pSprServerBtn, *pSprCharSlot,
    *pSprCharPanel2, *pSprSex1, *pSprSex2, *pSprHeadLeft, *pSprHeadRight, *pSprCreateArrow;
extern ScreenQuad* pSprLobbyFree; // cut by the character screens before each draw
constexpr int kBodyTypeLabels = 5, kChoiceLabels = 7;
extern ScreenQuad* aSprBodyType[kBodyTypeLabels];
extern ScreenQuad* aSprChoiceA[kChoiceLabels]; // selectable class labels
extern ScreenQuad* aSprChoiceB[kChoiceLabels]; // the chosen class, highlighted
extern ScreenQuad* aSprChoiceC[kChoiceLabels]; // classes that cannot be chosen
// The logo or login background over the whole screen; the pre-game screens cut it again.
extern ScreenQuad* pSprDesktop;

// Heads-up display and chat panel.
extern ScreenQuad *pSprHudBack, *pSprGaugeHP, *pSprGaugeMP, *pSprGaugeST, *pSprGaugeExp,
    *pSprHudState, *pSprHudEQ, *pSprHudItem, *pSprHudSkill, *pSprHudParty, *pSprHudOption;
constexpr int kEffectIcons = 16;
extern ScreenQuad* aSprEffectIcon[kEffectIcons]; // extra-effects atlas, placed at (3 + 27i, 3)
extern ScreenQuad *pSprChatBack, *pSprChatMore, *pSprChatLess, *pSprChatLine, *pSprChatTop,
    *pSprChatUp, *pSprChatDown, *pSprChatTrack, *pSprChatThumb;

// Window backgrounds, buttons, scroll bars, plates and marks.
extern ScreenQuad *pSprShortCutBack, *pSprMessageBack, *pSprStateBack, *pSprListBack,
    *pSprPlayerInfoBack, *pSprItemBack, *pSprEQBack, *pSprTradeBack, *pSprStoreBack,
    *pSprPartyInfoBack, *pSprAmountBack, *pSprOptionBack, *pSprGuildBack;
extern ScreenQuad *pSprClose, *pSprBtnConfirm, *pSprBtnOk, *pSprBtnCancel, *pSprBtnComposite,
    *pSprPartyBtn1, *pSprPartyBtn2, *pSprPartyBtn3, *pSprPartyBtn4, *pSprPartyBtn5, *pSprPartyBtn6,
    *pSprBtnGuild1, *pSprBtnGuild2, *pSprBtnGuild3;
extern ScreenQuad *pSprScrollUp, *pSprScrollUpPush, *pSprScrollDown, *pSprScrollDownPush,
    *pSprSpinLeft, *pSprSpinLeftPush, *pSprSpinRight, *pSprSpinRightPush, *pSprThumb, *pSprTrack85,
    *pSprTrack109, *pSprTrack242;
extern ScreenQuad *pSprSkillPlate, *pSprMoneyPlate, *pSprSkillPoints, *pSprItemTab1, *pSprItemTab2,
    *pSprItemTab3, *pSprEQCount, *pSprShopHead1, *pSprShopHead2, *pSprShopFoot1, *pSprShopFoot2,
    *pSprShopTotal, *pSprShopMoney, *pSprCompositeMark, *pSprAnswerMark, *pSprPartyTab1,
    *pSprPartyTab2, *pSprPartyHead1, *pSprPartyHead2, *pSprPartyPlate, *pSprLeaderMark,
    *pSprRowMark, *pSprOnline, *pSprOffline, *pSprOptionExtra;

// World overlays, the minimap, the skill icon and the input-method box.
extern ScreenQuad *pSprMiniMap, *pSprMiniMapArrow, *pSprMiniMapMark;
constexpr int kPartyDots = 12;
extern ScreenQuad* aSprPartyDot[kPartyDots];
extern ScreenQuad *pSprHpFrame, *pSprHpBar1, *pSprHpBar2, *pSprHpBar3, *pSprHpBar4;
extern ScreenQuad* pSprSkillIcon; // cut from the skills atlas before each draw
extern ScreenQuad *pSprImeLeft, *pSprImeMid, *pSprImeRight, *pSprCandLeft, *pSprCandMid,
    *pSprCandRight;
extern ScreenQuad* pSprTargetMark;

// One quad per item icon number, made without a rectangle; the item-icon grid cuts them.
constexpr int kItemIconSprites = 1050;
extern ScreenQuad* aItemIconSprites[kItemIconSprites];

// The cell grids of the items and skills atlases, which their users cut at draw time.
constexpr int kItemIconColumns = 30, kItemIconRows = 35;
constexpr int kItemIconWidth = 32, kItemIconHeight = 28; // cell (c, r) at (33c + 1, 29r + 1)
constexpr int kItemIconPitchX = 33, kItemIconPitchY = 29;
constexpr int kSkillIconSize = 24, kSkillIconPitch = 25; // skill n at (25 (n % 10) + 1, ...)
constexpr int kSkillIconColumns = 10, kSkillIconRows = 20;

// ---- The rectangle table ---------------------------------------------------------------------
// Every sprite but the item icons, in the order the set is made: its source rectangle in its
// atlas and, for some, a fixed screen position. The demo data paints the atlases from this
// same table.
constexpr int kNoScreenPos = -9999;
struct InterfaceSpriteRect {
    ScreenQuad** m_ppSprite;
    const char* m_szName; // the sprite's (or its array's) name
    int m_iIndex;         // the array index, -1 for a single sprite
    int m_iAtlas;         // InterfaceAtlas
    BYTE m_bCut;          // 1: the rectangle below is set at creation; 0: cut when drawn
    int m_iWidth, m_iHeight, m_iX, m_iY;
    int m_iScreenX, m_iScreenY; // fixed top-left corner, kNoScreenPos when none
    int m_iScreenWidth;         // above 0: stretched to this size at creation
    int m_iScreenHeight;
    BYTE m_byAlpha, m_byGray; // the colour given at creation
};
constexpr size_t kInterfaceSpriteRects = 246; // 1296 quads less the 1050 item icons
extern const std::array<InterfaceSpriteRect, kInterfaceSpriteRects> aInterfaceSpriteRect;

// How the set gets each quad: ScreenQuadCreate by default. Tests put an allocator here that
// fails at a chosen quad.
extern ScreenQuad* (*pfnInterfaceSpriteNew)(IDirect3DDevice8* device);

// Creates every sprite of the table, then the item-icon quads, on lpDev. 1 when all were made;
// 0 when one could not be (the game initialisation then fails; what was made stays for
// InterfaceSpritesDelete).
DWORD InterfaceSpritesCreate();
// Deletes every sprite in the same order and sets each pointer to null; null ones are skipped.
void InterfaceSpritesDelete();
