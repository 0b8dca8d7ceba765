// Ground items: the table's slots and id map under appear and leave, what an appear sets, the
// drop and the glint counted in updates, the quad turned to the camera and the draw list.
#include "platform/testing.h"
#include "shell/gameinit.h"
#include "tests/support/world_items_fixture.h"
#include "ui/interface_sprites.h"
#include "world/draw_list.h"
#include "world/follow_camera.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Drives the ground item table through GroundItemAppear, GroundItemRemove and GroundItemUpdate and
// reads the results straight from the shared globals. An appear fills a slot and its id map entry,
// sets the ground height and copies the icon's texture coordinates; an update then moves the fall,
// advances the glint, places the quad and rebuilds the draw list. A test must therefore call the
// update before it looks at glint, quad positions or draw entries. The helper returns the slot it
// got, or kGroundItemNone.
class GroundItemTest : public WorldItemsTest {
  protected:
    // Positions are sent in tenths of a world unit, so the default x of 1000 lands at 100.0. The
    // block is always built with count 3 and grade 2; a test that needs other values calls
    // GroundItemAppear itself.
    WORD Appear(WORD id, WORD drop = 0, WORD x = 1000, WORD y = 1200, WORD icon = 31,
                const std::string& name = "Sword") {
        const std::string block = ItemBlock(icon, 3, 2, name);
        return GroundItemAppear(id, drop, x, y, reinterpret_cast<const BYTE*>(block.data()));
    }
    // Joins the table and the id map into one string, so that a single comparison catches a stray
    // write in either.
    static std::string TableBytes() {
        return std::string(reinterpret_cast<const char*>(pGroundItemTable), kGroundItemTableBytes) +
               std::string(reinterpret_cast<const char*>(pGroundItemSlotMap),
                           kGroundItemSlotMapBytes);
    }
};

TEST_F(GroundItemTest, AppearAndLeaveKeepTheSlotsAndTheIdMap) {
    EXPECT_EQ(Appear(7), 1) << "slot 0 is never used";
    EXPECT_EQ(Appear(9), 2);
    EXPECT_EQ(pGroundItemSlotMap[7], 1);
    EXPECT_EQ(GroundItemSlotFind(7), 1);
    EXPECT_EQ(GroundItemSlotFind(9), 2);
    EXPECT_EQ(GroundItemSlotFind(8), kGroundItemNone);

    // The same id again starts afresh in its own slot.
    GroundItemUpdate();
    // Two updates bring the glint count to 2, so the 0 expected after the second appear proves a
    // reset.
    GroundItemUpdate();
    EXPECT_EQ(pGroundItemTable[1].m_wGlint, 2);
    EXPECT_EQ(Appear(7, 1, 50, 60, 5, "Axe"), 1);
    const GroundItemRecord& again = pGroundItemTable[1];
    EXPECT_EQ(again.m_wGlint, 0);
    EXPECT_EQ(again.m_bFalling, 1);
    EXPECT_FLOAT_EQ(again.m_fX, 5.0f);
    EXPECT_STREQ(GroundItemName(again), "Axe");
    EXPECT_EQ(GroundItemIcon(again), 5);

    // Ids of 500 and more, and leaves of ids not there, change nothing.
    const std::string before = TableBytes();
    EXPECT_EQ(Appear(500), kGroundItemNone);
    EXPECT_EQ(Appear(65535), kGroundItemNone);
    GroundItemRemove(8);
    GroundItemRemove(500);
    GroundItemRemove(65535);
    EXPECT_EQ(TableBytes(), before);

    // A map entry is only a hint: a stale one finds nothing.
    pGroundItemSlotMap[8] = 2;
    EXPECT_EQ(GroundItemSlotFind(8), kGroundItemNone) << "slot 2 holds id 9";
    // Slot 199 is the last one, so the lookup has to check the range of a map entry before it
    // reads the record behind it.
    pGroundItemSlotMap[8] = 200;
    EXPECT_EQ(GroundItemSlotFind(8), kGroundItemNone) << "outside the table";
    pGroundItemSlotMap[8] = 0;

    GroundItemRemove(7);
    EXPECT_EQ(pGroundItemSlotMap[7], 0);
    EXPECT_EQ(pGroundItemTable[1].m_bUsed, 0);
    const GroundItemRecord zero{};
    EXPECT_EQ(memcmp(&pGroundItemTable[1], &zero, sizeof zero), 0) << "cleared whole";
    EXPECT_EQ(GroundItemSlotFind(7), kGroundItemNone);
    // Slot 2 is still held by id 9, so the search for a free slot starts from the low end and not
    // after the last one given out.
    EXPECT_EQ(Appear(11), 1) << "the first free slot again";
}

