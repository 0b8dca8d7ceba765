// The scripted login and game servers, from the login and lobby protocols: the tag
// handshakes, the server list or a refusal, the account's character slots and the answers
// to the lobby requests, each able to stop (silent, closed or reset) at any step.
#include "tools/testserver/server.h"

#include "tools/testserver/game_account.h"

#include <map>
#include <memory>

namespace testserver {
namespace {

constexpr uint32_t kPing = 0, kPong = 1;
// Code 5 is used both ways, as kServerTag when sent and kReqClientTag when received, so only the
// direction tells them apart. Code 16 means a server list or a bare login answer, depending on
// which server sends it.
constexpr uint32_t kServerTag = 5, kProtocolTag = 6;
constexpr uint32_t kLoginServerList = 16, kGameLoginOk = 16;
constexpr uint32_t kCharList = 30, kResult = 35;
constexpr uint32_t kReqClientTag = 5, kReqLogin = 7, kReqSelect = 31, kReqCreate = 32,
                   kReqList = 33, kReqDelete = 34, kReqWorldPart = 42, kReqMapChangeReady = 43,
                   kReqWorldComplete = 44, kReqPlay = 50;
constexpr uint32_t kDeleted = 38, kDeleteRefused = 39;

// Turns a stop into the actions for the step it replaces. A silent stop is an empty list; respond
// still returns true with it, so the request counts as answered and no rule fires.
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

// Reads past the end as 0, so a request with nothing behind its code, such as a 4-byte ping, can
// still be asked for its slot byte.
unsigned ByteAt(const std::string& s, size_t at) {
    return at < s.size() ? static_cast<unsigned char>(s[at]) : 0u;
}

// A text field up to its first NUL.
std::string FieldText(const std::string& s, size_t at, size_t width) {
    // substr throws when at lies beyond the end, so a record must reach at least the start of the
    // field. A field with no NUL comes back at its full width.
    std::string f = s.substr(at, width);
    size_t end = f.find('\0');
    return end == std::string::npos ? f : f.substr(0, end);
}

// Builds what goes out before the client has said anything. When the tags are not sent together,
// the protocol tag is held back here and respond sends it in answer to the client tag.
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
    // The two texts and the 24 zero bytes fill 0 to 55, so sex lands at 56.
    // CharacterSlotFromRecord reads by these offsets: moving a field here means moving it there
    // too.
    std::string r = Text(c.name, 16) + Text(c.secondName, 16) + std::string(24, '\0');
    r += U8(c.sex) + U8(c.bodyType) + U8(c.job) + U8(c.level);
    for (unsigned stat : c.stats) // the four base stats
        r += U8(stat);
    r += U8(c.map) + U8(c.headModel) + U8(c.headColour) + U8(c.bodyModel);
    r += U8(c.helmet) + U8(c.helmet); // the helmet chosen at creation, and shown
    r += std::string(2, '\0');
    r += U16(0) + U16(0);                   // free stat and skill points
    r += U16(100) + U16(50) + U16(c.level); // the three values the select screen shows
    r += std::string(2, '\0');
    r += U32(0) + U32(1000); // the value for the actor record, money
    return r;
}

// Reads back only what a CharacterSlot holds. The 24 bytes from 32, the second helmet byte at 69
// and everything from 70 on are dropped, so a record read and written again gets
// CharacterRecordBytes's own values there.
CharacterSlot CharacterSlotFromRecord(const std::string& r) {
    CharacterSlot c;
    c.name = FieldText(r, 0, 16);
    c.secondName = FieldText(r, 16, 16);
    c.sex = ByteAt(r, 56);
    c.bodyType = ByteAt(r, 57);
    c.job = ByteAt(r, 58);
    c.level = ByteAt(r, 59);
    for (int s = 0; s < 4; ++s)
        c.stats[s] = ByteAt(r, 60 + static_cast<size_t>(s));
    c.map = ByteAt(r, 64);
    c.headModel = ByteAt(r, 65);
    c.headColour = ByteAt(r, 66);
    c.bodyModel = ByteAt(r, 67);
    c.helmet = ByteAt(r, 68);
    return c;
}

std::string CharacterListMessage(const std::vector<CharacterSlot>& slots) {
    std::string body;
    // Three records go out whatever the size of slots: missing ones are sent as empty slots and
    // extra ones are left out. The message is therefore 4 + 3 * 92 = 280 bytes.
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
    a.map = 10;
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
    // A countByte from the script goes out as it is, even when it disagrees with the records
    // behind it: 5 with the default server sends a 5 and then one record of 72 bytes.
    std::string list = U8(script.countByte < 0 ? static_cast<unsigned>(servers.size())
                                               : static_cast<unsigned>(script.countByte));
    for (const std::string& r : servers)
        list += r;
    LoginScript sc = script;
    // Copying the scenario copies the lambda too; the shared pointer makes the copies use one map.
    // It is keyed by connection, so a tag seen on one does not count for another.
    auto sessions = std::make_shared<std::map<int, Session>>();
    s.respond = [sc, list, sessions](const Request& r, std::vector<Action>* out,
                                     std::string* refusal) {
        Session& session = (*sessions)[r.connection];
        if (!r.problem.empty()) return false; // refused without an answer
        switch (r.code) {
        case kPing:
            *out = {Frame(Msg(kPong))};
            return true;
        case kPong:
            return true;
        case kReqClientTag:
            session.tagged = true;
            // With tagsTogether the protocol tag went out on connect, so the client tag is then
            // taken without an answer.
            if (sc.stopAt == Step::kClientTag)
                *out = StopActions(sc.stop);
            else if (!sc.tagsTogether)
                *out = {Frame(Msg(kProtocolTag, sc.protocolTag))};
            return true;
        case kReqLogin:
            if (!session.tagged) {
                *refusal = "the account before the client tag";
                *out = {Close()};
                return true;
            }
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
    auto account = std::make_shared<GameAccount>();
    account->slots = script.slots;
    return GameScenarioOn(script, account);
}

// Uses the account it is given and leaves script.slots aside; GameScenario is the one that copies
// them in. Two scenarios given the same account share its slots and its sessions.
Scenario GameScenarioOn(const GameScript& script, std::shared_ptr<GameAccount> account) {
    Scenario s;
    s.mode = 1;
    s.requestSizes = RequestSizesDefault();
    s.onConnect = OnConnect(script.serverTag, script.protocolTag, script.pingFirst, false,
                            script.stopAt, script.stop);
    // The account lives as long as the scenario's copies: every connection of one server
    // sees the same account.
    account->slots.resize(3);
    // A plain pointer into the account, valid because the lambda also holds the shared pointer;
    // without that capture it could be left dangling.
    std::vector<CharacterSlot>* const slots = &account->slots;
    GameScript sc = script;
    s.respond = [sc, account, slots](const Request& r, std::vector<Action>* out,
                                     std::string* refusal) {
        Session& session = account->sessions[r.connection];
        unsigned slot = ByteAt(r.bytes, 4);
        const bool lobby = r.code == kReqSelect || r.code == kReqCreate || r.code == kReqList ||
                           r.code == kReqDelete || r.code == kReqWorldPart ||
                           r.code == kReqMapChangeReady || r.code == kReqWorldComplete ||
                           r.code == kReqPlay;
        // This test comes before the layout check, so a malformed creation ahead of the login ends
        // in a close and not in the creation refusal. Pings and the two handshake requests pass
        // it.
        if (lobby && !session.loggedIn) {
            *refusal = "before the login was accepted";
            *out = {Close()};
            return true;
        }
        const std::vector<Action> createRefused = {
            Frame(Msg(kResult, U8(static_cast<unsigned>(sc.createRefusal))))};
        // Further down, slot indexes the vector with no range check of its own, so requests with a
        // layout problem have to be gone by then.
        if (!r.problem.empty()) {
            // A creation that breaks the record is answered as a refusal; anything else that
            // breaks its layout gets no answer.
            if (r.code != kReqCreate) return false;
            *out = createRefused;
            return true;
        }
        switch (r.code) {
        case kPing:
            if (sc.answerPings) *out = {Frame(Msg(kPong))};
            return true;
        case kPong:
            return true;
        case kReqClientTag:
            session.tagged = true;
            if (sc.stopAt == Step::kClientTag)
                *out = StopActions(sc.stop);
            else
                *out = {Frame(Msg(kProtocolTag, sc.protocolTag))};
            return true;
        case kReqLogin:
            if (!session.tagged) {
                *refusal = "the account before the client tag";
                *out = {Close()};
                return true;
            }
            if (sc.stopAt == Step::kLogin) {
                *out = StopActions(sc.stop);
            } else {
                *out = {Frame(Msg(sc.refusal != 0 ? sc.refusal : kGameLoginOk))};
                // A refused login leaves loggedIn false and the connection open; the client's next
                // lobby request then gets the close above.
                session.loggedIn = sc.refusal == 0;
            }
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
            if ((*slots)[slot].sex != 0) {
                *refusal = "slot " + std::to_string(slot) + " holds a character";
                *out = createRefused;
                return true;
            }
            // Any other createResult is only sent back: the slot stays empty, and the next list
            // shows it so.
            if (sc.createResult == 0) {
                // Kept within the layout: the server places the new character and shows the
                // helmet it chose.
                CharacterSlot c = CharacterSlotFromRecord(r.bytes.substr(5));
                // The record was cut from byte 5, behind the 4-byte code and the slot byte, so 97
                // - 5 leaves its 92 bytes. The client's own level and map are not kept.
                c.level = 1;
                c.map = kNewCharacterMap;
                (*slots)[slot] = c;
            }
            *out = {Frame(Msg(kResult, U8(static_cast<unsigned>(sc.createResult))))};
            return true;
        case kReqDelete:
            if (sc.stopAt == Step::kDelete) {
                *out = StopActions(sc.stop);
                return true;
            }
            if ((*slots)[slot].sex == 0) {
                *refusal = "slot " + std::to_string(slot) + " is empty";
                *out = {Frame(Msg(kDeleteRefused))};
                return true;
            }
            // The slot is emptied only for code 38; with 39 the character is still in the next
            // list.
            if (sc.deleteAnswer == kDeleted) (*slots)[slot] = CharacterSlot{};
            *out = {Frame(Msg(sc.deleteAnswer))};
            return true;
        case kReqSelect:
            // Choosing an empty slot is recorded as refused, but nothing is sent and the
            // connection stays open.
            if ((*slots)[slot].sex == 0) *refusal = "slot " + std::to_string(slot) + " is empty";
            return true;
        case kReqWorldPart:
        case kReqMapChangeReady:
        case kReqWorldComplete:
        case kReqPlay:
            return true; // the world itself is WorldScenario's
        default:
            return false;
        }
    };
    return s;
}

// Leaves the script's server list empty, so LoginScenario puts in its own single record for
// gamePort.
Scenario LoginDemoScenario(int gamePort) {
    LoginScript script;
    script.gamePort = gamePort;
    return LoginScenario(script);
}



} // namespace testserver
