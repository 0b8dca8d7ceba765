// The test server's world on its own: the requests of play taken apart by class and
// sub-code, and what the world answers to each step of a client's road, asked of the scenario
// directly so that every batch can be read message by message.
#include "tools/testserver/world.h"

#include "tools/demodata/demo_maps.h"
#include "tools/testserver/chat.h"
#include "world/sprite_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace testserver;

std::string Play(uint32_t sub, const std::string& body) {
    return U32(kGameRequestClass) + U32(sub) + body;
}

Request RequestOf(int connection, const std::string& bytes) {
    Request r{connection, ReadU32(bytes, 0), bytes, ""};
    if (r.code == kGameRequestClass) r.sub = ReadU32(bytes, 4);
    r.problem = RequestCheck(1, r);
    return r;
}

using InGame = InGameMessage;

unsigned U16At(const std::string& s, size_t at) {
    return static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8);
}

std::vector<InGame> Split(const std::string& frame) {
    return BatchSplit(frame);
}

std::vector<uint32_t> Codes(const std::vector<InGame>& messages) {
    std::vector<uint32_t> codes;
    for (const InGame& m : messages)
        codes.push_back(m.code);
    return codes;
}

class WorldServerTest : public ::testing::Test {
  protected:
    void Make(WorldScript script) {
        script.stepMs = 0;
        scenario_ = WorldScenario(script);
    }
    // The scenario's answer to one request of connection 1: its frames' bodies.
    std::vector<std::string> Ask(const std::string& bytes, std::string* refusal = nullptr) {
        std::vector<Action> out;
        std::string why;
        const Request r = RequestOf(1, bytes);
        if (!r.problem.empty()) why = r.problem;
        if (why.empty()) scenario_.respond(r, &out, &why);
        if (refusal) *refusal = why;
        EXPECT_TRUE(refusal || why.empty()) << why;
        return Bodies(out);
    }
    std::vector<std::string> Step() {
        std::vector<Action> out;
        scenario_.step(1, &out);
        return Bodies(out);
    }
    std::vector<std::string> Command(const std::string& c) {
        std::vector<Action> out;
        scenario_.command(1, c, &out);
        return Bodies(out);
    }
    static std::vector<std::string> Bodies(const std::vector<Action>& actions) {
        std::vector<std::string> bodies;
        for (const Action& a : actions)
            if (a.kind == Action::kFrame) bodies.push_back(a.bytes);
        return bodies;
    }
    // Logged in and the character of slot chosen.
    void Enter(unsigned slot) {
        Ask(Msg(5, "OrvaneClient" + U8(1) + U8(0) + U8(0)));
        Ask(Msg(7, Text("account", 20) + Text("secret", 10)));
        Ask(Msg(31, U8(slot)));
    }
    // Into the world with all its data: the first batch of the world, split.
    std::vector<InGame> IntoTheWorld(unsigned slot) {
        Enter(slot);
        Ask(Msg(42, U8(1)));
        const std::vector<std::string> world = Ask(Msg(44));
        EXPECT_EQ(world.size(), 1u);
        return world.empty() ? std::vector<InGame>{} : Split(world[0]);
    }
    Scenario scenario_;
};

