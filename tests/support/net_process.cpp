/*
 * Runs the test server as a child process and speaks to it over TCP. Start puts the child's
 * standard output on a pipe and reads lines until the game port is announced, collecting the login
 * ports printed before it; Lines goes on reading the same pipe. NetPeer connects to such a port
 * and cuts the byte stream into frames, keeping what is left over for the next call. Reads on both
 * sides wait in poll first.
 */
#include "tests/support/net_process.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::string TestServerPath() {
    char self[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "";
    std::string path(self, static_cast<size_t>(n));
    // Two cuts and a suffix: /x/build/tests/run becomes /x/build/tests, then /x/build, then
    // /x/build/tools/testserver/testserver.
    path = path.substr(0, path.rfind('/')); // build/tests
    return path.substr(0, path.rfind('/')) + "/tools/testserver/testserver";
}

bool Readable(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    int r;
    do {
        r = poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    // A closed far end also counts as readable; the read that follows then returns 0, which the
    // callers take as the end.
    return r > 0;
}

int PortAfter(const std::string& line, const char* prefix) {
    if (line.rfind(prefix, 0) != 0) return -1;
    // A line ending in ":4000" gives 4000. Without a colon npos + 1 wraps to 0 and atoi meets the
    // prefix's letters, giving 0, which the callers' tests for > 0 drop.
    return std::atoi(line.c_str() + line.rfind(':') + 1);
}

} // namespace

TestServerProcess::~TestServerProcess() {
    // The test matters: kill with -1 would signal every process the user may signal.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    if (out_ >= 0) close(out_);
}

bool TestServerProcess::Start(const std::vector<std::string>& args, int timeoutMs) {
    const std::string path = TestServerPath();
    int pipeFds[2];
    if (path.empty() || pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both pipe ends close on exec, but the copy made on standard output does not carry that flag,
    // so the child keeps just that one.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int r = posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must go, or the pipe would never report its end when the child exits.
    close(pipeFds[1]);
    out_ = pipeFds[0];
    if (r != 0) {
        // After a failed spawn the id is unspecified; -1 keeps the destructor from signalling a
        // stranger.
        pid_ = -1;
        return false;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string line;
    while (gamePort_ == 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !ReadLine(&line, static_cast<int>(left.count()))) return false;
        lines_.push_back(line);
        const int login = PortAfter(line, "login server on ");
        if (login > 0) loginPorts_.push_back(login);
        const int game = PortAfter(line, "game server on ");
        if (game > 0) gamePort_ = game;
    }
    return true;
}

bool TestServerProcess::ReadLine(std::string* line, int timeoutMs) {
    for (;;) {
        const size_t nl = pending_.find('\n');
        if (nl != std::string::npos) {
            *line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            return true;
        }
        if (!Readable(out_, timeoutMs)) return false;
        char buf[512];
        const ssize_t n = read(out_, buf, sizeof buf);
        if (n <= 0) return false;
        pending_.append(buf, static_cast<size_t>(n));
    }
}

std::vector<std::string> TestServerProcess::Lines(int timeoutMs) {
    std::string line;
    while (ReadLine(&line, timeoutMs))
        lines_.push_back(line);
    return lines_;
}

NetPeer::~NetPeer() {
    if (fd_ >= 0) close(fd_);
}

bool NetPeer::Connect(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(static_cast<uint16_t>(port));
    return connect(fd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
}

bool NetPeer::Send(const std::string& body) {
    // The salt differs from frame to frame: 3 * 41 = 123 comes first, then 164, 205 and 246, and 7
    // * 41 = 287 is cut to 31 by the cast.
    const std::string frame =
        testserver::FrameEncode(framing_, body, static_cast<uint8_t>(salt_++ * 41), 0x00);
    size_t done = 0;
    while (done < frame.size()) {
        // send may take part of the frame, hence the loop. MSG_NOSIGNAL turns a closed connection
        // into an error return instead of a SIGPIPE that would end the test.
        const ssize_t n = send(fd_, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string NetPeer::NextBody(int timeoutMs) {
    testserver::DecodedFrame f;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Decoding comes before reading, so a second frame that arrived with the last one is returned
    // without touching the socket.
    while (!testserver::FrameDecodeFirst(framing_, &in_, &f)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !Readable(fd_, static_cast<int>(left.count()))) return "";
        char buf[65536];
        const ssize_t n = recv(fd_, buf, sizeof buf, 0);
        if (n <= 0) return "";
        in_.append(buf, static_cast<size_t>(n));
    }
    return f.body;
}
