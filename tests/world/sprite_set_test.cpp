// Sprite sets: the reader on small and broken files, the index arithmetic of every kind, the
// checked look-ups, the loaders' once-only rules and paths, and SpriteQuadBuild.
#include "engine/texture_cache.h"
#include "tests/support/image_writers.h"
#include "tests/support/world_fixture.h"
#include "tools/demodata/sprite_set_writer.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The two builders only return file contents. A test has to write them under the path a loader
// will open before it calls that loader.
class SpriteSetTest : public WorldTest {
  protected:
    // A body-kind set of n frames, frame k lasting k + 1 ticks, with entries 1..n naming
    // frames 0..n-1.
    std::string SmallSet(int n) {
        // The index has its full size however small n is, because the frame records begin only
        // after a complete index.
        SpriteSetWriter w(kBodySetEntries);
        for (int k = 0; k < n; ++k) {
            w.Add(SpriteFrameMake(float(k), 0, 4, 4, 0, 0, WORD(k + 1)));
            // Entries count from 1 and frames from 0, so SmallSet(3) fills entries 1, 2 and 3 and
            // leaves entry 5 empty. The body test uses entry 5 to tell a 3-frame set from a
            // 5-frame one.
            w.Set(k + 1, k);
        }
        return w.Bytes("Tex");
    }
    std::string Texture(int w, int h) {
        // The tests look only at a texture's size, format, group and slot, so one value serves for
        // every pixel. Widening w first makes the product a size_t one.
        return imagewriters::TxbArgb(w, h, std::vector<uint32_t>(size_t(w) * h, 0xFF808080));
    }
};

// The view has no texture (slot -1, size 0 x 0) and is meant for frame look-ups alone. It borrows
// both blocks, so they may be freed only after the last look-up through it.
SpriteSetView ViewOf(BYTE* index, BYTE* frames, int entries) {
    return SpriteSetView{index, frames, entries, -1, 0, 0};
}

} // namespace

TEST_F(SpriteSetTest, ReaderNamesFramesAndTreatsBadEntriesAsEmpty) {
    // Vector position i is entry i + 1, since the file's index starts with entry 1. Positions left
    // at -1 are empty entries.
    std::vector<int32_t> index(kBodySetEntries, -1);
    index[0] = 2;                   // entry 1: frame 2
    index[1] = -5;                  // entry 2: empty
    index[2] = 3;                   // entry 3: past the 3 frames
    index[kBodySetEntries - 1] = 0; // the last entry
    // The durations identify the frames: entry 1 names frame 2 and must show 12, while the last
    // entry names frame 0 and must show 10.
    std::vector<SpriteFrameRecord> frames = {SpriteFrameMake(0, 0, 1, 1, 0, 0, 10),
                                             SpriteFrameMake(0, 0, 1, 1, 0, 0, 11),
                                             SpriteFrameMake(0, 0, 1, 1, 0, 0, 12)};
    Write("Data/S.cd1", SpriteSetBytesRaw(3, index, frames));
    BYTE *idx = nullptr, *frm = nullptr;
    // The load returns 1 and hands back two blocks. The assertion ends the test here on failure,
    // before anything is looked up through null pointers.
    ASSERT_EQ(SpriteSetLoad(GamePath("Data/S.cd1").c_str(), kBodySetEntries, &idx, &frm, 1), 1u);
    const SpriteSetView set = ViewOf(idx, frm, kBodySetEntries);
    ASSERT_NE(SpriteSetFrame(set, 1), nullptr);
    EXPECT_EQ(SpriteSetFrame(set, 1)->m_wDuration, 12);
    EXPECT_EQ(SpriteSetFrame(set, 2), nullptr) << "negative";
    EXPECT_EQ(SpriteSetFrame(set, 3), nullptr) << "not below N";
    EXPECT_EQ(SpriteSetFrame(set, 4), nullptr) << "never set";
    ASSERT_NE(SpriteSetFrame(set, kBodySetEntries), nullptr);
    EXPECT_EQ(SpriteSetFrame(set, kBodySetEntries)->m_wDuration, 10);
    // In the file the count stands directly before entry 1. Entry 0 must therefore be refused, or
    // the count 3 would be taken for a frame number.
    EXPECT_EQ(SpriteSetFrame(set, 0), nullptr) << "entry 0 is the count";
    EXPECT_EQ(SpriteSetFrame(set, kBodySetEntries + 1), nullptr) << "past the index";
    // The limit comes from the view and not from the block: entry 1, which named a frame above, is
    // out of range once the view says 0 entries.
    EXPECT_EQ(SpriteSetFrame(ViewOf(idx, frm, 0), 1), nullptr);
    // The caller owns what SpriteSetLoad returned and frees both blocks together.
    SpriteSetFree(&idx, &frm);
    EXPECT_TRUE(LogEntries().empty());
}

