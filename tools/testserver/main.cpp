// testserver: the login and game servers of the demo on loopback TCP.
//   testserver --demo [--login-port N]... [--game-port N] [--seed N] [--step-ms N]
//              [--map-change-every N]
// Without --login-port, the login servers listen on 29001, 29002 and 29003 (the demo's
// "IPData.ini"), the game server on 29100 (port 0: any free port; each server prints its port). The
// game server keeps the demo world: every connection's world follows from the seed (1), steps every
// 500 ms and, with
// --map-change-every, moves the character to the other demo map every N steps. Runs until
// interrupted.
#include "tools/testserver/server.h"
#include "tools/testserver/world.h"

#include <algorithm>
#include <csignal>
#include <pthread.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Codes and sizes only: a request may carry the account's password. A request that breaks
// its layout says what is wrong with it (never its bytes).
void PrintRequest(const char* server, int mode, const testserver::Request& r) {
    std::string problem = testserver::RequestCheck(mode, r);
    const std::string code =
        std::to_string(r.code) +
        (r.code == testserver::kGameRequestClass ? "." + std::to_string(r.sub) : std::string());
    std::printf("%s client %d: request %s, %zu bytes%s%s\n", server, r.connection, code.c_str(),
                r.bytes.size(), problem.empty() ? "" : ": ", problem.c_str());
    std::fflush(stdout);
}
void PrintLoginRequest(const testserver::Request& r) {
    PrintRequest("login", 0, r);
}
void PrintGameRequest(const testserver::Request& r) {
    PrintRequest("game", 1, r);
}

void PrintRefusal(const std::string& line) {
    std::printf("refused: %s\n", line.c_str());
    std::fflush(stdout);
}

int Usage() {
    std::fprintf(stderr, "usage: testserver --demo [--login-port N]... [--game-port N] [--seed N] "
                         "[--step-ms N] [--map-change-every N]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    bool demo = false;
    std::vector<int> loginPorts;
    int gamePort = 29100;
    testserver::WorldScript world;
    world.game.slots = testserver::DemoCharacterSlots();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--demo") == 0) {
            demo = true;
        } else if (std::strcmp(argv[i], "--login-port") == 0 && i + 1 < argc) {
            loginPorts.push_back(std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--game-port") == 0 && i + 1 < argc) {
            gamePort = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            world.seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (std::strcmp(argv[i], "--step-ms") == 0 && i + 1 < argc) {
            world.stepMs = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--map-change-every") == 0 && i + 1 < argc) {
            world.mapChangeEvery = std::max(0, std::atoi(argv[++i]));
        } else {
            return Usage();
        }
    }
    if (!demo) return Usage();
    if (loginPorts.empty()) loginPorts = {29001, 29002, 29003};

    // The servers' threads inherit the blocked signals: only the wait below takes them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // The game server first: the login servers list the port it got (--game-port 0 takes any
    // free one).
    auto game = std::make_unique<testserver::TestServer>();
    game->OnRequest(PrintGameRequest);
    game->OnRefusal(PrintRefusal);
    if (!game->Start(testserver::WorldScenario(world), gamePort)) {
        std::fprintf(stderr, "testserver: cannot listen on 127.0.0.1:%d\n", gamePort);
        return 1;
    }
    std::vector<std::unique_ptr<testserver::TestServer>> servers;
    for (int port : loginPorts) {
        auto s = std::make_unique<testserver::TestServer>();
        s->OnRequest(PrintLoginRequest);
        s->OnRefusal(PrintRefusal);
        if (!s->Start(testserver::LoginDemoScenario(game->port()), port)) {
            std::fprintf(stderr, "testserver: cannot listen on 127.0.0.1:%d\n", port);
            return 1;
        }
        std::printf("login server on 127.0.0.1:%d\n", s->port());
        servers.push_back(std::move(s));
    }
    std::printf("game server on 127.0.0.1:%d\n", game->port());
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    game->Stop();
    for (auto& s : servers)
        s->Stop();
    return 0;
}
