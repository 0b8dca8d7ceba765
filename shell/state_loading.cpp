// Entering a map: the loading states after the character choice (40, 41) and after a map
// change the server ordered (42, 43), the check of the own values after a map change, and
// entering play.
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/floating_numbers.h"
#include "engine/particles.h"
#include "engine/snapshot.h"
#include "engine/sound/music.h"
#include "engine/stage_states.h"
#include "engine/terrain.h"
#include "engine/texture_cache.h"
#include "engine/vertex.h"
#include "engine/water.h"
#include "net/net.h"
#include "net/player_state.h"
#include "shell/message.h"
#include "shell/random.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "ui/chat.h"
#include "ui/edit_box.h"
#include "ui/interface_sprites.h"
#include "ui/lobby.h"
#include "ui/personal_shop.h"
#include "ui/ui.h"
#include "ui/ui_state.h"
#include "ui/window_manager.h"
#include "world/follow_camera.h"
#include "world/map.h"
#include "world/map_environment.h"
#include "world/world.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

DWORD aWorldPartState[kWorldParts];
DWORD iWorldWaitTicks;
DWORD bWorldEntered;
float aMapPointX[kMapPoints], aMapPointY[kMapPoints];
float aMapPointHeight[kMapPointPlaces];

// Entry m + 1 is the music of map m. The maps whose entry is only ".mp3" or empty have none.
char aMapMusic[kMapMusicEntries][64] = {
    "00.mp3", ".mp3",   ".mp3",   ".mp3",   "04.mp3", "05.mp3", "06.mp3", "07.mp3", "08.mp3",
    "09.mp3", ".mp3",   ".mp3",   "12.mp3", "13.mp3", "14.mp3", "15.mp3", "16.mp3", "17.mp3",
    "18.mp3", "19.mp3", "20.mp3", "21.mp3", "22.mp3", "23.mp3", "24.mp3", "25.mp3", "26.mp3",
    ".mp3",   "28.mp3", "29.mp3", "30.mp3", "31.mp3", "32.mp3", "",
};