TEST_F(SpriteSetTest, ShortOrLyingFilesLeaveTheSetAbsent) {
    const std::string good = SmallSet(3);
    // Offset of the first frame record: a 32-byte name, a 4-byte count, then 4 bytes for each
    // entry. With the 4800 entries of a body set that is 19236, and three records of 140 bytes end
    // the good file at 19656.
    const size_t head = 32 + 4 + 4 * size_t(kBodySetEntries);
    std::string huge = good;
    // Cut to 32 bits the product would be 4294967156, so a size check has to be made in a wider
    // type or by dividing.
    huge[32] = huge[33] = huge[34] = huge[35] = '\xFF'; // N = 0xFFFFFFFF: 140 x N overflows 32 bits
    std::string big = good;
    // Byte 32 is the low byte of the little-endian count. Raising it from 3 to 4 asks for 140
    // bytes that are not there.
    big[32] = 4; // one frame more than the file holds
    // The cuts fall on either side of each part's end: inside the name, one byte before the index
    // is complete, exactly after it, and one byte before the last record is complete.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"shorter than the name", good.substr(0, 20)},
        {"shorter than the index", good.substr(0, head - 1)},
        {"index but no frames", good.substr(0, head)},
        {"one byte short of its frames", good.substr(0, good.size() - 1)},
        {"a count the file cannot hold", big},
        {"a count of 2^32 - 1", huge},
    };
    for (const Case& c : cases) {
        Write("Data/S.cd1", c.bytes);
        // Both pointers start as null in each round and must still be null after the failure, so a
        // caller is never left with one block out of two.
        BYTE *idx = nullptr, *frm = nullptr;
        EXPECT_EQ(SpriteSetLoad(GamePath("Data/S.cd1").c_str(), kBodySetEntries, &idx, &frm, 1), 0u)
            << c.what;
        EXPECT_EQ(idx, nullptr) << c.what;
        EXPECT_EQ(frm, nullptr) << c.what;
    }
    EXPECT_TRUE(LogEntries().empty()) << "only a missing file is logged";
    // The length only has to reach what the count calls for; a longer file is accepted.
    Write("Data/S.cd1", good + "trailing bytes are not read");
    BYTE *idx = nullptr, *frm = nullptr;
    EXPECT_EQ(SpriteSetLoad(GamePath("Data/S.cd1").c_str(), kBodySetEntries, &idx, &frm, 1), 1u);
    SpriteSetFree(&idx, &frm);
}

TEST_F(SpriteSetTest, MissingFileLogsItsPathUnlessQuiet) {
    BYTE *idx = nullptr, *frm = nullptr;
    const std::string path = GamePath("Data/None.cd1");
    // The last argument decides whether a missing file is logged; the result is 0 either way. The
    // quiet call comes first, while the log is still empty.
    EXPECT_EQ(SpriteSetLoad(path.c_str(), kBodySetEntries, &idx, &frm, 0), 0u);
    EXPECT_TRUE(LogEntries().empty());
    EXPECT_EQ(SpriteSetLoad(path.c_str(), kBodySetEntries, &idx, &frm, 1), 0u);
    // Comparing the whole list also shows that the quiet call added nothing and the other one a
    // single line.
    EXPECT_EQ(LogEntries(), std::vector<std::string>{"missing " + path});
}

TEST_F(SpriteSetTest, BodySetIsReadOnceAndAHalfLoadedSetAgain) {
    Write("Char/BodyMale3.txb", Texture(64, 32));
    Write("Data/BodyMale3.cd1", SmallSet(3));
    // The number picks the row "BodyMale3" of aBodyNames, and that name gives both paths: Char
    // with .txb for the texture and Data with .cd1 for the set.
    BodySpriteSetLoad(3);
    ASSERT_NE(pBodySetIndex[3], nullptr);
    const int tex = iTexBody[3];
    // The slot is used below as a subscript into the cache's arrays, so a negative one must stop
    // the test here.
    ASSERT_GE(tex, 0);
    // The file holds 32-bit pixels, but a body texture is kept in the 16-bit format with one alpha
    // bit. Monster textures differ, as type 7 shows further down.
    EXPECT_EQ(pTextureCache->m_dwFormat[tex], DWORD(D3DFMT_A1R5G5B5));
    EXPECT_EQ(pTextureCache->m_dwGroup[tex], DWORD(TEXGROUP_SPRITE));
    EXPECT_EQ(fTexBodyW[3], 64.0f);
    EXPECT_EQ(fTexBodyH[3], 32.0f);
    BYTE* index = pBodySetIndex[3];

    // A second load finds both blocks: neither file is opened again (they are gone now).
    dir.Write("Data/BodyMale3.cd1", SmallSet(5));
    std::remove(dir.File("Char/BodyMale3.txb").c_str());
    BodySpriteSetLoad(3);
    EXPECT_EQ(pBodySetIndex[3], index);
    EXPECT_EQ(iTexBody[3], tex);
    // The file now holds five frames, so an empty entry 5 proves that the set in memory was not
    // replaced.
    EXPECT_EQ(SpriteSetFrame(BodySpriteSet(3), 5), nullptr) << "still the 3-frame set";

    // With one block lost the set is read anew.
    GlobalFree(pBodySetFrames[3]);
    // A set counts as loaded while both pointers are set. After the block is freed by hand its
    // pointer must be cleared too, or the next load would keep a dangling one.
    pBodySetFrames[3] = nullptr;
    BodySpriteSetLoad(3);
    // Entry 5 is empty in the old index, so finding a frame there shows that the index was read
    // again along with the lost frames.
    ASSERT_NE(SpriteSetFrame(BodySpriteSet(3), 5), nullptr);
    EXPECT_TRUE(LogEntries().empty());

    for (int bad : {0, 24, 32, -1, 255}) // no name or outside 1..31
        BodySpriteSetLoad(bad);
    EXPECT_TRUE(LogEntries().empty());
    BodySpriteSetLoad(4); // a named set whose file is missing
    // Neither the set nor the texture of BodyMale4 exists, yet only the set's path is logged, and
    // once.
    EXPECT_EQ(LogEntries(), std::vector<std::string>{"missing " + GamePath("Data/BodyMale4.cd1")});
    EXPECT_EQ(iTexBody[4], -1);
}

