// Pictures of the play screen's interface over the demo village: map 10 loaded by MapLoad and
// drawn from the follow camera by the terrain passes, then the minimap, the windows and the
// heads-up display in the frame renderer's order and states, with the demo's own atlases and
// the real text renderer on the software device. The first picture is a plain moment of play;
// the second has a tall chat panel scrolled back, a long chat line, two windows open and the
// input method's boxes over the chat box. ORVANE_UI_PNG_DIR names a folder to keep them in.
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/screen_quad.h"
#include "engine/terrain.h"
#include "engine/text_renderer.h"
#include "engine/texture_cache.h"
#include "net/player_state.h"
#include "platform/testing.h"
#include "shell/gameinit.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/support/actor_draw.h"
#include "tests/support/d3d_fixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/png_writer.h"
#include "tests/support/registry_fixture.h"
#include "tools/demodata/demodata.h"
#include "ui/chat.h"
#include "ui/edit_box.h"
#include "ui/hud.h"
#include "ui/interface_sprites.h"
#include "ui/ui_state.h"
#include "ui/window_manager.h"
#include "world/actor.h"
#include "world/follow_camera.h"
#include "world/map.h"
#include "world/map_environment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const std::string kZhong = "\xA4\xA4", kWen = "\xA4\xE5"; // two Big5 characters

// The interface part of a frame: the screen-space states, the minimap, the windows, the
// display and the input method's boxes.
void InterfaceFrameDraw(IDirect3DDevice8* dev) {
    dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    dev->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
    dev->SetMaterial(&stInterfaceMaterial);
    dev->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->SetRenderState(D3DRS_FOGENABLE, FALSE);
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    dev->SetRenderState(D3DRS_COLORVERTEX, TRUE);
    dev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    dev->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_ANISOTROPIC);
    if (iRaidaMapMode > 0) MiniMapDraw();
    dev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    dev->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_AMBIENT, 0xFFC0C0C0);
    TextureCacheBind(0, iTexInterface);
    ScreenQuadDraw(pSprNull);
    WindowsDraw();
    HudDraw();
    ImeCompDraw();
}

struct Rgb {
    int r, g, b;
};
Rgb RgbOf(DWORD px) {
    return {static_cast<int>((px >> 16) & 0xFF), static_cast<int>((px >> 8) & 0xFF),
            static_cast<int>(px & 0xFF)};
}

class HudPictureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TestPlatformReset();
        ASSERT_TRUE(DemoDataWrite(dir.path().c_str())) << DemoDataError();
        dir.Enter();
        const char* env = getenv("ORVANE_UI_PNG_DIR");
        out = env && *env ? env : dir.path();
        ASSERT_TRUE(screen.Make(800, 600, D3DFMT_X8R8G8B8));
        IDirect3DDevice8* dev = screen.dev;
        lpDev = dev;
        iScreenWidth = 800, iScreenHeight = 600;
        RenderStatesInit();
        stTerrainLight = DirectionalLight({0.5f, 0.5f, 0.5f, 1}, {0.2f, 0.2f, 0.2f, 1}, 0, 0, -1);
        stLayerLight = DirectionalLight({0.5f, 0.5f, 0.5f, 1}, {0.2f, 0.2f, 0.2f, 1}, -1, 1, -1);
        pTerrain = TerrainNew(dev);
        pTextureCache = TextureCacheCreate(dev);
        pCamera = CameraNew(dev);
        ASSERT_TRUE(pTerrain && pTextureCache && pCamera);
        ASSERT_EQ(InterfaceSpritesCreate(), 1u);
        snprintf(szCurrentDir, sizeof szCurrentDir, "%s", dir.path().c_str());
        snprintf(szTextureExt, sizeof szTextureExt, "%s", "txb");
        iTexInterface = TextureCacheLoad("Texture\\InterFace.txb", D3DFMT_A8R8G8B8, TEXGROUP_RUN);
        iTexSystemIme = TextureCacheLoad("Texture\\SystemIme.txb", D3DFMT_A1R5G5B5, TEXGROUP_RUN);
        ASSERT_GE(iTexInterface, 0);
        ASSERT_GE(iTexSystemIme, 0);

        hFontSmall =
            CreateFontA(12, 6, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_DONTCARE, nullptr);
        iCharWidth = 6, iCharHeight = 12;
        ASSERT_NE(hFontSmall, nullptr);
        pTextRenderer = TextRendererCreate(dev);
        ASSERT_NE(pTextRenderer, nullptr);
        ASSERT_EQ(TextRendererInit(pTextRenderer), 1u);
        dwTextColor = dwTextColorB = 0xFAFAFA;
        dwEdgeColor = 0x143228;

        iClientState = STATE_MAP_LOAD;
        bEnableFog = 1;
        bEnableLowPerformance = 0;
        iRaidaMapMode = 2;
        iMapNumber = 10;
        ASSERT_EQ(MapLoad(), 1u);
        MapFogApply();

        pActorTable = static_cast<ActorRecord*>(GlobalAlloc(GMEM_ZEROINIT, kActorTableBytes));
        ASSERT_NE(pActorTable, nullptr);
        WindowLayoutLoad();
        memset(aChatLine, 0, sizeof aChatLine);
        iChatWrite = iChatOldest = iChatView = 0;
        iChatShowLines = kChatShowLinesMin;
        EditBoxInit();
    }

    void TearDown() override {
        WindowListReset();
        WindowLayoutLoad();
        GlobalFree(pActorTable);
        pActorTable = nullptr;
        wOwnActorSlot = kActorNone;
        wOwnActorId = kNoActorId;
        memset(&stParty, 0, sizeof stParty);
        iMapPointCount = 0;
        memset(aChatLine, 0, sizeof aChatLine);
        iChatWrite = iChatOldest = iChatView = iChatLineCount = iChatThumb = 0;
        iChatShowLines = kChatShowLinesMin;
        bEditEnable = 0;
        dwImeFlags = 0;
        memset(szImeComp, 0, sizeof szImeComp);
        memset(aImeCompAttr, 0, sizeof aImeCompAttr);
        memset(szImeCandLine, 0, sizeof szImeCandLine);
        if (pMapCells) GlobalFree(pMapCells);
        pMapCells = nullptr;
        iMapCellsW = iMapCellsH = 0;
        TextRendererDelete(pTextRenderer);
        pTextRenderer = nullptr;
        DeleteObject(hFontSmall);
        hFontSmall = nullptr;
        InterfaceSpritesDelete();
        CameraDelete(pCamera);
        pCamera = nullptr;
        TextureCacheDelete(pTextureCache);
        pTextureCache = nullptr;
        TerrainDelete(pTerrain);
        pTerrain = nullptr;
        iTexInterface = iTexSystemIme = -1;
        iMinimapTex = -1;
        lpDev = nullptr;
        szCurrentDir[0] = 0;
        iClientState = 0;
        iMapNumber = 0;
        bFogSet = 0;
        iRaidaMapMode = 2;
        screen.Free();
        TestPlatformReset();
    }

    // The own character standing at (x, y) of the village, facing that way.
    void OwnPlace(float x, float y, float facing) {
        ActorRecord& own = pActorTable[1];
        own.m_bUsed = own.m_bPresent = 1;
        own.m_iId = 7;
        own.m_iKind = ACTOR_PLAYER;
        own.m_iJob = 2;
        own.m_iLevel = 23;
        own.m_iHp = 350, own.m_iHpMax = 500;
        own.m_iMp = 120, own.m_iMpMax = 300;
        own.m_iSt = 280, own.m_iStMax = 280;
        own.m_iExp = 5321, own.m_iExpNext = 8000;
        wOwnActorSlot = 1;
        wOwnActorId = 7;
        fHpPercent = 70, fHpTrail = 85; // a hit just took 15 percent
        fMpPercent = 40, fMpTrail = 40;
        fStPercent = 100, fStTrail = 100;
        fExpPercent = 5321.0f / 8000.0f * 100.0f;
        fOwnFacing = facing;
        vCameraTarget = D3DXVECTOR3(x, y, 500.05f - TerrainGetGroundDistance(x, y, 500));
    }

    // Where a cell lands on the minimap, as the entry into play and the party messages put
    // their marks.
    static float MiniX(float column) { return column * fMapToMinimap + fMiniMapX; }
    static float MiniY(float row) {
        return (static_cast<float>(iMapCellsH) - row) * fMapToMinimap + fMiniMapY;
    }
    // The pixel a cell's mark or dot is centred on.
    static Rgb MiniPixel(const std::vector<DWORD>& px, float column, float row) {
        return RgbOf(At(px, static_cast<int>(std::lround(MiniX(column))),
                        static_cast<int>(std::lround(MiniY(row)))));
    }

    // One frame from the follow camera behind the own character.
    std::vector<DWORD> Frame(float yaw) {
        IDirect3DDevice8* dev = screen.dev;
        D3DXMATRIX proj, world;
        D3DXMatrixPerspectiveFovRH(&proj, 0.5f, 800.0f / 600.0f, 0.1f, fFogEnd);
        dev->SetTransform(D3DTS_PROJECTION, &proj);
        CameraSetProjection(&proj);
        D3DXMatrixIdentity(&world);
        dev->SetTransform(D3DTS_WORLD, &world);
        CameraSetWorld(&world);
        fCameraPitch = 0.5f;
        fCameraDist = 70.0f;
        fCameraYaw = yaw;
        vCameraLookAt = vCameraTarget;
        CameraFollowUpdate();
        TerrainSetFrustum(&pCamera->m_Frustum);
        const float viewDir[3] = {vViewDir.x, vViewDir.y, vViewDir.z};
        const float eye[3] = {vCameraEye.x, vCameraEye.y, vCameraEye.z};
        TerrainCull(viewDir, eye, fFogEnd);
        // Two ticks, so that every text is in the text renderer's cache.
        for (int tick = 0; tick < 2; ++tick) {
            dev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, dwFogColor, 1.0f, 0);
            EXPECT_EQ(dev->BeginScene(), D3D_OK);
            TextureCacheResetBind();
            TerrainFrameDraw(dev, true);
            before_ = screen.Pixels();
            InterfaceFrameDraw(dev);
            EXPECT_EQ(dev->EndScene(), D3D_OK);
            TextRendererAgeCache();
        }
        return screen.Pixels();
    }

    void Save(const std::string& name, const std::vector<DWORD>& px) {
        const std::string path = out + "/" + name;
        ASSERT_TRUE(PngWriteXrgb(path, px, 800, 600)) << path;
        printf("heads-up display picture: %s\n", path.c_str());
    }

    static DWORD At(const std::vector<DWORD>& px, int x, int y) {
        return px[static_cast<size_t>(y) * 800 + x] & 0xFFFFFF;
    }
    // Pixels of a text in a rectangle: the panels are dark, every text colour is bright.
    static int TextPixels(const std::vector<DWORD>& px, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Rgb c = RgbOf(At(px, x, y));
                n += std::max({c.r, c.g, c.b}) > 200;
            }
        return n;
    }

    RegistryScratch registry;
    ScratchDir dir;
    D3DTestDevice screen;
    std::string out;
    std::vector<DWORD> before_; // the frame before the interface was drawn over it
};

