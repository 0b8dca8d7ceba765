/*
 * Gives each terrain test its own device, message block, error log and terrain, and measures what
 * the terrain leaves alive. Object and mesh counts are taken once the device exists but before the
 * terrain does, so the difference at the end belongs to the terrain. Load sends a mesh through a
 * real file and the real loader, and Log reads back what the loader reported. TerrainPictureDraw
 * is independent of the fixture and needs only a loaded pTerrain and a device.
 */
#include "tests/support/terrain_fixture.h"

#include "platform/testing.h"
#include "shell/errorlog.h"
#include "shell/message.h"

#include <cstring>

namespace {
// Static storage: pMessageText borrows it, so TearDown just clears the pointer and frees nothing.
char gMessageBlock[kMessageBlockSize + 1];
} // namespace

void TerrainTest::SetUp() {
    std::vector<std::string> lines = NumberedMessageLines(30);
    lines[24 - 1] = "start";
    // The bar separates the time from the text, and Log depends on it: "12:05:09|no mesh" is read
    // back as "no mesh".
    lines[25 - 1] = "%02d:%02d:%02d|%s";
    const std::string bytes = MessageFileBytes(lines);
    memcpy(gMessageBlock, bytes.data(), bytes.size());
    pMessageText = gMessageBlock;
    dwMessageSize = static_cast<DWORD>(bytes.size());
    MessageTableSplit(gMessageBlock, dwMessageSize);
    ErrorLogOpen(dir.File("Error.Log").c_str());
    ASSERT_TRUE(screen.Make(64, 64, D3DFMT_X8R8G8B8));
    dev = screen.dev;
    liveBefore_ = TestD3DLiveObjects();
    meshesBefore_ = TestD3DXLiveMeshes();
    dir.Enter();
    pTerrain = TerrainNew(dev);
    ASSERT_NE(pTerrain, nullptr);
}

void TerrainTest::TearDown() {
    // TearDown also runs after a failed assertion in SetUp, so the terrain and the device may both
    // be missing here.
    if (pTerrain) {
        TerrainUnload();
        TerrainDelete(pTerrain);
        pTerrain = nullptr;
    }
    TestD3DXMeshFail(0);
    TestD3DCaps(nullptr);
    if (dev) {
        // The leak checks use the device, so they must run after the terrain is deleted and before
        // the screen is freed.
        EXPECT_EQ(LiveTextures(), 0) << "a texture outlived the terrain";
        EXPECT_EQ(LiveMeshes(), 0) << "a mesh outlived the terrain";
    }
    screen.Free();
    szErrorLogPath[0] = 0;
    pMessageText = nullptr;
    dwMessageSize = 0;
    TestPlatformReset();
}

void TerrainTest::TerrainRemake() {
    // The terrain goes first because it was made on the device freed below. The baselines from
    // SetUp are kept, so later leak checks still compare with the first device's counts.
    TerrainDelete(pTerrain);
    pTerrain = nullptr;
    // A device reads the adapter's capabilities when it is made.
    screen.Free();
    ASSERT_TRUE(screen.Make(64, 64, D3DFMT_X8R8G8B8));
    dev = screen.dev;
    pTerrain = TerrainNew(dev);
}

DWORD TerrainTest::Load(const melwriter::Mesh& mesh, const char* lightMap, const char* ext) {
    Write("Map/Test.mel", melwriter::MelBytes(mesh));
    return TerrainLoad("Map\\Test.mel", "Map\\Textures", ext, lightMap, "Map");
}

std::vector<std::string> TerrainTest::Log() const {
    std::vector<std::string> texts;
    for (const std::string& line : SplitCrLf(dir.Read("Error.Log"))) {
        const size_t bar = line.find('|');
        // Lines without a bar are skipped.
        if (bar != std::string::npos) texts.push_back(line.substr(bar + 1));
    }
    return texts;
}

void TerrainTest::LogClear() {
    ErrorLogOpen(dir.File("Error.Log").c_str());
}

