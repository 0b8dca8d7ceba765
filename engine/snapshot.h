// The scene snapshot: a copy of the last frame in a texture, drawn behind a fading screen.
// One object, pSnapshot, made with the scene objects; the operations below do nothing (or
// fail) while it is null.
#pragma once

#include "platform/win.h"

DWORD SnapshotCapture(); // copies the current frame into the drawn texture; 1 or 0
void SnapshotUpload();   // the drawn texture becomes the cleared copy again (black)
