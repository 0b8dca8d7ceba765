// The world tests' fixture.
#include "tests/support/world_fixture.h"

#include "engine/terrain.h"
#include "engine/texture_cache.h"
#include "platform/testing.h"
#include "shell/errorlog.h"
#include "shell/message.h"
#include "shell/shell.h"
#include "tools/demodata/mel_writer.h"
#include "world/actor.h"
#include "world/world.h"
#include "ui/interface_sprites.h"

#include <cstring>

namespace {
// Static because pMessageText points into it for the whole test; the spare byte leaves room beyond
// a full block.
char gMessageBlock[kMessageBlockSize + 1];

// Releases n sets held in parallel arrays and marks their textures as not loaded. Null may be
// passed for tex, w or h where a table has no such array.
void Sets(BYTE** index, BYTE** frames, int* tex, float* w, float* h, int n) {
    for (int i = 0; i < n; ++i) {
        SpriteSetFree(&index[i], &frames[i]);
        if (tex) tex[i] = -1;
        if (w) w[i] = 0.0f;
        if (h) h[i] = 0.0f;
    }
}
} // namespace

// Runs at both ends of a test, so a set installed by one test cannot be seen by the next. Each
// pointer pair must be null or own a loaded set when this is called.
void SpriteSetTablesReset() {
    Sets(pBodySetIndex, pBodySetFrames, iTexBody, fTexBodyW, fTexBodyH, kBodySets);
    Sets(pWeaponSetIndex, pWeaponSetFrames, nullptr, nullptr, nullptr, kWeaponSets);
    // Weapon textures have a count of their own, separate from the weapon sets, so Sets cannot
    // reset them in step.
    for (int i = 0; i < kWeaponTextures; ++i)
        iTexWeapon[i] = -1, fTexWeaponW[i] = fTexWeaponH[i] = 0.0f;
    Sets(pHeadSetIndex, pHeadSetFrames, iTexHead, fTexHeadW, fTexHeadH, kHeadSets);
    Sets(pTailSetIndex, pTailSetFrames, iTexTail, fTexTailW, fTexTailH, kTailSets);
    Sets(pMonsterSetIndex, pMonsterSetFrames, iTexMonster, fTexMonsterW, fTexMonsterH,
         kMonsterSets);
    Sets(pEffectSetIndex, pEffectSetFrames, iEffectSetTex, fEffectSetTexW, fEffectSetTexH,
         kEffectSets);
    // Single sets are passed by address as arrays of one.
    Sets(&pHelmetSetIndex, &pHelmetSetFrames, &iTexHelmet, &fTexHelmetW, &fTexHelmetH, 1);
    Sets(&pNpcSetIndex, &pNpcSetFrames, &iTexNpc, &fTexNpcW, &fTexNpcH, 1);
    Sets(&pEmotionSetIndex, &pEmotionSetFrames, &iTexEmotion, &fTexEmotionW, &fTexEmotionH, 1);
    memset(aArrowFrames, 0, sizeof aArrowFrames);
    iTexArrow = -1;
    fTexArrowW = fTexArrowH = 0.0f;
    iTexEffect = iTexExtEffect = iTexSkill = iTexItem = -1;
}

void WorldTest::SetUp() {
    TestPlatformReset();
    // Entered before anything is opened, so relative game paths land in the scratch directory.
    dir.Enter();
    snprintf(szCurrentDir, sizeof szCurrentDir, "%s", dir.path().c_str());
    snprintf(szTextureExt, sizeof szTextureExt, "%s", "txb");
    std::vector<std::string> lines = NumberedMessageLines(120);
    lines[24 - 1] = "start";
    // LogEntries cuts at this bar, so the text after it is what a test compares.
    lines[25 - 1] = "%02d:%02d:%02d|%s";
    lines[107 - 1] = "missing %s";
    const std::string bytes = MessageFileBytes(lines);
    memcpy(gMessageBlock, bytes.data(), bytes.size());
    pMessageText = gMessageBlock;
    dwMessageSize = static_cast<DWORD>(bytes.size());
    // The message table must be split before the error log is opened, since the log takes its
    // wording from these lines.
    MessageTableSplit(gMessageBlock, dwMessageSize);
    ErrorLogOpen(dir.File("Error.Log").c_str());
    ASSERT_TRUE(screen.Make(64, 64, D3DFMT_X8R8G8B8, false));
    pTextureCache = TextureCacheCreate(screen.dev);
    ASSERT_NE(pTextureCache, nullptr);
    // Zeroed memory means that no actor is used or present and every id maps to slot 0.
    pActorTable = static_cast<ActorRecord*>(GlobalAlloc(GMEM_ZEROINIT, kActorTableBytes));
    pActorSlotMap = static_cast<WORD*>(GlobalAlloc(GMEM_ZEROINIT, kActorSlotMapBytes));
    pSkillData = static_cast<SkillDataRecord*>(GlobalAlloc(GMEM_ZEROINIT, kSkillDataBytes));
    wOwnActorSlot = kActorNone;
    wOwnActorId = wSavedOwnActorId = kNoActorId;
    memset(&stSavedOwnActor, 0, sizeof stSavedOwnActor);
    // Needs no device: it only frees sets and sets indices and sizes.
    SpriteSetTablesReset();
}

