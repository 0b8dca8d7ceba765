// The client's connection over loopback for the fuzz targets of the receive path: the
// client's own socket, connected by its own connect code in the framing of a mode, and the
// far end a plain host socket that hands the client any bytes. One link at a time, kept
// between inputs and made again when the client closed it.
#pragma once

#include <string>

namespace netloopback {

// The socket library, the network's blocks, the message table of the network tests and a
// window for the notifications; once per process. False when something could not be had.
bool Setup();
// A link in the mode (0 login, 1 game) is standing: an older one of the other mode, or one
// the client closed, is replaced. Every link global starts as a new connection leaves it.
bool Connect(int mode);
// Sends the bytes from the far end and waits (bounded) until all of them wait in the client's
// socket, so that one read sees them.
bool Deliver(const std::string& bytes);
// After an input: what the client left in its socket is read away, a kept partial frame and
// the queue are forgotten and the notifications dropped, so the next input starts clean.
void Settle();

} // namespace netloopback
