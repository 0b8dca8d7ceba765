// The terrain of the current map: its mesh patches read from "Map\<file>.mel", their own
// texture slots, the light map, and the height, ray and light queries that actors, picking
// and the world messages use. One object, pTerrain, made with the scene objects; every
// operation below works on pTerrain and does nothing (0, -1 or 9999.0) while it is null.
#pragma once

#include "engine/camera.h"
#include "engine/vertex.h"
#include "platform/d3d.h"
#include "platform/d3dx.h"

constexpr int kTerrainSlots = 512;            // texture slots, light map included
constexpr int kTerrainSlotNameBytes = 14;     // 13 characters and the terminator
constexpr DWORD kTerrainFileBytes = 8388608;  // the most of a map mesh file that is read
constexpr DWORD kTerrainMaxVertices = 50000;  // a patch has 1 to 50000 vertices
constexpr DWORD kTerrainMaxTriangles = 50000; // and 0 to 50000 triangles
constexpr DWORD kTerrainNoTexture = 65535;    // a patch texture of 65535 or more: none
constexpr int kTerrainTexturePathBytes = 256; // a texture path of at most 255 bytes is kept
constexpr float kTerrainNoGround = 9999.0f;   // every distance query's "no ground found"
constexpr DWORD kTerrainLightMapSize = 256;   // the blank light map's width and height

// One texture slot of the terrain's own table.
struct TerrainTextureSlot {
    char m_szName[kTerrainSlotNameBytes];
    int m_bUsed;
    DWORD m_dwFormat;
    DWORD m_dwWidth, m_dwHeight;
    IDirect3DTexture8* m_pTexture;
};

// The vertices of one patch, kept after its mesh is built for the queries.
struct TerrainVertexRecord {
    DWORD m_iVertexNum;
    TerrainVertex* m_pVertex;
};

// One patch: its bounding sphere, texture and triangles (indices into its own vertices).
struct TerrainPatchRecord {
    DWORD m_dwFlags; // the file's flags word, floor patches only; not interpreted
    DWORD m_bAlphaTest;
    DWORD m_iTriangleNum;
    DWORD m_iTexture; // a slot below 512, or kTerrainNoTexture
    float m_vCentre[3];
    float m_fRadius, m_fRadius2;
    DWORD* m_pIndex;      // 3 a triangle, each below the patch's vertex count
    float* m_pTriCentre;  // 3 a triangle
    float* m_pTriExtent;  // half side of the triangle's square around its centre
    float* m_pTriRadius2; // squared radius of the triangle's bounding sphere
};
static_assert(sizeof(TerrainVertex) == 40, "vertices are copied from the file as they stand");

// The draw lists that culling fills each frame.
struct TerrainFloorListEntry {
    WORD m_wPatch;
    WORD m_wTexture;
};
struct TerrainDepthListEntry {
    WORD m_wPatch;
    float m_fDepth;
};
struct TerrainAlphaListEntry {
    WORD m_wPatch;
    BYTE m_bFloor; // 1 floor patch, 0 second-layer patch
    BYTE m_byPad;
    float m_fDepth;
};

struct Terrain {
    IDirect3DDevice8* m_pDevice;
    int m_bLoaded;
    int m_bAlphaTest; // GREATEREQUAL alpha comparison and at least one light
    int m_bLightMap;  // a light map is loaded and usable by the draw passes
    DWORD m_iBlendStages;
    DWORD m_iMipLevels; // the level count of every terrain texture: 2 or 0
    DWORD m_iFloorNum, m_iLayerNum, m_iTextureNum;
    TerrainVertexRecord* m_pVertexFloor;
    TerrainPatchRecord* m_pPatchFloor;
    TerrainVertexRecord* m_pVertexLayer;
    TerrainPatchRecord* m_pPatchLayer;
    ID3DXMesh** m_pMeshFloor; // one per patch, null where a patch has no mesh
    ID3DXMesh** m_pMeshLayer;
    TerrainTextureSlot m_aTexture[kTerrainSlots];
    TerrainFloorListEntry* m_aFloorList; // room for m_iFloorNum entries
    DWORD m_iFloorListNum;
    TerrainDepthListEntry* m_aLayerList; // room for m_iLayerNum
    DWORD m_iLayerListNum;
    TerrainAlphaListEntry* m_aAlphaList; // room for m_iFloorNum + m_iLayerNum
    DWORD m_iAlphaListNum;
    int m_iLightMapSlot; // -1 when none
    int m_bLightMapSlotUsed;
    DWORD* m_pLightMapPixels; // A8R8G8B8, width x height of the slot, row after row
    DWORD m_dwReserved[6];    // words 4 to 9 of the file's header
    FrustumPlanes m_stFrustum;
};

extern Terrain* pTerrain;

// ---- Life ------------------------------------------------------------------------------
// Stores the device, clears every count, array and slot, and reads the device's capabilities
// once for m_bAlphaTest, m_iBlendStages and m_iMipLevels.
void TerrainCtor(Terrain* terrain, IDirect3DDevice8* device);
// Releases what TerrainUnload releases (of this terrain) and clears every slot's format and
// size.
void TerrainDtor(Terrain* terrain);
Terrain* TerrainNew(IDirect3DDevice8* device); // constructed; null when out of memory
void TerrainDelete(Terrain* terrain);          // destructed and freed; null is fine

