// The lobby fixture with the world tables that the in-game messages write and the real
// in-game batch handling, and the road the end-to-end tests take from the character list
// into play against the test server's world.
#pragma once

#include "tests/support/net_lobby_fixture.h"
#include "tools/testserver/world.h"

#include <string>

class NetPlayTest : public LobbyTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The demo world with the demo characters, stepping only when the test pushes a step.
    static testserver::WorldScript DemoWorldScript();
    // A request queued and flushed at once.
    static void Send(const std::string& request);
    // Every part of the world data has arrived.
    static bool AllPartsArrived();

    // Against the started game server: logged in, the character list received and the
    // character of slot 0 ("Demo", on map 10) started.
    void CharacterStart();
    // The map wait's request for the world data, until every part has arrived.
    void WorldPartsLoad();
    // The play state, as entering play leaves it.
    static void PlayEnter();
    // All of the road: the character started, the world data arrived, play entered and the
    // world told complete.
    void ToPlay();
};