TEST_F(SpriteSetTest, HeadLoadsItsTailOnlyWhereOneIsNamed) {
    Write("Char/HeadFemale2.txb", Texture(16, 16));
    Write("Data/HeadFemale2.cd2", SmallSet(1));
    Write("Char/TailFemale2.txb", Texture(32, 16));
    Write("Data/TailFemale2.cd8", SmallSet(2));
    // One call loads the head and its tail, each with its own texture and set; the sets differ in
    // extension, .cd2 for the head and .cd8 for the tail.
    HeadSpriteSetLoad(11);
    EXPECT_NE(HeadSpriteSet(11).m_pIndex, nullptr);
    EXPECT_NE(TailSpriteSet(11).m_pIndex, nullptr);
    // The head texture is 16 wide and the tail texture 32, so this value can only come from the
    // tail's own file.
    EXPECT_EQ(TailSpriteSet(11).m_fTexW, 32.0f);
    HeadSpriteSetLoad(100);
    HeadSpriteSetLoad(-1);
    // A row without names is skipped in silence, unlike a named set whose file is missing.
    HeadSpriteSetLoad(5); // no names in that row
    EXPECT_TRUE(LogEntries().empty());
}

TEST_F(SpriteSetTest, MonsterRowsTextureOnlyEmptyAndTheMapLoadFreeingThem) {
    // Type 5 "M_Rabbit": a paletted texture (format 25) and a set.
    Write("Char/M_Rabbit.txb",
          imagewriters::TxbIndexed(8, 8, {0x00000000, 0xFFFFFFFF}, std::vector<uint8_t>(64, 1)));
    Write("Data/M_Rabbit.cd9", [] {
        SpriteSetWriter w(kMonsterSetEntries);
        // Add returns the number of the frame it appended, which Set then stores in the entry.
        // Here frame 0 goes into entry 1.
        w.Set(MonsterFrameEntry(0, 0, 0, 0), w.Add(SpriteFrameMake(0, 0, 8, 8, -4, -8, 30)));
        return w.Bytes();
    }());
    // Type 7 "M_RedRabbit" shares the set; its texture is 32-bit (format 21).
    Write("Char/M_RedRabbit.txb", Texture(16, 8));
    MonsterSpriteSetLoad(5);
    // No M_RedRabbit.cd9 is written, so this works only because the texture and set names of a
    // monster row are separate.
    MonsterSpriteSetLoad(7);
    ASSERT_GE(iTexMonster[5], 0);
    // For monsters the kept format follows the file: the paletted texture becomes 16-bit, while
    // the 32-bit one of type 7 stays 32-bit. The group differs from that of bodies as well.
    EXPECT_EQ(pTextureCache->m_dwFormat[iTexMonster[5]], DWORD(D3DFMT_A1R5G5B5));
    EXPECT_EQ(pTextureCache->m_dwGroup[iTexMonster[5]], DWORD(TEXGROUP_MAP));
    ASSERT_GE(iTexMonster[7], 0);
    EXPECT_EQ(pTextureCache->m_dwFormat[iTexMonster[7]], DWORD(D3DFMT_A8R8G8B8));
    EXPECT_NE(SpriteSetFrame(MonsterSpriteSet(7), MonsterFrameEntry(0, 0, 0, 0)), nullptr);
    EXPECT_EQ(fTexMonsterW[7], 16.0f);

    // Type 4 has neither a texture nor a set: 512 x 512, slot -1, nothing read or logged.
    MonsterSpriteSetLoad(4);
    EXPECT_EQ(iTexMonster[4], -1);
    EXPECT_EQ(fTexMonsterW[4], 512.0f);
    EXPECT_EQ(fTexMonsterH[4], 512.0f);
    EXPECT_EQ(pMonsterSetIndex[4], nullptr);
    EXPECT_TRUE(LogEntries().empty());
    // Types run from 0 to 399, so 400 is the first one past the table.
    MonsterSpriteSetLoad(400);
    MonsterSpriteSetLoad(-1);
    EXPECT_EQ(MonsterSpriteSet(400).m_pIndex, nullptr);

    // The map load: every monster set goes, character sets stay.
    Write("Char/BodyMale3.txb", Texture(8, 8));
    Write("Data/BodyMale3.cd1", SmallSet(1));
    BodySpriteSetLoad(3);
    MonsterSpriteSetsFree();
    // Type 4 never had blocks or a texture, so the freeing also has to pass over empty rows.
    for (int type : {4, 5, 7}) {
        EXPECT_EQ(iTexMonster[type], -1);
        EXPECT_EQ(pMonsterSetIndex[type], nullptr);
        EXPECT_EQ(pMonsterSetFrames[type], nullptr);
    }
    EXPECT_NE(pBodySetIndex[3], nullptr);
    MonsterSpriteSetLoad(5); // and a later appearance loads it again
    // The new load depends on the pointers having been cleared, since two set pointers would mean
    // "already loaded".
    EXPECT_NE(pMonsterSetIndex[5], nullptr);
}

