/*
 * Builds a small world by hand for tests of picking and clicking. SetUp makes the device, the
 * ground, the tables and the camera; PutActor and PutItem then fill slots and append to the draw
 * lists, and the aim functions turn a ground point into a mouse pixel. Tick drives only the
 * mouse's hold repeat, and Sent takes the requests that resulted. All of this lives in the
 * client's globals, so TearDown puts them back and frees the tables before the base fixture ends.
 */
#include "tests/support/pick_fixture.h"

#include "engine/engine.h"
#include "engine/terrain.h"
#include "net/net.h"
#include "net/player_state.h"
#include "shell/gameinit.h"
#include "shell/shell.h"
#include "platform/testing.h"
#include "shell/state.h"
#include "tests/support/terrain_fixture.h"
#include "tools/demodata/mel_writer.h"
#include "ui/chat.h"
#include "ui/lobby.h"
#include "ui/ui.h"
#include "ui/window_manager.h"
#include "world/cursor_pick.h"
#include "world/follow_camera.h"
#include "world/ground_item.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Everything the mouse and the picking read or write, at rest.
void MouseWorldRest() {
    iTargetMode = 0;
    byPickMode = 0;
    wPickSlot = wPickSkill = 0;
    byPickLevel = byPickLevelMin = byPickLevelMax = 0;
    bDragItem = iDragWindow = iDropWindow = 0;
    iDragIndex = iDropIndex = 99;
    iBuyPlusRow = iBuyMinusRow = iSellPlusRow = iSellMinusRow = 0;
    iTalkNpcId = 0;
    // An index of 0 would name a real table entry, so having no target is -1.
    iTargetSlot = -1;
    iTargetKind = 0;
    iLButtonHold = iWalkRepeat = bRepeatWait = iRepeatTicks = 0;
    bRButtonDown = 0;
    bCtrlDown = bShiftDown = 0;
    bGrabWarped = 0;
    iCursorKind = 0;
    iPickedSlot = iPickedId = kPickedNone;
    fPickCellX = fPickCellZ = 0.0f;
    bCellHighlight = 0;
    memset(aCellHighlightQuad, 0, sizeof aCellHighlightQuad);
    // PutActor and PutItem append at these counts, so they must be 0 before the first one is
    // placed.
    iActorDrawNum = iGroundItemDrawNum = 0;
    iWindowUnder = iWindowGrab = 0;
    bItemDescOpen = iItemDescIcon = iItemDescLen = iItemDescLines = 0;
    memset(szItemDescText, 0, sizeof szItemDescText);
    memset(&stParty, 0, sizeof stParty);
    memset(aLearnedSkills, 0, sizeof aLearnedSkills);
    memset(aInventory, 0, sizeof aInventory);
    memset(aEquipment, 0, sizeof aEquipment);
    // Every byte becomes 0xFF, so a signed integer in the table reads -1, unlike the zero-filled
    // tables around it.
    memset(aItemTab, 0xFF, sizeof aItemTab);
    iItemTabSel = 0;
    memset(aShopList, 0, sizeof aShopList);
    iShopListCount = iShopOwnerId = 0;
    memset(aBank, 0, sizeof aBank);
    memset(aBankOrder, 0, sizeof aBankOrder);
    wBankCount = 0;
    memset(aTradeInventory, 0, sizeof aTradeInventory);
    memset(aTradeInventorySlot, 0, sizeof aTradeInventorySlot);
    memset(aTradeOwnOffer, 0, sizeof aTradeOwnOffer);
    memset(aTradeOwnOfferSlot, 0, sizeof aTradeOwnOfferSlot);
    memset(aTradePartnerOffer, 0, sizeof aTradePartnerOffer);
    iTradeState = iTradePartnerState = 0;
    memset(aPendingSoundPlays, 0, sizeof aPendingSoundPlays);
    wInfoActorSlot = 0;
    iChatShowLines = kChatShowLinesMin;
    fCameraYawSpeed = 0.0f;
    pfnItemDragDrop = ItemDragDrop;
}

} // namespace

