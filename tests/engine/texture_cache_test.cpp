// The texture cache on the software device: dispatch on the file ending, slots and groups,
// the bind memory per stage, the mip levels, and loads that fail leaving the slot empty.
#include "engine/texture_cache.h"
#include "platform/testing.h"
#include "tests/support/fixtures.h"
#include "tests/support/image_writers.h"
#include "tests/support/window_recorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace imagewriters;

namespace {

// Fixture that gives each test a fresh texture cache on its own device and scratch directory.
// SetUp builds window, Direct3D, device and cache in that order and publishes the cache through
// the global pTextureCache, which the TextureCache calls work on and the tests also read directly.
// Write puts image files on disk, the tests load them into slots, and Level, Stage and
// LiveTextures read back the pixels, the stage bindings and the number of textures alive. TearDown
// undoes it all and fails a test whose textures outlive the cache.
class TextureCacheTest : public ::testing::Test {
  protected:
    ScratchDir dir;
    HWND window = nullptr;
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    // Live object count taken with the device already created and the cache not yet, so a later
    // difference from it is due to textures made since.
    int liveBefore = 0;

    // The ASSERT macros leave SetUp at the first failure, but GoogleTest still runs TearDown,
    // which is why TearDown checks every pointer before it uses it.
    void SetUp() override {
        TestPlatformReset();
        window = RecorderWindowCreate("T");
        ASSERT_NE(window, nullptr);
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        D3DDISPLAYMODE mode;
        ASSERT_EQ(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), D3D_OK);
        D3DPRESENT_PARAMETERS pp = {};
        pp.BackBufferWidth = 64;
        pp.BackBufferHeight = 64;
        // In Direct3D 8 a windowed device needs a back buffer in the current display format, hence
        // the query of the display mode above.
        pp.BackBufferFormat = mode.Format;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.hDeviceWindow = window;
        pp.Windowed = TRUE;
        ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                    D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device),
                  D3D_OK);
        // Has to come after CreateDevice and before any texture is loaded, or the leak check in
        // TearDown would count the wrong objects.
        liveBefore = TestD3DLiveObjects();
        pTextureCache = TextureCacheCreate(device);
        ASSERT_NE(pTextureCache, nullptr);
        // The tests load by relative path, so the scratch directory is entered before any of them
        // runs.
        dir.Enter();
    }
    // Order matters here: the cache goes first while the device still exists, then the stages are
    // emptied, then the live count is compared, and only then is the device released.
    void TearDown() override {
        if (pTextureCache) {
            // Works on the global pointer, so a test that sets pTextureCache to null must put it
            // back, or its textures are never released and the check below is left to report them.
            TextureCacheClear();
            TextureCacheDelete(pTextureCache);
            pTextureCache = nullptr;
        }
        if (device) {
            // A stage holds its own reference to the texture set on it, so a texture still bound
            // would be counted as a leak even after the cache let go of it.
            for (DWORD s = 0; s < kD3DStageCount; ++s)
                device->SetTexture(s, nullptr);
            EXPECT_EQ(TestD3DLiveObjects(), liveBefore) << "a texture outlived the cache";
            device->Release();
        }
        if (d3d) d3d->Release();
        if (window) DestroyWindow(window);
        TestD3DReset();
        TestPlatformReset();
    }

    // Textures the device holds now, with every stage emptied first.
    int LiveTextures() {
        for (DWORD s = 0; s < kD3DStageCount; ++s)
            device->SetTexture(s, nullptr);
        // The stages were emptied directly on the device, so the cache's memory of what is bound
        // is reset too; otherwise the next bind of the same slot would be skipped and the stage
        // would stay empty.
        TextureCacheResetBind();
        return TestD3DLiveObjects() - liveBefore;
    }
    IDirect3DTexture8* Stage(DWORD stage) {
        IDirect3DTexture8* t = nullptr;
        device->GetTexture(stage, &t);
        if (t) t->Release(); // the cache keeps it alive; only its identity matters here
        return t;
    }
    // The pixels of one level, a 16-bit format's in the low half.
    std::vector<uint32_t> Level(int slot, UINT level) {
        IDirect3DTexture8* t = pTextureCache->m_pTexture[slot];
        D3DSURFACE_DESC desc;
        D3DLOCKED_RECT lr;
        std::vector<uint32_t> out;
        if (!t || FAILED(t->GetLevelDesc(level, &desc)) ||
            FAILED(t->LockRect(level, &lr, nullptr, D3DLOCK_READONLY)))
            return out;
        // Every format other than the two 32-bit ones is read as two bytes per pixel, so this
        // helper fits only those and the 16-bit formats.
        UINT bpp = desc.Format == D3DFMT_A8R8G8B8 || desc.Format == D3DFMT_X8R8G8B8 ? 4 : 2;
        for (UINT y = 0; y < desc.Height; ++y)
            for (UINT x = 0; x < desc.Width; ++x) {
                // Zeroed first because a 16-bit pixel fills only two of the four bytes; on a
                // little-endian machine those are the low half.
                uint32_t v = 0;
                // Rows are stepped by Pitch, since a locked row may be longer than Width * bpp.
                memcpy(&v, static_cast<BYTE*>(lr.pBits) + y * lr.Pitch + x * bpp, bpp);
                out.push_back(v);
            }
        t->UnlockRect(level);
        return out;
    }
    void Write(const std::string& name, const std::string& bytes) { dir.Write(name, bytes); }
};

