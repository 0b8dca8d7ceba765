// The frame receive path on any bytes from the server, over a loopback socket: the first
// byte picks the connection (even: login, odd: game), the rest arrives as the wire bytes of
// one read. The connection's receive handling reads frames until the read is done, keeping a
// partial frame for the next read, ending the link on a corrupt length.
#include "tests/fuzz/fuzz.h"
#include "tests/support/net_fixture.h"
#include "tests/support/net_loopback.h"

#include "net/net.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 60000) return 0;
    const int mode = data[0] & 1;
    if (!netloopback::Connect(mode)) return 0;
    if (!netloopback::Deliver(std::string(reinterpret_cast<const char*>(data) + 1, size - 1)))
        return 0;
    const DWORD socket = hSocket;
    for (int reads = 0; reads < 8 && socket == hSocket; ++reads)
        if ((mode == 0 ? LoginFramesRead(socket) : GameFramesRead(socket)) <= 0) break;
    netloopback::Settle();
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    netloopback::Setup(); // the keys of the framing are the client's
    auto u32 = [](uint32_t v) {
        std::string s(4, '\0');
        for (int i = 0; i < 4; ++i)
            s[i] = static_cast<char>(v >> (8 * i));
        return s;
    };
    const std::string tag = u32(5) + "OrvaneGameServer";
    return {std::string("\x00", 1) + NetFrame(u32(5) + "OrvaneLoginServer", 0, 0x21),
            std::string("\x01", 1) + NetFrame(tag, 1, 7) + NetFrame(u32(16), 1, 0xFE),
            std::string("\x01", 1) + NetFrame(tag.substr(0, 9), 1, 3) +
                NetFrame(tag.substr(9), 1, 4),
            std::string("\x00", 1) + NetFrame(u32(1), 0, 9).substr(0, 6),
            std::string("\x01", 1) + NetFrame(std::string(300, 'z'), 1, 200) + NetFrame("", 1, 1)};
}