void PickTest::SetUp() {
    StateTest::SetUp();
    ASSERT_TRUE(screen.Make(64, 64, D3DFMT_X8R8G8B8));
    lpDev = screen.dev;
    pTerrain = TerrainNew(screen.dev);
    ASSERT_NE(pTerrain, nullptr);
    melwriter::Mesh mesh;
    mesh.floor = {TerrainTestSquare(0, 0, static_cast<float>(kGridSide), 0)};
    dir_.Write("Map/Pick.mel", melwriter::MelBytes(mesh));
    // The mesh was written just above with a forward slash and is asked for here with the client's
    // backslashes; TerrainLoad has to return 1 for the ground to count as loaded.
    ASSERT_EQ(TerrainLoad("Map\\Pick.mel", "Map\\Textures", "txb", "", "Map"), 1u);

    pActorTable = static_cast<ActorRecord*>(GlobalAlloc(GMEM_ZEROINIT, kActorTableBytes));
    pActorSlotMap = static_cast<WORD*>(GlobalAlloc(GMEM_ZEROINIT, kActorSlotMapBytes));
    pGroundItemTable =
        static_cast<GroundItemRecord*>(GlobalAlloc(GMEM_ZEROINIT, kGroundItemTableBytes));
    pMapCells = static_cast<BYTE*>(GlobalAlloc(GMEM_ZEROINIT, kGridSide * kGridSide));
    ASSERT_TRUE(pActorTable && pActorSlotMap && pGroundItemTable && pMapCells);
    memset(pMapCells, kMapCellOpen, kGridSide * kGridSide);
    iMapCellsW = iMapCellsH = kGridSide;

    // The camera straight above the centre: view axes are the world's (x right, y up, z
    // toward the eye), so the ray through a pixel goes (sx, sy, -1).
    const D3DXVECTOR3 eye(kEyeX, kEyeY, kEyeZ), at(kEyeX, kEyeY, 0.0f), up(0, 1, 0);
    D3DXMatrixLookAtRH(&matView, &eye, &at, &up);
    // Derived from matView, so a changed camera needs both matrices set again.
    D3DXMatrixInverse(&matViewInverse, nullptr, &matView);
    // The 800 by 600 here, the back buffer size below and the numbers in AimAtGround and
    // AimAtCentre belong together; changing one alone makes the cursor miss its point.
    D3DXMatrixPerspectiveFovRH(&matProjection, kProjectionFov, 800.0f / 600.0f, kProjectionNear,
                               kProjectionFar);
    iBackBufferWidth = 800;
    iBackBufferHeight = 600;

    WindowLayoutLoad();
    MouseWorldRest();
    // Placed after MouseWorldRest, which would empty the draw list again. The quad lies at (2, 2),
    // covering 1.5 to 2.5 both ways, while the position is then set to (8, 8), so the own actor's
    // quad is not under the centre ray.
    ActorRecord& own = PutActor(kOwnSlot, ACTOR_PLAYER, kOwnId, 2.0f, 2.0f, 1.0f);
    own.m_fX = kEyeX;
    own.m_fY = kEyeY;
    wOwnActorSlot = kOwnSlot;
    wOwnActorId = kOwnId;
    Enter(PHASE_PLAY, STATE_PLAY);
}

void PickTest::TearDown() {
    MouseWorldRest();
    WindowLayoutLoad();
    wOwnActorSlot = kActorNone;
    wOwnActorId = kNoActorId;
    GlobalFree(pActorTable);
    GlobalFree(pActorSlotMap);
    GlobalFree(pGroundItemTable);
    GlobalFree(pMapCells);
    pActorTable = nullptr;
    pActorSlotMap = nullptr;
    pGroundItemTable = nullptr;
    pMapCells = nullptr;
    iMapCellsW = iMapCellsH = 0;
    // The terrain was created on the device, so it goes first and the device last.
    TerrainUnload();
    TerrainDelete(pTerrain);
    pTerrain = nullptr;
    lpDev = nullptr;
    screen.Free();
    StateTest::TearDown();
}