// The alpha values 0xFF, 0x7F, 0x80 and 0x00 lie on both sides of the point where a one-bit alpha
// switches: 0x7F becomes clear and 0x80 becomes opaque.
const std::vector<uint32_t> kArgb = {0xFF102030, 0x7FFF0000, 0x8000FF00, 0x00FFFFFF};

} // namespace

TEST_F(TextureCacheTest, ConstructionStartsEmpty) {
    TextureCache* c = pTextureCache;
    EXPECT_EQ(c->m_pDevice, device);
    EXPECT_EQ(c->m_dwPool, static_cast<DWORD>(D3DPOOL_MANAGED));
    EXPECT_NE(c->m_pFileBuffer, nullptr);
    EXPECT_NE(c->m_pPixelBuffer, nullptr);
    for (int b : c->m_iBound)
        EXPECT_EQ(b, kTextureNoSlot);
    for (int i = 0; i < kTextureSlots; ++i) {
        EXPECT_EQ(c->m_dwLoaded[i], 0u);
        EXPECT_EQ(c->m_pTexture[i], nullptr);
        EXPECT_EQ(c->m_szName[i][0], 0);
    }
}

// Loads one file per ending and checks slot order, converted pixels and the recorded fields. Slots
// are handed out from 0 upwards, so each return value is also the index used in the checks below.
TEST_F(TextureCacheTest, TheEndingPicksTheReader) {
    Write("Texture/A.tga", TgaTrueColor(2, 2, 32, kArgb));
    Write("Texture/B.txb", TxbArgb(2, 2, kArgb));
    Write("Texture/C.pcx", Pcx24(2, 1, {0xFF0000, 0x070707}));
    Write("Texture/D.bmp", BmpTrueColor(3, 1, 24, {0x102030, 0x405060, 0x708090}));
    Write("Texture/E.bmp", BmpArgbBitFields(1, 1, {0x80102030}));

    EXPECT_EQ(TextureCacheLoad("Texture\\A.tga", D3DFMT_A1R5G5B5, 3), 0);
    // The case differs from the name written above: the file is still found, and the slot keeps
    // the path as the caller spelled it.
    EXPECT_EQ(TextureCacheLoad("texture\\b.txb", D3DFMT_A8R8G8B8, 2), 1);
    EXPECT_EQ(TextureCacheLoad("Texture\\C.pcx", D3DFMT_A1R5G5B5, 1), 2);
    EXPECT_EQ(TextureCacheLoad("Texture\\D.bmp", D3DFMT_A1R5G5B5, 0), 3);
    EXPECT_EQ(TextureCacheLoad("Texture\\E.bmp", D3DFMT_A1R5G5B5, 0), 4);

    TextureCache* c = pTextureCache;
    // Each channel keeps its top five bits and alpha its top bit. 0xFF102030 gives red 0x10 >> 3 =
    // 2, green 0x20 >> 3 = 4, blue 0x30 >> 3 = 6 with the alpha bit set; 0x7FFF0000 loses the
    // alpha bit and gives 0x7C00.
    EXPECT_EQ(Level(0, 0),
              (std::vector<uint32_t>{0x8000 | (2 << 10) | (4 << 5) | 6, 0x7C00, 0x83E0, 0x7FFF}));
    EXPECT_EQ(Level(1, 0), kArgb);
    // Red comes out opaque, 0x8000 | 0x7C00 = 0xFC00. For 0x070707 each channel is 7 >> 3 = 0, and
    // the resulting black has its alpha bit clear, so it is transparent.
    EXPECT_EQ(Level(2, 0), (std::vector<uint32_t>{0xFC00, 0x0000}));
    // A bitmap takes its format from the file: X8R8G8B8, or A8R8G8B8 with an alpha mask.
    EXPECT_EQ(Level(3, 0), (std::vector<uint32_t>{0xFF102030, 0xFF405060, 0xFF708090}));
    EXPECT_EQ(Level(4, 0), std::vector<uint32_t>{0x80102030});
    EXPECT_EQ(c->m_dwFormat[3], static_cast<DWORD>(D3DFMT_X8R8G8B8));
    EXPECT_EQ(c->m_dwFormat[4], static_cast<DWORD>(D3DFMT_A8R8G8B8));

    const DWORD groups[] = {3, 2, 1, 0, 0};
    const DWORD widths[] = {2, 2, 2, 3, 1};
    const char* names[] = {"Texture\\A.tga", "texture\\b.txb", "Texture\\C.pcx", "Texture\\D.bmp",
                           "Texture\\E.bmp"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(c->m_dwLoaded[i], 1u) << i;
        EXPECT_EQ(c->m_dwGroup[i], groups[i]) << i;
        EXPECT_EQ(c->m_dwWidth[i], widths[i]) << i;
        EXPECT_STREQ(c->m_szName[i], names[i]);
        EXPECT_EQ(c->m_pTexture[i]->GetLevelCount(), 1u) << "plain loads make the top level only";
    }
    EXPECT_EQ(c->m_dwHeight[0], 2u);
    EXPECT_EQ(c->m_dwFormat[0], static_cast<DWORD>(D3DFMT_A1R5G5B5));
}

