// Stands in for Windows Sockets 1.1 with window-message notification, on POSIX sockets.
// The Winsock calls the client makes, on the host side of platform/net/socket_core.cpp: argument
// checks, the per-thread last error, the host record and the address texts.
#include "platform/socket.h"
#include "platform/net/socket_core.h"

#include <cstdio>
#include <cstring>

namespace {

// Calls that succeed leave this untouched, so it means something only after a call has reported
// failure.
thread_local int tLastError = 0;

// Returns SOCKET_ERROR so that a failing call can store its error and return in one statement.
int Fail(int error) {
    tLastError = error;
    return SOCKET_ERROR;
}

// The result of a core call: 0, or SOCKET_ERROR with the error kept.
int Result(int error) {
    return error ? Fail(error) : 0;
}

// Addresses beyond this many are dropped by the core; the pointer list needs one slot more for its
// closing null.
constexpr int kMaxHostAddresses = 35;

// Backing store of the hostent that gethostbyname returns. Its pointers lead into the record
// itself, so a copy would still point at the original.
struct HostRecord {
    char name[256];
    ULONG addrs[kMaxHostAddresses];
    char* list[kMaxHostAddresses + 1];
    char* aliases[1];
    hostent host;
};
// One record a thread: the next successful gethostbyname on the same thread overwrites what the
// caller still holds.
thread_local HostRecord tHost;
thread_local char tDotted[16];

// Forced failures of the tests (platform/testing.h).
int gFailStartup = 0;
// 0 reports the usual 1.1.
WORD gGrantVersion = 0;
// 1 fails gethostname, 2 fails gethostbyname; any other value fails neither.
int gFailHostLookup = 0;

} // namespace

// The major version is in the low byte: 0x0002 asks for 2.0 and is granted 1.1, while 0x0001 asks
// for 1.0 and is refused. Errors are returned directly and not kept for WSAGetLastError.
int WSAStartup(WORD versionRequested, WSADATA* data) {
    BYTE major = static_cast<BYTE>(versionRequested & 0xFF);
    BYTE minor = static_cast<BYTE>(versionRequested >> 8);
    if (gFailStartup) return gFailStartup;
    if (data) {
        memset(data, 0, sizeof *data);
        data->wVersion = gGrantVersion ? gGrantVersion : MAKEWORD(1, 1);
        data->wHighVersion = MAKEWORD(1, 1);
        snprintf(data->szDescription, sizeof data->szDescription, "%s", "POSIX sockets");
        snprintf(data->szSystemStatus, sizeof data->szSystemStatus, "%s", "Running");
        data->iMaxSockets = 256;
        data->iMaxUdpDg = 0;
    }
    // Checked after the data is filled, so a refused caller can still read the supported version.
    // A refusal does not count as a start and needs no WSACleanup.
    if (major < 1 || (major == 1 && minor < 1)) return WSAVERNOTSUPPORTED;
    return sockcore::Startup();
}

// Starts are counted: the cleanup that matches the first start closes every socket still open.
int WSACleanup() {
    return Result(sockcore::Cleanup());
}

int WSAGetLastError() {
    return tLastError;
}

void WSASetLastError(int error) {
    tLastError = error;
}

// Fails either way: the sockets are non-blocking, so no send or recv is waiting to be cancelled.
int WSACancelBlockingCall() {
    if (!sockcore::Ready()) return Fail(WSANOTINITIALISED);
    return Fail(WSAEINVAL);
}

SOCKET socket(int af, int type, int protocol) {
    // The comma drops Fail's SOCKET_ERROR once the error is stored, and the call returns
    // INVALID_SOCKET.
    if (!sockcore::Ready()) return Fail(WSANOTINITIALISED), INVALID_SOCKET;
    if (af != AF_INET) return Fail(WSAEAFNOSUPPORT), INVALID_SOCKET;
    if (type != SOCK_STREAM) return Fail(WSAESOCKTNOSUPPORT), INVALID_SOCKET;
    if (protocol != 0 && protocol != IPPROTO_TCP) return Fail(WSAEPROTONOSUPPORT), INVALID_SOCKET;
    UINT h = 0;
    if (int e = sockcore::Create(&h)) return Fail(e), INVALID_SOCKET;
    return h;
}