void WorldTest::TearDown() {
    SpriteSetTablesReset();
    NpcClientDataFree();
    if (pTextureCache) {
        // The cache's textures belong to the screen's device, so they are released before it is
        // freed.
        TextureCacheClear();
        TextureCacheDelete(pTextureCache);
        pTextureCache = nullptr;
    }
    screen.Free();
    GlobalFree(pActorTable), pActorTable = nullptr;
    GlobalFree(pActorSlotMap), pActorSlotMap = nullptr;
    GlobalFree(pSkillData), pSkillData = nullptr;
    wOwnActorSlot = kActorNone;
    wOwnActorId = kNoActorId;
    // An empty path keeps later code from logging into this test's directory.
    szErrorLogPath[0] = 0;
    pMessageText = nullptr; // the block is static
    dwMessageSize = 0;
    TestPlatformReset();
}

std::vector<std::string> WorldTest::LogEntries() const {
    std::vector<std::string> out;
    for (const std::string& line : SplitCrLf(dir.Read("Error.Log"))) {
        const size_t bar = line.find('|');
        if (bar != std::string::npos) out.push_back(line.substr(bar + 1));
    }
    return out;
}

std::string WorldTest::GamePath(const std::string& relative) const {
    // Only the relative part has its slashes turned: "Data/Test3.cd6" becomes szCurrentDir
    // followed by "\Data\Test3.cd6".
    std::string p = relative;
    for (char& c : p)
        if (c == '/') c = '\\';
    return std::string(szCurrentDir) + "\\" + p;
}

void WorldTest::FloorMake(float z) {
    melwriter::Mesh mesh;
    mesh.textures.push_back("Floor");
    // One flat patch over (0, 0)..(512, 512) in 4 x 4 cells, each 128 wide. Actors outside that
    // square have no floor beneath them.
    mesh.floor.push_back(melwriter::FlatPatch(0, 0, 512, 4, z, 1.0f / 512.0f));
    Write("Map/Floor.mel", melwriter::MelBytes(mesh));
    if (!pTerrain) pTerrain = TerrainNew(screen.dev);
    ASSERT_NE(pTerrain, nullptr);
    // Set before the load, so FloorFree still deletes the terrain when the load fails.
    floor_ = true;
    ASSERT_EQ(TerrainLoad("Map\\Floor.mel", "Map\\Textures", "txb", "", "Map"), 1u);
}

// WorldTest::TearDown does not call this, so a test that makes a floor must do so while the device
// is alive. A second call does nothing, because pTerrain is null by then.
void WorldTest::FloorFree() {
    if (floor_ && pTerrain) {
        TerrainUnload();
        TerrainDelete(pTerrain);
        pTerrain = nullptr;
    }
}

// Moves or maps an actor and leaves its other fields alone. The centre and head are heights above
// z: z = 10 with centre 3 and head 6 gives 13 and 16. The position is stored both as single floats
// and as a vector, and the two must agree. An id the slot had before keeps its map entry.
ActorRecord& ActorPlace(int slot, WORD id, float x, float y, float z, float centre, float head) {
    ActorRecord& a = pActorTable[slot];
    a.m_iId = id;
    a.m_fX = x, a.m_fY = y, a.m_fZ = z;
    a.m_vPos = D3DXVECTOR3(x, y, z);
    a.m_vCenter = D3DXVECTOR3(x, y, z + centre);
    a.m_vHead = D3DXVECTOR3(x, y, z + head);
    a.m_vFoot = D3DXVECTOR3(x, y, z);
    pActorSlotMap[id] = static_cast<WORD>(slot);
    return a;
}

ActorRecord& ActorStand(int slot, WORD id, float x, float y, float z, float centre, float head) {
    ActorRecord& a = pActorTable[slot];
    // Zeroing comes first, as it would wipe the flags and the position set after it.
    memset(&a, 0, sizeof a);
    a.m_bUsed = a.m_bPresent = 1;
    return ActorPlace(slot, id, x, y, z, centre, head);
}