TEST_F(TextureCacheTest, EndingsThatAreNotReadTouchNoSlot) {
    Write("Texture/A.TXB", TxbArgb(2, 2, kArgb));
    Write("Texture/A.txb", TxbArgb(2, 2, kArgb));
    Write("Texture/A.png", "x");
    const std::string tooLong = "Texture\\" + std::string(600, 'a') + ".txb";
    // In turn: an upper-case ending, an ending with no reader, a path shorter than an ending, an
    // empty path, and one over 600 characters long.
    const char* paths[] = {"Texture\\A.TXB", "Texture\\A.png", "xb", "", tooLong.c_str()};
    for (const char* p : paths)
        EXPECT_EQ(TextureCacheLoad(p, D3DFMT_A8R8G8B8, 2), -1) << p;
    EXPECT_EQ(TextureCacheLoad(nullptr, D3DFMT_A8R8G8B8, 2), -1);
    // The loader with mip levels has no PCX reader, so this ending is refused there although the
    // plain loader accepts it.
    EXPECT_EQ(TextureCacheLoadMipmapped("Texture\\A.pcx", D3DFMT_A8R8G8B8, 2, 3), -1);
    // A load that gets past the ending check leaves its format in the slot even when it fails, so
    // a format of 0 everywhere shows that these calls stopped earlier.
    for (int i = 0; i < kTextureSlots; ++i)
        EXPECT_EQ(pTextureCache->m_dwFormat[i], 0u);
    // The upper-case ending fails even though the file is found whatever the case: the
    // ending is compared as written.
    EXPECT_EQ(TextureCacheLoad("Texture\\A.txb", D3DFMT_A8R8G8B8, 2), 0);
}

TEST_F(TextureCacheTest, ALongPathLoadsAndKeepsTheFirst255Characters) {
    std::string part(100, 'd');
    Write(part + "/" + part + "/" + part + "/T.tga", TgaTrueColor(1, 1, 32, {0xFF010203}));
    // The path is 3 * 101 + 5 = 308 characters long. The stored name is cut after 255, inside the
    // third directory name, so the load cannot have relied on the stored copy to open the file.
    std::string path = part + "\\" + part + "\\" + part + "\\T.tga";
    ASSERT_EQ(TextureCacheLoad(path.c_str(), D3DFMT_A8R8G8B8, 0), 0);
    EXPECT_EQ(std::string(pTextureCache->m_szName[0]), path.substr(0, 255));
}

