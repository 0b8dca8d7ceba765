/*
 * Puts the client into a connected play setting without a server or a real socket. SetUp makes the
 * device, the texture cache, the terrain and zeroed tables, writes a small map 10 to disk and
 * swaps in two kinds of hook: FrameCatch takes the outgoing frames, and the loading calls record
 * each drawn percentage. The hooks are plain functions, so what they collect sits in file-level
 * variables that SetUp prepares and TearDown clears. OwnActorPlace and WorldDataArrived fill in
 * what the server would have sent.
 */
#include "tests/support/play_fixture.h"

#include "engine/engine.h"
#include "engine/terrain.h"
#include "engine/texture_cache.h"
#include "net/net.h"
#include "net/player_state.h"
#include "platform/socket.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/support/image_writers.h"
#include "tests/support/terrain_fixture.h"
#include "tools/demodata/blk_writer.h"
#include "tools/demodata/mel_writer.h"
#include "ui/interface_sprites.h"
#include "ui/ui.h"
#include "world/map.h"
#include "world/world.h"

#include <cstdio>
#include <cstring>

namespace {

bool gSocketFull = false;
std::vector<std::string> gFrames;

// The socket the flush writes to: the frame is unscrambled back to its body and kept.
int FrameCatch(DWORD, const BYTE* data, int len) {
    // Behaves as a non-blocking socket with no room: an error, WSAEWOULDBLOCK, and nothing
    // recorded.
    if (gSocketFull) {
        WSASetLastError(WSAEWOULDBLOCK);
        return -1;
    }
    // The length is stored complemented, low byte first: FA FF reads as 0xFFFA, whose complement
    // is 5. The mask drops the upper bits that the complement of an int sets.
    const int bodyLen = (~(data[0] | data[1] << 8)) & 0xFFFF;
    const BYTE salt = static_cast<BYTE>(~data[2]);
    int keyLen = 0;
    // The mode has to agree with the iLinkMode that SetUp sets, or the body would be unscrambled
    // with the wrong key.
    const BYTE* key = FrameKey(1, &keyLen);
    std::string body(static_cast<size_t>(bodyLen), '\0');
    FrameUnscramble(reinterpret_cast<BYTE*>(body.data()), data + kFrameHeaderSize, bodyLen, key,
                    keyLen, salt);
    gFrames.push_back(body);
    // Reports the whole length as sent. Only one header is read, so each call must bring exactly
    // one frame.
    return len;
}

std::vector<LoadingFrame>* gLoadingFrames = nullptr;
void ScreenFrame(float percent) {
    // A null pointer means that no fixture is recording. The caption is copied at the time of the
    // call, since szLoadingText may change by the next frame.
    if (gLoadingFrames) gLoadingFrames->push_back({false, percent, szLoadingText});
}
void SnapshotFrame(float percent) {
    if (gLoadingFrames) gLoadingFrames->push_back({true, percent, ""});
}

int (*gSendDefault)(DWORD, const BYTE*, int) = nullptr;

template <typename T> void TableAlloc(T** table, size_t bytes) {
    *table = static_cast<T*>(GlobalAlloc(GMEM_ZEROINIT, bytes));
}
template <typename T> void TableFree(T** table) {
    // The pointer is checked first because a SetUp that stopped at an assertion may have left
    // tables unmade.
    if (*table) GlobalFree(*table);
    *table = nullptr;
}

std::string Message4(DWORD code) {
    // Only the low byte of the code is written, so this fits codes below 256.
    return std::string{static_cast<char>(code), 0, 0, 0};
}

} // namespace

void PrintTo(const LoadingFrame& f, std::ostream* os) {
    *os << (f.snapshot ? "snapshot " : "screen ") << f.percent << " \"" << f.caption << "\"";
}

std::string WorldPartBytes(int part) {
    return Message4(CM_WORLD_PART) + static_cast<char>(part);
}
std::string MapChangeReadyBytes() {
    return Message4(CM_MAPCHANGE_READY);
}
std::string WorldCompleteBytes() {
    return Message4(CM_WORLD_COMPLETE);
}

