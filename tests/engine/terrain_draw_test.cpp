// Terrain culling and the three draw passes: which patches the cull keeps and how it sorts
// them, what the passes hand the device (watched through the draw-call table), and the
// pixels they leave in the back buffer.
#include "engine/terrain.h"
#include "platform/testing.h"
#include "tests/support/image_writers.h"
#include "tests/support/terrain_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// One device call of a pass.
struct DrawCall {
    enum Kind { State, Stage, Texture, Format, Draw } kind;
    DWORD a = 0, b = 0, c = 0;    // state/value; stage/type/value; stage; fvf
    const void* object = nullptr; // the texture set or the mesh drawn
};

class TerrainDrawSpy {
  public:
    TerrainDrawSpy() {
        Calls().clear();
        stTerrainDrawCalls = {SetRenderState, SetTextureStageState, SetTexture, SetVertexShader,
                              DrawSubset};
    }
    ~TerrainDrawSpy() { stTerrainDrawCalls = kTerrainDrawCallsDevice; }
    static std::vector<DrawCall>& Calls() {
        static std::vector<DrawCall> calls;
        return calls;
    }
    void Clear() { Calls().clear(); }
    int Count(DrawCall::Kind kind) const {
        int n = 0;
        for (const DrawCall& c : Calls())
            n += c.kind == kind;
        return n;
    }
    // The meshes drawn, in order.
    std::vector<const void*> Drawn() const {
        std::vector<const void*> out;
        for (const DrawCall& c : Calls())
            if (c.kind == DrawCall::Draw) out.push_back(c.object);
        return out;
    }
    // The textures set on one stage, in order (null for none).
    std::vector<const void*> Textures(DWORD stage) const {
        std::vector<const void*> out;
        for (const DrawCall& c : Calls())
            if (c.kind == DrawCall::Texture && c.a == stage) out.push_back(c.object);
        return out;
    }
    std::vector<DWORD> StateValues(D3DRENDERSTATETYPE state) const {
        std::vector<DWORD> out;
        for (const DrawCall& c : Calls())
            if (c.kind == DrawCall::State && c.a == DWORD(state)) out.push_back(c.b);
        return out;
    }
    std::vector<DWORD> StageValues(DWORD stage, D3DTEXTURESTAGESTATETYPE type) const {
        std::vector<DWORD> out;
        for (const DrawCall& c : Calls())
            if (c.kind == DrawCall::Stage && c.a == stage && c.b == DWORD(type)) out.push_back(c.c);
        return out;
    }

  private:
    static HRESULT SetRenderState(IDirect3DDevice8* dev, D3DRENDERSTATETYPE s, DWORD v) {
        Calls().push_back({DrawCall::State, DWORD(s), v});
        return kTerrainDrawCallsDevice.m_pSetRenderState(dev, s, v);
    }
    static HRESULT SetTextureStageState(IDirect3DDevice8* dev, DWORD stage,
                                        D3DTEXTURESTAGESTATETYPE t, DWORD v) {
        Calls().push_back({DrawCall::Stage, stage, DWORD(t), v});
        return kTerrainDrawCallsDevice.m_pSetTextureStageState(dev, stage, t, v);
    }
    static HRESULT SetTexture(IDirect3DDevice8* dev, DWORD stage, IDirect3DBaseTexture8* t) {
        Calls().push_back({DrawCall::Texture, stage, 0, 0, t});
        return kTerrainDrawCallsDevice.m_pSetTexture(dev, stage, t);
    }
    static HRESULT SetVertexShader(IDirect3DDevice8* dev, DWORD fvf) {
        Calls().push_back({DrawCall::Format, fvf});
        return kTerrainDrawCallsDevice.m_pSetVertexShader(dev, fvf);
    }
    static HRESULT DrawSubset(ID3DXMesh* mesh, DWORD subset) {
        Calls().push_back({DrawCall::Draw, subset, 0, 0, mesh});
        return kTerrainDrawCallsDevice.m_pDrawSubset(mesh, subset);
    }
};

