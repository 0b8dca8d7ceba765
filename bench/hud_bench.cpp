// Cost of the heads-up display and the minimap on the software device, drawn every play frame
// into the 16-bit back buffer from the demo's own atlases with the real text renderer: the
// display with its gauges, texts and a chat panel of 5 or 15 lines, and the minimap with its
// picture, ten map points, eleven party dots and the own arrow.
#include "bench/bench_device.h"
#include "engine/engine.h"
#include "engine/text_renderer.h"
#include "engine/texture_cache.h"
#include "net/player_state.h"
#include "platform/d3d.h"
#include "platform/gdi.h"
#include "platform/testing.h"
#include "shell/gameinit.h"
#include "shell/shell.h"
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

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProcA(h, m, w, l);
}

// Sets up the global state the painters read and takes it down again. The benchmark library may
// call a benchmark function several times while it settles the iteration count, so each call
// builds a fresh fixture, and the destructor has to leave the globals ready for the next one.
struct HudBench {
    HWND window = nullptr;
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* dev = nullptr;
    std::string dir, previous;

    HudBench() {
        setenv("ORVANE_VIDEO", "headless", 1);
        char tmpl[] = "/tmp/orvane-hud-bench-XXXXXX";
        dir = mkdtemp(tmpl);
        if (!DemoDataWrite(dir.c_str())) fprintf(stderr, "%s\n", DemoDataError());
        // Saved before the directory changes, because the destructor returns here. The texture
        // loads below use relative paths and need the demo directory to be current.
        previous = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        BenchDeviceMake("HudBench", Proc, 800, 600, false, &window, &d3d, &dev);
        // With depth test and culling off, the quads cover each other in the order they are drawn,
        // and their winding does not matter.
        dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        dev->SetRenderState(D3DRS_LIGHTING, FALSE);
        // The global only borrows the device; the fixture's own pointer is the one released at the
        // end.
        lpDev = dev;
        pTextureCache = TextureCacheCreate(dev);
        InterfaceSpritesCreate();
        snprintf(szCurrentDir, sizeof szCurrentDir, "%s", dir.c_str());
        iTexInterface = TextureCacheLoad("Texture\\InterFace.txb", D3DFMT_A8R8G8B8, TEXGROUP_RUN);
        iMinimapTex = TextureCacheLoad("Map\\10ArminVillage.txb", D3DFMT_A8R8G8B8, TEXGROUP_MAP);
        hFontSmall =
            CreateFontA(12, 6, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH | FF_DONTCARE, nullptr);
        iCharWidth = 6, iCharHeight = 12;
        pTextRenderer = TextRendererCreate(dev);
        TextRendererInit(pTextRenderer);
        dwTextColor = dwTextColorB = 0xFAFAFA;
        dwEdgeColor = 0x143228;

        // The own character, its gauges and a few lines of chat with a typed line.
        pActorTable = static_cast<ActorRecord*>(GlobalAlloc(GMEM_ZEROINIT, kActorTableBytes));
        ActorRecord& own = pActorTable[1];
        own.m_bUsed = own.m_bPresent = 1;
        own.m_iId = 7, own.m_iKind = ACTOR_PLAYER, own.m_iJob = 2, own.m_iLevel = 23;
        own.m_iHp = 350, own.m_iHpMax = 500, own.m_iMp = 120, own.m_iMpMax = 300;
        own.m_iSt = 280, own.m_iStMax = 280, own.m_iExp = 5321, own.m_iExpNext = 8000;
        wOwnActorSlot = 1, wOwnActorId = 7;
        // The percentages are set by hand to agree with the record above: 350 of 500 is 70, 120 of
        // 300 is 40, and 5321 of 8000 is about 66.5. The health trail stands at 85, ahead of its
        // gauge, so the two differ.
        fHpPercent = 70, fHpTrail = 85, fMpPercent = fMpTrail = 40;
        fStPercent = fStTrail = 100, fExpPercent = 66.5f;
        // Forty lines are more than the tallest panel shows, so both chat sizes have a full panel
        // to draw. The second argument cycles through 0 to 4.
        for (int i = 0; i < 40; ++i)
            ChatLineAdd(("line " + std::to_string(i) + " of the chat in the panel").c_str(), i % 5);
        EditBoxInit();
        bEditEnable = 1;
        EditBoxActivate(EDIT_CHAT, 1);
        EditBoxAppend(EDIT_CHAT, "on my way to the fountain");
        // The shown length is set to the whole typed text before the rebuild, which follows once
        // the text and its length are final.
        aEditShowLen[EDIT_CHAT] = aEditBytes[EDIT_CHAT];
        EditBoxShowRebuild(EDIT_CHAT, 1);

        // The minimap of map 10 with every point and a full party.
        iRaidaMapMode = 2;
        MapMinimapPlace(10);
        iMapCellsH = 256;
        // Scales 256 map cells to 149 minimap units, about 0.58 a cell, so cell 128 lies at 74.5.
        fMapToMinimap = 149.0f / 256.0f;
        iMapPointCount = kMapPoints;
        // Each point is 10 further right and 12 further down than the last, so no two of them
        // coincide.
        for (int i = 0; i < kMapPoints; ++i)
            aMapPointX[i] = fMiniMapX + 10.0f * i, aMapPointY[i] = fMiniMapY + 12.0f * i;
        stParty.m_bInParty = 1;
        for (int i = 0; i < kPartyMembers; ++i) {
            stParty.m_aMember[i].m_byPresent = 1;
            // Member 0 carries the own actor's id, 7; the others get 31 and up, ids that no record
            // in the actor table has here.
            stParty.m_aMember[i].m_wActorId = static_cast<WORD>(i == 0 ? 7 : 30 + i);
            stParty.m_aMark[i] = {1, fMiniMapX + 12.0f * i, fMiniMapY + 60.0f};
        }
        vCameraTarget = D3DXVECTOR3(118, 150, 0);
        fOwnFacing = 2.356f;
    }
    // What was made with the device goes first, then the device, then the interface that created
    // it. The working directory is restored before the temporary one is removed, and the error
    // code overload keeps a failed removal from throwing out of the destructor.
    ~HudBench() {
        GlobalFree(pActorTable);
        pActorTable = nullptr;
        wOwnActorSlot = kActorNone, wOwnActorId = kNoActorId;
        TextRendererDelete(pTextRenderer);
        pTextRenderer = nullptr;
        DeleteObject(hFontSmall);
        hFontSmall = nullptr;
        InterfaceSpritesDelete();
        TextureCacheDelete(pTextureCache);
        pTextureCache = nullptr;
        lpDev = nullptr;
        if (dev) dev->Release();
        if (d3d) d3d->Release();
        TestPlatformReset();
        std::filesystem::current_path(previous);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // One frame's share of the interface: the atlas bound, then the painter.
    template <typename Paint> void Frame(Paint paint) {
        dev->BeginScene();
        dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        // Binding starts afresh in each frame, so every pass does the same texture work whatever
        // the painter left bound.
        TextureCacheResetBind();
        TextureCacheBind(0, iTexInterface);
        ScreenQuadDraw(pSprNull);
        paint();
        dev->EndScene(); // waits for the rasterizer's threads
        // Ageing runs once a frame, after the painter, and is part of the measured time.
        TextRendererAgeCache();
    }
};

void Display(benchmark::State& state, int lines) {
    HudBench b;
    // The fixture has already added its chat lines by now, so the scroll state is updated once for
    // the new panel height before timing starts.
    iChatShowLines = lines;
    ChatScrollUpdate();
    for (auto _ : state) {
        b.Frame(HudDraw);
        benchmark::ClobberMemory();
    }
    // The line count is a global that the fixture does not reset, so it is put back here for the
    // benchmarks that follow.
    iChatShowLines = kChatShowLinesMin;
}

void BM_HudDraw(benchmark::State& s) {
    Display(s, kChatShowLinesMin);
}
void BM_HudDrawTallChat(benchmark::State& s) {
    Display(s, kChatShowLinesMax);
}
void BM_MiniMapDraw(benchmark::State& state) {
    HudBench b;
    for (auto _ : state) {
        b.Frame(MiniMapDraw);
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(BM_HudDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HudDrawTallChat)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MiniMapDraw)->Unit(benchmark::kMicrosecond);