TEST_F(SpriteSetTest, CommonSpritesCopyOnlyArrowFramesTheSetHolds) {
    // WeaponMale1 holds directions 0 and 4 at step 0 of motion 0; 2 is empty and 6 names a
    // frame past the count.
    SpriteSetWriter w(kBodySetEntries);
    // Arrow frame k comes from direction 2 x k, so this one becomes aArrowFrames[0] and the one
    // for direction 4 becomes aArrowFrames[2].
    w.Set(BodyFrameEntry(0, 0, 0), w.Add(SpriteFrameMake(1, 2, 3, 4, 0, 0, 7)));
    w.Set(BodyFrameEntry(4, 0, 0), w.Add(SpriteFrameMake(5, 6, 7, 8, 0, 0, 9)));
    // The set holds frames 0 and 1 only. Number 5 must be caught by the checked look-up, or the
    // copy would read past the frame block.
    w.Set(BodyFrameEntry(6, 0, 0), 5);
    Write("Data/WeaponMale1.cd3", w.Bytes());
    Write("Char/WeaponBow.txb", Texture(64, 32));
    EXPECT_EQ(CommonSpritesLoad(), 1u);
    EXPECT_EQ(aArrowFrames[0].m_wDuration, 7);
    EXPECT_EQ(aArrowFrames[1].m_wDuration, 0);
    EXPECT_EQ(aArrowFrames[2].m_wDuration, 9);
    EXPECT_EQ(aArrowFrames[3].m_wDuration, 0);
    EXPECT_GE(iTexArrow, 0);
    // The arrow has no texture of its own: it uses the slot of the bow's weapon texture, and so
    // also that texture's size.
    EXPECT_EQ(iTexArrow, iTexWeapon[kBowWeaponClass - 1]);
    EXPECT_EQ(fTexArrowW, 64.0f);
    EXPECT_TRUE(LogEntries().empty()) << "the optional sets are skipped quietly";

    // Without the set (and no bow texture) nothing is copied from nowhere.
    SpriteSetTablesReset();
    std::remove(dir.File("Data/WeaponMale1.cd3").c_str());
    std::remove(dir.File("Char/WeaponBow.txb").c_str());
    // Missing optional files are no failure, so the result is still 1.
    EXPECT_EQ(CommonSpritesLoad(), 1u);
    for (const SpriteFrameRecord& f : aArrowFrames)
        EXPECT_EQ(f.m_wDuration, 0);
    EXPECT_EQ(iTexArrow, -1);
    EXPECT_TRUE(LogEntries().empty());
}

