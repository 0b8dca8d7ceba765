// What every window painter shares: the drop shadow, the brightness fade, the window's grey,
// the frame of each window (its background images and close box), and the walk that draws
// the open windows in z-order; and the click handlers by id.
#include "ui/interface_sprites.h"
#include "ui/window_manager.h"

namespace {

// One image of a window's frame, relative to its corner; backgrounds cast a shadow.
struct FramePiece {
    ScreenQuad** sprite;
    int dx, dy;
    bool shadow;
};
constexpr int kFramePieces = 3;
struct Frame {
    FramePiece piece[kFramePieces];
};

constexpr FramePiece Back(ScreenQuad** s, int dx = 0, int dy = 0) {
    return {s, dx, dy, true};
}
constexpr FramePiece CloseBox() {
    return {&pSprClose, 245, 0, false};
}

// The frames by window id, as the window families begin their painters; the list windows
// sit 2 pixels down with their close box in the corner.
const Frame kFrames[kWindowIds] = {
    {},
    {},
    {},
    {{Back(&pSprShortCutBack)}},
    {{Back(&pSprStateBack)}},
    {{Back(&pSprListBack, 0, 2), CloseBox()}},
    {{Back(&pSprItemBack)}},
    {{Back(&pSprEQBack)}},
    {{Back(&pSprTradeBack)}},
    {{Back(&pSprItemBack)}},
    {{Back(&pSprListBack, 0, 2), CloseBox()}},
    {{Back(&pSprListBack, 0, 2), CloseBox()}},
    {{Back(&pSprStoreBack)}},
    {{Back(&pSprMessageBack)}},
    {{Back(&pSprMessageBack), Back(&pSprMessageBack, 0, 170)}},
    {{Back(&pSprPlayerInfoBack)}},
    {{Back(&pSprPartyInfoBack)}},
    {{Back(&pSprMessageBack)}},
    {{Back(&pSprMessageBack)}},
    {{Back(&pSprMessageBack)}},
    {{Back(&pSprMessageBack)}},
    {{Back(&pSprListBack, 0, 2), Back(&pSprItemBack, 257, 0), CloseBox()}},
    {{Back(&pSprMessageBack)}},
    {{Back(&pSprAmountBack)}},
    {{Back(&pSprListBack, 0, 2), CloseBox()}},
    {{Back(&pSprMessageBack)}},
    {{Back(&pSprOptionBack)}},
    {{Back(&pSprMessageBack)}},
    {{Back(&pSprMessageBack), Back(&pSprMessageBack, 0, 170)}},
    {{Back(&pSprGuildBack)}},
    {{Back(&pSprListBack, 0, 2), CloseBox()}},
    {{Back(&pSprListBack, 0, 2), CloseBox()}},
};

using Painter = void (*)(DWORD bWindowNotTop);
const Painter kPainters[kWindowIds] = {
    nullptr,
    nullptr,
    nullptr,
    nullptr, // the quick bar takes no flag
    CnltStateDraw,
    CnltSkillDraw,
    CnltItemDraw,
    CnltEQDraw,
    CnltTradeLeftDraw,
    CnltTradeRightDraw,
    CnltBuyMenuDraw,
    CnltSellMenuDraw,
    CnltStoreDraw,
    CnltEventMessageDraw,
    CnltEventSelectDraw,
    CnltPlayerInfoDraw,
    CnltPartyInfoDraw,
    CnltInvitePartyDraw,
    CnltInviteGuildDraw,
    CnltInviteTradeDraw,
    CnltItemDescDraw,
    CnltCompositeDraw,
    CnltCompositeReportDraw,
    CnltAskDragAmountDraw,
    CnltBankDraw,
    CnltErrorMessageDraw,
    CnltGameOptionDraw,
    CnltInvitePtBattleDraw,
    CnltAskGuildNameDraw,
    CnltGuildInfoDraw,
    CnltPersonalSellDraw,
    CnltBuyPersonalSellDraw,
};

} // namespace

void WindowShadowDraw(ScreenQuad* image, int x, int y) {
    if (!image) return;
    ScreenQuadSetAlpha(image, 80);
    ScreenQuadSetGray(image, 0);
    ScreenQuadDrawAt(image, static_cast<float>(x + 4), static_cast<float>(y + 4));
    ScreenQuadSetAlpha(image, 255);
}

void WindowFadeStep(int id, DWORD bWindowNotTop) {
    if (id <= CnltNone || id >= kWindowIds) return;
    int& bright = aWindow[id].m_iBright;
    if (bWindowNotTop == 0 && bright < 255)
        bright = bright + 10 > 255 ? 255 : bright + 10;
    else if (bWindowNotTop == 1 && bright > 176)
        bright -= 10;
}

