// The world's picture tests' fixture.
#include "tests/support/world_picture_fixture.h"

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/particles.h"
#include "engine/terrain.h"
#include "platform/testing.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/support/world_fixture.h"
#include "tools/demodata/demodata.h"
#include "tools/demodata/mel_writer.h"
#include "world/actor.h"
#include "world/follow_camera.h"
#include "world/world.h"

#include <cstdio>

void WorldPictureTest::SetUp() {
    TestPlatformReset();
    ASSERT_TRUE(DemoDataWrite(dir.path().c_str())) << DemoDataError();
    dir.Enter();
    snprintf(szCurrentDir, sizeof szCurrentDir, "%s", dir.path().c_str());
    snprintf(szTextureExt, sizeof szTextureExt, "%s", "txb");
    ASSERT_TRUE(screen.Make(cell_, cell_, D3DFMT_X8R8G8B8));
    lpDev = screen.dev;
    ASSERT_EQ(SceneObjectsCreate(), 1u);
    melwriter::Mesh mesh;
    mesh.textures.push_back("Floor");
    mesh.floor.push_back(melwriter::FlatPatch(0, 0, 256, 4, 0.0f, 1.0f / 256.0f));
    dir.Write("Map/Floor.mel", melwriter::MelBytes(mesh));
    ASSERT_EQ(TerrainLoad("Map\\Floor.mel", "Map\\Textures", "txb", "", "Map"), 1u);
    // Zeroed memory leaves m_bUsed 0 in every slot, so BackdropDraw draws no post until a test
    // fills one.
    pActorTable = static_cast<ActorRecord*>(GlobalAlloc(GMEM_ZEROINIT, kActorTableBytes));
    pActorSlotMap = static_cast<WORD*>(GlobalAlloc(GMEM_ZEROINIT, kActorSlotMapBytes));
    SpriteSetTablesReset();
    bEnableParticle = 1;
    iFrameTicks = 1;
}

void WorldPictureTest::TearDown() {
    SpriteSetTablesReset();
    GlobalFree(pActorTable), pActorTable = nullptr;
    GlobalFree(pActorSlotMap), pActorSlotMap = nullptr;
    // The scene objects go while the device still exists. lpDev is only a copy of screen.dev, so
    // it is nulled here and the device itself is left to screen.Free.
    SceneObjectsDelete();
    lpDev = nullptr;
    screen.Free();
    bEnableParticle = 0;
    // These globals outlive the fixture, so they are zeroed to keep one test's view out of the
    // next.
    vCameraTarget = vCameraLookAt = vCameraChaseVel = D3DXVECTOR3(0, 0, 0);
    fCameraYaw = fCameraPitch = fCameraDist = 0;
    szCurrentDir[0] = 0;
    TestPlatformReset();
}

void WorldPictureTest::CameraLookNorth(float pitch, float dist, float targetZ) {
    D3DXMATRIX proj, world;
    // The aspect of 1 suits the square cell_ x cell_ target. The projection and world matrices
    // each go to both the camera and the device, because BackdropDraw's vertices rely on the
    // device's transforms.
    D3DXMatrixPerspectiveFovRH(&proj, 0.75f, 1.0f, 1.0f, 400.0f);
    CameraSetProjection(&proj);
    lpDev->SetTransform(D3DTS_PROJECTION, &proj);
    D3DXMatrixIdentity(&world);
    CameraSetWorld(&world);
    lpDev->SetTransform(D3DTS_WORLD, &world);
    // A yaw of 1.5708 radians is a quarter turn. The target and the look-at point are then set
    // equal, so the update starts with no distance between them.
    fCameraPitch = pitch, fCameraDist = dist, fCameraYaw = 1.5708f;
    vCameraTarget = vCameraLookAt = D3DXVECTOR3(100, 100, targetZ);
    CameraFollowUpdate();
    // The planes are handed over last, after the projection, angles and target are applied, so the
    // particles get this view and not an earlier one.
    ParticleSystemSetFrustum(&pCamera->m_Frustum);
}

void WorldPictureTest::BackdropDraw(int cells, float size, float origin, float halfWidth,
                                    float height) {
    IDirect3DDevice8* dev = lpDev;
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    // With depth off, the drawing order decides what shows: the ground first, then the posts by
    // rising slot, a later one over an earlier one.
    dev->SetRenderState(D3DRS_ZENABLE, FALSE);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    dev->SetTexture(0, nullptr);
    dev->SetVertexShader(kD3DTestWorldFvf);
    // Colour and alpha both select argument 2, the vertex colour, so no texture is needed.
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j) {
            const float x0 = origin + size * i, y0 = origin + size * j;
            const DWORD c = (i + j) % 2 ? 0xFF2A3A2Au : 0xFF304430u;
            D3DTestWorldVertex v[4] = {{x0 + size, y0 + size, 0, 0, 0, 1, c, 0, 0},
                                       {x0, y0 + size, 0, 0, 0, 1, c, 0, 0},
                                       {x0 + size, y0, 0, 0, 0, 1, c, 0, 0},
                                       {x0, y0, 0, 0, 0, 1, c, 0, 0}};
            dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof v[0]);
        }
    for (int slot = 1; slot < 8; ++slot) {
        const ActorRecord& a = pActorTable[slot];
        if (!a.m_bUsed) continue;
        const DWORD colour = slot == 1 ? 0xFF8080C8u : 0xFFC88060u;
        D3DTestWorldVertex v[4];
        const float across[4] = {halfWidth, -halfWidth, halfWidth, -halfWidth};
        const float up[4] = {height, height, 0, 0};
        for (int i = 0; i < 4; ++i) {
            // The corner is turned by matBillboard about the origin and only then moved by the
            // actor's x and y; heights count from 0, the ground's. With an identity billboard,
            // halfWidth 2, height 6 and an actor at (100, 110), y runs from 108 to 112 and z from
            // 0 to 6.
            const D3DXVECTOR3 s(0, across[i], up[i]);
            D3DXVECTOR3 p;
            D3DXVec3TransformCoord(&p, &s, &matBillboard);
            v[i] = {p.x + a.m_vPos.x, p.y + a.m_vPos.y, p.z, 0, 0, 1, colour, 0, 0};
        }
        dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof v[0]);
    }
}
