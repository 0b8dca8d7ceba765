// A scriptable login or game server on loopback TCP for the client's tests and the demo.
// A scenario says what the server sends when a client connects and how it answers each
// request; every frame and request the client sent is recorded for the test to check.
// The server runs on a thread of its own; every call here may be made from any thread.
#pragma once

#include "tools/testserver/frame.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testserver {

// ---- Messages: a u32 code and its payload, little-endian ------------------------------
std::string Msg(uint32_t code, const std::string& payload = "");
std::string U8(unsigned v);
std::string U16(unsigned v);
std::string U32(uint32_t v);
std::string Text(const std::string& s, size_t width); // padded with NULs or cut to width
uint32_t ReadU32(const std::string& bytes, size_t offset);

// ---- What the server does --------------------------------------------------------------
struct Action {
    // kStep: one step of the scenario's world for the client; kCommand: a command to it.
    enum Kind { kFrame, kRaw, kClose, kReset, kStep, kCommand } kind;
    std::string bytes; // kFrame: the plain body; kRaw: bytes sent as they are; kCommand: it
};
Action Frame(const std::string& body); // one frame holding the body (messages back to back)
Action Raw(const std::string& bytes);
Action Close(); // an orderly close of the client's connection
Action Reset(); // a close that resets it

struct Rule {
    uint32_t code;               // the request code it answers
    std::vector<Action> actions; // done in order
    int uses = 0;                // how often it answers; 0 for always (-1 once used up)
};

struct Request;

struct Scenario {
    int mode = 0; // 0 login framing, 1 game framing
    std::vector<Action> onConnect;
    // Asked first for every request, on the server's thread: true when it answered (with
    // the actions it put in *out, possibly none), false to leave the request to the rules.
    // A request the server will not take (out of order, against the account's state, or
    // breaking its layout: Request::problem) is refused: *refusal says why, and the actions
    // are the refusal's answer. A request that breaks its layout and that respond does not
    // answer is refused with no answer; the rules never see it.
    std::function<bool(const Request&, std::vector<Action>* out, std::string* refusal)> respond;
    std::vector<Rule> rules; // the first rule of a code with uses left answers it
    // Request sizes, the code included (requests carry no length); a code not listed takes
    // the rest of what has arrived.
    // Requests of play (class 50) take the size their sub-code gives (GameRequestSize).
    std::map<uint32_t, size_t> requestSizes;
    int fixedSalt = -1; // the salt of every frame sent, or -1 for a different one each
    // A world that moves by itself: step is asked, on the server's thread, for what one step
    // of the connection's world sends; every stepMs for each client (0: only for pushed
    // WorldStep actions). command answers a pushed WorldCommand the same way.
    std::function<void(int connection, std::vector<Action>* out)> step;
    int stepMs = 0;
    std::function<void(int connection, const std::string& command, std::vector<Action>* out)>
        command;
};
// The sizes of the login and lobby requests and the pings.
std::map<uint32_t, size_t> RequestSizesDefault();

struct Request {
    int connection; // 1 for the first client, 2 for the next...
    uint32_t code;
    std::string bytes;   // the whole message, code included
    std::string problem; // what breaks its layout (RequestCheck), "" when it is sound
    uint32_t sub = 0;    // the sub-code of a request of play (class 50), else 0
};
// The size of the request at the front of plain (at least 4 bytes of it): the size of its code,
// the size its sub-code gives for a request of play, or all of plain for a code not listed;
// 0 while too few bytes have come to tell.
size_t RequestSize(const std::map<uint32_t, size_t>& sizes, const std::string& plain);
struct ReceivedFrame {
    int connection;
    uint8_t salt;
    uint8_t flag;
    std::string body; // plain
};

// Checks one request against the layout of its code on the connection of mode (0 login,
// 1 game): its size, its fixed texts, its slot and record fields, and for a request of play
// (class 50) its sub-code and size (GameRequestProblem). "" when it is sound, else what is
// wrong. On the login connection only pings, pongs, the tag and the account may come; on the
// game connection the lobby's requests and the requests of play.
std::string RequestCheck(int mode, const Request& r);

