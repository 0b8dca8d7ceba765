// The follow cameras' client-wide values, read by everything that faces or culls against
// the camera.
#pragma once

#include "platform/d3dx.h"

extern float fCameraYaw;
extern D3DXVECTOR3 vViewDir;
extern D3DXMATRIX matView;
extern D3DXMATRIX matViewInverse;
