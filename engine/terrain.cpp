// The terrain object and the map mesh reader: the file is read whole into one block and
// parsed in place into the two patch sets, then each patch becomes one mesh.
//
// The reader trusts nothing in the file: every count and length is checked against the bytes
// read before anything is copied, sizes are worked out in 64 bits, texture names are cut to
// their file-name part and to the slot's room, and a triangle whose vertex index lies past
// its patch's vertices is dropped, so neither the meshes nor the ground queries can read
// outside a vertex array.
#include "engine/terrain.h"

#include "engine/image.h"
#include "engine/terrain_internal.h"
#include "shell/errorlog.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

Terrain* pTerrain = nullptr;

namespace {

constexpr size_t kHeaderBytes = 40;
constexpr size_t kBlockABytes = 40;
constexpr size_t kBlockBBytes = 32;
constexpr size_t kVertexBytes = 40;
constexpr size_t kTriangleBytes = 32;
constexpr size_t kPatchMinBytes = kBlockABytes + kBlockBBytes;
constexpr size_t kLogBytes = 256;

const char kOutOfMemory[] = "Terrain Run Out Memory !";
const char kVertexAmountError[] = "m_pVertexFloor[ i ].m_iVertexNum Amount Error !";
// The two lock failures keep the team's original wording, in Big5.
const char kVertexLockFailed[] = "\xBC\xD2\xAB\xAC(%d) pVertex->Lock \xA5\xA2\xB1\xD1 !";
const char kIndexLockFailed[] = "\xBC\xD2\xAB\xAC(%d) pIndex->Lock \xA5\xA2\xB1\xD1 !";

DWORD U32(const BYTE* p) {
    DWORD v;
    memcpy(&v, p, 4);
    return v;
}
float F32(const BYTE* p) {
    float v;
    memcpy(&v, p, 4);
    return v;
}

// The bytes read from the file and how far the parse has come.
struct MelReader {
    const BYTE* data;
    size_t size;
    size_t pos = 0;
    // The next n bytes, or null (and nothing consumed) when fewer are left.
    const BYTE* Take(uint64_t n) {
        if (n > size - pos) return nullptr;
        const BYTE* p = data + pos;
        pos += static_cast<size_t>(n);
        return p;
    }
};

enum class ReadResult { Ok, Broken, NoMemory };

void* BlockZeroed(uint64_t bytes) {
    if (bytes > SIZE_MAX) return nullptr;
    return GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, static_cast<size_t>(bytes));
}

void BlockFree(void* p) {
    if (p) GlobalFree(p);
}

void LogPatchLine(const char* format, int index) {
    char line[kLogBytes];
    snprintf(line, sizeof line, format, index);
    ErrorLogWrite(line);
}

// The file-name part of a stored path: after its last folder separator, before its last dot,
// cut at a NUL and to the room of an image path's name. It never holds a separator, so the
// image path built from it stays inside the texture folder.
void TextureNameFromPath(const BYTE* bytes, size_t n, char* name, size_t room) {
    const char* s = reinterpret_cast<const char*>(bytes);
    n = strnlen(s, n);
    size_t start = 0;
    for (size_t i = 0; i < n; ++i)
        if (s[i] == '\\' || s[i] == '/' || s[i] == ':') start = i + 1;
    size_t end = n;
    for (size_t i = n; i > start; --i)
        if (s[i - 1] == '.') {
            end = i - 1;
            break;
        }
    size_t len = end - start;
    if (len >= room) len = room - 1;
    memcpy(name, s + start, len);
    name[len] = 0;
}

