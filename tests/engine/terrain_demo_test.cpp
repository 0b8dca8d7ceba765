// The demo maps as the client loads them: every patch, texture and the light map load with
// the client's own arguments and no log line, the ground queries agree with the generator's
// layout, and pictures of both maps drawn from their meshes (ORVANE_TERRAIN_DEMO_PNG names a
// folder to keep them in).
#include "engine/terrain.h"
#include "platform/d3dx.h"
#include "platform/testing.h"
#include "tests/support/png_writer.h"
#include "tests/support/terrain_fixture.h"
#include "tools/demodata/demo_maps.h"
#include "tools/demodata/demodata.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

// Fixture that writes the generated demo data into its own folder before each test and then loads
// maps from it by relative path. The tests load one map after another into the same pTerrain with
// no unload between them, so they also rely on a load replacing what the last one left.
class TerrainDemoTest : public TerrainTest {
  protected:
    // A fatal failure here makes gtest skip the test body, so no test runs on demo data that was
    // only partly written.
    void SetUp() override {
        TerrainTest::SetUp();
        ASSERT_TRUE(DemoDataWrite(dir.path().c_str())) << DemoDataError();
    }
    // The map as the map loader loads it.
    DWORD MapLoad(const DemoMap& map) {
        // snprintf cuts a longer name without a word: beside the fixed parts and the terminator,
        // 55 characters of map.file fit in mesh and 53 in light.
        char mesh[64], light[64];
        snprintf(mesh, sizeof mesh, "Map\\%s.mel", map.file);
        snprintf(light, sizeof light, "%sShadow.%s", map.file, "txb");
        return TerrainLoad(mesh, "Map\\Textures", "txb", light, "Map");
    }
};

TEST_F(TerrainDemoTest, BothMapsLoadWhole) {
    // One set per map, indexed by m, so the array must be at least kDemoMapCount long.
    std::set<std::string> names[2];
    for (size_t m = 0; m < kDemoMapCount; ++m) {
        const DemoMap& map = kDemoMaps[m];
        // Emptied for each map, so a line logged by the first load is not blamed on the second.
        LogClear();
        ASSERT_EQ(MapLoad(map), 1u) << map.file;
        EXPECT_TRUE(Log().empty()) << map.file << ": " << Log()[0];
        const Terrain& t = *pTerrain;
        ASSERT_EQ(t.m_iFloorNum, 256u) << map.file;
        EXPECT_EQ(t.m_iLayerNum, map.featureCount) << map.file;
        EXPECT_EQ(t.m_iTextureNum, map.textureCount) << map.file;
        for (size_t i = 0; i < map.textureCount; ++i) {
            EXPECT_EQ(t.m_aTexture[i].m_bUsed, 1) << map.file << " " << map.textures[i];
            EXPECT_STREQ(t.m_aTexture[i].m_szName, map.textures[i]);
            names[m].insert(map.textures[i]);
        }
        EXPECT_EQ(t.m_bLightMap, 1) << map.file;
        EXPECT_EQ(t.m_aTexture[t.m_iLightMapSlot].m_dwWidth, 256u);
        for (DWORD i = 0; i < t.m_iFloorNum; ++i) {
            DWORD faces = 0, vertices = 0;
            ASSERT_NE(t.m_pMeshFloor[i], nullptr);
            TestD3DXMeshDescribe(t.m_pMeshFloor[i], &faces, &vertices, nullptr, nullptr);
            // A patch is 16 units wide and sampled every 2, which gives 8 x 8 cells of two
            // triangles, 128 faces, on 9 x 9 = 81 shared vertices.
            EXPECT_EQ(faces, 128u);
            EXPECT_EQ(vertices, 81u);
            EXPECT_EQ(t.m_pPatchFloor[i].m_bAlphaTest, 0u);
        }
        // The alpha test flag is what tells a fence from a wall here; the texture index must then
        // match that choice.
        int walls = 0, fences = 0;
        for (DWORD i = 0; i < t.m_iLayerNum; ++i) {
            ASSERT_NE(t.m_pMeshLayer[i], nullptr);
            const bool fence = t.m_pPatchLayer[i].m_bAlphaTest == 1;
            EXPECT_EQ(t.m_pPatchLayer[i].m_iTexture,
                      static_cast<DWORD>(fence ? map.fenceTexture : map.wallTexture));
            (fence ? fences : walls)++;
        }
        EXPECT_GE(walls, 3) << map.file;
        EXPECT_GE(fences, 3) << map.file;
    }
    // The sets may overlap; one differing name is enough.
    EXPECT_NE(names[0], names[1]) << "a map change shows";
}

