// The camera object: axes, the right-handed view and its inverse, the projection and world
// matrices it was given, and what is derived from them (frustum planes, pick rays, screen
// positions).
#include "engine/camera.h"
#include "engine/engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

Camera* pCamera;

namespace {

constexpr float kPi = 3.14159f;
constexpr float kTwoPi = 6.28319f;

D3DXVECTOR3 Normalized(const D3DXVECTOR3& v) {
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, &v);
    return n;
}

D3DXVECTOR3 Crossed(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    D3DXVECTOR3 c;
    D3DXVec3Cross(&c, &a, &b);
    return c;
}

// The back buffer's size as the device reports it; the configured size when it cannot say.
void BackBufferSize(IDirect3DDevice8* device, DWORD* width, DWORD* height) {
    *width = static_cast<DWORD>(iBackBufferWidth);
    *height = static_cast<DWORD>(iBackBufferHeight);
    IDirect3DSurface8* surface = nullptr;
    if (!device || device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface) != D3D_OK ||
        !surface)
        return;
    D3DSURFACE_DESC desc{};
    if (surface->GetDesc(&desc) == D3D_OK && desc.Width > 0 && desc.Height > 0) {
        *width = desc.Width;
        *height = desc.Height;
    }
    surface->Release();
}

void CameraCtor(Camera* c, IDirect3DDevice8* device) {
    *c = Camera{};
    c->m_pDevice = device;
    c->m_vUp = D3DXVECTOR3(0, 0, 1);
    c->m_vSide = D3DXVECTOR3(1, 0, 0);
    c->m_vForward = D3DXVECTOR3(0, 1, 0);
    D3DXMatrixIdentity(&c->m_matView);
    D3DXMatrixIdentity(&c->m_matViewInv);
    D3DXMatrixIdentity(&c->m_matProj);
    D3DXMatrixIdentity(&c->m_matWorld);
    BackBufferSize(device, &c->m_Viewport.Width, &c->m_Viewport.Height);
    c->m_Viewport.MinZ = 0.0f;
    c->m_Viewport.MaxZ = 1.0f;
    if (device) device->SetViewport(&c->m_Viewport);
}

void UpRebuild(Camera* c) {
    c->m_vUp = Normalized(Crossed(c->m_vSide, c->m_vForward));
}

// A screen coordinate a caller can truncate to int without overflow: far-off points pile up
// at the limit, and a coordinate that is not a number goes to the far negative side.
float ScreenCoordClamp(float v) {
    if (!(v == v)) return -kScreenCoordLimit;
    return std::clamp(v, -kScreenCoordLimit, kScreenCoordLimit);
}

} // namespace

Camera* CameraNew(IDirect3DDevice8* device) {
    Camera* c = new (std::nothrow) Camera;
    if (c) CameraCtor(c, device);
    return c;
}

void CameraDelete(Camera* camera) {
    delete camera;
}

void CameraMoveForward(float distance) {
    Camera* c = pCamera;
    if (!c) return;
    const D3DXVECTOR3 ahead = Normalized(D3DXVECTOR3(c->m_vForward.x, c->m_vForward.y, 0.0f));
    c->m_vEye.x += distance * ahead.x;
    c->m_vEye.y += distance * ahead.y;
    c->m_vEye.z += distance * ahead.z;
}

void CameraRaise(float height) {
    Camera* c = pCamera;
    if (!c) return;
    c->m_vEye.z += height;
    c->m_vSide = Normalized(Crossed(c->m_vUp, c->m_vEye));
}

void CameraTurn(float angle) {
    Camera* c = pCamera;
    if (!c) return;
    const float elevation = c->m_fElevation + angle;
    if (elevation <= kPi && elevation >= -kPi) c->m_fElevation = elevation;
    const float h = c->m_fHeading, e = c->m_fElevation;
    c->m_vForward = D3DXVECTOR3(std::sin(h) * std::cos(e), std::cos(h) * std::cos(e), std::sin(e));
    UpRebuild(c);
}

void CameraSetAxes(const D3DXVECTOR3* eye, const D3DXVECTOR3* forward, const D3DXVECTOR3* side) {
    Camera* c = pCamera;
    if (!c) return;
    c->m_vEye = *eye;
    c->m_vForward = Normalized(*forward);
    c->m_vSide = Normalized(*side);
    UpRebuild(c);
}

DWORD CameraUpdateView(D3DXMATRIX* view, D3DXMATRIX* viewInverse) {
    Camera* c = pCamera;
    if (!c || !c->m_pDevice) return 0;
    c->m_vAt = D3DXVECTOR3(c->m_vEye.x + c->m_vForward.x, c->m_vEye.y + c->m_vForward.y,
                           c->m_vEye.z + c->m_vForward.z);
    D3DXMatrixLookAtRH(&c->m_matView, &c->m_vEye, &c->m_vAt, &c->m_vUp);
    if (c->m_pDevice->SetTransform(D3DTS_VIEW, &c->m_matView) != D3D_OK) return 0;
    // A view without an inverse (a zero forward) keeps the last good inverse.
    D3DXMatrixInverse(&c->m_matViewInv, nullptr, &c->m_matView);
    if (view) *view = c->m_matView;
    if (viewInverse) *viewInverse = c->m_matViewInv;
    return 1;
}

