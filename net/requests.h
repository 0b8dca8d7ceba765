// Inside the network subsystem: what every in-game request builder shares.
#pragma once

#include "platform/win.h"

// The common header of an in-game request of size bytes, built in pPacket over zeros (so that
// padding goes out as 0): u32 CM_GAME, u32 the code. Null when no request may leave now (not
// in play, no own character, no packet) or the size does not fit the packet.
BYTE* GameRequestBegin(DWORD code, int size);
// The one header most requests carry next: the own id at offset 8.
BYTE* GameRequestBeginOwn(DWORD code, int size);
void RequestU16(BYTE* p, DWORD v);
void RequestU32(BYTE* p, DWORD v);
// Appends the request built in pPacket to the send queue.
void GameRequestSend(int size);
// An argument a u16 carries that is not 65535, the value every caller means as "none".
bool RequestArg(int v);
// The same for a u32 field: any value but a negative one and 65535.
bool RequestArg32(int v);
// A request of the own id and one u16 argument (12 bytes), or of the header alone (8 bytes);
// true when it was queued.
bool GameRequestOneArg(DWORD code, int value);
bool GameRequestNoBody(DWORD code);
// A u32 id as an argument: -1 (none) when a u16 cannot carry it.
int RequestIdArg(DWORD id);
// The chat box gets the keyboard back, as many requests leave it.
void ChatBoxRefocus();
// The target indicator shows nothing.
void TargetIndicatorClear();