int WSAAsyncSelect(SOCKET s, HWND hwnd, UINT msg, long events) {
    if (!sockcore::Ready()) return Fail(WSANOTINITIALISED);
    return Result(sockcore::AsyncSelect(s, hwnd, msg, events));
}

// A started attempt normally fails with WSAEWOULDBLOCK; its outcome arrives later as FD_CONNECT.
int connect(SOCKET s, const sockaddr* name, int nameLen) {
    if (!sockcore::Ready()) return Fail(WSANOTINITIALISED);
    if (!sockcore::IsHandle(s)) return Fail(WSAENOTSOCK);
    if (!name || nameLen < static_cast<int>(sizeof(sockaddr_in))) return Fail(WSAEFAULT);
    sockaddr_in sa;
    // Copied because the caller's buffer need not be aligned for a sockaddr_in.
    memcpy(&sa, name, sizeof sa);
    if (sa.sin_family != AF_INET) return Fail(WSAEAFNOSUPPORT);
    // Neither "any" nor the broadcast address is a server (a bad text reads as the latter).
    if (sa.sin_addr.s_addr == INADDR_ANY || sa.sin_addr.s_addr == INADDR_NONE)
        return Fail(WSAEADDRNOTAVAIL);
    // Address and port stay in network byte order all the way to the host's connect.
    return Result(sockcore::Connect(s, sa.sin_addr.s_addr, sa.sin_port));
}

// May take fewer bytes than offered. On WSAEWOULDBLOCK the core arms FD_WRITE, which tells the
// client when to try again.
int send(SOCKET s, const char* buf, int len, int flags) {
    if (!sockcore::Ready()) return Fail(WSANOTINITIALISED);
    if (flags != 0) return Fail(WSAEOPNOTSUPP);
    if (len < 0 || (len > 0 && !buf)) return Fail(WSAEFAULT);
    int sent = 0;
    if (int e = sockcore::Send(s, buf, len, &sent)) return Fail(e);
    return sent;
}

// With a non-zero len, 0 means the peer has ended the stream. A peek also re-enables FD_READ, as
// the bytes are still waiting.
int recv(SOCKET s, char* buf, int len, int flags) {
    if (!sockcore::Ready()) return Fail(WSANOTINITIALISED);
    if (flags != 0 && flags != MSG_PEEK) return Fail(WSAEOPNOTSUPP);
    if (len < 0 || (len > 0 && !buf)) return Fail(WSAEFAULT);
    int got = 0;
    if (int e = sockcore::Recv(s, buf, len, flags == MSG_PEEK, &got)) return Fail(e);
    return got;
}

int ioctlsocket(SOCKET s, long cmd, ULONG* arg) {
    if (!sockcore::Ready()) return Fail(WSANOTINITIALISED);
    if (!sockcore::IsHandle(s)) return Fail(WSAENOTSOCK);
    if (!arg) return Fail(WSAEFAULT);
    switch (cmd) {
    case FIONREAD:
        return Result(sockcore::Available(s, arg));
    case FIONBIO:
        // Sockets are non-blocking from creation, so turning that on needs no work and turning it
        // off is refused.
        return *arg ? 0 : Fail(WSAEINVAL);
    default:
        return Fail(WSAEINVAL);
    }
}

int shutdown(SOCKET s, int how) {
    if (!sockcore::Ready()) return Fail(WSANOTINITIALISED);
    return Result(sockcore::Shutdown(s, how));
}

int closesocket(SOCKET s) {
    if (!sockcore::Ready()) return Fail(WSANOTINITIALISED);
    return Result(sockcore::Close(s));
}

