// Background music: one track at a time, started again from the top when it ends.
#pragma once

#include "platform/win.h"

// Plays the file at path (at most 259 characters) in a loop, replacing what played before.
void MusicPlay(const char* path);
void MusicStop(); // stops the track that plays and releases it; nothing when none plays
