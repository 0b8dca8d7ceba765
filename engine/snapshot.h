// The scene snapshot and the screenshots: two copies of the rendered picture.
//
// The snapshot keeps the last frame in a texture so that the next screen can show it
// fading out (or behind a loading bar). One object, pSnapshot, made with the scene objects;
// every operation below does nothing (or fails) while it is null or has no textures.
//
// A screenshot writes the back buffer to the first free "<program folder>\Cap\Cap<N>.pcx"
// as a 24-bit run-length PCX, the form the texture cache reads back.
#pragma once

#include "engine/vertex.h"
#include "platform/d3d.h"

#include <cstddef>

constexpr UINT kSnapshotTextureSize = 1024; // the drawn texture and its cleared copy
// The part of the render target that a capture and a screenshot copy.
constexpr LONG kSnapshotCopyWidth = 800, kSnapshotCopyHeight = 600;

struct Snapshot {
    IDirect3DDevice8* m_pDevice;
    D3DSURFACE_DESC m_stDesc;      // of the render target the textures were made for
    ScreenVertex m_stCorner[4];    // strip order: top-right, top-left, bottom-right, bottom-left
    IDirect3DTexture8* m_pTexture; // 1024 x 1024, default pool: the one drawn
    IDirect3DTexture8* m_pCapture; // the render target's size, system memory: a capture
    IDirect3DTexture8* m_pBlank;   // 1024 x 1024, system memory, all zero: the cleared copy
};
extern Snapshot* pSnapshot;

// ---- Life ------------------------------------------------------------------------------
// A full 800 x 600 white quad over the whole texture; no textures yet.
void SnapshotCtor(Snapshot* snapshot, IDirect3DDevice8* device);
void SnapshotDtor(Snapshot* snapshot);           // releases the three textures
Snapshot* SnapshotNew(IDirect3DDevice8* device); // constructed; null when out of memory
void SnapshotDelete(Snapshot* snapshot);         // null is fine
// Makes pSnapshot's three textures in the format of a render target of that description
// (dropping any earlier ones), fits the quad to its size and uploads the cleared copy:
// the snapshot starts black. 0 with no textures kept when one cannot be made.
DWORD SnapshotCreate(const D3DSURFACE_DESC* desc);

// ---- Use -------------------------------------------------------------------------------
// Copies the top-left 800 x 600 of the current render target into the drawn texture; 1, or
// 0 when there is no target or it cannot be copied (another format than the textures').
DWORD SnapshotCapture();
void SnapshotUpload(); // the drawn texture becomes the cleared copy again (black)
// Draws the captured frame over the whole target, blended by alpha (0..255; above 255 is
// opaque). Sets the states it needs; stage 0's texture is given back as it was.
void SnapshotDraw(DWORD alpha);

// ---- Screenshots -----------------------------------------------------------------------
// Writes the top-left 800 x 600 of the render target (in a picture of the target's size) to
// the first of "%s\Cap\Cap1.pcx" .. "Cap9999.pcx" (szCurrentDir) that does not exist, making
// the folder when needed. 1 when the file was written; 0 without a device or target, when
// all names are taken, or when the file cannot be made or written (then no file is left).
DWORD ScreenShotSave();
// Writes level 0 of a texture (formats 21 to 25) to path as a 24-bit run-length PCX. 0, with
// no file made, when the level cannot be locked; 0 with the file removed when writing fails.
DWORD ScreenShotWrite(IDirect3DTexture8* picture, const char* path);
// One plane line in the PCX run-length form (runs of 2 to 63 as 0xC0 + length and the byte,
// a lone byte of 0xC0 or more after 0xC1): the bytes written to out, which holds 2 x count.
size_t PcxEncodeLine(const BYTE* line, size_t count, BYTE* out);
