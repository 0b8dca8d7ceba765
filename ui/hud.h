// The heads-up display, the minimap and the composition box: three painters the frame
// renderers call each frame (HudDraw, MiniMapDraw and ImeCompDraw are declared in ui/ui.h).
// They keep no state of their own; everything they show is read from the tables that the
// game messages, the chat and the input method write.
#pragma once

#include "engine/screen_quad.h"
#include "platform/gdi.h"
#include "platform/win.h"
#include "ui/ui.h"

// ---- What the painters put on the screen -----------------------------------------------
// Every sprite and text of the three painters goes through this table, so that tests can
// watch where each one lands; kHudDrawCallsDevice holds the engine's own calls.
struct HudDrawCalls {
    void (*m_pQuadDraw)(ScreenQuad* quad); // with its corners as they are
    void (*m_pQuadDrawAt)(ScreenQuad* quad, float x, float y);
    void (*m_pQuadDrawGauge)(ScreenQuad* quad, float percent);
    void (*m_pQuadDrawRotated)(ScreenQuad* quad, float angle, float x, float y);
    // A text taken as it stands, never as a format.
    int (*m_pTextDraw)(DWORD style, int x, int y, DWORD alpha, COLORREF textColor,
                       COLORREF edgeColor, const char* text);
    int (*m_pTextureBind)(int stage, int slot);
};
extern HudDrawCalls stHudDrawCalls;
extern const HudDrawCalls kHudDrawCallsDevice;

// ---- The display's layout ----------------------------------------------------------------
constexpr int kHudCharWidth = 6; // texts are centred by whole characters of this width
constexpr float kHudGaugeX = 531.0f;
constexpr float kHudGaugeHpY = 520.0f, kHudGaugeMpY = 540.0f, kHudGaugeStY = 558.0f,
                kHudGaugeExpY = 576.0f;
constexpr DWORD kHudTrailAlpha = 95; // the trailing part of a gauge
constexpr int kHudLevelCap = 99;     // from this level on no experience percentage is shown
// The chat panel: a strip of 13 pixels for every line shown above the first five.
constexpr int kChatStripHeight = 13;
constexpr int kChatTextX = 39, kChatTextY = 554; // the newest line; older ones above it
constexpr int kChatInputX = 82, kChatInputY = 578;
constexpr int kChatInputTail = 52; // a longer input line shows only its last bytes

// ---- The composition box -----------------------------------------------------------------
struct ImeBoxPlace {
    int m_iCompX, m_iCompY; // the composition box's corner
    int m_iCandX, m_iCandY; // the candidate box's corner
};
// Where the boxes stand beside the active text box (the chat's place for any other box).
ImeBoxPlace ImeBoxPlaceFor(int editBox);
constexpr int kImeBoxHeight = 18;
constexpr int kImeTextInset = 3; // the text starts this far right and down from the corner
constexpr int kImeAttrColors = 4;
extern const COLORREF aImeAttrColor[kImeAttrColors]; // by composition attribute 0..3
constexpr COLORREF kImeTextColor = 0x40FFFF;