namespace {

constexpr int kLoadingPictures = 6;
constexpr const char* kLoadingPictureNames[kLoadingPictures] = {
    "Orvane_desktop01", "Orvane_desktop02", "Orvane_desktop03",
    "Orvane_desktop04", "Orvane_desktop05", "Orvane_desktop06",
};
constexpr int kChatLimit = 240;
constexpr int kShortBoxLimit = 14;
constexpr int kChatLinesShown = 5;
constexpr int kNoDragIndex = 99;
constexpr float kFieldOfView = 0.5f;
constexpr float kNearPlane = 0.1f;
constexpr float kGroundProbeHeight = 500.0f;
constexpr float kActorGroundLift = 500.05f;
constexpr DWORD kLoadingAmbient = 0x606060;
constexpr DWORD kPlayAmbient = 0xC0C0C0;
constexpr DWORD kPlayFadeStart = 260;

// The own record of a map change, kept from the load until play is entered (see the header).
ActorRecord gMapChangeOwn;
WORD gMapChangeOwnId = kNoActorId;

// A request of the loading states leaves at once. The flush empties the queue of what it
// sent; what the socket could not take stays queued for the next flush instead of being
// dropped, so a request is never lost to a full socket.
void SendNow(const BYTE* message, int len) {
    SendQueueAppend(message, len);
    SendQueueFlush();
}

void WorldPartRequest(int part) {
    const BYTE message[5] = {CM_WORLD_PART & 0xFF, 0, 0, 0, static_cast<BYTE>(part + 1)};
    SendNow(message, sizeof message);
    iIdleTicks = 0;
    bPingPending = 0;
}

bool AllPartsArrived() {
    return std::all_of(aWorldPartState, aWorldPartState + kWorldParts,
                       [](DWORD s) { return s == WORLD_PART_ARRIVED; });
}

// One step of the loading bar; the first entry into the world draws the loading picture with
// a caption, a map change the last frame without one. Through the map loader's table, so that
// tests see every frame of a load in order.
void BarStep(float percent, int captionLine, bool mapChange) {
    fLoadPercent = fLoadTarget = percent;
    if (!mapChange) {
        snprintf(szLoadingText, sizeof szLoadingText, "%s", MessageLine(captionLine));
        if (stMapLoadingCalls.m_pScreen) stMapLoadingCalls.m_pScreen(percent);
    } else if (stMapLoadingCalls.m_pSnapshot) {
        stMapLoadingCalls.m_pSnapshot(percent);
    }
}

// The bar of the waiting states creeps toward its target, a step a tick.
void BarCreep(bool mapChange) {
    if (fLoadPercent <= fLoadTarget - 1.0f) fLoadPercent += 1.0f;
    if (!mapChange) {
        if (stMapLoadingCalls.m_pScreen) stMapLoadingCalls.m_pScreen(fLoadPercent);
    } else if (stMapLoadingCalls.m_pSnapshot) {
        stMapLoadingCalls.m_pSnapshot(fLoadPercent);
    }
}

void PreviousMapClear() {
    TerrainUnload();
    iTexLoading = kTextureNoSlot;
    ParticleSystemClear();
    FloatingNumbersClear();
    WaterFreeMesh(pWater);
    WaterFreeMesh(pSwamp);
    TextureCacheReleaseGroup(TEXGROUP_MAP);
    TextureCacheReleaseGroup(TEXGROUP_SCREEN);
    MonsterSpriteSetsFree();
}

void WorldTablesClear(bool clearParty) {
    ActorTableClear();
    if (pGroundItemTable) memset(pGroundItemTable, 0, kGroundItemTableBytes);
    if (pGroundItemSlotMap) memset(pGroundItemSlotMap, 0, kGroundItemSlotMapBytes);
    if (pTargetMarkers) memset(pTargetMarkers, 0, kTargetMarkerBytes);
    ProjectileTableClear();
    if (clearParty) memset(&stParty, 0, sizeof stParty);
    wOwnActorId = kNoActorId;
    wOwnActorSlot = kActorNone;
    iActorDrawNum = 0;
    iGroundItemDrawNum = 0;
}

void LoadingPictureLoad() {
    char path[MAX_PATH];
    snprintf(path, sizeof path, "Texture\\%s.%s", kLoadingPictureNames[RandomInt(kLoadingPictures)],
             szTextureExt);
    iTexLoading = TextureCacheLoad(path, D3DFMT_A8R8G8B8, TEXGROUP_SCREEN);
}

void EditBoxesReset() {
    EditBoxClear(EDIT_CHAT);
    EditBoxSetLimit(EDIT_CHAT, kChatLimit);
    aEditShowLen[EDIT_CHAT] = 0;
    EditBoxShowRebuild(EDIT_CHAT, 1);
    EditBoxClear(EDIT_SECOND_NAME);
    EditBoxSetLimit(EDIT_SECOND_NAME, kShortBoxLimit);
    EditBoxClear(EDIT_AMOUNT);
    EditBoxSetLimit(EDIT_AMOUNT, kShortBoxLimit);
    iEditActive = EDIT_CHAT;
    bEditEnable = 1;
}

void InputStateReset() {
    bRButtonDown = 0;
    iLButtonHold = iWalkRepeat = bRepeatWait = iRepeatTicks = 0;
    memset(aSkillRaiseCost, 0, sizeof aSkillRaiseCost);
    bStatRaisable = bSkillRaisable = 0;
    wRaiseCost1 = wRaiseCost2 = wRaiseCost3 = wRaiseCost4 = 0;
    iChatShowLines = kChatLinesShown;
    iWindowUnder = 0;
    iTradeState = iTradePartnerState = 0;
    iTargetMode = 0;
    byPickMode = 0;
    bDragItem = 0;
    bItemDescOpen = 0;
    iMapPointCount = 0;
    iBannerTime = 0;
    iSecretCursor = -1;
    iChatHistoryCursor = -1;
    iItemTabSel = 0;
    bBankOpened = 0;
    iWorldWaitTicks = 0;
    iLabelMode = 0;
}

void LoadingStatesSet(IDirect3DDevice8* dev) {
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_USEW);
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    dev->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    TextureStageModulateDiffuse(dev, 0);
    dev->SetTransform(D3DTS_WORLD, &matWorld);
    dev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    dev->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_ANISOTROPIC);
    dev->SetVertexShader(kFvfScreenVertex);
    dev->SetMaterial(&stSpriteMaterial);
    dev->SetRenderState(D3DRS_AMBIENT, kLoadingAmbient);
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
}

