// Stand-ins for the world calls whose real versions are not written yet (none are called yet).
#include "world/world.h"
#include "world/effect_presets.h"
#include "world/follow_camera.h"
#include "world/map_environment.h"

ActorTint stHitFlashTint;
ActorTint aStatusTint[16];
DWORD aTargetColor[kTargetColors];
DWORD dwOutlineColor;
// Particle-effect presets the actor update calls.
// The map environment's water and ambient emitters come with the water surfaces.
int FrustumSphereTest(const float[3], float) { return 1; }
void MapWaterSetup() {}
void MapAmbientUpdate() {}
void MapWaterDraw() {}
// The world stages of the play frame, until each is built.
