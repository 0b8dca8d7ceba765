// The item, skill and dialogue tables: the line and record rules, broken and oversized
// streams with their log line and both blocks given back, "Skill.dat" of every size, and the
// dialogue texts.
#include "tests/support/world_fixture.h"
#include "tools/demodata/data_table_writer.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace {

// Counts the loaders' blocks so that a test can see every one given back.
std::set<void*> gHeld;
// Counts the blocks handed out since SetUp and doesn't go down on a free, while gHeld has the ones
// still out. Together they tell "nothing leaked" from "nothing was allocated".
size_t gAllocs;
// GMEM_FIXED makes GlobalAlloc return a usable pointer instead of a handle that must be locked
// first. A failed allocation isn't recorded, so gHeld doesn't contain null.
void* CountingAlloc(size_t bytes) {
    void* p = GlobalAlloc(GMEM_FIXED, bytes);
    if (p) gHeld.insert(p), ++gAllocs;
    return p;
}
void CountingFree(void* p) {
    gHeld.erase(p);
    GlobalFree(p);
}

class DataTablesTest : public WorldTest {
  protected:
    // The tables are globals and keep their contents from one test to the next. The slots that the
    // tests expect to be empty are therefore cleared here, and the counters start again from zero.
    void SetUp() override {
        WorldTest::SetUp();
        gHeld.clear(), gAllocs = 0;
        pfnDataBlockAlloc = CountingAlloc;
        pfnDataBlockFree = CountingFree;
        for (int i : {0, 5, 7, 10, 9999}) {
            aItemShortNames[i][0] = aItemNames[i][0] = aItemDescs[i][0] = 0;
        }
        for (int i : {0, 3, 7, 127})
            aSkillNames[i][0] = aSkillDescs[i][0] = 0;
    }
    void TearDown() override {
        // The dialogue block outlives its load, so it is given back here, while the counting
        // functions are still installed. After that the hooks go back to plain GlobalAlloc and
        // GlobalFree.
        NpcClientDataFree();
        pfnDataBlockAlloc = [](size_t b) { return GlobalAlloc(GMEM_FIXED, b); };
        pfnDataBlockFree = [](void* p) { GlobalFree(p); };
        WorldTest::TearDown();
    }
    // The four compressed files, each a valid empty table unless given.
    void Tables(const std::string& items, const std::string& itemDescs = "",
                const std::string& skills = "", const std::string& skillDescs = "") {
        // All four files are written on each call, because the loader reads them in turn and fails
        // on a missing or empty one. A test can then replace a single file and know that this one
        // causes the result.
        Write("Data/Item.ctn", DataTablePack(items));
        Write("Data/ItemDesc.cat", DataTablePack(itemDescs));
        Write("Data/Skill.ctn", DataTablePack(skills));
        Write("Data/SkillDesc.cat", DataTablePack(skillDescs));
    }
};

} // namespace

// Fields are separated by tabs and the first is the index. A name ends at its first space or line
// end and is cut to leave room for the terminating zero: 11 characters for the short name, 23 for
// the long one.
TEST_F(DataTablesTest, ItemLinesNamesEndAtTheirFirstSpaceAndAreCutToTheirSlots) {
    Tables("5\tShort Name\tLong Name\n"
           "7\tABCDEFGHIJKL\tABCDEFGHIJKLMNOPQRSTUVWX\n" // 12 and 24 bytes
           "9999\tLast\tOne\r\n"                         // CR LF ends a name too
           "10\tOnlyShort\n"                             // no third field
           "10000\tPast\tTheTable\n"                     // outside 0..9999
           "no index\tNope\tNope\n"
           "0\n", // no second field: nothing
           "", "3\tFire Ball\n127\tSkill127\n128\tPast\n");
    ASSERT_EQ(ItemSkillTablesLoad(), 1u);
    EXPECT_STREQ(aItemShortNames[5], "Short");
    EXPECT_STREQ(aItemNames[5], "Long");
    EXPECT_STREQ(aItemShortNames[7], "ABCDEFGHIJK") << "12 bytes keep 11";
    EXPECT_STREQ(aItemNames[7], "ABCDEFGHIJKLMNOPQRSTUVW") << "24 bytes keep 23";
    EXPECT_STREQ(aItemShortNames[9999], "Last");
    EXPECT_STREQ(aItemNames[9999], "One");
    EXPECT_STREQ(aItemShortNames[10], "OnlyShort");
    EXPECT_STREQ(aItemNames[10], "");
    // Slot 0 is checked because text that isn't a number converts to 0 with the usual C functions.
    // The "no index" line must be skipped and not stored here, and the line with an index alone
    // must leave the slot empty too.
    EXPECT_STREQ(aItemShortNames[0], "");
    EXPECT_STREQ(aSkillNames[3], "Fire");
    EXPECT_STREQ(aSkillNames[127], "Skill127");
    EXPECT_TRUE(gHeld.empty()) << "both work blocks given back";
    // Four files but two allocations: the blocks are taken once and used again for each file.
    EXPECT_EQ(gAllocs, 2u);
    EXPECT_TRUE(LogEntries().empty());
}