TEST(GameRequests, SizedByClassAndSubCode) {
    struct Case {
        const char* what;
        std::string bytes;
        size_t size;
        bool sound;
    };
    const Case cases[] = {
        {"a walk", Play(101, U16(1000) + U16(5) + U16(6) + U16(0)), 16, true},
        {"a walk with padding", Play(101, U16(1000) + U16(5) + U16(6) + U16(1)), 16, false},
        {"a chat of 5", Play(100, U16(1000) + U16(5) + "hello"), 17, true},
        {"a chat of 0", Play(100, U16(1000) + U16(0)), 12, true},
        {"a buy of 2", Play(106, U16(2001) + U16(2) + std::string(8, '\1')), 20, true},
        {"a personal-shop buy of 1", Play(149, U16(500) + U16(1) + std::string(4, '\1')), 16, true},
        {"a turn", Play(132, U16(1000) + U16(3141)), 12, true},
        {"a shop opened", Play(146, U32(1000) + std::string(8, '\xFF') + std::string(32, '\0')), 52,
         true},
        {"a shop row with a slot but no price", Play(146, U32(1000) + std::string(40, '\0')), 52,
         false},
        {"a trade offer", Play(129, std::string(52, '\0')), 60, true},
        {"sub-code 139 is never sent", Play(139, std::string(4, '\0')), SIZE_MAX, false},
        {"sub-code 99", Play(99, ""), SIZE_MAX, false},
        {"sub-code 151", Play(151, ""), SIZE_MAX, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GameRequestSize(c.bytes), c.size);
        const Request r = RequestOf(1, c.size == SIZE_MAX ? c.bytes : c.bytes.substr(0, c.size));
        EXPECT_EQ(r.problem.empty(), c.sound) << r.problem;
    }
    // Too few bytes to tell, and one too few or too many.
    EXPECT_EQ(GameRequestSize(U32(50) + U32(100) + U16(1000)), 0u);
    EXPECT_EQ(GameRequestSize(U32(50)), 0u);
    EXPECT_FALSE(RequestOf(1, Play(101, std::string(7, '\0'))).problem.empty());
    EXPECT_FALSE(RequestOf(1, Play(102, std::string(5, '\0'))).problem.empty());
    EXPECT_TRUE(RequestOf(1, Msg(43)).problem.empty()) << "ready for the re-entry";
    EXPECT_FALSE(RequestOf(1, Msg(43, U8(0))).problem.empty());
    EXPECT_FALSE(RequestOf(1, Msg(99)).problem.empty()) << "no request of the game connection";
    // Several requests of one queue are split by their sizes.
    const std::string two = Play(100, U16(1000) + U16(2) + "hi") + Play(101, std::string(8, '\0'));
    EXPECT_EQ(RequestSize(RequestSizesDefault(), two), 14u);
    EXPECT_EQ(RequestSize(RequestSizesDefault(), two.substr(14)), 16u);
    EXPECT_EQ(RequestSize(RequestSizesDefault(), Msg(43) + Msg(44)), 4u);
    EXPECT_TRUE(GameRequestNamesOwnId(101));
    EXPECT_TRUE(GameRequestNamesOwnId(109));
    EXPECT_FALSE(GameRequestNamesOwnId(106));
    EXPECT_FALSE(GameRequestNamesOwnId(139));
}

TEST_F(WorldServerTest, TheWorldDataOfTheChosenCharacter) {
    Make(WorldScript{});
    std::string why;
    Enter(2);
    // The first part answers with all four, the entry naming the slot's character exactly.
    std::vector<std::string> b = Ask(Msg(42, U8(1)));
    ASSERT_EQ(b.size(), 1u);
    std::vector<InGame> m = Split(b[0]);
    ASSERT_EQ(Codes(m),
              (std::vector<uint32_t>{kSmEnterWorld, kSmSkillList, kSmEquipment, kSmInventory}));
    const std::string& e = m[0].payload;
    EXPECT_EQ(U16At(e, 0), kDemoOwnIdBase + 2);
    EXPECT_EQ(e.substr(4, 16), Text("Second", 16));
    EXPECT_EQ(static_cast<unsigned char>(e[60]), 11u) << "head model";
    EXPECT_EQ(static_cast<unsigned char>(e[61]), 2u) << "head colour";
    EXPECT_EQ(static_cast<unsigned char>(e[62]), 7u) << "body model";
    EXPECT_EQ(static_cast<unsigned char>(e[66]), 1u) << "the slot's map";
    EXPECT_EQ(U16At(e, 68), kDemoStartX);
    EXPECT_EQ(U16At(e, 70), kDemoStartZ);
    EXPECT_EQ(static_cast<unsigned char>(e[67]), 3u) << "three map points";
    EXPECT_EQ(U16At(m[2].payload, 2), 0u) << "the lists end with flag 0";
    // The later parts, asked again, one each; part 0 is the keep-alive and has no answer.
    EXPECT_EQ(Split(Ask(Msg(42, U8(2)))[0])[0].code, kSmSkillList);
    EXPECT_EQ(Split(Ask(Msg(42, U8(3)))[0])[0].code, kSmEquipment);
    EXPECT_EQ(Split(Ask(Msg(42, U8(4)))[0])[0].code, kSmInventory);
    EXPECT_TRUE(Ask(Msg(42, U8(0))).empty());

    // One part at a time when the script says so.
    WorldScript one;
    one.partsTogether = false;
    Make(one);
    Enter(0);
    ASSERT_EQ(Split(Ask(Msg(42, U8(1)))[0]).size(), 1u);
}

