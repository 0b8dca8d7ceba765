// The test server's items and arrows, asked of the world scenario directly: a slain monster's
// drop, picking it up (only near it, once, into the first free inventory slot, kept in the
// world data after), items left behind by a map change, the archer's arrows, and the
// ground-item messages read back at their sizes.
#include "tools/demodata/demo_world.h"
#include "tests/support/world_scenario_fixture.h"
#include "tools/testserver/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace testserver;

constexpr unsigned kOwnId = kDemoOwnIdBase;
constexpr unsigned kRabbit = kDemoMonsterIds[0];

class GroundItemServerTest : public WorldScenarioTest {
  protected:
    // Blows at the monster until it has no HP left; then the step that tells its death.
    std::vector<InGameMessage> Slay(unsigned id) {
        for (int blow = 0; blow < 10; ++blow) {
            const std::vector<InGameMessage> m = Ask(PlayRequest(kCmAttack, U16(kOwnId) + U16(id)));
            if (m.empty()) break;
        }
        return Step();
    }
    std::vector<InGameMessage> PickUp(unsigned id) {
        return Ask(PlayRequest(kCmPickUp, U16(kOwnId) + U16(id)));
    }
    std::vector<InGameMessage> WalkTo(unsigned x, unsigned z) {
        return Ask(PlayRequest(kCmWalk, U16(kOwnId) + U16(x) + U16(z) + U16(0)));
    }
};

TEST_F(GroundItemServerTest, ASlainMonsterDropsItsItemWhichTheOwnCharacterPicksUpNearby) {
    const std::vector<InGameMessage> death = Slay(kRabbit);
    ASSERT_NE(MessageFind(death, kSmActorDeath), nullptr);
    const InGameMessage* drop = MessageFind(death, kSmGroundItemAppear);
    ASSERT_NE(drop, nullptr) << "its drop comes with its death";
    const std::string& p = drop->payload;
    ASSERT_EQ(p.size(), 28u);
    const unsigned id = U16At(p, 0);
    EXPECT_EQ(id, 1u);
    EXPECT_EQ(U16At(p, 2), 1u) << "it falls from above";
    EXPECT_EQ(U16At(p, 4), 1245u) << "at the rabbit's feet, at home (124, 124)";
    EXPECT_EQ(U16At(p, 6), 1245u);
    EXPECT_EQ(U16At(p, 8), kDemoDropItems[0]);
    EXPECT_EQ(U16At(p, 10), kDemoDropItems[0]) << "the icon";
    EXPECT_EQ(static_cast<unsigned char>(p[12]), 1u) << "one of it";
    std::string name;
    for (const ItemNameLine& n : DemoItemNames())
        if (n.index == static_cast<int>(kDemoDropItems[0])) name = n.shortName;
    ASSERT_FALSE(name.empty());
    EXPECT_EQ(p.substr(16, name.size()), name) << "the demo item's name, Big5";
    EXPECT_EQ(p[16 + name.size()], '\0');

    // From the start (128, 126) it lies 4 units off: too far.
    EXPECT_TRUE(PickUp(id).empty());
    WalkTo(125, 125);
    EXPECT_TRUE(PickUp(id + 1).empty()) << "no such item";
    const std::vector<InGameMessage> got = PickUp(id);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].code, kSmGroundItemsLeave);
    EXPECT_EQ(got[0].payload, U32(1) + U16(id));
    EXPECT_EQ(got[1].code, kSmInventory);
    // Slot 3 is the first the demo's inventory leaves free.
    EXPECT_EQ(got[1].payload, U16(1) + U16(0) + U16(3) + U16(0) + U16(kDemoDropItems[0]) +
                                  U16(kDemoDropItems[0]) + U8(2) + U8(0) + U8(1) + U8(0));
    EXPECT_TRUE(PickUp(id).empty()) << "only once";

    // The world data asked again holds it.
    const std::vector<InGameMessage> inventory = Ask(Msg(42, U8(4)));
    ASSERT_EQ(inventory.size(), 1u);
    EXPECT_EQ(U16At(inventory[0].payload, 0), 5u) << "four items and the picked one";

    // The next drop takes the next id; a map change leaves it behind.
    const std::vector<InGameMessage> second = Slay(kDemoMonsterIds[1]);
    const InGameMessage* next = MessageFind(second, kSmGroundItemAppear);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(U16At(next->payload, 0), 2u);
    std::vector<Action> out;
    scenario_.command(1, "map", &out);
    Ask(Msg(43));
    Ask(Msg(44));
    WalkTo(U16At(next->payload, 4) / 10, U16At(next->payload, 6) / 10);
    EXPECT_TRUE(PickUp(2).empty()) << "left on the other map";
}

TEST_F(GroundItemServerTest, TheArcherShootsArrowsBackWhereOthersStrikeBlows) {
    Ask(PlayRequest(kCmAttack, U16(kOwnId) + U16(kDemoArcherId)));
    int arrows = 0;
    for (int i = 0; i < 8; ++i)
        for (const InGameMessage& m : Step()) {
            EXPECT_FALSE(m.code == kSmAttack && U16At(m.payload, 0) == kDemoArcherId);
            if (m.code != kSmRangedAttack) continue;
            ++arrows;
            const std::string& r = m.payload;
            ASSERT_EQ(r.size(), 20u);
            EXPECT_EQ(U16At(r, 0), kDemoArcherId);
            EXPECT_EQ(U16At(r, 2), 1u) << "one target";
            EXPECT_EQ(r[4], '\0') << "an arrow";
            EXPECT_EQ(r[5], '\1') << "a normal hit";
            EXPECT_EQ(r[6], '\1') << "its value shown";
            EXPECT_EQ(U16At(r, 16), kOwnId);
            EXPECT_GE(U16At(r, 18), 2u);
            EXPECT_LE(U16At(r, 18), 5u);
        }
    EXPECT_EQ(arrows, 4) << "every second step";
}

TEST(GroundItemMessages, TheEncodersSizesAndTheSplitAgree) {
    GroundItem g;
    g.id = 7;
    g.name = "ABCDEFGHIJKLMNOP"; // cut to the field
    const std::string appear = GroundItemAppearMessage(g);
    EXPECT_EQ(appear.size(), 4u + 28u);
    EXPECT_EQ(appear.substr(4 + 16), "ABCDEFGHIJKL") << "12 bytes, no NUL";
    const std::string leave = GroundItemsLeaveMessage({1, 2, 3});
    EXPECT_EQ(leave.size(), 4u + 4u + 6u);
    const std::vector<InGameMessage> split =
        BatchSplit(Batch(appear + leave + GroundItemsLeaveMessage({}) + Msg(kSmPing)));
    ASSERT_EQ(split.size(), 4u);
    EXPECT_EQ(split[1].payload, U32(3) + U16(1) + U16(2) + U16(3));
    EXPECT_EQ(split[3].code, kSmPing);
    EXPECT_EQ(GroundItemsLeaveMessage({4}, 100).size(), 4u + 4u + 2u) << "a count that lies";
}

} // namespace
