// The interface sprite set: screen quads cut from the interface atlases.
#pragma once

#include "engine/screen_quad.h"

// The logo or login background picture, over the whole screen (null until the set exists).
extern ScreenQuad* pSprDesktop;
// The background of speech balloons and of the notice banner (null until the set exists).
extern ScreenQuad* pSprBalloon;