TEST_F(DataTablesTest, DescriptionsSpanLinesAndAreCutToTheirSlot) {
    // Longer than a description slot, so the stored text must stop at kDescBytes - 1 characters
    // plus the terminating zero.
    const std::string longText(3000, 'x');
    Tables("", RecordsText({{7, "first line\r\nsecond line"}, {0, longText}, {10000, "past"}}), "",
           "3\tcosts 5 #\r\n"
           "127\tlast#"); // a record without its CR LF ends the file
    ASSERT_EQ(ItemSkillTablesLoad(), 1u);
    EXPECT_STREQ(aItemDescs[7], "first line\r\nsecond line");
    EXPECT_EQ(strlen(aItemDescs[0]), size_t(kDescBytes - 1));
    // The text runs up to the # and keeps the space before it; unlike names, descriptions aren't
    // cut at spaces.
    EXPECT_STREQ(aSkillDescs[3], "costs 5 ");
    EXPECT_STREQ(aSkillDescs[127], "last");
}

TEST_F(DataTablesTest, BrokenAndOversizedStreamsFailWithTheirLineAndFreeBothBlocks) {
    // The unpacked text may fill the block to its last byte. One more byte, as in the case with
    // "b" added, makes the load fail.
    const std::string full(kDataTextBlockBytes, 'a');    // fills the block exactly
    std::string noise(kDataTextBlockBytes + 4096, '\0'); // packs to a file above 2 MB
    uint32_t state = 1;
    for (char& c : noise)
        state = state * 1103515245u + 12345u, c = static_cast<char>(state >> 24);
    // Each case replaces the last of the four files, so the load gets through the first three and
    // both blocks are in use when the failure comes.
    struct Case {
        const char* what;
        std::string skillDesc; // the last of the four files
        DWORD result;
        bool logged;
    } cases[] = {
        {"broken stream", DataTablePack("1\tok#\r\n").substr(0, 6), 0, true},
        {"not a stream", "plain text", 0, true},
        {"inflates past 2 MB", DataTablePack(full + "b"), 0, true},
        {"inflates to exactly 2 MB", DataTablePack(full), 1, false},
        {"a file above 2 MB", DataTablePack(noise), 0, true},
    };
    for (const Case& c : cases) {
        Tables("1\tA\tB\n");
        Write("Data/SkillDesc.cat", c.skillDesc);
        // The log is removed before each load, so the comparison sees the lines of this case
        // alone.
        std::remove(dir.File("Error.Log").c_str());
        EXPECT_EQ(ItemSkillTablesLoad(), c.result) << c.what;
        EXPECT_TRUE(gHeld.empty()) << c.what;
        EXPECT_EQ(LogEntries(), c.logged ? std::vector<std::string>{"inflate Z_NO_FLUSH Error !"}
                                         : std::vector<std::string>{})
            << c.what;
        EXPECT_STREQ(aItemShortNames[1], "A") << "files before the failing one were read";
    }
    // A missing or empty file fails without a line.
    std::remove(dir.File("Error.Log").c_str());
    // A file that is missing or has no bytes makes the load return 0, but the log stays empty; the
    // inflate line belongs to streams that were read and couldn't be unpacked.
    std::remove(dir.File("Data/Skill.ctn").c_str());
    EXPECT_EQ(ItemSkillTablesLoad(), 0u);
    Write("Data/Skill.ctn", "");
    EXPECT_EQ(ItemSkillTablesLoad(), 0u);
    EXPECT_TRUE(gHeld.empty());
    EXPECT_TRUE(LogEntries().empty());
}

