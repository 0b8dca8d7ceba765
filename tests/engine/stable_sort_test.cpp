// The allocation-free stable sort of the per-frame lists gives what std::stable_sort gives:
// the same order, equal keys in their first order, for lengths around its run and merge
// boundaries.
#include "engine/stable_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

struct Entry {
    int key;
    int index; // where it stood before the sort
};

TEST(StableSortList, MatchesTheStandardStableSort) {
    std::mt19937 random(7);
    for (size_t n : {0u, 1u, 2u, 15u, 16u, 17u, 31u, 32u, 33u, 100u, 399u, 1000u}) {
        for (int keys : {1, 3, 1000}) { // all equal, many ties, few ties
            std::vector<Entry> list(n);
            for (size_t i = 0; i < n; ++i)
                list[i] = {static_cast<int>(random() % keys), static_cast<int>(i)};
            std::vector<Entry> want = list;
            auto less = [](const Entry& a, const Entry& b) { return a.key < b.key; };
            std::stable_sort(want.begin(), want.end(), less);
            StableSortList(list.data(), list.size(), less);
            for (size_t i = 0; i < n; ++i) {
                EXPECT_EQ(list[i].key, want[i].key) << n << " " << keys << " at " << i;
                EXPECT_EQ(list[i].index, want[i].index) << n << " " << keys << " at " << i;
            }
        }
    }
}

} // namespace
