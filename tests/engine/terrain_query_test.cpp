// The ground queries on small hand-built floors: one table per ray test (flat ground, below
// all ground, stacked floors, a clockwise triangle, borders and edges, obliquely cast rays)
// and the light look-up on a light map of known pixels.
#include "engine/terrain.h"
#include "tests/support/image_writers.h"
#include "tests/support/terrain_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using melwriter::Mesh;
using melwriter::Patch;

namespace {

constexpr float kNone = kTerrainNoGround;

class TerrainQueryTest : public TerrainTest {
  protected:
    void Floor(const std::vector<Patch>& floor, const std::vector<Patch>& layer = {}) {
        Mesh mesh;
        mesh.floor = floor;
        mesh.layer = layer;
        ASSERT_EQ(Load(mesh), 1u);
    }
};

const float kA[3] = {0, 0, 7}, kB[3] = {4, 0, 7}, kC[3] = {0, 4, 7};

TEST_F(TerrainQueryTest, GroundDistance) {
    struct Case {
        const char* what;
        std::vector<Patch> floor;
        float x, y, z, want;
    } cases[] = {
        {"flat square at height 5", {TerrainTestSquare(0, 0, 8, 5)}, 3.3f, 2.7f, 500, 495},
        {"point below all ground", {TerrainTestSquare(0, 0, 8, 5)}, 3, 3, 4, kNone},
        {"point beside the ground", {TerrainTestSquare(0, 0, 8, 5)}, 30, 3, 500, kNone},
        {"stacked floors: the highest below",
         {TerrainTestSquare(0, 0, 8, 5), TerrainTestSquare(0, 0, 8, 20),
          TerrainTestSquare(0, 0, 8, 600)},
         3,
         3,
         500,
         480},
        {"from between two floors",
         {TerrainTestSquare(0, 0, 8, 5), TerrainTestSquare(0, 0, 8, 20)},
         3,
         3,
         10,
         5},
        {"counter-clockwise triangle", {TerrainTestTriangle(kA, kB, kC)}, 1, 1, 500, 493},
        {"clockwise triangle", {TerrainTestTriangle(kA, kC, kB)}, 1, 1, 500, kNone},
        {"on the hypotenuse (u + v = det)", {TerrainTestTriangle(kA, kB, kC)}, 2, 2, 500, kNone},
        {"on a leg (u = 0)", {TerrainTestTriangle(kA, kB, kC)}, 0, 2, 500, 493},
    };
    for (const Case& c : cases) {
        Floor(c.floor);
        EXPECT_FLOAT_EQ(TerrainGetGroundDistance(c.x, c.y, c.z), c.want) << c.what;
    }
    // Second-layer patches never stop a ray.
    Floor({TerrainTestSquare(0, 0, 8, 5)}, {TerrainTestSquare(0, 0, 8, 50)});
    EXPECT_FLOAT_EQ(TerrainGetGroundDistance(3, 3, 500), 495);
}

// The patch's square (centre +- radius) decides which patches are looked at, its borders
// included: a triangle reaching past the square is only found from inside it.
TEST_F(TerrainQueryTest, PatchSquareBorders) {
    Patch p = TerrainTestSquare(-8, -8, 16, 2);
    p.sphere = {0, 0, 2, 1}; // a square of half side 1 round (0, 0)
    Floor({p});
    struct Case {
        float x, y, want;
    } cases[] = {{1, 0, 498}, {-1, -1, 498}, {0, 1, 498}, {1.001f, 0, kNone}, {0, -1.001f, kNone}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(TerrainGetGroundDistance(c.x, c.y, 500), c.want) << c.x << ", " << c.y;
        float d = 0;
        TerrainGetGroundHit(c.x, c.y, 500, &d, nullptr, nullptr, nullptr, nullptr);
        EXPECT_FLOAT_EQ(d, c.want) << c.x << ", " << c.y;
    }
}

// The ground hit: the same downward test with edges included and, as the actors stand on it,
// triangles of either winding; it names the triangle and the place inside it.
TEST_F(TerrainQueryTest, GroundHit) {
    struct Case {
        const char* what;
        std::vector<Patch> floor;
        float x, y, z;
        float distance;
        DWORD patch, triangle;
        float u, v;
    } cases[] = {
        {"counter-clockwise triangle",
         {TerrainTestTriangle(kA, kB, kC)},
         1,
         2,
         500,
         493,
         0,
         0,
         0.25f,
         0.5f},
        {"clockwise triangle: v and u swap places",
         {TerrainTestTriangle(kA, kC, kB)},
         1,
         2,
         500,
         493,
         0,
         0,
         0.5f,
         0.25f},
        {"on the hypotenuse", {TerrainTestTriangle(kA, kB, kC)}, 2, 2, 500, 493, 0, 0, 0.5f, 0.5f},
        {"at a corner", {TerrainTestTriangle(kA, kB, kC)}, 4, 0, 500, 493, 0, 0, 1, 0},
        {"stacked: the higher patch",
         {TerrainTestSquare(0, 0, 8, 20), TerrainTestSquare(0, 0, 8, 30),
          TerrainTestSquare(0, 0, 8, 10)},
         1,
         3,
         500,
         470,
         1,
         1,
         0.25f,
         0.5f},
        {"no ground", {TerrainTestSquare(0, 0, 8, 20)}, 30, 30, 500, kNone, 0, 0, 0, 0},
        {"below the ground", {TerrainTestSquare(0, 0, 8, 20)}, 1, 1, 10, kNone, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Floor(c.floor);
        float d = -1, u = -1, v = -1;
        DWORD patch = 77, triangle = 77;
        TerrainGetGroundHit(c.x, c.y, c.z, &d, &patch, &triangle, &u, &v);
        EXPECT_FLOAT_EQ(d, c.distance) << c.what;
        EXPECT_EQ(patch, c.patch) << c.what;
        EXPECT_EQ(triangle, c.triangle) << c.what;
        EXPECT_NEAR(u, c.u, 1e-6) << c.what;
        EXPECT_NEAR(v, c.v, 1e-6) << c.what;
    }
}

TEST_F(TerrainQueryTest, RayCast) {
    Patch single = TerrainTestTriangle(kA, kB, kC);
    single.triangleRadius2 = 1e-6f; // never consulted for a patch of one triangle
    Patch pair = TerrainTestSquare(0, 0, 8, 0);
    pair.triangles.resize(2);
    pair.triangleRadius2 = 1e-6f; // the triangles' spheres now miss every ray
    struct Case {
        const char* what;
        std::vector<Patch> floor;
        float o[3], d[3];
        float want;
    } cases[] = {
        {"straight down", {TerrainTestSquare(0, 0, 8, 5)}, {3, 3, 500}, {0, 0, -1}, 495},
        {"t in lengths of the direction",
         {TerrainTestSquare(0, 0, 8, 5)},
         {1, 3, 25},
         {1, 0, -4},
         5},
        {"straight up from below: the back",
         {TerrainTestSquare(0, 0, 8, 5)},
         {3, 3, 0},
         {0, 0, 1},
         kNone},
        {"the ground behind the origin",
         {TerrainTestSquare(0, 0, 8, 5)},
         {3, 3, 0},
         {0, 0, -1},
         kNone},
        {"stacked: the nearest",
         {TerrainTestSquare(0, 0, 8, 5), TerrainTestSquare(0, 0, 8, 40)},
         {3, 3, 100},
         {0, 0, -2},
         30},
        {"clockwise triangle", {TerrainTestTriangle(kA, kC, kB)}, {1, 1, 10}, {0, 0, -1}, kNone},
        {"a single triangle relies on its patch", {single}, {1, 1, 10}, {0, 0, -1}, 3},
        {"two triangles are tested one by one", {pair}, {1, 1, 10}, {0, 0, -1}, kNone},
        {"a ray that misses the patch's sphere",
         {TerrainTestSquare(0, 0, 8, 5)},
         {100, 100, 10},
         {0, 0, -1},
         kNone},
    };
    for (const Case& c : cases) {
        Floor(c.floor);
        EXPECT_FLOAT_EQ(TerrainRayCast(c.o[0], c.o[1], c.o[2], c.d[0], c.d[1], c.d[2]), c.want)
            << c.what;
    }
}

TEST_F(TerrainQueryTest, NothingLoadedFindsNoGround) {
    float d = 0;
    DWORD patch = 5, triangle = 5;
    float u = 5, v = 5;
    TerrainGetGroundHit(1, 1, 500, &d, &patch, &triangle, &u, &v);
    EXPECT_EQ(d, kNone);
    EXPECT_EQ(patch + triangle, 0u);
    EXPECT_EQ(u + v, 0.0f);
    EXPECT_EQ(TerrainGetGroundDistance(1, 1, 500), kNone);
    EXPECT_EQ(TerrainRayCast(1, 1, 500, 0, 0, -1), kNone);
    EXPECT_EQ(TerrainGetLightAt(0, 0, 0, 0), 0);
    TerrainDelete(pTerrain);
    pTerrain = nullptr;
    EXPECT_EQ(TerrainGetGroundDistance(1, 1, 500), kNone);
    EXPECT_EQ(TerrainGetLightAt(0, 0, 0, 0), 0);
}

// Darkness is 765 - 3 x the light map's blue byte at the place's light-map coordinates,
// scaled by the map's size less one and truncated toward zero; the map does not wrap.
TEST_F(TerrainQueryTest, LightAt) {
    // A 4 x 4 light map whose pixel i (row after row) has the blue byte 16 i + 15, so 255 at
    // (3, 3), except blue 0 at (1, 0).
    std::vector<uint32_t> px(16);
    for (int i = 0; i < 16; ++i)
        px[i] = 0xFF808000u | static_cast<uint32_t>(16 * i + 15);
    px[1] = 0xFFFFFF00u;
    Write("Map/LightShadow.txb", imagewriters::TxbArgb(4, 4, px));
    auto lit = [](const float l[3][2]) {
        Patch p = TerrainTestTriangle(kA, kB, kC);
        for (int i = 0; i < 3; ++i)
            p.vertices[i].u2 = l[i][0], p.vertices[i].v2 = l[i][1];
        return p;
    };
    const float inside[3][2] = {{0, 0}, {1.0f / 3, 0}, {1, 1}};
    const float sides[3][2] = {{-0.2f, 0}, {2, 0}, {-0.5f, 0}};
    const float ends[3][2] = {{0, 1.5f}, {0, -0.4f}, {0, 0}};
    Mesh mesh;
    mesh.floor = {lit(inside), lit(sides), lit(ends)};
    ASSERT_EQ(Load(mesh, "LightShadow.txb"), 1u);
    ASSERT_EQ(pTerrain->m_bLightMap, 1);
    struct Case {
        const char* what;
        DWORD patch, triangle;
        float u, v;
        int want;
    } cases[] = {
        {"first vertex: pixel (0, 0)", 0, 0, 0, 0, 765 - 3 * 15},
        {"second vertex: pixel (1, 0), blue 0", 0, 0, 1, 0, 765},
        {"third vertex: pixel (3, 3), blue 255", 0, 0, 0, 1, 0},
        {"between: (2, 1.5) is pixel (2, 1)", 0, 0, 0.5f, 0.5f, 765 - 3 * (16 * 6 + 15)},
        {"just left of the map: truncated onto column 0", 1, 0, 0, 0, 765 - 3 * 15},
        {"right of the map", 1, 0, 1, 0, 0},
        {"left of the map", 1, 0, 0, 1, 0},
        {"below the map", 2, 0, 0, 0, 0},
        {"above the map", 2, 0, 1, 0, 0},
        {"a patch the terrain does not have", 3, 0, 0, 0, 0},
        {"a triangle the patch does not have", 0, 1, 0, 0, 0},
        {"weights that are not numbers", 0, 0, std::nanf(""), 0, 0},
        {"huge weights", 0, 0, 3e38f, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TerrainGetLightAt(c.patch, c.triangle, c.u, c.v), c.want) << c.what;

    // A miss reports the first triangle of the first patch at its first vertex, so the light
    // there is what a caller gets.
    float d;
    DWORD patch, triangle;
    float u, v;
    TerrainGetGroundHit(100, 100, 500, &d, &patch, &triangle, &u, &v);
    EXPECT_EQ(TerrainGetLightAt(patch, triangle, u, v), 765 - 3 * 15);

    // Without a light map every place is lit.
    ASSERT_EQ(Load(mesh), 1u);
    EXPECT_EQ(TerrainGetLightAt(0, 0, 1, 0), 0);
}

} // namespace
