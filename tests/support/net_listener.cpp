/*
 * Plays the server's end of a client connection with plain blocking sockets on the calling thread.
 * It holds one accepted connection at a time beside the listening socket, and waits for
 * connections or data with poll, so an absent client gives a false or short result instead of a
 * hang. Accept has to succeed before data can move; Close or Reset then ends that connection while
 * the listener stays open for another. A descriptor of -1 means closed, so closing twice does
 * nothing.
 */
#include "tests/support/net_listener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Also true on hang-up or error, which poll reports unasked; the recv that follows tells them
// apart from data.
bool WaitFor(int fd, short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    int r;
    do {
        r = poll(&p, 1, timeoutMs);
    } while (r < 0 && errno == EINTR);
    return r > 0;
}

int BoundSocket(int* port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, which getsockname then reads back.
    sa.sin_port = 0;
    socklen_t len = sizeof sa;
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
        close(fd);
        return -1;
    }
    *port = ntohs(sa.sin_port);
    return fd;
}

} // namespace

NetListener::NetListener() {
    listenFd_ = BoundSocket(&port_);
    if (listenFd_ >= 0 && listen(listenFd_, 8) != 0) StopListening();
}

NetListener::~NetListener() {
    Close();
    StopListening();
}

bool NetListener::Accept(int timeoutMs) {
    if (listenFd_ < 0 || !WaitFor(listenFd_, POLLIN, timeoutMs)) return false;
    // The old connection is dropped only once a new one is waiting, so an Accept that times out
    // leaves it usable.
    Close();
    connFd_ = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    return connFd_ >= 0;
}

bool NetListener::Send(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; the default SIGPIPE
        // would end the test process.
        ssize_t r = send(connFd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        done += static_cast<size_t>(r);
    }
    return true;
}

std::string NetListener::Receive(size_t count, int timeoutMs) {
    std::string out;
    char buf[4096];
    while (out.size() < count && WaitFor(connFd_, POLLIN, timeoutMs)) {
        // Asking for no more than is still missing leaves later bytes for the next call: for a
        // count of 5000, at most 4096, then the rest. The timeout applies to each wait, not to the
        // whole call.
        size_t want = count - out.size() < sizeof buf ? count - out.size() : sizeof buf;
        ssize_t r = recv(connFd_, buf, want, 0);
        if (r <= 0) break;
        out.append(buf, static_cast<size_t>(r));
    }
    return out;
}

// Data still unread is discarded on the way to the end of the stream. A reset counts as closed
// too.
bool NetListener::PeerClosed(int timeoutMs) {
    char buf[4096];
    while (WaitFor(connFd_, POLLIN, timeoutMs)) {
        ssize_t r = recv(connFd_, buf, sizeof buf, 0);
        if (r == 0) return true;
        if (r < 0) return errno == ECONNRESET;
    }
    return false;
}

void NetListener::Close() {
    if (connFd_ >= 0) close(connFd_);
    connFd_ = -1;
}

void NetListener::Reset() {
    if (connFd_ < 0) return;
    // Lingering for zero seconds makes close send a reset instead of an orderly end.
    linger l{1, 0};
    setsockopt(connFd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    Close();
}

void NetListener::StopListening() {
    if (listenFd_ >= 0) close(listenFd_);
    listenFd_ = -1;
}

int NetRefusingPort() {
    // Bound but never listening, and kept bound so that nothing else takes the port: the
    // kernel refuses every connect to it.
    static int port = 0;
    // Initialised once, so each call gives the same port.
    static int fd = BoundSocket(&port);
    return fd >= 0 ? port : 1;
}
