// The character previews: each slot's figure built from its own body, head, tail and helmet
// sets (their quads, and the pixels of the select screen on the software device), parts
// left out where a set is missing, empty, lying or has no time, and record bytes outside
// their tables drawing nothing of their part.
#include "engine/engine.h"
#include "engine/stage_states.h"
#include "engine/text_renderer.h"
#include "engine/texture_cache.h"
#include "net/lobby.h"
#include "platform/testing.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/support/d3d_fixture.h"
#include "tests/support/image_writers.h"
#include "tests/support/png_writer.h"
#include "tests/support/state_fixture.h"
#include "tests/support/world_fixture.h"
#include "tools/demodata/sprite_set_writer.h"
#include "ui/char_preview.h"
#include "ui/interface_sprites.h"
#include "ui/lobby.h"
#include "ui/ui.h"
#include "world/sprite_set.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using imagewriters::TxbArgb;

// Flat colours that A1R5G5B5 keeps exactly (five bits a channel).
constexpr DWORD kRed = 0xF80000, kYellow = 0xF8F800, kMagenta = 0xF800F8, kGreen = 0x00F800,
                kCyan = 0x00F8F8, kBlue = 0x0000F8, kWhite = 0xF8F8F8, kOrange = 0xF88000;
constexpr DWORD kPanel = 0x000000; // the synthetic login atlas is black

// The parts' shapes in their sets' space: a body of 40 x 80 standing on the origin with its
// neck at (0, -62) and its helmet point at (0, -84); a head of 24 x 24 on the neck; a tail
// wider than the body below the neck; a helmet of 30 x 12 on the helmet point.
SpriteFrameRecord BodyFrame(WORD duration = 10) {
    SpriteFrameRecord f = SpriteFrameMake(0, 0, 40, 80, -20, -80, duration, 0, 0, -62);
    f.m_fAttachX = 0, f.m_fAttachY = -84;
    return f;
}
SpriteFrameRecord HeadFrame(WORD duration = 10) {
    return SpriteFrameMake(0, 0, 24, 24, -12, -20, duration);
}
SpriteFrameRecord TailFrame() {
    return SpriteFrameMake(0, 0, 60, 10, -30, 10, 10);
}
SpriteFrameRecord HelmetFrame() {
    return SpriteFrameMake(0, 0, 30, 12, -15, -6, 10);
}

std::string Flat(int w, int h, DWORD rgb) {
    return TxbArgb(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, 0xFF000000u | rgb));
}

// One stand frame at entry 1 (or whatever entry is given) of a set of the body kinds.
std::string BodyKindSet(const SpriteFrameRecord& f, int entry = 1) {
    SpriteSetWriter set(kBodySetEntries);
    set.Set(entry, set.Add(f));
    return set.Bytes();
}

bool Near(DWORD a, DWORD b) {
    for (int shift : {0, 8, 16}) {
        const int x = static_cast<int>((a >> shift) & 0xFF),
                  y = static_cast<int>((b >> shift) & 0xFF);
        if (x - y > 8 || y - x > 8) return false;
    }
    return true;
}

CharacterRecord Figure(int body, int head, int colour, int helmet) {
    CharacterRecord r{};
    strcpy(r.m_szName, "Fig");
    r.m_bySex = 1;
    r.m_byBodyModel = static_cast<BYTE>(body);
    r.m_byHeadModel = static_cast<BYTE>(head);
    r.m_byHeadColor = static_cast<BYTE>(colour);
    r.m_byHelmetShown = static_cast<BYTE>(helmet);
    r.m_byClass = 2;
    return r;
}

