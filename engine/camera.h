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

// Stores eye, forward and side, normalises the two directions and rebuilds up from them.
void CameraSetAxes(const D3DXVECTOR3* eye, const D3DXVECTOR3* forward, const D3DXVECTOR3* side);
// Builds the view from eye and forward, sets it on the device and copies it and its inverse
// out; 1 when the device took the transform.
DWORD CameraUpdateView(D3DXMATRIX* view, D3DXMATRIX* viewInverse);
void CameraSetProjection(const D3DXMATRIX* projection); // the caller sets the device's itself
void CameraSetWorld(const D3DXMATRIX* world);
void CameraBuildFrustum(); // the side planes of world x view x projection into m_Frustum

// ---- Life (placeholders until the camera is built) -------------------------------------
// A new camera on the device (null when out of memory), and its deletion; null is fine.
Camera* CameraNew(IDirect3DDevice8* device);
void CameraDelete(Camera* camera);
// The start pose's three moves, on pCamera: along the forward axis, up the up axis, and a
// turn about the up axis by degrees.
void CameraMoveForward(float distance);
void CameraRaise(float distance);
void CameraTurn(float degrees);
