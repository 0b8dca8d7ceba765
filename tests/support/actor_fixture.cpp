// The actor tests' fixture.
#include "tests/support/actor_fixture.h"

#include "engine/engine.h"
#include "net/net.h"
#include "platform/testing.h"
#include "shell/gameinit.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "world/follow_camera.h"

#include <cstring>

// The base fixture is set up first and torn down last, so the work here and in TearDown happens
// while it is in place.
void ActorTest::SetUp() {
    WorldTest::SetUp();
    TestClockManual(true);
    TestClockSet(1000);
    pTargetMarkers =
        static_cast<TargetMarkerRecord*>(GlobalAlloc(GMEM_ZEROINIT, kTargetMarkerBytes));
    Steps(1);
    bEnableParticle = 0;
    fCameraYaw = 3.14159f; // facing 0 looks at the camera
    vViewDir = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
    vCameraTarget = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    iActorDrawNum = iTargetMarkerNum = 0;
    iIdleTicks = 0;
    bPingPending = 0;
    memset(aPendingSoundPlays, 0, sizeof aPendingSoundPlays);
}

void ActorTest::TearDown() {
    // The pointer is cleared with the block, so no freed table stays reachable between tests.
    GlobalFree(pTargetMarkers), pTargetMarkers = nullptr;
    Steps(1);
    TestClockManual(false);
    WorldTest::TearDown();
}

// The record is wiped before it is filled, so a slot can be reused within a test without keeping
// old values. Ids follow the slot: slot 3 gets id 103.
ActorRecord& ActorTest::Actor(int slot, int kind) {
    ActorRecord& a = pActorTable[slot];
    memset(&a, 0, sizeof a);
    a.m_bUsed = a.m_bPresent = 1;
    a.m_iKind = kind;
    a.m_iId = static_cast<uint32_t>(100 + slot);
    a.m_iCastTarget = kActorNone;
    a.m_fShade = a.m_fFade = 1.0f;
    // Not zero, so that frame 0 does not pass for one already built.
    for (int32_t& b : a.m_iBuiltFrame)
        b = 9999;
    return a;
}

// The global slot and id are taken from the same record so that they agree; both are cut to 16
// bits.
ActorRecord& ActorTest::Own(int slot) {
    ActorRecord& a = Actor(slot, ACTOR_PLAYER);
    wOwnActorSlot = static_cast<WORD>(slot);
    wOwnActorId = static_cast<WORD>(a.m_iId);
    return a;
}

// Both copies must change together: Steps(3) gives 3 and 3.0f.
void ActorTest::Steps(int ticks) {
    iFrameTicks = ticks;
    fFrameTicks = static_cast<float>(ticks);
}

// Each frame is added to the set and its number stored in the next index entry: base 40 with three
// frames fills entries 40, 41 and 42.
void ActorTest::StripPut(SpriteSetWriter& set, int base, std::initializer_list<StripFrame> frames) {
    int step = 0;
    for (const StripFrame& f : frames)
        set.Set(base + step++, set.Add(SpriteFrameMake(0, 0, 8, 8, 0, 0, f.duration, f.flags)));
}

// The file has to be written before the load reads it back, and the entry count comes from the
// same writer.
bool ActorTest::SetLoad(const SpriteSetWriter& set, const char* name, BYTE** index, BYTE** frames) {
    const std::string relative = std::string("Data/") + name;
    Write(relative, set.Bytes());
    return SpriteSetLoad(GamePath(relative).c_str(), set.entries(), index, frames, 1) == 1;
}
