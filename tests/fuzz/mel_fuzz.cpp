// The map mesh reader on any bytes: the file is loaded as a map (its textures and light map
// are not there), then the ground queries and the light look-up run over what was kept, so
// that a reader which let a bad count or index through shows as a read outside a block.
#include "tests/fuzz/fuzz.h"
#include "tests/support/d3d_fixture.h"
#include "tools/demodata/mel_writer.h"

#include "engine/terrain.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One device and one terrain for the whole run.
Terrain* Ready() {
    static D3DTestDevice* screen = [] {
        setenv("ORVANE_VIDEO", "headless", 1);
        auto* s = new D3DTestDevice;
        return s->Make(8, 8, D3DFMT_X8R8G8B8, false) ? s : nullptr;
    }();
    if (!screen) return nullptr;
    if (!pTerrain) pTerrain = TerrainNew(screen->dev);
    return pTerrain;
}

void Probe() {
    const Terrain& t = *pTerrain;
    for (DWORD p = 0; p < t.m_iFloorNum && p < 8; ++p) {
        const TerrainPatchRecord& r = t.m_pPatchFloor[p];
        const float x = r.m_vCentre[0], y = r.m_vCentre[1];
        TerrainGetGroundDistance(x, y, 500.0f);
        TerrainRayCast(x - 3.0f, y + 2.0f, 500.0f, 0.01f, -0.02f, -1.0f);
        float d, u, v;
        DWORD patch, triangle;
        TerrainGetGroundHit(x + 0.25f, y - 0.25f, 500.0f, &d, &patch, &triangle, &u, &v);
        TerrainGetLightAt(patch, triangle, u, v);
        for (DWORD k = 0; k < r.m_iTriangleNum && k < 4; ++k)
            TerrainGetLightAt(p, k, 0.3f, 0.3f);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!Ready()) return 0;
    const char* path = fuzz::ScratchPath("mel");
    fuzz::WriteScratch(path, data, size);
    if (TerrainLoad(path, "/nonexistent-orvane-fuzz", "txb", "", "")) Probe();
    TerrainUnload();
    return 0;
}

std::vector<std::string> FuzzSeeds() {
    using melwriter::Mesh;
    using melwriter::Patch;
    Mesh flat;
    flat.textures = {"C:\\art\\grass01.bmp", melwriter::TextureName("", 0)};
    flat.floor = {melwriter::FlatPatch(0, 0, 4, 2, 1.0f, 1.0f / 256)};
    flat.layer = {melwriter::FlatPatch(0, 4, 4, 1, 3.0f, 1.0f / 256)};

    Mesh hills;
    for (int i = 0; i < 3; ++i) {
        Patch p = melwriter::GridPatch(
            4.0f * static_cast<float>(i), 0, 4, 3,
            [](float x, float y) { return 0.5f * x - 0.25f * y; }, 1.0f / 16);
        p.texture = static_cast<uint32_t>(i);
        p.alphaTested = i == 2;
        hills.floor.push_back(p);
    }
    hills.textures = {"a", "b.tga", "dir/c.bmp"};

    // Indices past the vertices, a refused vertex count and a patch of one triangle.
    Mesh odd;
    Patch bad = melwriter::FlatPatch(0, 0, 2, 1, 0.0f, 1.0f);
    bad.triangles.push_back({0, 70000, 3});
    Patch none;
    Patch one;
    for (int i = 0; i < 3; ++i) {
        TerrainVertex v{};
        v.x = static_cast<float>(i == 1), v.y = static_cast<float>(i == 2);
        one.vertices.push_back(v);
    }
    one.triangles = {{0, 1, 2}};
    odd.floor = {bad, none, one};
    return {melwriter::MelBytes(flat), melwriter::MelBytes(hills), melwriter::MelBytes(odd)};
}
