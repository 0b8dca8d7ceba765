// The interface part of the game frame: the minimap, the windows in their z-order, the
// heads-up display and the effect icons, the notice banner, the input method's box, and the
// game's own cursor, whose picture follows what lies under it, the target mode and a drag.
#include "ui/game_frame.h"

#include "engine/engine.h"
#include "engine/text_renderer.h"
#include "ui/ui_state.h"

#include "engine/texture_cache.h"
#include "shell/gameinit.h"
#include "ui/chat.h"
#include "ui/interface_sprites.h"
#include "ui/lobby.h"
#include "ui/window_manager.h"
#include "world/cursor_pick.h"

int CursorLevelEntry(int level) {
    if (level <= 0) return kCursorAim;
    const int entry = kCursorLevel + level;
    return entry < kCursorImages ? entry : kCursorImages - 1;
}

namespace {

constexpr DWORD kInterfaceAmbient = 0xFFC0C0C0;
constexpr int kBannerMargin = 5; // the banner's background around its text box
// Where a cursor picture's shadow and image go, from the mouse position.
struct CursorPlace {
    int shadowDx, shadowDy, imageDx, imageDy;
};
constexpr CursorPlace kPointerPlace{4, 4, 0, 0};
constexpr CursorPlace kCentredPlace{-12, -12, -16, -16};
constexpr int kDragIconOffset = -15;
constexpr int kSkillAtlasWidth = 256, kSkillAtlasHeight = 512;

const GameFrameCalls& Calls() {
    return stGameFrameCalls;
}

void Minimap(IDirect3DDevice8* dev) {
    dev->SetRenderState(D3DRS_COLORVERTEX, TRUE);
    if (iRaidaMapMode > 0) {
        dev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        dev->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_ANISOTROPIC);
        Calls().m_pMiniMapDraw();
    }
    dev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    dev->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_AMBIENT, kInterfaceAmbient);
    dev->SetMaterial(&stInterfaceMaterial);
    if (Calls().m_pTextureBind(0, iTexInterface) == 1) Calls().m_pQuadDraw(pSprNull);
}

// The banner keeps its own box: every speech balloon of the frame has set the shared balloon
// picture's corners since the chat placed it.
void Banner() {
    if (iBannerTime <= 0) return;
    if (Calls().m_pTextureBind(0, iTexExtEffect) == 1 && pSprBalloon) {
        Calls().m_pQuadDraw(pSprNull);
        ScreenQuadSetCorners(pSprBalloon, fBannerLeft - kBannerMargin, fBannerTop - kBannerMargin,
                             fBannerRight + kBannerMargin, fBannerBottom + kBannerMargin);
        Calls().m_pQuadDraw(pSprBalloon);
    }
    Calls().m_pTextDrawWrapped(TEXT_SHADOW, static_cast<int>(fBannerLeft),
                               static_cast<int>(fBannerTop), 255, kBannerColor, dwEdgeColor,
                               kBannerWrapBytes, kBannerWrapLines, szBanner);
    --iBannerTime;
}

// The mouse atlas bound for the cursor's pictures; false when it cannot be.
bool MouseAtlas() {
    if (Calls().m_pTextureBind(0, iTexMouse) != 1) return false;
    Calls().m_pQuadDraw(pSprNull);
    return true;
}

void Picture(int entry, const CursorPlace& at) {
    if (entry < 0 || entry >= kCursorImages) return;
    if (ScreenQuad* s = aSprCursor[entry][CURSOR_SHADOW])
        Calls().m_pQuadDrawAt(s, static_cast<float>(iMouseX + at.shadowDx),
                              static_cast<float>(iMouseY + at.shadowDy));
    if (ScreenQuad* s = aSprCursor[entry][CURSOR_IMAGE])
        Calls().m_pQuadDrawAt(s, static_cast<float>(iMouseX + at.imageDx),
                              static_cast<float>(iMouseY + at.imageDy));
}

void Pointer() {
    Picture(kCursorPointer, kPointerPlace);
}

void IconAtMouse(ScreenQuad* icon) {
    if (!icon) return;
    ScreenQuadSetAlpha(icon, kDragIconAlpha);
    Calls().m_pQuadDrawAt(icon, static_cast<float>(iMouseX + kDragIconOffset),
                          static_cast<float>(iMouseY + kDragIconOffset));
    ScreenQuadSetAlpha(icon, 255);
}