// Slots 0 to 4 get groups 0, 2, 3, 2 and 1, so releasing group 2 has to free two slots that are
// not neighbours and leave those around them alone.
TEST_F(TextureCacheTest, SlotsGroupsAndRelease) {
    Write("T.tga", TgaTrueColor(2, 2, 32, kArgb));
    // Loading the same path twice fills two slots.
    EXPECT_EQ(TextureCacheLoad("T.tga", D3DFMT_A8R8G8B8, 0), 0);
    EXPECT_EQ(TextureCacheLoad("T.tga", D3DFMT_A8R8G8B8, 2), 1);
    EXPECT_EQ(TextureCacheLoad("T.tga", D3DFMT_A8R8G8B8, 3), 2);
    EXPECT_EQ(TextureCacheLoad("T.tga", D3DFMT_A8R8G8B8, 2), 3);
    EXPECT_EQ(TextureCacheLoad("T.tga", D3DFMT_A1R5G5B5, 1), 4);
    EXPECT_EQ(LiveTextures(), 5);

    TextureCacheReleaseGroup(2);
    TextureCache* c = pTextureCache;
    EXPECT_EQ(LiveTextures(), 3);
    for (int slot : {1, 3}) {
        EXPECT_EQ(c->m_dwLoaded[slot], 0u);
        EXPECT_EQ(c->m_pTexture[slot], nullptr);
        EXPECT_EQ(c->m_szName[slot][0], 0);
        EXPECT_EQ(c->m_dwWidth[slot], 0u);
        EXPECT_EQ(c->m_dwHeight[slot], 0u);
        EXPECT_EQ(c->m_dwGroup[slot], 2u); // format and group stay in the free slot
        EXPECT_EQ(c->m_dwFormat[slot], static_cast<DWORD>(D3DFMT_A8R8G8B8));
    }
    for (int slot : {0, 2, 4})
        EXPECT_EQ(c->m_dwLoaded[slot], 1u);
    // The next load takes the lowest freed slot.
    EXPECT_EQ(TextureCacheLoad("T.tga", D3DFMT_A8R8G8B8, 3), 1);
    // Frees slot 1, just refilled under group 3, together with slot 2, which had that group from
    // the start. Slots 0 and 4 remain for the clear below.
    TextureCacheReleaseGroup(3);
    EXPECT_EQ(c->m_dwLoaded[1], 0u);
    EXPECT_EQ(c->m_dwLoaded[2], 0u);
    // The result is 0 although two textures were still loaded, so it does not count what was
    // released.
    EXPECT_EQ(TextureCacheClear(), 0);
    EXPECT_EQ(LiveTextures(), 0);
    for (int i = 0; i < kTextureSlots; ++i)
        EXPECT_EQ(c->m_dwLoaded[i], 0u);
}

// Fills the table to its last slot; the load after that returns -1 instead of replacing an older
// texture, and releasing the group makes slot 0 available again.
TEST_F(TextureCacheTest, AFullCacheRefusesFurtherLoads) {
    Write("T.txb", TxbArgb(1, 1, {1}));
    for (int i = 0; i < kTextureSlots; ++i)
        ASSERT_EQ(TextureCacheLoad("T.txb", D3DFMT_A8R8G8B8, 1), i);
    EXPECT_EQ(TextureCacheLoad("T.txb", D3DFMT_A8R8G8B8, 1), -1);
    TextureCacheReleaseGroup(1);
    EXPECT_EQ(TextureCacheLoad("T.txb", D3DFMT_A8R8G8B8, 1), 0);
}

