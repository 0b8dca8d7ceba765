// The game data set-up: start values of many tables and globals, the work tables with their
// running byte total, the textures and data that stay for the whole run, the feature flags
// from the device; and the release of all the blocks at the end.
#include "shell/gameinit.h"

#include "engine/engine.h"
#include "engine/sound/music_player.h"
#include "engine/text_renderer.h"
#include "engine/texture_cache.h"
#include "net/net.h"
#include "net/player_state.h"
#include "shell/shell.h"
#include "ui/edit_box.h"
#include "ui/ui_state.h"
#include "world/world.h"

#include <cstdio>
#include <cstring>

DWORD bUseLighting;
DWORD bUseAlphaTest;
DWORD bUseMipFilter;
DWORD dwTextColor, dwTextColorB, dwEdgeColor, dwSelectColor;

ActorRecord* pActorTable;
WORD* pActorSlotMap;
GroundItemRecord* pGroundItemTable;
WORD* pGroundItemSlotMap;
TargetMarkerRecord* pTargetMarkers;
SkillDataRecord* pSkillData;
size_t dwWorkTableBytes;

DWORD iLastCombatTime;
DWORD bFrameSkip;
DWORD iSkipCount;

namespace {

void* WorkTableAllocFixed(size_t bytes) {
    return GlobalAlloc(GMEM_FIXED, bytes);
}

// The work tables in their allocation order. The frame layer's four come first; its own
// extra blocks are had right after them through NetBuffersAlloc, which keeps what is set.
struct WorkTable {
    void** block;
    size_t bytes;
};
const WorkTable kWorkTableList[kWorkTables] = {
    {reinterpret_cast<void**>(&pSendQueue), kSendQueueSize},
    {reinterpret_cast<void**>(&pPacket), kPacketSize},
    {reinterpret_cast<void**>(&pRecvBuf), kRecvBufSize},
    {reinterpret_cast<void**>(&pFrameBuf), kFrameBufSize},
    {reinterpret_cast<void**>(&pActorTable), kActorTableBytes},
    {reinterpret_cast<void**>(&pActorSlotMap), kActorSlotMapBytes},
    {reinterpret_cast<void**>(&pGroundItemTable), kGroundItemTableBytes},
    {reinterpret_cast<void**>(&pGroundItemSlotMap), kGroundItemSlotMapBytes},
    {reinterpret_cast<void**>(&pTargetMarkers), kTargetMarkerBytes},
    {reinterpret_cast<void**>(&pSkillData), kSkillDataBytes},
};
constexpr int kNetTables = 4;

template <typename T> void BlockFree(T** block) {
    if (*block) GlobalFree(*block);
    *block = nullptr;
}

void TextColorsSet() {
    dwTextColor = 0xFAFAFA;
    dwTextColorB = 0xFAFAFA;
    dwEdgeColor = 0x143228;
    dwSelectColor = 0x50FAFA;
}

// The tables start empty; a block still held (a second set-up) is given back, not lost.
void WorkTablesEmpty() {
    for (int i = kNetTables; i < kWorkTables; ++i)
        BlockFree(kWorkTableList[i].block);
    NetBuffersFree();
    dwWorkTableBytes = 0;
}

void SpriteSetBlocksFree() {
    auto free = [](BYTE** index, BYTE** frames, int n) {
        for (int i = 0; i < n; ++i) {
            BlockFree(&index[i]);
            BlockFree(&frames[i]);
        }
    };
    free(pBodySetIndex, pBodySetFrames, kBodySets);
    free(pWeaponSetIndex, pWeaponSetFrames, kWeaponSets);
    free(pHeadSetIndex, pHeadSetFrames, kHeadSets);
    free(pTailSetIndex, pTailSetFrames, kTailSets);
    free(pMonsterSetIndex, pMonsterSetFrames, kMonsterSets);
    free(pEffectSetIndex, pEffectSetFrames, kEffectSets);
    free(&pHelmetSetIndex, &pHelmetSetFrames, 1);
    free(&pNpcSetIndex, &pNpcSetFrames, 1);
    free(&pEmotionSetIndex, &pEmotionSetFrames, 1);
}

// What the loaders keep: the sprite sets, the map's cell grid and the dialogue table. A
// second set-up gives them back before it clears the tables that point at them.
void LoaderBlocksFree() {
    BlockFree(&pMapCells);
    BlockFree(&pNpcClientData);
    SpriteSetBlocksFree();
}

void StartValuesSet() {
    WorkTablesEmpty();
    LoaderBlocksFree();
    bEditEnable = 0;
    iLastCombatTime = 0;
    bDisconnectShown = 0;
    wOwnActorId = 0xFFFF;
    wOwnActorSlot = 9999;
    bFrameSkip = 0;
    iSkipCount = 0;
    iRaidaMapMode = 2;
    iLinkState = LINK_IDLE;
}

void CameraStartValuesSet() {
    fCameraPitch = 0.78525f;
    if (bEnableLowPerformance == 1) {
        fCameraDist = 70.0f;
        fCameraDistMax = 80.0f;
    } else {
        fCameraDist = 80.0f;
        fCameraDistMax = 90.0f;
    }
    fCameraDistMin = 50.0f;
    fCameraPitchMax = 1.2215f;
    fCameraPitchMin = 0.349f;
}

// Each table in its order; the first that cannot be had ends the allocation (what came
// before stays for GameMemoryFree, and stays counted). The frame layer's own blocks come
// from the same allocator right after its four tables.
DWORD WorkTablesAlloc() {
    dwWorkTableBytes = 0;
    for (int i = 0; i < kWorkTables; ++i) {
        const WorkTable& t = kWorkTableList[i];
        *t.block = pfnWorkTableAlloc(t.bytes);
        if (!*t.block) return 0;
        dwWorkTableBytes += t.bytes;
        if (i == kNetTables - 1 && !NetBuffersAlloc(pfnWorkTableAlloc)) return 0;
    }
    return 1;
}

void SpriteSetTablesClear() {
    auto clear = [](BYTE** index, BYTE** frames, int* tex, int n) {
        for (int i = 0; i < n; ++i) {
            index[i] = frames[i] = nullptr;
            if (tex) tex[i] = -1;
        }
    };
    clear(pBodySetIndex, pBodySetFrames, iTexBody, kBodySets);
    clear(pWeaponSetIndex, pWeaponSetFrames, nullptr, kWeaponSets);
    for (int& t : iTexWeapon)
        t = -1;
    clear(pHeadSetIndex, pHeadSetFrames, iTexHead, kHeadSets);
    clear(pTailSetIndex, pTailSetFrames, iTexTail, kTailSets);
    clear(pMonsterSetIndex, pMonsterSetFrames, iTexMonster, kMonsterSets);
    clear(pEffectSetIndex, pEffectSetFrames, iEffectSetTex, kEffectSets);
    clear(&pHelmetSetIndex, &pHelmetSetFrames, &iTexHelmet, 1);
    clear(&pNpcSetIndex, &pNpcSetFrames, &iTexNpc, 1);
    clear(&pEmotionSetIndex, &pEmotionSetFrames, &iTexEmotion, 1);
}

void TintsSet() {
    stHitFlashTint = ActorTint{255.0f, 242.25f, 76.5f, 76.5f};
    for (ActorTint& t : aStatusTint)
        t = ActorTint{0, 0, 0, 0};
    struct BitTint {
        int bit;
        ActorTint tint;
    };
    static const BitTint kTints[] = {
        {0, {255.0f, 76.5f, 216.75f, 76.5f}},   {1, {255.0f, 89.25f, 89.25f, 89.25f}},
        {3, {204.0f, 102.0f, 102.0f, 255.0f}},  {4, {255.0f, 204.0f, 204.0f, 255.0f}},
        {5, {255.0f, 255.0f, 255.0f, 89.25f}},  {6, {255.0f, 229.5f, 127.5f, 153.0f}},
        {7, {255.0f, 255.0f, 165.75f, 255.0f}}, {9, {76.5f, 255.0f, 255.0f, 255.0f}},
        {10, {63.75f, 255.0f, 255.0f, 255.0f}}, {15, {63.75f, 255.0f, 255.0f, 255.0f}},
    };
    for (const BitTint& t : kTints)
        aStatusTint[t.bit] = t.tint;
}

// Vertex order of every quad: right top, left top, right bottom, left bottom.
void QuadUV(SpriteVertex* quad, const float uv[4][2]) {
    for (int i = 0; i < 4; ++i)
        quad[i].u = uv[i][0], quad[i].v = uv[i][1];
}

void SpriteQuadStyle(SpriteVertex* quad, DWORD color, const float uv[4][2]) {
    for (int i = 0; i < 4; ++i) {
        quad[i].nx = 0, quad[i].ny = 0, quad[i].nz = 1.0f;
        quad[i].color = color;
    }
    QuadUV(quad, uv);
}

void ConstantsSet() {
    TintsSet();
    static const DWORD kTargetColors[kTargetColors] = {
        0xFF7F7F7F, 0xFF4C4C26, 0xFF3F3F7F, 0xFF7F3333, 0xFF7F7F33, 0xFFA5A5A5,
        0xFFA5A5A5, 0xFF266666, 0xFF266626, 0xFF664C33, 0xFF7F7F7F, 0xFF7F7F7F,
    };
    memcpy(aTargetColor, kTargetColors, sizeof aTargetColor);
    dwOutlineColor = 0x7FCCCCFF;
    dwItemGlintColor = 0xFFF24C4C;

    static const float kMarkerUV[4][2] = {{0.5f, 0.38671875f},
                                          {0.00390625f, 0.38671875f},
                                          {0.5f, 0.8828125f},
                                          {0.00390625f, 0.8828125f}};
    if (pTargetMarkers) {
        auto* base = reinterpret_cast<BYTE*>(pTargetMarkers);
        for (int i = 0; i < kTargetMarkers; ++i) {
            auto* marker =
                reinterpret_cast<TargetMarkerRecord*>(base + i * kTargetMarkerRecordBytes);
            SpriteQuadStyle(marker->m_aQuad, 0xFF9F9F9F, kMarkerUV);
        }
    }

    for (ScreenVertex& v : aPortraitQuad) {
        v.z = 0.0f;
        v.rhw = 1.0f;
        v.color = 0xFFFFFFFF;
    }

    stTerrainLight = DirectionalLight(D3DCOLORVALUE{0.5f, 0.5f, 0.5f, 1.0f},
                                      D3DCOLORVALUE{0.2f, 0.2f, 0.2f, 1.0f}, 0.0f, 0.0f, -1.0f);
    stLayerLight.Diffuse = D3DCOLORVALUE{0.5f, 0.5f, 0.5f, 1.0f};
    stLayerLight.Ambient = D3DCOLORVALUE{0.2f, 0.2f, 0.2f, 1.0f};
}

void PlayerStateClear() {
    memset(szItemDescText, 0, sizeof szItemDescText);
    memset(aShortCut, 0, sizeof aShortCut);
    for (int32_t& level : aSkillLevelChoice)
        level = 1;
    iClientPhase = PHASE_LOGO;
    iClientState = STATE_LOGO_LOAD;
    iFrameCount = 0;
}

int RunTextureLoad(const char* name, DWORD format) {
    char path[MAX_PATH];
    snprintf(path, sizeof path, "Texture\\%s.%s", name, szTextureExt);
    return TextureCacheLoad(path, format, TEXGROUP_RUN);
}

void RunTexturesLoad() {
    iTexMouse = RunTextureLoad("Mouse", D3DFMT_A1R5G5B5);
    iTexSystemIme = RunTextureLoad("SystemIme", D3DFMT_A1R5G5B5);
    iTexInterface = RunTextureLoad("InterFace", D3DFMT_A8R8G8B8);
    iTexEffect = iTexExtEffect = iTexSkill = iTexItem = -1;
    iTexLoading = -1;
}

void VertexTemplatesSet() {
    static const float kHighlightUV[4][2] = {{0.254902f, 0.258824f},
                                             {0.133333f, 0.258824f},
                                             {0.254902f, 0.380392f},
                                             {0.133333f, 0.380392f}};
    SpriteQuadStyle(aCellHighlightQuad, 0xFFFFFFFF, kHighlightUV);
    const D3DXVECTOR3 item[4] = {{1.0f, 1.066f, 1.16f},
                                 {1.0f, -1.066f, 1.16f},
                                 {1.0f, 1.066f, -0.7f},
                                 {1.0f, -1.066f, -0.7f}};
    const D3DXVECTOR3 projectile[4] = {{2.5f, 1.066f, 0.93f},
                                       {2.5f, -1.066f, 0.93f},
                                       {2.5f, 1.066f, -0.93f},
                                       {2.5f, -1.066f, -0.93f}};
    for (int i = 0; i < 4; ++i) {
        vGroundItemCorner[i] = item[i];
        vProjectileCorner[i] = projectile[i];
    }
    iServerThumbMax = 62;
    iServerListMax = 14;
    fServerScrollScale = 0.225806f; // 14 rows over 62 pixels
}

void FeatureFlagsSet() {
    bUseAlphaTest = 0;
    bUseMipFilter = 0;
    bUseLighting = 0;
    D3DCAPS8 caps{};
    if (!lpDev || FAILED(lpDev->GetDeviceCaps(&caps))) return;
    bUseLighting = caps.MaxActiveLights > 0 ? 1 : 0;
    // The alpha test is only worth it on a hardware rasteriser, and never in the low mode.
    if (bEnableLowPerformance == 0 && caps.DeviceType == D3DDEVTYPE_HAL &&
        (caps.DevCaps & D3DDEVCAPS_HWRASTERIZATION))
        bUseAlphaTest = (caps.AlphaCmpCaps & D3DPCMPCAPS_GREATEREQUAL) ? 1 : 0;
}

} // namespace