// Step 6: every texture the file names, into the slot of its position.
ReadResult TexturesRead(Terrain* t, MelReader& r, DWORD count, const char* textureDir,
                        const char* textureExt, BYTE* work1, BYTE* work2) {
    const bool tga = strncmp(textureExt, "tga", 3) == 0;
    for (DWORD i = 0; i < count; ++i) {
        const BYTE* lengthBytes = r.Take(4);
        if (!lengthBytes) return ReadResult::Broken;
        const int32_t n = static_cast<int32_t>(U32(lengthBytes));
        if (n <= 0) continue; // an empty slot, on purpose
        const BYTE* bytes = r.Take(static_cast<uint64_t>(n));
        if (!bytes) return ReadResult::Broken;
        if (i >= static_cast<DWORD>(kTerrainSlots)) continue; // no slot to take it
        char name[kTerrainTexturePathBytes];
        TextureNameFromPath(bytes, static_cast<size_t>(n), name, sizeof name);
        char path[2 * kTerrainTexturePathBytes + 64];
        const int len = snprintf(path, sizeof path, "%s\\%s.%s", textureDir, name, textureExt);
        const bool fits = len > 0 && static_cast<size_t>(len) < sizeof path;
        TerrainTextureSlot& slot = t->m_aTexture[i];
        char line[sizeof path + 32];
        if (slot.m_bUsed) {
            snprintf(line, sizeof line, "Texture On Used: %s\\%s.%s", textureDir, name, textureExt);
            ErrorLogWrite(line);
            continue;
        }
        int loaded = -1;
        if (fits) {
            DWORD format = D3DFMT_A8R8G8B8;
            if (tga) {
                TgaHeader h;
                if (TgaReadHeader(path, &h) && h.m_byImageType == 1) format = D3DFMT_X1R5G5B5;
                loaded = TerrainLoadTextureTga(static_cast<int>(i), path, format, t->m_iMipLevels);
            } else {
                TxbHeader h;
                if (TxbReadHeader(path, &h) && h.m_byType == 1) format = D3DFMT_X1R5G5B5;
                loaded = TerrainLoadTextureTxb(static_cast<int>(i), path, format, t->m_iMipLevels,
                                               work1, work2);
            }
        }
        if (loaded < 0) {
            snprintf(line, sizeof line, "Texture Lost: %s\\%s.%s", textureDir, name, textureExt);
            ErrorLogWrite(line);
            continue;
        }
        // The slot keeps what fits of the name; the picture was found by the whole of it.
        const size_t keep = strnlen(name, sizeof slot.m_szName - 1);
        memcpy(slot.m_szName, name, keep);
        slot.m_szName[keep] = 0;
    }
    return ReadResult::Ok;
}

// The triangles of one patch: centre, half side, squared radius and three indices, of which
// only the low 16 bits count. A triangle that names a vertex the patch does not have is
// dropped (and the patch logged once).
ReadResult TrianglesRead(TerrainPatchRecord& p, const BYTE* bytes, DWORD count, DWORD vertices,
                         bool floor, DWORD index) {
    p.m_pIndex = static_cast<DWORD*>(BlockZeroed(uint64_t{count} * 3 * sizeof(DWORD)));
    p.m_pTriCentre = static_cast<float*>(BlockZeroed(uint64_t{count} * 3 * sizeof(float)));
    p.m_pTriExtent = static_cast<float*>(BlockZeroed(uint64_t{count} * sizeof(float)));
    p.m_pTriRadius2 = static_cast<float*>(BlockZeroed(uint64_t{count} * sizeof(float)));
    if (!p.m_pIndex || !p.m_pTriCentre || !p.m_pTriExtent || !p.m_pTriRadius2)
        return ReadResult::NoMemory;
    DWORD kept = 0, dropped = 0;
    for (DWORD k = 0; k < count; ++k) {
        const BYTE* tri = bytes + size_t{k} * kTriangleBytes;
        DWORD idx[3];
        bool inside = true;
        for (int j = 0; j < 3; ++j) {
            idx[j] = U32(tri + 20 + 4 * j) & 0xFFFFu;
            inside = inside && idx[j] < vertices;
        }
        if (!inside) {
            ++dropped;
            continue;
        }
        for (int j = 0; j < 3; ++j) {
            p.m_pIndex[3 * size_t{kept} + j] = idx[j];
            p.m_pTriCentre[3 * size_t{kept} + j] = F32(tri + 4 * j);
        }
        p.m_pTriExtent[kept] = F32(tri + 12);
        p.m_pTriRadius2[kept] = F32(tri + 16);
        ++kept;
    }
    p.m_iTriangleNum = kept;
    if (dropped) {
        char line[kLogBytes];
        snprintf(line, sizeof line, "Terrain %s Patch(%u) Triangle Index Error: %u dropped !",
                 floor ? "Floor" : "Layer", static_cast<unsigned>(index),
                 static_cast<unsigned>(dropped));
        ErrorLogWrite(line);
    }
    return ReadResult::Ok;
}

