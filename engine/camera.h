// The camera: the right-handed view of the world, its projection, the frustum's four side
// planes, the picking ray and the world-to-screen projection. One object, pCamera, made with
// the scene objects; the operations below work on it and do nothing (or fail) while it is
// null.
#pragma once

#include "platform/d3dx.h"

// The four side planes (a, b, c, d) in the order left, right, top, bottom; (a, b, c) has
// length 1 and a point is inside when a x + b y + c z + d is not negative.
struct FrustumPlanes {
    float m_fPlane[4][4];
};

struct Camera {
    float m_fElevation;
    float m_fHeading;
    D3DXVECTOR3 m_vEye;
    D3DXVECTOR3 m_vUp;
    D3DXVECTOR3 m_vAt;
    D3DXVECTOR3 m_vSide;
    D3DXVECTOR3 m_vForward;
    D3DXMATRIX m_matView;
    D3DXMATRIX m_matViewInv;
    D3DXMATRIX m_matProj;
    D3DXMATRIX m_matWorld;
    D3DVIEWPORT8 m_Viewport;
    IDirect3DDevice8* m_pDevice;
    FrustumPlanes m_Frustum;
};

extern Camera* pCamera;

// ---- Life and the start pose -------------------------------------------------------------
// A new camera on the device (null when out of memory): eye at the origin looking along +y
// with z up, identity matrices, and the whole back buffer as viewport, set on the device at
// once. Deleting releases nothing of the device; null is fine.
Camera* CameraNew(IDirect3DDevice8* device);
void CameraDelete(Camera* camera);
// The start pose's three moves, on pCamera. The eye goes along forward flattened onto the
// ground (forward itself stays); the eye rises and side is rebuilt from up and the eye taken
// as a vector; the elevation steps by an angle in radians, a step that would take it beyond
// +-3.14159 is not taken, and forward and up are rebuilt from heading and elevation either way.
void CameraMoveForward(float distance);
void CameraRaise(float height);
void CameraTurn(float angle);

// ---- The view, every frame ---------------------------------------------------------------
// Stores eye, forward and side, normalises the two directions and rebuilds up from them.
void CameraSetAxes(const D3DXVECTOR3* eye, const D3DXVECTOR3* forward, const D3DXVECTOR3* side);
// Builds the view from eye and forward, sets it on the device and copies it and its inverse
// out; 1 when the device took the transform, 0 (nothing copied) otherwise or without a camera.
DWORD CameraUpdateView(D3DXMATRIX* view, D3DXMATRIX* viewInverse);
void CameraSetProjection(const D3DXMATRIX* projection); // the caller sets the device's itself
void CameraSetWorld(const D3DXMATRIX* world);
void CameraGetViewProjection(D3DXMATRIX* out); // world x view x projection; identity without one
void CameraBuildFrustum(); // the side planes of world x view x projection into m_Frustum

// ---- Rays and projections ----------------------------------------------------------------
// The point distance units along the ray from the eye through the back-buffer pixel (x, y);
// the ray is not normalised, so distance counts along the view's -z. The origin without a
// camera.
void CameraScreenToWorld(float x, float y, float distance, D3DXVECTOR3* out);
// The same ray for any inverse view and projection over a width x height view: the eye (the
// inverse view's translation) and the direction, not normalised, through pixel (x, y), with x
// taken as x / width (a width below 1 counts as 1). The cursor picking and the cursor's
// sparkle both go through it, so that a sparkle lands where the pick ray points.
void CameraRayThrough(const D3DXMATRIX* viewInverse, const D3DXMATRIX* projection, float width,
                      float height, float x, float y, D3DXVECTOR3* origin, D3DXVECTOR3* direction);
// The back-buffer position of a world point. Always finite and within +-kScreenCoordLimit, so
// that callers may truncate it to whole pixels even for points at or behind the eye; (0, 0)
// without a camera.
constexpr float kScreenCoordLimit = 1.0e6f;
void CameraWorldToScreen(const D3DXVECTOR3* point, float* x, float* y);

// The angle of the vector (x, y) from +x towards +y, in radians 0..6.28319; 0 for a vector
// too short to have a direction.
float Vector2DAngle(float x, float y);
