// Game initialisation: render states, the music player, the work tables and their release.
#pragma once

#include "platform/win.h"

void RenderStatesInit();
DWORD MusicPlayerInit();
DWORD GameDataInit();
void GameMemoryFree();
