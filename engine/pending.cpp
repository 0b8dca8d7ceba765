// Placeholders for the engine calls whose subsystems are not built yet. Each one does the
// least that lets start-up go on; the code that builds the real call removes it here.
#include "engine/engine.h"
#include "engine/sound/music_player.h"
#include "engine/water.h"
#include "engine/sound/music.h"

#include <new>

DWORD SoundInit(HWND) { return 0; }
void SoundRelease() {}
DWORD aPendingSoundPlays[kSoundSlots];
void SoundPlay(int id, DWORD) {
    if (id >= 0 && id < kSoundSlots) ++aPendingSoundPlays[id];
}
DWORD MixerOpen(int, HWND) { return 0; }
DWORD MixerGetVolume(int*, int*) { return 1; }
void MixerSetVolume(int, int) {}
void MixerClose() {}
void MusicOnGraphEvent() {}

void MusicPlay(const char*) {}
void MusicStop() {}

// The scene objects' own records, made and freed so that the scene set-up runs in its order;
// their behaviour comes with each object.
namespace {
template <typename T> T* PlaceholderNew(IDirect3DDevice8* device) {
    T* t = new (std::nothrow) T{};
    if (t) t->m_pDevice = device;
    return t;
}
} // namespace
Water* pWater;
Water* pSwamp;
Water* WaterNew(IDirect3DDevice8* device) { return PlaceholderNew<Water>(device); }
void WaterDelete(Water* water) { delete water; }
void WaterFreeMesh(Water*) {}
void WaterSetFrustum(Water*, const FrustumPlanes*) {}
DWORD WaterLoadFrameTga(Water*, const char*, DWORD, int) { return 0; }
DWORD WaterLoadFrameTxb(Water*, const char*, DWORD, int) { return 0; }
Music* pMusic;
Music* MusicNew(HWND hwnd, UINT notifyMsg) { return new (std::nothrow) Music{hwnd, notifyMsg}; }
void MusicDelete(Music* music) { delete music; }