TEST_F(TextureCacheTest, FailedLoadsLeaveTheSlotEmptyAndGroupsUnchanged) {
    std::string txb = TxbArgb(2, 2, kArgb);
    std::string tga = TgaTrueColor(2, 2, 32, kArgb);
    Write("Ok.tga", tga);
    // Files that are damaged in one way each: cut short, a wrong signature, or header values that
    // the loader refuses.
    Write("CutTxb.txb", txb.substr(0, txb.size() - 5));
    Write("NoMagic.txb", "TXC" + txb.substr(3));
    // The 16 bytes are exactly 2 * 2 pixels of four bytes, so the size fits and the type 9 is what
    // sets this file apart.
    Write("Type9.txb", TxbRaw(2, 2, 9, ZlibCompress(std::string(16, 'a'))));
    Write("Huge.txb", TxbRaw(2000, 2000, 3, ZlibCompress(std::string(16, 'a'))));
    Write("CutTga.tga", tga.substr(0, tga.size() - 1));
    // A TGA header is 18 bytes, so substr(18) is the pixel data alone. It holds 2 x 2 pixels
    // behind a header that claims 2 x 900.
    Write("Tall.tga", TgaHeaderBytes(0, 0, 2, 0, 0, 2, 900, 32) + tga.substr(18));
    Write("Zero.tga", TgaHeaderBytes(0, 0, 2, 0, 0, 0, 0, 32));
    // Image type 10 is run-length encoded true colour in TGA; the uncompressed type 2 is the one
    // used by the other headers here.
    Write("Rle.tga", TgaHeaderBytes(0, 0, 10, 0, 0, 2, 2, 32) + tga.substr(18));
    // A PCX header takes 128 bytes, so one byte of image data is left.
    Write("Cut.pcx", Pcx24(2, 2, {1, 2, 3, 4}).substr(0, 129));
    Write("Cut.bmp", BmpTrueColor(2, 2, 24, {1, 2, 3, 4}).substr(0, 60));
    Write("Short", "");

    ASSERT_EQ(TextureCacheLoad("Ok.tga", D3DFMT_A8R8G8B8, 2), 0);
    ASSERT_EQ(TextureCacheLoad("Ok.tga", D3DFMT_A8R8G8B8, 3), 1);
    // Gives slot 1 a group that the failing loads below do not ask for, so a failed load that
    // wrote its own group 1 would show.
    TextureCacheReleaseGroup(3); // slot 1 is free with group 3

    // The two Ok.tga entries fail for their format, not their content: the same file loads as
    // A8R8G8B8 above.
    struct Case {
        const char* path;
        DWORD format;
    } cases[] = {
        {"Missing.tga", D3DFMT_A8R8G8B8}, {"CutTxb.txb", D3DFMT_A8R8G8B8},
        {"NoMagic.txb", D3DFMT_A8R8G8B8}, {"Type9.txb", D3DFMT_A1R5G5B5},
        {"Huge.txb", D3DFMT_A8R8G8B8},    {"CutTga.tga", D3DFMT_A8R8G8B8},
        {"Tall.tga", D3DFMT_A8R8G8B8},    {"Zero.tga", D3DFMT_A8R8G8B8},
        {"Rle.tga", D3DFMT_A8R8G8B8},     {"Ok.tga", D3DFMT_R5G6B5},
        {"Ok.tga", D3DFMT_X1R5G5B5},      {"Cut.pcx", D3DFMT_A1R5G5B5},
        {"Cut.bmp", D3DFMT_A8R8G8B8},     {"Missing.pcx", D3DFMT_A1R5G5B5},
    };
    TextureCache* c = pTextureCache;
    for (const Case& k : cases) {
        // Slot 1 is the lowest free one, so each attempt works in it. After both loaders have
        // failed, slots 0, 1 and 2 must still show groups 2, 3 and 0, and the only live texture is
        // the one in slot 0.
        EXPECT_EQ(TextureCacheLoad(k.path, k.format, 1), -1) << k.path;
        EXPECT_EQ(TextureCacheLoadMipmapped(k.path, k.format, 1, 4), -1) << k.path;
        EXPECT_EQ(c->m_dwLoaded[1], 0u) << k.path;
        EXPECT_EQ(c->m_pTexture[1], nullptr) << k.path;
        EXPECT_EQ(c->m_dwGroup[0], 2u) << k.path;
        EXPECT_EQ(c->m_dwGroup[1], 3u) << k.path;
        EXPECT_EQ(c->m_dwGroup[2], 0u) << k.path;
        EXPECT_EQ(LiveTextures(), 1) << k.path;
    }
    // The attempt's format and header size stay in the free slot.
    EXPECT_EQ(TextureCacheLoad("Tall.tga", D3DFMT_A8R8G8B8, 1), -1);
    // Width and height are taken from the header before the load fails, so these fields mean
    // something only while m_dwLoaded is set.
    EXPECT_EQ(c->m_dwWidth[1], 2u);
    EXPECT_EQ(c->m_dwHeight[1], 900u);
    EXPECT_EQ(c->m_dwFormat[1], static_cast<DWORD>(D3DFMT_A8R8G8B8));
}

