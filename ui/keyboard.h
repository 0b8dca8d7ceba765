// The keyboard's per-key memory.
#pragma once

#include "platform/win.h"

// 1 while a key that acts once per press is held (one byte per virtual key).
extern BYTE aKeyDown[256];
