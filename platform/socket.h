// Windows Sockets 1.1 as the client uses it: IPv4 TCP stream sockets that never block and
// report through window messages (WSAAsyncSelect), the host's name and addresses, dotted
// address text and the byte-order helpers.
//
// Notifications follow WSAAsyncSelect: FD_CONNECT when a connect ends (its error in the high
// word of lParam, and a failed connect never gives FD_CLOSE); FD_WRITE once the connection
// stands and again after a send that would have blocked; FD_READ when bytes wait, and again
// only after the next recv if bytes remain; exactly one FD_CLOSE once the peer has closed and
// every byte before the close has been read. wParam is the socket, lParam the event and error.
// Notifications are posted from the window thread while it looks at its message queue.
//
// Socket handles are small numbers that are never given out twice in one run, so a late
// notification of a closed socket can never be taken for a newer one; a call with a closed
// or unknown handle fails with WSAENOTSOCK. Every call runs on the window thread.
#pragma once

#include "platform/socket_codes.h"
#include "platform/win.h"

using SOCKET = UINT;

constexpr SOCKET INVALID_SOCKET = 0xFFFFFFFFu;
constexpr int SOCKET_ERROR = -1;

// The records the calls take. They live in a namespace of their own so that they never
// meet the host's records of the same names; the client sees them by their usual names.
namespace winsock {

struct in_addr {
    ULONG s_addr; // network byte order
};
struct sockaddr {
    USHORT sa_family;
    char sa_data[14];
};
struct sockaddr_in {
    SHORT sin_family; // AF_INET
    USHORT sin_port;  // network byte order
    in_addr sin_addr;
    char sin_zero[8];
};
static_assert(sizeof(sockaddr_in) == 16, "sockaddr_in is 16 bytes");
static_assert(sizeof(sockaddr) == 16, "sockaddr is 16 bytes");

struct hostent {
    char* h_name;
    char** h_aliases;   // an empty list
    SHORT h_addrtype;   // AF_INET
    SHORT h_length;     // 4
    char** h_addr_list; // 4-byte addresses in network byte order, null-terminated
};

struct WSADATA {
    WORD wVersion;     // the version granted
    WORD wHighVersion; // the highest version offered
    char szDescription[257];
    char szSystemStatus[129];
    USHORT iMaxSockets;
    USHORT iMaxUdpDg;
    char* lpVendorInfo;
};

} // namespace winsock

using winsock::hostent;
using winsock::in_addr;
using winsock::sockaddr;
using winsock::sockaddr_in;
using winsock::WSADATA;

enum : int { AF_INET = 2 };
enum : int { SOCK_STREAM = 1 };
enum : int { IPPROTO_TCP = 6 };
enum : int { TCP_NODELAY = 0x0001 };
enum : int { SD_RECEIVE = 0, SD_SEND = 1, SD_BOTH = 2 };
enum : int { MSG_PEEK = 0x2 };
constexpr ULONG INADDR_ANY = 0x00000000u;
constexpr ULONG INADDR_NONE = 0xFFFFFFFFu;

// ioctlsocket commands.
enum : long { FIONREAD = 0x467F, FIONBIO = 0x467E };

// ---- The library ---------------------------------------------------------------------
// Starts the library: 0, or WSAVERNOTSUPPORTED for a version below 1.1; grants 1.1 (0x0101)
// to every request of 1.1 or above. Calls nest; each needs its WSACleanup.
int WSAStartup(WORD versionRequested, WSADATA* data);
// Ends one WSAStartup; the last one closes every socket still open. SOCKET_ERROR
// (WSANOTINITIALISED) without a start.
int WSACleanup();
int WSAGetLastError(); // the error of this thread's last failed call
void WSASetLastError(int error);
// No call ever blocks here, so there is nothing to cancel: SOCKET_ERROR with WSAEINVAL.
int WSACancelBlockingCall();

// ---- Sockets ---------------------------------------------------------------------------
// A new non-blocking IPv4 TCP socket (AF_INET, SOCK_STREAM, protocol 0 or IPPROTO_TCP), or
// INVALID_SOCKET (WSAEAFNOSUPPORT, WSAESOCKTNOSUPPORT, WSAEMFILE, WSANOTINITIALISED).
SOCKET socket(int af, int type, int protocol);
// Asks for the given FD_ events as message msg to hwnd, replacing any earlier request;
// events 0 stops the notifications (messages already posted stay queued). 0 or SOCKET_ERROR.
int WSAAsyncSelect(SOCKET s, HWND hwnd, UINT msg, long events);
// Starts a connect to an IPv4 address: 0 when it stands at once, else SOCKET_ERROR with
// WSAEWOULDBLOCK while it goes on (FD_CONNECT tells the outcome, a refusal included), or an
// error for a bad call (WSAEISCONN, WSAEALREADY, WSAEAFNOSUPPORT, WSAEFAULT, WSAENOTSOCK,
// WSAEADDRNOTAVAIL for the addresses INADDR_ANY and INADDR_NONE).
int connect(SOCKET s, const sockaddr* name, int nameLen);
// Sends what the socket takes now (possibly less than len): the count, or SOCKET_ERROR with
// WSAEWOULDBLOCK (FD_WRITE follows when there is room), WSAENOTCONN, WSAESHUTDOWN,
// WSAECONNRESET... A peer that has gone never raises a signal.
int send(SOCKET s, const char* buf, int len, int flags);
// Reads up to len waiting bytes (flags 0 or MSG_PEEK): the count, 0 once the peer has closed
// and everything is read, or SOCKET_ERROR (WSAEWOULDBLOCK when nothing waits). Re-enables
// FD_READ.
int recv(SOCKET s, char* buf, int len, int flags);
// FIONREAD: *arg = bytes waiting to be read. FIONBIO: a non-zero *arg is accepted (sockets
// never block), 0 fails with WSAEINVAL. 0 or SOCKET_ERROR.
int ioctlsocket(SOCKET s, long cmd, ULONG* arg);
// Ends receiving (SD_RECEIVE), sending (SD_SEND, the peer reads the end) or both. 0 or
// SOCKET_ERROR (WSAENOTCONN on a socket that is not connected).
int shutdown(SOCKET s, int how);
// Closes the socket and forgets its handle for good. 0 or SOCKET_ERROR (WSAENOTSOCK).
int closesocket(SOCKET s);
// Only IPPROTO_TCP / TCP_NODELAY (an int, non-zero switches the send delay off) is offered;
// anything else fails with WSAENOPROTOOPT. 0 or SOCKET_ERROR.
int setsockopt(SOCKET s, int level, int optName, const char* optVal, int optLen);

// ---- Names and addresses ---------------------------------------------------------------
// The local host's name into buf (terminated): 0, or SOCKET_ERROR with WSAEFAULT when it
// does not fit. Pass the length as an int: the host's own call of this name takes a size_t.
int gethostname(char* name, int nameLen);
// The IPv4 addresses of a host name or dotted text, in the resolver's order, in a record
// this thread keeps until its next call; null with WSAHOST_NOT_FOUND. When the local host's
// own name does not resolve, its addresses are taken from its network interfaces.
hostent* gethostbyname(const char* name);
// Dotted IPv4 text to an address in network byte order; INADDR_NONE when it is not one.
ULONG inet_addr(const char* text);
// An address as dotted text, in a buffer this thread keeps until its next call.
char* inet_ntoa(in_addr addr);
USHORT htons(USHORT v); // host to network byte order
USHORT ntohs(USHORT v);
ULONG htonl(ULONG v);
ULONG ntohl(ULONG v);
