// The test server's items and arrows, asked of the world scenario directly: a slain monster's
// drop, picking it up (only near it, once, into the first free inventory slot, kept in the
// world data after), items left behind by a map change, the archer's arrows, and the
// ground-item messages read back at their sizes.
#include "tools/demodata/demo_world.h"
#include "tools/testserver/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace testserver;

constexpr unsigned kOwnId = kDemoOwnIdBase;
constexpr unsigned kRabbit = kDemoMonsterIds[0];

std::string Play(uint32_t sub, const std::string& body) {
    return U32(kGameRequestClass) + U32(sub) + body;
}

unsigned U16At(const std::string& s, size_t at) {
    return static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8);
}

const InGameMessage* Find(const std::vector<InGameMessage>& messages, uint32_t code) {
    for (const InGameMessage& m : messages)
        if (m.code == code) return &m;
    return nullptr;
}

class GroundItemServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WorldScript script;
        script.stepMs = 0;
        scenario_ = WorldScenario(script);
        for (const std::string& r : {Msg(5, "OrvaneClient" + U8(1) + U8(0) + U8(0)),
                                     Msg(7, Text("account", 20) + Text("secret", 10)),
                                     Msg(31, U8(0)), Msg(42, U8(1)), Msg(44)})
            Ask(r);
    }
    std::vector<InGameMessage> Ask(const std::string& bytes) {
        Request r{1, ReadU32(bytes, 0), bytes, ""};
        if (r.code == kGameRequestClass) r.sub = ReadU32(bytes, 4);
        r.problem = RequestCheck(1, r);
        EXPECT_EQ(r.problem, "");
        std::vector<Action> out;
        std::string refusal;
        scenario_.respond(r, &out, &refusal);
        EXPECT_EQ(refusal, "");
        return out.empty() ? std::vector<InGameMessage>{} : BatchSplit(out[0].bytes);
    }
    std::vector<InGameMessage> Step() {
        std::vector<Action> out;
        scenario_.step(1, &out);
        return out.empty() ? std::vector<InGameMessage>{} : BatchSplit(out[0].bytes);
    }
    // Blows at the monster until it has no HP left; then the step that tells its death.
    std::vector<InGameMessage> Slay(unsigned id) {
        for (int blow = 0; blow < 10; ++blow) {
            const std::vector<InGameMessage> m = Ask(Play(kCmAttack, U16(kOwnId) + U16(id)));
            if (m.empty()) break;
        }
        return Step();
    }
    std::vector<InGameMessage> PickUp(unsigned id) {
        return Ask(Play(kCmPickUp, U16(kOwnId) + U16(id)));
    }
    std::vector<InGameMessage> WalkTo(unsigned x, unsigned z) {
        return Ask(Play(kCmWalk, U16(kOwnId) + U16(x) + U16(z) + U16(0)));
    }
    Scenario scenario_;
};

TEST_F(GroundItemServerTest, ASlainMonsterDropsItsItemWhichTheOwnCharacterPicksUpNearby) {
    const std::vector<InGameMessage> death = Slay(kRabbit);
    ASSERT_NE(Find(death, kSmActorDeath), nullptr);
    const InGameMessage* drop = Find(death, kSmGroundItemAppear);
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
    const InGameMessage* next = Find(second, kSmGroundItemAppear);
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
    Ask(Play(kCmAttack, U16(kOwnId) + U16(kDemoArcherId)));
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
