// The keep-alive: the client counts the ticks since it last heard the server, pings when
// the silence grows long and gives the connection up when a ping stays unanswered.
#pragma once

#include "platform/win.h"

void KeepAliveTick(); // one count in the character screens