// One table over every kind: (arguments) -> entry, including each kind's last entry (its
// index size) and arguments one past their range (entry 0, which names no frame).
TEST(SpriteIndexArithmetic, EveryKindUpToItsLastEntry) {
    // A body entry is 1 + (direction + 8 x motion) x 20 + step. Direction 2, motion 1, step 3
    // gives 1 + 10 x 20 + 3 = 204, and the largest arguments 7, 29, 19 give 1 + 239 x 20 + 19 =
    // 4800. Monsters put a layer between direction and motion: 1, 2, 3, 4 gives 1 + 105 x 20 + 4 =
    // 2105.
    struct Case {
        const char* what;
        int entry;
        // Helmets interleave two runs, 16 entries to a helmet. Motions 0 to 3 use the odd entries,
        // 1 + ((helmet - 1) x 8 + direction) x 2. The die motion uses every fourth, 4 + ((helmet -
        // 1) x 4 + direction) x 4, so helmet 99 with direction 3 ends at 4 + 395 x 4 = 1584.
        int expected;
    } cases[] = {
        {"body d0 m0 s0", BodyFrameEntry(0, 0, 0), 1},
        {"body d2 m1 s3", BodyFrameEntry(2, 1, 3), 1 + (2 + 8) * 20 + 3},
        {"body last", BodyFrameEntry(7, 29, 19), kBodySetEntries},
        {"body d8", BodyFrameEntry(8, 0, 0), 0},
        {"body motion 30", BodyFrameEntry(0, 30, 0), 0},
        {"body step 20", BodyFrameEntry(0, 0, 20), 0},
        {"helmet 1 m0 d8 0", HelmetFrameEntry(1, 0, 0, 0), 1},
        {"helmet 2 m1 d8 3", HelmetFrameEntry(2, 1, 3, 0), 1 + (8 + 3) * 2},
        {"helmet 1 m3 d4 0", HelmetFrameEntry(1, 3, 7, 0), 3},
        {"helmet 1 m4 d4 0 (die)", HelmetFrameEntry(1, 4, 0, 0), 4},
        {"helmet 99 die last", HelmetFrameEntry(99, 4, 0, 3), 3 + (98 * 4 + 3) * 4 + 1},
        {"helmet 100 (no layer-order row)", HelmetFrameEntry(100, 0, 0, 0), 0},
        {"helmet 0", HelmetFrameEntry(0, 0, 0, 0), 0},
        {"npc d0 model 0", NpcFrameEntry(0, 0, 0), 1},
        {"npc last", NpcFrameEntry(3, 127, 19), kNpcSetEntries},
        {"npc model 128", NpcFrameEntry(0, 128, 0), 0},
        {"npc model from a u16", NpcFrameEntry(0, 65535, 0), 0},
        {"effect layer 1 s2", EffectFrameEntry(1, 2), 23},
        {"effect last", EffectFrameEntry(7, 19), kEffectSetEntries},
        {"effect layer 8", EffectFrameEntry(8, 0), 0},
        {"emotion 1 track 0", EmotionFrameEntry(1, 0, 0), 1},
        {"emotion 2 track 1 s1", EmotionFrameEntry(2, 1, 1), 1 + (4 + 1) * 20 + 1},
        {"emotion last", EmotionFrameEntry(24, 3, 19), kEmotionSetEntries},
        {"emotion 0", EmotionFrameEntry(0, 0, 0), 0},
        {"emotion 25", EmotionFrameEntry(25, 0, 0), 0},
        {"monster d1 l2 m3 s4", MonsterFrameEntry(1, 2, 3, 4), 1 + (1 + (2 + 24) * 4) * 20 + 4},
        {"monster last", MonsterFrameEntry(3, 7, 29, 19), kMonsterSetEntries},
        {"monster d4", MonsterFrameEntry(4, 0, 0, 0), 0},
    };
    // An argument out of range must give 0 and not a computed number, because the sum could land
    // on a valid entry of another motion or direction. Body direction 8 would otherwise be
    // direction 0 of motion 1.
    for (const Case& c : cases)
        EXPECT_EQ(c.entry, c.expected) << c.what;
    // The 8-way direction in motions 0..2, the 4-way one in the others.
    EXPECT_EQ(SpriteDirForMotion(2, 6, 1), 6);
    EXPECT_EQ(SpriteDirForMotion(3, 6, 1), 1);
    // The helmet's odd 8-way entries are its 4-way ones: 4-way sectors are the odd ones.
    EXPECT_EQ(HelmetFrameEntry(1, 0, 1, 0), HelmetFrameEntry(1, 3, 0, 0));
}

