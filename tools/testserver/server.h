// A scriptable login or game server on loopback TCP for the client's tests and the demo.
// A scenario says what the server sends when a client connects and how it answers each
// request; every frame and request the client sent is recorded for the test to check.
// The server runs on a thread of its own; every call here may be made from any thread.
#pragma once

#include "tools/testserver/frame.h"

#include <condition_variable>
#include <cstdint>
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
    enum Kind { kFrame, kRaw, kClose, kReset } kind;
    std::string bytes; // kFrame: the plain body; kRaw: bytes sent as they are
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

struct Scenario {
    int mode = 0; // 0 login framing, 1 game framing
    std::vector<Action> onConnect;
    std::vector<Rule> rules; // the first rule of a code with uses left answers it
    // Request sizes, the code included (requests carry no length); a code not listed takes
    // the rest of what has arrived.
    std::map<uint32_t, size_t> requestSizes;
    int fixedSalt = -1; // the salt of every frame sent, or -1 for a different one each
};
// The sizes of the login and lobby requests and the pings.
std::map<uint32_t, size_t> RequestSizesDefault();

struct Request {
    int connection; // 1 for the first client, 2 for the next...
    uint32_t code;
    std::string bytes; // the whole message, code included
};
struct ReceivedFrame {
    int connection;
    uint8_t salt;
    uint8_t flag;
    std::string body; // plain
};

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
    int Connections();    // clients accepted so far
    int ClosedByClient(); // clients whose end arrived
    // Waits until n requests (or frames) are recorded, or the time is over.
    bool WaitRequests(size_t n, int timeoutMs = 2000);
    bool WaitFrames(size_t n, int timeoutMs = 2000);
    bool WaitClosedByClient(int n, int timeoutMs = 2000);
    // Each request as it arrives, on the server's thread (the demo prints them).
    void OnRequest(void (*f)(const Request&)) { onRequest_ = f; }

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

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Request> requests_;
    std::vector<ReceivedFrame> frames_;
    std::vector<std::vector<Action>> pushed_;
    int accepted_ = 0;
    int closedByClient_ = 0;
    bool stopping_ = false;
    void (*onRequest_)(const Request&) = nullptr;
};

// ---- The demo's servers ----------------------------------------------------------------
// The login server: its tags, then one game server (127.0.0.1 at gamePort) in the list.
Scenario LoginDemoScenario(int gamePort);
// The game server: its tags, the login accepted, one character in three slots, creation
// and deletion accepted, pings answered.
Scenario GameDemoScenario();

} // namespace testserver
