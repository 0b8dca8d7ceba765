// The game frame renderer: one whole frame of play in fixed passes (terrain, water, ground
// markers, shadows, actors, ground items, projectiles, skill effects, particles and numbers,
// the texts and gauges over the actors, the minimap, the windows, the heads-up display, the
// banner, the input method's box, the cursor and the fade), then Present. GameFrameRender and
// GameFramePreRender are declared in ui/ui.h.
#pragma once

#include "engine/screen_quad.h"
#include "engine/vertex.h"
#include "net/player_state.h"
#include "ui/ui.h"
#include "platform/gdi.h"
#include "platform/win.h"

// ---- Where the frame's draws go ---------------------------------------------------------
// Every world quad, bind, screen sprite and text of the frame, and the passes of the other
// parts it calls, go through this table so that tests can watch what a frame draws and in
// which order; kGameFrameCallsDevice holds the client's own calls.
struct GameFrameCalls {
    void (*m_pWorldQuad)(const SpriteVertex* quad); // a strip of two triangles, four vertices
    int (*m_pTextureBind)(int stage, int slot);
    void (*m_pQuadDraw)(ScreenQuad* quad); // with its corners as they are
    void (*m_pQuadDrawAt)(ScreenQuad* quad, float x, float y);
    void (*m_pQuadDrawGauge)(ScreenQuad* quad, float percent); // at its stored position
    // Texts as they stand, never as a format.
    int (*m_pTextDraw)(DWORD style, int x, int y, DWORD alpha, COLORREF textColor,
                       COLORREF edgeColor, const char* text);
    int (*m_pTextDrawWrapped)(DWORD style, int x, int y, DWORD alpha, COLORREF textColor,
                              COLORREF edgeColor, DWORD maxBytes, DWORD maxLines, const char* text);
    void (*m_pTerrainDrawFloor)();
    void (*m_pTerrainDrawLayer)();
    void (*m_pTerrainDrawAlphaTested)();
    void (*m_pMapWaterDraw)();
    void (*m_pParticleSystemDraw)();
    void (*m_pFloatingNumbersDraw)();
    void (*m_pMiniMapDraw)();
    void (*m_pWindowsDraw)();
    void (*m_pHudDraw)();
    void (*m_pEffectIconDraw)();
    void (*m_pImeCompDraw)();
    void (*m_pSnapshotDraw)(DWORD alpha);
};
extern GameFrameCalls stGameFrameCalls;
extern const GameFrameCalls kGameFrameCallsDevice;

// ---- Texts over the world ----------------------------------------------------------------
// The colours of item names by an item's colour class (its grade 0..4); a grade outside the
// table takes class 0's.
constexpr int kItemNameColors = 5;
extern const COLORREF aItemNameColor[kItemNameColors];
COLORREF ItemNameColor(int grade);
// A ground item's label "<name>x<count>" from its 20-byte item block: the name is read up to
// its 12 bytes whether or not a terminator ends it. out holds at least kGroundItemLabelBytes.
constexpr int kGroundItemNameBytes = 12;
constexpr int kGroundItemLabelBytes = 32;
void GroundItemLabel(const BYTE* itemBlock, char* out);

// Name labels: the foot anchor 22 pixels lower, held inside these bounds before the character
// height is taken off; the lines below the name of a player character 15 pixels apart.
constexpr int kNameLabelDrop = 22;
constexpr int kLabelLeft = 5, kLabelRight = 794, kLabelTop = 5, kLabelBottom = 594;
constexpr int kNameLineStep = 15;
constexpr COLORREF kNameMonster = 0x8484FF, kNameNpc = 0xFF9084, kNamePlayer = 0x19FF7E;
constexpr COLORREF kNameSub = 0x3290FF, kNameAlliance = 0xFFFF37;
constexpr COLORREF kNameGuildTeam2 = 0x3232FF, kNameGuildTeam3 = 0xFF3232, kNameGuild = 0x32FFFF;
constexpr DWORD kNoGuild = 1000000; // a guild or alliance id from this on is none
constexpr COLORREF kBannerColor = 0xFFF600;

// A speech balloon's text box from its projected anchor (already 10 pixels up), the speech's
// length in bytes and its line count, kept on the screen: shifted right to start at 5 or
// else left to end at 794, and down to start at 5 or else up to end at 594.
struct BalloonBox {
    int left, top, right, bottom;
};
BalloonBox BalloonBoxPlace(int x, int y, int speechLen, int speechLines, int charWidth,
                           int charHeight);
constexpr DWORD kBalloonWrapBytes = 30, kBalloonWrapLines = 10; // as the chat counts them
constexpr DWORD kBannerWrapBytes = 60, kBannerWrapLines = 5;
constexpr int kBalloonMargin = 5; // the balloon's picture reaches this far around its text

// The health bar's fill in percent: 100 from the maximum on, else the share of it in floats,
// held to 0..100; 0 for a maximum of 0 or below (with the value below it).
float ActorHpPercent(int hp, int hpMax);

// ---- The actors' parts ---------------------------------------------------------------------
// The texture a player's draw position binds, by the part it holds (PART_*); -1 for a part
// that binds none.
struct ActorRecord;
int PlayerPartTexture(const ActorRecord& a, int part);

// ---- The cursor --------------------------------------------------------------------------
constexpr int kCursorAttack = 0, kCursorTarget = 2, kCursorAim = 3, kCursorPointer = 4,
              kCursorOpenHand = 5, kCursorClosedHand = 6, kCursorTalk = 7, kCursorLevel = 7;
// The cursor entry of a use level: 7 + level, the last entry (31) for a level beyond it; the
// aim (3) for level 0.
int CursorLevelEntry(int level);
constexpr BYTE kDragIconAlpha = 0xAF;

// The own character's status effects as a row of icons, after the heads-up display (not
// built yet: ui/pending.cpp draws none).
void EffectIconDraw();

// ---- Steps of the frame, for the tests ----------------------------------------------------
// The screen-space states (step 13); the texts and gauges over the actors (from the
// screen-space states on, through the target indicator); the interface from the minimap to
// the input method's box (in play with the banner and that box, before play without them);
// and the cursor.
void GameFrameScreenStates();
void GameFrameWorldTexts();
void GameFrameInterface(bool inPlay);
void GameFrameCursor();
