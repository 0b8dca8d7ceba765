// The shift-register generator: known sequences (worked out apart from this code), the
// seeding diagonal, and RandomInt's bounds.
#include "shell/random.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Seeds afresh, so the result depends on the seed and n alone. The index is left at n modulo the
// table's length.
std::vector<DWORD> Steps(DWORD seed, int n) {
    RandomInit(seed);
    std::vector<DWORD> out;
    for (int i = 0; i < n; ++i)
        out.push_back(RandomNext());
    return out;
}

std::vector<int> Draws(DWORD seed, int bound, int n) {
    RandomInit(seed);
    std::vector<int> out;
    for (int i = 0; i < n; ++i)
        out.push_back(RandomInt(bound));
    return out;
}

TEST(Random, SeedingGeneratorGivesItsKnownValues) {
    LcgSeed(0);
    // Each value is bits 16 to 30 of the state after its step: 2156045615 >> 16 is 32898, and
    // without its top bit that leaves 130.
    const DWORD values[] = {0, 346, 130, 10982};
    const DWORD states[] = {1, 22695478, 2156045615u, 2867233980u};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(LcgNext(), values[i]) << i;
        EXPECT_EQ(dwLcgState, states[i]) << i;
    }
}

TEST(Random, KnownSequences) {
    EXPECT_EQ(Steps(0, 8),
              (std::vector<DWORD>{53111, 25577, 41210, 12577, 6775, 34681, 54199, 54714}));
    EXPECT_EQ(Steps(12345, 8),
              (std::vector<DWORD>{1173, 53403, 52352, 35341, 27497, 54011, 64279, 36646}));
    EXPECT_EQ(Steps(0xFFFFFFFFu, 8),
              (std::vector<DWORD>{49817, 42716, 29495, 51411, 19334, 45611, 3371, 8963}));
    // Past the first turn of the table, where word i takes word i - 147.
    std::vector<DWORD> s = Steps(0, 255);
    EXPECT_EQ(
        std::vector<DWORD>(s.begin() + 245, s.end()),
        (std::vector<DWORD>{50562, 50191, 8652, 51310, 37837, 4974, 20145, 30981, 2201, 2195}));
    // The table has 250 words, so 255 steps wrap once and leave the index at 5.
    EXPECT_EQ(iRandomIndex, 5u);

    // An attempt takes two steps and uses the second modulo the bound: Steps(0, 8) begins 53111,
    // 25577, 41210, 12577, and both second values give 577.
    EXPECT_EQ(Draws(0, 1000, 8), (std::vector<int>{577, 577, 681, 714, 902, 126, 925, 507}));
    EXPECT_EQ(Draws(12345, 1000, 8), (std::vector<int>{403, 341, 11, 646, 302, 189, 252, 925}));
    // Above 32768 about half the draws are taken again: 8 results cost 14 attempts here.
    EXPECT_EQ(Draws(0xFFFFFFFFu, 40000, 8),
              (std::vector<int>{8963, 34563, 32766, 15667, 10349, 29874, 13464, 22588}));
    // Fourteen attempts at two steps each. The second values 42716, 51411 and 45611 are not below
    // 40000 and are dropped, so 8963 is the first result.
    EXPECT_EQ(iRandomIndex, 28u);
}

TEST(Random, SeedingPutsADiagonalOfOnes) {
    for (DWORD seed : {0u, 1u, 0xDEADBEEFu}) {
        RandomInit(seed);
        for (int k = 0; k < 16; ++k) {
            // Word 3 + 11k has its highest set bit at 15 - k, from word 3 with bit 15 down to word
            // 168, which is exactly 1. Sixteen different highest bits keep these words independent
            // under XOR, whatever the seed.
            DWORD w = dwRandomTable[3 + 11 * k];
            EXPECT_EQ(w >> (15 - k), 1u) << seed << " " << k; // bit 15-k set, all above clear
        }
        for (DWORD w : dwRandomTable)
            EXPECT_LE(w, 0xFFFFu);
    }
}

TEST(Random, TheSameSeedRepeats) {
    EXPECT_EQ(Steps(987654, 600), Steps(987654, 600));
    EXPECT_NE(Steps(987654, 20), Steps(987655, 20));
}

TEST(Random, BoundsOutsideTheRangeGiveZeroAndLeaveTheGenerator) {
    RandomInit(42);
    for (int i = 0; i < 3; ++i)
        RandomNext();
    DWORD table[kRandomWords];
    memcpy(table, dwRandomTable, sizeof table);
    DWORD index = iRandomIndex;
    for (int bound : {0, -1, -65535, 65536, 70000, 0x7FFFFFFF}) {
        EXPECT_EQ(RandomInt(bound), 0) << bound;
        EXPECT_EQ(iRandomIndex, index) << bound;
        EXPECT_EQ(memcmp(table, dwRandomTable, sizeof table), 0) << bound;
    }
    // A bound of 1 gives 0 too, but it draws: two steps an attempt, and 65535 is drawn again.
    int steps = 0;
    for (int i = 0; i < 100; ++i) {
        DWORD before = iRandomIndex;
        EXPECT_EQ(RandomInt(1), 0);
        // The index wraps at the table's end. Adding kRandomWords keeps the difference from going
        // below zero, so a move from 248 to 0 counts as 2.
        steps += static_cast<int>((iRandomIndex + kRandomWords - before) % kRandomWords);
    }
    EXPECT_GE(steps, 200);
    EXPECT_EQ(steps % 2, 0);
}

TEST(Random, DrawsStayBelowTheBound) {
    RandomInit(7);
    for (int bound : {1, 2, 3, 7, 1000, 32768, 32769, 65534, 65535}) {
        int top = 0;
        for (int i = 0; i < 2000; ++i) {
            int v = RandomInt(bound);
            ASSERT_GE(v, 0);
            ASSERT_LT(v, bound);
            top = v > top ? v : top;
        }
        // The fixed seed matters here: 2000 fair draws would miss 999 in about one run of seven.
        // Changing the list of bounds shifts the draws each later bound gets.
        if (bound <= 1000) {
            EXPECT_EQ(top, bound - 1) << bound; // the whole range is reached
        }
    }
}

} // namespace