TEST_F(TextureCacheTest, WithoutTheWorkBlocksTxbAndPcxFail) {
    Write("T.txb", TxbArgb(1, 1, {1}));
    Write("T.pcx", Pcx24(1, 1, {0xFFFFFF}));
    Write("T.tga", TgaTrueColor(1, 1, 32, {1}));
    GlobalFree(pTextureCache->m_pPixelBuffer);
    // Cleared after the free so that neither the loads below nor the deletion in TearDown sees a
    // pointer to freed memory.
    pTextureCache->m_pPixelBuffer = nullptr;
    EXPECT_EQ(TextureCacheLoad("T.txb", D3DFMT_A8R8G8B8, 0), -1);
    EXPECT_EQ(TextureCacheLoad("T.pcx", D3DFMT_A1R5G5B5, 0), -1);
    // The TGA path does without the pixel buffer, so it still succeeds and takes slot 0, which the
    // two failed loads left free.
    EXPECT_EQ(TextureCacheLoad("T.tga", D3DFMT_A8R8G8B8, 0), 0);
}

// Takes away first the cache and then its device. Loads give -1, binds and the clear give 0, and
// the calls without a result just have to return.
TEST_F(TextureCacheTest, NoCacheOrNoDevice) {
    Write("T.tga", TgaTrueColor(1, 1, 32, {1}));
    TextureCache* kept = pTextureCache;
    pTextureCache = nullptr;
    EXPECT_EQ(TextureCacheLoad("T.tga", D3DFMT_A8R8G8B8, 0), -1);
    EXPECT_EQ(TextureCacheBind(0, 0), 0);
    TextureCacheResetBind();
    TextureCacheReleaseGroup(0);
    EXPECT_EQ(TextureCacheClear(), 0);
    // Put back before the device is removed, because the second half and TearDown both need the
    // cache.
    pTextureCache = kept;
    kept->m_pDevice = nullptr;
    EXPECT_EQ(TextureCacheLoad("T.tga", D3DFMT_A8R8G8B8, 0), -1);
    // Calls the TGA reader directly, without the dispatch on the ending, to show that it checks
    // for the device itself.
    EXPECT_EQ(TextureCacheLoadTga("T.tga", D3DFMT_A8R8G8B8), -1);
    EXPECT_EQ(TextureCacheBind(0, 0), 0);
    kept->m_pDevice = device;
}

TEST_F(TextureCacheTest, BindSetsEachStageOnceUntilReset) {
    Write("T.tga", TgaTrueColor(1, 1, 32, {1}));
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(TextureCacheLoad("T.tga", D3DFMT_A8R8G8B8, 0), i);
    TextureCache* c = pTextureCache;
    IDirect3DTexture8* five = c->m_pTexture[5];
    IDirect3DTexture8* other = c->m_pTexture[0];

    EXPECT_EQ(TextureCacheBind(0, 5), 1);
    EXPECT_EQ(Stage(0), five);
    // A second bind of the same slot does not reach the device: what other code set
    // directly stays until the memory is reset.
    device->SetTexture(0, other);
    EXPECT_EQ(TextureCacheBind(0, 5), 1);
    EXPECT_EQ(Stage(0), other);
    TextureCacheResetBind();
    for (int b : c->m_iBound)
        EXPECT_EQ(b, kTextureNoSlot);
    EXPECT_EQ(TextureCacheBind(0, 5), 1);
    EXPECT_EQ(Stage(0), five);

    // Each stage has its own memory: slot 5 on stage 0 does not stand for stage 1.
    EXPECT_EQ(TextureCacheBind(1, 5), 1);
    EXPECT_EQ(Stage(1), five);
    EXPECT_EQ(c->m_iBound[0], 5);
    EXPECT_EQ(c->m_iBound[1], 5);

    // An empty slot sets no texture on the stage, and the stage is known to hold none: the
    // next bind of slot 5 sets it again.
    EXPECT_EQ(TextureCacheBind(0, -1), 0);
    EXPECT_EQ(Stage(0), nullptr);
    EXPECT_EQ(Stage(1), five);
    EXPECT_EQ(TextureCacheBind(0, 5), 1);
    EXPECT_EQ(Stage(0), five);
    EXPECT_EQ(TextureCacheBind(0, 100), 0); // a slot that holds nothing
    EXPECT_EQ(Stage(0), nullptr);
    EXPECT_EQ(TextureCacheBind(0, 5000), 0); // past the table
    EXPECT_EQ(Stage(0), nullptr);

    // A stage outside 0..7 empties stage 0.
    EXPECT_EQ(TextureCacheBind(1, 5), 1);
    EXPECT_EQ(TextureCacheBind(0, 5), 1);
    EXPECT_EQ(TextureCacheBind(8, 5), 0);
    EXPECT_EQ(Stage(0), nullptr);
    EXPECT_EQ(Stage(1), five);
    EXPECT_EQ(TextureCacheBind(0, 5), 1);
    EXPECT_EQ(TextureCacheBind(-1, 5), 0);
    EXPECT_EQ(Stage(0), nullptr);
    // Stage 7 is the last valid one and must bind normally, which sets the edge against stage 8
    // above.
    EXPECT_EQ(TextureCacheBind(7, 4), 1);
    EXPECT_EQ(Stage(7), c->m_pTexture[4]);
}

