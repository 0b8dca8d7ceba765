// D3DX meshes on the software device: creation limits, the two buffers and their locks, the
// computed normals, the 16-bit clone, drawing subset 0 through the indexed path, and that
// every mesh lets go of its buffers and its count on the device.
#include "platform/d3dx.h"
#include "platform/testing.h"
#include "tests/support/d3d_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Members must follow the order the format flags dictate, position then normal, with no padding:
// 24 bytes a vertex. The tests copy whole arrays of this struct to and from locked buffers with
// memcpy, so a member added here without a matching change to kNormalFvf would shift every vertex
// after the first.
struct NormalVertex {
    float x, y, z, nx, ny, nz;
};
constexpr DWORD kNormalFvf = D3DFVF_XYZ | D3DFVF_NORMAL;
struct ColorVertex {
    float x, y, z;
    DWORD color;
};
constexpr DWORD kColorFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

class MeshTest : public ::testing::Test {
  protected:
    D3DTestDevice d;
    IDirect3DDevice8* dev = nullptr;
    // A baseline rather than an assumed zero, so the leak check in TearDown compares only what the
    // current test created.
    int meshesBefore = 0;
    void SetUp() override {
        ASSERT_TRUE(d.Make(16, 16, D3DFMT_X8R8G8B8, false));
        dev = d.dev;
        meshesBefore = TestD3DXLiveMeshes();
    }
    void TearDown() override {
        // Some tests leave forced failures switched on when they end; this clears them so the next
        // test starts with working meshes.
        TestD3DXMeshFail(0);
        // Counted before the device is freed, so each test has to release its meshes itself.
        EXPECT_EQ(TestD3DXLiveMeshes(), meshesBefore) << "a mesh was not released";
        d.Free();
        TestPlatformReset();
    }

    // Builds a mesh and fills both buffers from the vectors. The caller owns the result, must
    // check it for null and must release it. The checks are EXPECT because gtest's ASSERT macros
    // cannot be used in a function that returns a value. The index count must be a multiple of
    // three: 18 indices make 6 faces, but a remainder would be dropped from the face count and
    // still written to the buffer.
    template <typename V>
    ID3DXMesh* Make(const std::vector<V>& verts, const std::vector<DWORD>& indices, DWORD fvf,
                    DWORD options = D3DXMESH_32BIT | D3DXMESH_SYSTEMMEM) {
        ID3DXMesh* m = nullptr;
        EXPECT_EQ(D3DXCreateMeshFVF(static_cast<DWORD>(indices.size() / 3),
                                    static_cast<DWORD>(verts.size()), options, fvf, dev, &m),
                  D3D_OK);
        if (!m) return nullptr;
        BYTE* p = nullptr;
        EXPECT_EQ(m->LockVertexBuffer(D3DLOCK_NOSYSLOCK, &p), D3D_OK);
        memcpy(p, verts.data(), verts.size() * sizeof(V));
        EXPECT_EQ(m->UnlockVertexBuffer(), D3D_OK);
        EXPECT_EQ(m->LockIndexBuffer(D3DLOCK_NOSYSLOCK, &p), D3D_OK);
        for (size_t i = 0; i < indices.size(); ++i) {
            // The index width follows the creation option: a stride of 4 bytes with
            // D3DXMESH_32BIT, otherwise 2, where the cast keeps only the low 16 bits of an index.
            if (options & D3DXMESH_32BIT) {
                memcpy(p + 4 * i, &indices[i], 4);
            } else {
                const WORD w = static_cast<WORD>(indices[i]);
                memcpy(p + 2 * i, &w, 2);
            }
        }
        EXPECT_EQ(m->UnlockIndexBuffer(), D3D_OK);
        return m;
    }
};