class CharPreviewTest : public StateTest {
  protected:
    void SetUp() override {
        StateTest::SetUp();
        SpriteSetTablesReset();
        snprintf(szTextureExt, sizeof szTextureExt, "%s", "txb");
        ASSERT_TRUE(screen_.Make(800, 600, D3DFMT_X8R8G8B8, true));
        IDirect3DDevice8* dev = screen_.dev;
        lpDev = dev;
        dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        dev->SetRenderState(D3DRS_LIGHTING, FALSE);
        dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        TextureStageModulateDiffuse(dev, 0);
        pTextureCache = TextureCacheCreate(dev);
        ASSERT_NE(pTextureCache, nullptr);
        ASSERT_EQ(InterfaceSpritesCreate(), 1u);
        dir_.Write("Texture/LoginBG.txb", Flat(1024, 1024, 0x102030));
        dir_.Write("Texture/LoginDialog.txb", Flat(512, 1024, kPanel));
        iTexDesktop = TextureCacheLoad("Texture\\LoginBG.txb", D3DFMT_A8R8G8B8, TEXGROUP_SCREEN);
        ScreenQuadSetUV(pSprDesktop, 1024, 1024, 800, 600, 4, 4);
        iTexLoginDialog =
            TextureCacheLoad("Texture\\LoginDialog.txb", D3DFMT_A8R8G8B8, TEXGROUP_SCREEN);
        hFontSmall =
            CreateFontA(12, 6, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH, nullptr);
        iCharWidth = 6, iCharHeight = 12;
        pTextRenderer = TextRendererCreate(dev);
        ASSERT_NE(pTextRenderer, nullptr);
        ASSERT_EQ(TextRendererInit(pTextRenderer), 1u);
        SetsWrite();
    }
    void TearDown() override {
        TextRendererDelete(pTextRenderer);
        pTextRenderer = nullptr;
        DeleteObject(hFontSmall);
        hFontSmall = nullptr;
        SpriteSetTablesReset();
        InterfaceSpritesDelete();
        TextureCacheDelete(pTextureCache);
        pTextureCache = nullptr;
        lpDev = nullptr;
        screen_.Free();
        StateTest::TearDown();
    }

    // The sets of the test, each texture one flat colour; the broken ones break one way each.
    void SetsWrite() {
        struct Body {
            const char* name;
            DWORD colour;
        };
        for (const Body& b :
             {Body{"BodyMale3", kRed}, Body{"BodyFemale6", kYellow}, Body{"BodyFemale1", kMagenta},
              Body{"BodyMale1", kOrange}, Body{"BodyMale2", kOrange}, Body{"BodyMale4", kOrange},
              Body{"BodyMale6", kOrange}}) {
            if (strcmp(b.name, "BodyMale6") != 0) // its picture is missing
                dir_.Write(std::string("Char/") + b.name + ".txb", Flat(64, 128, b.colour));
        }
        dir_.Write("Data/BodyMale3.cd1", BodyKindSet(BodyFrame()));
        dir_.Write("Data/BodyFemale6.cd1", BodyKindSet(BodyFrame()));
        dir_.Write("Data/BodyFemale1.cd1", BodyKindSet(BodyFrame()));
        dir_.Write("Data/BodyMale6.cd1", BodyKindSet(BodyFrame()));
        // Entry 1 empty (negative); entry 1 naming a frame the set does not hold; no time.
        dir_.Write("Data/BodyMale1.cd1", BodyKindSet(BodyFrame(), 2));
        dir_.Write("Data/BodyMale2.cd1",
                   SpriteSetBytesRaw(1, std::vector<int32_t>(kBodySetEntries, 5), {BodyFrame()}));
        dir_.Write("Data/BodyMale4.cd1", BodyKindSet(BodyFrame(0)));
        // Heads 1 and 11, the tail of 11; head 2 has an empty entry, head 10 no time.
        for (const char* name : {"HeadMale2", "HeadFemale2", "HeadMale3", "HeadFemale1"})
            dir_.Write(std::string("Char/") + name + ".txb",
                       Flat(256, 512, strcmp(name, "HeadMale2") == 0 ? kGreen : kCyan));
        dir_.Write("Data/HeadMale2.cd2", BodyKindSet(HeadFrame()));
        dir_.Write("Data/HeadFemale2.cd2", BodyKindSet(HeadFrame()));
        dir_.Write("Data/HeadMale3.cd2", BodyKindSet(HeadFrame(), 3));
        dir_.Write("Data/HeadFemale1.cd2", BodyKindSet(HeadFrame(0)));
        dir_.Write("Char/TailFemale2.txb", Flat(256, 1024, kBlue));
        dir_.Write("Data/TailFemale2.cd8", BodyKindSet(TailFrame()));
        // The helmets 3, 8 and 44 at their stand entries 16h - 15.
        dir_.Write("Char/Helmet.txb", Flat(64, 64, kWhite));
        SpriteSetWriter helmets(kHelmetSetEntries);
        const int frame = helmets.Add(HelmetFrame());
        for (int h : {3, 8, 44, 95})
            helmets.Set(16 * h - 15, frame);
        dir_.Write("Data/Helmet.cd4", helmets.Bytes());

        for (int b : {1, 2, 3, 4, 6, 7, 12})
            BodySpriteSetLoad(b);
        for (int h : {0, 1, 2, 10, 11})
            HeadSpriteSetLoad(h);
        ASSERT_EQ(HelmetSpriteSetLoad(), 1u);
        ASSERT_NE(pBodySetIndex[3], nullptr);
        ASSERT_GE(iTexBody[3], 0);
        ASSERT_NE(pTailSetIndex[11], nullptr);
    }

