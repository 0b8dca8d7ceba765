// Inside the network subsystem: what the login and game-server handshakes share.
#pragma once

#include "platform/win.h"

#include <cstddef>

constexpr char kProtocolTag[] = "BROXOnline";
constexpr int kProtocolChatKind = 5; // colour kind of the protocol's debug chat lines

DWORD NetReadU32(const BYTE* p);
// A tag is compared over its own length; a stream that ends inside it does not match.
bool TagMatches(const BYTE* payload, int avail, const char* tag);
// A text field from a server ends inside its field: its last byte becomes the NUL when the
// text has none of its own.
void TextFieldTerminate(char* field, size_t size);

void PongQueue();      // CM_PONG
void ClientTagQueue(); // CM_CLIENT_TAG with the client version
void LoginQueue();     // CM_LOGIN with the account name and password
// The login leaves at once rather than with the next timed flush, so that the buffers that
// held the password can be cleared right away; on a link that has ended meanwhile it is
// dropped with the queue.
void LoginSendNow();