TEST_F(MeshTest, CreationRefusesWhatItCannotHold) {
    // The vertex limit comes from the index width: 16 bits can name 0 to 65535, so 65536 vertices
    // fit and 65537 need the 32-bit option.
    struct Case {
        const char* what;
        DWORD faces, vertices, options, fvf;
        bool ok;
    } cases[] = {
        {"terrain layout, 32-bit", 2, 4, D3DXMESH_32BIT | D3DXMESH_SYSTEMMEM, 0x212, true},
        {"no faces", 0, 4, D3DXMESH_32BIT, 0x212, false},
        {"no vertices", 2, 0, D3DXMESH_32BIT, 0x212, false},
        {"16-bit, 65536 vertices", 1, 65536, 0, kNormalFvf, true},
        {"16-bit, 65537 vertices", 1, 65537, 0, kNormalFvf, false},
        {"32-bit, 65537 vertices", 1, 65537, D3DXMESH_32BIT, kNormalFvf, true},
        {"pre-transformed positions", 1, 3, 0, D3DFVF_XYZRHW | D3DFVF_DIFFUSE, false},
    };
    for (const Case& c : cases) {
        // Starts as a non-null dummy, so finding null after a refusal proves that the call cleared
        // the pointer and did not merely leave it alone.
        ID3DXMesh* m = reinterpret_cast<ID3DXMesh*>(1);
        const HRESULT hr = D3DXCreateMeshFVF(c.faces, c.vertices, c.options, c.fvf, dev, &m);
        EXPECT_EQ(SUCCEEDED(hr), c.ok) << c.what;
        EXPECT_EQ(m != nullptr, c.ok) << c.what;
        if (m) m->Release();
    }
    ID3DXMesh* m = nullptr;
    EXPECT_FALSE(SUCCEEDED(D3DXCreateMeshFVF(1, 3, 0, kNormalFvf, nullptr, &m)));
    // The same arguments succeed in other tests, so the refusal here can only come from the forced
    // failure.
    TestD3DXMeshFail(TEST_MESH_CREATE);
    EXPECT_FALSE(SUCCEEDED(D3DXCreateMeshFVF(1, 3, 0, kNormalFvf, dev, &m)));
    EXPECT_EQ(m, nullptr);
}

TEST_F(MeshTest, BuffersLockOnceAndStartZeroed) {
    ID3DXMesh* m = nullptr;
    ASSERT_EQ(D3DXCreateMeshFVF(1, 3, D3DXMESH_32BIT, kNormalFvf, dev, &m), D3D_OK);
    BYTE* p = nullptr;
    BYTE* again = nullptr;
    ASSERT_EQ(m->LockVertexBuffer(0, &p), D3D_OK);
    for (size_t i = 0; i < 3 * sizeof(NormalVertex); ++i)
        ASSERT_EQ(p[i], 0) << i;
    // One lock at a time: the second is refused, and so is a second unlock further down.
    EXPECT_FALSE(SUCCEEDED(m->LockVertexBuffer(0, &again)));
    EXPECT_FALSE(SUCCEEDED(m->DrawSubset(0))) << "drawing while locked";
    EXPECT_EQ(m->UnlockVertexBuffer(), D3D_OK);
    EXPECT_FALSE(SUCCEEDED(m->UnlockVertexBuffer()));
    ASSERT_EQ(m->LockIndexBuffer(0, &p), D3D_OK);
    // One face of three 4-byte indices makes 12 bytes.
    for (size_t i = 0; i < 12; ++i)
        ASSERT_EQ(p[i], 0) << i;
    EXPECT_FALSE(SUCCEEDED(D3DXComputeNormals(m, nullptr))) << "normals while locked";
    EXPECT_EQ(m->UnlockIndexBuffer(), D3D_OK);
    // Both buffers are unlocked by now, so the two refusals below come from the forced failures
    // and not from a lock still held.
    TestD3DXMeshFail(TEST_MESH_LOCK_VB | TEST_MESH_LOCK_IB);
    EXPECT_FALSE(SUCCEEDED(m->LockVertexBuffer(0, &p)));
    EXPECT_FALSE(SUCCEEDED(m->LockIndexBuffer(0, &p)));
    m->Release();
}