// Slots 1 to 199 can hold items because slot 0 stays out of use.
TEST_F(GroundItemTest, OneHundredNinetyNineItemsFitAndThe200thIsDropped) {
    for (WORD id = 0; id < 199; ++id)
        ASSERT_EQ(Appear(id), id + 1);
    // Id 300 is within the id map's range, so it is the full table that turns it away.
    EXPECT_EQ(Appear(300), kGroundItemNone);
    EXPECT_EQ(pGroundItemSlotMap[300], 0) << "its id stays unmapped";
    EXPECT_EQ(GroundItemSlotFind(300), kGroundItemNone);
    // The lookup of a known id has to come before the search for a free slot, or a full table
    // would refuse to refresh its own items.
    EXPECT_EQ(Appear(150, 1), 151) << "an id present still finds its slot";
    GroundItemUpdate();
    EXPECT_EQ(iGroundItemDrawNum, 199);
    for (int i = 0; i < 199; ++i)
        EXPECT_EQ(aGroundItemDrawList[i].m_iIndex, i + 1);
}

TEST_F(GroundItemTest, AnAppearPlacesTheItemOnTheGroundWithItsIcon) {
    FloorMake(12.0f);
    // The floor is made first because the ground height is read when the item appears, not in a
    // later update.
    const WORD slot = Appear(40, 0, 1234, 567, 31, "Sword");
    ASSERT_EQ(slot, 1);
    const GroundItemRecord& g = pGroundItemTable[slot];
    EXPECT_EQ(g.m_bUsed, 1);
    EXPECT_EQ(g.m_wId, 40);
    EXPECT_FLOAT_EQ(g.m_fX, 123.4f);
    EXPECT_FLOAT_EQ(g.m_fY, 56.7f);
    EXPECT_NEAR(g.m_fGroundZ, 12.0f, 1e-4f);
    EXPECT_EQ(g.m_bFalling, 0) << "without the drop flag it rests at once";
    EXPECT_EQ(g.m_fFallSpeed, 0.0f);
    EXPECT_NEAR(g.m_vPos.z, 12.0f, 1e-4f);
    EXPECT_FLOAT_EQ(g.m_vPos.x, 123.4f);
    EXPECT_EQ(GroundItemCount(g), 3);
    EXPECT_EQ(g.m_Item[5], 2);
    EXPECT_EQ(GroundItemColourClass(g), 2);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(g.m_Quad[k].nx, 1.0f);
        EXPECT_EQ(g.m_Quad[k].ny, 0.0f);
        EXPECT_EQ(g.m_Quad[k].color, 0xFFFFFFFFu);
        EXPECT_EQ(g.m_Quad[k].u, aItemIconSprites[31]->m_stCorner[k].u);
        EXPECT_EQ(g.m_Quad[k].v, aItemIconSprites[31]->m_stCorner[k].v);
    }
    // Icon 31 is the cell at (34, 30) of the 1024 x 1024 texture.
    EXPECT_NEAR(g.m_Quad[1].u * 1024.0f, 34.0f, 0.02f);
    EXPECT_NEAR(g.m_Quad[1].v * 1024.0f, 30.0f, 0.02f);
    // Corner 1 is the top left and corner 2 the bottom right: 34 + 32 = 66 across and 30 + 28 = 58
    // down.
    EXPECT_NEAR(g.m_Quad[2].u * 1024.0f, 66.0f, 0.02f);
    EXPECT_NEAR(g.m_Quad[2].v * 1024.0f, 58.0f, 0.02f);

    const WORD dropped = Appear(41, 1, 1000, 1000);
    EXPECT_EQ(pGroundItemTable[dropped].m_bFalling, 1);
    EXPECT_EQ(pGroundItemTable[dropped].m_fFallSpeed, 0.5f);
    // A dropped item starts 3.5 above the ground, here 12 + 3.5 = 15.5, with an upward speed of
    // 0.5.
    EXPECT_NEAR(pGroundItemTable[dropped].m_vPos.z, 15.5f, 1e-4f);

    // Off the floor there is no ground: the item rests 500 - 9999 down, as the terrain says.
    const WORD lost = Appear(42, 0, 9000, 9000);
    // The tolerance is wider here because neighbouring floats near -9499 are about 0.001 apart.
    EXPECT_NEAR(pGroundItemTable[lost].m_fGroundZ, 500.0f - 9999.0f, 1e-2f);
}