// The item icon of a slot of one of the item tables, when the slot lies inside it.
void ItemIcon(const ItemSlotRecord* table, int slots, int index) {
    if (index < 0 || index >= slots) return;
    const int icon = table[index].m_wIcon;
    if (icon >= kItemIconSprites) return;
    if (Calls().m_pTextureBind(0, iTexItem) != 1) return;
    Calls().m_pQuadDraw(pSprNull);
    IconAtMouse(aItemIconSprites[icon]);
}

// The skill icon of learned skill entry index, cut from the skills atlas.
void SkillIcon(int index) {
    if (index < 0 || index >= kLearnedSkillSlots || !pSprSkillIcon) return;
    const int n = aLearnedSkills[index].m_bySkill;
    if (n >= kSkillIconColumns * kSkillIconRows) return;
    if (Calls().m_pTextureBind(0, iTexSkill) != 1) return;
    Calls().m_pQuadDraw(pSprNull);
    ScreenQuadSetUV(pSprSkillIcon, kSkillAtlasWidth, kSkillAtlasHeight, kSkillIconSize,
                    kSkillIconSize, static_cast<float>(n % kSkillIconColumns * kSkillIconPitch + 1),
                    static_cast<float>(n / kSkillIconColumns * kSkillIconPitch + 1));
    IconAtMouse(pSprSkillIcon);
}

// What a drag shows at the cursor: the dragged item or skill; the quick bar's drag also the
// pointer, and a drag from a window that lends no icon the pointer alone.
void DragPicture() {
    switch (iDragWindow) {
    case CnltItem:
        ItemIcon(aInventory, kInventorySlots, iDragIndex);
        return;
    case CnltTradeLeft:
        ItemIcon(aTradeOwnOffer, kTradeOfferRows, iDragIndex);
        return;
    case CnltTradeRight:
        ItemIcon(aTradeInventory, kTradeInventoryRows, iDragIndex);
        return;
    case CnltEQ:
        ItemIcon(aEquipment, kEquipmentSlots, iDragIndex);
        return;
    case CnltBank:
        ItemIcon(aBank, kBankSlots, iDragIndex);
        return;
    case CnltSkill:
        SkillIcon(iDragIndex);
        return;
    case CnltShortCut:
        if (iDragIndex >= 0 && iDragIndex < kShortCutSlots) {
            const ShortCutRecord& s = aShortCut[iDragIndex];
            if (s.m_iClass == kShortCutClassItem)
                ItemIcon(aInventory, kInventorySlots, s.m_iNumber);
            else if (s.m_iClass == kShortCutClassSkill)
                SkillIcon(s.m_iNumber);
        }
        break;
    default:
        break;
    }
    if (MouseAtlas()) Pointer();
}

} // namespace

void GameFrameInterface(bool inPlay) {
    IDirect3DDevice8* dev = lpDev;
    Minimap(dev);
    Calls().m_pWindowsDraw();
    Calls().m_pHudDraw();
    Calls().m_pEffectIconDraw();
    if (!inPlay) return;
    Banner();
    Calls().m_pImeCompDraw();
}

void GameFrameCursor() {
    if (iTexMouse == kTextureNoSlot || bCursorShown != 1) return;
    lpDev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // A drag from a window lends its own icon first; the rest draw from the mouse atlas.
    const bool dragging =
        iTargetMode != 1 && iCursorKind == CURSOR_NONE && iLButtonHold > 0 && bDragItem == 1;
    if (dragging) {
        DragPicture();
        return;
    }
    if (!MouseAtlas()) return;
    if (iTargetMode == 1) {
        Picture(CursorLevelEntry(byPickLevel), kCentredPlace);
        return;
    }
    switch (iCursorKind) {
    case CURSOR_GROUND_ITEM:
        Picture(iLButtonHold > 0 ? kCursorClosedHand : kCursorOpenHand, kCentredPlace);
        return;
    case CURSOR_MONSTER:
        Picture(kCursorAttack, kPointerPlace);
        return;
    case CURSOR_NPC:
        Picture(kCursorTalk, kCentredPlace);
        return;
    case CURSOR_PLAYER:
        if (stParty.m_bInParty == 1 && stParty.m_bPartyBattle == 1)
            Picture(kCursorAttack, kPointerPlace);
        else
            Pointer();
        return;
    default:
        Pointer();
        return;
    }
}
