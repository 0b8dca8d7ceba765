// The follow cameras: each frame the eye is put on an orbit around a base point, the camera
// looks at an aim point, and the look-at point then moves in the way of the camera that runs.
#include "world/follow_camera.h"
#include "engine/camera.h"
#include "shell/state.h"
#include "world/world.h"

D3DXVECTOR3 vCameraTarget;
D3DXVECTOR3 vCameraLookAt;
D3DXVECTOR3 vCameraChaseVel;
DWORD bCameraChase;
float fCameraYaw;
float fYawMinusPi;
D3DXVECTOR3 vCameraEye;
D3DXVECTOR3 vViewDir;
D3DXMATRIX matView;
D3DXMATRIX matViewInverse;
D3DXMATRIX matBillboard;
float fCameraPitch, fCameraDist, fCameraDistMax, fCameraDistMin, fCameraPitchMax, fCameraPitchMin;

namespace {

constexpr float kPi = 3.14159f;
constexpr float kTwoPi = 6.28319f;
constexpr float kQuarterTurn = 1.5708f;

// Height easing of the follow camera: the speed's step per logic step and its limit.
constexpr float kEaseStep = 0.01f;
constexpr float kEaseSpeedMax = 1.0f;
// The rise: its speed's step per frame and its limit.
constexpr float kRiseStep = 0.1f;
constexpr float kRiseSpeedMax = 4.0f;
// The chase: far from the target it keeps most of its speed and pulls harder; near it the
// speed is damped more the closer it gets, and it settles once close and slow.
constexpr float kChaseNear = 15.0f;
constexpr float kChaseKeepFar = 0.95f;
constexpr float kChasePull = 0.3f;
constexpr float kChaseSpeedMax = 10.0f;
constexpr float kChaseKeepPerUnit = 0.022222223f;
constexpr float kChaseKeepNear = 0.2f;
constexpr float kChasePullNear = 0.8f;
constexpr float kChaseSettleDist = 1.0f;
constexpr float kChaseSettleSpeed = 0.3f;

D3DXVECTOR3 Add(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
D3DXVECTOR3 Sub(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
D3DXVECTOR3 Scale(const D3DXVECTOR3& v, float s) {
    return {v.x * s, v.y * s, v.z * s};
}

// The orbit offset: the eye fCameraDist behind the base point along -x, tilted up by the
// pitch and turned about z by the yaw.
D3DXVECTOR3 OrbitOffset() {
    D3DXMATRIX pitch, yaw, m;
    D3DXMatrixRotationY(&pitch, fCameraPitch);
    D3DXMatrixRotationZ(&yaw, fCameraYaw);
    D3DXMatrixMultiply(&m, &pitch, &yaw);
    const D3DXVECTOR3 back(-fCameraDist, 0.0f, 0.0f);
    D3DXVECTOR3 offset;
    D3DXVec3TransformCoord(&offset, &back, &m);
    return offset;
}

void BillboardBuild() {
    fYawMinusPi = fCameraYaw - kPi;
    if (fYawMinusPi < 0.0f) fYawMinusPi += kTwoPi;
    if (fYawMinusPi > kTwoPi) fYawMinusPi -= kTwoPi;
    D3DXMATRIX pitch, yaw;
    D3DXMatrixRotationY(&pitch, -fCameraPitch);
    D3DXMatrixRotationZ(&yaw, fYawMinusPi);
    D3DXMatrixMultiply(&matBillboard, &pitch, &yaw);
}

// The steps every camera shares up to the frustum: eye, view direction, side, axes and view.
// False when the camera could not set its view; the frame then moves nothing.
bool CameraFrame(const D3DXVECTOR3& base, const D3DXVECTOR3& aim) {
    vCameraEye = Add(base, OrbitOffset());
    vViewDir = Sub(aim, vCameraEye);
    D3DXMATRIX quarter;
    D3DXMatrixRotationZ(&quarter, -kQuarterTurn);
    D3DXVECTOR3 side;
    D3DXVec3TransformCoord(&side, &vViewDir, &quarter);
    side.z = 0.0f;
    CameraSetAxes(&vCameraEye, &vViewDir, &side);
    if (CameraUpdateView(&matView, &matViewInverse) != 1) return false;
    CameraBuildFrustum();
    return true;
}

// The follow's height easing: the speed grows toward the target's height (a limited amount
// per logic step) and the height snaps onto it once reached or passed.
void HeightEase() {
    float& z = vCameraLookAt.z;
    float& v = vCameraChaseVel.z;
    const float target = vCameraTarget.z;
    const float step = static_cast<float>(iFrameTicks) * kEaseStep;
    if (z == target) {
        v = 0.0f;
    } else if (z < target) {
        if (v < kEaseSpeedMax) v += step;
        z += v;
        if (z >= target) z = target, v = 0.0f;
    } else {
        if (v > -kEaseSpeedMax) v -= step;
        z += v;
        if (z <= target) z = target, v = 0.0f;
    }
}

void ChaseStep() {
    D3DXVECTOR3& at = vCameraLookAt;
    D3DXVECTOR3& vel = vCameraChaseVel;
    if (at.x == vCameraTarget.x && at.y == vCameraTarget.y && at.z == vCameraTarget.z) return;
    const D3DXVECTOR3 d = Sub(vCameraTarget, at);
    const float dist = D3DXVec3Length(&d);
    if (dist < kChaseSettleDist && D3DXVec3Length(&vel) < kChaseSettleSpeed) {
        at = vCameraTarget;
        vel = D3DXVECTOR3(0, 0, 0);
        bCameraChase = 0;
        return;
    }
    D3DXVECTOR3 dir;
    D3DXVec3Normalize(&dir, &d);
    if (dist >= kChaseNear) {
        vel = Add(Scale(vel, kChaseKeepFar), Scale(dir, kChasePull));
        const float speed = D3DXVec3Length(&vel);
        if (speed > kChaseSpeedMax) vel = Scale(vel, kChaseSpeedMax / speed);
    } else {
        vel = Add(Scale(vel, dist * kChaseKeepPerUnit + kChaseKeepNear),
                  Scale(dir, kChasePull * kChasePullNear));
    }
    at = Add(at, vel);
}

} // namespace

void CameraFollowUpdate() {
    const D3DXVECTOR3 base(vCameraTarget.x, vCameraTarget.y, vCameraLookAt.z);
    if (!CameraFrame(base, vCameraTarget)) return;
    vCameraLookAt.x = vCameraTarget.x;
    vCameraLookAt.y = vCameraTarget.y;
    HeightEase();
    BillboardBuild();
}

void CameraChaseUpdate() {
    if (!CameraFrame(vCameraLookAt, vCameraLookAt)) return;
    ChaseStep();
    BillboardBuild();
}

void CameraRiseUpdate() {
    if (!CameraFrame(vCameraLookAt, vCameraTarget)) return;
    float& v = vCameraChaseVel.z;
    if (v < kRiseSpeedMax) v += kRiseStep;
    vCameraLookAt.z += v;
    vCameraChaseVel.x = vCameraChaseVel.y = 0.0f;
    BillboardBuild();
}