TEST_F(DataTablesTest, SkillDataOfEverySize) {
    // The three kinds of cost get separate ranges: 1 to 20, 100 to 119 and 200 to 219. A value
    // read from the wrong field or level is then recognised by its size.
    SkillCosts costs{};
    costs.skill = 3;
    for (int l = 0; l < kSkillLevels; ++l)
        costs.hp[l] = WORD(l + 1), costs.mp[l] = WORD(100 + l), costs.st[l] = WORD(200 + l);
    const std::string file = SkillDataBytes({costs});
    ASSERT_EQ(file.size(), kSkillDataFileBytes);
    // A record takes 456 bytes, so skill 3 starts at 3 * 456 = 1368. Cut 136 bytes into the
    // record, the file yields no cost and the field stays 0; with 4 bytes more, the first MP cost
    // of 100 is there. Short and empty files still return 1 and log a line, and a missing file
    // returns 0.
    struct Case {
        const char* what;
        bool present;
        std::string bytes;
        DWORD result;
        const char* line;
        WORD mpAt3Level1;
    } cases[] = {
        {"whole", true, file, 1, nullptr, 100},
        {"longer", true, file + "extra", 1, nullptr, 100},
        {"missing", false, "", 0, "Skill.dat Not Found !", 0},
        {"empty", true, "", 1, "Skill.dat No Data !", 0},
        {"short: only the first records", true, file.substr(0, 3 * 456 + 140), 1,
         "Skill.dat Short Data !", 100},
        {"short: cut before the costs", true, file.substr(0, 3 * 456 + 136), 1,
         "Skill.dat Short Data !", 0},
    };
    for (const Case& c : cases) {
        // A zero expected below can't be left over from this fill, since a WORD of it would read
        // 0x5A5A. The load must clear the whole table first, even when the file is missing.
        memset(pSkillData, 0x5A, kSkillDataBytes); // stale costs from before
        std::remove(dir.File("Data/Skill.dat").c_str());
        std::remove(dir.File("Error.Log").c_str());
        if (c.present) Write("Data/Skill.dat", c.bytes);
        EXPECT_EQ(SkillDataLoad(), c.result) << c.what;
        EXPECT_EQ(pSkillData[3].m_wMpCost[0], c.mpAt3Level1) << c.what;
        EXPECT_EQ(pSkillData[127].m_wStCost[19], 0) << c.what << ": the rest starts at zero";
        EXPECT_EQ(LogEntries(),
                  c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{})
            << c.what;
    }
    Write("Data/Skill.dat", file);
    ASSERT_EQ(SkillDataLoad(), 1u);
    // Level index 19 holds 19 + 1 = 20, the last HP cost of the record.
    EXPECT_EQ(pSkillData[3].m_wHpCost[19], 20);
    EXPECT_EQ(pSkillData[3].m_wStCost[0], 200);
}

// The texts aren't copied out: the table keeps pointers into the unpacked block, which therefore
// has to stay allocated as long as the texts are read.
TEST_F(DataTablesTest, DialogueTextsPointIntoTheKeptBlock) {
    Write("Data/NPCClientData.cat", DataTablePack(RecordsText({{3, "first"},
                                                               {12, "two\r\nlines"},
                                                               {3, "later wins"},
                                                               {4096, "past the table"},
                                                               {0, ""}}) +
                                                  "8\tno end mark"));
    ASSERT_EQ(NpcClientDataLoad(), 1u);
    ASSERT_NE(pNpcClientData, nullptr);
    int len = -1;
    // Index 3 occurs twice in the file, and the later record replaces both the pointer and the
    // length of the earlier one.
    EXPECT_STREQ(NpcTextGet(3, &len), "later wins");
    EXPECT_EQ(len, 10);
    EXPECT_EQ(aNpcTextLen[12], 10);
    EXPECT_STREQ(aNpcText[12], "two\r\nlines");
    // The highest index that was stored. The record with 4096 is refused and doesn't raise it.
    EXPECT_EQ(iNpcTextMax, 12u);
    EXPECT_EQ(NpcTextGet(0, &len), nullptr) << "an empty text is no text";
    EXPECT_EQ(len, 0);
    EXPECT_EQ(NpcTextGet(8, &len), nullptr) << "a record without its end is not read";
    EXPECT_EQ(NpcTextGet(4096, &len), nullptr);
    EXPECT_EQ(NpcTextGet(-1, &len), nullptr);
    EXPECT_EQ(gHeld.size(), 1u) << "only the kept block stays";

    // An empty file: no texts and no block, and readers see no text.
    Write("Data/NPCClientData.cat", "");
    // An empty dialogue file counts as success, unlike an empty item or skill table. The text for
    // index 3 from the earlier load must be gone, since its pointer led into the old block.
    EXPECT_EQ(NpcClientDataLoad(), 1u);
    EXPECT_EQ(NpcTextGet(3, &len), nullptr);
    EXPECT_EQ(iNpcTextMax, 0u);
    // A broken stream: the line, and both blocks given back.
    NpcClientDataFree();
    Write("Data/NPCClientData.cat", "broken");
    EXPECT_EQ(NpcClientDataLoad(), 0u);
    EXPECT_EQ(pNpcClientData, nullptr);
    EXPECT_TRUE(gHeld.empty());
    // This one line also shows that the empty file loaded before it wrote nothing to the log.
    EXPECT_EQ(LogEntries(), std::vector<std::string>{"inflate Z_NO_FLUSH Error !"});
    std::remove(dir.File("Data/NPCClientData.cat").c_str());
    EXPECT_EQ(NpcClientDataLoad(), 0u);
}
