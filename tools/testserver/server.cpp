/*
 * Runs scripted connections on loopback: one thread polls a wake pipe, the listening socket and
 * the clients, turns received bytes into frames and then requests, and performs the actions the
 * scenario gives in answer. Calls from other threads meet that thread at mutex_, which guards the
 * recorded lists, the counters, the pushed actions and the stop flag; a byte in the wake pipe
 * makes it look at the last two. The sockets and clients belong to the thread while it runs, so
 * Stop joins it before closing them. Each Start ends the earlier run and clears its records.
 */
#include "tools/testserver/server.h"

#include "tools/testserver/world.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testserver {

std::string U8(unsigned v) {
    return std::string(1, static_cast<char>(v & 0xFF));
}

// Low byte first: 29100 is 0x71AC and is written as AC 71.
std::string U16(unsigned v) {
    std::string s;
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
    return s;
}

std::string U32(uint32_t v) {
    return U16(v & 0xFFFF) + U16(v >> 16);
}

std::string Msg(uint32_t code, const std::string& payload) {
    return U32(code) + payload;
}

std::string Text(const std::string& s, size_t width) {
    std::string out = s.substr(0, width);
    out.resize(width, '\0');
    return out;
}

uint32_t ReadU32(const std::string& bytes, size_t offset) {
    if (offset + 4 > bytes.size()) return 0xFFFFFFFFu;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data()) + offset;
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

Action Frame(const std::string& body) {
    return Action{Action::kFrame, body};
}
Action Raw(const std::string& bytes) {
    return Action{Action::kRaw, bytes};
}
Action Close() {
    return Action{Action::kClose, ""};
}
Action Reset() {
    return Action{Action::kReset, ""};
}

std::map<uint32_t, size_t> RequestSizesDefault() {
    return {
        {0, 4},   // ping
        {1, 4},   // pong
        {5, 19},  // client tag and version
        {7, 34},  // account and password
        {31, 5},  // character chosen
        {32, 97}, // character created
        {33, 4},  // character list asked for
        {34, 5},  // character deleted
        {42, 5},  // a part of the world data asked for
        {43, 4},  // ready for the re-entry after a map change
        {44, 4},  // the world data complete
    };
}

size_t RequestSize(const std::map<uint32_t, size_t>& sizes, const std::string& plain) {
    const uint32_t code = ReadU32(plain, 0);
    if (code == kGameRequestClass) {
        // The size hangs on the sub-code, which is why requests of play are not in the table
        // above. SIZE_MAX takes all that is left; 0 is passed on, and the caller treats it as cut
        // short.
        const size_t len = GameRequestSize(plain);
        return len == SIZE_MAX ? plain.size() : len;
    }
    auto size = sizes.find(code);
    size_t len = size != sizes.end() ? size->second : plain.size();
    // At least the code itself is taken, so a table entry below 4 cannot leave a request that
    // never shrinks the stream.
    return len < 4 ? 4 : len;
}

namespace {

bool SendAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // Without MSG_NOSIGNAL, sending to a client that has gone would raise SIGPIPE, which by
        // default ends the process; this way send just fails.
        ssize_t r = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && errno == EAGAIN) {
            // The client sockets do not block, so a full send buffer is waited out here, up to 2
            // seconds at a time. All other clients wait meanwhile, since one thread serves them
            // all.
            pollfd p{fd, POLLOUT, 0};
            if (poll(&p, 1, 2000) <= 0) return false;
            continue;
        }
        if (r <= 0) return false;
        done += static_cast<size_t>(r);
    }
    return true;
}

} // namespace

TestServer::TestServer() = default;

TestServer::~TestServer() {
    Stop();
}