class TestServer {
  public:
    TestServer();
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // Listens on 127.0.0.1 at port (0 for any free port) and runs the scenario for every
    // client; the keys come from the environment as the client reads them. false when the
    // port cannot be had.
    bool Start(const Scenario& scenario, int port = 0);
    void Stop(); // closes everything and ends the thread
    int port() const { return port_; }

    // Sends now to the newest client, as if a rule had fired.
    void Push(const std::vector<Action>& actions);

    std::vector<Request> Requests();
    std::vector<ReceivedFrame> Frames();
    // Every request and frame that broke its layout (RequestCheck, the frame flag of the
    // connection's framing, a request cut short at the end of its frame), one line each;
    // empty while the client kept to them.
    std::vector<std::string> Problems();
    // Every request the server refused, one line each ("client N: request C: why"): what
    // broke its layout, came out of order or did not fit the account. A refused request
    // changes nothing on the server; a request cut short by its frame is dropped.
    std::vector<std::string> Refusals();
    int Connections();    // clients accepted so far
    int ClosedByClient(); // clients whose end arrived
    // Waits until n requests (or frames) are recorded, or the time is over.
    bool WaitRequests(size_t n, int timeoutMs = 2000);
    bool WaitFrames(size_t n, int timeoutMs = 2000);
    bool WaitClosedByClient(int n, int timeoutMs = 2000);
    // Each request as it arrives, on the server's thread (the demo prints them).
    void OnRequest(void (*f)(const Request&)) { onRequest_ = f; }
    // Each refusal's line as it is recorded, on the server's thread (the demo prints them).
    void OnRefusal(void (*f)(const std::string&)) { onRefusal_ = f; }

  private:
    struct Client {
        int fd;
        int id;
        std::string in;    // bytes of a frame not complete yet
        std::string plain; // plain bytes of a request not complete yet
    };
    void Run();
    void Accept();
    bool Readable(Client& c); // false once the connection is gone
    void Perform(Client& c, const std::vector<Action>& actions, bool* gone);
    void Requests(Client& c, bool* gone);
    void Steps(); // the world steps that are due, for every client
    uint8_t NextSalt();

    Scenario scenario_;
    Framing framing_{};
    int listenFd_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    std::thread thread_;
    std::vector<Client> clients_;
    int nextId_ = 1;
    unsigned saltCounter_ = 0;
    std::chrono::steady_clock::time_point nextStep_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Request> requests_;
    std::vector<ReceivedFrame> frames_;
    std::vector<std::string> problems_;
    std::vector<std::string> refusals_;
    std::vector<std::vector<Action>> pushed_;
    int accepted_ = 0;
    int closedByClient_ = 0;
    bool stopping_ = false;
    void (*onRequest_)(const Request&) = nullptr;
    void (*onRefusal_)(const std::string&) = nullptr;
    void Refuse(const std::string& line); // records and reports one refusal
};

// ---- Login and lobby messages ----------------------------------------------------------
// One game server of the login server's list (72 bytes).
std::string ServerRecordBytes(const std::string& name, const std::string& ip, unsigned port,
                              int users);
// One character slot (92 bytes). An empty name with sex 0 is an empty slot.
struct CharacterSlot {
    std::string name;
    unsigned sex = 0; // 0 empty, 1 male, 2 female
    unsigned level = 1;
    unsigned bodyType = 0;
    unsigned job = 0;
    unsigned stats[4] = {5, 5, 5, 5};
    unsigned map = 0;
    unsigned headModel = 0;
    unsigned headColour = 0;
    unsigned bodyModel = 1;
    unsigned helmet = 0; // chosen at creation; the select screen shows the same
    std::string secondName;
};
// The record of a slot, byte for byte as given (a test may build one that breaks the layout
// on purpose: a name of 16 bytes fills its field without a NUL).
std::string CharacterRecordBytes(const CharacterSlot& slot);
CharacterSlot CharacterSlotFromRecord(const std::string& record92);
std::string CharacterListMessage(const std::vector<CharacterSlot>& slots); // GM_CHAR_LIST
// What breaks the layout of a character the creation screen sends (offset 5 of CM_CHAR_CREATE
// onwards, 92 bytes): a name that is empty, fills its field or carries bytes behind its NUL,
// sex, body type, class, head model, head colour or body model outside what the screen
// offers, a stat outside 1 to 9, or stats that do not add up to 20. "" when it is sound.
std::string CreatedRecordProblem(const std::string& record92);
// The map a new character stands on: the demo village.
constexpr unsigned kNewCharacterMap = 10;

