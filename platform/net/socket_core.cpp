// The host side of the socket layer: the table of open sockets on non-blocking POSIX TCP,
// and the WSAAsyncSelect rules that turn the message loop's readiness reports into posted
// notifications. Each socket is watched only for what it may report next: a handler that
// has posted FD_READ stops watching for input until the next recv, so the loop never spins
// on bytes the client has not read yet.
#include "platform/internal.h"
#include "platform/net/socket_core.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <map>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace sockcore {
namespace {

enum class State { Fresh, Connecting, Connected, Failed };

struct Sock {
    int fd = -1;
    HWND hwnd = nullptr;
    UINT msg = 0;
    long mask = 0;
    State state = State::Fresh;
    int connectError = 0;    // a refusal learnt at once, reported like a late one
    bool readArmed = false;  // input may be reported (FD_READ, or FD_CLOSE at the end)
    bool writeArmed = false; // room to send may be reported (FD_WRITE)
    bool closeSeen = false;  // FD_CLOSE has been posted: input is never reported again
    bool sendShut = false;
    bool recvShut = false;
    short watched = 0;
};

std::map<UINT, Sock> gSocks;
UINT gNextHandle = 1;
int gStarts = 0;

int FromErrno(int e) {
    switch (e) {
    case 0:
        return 0;
    case EINTR:
        return WSAEINTR;
    case EBADF:
        return WSAEBADF;
    case EACCES:
    case EPERM:
        return WSAEACCES;
    case EFAULT:
        return WSAEFAULT;
    case EINVAL:
        return WSAEINVAL;
    case EMFILE:
    case ENFILE:
        return WSAEMFILE;
    case EAGAIN:
    case EINPROGRESS:
        return WSAEWOULDBLOCK;
    case EALREADY:
        return WSAEALREADY;
    case ENOTSOCK:
        return WSAENOTSOCK;
    case EDESTADDRREQ:
        return WSAEDESTADDRREQ;
    case EMSGSIZE:
        return WSAEMSGSIZE;
    case EPROTOTYPE:
        return WSAEPROTOTYPE;
    case ENOPROTOOPT:
        return WSAENOPROTOOPT;
    case EPROTONOSUPPORT:
        return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT:
        return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP:
        return WSAEOPNOTSUPP;
    case EPFNOSUPPORT:
        return WSAEPFNOSUPPORT;
    case EAFNOSUPPORT:
        return WSAEAFNOSUPPORT;
    case EADDRINUSE:
        return WSAEADDRINUSE;
    case EADDRNOTAVAIL:
        return WSAEADDRNOTAVAIL;
    case ENETDOWN:
        return WSAENETDOWN;
    case ENETUNREACH:
        return WSAENETUNREACH;
    case ENETRESET:
        return WSAENETRESET;
    case ECONNABORTED:
        return WSAECONNABORTED;
    case ECONNRESET:
    case EPIPE:
        return WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM:
        return WSAENOBUFS;
    case EISCONN:
        return WSAEISCONN;
    case ENOTCONN:
        return WSAENOTCONN;
    case ESHUTDOWN:
        return WSAESHUTDOWN;
    case ETOOMANYREFS:
        return WSAETOOMANYREFS;
    case ETIMEDOUT:
        return WSAETIMEDOUT;
    case ECONNREFUSED:
        return WSAECONNREFUSED;
    case ELOOP:
        return WSAELOOP;
    case ENAMETOOLONG:
        return WSAENAMETOOLONG;
    case EHOSTDOWN:
        return WSAEHOSTDOWN;
    case EHOSTUNREACH:
        return WSAEHOSTUNREACH;
    case ENOTEMPTY:
        return WSAENOTEMPTY;
    case EUSERS:
        return WSAEUSERS;
    case EDQUOT:
        return WSAEDQUOT;
    case ESTALE:
        return WSAESTALE;
    case EREMOTE:
        return WSAEREMOTE;
    default:
        return WSAEINVAL;
    }
}

// Errors that end a connect attempt rather than the call: Winsock reports them through
// FD_CONNECT, so a refusal that the host tells at once is reported the same way.
bool IsConnectOutcome(int e) {
    return e == ECONNREFUSED || e == ENETUNREACH || e == EHOSTUNREACH || e == ETIMEDOUT;
}

Sock* Find(UINT h) {
    auto it = gSocks.find(h);
    return it == gSocks.end() ? nullptr : &it->second;
}

void Post(UINT h, const Sock& s, long event, int error) {
    if (s.hwnd && (s.mask & event))
        PostMessageA(s.hwnd, s.msg, static_cast<WPARAM>(h),
                     WSAMAKESELECTREPLY(static_cast<int>(event), error));
}

// Watch the descriptor for exactly what the socket may report next.
void Watch(Sock& s) {
    short ev = 0;
    if (s.hwnd && s.mask) {
        if (s.state == State::Connecting) {
            ev = POLLOUT;
        } else if (s.state == State::Connected) {
            if (s.readArmed && !s.closeSeen && (s.mask & (FD_READ | FD_CLOSE))) ev |= POLLIN;
            if (s.writeArmed && (s.mask & FD_WRITE)) ev |= POLLOUT;
        }
    }
    if (ev != s.watched) {
        s.watched = ev;
        LoopFdEvents(s.fd, ev);
    }
}

// The end of a connect attempt: FD_CONNECT with its outcome, then FD_WRITE on success.
void ConnectSettle(UINT h, Sock& s, short revents) {
    int err = s.connectError;
    if (!err) {
        socklen_t len = sizeof err;
        if (getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
    }
    if (!err && !(revents & POLLOUT)) {
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        if (getpeername(s.fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0) err = ECONNREFUSED;
    }
    if (err) {
        s.state = State::Failed;
        s.readArmed = s.writeArmed = false;
        Post(h, s, FD_CONNECT, FromErrno(err));
    } else {
        s.state = State::Connected;
        s.readArmed = true;
        s.writeArmed = false;
        Post(h, s, FD_CONNECT, 0);
        Post(h, s, FD_WRITE, 0);
    }
}

// Settles a connect that has ended but whose readiness the loop has not reported yet, so
// that a call made meanwhile sees the socket as it is.
void ConnectPoll(UINT h, Sock& s) {
    if (s.state != State::Connecting) return;
    pollfd p{s.fd, POLLOUT, 0};
    if (s.connectError || (poll(&p, 1, 0) > 0 && p.revents)) {
        ConnectSettle(h, s, s.connectError ? 0 : p.revents);
        Watch(s);
    }
}

// Input is ready: bytes wait (FD_READ), or the stream has ended (FD_CLOSE, once).
void ReadReady(UINT h, Sock& s) {
    int waiting = 0;
    if (ioctl(s.fd, FIONREAD, &waiting) == 0 && waiting > 0) {
        s.readArmed = false;
        Post(h, s, FD_READ, 0);
        return;
    }
    char c;
    ssize_t r = ::recv(s.fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
    if (r > 0) {
        s.readArmed = false;
        Post(h, s, FD_READ, 0);
    } else if (r == 0) {
        s.closeSeen = true;
        Post(h, s, FD_CLOSE, 0);
    } else if (errno != EAGAIN && errno != EINTR) {
        s.closeSeen = true;
        Post(h, s, FD_CLOSE, FromErrno(errno));
    }
}

void Handler(int, short revents, void* ctx) {
    UINT h = static_cast<UINT>(reinterpret_cast<uintptr_t>(ctx));
    Sock* s = Find(h);
    if (!s) return;
    short was = s->watched;
    if (s->state == State::Connecting) {
        if (revents & (POLLOUT | POLLERR | POLLHUP)) ConnectSettle(h, *s, revents);
    } else if (s->state == State::Connected) {
        if ((was & POLLIN) && (revents & (POLLIN | POLLERR | POLLHUP))) ReadReady(h, *s);
        if ((was & POLLOUT) && (revents & POLLOUT)) {
            s->writeArmed = false;
            Post(h, *s, FD_WRITE, 0);
        }
        // A socket that has hung up keeps reporting it: without input to look at, stop
        // waiting for room to send; the next send tells the client what happened.
        if (!(was & POLLIN) && (revents & (POLLERR | POLLHUP))) s->writeArmed = false;
    }
    Watch(*s);
}

UINT HandleNext() {
    for (;;) {
        UINT h = gNextHandle++;
        // 0, the client's "no socket" value 65535 and INVALID_SOCKET are never handles.
        if (h != 0 && h != 65535 && h != 0xFFFFFFFFu) return h;
    }
}

void CloseOne(Sock& s) {
    LoopFdRemove(s.fd);
    ::close(s.fd);
    s.fd = -1;
}

} // namespace

int Startup() {
    ++gStarts;
    return 0;
}

int Cleanup() {
    if (gStarts <= 0) return WSANOTINITIALISED;
    if (--gStarts == 0) {
        for (auto& [h, s] : gSocks)
            CloseOne(s);
        gSocks.clear();
    }
    return 0;
}

bool Ready() {
    return gStarts > 0;
}

bool IsHandle(UINT s) {
    return Find(s) != nullptr;
}

int Create(UINT* handle) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) return FromErrno(errno);
    UINT h = HandleNext();
    Sock s;
    s.fd = fd;
    gSocks[h] = s;
    LoopFdAdd(fd, 0, Handler, reinterpret_cast<void*>(static_cast<uintptr_t>(h)));
    *handle = h;
    return 0;
}

int AsyncSelect(UINT h, HWND hwnd, UINT msg, long events) {
    Sock* s = Find(h);
    if (!s) return WSAENOTSOCK;
    if (events && !hwnd) return WSAEINVAL;
    s->hwnd = events ? hwnd : nullptr;
    s->msg = msg;
    s->mask = events;
    if (s->state == State::Connected) {
        // A new request reports what is already true: waiting bytes, room to send.
        s->readArmed = true;
        s->writeArmed = (events & FD_WRITE) != 0;
    }
    Watch(*s);
    return 0;
}

int Connect(UINT h, ULONG addr, USHORT port) {
    Sock* s = Find(h);
    if (!s) return WSAENOTSOCK;
    ConnectPoll(h, *s);
    switch (s->state) {
    case State::Connecting:
        return WSAEALREADY;
    case State::Connected:
        return WSAEISCONN;
    case State::Failed:
        return WSAEINVAL;
    case State::Fresh:
        break;
    }
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = port;
    sa.sin_addr.s_addr = addr;
    int r = ::connect(s->fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
    int e = r == 0 ? 0 : errno;
    if (r != 0 && e != EINPROGRESS && e != EINTR && !IsConnectOutcome(e)) return FromErrno(e);
    s->state = State::Connecting;
    s->connectError = IsConnectOutcome(e) ? e : 0;
    Watch(*s);
    return r == 0 ? 0 : WSAEWOULDBLOCK;
}

int Send(UINT h, const void* buf, int len, int* sent) {
    *sent = 0;
    Sock* s = Find(h);
    if (!s) return WSAENOTSOCK;
    ConnectPoll(h, *s);
    if (s->state != State::Connected) return WSAENOTCONN;
    if (s->sendShut) return WSAESHUTDOWN;
    if (len <= 0) return 0;
    ssize_t r = ::send(s->fd, buf, static_cast<size_t>(len), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (r < 0) {
        int e = errno;
        if (e == EAGAIN) {
            s->writeArmed = true; // FD_WRITE once there is room again
            Watch(*s);
        }
        return FromErrno(e);
    }
    *sent = static_cast<int>(r);
    return 0;
}

int Recv(UINT h, void* buf, int len, bool peek, int* got) {
    *got = 0;
    Sock* s = Find(h);
    if (!s) return WSAENOTSOCK;
    ConnectPoll(h, *s);
    if (s->state != State::Connected) return WSAENOTCONN;
    if (s->recvShut) return WSAESHUTDOWN;
    if (len < 0) return WSAEFAULT;
    ssize_t r = ::recv(s->fd, buf, static_cast<size_t>(len), MSG_DONTWAIT | (peek ? MSG_PEEK : 0));
    int e = r < 0 ? errno : 0;
    // Every recv re-enables the input report: FD_READ again if bytes remain.
    s->readArmed = true;
    Watch(*s);
    if (r < 0) return FromErrno(e);
    *got = static_cast<int>(r);
    return 0;
}

int Available(UINT h, ULONG* count) {
    *count = 0;
    Sock* s = Find(h);
    if (!s) return WSAENOTSOCK;
    ConnectPoll(h, *s);
    if (s->state != State::Connected) return 0;
    int n = 0;
    if (ioctl(s->fd, FIONREAD, &n) != 0) return FromErrno(errno);
    *count = n > 0 ? static_cast<ULONG>(n) : 0;
    return 0;
}

int Shutdown(UINT h, int how) {
    Sock* s = Find(h);
    if (!s) return WSAENOTSOCK;
    ConnectPoll(h, *s);
    if (how < 0 || how > 2) return WSAEINVAL;
    if (s->state != State::Connected) return WSAENOTCONN;
    static const int kHow[3] = {SHUT_RD, SHUT_WR, SHUT_RDWR};
    if (::shutdown(s->fd, kHow[how]) != 0) return FromErrno(errno);
    if (how != 0) s->sendShut = true;
    if (how != 1) s->recvShut = true;
    return 0;
}

int Close(UINT h) {
    auto it = gSocks.find(h);
    if (it == gSocks.end()) return WSAENOTSOCK;
    CloseOne(it->second);
    gSocks.erase(it);
    return 0;
}

int NoDelay(UINT h, int on) {
    Sock* s = Find(h);
    if (!s) return WSAENOTSOCK;
    int v = on ? 1 : 0;
    if (setsockopt(s->fd, IPPROTO_TCP, TCP_NODELAY, &v, sizeof v) != 0) return FromErrno(errno);
    return 0;
}

int HostName(char* buf, int size) {
    char name[257] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return FromErrno(errno);
    size_t n = strlen(name);
    if (!buf || size <= 0 || n + 1 > static_cast<size_t>(size)) return WSAEFAULT;
    memcpy(buf, name, n + 1);
    return 0;
}

namespace {

void AddUnique(std::vector<ULONG>* list, ULONG a) {
    for (ULONG b : *list)
        if (b == a) return;
    list->push_back(a);
}

// The IPv4 addresses of the interfaces that are up, the loopback ones last.
std::vector<ULONG> InterfaceAddresses() {
    std::vector<ULONG> outer, loop;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return outer;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP)) continue;
        ULONG a = reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr;
        AddUnique((i->ifa_flags & IFF_LOOPBACK) ? &loop : &outer, a);
    }
    freeifaddrs(list);
    for (ULONG a : loop)
        AddUnique(&outer, a);
    return outer;
}

int FromResolver(int e) {
    switch (e) {
    case EAI_AGAIN:
        return WSATRY_AGAIN;
    case EAI_FAIL:
        return WSANO_RECOVERY;
#ifdef EAI_NODATA
    case EAI_NODATA:
        return WSANO_DATA;
#endif
    default:
        return WSAHOST_NOT_FOUND;
    }
}

} // namespace

int HostAddresses(const char* name, ULONG* addrs, int max, int* count) {
    *count = 0;
    if (!name) return WSAEFAULT;
    std::vector<ULONG> found;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    int rc = getaddrinfo(name, nullptr, &hints, &res);
    if (rc == 0) {
        for (addrinfo* a = res; a; a = a->ai_next)
            if (a->ai_family == AF_INET && a->ai_addr)
                AddUnique(&found,
                          reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
        freeaddrinfo(res);
    }
    if (found.empty()) {
        char self[257] = {};
        if (::gethostname(self, sizeof self - 1) == 0 && strcasecmp(self, name) == 0)
            found = InterfaceAddresses();
    }
    if (found.empty()) return rc ? FromResolver(rc) : WSANO_DATA;
    for (ULONG a : found) {
        if (*count >= max) break;
        addrs[(*count)++] = a;
    }
    return 0;
}

bool ParseAddress(const char* text, ULONG* addr) {
    if (!text || !*text) return false;
    in_addr a{};
    if (inet_aton(text, &a) == 0) return false;
    *addr = a.s_addr;
    return true;
}

} // namespace sockcore
