// The camera on a software device: its start pose, the view and its inverse, the projection
// of points and the pick ray through pixels, the frustum's side planes, and the angle of a
// plane vector.
#include "engine/camera.h"
#include "engine/engine.h"
#include "platform/testing.h"
#include "shell/state.h"
#include "tests/support/d3d_fixture.h"
#include "world/follow_camera.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>

namespace {

constexpr float kFov = 0.5f, kNear = 0.1f, kFar = 250.0f;

class CameraTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TestPlatformReset();
        ASSERT_TRUE(device_.Make(800, 600, D3DFMT_X8R8G8B8));
        pCamera = CameraNew(device_.dev);
        ASSERT_NE(pCamera, nullptr);
    }
    void TearDown() override {
        CameraDelete(pCamera);
        pCamera = nullptr;
        device_.Free();
        TestPlatformReset();
    }
    // A view as the play frame sets one: the eye, the forward axis and the side axis, with the
    // pre-game projection.
    void ViewSet(const D3DXVECTOR3& eye, const D3DXVECTOR3& forward, const D3DXVECTOR3& side) {
        D3DXMATRIX proj, world;
        D3DXMatrixPerspectiveFovRH(&proj, kFov, 800.0f / 600.0f, kNear, kFar);
        CameraSetProjection(&proj);
        D3DXMatrixIdentity(&world);
        CameraSetWorld(&world);
        CameraSetAxes(&eye, &forward, &side);
        ASSERT_EQ(CameraUpdateView(&view_, &inverse_), 1u);
    }
    static float PlaneAt(const float plane[4], const D3DXVECTOR3& p) {
        return plane[0] * p.x + plane[1] * p.y + plane[2] * p.z + plane[3];
    }

    D3DTestDevice device_;
    D3DXMATRIX view_, inverse_;
};

void ExpectNear(const D3DXVECTOR3& got, const D3DXVECTOR3& want, float tol) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

// Poses the follow cameras produce, and the pre-game one.
struct Pose {
    const char* name;
    D3DXVECTOR3 eye, forward, side;
};
const Pose kPoses[] = {
    {"pre-game", {0, 0, 0}, {0, 1, 0}, {1, 0, 0}},
    {"follow, yaw 0", {43.4f, 120.0f, 66.6f}, {56.6f, 0.0f, -56.6f}, {0.0f, -56.6f, 0.0f}},
    {"follow, yaw 2.5", {211.0f, 37.5f, 30.0f}, {-40.0f, 30.0f, -25.0f}, {30.0f, 40.0f, 0.0f}},
    {"far corner of a map", {1000.0f, 800.0f, 120.0f}, {0.3f, 0.9f, -0.4f}, {0.9f, -0.3f, 0.0f}},
};

} // namespace

