// The D3DX helpers the client uses, built on platform/d3d.h. Matrices follow Direct3D's
// row-vector convention: a point p becomes p x M, and A x B applies A first.
#pragma once

#include "platform/d3d.h"

struct D3DXVECTOR3 : D3DVECTOR {
    D3DXVECTOR3() = default;
    D3DXVECTOR3(float x_, float y_, float z_) : D3DVECTOR{x_, y_, z_} {}
};

struct D3DXMATRIX : D3DMATRIX {
    D3DXMATRIX() = default;
    D3DXMATRIX(const D3DMATRIX& m) : D3DMATRIX(m) {}
};

// ---- Camera: vectors, inverse, planes and projection --------------------------------------
struct D3DXPLANE {
    float a, b, c, d; // a point p lies on the plane when a p.x + b p.y + c p.z + d is 0
};

D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b); // a x b
float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b);
float D3DXVec3Length(const D3DXVECTOR3* v);
// The inverse of m; null, with out left as it was, when m has none. determinant, when given,
// receives m's determinant either way.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m);
// The plane scaled so that (a, b, c) has length 1; a plane without a normal stays as it is.
D3DXPLANE* D3DXPlaneNormalize(D3DXPLANE* out, const D3DXPLANE* p);
// p through world x view x projection (null matrices count as identity), divided by w, then
// into the viewport: x from X to X + Width left to right, y from Y to Y + Height top to bottom,
// z from MinZ to MaxZ.
D3DXVECTOR3* D3DXVec3Project(D3DXVECTOR3* out, const D3DXVECTOR3* p, const D3DVIEWPORT8* viewport,
                             const D3DXMATRIX* projection, const D3DXMATRIX* view,
                             const D3DXMATRIX* world);
// ---- End of the camera block ---------------------------------------------------------------

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out);
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b); // a x b
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z);
D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float x, float y, float z);
// Rotations by an angle in radians about one axis, turning y towards z (about x), z towards
// x (about y) and x towards y (about z).
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle);
// Right-handed projection: view space looks down -z; z in 0..1 from near to far.
D3DXMATRIX* D3DXMatrixPerspectiveFovRH(D3DXMATRIX* out, float fovY, float aspect, float zNear,
                                       float zFar);
// Right-handed view from the eye towards a point, with the given up direction.
D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up);
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v); // zero stays zero
// p x M with the result divided by its w.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* p, const D3DXMATRIX* m);

// ---- Curves ----------------------------------------------------------------------------
// The cubic Hermite curve from v1 (tangent t1) at s = 0 to v2 (tangent t2) at s = 1.
D3DXVECTOR3* D3DXVec3Hermite(D3DXVECTOR3* out, const D3DXVECTOR3* v1, const D3DXVECTOR3* t1,
                             const D3DXVECTOR3* v2, const D3DXVECTOR3* t2, float s);

// ---- Textures and surfaces -------------------------------------------------------------
struct PALETTEENTRY;
enum : DWORD { D3DX_FILTER_NONE = 1, D3DX_DEFAULT = 0xFFFFFFFFu };

// The device's CreateTexture with D3DX's reading of levels: 0 or D3DX_DEFAULT make the whole
// chain; the size is taken as given (our device takes any size).
HRESULT D3DXCreateTexture(IDirect3DDevice8* device, UINT width, UINT height, UINT levels,
                          DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** out);
// Copies the source rectangle of pixels in srcFormat (rows srcPitch bytes apart) to the top
// left of the destination rectangle (null: the whole surface), cut to what fits there; the
// formats must match, palettes must be null, and there is no filtering or colour key.
HRESULT D3DXLoadSurfaceFromMemory(IDirect3DSurface8* dst, const PALETTEENTRY* dstPalette,
                                  const RECT* dstRect, const void* src, D3DFORMAT srcFormat,
                                  UINT srcPitch, const PALETTEENTRY* srcPalette,
                                  const RECT* srcRect, DWORD filter, D3DCOLOR colorKey);

// ---- Meshes ----------------------------------------------------------------------------
// A mesh holds one vertex buffer and one index buffer in memory of its own (the device has
// no buffers of its own) and draws them through DrawIndexedPrimitiveUP. Every face belongs to
// subset 0. The mesh keeps a count on its device.
enum : DWORD {
    D3DXMESH_32BIT = 0x001,        // 32-bit indices; without it 16-bit
    D3DXMESH_SYSTEMMEM = 0x002,    // kept for the caller's meaning; every mesh lives in memory
    D3DXMESH_MANAGED = 0x004,      // the same
    D3DXMESH_VB_WRITEONLY = 0x008, // the same: the vertices can still be read back
};

struct ID3DXMesh {
    ULONG AddRef();
    ULONG Release(); // the count left; 0 frees the buffers and the count on the device
    // The vertices (stride from the vertex format) or the indices (3 a face, 2 or 4 bytes
    // each), zeroed at creation; one lock of each at a time, and the flags are not looked at.
    HRESULT LockVertexBuffer(DWORD flags, BYTE** data);
    HRESULT UnlockVertexBuffer(); // fails when not locked
    HRESULT LockIndexBuffer(DWORD flags, BYTE** data);
    HRESULT UnlockIndexBuffer();
    // A new mesh with the same faces and vertices and the given options (index width) on the
    // device; the vertex format must be the mesh's own, and narrowing to 16 bits fails when an
    // index does not fit.
    HRESULT CloneMeshFVF(DWORD options, DWORD fvf, IDirect3DDevice8* device, ID3DXMesh** out);
    // Subset 0 sets the mesh's vertex format on the device and draws every face as a triangle
    // list with the device's states; another subset draws nothing. Fails while locked.
    HRESULT DrawSubset(DWORD subset);

  protected:
    ID3DXMesh() = default;
    ~ID3DXMesh() = default;
};

// A mesh of that many faces and vertices (both at least 1; at most 65536 vertices with 16-bit
// indices) in an XYZ vertex format with optional normal and texture pairs.
HRESULT D3DXCreateMeshFVF(DWORD faces, DWORD vertices, DWORD options, DWORD fvf,
                          IDirect3DDevice8* device, ID3DXMesh** out);
// Rewrites every vertex normal as the normalised sum of the unit normals of the faces that use
// it; a face's normal is (v1 - v0) x (v2 - v0), so a face wound counter-clockwise seen from
// above (z up) faces up. A vertex no face uses gets (0, 0, 0); faces with an index past the
// vertices are left out. The adjacency is not needed and may be null. Fails without a normal
// in the vertex format or while a buffer is locked.
HRESULT D3DXComputeNormals(ID3DXMesh* mesh, const DWORD* adjacency);