TEST_F(GroundItemTest, NamesEndInsideTheirFieldAndOutsideValuesAreSafe) {
    // The name field has 12 bytes and the last is kept for the terminator, so 11 can hold text.
    // Six two-byte characters need 12: the sixth would keep only its lead byte, so the name stops
    // after ten. With one letter in front, five whole characters fill the 11 exactly.
    struct Case {
        std::string wire;
        std::string kept;
    } cases[] = {
        {"Sword", "Sword"},
        {"ABCDEFGHIJKL", "ABCDEFGHIJK"},                     // fills the field: cut to 11
        {"\xA4\x40\xA4\x41\xA4\x42\xA4\x43\xA4\x44\xA4\x45", // six Big5 characters
         "\xA4\x40\xA4\x41\xA4\x42\xA4\x43\xA4\x44"},        // the sixth cannot end whole
        {"A\xA4\x40\xA4\x41\xA4\x42\xA4\x43\xA4\x44\xA4",
         "A\xA4\x40\xA4\x41\xA4\x42\xA4\x43\xA4\x44"},
        {"ABCDEFGHIJ\xA4\x40", "ABCDEFGHIJ"}, // a character cut at the end goes with it
    };
    WORD id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        const WORD slot = Appear(id++, 0, 10, 10, 0, c.wire);
        ASSERT_NE(slot, kGroundItemNone);
        const GroundItemRecord& g = pGroundItemTable[slot];
        EXPECT_EQ(std::string(GroundItemName(g)), c.kept);
    }

    // Icons outside the grid have no picture: the item is not taken in.
    EXPECT_EQ(Appear(50, 0, 10, 10, 1049), 6);
    EXPECT_EQ(Appear(51, 0, 10, 10, 1050), kGroundItemNone);
    EXPECT_EQ(Appear(52, 0, 10, 10, 65535), kGroundItemNone);
    // A refused item must leave no map entry behind, just as when the table is full.
    EXPECT_EQ(pGroundItemSlotMap[51], 0);

    // A grade outside the colour table reads as class 0; the block keeps what came.
    const std::string block = ItemBlock(3, 1, 200, "Ring", 0xBEEF, 0xCAFE);
    const WORD slot = GroundItemAppear(60, 0, 10, 10, reinterpret_cast<const BYTE*>(block.data()));
    ASSERT_NE(slot, kGroundItemNone);
    // The raw grade of 200 stays in the record; the limit is applied when the colour class is
    // asked for.
    EXPECT_EQ(pGroundItemTable[slot].m_Item[5], 200);
    EXPECT_EQ(GroundItemColourClass(pGroundItemTable[slot]), 0);
    EXPECT_EQ(memcmp(pGroundItemTable[slot].m_Item, block.data(), 8), 0) << "kept as it came";
}

TEST_F(GroundItemTest, ADroppedItemRisesToFiveAboveTheGroundAndLandsOnTheSixteenthUpdate) {
    FloorMake(20.0f);
    const WORD slot = Appear(3, 1, 1000, 1000);
    GroundItemRecord& g = pGroundItemTable[slot];
    // Heights above the ground after each update.
    const float want[] = {4.0f, 4.4f, 4.7f, 4.9f, 5.0f, 5.0f, 4.9f, 4.7f,
                          4.4f, 4.0f, 3.5f, 2.9f, 2.2f, 1.4f, 0.5f, 0.0f};
    // Each update adds the speed to the height and then lowers the speed by 0.1. From 3.5 the
    // steps are +0.5, +0.4 and so on, through 0 on the sixth update to -0.9 on the fifteenth,
    // which leaves 0.5. The sixteenth step of -1.0 would end below the ground, so the height is
    // set to the ground and the fall ends.
    for (int u = 0; u < 16; ++u) {
        GroundItemUpdate();
        SCOPED_TRACE(u + 1);
        EXPECT_NEAR(g.m_vPos.z - 20.0f, want[u], 2e-4f);
        EXPECT_EQ(g.m_bFalling, u < 15 ? 1 : 0);
    }
    EXPECT_EQ(g.m_vPos.z, g.m_fGroundZ) << "exactly on the ground";
    for (int u = 0; u < 5; ++u)
        GroundItemUpdate();
    EXPECT_EQ(g.m_vPos.z, g.m_fGroundZ) << "and it stays there";
}