// Both files land in slot 0, so the slot number alone cannot tell them apart. Releasing the group
// must also drop the stage's memory of slot 0, or the second bind would be taken for a repeat and
// never reach the device.
TEST_F(TextureCacheTest, ASlotFilledAgainAfterItsReleaseIsBoundAnew) {
    Write("A.tga", TgaTrueColor(1, 1, 32, {0xFF0000FF}));
    Write("B.tga", TgaTrueColor(1, 1, 32, {0xFFFF0000}));
    ASSERT_EQ(TextureCacheLoad("A.tga", D3DFMT_A8R8G8B8, 2), 0);
    EXPECT_EQ(TextureCacheBind(0, 0), 1);
    TextureCacheReleaseGroup(2);
    ASSERT_EQ(TextureCacheLoad("B.tga", D3DFMT_A8R8G8B8, 2), 0);
    EXPECT_EQ(TextureCacheBind(0, 0), 1);
    EXPECT_EQ(Stage(0), pTextureCache->m_pTexture[0]);
    EXPECT_EQ(Level(0, 0), std::vector<uint32_t>{0xFFFF0000});
}

TEST_F(TextureCacheTest, ALoadedSlotWithoutItsTextureBindsNothingAndIsFreed) {
    Write("A.tga", TgaTrueColor(1, 1, 32, {1}));
    ASSERT_EQ(TextureCacheLoad("A.tga", D3DFMT_A8R8G8B8, 0), 0);
    TextureCache* c = pTextureCache;
    // Gives up the cache's reference before the pointer is cleared, which keeps the live count in
    // TearDown right. m_dwLoaded stays 1, so the slot now claims a texture it does not have.
    c->m_pTexture[0]->Release();
    c->m_pTexture[0] = nullptr;
    EXPECT_EQ(TextureCacheBind(0, 0), 0);
    EXPECT_EQ(Stage(0), nullptr);
    // The failed bind itself marked the slot as free, which is why the next load gets slot 0
    // again.
    EXPECT_EQ(c->m_dwLoaded[0], 0u);
    EXPECT_EQ(TextureCacheLoad("A.tga", D3DFMT_A8R8G8B8, 0), 0);
}

TEST_F(TextureCacheTest, MipLevelsAverageEachBlock) {
    // 4 x 2, A8R8G8B8: level 1 is 2 x 1, level 2 is 1 x 1 (the chain stops there whatever
    // number was asked for).
    std::vector<uint32_t> argb = {0xFF000000, 0xFF040404, 0x80102030, 0x00000000,
                                  0xFF080808, 0xFF0C0C0D, 0x80102030, 0x04030201};
    Write("M.tga", TgaTrueColor(4, 2, 32, argb));
    Write("M.txb", TxbArgb(4, 2, argb));
    // Asks for 9 levels and gets 3, while the next call asks for 2 and gets 2: the number is an
    // upper limit.
    int tga = TextureCacheLoadMipmapped("M.tga", D3DFMT_A8R8G8B8, 1, 9);
    int txb = TextureCacheLoadMipmapped("M.txb", D3DFMT_A8R8G8B8, 1, 2);
    ASSERT_EQ(tga, 0);
    ASSERT_EQ(txb, 1);
    EXPECT_EQ(pTextureCache->m_dwGroup[0], 1u);
    EXPECT_EQ(pTextureCache->m_pTexture[tga]->GetLevelCount(), 3u);
    EXPECT_EQ(pTextureCache->m_pTexture[txb]->GetLevelCount(), 2u);
    EXPECT_EQ(Level(tga, 0), argb);
    // Each channel's sum over the block divided by 4, truncated.
    const std::vector<uint32_t> level1 = {0xFF060606, 0x41081018};
    EXPECT_EQ(Level(tga, 1), level1);
    EXPECT_EQ(Level(txb, 1), level1);
    // The 1 x 1 level comes from the 2 x 1 one: its missing row repeats the one there is.
    EXPECT_EQ(Level(tga, 2), std::vector<uint32_t>{0xA0070B0F});
}

