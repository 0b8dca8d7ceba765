// Pictures of the demo maps as play shows them: each map loaded by MapLoad, its fog applied,
// the follow camera at its lowest pitch and farthest distance behind a point of the map, the
// projection's far plane at the fog's end, the terrain culled and drawn by its three passes
// inside the frame renderer's states, on the software device. ORVANE_MAP_PICTURE_PNG names a
// folder to keep the pictures (and the minimap pictures) in.
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/screen_quad.h"
#include "engine/terrain.h"
#include "engine/texture_cache.h"
#include "platform/testing.h"
#include "shell/gameinit.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/support/actor_draw.h"
#include "tests/support/d3d_fixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/png_writer.h"
#include "tools/demodata/demo_map_grid.h"
#include "tools/demodata/demodata.h"
#include "ui/interface_sprites.h"
#include "world/follow_camera.h"
#include "world/map.h"
#include "world/map_environment.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int ColourDistance(DWORD a, DWORD b) {
    int d = 0;
    for (int shift : {0, 8, 16})
        d +=
            std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
    return d;
}

} // namespace

TEST(MapPicture, TheDemoMapsFromThePlayCamera) {
    ScratchDir scratch;
    ASSERT_TRUE(DemoDataWrite(scratch.path().c_str())) << DemoDataError();
    scratch.Enter();
    TestPlatformReset();
    D3DTestDevice screen;
    ASSERT_TRUE(screen.Make(800, 600, D3DFMT_X8R8G8B8));
    IDirect3DDevice8* dev = screen.dev;
    lpDev = dev;
    pTerrain = TerrainNew(dev);
    pTextureCache = TextureCacheCreate(dev);
    pSprMiniMap = ScreenQuadCreate(dev);
    pCamera = CameraNew(dev);
    ASSERT_TRUE(pTerrain && pTextureCache && pSprMiniMap && pCamera);
    snprintf(szCurrentDir, sizeof szCurrentDir, "%s", scratch.path().c_str());
    snprintf(szTextureExt, sizeof szTextureExt, "%s", "txb");
    iClientState = STATE_MAP_LOAD;
    bEnableFog = 1;
    bEnableLowPerformance = 0;
    // The two terrain lights as the game initialisation makes them.
    stTerrainLight = DirectionalLight({0.5f, 0.5f, 0.5f, 1}, {0.2f, 0.2f, 0.2f, 1}, 0, 0, -1);
    stLayerLight = DirectionalLight({0.5f, 0.5f, 0.5f, 1}, {0.2f, 0.2f, 0.2f, 1}, -1, 1, -1);
    const char* keep = getenv("ORVANE_MAP_PICTURE_PNG");
    auto pathOf = [&](const std::string& file) {
        return keep && *keep ? std::string(keep) + "/" + file : scratch.File(file);
    };

    // Where the camera follows on each map: map 10 from the south-east over house C and its
    // garden fences; map 1 from the west over the ruin's walls to the camp's fences.
    const struct {
        int map;
        float x, y, yaw;
    } views[] = {{10, 118, 150, 2.356f}, {1, 150, 108, 0.0f}};
    for (const auto& v : views) {
        const DemoMap& map = *DemoMapFind(v.map);
        SCOPED_TRACE(map.file);
        iMapNumber = v.map;
        ASSERT_EQ(MapLoad(), 1u);
        MapFogApply();
        ASSERT_EQ(bFogSet, 1);
        D3DXMATRIX proj, world;
        D3DXMatrixPerspectiveFovRH(&proj, 0.5f, 800.0f / 600.0f, 0.1f, fFogEnd);
        dev->SetTransform(D3DTS_PROJECTION, &proj);
        CameraSetProjection(&proj);
        D3DXMatrixIdentity(&world);
        dev->SetTransform(D3DTS_WORLD, &world);
        CameraSetWorld(&world);

        fCameraPitch = 0.349f; // the lowest the player can tilt, at the farthest distance
        fCameraDist = 90.0f;
        fCameraYaw = v.yaw;
        vCameraTarget = D3DXVECTOR3(v.x, v.y, 500.05f - TerrainGetGroundDistance(v.x, v.y, 500));
        vCameraLookAt = vCameraTarget;
        CameraFollowUpdate();
        TerrainSetFrustum(&pCamera->m_Frustum);
        const float viewDir[3] = {vViewDir.x, vViewDir.y, vViewDir.z};
        const float eye[3] = {vCameraEye.x, vCameraEye.y, vCameraEye.z};
        TerrainCull(viewDir, eye, fFogEnd);
        EXPECT_GT(pTerrain->m_iFloorListNum, 20u);
        EXPECT_GT(pTerrain->m_iLayerListNum, 0u) << "walls in view";
        EXPECT_GT(pTerrain->m_iAlphaListNum, 0u) << "fences in view";

        auto frame = [&](bool fog) {
            dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, dwFogColor, 1.0f, 0);
            EXPECT_EQ(dev->BeginScene(), D3D_OK);
            TerrainFrameDraw(dev, fog);
            EXPECT_EQ(dev->EndScene(), D3D_OK);
            return screen.Pixels();
        };
        const std::vector<DWORD> clear = frame(false);
        const std::vector<DWORD> px = frame(true);

        // Beyond the far plane at the top lies the fog's colour. Fog leaves the near ground
        // as it is and draws the far ground toward the fog's colour.
        EXPECT_EQ(px[5 * 800 + 400] & 0xFFFFFF, dwFogColor & 0xFFFFFF);
        int fogged = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                const DWORD a = clear[size_t(y) * 800 + x], b = px[size_t(y) * 800 + x];
                if (y >= 300) {
                    ASSERT_EQ(a, b) << "near ground at " << x << "," << y;
                } else if (a != b) {
                    ++fogged;
                    EXPECT_LT(ColourDistance(b, dwFogColor), ColourDistance(a, dwFogColor));
                }
            }
        EXPECT_GT(fogged, 5000);
        const std::string file = std::string(map.file) + "_play.png";
        ASSERT_TRUE(PngWriteXrgb(pathOf(file), px, 800, 600));
        printf("map picture: %s\n", pathOf(file).c_str());

        std::vector<uint32_t> minimap;
        int w = 0, h = 0;
        ASSERT_TRUE(DemoMapMinimapPaint(map, &minimap, &w, &h));
        const std::string mini = std::string(map.file) + "_minimap.png";
        ASSERT_TRUE(PngWriteXrgb(pathOf(mini), minimap, w, h));
        printf("minimap picture: %s\n", pathOf(mini).c_str());
    }

    if (pMapCells) GlobalFree(pMapCells);
    pMapCells = nullptr;
    iMapCellsW = iMapCellsH = 0;
    CameraDelete(pCamera);
    pCamera = nullptr;
    ScreenQuadDelete(pSprMiniMap);
    pSprMiniMap = nullptr;
    TextureCacheDelete(pTextureCache);
    pTextureCache = nullptr;
    TerrainDelete(pTerrain);
    pTerrain = nullptr;
    lpDev = nullptr;
    szCurrentDir[0] = 0;
    iClientState = 0;
    iMapNumber = 0;
    bFogSet = 0;
    screen.Free();
    TestPlatformReset();
}