bool TestServer::Start(const Scenario& scenario, int port) {
    Stop();
    scenario_ = scenario;
    framing_ = Framing{KeysFromEnvironment(), scenario.mode};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.clear();
        frames_.clear();
        problems_.clear();
        refusals_.clear();
        pushed_.clear();
        accepted_ = closedByClient_ = 0;
        stopping_ = false;
    }
    nextId_ = 1;
    saltCounter_ = 0;
    nextStep_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(scenario.stepMs);

    listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listenFd_ < 0) return false;
    int one = 1;
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(static_cast<uint16_t>(port));
    socklen_t len = sizeof sa;
    // getsockname comes after bind because port 0 lets the system choose; the number it chose is
    // what port() returns.
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
        listen(listenFd_, 8) != 0 ||
        getsockname(listenFd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0 ||
        pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
        close(listenFd_);
        listenFd_ = -1;
        return false;
    }
    port_ = ntohs(sa.sin_port);
    // Started last: Run reads the scenario, the sockets and the pipe without a lock, so they must
    // be set before the thread exists.
    thread_ = std::thread([this] { Run(); });
    return true;
}

void TestServer::Stop() {
    if (thread_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The flag is set before the byte is written, so the thread finds it when the byte
            // wakes it from a poll that may have no timeout.
            stopping_ = true;
        }
        char c = 1;
        ssize_t r = write(wake_[1], &c, 1);
        (void)r;
        thread_.join();
    }
    // No lock is needed here because the thread, the only other user of clients_, has ended.
    for (Client& c : clients_)
        close(c.fd);
    clients_.clear();
    if (listenFd_ >= 0) close(listenFd_);
    listenFd_ = -1;
    for (int& fd : wake_) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

void TestServer::Push(const std::vector<Action>& actions) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pushed_.push_back(actions);
    }
    char c = 1;
    // The write can fail when the pipe is full, but the pipe is then readable already, and Run
    // takes the whole queue when it wakes.
    ssize_t r = write(wake_[1], &c, 1);
    (void)r;
}

std::vector<Request> TestServer::Requests() {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::vector<ReceivedFrame> TestServer::Frames() {
    std::lock_guard<std::mutex> lock(mutex_);
    return frames_;
}

std::vector<std::string> TestServer::Problems() {
    std::lock_guard<std::mutex> lock(mutex_);
    return problems_;
}

std::vector<std::string> TestServer::Refusals() {
    std::lock_guard<std::mutex> lock(mutex_);
    return refusals_;
}

int TestServer::Connections() {
    std::lock_guard<std::mutex> lock(mutex_);
    return accepted_;
}

int TestServer::ClosedByClient() {
    std::lock_guard<std::mutex> lock(mutex_);
    return closedByClient_;
}

// n counts from Start, not from this call. A request is recorded before it is answered, so true
// does not mean that the answer is out or the account changed.
bool TestServer::WaitRequests(size_t n, int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return requests_.size() >= n; });
}

bool TestServer::WaitFrames(size_t n, int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return frames_.size() >= n; });
}

bool TestServer::WaitClosedByClient(int n, int timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return closedByClient_ >= n; });
}

uint8_t TestServer::NextSalt() {
    if (scenario_.fixedSalt >= 0) return static_cast<uint8_t>(scenario_.fixedSalt);
    // 73 is odd, so the low byte passes through all 256 values before one repeats: 29, 102, 175,
    // 248, 65 and so on.
    return static_cast<uint8_t>((saltCounter_++ * 73u + 29u) & 0xFF);
}