// Everywhere on the map there is ground; its height is the generator's (the mesh samples it
// every 2 units, so between its vertices it is close), and the light is the light map's.
TEST_F(TerrainDemoTest, QueriesAgreeWithTheLayout) {
    for (size_t m = 0; m < kDemoMapCount; ++m) {
        const DemoMap& map = kDemoMaps[m];
        ASSERT_EQ(MapLoad(map), 1u);
        float highest = 0;
        // The odd steps and the fractions added below keep the samples off the 2-unit vertices, so
        // the queries have to interpolate inside triangles.
        for (int y = 1; y < kDemoMapUnits; y += 5)
            for (int x = 2; x < kDemoMapUnits; x += 7) {
                const float fx = static_cast<float>(x) + 0.3f, fy = static_cast<float>(y) + 0.6f;
                const float want = DemoMapGroundHeight(map, fx, fy);
                highest = std::max(highest, want);
                // The query gives the distance down from z = 500, not a height: 490 means ground
                // at 10.
                const float down = TerrainGetGroundDistance(fx, fy, 500.0f);
                ASSERT_LT(down, kTerrainNoGround) << map.file << " " << x << ", " << y;
                EXPECT_NEAR(500.0f - down, want, 0.25f) << map.file << " " << x << ", " << y;
                EXPECT_NEAR(TerrainRayCast(fx, fy, 500.0f, 0, 0, -1), down, 1e-3f);
                float hit = 0, u = 0, v = 0;
                DWORD patch = 0, triangle = 0;
                TerrainGetGroundHit(fx, fy, 500.0f, &hit, &patch, &triangle, &u, &v);
                EXPECT_NEAR(hit, down, 1e-3f);
                // Patches are numbered row by row, 16 to a row: x = 37, y = 21 gives 1 * 16 + 2 =
                // 18.
                EXPECT_EQ(patch, static_cast<DWORD>((y / 16) * 16 + x / 16));
                // The light query reads pixel trunc(255 x / 256): the blue of the grey map.
                const int px = static_cast<int>(255.0f * fx / 256.0f);
                const int py = static_cast<int>(255.0f * fy / 256.0f);
                // The result grows with darkness and sums three channels: a map value of 200 gives
                // 765 - 600 = 165. The tolerance of 3 is one grey level.
                EXPECT_NEAR(TerrainGetLightAt(patch, triangle, u, v),
                            765 - 3 * DemoMapLight(map, px, py), 3)
                    << map.file << " " << x << ", " << y;
            }
        // highest comes from the generator's heights, so this checks the layout itself; the
        // comparisons above tie the mesh to it.
        EXPECT_GT(highest, map.number == 1 ? 15.0f : 3.5f) << "hills on " << map.file;
        EXPECT_LT(highest, 100.0f);
        // Picking from a camera above looks along an oblique ray.
        const float t = TerrainRayCast(100, 60, 80, 0.3f, 0.6f, -0.5f);
        ASSERT_LT(t, kTerrainNoGround);
        // t counts lengths of the direction as passed, which is not a unit vector: t = 100 would
        // be the point (130, 120, 30).
        EXPECT_NEAR(80 - 0.5f * t, DemoMapGroundHeight(map, 100 + 0.3f * t, 60 + 0.6f * t), 0.25f);
    }
}

// Walls and fences stand on the cells the layout gives them, and the cells of the square at
// the centre, where the demo characters start, are open.
TEST_F(TerrainDemoTest, TheLayoutClosesOnlyTheFeatureCells) {
    for (size_t m = 0; m < kDemoMapCount; ++m) {
        const DemoMap& map = kDemoMaps[m];
        for (int y = 120; y <= 136; ++y)
            for (int x = 120; x <= 136; ++x)
                EXPECT_EQ(DemoMapFeatureAt(map, x, y), nullptr) << map.file << x << "," << y;
        for (size_t i = 0; i < map.featureCount; ++i) {
            const DemoMapFeature& f = map.features[i];
            // Comparing addresses means that no earlier match may cover a feature's corner, and
            // that x1 and y1 belong to the feature.
            EXPECT_EQ(DemoMapFeatureAt(map, f.x0, f.y0), &f);
            EXPECT_EQ(DemoMapFeatureAt(map, f.x1, f.y1), &f);
        }
    }
}

