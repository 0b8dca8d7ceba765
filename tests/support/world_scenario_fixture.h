// The test server's world scenario asked directly, as its own tests do: one connection taken
// through the lobby into play (the client's tag, the login, the first character, the world
// data and its completion), each request checked as the server checks it before its answer,
// and the answers split into their in-game messages.
#pragma once

#include "tools/testserver/world.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// A request of play: the game class, its sub-code and its body.
std::string PlayRequest(uint32_t sub, const std::string& body);
// The little-endian 16-bit value at that offset.
unsigned U16At(const std::string& s, size_t at);
// The first message of that code, or null.
const testserver::InGameMessage* MessageFind(const std::vector<testserver::InGameMessage>& messages,
                                             uint32_t code);

class WorldScenarioTest : public ::testing::Test {
  protected:
    void SetUp() override;

    // The answer to one request, split; the refusal (the check's problem, or the scenario's
    // refusal), when there was one, in *why, else it must be none.
    std::vector<testserver::InGameMessage> Ask(const std::string& bytes,
                                               std::string* why = nullptr);
    // One world step's batch, split.
    std::vector<testserver::InGameMessage> Step();

    testserver::Scenario scenario_;
};