void TestServer::Run() {
    for (;;) {
        std::vector<pollfd> fds;
        fds.push_back({wake_[0], POLLIN, 0});
        fds.push_back({listenFd_, POLLIN, 0});
        for (const Client& c : clients_)
            fds.push_back({c.fd, POLLIN, 0});
        // A world that steps by itself wakes the loop when its next step is due.
        int timeout = -1;
        const bool stepping = scenario_.step && scenario_.stepMs > 0;
        if (stepping) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                nextStep_ - std::chrono::steady_clock::now());
            // An overdue step must give 0, since a negative timeout would make poll wait without
            // end.
            timeout = left.count() < 0 ? 0 : static_cast<int>(left.count());
        }
        if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) return;
        if (stepping) Steps();
        if (fds[0].revents) {
            char buf[64];
            // The read end does not block, so this ends once the pipe is empty. It may swallow the
            // bytes of several pushes, which is why the entire queue is taken below.
            while (read(wake_[0], buf, sizeof buf) > 0) {
            }
            std::vector<std::vector<Action>> pushed;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (stopping_) return;
                // Taken out in one go so that the lock is free while Perform sends; a slow client
                // would otherwise hold up callers of the getters.
                pushed.swap(pushed_);
            }
            for (const auto& actions : pushed) {
                // Tested for each entry, because an earlier one may have closed the last client.
                // Actions pushed with no client connected are lost.
                if (clients_.empty()) continue;
                bool gone = false;
                Perform(clients_.back(), actions, &gone);
                if (gone) {
                    close(clients_.back().fd);
                    clients_.pop_back();
                }
            }
        }
        if (fds[1].revents) Accept();
        // Clients are looked at by the descriptors polled; Accept only appends.
        for (size_t i = 2; i < fds.size(); ++i) {
            if (!fds[i].revents) continue;
            for (size_t k = 0; k < clients_.size(); ++k) {
                // The index in fds cannot stand in for the one in clients_: a step or a push may
                // have removed clients since the poll. One that is gone is simply not found.
                if (clients_[k].fd != fds[i].fd) continue;
                if (!Readable(clients_[k])) {
                    close(clients_[k].fd);
                    clients_.erase(clients_.begin() + static_cast<long>(k));
                }
                break;
            }
        }
    }
}

void TestServer::Steps() {
    const auto now = std::chrono::steady_clock::now();
    if (now < nextStep_) return;
    // Counted from now and not from the missed due time, so a late loop does one step and no
    // burst: with stepMs 100, a step due at 500 but done at 530 makes the next one due at 630.
    nextStep_ = now + std::chrono::milliseconds(scenario_.stepMs);
    for (size_t k = 0; k < clients_.size();) {
        bool gone = false;
        Perform(clients_[k], {Action{Action::kStep, ""}}, &gone);
        if (gone) {
            close(clients_[k].fd);
            clients_.erase(clients_.begin() + static_cast<long>(k));
        } else {
            ++k;
        }
    }
}

void TestServer::Accept() {
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    clients_.push_back(Client{fd, nextId_++, "", ""});
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++accepted_;
    }
    changed_.notify_all();
    bool gone = false;
    Perform(clients_.back(), scenario_.onConnect, &gone);
    if (gone) {
        close(clients_.back().fd);
        clients_.pop_back();
    }
}

bool TestServer::Readable(Client& c) {
    char buf[65536];
    ssize_t r = recv(c.fd, buf, sizeof buf, 0);
    if (r < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    // 0 is the client's orderly close, less than 0 an error such as a reset; both count as closed
    // by the client.
    if (r <= 0) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++closedByClient_;
        }
        changed_.notify_all();
        return false;
    }
    c.in.append(buf, static_cast<size_t>(r));
    DecodedFrame f;
    bool gone = false;
    // A read may bring several frames or part of one; an unfinished frame stays in c.in until a
    // later read completes it.
    while (!gone && FrameDecodeFirst(framing_, &c.in, &f)) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            frames_.push_back(ReceivedFrame{c.id, f.salt, f.flag, f.body});
            uint8_t flag = framing_.mode == 1 ? 0x00 : 0xFF;
            if (f.flag != flag)
                problems_.push_back("client " + std::to_string(c.id) + ": frame flag " +
                                    std::to_string(f.flag) + " in place of " +
                                    std::to_string(flag));
            if (f.body.empty())
                problems_.push_back("client " + std::to_string(c.id) + ": an empty frame");
        }
        changed_.notify_all();
        c.plain += f.body;
        Requests(c, &gone);
        // The client sends its whole queue as one frame: a request never goes on in the
        // next one. What is left is a request cut short; it is dropped, not joined.
        if (!gone && !c.plain.empty()) {
            uint32_t code = ReadU32(c.plain, 0);
            std::string what = "client " + std::to_string(c.id) + ": " +
                               (c.plain.size() < 4 ? std::string("a request")
                                                   : "request " + std::to_string(code)) +
                               ": cut short at the end of its frame (" +
                               std::to_string(c.plain.size()) + " bytes)";
            {
                std::lock_guard<std::mutex> lock(mutex_);
                problems_.push_back(what);
            }
            Refuse(what);
            c.plain.clear();
        }
    }
    return !gone;
}