// A flat square wound counter-clockwise seen from above and a roof ridge: the normals point
// up, and a vertex on the ridge gets the mean of its faces (one on the left slope, two on the
// right one).
TEST_F(MeshTest, NormalsAreTheMeanOfTheFacesAround) {
    const std::vector<NormalVertex> verts = {
        {0, 0, 0, 9, 9, 9},
        {1, 0, 0, 9, 9, 9},
        {1, 1, 0, 9, 9, 9},
        {0, 1, 0, 9, 9, 9},
        // ridge along y at x = 6, slopes down to x = 5 and x = 7
        {5, 0, 0, 0, 0, 0},
        {6, 0, 1, 0, 0, 0},
        {6, 1, 1, 0, 0, 0},
        {5, 1, 0, 0, 0, 0},
        {7, 0, 0, 0, 0, 0},
        {7, 1, 0, 0, 0, 0},
        {9, 9, 9, 5, 5, 5}, // used by no face
    };
    // Two triangles each for the square, the left slope and the right slope. Vertex 5 on the ridge
    // appears in one left face (4, 5, 6) and two right ones (5, 8, 9 and 5, 9, 6).
    const std::vector<DWORD> idx = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 5, 8, 9, 5, 9, 6};
    ID3DXMesh* m = Make(verts, idx, kNormalFvf);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(D3DXComputeNormals(m, nullptr), D3D_OK);
    BYTE* p = nullptr;
    ASSERT_EQ(m->LockVertexBuffer(D3DLOCK_READONLY, &p), D3D_OK);
    std::vector<NormalVertex> out(verts.size());
    memcpy(out.data(), p, out.size() * sizeof out[0]);
    m->UnlockVertexBuffer();
    // The slopes have unit normals (-s, 0, s) and (s, 0, s). Vertex 5 sums one left and two right
    // to (s, 0, 3s), which normalizes to (1, 0, 3) / sqrt(10), hence r and 3r. Vertex 10 belongs
    // to no face: its starting 5s must become zeros, and a NaN from dividing by a zero length
    // would fail too.
    const float s = std::sqrt(0.5f), r = 1.0f / std::sqrt(10.0f);
    struct Want {
        int vertex;
        float nx, ny, nz;
    } wants[] = {{0, 0, 0, 1},     {2, 0, 0, 1}, {3, 0, 0, 1}, {4, -s, 0, s},
                 {5, r, 0, 3 * r}, {8, s, 0, s}, {10, 0, 0, 0}};
    for (const Want& w : wants) {
        EXPECT_NEAR(out[w.vertex].nx, w.nx, 1e-5) << w.vertex;
        EXPECT_NEAR(out[w.vertex].ny, w.ny, 1e-5) << w.vertex;
        EXPECT_NEAR(out[w.vertex].nz, w.nz, 1e-5) << w.vertex;
        EXPECT_EQ(out[w.vertex].x, verts[w.vertex].x) << "positions stay";
    }
    m->Release();

    ID3DXMesh* colour = nullptr;
    ASSERT_EQ(D3DXCreateMeshFVF(1, 3, 0, kColorFvf, dev, &colour), D3D_OK);
    EXPECT_FALSE(SUCCEEDED(D3DXComputeNormals(colour, nullptr))) << "no normal to write";
    colour->Release();
}

TEST_F(MeshTest, CloneNarrowsTheIndicesAndKeepsTheVertices) {
    std::vector<NormalVertex> verts(65536, NormalVertex{1, 2, 3, 0, 0, 1});
    ID3DXMesh* m = Make(verts, {0, 1, 65535, 2, 3, 4}, kNormalFvf);
    ASSERT_NE(m, nullptr);
    ID3DXMesh* clone = nullptr;
    // Leaving out D3DXMESH_32BIT is what asks for 16-bit indices; the source was made with 32-bit
    // ones.
    ASSERT_EQ(m->CloneMeshFVF(D3DXMESH_MANAGED | D3DXMESH_VB_WRITEONLY, kNormalFvf, dev, &clone),
              D3D_OK);
    DWORD faces = 0, vertices = 0, options = 0, fvf = 0;
    TestD3DXMeshDescribe(clone, &faces, &vertices, &options, &fvf);
    EXPECT_EQ(faces, 2u);
    EXPECT_EQ(vertices, 65536u);
    EXPECT_EQ(options, DWORD{D3DXMESH_MANAGED | D3DXMESH_VB_WRITEONLY});
    EXPECT_EQ(fvf, kNormalFvf);
    BYTE* p = nullptr;
    ASSERT_EQ(clone->LockIndexBuffer(0, &p), D3D_OK);
    WORD idx[6];
    memcpy(idx, p, sizeof idx);
    clone->UnlockIndexBuffer();
    // Had the indices stayed 32 bits wide, this slot would hold the low half of the second index,
    // 1, instead of 65535.
    EXPECT_EQ(idx[2], 65535);
    EXPECT_EQ(idx[5], 4);
    ASSERT_EQ(clone->LockVertexBuffer(0, &p), D3D_OK);
    NormalVertex last;
    memcpy(&last, p + 65535 * sizeof last, sizeof last);
    clone->UnlockVertexBuffer();
    EXPECT_EQ(last.z, 3.0f);
    clone->Release();

    struct Case {
        const char* what;
        std::vector<DWORD> indices;
        DWORD fvf;
    } refused[] = {{"an index above 65535", {0, 1, 65536}, kNormalFvf},
                   {"another vertex format", {0, 1, 2}, kColorFvf}};
    // Make stores the indices unchecked, so the index 65536 gets into the source and it is the
    // clone call that has to refuse it.
    for (const Case& c : refused) {
        ID3DXMesh* src = Make(verts, c.indices, kNormalFvf);
        ASSERT_NE(src, nullptr);
        clone = reinterpret_cast<ID3DXMesh*>(1);
        EXPECT_FALSE(SUCCEEDED(src->CloneMeshFVF(D3DXMESH_MANAGED, c.fvf, dev, &clone))) << c.what;
        EXPECT_EQ(clone, nullptr) << c.what;
        src->Release();
    }
    m->Release();
}

