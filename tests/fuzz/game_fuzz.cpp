// The game server's messages before play on any plain stream, over a loopback socket: the
// first byte picks how the stream is cut into frames (64 x (1 + byte / 2) bytes each; an odd
// byte sends the rest as raw wire bytes instead), the rest is the stream. The game handler
// reads the frames and walks the messages (tags, the login's answer, refusals, the character
// list, the lobby's results, the hand-over of the in-game batch) as one read.
#include "tests/fuzz/fuzz.h"
#include "tests/support/net_fixture.h"
#include "tests/support/net_loopback.h"
#include "tools/testserver/server.h"

#include "net/net.h"
#include "shell/shell.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 60000) return 0;
    bDebugMode = 1; // the debug lines are formatted too
    if (!netloopback::Connect(1)) return 0;
    bDisconnectShown = 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string wire;
    if (data[0] & 1) {
        wire = rest;
    } else {
        const size_t chunk = 64 * (1 + (data[0] >> 1));
        for (size_t at = 0; at < rest.size(); at += chunk)
            wire += NetFrame(rest.substr(at, chunk), 1, static_cast<unsigned>(at & 0xFF));
    }
    if (!netloopback::Deliver(wire)) return 0;
    GameMessageIn(hSocket);
    netloopback::Settle();
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    netloopback::Setup();
    using namespace testserver;
    const std::string tags = Msg(5, "OrvaneGameServer") + Msg(6, "BROXOnline");
    return {std::string(1, '\0') + Msg(0) + tags + Msg(16) + Msg(1),
            std::string(1, '\x04') + CharacterListMessage(DemoCharacterSlots()) + Msg(35, U8(0xFF)),
            std::string(1, '\0') + Msg(38) + Msg(39) + Msg(35, U8(2)),
            std::string(1, '\0') + Msg(51, std::string(40, '\x07')),
            std::string(1, '\0') + Msg(17),
            std::string(1, '\0') + Msg(77) + Msg(2)};
}
