// The demo's login and game servers, from the login and lobby protocols: the tag handshakes,
// the server list, the account's character slots and the answers to the lobby requests.
#include "tools/testserver/server.h"

namespace testserver {
namespace {

// One character slot (92 bytes): name, second line, sex, body, class, level, stats, map...
std::string CharacterSlot(const std::string& name, unsigned sex, unsigned level) {
    std::string r = Text(name, 16) + Text("", 16) + std::string(24, '\0');
    r += U8(sex) + U8(0) + U8(0) + U8(level);
    r += U8(5) + U8(5) + U8(5) + U8(5);                 // the four base stats
    r += U8(0) + U8(0) + U8(0) + U8(0) + U8(0) + U8(0); // map, head, colour, body, helmets
    r += std::string(2, '\0');
    r += U16(0) + U16(0) + U16(0) + U16(0) + U16(0); // points and the three values shown
    r += std::string(2, '\0');
    r += U32(0) + U32(1000); // the value for the actor record, money
    return r;
}

std::vector<Action> Pong() {
    return {Frame(Msg(1))};
}

} // namespace

Scenario LoginDemoScenario(int gamePort) {
    Scenario s;
    s.mode = 0;
    s.requestSizes = RequestSizesDefault();
    s.onConnect = {Frame(Msg(5, "OrvaneLoginServer"))};
    std::string server = Text("Orvane Demo", 32) + Text("127.0.0.1", 32) +
                         U16(static_cast<unsigned>(gamePort)) + U16(0) + U32(1);
    s.rules = {
        {5, {Frame(Msg(6, "BROXOnline"))}},    // client tag: the protocol tag
        {7, {Frame(Msg(16, U8(1) + server))}}, // account: the server list
        {0, Pong()},
    };
    return s;
}

Scenario GameDemoScenario() {
    Scenario s;
    s.mode = 1;
    s.requestSizes = RequestSizesDefault();
    s.onConnect = {Frame(Msg(5, "OrvaneGameServer"))};
    std::string slots =
        CharacterSlot("Demo", 1, 1) + CharacterSlot("", 0, 0) + CharacterSlot("", 0, 0);
    s.rules = {
        {5, {Frame(Msg(6, "BROXOnline"))}}, // client tag: the protocol tag
        {7, {Frame(Msg(16))}},              // account: accepted
        {33, {Frame(Msg(30, slots))}},      // the character list
        {32, {Frame(Msg(35, U8(0)))}},      // creation: done
        {34, {Frame(Msg(38))}},             // deletion: done
        {0, Pong()},
    };
    return s;
}

} // namespace testserver