TEST_F(WorldServerTest, WhatTheWorldRefuses) {
    Make(WorldScript{});
    std::string why;
    Ask(Msg(42, U8(1)), &why);
    EXPECT_EQ(why, "before the login was accepted");
    Ask(Msg(5, "OrvaneClient" + U8(1) + U8(0) + U8(0)));
    Ask(Msg(7, Text("account", 20) + Text("secret", 10)));
    EXPECT_TRUE(Ask(Msg(42, U8(1)), &why).empty());
    EXPECT_EQ(why, "world data before a character was chosen");
    Ask(Msg(31, U8(1)), &why);
    EXPECT_EQ(why, "slot 1 is empty");
    Ask(Msg(31, U8(0)));
    Ask(Msg(43), &why);
    EXPECT_EQ(why, "ready for a re-entry without a map change");
    Ask(Play(101, U16(1000) + U16(130) + U16(126) + U16(0)), &why);
    EXPECT_EQ(why, "a request of play outside the world");
    Ask(Msg(42, U8(1)));
    Ask(Msg(44));
    Ask(Play(101, U16(1001) + U16(130) + U16(126) + U16(0)), &why);
    EXPECT_EQ(why, "own id 1001 in place of 1000");
    Ask(Play(101, U16(1000) + U16(130) + U16(126) + U16(0)), &why);
    EXPECT_EQ(why, "");
}

TEST_F(WorldServerTest, TheWorldAppearsOnTheCentreSquare) {
    Make(WorldScript{});
    const std::vector<InGame> m = IntoTheWorld(0);
    std::vector<uint32_t> want = {kSmNpcAppear, kSmNpcAppear};
    want.insert(want.end(), 4, kSmMonsterAppear);
    want.insert(want.end(), {kSmPlayerAppear, kSmActorTeam, kSmActorPlace, kSmNpcAppear});
    ASSERT_EQ(Codes(m), want);
    const DemoMap& map = *DemoMapFind(10);
    for (const InGame& g : m) {
        size_t xAt = g.code == kSmNpcAppear ? 20 : g.code == kSmMonsterAppear ? 24 : 20;
        if (g.code == kSmActorPlace) xAt = 2;
        if (g.code == kSmActorTeam) continue;
        const int x = static_cast<int>(U16At(g.payload, xAt)),
                  z = static_cast<int>(U16At(g.payload, xAt + 2));
        EXPECT_GE(x, 120);
        EXPECT_LE(x, 136);
        EXPECT_GE(z, 120);
        EXPECT_LE(z, 136);
        EXPECT_EQ(DemoMapFeatureAt(map, x, z), nullptr);
    }
    // The other player is already on its way round the square, in the blue team.
    const std::string& other = m[6].payload;
    EXPECT_EQ(U16At(other, 0), kDemoOtherPlayerId);
    EXPECT_EQ(other.substr(4, 9), std::string("Wanderer\0", 9));
    EXPECT_GT(U16At(other, 26), 0u) << "move time";
    EXPECT_EQ(U16At(other, 28), 134u);
    EXPECT_EQ(U16At(m[7].payload, 2), 2u);
    // The own character is put down where it entered.
    EXPECT_EQ(U16At(m[8].payload, 0), kDemoOwnIdBase);
    EXPECT_EQ(U16At(m[8].payload, 2), kDemoStartX);
}

// A monster's name is the one its type's sprite set is drawn for: a player reads the name of
// the slime under the cursor, so the green slime must not be called yellow.
TEST_F(WorldServerTest, EveryMonsterIsNamedAfterItsType) {
    Make(WorldScript{});
    int monsters = 0;
    for (const InGame& g : IntoTheWorld(0)) {
        if (g.code != kSmMonsterAppear) continue;
        ++monsters;
        const std::string name = g.payload.substr(8, 16).c_str();
        const unsigned type = U16At(g.payload, 36);
        ASSERT_LT(type, aMonsters.size());
        EXPECT_EQ("M_" + name, aMonsters[type].m_szTex) << "type " << type;
    }
    EXPECT_EQ(monsters, 4);
}