    void Frame() {
        LobbyFrameRender();
        px_ = screen_.Pixels();
    }
    DWORD At(int x, int y) const { return px_[static_cast<size_t>(y) * 800 + x] & 0xFFFFFF; }
    void Save(const char* name) const {
        const char* dir = getenv("ORVANE_UI_PNG_DIR");
        if (dir && *dir) PngWriteXrgb(std::string(dir) + "/" + name, px_, 800, 600);
    }

    D3DTestDevice screen_;
    std::vector<DWORD> px_;
};

std::vector<int> PartKinds(const CharPreviewQuad* q, int n) {
    std::vector<int> parts;
    for (int i = 0; i < n; ++i)
        parts.push_back(q[i].m_iPart);
    return parts;
}

TEST_F(CharPreviewTest, EachPartComesFromItsOwnSetAtItsPlace) {
    CharPreviewQuad q[kPreviewParts];
    // Body 7, head 11 in colour 2, helmet 3: tail, body, head, helmet, back to front.
    const int n = CharPreviewBuild(CharPreviewLooksOf(Figure(7, 11, 2, 3)), 511, 285, q);
    ASSERT_EQ(PartKinds(q, n), (std::vector<int>{PREVIEW_PART_TAIL, PREVIEW_PART_BODY,
                                                 PREVIEW_PART_HEAD, PREVIEW_PART_HELMET}));
    EXPECT_EQ(q[0].m_iTex, iTexTail[11]);
    EXPECT_EQ(q[1].m_iTex, iTexBody[7]);
    EXPECT_EQ(q[2].m_iTex, iTexHead[11]);
    EXPECT_EQ(q[3].m_iTex, iTexHelmet);
    // The body's corners at the origin, the right and bottom edges one pixel on; its whole
    // rectangle over its texture.
    const ScreenVertex* b = q[1].m_aVertex;
    EXPECT_FLOAT_EQ(b[0].x, 531);
    EXPECT_FLOAT_EQ(b[0].y, 205);
    EXPECT_FLOAT_EQ(b[1].x, 491);
    EXPECT_FLOAT_EQ(b[1].y, 205);
    EXPECT_FLOAT_EQ(b[2].x, 531);
    EXPECT_FLOAT_EQ(b[2].y, 285);
    EXPECT_FLOAT_EQ(b[3].x, 491);
    EXPECT_FLOAT_EQ(b[3].y, 285);
    EXPECT_FLOAT_EQ(b[0].u, 40.0f / 64);
    EXPECT_FLOAT_EQ(b[0].v, 0);
    EXPECT_FLOAT_EQ(b[3].u, 0);
    EXPECT_FLOAT_EQ(b[3].v, 80.0f / 128);
    for (int i = 0; i < n; ++i)
        for (const ScreenVertex& v : q[i].m_aVertex)
            EXPECT_EQ(v.color, 0xFFFFFFFFu) << "opaque white";
    // The head on the neck, its rectangle moved by colour 2's shift of head 11 (0, 192).
    const ScreenVertex* h = q[2].m_aVertex;
    EXPECT_FLOAT_EQ(h[1].x, 511 - 12);
    EXPECT_FLOAT_EQ(h[1].y, 285 - 62 - 20);
    EXPECT_FLOAT_EQ(h[1].u, 0);
    EXPECT_FLOAT_EQ(h[1].v, 192.0f / 512);
    EXPECT_FLOAT_EQ(h[2].u, 24.0f / 256);
    EXPECT_FLOAT_EQ(h[2].v, (192.0f + 24) / 512);
    // The tail on the neck with the tail's own shift (0, 382); the helmet on the helmet point.
    const ScreenVertex* t = q[0].m_aVertex;
    EXPECT_FLOAT_EQ(t[1].x, 511 - 30);
    EXPECT_FLOAT_EQ(t[1].y, 285 - 62 + 10);
    EXPECT_FLOAT_EQ(t[1].v, 382.0f / 1024);
    const ScreenVertex* m = q[3].m_aVertex;
    EXPECT_FLOAT_EQ(m[1].x, 511 - 15);
    EXPECT_FLOAT_EQ(m[1].y, 285 - 84 - 6);
    EXPECT_FLOAT_EQ(m[1].u, 0);
    EXPECT_FLOAT_EQ(m[1].v, 0);

    // The creation screen's figure wears no helmet and shows the tail.
    const int c = CharPreviewBuild(CharPreviewLooks{7, 11, 0, 0}, 331, 344, q);
    EXPECT_EQ(PartKinds(q, c),
              (std::vector<int>{PREVIEW_PART_TAIL, PREVIEW_PART_BODY, PREVIEW_PART_HEAD}));
    EXPECT_FLOAT_EQ(q[2].m_aVertex[1].v, 0);
}

