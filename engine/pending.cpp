// Placeholders for the engine calls whose subsystems are not built yet. Each one does the
// least that lets start-up go on; the code that builds the real call removes it here.
#include "engine/engine.h"
#include "engine/camera.h"
#include "engine/particles.h"
#include "engine/snapshot.h"
#include "engine/sound/music.h"

DWORD SceneObjectsCreate() { return 1; }
void SceneObjectsDelete() {}

DWORD SoundInit(HWND) { return 0; }
void SoundRelease() {}
DWORD MixerOpen(int, HWND) { return 0; }
DWORD MixerGetVolume(int*, int*) { return 1; }
void MixerSetVolume(int, int) {}
void MixerClose() {}
void MusicOnGraphEvent() {}

Camera* pCamera;
void CameraSetAxes(const D3DXVECTOR3*, const D3DXVECTOR3*, const D3DXVECTOR3*) {}
DWORD CameraUpdateView(D3DXMATRIX*, D3DXMATRIX*) { return 0; }
void CameraSetProjection(const D3DXMATRIX*) {}
void CameraSetWorld(const D3DXMATRIX*) {}
void CameraBuildFrustum() {}
void ParticleSystemClear() {}
void ParticleSystemSetFrustum(const FrustumPlanes*) {}
int ParticleSystemUpdate(float, float, const D3DXVECTOR3*) { return 0; }
DWORD SnapshotCapture() { return 0; }
void SnapshotUpload() {}
void MusicPlay(const char*) {}