TEST_F(WorldServerTest, WalksStopBeforeWallsAndFences) {
    // "Second" stands on map 1 inside the ruin; its east wall is column 142.
    Make(WorldScript{});
    IntoTheWorld(2);
    const unsigned own = kDemoOwnIdBase + 2;
    std::vector<InGame> m = Split(Ask(Play(101, U16(own) + U16(150) + U16(126) + U16(0)))[0]);
    ASSERT_EQ(Codes(m), (std::vector<uint32_t>{kSmActorsMove}));
    EXPECT_EQ(ReadU32(m[0].payload, 0), 1u);
    EXPECT_EQ(U16At(m[0].payload, 4), own);
    EXPECT_EQ(U16At(m[0].payload, 8), 141u) << "the last open cell before the wall";
    EXPECT_EQ(U16At(m[0].payload, 10), 126u);
    EXPECT_EQ(U16At(m[0].payload, 6), 33u) << "13 units at 4 a second, in tenths";
    // From there a step back west is open all the way.
    m = Split(Ask(Play(101, U16(own) + U16(130) + U16(126) + U16(0)))[0]);
    EXPECT_EQ(U16At(m[0].payload, 8), 130u);
    // A turn answers with the facing; a chat line comes back from the own character.
    m = Split(Ask(Play(132, U16(own) + U16(1571)))[0]);
    ASSERT_EQ(m[0].code, kSmActorsMoveMode);
    EXPECT_EQ(U16At(m[0].payload, 10), 157u);
    EXPECT_EQ(ReadU32(m[0].payload, 12), 0u);
    m = Split(Ask(Play(100, U16(own) + U16(5) + "hello"))[0]);
    ASSERT_EQ(m[0].code, kSmChat);
    EXPECT_EQ(m[0].payload.substr(4, 7), std::string("Second\0", 7));
    EXPECT_EQ(m[0].payload.substr(24), "hello");
    // The walk's own helper over a fence of map 10 (row 152, columns 150..181).
    int x, z;
    DemoWalkTarget(10, 160, 140, 160, 160, &x, &z);
    EXPECT_EQ(x, 160);
    EXPECT_EQ(z, 151);
    DemoWalkTarget(10, 160, 151, 160, 160, &x, &z);
    EXPECT_EQ(z, 151) << "a blocked first step stays";
    EXPECT_FALSE(DemoCellOpen(10, 0, 5));
    EXPECT_FALSE(DemoCellOpen(10, 256, 5));
}

TEST_F(WorldServerTest, StepsFollowFromTheSeed) {
    auto run = [&](uint32_t seed) {
        WorldScript s;
        s.seed = seed;
        Make(s);
        IntoTheWorld(0);
        std::vector<std::string> steps;
        for (int i = 0; i < 48; ++i) {
            std::vector<std::string> b = Step();
            steps.push_back(b.empty() ? "" : b[0]);
        }
        return steps;
    };
    const std::vector<std::string> a = run(7), b = run(7), c = run(8);
    EXPECT_EQ(a, b) << "the same seed, the same world";
    EXPECT_NE(a, c);

    // What 48 steps hold: monsters wandering over open cells near their homes, the other
    // player going round the square's corners (turning at each), its lines every 8 steps, the
    // world's notice at step 1, a monster leaving at step 12 and back at 18 (and again at 36,
    // 42), the server's pings at 10, 20, 30, 40.
    const DemoMap& map = *DemoMapFind(10);
    std::set<unsigned> corners;
    int lines = 0, notices = 0, leaves = 0, comebacks = 0, pings = 0, pings2 = 0, monsterMoves = 0,
        turns = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].empty()) continue;
        for (const InGame& g : Split(a[i])) {
            switch (g.code) {
            case kSmActorsMove:
                for (uint32_t k = 0; k < ReadU32(g.payload, 0); ++k) {
                    const size_t at = 4 + 8 * k;
                    const unsigned id = U16At(g.payload, at);
                    const int x = static_cast<int>(U16At(g.payload, at + 4)),
                              z = static_cast<int>(U16At(g.payload, at + 6));
                    EXPECT_GT(U16At(g.payload, at + 2), 0u) << "a move time";
                    EXPECT_EQ(DemoMapFeatureAt(map, x, z), nullptr);
                    if (id == kDemoOtherPlayerId) {
                        corners.insert(static_cast<unsigned>(x * 1000 + z));
                    } else {
                        ++monsterMoves;
                        EXPECT_GE(x, 118);
                        EXPECT_LE(x, 138);
                    }
                }
                break;
            case kSmActorsMoveMode:
                // The other player's turn at a corner toward the next: a stop (mode 0).
                ++turns;
                EXPECT_EQ(U16At(g.payload, 4), kDemoOtherPlayerId);
                EXPECT_EQ(ReadU32(g.payload, 12), 0u);
                break;
            case kSmChat:
                if (g.payload[0] == 4) { // a notice
                    ++notices;
                    EXPECT_EQ(i, 0u);
                    break;
                }
                ++lines;
                EXPECT_EQ(U16At(g.payload, 20), kDemoOtherPlayerId);
                EXPECT_EQ((i + 1) % 8, 0u);
                break;
            case kSmActorsLeave:
                ++leaves;
                EXPECT_EQ((i + 1) % 24, 12u);
                break;
            case kSmMonsterAppear:
                ++comebacks;
                EXPECT_EQ((i + 1) % 24, 18u);
                break;
            case kSmPing:
                ++pings;
                break;
            case kSmPing2:
                ++pings2;
                break;
            default:
                ADD_FAILURE() << "code " << g.code;
            }
        }
    }
    EXPECT_EQ(corners.size(), 4u);
    EXPECT_EQ(turns, 5) << "at steps 8, 17, 26, 35 and 44";
    EXPECT_EQ(lines, 6);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(leaves, 2);
    EXPECT_EQ(comebacks, 2);
    EXPECT_EQ(pings, 2);
    EXPECT_EQ(pings2, 2);
    EXPECT_GT(monsterMoves, 4);
}