TEST_F(CharPreviewTest, PartsWithoutADrawableFrameAndBytesOutsideTheirTablesAreLeftOut) {
    const std::vector<int> bare = {PREVIEW_PART_BODY, PREVIEW_PART_HEAD};
    const std::vector<int> none;
    struct Row {
        const char* what;
        int body, head, colour, helmet;
        std::vector<int> parts;
    } rows[] = {
        {"a whole figure", 3, 1, 0, 0, bare},
        {"no body set loaded", 5, 1, 0, 0, none},
        {"an empty stand entry", 1, 1, 0, 0, none},
        {"an entry past the frames", 2, 1, 0, 0, none},
        {"a frame of no time", 4, 1, 0, 0, none},
        {"a body without its picture", 6, 1, 0, 0, none},
        {"body 0", 0, 1, 0, 0, none},
        {"body 200", 200, 1, 0, 0, none},
        {"head set missing", 3, 0, 0, 0, {PREVIEW_PART_BODY}},
        {"head with an empty entry", 3, 2, 0, 0, {PREVIEW_PART_BODY}},
        {"head of no time", 3, 10, 0, 0, {PREVIEW_PART_BODY}},
        {"head 255", 3, 255, 0, 0, {PREVIEW_PART_BODY}},
        {"colour 9 shifts nothing", 3, 1, 9, 0, bare},
        {"a helmet under which the tail hides",
         3,
         11,
         0,
         8,
         {PREVIEW_PART_BODY, PREVIEW_PART_HEAD, PREVIEW_PART_HELMET}},
        {"a helmet worn behind",
         3,
         11,
         0,
         44,
         {PREVIEW_PART_TAIL, PREVIEW_PART_HELMET, PREVIEW_PART_BODY, PREVIEW_PART_HEAD}},
        {"a helmet without a frame", 3, 1, 0, 5, bare},
        {"a helmet that hides the figure", 3, 1, 0, 95, none},
        {"helmet 150", 3, 11, 0, 150, {PREVIEW_PART_TAIL, PREVIEW_PART_BODY, PREVIEW_PART_HEAD}},
        {"helmet 255", 3, 1, 0, 255, bare},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CharPreviewQuad q[kPreviewParts];
        const int n =
            CharPreviewBuild(CharPreviewLooks{r.body, r.head, r.colour, r.helmet}, 291, 285, q);
        EXPECT_EQ(PartKinds(q, n), r.parts);
        if (std::string(r.what) == "colour 9 shifts nothing") {
            EXPECT_FLOAT_EQ(q[1].m_aVertex[1].v, 0);
        }
    }
}

