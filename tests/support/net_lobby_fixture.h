// The client from the login dialog to the character screens against the test server in
// the same process: the real state machine driven tick by tick (WM_FRAME_TICK through the
// main window procedure, on the manual clock), real sockets, the login and game servers
// scripted per test, and the screens' buttons pressed as their handlers would.
#pragma once

#include "platform/win.h"
#include "tests/support/fixtures.h"
#include "tests/support/net_window.h"
#include "tests/support/registry_fixture.h"
#include "tools/testserver/server.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// What the lobby's calls into the world were given while a LobbyTest runs.
struct LobbyHooks {
    std::vector<int> bodyLoads, headLoads; // sprite sets preloaded for the character screen
    std::vector<std::string> worldBatches; // in-game batches handed over
    DWORD worldResult = 1;                 // what the in-game batch reports
};
LobbyHooks& LobbyHookRecord();

class LobbyTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // ---- Servers ----
    // The login servers' list names the game server when the script leaves the port at 0.
    void LoginServerStart(testserver::LoginScript script);
    void LoginServerStart(const testserver::Scenario& scenario); // as given
    void GameServerStart(testserver::GameScript script);
    void GameServerStart() { GameServerStart(DemoGameScript()); }
    static testserver::GameScript DemoGameScript();

    // ---- Driving ----
    // One frame tick per count, each ms later on the manual clock, through the window.
    void Tick(int count = 1, DWORD ms = 16);
    // A tick late enough for the timed flush of the queue.
    void TickFlush() { Tick(1, 250); }
    // Handles socket notifications, without ticking, until done() holds or 2 s pass.
    bool Await(const std::function<bool()>& done, int timeoutMs = 2000);
    // Until done() holds, flushing whatever the client queues meanwhile with a late tick, as
    // the timed flush would: the handshakes whose messages come in several frames.
    bool AwaitAnswer(const std::function<bool()>& done, int timeoutMs = 2000);
    // Until the client has queued a request (it has read the server's message).
    bool AwaitQueued() {
        return Await([] { return QueuedLen() > 0; });
    }
    static int QueuedLen();
    // Until the server has recorded n requests, handling the client's notifications meanwhile.
    bool AwaitRequests(testserver::TestServer& server, size_t n) {
        return Await([&] { return server.Requests().size() >= n; });
    }
    // The requests a server received, by code.
    static std::vector<uint32_t> Codes(const std::vector<testserver::Request>& requests);

    // ---- The screens' buttons, as their release handlers act ----
    void PressLogin(const char* id, const char* password); // state 8 to 10
    bool PressServerConnect(int index);                    // state 12 to 13
    void PressCreate(int slot, const char* name);          // 21 to 30 to 31
    void PressDelete(int slot);                            // 21 to 22 to 23
    void PressStart(int slot);                             // 21 to phase 4

    // ---- Roads through the screens (each asserts its way) ----
    void ToLoginDialog();   // from the logo to state 8
    void ToServerList();    // logged in with "account" / "secret": state 12
    void ToServerWait();    // connected to the game server: state 13
    void ToCharacterList(); // the list received: state 21
    // From the wait of state 20 (its request not yet queued) to the list shown (21).
    void CharacterListReceive();

    testserver::TestServer login_, game_;
    RegistryScratch registry_;
    ScratchDir dir_;
    NetTestWindow* window_ = nullptr;
    int ticksHandled_ = 0;
};