void CameraSetProjection(const D3DXMATRIX* projection) {
    if (pCamera) pCamera->m_matProj = *projection;
}

void CameraSetWorld(const D3DXMATRIX* world) {
    if (pCamera) pCamera->m_matWorld = *world;
}

void CameraGetViewProjection(D3DXMATRIX* out) {
    Camera* c = pCamera;
    if (!c) {
        D3DXMatrixIdentity(out);
        return;
    }
    D3DXMatrixMultiply(out, &c->m_matWorld, &c->m_matView);
    D3DXMatrixMultiply(out, out, &c->m_matProj);
}

// The side planes of the clip volume -w <= x <= w, -w <= y <= w, pulled back through the
// combined matrix (row vectors: a plane is a sum of the matrix's columns).
void CameraBuildFrustum() {
    Camera* c = pCamera;
    if (!c) return;
    D3DXMATRIX m;
    CameraGetViewProjection(&m);
    const D3DXPLANE planes[4] = {
        {m._11 + m._14, m._21 + m._24, m._31 + m._34, m._41 + m._44}, // left
        {m._14 - m._11, m._24 - m._21, m._34 - m._31, m._44 - m._41}, // right
        {m._14 - m._12, m._24 - m._22, m._34 - m._32, m._44 - m._42}, // top
        {m._12 + m._14, m._22 + m._24, m._32 + m._34, m._42 + m._44}, // bottom
    };
    for (int i = 0; i < 4; ++i) {
        D3DXPLANE n;
        D3DXPlaneNormalize(&n, &planes[i]);
        c->m_Frustum.m_fPlane[i][0] = n.a;
        c->m_Frustum.m_fPlane[i][1] = n.b;
        c->m_Frustum.m_fPlane[i][2] = n.c;
        c->m_Frustum.m_fPlane[i][3] = n.d;
    }
}

void CameraRayThrough(const D3DXMATRIX* viewInverse, const D3DXMATRIX* projection, float width,
                      float height, float x, float y, D3DXVECTOR3* origin, D3DXVECTOR3* direction) {
    const float w = width >= 1.0f ? width : 1.0f;
    const float h = height >= 1.0f ? height : 1.0f;
    const D3DXMATRIX& inv = *viewInverse;
    const D3DXMATRIX& proj = *projection;
    const float px = proj._11 != 0.0f ? (2.0f * x / w - 1.0f) / proj._11 : 0.0f;
    const float py = proj._22 != 0.0f ? -(2.0f * y / h - 1.0f) / proj._22 : 0.0f;
    // The view-space direction (px, py, -1) turned into the world by the inverse view.
    *direction =
        D3DXVECTOR3(px * inv._11 + py * inv._21 - inv._31, px * inv._12 + py * inv._22 - inv._32,
                    px * inv._13 + py * inv._23 - inv._33);
    *origin = D3DXVECTOR3(inv._41, inv._42, inv._43);
}

void CameraScreenToWorld(float x, float y, float distance, D3DXVECTOR3* out) {
    Camera* c = pCamera;
    if (!c) {
        *out = D3DXVECTOR3(0, 0, 0);
        return;
    }
    D3DXVECTOR3 eye, d;
    CameraRayThrough(&c->m_matViewInv, &c->m_matProj, static_cast<float>(c->m_Viewport.Width),
                     static_cast<float>(c->m_Viewport.Height), x, y, &eye, &d);
    *out = D3DXVECTOR3(eye.x + distance * d.x, eye.y + distance * d.y, eye.z + distance * d.z);
}

void CameraWorldToScreen(const D3DXVECTOR3* point, float* x, float* y) {
    Camera* c = pCamera;
    if (!c) {
        *x = *y = 0.0f;
        return;
    }
    D3DXVECTOR3 s;
    D3DXVec3Project(&s, point, &c->m_Viewport, &c->m_matProj, &c->m_matView, &c->m_matWorld);
    *x = ScreenCoordClamp(s.x);
    *y = ScreenCoordClamp(s.y);
}

// In double the length of denormal or huge components is exact enough to give the right
// direction; the ratio is still clamped, because rounding can carry it past 1 and acos would
// then give a value that is not a number.
float Vector2DAngle(float x, float y) {
    const double length = std::hypot(static_cast<double>(x), static_cast<double>(y));
    if (!(length > 0.0)) return 0.0f;
    double ratio = x / length;
    if (!(ratio >= -1.0)) ratio = -1.0;
    if (ratio > 1.0) ratio = 1.0;
    const float a = static_cast<float>(std::acos(ratio));
    return y < 0.0f ? kTwoPi - a : a;
}
