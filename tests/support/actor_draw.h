// The world's actor passes drawn as the game frame renderer draws them, for the pictures and
// pixel tests until that renderer exists: the terrain's three passes inside the frame's
// states, the cast markers, the shadows, the sprite layers with their outlines and the emotion
// icons, each walking the sorted actor draw list farthest first.
#pragma once

#include "platform/d3d.h"

// The actor tints, the hit flash, the cast markers' colours and the outline colour, as the
// game initialisation sets them.
void ActorGameConstantsSet();
// The base states of a frame, then the terrain floor (with the map's fog when asked), its
// second layer and its alpha-tested patches.
void TerrainFrameDraw(IDirect3DDevice8* dev, bool fog);
// The markers, the shadows (only while the extra-effects atlas is loaded), the layers and
// outlines, then the emotion icons.
void ActorsFrameDraw(IDirect3DDevice8* dev);
