// The test server's fights, asked of the world scenario directly: a blow's answer and the
// monster's HP, hurt and death, monsters striking back, a skill's cast and release, a revive;
// and the combat messages it builds for the client's tests, read back at their sizes.
#include "tests/support/world_scenario_fixture.h"
#include "tools/testserver/world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace testserver;

constexpr unsigned kOwnId = kDemoOwnIdBase; // the first slot's character
constexpr unsigned kRabbit = kDemoMonsterIds[0];

std::vector<uint32_t> Codes(const std::vector<InGameMessage>& messages) {
    std::vector<uint32_t> codes;
    for (const InGameMessage& m : messages)
        codes.push_back(m.code);
    return codes;
}

class FightTest : public WorldScenarioTest {
  protected:
    std::vector<InGameMessage> Attack(unsigned target) {
        return Ask(PlayRequest(kCmAttack, U16(kOwnId) + U16(target)));
    }
};

TEST_F(FightTest, BlowsHurtTheMonsterUntilItDiesAndLeaves) {
    unsigned hp = 40, blows = 0;
    while (hp > 0) {
        ASSERT_LT(++blows, 10u);
        const std::vector<InGameMessage> m = Attack(kRabbit);
        ASSERT_EQ(Codes(m),
                  (std::vector<uint32_t>{kSmCombatMark, kSmAttack, kSmActorsHp, kSmActorMotions}));
        // The own blow with its number, as the client queues it.
        const std::string& a = m[1].payload;
        EXPECT_EQ(U16At(a, 0), kOwnId);
        EXPECT_EQ(U16At(a, 2), kRabbit);
        EXPECT_EQ(U16At(a, 4), 0u) << "mode";
        EXPECT_EQ(U16At(a, 6), 1u) << "a hit";
        const unsigned value = U16At(a, 10);
        EXPECT_GE(value, 8u);
        EXPECT_LE(value, 15u);
        hp = hp > value ? hp - value : 0;
        EXPECT_EQ(U16At(m[2].payload, 4), kRabbit);
        EXPECT_EQ(U16At(m[2].payload, 6), hp);
        EXPECT_EQ(U16At(m[2].payload, 8), 40u);
        EXPECT_EQ(m[3].payload, U32(1) + U16(kRabbit) + U16(3)) << "the hurt motion";
    }
    // Dead: no more blows are answered; the death comes with the next step, the leave later,
    // and it comes back whole.
    EXPECT_TRUE(Attack(kRabbit).empty());
    const std::vector<InGameMessage> step = Step();
    const InGameMessage* death = MessageFind(step, kSmActorDeath);
    ASSERT_NE(death, nullptr);
    EXPECT_EQ(death->payload, U16(kRabbit) + U16(1));
    bool left = false, back = false;
    for (int i = 0; i < 20 && !back; ++i)
        for (const InGameMessage& m : Step()) {
            if (m.code == kSmActorsLeave && U16At(m.payload, 4) == kRabbit) left = true;
            if (m.code == kSmMonsterAppear && U16At(m.payload, 0) == kRabbit) {
                EXPECT_TRUE(left);
                EXPECT_EQ(U16At(m.payload, 40), 40u) << "back with its whole HP";
                back = true;
            }
        }
    EXPECT_TRUE(back);
    // Others are not monsters to fight.
    EXPECT_TRUE(Attack(kDemoOtherPlayerId).empty());
    EXPECT_TRUE(Attack(kDemoNpcIds[0]).empty());
}

TEST_F(FightTest, AnAttackedMonsterStrikesBackUntilTheOwnCharacterFalls) {
    Attack(kDemoMonsterIds[1]);
    unsigned hp = 120;
    int strikes = 0;
    for (int i = 0; i < 200 && hp > 0; ++i) {
        for (const InGameMessage& m : Step()) {
            if (m.code == kSmAttack && U16At(m.payload, 0) == kDemoMonsterIds[1]) {
                EXPECT_EQ(U16At(m.payload, 2), kOwnId);
                const unsigned v = U16At(m.payload, 10);
                EXPECT_GE(v, 2u);
                EXPECT_LE(v, 5u);
                hp = hp > v ? hp - v : 0;
                ++strikes;
            }
            if (m.code == kSmActorsHp && U16At(m.payload, 4) == kOwnId) {
                EXPECT_EQ(U16At(m.payload, 6), hp);
            }
        }
    }
    EXPECT_EQ(hp, 0u);
    EXPECT_GE(strikes, 24);
    // Fallen: told once, then no more strikes, and the revive stands it up at half its HP.
    bool again = false;
    for (int i = 0; i < 6; ++i)
        for (const InGameMessage& m : Step())
            again = again || m.code == kSmAttack;
    EXPECT_FALSE(again);
    EXPECT_TRUE(Attack(kDemoMonsterIds[2]).empty()) << "the dead strike no one";
    const std::vector<InGameMessage> up = Ask(PlayRequest(kCmRevive, ""));
    ASSERT_EQ(Codes(up), (std::vector<uint32_t>{kSmActorDeath, kSmActorsHp}));
    EXPECT_EQ(up[0].payload, U16(kOwnId) + U16(0));
    EXPECT_EQ(U16At(up[1].payload, 6), 75u);
    EXPECT_TRUE(Ask(PlayRequest(kCmRevive, "")).empty()) << "only the dead revive";
}

