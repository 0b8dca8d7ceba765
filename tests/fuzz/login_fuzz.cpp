// The login server's messages on any plain stream, over a loopback socket: the first byte
// picks how the stream is cut into frames (64 x (1 + byte / 2) bytes each; an odd byte sends
// the rest as raw wire bytes instead), the rest is the stream. The login handler reads the
// frames and walks the messages (tags, refusals, the server list) as one read of the login
// connection.
#include "tests/fuzz/fuzz.h"
#include "tests/support/net_fixture.h"
#include "tests/support/net_loopback.h"
#include "tools/testserver/server.h"

#include "net/net.h"
#include "shell/shell.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 60000) return 0;
    bDebugMode = 1; // the debug lines are formatted too
    if (!netloopback::Connect(0)) return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string wire;
    if (data[0] & 1) {
        wire = rest;
    } else {
        const size_t chunk = 64 * (1 + (data[0] >> 1));
        for (size_t at = 0; at < rest.size(); at += chunk)
            wire += NetFrame(rest.substr(at, chunk), 0, static_cast<unsigned>(at & 0xFF));
    }
    if (!netloopback::Deliver(wire)) return 0;
    MessageIn(hSocket);
    netloopback::Settle();
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    netloopback::Setup();
    using namespace testserver;
    std::string servers;
    for (int i = 0; i < 3; ++i)
        servers += ServerRecordBytes("Server " + std::to_string(i), "127.0.0.1", 29100 + i, i);
    const std::string tags = Msg(5, "OrvaneLoginServer") + Msg(6, "BROXOnline");
    return {std::string(1, '\0') + Msg(0) + tags + Msg(1),
            std::string(1, '\x02') + Msg(16, U8(3) + servers),
            std::string(1, '\0') + Msg(16, U8(0xFF) + servers),
            std::string(1, '\0') + Msg(3) + Msg(17),
            std::string(1, '\0') + Msg(5, "OrvaneLoginServeX") + Msg(2)};
}