// Step 7 for one set: block A, block B, the vertices and the triangles of each patch.
ReadResult PatchesRead(MelReader& r, DWORD count, bool floor, TerrainVertexRecord* verts,
                       TerrainPatchRecord* patches) {
    for (DWORD i = 0; i < count; ++i) {
        const BYTE* a = r.Take(kBlockABytes);
        const BYTE* b = a ? r.Take(kBlockBBytes) : nullptr;
        if (!b) return ReadResult::Broken;
        const DWORD vertexCount = U32(a + 32), triangleCount = U32(a + 36);
        TerrainPatchRecord& p = patches[i];
        p.m_iTexture = U32(b);
        // A slot the table does not have would be read past its end when drawn.
        if (p.m_iTexture >= static_cast<DWORD>(kTerrainSlots) && p.m_iTexture < kTerrainNoTexture)
            p.m_iTexture = kTerrainNoTexture;
        p.m_dwFlags = floor ? U32(b + 4) : 0;
        p.m_bAlphaTest = U32(b + 8);
        for (int j = 0; j < 3; ++j)
            p.m_vCentre[j] = F32(b + 12 + 4 * j);
        p.m_fRadius = F32(b + 24);
        p.m_fRadius2 = F32(b + 28);

        const uint64_t vertexBytes = uint64_t{vertexCount} * kVertexBytes;
        const uint64_t triangleBytes = uint64_t{triangleCount} * kTriangleBytes;
        if (vertexCount < 1 || vertexCount > kTerrainMaxVertices) {
            ErrorLogWrite(kVertexAmountError);
            // The patch's own records are stepped over so that the next patch is read from
            // where it starts.
            if (!r.Take(vertexBytes + triangleBytes)) return ReadResult::Broken;
            continue;
        }
        const BYTE* vbytes = r.Take(vertexBytes);
        if (!vbytes) return ReadResult::Broken;
        verts[i].m_pVertex = static_cast<TerrainVertex*>(BlockZeroed(vertexBytes));
        if (!verts[i].m_pVertex) return ReadResult::NoMemory;
        memcpy(verts[i].m_pVertex, vbytes, static_cast<size_t>(vertexBytes));
        verts[i].m_iVertexNum = vertexCount;

        if (triangleCount == 0 || triangleCount > kTerrainMaxTriangles) {
            if (!r.Take(triangleBytes)) return ReadResult::Broken;
            continue;
        }
        const BYTE* tbytes = r.Take(triangleBytes);
        if (!tbytes) return ReadResult::Broken;
        ReadResult res = TrianglesRead(p, tbytes, triangleCount, vertexCount, floor, i);
        if (res != ReadResult::Ok) return res;
    }
    return ReadResult::Ok;
}

// Steps 9 and 10 for one patch: the system-memory mesh with 32-bit indices, its normals, and
// its 16-bit clone in its place. A patch without vertices or triangles, or whose mesh cannot
// be made, locked or cloned, stays without a mesh and is never drawn.
ID3DXMesh* PatchMeshBuild(IDirect3DDevice8* device, const TerrainVertexRecord& v,
                          const TerrainPatchRecord& p, int index) {
    if (!v.m_pVertex || v.m_iVertexNum == 0 || !p.m_pIndex || p.m_iTriangleNum == 0) return nullptr;
    ID3DXMesh* mesh = nullptr;
    if (FAILED(D3DXCreateMeshFVF(p.m_iTriangleNum, v.m_iVertexNum,
                                 D3DXMESH_32BIT | D3DXMESH_SYSTEMMEM, kFvfTerrainVertex, device,
                                 &mesh)) ||
        !mesh)
        return nullptr;
    bool filled = true;
    BYTE* data = nullptr;
    if (SUCCEEDED(mesh->LockVertexBuffer(D3DLOCK_NOSYSLOCK, &data))) {
        memcpy(data, v.m_pVertex, size_t{v.m_iVertexNum} * sizeof(TerrainVertex));
        mesh->UnlockVertexBuffer();
    } else {
        LogPatchLine(kVertexLockFailed, index);
        filled = false;
    }
    if (SUCCEEDED(mesh->LockIndexBuffer(D3DLOCK_NOSYSLOCK, &data))) {
        memcpy(data, p.m_pIndex, size_t{p.m_iTriangleNum} * 3 * sizeof(DWORD));
        mesh->UnlockIndexBuffer();
    } else {
        LogPatchLine(kIndexLockFailed, index);
        filled = false;
    }
    ID3DXMesh* clone = nullptr;
    if (filled && SUCCEEDED(D3DXComputeNormals(mesh, nullptr)))
        mesh->CloneMeshFVF(D3DXMESH_MANAGED | D3DXMESH_VB_WRITEONLY, kFvfTerrainVertex, device,
                           &clone);
    mesh->Release();
    return clone;
}

void PatchSetFree(TerrainVertexRecord*& verts, TerrainPatchRecord*& patches, ID3DXMesh**& meshes,
                  DWORD count) {
    for (DWORD i = 0; i < count; ++i) {
        if (verts) BlockFree(verts[i].m_pVertex);
        if (patches) {
            TerrainPatchRecord& p = patches[i];
            BlockFree(p.m_pIndex);
            BlockFree(p.m_pTriCentre);
            BlockFree(p.m_pTriExtent);
            BlockFree(p.m_pTriRadius2);
        }
        if (meshes && meshes[i]) meshes[i]->Release();
    }
    BlockFree(verts);
    BlockFree(patches);
    BlockFree(meshes);
    verts = nullptr;
    patches = nullptr;
    meshes = nullptr;
}