TEST_F(FightTest, ASkillIsCastThenReleasedOnItsTargets) {
    // On the ground between two slimes at their homes: the cast, then with the next step its
    // release on both, before anyone wanders off.
    const std::vector<InGameMessage> cast = Ask(PlayRequest(
        kCmUseSkill, U16(kOwnId) + U16(7) + U8(1) + U8(30) + U16(9999) + U16(132) + U16(127)));
    ASSERT_EQ(Codes(cast), (std::vector<uint32_t>{kSmCombatMark, kSmCastBegin}));
    EXPECT_EQ(cast[1].payload, U16(kOwnId) + U16(3) + U8(7) + U8(30 % 12) + U16(9999) + U16(132) +
                                   U16(127) + U16(0) + U16(5));
    std::vector<InGameMessage> step = Step();
    const InGameMessage* effect = MessageFind(step, kSmSkillEffect);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(U16At(effect->payload, 10), 3u) << "the radius";
    ASSERT_EQ(static_cast<unsigned char>(effect->payload[5]), 2u);
    EXPECT_EQ(U16At(effect->payload, 12), kDemoMonsterIds[1]);
    EXPECT_EQ(U16At(effect->payload, 16), kDemoMonsterIds[3]);
    EXPECT_EQ(MessageFind(Step(), kSmSkillEffect), nullptr) << "released once";
    // On the rabbit: the value on it, its HP and its hurt.
    Ask(PlayRequest(kCmUseSkill, U16(kOwnId) + U16(2) + U8(3) + U8(21) + U16(kRabbit) + U32(0)));
    step = Step();
    effect = MessageFind(step, kSmSkillEffect);
    ASSERT_NE(effect, nullptr);
    const std::string& e = effect->payload;
    EXPECT_EQ(U16At(e, 0), kOwnId);
    EXPECT_EQ(U16At(e, 2), 21u);
    EXPECT_EQ(static_cast<unsigned char>(e[4]), 3u);
    ASSERT_EQ(static_cast<unsigned char>(e[5]), 1u);
    EXPECT_EQ(U16At(e, 12), kRabbit);
    EXPECT_GE(U16At(e, 14), 12u);
    EXPECT_LE(U16At(e, 14), 21u);
    const InGameMessage* hp = MessageFind(step, kSmActorsHp);
    ASSERT_NE(hp, nullptr);
    EXPECT_EQ(U16At(hp->payload, 6), 40u - U16At(e, 14));
    // On oneself: the own character is the target, with nothing shown.
    Ask(PlayRequest(kCmUseSkill, U16(kOwnId) + U16(5) + U8(1) + U8(5) + U16(kOwnId) + U32(0)));
    step = Step();
    effect = MessageFind(step, kSmSkillEffect);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->payload.substr(12), U16(kOwnId) + U16(0));
}