int setsockopt(SOCKET s, int level, int optName, const char* optVal, int optLen) {
    if (!sockcore::Ready()) return Fail(WSANOTINITIALISED);
    if (!sockcore::IsHandle(s)) return Fail(WSAENOTSOCK);
    if (level != IPPROTO_TCP || optName != TCP_NODELAY) return Fail(WSAENOPROTOOPT);
    if (!optVal || optLen < 1) return Fail(WSAEFAULT);
    int on = 0;
    // A flag shorter than an int counts by its first byte alone: optLen 1 with a byte of 1 turns
    // the option on.
    if (optLen >= static_cast<int>(sizeof(int)))
        memcpy(&on, optVal, sizeof on);
    else
        on = static_cast<unsigned char>(optVal[0]);
    return Result(sockcore::NoDelay(s, on));
}

int gethostname(char* name, int nameLen) {
    if (!sockcore::Ready()) return Fail(WSANOTINITIALISED);
    if (gFailHostLookup == 1) return Fail(WSAENETDOWN);
    return Result(sockcore::HostName(name, nameLen));
}

hostent* gethostbyname(const char* name) {
    if (!sockcore::Ready()) return Fail(WSANOTINITIALISED), nullptr;
    if (!name) return Fail(WSAEFAULT), nullptr;
    if (gFailHostLookup == 2) return Fail(WSAHOST_NOT_FOUND), nullptr;
    HostRecord& r = tHost;
    int count = 0;
    if (int e = sockcore::HostAddresses(name, r.addrs, kMaxHostAddresses, &count))
        return Fail(e), nullptr;
    // The name is the one asked for, not a canonical one, cut to 255 characters.
    snprintf(r.name, sizeof r.name, "%s", name);
    for (int i = 0; i < count; ++i)
        r.list[i] = reinterpret_cast<char*>(&r.addrs[i]);
    r.list[count] = nullptr;
    r.aliases[0] = nullptr;
    r.host.h_name = r.name;
    r.host.h_aliases = r.aliases;
    r.host.h_addrtype = AF_INET;
    r.host.h_length = 4;
    r.host.h_addr_list = r.list;
    return &r.host;
}

ULONG inet_addr(const char* text) {
    ULONG a = 0;
    return sockcore::ParseAddress(text, &a) ? a : INADDR_NONE;
}

char* inet_ntoa(in_addr addr) {
    BYTE b[4];
    // Network order puts the first number at the lowest address, so the bytes print in order on
    // any host.
    memcpy(b, &addr.s_addr, 4);
    snprintf(tDotted, sizeof tDotted, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    return tDotted;
}

// Shifts and memcpy give the same memory layout on any host: 0x1F90 is stored as 1F 90, which a
// little-endian machine reads as 0x901F.
USHORT htons(USHORT v) {
    BYTE b[2] = {static_cast<BYTE>(v >> 8), static_cast<BYTE>(v)};
    USHORT r;
    memcpy(&r, b, 2);
    return r;
}

USHORT ntohs(USHORT v) {
    BYTE b[2];
    memcpy(b, &v, 2);
    return static_cast<USHORT>((b[0] << 8) | b[1]);
}

ULONG htonl(ULONG v) {
    BYTE b[4] = {static_cast<BYTE>(v >> 24), static_cast<BYTE>(v >> 16), static_cast<BYTE>(v >> 8),
                 static_cast<BYTE>(v)};
    ULONG r;
    memcpy(&r, b, 4);
    return r;
}

ULONG ntohl(ULONG v) {
    BYTE b[4];
    memcpy(b, &v, 4);
    // Widened to unsigned before shifting, since a byte of 0x80 or more shifted by 24 would not
    // fit a signed int.
    return (static_cast<ULONG>(b[0]) << 24) | (static_cast<ULONG>(b[1]) << 16) |
           (static_cast<ULONG>(b[2]) << 8) | b[3];
}

// ---- Test hooks ------------------------------------------------------------------------

void TestSocketFailStartup(int error) {
    gFailStartup = error;
}

// Changes only the reported wVersion; wHighVersion and the version check stay as they are.
void TestSocketGrantVersion(WORD version) {
    gGrantVersion = version;
}

void TestSocketFailHostLookup(int which) {
    gFailHostLookup = which;
}