// With one-bit alpha a block is decided by count: three or four opaque pixels give an opaque
// average, two or fewer give 0. Channels are widened to eight bits by a factor of 8, averaged, and
// cut back to five.
TEST_F(TextureCacheTest, MipLevelsOfA1R5G5B5KeepMostlyTransparentBlocksClear) {
    // Blocks (2 x 2) of level 0, by their opaque count: 4, 3, 2 and 1.
    auto px = [](bool opaque, int r, int g, int b) {
        return static_cast<uint32_t>((opaque ? 0x8000 : 0) | (r << 10) | (g << 5) | b);
    };
    // Starts as all zeros, so pixels that are not put below, such as the other three of block 3,
    // are transparent black.
    std::vector<uint32_t> p(8 * 2);
    auto put = [&](int x, int y, uint32_t v) { p[y * 8 + x] = v; };
    // Block 0: four opaque pixels, red 1, 2, 3, 5 -> (8 + 16 + 24 + 40) / 4 = 22 -> 2.
    put(0, 0, px(true, 1, 31, 0)), put(1, 0, px(true, 2, 31, 0));
    put(0, 1, px(true, 3, 31, 0)), put(1, 1, px(true, 5, 31, 0));
    // Block 1: three opaque; the clear one's colour still counts in the average.
    put(2, 0, px(true, 4, 4, 4)), put(3, 0, px(true, 4, 4, 4));
    // Red: (3 * 32 + 64) / 4 = 40 -> 5. Green: (3 * 32 + 0) / 4 = 24 -> 3. Blue: (3 * 32 + 248) /
    // 4 = 86 -> 10.
    put(2, 1, px(true, 4, 4, 4)), put(3, 1, px(false, 8, 0, 31));
    // Block 2: two opaque -> transparent black.
    put(4, 0, px(true, 31, 31, 31)), put(5, 0, px(true, 31, 31, 31));
    put(4, 1, px(false, 31, 31, 31)), put(5, 1, px(false, 0, 0, 0));
    // Block 3: one opaque.
    put(6, 0, px(true, 31, 0, 0));
    Write("M.tga", TgaTrueColor(8, 2, 16, p));
    int slot = TextureCacheLoadMipmapped("M.tga", D3DFMT_A1R5G5B5, 0, 2);
    ASSERT_EQ(slot, 0);
    EXPECT_EQ(Level(slot, 0), p);
    EXPECT_EQ(Level(slot, 1),
              (std::vector<uint32_t>{px(true, 2, 31, 0), px(true, 5, 3, 10), 0, 0}));
}

TEST_F(TextureCacheTest, OtherFormatsAndOneLevelGetNoMipChain) {
    Write("M.txb", TxbArgb(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF)));
    // A4R4G4B4 is accepted, but only the top level is made although three were asked for; the load
    // does not fail over it.
    int a4 = TextureCacheLoadMipmapped("M.txb", D3DFMT_A4R4G4B4, 0, 3);
    int one = TextureCacheLoadMipmapped("M.txb", D3DFMT_A8R8G8B8, 0, 1);
    // A level count of 0 gives one level here, unlike in Direct3D's own CreateTexture, where 0
    // asks for the full chain.
    int none = TextureCacheLoadMipmapped("M.txb", D3DFMT_A8R8G8B8, 0, 0);
    ASSERT_GE(a4, 0);
    ASSERT_GE(one, 0);
    ASSERT_GE(none, 0);
    EXPECT_EQ(pTextureCache->m_pTexture[a4]->GetLevelCount(), 1u);
    EXPECT_EQ(pTextureCache->m_pTexture[one]->GetLevelCount(), 1u);
    EXPECT_EQ(pTextureCache->m_pTexture[none]->GetLevelCount(), 1u);
    EXPECT_EQ(Level(a4, 0), std::vector<uint32_t>(16, 0xFFFF));
    Write("M.bmp", BmpTrueColor(1, 1, 24, {1}));
    // Bitmaps, like PCX files, are refused by the loader with mip levels, even though the plain
    // loader reads them.
    EXPECT_EQ(TextureCacheLoadMipmapped("M.bmp", D3DFMT_A8R8G8B8, 0, 3), -1);
}
