// D3DX meshes on the software device: a vertex and an index buffer in ordinary memory, drawn
// with the device's indexed draw from memory. The pools the options name mean nothing here:
// the device keeps every resource in memory, so a "managed, write-only" clone is the same
// kind of object as the system-memory mesh it was made from.
#include "platform/d3d/d3d_internal.h"
#include "platform/d3dx.h"
#include "platform/testing.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Keeps triangle meshes as two byte arrays, one of vertices and one of indices, and draws, clones
// and computes normals from them. Creation and cloning share one factory that checks the
// arguments, sizes both arrays and takes a reference on the device, which the last Release gives
// back. The arrays keep their size from then on, so a locked pointer stays usable while the mesh
// lives. Drawing and computing normals are refused while either buffer is locked. The mask
// gFailCalls lets tests make chosen calls fail.
DWORD gFailCalls = 0;
int gLiveMeshes = 0;

// The vertex formats a mesh takes: untransformed positions with an optional normal, diffuse
// and specular colour and up to two texture pairs. 0 for any other.
UINT MeshStride(DWORD fvf) {
    if ((fvf & D3DFVF_POSITION_MASK) != D3DFVF_XYZ) return 0;
    const DWORD known = D3DFVF_POSITION_MASK | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR |
                        D3DFVF_TEXCOUNT_MASK;
    // A bit outside the list would add vertex data that the size below does not count, so such a
    // format is refused outright.
    if (fvf & ~known) return 0;
    const DWORD pairs = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    if (pairs > 2) return 0;
    // Position 12, normal 12, each colour 4 and each texture pair 8 bytes: position, normal and
    // one pair make 12 + 12 + 8 = 32.
    UINT size = 12;
    if (fvf & D3DFVF_NORMAL) size += 12;
    if (fvf & D3DFVF_DIFFUSE) size += 4;
    if (fvf & D3DFVF_SPECULAR) size += 4;
    return size + 8 * pairs;
}

struct D3DXMeshObject : ID3DXMesh {
    ULONG refs = 1;
    IDirect3DDevice8* device = nullptr; // counted
    DWORD options = 0, fvf = 0, faces = 0, vertices = 0;
    UINT stride = 0;
    std::vector<BYTE> vb, ib;
    bool vbLocked = false, ibLocked = false;

    UINT IndexBytes() const { return (options & D3DXMESH_32BIT) ? 4 : 2; }
    // Reads index i at either width and widens it to 32 bits. memcpy is used because the storage
    // is an array of bytes.
    DWORD Index(size_t i) const {
        if (IndexBytes() == 4) {
            DWORD v;
            memcpy(&v, ib.data() + 4 * i, 4);
            return v;
        }
        WORD v;
        memcpy(&v, ib.data() + 2 * i, 2);
        return v;
    }
};

D3DXMeshObject* Impl(ID3DXMesh* m) {
    return static_cast<D3DXMeshObject*>(m);
}

HRESULT MeshMake(DWORD faces, DWORD vertices, DWORD options, DWORD fvf, IDirect3DDevice8* device,
                 D3DXMeshObject** out) {
    const UINT stride = MeshStride(fvf);
    if (faces == 0 || vertices == 0 || !device || stride == 0) return D3DERR_INVALIDCALL;
    // 16-bit indices reach vertices 0 to 65535, so 65536 vertices is the most they can address.
    if (!(options & D3DXMESH_32BIT) && vertices > 65536) return D3DERR_INVALIDCALL;
    D3DXMeshObject* m = new (std::nothrow) D3DXMeshObject;
    if (!m) return D3DERR_OUTOFVIDEOMEMORY;
    m->options = options;
    m->fvf = fvf;
    m->faces = faces;
    m->vertices = vertices;
    m->stride = stride;
    m->vb.assign(static_cast<size_t>(vertices) * stride, 0);
    // Three indices per face. The options must already be set on m, because IndexBytes reads the
    // width from them.
    m->ib.assign(static_cast<size_t>(faces) * 3 * m->IndexBytes(), 0);
    m->device = device;
    device->AddRef();
    ++gLiveMeshes;
    *out = m;
    return D3D_OK;
}

} // namespace

