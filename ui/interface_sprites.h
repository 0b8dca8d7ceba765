// The interface sprite set: screen quads cut from the interface atlases.
#pragma once

#include "engine/screen_quad.h"

// The logo or login background picture, over the whole screen (null until the set exists).
extern ScreenQuad* pSprDesktop;

// The minimap picture of the current map (its rectangle and alpha set by the map loader).
extern ScreenQuad* pSprMiniMap;