TEST(SpriteLookUps, AppearanceValuesOutsideTheirTablesGiveEmptySets) {
    // These arrays serve only as two recognisable addresses. They are far smaller than a real
    // index, so no frame may be looked up through the views made here.
    static BYTE index[8], frames[8];
    pBodySetIndex[31] = pBodySetFrames[31] = index;
    pHelmetSetIndex = index, pHelmetSetFrames = frames;
    pNpcSetIndex = index, pNpcSetFrames = frames;
    // Row 31 is the last body row and has no name, so no load fills it; the pointers set above by
    // hand make it look loaded.
    EXPECT_EQ(BodySpriteSet(31).m_pIndex, index);
    EXPECT_EQ(BodySpriteSet(31).m_iEntries, kBodySetEntries);
    for (int v : {0, 32, -1})
        EXPECT_EQ(BodySpriteSet(v).m_pIndex, nullptr) << v;
    EXPECT_EQ(HeadSpriteSet(100).m_pIndex, nullptr);
    EXPECT_EQ(TailSpriteSet(-1).m_pIndex, nullptr);
    EXPECT_EQ(HelmetSpriteSet(99).m_pIndex, index);
    EXPECT_EQ(HelmetSpriteSet(100).m_pIndex, nullptr);
    EXPECT_EQ(HelmetSpriteSet(0).m_pIndex, nullptr);
    EXPECT_EQ(NpcSpriteSet(127).m_iEntries, kNpcSetEntries);
    EXPECT_EQ(NpcSpriteSet(128).m_pIndex, nullptr);
    EXPECT_EQ(MonsterSpriteSet(400).m_iTex, -1);
    EXPECT_EQ(EmotionSpriteSet(0).m_pIndex, nullptr);
    EXPECT_EQ(EffectSpriteSet(21).m_pIndex, nullptr);
    EXPECT_EQ(WeaponSpriteSet(3, 0).m_pIndex, nullptr) << "no weapon class";
    EXPECT_EQ(WeaponSpriteSet(3, 10).m_pIndex, nullptr);
    // Both start at 1, so the 0 found below must have been written by WeaponTexture. A size of 0
    // also makes SpriteQuadBuild draw nothing.
    float w = 1, h = 1;
    EXPECT_EQ(WeaponTexture(10, &w, &h), -1);
    EXPECT_EQ(w, 0.0f);
    EXPECT_EQ(SkillEffectSet(55), 13);
    EXPECT_EQ(SkillEffectSet(19), -1);
    EXPECT_EQ(SkillEffectSet(101), -1);
    float du, dv;
    HeadColorOffset(11, 4, &du, &dv);
    EXPECT_EQ(dv, 384.0f);
    HeadColorOffset(1, 4, &du, &dv);
    EXPECT_EQ(du, 247.0f);
    TailColorOffset(11, 4, &du, &dv);
    EXPECT_EQ(dv, 764.0f);
    // dv still holds 764 from the call before, so a 0 shows that the function writes its outputs
    // for a bad colour too.
    HeadColorOffset(11, 5, &du, &dv);
    EXPECT_EQ(dv, 0.0f) << "colour 5 is past the table";
    HeadColorOffset(3, 2, &du, &dv);
    EXPECT_EQ(du + dv, 0.0f) << "a head without colours";
    // This test has no fixture to clean up after it. Left in place, the pointers would pass for
    // loaded sets although they name static arrays. The checks above are EXPECT ones, which carry
    // on after a failure, so these lines are still reached.
    pBodySetIndex[31] = pBodySetFrames[31] = nullptr;
    pHelmetSetIndex = pHelmetSetFrames = nullptr;
    pNpcSetIndex = pNpcSetFrames = nullptr;
}

TEST(SpriteNameTables, RowsAsTheDataGivesThem) {
    EXPECT_STREQ(aBodyNames[1], "BodyMale1");
    EXPECT_STREQ(aBodyNames[3], "BodyMale3");
    EXPECT_STREQ(aBodyNames[7], "BodyFemale1");
    EXPECT_STREQ(aBodyNames[17], "BodyFairyFemale5");
    EXPECT_STREQ(aBodyNames[19], "BodyDwarfMale1");
    EXPECT_STREQ(aBodyNames[23], "BodyOrcFemale1");
    // An empty name is what lets the body loader skip such a row without logging anything.
    for (int b : {0, 24, 31})
        EXPECT_STREQ(aBodyNames[b], "") << b;
    EXPECT_STREQ(aWeaponNames[3], "WeaponMale3");
    EXPECT_STREQ(aWeaponNames[7], "WeaponFemale1");
    EXPECT_STREQ(aWeaponNames[13], "");
    EXPECT_STREQ(aWeaponNames[18], "WeaponDwarfMale1");
    EXPECT_STREQ(aWeaponNames[23], "WeaponOrcFemale1");
    EXPECT_STREQ(aWeaponNames[31], "");
    // From row 32 on the table names kinds of weapon and no longer follows the body rows.
    EXPECT_STREQ(aWeaponNames[32], "WeaponDagger");
    EXPECT_STREQ(aWeaponNames[38], "WeaponBow");
    EXPECT_STREQ(aWeaponNames[40], "WeaponMachineBow");
    EXPECT_STREQ(aHeadNames[1], "HeadMale2");
    EXPECT_STREQ(aHeadTexNames[11], "HeadFemale2");
    EXPECT_STREQ(aHeadNames[90], "HeadOrcFemale1");
    EXPECT_STREQ(aTailNames[11], "TailFemale2");
    EXPECT_STREQ(aTailNames[10], "");
    int named = 0;
    for (const MonsterRecord& m : aMonsters)
        named += m.m_szTex[0] ? 1 : 0;
    // The total catches a row lost or added anywhere in the table, which the few rows checked by
    // name would miss.
    EXPECT_EQ(named, 112);
    EXPECT_STREQ(aMonsters[200].m_szTex, "M_YellowSlime");
    // Texture and set names may differ, so that several types can share one set under different
    // textures.
    EXPECT_STREQ(aMonsters[200].m_szData, "M_Slime");
    EXPECT_STREQ(aMonsters[5].m_szData, "M_Rabbit");
    EXPECT_STREQ(aMonsters[313].m_szData, "M_Ghost_D");
    EXPECT_STREQ(aMonsters[399].m_szTex, "M_Ifreit");
    EXPECT_STREQ(aMonsters[4].m_szTex, "");
    EXPECT_EQ(aSkillEffectSets[100].m_iSet, 20);
    EXPECT_STREQ(aSkillEffectSets[100].m_szTex, "E_LogOut");
    EXPECT_EQ(aSkillEffectSets[0].m_iSet, -1);
}