// Planes that hold every point: a x + b y + c z + d = 1.
FrustumPlanes OpenPlanes() {
    FrustumPlanes f{};
    for (auto& p : f.m_fPlane)
        p[3] = 1.0f;
    return f;
}

std::vector<DWORD> Solid(int w, int h, DWORD argb) {
    return std::vector<DWORD>(size_t(w) * h, argb);
}

class TerrainDrawTest : public TerrainTest {
  protected:
    // The textures of the test meshes, by slot: 0 white, 1 green, 2 half-transparent red,
    // 3 a fence (left half nearly clear, right half opaque red), 4 half-transparent blue.
    void SetUp() override {
        TerrainTest::SetUp();
        using imagewriters::TxbArgb;
        Write("Map/Textures/white.txb", TxbArgb(8, 8, Solid(8, 8, 0xFFFFFFFF)));
        Write("Map/Textures/green.txb", TxbArgb(8, 8, Solid(8, 8, 0xFF00FF00)));
        Write("Map/Textures/red50.txb", TxbArgb(8, 8, Solid(8, 8, 0x80FF0000)));
        std::vector<DWORD> fence(64);
        for (int i = 0; i < 64; ++i)
            fence[i] = i % 8 < 4 ? 0x10FF0000 : 0xFFFF0000; // alpha 16, below the cut of 24
        Write("Map/Textures/fence.txb", TxbArgb(8, 8, fence));
        Write("Map/Textures/blue50.txb", TxbArgb(8, 8, Solid(8, 8, 0x800000FF)));
        Write("Map/Grey.txb", TxbArgb(8, 8, Solid(8, 8, 0xFF808080)));
    }
    static melwriter::Mesh Textured() {
        melwriter::Mesh m;
        m.textures = {"white", "green", "red50", "fence", "blue50"};
        return m;
    }
    // A small flat patch whose bounding sphere is set by hand.
    static melwriter::Patch Ball(float x, float y, float z, float r, uint32_t texture = 0,
                                 uint32_t alpha = 0) {
        melwriter::Patch p = TerrainTestSquare(x - 1, y - 1, 2, z);
        p.texture = texture;
        p.alphaTested = alpha;
        p.sphere = std::array<float, 4>{x, y, z, r};
        return p;
    }
    static void Cull(float vx, float vy, float vz, float ex, float ey, float ez, float range) {
        const float v[3] = {vx, vy, vz}, e[3] = {ex, ey, ez};
        TerrainCull(v, e, range);
    }
    static std::vector<int> FloorPatches() {
        std::vector<int> out;
        for (DWORD i = 0; i < pTerrain->m_iFloorListNum; ++i)
            out.push_back(pTerrain->m_aFloorList[i].m_wPatch);
        return out;
    }
    static std::vector<int> LayerPatches() {
        std::vector<int> out;
        for (DWORD i = 0; i < pTerrain->m_iLayerListNum; ++i)
            out.push_back(pTerrain->m_aLayerList[i].m_wPatch);
        return out;
    }
    // Alpha entries as patch + 1000 for floor patches.
    static std::vector<int> AlphaPatches() {
        std::vector<int> out;
        for (DWORD i = 0; i < pTerrain->m_iAlphaListNum; ++i) {
            const TerrainAlphaListEntry& e = pTerrain->m_aAlphaList[i];
            out.push_back(e.m_wPatch + (e.m_bFloor ? 1000 : 0));
        }
        return out;
    }
    ID3DXMesh* FloorMesh(int i) const { return pTerrain->m_pMeshFloor[i]; }
    ID3DXMesh* LayerMesh(int i) const { return pTerrain->m_pMeshLayer[i]; }
    IDirect3DTexture8* Slot(int i) const { return pTerrain->m_aTexture[i].m_pTexture; }
    IDirect3DTexture8* LightMap() const {
        return pTerrain->m_aTexture[pTerrain->m_iLightMapSlot].m_pTexture;
    }
};

} // namespace

// ---- Culling ---------------------------------------------------------------------------

