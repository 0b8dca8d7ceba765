// Terrain culling and the three draw passes. Each frame the cull keeps the patches near the
// eye and inside the side planes and sorts them into three lists; the frame renderer then
// draws the floor (with the light map), the second layer (back to front) and the alpha-tested
// patches of both sets, in that order.
//
// The lists are sorted with a stable sort and comparators that are strict orderings even for
// NaN keys: patches of equal keys keep their index order from frame to frame, so coplanar
// layer patches do not flicker, and a broken depth cannot make the sort misbehave.
#include "engine/stable_sort.h"
#include "engine/terrain.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The vertex format the passes leave set for the caller.
constexpr DWORD kFvfAfterTerrain = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
static_assert(kFvfAfterTerrain == 0x112);
constexpr DWORD kAlphaCutoff = 24;        // texels with less alpha are cut away
constexpr float kAlphaKeyLift = 200;      // the alpha list's depth is taken from 200 below the eye
constexpr DWORD kMaxListedPatch = 0xFFFF; // the lists hold 16-bit patch indices

HRESULT DeviceSetRenderState(IDirect3DDevice8* dev, D3DRENDERSTATETYPE state, DWORD value) {
    return dev->SetRenderState(state, value);
}
HRESULT DeviceSetTextureStageState(IDirect3DDevice8* dev, DWORD stage,
                                   D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    return dev->SetTextureStageState(stage, type, value);
}
HRESULT DeviceSetTexture(IDirect3DDevice8* dev, DWORD stage, IDirect3DBaseTexture8* texture) {
    return dev->SetTexture(stage, texture);
}
HRESULT DeviceSetVertexShader(IDirect3DDevice8* dev, DWORD fvf) {
    return dev->SetVertexShader(fvf);
}
HRESULT MeshDrawSubset(ID3DXMesh* mesh, DWORD subset) {
    return mesh->DrawSubset(subset);
}

// Larger first; NaN counts as below every number, so it is a strict weak ordering.
int CompareDescending(float a, float b) {
    const float lowest = -std::numeric_limits<float>::infinity();
    if (std::isnan(a)) a = lowest;
    if (std::isnan(b)) b = lowest;
    return a > b ? -1 : a < b ? 1 : 0;
}

// The two tests of the cull, each strict: a sphere that only touches the range or a plane
// from outside is dropped, and so is one whose numbers are not numbers.
bool PatchVisible(const FrustumPlanes& f, const TerrainPatchRecord& p, const float e[3],
                  float range) {
    const float* c = p.m_vCentre;
    const float s = p.m_fRadius;
    const float dx = c[0] - e[0], dy = c[1] - e[1], dz = c[2] - e[2];
    const float reach = range + s;
    if (!(dx * dx + dy * dy + dz * dz < reach * reach)) return false;
    for (const float* q : f.m_fPlane)
        if (!(q[0] * c[0] + q[1] * c[1] + q[2] * c[2] + q[3] > -s)) return false;
    return true;
}

bool LightMapUsable(const Terrain& t) {
    return t.m_iBlendStages >= 2 && t.m_bLightMap == 1 && t.m_iLightMapSlot >= 0 &&
           t.m_iLightMapSlot < kTerrainSlots;
}

IDirect3DTexture8* LightMapTexture(const Terrain& t) {
    return t.m_aTexture[t.m_iLightMapSlot].m_pTexture;
}

// What a pass walks with: the device calls and the texture slot set on stage 0 last.
struct PassWalk {
    const Terrain& t;
    const TerrainDrawCalls& call;
    int bound = -1;

    void State(D3DRENDERSTATETYPE state, DWORD value) const {
        call.m_pSetRenderState(t.m_pDevice, state, value);
    }
    void Stage(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) const {
        call.m_pSetTextureStageState(t.m_pDevice, stage, type, value);
    }
    void Texture(DWORD stage, IDirect3DTexture8* texture) const {
        call.m_pSetTexture(t.m_pDevice, stage, texture);
    }
    void Format(DWORD fvf) const { call.m_pSetVertexShader(t.m_pDevice, fvf); }