TEST_F(WorldServerTest, ChatIsHeardAndSaidBackAndTheNoticesKeepTheirPeriod) {
    auto heard = std::make_shared<ChatHeard>();
    WorldScript script;
    script.heard = heard;
    Make(script);
    std::string refusal;
    Enter(0);
    Ask(Play(100, U16(kDemoOwnIdBase) + U16(2) + "hi"), &refusal);
    EXPECT_EQ(refusal, "a request of play outside the world");
    Ask(Msg(42, U8(1)));
    Ask(Msg(44));

    // Speech back with the speaker's name and id, the text's bytes as they came (a
    // conversion and a Big5 character are text like any other).
    const std::string text = "50% \xA7\x41 %s";
    const std::vector<std::string> said =
        Ask(Play(100, U16(kDemoOwnIdBase) + U16(static_cast<unsigned>(text.size())) + text));
    ASSERT_EQ(said.size(), 1u);
    std::vector<InGame> m = Split(said[0]);
    ASSERT_EQ(Codes(m), (std::vector<uint32_t>{kSmChat}));
    EXPECT_EQ(m[0].payload.size(), 24u + text.size());
    EXPECT_EQ(m[0].payload.substr(0, 4), std::string(4, '\0')) << "kind 0, speech";
    EXPECT_EQ(m[0].payload.substr(4, 16), Text("Demo", 16));
    EXPECT_EQ(U16At(m[0].payload, 20), kDemoOwnIdBase);
    EXPECT_EQ(U16At(m[0].payload, 22), text.size());
    EXPECT_EQ(m[0].payload.substr(24), text);
    // A line of another's id, or whose length its size does not carry, is refused unheard.
    Ask(Play(100, U16(kDemoOwnIdBase + 1) + U16(2) + "no"), &refusal);
    EXPECT_NE(refusal, "");
    Ask(Play(100, U16(kDemoOwnIdBase) + U16(5) + "no"), &refusal);
    EXPECT_NE(refusal, "");
    EXPECT_EQ(heard->Lines(), (std::vector<HeardLine>{{1, kDemoOwnIdBase, "Demo", text}}));

    // The notices: with the first step, then every kNoticeEvery steps, the texts in turn.
    std::vector<std::pair<int, std::string>> notices;
    for (int step = 1; step <= 3 * kNoticeEvery + 1; ++step)
        for (const std::string& b : Step())
            for (const InGame& g : Split(b))
                if (g.code == kSmChat && g.payload[0] == 4) {
                    EXPECT_EQ(g.payload.substr(4, 16), std::string(16, '\0')) << "no sender";
                    EXPECT_EQ(U16At(g.payload, 20), 0u);
                    notices.emplace_back(step, g.payload.substr(24));
                }
    const std::vector<std::pair<int, std::string>> want = {{1, kDemoNotices[0]},
                                                           {1 + kNoticeEvery, kDemoNotices[1]},
                                                           {1 + 2 * kNoticeEvery, kDemoNotices[2]},
                                                           {1 + 3 * kNoticeEvery, kDemoNotices[0]}};
    EXPECT_EQ(notices, want);
}

