// The follow cameras and their client-wide values, read by everything that faces or culls
// against the camera. Exactly one of the three updates runs per play frame, right after the
// actor update: the chase while bCameraChase is set, the rise while leaving, the follow
// otherwise.
#pragma once

#include "platform/d3dx.h"

// The point the camera tracks: the own actor's position. Whoever moves the own actor hands
// it in here before the camera update runs (the actor update each frame, the placing of the
// own actor); the cameras never read the actor table themselves.
extern D3DXVECTOR3 vCameraTarget;
extern D3DXVECTOR3 vCameraLookAt; // the point the camera orbits
// The chase's velocity; its z is also the vertical speed of the follow's height easing and
// of the rise.
extern D3DXVECTOR3 vCameraChaseVel;
extern DWORD bCameraChase; // 1 from the own actor's placing until the chase has settled

extern float fCameraYaw;          // orbit angle about z, radians
extern float fYawMinusPi;         // fCameraYaw - 3.14159 wrapped into 0..6.28319
extern D3DXVECTOR3 vCameraEye;    // this frame's eye
extern D3DXVECTOR3 vViewDir;      // this frame's view direction, not normalised
extern D3DXMATRIX matView;        // copies of the camera's view
extern D3DXMATRIX matViewInverse; // and of its inverse
extern D3DXMATRIX matBillboard;   // turns sprite space (x depth, y across, z up) to the eye

// The eye at fCameraDist from the look-at point at fCameraPitch and fCameraYaw, looking at the
// target; then the look-at point follows the target across at once and in height with an
// easing speed.
void CameraFollowUpdate();
// The eye around the look-at point, looking at it, while the look-at point glides after the
// target; the flag clears once it has settled there.
void CameraChaseUpdate();
// The eye around the look-at point, which climbs ever faster, still looking at the target.
void CameraRiseUpdate();
