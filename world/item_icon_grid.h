// The item-icon grid: the 1050 item-icon quads of the interface sprite set (aItemIconSprites)
// cut row by row out of the 1024 x 1024 item texture ("Texture\Item"), 30 cells of 32 x 28
// pixels to a row with one pixel between cells. The icon number is the cell number; inventory
// slots, ground items and thrown items all show their icon through it.
#pragma once

#include "engine/vertex.h"
#include "platform/win.h"

constexpr float kItemIconTextureSize = 1024.0f;

// The pixel rectangle of an icon's cell: 1 and its top-left corner for icons 0..1049, 0 for
// any other number.
DWORD ItemIconCell(int icon, int* x, int* y);
// Cuts every made quad of aItemIconSprites to its cell; returns 1.
DWORD ItemIconSpritesCreate();
// The texture coordinates of an icon's quad, corner by corner in strip order (top right, top
// left, bottom right, bottom left), copied into the four vertices (all 0 while the quads are
// not made): 1, or 0 with nothing written for an icon outside 0..1049.
DWORD ItemIconUVCopy(int icon, SpriteVertex quad[4]);