TEST_F(HudPictureTest, PlayWithTheDisplayAndTheMinimap) {
    OwnPlace(118, 150, 2.356f);
    // Two map points and two party members beside the own character on this map.
    iMapPointCount = 2;
    const float points[2][2] = {{60, 200}, {190, 90}};
    for (int i = 0; i < 2; ++i) {
        aMapPointX[i] = MiniX(points[i][0]) - 2.0f;
        aMapPointY[i] = MiniY(points[i][1]) - 2.0f;
    }
    stParty.m_bInParty = 1;
    stParty.m_dwMemberCount = 3;
    const float members[3][2] = {{118, 150}, {140, 120}, {80, 170}};
    for (int i = 0; i < 3; ++i) {
        PartyMemberRecord& m = stParty.m_aMember[i];
        m.m_byPresent = m.m_byOnline = 1;
        m.m_wActorId = static_cast<WORD>(i == 0 ? 7 : 30 + i);
        stParty.m_aMark[i] = {1, MiniX(members[i][0]), MiniY(members[i][1])};
    }
    ChatLineAdd("Welcome to the village.", 5);
    ChatLineAdd(("[Demo] " + kZhong + kWen + " hello there").c_str(), 0);
    ChatLineAdd("[Mira] meet me at the fountain", 1);
    ChatLineAdd("The market opens at noon: 100% fresh", 4);
    bEditEnable = 1;
    EditBoxActivate(EDIT_CHAT, 1);
    EditBoxAppend(EDIT_CHAT, "on my way");
    aEditShowLen[EDIT_CHAT] = aEditBytes[EDIT_CHAT];
    EditBoxShowRebuild(EDIT_CHAT, 1);

    const std::vector<DWORD> px = Frame(2.356f);

    // The gauges over the display's insets: HP full to 70 percent, then the faint trail to
    // 85, then the empty inset (read beside the numbers drawn over the gauge); ST full across.
    const Rgb hpFull = RgbOf(At(px, 531 + 10, 524)), hpTrail = RgbOf(At(px, 531 + 69, 524)),
              hpEmpty = RgbOf(At(px, 531 + 78, 524));
    EXPECT_GT(hpFull.r, 150);
    EXPECT_LT(hpFull.g, 100);
    EXPECT_GT(hpTrail.r, hpEmpty.r + 20) << "the trail shows";
    EXPECT_LT(hpTrail.r, hpFull.r - 20) << "faintly";
    EXPECT_NE(At(px, 531 + 80, 561), At(px, 531 + 80, 543)) << "ST full, MP at 40";
    // The level text and the HP numbers are drawn in the text colour.
    EXPECT_GT(TextPixels(px, 500, 493, 620, 505), 20);
    EXPECT_GT(TextPixels(px, 540, 519, 610, 531), 10);
    // The chat lines and the input line.
    EXPECT_GT(TextPixels(px, 39, 530, 300, 554), 20);
    EXPECT_GT(TextPixels(px, 82, 578, 150, 590), 10);
    // The minimap over the world, its points, the party's dots (not the own one) and the arrow.
    EXPECT_NE(At(px, 705, 60), At(before_, 705, 60));
    const Rgb dot1 = MiniPixel(px, 140, 120);
    const Rgb dot2 = MiniPixel(px, 80, 170);
    EXPECT_GT(dot1.g, dot1.r + 40) << "member 1 is green";
    EXPECT_GT(dot1.g, dot1.b + 40);
    EXPECT_GT(dot2.b, dot2.r + 40) << "member 2 is blue";
    EXPECT_GT(dot2.b, dot2.g + 40);
    const Rgb arrow = MiniPixel(px, 118, 150);
    EXPECT_GT(arrow.r, 200) << "the own arrow";
    EXPECT_GT(arrow.g, 200);
    const Rgb mark = MiniPixel(px, 60, 200);
    EXPECT_GT(mark.r, 200) << "a map point's mark";
    EXPECT_GT(mark.g, 200);
    // The world above the display and the chat panel is untouched.
    EXPECT_EQ(At(px, 300, 300), At(before_, 300, 300));
    Save("hud_play.png", px);
}

