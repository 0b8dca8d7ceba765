// Placeholders for the engine calls whose subsystems are not built yet. Each one does the
// least that lets start-up go on; the code that builds the real call removes it here.
#include "engine/engine.h"

namespace {
// Stands in for the device until the software device exists; nothing dereferences it.
int gPlaceholderDevice;
}  // namespace

DWORD D3DInit() {
    // The real start-up positions and shows the window.
    return 1;
}
IDirect3DDevice8* D3DDisplayGetDevice(D3DDisplay*) {
    return reinterpret_cast<IDirect3DDevice8*>(&gPlaceholderDevice);
}
void D3DDisplayRelease(D3DDisplay*) {}
void D3DDisplayDelete(D3DDisplay*) {}

DWORD SceneObjectsCreate() { return 1; }
void SceneObjectsDelete() {}
void TextureCacheResetBind() {}
void TextRendererAgeCache() {}

DWORD SoundInit(HWND) { return 0; }
void SoundRelease() {}
DWORD MixerOpen(int, HWND) { return 0; }
DWORD MixerGetVolume(int*, int*) { return 1; }
void MixerSetVolume(int, int) {}
void MixerClose() {}
void MusicOnGraphEvent() {}