TEST_F(WorldServerTest, MapChangeAndReentry) {
    Make(WorldScript{});
    IntoTheWorld(0);
    std::vector<InGame> m = Split(Command("map")[0]);
    ASSERT_EQ(Codes(m), (std::vector<uint32_t>{kSmMapChange}));
    EXPECT_EQ(ReadU32(m[0].payload, 0), 1u) << "the other demo map";
    EXPECT_TRUE(Step().empty()) << "no world while it changes";
    m = Split(Ask(Msg(43))[0]);
    ASSERT_EQ(Codes(m), (std::vector<uint32_t>{kSmReenterWorld}));
    EXPECT_EQ(U16At(m[0].payload, 0), kDemoOwnIdBase);
    EXPECT_EQ(U16At(m[0].payload, 4), kDemoStartX);
    EXPECT_EQ(static_cast<unsigned char>(m[0].payload[10]), 1u);
    // Complete again: the world of the new map.
    m = Split(Ask(Msg(44))[0]);
    EXPECT_EQ(m.size(), 10u);
    EXPECT_EQ(Split(Command("map 10")[0])[0].payload, U32(10));

    // Every N steps when the script says so.
    WorldScript s;
    s.mapChangeEvery = 5;
    Make(s);
    IntoTheWorld(0);
    for (int i = 0; i < 4; ++i) {
        for (const std::string& b : Step())
            for (const InGame& g : Split(b))
                EXPECT_NE(g.code, kSmMapChange);
    }
    const std::vector<InGame> last = Split(Step()[0]);
    EXPECT_EQ(last.back().code, kSmMapChange);
}

TEST_F(WorldServerTest, MalformedBatches) {
    struct Case {
        Malformed bad;
        const char* what;
    };
    for (const Case& c :
         {Case{Malformed::kShortPayload, "short"}, Case{Malformed::kUnknownMidBatch, "unknown"},
          Case{Malformed::kCountOverflow, "overflow"},
          Case{Malformed::kNameUnterminated, "name"}}) {
        SCOPED_TRACE(c.what);
        WorldScript s;
        s.malformed = c.bad;
        Make(s);
        Enter(0);
        Ask(Msg(42, U8(1)));
        const std::string world = Ask(Msg(44))[0];
        const std::string good = [&] {
            WorldScript plain;
            Make(plain);
            Enter(0);
            Ask(Msg(42, U8(1)));
            return Ask(Msg(44))[0];
        }();
        switch (c.bad) {
        case Malformed::kShortPayload:
            EXPECT_EQ(world, good.substr(0, good.size() - 1));
            break;
        case Malformed::kUnknownMidBatch:
            EXPECT_EQ(world.size(), good.size() + 4);
            EXPECT_EQ(ReadU32(world, 4 + 32), 5u) << "behind the first NPC";
            break;
        case Malformed::kCountOverflow:
            EXPECT_EQ(world.substr(0, good.size()), good);
            EXPECT_EQ(ReadU32(world, good.size()), kSmActorsLeave);
            EXPECT_EQ(ReadU32(world, good.size() + 4), 0x80000000u);
            break;
        case Malformed::kNameUnterminated:
            EXPECT_NE(world.find("SixteenByteName!"), std::string::npos);
            break;
        default:
            break;
        }
    }
    // A move for play only between the entry and the rest of the world data.
    WorldScript s;
    s.malformed = Malformed::kGatedWrongState;
    Make(s);
    Enter(0);
    const std::vector<InGame> m = Split(Ask(Msg(42, U8(1)))[0]);
    EXPECT_EQ(Codes(m), (std::vector<uint32_t>{kSmEnterWorld, kSmActorsMove, kSmSkillList,
                                               kSmEquipment, kSmInventory}));
}

} // namespace