TEST_F(CameraTest, ANewCameraCoversTheBackBufferAndTheStartPoseKeepsItsElevation) {
    D3DVIEWPORT8 vp{};
    device_.dev->GetViewport(&vp);
    EXPECT_EQ(vp.Width, 800u);
    EXPECT_EQ(vp.Height, 600u);
    EXPECT_EQ(pCamera->m_Viewport.Width, 800u);
    EXPECT_EQ(pCamera->m_Viewport.MaxZ, 1.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(pCamera->m_matProj.m[i / 4][i % 4], i % 5 == 0 ? 1.0f : 0.0f);

    // The scene objects' start pose. The turn of -30 is far beyond -3.14159, so the elevation
    // stays 0 and only forward and up are rebuilt.
    CameraMoveForward(-50.0f);
    CameraRaise(30.0f);
    CameraTurn(-30.0f);
    ExpectNear(pCamera->m_vEye, {0, -50, 30}, 1e-5f);
    ExpectNear(pCamera->m_vSide, {1, 0, 0}, 1e-6f);
    EXPECT_EQ(pCamera->m_fElevation, 0.0f);
    ExpectNear(pCamera->m_vForward, {0, 1, 0}, 1e-6f);
    ExpectNear(pCamera->m_vUp, {0, 0, 1}, 1e-6f);
}

TEST_F(CameraTest, TurnStepsTheElevationButNotPastHalfATurn) {
    CameraTurn(0.5f);
    EXPECT_FLOAT_EQ(pCamera->m_fElevation, 0.5f);
    ExpectNear(pCamera->m_vForward, {0, std::cos(0.5f), std::sin(0.5f)}, 1e-6f);
    ExpectNear(pCamera->m_vUp, {0, -std::sin(0.5f), std::cos(0.5f)}, 1e-6f);

    pCamera->m_fElevation = 3.0f;
    pCamera->m_vForward = D3DXVECTOR3(7, 7, 7); // rebuilt even though the step is not taken
    pCamera->m_vUp = D3DXVECTOR3(0, 0, 0);
    for (float step : {0.2f, -6.2f}) {
        SCOPED_TRACE(step);
        CameraTurn(step);
        EXPECT_EQ(pCamera->m_fElevation, 3.0f);
        ExpectNear(pCamera->m_vForward, {0, std::cos(3.0f), std::sin(3.0f)}, 1e-6f);
        EXPECT_NEAR(D3DXVec3Length(&pCamera->m_vUp), 1.0f, 1e-6f);
    }
    CameraTurn(0.14f); // 3.14 is still inside
    EXPECT_FLOAT_EQ(pCamera->m_fElevation, 3.14f);
}

TEST_F(CameraTest, TheViewGoesToTheDeviceAndItsInverseUndoesIt) {
    for (const Pose& pose : kPoses) {
        SCOPED_TRACE(pose.name);
        ViewSet(pose.eye, pose.forward, pose.side);
        D3DXMATRIX onDevice, product;
        device_.dev->GetTransform(D3DTS_VIEW, &onDevice);
        D3DXMatrixMultiply(&product, &view_, &inverse_);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                EXPECT_EQ(onDevice.m[r][c], view_.m[r][c]);
                EXPECT_EQ(pCamera->m_matViewInv.m[r][c], inverse_.m[r][c]);
                EXPECT_NEAR(product.m[r][c], r == c ? 1.0f : 0.0f, 1e-4f) << r << c;
            }
        // The inverse's translation is the eye, and up is square to side and forward.
        ExpectNear({inverse_._41, inverse_._42, inverse_._43}, pose.eye, 1e-2f);
        EXPECT_NEAR(D3DXVec3Dot(&pCamera->m_vUp, &pCamera->m_vForward), 0.0f, 1e-6f);
        EXPECT_GT(pCamera->m_vUp.z, 0.0f);
    }
}

TEST_F(CameraTest, WithoutACameraOrADeviceTheViewFailsAndNothingIsCopied) {
    D3DXMATRIX view, inverse;
    D3DXMatrixScaling(&view, 2, 2, 2);
    inverse = view;
    pCamera->m_pDevice = nullptr;
    EXPECT_EQ(CameraUpdateView(&view, &inverse), 0u);
    pCamera->m_pDevice = device_.dev;
    Camera* camera = pCamera;
    pCamera = nullptr;
    EXPECT_EQ(CameraUpdateView(&view, &inverse), 0u);
    EXPECT_EQ(view._11, 2.0f);
    EXPECT_EQ(inverse._11, 2.0f);
    D3DXVECTOR3 p(1, 2, 3);
    float x = 5, y = 5;
    CameraScreenToWorld(10, 10, 10, &p);
    CameraWorldToScreen(&p, &x, &y);
    ExpectNear(p, {0, 0, 0}, 0);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    CameraBuildFrustum(); // nothing to build, nothing to crash on
    pCamera = camera;
}

TEST_F(CameraTest, TheScreenCentreIsStraightAheadAndPixelsComeBackThroughTheRay) {
    for (const Pose& pose : kPoses) {
        SCOPED_TRACE(pose.name);
        ViewSet(pose.eye, pose.forward, pose.side);
        D3DXVECTOR3 ahead, dir;
        D3DXVec3Normalize(&dir, &pose.forward);
        for (float d : {1.0f, 37.5f, 200.0f}) {
            CameraScreenToWorld(400, 300, d, &ahead);
            const float tol = 1e-5f * (std::fabs(pose.eye.x) + std::fabs(pose.eye.y) + d + 1);
            ExpectNear(ahead,
                       {pose.eye.x + d * dir.x, pose.eye.y + d * dir.y, pose.eye.z + d * dir.z},
                       tol * 10);
            float x = 0, y = 0;
            CameraWorldToScreen(&ahead, &x, &y);
            // A unit away, one step of a float eye near 1000 is already a twentieth of a pixel.
            EXPECT_NEAR(x, 400.0f, 0.1f);
            EXPECT_NEAR(y, 300.0f, 0.1f);
        }
        const float pixels[][2] = {{0, 0}, {799, 0}, {123, 456}, {800, 600}, {-300, 650}};
        for (const auto& px : pixels) {
            D3DXVECTOR3 p;
            CameraScreenToWorld(px[0], px[1], 50.0f, &p);
            float x = 0, y = 0;
            CameraWorldToScreen(&p, &x, &y);
            EXPECT_NEAR(x, px[0], 0.05f);
            EXPECT_NEAR(y, px[1], 0.05f);
        }
        // The ray is not normalised: its distance counts along the view axis, so a corner
        // pixel lies further from the eye than the centre at the same distance.
        D3DXVECTOR3 corner;
        CameraScreenToWorld(0, 0, 50.0f, &corner);
        const D3DXVECTOR3 off(corner.x - pose.eye.x, corner.y - pose.eye.y, corner.z - pose.eye.z);
        EXPECT_NEAR(D3DXVec3Dot(&off, &dir), 50.0f, 0.01f);
        EXPECT_GT(D3DXVec3Length(&off), 50.5f);
    }
}