void* (*pfnWorkTableAlloc)(size_t bytes) = WorkTableAllocFixed;

DWORD MusicPlayerInit() {
    // A player of an earlier set-up goes first: only one is ever made.
    if (pMusic) MusicDelete(pMusic);
    pMusic = MusicNew(hMainWnd, WM_MUSIC_EVENT);
    if (!pMusic) return 0;
    if (lpDev) lpDev->ShowCursor(FALSE); // the game draws its own cursor
    return 1;
}

DWORD GameDataInit() {
    TextColorsSet();
    StartValuesSet();
    CameraStartValuesSet();
    dwTickTime = dwLastSendTime = dwSinceSend = 0;
    if (!WorkTablesAlloc()) return 0;
    SpriteSetTablesClear();
    memset(szLoginID, 0, sizeof szLoginID);
    memset(szPassword, 0, sizeof szPassword);
    EditBoxInit();
    ConstantsSet();
    PlayerStateClear();
    WindowLayoutLoad();
    RunTexturesLoad();
    // Missing data files cost their own log lines; the game starts without them.
    ProjectileTableInit();
    ItemIconSpritesCreate();
    SkillDataLoad();
    NpcClientDataLoad();
    ItemSkillTablesLoad();
    HelmetSpriteSetLoad();
    VertexTemplatesSet();
    TextRendererSetFont(hFontSmall, static_cast<DWORD>(iCharWidth),
                        static_cast<DWORD>(iCharHeight));
    FeatureFlagsSet();
    return 1;
}

void GameMemoryFree() {
    // The player is freed whenever it exists: one made while the music was off would
    // otherwise outlive the release.
    if (pMusic) MusicDelete(pMusic);
    pMusic = nullptr;
    // The frame layer's four go back with its own blocks.
    WorkTablesEmpty();
    LoaderBlocksFree();
}
