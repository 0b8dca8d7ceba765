// Inside the test server: the account a game server keeps, shared by the lobby and the world
// that follows it on the same connections.
#pragma once

#include "tools/testserver/server.h"

#include <map>
#include <memory>
#include <vector>

namespace testserver {

// What one client connection has done so far.
struct Session {
    bool tagged = false;   // its client tag arrived
    bool loggedIn = false; // the game server accepted its account
};

struct GameAccount {
    std::vector<CharacterSlot> slots; // three
    std::map<int, Session> sessions;  // by connection
};

// GameScenario on an account that the caller keeps too.
Scenario GameScenarioOn(const GameScript& script, std::shared_ptr<GameAccount> account);

} // namespace testserver
