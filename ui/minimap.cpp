// The minimap in the top right corner: the map's own picture, its points, the party's dots and
// the arrow of the own character turned to where it faces.
#include "net/player_state.h"
#include "ui/hud.h"
#include "ui/interface_sprites.h"
#include "ui/ui_state.h"
#include "ui/window_manager.h"
#include "world/actor.h"
#include "world/actor_update.h"
#include "world/follow_camera.h"
#include "world/map.h"

#include <algorithm>

namespace {

constexpr float kQuarterTurn = 1.5708f, kFullTurn = 6.28319f;

// The picture as the map loader placed it; a map without one leaves it empty.
void PictureDraw() {
    if (!pSprMiniMap || !stHudDrawCalls.m_pTextureBind(0, iMinimapTex)) return;
    stHudDrawCalls.m_pQuadDraw(pSprNull);
    stHudDrawCalls.m_pQuadDrawAt(pSprMiniMap, pSprMiniMap->m_fX, pSprMiniMap->m_fY);
}

void MapPointsDraw() {
    const DWORD count = std::min<DWORD>(iMapPointCount, kMapPoints);
    for (DWORD i = 0; i < count; ++i)
        stHudDrawCalls.m_pQuadDrawAt(pSprMiniMapMark, aMapPointX[i], aMapPointY[i]);
}

// The other members of the own party, up to the first slot that holds nobody.
void PartyDotsDraw() {
    if (stParty.m_bInParty != 1) return;
    for (int i = 0; i < kPartyMembers; ++i) {
        const PartyMemberRecord& m = stParty.m_aMember[i];
        if (m.m_byPresent == 0) break;
        if (m.m_wActorId == wOwnActorId) continue;
        const PartyMarkRecord& mark = stParty.m_aMark[i];
        if (mark.m_bVisible)
            stHudDrawCalls.m_pQuadDrawAt(aSprPartyDot[i], mark.m_fX - 2.0f, mark.m_fY - 2.0f);
    }
}

// The map's second axis runs upward on the minimap.
void OwnArrowDraw() {
    float angle = -(fOwnFacing + kQuarterTurn);
    if (angle < 0.0f)
        angle += kFullTurn;
    else if (angle > kFullTurn)
        angle -= kFullTurn;
    const float x = vCameraTarget.x * fMapToMinimap + fMiniMapX;
    const float y = (static_cast<float>(iMapCellsH) - vCameraTarget.y) * fMapToMinimap + fMiniMapY;
    stHudDrawCalls.m_pQuadDrawRotated(pSprMiniMapArrow, angle, x, y);
}

} // namespace

void MiniMapDraw() {
    if (iRaidaMapMode <= 0 || !pSprNull) return;
    PictureDraw();
    stHudDrawCalls.m_pTextureBind(0, iTexInterface);
    stHudDrawCalls.m_pQuadDraw(pSprNull);
    MapPointsDraw();
    PartyDotsDraw();
    if (OwnActor()) OwnArrowDraw(); // no own position to show before the own actor exists
}