HRESULT D3DXCreateMeshFVF(DWORD faces, DWORD vertices, DWORD options, DWORD fvf,
                          IDirect3DDevice8* device, ID3DXMesh** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    // The simulated failure comes after out is cleared, so a test sees the same null result as
    // after a real one.
    if (gFailCalls & TEST_MESH_CREATE) return D3DERR_OUTOFVIDEOMEMORY;
    D3DXMeshObject* m = nullptr;
    HRESULT hr = MeshMake(faces, vertices, options, fvf, device, &m);
    if (SUCCEEDED(hr)) *out = m;
    return hr;
}

ULONG ID3DXMesh::AddRef() {
    return ++Impl(this)->refs;
}

ULONG ID3DXMesh::Release() {
    D3DXMeshObject* m = Impl(this);
    const ULONG left = --m->refs;
    if (left == 0) {
        // Gives back the reference taken in MeshMake. This must come before the delete, which
        // destroys the device pointer.
        m->device->Release();
        --gLiveMeshes;
        delete m;
    }
    return left;
}

// The flags are ignored. The two buffers have separate locks, and each can be locked only once at
// a time.
HRESULT ID3DXMesh::LockVertexBuffer(DWORD, BYTE** data) {
    D3DXMeshObject* m = Impl(this);
    if (!data || m->vbLocked || (gFailCalls & TEST_MESH_LOCK_VB)) return D3DERR_INVALIDCALL;
    m->vbLocked = true;
    *data = m->vb.data();
    return D3D_OK;
}

HRESULT ID3DXMesh::UnlockVertexBuffer() {
    D3DXMeshObject* m = Impl(this);
    if (!m->vbLocked) return D3DERR_INVALIDCALL;
    m->vbLocked = false;
    return D3D_OK;
}

HRESULT ID3DXMesh::LockIndexBuffer(DWORD, BYTE** data) {
    D3DXMeshObject* m = Impl(this);
    if (!data || m->ibLocked || (gFailCalls & TEST_MESH_LOCK_IB)) return D3DERR_INVALIDCALL;
    m->ibLocked = true;
    *data = m->ib.data();
    return D3D_OK;
}

HRESULT ID3DXMesh::UnlockIndexBuffer() {
    D3DXMeshObject* m = Impl(this);
    if (!m->ibLocked) return D3DERR_INVALIDCALL;
    m->ibLocked = false;
    return D3D_OK;
}

HRESULT ID3DXMesh::CloneMeshFVF(DWORD options, DWORD fvf, IDirect3DDevice8* device,
                                ID3DXMesh** out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    D3DXMeshObject* m = Impl(this);
    // Vertices are copied as they are, with no conversion between formats, so the clone must ask
    // for the same one.
    if (fvf != m->fvf || (gFailCalls & TEST_MESH_CLONE)) return D3DERR_INVALIDCALL;
    const size_t indexCount = static_cast<size_t>(m->faces) * 3;
    const bool to32 = (options & D3DXMESH_32BIT) != 0;
    // When the clone uses 16-bit indices, each index is checked before anything is allocated:
    // 65536 would be cut to 0 and point at the wrong vertex. Stopping here leaves nothing to free.
    if (!to32)
        for (size_t i = 0; i < indexCount; ++i)
            if (m->Index(i) > 0xFFFF) return D3DERR_INVALIDCALL;
    D3DXMeshObject* c = nullptr;
    HRESULT hr = MeshMake(m->faces, m->vertices, options, fvf, device, &c);
    if (FAILED(hr)) return hr;
    c->vb = m->vb;
    for (size_t i = 0; i < indexCount; ++i) {
        const DWORD v = m->Index(i);
        if (to32) {
            memcpy(c->ib.data() + 4 * i, &v, 4);
        } else {
            const WORD w = static_cast<WORD>(v);
            memcpy(c->ib.data() + 2 * i, &w, 2);
        }
    }
    *out = c;
    return D3D_OK;
}