    // The states every pass starts with.
    void Begin() const {
        Format(kFvfTerrainVertex);
        Stage(0, D3DTSS_MIPFILTER, t.m_iMipLevels != 0 ? D3DTEXF_LINEAR : D3DTEXF_NONE);
    }
    // Patch `index` of a set. A patch without a texture is not drawn and makes the next one
    // set its texture again; a patch without a mesh (one that could not be built) is skipped.
    void Draw(const TerrainPatchRecord* patches, ID3DXMesh* const* meshes, DWORD count,
              DWORD index) {
        if (!patches || index >= count) return;
        const DWORD slot = patches[index].m_iTexture;
        if (slot >= kTerrainNoTexture || slot >= static_cast<DWORD>(kTerrainSlots)) {
            bound = -1;
            return;
        }
        if (static_cast<int>(slot) != bound) {
            Texture(0, t.m_aTexture[slot].m_pTexture);
            bound = static_cast<int>(slot);
        }
        ID3DXMesh* mesh = meshes ? meshes[index] : nullptr;
        if (mesh) call.m_pDrawSubset(mesh, 0);
    }
    void DrawFloor(DWORD index) { Draw(t.m_pPatchFloor, t.m_pMeshFloor, t.m_iFloorNum, index); }
    void DrawLayer(DWORD index) { Draw(t.m_pPatchLayer, t.m_pMeshLayer, t.m_iLayerNum, index); }
};

// The mode of stage 1 in the alpha-tested pass.
enum class AlphaMode { Unset, LightMap, Plain };

} // namespace

const TerrainDrawCalls kTerrainDrawCallsDevice = {DeviceSetRenderState, DeviceSetTextureStageState,
                                                  DeviceSetTexture, DeviceSetVertexShader,
                                                  MeshDrawSubset};
TerrainDrawCalls stTerrainDrawCalls = kTerrainDrawCallsDevice;

int PatchCompareTexture(const TerrainFloorListEntry* a, const TerrainFloorListEntry* b) {
    return a->m_wTexture > b->m_wTexture ? -1 : a->m_wTexture < b->m_wTexture ? 1 : 0;
}

int PatchCompareDepth(const TerrainDepthListEntry* a, const TerrainDepthListEntry* b) {
    return CompareDescending(a->m_fDepth, b->m_fDepth);
}

int PatchCompareDepthAlpha(const TerrainAlphaListEntry* a, const TerrainAlphaListEntry* b) {
    return CompareDescending(a->m_fDepth, b->m_fDepth);
}

void TerrainSetFrustum(const FrustumPlanes* planes) {
    if (pTerrain && planes) pTerrain->m_stFrustum = *planes;
}

void TerrainCull(const float v[3], const float e[3], float range) {
    Terrain* t = pTerrain;
    if (!t) return;
    t->m_iFloorListNum = t->m_iLayerListNum = t->m_iAlphaListNum = 0;
    for (const bool floor : {true, false}) {
        const TerrainPatchRecord* patches = floor ? t->m_pPatchFloor : t->m_pPatchLayer;
        const DWORD count = floor ? t->m_iFloorNum : t->m_iLayerNum;
        if (!patches) continue;
        // A patch past what a list entry can name would be drawn as another patch.
        const DWORD listed = std::min(count, kMaxListedPatch + 1);
        for (DWORD i = 0; i < listed; ++i) {
            const TerrainPatchRecord& p = patches[i];
            if (!PatchVisible(t->m_stFrustum, p, e, range)) continue;
            const float* c = p.m_vCentre;
            const WORD index = static_cast<WORD>(i);
            if (p.m_bAlphaTest == 1) {
                if (!t->m_aAlphaList) continue;
                TerrainAlphaListEntry& a = t->m_aAlphaList[t->m_iAlphaListNum++];
                a.m_wPatch = index;
                a.m_bFloor = floor ? 1 : 0;
                a.m_byPad = 0;
                a.m_fDepth = 0.5f * (v[0] * c[0] + v[1] * c[1] + (v[2] - kAlphaKeyLift) * c[2]);
            } else if (floor) {
                if (!t->m_aFloorList) continue;
                TerrainFloorListEntry& f = t->m_aFloorList[t->m_iFloorListNum++];
                f.m_wPatch = index;
                f.m_wTexture = static_cast<WORD>(p.m_iTexture & 0xFFFFu);
            } else {
                if (!t->m_aLayerList) continue;
                TerrainDepthListEntry& l = t->m_aLayerList[t->m_iLayerListNum++];
                l.m_wPatch = index;
                l.m_fDepth = v[0] * c[0] + v[1] * c[1] + v[2] * c[2];
            }
        }
    }
    if (t->m_iFloorListNum)
        StableSortList(t->m_aFloorList, static_cast<size_t>(t->m_iFloorListNum),
                       [](const TerrainFloorListEntry& a, const TerrainFloorListEntry& b) {
                           return PatchCompareTexture(&a, &b) < 0;
                       });
    if (t->m_iLayerListNum)
        StableSortList(t->m_aLayerList, static_cast<size_t>(t->m_iLayerListNum),
                       [](const TerrainDepthListEntry& a, const TerrainDepthListEntry& b) {
                           return PatchCompareDepth(&a, &b) < 0;
                       });
    if (t->m_iAlphaListNum)
        StableSortList(t->m_aAlphaList, static_cast<size_t>(t->m_iAlphaListNum),
                       [](const TerrainAlphaListEntry& a, const TerrainAlphaListEntry& b) {
                           return PatchCompareDepthAlpha(&a, &b) < 0;
                       });
}