// With identity transforms the mesh's x and y are the viewport's -1..1.
TEST_F(MeshTest, SubsetZeroDrawsEveryFaceThroughTheIndices) {
    // With lighting off, culling off, no depth test and stage 0 passing the diffuse colour
    // through, a covered pixel shows exactly the vertex colour, whatever the winding.
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    const DWORD red = 0xFFFF0000u;
    // The left half of the screen as two triangles; vertex 4 is never named.
    const std::vector<ColorVertex> verts = {{-1, -1, 0.5f, red},
                                            {0, -1, 0.5f, red},
                                            {0, 1, 0.5f, red},
                                            {-1, 1, 0.5f, red},
                                            {1, 1, 0.5f, 0xFF00FF00u}};
    for (DWORD options : {DWORD{D3DXMESH_32BIT}, DWORD{0}}) {
        ID3DXMesh* m = Make(verts, {0, 1, 2, 0, 2, 3}, kColorFvf, options);
        ASSERT_NE(m, nullptr);
        // Cleared on each pass, or red left by the 32-bit mesh would satisfy the checks for the
        // 16-bit one.
        dev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        // A format other than the mesh's own, so the later check shows that DrawSubset replaced
        // it.
        dev->SetVertexShader(0x112);
        EXPECT_EQ(m->DrawSubset(1), D3D_OK);
        EXPECT_EQ(d.Pixel(4, 8) & 0xFFFFFFu, 0u) << "another subset draws nothing";
        ASSERT_EQ(m->DrawSubset(0), D3D_OK);
        DWORD fvf = 0;
        dev->GetVertexShader(&fvf);
        EXPECT_EQ(fvf, kColorFvf) << "the mesh sets its own vertex format";
        // One pixel for each triangle: the shared diagonal runs from the bottom left corner to the
        // top middle, so (3, 4) lies in the second face and (4, 12) in the first. The pixel at
        // (12, 8) is in the right half and must stay black.
        EXPECT_EQ(d.Pixel(3, 4) & 0xFFFFFFu, 0xFF0000u) << options;
        EXPECT_EQ(d.Pixel(4, 12) & 0xFFFFFFu, 0xFF0000u) << options;
        EXPECT_EQ(d.Pixel(12, 8) & 0xFFFFFFu, 0u) << options;
        m->Release();
    }
}

TEST_F(MeshTest, AMeshCountsOnItsDeviceUntilReleased) {
    ID3DXMesh* m = nullptr;
    ASSERT_EQ(D3DXCreateMeshFVF(1, 3, 0, kNormalFvf, dev, &m), D3D_OK);
    EXPECT_EQ(TestD3DXLiveMeshes(), meshesBefore + 1);
    EXPECT_EQ(m->AddRef(), 2u);
    EXPECT_EQ(m->Release(), 1u);
    // Release returns the remaining count, so an AddRef and Release pair reads it without changing
    // it: 2 while the mesh lives, 1 once it is gone.
    dev->AddRef();
    EXPECT_EQ(dev->Release(), 2u) << "the device's own count and the mesh's";
    EXPECT_EQ(m->Release(), 0u);
    dev->AddRef();
    EXPECT_EQ(dev->Release(), 1u);
}

} // namespace