TEST_F(CameraTest, ScreenPositionsStayTruncatableForPointsAtOrBehindTheEye) {
    ViewSet({10, 10, 10}, {0, 1, 0}, {1, 0, 0});
    const D3DXVECTOR3 points[] = {
        {10, 10, 10},          // the eye itself: w is 0
        {11, 10.0000005f, 10}, // beside the eye, w nearly 0
        {-5000, 10.000001f, 5000},
        {12, 5, 9},             // behind
        {1e30f, 10.5f, -1e30f}, // absurdly far
    };
    for (const D3DXVECTOR3& p : points) {
        float x = NAN, y = NAN;
        CameraWorldToScreen(&p, &x, &y);
        EXPECT_TRUE(std::isfinite(x) && std::isfinite(y)) << p.x << " " << p.y;
        EXPECT_LE(std::fabs(x), kScreenCoordLimit);
        EXPECT_LE(std::fabs(y), kScreenCoordLimit);
        EXPECT_LT(kScreenCoordLimit, static_cast<float>(INT_MAX));
    }
}

TEST_F(CameraTest, FrustumPlanesAreUnitAndCutAlongTheScreenEdges) {
    // Each plane runs through its screen edge: a point a pixel outside it is outside the plane,
    // a pixel inside is inside, at any distance.
    struct Edge {
        const char* name;
        float outX, outY, inX, inY;
    };
    const Edge edges[4] = {{"left", -1, 300, 1, 300},
                           {"right", 801, 300, 799, 300},
                           {"top", 400, -1, 400, 1},
                           {"bottom", 400, 601, 400, 599}};
    for (const Pose& pose : kPoses) {
        SCOPED_TRACE(pose.name);
        ViewSet(pose.eye, pose.forward, pose.side);
        CameraBuildFrustum();
        const FrustumPlanes& f = pCamera->m_Frustum;
        D3DXVECTOR3 centre;
        CameraScreenToWorld(400, 300, 100.0f, &centre);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(edges[i].name);
            const float* pl = f.m_fPlane[i];
            EXPECT_NEAR(pl[0] * pl[0] + pl[1] * pl[1] + pl[2] * pl[2], 1.0f, 1e-5f);
            EXPECT_GT(PlaneAt(pl, centre), 0.0f);
            for (float d : {5.0f, 100.0f, 240.0f}) {
                D3DXVECTOR3 out, in;
                CameraScreenToWorld(edges[i].outX, edges[i].outY, d, &out);
                CameraScreenToWorld(edges[i].inX, edges[i].inY, d, &in);
                EXPECT_LT(PlaneAt(pl, out), 0.0f) << d;
                EXPECT_GT(PlaneAt(pl, in), 0.0f) << d;
            }
        }
    }
}

TEST_F(CameraTest, FrustumAndProjectionUseTheWorldMatrix) {
    ViewSet({0, 0, 0}, {0, 1, 0}, {1, 0, 0});
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 0, 0, 3); // the model is lifted 3 units
    CameraSetWorld(&world);
    D3DXMATRIX vp;
    CameraGetViewProjection(&vp);
    D3DXMATRIX want, proj;
    D3DXMatrixPerspectiveFovRH(&proj, kFov, 800.0f / 600.0f, kNear, kFar);
    D3DXMatrixMultiply(&want, &world, &view_);
    D3DXMatrixMultiply(&want, &want, &proj);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(vp.m[i / 4][i % 4], want.m[i / 4][i % 4], 1e-6f);
    const D3DXVECTOR3 p(0, 10, -3); // in model space: straight ahead once lifted
    float x = 0, y = 0;
    CameraWorldToScreen(&p, &x, &y);
    EXPECT_NEAR(x, 400.0f, 0.01f);
    EXPECT_NEAR(y, 300.0f, 0.01f);
}

