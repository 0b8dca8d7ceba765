// The follow, chase and rise cameras on a software device: where the eye goes, what the
// camera looks at, how the look-at point moves frame after frame, and the sprite facing.
#include "engine/camera.h"
#include "platform/testing.h"
#include "shell/state.h"
#include "tests/support/d3d_fixture.h"
#include "tests/support/png_writer.h"
#include "world/follow_camera.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

class FollowCameraTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TestPlatformReset();
        ASSERT_TRUE(device_.Make(800, 600, D3DFMT_X8R8G8B8));
        pCamera = CameraNew(device_.dev);
        ASSERT_NE(pCamera, nullptr);
        D3DXMATRIX proj, world;
        D3DXMatrixPerspectiveFovRH(&proj, 0.5f, 800.0f / 600.0f, 0.1f, 300.0f);
        CameraSetProjection(&proj);
        D3DXMatrixIdentity(&world);
        CameraSetWorld(&world);
        GlobalsReset();
        fCameraPitch = 0.78525f; // the start values of the game initialisation
        fCameraDist = 80.0f;
    }
    void TearDown() override {
        CameraDelete(pCamera);
        pCamera = nullptr;
        device_.Free();
        GlobalsReset();
        TestPlatformReset();
    }
    static void GlobalsReset() {
        vCameraTarget = vCameraLookAt = vCameraChaseVel = vCameraEye = vViewDir =
            D3DXVECTOR3(0, 0, 0);
        bCameraChase = 0;
        fCameraYaw = fYawMinusPi = fCameraPitch = fCameraDist = 0.0f;
        D3DXMatrixIdentity(&matView);
        D3DXMatrixIdentity(&matViewInverse);
        D3DXMatrixIdentity(&matBillboard);
        iFrameTicks = 1;
    }
    static void Screen(const D3DXVECTOR3& p, float* x, float* y) { CameraWorldToScreen(&p, x, y); }
    static float Length(const D3DXVECTOR3& v) { return D3DXVec3Length(&v); }
    static D3DXVECTOR3 Sub(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
        return {a.x - b.x, a.y - b.y, a.z - b.z};
    }

    D3DTestDevice device_;
};

void ExpectNear(const D3DXVECTOR3& got, const D3DXVECTOR3& want, float tol) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

} // namespace

TEST_F(FollowCameraTest, TheEyeOrbitsTheTargetAndLooksStraightAtIt) {
    struct Orbit {
        float yaw, pitch, dist;
    };
    const Orbit orbits[] = {{0.0f, 0.78525f, 80.0f},
                            {1.5705f, 0.349f, 50.0f},
                            {3.5f, 1.2215f, 90.0f},
                            {6.2f, 0.6f, 70.0f}};
    for (const Orbit& o : orbits) {
        SCOPED_TRACE(o.yaw);
        fCameraYaw = o.yaw, fCameraPitch = o.pitch, fCameraDist = o.dist;
        vCameraTarget = vCameraLookAt = D3DXVECTOR3(120.0f, 64.0f, 12.5f);
        CameraFollowUpdate();
        const D3DXVECTOR3 off = Sub(vCameraEye, vCameraTarget);
        EXPECT_NEAR(Length(off), o.dist, 1e-3f);
        EXPECT_NEAR(off.z, o.dist * std::sin(o.pitch), 1e-3f);
        // Seen from above the eye lies behind the target, against the yaw's direction.
        EXPECT_NEAR(off.x, -o.dist * std::cos(o.pitch) * std::cos(o.yaw), 1e-3f);
        EXPECT_NEAR(off.y, -o.dist * std::cos(o.pitch) * std::sin(o.yaw), 1e-3f);
        ExpectNear(vViewDir, Sub(vCameraTarget, vCameraEye), 1e-4f);
        ExpectNear(pCamera->m_vEye, vCameraEye, 0);

        D3DXMATRIX onDevice;
        device_.dev->GetTransform(D3DTS_VIEW, &onDevice);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(matView.m[i / 4][i % 4], onDevice.m[i / 4][i % 4]);
            EXPECT_EQ(matViewInverse.m[i / 4][i % 4], pCamera->m_matViewInv.m[i / 4][i % 4]);
        }
        float x = 0, y = 0;
        Screen(vCameraTarget, &x, &y);
        EXPECT_NEAR(x, 400.0f, 0.05f);
        EXPECT_NEAR(y, 300.0f, 0.05f);
        // A point straight above the target is higher on the screen: the view is upright.
        Screen({vCameraTarget.x, vCameraTarget.y, vCameraTarget.z + 5}, &x, &y);
        EXPECT_NEAR(x, 400.0f, 0.05f);
        EXPECT_LT(y, 290.0f);
        // The frustum was rebuilt for this view: the target is inside every side plane.
        for (const auto& pl : pCamera->m_Frustum.m_fPlane)
            EXPECT_GT(pl[0] * vCameraTarget.x + pl[1] * vCameraTarget.y + pl[2] * vCameraTarget.z +
                          pl[3],
                      0.0f);
    }
}

