// The game world as the rest of the client calls it.
#pragma once

#include "platform/win.h"
