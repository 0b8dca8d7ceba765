// The scripted login and game servers, from the login and lobby protocols: the tag
// handshakes, the server list or a refusal, the account's character slots and the answers
// to the lobby requests, each able to stop (silent, closed or reset) at any step.
#include "tools/testserver/server.h"

#include <memory>

namespace testserver {
namespace {

constexpr uint32_t kPing = 0, kPong = 1;
constexpr uint32_t kServerTag = 5, kProtocolTag = 6;
constexpr uint32_t kLoginServerList = 16, kGameLoginOk = 16;
constexpr uint32_t kCharList = 30, kResult = 35;
constexpr uint32_t kReqClientTag = 5, kReqLogin = 7, kReqSelect = 31, kReqCreate = 32,
                   kReqList = 33, kReqDelete = 34, kReqWorldPart = 42, kReqWorldComplete = 44;
constexpr uint32_t kDeleted = 38;

std::vector<Action> StopActions(Stop stop) {
    switch (stop) {
    case Stop::kClose:
        return {Close()};
    case Stop::kReset:
        return {Reset()};
    case Stop::kSilent:
    default:
        return {};
    }
}

unsigned ByteAt(const std::string& s, size_t at) {
    return at < s.size() ? static_cast<unsigned char>(s[at]) : 0u;
}

// A text field up to its first NUL.
std::string FieldText(const std::string& s, size_t at, size_t width) {
    std::string f = s.substr(at, width);
    size_t end = f.find('\0');
    return end == std::string::npos ? f : f.substr(0, end);
}

std::vector<Action> OnConnect(const std::string& serverTag, const std::string& protocolTag,
                              bool pingFirst, bool together, Step stopAt, Stop stop) {
    if (stopAt == Step::kConnect) return StopActions(stop);
    std::vector<Action> a;
    if (pingFirst) a.push_back(Frame(Msg(kPing)));
    if (together)
        a.push_back(Frame(Msg(kServerTag, serverTag) + Msg(kProtocolTag, protocolTag)));
    else
        a.push_back(Frame(Msg(kServerTag, serverTag)));
    return a;
}

} // namespace

std::string ServerRecordBytes(const std::string& name, const std::string& ip, unsigned port,
                              int users) {
    return Text(name, 32) + Text(ip, 32) + U16(port) + U16(0) + U32(static_cast<uint32_t>(users));
}

std::string CharacterRecordBytes(const CharacterSlot& c) {
    std::string r = Text(c.name, 16) + Text(c.secondName, 16) + std::string(24, '\0');
    r += U8(c.sex) + U8(c.bodyType) + U8(c.job) + U8(c.level);
    r += U8(5) + U8(5) + U8(5) + U8(5); // the four base stats
    r += U8(c.map) + U8(c.headModel) + U8(c.headColour) + U8(c.bodyModel);
    r += U8(0) + U8(0); // the helmets: chosen at creation, shown on the select screen
    r += std::string(2, '\0');
    r += U16(0) + U16(0);                   // free stat and skill points
    r += U16(100) + U16(50) + U16(c.level); // the three values the select screen shows
    r += std::string(2, '\0');
    r += U32(0) + U32(1000); // the value for the actor record, money
    return r;
}

CharacterSlot CharacterSlotFromRecord(const std::string& r) {
    CharacterSlot c;
    c.name = FieldText(r, 0, 16);
    c.secondName = FieldText(r, 16, 16);
    c.sex = ByteAt(r, 56);
    c.bodyType = ByteAt(r, 57);
    c.job = ByteAt(r, 58);
    c.level = ByteAt(r, 59);
    c.map = ByteAt(r, 64);
    c.headModel = ByteAt(r, 65);
    c.headColour = ByteAt(r, 66);
    c.bodyModel = ByteAt(r, 67);
    return c;
}

std::string CharacterListMessage(const std::vector<CharacterSlot>& slots) {
    std::string body;
    for (size_t i = 0; i < 3; ++i)
        body += CharacterRecordBytes(i < slots.size() ? slots[i] : CharacterSlot{});
    return Msg(kCharList, body);
}

std::vector<CharacterSlot> DemoCharacterSlots() {
    CharacterSlot a;
    a.name = "Demo";
    a.sex = 1;
    a.level = 12;
    a.job = 3;
    a.headModel = 1;
    a.bodyModel = 3;
    CharacterSlot b;
    b.name = "Second";
    b.sex = 2;
    b.level = 3;
    b.job = 1;
    b.headModel = 11;
    b.headColour = 2;
    b.bodyModel = 7;
    b.map = 1;
    return {a, CharacterSlot{}, b};
}

Scenario LoginScenario(const LoginScript& script) {
    Scenario s;
    s.mode = 0;
    s.requestSizes = RequestSizesDefault();
    s.onConnect = OnConnect(script.serverTag, script.protocolTag, script.pingFirst,
                            script.tagsTogether, script.stopAt, script.stop);
    std::vector<std::string> servers = script.servers;
    if (servers.empty())
        servers.push_back(ServerRecordBytes("Orvane Demo", "127.0.0.1",
                                            static_cast<unsigned>(script.gamePort), 1));
    std::string list = U8(script.countByte < 0 ? static_cast<unsigned>(servers.size())
                                               : static_cast<unsigned>(script.countByte));
    for (const std::string& r : servers)
        list += r;
    LoginScript sc = script;
    s.respond = [sc, list](const Request& r, std::vector<Action>* out) {
        switch (r.code) {
        case kPing:
            *out = {Frame(Msg(kPong))};
            return true;
        case kPong:
            return true;
        case kReqClientTag:
            if (sc.stopAt == Step::kClientTag)
                *out = StopActions(sc.stop);
            else if (!sc.tagsTogether)
                *out = {Frame(Msg(kProtocolTag, sc.protocolTag))};
            return true;
        case kReqLogin:
            if (sc.stopAt == Step::kLogin)
                *out = StopActions(sc.stop);
            else if (sc.refusal != 0)
                *out = {Frame(Msg(sc.refusal))};
            else
                *out = {Frame(Msg(kLoginServerList, list))};
            return true;
        default:
            return false;
        }
    };
    return s;
}

Scenario GameScenario(const GameScript& script) {
    Scenario s;
    s.mode = 1;
    s.requestSizes = RequestSizesDefault();
    s.onConnect = OnConnect(script.serverTag, script.protocolTag, script.pingFirst, false,
                            script.stopAt, script.stop);
    // The account's slots live as long as the scenario's copies: every connection of one
    // server sees the same account.
    auto slots = std::make_shared<std::vector<CharacterSlot>>(script.slots);
    slots->resize(3);
    GameScript sc = script;
    s.respond = [sc, slots](const Request& r, std::vector<Action>* out) {
        unsigned slot = ByteAt(r.bytes, 4);
        switch (r.code) {
        case kPing:
            if (sc.answerPings) *out = {Frame(Msg(kPong))};
            return true;
        case kPong:
            return true;
        case kReqClientTag:
            if (sc.stopAt == Step::kClientTag)
                *out = StopActions(sc.stop);
            else
                *out = {Frame(Msg(kProtocolTag, sc.protocolTag))};
            return true;
        case kReqLogin:
            if (sc.stopAt == Step::kLogin)
                *out = StopActions(sc.stop);
            else
                *out = {Frame(Msg(sc.refusal != 0 ? sc.refusal : kGameLoginOk))};
            return true;
        case kReqList:
            if (sc.stopAt == Step::kCharList)
                *out = StopActions(sc.stop);
            else
                *out = {Frame(CharacterListMessage(*slots))};
            return true;
        case kReqCreate:
            if (sc.stopAt == Step::kCreate) {
                *out = StopActions(sc.stop);
                return true;
            }
            if (sc.createResult == 0 && slot < 3 && r.bytes.size() == 97)
                (*slots)[slot] = CharacterSlotFromRecord(r.bytes.substr(5));
            *out = {Frame(Msg(kResult, U8(static_cast<unsigned>(sc.createResult))))};
            return true;
        case kReqDelete:
            if (sc.stopAt == Step::kDelete) {
                *out = StopActions(sc.stop);
                return true;
            }
            if (sc.deleteAnswer == kDeleted && slot < 3) (*slots)[slot] = CharacterSlot{};
            *out = {Frame(Msg(sc.deleteAnswer))};
            return true;
        case kReqSelect:
        case kReqWorldPart:
        case kReqWorldComplete:
            return true; // the world itself is not scripted here
        default:
            return false;
        }
    };
    return s;
}

Scenario LoginDemoScenario(int gamePort) {
    LoginScript script;
    script.gamePort = gamePort;
    return LoginScenario(script);
}

Scenario GameDemoScenario() {
    GameScript script;
    script.slots = DemoCharacterSlots();
    return GameScenario(script);
}

} // namespace testserver