int TerrainTest::LiveTextures() const {
    // A device holds a reference to each texture bound to a stage, so a texture the terrain has
    // already released would still count as alive. The stages stay empty afterwards, and a test
    // that draws again must bind its textures anew.
    for (DWORD s = 0; s < kD3DStageCount; ++s)
        dev->SetTexture(s, nullptr);
    return TestD3DLiveObjects() - liveBefore_;
}

int TerrainTest::LiveMeshes() const {
    return TestD3DXLiveMeshes() - meshesBefore_;
}

melwriter::Patch TerrainTestSquare(float x0, float y0, float size, float z) {
    // With the 1 / 256 scale, a square from 0 to 64 has light-map coordinates from 0 to 0.25.
    return melwriter::FlatPatch(x0, y0, size, 2, z, 1.0f / 256.0f);
}

melwriter::Patch TerrainTestTriangle(const float a[3], const float b[3], const float c[3]) {
    melwriter::Patch p;
    for (const float* q : {a, b, c}) {
        // Value-initialised, so fields not set below are zero.
        TerrainVertex v{};
        v.x = q[0], v.y = q[1], v.z = q[2];
        v.nz = 1.0f;
        p.vertices.push_back(v);
    }
    p.triangles.push_back({0, 1, 2});
    return p;
}

void TerrainPictureDraw(IDirect3DDevice8* dev) {
    const Terrain& t = *pTerrain;
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    // Without culling, walls show from both sides and the winding of a test triangle does not
    // matter.
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRS_LIGHTING, TRUE);
    dev->SetRenderState(D3DRS_AMBIENT, 0xFF505050u);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {0.7f, 0.7f, 0.7f, 1};
    // The light points mostly downwards. A vertex facing straight up gets about 80 / 255 = 0.31
    // ambient plus 0.7 * 0.87 = 0.61 diffuse, 0.92 in all, so the texture stays just below full
    // brightness.
    light.Direction = {0.3f, -0.4f, -0.87f};
    dev->SetLight(0, &light);
    dev->LightEnable(0, TRUE);
    D3DMATERIAL8 material{};
    material.Diffuse = material.Ambient = {1, 1, 1, 1};
    dev->SetMaterial(&material);
    for (DWORD s = 0; s < 2; ++s) {
        dev->SetTextureStageState(s, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
        dev->SetTextureStageState(s, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
        dev->SetTextureStageState(s, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        dev->SetTextureStageState(s, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    }
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    // Alpha comes from the texture alone, so lighting cannot shift the alpha test further down.
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    dev->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    // D3DTA_CURRENT is stage 0's result, so the light map multiplies the already lit texture,
    // using the second coordinate set.
    dev->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    dev->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    dev->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    dev->SetTexture(1, t.m_aTexture[t.m_iLightMapSlot].m_pTexture);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    auto draw = [&](ID3DXMesh* mesh, const TerrainPatchRecord& p) {
        // Patches without a mesh or with a texture index outside the table are skipped, which also
        // keeps the lookup below in bounds.
        if (!mesh || p.m_iTexture >= static_cast<DWORD>(kTerrainSlots)) return;
        dev->SetTexture(0, t.m_aTexture[p.m_iTexture].m_pTexture);
        mesh->DrawSubset(0);
    };
    for (DWORD i = 0; i < t.m_iFloorNum; ++i)
        draw(t.m_pMeshFloor[i], t.m_pPatchFloor[i]);
    // The light map applies to the floor only, so stage 1 is switched off before the layers.
    dev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    dev->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
    dev->SetTexture(1, nullptr);
    for (DWORD i = 0; i < t.m_iLayerNum; ++i)
        if (!t.m_pPatchLayer[i].m_bAlphaTest) draw(t.m_pMeshLayer[i], t.m_pPatchLayer[i]);
    // The alpha-tested layers come after the opaque ones. A texel with alpha 24 is drawn; one with
    // 23 is dropped and writes no depth either.
    dev->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    dev->SetRenderState(D3DRS_ALPHAREF, 24);
    dev->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    for (DWORD i = 0; i < t.m_iLayerNum; ++i)
        if (t.m_pPatchLayer[i].m_bAlphaTest) draw(t.m_pMeshLayer[i], t.m_pPatchLayer[i]);
    dev->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetTexture(0, nullptr);
}
