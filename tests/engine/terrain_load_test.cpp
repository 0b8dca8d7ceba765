// Loading a map mesh: what the terrain keeps of a well-formed file, the texture name rule and
// the slot loaders, the light map, the limits of the format, the mended faults (lost
// texture slots, triangle indices, slot numbers, unreadable light maps) and files that lie.
#include "engine/terrain.h"
#include "platform/testing.h"
#include "tests/support/image_writers.h"
#include "tests/support/terrain_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace imagewriters;
using melwriter::Mesh;
using melwriter::Patch;

namespace {

// Builds a TXB file image in which every texel is argb. The cast to size_t comes before the
// product, so w * h is not computed in int.
std::string Picture(int w, int h, uint32_t argb) {
    return TxbArgb(w, h, std::vector<uint32_t>(size_t(w) * h, argb));
}

// Matches a whole log line, not a part of one, so text must be the full message. It suits tests
// where other lines may stand beside the one looked for; where the log has to hold nothing else,
// the tests compare Log() as a whole.
bool LogHas(const std::vector<std::string>& log, const std::string& text) {
    return std::find(log.begin(), log.end(), text) != log.end();
}

// TestD3DXMeshDescribe fills only the outputs it is given a pointer for, so the null ones here are
// simply left out.
DWORD MeshFaces(ID3DXMesh* mesh) {
    DWORD faces = 0;
    TestD3DXMeshDescribe(mesh, &faces, nullptr, nullptr, nullptr);
    return faces;
}

// Adds nothing to the fixture; the derived name groups the loading tests under a suite of their
// own.
class TerrainLoadTest : public TerrainTest {};

// The broad check of a good file: two floor patches, one layer patch, two named textures and a
// light map go in, and nearly every field the load fills is compared with what was written. The
// later tests each take one rule further.
TEST_F(TerrainLoadTest, AWellFormedMeshLoadsWhole) {
    // The pictures must be on disk before Load, which opens them by the names in the mesh. Their
    // sizes differ (8 x 8, 16 x 4, 4 x 2), so a picture put into the wrong slot shows in the
    // widths and heights below.
    Write("Map/Textures/grass01.txb", Picture(8, 8, 0xFF20A020));
    Write("Map/Textures/earth01.txb", Picture(16, 4, 0xFF806040));
    Write("Map/TestShadow.txb", Picture(4, 2, 0xFF808080));
    Mesh mesh;
    // One name carries a folder and a foreign extension, the other is bare; both must lead to the
    // .txb files written above.
    mesh.textures = {"C:\\art\\grass01.bmp", "earth01"};
    // Six different values, so that words swapped or shifted on reading would be noticed.
    for (int i = 0; i < 6; ++i)
        mesh.reserved[i] = 0x1000u + static_cast<uint32_t>(i);
    // The square starts at x 0, y 0, is 4 wide and lies at height 1; it has 9 vertices and 8
    // triangles. The next one starts at x 4, which the centre check below relies on.
    Patch a = TerrainTestSquare(0, 0, 4, 1.0f);
    a.flags = 0xABCD;
    Patch b = TerrainTestSquare(4, 0, 4, 2.0f);
    b.texture = 1;
    b.alphaTested = 1;
    Patch wall = TerrainTestSquare(0, 4, 4, 3.0f);
    wall.flags = 77; // not kept for the second layer
    // 65535 is the number that stands for no texture, and it has to come through the load
    // unchanged.
    wall.texture = 65535;
    mesh.floor = {a, b};
    mesh.layer = {wall};
    // An ASSERT, because the lines after it index arrays that exist only when the load succeeded.
    ASSERT_EQ(Load(mesh, "TestShadow.txb"), 1u);

    const Terrain& t = *pTerrain;
    EXPECT_EQ(t.m_bLoaded, 1);
    EXPECT_EQ(t.m_iTextureNum, 2u);
    EXPECT_EQ(t.m_iFloorNum, 2u);
    EXPECT_EQ(t.m_iLayerNum, 1u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(t.m_dwReserved[i], 0x1000u + static_cast<uint32_t>(i));
    EXPECT_EQ(t.m_aTexture[0].m_bUsed, 1);
    EXPECT_STREQ(t.m_aTexture[0].m_szName, "grass01");
    EXPECT_EQ(t.m_aTexture[0].m_dwFormat, DWORD{D3DFMT_A8R8G8B8});
    EXPECT_EQ(t.m_aTexture[1].m_dwWidth, 16u);
    EXPECT_EQ(t.m_aTexture[1].m_dwHeight, 4u);
    EXPECT_EQ(t.m_iMipLevels, 0u) << "the device offers no level-of-detail bias";
    // The 0 in m_iMipLevels is passed on as the level count, which Direct3D takes as a request for
    // the full chain: 8, 4, 2, 1 makes 4 levels.
    EXPECT_EQ(t.m_aTexture[0].m_pTexture->GetLevelCount(), 4u) << "level count 0: the chain";

    EXPECT_EQ(t.m_bLightMap, 1);
    // The two names own slots 0 and 1, so the light map lands in slot 2.
    EXPECT_EQ(t.m_iLightMapSlot, 2) << "the first slot after the named ones";
    EXPECT_EQ(t.m_bLightMapSlotUsed, 1);
    EXPECT_EQ(t.m_aTexture[2].m_dwWidth, 4u);
    ASSERT_NE(t.m_pLightMapPixels, nullptr);
    // The 4 x 2 light map has 8 pixels, kept in memory as 32-bit colours beside the texture.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(t.m_pLightMapPixels[i], 0xFF808080u);

    EXPECT_EQ(t.m_pPatchFloor[0].m_dwFlags, 0xABCDu);
    EXPECT_EQ(t.m_pPatchLayer[0].m_dwFlags, 0u);
    EXPECT_EQ(t.m_pPatchFloor[1].m_bAlphaTest, 1u);
    EXPECT_EQ(t.m_pPatchLayer[0].m_iTexture, 65535u);
    const std::string bytes = melwriter::MelBytes(mesh);
    for (DWORD i = 0; i < 2; ++i) {
        const TerrainVertexRecord& v = t.m_pVertexFloor[i];
        const TerrainPatchRecord& p = t.m_pPatchFloor[i];
        const Patch& src = mesh.floor[i];
        // The count is asserted first, since the memcmp below reads 9 vertices from both sides.
        ASSERT_EQ(v.m_iVertexNum, 9u);
        EXPECT_EQ(memcmp(v.m_pVertex, src.vertices.data(), 9 * sizeof(TerrainVertex)), 0)
            << "the vertices are kept as the file has them";
        ASSERT_EQ(p.m_iTriangleNum, 8u);
        // The kept indices are one flat array: triangle k holds the places 3k to 3k + 2.
        for (DWORD k = 0; k < 8; ++k)
            for (int j = 0; j < 3; ++j)
                EXPECT_EQ(p.m_pIndex[3 * k + j], src.triangles[k][j]);
        // The first square spans x 0 to 4 with its centre at 2, the second 4 to 8 with its centre
        // at 6, which is 2 + 4 * i.
        EXPECT_FLOAT_EQ(p.m_vCentre[0], 2.0f + 4.0f * static_cast<float>(i));
        EXPECT_FLOAT_EQ(p.m_fRadius2, p.m_fRadius * p.m_fRadius);
        EXPECT_FLOAT_EQ(p.m_pTriExtent[0], 1.0f);
        ASSERT_NE(t.m_pMeshFloor[i], nullptr);
        DWORD faces = 0, vertices = 0, options = 0, fvf = 0;
        TestD3DXMeshDescribe(t.m_pMeshFloor[i], &faces, &vertices, &options, &fvf);
        EXPECT_EQ(faces, 8u);
        EXPECT_EQ(vertices, 9u);
        // The options are compared whole, so a leftover D3DXMESH_32BIT flag would fail here.
        EXPECT_EQ(options, DWORD{D3DXMESH_MANAGED | D3DXMESH_VB_WRITEONLY}) << "16-bit clone";
        EXPECT_EQ(fvf, kFvfTerrainVertex);
    }
    ASSERT_NE(t.m_pMeshLayer[0], nullptr);
    EXPECT_NE(t.m_aFloorList, nullptr);
    EXPECT_NE(t.m_aLayerList, nullptr);
    EXPECT_NE(t.m_aAlphaList, nullptr);
    // One mesh for each of the two floor patches and the layer patch. A higher count would mean
    // that an intermediate mesh was not released after its clone was made.
    EXPECT_EQ(LiveMeshes(), 3);
    // Log()[0] is evaluated only when the expectation fails, that is when the log has a first
    // line, so it is not read from an empty log.
    EXPECT_TRUE(Log().empty()) << Log()[0];
}

// The mesh holds the computed normals (up for ground wound counter-clockwise), the kept
// vertex array those of the file.
TEST_F(TerrainLoadTest, TheMeshGetsComputedNormals) {
    Mesh mesh;
    Patch p = TerrainTestSquare(0, 0, 4, 1.0f);
    // The file's normals are turned sideways, so they cannot be mistaken for the upward ones that
    // the load computes for a flat square.
    for (TerrainVertex& v : p.vertices)
        v.nx = 1.0f, v.nz = 0.0f;
    mesh.floor = {p};
    ASSERT_EQ(Load(mesh), 1u);
    BYTE* data = nullptr;
    ASSERT_EQ(pTerrain->m_pMeshFloor[0]->LockVertexBuffer(D3DLOCK_READONLY, &data), D3D_OK);
    std::vector<TerrainVertex> built(9);
    // The vertices are copied out while the buffer is locked, because the pointer is valid only
    // until UnlockVertexBuffer.
    memcpy(built.data(), data, 9 * sizeof(TerrainVertex));
    pTerrain->m_pMeshFloor[0]->UnlockVertexBuffer();
    for (const TerrainVertex& v : built) {
        EXPECT_FLOAT_EQ(v.nz, 1.0f);
        EXPECT_FLOAT_EQ(v.nx, 0.0f);
    }
    // The kept array still has the sideways normal of the file, so the computed ones went into the
    // mesh alone.
    EXPECT_FLOAT_EQ(pTerrain->m_pVertexFloor[0].m_pVertex[0].nx, 1.0f);
}

// Only the file-name part of a stored path is used: its folders and its extension go, and
// the configured extension and the texture folder come instead.
TEST_F(TerrainLoadTest, TextureNamesKeepOnlyTheirFileName) {
    // Each pair gives a stored name and the path that must be opened for it. Backslash, slash and
    // colon all end a folder part; only the last extension goes, so tree.tga.bmp becomes tree.tga;
    // and a name that is nothing but an extension leaves an empty stem, giving \".txb\".
    struct Case {
        const char* stored;
        const char* opened;
    } cases[] = {
        {"C:\\art\\grass01.bmp", "Map\\Textures\\grass01.txb"},
        {"plain", "Map\\Textures\\plain.txb"},
        {"a/b.c/tree.tga.bmp", "Map\\Textures\\tree.tga.txb"},
        {"..\\..\\..\\etc\\passwd", "Map\\Textures\\passwd.txb"},
        {"D:rock.BMP", "Map\\Textures\\rock.txb"},
        {"dir\\.hidden", "Map\\Textures\\.txb"},
    };
    Mesh mesh;
    for (const Case& c : cases)
        mesh.textures.push_back(c.stored);
    // None of these pictures exists. That is the point: each name logs the path it tried, which
    // makes the rule visible, and lost textures do not fail the load.
    ASSERT_EQ(Load(mesh), 1u);
    const std::vector<std::string> log = Log();
    // The size is asserted before indexing. Names are tried in slot order, so log line i belongs
    // to case i.
    ASSERT_EQ(log.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(log[i], std::string("Texture Lost: ") + cases[i].opened);

    // Found under its file name, the picture fills the slot; the slot keeps 13 characters.
    Write("Map/Textures/grass01.txb", Picture(2, 2, 0xFF00FF00));
    // The whole 21-character name is used to find the file, while the slot keeps only
    // \"averyveryvery\", which is 1 + 3 * 4 = 13 characters.
    Write("Map/Textures/averyveryverylongname.txb", Picture(2, 2, 0xFF00FF00));
    mesh.textures = {"C:\\art\\grass01.bmp", "x\\averyveryverylongname.bmp"};
    // The log still holds the lost-texture lines of the first load and would spoil the empty-log
    // check below.
    LogClear();
    ASSERT_EQ(Load(mesh), 1u);
    EXPECT_EQ(pTerrain->m_aTexture[0].m_bUsed, 1);
    EXPECT_EQ(pTerrain->m_aTexture[1].m_bUsed, 1);
    EXPECT_STREQ(pTerrain->m_aTexture[1].m_szName, "averyveryvery");
    EXPECT_TRUE(Log().empty());
}

// A name of length 0 or less leaves its slot empty without a message; a path longer than 255
// bytes is read past and its file name used.
TEST_F(TerrainLoadTest, EmptyAndLongNames) {
    Write("Map/Textures/far.txb", Picture(2, 2, 0xFF00FF00));
    Mesh mesh;
    // The second argument of TextureName is the length written to the file, so a length of 0 or -5
    // can be stored. The third name is 300 + 8 = 308 bytes long, past the 255 limit, with the
    // useful part at its very end.
    mesh.textures = {melwriter::TextureName("", 0), melwriter::TextureName("", -5),
                     std::string(300, 'd') + "\\far.bmp"};
    mesh.floor = {TerrainTestSquare(0, 0, 4, 1.0f)};
    ASSERT_EQ(Load(mesh), 1u);
    EXPECT_EQ(pTerrain->m_aTexture[0].m_bUsed, 0);
    EXPECT_EQ(pTerrain->m_aTexture[1].m_bUsed, 0);
    EXPECT_EQ(pTerrain->m_aTexture[2].m_bUsed, 1);
    EXPECT_EQ(pTerrain->m_iFloorNum, 1u);
    EXPECT_NE(pTerrain->m_pMeshFloor[0], nullptr) << "the patches after the names are in step";
    // The two empty names count as intended gaps, not as lost textures, so not even they leave a
    // line.
    EXPECT_TRUE(Log().empty());
}

// Colour-mapped TGA pictures ask for X1R5G5B5, which the TGA loader does not take; paletted
// TXB pictures load in that format.
TEST_F(TerrainLoadTest, PalettedPicturesAskForX1R5G5B5) {
    // Two pictures in the same file type, one with a palette and one without, show that the
    // palette is what makes the load fail.
    Write("Map/Textures/mapped.tga", TgaColorMapped(2, 2, {0x112233, 0x445566}, {0, 1, 1, 0}));
    Write("Map/Textures/true.tga", TgaTrueColor(2, 2, 32, std::vector<uint32_t>(4, 0xFF102030)));
    Mesh mesh;
    mesh.textures = {"mapped", "true"};
    // The third argument is the texture extension that replaces the stored one; here it sends the
    // names to the .tga files.
    ASSERT_EQ(Load(mesh, "", "tga"), 1u);
    EXPECT_EQ(pTerrain->m_aTexture[0].m_bUsed, 0);
    EXPECT_EQ(pTerrain->m_aTexture[1].m_bUsed, 1);
    EXPECT_EQ(Log(), std::vector<std::string>{"Texture Lost: Map\\Textures\\mapped.tga"});

    // Entry 0 is opaque red and entry 1 fully transparent. The top row uses them in that order, so
    // its two texels show both results.
    Write("Map/Textures/pal.txb", TxbIndexed(2, 2, {0xFFFF0000, 0x00000000}, {0, 1, 1, 0}));
    mesh.textures = {"pal"};
    ASSERT_EQ(Load(mesh), 1u);
    const TerrainTextureSlot& s = pTerrain->m_aTexture[0];
    ASSERT_EQ(s.m_bUsed, 1);
    EXPECT_EQ(s.m_dwFormat, DWORD{D3DFMT_X1R5G5B5});
    D3DSURFACE_DESC desc;
    ASSERT_EQ(s.m_pTexture->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Format, D3DFMT_X1R5G5B5);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(s.m_pTexture->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    WORD px[2];
    memcpy(px, lr.pBits, sizeof px);
    s.m_pTexture->UnlockRect(0);
    // Red is 31 << 10 = 0x7C00, and with 0x8000 for an opaque texel that makes 0xFC00.
    EXPECT_EQ(px[0], 0xFC00) << "red with the top bit";
    EXPECT_EQ(px[1], 0x0000) << "the transparent entry";
}

// A lost texture keeps its slot: the light map goes after all the named ones, never into the
// hole, so that patches naming the lost slot draw untextured instead of with the light map.
TEST_F(TerrainLoadTest, ALostTextureKeepsItsSlotFromTheLightMap) {
    Write("Map/Textures/b.txb", Picture(2, 2, 0xFF0000FF));
    Write("Map/TestShadow.txb", Picture(2, 2, 0xFF404040));
    Mesh mesh;
    // Only the middle name can be loaded, which leaves holes at slot 0 (file missing) and slot 2
    // (empty name). A search for the first free slot would put the light map into slot 0, the one
    // the patch names.
    mesh.textures = {"missing", "b", melwriter::TextureName("", 0)};
    Patch p = TerrainTestSquare(0, 0, 4, 1.0f);
    p.texture = 0;
    mesh.floor = {p};
    ASSERT_EQ(Load(mesh, "TestShadow.txb"), 1u);
    EXPECT_EQ(pTerrain->m_aTexture[0].m_bUsed, 0);
    EXPECT_EQ(pTerrain->m_aTexture[0].m_pTexture, nullptr);
    EXPECT_EQ(pTerrain->m_aTexture[2].m_bUsed, 0) << "the empty name's slot stays empty too";
    // Three names were read, so the light map takes slot 3 whether or not the slots before it were
    // filled.
    EXPECT_EQ(pTerrain->m_iLightMapSlot, 3);
    EXPECT_EQ(pTerrain->m_bLightMap, 1);
}

// Blank textures are made only in the three formats with an alpha channel; other formats give -1.
// Each one made takes the lowest free slot, until the table is full.
TEST_F(TerrainLoadTest, BlankTextures) {
    struct Case {
        DWORD format;
        bool made;
    } cases[] = {{D3DFMT_A8R8G8B8, true},  {D3DFMT_A1R5G5B5, true}, {D3DFMT_A4R4G4B4, true},
                 {D3DFMT_X1R5G5B5, false}, {D3DFMT_R5G6B5, false},  {D3DFMT_X8R8G8B8, false}};
    // Advances only when a texture is made. It ends at 3, and the loop that fills the rest starts
    // there, which also shows that the refused formats used up no slot.
    int next = 0;
    for (const Case& c : cases) {
        const int slot = TerrainMakeBlankTexture(c.format, 8, 4);
        if (!c.made) {
            EXPECT_EQ(slot, -1) << c.format;
            continue;
        }
        ASSERT_EQ(slot, next++) << c.format;
        const TerrainTextureSlot& s = pTerrain->m_aTexture[slot];
        EXPECT_STREQ(s.m_szName, "Blank");
        EXPECT_EQ(s.m_bUsed, 1);
        // The chain of an 8 x 4 texture is 8 x 4, 4 x 2, 2 x 1, 1 x 1.
        EXPECT_EQ(s.m_pTexture->GetLevelCount(), 4u);
        D3DLOCKED_RECT lr;
        ASSERT_EQ(s.m_pTexture->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        // A row has 8 * 4 = 32 or 8 * 2 = 16 bytes of texels. Rows are stepped by lr.Pitch, which
        // may be larger than that.
        const int bpp = c.format == D3DFMT_A8R8G8B8 ? 4 : 2;
        for (int y = 0; y < 4; ++y)
            for (int b = 0; b < 8 * bpp; ++b)
                ASSERT_EQ(static_cast<const BYTE*>(lr.pBits)[y * lr.Pitch + b], 0);
        s.m_pTexture->UnlockRect(0);
    }
    // Fills every remaining slot, so that the next call has nowhere to go.
    for (int i = next; i < kTerrainSlots; ++i)
        ASSERT_EQ(TerrainMakeBlankTexture(D3DFMT_A8R8G8B8, 1, 1), i);
    EXPECT_EQ(TerrainMakeBlankTexture(D3DFMT_A8R8G8B8, 1, 1), -1) << "every slot taken";
    // Unloading must also release slots filled by hand, without any map having been loaded.
    TerrainUnload();
    EXPECT_EQ(LiveTextures(), 0);
}

// Level i + 1 from level i by 2 x 2 boxes: A8R8G8B8 channel means rounded down; 1-5-5-5
// pixels only where three of the four have the top bit, their colours' means; A4R4G4B4
// gets no filtered levels.
TEST_F(TerrainLoadTest, MipBoxFilter) {
    // The TXB slot loader is handed two buffers of kImageBufferBytes by its caller; the tests
    // reuse one pair for all their loads.
    std::vector<BYTE> w1(kImageBufferBytes), w2(kImageBufferBytes);
    // 4 x 2: the left box 10, 20, 31, 40 in each channel (mean 25.25), the right box varied.
    Write("Map/Textures/m32.txb", TxbArgb(4, 2,
                                          {0x0A0A0A0A, 0x14141414, 0xFF000000, 0x01020304,
                                           0x1F1F1F1F, 0x28282828, 0xFF000000, 0x03030303}));
    // The loader returns the slot number it was given when it succeeds. Two levels are asked for,
    // so level 1 is the only filtered one.
    ASSERT_EQ(TerrainLoadTextureTxb(0, "Map\\Textures\\m32.txb", D3DFMT_A8R8G8B8, 2, w1.data(),
                                    w2.data()),
              0);
    IDirect3DTexture8* tex = pTerrain->m_aTexture[0].m_pTexture;
    ASSERT_EQ(tex->GetLevelCount(), 2u);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(tex->LockRect(1, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    DWORD level1[2];
    memcpy(level1, lr.pBits, sizeof level1);
    tex->UnlockRect(1);
    // 10 + 20 + 31 + 40 = 101, and 101 / 4 rounds down to 25, which is 0x19, in all four channels.
    EXPECT_EQ(level1[0], 0x19191919u);
    // Alpha is 514 / 4 = 128 (0x80). Red is 5 / 4, green 6 / 4 and blue 7 / 4, each of which
    // rounds down to 1.
    EXPECT_EQ(level1[1], 0x80010101u) << "(255 + 1 + 255 + 3) / 4, (0 + 2 + 0 + 3) / 4 ...";

    // 1-5-5-5, 8 x 2: four boxes with 4, 3, 2 and 1 pixels carrying the top bit.
    const WORD s = 0x8000;
    // White with the top bit, 0xFFFF. The 0x7FFF entries below are the same white without it, so
    // the boxes made of them differ in the top bit alone.
    const uint16_t white = s | 0x7FFF;
    // Box k takes texels 2k and 2k + 1 of both rows: reds 31, 1, 2, 3 in the first, three blues
    // and an empty texel in the second, two and then one marked white in the last two.
    const std::vector<uint16_t> px = {static_cast<uint16_t>(s | 31 << 10),
                                      static_cast<uint16_t>(s | 1 << 10),
                                      static_cast<uint16_t>(s | 31),
                                      static_cast<uint16_t>(s | 31),
                                      white,
                                      white,
                                      white,
                                      0x7FFF, // the bottom row:
                                      static_cast<uint16_t>(s | 2 << 10),
                                      static_cast<uint16_t>(s | 3 << 10),
                                      static_cast<uint16_t>(s | 31),
                                      0x0000,
                                      0x7FFF,
                                      0x7FFF,
                                      0x7FFF,
                                      0x7FFF};
    Write("Map/Textures/m16.txb", Txb1555(8, 2, px));
    // Both formats must filter alike. The second pass loads into slot 1 again, replacing the
    // texture of the first.
    for (DWORD format : {DWORD{D3DFMT_A1R5G5B5}, DWORD{D3DFMT_X1R5G5B5}}) {
        ASSERT_EQ(
            TerrainLoadTextureTxb(1, "Map\\Textures\\m16.txb", format, 2, w1.data(), w2.data()), 1);
        tex = pTerrain->m_aTexture[1].m_pTexture;
        ASSERT_EQ(tex->LockRect(1, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        WORD level[4];
        memcpy(level, lr.pBits, sizeof level);
        tex->UnlockRect(1);
        // 37 / 4 rounds down to 9, so the texel is 0x8000 | 9 << 10 = 0xA400.
        EXPECT_EQ(level[0], s | ((31 + 1 + 2 + 3) / 4) << 10) << format;
        // The sum is divided by 4 although only three texels carry the top bit: 93 / 4 = 23, not
        // 31. The unmarked texel here is black and adds nothing.
        EXPECT_EQ(level[1], s | ((31 + 31 + 31 + 0) / 4)) << "three of four: kept " << format;
        // All four texels of this box are white, yet the result is 0 and not merely white without
        // its top bit.
        EXPECT_EQ(level[2], 0) << "two of four: cut out " << format;
        EXPECT_EQ(level[3], 0) << "one of four: cut out " << format;
    }

    // The source is white throughout, so a filtered level 1 could not come out as 0.
    Write("Map/Textures/m4.txb", TxbArgb(2, 2, std::vector<uint32_t>(4, 0xFFFFFFFF)));
    ASSERT_EQ(
        TerrainLoadTextureTxb(2, "Map\\Textures\\m4.txb", D3DFMT_A4R4G4B4, 2, w1.data(), w2.data()),
        2);
    tex = pTerrain->m_aTexture[2].m_pTexture;
    ASSERT_EQ(tex->LockRect(1, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    WORD a4;
    memcpy(&a4, lr.pBits, 2);
    tex->UnlockRect(1);
    EXPECT_EQ(a4, 0) << "A4R4G4B4 levels stay as made";
}

// The refusals of the two slot loaders: pixel formats they do not take, a picture that cannot be
// used, and slot numbers outside the table. Each returns -1. After them comes what a good and then
// a failed load do to a slot.
TEST_F(TerrainLoadTest, SlotLoadersRefuseWhatTheyCannotTake) {
    std::vector<BYTE> w1(kImageBufferBytes), w2(kImageBufferBytes);
    Write("Map/Textures/p.tga", TgaTrueColor(2, 2, 32, std::vector<uint32_t>(4, 0xFFFFFFFF)));
    Write("Map/Textures/p.txb", Picture(2, 2, 0xFFFFFFFF));
    Write("Map/Textures/empty.txb", TxbRaw(0, 2, 3, ""));
    // The file is there and readable, so the format alone causes this refusal.
    EXPECT_EQ(TerrainLoadTextureTga(3, "Map\\Textures\\p.tga", D3DFMT_X1R5G5B5, 0), -1);
    EXPECT_EQ(TerrainLoadTextureTga(3, "Map\\Textures\\p.tga", D3DFMT_R5G6B5, 0), -1);
    EXPECT_EQ(
        TerrainLoadTextureTxb(3, "Map\\Textures\\p.txb", D3DFMT_X8R8G8B8, 0, w1.data(), w2.data()),
        -1);
    EXPECT_EQ(TerrainLoadTextureTxb(3, "Map\\Textures\\empty.txb", D3DFMT_A8R8G8B8, 0, w1.data(),
                                    w2.data()),
              -1);
    // -1 and 512 lie just outside the valid slots 0 to 511.
    EXPECT_EQ(TerrainLoadTextureTga(-1, "Map\\Textures\\p.tga", D3DFMT_A8R8G8B8, 0), -1);
    EXPECT_EQ(TerrainLoadTextureTga(512, "Map\\Textures\\p.tga", D3DFMT_A8R8G8B8, 0), -1);
    EXPECT_EQ(TerrainLoadTextureTga(3, "ab", D3DFMT_A8R8G8B8, 0), -1);
    // The loader puts its own ending on the path.
    EXPECT_EQ(TerrainLoadTextureTga(3, "Map\\Textures\\p.xyz", D3DFMT_A8R8G8B8, 0), 3);
    // The slot has to be in use at this point, or the failed load that follows would prove nothing
    // about clearing it.
    EXPECT_EQ(pTerrain->m_aTexture[3].m_bUsed, 1);
    // A failed load into a used slot leaves it empty.
    EXPECT_EQ(TerrainLoadTextureTga(3, "Map\\Textures\\missing.tga", D3DFMT_A8R8G8B8, 0), -1);
    EXPECT_EQ(pTerrain->m_aTexture[3].m_bUsed, 0);
    EXPECT_EQ(pTerrain->m_aTexture[3].m_pTexture, nullptr);
    // The texture that was in slot 3 has been released, and none of the refused loads left one
    // behind.
    EXPECT_EQ(LiveTextures(), 0);
}

// The light map: TGA or TXB in any case of the ending; anything else is no light map rather
// than a black one that would darken the whole floor.
TEST_F(TerrainLoadTest, LightMapEndings) {
    // The same picture is written in three file types, so S.bmp is turned down for its ending and
    // not because it is missing.
    Write("Map/S.tga", TgaTrueColor(2, 2, 32, std::vector<uint32_t>(4, 0xFF0000FF)));
    Write("Map/S.txb", Picture(2, 2, 0xFF0000FF));
    Write("Map/S.bmp", BmpTrueColor(2, 2, 32, std::vector<uint32_t>(4, 0xFF0000FF)));
    struct Case {
        const char* file;
        int loaded;
    } cases[] = {{"S.tga", 1}, {"S.txb", 1},         {"S.TXB", 1}, {"S.Tga", 1},
                 {"S.bmp", 0}, {"S.missing.txb", 0}, {"S", 0}};
    // The mesh names no textures, so a light map would go into slot 0. That is the slot checked
    // for a leftover blank in the failing cases.
    Mesh mesh;
    mesh.floor = {TerrainTestSquare(0, 0, 4, 1.0f)};
    for (const Case& c : cases) {
        LogClear();
        ASSERT_EQ(Load(mesh, c.file), 1u) << c.file << ": the map loads either way";
        EXPECT_EQ(pTerrain->m_bLightMap, c.loaded) << c.file;
        EXPECT_EQ(pTerrain->m_bLightMapSlotUsed, c.loaded) << c.file;
        if (c.loaded) {
            ASSERT_NE(pTerrain->m_pLightMapPixels, nullptr) << c.file;
            // Index 3 is the last pixel of the 2 x 2 picture, so the copy reaches the end.
            EXPECT_EQ(pTerrain->m_pLightMapPixels[3], 0xFF0000FFu) << c.file;
            EXPECT_TRUE(Log().empty()) << c.file;
        } else {
            EXPECT_EQ(pTerrain->m_iLightMapSlot, -1) << c.file;
            EXPECT_EQ(pTerrain->m_pLightMapPixels, nullptr) << c.file;
            EXPECT_EQ(Log(), std::vector<std::string>{"Terrain LightMap Texture Load Failed !"})
                << c.file;
            EXPECT_EQ(pTerrain->m_aTexture[0].m_bUsed, 0) << "no blank left behind " << c.file;
        }
    }
}

// What the terrain makes of the device's capabilities. They are taken in when the terrain is made,
// so each block sets them with TestD3DCaps, then calls TerrainRemake, and only then looks at the
// result.
TEST_F(TerrainLoadTest, DeviceCapabilities) {
    Write("Map/S.txb", Picture(2, 2, 0xFF0000FF));
    Mesh mesh;
    mesh.floor = {TerrainTestSquare(0, 0, 4, 1.0f)};
    EXPECT_EQ(pTerrain->m_bAlphaTest, 1);
    EXPECT_EQ(pTerrain->m_iBlendStages, 2u);
    EXPECT_EQ(pTerrain->m_iMipLevels, 0u);

    // Each block starts again from the full software capabilities, so changes made in one do not
    // carry over to the next.
    D3DCAPS8 caps = TestD3DSoftwareCaps(D3DDEVTYPE_HAL);
    caps.RasterCaps |= D3DPRASTERCAPS_MIPMAPLODBIAS;
    TestD3DCaps(&caps);
    TerrainRemake();
    EXPECT_EQ(pTerrain->m_iMipLevels, 2u);
    Write("Map/Textures/t.txb", Picture(4, 4, 0xFF0000FF));
    mesh.textures = {"t"};
    ASSERT_EQ(Load(mesh, "S.txb"), 1u);
    // A full chain for 4 x 4 would have 3 levels (4, 2, 1), so 2 shows that m_iMipLevels was
    // applied.
    EXPECT_EQ(pTerrain->m_aTexture[0].m_pTexture->GetLevelCount(), 2u);
    mesh.textures.clear();

    caps = TestD3DSoftwareCaps(D3DDEVTYPE_HAL);
    // Two independent cuts in one block: a single blend stage costs the light map, and the missing
    // GREATEREQUAL comparison costs the alpha test.
    caps.MaxTextureBlendStages = 1;
    caps.AlphaCmpCaps &= ~DWORD{D3DPCMPCAPS_GREATEREQUAL};
    TestD3DCaps(&caps);
    TerrainRemake();
    EXPECT_EQ(pTerrain->m_bAlphaTest, 0);
    ASSERT_EQ(Load(mesh, "S.txb"), 1u);
    // S.txb exists and loaded in the block before, so it is the device that rules the light map
    // out here, and the map still loads.
    EXPECT_EQ(pTerrain->m_bLightMap, 0) << "one blend stage has no room for the light map";
    EXPECT_EQ(pTerrain->m_iLightMapSlot, -1);

    caps = TestD3DSoftwareCaps(D3DDEVTYPE_HAL);
    // With no active lights the other features are given up too: the bias flag that gave 2 mip
    // levels above now gives 0, and the alpha test is off although its comparison was not removed.
    caps.MaxActiveLights = 0;
    caps.RasterCaps |= D3DPRASTERCAPS_MIPMAPLODBIAS;
    TestD3DCaps(&caps);
    TerrainRemake();
    EXPECT_EQ(pTerrain->m_bAlphaTest, 0);
    EXPECT_EQ(pTerrain->m_iMipLevels, 0u);
}

// Vertex and triangle counts at and past their limits. A patch whose count is refused is left
// empty, and the patch after it is still read from where it starts.
TEST_F(TerrainLoadTest, CountLimits) {
    // Makes n vertices in rows of 250, so 50000 fill 200 rows, and one triangle. Its corners 0, 1
    // and 251 lie at (0, 0), (1, 0) and (1, 1), so it has an area; n must be at least 252 for them
    // all to exist.
    auto grid = [](int n) {
        Patch p;
        for (int i = 0; i < n; ++i) {
            TerrainVertex v{};
            v.x = static_cast<float>(i % 250);
            v.y = static_cast<float>(i / 250);
            p.vertices.push_back(v);
        }
        p.triangles.push_back({0, 1, 251});
        return p;
    };
    struct Case {
        const char* what;
        int vertices;
        bool kept;
        bool logged;
    } cases[] = {{"50000 vertices", 50000, true, false},
                 {"50001 vertices", 50001, false, true},
                 {"no vertices", 0, false, true}};
    for (const Case& c : cases) {
        Mesh mesh;
        Patch p = c.vertices ? grid(c.vertices) : Patch{};
        // Even the patch without vertices has a triangle in the file, so the reader has bytes to
        // get past before the next patch.
        if (!c.vertices) p.triangles.push_back({0, 1, 2});
        // The plain square behind the patch under test is the marker: its 9 vertices and 8
        // triangles come out right only if reading went on at the proper byte.
        mesh.floor = {p, TerrainTestSquare(0, 0, 4, 1.0f)};
        LogClear();
        ASSERT_EQ(Load(mesh), 1u) << c.what;
        const Terrain& t = *pTerrain;
        EXPECT_EQ(t.m_pVertexFloor[0].m_iVertexNum, c.kept ? 50000u : 0u) << c.what;
        EXPECT_EQ(t.m_pVertexFloor[0].m_pVertex != nullptr, c.kept) << c.what;
        EXPECT_EQ(t.m_pMeshFloor[0] != nullptr, c.kept) << c.what;
        EXPECT_EQ(LogHas(Log(), "m_pVertexFloor[ i ].m_iVertexNum Amount Error !"), c.logged)
            << c.what;
        EXPECT_EQ(t.m_pVertexFloor[1].m_iVertexNum, 9u) << c.what;
        EXPECT_EQ(t.m_pPatchFloor[1].m_iTriangleNum, 8u) << c.what;
        EXPECT_NE(t.m_pMeshFloor[1], nullptr) << c.what;
    }

    // More than 50000 triangles count as none, silently; the next patch stays in step.
    Mesh mesh;
    Patch many = TerrainTestSquare(0, 0, 4, 1.0f);
    // One more than the limit. All of them name vertices that exist, so it is their number and not
    // their indices that empties the list.
    many.triangles.assign(50001, {0, 1, 4});
    mesh.floor = {many, TerrainTestSquare(4, 0, 4, 2.0f)};
    LogClear();
    ASSERT_EQ(Load(mesh), 1u);
    EXPECT_EQ(pTerrain->m_pPatchFloor[0].m_iTriangleNum, 0u);
    EXPECT_EQ(pTerrain->m_pVertexFloor[0].m_iVertexNum, 9u);
    EXPECT_EQ(pTerrain->m_pMeshFloor[0], nullptr) << "no triangles, no mesh";
    EXPECT_EQ(pTerrain->m_pPatchFloor[1].m_iTriangleNum, 8u);
    // Height 2 belongs to the second square, which shows that its own bytes were read and not the
    // rest of the first.
    EXPECT_EQ(pTerrain->m_pVertexFloor[1].m_pVertex[0].z, 2.0f);
    EXPECT_TRUE(Log().empty());
}

// Indices keep their low 16 bits; a triangle that then names a vertex its patch does not
// have is dropped, so neither the mesh nor the ground queries read past the vertices.
TEST_F(TerrainLoadTest, TriangleIndicesAreCheckedAgainstTheVertices) {
    // 4465 vertices, so the last index is 4464. That is what 70000 leaves in its low 16 bits
    // (70000 - 65536), which makes the same index good here and bad in the small patch.
    Patch big;
    for (int i = 0; i < 4465; ++i) {
        TerrainVertex v{};
        v.x = static_cast<float>(i);
        // y alternates between 0 and 1 so that the triangles below are not flat lines.
        v.y = static_cast<float>(i % 2);
        big.vertices.push_back(v);
    }
    big.triangles = {{0, 70000, 1}, {0, 1, 2}};
    Patch small = TerrainTestSquare(0, 0, 4, 1.0f);
    // The two bad triangles stand between good ones. 65545 - 65536 = 9 is just one past the last
    // vertex, 8, so it tests the edge of the check.
    small.triangles = {{0, 1, 4}, {0, 70000, 4}, {65545, 1, 4}, {3, 4, 8}};
    Mesh mesh;
    mesh.floor = {big};
    mesh.layer = {small};
    ASSERT_EQ(Load(mesh), 1u);
    const TerrainPatchRecord& b = pTerrain->m_pPatchFloor[0];
    ASSERT_EQ(b.m_iTriangleNum, 2u);
    EXPECT_EQ(b.m_pIndex[1], 4464u) << "70000 keeps 4464";
    const TerrainPatchRecord& s = pTerrain->m_pPatchLayer[0];
    // 70000 keeps 4464 and 65545 keeps 9, both past the 9 vertices: dropped.
    ASSERT_EQ(s.m_iTriangleNum, 2u);
    // The kept triangles close up: the fourth of the file moves to second place, in its old order
    // of corners.
    const DWORD want[6] = {0, 1, 4, 3, 4, 8};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(s.m_pIndex[i], want[i]) << i;
    EXPECT_EQ(MeshFaces(pTerrain->m_pMeshLayer[0]), 2u);
    // One line is logged per patch with its number of drops, and the floor patch, which lost none,
    // adds no line.
    EXPECT_EQ(Log(),
              std::vector<std::string>{"Terrain Layer Patch(0) Triangle Index Error: 2 dropped !"});
}

// Slot numbers the table does not have become "no texture"; 65535 and above stay as read.
TEST_F(TerrainLoadTest, PatchTextureSlots) {
    // 511 is the last slot of the table; 512 and 65534 are the ends of the range that turns into
    // 65535. 70000 stays whole, so slot numbers, unlike triangle indices, are not cut to 16 bits.
    // No textures are named, so 0 and 511 are kept even though those slots are empty.
    const uint32_t slots[] = {0, 511, 512, 65534, 65535, 70000};
    const uint32_t kept[] = {0, 511, 65535, 65535, 65535, 70000};
    Mesh mesh;
    for (uint32_t s : slots) {
        Patch p = TerrainTestSquare(0, 0, 4, 1.0f);
        p.texture = s;
        mesh.floor.push_back(p);
    }
    ASSERT_EQ(Load(mesh), 1u);
    for (size_t i = 0; i < std::size(slots); ++i)
        EXPECT_EQ(pTerrain->m_pPatchFloor[i].m_iTexture, kept[i]) << slots[i];
}

// 515 names are stored and 512 counted. The surplus ones must still be read past, or the floor
// patch behind them would be read from the wrong byte.
TEST_F(TerrainLoadTest, MoreThan512TexturesAreReadPast) {
    Mesh mesh;
    for (int i = 0; i < 514; ++i)
        mesh.textures.push_back(melwriter::TextureName("", 0));
    // This last name has real characters, so getting past it means honouring its length and not
    // just stepping over a count of 0.
    mesh.textures.push_back("x\\y.bmp");
    mesh.floor = {TerrainTestSquare(0, 0, 4, 1.0f)};
    Write("Map/TestShadow.txb", Picture(2, 2, 0xFF808080));
    ASSERT_EQ(Load(mesh, "TestShadow.txb"), 1u);
    EXPECT_EQ(pTerrain->m_iTextureNum, 512u);
    EXPECT_NE(pTerrain->m_pMeshFloor[0], nullptr);
    EXPECT_EQ(pTerrain->m_bLightMap, 0) << "no slot is left for the light map";
    EXPECT_TRUE(LogHas(Log(), "Terrain LightMap Texture Load Failed !"));
}

// A file whose counts or lengths run past its bytes fails the load with one line, and
// nothing of it is kept. Every case is cut from one good file.
TEST_F(TerrainLoadTest, BrokenFilesFailWithoutReadingPastTheirBytes) {
    Mesh mesh;
    mesh.textures = {"a", "bb"};
    mesh.floor = {TerrainTestSquare(0, 0, 4, 1.0f), TerrainTestSquare(4, 0, 4, 1.0f)};
    mesh.layer = {TerrainTestSquare(0, 4, 4, 1.0f)};
    const std::string good = melwriter::MelBytes(mesh);
    // Where the first patch starts: a 40-byte header, then each name as a 4-byte length and its
    // characters, 1 for \"a\" and 2 for \"bb\". The sum is 51.
    const size_t names = 40 + 4 + 1 + 4 + 2;
    // The size of one patch: a 72-byte block, 9 vertices of 40 bytes and 8 triangles of 32 bytes,
    // 688 in all. The vertex count sits at byte 32 of the block and the triangle count at byte 36.
    const size_t patch = 72 + 9 * 40 + 8 * 32;
    // Returns a copy of the good file with the 4 bytes at the given place overwritten. It uses
    // memcpy because places behind the names, such as 51 + 32 = 83, are not aligned.
    auto lie = [&](size_t at, uint32_t value) {
        std::string s = good;
        memcpy(&s[at], &value, 4);
        return s;
    };
    // 49999 and 40000 are below the limit of 50000, so only the check against the remaining bytes
    // can catch them. The huge counts test that check's arithmetic: in 32 bits, 0x80000000
    // triangles of 32 bytes would wrap to 0 and seem to fit.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"half a header", good.substr(0, 20)},
        {"header only", good.substr(0, 40)},
        {"inside a name", good.substr(0, 47)},
        {"name longer than the file", lie(44, 0x7FFFFFFF)},
        {"inside block A", good.substr(0, names + 20)},
        {"inside the vertices", good.substr(0, names + 72 + 100)},
        {"inside the triangles", good.substr(0, names + 72 + 360 + 31)},
        {"last patch cut", good.substr(0, good.size() - 1)},
        {"more floor patches than bytes", lie(8, 0x10000000)},
        {"all the patches there are and one", lie(12, 2)},
        {"vertex count lies", lie(names + 32, 49999)},
        {"triangle count lies", lie(names + 36, 40000)},
        {"refused vertex count runs past", lie(names + patch + 32, 0xFFFFFFFF)},
        {"refused triangle count runs past", lie(names + 36, 0x80000000)},
    };
    for (const Case& c : cases) {
        Write("Map/Broken.mel", c.bytes);
        LogClear();
        // TerrainLoad is called directly because the bytes are damaged by hand. The empty fourth
        // argument asks for no light map.
        EXPECT_EQ(TerrainLoad("Map\\Broken.mel", "Map\\Textures", "txb", "", "Map"), 0u) << c.what;
        const Terrain& t = *pTerrain;
        EXPECT_EQ(t.m_bLoaded, 0) << c.what;
        EXPECT_EQ(t.m_iFloorNum + t.m_iLayerNum + t.m_iTextureNum, 0u) << c.what;
        EXPECT_EQ(t.m_pVertexFloor, nullptr) << c.what;
        EXPECT_EQ(t.m_pMeshFloor, nullptr) << c.what;
        EXPECT_EQ(LiveMeshes(), 0) << c.what;
        EXPECT_EQ(LiveTextures(), 0) << c.what;
        // Looks for the one line instead of comparing the whole log, since the textures \"a\" and
        // \"bb\" do not exist either and may be reported as lost.
        EXPECT_TRUE(LogHas(Log(), "Terrain File Error: Map\\Broken.mel")) << c.what;
    }
    // The uncut bytes load from the same path, so the failures above come from the damage, and a
    // failed load does not stand in the way of a later one.
    Write("Map/Broken.mel", good);
    EXPECT_EQ(TerrainLoad("Map\\Broken.mel", "Map\\Textures", "txb", "", "Map"), 1u);
}

// A file that cannot be opened returns 0 like a broken one, but without the \"Terrain File Error\"
// line.
TEST_F(TerrainLoadTest, AMissingFileFailsWithoutALineOfItsOwn) {
    EXPECT_EQ(TerrainLoad("Map\\Nowhere.mel", "Map\\Textures", "txb", "", "Map"), 0u);
    EXPECT_EQ(pTerrain->m_bLoaded, 0);
    EXPECT_TRUE(Log().empty());
}

// A mesh that cannot be made, locked or cloned leaves its patch without one; the lock
// failures are logged in the team's own words, with the patch's index.
TEST_F(TerrainLoadTest, PatchesWithoutAMesh) {
    // Two patches, so the log must show the index going up and a failure in the first must not
    // stop the second from being tried.
    Mesh mesh;
    mesh.floor = {TerrainTestSquare(0, 0, 4, 1.0f), TerrainTestSquare(4, 0, 4, 1.0f)};
    struct Case {
        DWORD fail;
        // The lines expected in the log, in patch order. Failures to create or clone are silent,
        // so their lists are empty. The message bytes are written as escapes and compared byte for
        // byte.
        std::vector<std::string> log;
    } cases[] = {
        {TEST_MESH_CREATE, {}},
        {TEST_MESH_CLONE, {}},
        {TEST_MESH_LOCK_VB,
         {"\xBC\xD2\xAB\xAC(0) pVertex->Lock \xA5\xA2\xB1\xD1 !",
          "\xBC\xD2\xAB\xAC(1) pVertex->Lock \xA5\xA2\xB1\xD1 !"}},
        {TEST_MESH_LOCK_IB,
         {"\xBC\xD2\xAB\xAC(0) pIndex->Lock \xA5\xA2\xB1\xD1 !",
          "\xBC\xD2\xAB\xAC(1) pIndex->Lock \xA5\xA2\xB1\xD1 !"}},
    };
    for (const Case& c : cases) {
        TestD3DXMeshFail(c.fail);
        LogClear();
        ASSERT_EQ(Load(mesh), 1u) << c.fail;
        EXPECT_EQ(pTerrain->m_pMeshFloor[0], nullptr) << c.fail;
        EXPECT_EQ(pTerrain->m_pMeshFloor[1], nullptr) << c.fail;
        // When cloning or locking fails, a first mesh already exists, so 0 here means it was
        // released on the way out.
        EXPECT_EQ(LiveMeshes(), 0) << c.fail;
        // The patch records do not depend on the mesh, so the triangles stay when it cannot be
        // made.
        EXPECT_EQ(pTerrain->m_pPatchFloor[1].m_iTriangleNum, 8u) << "the queries still have it";
        EXPECT_EQ(Log(), c.log) << c.fail;
    }
}

// Loading twice and unloading twice leaves nothing behind (the address sanitizer's leak
// check covers the blocks, the counts below the textures and meshes).
TEST_F(TerrainLoadTest, LoadTwiceUnloadTwice) {
    Write("Map/Textures/a.txb", Picture(4, 4, 0xFF00FF00));
    Write("Map/TestShadow.txb", Picture(4, 4, 0xFF808080));
    Mesh mesh;
    mesh.textures = {"a"};
    mesh.floor = {TerrainTestSquare(0, 0, 4, 1.0f)};
    mesh.layer = {TerrainTestSquare(0, 4, 4, 1.0f)};
    // Unloading must work on a terrain that has never loaded a map.
    TerrainUnload(); // nothing loaded yet
    ASSERT_EQ(Load(mesh, "TestShadow.txb"), 1u);
    // The two textures are \"a\" and the light map; the two meshes are the floor patch and the
    // layer patch.
    EXPECT_EQ(LiveTextures(), 2);
    EXPECT_EQ(LiveMeshes(), 2);
    // Loads again without an unload in between. The counts stay at 2, so the load drops what the
    // previous one made.
    ASSERT_EQ(Load(mesh, "TestShadow.txb"), 1u);
    EXPECT_EQ(LiveTextures(), 2);
    EXPECT_EQ(LiveMeshes(), 2);
    TerrainUnload();
    // The second unload finds everything already released and must not release it again.
    TerrainUnload();
    EXPECT_EQ(LiveTextures(), 0);
    EXPECT_EQ(LiveMeshes(), 0);
    // Unloading empties the terrain but keeps the object, so its fields can still be read here and
    // it can be loaded again below.
    const Terrain& t = *pTerrain;
    EXPECT_EQ(t.m_bLoaded, 0);
    EXPECT_EQ(t.m_iLightMapSlot, -1);
    EXPECT_EQ(t.m_pLightMapPixels, nullptr);
    EXPECT_EQ(t.m_aFloorList, nullptr);
    EXPECT_EQ(t.m_iFloorNum + t.m_iLayerNum + t.m_iTextureNum, 0u);
    ASSERT_EQ(Load(mesh, "TestShadow.txb"), 1u); // and deleting a loaded terrain frees it all
}

} // namespace
