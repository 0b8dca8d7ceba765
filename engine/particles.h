// The particle system: 200 particles started from the shared emitter descriptor, moved,
// culled and sorted by each update and drawn by the frame renderers. One object,
// pParticleSystem, made with the scene objects; the operations below do nothing while it is
// null.
#pragma once

#include "engine/camera.h"

void ParticleSystemClear();                                 // every slot free
void ParticleSystemSetFrustum(const FrustumPlanes* planes); // the planes culling uses
// Ages, moves and culls every particle and sorts the visible ones for drawing, facing a
// camera of that yaw and pitch; returns how many are visible.
int ParticleSystemUpdate(float yaw, float pitch, const D3DXVECTOR3* viewDir);