struct LoadBlocks {
    BYTE* file = nullptr;
    BYTE* work1 = nullptr;
    BYTE* work2 = nullptr;
    ~LoadBlocks() { Free(); }
    void Free() {
        BlockFree(file);
        BlockFree(work1);
        BlockFree(work2);
        file = work1 = work2 = nullptr;
    }
};

// Everything a load made is let go again; the result is the load's 0.
DWORD LoadAbandon(Terrain* t, const char* line) {
    if (line) ErrorLogWrite(line);
    TerrainUnloadOf(t);
    return 0;
}

DWORD LoadBroken(Terrain* t, const char* meshPath) {
    char line[kLogBytes];
    snprintf(line, sizeof line, "Terrain File Error: %s", meshPath);
    return LoadAbandon(t, line);
}

} // namespace

void TerrainUnloadOf(Terrain* t) {
    if (!t) return;
    PatchSetFree(t->m_pVertexFloor, t->m_pPatchFloor, t->m_pMeshFloor, t->m_iFloorNum);
    PatchSetFree(t->m_pVertexLayer, t->m_pPatchLayer, t->m_pMeshLayer, t->m_iLayerNum);
    for (TerrainTextureSlot& s : t->m_aTexture) {
        if (s.m_pTexture) s.m_pTexture->Release();
        s.m_pTexture = nullptr;
        s.m_bUsed = 0;
        s.m_szName[0] = 0;
    }
    BlockFree(t->m_pLightMapPixels);
    t->m_pLightMapPixels = nullptr;
    t->m_iLightMapSlot = -1;
    t->m_bLightMapSlotUsed = 0;
    t->m_bLightMap = 0;
    t->m_bLoaded = 0;
    BlockFree(t->m_aFloorList);
    BlockFree(t->m_aLayerList);
    BlockFree(t->m_aAlphaList);
    t->m_aFloorList = nullptr;
    t->m_aLayerList = nullptr;
    t->m_aAlphaList = nullptr;
    t->m_iFloorListNum = t->m_iLayerListNum = t->m_iAlphaListNum = 0;
    t->m_iFloorNum = t->m_iLayerNum = t->m_iTextureNum = 0;
}

void TerrainCtor(Terrain* t, IDirect3DDevice8* device) {
    memset(t, 0, sizeof *t);
    t->m_pDevice = device;
    t->m_iLightMapSlot = -1;
    D3DCAPS8 caps;
    if (!device || FAILED(device->GetDeviceCaps(&caps))) return;
    const bool lights = caps.MaxActiveLights > 0;
    t->m_bAlphaTest = (caps.AlphaCmpCaps & D3DPCMPCAPS_GREATEREQUAL) && lights ? 1 : 0;
    t->m_iBlendStages = caps.MaxTextureBlendStages;
    // Terrain textures get a filtered second level only where the device can also bias the
    // level choice; the software device offers no bias, so there they draw from the top level.
    t->m_iMipLevels = lights && (caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP) &&
                              (caps.RasterCaps & D3DPRASTERCAPS_MIPMAPLODBIAS)
                          ? 2
                          : 0;
}

void TerrainDtor(Terrain* t) {
    TerrainUnloadOf(t);
    for (TerrainTextureSlot& s : t->m_aTexture)
        s.m_dwFormat = s.m_dwWidth = s.m_dwHeight = 0;
}

Terrain* TerrainNew(IDirect3DDevice8* device) {
    Terrain* t = new (std::nothrow) Terrain;
    if (t) TerrainCtor(t, device);
    return t;
}

void TerrainDelete(Terrain* t) {
    if (!t) return;
    TerrainDtor(t);
    delete t;
}

void TerrainUnload() {
    TerrainUnloadOf(pTerrain);
}

