// Inside the platform only: the host side of the socket layer. platform/net/socket.cpp gives the
// client its Winsock calls on top of these; platform/net/socket_core.cpp keeps the socket table
// and the notification rules on POSIX sockets. Both sides meet only through plain types,
// because the client's records and the host's records carry the same names.
// Every call returns 0 or a WSAE error code.
#pragma once

#include "platform/socket_codes.h"
#include "platform/win.h"

namespace sockcore {

int Startup(); // counts one more start
int Cleanup(); // WSANOTINITIALISED without a start; the last one closes every socket
bool Ready();
int Create(UINT* handle);
int AsyncSelect(UINT s, HWND hwnd, UINT msg, long events);
// addr and port in network byte order. 0 when the connection stands at once, else
// WSAEWOULDBLOCK while it goes on.
int Connect(UINT s, ULONG addr, USHORT port);
int Send(UINT s, const void* buf, int len, int* sent);
int Recv(UINT s, void* buf, int len, bool peek, int* got);
int Available(UINT s, ULONG* count);
int Shutdown(UINT s, int how); // 0 receive, 1 send, 2 both
int Close(UINT s);
int NoDelay(UINT s, int on);
int HostName(char* buf, int size);
// Up to max IPv4 addresses (network byte order) of a name or dotted text, in the resolver's
// order without repeats; the local host's own name falls back to its interfaces.
int HostAddresses(const char* name, ULONG* addrs, int max, int* count);
bool ParseAddress(const char* text, ULONG* addr); // dotted text; false when it is not one
bool IsHandle(UINT s);                            // whether s names an open socket

} // namespace sockcore