// ---- Loading (on pTerrain) -------------------------------------------------------------
// Unloads, then reads the map mesh file (at most 8 MB), loads the textures it names from
// "<textureDir>\<name>.<textureExt>", builds one mesh per patch and, with two blend stages and
// both names given, the light map "<lightMapDir>\<lightMapFile>". 1 on success, also when
// textures or the light map were lost (each is logged); 0 when the file is missing, a block
// cannot be had, or the file is broken (its counts or lengths run past its bytes; logged).
DWORD TerrainLoad(const char* meshPath, const char* textureDir, const char* textureExt,
                  const char* lightMapFile, const char* lightMapDir);
// Frees both patch sets, every mesh and slot texture, the light map and its pixel copy and
// the draw lists, and zeroes the counts. Harmless when nothing is loaded.
void TerrainUnload();
// Load one TGA or TXB picture into the slot (0..511) with that level count (0: the whole
// chain, of which only the top is filled; 2 or more: each further level the 2 x 2 box filter
// of the one above). TGA takes A8R8G8B8, A1R5G5B5 and A4R4G4B4; TXB those and X1R5G5B5;
// work1 and work2 are kImageBufferBytes blocks for the TXB reader. The slot, or -1 with the
// slot left empty.
int TerrainLoadTextureTga(int slot, const char* path, DWORD format, DWORD levels);
int TerrainLoadTextureTxb(int slot, const char* path, DWORD format, DWORD levels, BYTE* work1,
                          BYTE* work2);
// A zero-filled texture (A8R8G8B8, A1R5G5B5 or A4R4G4B4) in the first free slot after the
// ones the map file names, named "Blank"; -1 when none is free or it cannot be made.
int TerrainMakeBlankTexture(DWORD format, UINT width, UINT height);
// Loads "<dir>\<file>" (a .tga or .txb, in any case) as the A8R8G8B8 light map and keeps a
// copy of its pixels; 1 on success, 0 (logged) when it cannot be loaded or its extension is
// another, in which case there is no light map.
DWORD TerrainLoadLightMap(const char* dir, const char* file);

// ---- Queries (on pTerrain; floor patches only) -----------------------------------------
// Distance from the point straight down to the nearest floor triangle wound counter-clockwise
// seen from above; kTerrainNoGround when none.
float TerrainGetGroundDistance(float x, float y, float z);
// The smallest t >= 0 at which origin + t x direction meets such a triangle from its upper
// side, in lengths of the direction; kTerrainNoGround when none.
float TerrainRayCast(float ox, float oy, float oz, float dx, float dy, float dz);
// The downward test of TerrainGetGroundDistance, edges included and triangles of either
// winding, with the triangle hit and the hit's weights u (second vertex) and v (third).
// Without a hit: kTerrainNoGround, patch 0, triangle 0, u 0, v 0.
void TerrainGetGroundHit(float x, float y, float z, float* distance, DWORD* patch, DWORD* triangle,
                         float* u, float* v);
// Darkness of the light map at that place of a floor triangle: 765 - 3 x the blue byte, 0
// without a usable light map or outside it.
int TerrainGetLightAt(DWORD patch, DWORD triangle, float u, float v);

// ---- Culling and drawing (on pTerrain) ---------------------------------------------------
// Copies the camera's four side planes; the next TerrainCull tests against them.
void TerrainSetFrustum(const FrustumPlanes* planes);
// Rebuilds the three draw lists from empty: the patches of both sets whose bounding sphere
// lies nearer to the eye than the range (plus its radius) and not wholly outside a side plane.
// Alpha-tested patches of either set go to the alpha list, the others to the floor list (by
// texture) or the layer list (by depth along the view direction). Each list is then sorted
// with a stable sort, so patches of equal keys keep their index order.
void TerrainCull(const float viewDir[3], const float eye[3], float range);
// The three passes, in this order within a frame; each draws its list with the states it
// needs and leaves the surrounding depth, blending and light states to the caller.
void TerrainDrawFloor();       // textured floor, modulated by the light map where usable
void TerrainDrawLayer();       // second-layer patches back to front, texture x vertex colour
void TerrainDrawAlphaTested(); // both sets' alpha-tested patches, texels below 24 cut away
// The lists' orderings, negative, zero or positive as for qsort: texture slot larger first;
// depth larger (farther) first. A NaN depth sorts as the nearest, so the orders stay strict.
int PatchCompareTexture(const TerrainFloorListEntry* a, const TerrainFloorListEntry* b);
int PatchCompareDepth(const TerrainDepthListEntry* a, const TerrainDepthListEntry* b);
int PatchCompareDepthAlpha(const TerrainAlphaListEntry* a, const TerrainAlphaListEntry* b);

// The device calls of the three passes, through one table so that tests can watch them; the
// terrain's own device is passed to each.
struct TerrainDrawCalls {
    HRESULT (*m_pSetRenderState)(IDirect3DDevice8* dev, D3DRENDERSTATETYPE state, DWORD value);
    HRESULT (*m_pSetTextureStageState)(IDirect3DDevice8* dev, DWORD stage,
                                       D3DTEXTURESTAGESTATETYPE type, DWORD value);
    HRESULT (*m_pSetTexture)(IDirect3DDevice8* dev, DWORD stage, IDirect3DBaseTexture8* texture);
    HRESULT (*m_pSetVertexShader)(IDirect3DDevice8* dev, DWORD fvf);
    HRESULT (*m_pDrawSubset)(ID3DXMesh* mesh, DWORD subset);
};
extern TerrainDrawCalls stTerrainDrawCalls;
extern const TerrainDrawCalls kTerrainDrawCallsDevice; // the device's own calls
