// The actor table's rules: the id look-up and its checks, the slot choice for appearing
// actors, the fade of a leaving one, and the own record across a map change and re-entry.
#include "tests/support/world_fixture.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class ActorTableTest : public WorldTest {
  protected:
    // A live actor with that id in that slot, its map entry set.
    ActorRecord& Live(WORD slot, WORD id) {
        ActorRecord& a = pActorTable[slot];
        memset(&a, 0, sizeof a);
        a.m_bUsed = a.m_bPresent = 1;
        a.m_iId = id;
        if (id < kActorIds) pActorSlotMap[id] = slot;
        return a;
    }
};

} // namespace

TEST(ActorRecordLayout, FitsTheTableStrideWithRoomToSpare) {
    EXPECT_LE(sizeof(ActorRecord), kActorRecordBytes);
    EXPECT_EQ(kActorRecordBytes * kActorSlots, kActorTableBytes);
    EXPECT_EQ(offsetof(ActorRecord, m_bUsed), 0u);
    // The appearance parts are the record's last six fields, in the order the looks message
    // writes them.
    EXPECT_EQ(offsetof(ActorRecord, m_iWeapon) - offsetof(ActorRecord, m_iHead), 5 * 4u);
}

TEST_F(ActorTableTest, SlotFindChecksTheIdTheMapEntryAndTheRecord) {
    Live(7, 100);
    ActorRecord& leaving = Live(8, 101);
    leaving.m_bPresent = 0;
    Live(9, 102).m_iId = 555;  // the slot was taken over by another id
    pActorSlotMap[103] = 400;  // past the table
    Live(10, 104).m_bUsed = 0; // freed
    struct Case {
        WORD id;
        WORD slot;
        const char* what;
    } cases[] = {
        {100, 7, "a live actor"},
        {101, kActorNone, "its slot is leaving"},
        {102, kActorNone, "its slot holds another id"},
        {103, kActorNone, "map entry 400"},
        {104, kActorNone, "its slot is free"},
        {105, kActorNone, "entry 0 of a cleared map (slot 0 is never used)"},
        {4800, kActorNone, "id 4800 has no map entry"},
        {0xFFFF, kActorNone, "no id"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ActorSlotFind(c.id), c.slot) << c.what;
}

TEST_F(ActorTableTest, SlotChoiceReusesTakesTheLowestFreeOrDrops) {
    ActorRecord& a = Live(3, 50);
    a.m_iHp = 77;
    Live(1, 51);
    EXPECT_EQ(ActorSlotChoose(50), 3) << "the same id keeps its slot";
    EXPECT_EQ(pActorTable[3].m_bUsed, 0) << "with the record cleared for the new data";
    EXPECT_EQ(pActorTable[3].m_iHp, 0);
    Live(3, 50);
    EXPECT_EQ(ActorSlotChoose(60), 2) << "a new id takes the lowest free slot";
    EXPECT_EQ(pActorSlotMap[60], 2);

    for (WORD s = 1; s < kActorSlots; ++s)
        Live(s, static_cast<WORD>(1000 + s));
    EXPECT_EQ(ActorSlotChoose(70), kActorNone) << "399 slots used: dropped";
    EXPECT_EQ(pActorSlotMap[70], 0) << "and the map is left alone";
    EXPECT_EQ(ActorSlotChoose(1005), 5) << "a full table still refreshes a present id";

    ActorTableClear();
    EXPECT_EQ(ActorSlotChoose(4800), kActorNone) << "an id no leave message could resolve";
    EXPECT_EQ(ActorSlotChoose(4799), 1);
}

TEST_F(ActorTableTest, LeavingActorFadesFromWhereItStoodThenFreesItsSlot) {
    ActorRecord& a = Live(4, 20);
    a.m_bPresent = 0;
    a.m_fFade = 0.2f;
    a.m_dwTint = 0x80336699;
    EXPECT_EQ(ActorFadeOutStep(&a), 0u);
    EXPECT_NEAR(a.m_fFade, 0.15f, 1e-6f);
    EXPECT_EQ(a.m_LayerQuad[7][3].color, (DWORD(0.15f * 255.0f) << 24) | 0x336699u);
    EXPECT_EQ(a.m_ShadowQuad[0].color, a.m_LayerQuad[0][0].color);
    EXPECT_EQ(ActorFadeOutStep(&a), 0u); // 0.10
    EXPECT_EQ(ActorFadeOutStep(&a), 0u); // 0.05 (floating point leaves it just above)
    int frames = 3;
    while (!ActorFadeOutStep(&a))
        ++frames;
    EXPECT_LE(frames, 4);
    EXPECT_EQ(a.m_bUsed, 0);
    EXPECT_EQ(ActorSlotFirstFree(), 1);
    EXPECT_EQ(ActorSlotFind(20), kActorNone);
}

TEST_F(ActorTableTest, OwnRecordSurvivesAMapChangeWithTheSameId) {
    EXPECT_EQ(OwnActor(), nullptr) << "no own actor yet";
    ActorRecord& own = Live(5, 42);
    own.m_iHp = 321, own.m_iBody = 7, own.m_iHead = 11, own.m_iHeadColor = 2;
    own.m_aHitQueue[3] = HitQueueEntry{9, 1, 1, 0x04, 55};
    wOwnActorSlot = 5, wOwnActorId = 42;
    ASSERT_EQ(OwnActor(), &pActorTable[5]);

    OwnActorSave();
    EXPECT_EQ(OwnActor(), nullptr);
    EXPECT_EQ(wOwnActorSlot, kActorNone);
    EXPECT_EQ(wOwnActorId, kNoActorId);
    EXPECT_EQ(wSavedOwnActorId, 42);
    ActorTableClear(); // the map load
    Live(1, 7);        // someone else appears first

    EXPECT_EQ(OwnActorRestore(42), 2) << "the first free slot";
    ActorRecord* back = OwnActor();
    ASSERT_EQ(back, &pActorTable[2]);
    EXPECT_EQ(back->m_iHp, 321);
    EXPECT_EQ(back->m_iBody, 7);
    EXPECT_EQ(back->m_iHeadColor, 2);
    EXPECT_EQ(back->m_aHitQueue[3].m_wValue, 55);
    EXPECT_EQ(stSavedOwnActor.m_bUsed, 0) << "the saved copy is cleared";
    EXPECT_EQ(ActorSlotFind(42), 2);

    // The own values fail their check and the data is asked for again: the second re-entry
    // finds the copy already placed instead of placing the cleared record.
    wOwnActorSlot = kActorNone, wOwnActorId = kNoActorId;
    EXPECT_EQ(OwnActorRestore(42), 2);
    EXPECT_EQ(OwnActor()->m_iHp, 321);
    EXPECT_EQ(ActorSlotFirstFree(), 3) << "no second slot was taken";
}

TEST_F(ActorTableTest, ReEntryWithAnotherIdLeavesTheSavedRecordUnused) {
    Live(5, 42).m_iHp = 321;
    wOwnActorSlot = 5, wOwnActorId = 42;
    OwnActorSave();
    ActorTableClear();
    EXPECT_EQ(OwnActorRestore(43), kActorNone);
    EXPECT_EQ(wOwnActorId, 43);
    EXPECT_EQ(OwnActor(), nullptr);
    EXPECT_EQ(stSavedOwnActor.m_iHp, 321) << "kept, not placed";
    EXPECT_EQ(ActorSlotFirstFree(), 1);

    // A map change without an own actor saves an empty record, which is never placed.
    wOwnActorSlot = kActorNone, wOwnActorId = 44;
    OwnActorSave();
    EXPECT_EQ(stSavedOwnActor.m_bUsed, 0);
    EXPECT_EQ(OwnActorRestore(44), kActorNone);
}

TEST_F(ActorTableTest, ChatReachesOnlyLiveActors) {
    ActorRecord& a = Live(4, 77);
    memcpy(a.m_szName, "ABCDEFGHIJKLMNOP", kActorNameBytes); // a full name, no terminator
    char name[32];
    ASSERT_EQ(ActorSpeakerName(77, name, sizeof name), 1u);
    EXPECT_STREQ(name, "ABCDEFGHIJKLMNOP");
    ASSERT_EQ(ActorSpeakerName(77, name, 5), 1u);
    EXPECT_STREQ(name, "ABCD") << "cut to the caller's buffer";
    EXPECT_EQ(ActorSpeakerName(78, name, sizeof name), 0u);
    EXPECT_STREQ(name, "");

    const std::string longText(400, 'x');
    ActorBalloonSet(77, longText.c_str(), 255, 9, 300);
    EXPECT_EQ(strlen(a.m_szSpeech), 255u) << "the balloon keeps its terminator";
    EXPECT_EQ(a.m_iSpeechLines, 9);
    EXPECT_EQ(a.m_iSpeechTime, 300);
    a.m_bPresent = 0; // leaving
    ActorBalloonSet(77, "late", 4, 1, 10);
    EXPECT_EQ(a.m_iSpeechLen, 255) << "an actor that is leaving gets no balloon";

    float x = 0, z = 0;
    wOwnActorSlot = 9999;
    EXPECT_EQ(OwnActorPosition(&x, &z), 0u);
    EXPECT_EQ(OwnActorStatus(), 0);
    ActorRecord& own = Live(2, 5);
    own.m_fX = 12.5f;
    own.m_fY = 40.0f;
    own.m_wStatus = 0x20;
    wOwnActorSlot = 2;
    ASSERT_EQ(OwnActorPosition(&x, &z), 1u);
    EXPECT_EQ(x, 12.5f);
    EXPECT_EQ(z, 40.0f);
    EXPECT_EQ(OwnActorStatus(), 0x20);
    wOwnActorSlot = 9999;

    const char *mapName = nullptr, *mapFile = nullptr;
    ASSERT_EQ(MapNamesGet(10, &mapName, &mapFile), 1u);
    EXPECT_STREQ(mapFile, "10ArminVillage");
    EXPECT_EQ(MapNamesGet(34, &mapName, &mapFile), 0u);
    EXPECT_EQ(MapNamesGet(-1, &mapName, &mapFile), 0u);
}