TEST_F(GroundItemTest, ItemsGlintRedForFourUpdatesFirstThenFiveInEvery240) {
    const WORD slot = Appear(3);
    const GroundItemRecord& g = pGroundItemTable[slot];
    std::vector<int> glinting;
    for (int u = 1; u <= 500; ++u) {
        GroundItemUpdate();
        const DWORD c = g.m_Quad[0].color;
        for (int k = 1; k < 4; ++k)
            ASSERT_EQ(g.m_Quad[k].color, c);
        if (c == 0xFFF24C4C)
            glinting.push_back(u);
        else
            ASSERT_EQ(c, 0xFFFFFFFFu) << u;
    }
    // An update glints when its count modulo 240 is 0 to 4: 240 gives 0 and 244 gives 4. The first
    // run has only four updates because counting starts at 1.
    EXPECT_EQ(glinting,
              (std::vector<int>{1, 2, 3, 4, 240, 241, 242, 243, 244, 480, 481, 482, 483, 484}));
    EXPECT_EQ(g.m_wGlint, 500);
}

TEST_F(GroundItemTest, TheQuadFacesTheCameraAndTheItemIsListedWithItsDepth) {
    // A billboard turned a quarter about z and moved a little.
    D3DXMatrixRotationZ(&matBillboard, 1.5707964f);
    // D3DX multiplies row vectors, so the translation is in the fourth row and _41 moves x.
    matBillboard._41 = 0.5f;
    vViewDir = D3DXVECTOR3(0.0f, 2.0f, -1.0f);
    const WORD a = Appear(1, 0, 100, 200), b = Appear(2, 0, 300, 400);
    GroundItemUpdate();
    ASSERT_EQ(iGroundItemDrawNum, 2);
    const GroundItemRecord& g = pGroundItemTable[a];
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        D3DXVECTOR3 want;
        D3DXVECTOR3 c = vGroundItemCorner[k];
        D3DXVec3TransformCoord(&want, &c, &matBillboard);
        EXPECT_NEAR(g.m_Quad[k].x, want.x + g.m_vPos.x, 1e-4f);
        EXPECT_NEAR(g.m_Quad[k].y, want.y + g.m_vPos.y, 1e-4f);
        EXPECT_NEAR(g.m_Quad[k].z, want.z + g.m_vPos.z, 1e-4f);
    }
    // (1, 0, 1) turned a quarter about z is (0, 1, 1), then moved by 0.5 in x.
    EXPECT_NEAR(g.m_vLabel.x, g.m_vPos.x + 0.5f, 1e-4f);
    EXPECT_NEAR(g.m_vLabel.y, g.m_vPos.y + 1.0f, 1e-4f);
    EXPECT_NEAR(g.m_vLabel.z, g.m_vPos.z + 1.0f, 1e-4f);
    EXPECT_EQ(aGroundItemDrawList[0].m_iIndex, a);
    EXPECT_EQ(aGroundItemDrawList[1].m_iIndex, b);
    // Depth is the dot product of the view direction (0, 2, -1) with the position, hence twice y
    // less z.
    EXPECT_FLOAT_EQ(aGroundItemDrawList[1].m_fDepth,
                    2.0f * pGroundItemTable[b].m_vPos.y - pGroundItemTable[b].m_vPos.z);

    // The list counts only what is there now.
    GroundItemRemove(1);
    GroundItemUpdate();
    EXPECT_EQ(iGroundItemDrawNum, 1);
    // The remaining item moves up to draw entry 0 but keeps slot 2, so a draw entry's place is not
    // its slot.
    EXPECT_EQ(aGroundItemDrawList[0].m_iIndex, b);
}

TEST_F(GroundItemTest, WithoutTheTablesNothingHappens) {
    GlobalFree(pGroundItemTable), pGroundItemTable = nullptr;
    const std::string block = ItemBlock(1, 1, 0, "X");
    EXPECT_EQ(GroundItemAppear(1, 0, 1, 1, reinterpret_cast<const BYTE*>(block.data())),
              kGroundItemNone);
    GroundItemRemove(1);
    // A count left over from earlier must be zeroed even without a table, or it would still
    // announce five items to draw.
    iGroundItemDrawNum = 5;
    GroundItemUpdate();
    EXPECT_EQ(iGroundItemDrawNum, 0);
    EXPECT_EQ(GroundItemAt(1), nullptr);
}

} // namespace