void PickFlatQuad(SpriteVertex quad[4], float x, float y, float z, float half) {
    // Around (8, 8) with half 0.5 the corners are (7.5, 8.5), (8.5, 8.5), (7.5, 7.5) and (8.5,
    // 7.5).
    const float corner[4][2] = {{-half, half}, {half, half}, {-half, -half}, {half, -half}};
    for (int i = 0; i < 4; ++i) {
        quad[i] = SpriteVertex{};
        quad[i].x = x + corner[i][0];
        quad[i].y = y + corner[i][1];
        quad[i].z = z;
    }
}

ActorRecord& PickTest::PutActor(int slot, int kind, int id, float x, float y, float z, float half) {
    ActorRecord& a = pActorTable[slot];
    // Whatever the slot held is wiped, but its draw list entry is not: placing the same slot twice
    // leaves it in the list twice.
    memset(&a, 0, sizeof a);
    a.m_bUsed = a.m_bPresent = 1;
    a.m_iKind = kind;
    a.m_iId = static_cast<uint32_t>(id);
    a.m_fX = x;
    a.m_fY = y;
    // The layer number and the index of the quad filled on the next line must stay the same.
    a.m_iMainLayer = 2;
    PickFlatQuad(a.m_LayerQuad[2], x, y, z, half);
    // An id outside the map's range stays in the record alone, which avoids a write past the
    // table.
    if (id >= 0 && id < kActorIds) pActorSlotMap[id] = static_cast<WORD>(slot);
    aActorDrawList[iActorDrawNum++] = DrawListEntry{slot, 0.0f};
    return a;
}

GroundItemRecord& PickTest::PutItem(int slot, int id, float x, float y, float z, float half) {
    GroundItemRecord& g = pGroundItemTable[slot];
    memset(&g, 0, sizeof g);
    g.m_bUsed = 1;
    g.m_wId = static_cast<WORD>(id);
    PickFlatQuad(g.m_Quad, x, y, z, half);
    // Unlike PutActor no id map is written; this fixture allocates none for ground items.
    aGroundItemDrawList[iGroundItemDrawNum++] = DrawListEntry{slot, 0.0f};
    return g;
}

void PickTest::AimAtGround(float x, float y) {
    // sx = (2 px / W - 1) / P11 and the ray (sx, sy, -1) meets the ground 100 lengths down.
    const float sx = (x - kEyeX) / kEyeZ, sy = (y - kEyeY) / kEyeZ;
    // For x = 8 sx is 0 and px is 400, the middle column. The row is subtracted instead of added,
    // because pixels count downward while y grows up the screen.
    const float px = (sx * matProjection._11 + 1.0f) * 800.0f / 2.0f;
    const float py = (1.0f - sy * matProjection._22) * 600.0f / 2.0f;
    // Adding a half before the cast rounds to the nearest pixel, as the cast alone would cut the
    // fraction off.
    iMouseX = static_cast<int>(px + 0.5f);
    iMouseY = static_cast<int>(py + 0.5f);
}

void PickTest::AimAtCentre() {
    iMouseX = 400;
    iMouseY = 300;
}

void PickTest::Tick(int count) {
    for (int i = 0; i < count; ++i) {
        TestClockAdvance(16);
        // Read after the clock has moved, so each repeat check sees a time 16 ms later than the
        // last.
        dwTickTime = timeGetTime();
        MouseHoldRepeat();
    }
}

std::string PickTest::Sent() {
    std::string bytes = Queued();
    // Emptied by its length, so the next call returns only what was queued since.
    iSendQueueLen = 0;
    return bytes;
}

std::string U16Bytes(unsigned v) {
    // Low byte first: 1000 is 0x03E8 and gives E8 03. The brace list keeps zero bytes, which a
    // string made from a char pointer would end at.
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

std::string U32Bytes(unsigned v) {
    // Low half first: 70000 is 0x00011170 and gives 70 11 01 00.
    return U16Bytes(v & 0xFFFF) + U16Bytes(v >> 16);
}

std::string GameRequest(unsigned code, const std::string& body) {
    return U32Bytes(50) + U32Bytes(code) + body;
}
