// Placeholders for the world calls whose Parts are not built yet (none are called yet).
#include "world/world.h"
#include "world/effect_presets.h"
#include "world/follow_camera.h"

void FxLoginMotes() {}
float fCameraYaw;
D3DXVECTOR3 vViewDir;
D3DXMATRIX matView;
D3DXMATRIX matViewInverse;
void BodySpriteSetLoad(int) {}
void HeadSpriteSetLoad(int) {}
