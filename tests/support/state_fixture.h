// The client state machine under test: a message table whose line n reads "L<n>" (130 and
// 156 take the server name as "L130 %s" and "L156 %s"), a scratch registry, the network's
// work tables, a main window that records what is posted to it, the manual clock, and every
// global the pre-game states touch back at its start value afterwards.
#pragma once

#include "platform/win.h"
#include "tests/support/fixtures.h"
#include "tests/support/registry_fixture.h"

#include <gtest/gtest.h>

#include <string>

// The pre-game globals back to the values a fresh start gives them.
void StateGlobalsReset();

class StateTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    void Enter(DWORD phase, DWORD state); // the phase and state, as another part would set them
    void Tick(int count = 1);
    // The cursor refreshes posted since the last call (and forgets them).
    int CursorRefreshes();
    std::string Queued() const; // the request queue's bytes

    RegistryScratch registry_;
    ScratchDir dir_;
    HWND window_ = nullptr;
};

// The bytes of one queued character-list request.
std::string CharListRequestBytes();