void PlayProjectionSet() {
    D3DXMatrixPerspectiveFovRH(&matProjection, kFieldOfView, fAspect, kNearPlane, fFogEnd);
    if (lpDev) lpDev->SetTransform(D3DTS_PROJECTION, &matProjection);
    CameraSetProjection(&matProjection);
}

// After a map change the camera starts from the pre-game axes again; the player's turn of the
// camera (its yaw) is kept.
void CameraAxesReset() {
    const D3DXVECTOR3 eye(0, 0, 0), forward(0, 1, 0), side(1, 0, 0);
    CameraSetAxes(&eye, &forward, &side);
    if (CameraUpdateView(&matView, &matViewInverse) == 1 && pCamera) CameraBuildFrustum();
}

// What a new world starts from: the own character's tables and the windows' lists empty.
void PlayerStateEmpty() {
    PlayerStateTablesClear();
    memset(aInventory, 0, sizeof aInventory);
    memset(aItemTab, 0xFF, sizeof aItemTab);
    iItemTabSel = 0;
    memset(aSkillLevelChoice, 0, sizeof aSkillLevelChoice);
    memset(aBankOrder, 0, sizeof aBankOrder);
    memset(aBank, 0, sizeof aBank);
    memset(&stParty, 0, sizeof stParty);
    bBankOpened = 0;
    wBankCount = 0;
}

// States 40 and 42 in one tick.
void MapLoadTick(bool mapChange) {
    PreviousMapClear();
    WorldTablesClear(!mapChange);
    if (mapChange) {
        gMapChangeOwn = stSavedOwnActor;
        gMapChangeOwnId = wSavedOwnActorId;
    } else {
        memset(&gMapChangeOwn, 0, sizeof gMapChangeOwn);
        gMapChangeOwnId = kNoActorId;
        LoadingPictureLoad();
    }
    EditBoxesReset();
    InputStateReset();
    if (lpDev) LoadingStatesSet(lpDev);

    BarStep(0.0f, 162, mapChange);
    CommonSpritesLoad();
    BarStep(10.0f, 163, mapChange);
    // A map that does not load ends the program; the rest of the load still runs, so that
    // the tables are in a known state for the exit.
    const bool loaded = MapLoad() != 0;
    if (!loaded) {
        bWorldEntered = 0;
        GameServerDisconnect();
        wOwnActorId = kNoActorId;
        wOwnActorSlot = kActorNone;
        iClientPhase = PHASE_EXIT;
        iClientState = STATE_EXIT_REQUEST;
    }
    BarStep(40.0f, 164, mapChange);
    MapWaterSetup();
    MapFogApply();
    PlayProjectionSet();
    if (mapChange) CameraAxesReset();
    BarStep(50.0f, 165, mapChange);
    KeyStatesReset();

    aWorldPartState[0] = WORLD_PART_TO_ASK;
    for (int i = 1; i < kWorldParts; ++i)
        aWorldPartState[i] = WORLD_PART_NONE;
    iWorldWaitTicks = 0;
    if (!mapChange) PlayerStateEmpty();
    bDisconnectShown = 0;

    BarStep(60.0f, 166, mapChange);
    bPingPending = 0;
    iSendQueueLen = 0; // what was queued for the old map is dropped
    if (loaded) iClientState = mapChange ? STATE_MAPCHANGE_WAIT : STATE_MAP_WAIT;
}

// The world data did not come in time: the link goes, back to the login screen.
void WorldWaitExpired() {
    bWorldEntered = 0;
    GameServerDisconnect();
    wOwnActorId = kNoActorId;
    wOwnActorSlot = kActorNone;
    iClientPhase = PHASE_LOGIN;
    iClientState = STATE_LOGIN_LOAD;
    dwLastSendTime = dwTickTime;
}

void InterfaceRestForPlay() {
    iLButtonHold = iWalkRepeat = bRepeatWait = iRepeatTicks = 0;
    iPickedId = kNoActorId;
    fPickCellX = fPickCellZ = 0.0f;
    iActorDrawNum = iGroundItemDrawNum = iEffectDrawNum = 0;
    iWindowUnder = iWindowGrab = 0;
    bDragItem = 0;
    iDragWindow = 0;
    iDragIndex = kNoDragIndex;
    iDropWindow = 0;
    iDropIndex = kNoDragIndex;
    iTargetMode = 0;
    byPickMode = 0;
    memset(szBanner, 0, sizeof szBanner);
    iBannerTime = 0;
    memset(szPartyInviter, 0, sizeof szPartyInviter);
    memset(szGuildInviter, 0, sizeof szGuildInviter);
    memset(szTradeInviter, 0, sizeof szTradeInviter);
    iShopListCount = iBasketTotal = 0;
    bCtrlDown = bShiftDown = 0;
    iTradeState = iTradePartnerState = 0;
    bSceneDarken = 0;
    fSceneLight = 1.0f;
    if (lpDev) lpDev->SetMaterial(&stMapMaterial);
}

