// The world scenario tests' fixture.
#include "tests/support/world_scenario_fixture.h"

using namespace testserver;

std::string PlayRequest(uint32_t sub, const std::string& body) {
    return U32(kGameRequestClass) + U32(sub) + body;
}

unsigned U16At(const std::string& s, size_t at) {
    // The casts stop a byte above 0x7F from sign-extending: FF 01 gives 0x01FF, or 511. The string
    // must hold a byte at at + 1.
    return static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8);
}

const InGameMessage* MessageFind(const std::vector<InGameMessage>& messages, uint32_t code) {
    // The result points into the caller's vector, which must outlive it.
    for (const InGameMessage& m : messages)
        if (m.code == code) return &m;
    return nullptr;
}

void WorldScenarioTest::SetUp() {
    WorldScript script;
    script.stepMs = 0;
    scenario_ = WorldScenario(script);
    // Called without why, Ask fails the test on any refusal, so a broken lobby step shows up here.
    for (const std::string& r : {Msg(5, "OrvaneClient" + U8(1) + U8(0) + U8(0)),
                                 Msg(7, Text("account", 20) + Text("secret", 10)), Msg(31, U8(0)),
                                 Msg(42, U8(1)), Msg(44)})
        Ask(r);
}

std::vector<InGameMessage> WorldScenarioTest::Ask(const std::string& bytes, std::string* why) {
    Request r{1, ReadU32(bytes, 0), bytes, ""};
    if (r.code == kGameRequestClass) r.sub = ReadU32(bytes, 4);
    r.problem = RequestCheck(1, r);
    std::vector<Action> out;
    std::string refusal = r.problem;
    // A request that fails the check never reaches the scenario, so out stays empty and so does
    // the answer.
    if (refusal.empty()) scenario_.respond(r, &out, &refusal);
    if (why)
        *why = refusal;
    else
        EXPECT_EQ(refusal, "");
    // Only the first action's bytes are split.
    return out.empty() ? std::vector<InGameMessage>{} : BatchSplit(out[0].bytes);
}

std::vector<InGameMessage> WorldScenarioTest::Step() {
    std::vector<Action> out;
    scenario_.step(1, &out);
    return out.empty() ? std::vector<InGameMessage>{} : BatchSplit(out[0].bytes);
}