TEST_F(CharPreviewTest, TheSelectScreenShowsEachSlotsFigure) {
    struct Probe {
        int dx, dy;
        DWORD colour;
    };
    // Body, head, the helmet alone, where helmet and head meet, the tail beside the body.
    auto probes = [](DWORD body, DWORD head, DWORD helmet, DWORD overlap, DWORD tail) {
        return std::vector<Probe>{
            {0, -25, body}, {0, -70, head}, {0, -86, helmet}, {0, -80, overlap}, {-26, -47, tail}};
    };
    struct Row {
        const char* what;
        CharacterRecord slots[3];
        std::vector<Probe> probes[3];
    } rows[] = {
        {"three figures",
         {Figure(3, 1, 0, 0), Figure(12, 11, 0, 8), Figure(7, 11, 2, 44)},
         {probes(kRed, kGreen, kPanel, kGreen, kPanel),
          probes(kYellow, kCyan, kWhite, kWhite, kPanel),
          probes(kMagenta, kCyan, kWhite, kCyan, kBlue)}},
        {"an empty slot and a body set never loaded",
         {Figure(7, 1, 0, 3), CharacterRecord{}, Figure(5, 11, 0, 0)},
         {probes(kMagenta, kGreen, kWhite, kWhite, kPanel),
          probes(kPanel, kPanel, kPanel, kPanel, kPanel),
          probes(kPanel, kPanel, kPanel, kPanel, kPanel)}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        for (int s = 0; s < 3; ++s)
            aCharacterSlots[s] = r.slots[s];
        iCharIndex = 1; // the marker (black here) under the middle card
        Enter(PHASE_CHARACTER, STATE_CHAR_SELECT);
        Frame();
        if (r.slots[1].m_bySex) Save("char_select_synthetic.png");
        for (int s = 0; s < 3; ++s)
            for (const Probe& p : r.probes[s]) {
                const int x = 291 + 110 * s + p.dx, y = 285 + p.dy;
                EXPECT_TRUE(Near(At(x, y), p.colour))
                    << "slot " << s << " at " << x << "," << y << ": " << std::hex << At(x, y);
            }
    }
    // The creation screen's figure, from the choices, at its own place.
    Enter(PHASE_CHARACTER, STATE_CHAR_CREATE);
    iCharIndex = 0;
    aCharacterSlots[0] = Figure(0, 0, 0, 0);
    iCreateJob = 3, iCreateOption = 2, iCreateBodySet = 7, iCreateHead = 11;
    Frame();
    EXPECT_TRUE(Near(At(331, 344 - 25), kMagenta));
    EXPECT_TRUE(Near(At(331, 344 - 70), kCyan));
    EXPECT_TRUE(Near(At(331 - 26, 344 - 47), kBlue));
    EXPECT_FALSE(Near(At(331, 344 - 86), kWhite)) << "no helmet in creation";
}

TEST_F(CharPreviewTest, RecordBytesOutsideEveryTableDrawWithoutHarm) {
    // Every byte that indexes a table at its worst, on both screens (the sanitizer build
    // reports any read past a table).
    CharacterRecord worst{};
    memset(&worst, 0xFF, sizeof worst);
    for (CharacterRecord& r : aCharacterSlots)
        r = worst;
    for (int index : {0, 2, 3, -1}) {
        iCharIndex = index;
        Enter(PHASE_CHARACTER, STATE_CHAR_SELECT);
        Frame();
        Enter(PHASE_CHARACTER, STATE_CHAR_CREATE);
        Frame();
        Enter(PHASE_CHARACTER, STATE_CHAR_DELETE_ASK);
        Frame();
    }
    // The class name of a class outside the table is no text at all.
    EXPECT_STREQ(JobName(255), "");
    EXPECT_STREQ(JobName(-1), "");
    EXPECT_STREQ(JobName(6), "Worker");
}

} // namespace