TEST_F(FollowCameraTest, TheFollowTakesTheTargetAcrossAtOnceAndEasesIntoItsHeight) {
    struct Ease {
        float start, target;
        int ticks, frames; // frames until the height is reached
    };
    // Rising 0.5: the speed grows 0.01 a frame, 0.01 + 0.02 + ... passes 0.5 in the 10th
    // frame; two logic steps a frame double the growth. Falling mirrors it. A long climb
    // goes no faster than 1.0 and the step that carried it there.
    const Ease eases[] = {
        {10.0f, 10.5f, 1, 10}, {10.0f, 10.5f, 2, 7}, {10.5f, 10.0f, 1, 10}, {0.0f, 100.0f, 1, 0}};
    for (const Ease& e : eases) {
        SCOPED_TRACE(e.target - e.start);
        SCOPED_TRACE(e.ticks);
        iFrameTicks = e.ticks;
        vCameraLookAt = D3DXVECTOR3(0, 0, e.start);
        vCameraTarget = D3DXVECTOR3(30, 40, e.target);
        vCameraChaseVel = D3DXVECTOR3(0, 0, 0);
        int frames = 0;
        float prevZ = e.start;
        while (vCameraLookAt.z != e.target && frames < 200) {
            CameraFollowUpdate();
            ++frames;
            EXPECT_EQ(vCameraLookAt.x, 30.0f);
            EXPECT_EQ(vCameraLookAt.y, 40.0f);
            // The eye stands on the look-at height of the frame, not the target's.
            EXPECT_NEAR(vCameraEye.z, prevZ + fCameraDist * std::sin(fCameraPitch), 1e-3f);
            if (vCameraLookAt.z != e.target) {
                const float v = vCameraChaseVel.z;
                EXPECT_LE(std::fabs(v), 1.0f + 0.01f * static_cast<float>(e.ticks));
                EXPECT_EQ(v > 0.0f, e.target > e.start);
            }
            prevZ = vCameraLookAt.z;
        }
        if (e.frames) {
            EXPECT_EQ(frames, e.frames);
        }
        EXPECT_EQ(vCameraLookAt.z, e.target);
        EXPECT_EQ(vCameraChaseVel.z, 0.0f);
        CameraFollowUpdate(); // settled: it stays
        EXPECT_EQ(vCameraLookAt.z, e.target);
        EXPECT_EQ(vCameraChaseVel.z, 0.0f);
    }
}