TEST_F(HudPictureTest, TallChatScrolledBackWithTheInputMethodsBoxes) {
    OwnPlace(150, 108, 0.0f);
    iRaidaMapMode = 3;
    MapMinimapPlace(10);
    ScreenQuadSetAlpha(pSprMiniMap, 255);
    WindowOpen(CnltState);
    WindowOpen(CnltPartyInfo);
    iChatShowLines = kChatShowLinesMax;
    for (int i = 1; i <= 40; ++i) {
        char line[80];
        snprintf(line, sizeof line, "line %d of the chat %s", i, i % 3 == 0 ? "(a notice)" : "");
        ChatLineAdd(line, i % 3 == 0 ? 4 : i % 5 == 0 ? 1 : 0);
    }
    ChatScrollUpdate();
    for (int i = 0; i < 8; ++i)
        ChatScrollUp();
    bEditEnable = 1;
    EditBoxActivate(EDIT_CHAT, 1);
    std::string typed = "a long line typed into the chat box: ";
    for (int i = 0; i < 12; ++i)
        typed += kZhong;
    EditBoxAppend(EDIT_CHAT, typed.c_str());
    aEditShowLen[EDIT_CHAT] = aEditBytes[EDIT_CHAT];
    EditBoxShowRebuild(EDIT_CHAT, 1);
    iEditActive = EDIT_CHAT;
    dwImeFlags = IME_FLAG_COMPOSING | IME_FLAG_CANDIDATES;
    const std::string comp = kZhong + kWen + "ab";
    memcpy(szImeComp, comp.data(), comp.size());
    const BYTE attrs[6] = {1, 1, 3, 3, 2, 2};
    memcpy(aImeCompAttr, attrs, sizeof attrs);
    snprintf(szImeCandLine, sizeof szImeCandLine, "1 %s  2 %s  3 %s", kZhong.c_str(), kWen.c_str(),
             (kZhong + kWen).c_str());

    const std::vector<DWORD> px = Frame(0.0f);

    // Fifteen lines of chat up to y 372, the panel's top at 360; both scroll arrows.
    EXPECT_GT(TextPixels(px, 39, 372, 300, 385), 10) << "the oldest line shown";
    EXPECT_NE(At(px, 200, 362), At(before_, 200, 362)) << "the panel's top";
    EXPECT_EQ(At(px, 200, 350), At(before_, 200, 350)) << "above the panel";
    EXPECT_NE(At(px, 468, 368), At(before_, 468, 368)) << "the up arrow";
    // The composition box over the chat box, and the candidates below it.
    EXPECT_NE(At(px, 22, 410), At(before_, 22, 410));
    EXPECT_NE(At(px, 22, 440), At(before_, 22, 440));
    int coloured = 0;
    for (int y = 410; y < 422; ++y)
        for (int x = 24; x < 60; ++x) {
            const Rgb c = RgbOf(At(px, x, y));
            coloured += c.b > 200 && c.g < 100 && c.r < 100; // attribute 3, GDI 0xFF4040
        }
    EXPECT_GT(coloured, 5) << "the composition's third attribute colour";
    Save("hud_tall_chat_ime.png", px);
}

} // namespace
