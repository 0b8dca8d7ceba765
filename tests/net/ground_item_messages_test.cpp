// The ground-item messages inside the in-game batch: items placed in any client state, lists of
// ids taken away, and what a message cut short or out of range does to the batch.
#include "net/world_messages.h"
#include "shell/state.h"
#include "tests/support/net_world_fixture.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string U16(WORD v) {
    return std::string{char(v & 0xFF), char(v >> 8)};
}
std::string U32(DWORD v) {
    return U16(WORD(v & 0xFFFF)) + U16(WORD(v >> 16));
}
std::string Appear(WORD id, WORD drop, WORD x, WORD y, WORD icon, const std::string& name,
                   BYTE count = 1, BYTE grade = 0) {
    std::string block = U16(0x1234) + U16(icon) + char(count) + char(grade) + U16(0x5678);
    std::string field = name.substr(0, 12);
    field.resize(12, '\0');
    return U32(SM_GROUND_ITEM_APPEAR) + U16(id) + U16(drop) + U16(x) + U16(y) + block + field;
}
std::string Leave(const std::vector<WORD>& ids, DWORD claimed = 0xFFFFFFFF) {
    std::string m = U32(SM_GROUND_ITEMS_LEAVE) + U32(claimed == 0xFFFFFFFF ? ids.size() : claimed);
    for (WORD id : ids)
        m += U16(id);
    return m;
}

class GroundItemMessagesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        NetWorldTablesMake();
        iClientState = STATE_MAP_WAIT;
    }
    void TearDown() override {
        NetWorldTablesFree();
        iClientState = 0;
    }
};

TEST_F(GroundItemMessagesTest, ItemsAppearInAnyStateAndLeaveByTheirIds) {
    ASSERT_EQ(Appear(7, 1, 1005, 2010, 31, "Sword", 3, 2).size(), 4u + 28u);
    EXPECT_EQ(NetWorldBatch(Appear(7, 1, 1005, 2010, 31, "Sword", 3, 2) +
                            Appear(9, 0, 10, 20, 40, "ABCDEFGHIJKLMNOP")),
              1u);
    const WORD a = GroundItemSlotFind(7), b = GroundItemSlotFind(9);
    ASSERT_EQ(a, 1);
    ASSERT_EQ(b, 2);
    const GroundItemRecord& g = pGroundItemTable[a];
    EXPECT_FLOAT_EQ(g.m_fX, 100.5f);
    EXPECT_FLOAT_EQ(g.m_fY, 201.0f);
    EXPECT_EQ(g.m_bFalling, 1);
    const BYTE head[8] = {0x34, 0x12, 31, 0, 3, 2, 0x78, 0x56};
    EXPECT_EQ(memcmp(g.m_Item, head, sizeof head), 0) << "the block as it came";
    EXPECT_EQ(GroundItemIcon(g), 31);
    EXPECT_EQ(GroundItemCount(g), 3);
    EXPECT_EQ(GroundItemColourClass(g), 2);
    EXPECT_STREQ(GroundItemName(g), "Sword");
    EXPECT_STREQ(GroundItemName(pGroundItemTable[b]), "ABCDEFGHIJK") << "ended inside its field";

    iClientState = STATE_PLAY;
    EXPECT_EQ(NetWorldBatch(Leave({8, 7, 600}) + Appear(11, 0, 10, 10, 1, "Ring")), 1u)
        << "ids not there are passed over; the next message is read";
    EXPECT_EQ(GroundItemSlotFind(7), kGroundItemNone);
    EXPECT_EQ(pGroundItemSlotMap[7], 0);
    EXPECT_EQ(GroundItemSlotFind(9), 2);
    EXPECT_EQ(GroundItemSlotFind(11), 1) << "the freed slot is taken first";
    EXPECT_EQ(NetWorldBatch(Leave({})), 1u);
}

TEST_F(GroundItemMessagesTest, OutOfRangeItemsAreSkippedAndShortMessagesEndTheBatch) {
    // An id of 500 or more and an icon outside the grid change nothing; the batch goes on.
    EXPECT_EQ(NetWorldBatch(Appear(500, 0, 1, 1, 1, "A") + Appear(3, 0, 1, 1, 1050, "B") +
                            Appear(4, 0, 1, 1, 1049, "C")),
              1u);
    EXPECT_EQ(GroundItemSlotFind(3), kGroundItemNone);
    EXPECT_EQ(GroundItemSlotFind(4), 1) << "the first slot: the two before took none";

    // An appear cut short, and a leave whose count claims more ids than the batch holds,
    // fail the batch without touching the table.
    const std::string shortAppear = Appear(5, 0, 1, 1, 1, "D").substr(0, 4 + 27);
    EXPECT_EQ(NetWorldBatch(shortAppear), 0u);
    EXPECT_EQ(GroundItemSlotFind(5), kGroundItemNone);
    EXPECT_EQ(NetWorldBatch(Leave({4}, 2)), 0u);
    EXPECT_EQ(NetWorldBatch(Leave({4}, 0x80000000u)), 0u);
    EXPECT_EQ(GroundItemSlotFind(4), 1);
}

} // namespace