void TerrainDrawFloor() {
    const Terrain* t = pTerrain;
    if (!t || !t->m_pDevice || t->m_iFloorListNum == 0 || !t->m_aFloorList || !t->m_pPatchFloor)
        return;
    PassWalk w{*t, stTerrainDrawCalls};
    w.Begin();
    w.State(D3DRS_ZWRITEENABLE, TRUE);
    w.Stage(1, D3DTSS_MIPFILTER, D3DTEXF_NONE);
    if (LightMapUsable(*t)) {
        w.State(D3DRS_ALPHABLENDENABLE, TRUE);
        w.Texture(1, LightMapTexture(*t));
        w.Stage(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        w.Stage(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
        w.Stage(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        w.Stage(0, D3DTSS_TEXCOORDINDEX, 0);
        w.Stage(1, D3DTSS_TEXCOORDINDEX, 1); // the light map's own coordinate pair
    } else {
        w.State(D3DRS_ALPHABLENDENABLE, FALSE);
        w.Texture(1, nullptr);
        w.Stage(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        w.Stage(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        w.Stage(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
    for (DWORD i = 0; i < t->m_iFloorListNum; ++i)
        w.DrawFloor(t->m_aFloorList[i].m_wPatch);
    w.Stage(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    w.Stage(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    w.Texture(1, nullptr);
    w.Format(kFvfAfterTerrain);
}

void TerrainDrawLayer() {
    const Terrain* t = pTerrain;
    if (!t || !t->m_pDevice || t->m_iLayerListNum == 0 || !t->m_aLayerList || !t->m_pPatchLayer)
        return;
    PassWalk w{*t, stTerrainDrawCalls};
    w.Begin();
    w.Stage(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    w.Stage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    w.Stage(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    w.Stage(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    w.Stage(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    w.Stage(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    w.Stage(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    w.Stage(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    w.Stage(1, D3DTSS_MIPFILTER, D3DTEXF_NONE);
    for (DWORD i = 0; i < t->m_iLayerListNum; ++i)
        w.DrawLayer(t->m_aLayerList[i].m_wPatch);
    w.Stage(1, D3DTSS_MIPFILTER, D3DTEXF_NONE);
    w.Stage(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    w.Stage(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    w.Stage(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    w.Texture(1, nullptr);
    w.Format(kFvfAfterTerrain);
}

void TerrainDrawAlphaTested() {
    const Terrain* t = pTerrain;
    if (!t || !t->m_pDevice || t->m_iAlphaListNum == 0 || !t->m_aAlphaList) return;
    PassWalk w{*t, stTerrainDrawCalls};
    w.Begin();
    w.State(D3DRS_ALPHABLENDENABLE, TRUE);
    // Without the comparison the patches still draw, blended by their alpha alone.
    if (t->m_bAlphaTest == 1) {
        w.State(D3DRS_ALPHATESTENABLE, TRUE);
        w.State(D3DRS_ALPHAREF, kAlphaCutoff);
        w.State(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    }
    const bool lightMap = LightMapUsable(*t);
    AlphaMode mode = AlphaMode::Unset;
    for (DWORD i = 0; i < t->m_iAlphaListNum; ++i) {
        const TerrainAlphaListEntry& e = t->m_aAlphaList[i];
        const bool floor = e.m_bFloor == 1;
        const AlphaMode want = floor && lightMap ? AlphaMode::LightMap : AlphaMode::Plain;
        if (want != mode) {
            if (want == AlphaMode::LightMap) {
                w.Texture(1, LightMapTexture(*t));
                w.Stage(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
                w.Stage(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
                w.Stage(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
                w.Stage(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
                w.Stage(0, D3DTSS_TEXCOORDINDEX, 0);
                w.Stage(1, D3DTSS_TEXCOORDINDEX, 1);
                w.Stage(1, D3DTSS_MIPFILTER, D3DTEXF_NONE);
            } else {
                w.Texture(1, nullptr);
                w.Stage(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
                w.Stage(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
                w.Stage(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
                w.Stage(1, D3DTSS_MIPFILTER, D3DTEXF_NONE);
            }
            mode = want;
        }
        // Each entry is drawn from its own set, whichever of the two sets has records.
        if (floor)
            w.DrawFloor(e.m_wPatch);
        else
            w.DrawLayer(e.m_wPatch);
    }
    w.Stage(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    w.Stage(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    w.Stage(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    w.Texture(1, nullptr);
    w.State(D3DRS_ALPHATESTENABLE, FALSE);
}