void PlayStateTest::SetUp() {
    StateTest::SetUp();
    ASSERT_TRUE(screen_.Make(64, 64, D3DFMT_X8R8G8B8));
    lpDev = screen_.dev;
    pTextureCache = TextureCacheCreate(lpDev);
    ASSERT_NE(pTextureCache, nullptr);
    pTerrain = TerrainNew(lpDev);
    ASSERT_NE(pTerrain, nullptr);
    TableAlloc(&pActorTable, kActorTableBytes);
    TableAlloc(&pActorSlotMap, kActorSlotMapBytes);
    TableAlloc(&pGroundItemTable, kGroundItemTableBytes);
    TableAlloc(&pGroundItemSlotMap, kGroundItemSlotMapBytes);
    TableAlloc(&pTargetMarkers, kTargetMarkerBytes);
    snprintf(szCurrentDir, sizeof szCurrentDir, "%s", dir_.path().c_str());
    snprintf(szTextureExt, sizeof szTextureExt, "%s", "txb");

    // Map 10: four floor squares of 4 x 4 cells at height 7, a grid of 16 x 16 open cells.
    melwriter::Mesh m;
    m.textures = {"white"};
    // The squares start at 0 or 8: i = 1 gives (8, 0), i = 2 gives (0, 8) and i = 3 gives (8, 8).
    // With a side of 8 they cover 0 to 16 both ways.
    for (int i = 0; i < 4; ++i)
        m.floor.push_back(TerrainTestSquare(static_cast<float>(4 * (i % 2)) * 2.0f,
                                            static_cast<float>(4 * (i / 2)) * 2.0f, 8, 7.0f));
    dir_.Write("Map/10ArminVillage.mel", melwriter::MelBytes(m));
    dir_.Write("Map/Textures/white.txb",
               imagewriters::TxbArgb(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF)));
    dir_.Write("Map/10ArminVillageShadow.txb",
               imagewriters::TxbArgb(4, 4, std::vector<uint32_t>(16, 0xFF808080)));
    dir_.Write("Map/10ArminVillage.txb",
               imagewriters::TxbArgb(8, 8, std::vector<uint32_t>(64, 0xFF336699)));
    // One byte for each of the 16 * 16 = 256 cells; the string's length has to follow the grid's
    // size.
    dir_.Write("Map/10ArminVillage.blk", blkwriter::BlkBytes(16, 16, std::string(256, '\1')));
    for (int n = 1; n <= 6; ++n) {
        char name[64];
        snprintf(name, sizeof name, "Texture/Orvane_desktop%02d.txb", n);
        // The product wraps at 32 bits, for n = 2 to 0xFE204060, and gives each of the six
        // pictures its own colour.
        dir_.Write(name, imagewriters::TxbArgb(8, 8, std::vector<uint32_t>(64, 0xFF102030u * n)));
    }
    iMapNumber = 10;

    // Just a number that is not kNoSocket; FrameCatch ignores it, so no such socket has to exist.
    hSocket = 7;
    iLinkState = LINK_CONNECTED;
    iLinkMode = 1;
    // Saved before the hook replaces it, so that TearDown can put it back.
    gSendDefault = pfnFrameSend;
    pfnFrameSend = FrameCatch;
    gFrames.clear();
    gSocketFull = false;
    gLoadingFrames = &frames_;
    stMapLoadingCalls = {ScreenFrame, SnapshotFrame};
}

void PlayStateTest::TearDown() {
    stMapLoadingCalls = kMapLoadingCallsInterface;
    // frames_ belongs to the fixture object, so the pointer must not outlive the test.
    gLoadingFrames = nullptr;
    pfnFrameSend = gSendDefault;
    gFrames.clear();
    gSocketFull = false;
    iLinkMode = 0;
    TableFree(&pActorTable);
    TableFree(&pActorSlotMap);
    TableFree(&pGroundItemTable);
    TableFree(&pGroundItemSlotMap);
    TableFree(&pTargetMarkers);
    // SetUp makes no cell grid, so there may be none to free.
    if (pMapCells) GlobalFree(pMapCells);
    pMapCells = nullptr;
    iMapCellsW = iMapCellsH = 0;
    iMinimapTex = -1;
    iTexLoading = -1;
    wOwnActorId = kNoActorId;
    wOwnActorSlot = kActorNone;
    memset(&stSavedOwnActor, 0, sizeof stSavedOwnActor);
    wSavedOwnActorId = kNoActorId;
    memset(aWorldPartState, 0, sizeof aWorldPartState);
    iWorldWaitTicks = 0;
    fLoadPercent = fLoadTarget = 0.0f;
    PlayerStateTablesClear();
    TerrainUnload();
    // Taken down in the reverse order of SetUp: the terrain, the texture cache, then the device
    // both were made on.
    TerrainDelete(pTerrain);
    pTerrain = nullptr;
    TextureCacheDelete(pTextureCache);
    pTextureCache = nullptr;
    lpDev = nullptr;
    screen_.Free();
    szCurrentDir[0] = 0;
    iMapNumber = 0;
    StateTest::TearDown();
}

std::vector<std::string> PlayStateTest::Sent() {
    std::vector<std::string> out;
    // The swap empties the record, so each call returns only the frames since the last one.
    out.swap(gFrames);
    return out;
}

void PlayStateTest::SocketFull(bool full) {
    gSocketFull = full;
}

void PlayStateTest::OwnActorPlace(WORD id, float x, float y) {
    const WORD slot = ActorSlotChoose(id);
    ASSERT_NE(slot, kActorNone);
    ActorRecord* a = ActorAt(slot);
    a->m_bUsed = a->m_bPresent = 1;
    a->m_iId = id;
    a->m_iKind = ACTOR_PLAYER;
    snprintf(a->m_szName, sizeof a->m_szName, "%s", "Hero");
    a->m_iLevel = 12;
    a->m_iHp = a->m_iHpMax = 300;
    a->m_iMp = a->m_iMpMax = 80;
    a->m_iSt = a->m_iStMax = 50;
    a->m_iSpeed = 100;
    // Taken from the global, so a test that wants another map has to set iMapNumber before placing
    // the actor.
    a->m_iMap = iMapNumber;
    a->m_fX = x;
    a->m_fY = y;
    a->m_bRefreshZ = 1;
    wOwnActorId = id;
    wOwnActorSlot = slot;
}

void PlayStateTest::WorldDataArrived(float x, float y) {
    OwnActorPlace(42, x, y);
    // Marks the parts directly; no bytes go through the receive path.
    for (DWORD& part : aWorldPartState)
        part = WORLD_PART_ARRIVED;
}
