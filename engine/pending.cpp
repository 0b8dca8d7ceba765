// Placeholders for the engine calls whose subsystems are not built yet. Each one does the
// least that lets start-up go on; the code that builds the real call removes it here.
#include "engine/engine.h"

DWORD SceneObjectsCreate() { return 1; }
void SceneObjectsDelete() {}
void TextRendererAgeCache() {}

DWORD SoundInit(HWND) { return 0; }
void SoundRelease() {}
DWORD MixerOpen(int, HWND) { return 0; }
DWORD MixerGetVolume(int*, int*) { return 1; }
void MixerSetVolume(int, int) {}
void MixerClose() {}
void MusicOnGraphEvent() {}
