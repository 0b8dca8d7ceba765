// Particle-effect presets: fixed emitter programs that the world and the screens start.
#pragma once

#include "platform/d3dx.h"
#include "platform/win.h"

void FxLoginMotes(); // the motes rising over the pre-game screens; emits on every third tick
// A burst of count flame particles at the point.
void FxFireBurst(const D3DXVECTOR3* pos, int count);
// The hit burst on the actor in the slot, then a golden fountain with its sound.
void FxGoldBurst(int slot);
