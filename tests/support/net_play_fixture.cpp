// The end-to-end tests' road into play.
#include "tests/support/net_play_fixture.h"

#include "net/net.h"
#include "net/player_state.h"
#include "shell/state.h"
#include "tests/support/net_world_fixture.h"

using namespace testserver;

void NetPlayTest::SetUp() {
    LobbyTest::SetUp();
    NetWorldTablesMake();
    // Set after the tables are made, because WorldMessageIn writes into them.
    pfnWorldMessageIn = WorldMessageIn;
}

void NetPlayTest::TearDown() {
    NetWorldTablesFree();
    LobbyTest::TearDown();
}

WorldScript NetPlayTest::DemoWorldScript() {
    WorldScript script;
    script.game.slots = DemoCharacterSlots();
    script.stepMs = 0;
    return script;
}

void NetPlayTest::Send(const std::string& request) {
    SendQueueAppend(request.data(), static_cast<int>(request.size()));
    SendQueueFlush();
}

bool NetPlayTest::AllPartsArrived() {
    for (DWORD part : aWorldPartState)
        if (part != WORLD_PART_ARRIVED) return false;
    return true;
}

void NetPlayTest::CharacterStart() {
    ASSERT_NO_FATAL_FAILURE(LoginServerStart(LoginDemoScenario(game_.port())));
    ASSERT_NO_FATAL_FAILURE(ToCharacterList());
    ASSERT_NO_FATAL_FAILURE(PressStart(0));
}

void NetPlayTest::WorldPartsLoad() {
    iClientState = STATE_MAP_WAIT;
    // The request below goes straight into the queue, so the part's asked mark is set by hand
    // before any answer can come.
    aWorldPartState[0] = WORLD_PART_ASKED;
    Send(Msg(42, U8(1)));
    ASSERT_TRUE(Await(AllPartsArrived));
}

void NetPlayTest::PlayEnter() {
    iClientPhase = PHASE_PLAY;
    iClientState = STATE_PLAY;
    bWorldEntered = 1;
}

void NetPlayTest::ToPlay() {
    // A fatal assertion leaves only the function it stands in, so each step is wrapped; without
    // that a failed step would let the next one run.
    ASSERT_NO_FATAL_FAILURE(CharacterStart());
    ASSERT_NO_FATAL_FAILURE(WorldPartsLoad());
    PlayEnter();
    // Sent last, so that whatever the client handles after it already finds the play state set.
    Send(Msg(44));
}
