// The ground-item, projectile and hit-effect tests' fixture.
#include "tests/support/world_items_fixture.h"

#include "engine/engine.h"
#include "engine/screen_quad.h"
#include "engine/terrain.h"
#include "shell/random.h"
#include "shell/shell.h"
#include "ui/interface_sprites.h"
#include "world/effect_presets.h"
#include "world/follow_camera.h"
#include "world/world.h"

#include <cstring>

namespace {

// OnEmit, OnNumber and OnSound are plain functions with no fixture to reach, so they find the
// running test's vectors through these pointers. SetUp aims them at the fixture's members and
// TearDown nulls them; while one is null, its callback drops what it is given.
std::vector<EmitterDesc>* gEmits = nullptr;
std::vector<NumberShown>* gNumbers = nullptr;
std::vector<std::pair<int, DWORD>>* gSounds = nullptr;

void OnEmit(const EmitterDesc* d) {
    if (gEmits) gEmits->push_back(*d);
}
// The actor a number follows is the one whose m_vHead it points at.
void OnNumber(const FloatingNumberDesc* d) {
    if (!gNumbers) return;
    NumberShown n{*d, -1, -1};
    // The timer and flash are copied during the call, since the actor's record may change before
    // the test looks. When no slot from 1 up owns the pointer, both stay -1.
    for (int s = 1; s < kActorSlots; ++s)
        if (d->m_pFollow == &pActorTable[s].m_vHead.x)
            n.hitTimer = pActorTable[s].m_iHitTimer, n.hitFlash = pActorTable[s].m_iHitFlash;
    gNumbers->push_back(n);
}
void OnSound(int id, DWORD loop) {
    if (gSounds) gSounds->push_back({id, loop});
}

} // namespace

void ItemCornersSet() {
    // Both quads lie in a plane of constant x, corners ordered top +y, top -y, bottom +y, bottom
    // -y. Both are 1.86 high: the item from -0.7 to 1.16, the thrown one centred on 0.
    const D3DXVECTOR3 item[4] = {{1.0f, 1.066f, 1.16f},
                                 {1.0f, -1.066f, 1.16f},
                                 {1.0f, 1.066f, -0.7f},
                                 {1.0f, -1.066f, -0.7f}};
    const D3DXVECTOR3 thrown[4] = {{2.5f, 1.066f, 0.93f},
                                   {2.5f, -1.066f, 0.93f},
                                   {2.5f, 1.066f, -0.93f},
                                   {2.5f, -1.066f, -0.93f}};
    for (int k = 0; k < 4; ++k)
        vGroundItemCorner[k] = item[k], vProjectileCorner[k] = thrown[k];
}

void WorldItemsTest::SetUp() {
    ActorTest::SetUp();
    pGroundItemTable =
        static_cast<GroundItemRecord*>(GlobalAlloc(GMEM_ZEROINIT, kGroundItemTableBytes));
    pGroundItemSlotMap = static_cast<WORD*>(GlobalAlloc(GMEM_ZEROINIT, kGroundItemSlotMapBytes));
    for (ScreenQuad*& q : aItemIconSprites) {
        q = ScreenQuadCreate(screen.dev);
        ASSERT_NE(q, nullptr);
    }
    ASSERT_EQ(ItemIconSpritesCreate(), 1u);
    ItemCornersSet();
    dwItemGlintColor = 0xFFF24C4C;
    D3DXMatrixIdentity(&matBillboard);
    fYawMinusPi = 0.0f;
    iGroundItemDrawNum = 0;
    memset(aProjectiles, 0, sizeof aProjectiles);
    ProjectileTableInit();
    bProjectilesActive = 0;
    savedDirectSound_ = bUseDirectSound, savedSound_ = bEnableSound;
    bUseDirectSound = 1;
    bEnableSound = 1;
    RandomInit(1234);
    gEmits = &emits, gNumbers = &numbers, gSounds = &sounds;
    stEffectPresetCalls = {OnEmit, OnNumber, OnSound};
}

void WorldItemsTest::TearDown() {
    stEffectPresetCalls = kEffectPresetCallsEngine;
    gEmits = nullptr, gNumbers = nullptr, gSounds = nullptr;
    FloorFree();
    for (ScreenQuad*& q : aItemIconSprites) {
        // A failed ASSERT in SetUp ends it early, yet TearDown still runs, so a quad may be null
        // here.
        if (q) ScreenQuadDelete(q);
        q = nullptr;
    }
    GlobalFree(pGroundItemTable), pGroundItemTable = nullptr;
    GlobalFree(pGroundItemSlotMap), pGroundItemSlotMap = nullptr;
    memset(aProjectiles, 0, sizeof aProjectiles);
    bProjectilesActive = 0;
    iGroundItemDrawNum = 0;
    bUseDirectSound = savedDirectSound_, bEnableSound = savedSound_;
    ActorTest::TearDown();
}

ActorRecord& WorldItemsTest::Put(int slot, WORD id, int kind, float x, float y, float z) {
    // Actor sets up the slot with its kind first; ActorPlace then adds id and position without
    // clearing the record, as ActorStand would.
    Actor(slot, kind);
    return ActorPlace(slot, id, x, y, z);
}

void WorldItemsTest::Gone(int slot) {
    // The map entry goes first: its index is the record's id, which the memset turns to 0.
    pActorSlotMap[pActorTable[slot].m_iId] = 0;
    memset(&pActorTable[slot], 0, sizeof pActorTable[slot]);
}

std::string WorldItemsTest::ItemBlock(WORD icon, BYTE count, BYTE grade, const std::string& name,
                                      WORD kept0, WORD kept6) {
    std::string b(20, '\0');
    b[0] = char(kept0 & 0xFF), b[1] = char(kept0 >> 8);
    b[2] = char(icon & 0xFF), b[3] = char(icon >> 8);
    b[4] = char(count), b[5] = char(grade);
    b[6] = char(kept6 & 0xFF), b[7] = char(kept6 >> 8);
    // The name fills bytes 8 to 19: a longer one is cut at 12, a shorter one is followed by zeros,
    // and one of exactly 12 has no terminator.
    memcpy(&b[8], name.data(), name.size() < 12 ? name.size() : 12);
    return b;
}