TEST_F(FollowCameraTest, TheChaseGlidesOntoTheTargetAndClearsItsFlag) {
    vCameraLookAt = D3DXVECTOR3(100, 100, 10);
    vCameraTarget = D3DXVECTOR3(112, 116, 10); // 20 units away
    bCameraChase = 1;
    CameraChaseUpdate();
    // The first frame from rest: 0.3 toward the target.
    ExpectNear(vCameraChaseVel, {0.18f, 0.24f, 0.0f}, 1e-5f);
    ExpectNear(vCameraLookAt, {100.18f, 100.24f, 10.0f}, 1e-4f);
    CameraChaseUpdate();
    EXPECT_NEAR(Length(vCameraChaseVel), 0.3f * 0.95f + 0.3f, 1e-5f);

    float speed = Length(vCameraChaseVel), peak = speed;
    bool slowedInside = false;
    int frames = 2;
    while (bCameraChase == 1 && frames < 500) {
        const float dist = Length(Sub(vCameraTarget, vCameraLookAt));
        const float before = Length(vCameraChaseVel);
        CameraChaseUpdate();
        ++frames;
        speed = Length(vCameraChaseVel);
        if (dist >= 15.0f) {
            EXPECT_GT(speed, before) << "accelerates while far";
        }
        if (dist < 15.0f && dist > 2.0f && speed < before) slowedInside = true;
        if (bCameraChase == 0) {
            EXPECT_LT(dist, 1.0f);
            EXPECT_LT(before, 0.3f);
        }
        if (speed > peak) peak = speed;
        EXPECT_LE(speed, 10.0f);
    }
    EXPECT_EQ(bCameraChase, 0u);
    EXPECT_TRUE(slowedInside);
    EXPECT_LT(frames, 200);
    ExpectNear(vCameraLookAt, vCameraTarget, 0);
    ExpectNear(vCameraChaseVel, {0, 0, 0}, 0);
    // Chasing, the camera looks at the look-at point, not the target.
    ExpectNear(vViewDir, Sub(vCameraLookAt, vCameraEye), 1.0f);
}

TEST_F(FollowCameraTest, AFarChaseIsCappedAtTenUnitsAFrame) {
    vCameraLookAt = D3DXVECTOR3(0, 0, 0);
    vCameraTarget = D3DXVECTOR3(0, 900, 0);
    vCameraChaseVel = D3DXVECTOR3(0, 12.0f, 0);
    bCameraChase = 1;
    CameraChaseUpdate();
    ExpectNear(vCameraChaseVel, {0, 10.0f, 0}, 1e-5f); // 12 x 0.95 + 0.3, cut to 10
    for (int i = 0; i < 400 && bCameraChase; ++i) {
        CameraChaseUpdate();
        EXPECT_LE(Length(vCameraChaseVel), 10.0f + 1e-4f);
    }
    EXPECT_NEAR(Length(vCameraChaseVel), 0.0f, 0.0f);
    EXPECT_EQ(bCameraChase, 0u);
}

TEST_F(FollowCameraTest, AChaseThatStartsOnTheTargetKeepsRunningWithoutEasing) {
    vCameraLookAt = vCameraTarget = D3DXVECTOR3(50, 50, 5);
    vCameraChaseVel = D3DXVECTOR3(0, 0, 3.0f);
    bCameraChase = 1;
    fCameraYaw = 2.0f;
    CameraChaseUpdate();
    EXPECT_EQ(bCameraChase, 1u);
    ExpectNear(vCameraLookAt, {50, 50, 5}, 0);
    ExpectNear(vCameraChaseVel, {0, 0, 3.0f}, 0);
    EXPECT_NEAR(Length(Sub(vCameraEye, vCameraLookAt)), fCameraDist, 1e-3f);
    float x = 0, y = 0;
    Screen(vCameraLookAt, &x, &y);
    EXPECT_NEAR(x, 400.0f, 0.05f);
    EXPECT_NEAR(y, 300.0f, 0.05f);
}

TEST_F(FollowCameraTest, TheRiseClimbsEverFasterStillLookingAtTheTarget) {
    vCameraLookAt = vCameraTarget = D3DXVECTOR3(10, 20, 0);
    vCameraChaseVel = D3DXVECTOR3(2, -1, 0);
    float prevZ = 0.0f, prevV = 0.0f;
    for (int frame = 1; frame <= 60; ++frame) {
        CameraRiseUpdate();
        EXPECT_EQ(vCameraChaseVel.x, 0.0f);
        EXPECT_EQ(vCameraChaseVel.y, 0.0f);
        EXPECT_LE(vCameraChaseVel.z, 4.0f + 0.1f);
        if (frame <= 39) {
            EXPECT_NEAR(vCameraChaseVel.z, 0.1f * frame, 1e-4f);
        }
        if (prevV >= 4.0f) { // no faster once there
            EXPECT_EQ(vCameraChaseVel.z, prevV);
        }
        prevV = vCameraChaseVel.z;
        EXPECT_NEAR(vCameraLookAt.z - prevZ, vCameraChaseVel.z, 1e-4f);
        prevZ = vCameraLookAt.z;
        float x = 0, y = 0;
        Screen(vCameraTarget, &x, &y);
        EXPECT_NEAR(x, 400.0f, 0.05f);
        EXPECT_NEAR(y, 300.0f, 0.05f);
    }
    EXPECT_NEAR(vCameraChaseVel.z, 4.0f, 0.1f);
    EXPECT_GT(vCameraLookAt.z, 150.0f);
}