// ---- Scripted servers ------------------------------------------------------------------
// The steps of a handshake at which a scripted server can stop.
enum class Step {
    kNone,      // it never stops
    kConnect,   // as soon as the client connects, before its first tag
    kClientTag, // in answer to the client tag (the server tag has gone out)
    kLogin,     // in answer to the account (both tags have gone out)
    kCharList,  // game server: in answer to the character-list request
    kCreate,    // game server: in answer to a creation
    kDelete,    // game server: in answer to a deletion
};
enum class Stop {
    kSilent, // it says nothing more (and keeps the connection)
    kClose,  // an orderly close
    kReset,  // a close that resets the connection
};

// The login server refuses the account before the client tag with a close, and records it.
struct LoginScript {
    int gamePort = 29100;
    // The list sent in answer to the account; empty: one server "Orvane Demo" on 127.0.0.1
    // at gamePort. countByte < 0 sends the number of records, else this byte.
    std::vector<std::string> servers;
    int countByte = -1;
    uint32_t refusal = 0; // a refusal code sent in place of the list (0: the list)
    std::string serverTag = "OrvaneLoginServer";
    std::string protocolTag = "BROXOnline";
    bool pingFirst = false;    // a ping before the server tag
    bool tagsTogether = false; // both tags at once on connect, in one frame
    Step stopAt = Step::kNone;
    Stop stop = Stop::kSilent;
};
Scenario LoginScenario(const LoginScript& script);

struct GameScript {
    std::string serverTag = "OrvaneGameServer";
    std::string protocolTag = "BROXOnline";
    uint32_t refusal = 0; // a refusal code sent in answer to the account (0: accepted)
    bool pingFirst = false;
    bool answerPings = true; // false: the client's pings go unanswered
    // The account's three slots; the server keeps them: a creation answered 0 fills its
    // slot with the client's record (on map kNewCharacterMap), a deletion answered with code
    // 38 empties it, and the next list shows the change. The slots of the script are sent
    // as given.
    std::vector<CharacterSlot> slots;
    int createResult = 0;       // the byte of the creation answer (code 35)
    uint32_t deleteAnswer = 38; // 38 deleted, 39 refused (and the link taken as closed)
    // The server refuses what the client must never send: a creation that breaks the
    // record's layout or names a slot that holds a character is answered with this byte; a
    // deletion of an empty slot with code 39; the account before the client tag, and a lobby
    // request before the login was accepted, with a close. Each refusal is recorded.
    int createRefusal = 1;
    Step stopAt = Step::kNone;
    Stop stop = Stop::kSilent;
};
// The demo's three slots: two characters and one empty slot. "Demo" stands on map 10
// ("10ArminVillage"), "Second" on map 1 ("01DragonMt").
std::vector<CharacterSlot> DemoCharacterSlots();
Scenario GameScenario(const GameScript& script);

// ---- The demo's servers ----------------------------------------------------------------
// The login server: its tags, then one game server (127.0.0.1 at gamePort) in the list.
Scenario LoginDemoScenario(int gamePort);
// The game server: its tags, the login accepted, the three slots of DemoCharacterSlots,
// creation and deletion accepted (and kept), pings answered, and the demo world
// (WorldScenario, tools/testserver/world.h, with its defaults).
Scenario GameDemoScenario();

} // namespace testserver