HRESULT ID3DXMesh::DrawSubset(DWORD subset) {
    D3DXMeshObject* m = Impl(this);
    if (m->vbLocked || m->ibLocked) return D3DERR_INVALIDCALL;
    // The whole mesh is subset 0. Any other number succeeds without drawing, so a loop over
    // several subsets does no harm.
    if (subset != 0) return D3D_OK;
    // In Direct3D 8 a vertex format code can stand in for a shader handle. The setting stays on
    // the device after the draw.
    HRESULT hr = m->device->SetVertexShader(m->fvf);
    if (FAILED(hr)) return hr;
    return m->device->DrawIndexedPrimitiveUP(
        D3DPT_TRIANGLELIST, 0, m->vertices, m->faces, m->ib.data(),
        m->IndexBytes() == 4 ? D3DFMT_INDEX32 : D3DFMT_INDEX16, m->vb.data(), m->stride);
}

// Gives each vertex the average direction of the faces that use it, replacing the normals already
// stored. The adjacency argument is ignored: vertices at the same position but with different
// indices are not smoothed together.
HRESULT D3DXComputeNormals(ID3DXMesh* mesh, const DWORD*) {
    if (!mesh) return D3DERR_INVALIDCALL;
    D3DXMeshObject* m = Impl(mesh);
    if (!(m->fvf & D3DFVF_NORMAL) || m->vbLocked || m->ibLocked) return D3DERR_INVALIDCALL;
    constexpr size_t kNormalOffset = 12; // right after the position
    std::vector<float> sum(static_cast<size_t>(m->vertices) * 3, 0.0f);
    auto position = [m](DWORD v, float p[3]) {
        memcpy(p, m->vb.data() + static_cast<size_t>(v) * m->stride, 12);
    };
    for (DWORD f = 0; f < m->faces; ++f) {
        const DWORD i0 = m->Index(3 * size_t{f}), i1 = m->Index(3 * size_t{f} + 1),
                    i2 = m->Index(3 * size_t{f} + 2);
        // A face with an index beyond the vertices is skipped, which keeps the reads and the sums
        // inside their arrays.
        if (i0 >= m->vertices || i1 >= m->vertices || i2 >= m->vertices) continue;
        float p0[3], p1[3], p2[3];
        position(i0, p0);
        position(i1, p1);
        position(i2, p2);
        const float a[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
        const float b[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
        // Cross product of two edges, so the winding decides the side: corners (0,0,0), (1,0,0),
        // (0,1,0) give (0, 0, 1).
        float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                      a[0] * b[1] - a[1] * b[0]};
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // Written as a negated test so that a NaN length is skipped too and cannot spread into the
        // sums. Normalizing next gives every face the same weight, whatever its area.
        if (!(len > 0.0f)) continue; // a degenerate face has no direction to give
        for (float& c : n)
            c /= len;
        for (DWORD v : {i0, i1, i2})
            for (int k = 0; k < 3; ++k)
                sum[3 * size_t{v} + k] += n[k];
    }
    for (DWORD v = 0; v < m->vertices; ++v) {
        float* n = &sum[3 * size_t{v}];
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // Two faces facing +z and +x add up to (1, 0, 1), which becomes about (0.707, 0, 0.707). A
        // vertex that no face uses, or whose faces cancel out, gets a zero normal.
        if (len > 0.0f)
            for (int k = 0; k < 3; ++k)
                n[k] /= len;
        memcpy(m->vb.data() + static_cast<size_t>(v) * m->stride + kNormalOffset, n, 12);
    }
    return D3D_OK;
}

// ---- Test hooks ------------------------------------------------------------------------

void TestD3DXMeshFail(DWORD calls) {
    gFailCalls = calls;
}

int TestD3DXLiveMeshes() {
    return gLiveMeshes;
}

// Each output pointer may be null if the value is not wanted, but the mesh itself must exist.
void TestD3DXMeshDescribe(ID3DXMesh* mesh, DWORD* faces, DWORD* vertices, DWORD* options,
                          DWORD* fvf) {
    const D3DXMeshObject* m = Impl(mesh);
    if (faces) *faces = m->faces;
    if (vertices) *vertices = m->vertices;
    if (options) *options = m->options;
    if (fvf) *fvf = m->fvf;
}