TEST_F(FollowCameraTest, TheBillboardTurnsSpritesToTheEye) {
    struct Case {
        float yaw, yawMinusPi;
    };
    const Case cases[] = {{0.0f, 3.14159f},
                          {3.14159f, 0.0f},
                          {1.0f, 1.0f - 3.14159f + 6.28319f},
                          {4.5f, 4.5f - 3.14159f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaw);
        fCameraYaw = c.yaw;
        vCameraTarget = vCameraLookAt = D3DXVECTOR3(64, 64, 0);
        CameraFollowUpdate();
        EXPECT_NEAR(fYawMinusPi, c.yawMinusPi, 1e-5f);
        EXPECT_GE(fYawMinusPi, 0.0f);
        // Sprite depth (+x) points at the eye, sprite across (+y) to the right of the screen,
        // sprite up (+z) up the screen.
        D3DXVECTOR3 depth, across, up;
        const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
        D3DXVec3TransformCoord(&depth, &x, &matBillboard);
        D3DXVec3TransformCoord(&across, &y, &matBillboard);
        D3DXVec3TransformCoord(&up, &z, &matBillboard);
        D3DXVECTOR3 toEye = Sub(vCameraEye, vCameraTarget);
        D3DXVec3Normalize(&toEye, &toEye);
        ExpectNear(depth, toEye, 1e-4f);
        float sx = 0, sy = 0;
        Screen({64 + 5 * across.x, 64 + 5 * across.y, 5 * across.z}, &sx, &sy);
        EXPECT_GT(sx, 410.0f);
        EXPECT_NEAR(sy, 300.0f, 0.05f);
        Screen({64 + 5 * up.x, 64 + 5 * up.y, 5 * up.z}, &sx, &sy);
        EXPECT_NEAR(sx, 400.0f, 0.05f);
        EXPECT_LT(sy, 290.0f);
    }
}

TEST_F(FollowCameraTest, WithoutACameraNothingMoves) {
    Camera* camera = pCamera;
    pCamera = nullptr;
    vCameraLookAt = D3DXVECTOR3(0, 0, 0);
    vCameraTarget = D3DXVECTOR3(30, 0, 2);
    bCameraChase = 1;
    CameraFollowUpdate();
    CameraChaseUpdate();
    CameraRiseUpdate();
    ExpectNear(vCameraLookAt, {0, 0, 0}, 0);
    ExpectNear(vCameraChaseVel, {0, 0, 0}, 0);
    EXPECT_EQ(bCameraChase, 1u);
    pCamera = camera;
}