// Splits the plain stream of one frame into requests by their sizes and answers each; a
// request that breaks its layout or that the scenario refuses changes nothing.
void TestServer::Requests(Client& c, bool* gone) {
    // One frame may hold several requests back to back: a client tag and an account make 19 + 34 =
    // 53 bytes and are taken off in two rounds.
    while (!*gone && c.plain.size() >= 4) {
        uint32_t code = ReadU32(c.plain, 0);
        size_t len = RequestSize(scenario_.requestSizes, c.plain);
        if (len == 0 || c.plain.size() < len) return; // cut short: the caller refuses it
        Request req{c.id, code, c.plain.substr(0, len), ""};
        if (code == kGameRequestClass) req.sub = ReadU32(req.bytes, 4);
        c.plain.erase(0, len);
        req.problem = RequestCheck(scenario_.mode, req);
        const std::string who =
            "client " + std::to_string(c.id) + ": request " + std::to_string(code) + ": ";
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(req);
            if (!req.problem.empty()) problems_.push_back(who + req.problem);
        }
        changed_.notify_all();
        if (onRequest_) onRequest_(req);
        std::vector<Action> answer;
        std::string refusal;
        bool answered = scenario_.respond && scenario_.respond(req, &answer, &refusal);
        if (refusal.empty() && !req.problem.empty()) refusal = req.problem;
        if (!refusal.empty()) {
            Refuse(who + refusal);
            if (answered) Perform(c, answer, gone);
            continue;
        }
        if (answered) {
            Perform(c, answer, gone);
            continue;
        }
        for (Rule& rule : scenario_.rules) {
            if (rule.code != code || rule.uses < 0) continue;
            // Ends at -1 because 0 means always: uses 2 goes to 1, then to 0 and at once to -1.
            if (rule.uses > 0 && --rule.uses == 0) rule.uses = -1; // this was its last answer
            Perform(c, rule.actions, gone);
            break;
        }
    }
}

// Must be called with mutex_ free, as it takes the lock itself. The callback runs after the lock
// is released, so it may call the getters.
void TestServer::Refuse(const std::string& line) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        refusals_.push_back(line);
    }
    changed_.notify_all();
    if (onRefusal_) onRefusal_(line);
}

// Sets *gone but neither closes the descriptor nor removes the client; the callers do that or pass
// the flag up to Run. Actions behind a close or a failed send are skipped.
void TestServer::Perform(Client& c, const std::vector<Action>& actions, bool* gone) {
    for (const Action& a : actions) {
        if (*gone) return;
        switch (a.kind) {
        case Action::kFrame: {
            uint8_t flag = framing_.mode == 1 ? 0x00 : 0xFF;
            if (!SendAll(c.fd, FrameEncode(framing_, a.bytes, NextSalt(), flag))) *gone = true;
            break;
        }
        case Action::kRaw:
            if (!SendAll(c.fd, a.bytes)) *gone = true;
            break;
        case Action::kClose:
            shutdown(c.fd, SHUT_WR);
            *gone = true;
            break;
        case Action::kReset: {
            // Linger on with time 0 turns the later close of the descriptor into a reset that
            // drops unsent data; setting it sends nothing by itself.
            linger l{1, 0};
            setsockopt(c.fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
            *gone = true;
            break;
        }
        case Action::kStep:
        case Action::kCommand: {
            // What the world answers holds frames and closes only, never another step.
            std::vector<Action> out;
            if (a.kind == Action::kStep && scenario_.step) scenario_.step(c.id, &out);
            if (a.kind == Action::kCommand && scenario_.command)
                scenario_.command(c.id, a.bytes, &out);
            // One nested step or command drops the whole answer and the actions still to come;
            // performing it could make Perform call itself without end.
            for (const Action& o : out)
                if (o.kind == Action::kStep || o.kind == Action::kCommand) return;
            Perform(c, out, gone);
            break;
        }
        }
    }
}

} // namespace testserver