// ---- SpriteQuadBuild ---------------------------------------------------------------------------
namespace {

// The test's own body frame: corners x -20..19, y -96..-1 stored inclusive, rectangle
// (0, 0)..(40, 96) of a 256 x 256 texture.
SpriteFrameRecord BodyLike(WORD flags = 0) {
    // The inclusive far corners are -20 + 40 - 1 = 19 and -96 + 96 - 1 = -1. SpriteQuadBuild adds
    // the 1 back, so the quad spans the full 40 x 96 pixels, from -20 to 20 and from -96 to 0.
    SpriteFrameRecord f = SpriteFrameMake(0, 0, 40, 96, -20, -96, 5, flags);
    return f;
}

struct Built {
    // 0 when nothing is to be drawn, 1 for a frame flagged as the main layer, 2 for any other
    // frame.
    int result;
    SpriteVertex v[4];
    float alpha;
    int32_t additive;
};
// The default lastBuilt of 9999 matches no step used here, so even a static frame is built unless
// a test passes its own value.
Built Build(const SpriteFrameRecord& f, int layer = 0, float ox = 0, float oy = 0, float ou = 0,
            float ov = 0, int step = 0, int ticks = 0, int lastBuilt = 9999) {
    Built b{};
    // -7 marks a vertex as untouched. A built one has x = 3 or more, so the two cannot be
    // confused.
    for (SpriteVertex& v : b.v)
        v = SpriteVertex{-7, -7, -7, 0, 0, 0, 0, -7, -7};
    b.result = SpriteQuadBuild(&f, 256, 256, ox, oy, ou, ov, layer, step, ticks, lastBuilt, b.v,
                               &b.alpha, &b.additive);
    return b;
}

// One pixel is 0.0667 in position and 1/256 = 0.0039 in texture coordinates, so an error of a
// single pixel is far beyond either tolerance.
void ExpectVertex(const SpriteVertex& v, float x, float y, float z, float u, float vv,
                  const char* what) {
    EXPECT_NEAR(v.x, x, 1e-4f) << what;
    EXPECT_NEAR(v.y, y, 1e-4f) << what;
    EXPECT_NEAR(v.z, z, 1e-4f) << what;
    EXPECT_NEAR(v.u, u, 1e-6f) << what;
    EXPECT_NEAR(v.v, vv, 1e-6f) << what;
}

} // namespace

TEST(SpriteQuadBuild, KnownCornersGivePositionsAndTextureCoordinates) {
    const Built b = Build(BodyLike());
    EXPECT_EQ(b.result, 2);
    EXPECT_EQ(b.alpha, 1.0f);
    EXPECT_EQ(b.additive, 0);
    // A pixel is 1/15 of a world unit. Frame y points down and world z up, so the top corner at
    // -96 becomes +6.4.
    const float w = 20 * 0.0666667f, top = 96 * 0.0666667f;
    ExpectVertex(b.v[0], 3.0f, w, top, 40 / 256.0f, 0, "vertex 0: top right");
    ExpectVertex(b.v[1], 3.0f, -w, top, 0, 0, "vertex 1: top left");
    ExpectVertex(b.v[2], 3.0f, w, 0, 40 / 256.0f, 96 / 256.0f, "vertex 2: bottom right");
    ExpectVertex(b.v[3], 3.0f, -w, 0, 0, 96 / 256.0f, "vertex 3: bottom left");
    EXPECT_NEAR(w, 1.3333f, 1e-4f);
    EXPECT_NEAR(top, 6.4f, 1e-4f);

    const Built layer3 = Build(BodyLike(), 3);
    // Each layer adds 0.05 to the depth: 3.0 + 3 x 0.05 = 3.15.
    EXPECT_NEAR(layer3.v[2].x, 3.15f, 1e-6f) << "the layer's depth step";
    // Offsets move the corners and the rectangle, each only when one of its values is set.
    const Built moved = Build(BodyLike(), 0, 15, -30, 8, 16);
    // The left edge moves to -20 + 15 = -5 pixels. The bottom edge goes from 0 to -30, which is
    // 2.0 units upwards.
    EXPECT_NEAR(moved.v[3].y, (-20 + 15) * 0.0666667f, 1e-4f);
    EXPECT_NEAR(moved.v[3].z, 30 * 0.0666667f, 1e-4f);
    EXPECT_NEAR(moved.v[1].u, 8 / 256.0f, 1e-6f);
    EXPECT_NEAR(moved.v[1].v, 16 / 256.0f, 1e-6f);
    EXPECT_NEAR(moved.v[2].v, (96 + 16) / 256.0f, 1e-6f);
}