// ---- Pictures --------------------------------------------------------------------------

TEST(TerrainDemoPicture, BothMapsFromAbove) {
    ScratchDir scratch;
    ASSERT_TRUE(DemoDataWrite(scratch.path().c_str())) << DemoDataError();
    scratch.Enter();
    D3DTestDevice screen;
    ASSERT_TRUE(screen.Make(800, 600, D3DFMT_X8R8G8B8));
    IDirect3DDevice8* dev = screen.dev;
    pTerrain = TerrainNew(dev);
    ASSERT_NE(pTerrain, nullptr);
    const char* keep = getenv("ORVANE_TERRAIN_DEMO_PNG");
    // The overview looks straight down, so its up vector is y; z would be parallel to the line of
    // sight and leave the view matrix undefined.
    struct View {
        const char* name;
        D3DXVECTOR3 eye, at, up;
        float fov, far;
    } views[] = {
        {"overview", {128, 128, 520}, {128, 128.01f, 0}, {0, 1, 0}, 0.5f, 1000},
        {"square", {80, 40, 60}, {128, 120, 2}, {0, 0, 1}, 0.5f, 400},
        {"houses", {118, 128, 30}, {92, 166, 2}, {0, 0, 1}, 0.7f, 400},
    };
    for (size_t m = 0; m < kDemoMapCount; ++m) {
        const DemoMap& map = kDemoMaps[m];
        char mesh[64], light[64];
        snprintf(mesh, sizeof mesh, "Map\\%s.mel", map.file);
        snprintf(light, sizeof light, "%sShadow.txb", map.file);
        // The paths are relative, so this depends on scratch.Enter() above.
        ASSERT_EQ(TerrainLoad(mesh, "Map\\Textures", "txb", light, "Map"), 1u);
        for (const View& v : views) {
            D3DXMATRIX view, proj, world;
            D3DXMatrixLookAtRH(&view, &v.eye, &v.at, &v.up);
            D3DXMatrixPerspectiveFovRH(&proj, v.fov, 800.0f / 600.0f, 1.0f, v.far);
            D3DXMatrixIdentity(&world);
            dev->SetTransform(D3DTS_VIEW, &view);
            dev->SetTransform(D3DTS_PROJECTION, &proj);
            dev->SetTransform(D3DTS_WORLD, &world);
            dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF6080B0u, 1.0f, 0);
            ASSERT_EQ(dev->BeginScene(), D3D_OK);
            TerrainPictureDraw(dev);
            ASSERT_EQ(dev->EndScene(), D3D_OK);
            const std::vector<DWORD> px = screen.Pixels();
            int sky = 0;
            // Pixels still in the clear colour count as sky. The top byte is masked off because
            // the X8 format gives it no meaning.
            for (DWORD p : px)
                sky += (p & 0xFFFFFFu) == 0x6080B0u;
            // The limit leaves the overview little room: from 520 up it sees about 354 x 266 units
            // at height 0, so the 256 x 256 map leaves some 30% sky even when drawn whole.
            EXPECT_LT(sky, static_cast<int>(px.size()) / 3) << map.file << " " << v.name;
            const std::string file = std::string(map.file) + "_" + v.name + ".png";
            const std::string path =
                keep && *keep ? std::string(keep) + "/" + file : scratch.File(file);
            ASSERT_TRUE(PngWriteXrgb(path, px, 800, 600)) << path;
            printf("terrain picture: %s\n", path.c_str());
        }
    }
    // The terrain goes before the device its meshes and textures were made on, and the global is
    // cleared so that nothing later finds a deleted terrain.
    TerrainDelete(pTerrain);
    pTerrain = nullptr;
    screen.Free();
    TestPlatformReset();
}

} // namespace