void WindowImageDraw(int id, ScreenQuad* image, int dx, int dy) {
    if (!image || id <= CnltNone || id >= kWindowIds) return;
    const WindowRecord& w = aWindow[id];
    ScreenQuadSetGray(image, static_cast<DWORD>(w.m_iBright));
    ScreenQuadDrawAt(image, static_cast<float>(w.m_iX + dx), static_cast<float>(w.m_iY + dy));
}

void WindowFrameDraw(int id, DWORD bWindowNotTop) {
    if (id <= CnltNone || id >= kWindowIds) return;
    const Frame& f = kFrames[id];
    const WindowRecord& w = aWindow[id];
    // The quick bar keeps its full brightness: it is never covered for long.
    if (id == CnltShortCut) {
        WindowShadowDraw(pSprShortCutBack, w.m_iX, w.m_iY);
        if (pSprShortCutBack) {
            ScreenQuadSetGray(pSprShortCutBack, 255);
            ScreenQuadDrawAt(pSprShortCutBack, static_cast<float>(w.m_iX),
                             static_cast<float>(w.m_iY));
        }
        return;
    }
    for (const FramePiece& p : f.piece)
        if (p.sprite && p.shadow) WindowShadowDraw(*p.sprite, w.m_iX + p.dx, w.m_iY + p.dy);
    WindowFadeStep(id, bWindowNotTop);
    for (const FramePiece& p : f.piece)
        if (p.sprite) WindowImageDraw(id, *p.sprite, p.dx, p.dy);
}

void WindowsDraw() {
    // The walk goes over the list as it stands when it starts: a painter that closes a window
    // (the item description does) must not make the walk skip the window after it.
    WindowOrderEntry order[kWindowIds];
    const int count = iWindowOpenCount < kWindowIds ? iWindowOpenCount : kWindowIds;
    for (int i = 0; i < count; ++i)
        order[i] = aWindowOrder[i];
    const int top = count > 0 ? order[count - 1].m_iID : 0;
    for (int i = 0; i < count; ++i) {
        const int id = order[i].m_iID;
        if (id < 0) break;
        if (id <= CnltChatLog || id >= kWindowIds || !WindowInList(id)) continue;
        const DWORD notTop = i == count - 1 ? 0 : 1;
        if (id == CnltShortCut) {
            CnltShortCutDraw();
        } else if (id == CnltTradeLeft || id == CnltTradeRight) {
            // The trade pair is drawn together, once for each of its two entries.
            const DWORD pairNotTop = top == CnltTradeLeft || top == CnltTradeRight ? 0 : 1;
            CnltTradeLeftDraw(pairNotTop);
            CnltTradeRightDraw(pairNotTop);
        } else if (id == CnltItemDesc) {
            if (bItemDescOpen)
                CnltItemDescDraw(notTop);
            else
                WindowClose(CnltItemDesc);
        } else {
            kPainters[id](notTop);
        }
    }
}

void WindowClick(int id, DWORD bDouble) {
    using Click = void (*)();
    static const Click kClicks[kWindowIds] = {
        nullptr,
        CnltMainClick,
        CnltChatLogClick,
        nullptr,
        CnltStateClick,
        nullptr,
        nullptr,
        CnltEQClick,
        CnltTradeLeftClick,
        CnltTradeRightClick,
        CnltBuyMenuClick,
        CnltSellMenuClick,
        CnltStoreClick,
        CnltEventMessageClick,
        CnltEventSelectClick,
        CnltPlayerInfoClick,
        nullptr,
        CnltInvitePartyClick,
        CnltInviteGuildClick,
        CnltInviteTradeClick,
        CnltItemDescClick,
        CnltCompositeClick,
        CnltCompositeReportClick,
        CnltAskDragAmountClick,
        CnltBankClick,
        CnltErrorMessageClick,
        CnltGameOptionClick,
        CnltInvitePtBattleClick,
        CnltAskGuildNameClick,
        CnltGuildInfoClick,
        CnltPersonalSellClick,
        CnltBuyPersonalSellClick,
    };
    switch (id) {
    case CnltShortCut:
        CnltShortCutClick(bDouble);
        return;
    case CnltSkill:
        CnltSkillClick(bDouble);
        return;
    case CnltItem:
        CnltItemClick(bDouble);
        return;
    case CnltPartyInfo:
        CnltPartyInfoClick(bDouble);
        return;
    default:
        if (id > CnltNone && id < kWindowIds && kClicks[id]) kClicks[id]();
    }
}