TEST(SpriteQuadBuild, StaticFramesFlagsAndDuration) {
    SpriteFrameRecord main = BodyLike(FRAME_MAIN | FRAME_ADDITIVE);
    // Step equals lastBuilt and no animating flag is set, so the four vertices are skipped. The
    // result and the additive flag must still be given, since the caller needs them for every
    // draw.
    Built b = Build(main, 0, 0, 0, 0, 0, /*step*/ 4, 0, /*lastBuilt*/ 4);
    EXPECT_EQ(b.result, 1) << "still says it is the main layer";
    EXPECT_EQ(b.v[0].x, -7.0f) << "a static frame already built is left as it is";
    EXPECT_EQ(b.additive, 1);
    b = Build(main, 0, 0, 0, 0, 0, 4, 0, 3);
    EXPECT_EQ(b.v[0].x, 3.0f) << "another step is built";
    SpriteFrameRecord fading = BodyLike(FRAME_FADE);
    b = Build(fading, 0, 0, 0, 0, 0, 4, 0, 4);
    EXPECT_EQ(b.v[0].x, 3.0f) << "an animated frame is always built";

    SpriteFrameRecord ended = BodyLike();
    // A duration of 0 marks a frame that is not there; it gives 0 and leaves the vertices alone.
    ended.m_wDuration = 0;
    EXPECT_EQ(Build(ended).result, 0);
    EXPECT_EQ(Build(ended).v[0].x, -7.0f);
    SpriteVertex v[4];
    EXPECT_EQ(SpriteQuadBuild(nullptr, 256, 256, 0, 0, 0, 0, 0, 0, 0, 9999, v, nullptr, nullptr),
              0);
    // Texture coordinates are pixels divided by the texture size, so a size of 0 has to be turned
    // away before that division.
    EXPECT_EQ(SpriteQuadBuild(&main, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9999, v, nullptr, nullptr), 0)
        << "a texture of size 0 draws nothing";
}

TEST(SpriteQuadBuild, RotationScaleMovementAndClampedAlpha) {
    // A 10 x 10 square around the pivot (0, 0): corners (5, -5), (-5, -5), (5, 5), (-5, 5).
    SpriteFrameRecord f = SpriteFrameMake(0, 0, 10, 10, -5, -5, 8, FRAME_ROTATE);
    f.m_fAngle = 90;
    Built b = Build(f);
    // A quarter turn takes (x, y) to (-y, x) about the pivot.
    EXPECT_NEAR(b.v[0].y, 5 * 0.0666667f, 1e-3f); // (5, -5) -> (5, 5)
    // The turned corner has frame y = 5, below the pivot, hence the negative z.
    EXPECT_NEAR(b.v[0].z, -5 * 0.0666667f, 1e-3f);
    EXPECT_NEAR(b.v[1].y, 5 * 0.0666667f, 1e-3f); // (-5, -5) -> (5, -5)
    EXPECT_NEAR(b.v[1].z, 5 * 0.0666667f, 1e-3f);

    // The flags are replaced, not added to: the angle of 90 stays in the record but no longer has
    // any effect.
    f.m_wFlags = FRAME_SCALE;
    f.m_fScale = 2;
    b = Build(f);
    EXPECT_NEAR(b.v[3].y, -10 * 0.0666667f, 1e-4f) << "twice as far from the pivot";
    EXPECT_NEAR(b.v[3].z, -10 * 0.0666667f, 1e-4f);
    f.m_fScaleD = 0.5f;
    b = Build(f, 0, 0, 0, 0, 0, 0, /*ticks*/ 2);
    // After 2 ticks the scale is 2 + 0.5 x 2 = 3, which takes the corner from -5 to -15.
    EXPECT_NEAR(b.v[3].y, -15 * 0.0666667f, 1e-4f) << "scale plus change x ticks";

    f.m_wFlags = FRAME_MOVE;
    // Every corner coordinate moves 1.5 pixels a tick, so 2 ticks take the corner (-5, -5) to (-2,
    // -2).
    for (float& d : f.m_fCornerD)
        d = 1.5f;
    f.m_fPivotDX = 100; // the pivot moves too, but only rotation and scaling use it
    b = Build(f, 0, 0, 0, 0, 0, 0, 2);
    EXPECT_NEAR(b.v[1].y, (-5 + 3) * 0.0666667f, 1e-4f);
    EXPECT_NEAR(b.v[1].z, -(-5 + 3) * 0.0666667f, 1e-4f);

    f.m_wFlags = FRAME_FADE;
    struct Case {
        float alpha, change;
        int ticks;
        float expected;
    } cases[] = {{255, 0, 0, 1.0f},   {127.5f, 0, 0, 0.5f}, {200, 10, 10, 1.0f},
                 {50, -10, 10, 0.0f}, {NAN, 0, 0, 0.0f},    {-1e30f, 0, 0, 0.0f}};
    // Alpha is (start + change x ticks) / 255 held to 0..1: 200 + 10 x 10 = 300 gives 1, and 50 -
    // 10 x 10 = -50 gives 0. NaN fails every comparison, so the clamp must be written in a way
    // that still sends it to 0.
    for (const Case& c : cases) {
        f.m_fAlpha = c.alpha;
        f.m_fAlphaD = c.change;
        EXPECT_FLOAT_EQ(Build(f, 0, 0, 0, 0, 0, 0, c.ticks).alpha, c.expected)
            << c.alpha << " + " << c.change << " x " << c.ticks;
    }
}
