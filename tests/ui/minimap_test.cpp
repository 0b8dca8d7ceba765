// The minimap as its draws land: nothing while it is off, the picture only when the map has
// one, the map points (never more than the table holds), the party's dots (not the own
// character, none after the first empty slot), and the own arrow at the map's corners and
// turned by the own facing.
#include "tests/ui/hud_fixture.h"

#include "net/player_state.h"
#include "ui/hud.h"
#include "ui/interface_sprites.h"
#include "ui/ui_state.h"
#include "ui/window_manager.h"
#include "world/actor.h"
#include "world/follow_camera.h"
#include "world/map.h"

#include <cmath>

namespace {

TEST_F(HudTest, MinimapModeZeroDrawsNothing) {
    Own();
    iMapPointCount = 3;
    iRaidaMapMode = 0;
    MiniMapDraw();
    EXPECT_TRUE(drawn_.empty());
    iRaidaMapMode = -1;
    MiniMapDraw();
    EXPECT_TRUE(drawn_.empty());
    for (int mode : {1, 2, 3}) {
        Reset();
        iRaidaMapMode = mode;
        MiniMapDraw();
        EXPECT_EQ(Count("pSprMiniMap"), 1);
        EXPECT_EQ(Count("pSprMiniMapMark"), 3);
        EXPECT_EQ(Count("pSprMiniMapArrow"), 1);
    }
}

TEST_F(HudTest, MinimapPictureFromTheMapThenTheInterfaceAtlas) {
    Own();
    MapMinimapPlace(10); // the picture's rectangle, as the map loader sets it
    MiniMapDraw();
    ASSERT_GE(drawn_.size(), 5u);
    EXPECT_EQ(drawn_[0].what, "bind");
    EXPECT_EQ(drawn_[0].slot, iMinimapTex);
    EXPECT_EQ(drawn_[1].what, "pSprNull");
    EXPECT_EQ(drawn_[2].what, "pSprMiniMap");
    EXPECT_FLOAT_EQ(drawn_[2].x, fMiniMapX);
    EXPECT_FLOAT_EQ(drawn_[2].y, fMiniMapY);
    EXPECT_FLOAT_EQ(drawn_[2].w, 149.0f);
    EXPECT_EQ(drawn_[3].what, "bind");
    EXPECT_EQ(drawn_[3].slot, iTexInterface);
    EXPECT_EQ(drawn_[4].what, "pSprNull");

    // A map without its picture: no picture, the rest as before.
    Reset();
    bindFails_ = true;
    iMinimapTex = -1;
    MiniMapDraw();
    EXPECT_EQ(Count("pSprMiniMap"), 0);
    EXPECT_EQ(Count("pSprMiniMapArrow"), 1);
}

TEST_F(HudTest, MinimapPointsStayWithinTheirTable) {
    for (int i = 0; i < kMapPoints; ++i)
        aMapPointX[i] = 640.0f + i, aMapPointY[i] = 30.0f + 2 * i;
    for (DWORD count : {0u, 1u, 3u, 10u, 11u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(count);
        Reset();
        iMapPointCount = count;
        MiniMapDraw();
        const std::vector<HudDrawn> marks = Of("pSprMiniMapMark");
        ASSERT_EQ(marks.size(), std::min<size_t>(count, 10));
        for (size_t i = 0; i < marks.size(); ++i) {
            EXPECT_EQ(marks[i].x, 640.0f + i);
            EXPECT_EQ(marks[i].y, 30.0f + 2 * i);
        }
    }
}

void Member(int i, BYTE present, WORD id, bool visible, float x, float y) {
    stParty.m_aMember[i].m_byPresent = present;
    stParty.m_aMember[i].m_wActorId = id;
    stParty.m_aMark[i].m_bVisible = visible ? 1 : 0;
    stParty.m_aMark[i].m_fX = x, stParty.m_aMark[i].m_fY = y;
}

TEST_F(HudTest, PartyDotsSkipTheOwnCharacterAndEndAtTheFirstEmptySlot) {
    Own();
    stParty.m_bInParty = 1;
    stParty.m_dwMemberCount = 6;
    Member(0, 1, kHudTestOwnId, true, 700, 90); // the own character leads
    Member(1, 1, 20, true, 650, 40);
    Member(2, 1, 21, true, 760, 150);
    Member(3, 1, 22, false, 0, 0); // on another map
    Member(4, 0, 0, true, 10, 10); // an empty slot ends the dots
    Member(5, 1, 23, true, 690, 100);
    MiniMapDraw();
    std::vector<HudDrawn> dots;
    for (const HudDrawn& d : drawn_)
        if (d.what.rfind("aSprPartyDot", 0) == 0) dots.push_back(d);
    ASSERT_EQ(dots.size(), 2u);
    EXPECT_EQ(dots[0].what, "aSprPartyDot[1]");
    EXPECT_EQ(dots[0].x, 648.0f);
    EXPECT_EQ(dots[0].y, 38.0f);
    EXPECT_EQ(dots[1].what, "aSprPartyDot[2]");
    EXPECT_EQ(dots[1].x, 758.0f);
    EXPECT_EQ(dots[1].y, 148.0f);

    // Not in a party (the flag is exactly 1 in one): no dots, whatever the slots hold.
    for (DWORD flag : {0u, 2u}) {
        Reset();
        stParty.m_bInParty = flag;
        MiniMapDraw();
        for (const HudDrawn& d : drawn_)
            EXPECT_NE(d.what.rfind("aSprPartyDot", 0), 0u) << d.what;
    }
    // Twelve members, none of them the own character: twelve dots.
    Reset();
    stParty.m_bInParty = 1;
    for (int i = 0; i < kPartyMembers; ++i)
        Member(i, 1, static_cast<WORD>(100 + i), true, 640.0f + i, 40);
    MiniMapDraw();
    int count = 0;
    for (const HudDrawn& d : drawn_)
        if (d.what == "aSprPartyDot[" + std::to_string(count) + "]") ++count;
    EXPECT_EQ(count, kPartyMembers);
}

TEST_F(HudTest, TheOwnArrowAtTheMapsCornersAndTurnedByTheFacing) {
    Own();
    // A 256 x 256 grid on a square picture centred on (705, 94), 149 pixels a side: the map's
    // second axis runs upward on the screen.
    const struct {
        float x, y;
        float sx, sy;
    } corners[] = {{0, 0, 630.5f, 168.5f},
                   {256, 0, 779.5f, 168.5f},
                   {0, 256, 630.5f, 19.5f},
                   {256, 256, 779.5f, 19.5f},
                   {128, 128, 705.0f, 94.0f}};
    for (const auto& c : corners) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        Reset();
        vCameraTarget = D3DXVECTOR3(c.x, c.y, 500);
        MiniMapDraw();
        const std::vector<HudDrawn> arrow = Of("pSprMiniMapArrow");
        ASSERT_EQ(arrow.size(), 1u);
        EXPECT_NEAR(arrow[0].x, c.sx, 1e-3);
        EXPECT_NEAR(arrow[0].y, c.sy, 1e-3);
    }

    const struct {
        float facing, angle;
    } turns[] = {{0, 4.71239f},       {-1.5708f, 0},     {3.14159f, 1.5708f},
                 {1.5708f, 3.14159f}, {-8.0f, 0.14601f}, {-1.5708f - 6.5f, 0.21681f}};
    for (const auto& t : turns) {
        SCOPED_TRACE(t.facing);
        Reset();
        fOwnFacing = t.facing;
        MiniMapDraw();
        ASSERT_EQ(Count("pSprMiniMapArrow"), 1);
        EXPECT_NEAR(Of("pSprMiniMapArrow")[0].angle, t.angle, 1e-4);
    }

    // Before the own actor exists there is no own position to show.
    Reset();
    NoOwnActor();
    MiniMapDraw();
    EXPECT_EQ(Count("pSprMiniMapArrow"), 0);
    EXPECT_EQ(Count("pSprMiniMap"), 1);
}

} // namespace