void MapMusicStart() {
    if (bUseMusicPlayer != 1 || bEnableMusic != 1) return;
    char path[MAX_PATH + 80];
    // An entry past the table or an empty one has no music: what played before stops, as a
    // file that does not open would stop it.
    if (MapMusicPath(iMapNumber, path, sizeof path))
        MusicPlay(path);
    else
        MusicStop();
}

void OwnActorGround() {
    ActorRecord* own = OwnActor();
    if (!own) return;
    float distance = kTerrainNoGround, u = 0, v = 0;
    DWORD patch = 0, triangle = 0;
    // Straight down from above the actor's map position; z is up.
    TerrainGetGroundHit(own->m_fX, own->m_fY, kGroundProbeHeight, &distance, &patch, &triangle, &u,
                        &v);
    own->m_fZ = kActorGroundLift - distance;
    own->m_iGroundShade = TerrainGetLightAt(patch, triangle, u, v);
}

void MapPointsPlace() {
    const int count = static_cast<int>(std::min<DWORD>(iMapPointCount, kMapPoints));
    for (int i = 0; i < count; ++i) {
        const float column = aMapPoints[i].m_wColumn, row = aMapPoints[i].m_wRow;
        aMapPointX[i] = column * fMapToMinimap + fMiniMapX - 2.0f;
        aMapPointY[i] = (static_cast<float>(iMapCellsH) - row) * fMapToMinimap + fMiniMapY - 2.0f;
        aMapPointHeight[i] =
            kGroundProbeHeight - TerrainGetGroundDistance(column, row, kGroundProbeHeight);
    }
}

