// The three draw lists and their sort: farthest first, equal depths in the order they were
// added (so nothing flickers), values that are not numbers kept in order at the near end,
// empty lists untouched, and the terrain culled for the frame's view before anything is sorted.
#include "engine/terrain.h"
#include "shell/random.h"
#include "world/draw_list.h"
#include "world/follow_camera.h"
#include "world/map_environment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct CullCall {
    float viewDir[3], eye[3], range;
    int actorsFirst; // the actor list's first index when the cull ran
};
std::vector<CullCall> gCulls;

void CullRecord(const float viewDir[3], const float eye[3], float range) {
    gCulls.push_back({{viewDir[0], viewDir[1], viewDir[2]},
                      {eye[0], eye[1], eye[2]},
                      range,
                      aActorDrawList[0].m_iIndex});
}

class DrawListsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        gCulls.clear();
        pfnDrawListsCull = CullRecord;
        iGroundItemDrawNum = iActorDrawNum = iEffectDrawNum = 0;
    }
    void TearDown() override {
        pfnDrawListsCull = TerrainCull;
        iGroundItemDrawNum = iActorDrawNum = iEffectDrawNum = 0;
    }

    static void Fill(DrawListEntry* list, int* count, const std::vector<float>& depths) {
        for (size_t i = 0; i < depths.size(); ++i)
            list[i] = DrawListEntry{int32_t(i), depths[i]};
        *count = int(depths.size());
    }
    static std::vector<int> Indices(const DrawListEntry* list, int count) {
        std::vector<int> out;
        for (int i = 0; i < count; ++i)
            out.push_back(list[i].m_iIndex);
        return out;
    }
    // Depths never grow along the list (a value that is not a number counting as the least),
    // and entries of equal depth keep the order of their indices, which is the order they
    // were added in.
    static void ExpectSorted(const DrawListEntry* list, int count) {
        auto key = [](float d) { return std::isnan(d) ? -kInf : d; };
        for (int i = 1; i < count; ++i) {
            const float a = key(list[i - 1].m_fDepth), b = key(list[i].m_fDepth);
            ASSERT_GE(a, b) << "at " << i;
            if (a == b) {
                ASSERT_LT(list[i - 1].m_iIndex, list[i].m_iIndex) << "at " << i;
            }
        }
    }
};

TEST(DrawListDepthCompare, OrdersFarthestFirstAndKeepsNaNsApart) {
    const struct {
        float a, b;
        int result;
    } cases[] = {
        {1.0f, 2.0f, 1},  {2.0f, 1.0f, -1}, {2.0f, 2.0f, 0},    {-0.0f, 0.0f, 0},
        {kNaN, 1.0f, 1},  {1.0f, kNaN, -1}, {kNaN, kNaN, 0},    {kNaN, -kInf, 0},
        {-kInf, kNaN, 0}, {kInf, kNaN, -1}, {-1e30f, kNaN, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DrawListDepthCompare(DrawListEntry{0, c.a}, DrawListEntry{1, c.b}), c.result)
            << c.a << " vs " << c.b;
}

TEST_F(DrawListsTest, EachListIsSortedFarthestFirstWithTiesInTheirOrder) {
    Fill(aActorDrawList, &iActorDrawNum, {3, 1, kNaN, 3, 5, 1, -kInf, 3, kNaN});
    Fill(aGroundItemDrawList, &iGroundItemDrawNum, {-2, 7, -2, 0});
    Fill(aEffectDrawList, &iEffectDrawNum, {4, 4, 4});
    DrawListsSort();
    EXPECT_EQ(Indices(aActorDrawList, iActorDrawNum),
              (std::vector<int>{4, 0, 3, 7, 1, 5, 2, 6, 8}));
    EXPECT_EQ(Indices(aGroundItemDrawList, iGroundItemDrawNum), (std::vector<int>{1, 3, 0, 2}));
    EXPECT_EQ(Indices(aEffectDrawList, iEffectDrawNum), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(iActorDrawNum, 9) << "sorting changes no count";

    // A full list of many ties, sorted again and again as frames go by: the same order each
    // time.
    RandomInit(7);
    std::vector<float> depths;
    for (int i = 0; i < kActorDrawListRoom; ++i)
        depths.push_back(RandomInt(10) == 0 ? kNaN : float(RandomInt(20)) * 0.5f);
    Fill(aActorDrawList, &iActorDrawNum, depths);
    DrawListsSort();
    ExpectSorted(aActorDrawList, iActorDrawNum);
    const std::vector<int> first = Indices(aActorDrawList, iActorDrawNum);
    for (int frame = 0; frame < 3; ++frame) {
        Fill(aActorDrawList, &iActorDrawNum, depths);
        DrawListsSort();
        EXPECT_EQ(Indices(aActorDrawList, iActorDrawNum), first);
    }
}

TEST_F(DrawListsTest, EmptyAndSingleListsAreLeftAsTheyAreAndCountsStayInTheirRoom) {
    // Entries past the count are not the list's: an empty list leaves them alone.
    Fill(aEffectDrawList, &iEffectDrawNum, {1, 2, 3});
    iEffectDrawNum = 0;
    Fill(aGroundItemDrawList, &iGroundItemDrawNum, {1, 9});
    iGroundItemDrawNum = 1;
    DrawListsSort();
    EXPECT_EQ(Indices(aEffectDrawList, 3), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Indices(aGroundItemDrawList, 2), (std::vector<int>{0, 1}));
    // A count outside its room sorts what the room holds and reaches no further.
    std::vector<float> depths(kEffectDrawListRoom);
    for (int i = 0; i < kEffectDrawListRoom; ++i)
        depths[i] = float(i);
    Fill(aEffectDrawList, &iEffectDrawNum, depths);
    iEffectDrawNum = 100000;
    iActorDrawNum = -5;
    DrawListsSort();
    EXPECT_EQ(aEffectDrawList[0].m_iIndex, kEffectDrawListRoom - 1);
    ExpectSorted(aEffectDrawList, kEffectDrawListRoom);
}

TEST_F(DrawListsTest, TheTerrainIsCulledForTheFramesViewBeforeTheSort) {
    vViewDir = D3DXVECTOR3(0.5f, -2.0f, -1.0f);
    vCameraEye = D3DXVECTOR3(100.0f, 120.0f, 40.0f);
    fFogEnd = 180.0f;
    Fill(aActorDrawList, &iActorDrawNum, {1, 2});
    DrawListsSort();
    ASSERT_EQ(gCulls.size(), 1u);
    const CullCall& c = gCulls[0];
    EXPECT_EQ(c.viewDir[0], 0.5f);
    EXPECT_EQ(c.viewDir[1], -2.0f);
    EXPECT_EQ(c.viewDir[2], -1.0f);
    EXPECT_EQ(c.eye[0], 100.0f);
    EXPECT_EQ(c.eye[1], 120.0f);
    EXPECT_EQ(c.eye[2], 40.0f);
    EXPECT_EQ(c.range, 180.0f);
    EXPECT_EQ(c.actorsFirst, 0) << "culled first, sorted after";
    EXPECT_EQ(aActorDrawList[0].m_iIndex, 1);
    // With nothing in any list the terrain is still culled every frame.
    iActorDrawNum = 0;
    DrawListsSort();
    EXPECT_EQ(gCulls.size(), 2u);
}

} // namespace
