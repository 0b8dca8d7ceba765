// The input method's boxes, drawn by the client itself in full screen: the composition being
// typed, each character in the colour of its attribute, and the visible page of candidates,
// both beside the text box they go into.
#include "engine/engine.h"
#include "engine/text_renderer.h"
#include "shell/gameinit.h"
#include "ui/edit_box.h"
#include "ui/hud.h"
#include "ui/interface_sprites.h"

#include <algorithm>
#include <cstring>

const COLORREF aImeAttrColor[kImeAttrColors] = {0x40FFFF, 0xFFFFFF, 0x40FFFF, 0xFF4040};

ImeBoxPlace ImeBoxPlaceFor(int editBox) {
    switch (editBox) {
    case EDIT_LOGIN_ID:
    case EDIT_PASSWORD:
        return {33, 523, 33, 552};
    case EDIT_CHAR_NAME:
        return {206, 396, 206, 425};
    case EDIT_SECOND_NAME:
        return {158, 106, 158, 135};
    default: // the chat, the amount, the money and anything else
        return {21, 407, 21, 436};
    }
}

namespace {

void StatesSet() {
    IDirect3DDevice8* dev = lpDev;
    if (!dev) return;
    dev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    dev->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    dev->SetVertexShader(kFvfScreenVertex);
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    dev->SetMaterial(&stSpriteMaterial);
}

// A box of width bytes x 6 at the corner: its ends and the middle stretched between them.
void BoxDraw(ScreenQuad* left, ScreenQuad* mid, ScreenQuad* right, int x, int y, int bytes) {
    const float w = static_cast<float>(bytes * kHudCharWidth);
    stHudDrawCalls.m_pQuadDrawAt(left, static_cast<float>(x), static_cast<float>(y));
    ScreenQuadSetRect(mid, static_cast<float>(x + 3), static_cast<float>(y), w,
                      static_cast<float>(kImeBoxHeight));
    stHudDrawCalls.m_pQuadDraw(mid);
    stHudDrawCalls.m_pQuadDrawAt(right, static_cast<float>(x) + w, static_cast<float>(y));
}

void ImeText(int x, int y, COLORREF color, const char* text) {
    stHudDrawCalls.m_pTextDraw(TEXT_SHADOW, x, y, 255, color, dwEdgeColor, text);
}

// The composition in one colour when its first attribute is 0; otherwise character by
// character (a lead byte takes its trail byte along), each in its own attribute's colour.
void CompositionDraw(const ImeBoxPlace& at) {
    char comp[kImeCompBytes];
    const size_t length = strnlen(szImeComp, kImeCompBytes - 1);
    memcpy(comp, szImeComp, length);
    comp[length] = 0;
    if (length == 0) return;
    BoxDraw(pSprImeLeft, pSprImeMid, pSprImeRight, at.m_iCompX, at.m_iCompY,
            static_cast<int>(length));
    const int x = at.m_iCompX + kImeTextInset, y = at.m_iCompY + kImeTextInset;
    if (aImeCompAttr[0] == 0) {
        ImeText(x, y, kImeTextColor, comp);
        return;
    }
    for (size_t i = 0; i < length;) {
        const size_t bytes = IsDBCSLeadByte(static_cast<BYTE>(comp[i])) && i + 1 < length ? 2 : 1;
        char piece[3] = {comp[i], bytes == 2 ? comp[i + 1] : char(0), 0};
        const int attr = std::min<int>(aImeCompAttr[i], kImeAttrColors - 1);
        ImeText(x + static_cast<int>(i) * kHudCharWidth, y, aImeAttrColor[attr], piece);
        i += bytes;
    }
}

void CandidatesDraw(const ImeBoxPlace& at) {
    const size_t length = strnlen(szImeCandLine, kImeCandLineBytes - 1);
    if (length == 0) return;
    char line[kImeCandLineBytes];
    memcpy(line, szImeCandLine, length);
    line[length] = 0;
    BoxDraw(pSprCandLeft, pSprCandMid, pSprCandRight, at.m_iCandX, at.m_iCandY,
            static_cast<int>(length));
    ImeText(at.m_iCandX + kImeTextInset, at.m_iCandY + kImeTextInset, kImeTextColor, line);
}

} // namespace

void ImeCompDraw() {
    if (!pSprNull) return;
    StatesSet();
    stHudDrawCalls.m_pTextureBind(0, iTexSystemIme);
    stHudDrawCalls.m_pQuadDraw(pSprNull);
    // What is typed into the password box is never shown, not even while it is composed.
    if (iEditActive == EDIT_PASSWORD) return;
    const ImeBoxPlace at = ImeBoxPlaceFor(iEditActive);
    if (dwImeFlags & IME_FLAG_COMPOSING) CompositionDraw(at);
    if (dwImeFlags & IME_FLAG_CANDIDATES) CandidatesDraw(at);
}
