// The input method's byte rules that the text-entry buffers need.
#pragma once

#include "platform/win.h"

// 1 when *p is the trail byte of a double-byte character of the text that starts at start:
// the run of lead-byte values right before it, counted back to the first byte that is not
// one (or to the start), is odd. A pointer at or before the start gives 0.
int ImeIsTrailByte(const char* start, const char* p);