TEST_F(CameraTest, ThePreGameCameraBuildsItsFrustum) {
    D3DXMATRIX proj;
    D3DXMatrixPerspectiveFovRH(&proj, kFov, 800.0f / 600.0f, kNear, kFar);
    CameraSetProjection(&proj);
    fCameraYaw = 0.0f;
    PreGameCameraSet();
    EXPECT_FLOAT_EQ(fCameraYaw, 1.5705f);
    D3DXMATRIX onDevice;
    device_.dev->GetTransform(D3DTS_VIEW, &onDevice);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(matView.m[i / 4][i % 4], onDevice.m[i / 4][i % 4]);
    // Looking along +y: a point ahead is inside every plane, one far to the side is not.
    const D3DXVECTOR3 ahead(0, 20, 0), aside(20, 20, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_GT(PlaneAt(pCamera->m_Frustum.m_fPlane[i], ahead), 0.0f) << i;
    EXPECT_LT(PlaneAt(pCamera->m_Frustum.m_fPlane[1], aside), 0.0f);
    fCameraYaw = 0.0f;
    D3DXMatrixIdentity(&matView);
    D3DXMatrixIdentity(&matViewInverse);
}

TEST(Vector2DAngle, AnglesRunFromPlusXTowardPlusYOnceRound) {
    const float denorm = FLT_TRUE_MIN;
    struct Case {
        float x, y, angle;
    };
    const Case cases[] = {
        {0, 0, 0},
        {1, 0, 0},
        {0, 1, 1.5708f},
        {-1, 0, 3.14159f},
        {0, -1, 4.7124f},
        {3, 3, 0.7854f},
        {-2, 2, 2.3562f},
        {-2, -2, 3.9270f},
        {5, -5, 5.4978f},
        {denorm, 0, 0}, // too short to square, still a direction
        {denorm, denorm, 0.7854f},
        {-denorm, -denorm, 3.9270f},
        {0, denorm, 1.5708f},
        {FLT_MAX, FLT_MAX, 0.7854f}, // too long to square
        {-FLT_MAX, 0, 3.14159f},
    };
    for (const Case& c : cases) {
        const float a = Vector2DAngle(c.x, c.y);
        EXPECT_NEAR(a, c.angle, 2e-4f) << c.x << ", " << c.y;
    }
    // Nothing that reaches a conversion to whole numbers is ever not a number.
    const float odd[][2] = {
        {INFINITY, 1}, {INFINITY, INFINITY}, {-INFINITY, -1}, {NAN, 1}, {1, NAN}, {NAN, NAN}};
    for (const auto& v : odd) {
        const float a = Vector2DAngle(v[0], v[1]);
        EXPECT_TRUE(a >= 0.0f && a <= 6.28319f) << v[0] << ", " << v[1] << " -> " << a;
    }
}

TEST(D3DXCameraMath, SingularMatricesHaveNoInverseAndZeroPlanesStay) {
    D3DXMATRIX m, out;
    D3DXMatrixScaling(&m, 1, 0, 1);
    D3DXMatrixScaling(&out, 7, 7, 7);
    float det = 5;
    EXPECT_EQ(D3DXMatrixInverse(&out, &det, &m), nullptr);
    EXPECT_EQ(det, 0.0f);
    EXPECT_EQ(out._11, 7.0f);
    D3DXMatrixScaling(&m, 2, 4, 8);
    ASSERT_EQ(D3DXMatrixInverse(&out, &det, &m), &out);
    EXPECT_FLOAT_EQ(det, 64.0f);
    EXPECT_FLOAT_EQ(out._22, 0.25f);

    const D3DXPLANE zero{0, 0, 0, 3};
    D3DXPLANE n;
    D3DXPlaneNormalize(&n, &zero);
    EXPECT_EQ(n.d, 3.0f);
    const D3DXPLANE p{0, 3, 4, 10};
    D3DXPlaneNormalize(&n, &p);
    EXPECT_FLOAT_EQ(n.b, 0.6f);
    EXPECT_FLOAT_EQ(n.d, 2.0f);

    // The viewport's offset and depth range shape the projection.
    const D3DVIEWPORT8 vp{100, 50, 200, 100, 0.5f, 1.0f};
    const D3DXVECTOR3 clip(0.5f, 0.5f, 0.5f);
    D3DXVECTOR3 s;
    D3DXVec3Project(&s, &clip, &vp, nullptr, nullptr, nullptr);
    ExpectNear(s, {250, 75, 0.75f}, 1e-5f);
}
