// Particle-effect presets: fixed emitter programs that the world and the screens start.
#pragma once

#include "platform/win.h"

void FxLoginMotes(); // the motes rising over the pre-game screens; emits on every third tick
// A burst of count particles where the ray through the cursor is 100 units from the eye.
void FxCursorSparkle(int count);