// Each case moves the one floor patch and tests it against the range and one side plane:
// a sphere that only touches the range or a plane from outside is dropped.
TEST_F(TerrainDrawTest, CullKeepsSpheresStrictlyInsideTheRangeAndThePlanes) {
    melwriter::Mesh m = Textured();
    m.floor.push_back(Ball(0, 0, 0, 1));
    ASSERT_EQ(Load(m), 1u);
    struct Case {
        const char* what;
        float x, y, z, radius;
        int plane; // -1: all open; else this plane is x >= 0 (1, 0, 0, 0), the others open
        bool kept;
    } cases[] = {
        {"well inside", 10, 0, 0, 5, -1, true},
        {"distance exactly range + radius", 30, 40, 0, 5, -1, false}, // 50 = 45 + 5
        {"just inside the range", 30, 39.9f, 0, 5, -1, true},
        {"beyond the range", 0, 0, 60, 5, -1, false},
        {"on the plane's outer side by exactly the radius", -5, 0, 0, 5, 0, false},
        {"the same on the right plane", -5, 0, 0, 5, 1, false},
        {"the same on the top plane", -5, 0, 0, 5, 2, false},
        {"the same on the bottom plane", -5, 0, 0, 5, 3, false},
        {"reaching just over the plane", -4.99f, 0, 0, 5, 3, true},
        {"centre on the plane", 0, 0, 0, 5, 0, true},
        {"wholly outside", -20, 0, 0, 5, 2, false},
        {"NaN centre", kNaN, 0, 0, 5, -1, false},
        {"NaN radius", 10, 0, 0, kNaN, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TerrainPatchRecord& p = pTerrain->m_pPatchFloor[0];
        p.m_vCentre[0] = c.x, p.m_vCentre[1] = c.y, p.m_vCentre[2] = c.z;
        p.m_fRadius = c.radius;
        FrustumPlanes f = OpenPlanes();
        if (c.plane >= 0) {
            f.m_fPlane[c.plane][0] = 1.0f;
            f.m_fPlane[c.plane][3] = 0.0f;
        }
        TerrainSetFrustum(&f);
        Cull(0, 1, 0, 0, 0, 0, 45);
        EXPECT_EQ(pTerrain->m_iFloorListNum, c.kept ? 1u : 0u);
    }
}

// Alpha-tested patches of both sets go to the alpha list keyed half-way along the view
// direction from 200 below the eye; the others to the floor list with their texture or the
// layer list keyed along the view direction.
TEST_F(TerrainDrawTest, CullSortsPatchesIntoTheirListsWithTheirKeys) {
    melwriter::Mesh m = Textured();
    m.floor = {Ball(10, 20, 3, 1, 1), Ball(-4, 6, 1, 1, 0, 1), Ball(2, 2, 2, 1, 2)};
    m.layer = {Ball(5, 7, 9, 1, 2), Ball(8, -3, 4, 1, 3, 1)};
    ASSERT_EQ(Load(m), 1u);
    const FrustumPlanes open = OpenPlanes();
    TerrainSetFrustum(&open);
    Cull(0.5f, -1, 2, 0, 0, 0, 100);
    EXPECT_EQ(FloorPatches(), (std::vector<int>{2, 0})); // texture 2 before texture 1
    EXPECT_EQ(pTerrain->m_aFloorList[0].m_wTexture, 2);
    ASSERT_EQ(LayerPatches(), (std::vector<int>{0}));
    EXPECT_FLOAT_EQ(pTerrain->m_aLayerList[0].m_fDepth, 0.5f * 5 - 7 + 2 * 9);
    ASSERT_EQ(AlphaPatches(), (std::vector<int>{1001, 1}));
    // Keys: 0.5 x (v.x p.x + v.y p.y + (v.z - 200) p.z).
    EXPECT_FLOAT_EQ(pTerrain->m_aAlphaList[0].m_fDepth, 0.5f * (-2 - 6 + (2 - 200) * 1));
    EXPECT_FLOAT_EQ(pTerrain->m_aAlphaList[1].m_fDepth, 0.5f * (4 + 3 + (2 - 200) * 4));
    EXPECT_EQ(pTerrain->m_aAlphaList[0].m_byPad, 0);
    // Every cull starts from empty.
    FrustumPlanes shut = OpenPlanes();
    shut.m_fPlane[0][3] = -1000;
    TerrainSetFrustum(&shut);
    Cull(0.5f, -1, 2, 0, 0, 0, 100);
    EXPECT_EQ(pTerrain->m_iFloorListNum + pTerrain->m_iLayerListNum + pTerrain->m_iAlphaListNum,
              0u);
}

// The sorts are stable: equal keys keep the patches' index order, also when every key is NaN
// (a broken view direction), and the comparators order NaN after every number.
TEST_F(TerrainDrawTest, SortsAreStableAndNaNSafe) {
    melwriter::Mesh m = Textured();
    for (int i = 0; i < 12; ++i)
        m.floor.push_back(Ball(static_cast<float>(i), 0, 0, 1, static_cast<uint32_t>(i % 3)));
    for (int i = 0; i < 9; ++i) // three depths, three patches each
        m.layer.push_back(Ball(0, 0, static_cast<float>(i % 3), 1, 2));
    ASSERT_EQ(Load(m), 1u);
    const FrustumPlanes open = OpenPlanes();
    TerrainSetFrustum(&open);
    Cull(0, 0, -1, 0, 0, 50, 100); // looking down: lower patches are farther
    EXPECT_EQ(FloorPatches(), (std::vector<int>{2, 5, 8, 11, 1, 4, 7, 10, 0, 3, 6, 9}));
    EXPECT_EQ(LayerPatches(), (std::vector<int>{0, 3, 6, 1, 4, 7, 2, 5, 8}));
    Cull(kNaN, 0, kNaN, 0, 0, 50, 100);
    EXPECT_EQ(LayerPatches(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));

    const float keys[] = {kNaN, -std::numeric_limits<float>::infinity(), -1, 0, 2};
    for (float a : keys)
        for (float b : keys) {
            TerrainDepthListEntry x{0, a}, y{0, b};
            const int ab = PatchCompareDepth(&x, &y), ba = PatchCompareDepth(&y, &x);
            EXPECT_EQ(ab, -ba) << a << " " << b;
            if (std::isnan(a) && !std::isnan(b) && !std::isinf(b)) {
                EXPECT_GT(ab, 0);
            }
            TerrainAlphaListEntry p{0, 0, 0, a}, q{0, 0, 0, b};
            EXPECT_EQ(PatchCompareDepthAlpha(&p, &q), ab);
        }
    TerrainDepthListEntry n{0, kNaN};
    EXPECT_EQ(PatchCompareDepth(&n, &n), 0);
    TerrainFloorListEntry lo{0, 3}, hi{1, 65535};
    EXPECT_LT(PatchCompareTexture(&hi, &lo), 0);
    EXPECT_GT(PatchCompareTexture(&lo, &hi), 0);
    EXPECT_EQ(PatchCompareTexture(&lo, &lo), 0);
}

// The lists name patches by 16-bit indices: patches past 65535 stay out of them rather than
// being drawn as the patch their index wraps to.
TEST_F(TerrainDrawTest, PatchesPastASixteenBitIndexAreNotListed) {
    melwriter::Mesh m = Textured();
    melwriter::Patch far;
    TerrainVertex v{};
    v.x = 10000;
    far.vertices.push_back(v);
    m.floor.assign(65536, far);
    melwriter::Patch near = far;
    near.vertices[0].x = 0;
    m.floor.push_back(near);
    m.floor.push_back(near);
    ASSERT_EQ(Load(m), 1u);
    ASSERT_EQ(pTerrain->m_iFloorNum, 65538u);
    const FrustumPlanes open = OpenPlanes();
    TerrainSetFrustum(&open);
    Cull(0, 1, 0, 0, 0, 0, 10);
    EXPECT_EQ(pTerrain->m_iFloorListNum, 0u);
}

// ---- What the passes hand the device ------------------------------------------------------

// The floor list is sorted by texture, so each run of one texture sets it once; a patch
// without texture is never drawn.
TEST_F(TerrainDrawTest, FloorSetsEachTextureOncePerRun) {
    melwriter::Mesh m = Textured();
    for (uint32_t tex : {1u, 0u, 1u, 65535u, 0u, 1u})
        m.floor.push_back(Ball(0, 0, 0, 1, tex));
    ASSERT_EQ(Load(m, "Grey.txb"), 1u);
    const FrustumPlanes open = OpenPlanes();
    TerrainSetFrustum(&open);
    Cull(0, 1, 0, 0, 0, 0, 10);
    TerrainDrawSpy spy;
    TerrainDrawFloor();
    EXPECT_EQ(spy.Textures(0), (std::vector<const void*>{Slot(1), Slot(0)}));
    EXPECT_EQ(spy.Drawn(), (std::vector<const void*>{FloorMesh(0), FloorMesh(2), FloorMesh(5),
                                                     FloorMesh(1), FloorMesh(4)}));
    // The light map on stage 1 from the second coordinate pair, then stage 1 off again.
    EXPECT_EQ(spy.Textures(1), (std::vector<const void*>{LightMap(), nullptr}));
    EXPECT_EQ(spy.StageValues(1, D3DTSS_TEXCOORDINDEX), std::vector<DWORD>{1});
    EXPECT_EQ(spy.StateValues(D3DRS_ALPHABLENDENABLE), std::vector<DWORD>{TRUE});
    EXPECT_EQ(spy.StateValues(D3DRS_ZWRITEENABLE), std::vector<DWORD>{TRUE});
    EXPECT_EQ(spy.StageValues(0, D3DTSS_MIPFILTER), std::vector<DWORD>{D3DTEXF_NONE});
    ASSERT_FALSE(spy.Calls().empty());
    EXPECT_EQ(spy.Calls().front().kind, DrawCall::Format);
    EXPECT_EQ(spy.Calls().front().a, kFvfTerrainVertex);
    EXPECT_EQ(spy.Calls().back().kind, DrawCall::Format);
    EXPECT_EQ(spy.Calls().back().a, 0x112u);
}

// Along a list that mixes textures (the layer list is sorted by depth), a patch without
// texture makes the next one set its texture again even when it is the one set before; a patch
// whose mesh could not be built is skipped.
TEST_F(TerrainDrawTest, ATexturelessPatchForgetsTheTextureAndMeshlessPatchesAreSkipped) {
    melwriter::Mesh m = Textured();
    m.floor.push_back(Ball(0, 0, 0, 1));
    for (uint32_t tex : {2u, 65535u, 2u, 2u, 4u})
        m.layer.push_back(Ball(0, 0, static_cast<float>(m.layer.size()), 1, tex));
    ASSERT_EQ(Load(m), 1u);
    pTerrain->m_pMeshLayer[3]->Release();
    pTerrain->m_pMeshLayer[3] = nullptr;
    const FrustumPlanes open = OpenPlanes();
    TerrainSetFrustum(&open);
    Cull(0, 0, -1, 0, 0, 50, 100); // layer 0 farthest: drawn first
    ASSERT_EQ(LayerPatches(), (std::vector<int>{0, 1, 2, 3, 4}));
    TerrainDrawSpy spy;
    TerrainDrawLayer();
    EXPECT_EQ(spy.Textures(0), (std::vector<const void*>{Slot(2), Slot(2), Slot(4)}));
    EXPECT_EQ(spy.Drawn(), (std::vector<const void*>{LayerMesh(0), LayerMesh(2), LayerMesh(4)}));
    EXPECT_EQ(spy.StageValues(0, D3DTSS_ALPHAOP), std::vector<DWORD>{D3DTOP_MODULATE});
    EXPECT_EQ(spy.StageValues(0, D3DTSS_ALPHAARG2), std::vector<DWORD>{D3DTA_DIFFUSE});
    EXPECT_TRUE(spy.StateValues(D3DRS_ALPHABLENDENABLE).empty()) << "blending is the caller's";
}

// With fewer than two texture stages there is no light map: the floor draws with blending off
// and nothing on stage 1, and floor entries of the alpha pass draw plain.
TEST_F(TerrainDrawTest, OneBlendStageDrawsWithoutTheLightMap) {
    D3DCAPS8 caps = TestD3DSoftwareCaps(D3DDEVTYPE_HAL);
    caps.MaxTextureBlendStages = 1;
    TestD3DCaps(&caps);
    TerrainRemake();
    melwriter::Mesh m = Textured();
    m.floor = {Ball(0, 0, 0, 1, 1), Ball(0, 0, 1, 1, 3, 1)};
    ASSERT_EQ(Load(m, "Grey.txb"), 1u);
    EXPECT_EQ(pTerrain->m_bLightMap, 0);
    const FrustumPlanes open = OpenPlanes();
    TerrainSetFrustum(&open);
    Cull(0, 1, 0, 0, 0, 0, 10);
    TerrainDrawSpy spy;
    TerrainDrawFloor();
    EXPECT_EQ(spy.StateValues(D3DRS_ALPHABLENDENABLE), std::vector<DWORD>{FALSE});
    EXPECT_EQ(spy.Textures(1), (std::vector<const void*>{nullptr, nullptr}));
    EXPECT_EQ(spy.StageValues(1, D3DTSS_COLOROP),
              (std::vector<DWORD>{D3DTOP_DISABLE, D3DTOP_DISABLE}));
    EXPECT_EQ(spy.Count(DrawCall::Draw), 1);
    spy.Clear();
    TerrainDrawAlphaTested();
    EXPECT_EQ(spy.Textures(1), (std::vector<const void*>{nullptr, nullptr}));
    EXPECT_EQ(spy.Count(DrawCall::Draw), 1);
}

// The alpha pass sets its stage-1 mode only when it changes: floor entries with the light map,
// second-layer entries plain. Without GREATEREQUAL it still draws, with blending alone.
TEST_F(TerrainDrawTest, AlphaPassChangesModesOnlyBetweenSetsAndDrawsWithoutTheComparison) {
    for (const bool comparison : {true, false}) {
        SCOPED_TRACE(comparison);
        D3DCAPS8 caps = TestD3DSoftwareCaps(D3DDEVTYPE_HAL);
        if (!comparison) caps.AlphaCmpCaps &= ~DWORD(D3DPCMPCAPS_GREATEREQUAL);
        TestD3DCaps(&caps);
        TerrainRemake();
        melwriter::Mesh m = Textured();
        // Far to near along -z: floor, floor, layer, layer, floor.
        m.floor = {Ball(0, 0, 0, 1, 3, 1), Ball(0, 0, 1, 1, 3, 1), Ball(0, 0, 4, 1, 3, 1)};
        m.layer = {Ball(0, 0, 2, 1, 3, 1), Ball(0, 0, 3, 1, 3, 1)};
        ASSERT_EQ(Load(m, "Grey.txb"), 1u);
        EXPECT_EQ(pTerrain->m_bAlphaTest, comparison ? 1 : 0);
        const FrustumPlanes open = OpenPlanes();
        TerrainSetFrustum(&open);
        Cull(0, 0, 1, 0, 0, 50, 100); // keys 0.5 (1 - 200) z: the lowest first
        ASSERT_EQ(AlphaPatches(), (std::vector<int>{1000, 1001, 0, 1, 1002}));
        TerrainDrawSpy spy;
        TerrainDrawAlphaTested();
        EXPECT_EQ(spy.Drawn(), (std::vector<const void*>{FloorMesh(0), FloorMesh(1), LayerMesh(0),
                                                         LayerMesh(1), FloorMesh(2)}));
        // Light map, plain, light map, then the restore.
        EXPECT_EQ(spy.Textures(1),
                  (std::vector<const void*>{LightMap(), nullptr, LightMap(), nullptr}));
        EXPECT_EQ(spy.Textures(0), std::vector<const void*>{Slot(3)}) << "one texture throughout";
        EXPECT_EQ(spy.StateValues(D3DRS_ALPHABLENDENABLE), std::vector<DWORD>{TRUE});
        EXPECT_EQ(spy.StateValues(D3DRS_ALPHATESTENABLE),
                  comparison ? (std::vector<DWORD>{TRUE, FALSE}) : std::vector<DWORD>{FALSE});
        if (comparison) {
            EXPECT_EQ(spy.StateValues(D3DRS_ALPHAREF), std::vector<DWORD>{24});
            EXPECT_EQ(spy.StateValues(D3DRS_ALPHAFUNC), std::vector<DWORD>{D3DCMP_GREATEREQUAL});
        }
        TestD3DCaps(nullptr);
    }
}

// Each alpha entry is drawn from its own set: a map whose fences are its only patches (no
// floor at all) still draws them.
TEST_F(TerrainDrawTest, AlphaTestedLayerPatchesDrawWithoutAFloor) {
    melwriter::Mesh m = Textured();
    m.layer = {Ball(0, 0, 0, 1, 3, 1), Ball(0, 0, 1, 1, 3, 1)};
    ASSERT_EQ(Load(m), 1u);
    ASSERT_EQ(pTerrain->m_iFloorNum, 0u);
    const FrustumPlanes open = OpenPlanes();
    TerrainSetFrustum(&open);
    Cull(0, 0, 1, 0, 0, 50, 100);
    TerrainDrawSpy spy;
    TerrainDrawAlphaTested();
    EXPECT_EQ(spy.Drawn(), (std::vector<const void*>{LayerMesh(0), LayerMesh(1)}));
}

// Nothing to draw, nothing set: an empty list, and a terrain with nothing loaded.
TEST_F(TerrainDrawTest, EmptyListsAndAnUnloadedTerrainDrawNothing) {
    melwriter::Mesh m = Textured();
    m.floor.push_back(Ball(0, 0, 0, 1));
    ASSERT_EQ(Load(m), 1u);
    FrustumPlanes shut = OpenPlanes();
    shut.m_fPlane[1][3] = -1000;
    TerrainSetFrustum(&shut);
    Cull(0, 1, 0, 0, 0, 0, 10);
    TerrainDrawSpy spy;
    TerrainDrawFloor();
    TerrainDrawLayer();
    TerrainDrawAlphaTested();
    EXPECT_TRUE(spy.Calls().empty());
    TerrainUnload();
    Cull(0, 1, 0, 0, 0, 0, 10);
    TerrainDrawFloor();
    TerrainDrawLayer();
    TerrainDrawAlphaTested();
    EXPECT_TRUE(spy.Calls().empty());
}

// ---- Pixels ----------------------------------------------------------------------------

namespace {

// The fixture's 64 x 64 screen looking straight down at the square (0, 0)..(16, 16), with the
// frame renderer's states around the terrain passes: W depth with writes, source-alpha
// blending factors, stage 0 texture x current, no lighting (so the vertex colour is white).
class TerrainPixelTest : public TerrainDrawTest {
  protected:
    void ViewFromAbove() {
        D3DXMATRIX view, proj, world;
        const D3DXVECTOR3 eye(8, 8, 40), at(8, 8, 0), up(0, 1, 0);
        D3DXMatrixLookAtRH(&view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovRH(&proj, 0.5f, 1.0f, 0.1f, 100.0f);
        D3DXMatrixIdentity(&world);
        dev->SetTransform(D3DTS_VIEW, &view);
        dev->SetTransform(D3DTS_PROJECTION, &proj);
        dev->SetTransform(D3DTS_WORLD, &world);
        dev->SetRenderState(D3DRS_ZENABLE, D3DZB_USEW);
        dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        dev->SetRenderState(D3DRS_LIGHTING, FALSE);
        dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
        dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        dev->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        dev->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
        for (DWORD s = 0; s < 2; ++s) {
            dev->SetTextureStageState(s, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
            dev->SetTextureStageState(s, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        }
        const FrustumPlanes open = OpenPlanes();
        TerrainSetFrustum(&open);
        Cull(0, 0, -1, 8, 8, 40, 200);
    }
    void Frame() {
        dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        ASSERT_EQ(dev->BeginScene(), D3D_OK);
        TerrainDrawFloor();
        dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        TerrainDrawLayer();
        TerrainDrawAlphaTested();
        ASSERT_EQ(dev->EndScene(), D3D_OK);
    }
    static melwriter::Patch Square(float z, uint32_t texture, uint32_t alpha = 0) {
        melwriter::Patch p = TerrainTestSquare(-8, -8, 32, z);
        p.texture = texture;
        p.alphaTested = alpha;
        return p;
    }
    int Channel(int x, int y, int shift) const { return (screen.Pixel(x, y) >> shift) & 0xFF; }
};

} // namespace

// A white floor under a light map of grey 128 reads 128: the light map modulates the floor.
TEST_F(TerrainPixelTest, AFloorUnderAHalfGreyLightMapReadsHalfBrightness) {
    melwriter::Mesh m = Textured();
    m.floor.push_back(Square(0, 0));
    ASSERT_EQ(Load(m, "Grey.txb"), 1u);
    ASSERT_EQ(pTerrain->m_bLightMap, 1);
    ViewFromAbove();
    Frame();
    for (auto [x, y] : {std::pair{32, 32}, {5, 5}, {58, 40}})
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(Channel(x, y, shift), 128, 1) << x << "," << y;
    pTerrain->m_bLightMap = 0; // without it the floor is the texture's white
    Frame();
    EXPECT_EQ(screen.Pixel(32, 32) & 0xFFFFFF, 0xFFFFFFu);
}

// A half-transparent wall patch blends over the floor, and two of them in depth order: the
// nearer one is drawn last, over the farther.
TEST_F(TerrainPixelTest, AWallPatchBlendsOverTheFloorBackToFront) {
    melwriter::Mesh m = Textured();
    m.floor.push_back(Square(0, 1));
    m.layer = {Square(2, 4), Square(1, 2)}; // blue above red; the list draws red first
    ASSERT_EQ(Load(m), 1u);
    ViewFromAbove();
    ASSERT_EQ(LayerPatches(), (std::vector<int>{1, 0}));
    Frame();
    // red over green: (128, 127, 0); blue over that: (64, 63, 128).
    EXPECT_NEAR(Channel(32, 32, 16), 64, 2);
    EXPECT_NEAR(Channel(32, 32, 8), 63, 2);
    EXPECT_NEAR(Channel(32, 32, 0), 128, 2);
}

// The fence's holes (alpha 16) show the floor behind them untouched; its planks are opaque.
// Without the comparison the holes are only blended, so they show a faint tint.
TEST_F(TerrainPixelTest, TheFenceHolesShowTheFloorBehind) {
    melwriter::Mesh m = Textured();
    m.floor.push_back(Square(0, 1));
    m.layer.push_back(Square(2, 3, 1));
    ASSERT_EQ(Load(m), 1u);
    ViewFromAbove();
    Frame();
    // The fence texture repeats every 32 units: texels 0..3 of each 8 are holes.
    int holes = 0, planks = 0;
    // The holes are the fence's left half (world x below 8, the middle of the screen); a
    // texel is 4 units, about 12 pixels, wide.
    for (int x = 0; x < 64; ++x) {
        const DWORD p = screen.Pixel(x, 32) & 0xFFFFFF;
        holes += p == 0x00FF00u;
        planks += p == 0xFF0000u;
        if (x < 22) {
            EXPECT_EQ(p, 0x00FF00u) << x;
        } else if (x > 42) {
            EXPECT_EQ(p, 0xFF0000u) << x; // a texel filtered from both sits between
        }
    }
    EXPECT_GT(holes, 20);
    EXPECT_GT(planks, 20);
    pTerrain->m_bAlphaTest = 0;
    Frame();
    int tinted = 0;
    for (int x = 0; x < 64; ++x) {
        const DWORD p = screen.Pixel(x, 32) & 0xFFFFFF;
        tinted += (p >> 16) > 8 && (p >> 16) < 32;
    }
    EXPECT_GT(tinted, 20);
}