DWORD TerrainLoad(const char* meshPath, const char* textureDir, const char* textureExt,
                  const char* lightMapFile, const char* lightMapDir) {
    Terrain* t = pTerrain;
    if (!t) return 0;
    TerrainUnloadOf(t);
    if (!meshPath || !textureDir || !textureExt) return 0;

    LoadBlocks blocks;
    blocks.file = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, kTerrainFileBytes));
    blocks.work1 = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, kImageBufferBytes));
    blocks.work2 = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, kImageBufferBytes));
    if (!blocks.file || !blocks.work1 || !blocks.work2) return 0;
    FILE* f = FileOpen(meshPath, "rb");
    if (!f) return 0;
    const size_t got = fread(blocks.file, 1, kTerrainFileBytes, f);
    fclose(f);

    MelReader r{blocks.file, got};
    const BYTE* header = r.Take(kHeaderBytes);
    if (!header) return LoadBroken(t, meshPath);
    const DWORD textureCount = U32(header + 4);
    const DWORD floorCount = U32(header + 8), layerCount = U32(header + 12);
    for (int i = 0; i < 6; ++i)
        t->m_dwReserved[i] = U32(header + 16 + 4 * i);
    // Each patch takes at least its two blocks, so counts the bytes cannot hold are lies;
    // they are refused before any table is sized by them.
    if ((uint64_t{floorCount} + layerCount) * kPatchMinBytes > r.size - r.pos)
        return LoadBroken(t, meshPath);

    t->m_iFloorNum = floorCount;
    t->m_iLayerNum = layerCount;
    t->m_iTextureNum =
        textureCount < static_cast<DWORD>(kTerrainSlots) ? textureCount : kTerrainSlots;
    const uint64_t floors = floorCount, layers = layerCount;
    t->m_pVertexFloor =
        static_cast<TerrainVertexRecord*>(BlockZeroed(floors * sizeof(TerrainVertexRecord)));
    t->m_pVertexLayer =
        static_cast<TerrainVertexRecord*>(BlockZeroed(layers * sizeof(TerrainVertexRecord)));
    t->m_pPatchFloor =
        static_cast<TerrainPatchRecord*>(BlockZeroed(floors * sizeof(TerrainPatchRecord)));
    t->m_pPatchLayer =
        static_cast<TerrainPatchRecord*>(BlockZeroed(layers * sizeof(TerrainPatchRecord)));
    t->m_aFloorList =
        static_cast<TerrainFloorListEntry*>(BlockZeroed(floors * sizeof(TerrainFloorListEntry)));
    t->m_aLayerList =
        static_cast<TerrainDepthListEntry*>(BlockZeroed(layers * sizeof(TerrainDepthListEntry)));
    t->m_aAlphaList = static_cast<TerrainAlphaListEntry*>(
        BlockZeroed((floors + layers) * sizeof(TerrainAlphaListEntry)));
    if (!t->m_pVertexFloor || !t->m_pVertexLayer || !t->m_pPatchFloor || !t->m_pPatchLayer ||
        !t->m_aFloorList || !t->m_aLayerList || !t->m_aAlphaList)
        return LoadAbandon(t, nullptr);

    if (TexturesRead(t, r, textureCount, textureDir, textureExt, blocks.work1, blocks.work2) !=
        ReadResult::Ok)
        return LoadBroken(t, meshPath);
    for (bool floor : {true, false}) {
        ReadResult res =
            floor ? PatchesRead(r, floorCount, true, t->m_pVertexFloor, t->m_pPatchFloor)
                  : PatchesRead(r, layerCount, false, t->m_pVertexLayer, t->m_pPatchLayer);
        if (res == ReadResult::NoMemory) return LoadAbandon(t, kOutOfMemory);
        if (res == ReadResult::Broken) return LoadBroken(t, meshPath);
    }
    blocks.Free();

    t->m_pMeshFloor = static_cast<ID3DXMesh**>(BlockZeroed(floors * sizeof(ID3DXMesh*)));
    t->m_pMeshLayer = static_cast<ID3DXMesh**>(BlockZeroed(layers * sizeof(ID3DXMesh*)));
    if (!t->m_pMeshFloor || !t->m_pMeshLayer) return LoadAbandon(t, kOutOfMemory);
    for (DWORD i = 0; i < floorCount; ++i)
        t->m_pMeshFloor[i] = PatchMeshBuild(t->m_pDevice, t->m_pVertexFloor[i], t->m_pPatchFloor[i],
                                            static_cast<int>(i));
    for (DWORD i = 0; i < layerCount; ++i)
        t->m_pMeshLayer[i] = PatchMeshBuild(t->m_pDevice, t->m_pVertexLayer[i], t->m_pPatchLayer[i],
                                            static_cast<int>(i));

    t->m_bLoaded = 1;
    t->m_bLightMap = 0;
    if (t->m_iBlendStages >= 2 && lightMapFile && lightMapFile[0] && lightMapDir && lightMapDir[0])
        t->m_bLightMap = TerrainLoadLightMap(lightMapDir, lightMapFile) ? 1 : 0;
    return 1;
}
