// The heads-up display: the own gauges, level and class, the lit window buttons, and the chat
// panel with its scroll bar, input line and lines, drawn over the bottom of the game screen.
#include "engine/text_renderer.h"
#include "engine/texture_cache.h"
#include "net/player_state.h"
#include "shell/gameinit.h"
#include "shell/message.h"
#include "ui/chat.h"
#include "ui/edit_box.h"
#include "ui/hud.h"
#include "ui/ime.h"
#include "ui/interface_sprites.h"
#include "world/actor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

const HudDrawCalls kHudDrawCallsDevice = {ScreenQuadDraw,       ScreenQuadDrawAt,
                                          ScreenQuadDrawGauge,  ScreenQuadDrawRotated,
                                          TextRendererDrawText, TextureCacheBind};
HudDrawCalls stHudDrawCalls = kHudDrawCallsDevice;

const char aJobNames[kJobCount][kJobNameBytes] = {"Novice",   "Atelier", "Hunter", "Warrior",
                                                  "Magician", "Priest",  "Worker"};

// The class comes from the server: only 0..6 name a row of the table.
const char* JobName(int job) {
    return job >= 0 && job < kJobCount ? aJobNames[job] : "";
}

namespace {

// A text in the display's style: drop shadow, the game's edge colour, opaque.
void HudText(int x, int y, COLORREF color, const char* text) {
    stHudDrawCalls.m_pTextDraw(TEXT_SHADOW, x, y, 255, color, dwEdgeColor, text);
}

// A text centred on x by whole characters, as the display places its numbers.
void HudTextCentred(int centre, int y, const char* text) {
    const int length = static_cast<int>(strlen(text));
    HudText(centre - (length / 2) * kHudCharWidth, y, dwTextColor, text);
}

// The server's values never push a gauge outside its box: a percent is kept within 0..100
// (NaN reads as 0).
float GaugePercent(float percent) {
    if (!(percent > 0.0f)) return 0.0f;
    return std::min(percent, 100.0f);
}

// A gauge at (531, y): first the trailing value faintly, then the current one.
void GaugeDraw(ScreenQuad* gauge, float y, float trail, float percent) {
    ScreenQuadSetPos(gauge, kHudGaugeX, y);
    ScreenQuadSetAlpha(gauge, kHudTrailAlpha);
    stHudDrawCalls.m_pQuadDrawGauge(gauge, GaugePercent(trail));
    ScreenQuadSetAlpha(gauge, 255);
    stHudDrawCalls.m_pQuadDrawGauge(gauge, GaugePercent(percent));
}

void FixedDraw(ScreenQuad* quad) {
    stHudDrawCalls.m_pQuadDrawAt(quad, quad->m_fX, quad->m_fY);
}

void GaugesDraw() {
    GaugeDraw(pSprGaugeHP, kHudGaugeHpY, fHpTrail, fHpPercent);
    GaugeDraw(pSprGaugeMP, kHudGaugeMpY, fMpTrail, fMpPercent);
    GaugeDraw(pSprGaugeST, kHudGaugeStY, fStTrail, fStPercent);
    ScreenQuadSetPos(pSprGaugeExp, kHudGaugeX, kHudGaugeExpY);
    ScreenQuadSetAlpha(pSprGaugeExp, 255);
    stHudDrawCalls.m_pQuadDrawGauge(pSprGaugeExp, GaugePercent(fExpPercent));
}

// The buttons of the display lit while their window is open.
void LitButtonsDraw() {
    const struct {
        int id;
        ScreenQuad** sprite;
    } buttons[] = {
        {CnltState, &pSprHudState},     {CnltEQ, &pSprHudEQ},
        {CnltItem, &pSprHudItem},       {CnltSkill, &pSprHudSkill},
        {CnltPartyInfo, &pSprHudParty}, {CnltGameOption, &pSprHudOption},
    };
    for (const auto& b : buttons)
        if (WindowIsOpen(b.id)) FixedDraw(*b.sprite);
}

int ShownLines() {
    return std::clamp(iChatShowLines, kChatShowLinesMin, kChatShowLinesMax);
}

// The panel grows upward by one strip for every line shown above the first five.
void ChatPanelDraw() {
    const int n = ShownLines() - kChatShowLinesMin;
    FixedDraw(pSprChatBack);
    if (n == 0) {
        stHudDrawCalls.m_pQuadDrawAt(pSprChatTop, 9, 490);
        ScreenQuadSetAlpha(pSprChatTop, 255);
    } else {
        for (int j = 0; j < n; ++j)
            stHudDrawCalls.m_pQuadDrawAt(pSprChatLine, 9,
                                         static_cast<float>(483 - kChatStripHeight * j));
        stHudDrawCalls.m_pQuadDrawAt(pSprChatTop, 9,
                                     static_cast<float>(490 - kChatStripHeight * n));
    }
    FixedDraw(pSprChatBack);
}

// Only while the ring holds more than the panel shows: the arrows while the view can move
// that way, the track and the thumb.
void ChatScrollBarDraw() {
    const int shown = ShownLines();
    if (iChatLineCount <= shown) return;
    const float rise = static_cast<float>(kChatStripHeight * (shown - kChatShowLinesMin));
    if (ChatViewOffset() > shown) stHudDrawCalls.m_pQuadDrawAt(pSprChatUp, 463, 498 - rise);
    if (iChatView != iChatWrite) stHudDrawCalls.m_pQuadDrawAt(pSprChatDown, 463, 563);
    ScreenQuadSetCorners(pSprChatTrack, 466, 504 - rise, 470, 562);
    stHudDrawCalls.m_pQuadDraw(pSprChatTrack);
    stHudDrawCalls.m_pQuadDrawAt(pSprChatThumb, 466, static_cast<float>(547 - iChatThumb));
}

// Level and class, the three gauge values, and the experience percentage while the level
// has a next one to reach.
void OwnTextsDraw(const ActorRecord& own) {
    char text[64];
    FormatChecked(text, sizeof text, "Lv.%2d %s", "ds", own.m_iLevel, JobName(own.m_iJob));
    HudTextCentred(555, 493, text);
    const struct {
        int32_t value, max;
        int y;
    } values[] = {{own.m_iHp, own.m_iHpMax, 519},
                  {own.m_iMp, own.m_iMpMax, 539},
                  {own.m_iSt, own.m_iStMax, 557}};
    for (const auto& v : values) {
        FormatChecked(text, sizeof text, "%d/%d", "dd", v.value, v.max);
        HudTextCentred(572, v.y, text);
    }
    // At the cap, or without a next value, there is nothing to divide by.
    if (own.m_iLevel < kHudLevelCap && own.m_iExpNext > 0) {
        const float percent =
            static_cast<float>(own.m_iExp) / static_cast<float>(own.m_iExpNext) * 100.0f;
        FormatChecked(text, sizeof text, "%2.2f %c", "fc", static_cast<double>(percent), '%');
        HudTextCentred(572, 575, text);
    }
}

// The chat box as typed: a line longer than the box shows only its last 52 bytes, one pixel
// higher and without the caret; the cut moves past a trail byte, so that no half character
// is drawn.
void ChatInputDraw() {
    if (bEditEnable == 0) return;
    const char* show = szEditShow[EDIT_CHAT];
    const int held = static_cast<int>(strnlen(show, kEditBoxSize));
    const int length = std::clamp(aEditShowLen[EDIT_CHAT], 0, held);
    if (length > kChatInputTail) {
        const char* start = show + length - kChatInputTail;
        if (ImeIsTrailByte(show, start)) ++start;
        char tail[kChatInputTail + 1];
        const size_t bytes = static_cast<size_t>(show + length - start);
        memcpy(tail, start, bytes);
        tail[bytes] = 0;
        HudText(kChatInputX, kChatInputY - 1, dwTextColorB, tail);
    } else {
        char whole[kEditBoxBytes];
        memcpy(whole, show, static_cast<size_t>(held));
        whole[held] = 0;
        HudText(kChatInputX, kChatInputY, dwTextColorB, whole);
    }
}

// The lines before the view, newest at the bottom, back to the oldest line kept.
void ChatLinesDraw() {
    if (iChatView < 0 || iChatView >= kChatLines || iChatOldest < 0 || iChatOldest >= kChatLines)
        return;
    int line = iChatView;
    if (line == iChatOldest) return;
    const int shown = ShownLines();
    for (int k = 0; k < shown; ++k) {
        line = line == 0 ? kChatLines - 1 : line - 1;
        const ChatLineRecord& r = aChatLine[line];
        char text[sizeof r.m_szText];
        memcpy(text, r.m_szText, sizeof text - 1);
        text[sizeof text - 1] = 0;
        HudText(kChatTextX, kChatTextY - kChatStripHeight * k, r.m_dwColor, text);
        if (line == iChatOldest) break;
    }
}

} // namespace

void HudDraw() {
    if (!pSprNull) return; // no sprite set: nothing to draw with
    FixedDraw(pSprHudBack);
    const ActorRecord* own = OwnActor();
    if (own) GaugesDraw();
    LitButtonsDraw();
    ChatPanelDraw();
    ChatScrollBarDraw();
    FixedDraw(pSprChatMore);
    FixedDraw(pSprChatLess);
    if (own) OwnTextsDraw(*own);
    ChatInputDraw();
    ChatLinesDraw();
}