TEST_F(FightTest, RequestsThatBreakTheirLayoutAreRefused) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"an attack for another", PlayRequest(kCmAttack, U16(kOwnId + 1) + U16(kRabbit))},
        {"an inventory slot of 30", PlayRequest(kCmUseItem, U16(kOwnId) + U16(30))},
        {"a learned-skill slot of 30", PlayRequest(114, U16(kOwnId) + U16(30))},
        {"stat 5", PlayRequest(113, U16(kOwnId) + U16(5))},
        {"emote 25", PlayRequest(kCmEmote, U16(kOwnId) + U16(25))},
        {"a ground skill on an actor id",
         PlayRequest(kCmUseSkill, U16(kOwnId) + U16(7) + U8(1) + U8(30) + U16(kRabbit) + U32(0))},
        {"a skill on target kind 4",
         PlayRequest(kCmUseSkill, U16(kOwnId) + U16(4) + U8(1) + U8(30) + U16(kRabbit) + U32(0))},
        {"a buy of nothing", PlayRequest(106, U16(2001) + U16(1) + U16(11) + U16(0))},
        {"a friend removal with padding",
         PlayRequest(138, U16(kOwnId) + U16(1) + std::string(8, '\0'))},
        {"a trade offer with padding",
         PlayRequest(129, std::string(34, '\0') + U8(1) + std::string(17, '\0'))},
        {"a turn past a full turn", PlayRequest(kCmTurn, U16(kOwnId) + U16(6284))},
        {"an item on an id of 17 bits", PlayRequest(125, U16(kOwnId) + U16(1) + U32(0x10000))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        EXPECT_TRUE(Ask(c.bytes, &why).empty());
        EXPECT_NE(why, "");
    }
    // The emote and the item used are answered.
    const std::vector<InGameMessage> emote = Ask(PlayRequest(kCmEmote, U16(kOwnId) + U16(24)));
    ASSERT_EQ(Codes(emote), std::vector<uint32_t>{kSmActorEmotion});
    EXPECT_EQ(emote[0].payload, U16(kOwnId) + U8(24) + U8(0));
    EXPECT_EQ(Codes(Ask(PlayRequest(kCmUseItem, U16(kOwnId) + U16(29)))),
              std::vector<uint32_t>{kSmActorEffect});
}

// Every combat message the server builds, read back at the size its code gives; the cut and
// grown variants end the read where the client's batch would.
TEST(CombatMessages, ReadBackAtTheirSizes) {
    const unsigned look[6] = {1, 2, 3, 4, 5, 6};
    SkillEffect skill;
    skill.targets = {{1, 2}, {3, 4}};
    RangedAttack shot;
    shot.targets = {{1, 2}};
    struct Case {
        std::string message;
        uint32_t code;
        size_t payload;
    };
    const std::vector<Case> cases = {
        {CombatMarkMessage(), 202, 0},
        {ActorEffectMessage(1, 2), 230, 4},
        {GroundEffectMessage(1, 2.5f, 3.5f), 231, 12},
        {HitEffectMessage({}), 232, 12},
        {AttackMessage({}), 233, 12},
        {ActorMotionsMessage({{1, 2}, {3, 4}}), 234, 12},
        {TargetClearMessage(), 235, 0},
        {CastBeginMessage({}), 236, 16},
        {SkillEffectMessage(skill), 237, 20},
        {CastCancelMessage(1), 238, 4},
        {ActorEmotionMessage(1, 2), 239, 4},
        {SystemSoundMessage(), 240, 0},
        {ActorLooksMessage(1, look), 241, 8},
        {ActorDeathMessage(1, 1), 242, 4},
        {ActorsHpMessage({{1, 2, 3}}), 254, 12},
        {RangedAttackMessage(shot), 284, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ASSERT_EQ(c.message.size(), 4 + c.payload);
        const std::vector<InGameMessage> m = BatchSplit(Batch(c.message + Msg(kSmPing2)));
        ASSERT_EQ(Codes(m), (std::vector<uint32_t>{c.code, kSmPing2}));
        EXPECT_EQ(m[0].payload.size(), c.payload);
        // Grown by a ping's code, the ping is read behind it; cut short, the read ends.
        EXPECT_EQ(Codes(BatchSplit(Batch(MessageGrown(c.message, Msg(kSmPing))))),
                  (std::vector<uint32_t>{c.code, kSmPing}));
        if (c.payload > 0) {
            EXPECT_EQ(BatchSplit(Batch(MessageCut(c.message, 1)))[0].payload.size(), c.payload - 1);
        }
    }
    // The counts a test may send in place of the lists' own.
    skill.countOverride = 25;
    EXPECT_EQ(SkillEffectMessage(skill).substr(4 + 5, 1), U8(25));
    shot.countOverride = 0;
    EXPECT_EQ(RangedAttackMessage(shot).substr(4 + 2, 2), U16(0));
    EXPECT_EQ(ActorMotionsMessage({}, 7).substr(4), U32(7));
    float x;
    const std::string ground = GroundEffectMessage(6, 120.25f, 3.0f);
    memcpy(&x, ground.data() + 8, 4);
    EXPECT_FLOAT_EQ(x, 120.25f);
}

} // namespace
