// The scene snapshot: a copy of the last frame in a texture, drawn behind a fading screen.
// One object, pSnapshot, made with the scene objects; the operations below do nothing (or
// fail) while it is null.
#pragma once

#include "platform/d3d.h"

DWORD SnapshotCapture(); // copies the current frame into the drawn texture; 1 or 0
void SnapshotUpload();   // the drawn texture becomes the cleared copy again (black)

// ---- Life (placeholders until the snapshot is built) -----------------------------------
struct Snapshot {
    IDirect3DDevice8* m_pDevice;
    DWORD m_dwCreated; // 1 once its textures were made for a render target
};
extern Snapshot* pSnapshot;
Snapshot* SnapshotNew(IDirect3DDevice8* device); // null when out of memory
void SnapshotDelete(Snapshot* snapshot);         // null is fine
// Makes pSnapshot's textures for a render target of that description; 1 or 0.
DWORD SnapshotCreate(const D3DSURFACE_DESC* desc);