void CursorRefreshAtCursor() {
    POINT pt{0, 0};
    GetCursorPos(&pt);
    ScreenToClient(hMainWnd, &pt);
    PostMessageA(hMainWnd, WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
}

void PlayEnter(bool mapChange) {
    const BYTE complete[4] = {CM_WORLD_COMPLETE & 0xFF, 0, 0, 0};
    SendNow(complete, sizeof complete);
    if (!mapChange) {
        if (stMapLoadingCalls.m_pScreen) stMapLoadingCalls.m_pScreen(100.0f);
    } else if (stMapLoadingCalls.m_pSnapshot) {
        stMapLoadingCalls.m_pSnapshot(100.0f);
    }
    SnapshotCapture();

    bWorldEntered = 1;
    bEditEnable = 1;
    iEditActive = EDIT_CHAT;
    InterfaceRestForPlay();
    // The kept own record has come back into the world for good.
    memset(&gMapChangeOwn, 0, sizeof gMapChangeOwn);
    gMapChangeOwnId = kNoActorId;

    const DWORD now = timeGetTime();
    iLastCombatTime = now;
    iFadeAlpha = kPlayFadeStart;
    iPersonalShopState = 0;
    dwLastFrameTime = now;
    iFrameTicks = 1;
    fFrameTicks = 1.0f;
    fTickCarry = 0.0f;
    fTickMs = kTickMs;

    WindowListReset();
    WindowLayoutReopen();
    if (lpDev) {
        lpDev->SetVertexShader(kFvfSpriteVertex);
        lpDev->SetRenderState(D3DRS_AMBIENT, kPlayAmbient);
    }
    TextureCacheReleaseGroup(TEXGROUP_SCREEN);
    MapMusicStart();
    if (bDisconnectShown == 1) WindowOpen(CnltErrorMessage);
    OwnActorGround();
    MapPointsPlace();

    CursorRefreshAtCursor();
    dwLastSendTime = dwTickTime;
    SetForegroundWindow(hMainWnd);
    if (!mapChange) UpdateWindow(hMainWnd);
    GameFramePreRender();
    iClientPhase = PHASE_PLAY;
    iClientState = STATE_PLAY;
}

void MapWaitTick() {
    BarCreep(false);
    if (AllPartsArrived() && wOwnActorId != kNoActorId) {
        PlayEnter(false);
        return;
    }
    if (++iWorldWaitTicks > kWorldWaitTicks) {
        WorldWaitExpired();
        return;
    }
    for (int i = 0; i < kWorldParts; ++i) {
        if (aWorldPartState[i] != WORLD_PART_TO_ASK) continue;
        WorldPartRequest(i);
        aWorldPartState[i] = WORLD_PART_ASKED;
        return; // one part a tick
    }
    if (iWorldWaitTicks % kWorldRequestRepeat != 0) return;
    for (int i = 0; i < kWorldParts; ++i) {
        if (aWorldPartState[i] != WORLD_PART_ASKED) continue;
        WorldPartRequest(i);
        return;
    }
}

// The own values did not fit: the re-entered record leaves the table and the saved one is
// put back, so that the re-entry the server sends again places it anew with its name, stats
// and looks. The own record's arrival (part 1) is what lets the wait end then, as the
// first try's world flag did.
void MapChangeRetry() {
    if (ActorRecord* own = OwnActor()) {
        if (pActorSlotMap && wOwnActorId < kActorIds && pActorSlotMap[wOwnActorId] == wOwnActorSlot)
            pActorSlotMap[wOwnActorId] = kActorNone;
        memset(own, 0, sizeof *own);
    }
    if (gMapChangeOwnId != kNoActorId) {
        stSavedOwnActor = gMapChangeOwn;
        wSavedOwnActorId = gMapChangeOwnId;
    }
    wOwnActorSlot = kActorNone;
    for (int i = 1; i < kWorldParts; ++i)
        aWorldPartState[i] = WORLD_PART_NONE;
    aWorldPartState[0] = WORLD_PART_TO_ASK;
    bWorldEntered = 0;
    wOwnActorId = kNoActorId;
}

void MapChangeReadySend() {
    const BYTE ready[4] = {CM_MAPCHANGE_READY & 0xFF, 0, 0, 0};
    SendNow(ready, sizeof ready);
}

void MapChangeWaitTick() {
    BarCreep(true);
    const bool ownBack =
        bWorldEntered == 1 || AllPartsArrived() || aWorldPartState[0] == WORLD_PART_ARRIVED;
    if (ownBack && wOwnActorId != kNoActorId) {
        // The bounds are the ones the entry into the world takes the values with, so that a
        // character that entered once can also finish a map change.
        if (OwnValuesInRange())
            PlayEnter(true);
        else
            MapChangeRetry();
        return;
    }
    if (++iWorldWaitTicks > kWorldWaitTicks) {
        WorldWaitExpired();
        return;
    }
    if (aWorldPartState[0] == WORLD_PART_TO_ASK) {
        MapChangeReadySend();
        aWorldPartState[0] = WORLD_PART_ASKED;
    } else if (aWorldPartState[0] == WORLD_PART_ASKED &&
               iWorldWaitTicks % kWorldRequestRepeat == 0) {
        MapChangeReadySend();
    }
}

// The game connection is gone while a map loads: back to the character screen's box.
void LoadingLinkLost() {
    bWorldEntered = 0;
    MusicStop();
    EditBoxClear(EDIT_PASSWORD);
    if (bDisconnectShown == 1)
        memcpy(szMsgBoxText, szErrorText, std::min(sizeof szMsgBoxText, sizeof szErrorText));
    else
        MessageFormat(szMsgBoxText, sizeof szMsgBoxText, 157, "");
    szMsgBoxText[sizeof szMsgBoxText - 1] = 0;
    iLobbyButton = 0;
    iClientPhase = PHASE_CHARACTER;
    iClientState = STATE_CHAR_MESSAGE;
    LoginScreenSetUp(false);
    dwLastSendTime = dwTickTime;
}

} // namespace

void LoadingPhaseTick() {
    if (iLinkState == LINK_CLOSED || hSocket == kNoSocket) {
        LoadingLinkLost();
        return;
    }
    switch (iClientState) {
    case STATE_MAP_LOAD:
        MapLoadTick(false);
        break;
    case STATE_MAP_WAIT:
        MapWaitTick();
        break;
    case STATE_MAPCHANGE_LOAD:
        MapLoadTick(true);
        break;
    case STATE_MAPCHANGE_WAIT:
        MapChangeWaitTick();
        break;
    default:
        break;
    }
}