// The follow camera drives the software device: a ground of 8-unit squares around the own
// position and a sprite faced with matBillboard, red across its left half (sprite y < 0) and
// green across its right. The picture is written to ORVANE_CAMERA_DEMO_PNG when that is set.
TEST_F(FollowCameraTest, APictureFromTheFollowCamera) {
    IDirect3DDevice8* dev = device_.dev;
    D3DXMATRIX proj, world;
    D3DXMatrixPerspectiveFovRH(&proj, 0.5f, 800.0f / 600.0f, 0.1f, 300.0f);
    dev->SetTransform(D3DTS_PROJECTION, &proj);
    D3DXMatrixIdentity(&world);
    dev->SetTransform(D3DTS_WORLD, &world);
    fCameraYaw = 0.7f;
    vCameraTarget = vCameraLookAt = D3DXVECTOR3(128, 128, 4);
    CameraFollowUpdate();

    dev->BeginScene();
    dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040u, 1.0f, 0);
    dev->SetTexture(0, nullptr);
    dev->SetVertexShader(kD3DTestWorldFvf);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    auto quad = [&](const D3DXVECTOR3(&c)[4], DWORD color) {
        D3DTestWorldVertex v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = {c[i].x, c[i].y, c[i].z, 0, 0, 1, color, 0, 0};
        dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof v[0]);
    };
    for (int gx = -12; gx < 12; ++gx)
        for (int gy = -12; gy < 12; ++gy) {
            const float x0 = 128.0f + gx * 8.0f, y0 = 128.0f + gy * 8.0f;
            const D3DXVECTOR3 c[4] = {
                {x0, y0, 0}, {x0 + 8, y0, 0}, {x0, y0 + 8, 0}, {x0 + 8, y0 + 8, 0}};
            quad(c, (gx + gy) & 1 ? 0xFF606060u : 0xFFA0A0A0u);
        }
    // The sprite: across from -6 to 6, up from 0 to 16, standing on the own position.
    auto spritePoint = [&](float across, float up) {
        const D3DXVECTOR3 s(0, across, up);
        D3DXVECTOR3 p;
        D3DXVec3TransformCoord(&p, &s, &matBillboard);
        return D3DXVECTOR3(p.x + vCameraTarget.x, p.y + vCameraTarget.y, p.z + vCameraTarget.z);
    };
    const D3DXVECTOR3 left[4] = {spritePoint(-6, 0), spritePoint(0, 0), spritePoint(-6, 16),
                                 spritePoint(0, 16)};
    const D3DXVECTOR3 right[4] = {spritePoint(0, 0), spritePoint(6, 0), spritePoint(0, 16),
                                  spritePoint(6, 16)};
    quad(left, 0xFFE02020u);
    quad(right, 0xFF20E020u);
    dev->EndScene();

    // Where the camera says a point lies is where the device drew it.
    auto pixelAt = [&](const D3DXVECTOR3& p) {
        float x = 0, y = 0;
        CameraWorldToScreen(&p, &x, &y);
        return device_.Pixel(static_cast<int>(x), static_cast<int>(y)) & 0xFFFFFFu;
    };
    EXPECT_EQ(pixelAt(spritePoint(-3, 8)), 0xE02020u);
    EXPECT_EQ(pixelAt(spritePoint(3, 8)), 0x20E020u);
    float lx = 0, ly = 0, rx = 0, ry = 0, bx = 0, by = 0, tx = 0, ty = 0;
    const D3DXVECTOR3 l = spritePoint(-3, 8), r = spritePoint(3, 8), b = spritePoint(0, 1),
                      t = spritePoint(0, 15);
    CameraWorldToScreen(&l, &lx, &ly);
    CameraWorldToScreen(&r, &rx, &ry);
    CameraWorldToScreen(&b, &bx, &by);
    CameraWorldToScreen(&t, &tx, &ty);
    EXPECT_LT(lx, rx); // sprite y runs to the right of the screen
    EXPECT_NEAR(ly, ry, 0.5f);
    EXPECT_LT(ty, by); // and sprite z up it
    EXPECT_NEAR(tx, bx, 0.5f);
    // The own position, where the sprite stands, is the centre of the picture.
    EXPECT_EQ(device_.Pixel(395, 297) & 0xFFFFFFu, 0xE02020u);
    EXPECT_EQ(device_.Pixel(405, 297) & 0xFFFFFFu, 0x20E020u);
    EXPECT_NE(device_.Pixel(400, 303) & 0xFFFFFFu, 0x20E020u); // the ground below it

    const std::vector<DWORD> px = device_.Pixels();
    if (const char* path = getenv("ORVANE_CAMERA_DEMO_PNG"); path && *path) {
        ASSERT_TRUE(PngWriteXrgb(path, px, 800, 600)) << path;
        printf("follow camera picture: %s\n", path);
    }
}
