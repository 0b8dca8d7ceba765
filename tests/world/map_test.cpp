// The map table, the cell grid and MapLoad: the minimap placement of the table's pictures,
// cell rounding, grid files that lie about their sizes, the loading bar's steps, the failures
// and their log lines, and the demo maps' grids and minimaps against their layout.
#include "world/map.h"

#include "engine/screen_quad.h"
#include "engine/terrain.h"
#include "engine/texture_cache.h"
#include "shell/errorlog.h"
#include "shell/message.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/support/image_writers.h"
#include "tests/support/terrain_fixture.h"
#include "tools/demodata/blk_writer.h"
#include "tools/demodata/demo_map_grid.h"
#include "tools/demodata/demodata.h"
#include "ui/interface_sprites.h"
#include "ui/ui.h"
#include "ui/ui_state.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// One frame of the loading bar as the map loader asked for it.
struct BarFrame {
    bool screen; // the loading screen (else the snapshot)
    float percent, loadPercent, loadTarget;
    std::string caption;
    bool operator==(const BarFrame&) const = default;
};
std::vector<BarFrame> gFrames;
void RecordFrame(bool screen, float percent) {
    gFrames.push_back({screen, percent, fLoadPercent, fLoadTarget, szLoadingText});
}
void RecordScreen(float percent) {
    RecordFrame(true, percent);
}
void RecordSnapshot(float percent) {
    RecordFrame(false, percent);
}

void* AllocFails(size_t) {
    return nullptr;
}

char gMessages[kMessageBlockSize + 1];

std::string Cells(uint32_t w, uint32_t h, char fill = 1) {
    return std::string(size_t(w) * h, fill);
}

class MapTest : public TerrainTest {
  protected:
    void SetUp() override {
        TerrainTest::SetUp();
        // Lines 1..110 read "L<n>", with the log's own two lines.
        std::vector<std::string> lines = NumberedMessageLines(110);
        lines[24 - 1] = "start";
        lines[25 - 1] = "%02d:%02d:%02d|%s";
        const std::string bytes = MessageFileBytes(lines);
        memcpy(gMessages, bytes.data(), bytes.size());
        pMessageText = gMessages;
        dwMessageSize = static_cast<DWORD>(bytes.size());
        MessageTableSplit(gMessages, dwMessageSize);
        LogClear();

        pTextureCache = TextureCacheCreate(dev);
        ASSERT_NE(pTextureCache, nullptr);
        pSprMiniMap = ScreenQuadCreate(dev);
        ASSERT_NE(pSprMiniMap, nullptr);
        snprintf(szCurrentDir, sizeof szCurrentDir, "%s", dir.path().c_str());
        snprintf(szTextureExt, sizeof szTextureExt, "%s", "txb");
        iClientState = STATE_MAP_LOAD;
        iRaidaMapMode = 2;
        iMapNumber = 10;
        gFrames.clear();
        stMapLoadingCalls = {RecordScreen, RecordSnapshot};
    }
    void TearDown() override {
        if (pMapCells) GlobalFree(pMapCells);
        pMapCells = nullptr;
        iMapCellsW = iMapCellsH = 0;
        iMinimapTex = -1;
        pfnMapCellsAlloc = [](size_t n) { return GlobalAlloc(GMEM_FIXED, n); };
        stMapLoadingCalls = kMapLoadingCallsInterface;
        TextureCacheDelete(pTextureCache);
        pTextureCache = nullptr;
        ScreenQuadDelete(pSprMiniMap);
        pSprMiniMap = nullptr;
        szCurrentDir[0] = 0;
        iClientState = 0;
        iMapNumber = 0;
        TerrainTest::TearDown();
    }
    // A small map 10: flat floor patches, a light map, its grid and a minimap picture.
    void WriteMap(const std::string& grid, int patches = 1) {
        melwriter::Mesh m;
        m.textures = {"white"};
        for (int i = 0; i < patches; ++i)
            m.floor.push_back(TerrainTestSquare(static_cast<float>(4 * i), 0, 4, 0));
        Write("Map/10ArminVillage.mel", melwriter::MelBytes(m));
        Write("Map/Textures/white.txb",
              imagewriters::TxbArgb(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF)));
        Write("Map/10ArminVillageShadow.txb",
              imagewriters::TxbArgb(4, 4, std::vector<uint32_t>(16, 0xFF808080)));
        Write("Map/10ArminVillage.txb",
              imagewriters::TxbArgb(8, 8, std::vector<uint32_t>(64, 0xFF336699)));
        Write("Map/10ArminVillage.blk", grid);
    }
};

} // namespace

// ---- The table and the minimap placement -------------------------------------------------

TEST(MapTable, ThirtyFourRowsWhoseFilesCarryTheirNumbers) {
    for (int m = 0; m < kMapCount; ++m) {
        const MapRecord& r = aMaps[m];
        char number[8];
        snprintf(number, sizeof number, "%02d", m);
        EXPECT_EQ(std::string(r.m_szFile).substr(0, 2), number) << m;
        EXPECT_GT(strlen(r.m_szName), 0u) << m;
        EXPECT_LE(r.m_fMiniW, r.m_fWidth) << m << ": the picture lies inside its texture";
        EXPECT_LE(r.m_fMiniH, r.m_fHeight) << m;
    }
    EXPECT_STREQ(aMaps[31].m_szName, "Prison");
    EXPECT_STREQ(aMaps[31].m_szFile, "31PrisonA");
    EXPECT_EQ(aMaps[22].m_fWidth, 256.0f);
    EXPECT_EQ(aMaps[22].m_fHeight, 512.0f);
    EXPECT_EQ(aMaps[7].m_fMiniW, 431.0f);
    iMapNumber = 33;
    EXPECT_EQ(MapCurrent(), &aMaps[33]);
    for (int bad : {-1, 34, 127, INT_MAX}) {
        iMapNumber = bad;
        EXPECT_EQ(MapCurrent(), nullptr) << bad;
    }
    iMapNumber = 0;
}

// Each picture is drawn centred on (705, 94) with its larger side 149 long; the sprite takes
// the picture's corner of its texture and that rectangle.
TEST(MapTable, MinimapPlacement) {
    ScreenQuad quad;
    ScreenQuadCtor(&quad, nullptr);
    pSprMiniMap = &quad;
    struct Case {
        int map;
        float scale, left, top, width, height;
    } cases[] = {
        {26, 149.0f, 630.5f, 19.5f, 149.0f, 149.0f},
        {10, 149.0f / 332.0f, 630.5f, 24.44f, 149.0f, 139.13f},
        {1, 149.0f / 332.0f, 635.43f, 19.5f, 139.13f, 149.0f},
        {7, 149.0f / 431.0f, 630.5f, 59.43f, 149.0f, 69.14f},
        {31, 149.0f / 111.0f, 630.5f, 19.5f, 149.0f, 149.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        MapMinimapPlace(c.map);
        EXPECT_FLOAT_EQ(fMinimapScale, c.scale);
        EXPECT_NEAR(fMiniMapX, c.left, 0.01f);
        EXPECT_NEAR(fMiniMapY, c.top, 0.01f);
        EXPECT_NEAR(quad.m_fX, c.left, 0.01f);
        EXPECT_NEAR(quad.m_fY, c.top, 0.01f);
        EXPECT_NEAR(quad.m_fWidth, c.width, 0.01f);
        EXPECT_NEAR(quad.m_fHeight, c.height, 0.01f);
        EXPECT_EQ(quad.m_fTexWidth, aMaps[c.map].m_fWidth);
        EXPECT_EQ(quad.m_fSrcX, 0.0f);
        EXPECT_EQ(quad.m_fSrcY, 0.0f);
    }
    for (int m = 0; m < kMapCount; ++m) {
        MapMinimapPlace(m);
        EXPECT_NEAR(fMiniMapX + quad.m_fWidth * 0.5f, 705.0f, 1e-3f) << m;
        EXPECT_NEAR(fMiniMapY + quad.m_fHeight * 0.5f, 94.0f, 1e-3f) << m;
        EXPECT_NEAR(std::max(quad.m_fWidth, quad.m_fHeight), 149.0f, 1e-3f) << m;
    }
    MapMinimapPlace(34);                  // names no map: nothing changes
    EXPECT_NEAR(fMiniMapY, 19.5f, 1e-3f); // still map 33's
    pSprMiniMap = nullptr;
}

// A world point lies in the cell of its coordinates rounded half away from zero.
TEST(MapTable, CellRounding) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float v;
        int cell;
    } cases[] = {{10.4f, 10}, {7.6f, 8},   {-0.5f, -1},    {0.5f, 1}, {-0.4f, 0},
                 {2.5f, 3},   {-2.5f, -3}, {255.49f, 255}, {0.0f, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(MapCellRound(c.v), c.cell) << c.v;
    // Numbers no grid holds land outside every grid, never in it.
    for (float v : {nan, 1e30f, -1e30f, std::numeric_limits<float>::infinity()}) {
        const int cell = MapCellRound(v);
        EXPECT_TRUE(cell < 0 || cell > 1000000000) << v;
    }
}

// ---- The grid file -------------------------------------------------------------------------

// Grids whose sizes the file does not hold, empty ones and sizes whose product only fits in 32
// bits by wrapping fail the map: no grid is kept (the previous one is gone too), the file is
// named in the log before the grid's message line, and the loading bar does not move.
TEST_F(MapTest, GridsTheFileDoesNotHoldFailTheMap) {
    using blkwriter::BlkBytes;
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"half a header", std::string(4, '\x10')},
        {"zero by zero", BlkBytes(0, 0, "")},
        {"zero wide", BlkBytes(0, 7, Cells(7, 1))},
        {"zero high", BlkBytes(7, 0, Cells(7, 1))},
        {"one cell short", BlkBytes(10, 10, Cells(10, 10).substr(1))},
        {"huge", BlkBytes(65536, 65536, Cells(4, 4))},
        {"a product that wraps in 32 bits", BlkBytes(65536, 65537, Cells(256, 256))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteMap(BlkBytes(4, 4, Cells(4, 4)));
        ASSERT_EQ(MapLoad(), 1u);
        ASSERT_NE(pMapCells, nullptr);
        Write("Map/10ArminVillage.blk", c.bytes);
        LogClear();
        gFrames.clear();
        EXPECT_EQ(MapLoad(), 0u);
        EXPECT_EQ(pMapCells, nullptr);
        EXPECT_EQ(iMapCellsW, 0);
        EXPECT_EQ(iMapCellsH, 0);
        EXPECT_EQ(Log(), (std::vector<std::string>{"Map Cell File Error: Map\\10ArminVillage.blk",
                                                   "L98"}));
        EXPECT_TRUE(gFrames.empty());
    }
}

// A grid is read row after row; bytes after its cells are not read; fMapToMinimap turns
// cells into minimap pixels by the larger side.
TEST_F(MapTest, GridsAreReadRowByRowAndScaleTheMinimapByTheLargerSide) {
    const struct {
        uint32_t w, h;
        std::string tail;
    } cases[] = {{300, 200, ""}, {200, 300, ""}, {7, 3, "trailing bytes"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w);
        std::string cells = Cells(c.w, c.h, 0);
        cells[size_t(2) * c.w + 5] = 1; // column 5, row 2
        WriteMap(blkwriter::BlkBytes(c.w, c.h, cells + c.tail));
        LogClear();
        ASSERT_EQ(MapLoad(), 1u);
        EXPECT_EQ(Log(), std::vector<std::string>{});
        EXPECT_EQ(iMapCellsW, static_cast<int>(c.w));
        EXPECT_EQ(iMapCellsH, static_cast<int>(c.h));
        EXPECT_FLOAT_EQ(fMapToMinimap, 149.0f / static_cast<float>(std::max(c.w, c.h)));
        EXPECT_EQ(MapCellValue(5, 2), 1);
        EXPECT_EQ(MapCellValue(2, 5), 0);
        for (auto [x, y] : {std::pair{-1, 0},
                            {0, -1},
                            {static_cast<int>(c.w), 0},
                            {0, static_cast<int>(c.h)},
                            {INT_MAX, INT_MAX}})
            EXPECT_EQ(MapCellValue(x, y), 0) << x << "," << y;
    }
}

// The same map twice in a row: the first grid and terrain are let go and the files read anew.
TEST_F(MapTest, LoadingTheSameMapTwiceRereadsGridAndTerrain) {
    WriteMap(blkwriter::BlkBytes(3, 3, std::string("\1\0\0\0\0\0\0\0\0", 9)), 1);
    ASSERT_EQ(MapLoad(), 1u);
    EXPECT_EQ(MapCellValue(0, 0), 1);
    EXPECT_EQ(pTerrain->m_iFloorNum, 1u);
    WriteMap(blkwriter::BlkBytes(4, 2, std::string("\0\0\0\0\0\0\0\1", 8)), 3);
    ASSERT_EQ(MapLoad(), 1u);
    EXPECT_EQ(iMapCellsW, 4);
    EXPECT_EQ(MapCellValue(0, 0), 0);
    EXPECT_EQ(MapCellValue(3, 1), 1);
    EXPECT_EQ(pTerrain->m_iFloorNum, 3u);
    EXPECT_EQ(pTerrain->m_bLoaded, 1);
}

// ---- Failures and the loading bar ----------------------------------------------------------

TEST_F(MapTest, MissingFilesAndMemoryFailWithTheirLines) {
    const std::string grid = blkwriter::BlkBytes(4, 4, Cells(4, 4));
    // No grid: line 98 alone.
    WriteMap(grid);
    remove(dir.File("Map/10ArminVillage.blk").c_str());
    EXPECT_EQ(MapLoad(), 0u);
    EXPECT_EQ(Log(), std::vector<std::string>{"L98"});
    EXPECT_TRUE(gFrames.empty());
    // No memory for the grid: line 99.
    WriteMap(grid);
    LogClear();
    pfnMapCellsAlloc = AllocFails;
    EXPECT_EQ(MapLoad(), 0u);
    EXPECT_EQ(Log(), std::vector<std::string>{"L99"});
    pfnMapCellsAlloc = [](size_t n) { return GlobalAlloc(GMEM_FIXED, n); };
    // No terrain: line 102 after the bar reached 25.
    remove(dir.File("Map/10ArminVillage.mel").c_str());
    LogClear();
    gFrames.clear();
    EXPECT_EQ(MapLoad(), 0u);
    EXPECT_EQ(Log(), std::vector<std::string>{"L102"});
    ASSERT_EQ(gFrames.size(), 2u);
    EXPECT_EQ(gFrames.back().percent, 25.0f);
    EXPECT_EQ(pTerrain->m_bLoaded, 0);
    // No minimap picture: the map loads, the minimap stays empty.
    WriteMap(grid);
    remove(dir.File("Map/10ArminVillage.txb").c_str());
    LogClear();
    EXPECT_EQ(MapLoad(), 1u);
    EXPECT_EQ(iMinimapTex, -1);
    EXPECT_EQ(Log(), std::vector<std::string>{});
}

// A number outside 0..33 names no map: the load fails (the client then quits) without reading
// past the table.
TEST_F(MapTest, AMapNumberOutsideTheTableIsAFailedMap) {
    WriteMap(blkwriter::BlkBytes(4, 4, Cells(4, 4)));
    for (int bad : {-1, 34, 127, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(bad);
        iMapNumber = 10;
        ASSERT_EQ(MapLoad(), 1u);
        iMapNumber = bad;
        LogClear();
        gFrames.clear();
        EXPECT_EQ(MapLoad(), 0u);
        EXPECT_EQ(pMapCells, nullptr);
        EXPECT_EQ(Log(), std::vector<std::string>{"Map Number Error: " + std::to_string(bad)});
        EXPECT_TRUE(gFrames.empty());
    }
}

// The bar moves to 20, 25, 35 and 45: on the loading screen with the captions of lines 100,
// 101, 103 and 105 when entering the world (state 40), over the last frame without a caption
// on a map change.
TEST_F(MapTest, TheLoadingBarSteps) {
    WriteMap(blkwriter::BlkBytes(4, 4, Cells(4, 4)));
    ASSERT_EQ(MapLoad(), 1u);
    EXPECT_EQ(gFrames, (std::vector<BarFrame>{{true, 20, 20, 20, "L100"},
                                              {true, 25, 25, 25, "L101"},
                                              {true, 35, 35, 35, "L103"},
                                              {true, 45, 45, 45, "L105"}}));
    iClientState = STATE_MAPCHANGE_LOAD;
    snprintf(szLoadingText, sizeof szLoadingText, "%s", "kept");
    gFrames.clear();
    ASSERT_EQ(MapLoad(), 1u);
    EXPECT_EQ(gFrames, (std::vector<BarFrame>{{false, 20, 20, 20, "kept"},
                                              {false, 25, 25, 25, "kept"},
                                              {false, 35, 35, 35, "kept"},
                                              {false, 45, 45, 45, "kept"}}));
    szLoadingText[0] = 0;
}

// The minimap picture's alpha follows the minimap mode: faint, half, else opaque.
TEST_F(MapTest, MinimapAlphaByMode) {
    WriteMap(blkwriter::BlkBytes(4, 4, Cells(4, 4)));
    const struct {
        int mode;
        DWORD alpha;
    } cases[] = {{0, 255}, {1, 127}, {2, 191}, {3, 255}, {-4, 255}};
    for (const auto& c : cases) {
        iRaidaMapMode = c.mode;
        ASSERT_EQ(MapLoad(), 1u);
        for (const ScreenVertex& v : pSprMiniMap->m_stCorner)
            EXPECT_EQ(v.color >> 24, c.alpha) << c.mode;
        EXPECT_EQ(pSprMiniMap->m_stCorner[0].color & 0xFFFFFF, 0xFFFFFFu);
    }
    iRaidaMapMode = 2;
}

// ---- The demo maps -------------------------------------------------------------------------

// Both demo maps load whole: a 256 x 256 grid that is closed exactly under walls and fences
// and open on the square, the 512 x 512 minimap, the terrain; and each feature cell, put on
// the minimap by the client's own placement, lands on a pixel of the feature's colour.
TEST_F(MapTest, TheDemoMapsLoadAndTheirMinimapsAgreeWithTheGrid) {
    ASSERT_TRUE(DemoDataWrite(dir.path().c_str())) << DemoDataError();
    for (size_t i = 0; i < kDemoMapCount; ++i) {
        const DemoMap& map = kDemoMaps[i];
        SCOPED_TRACE(map.file);
        iMapNumber = map.number;
        LogClear();
        ASSERT_EQ(MapLoad(), 1u);
        EXPECT_EQ(Log(), std::vector<std::string>{});
        ASSERT_EQ(iMapCellsW, 256);
        ASSERT_EQ(iMapCellsH, 256);
        EXPECT_FLOAT_EQ(fMapToMinimap, 149.0f / 256.0f);
        ASSERT_GE(iMinimapTex, 0);
        EXPECT_EQ(pTextureCache->m_dwWidth[iMinimapTex], 512u);
        EXPECT_EQ(pTextureCache->m_dwGroup[iMinimapTex], DWORD{TEXGROUP_MAP});
        EXPECT_EQ(pTerrain->m_iLayerNum, map.featureCount);
        int closed = 0, featureCells = 0;
        for (int r = 0; r < 256; ++r)
            for (int c = 0; c < 256; ++c) {
                const bool feature = DemoMapFeatureAt(map, c, r) != nullptr;
                featureCells += feature;
                closed += MapCellValue(c, r) == 0;
                ASSERT_EQ(MapCellValue(c, r), feature ? 0 : 1) << c << "," << r;
            }
        EXPECT_EQ(closed, featureCells);
        EXPECT_GT(closed, 50);

        std::vector<uint32_t> picture;
        int w = 0, h = 0;
        ASSERT_TRUE(DemoMapMinimapPaint(map, &picture, &w, &h));
        const MapRecord& row = aMaps[map.number];
        int checked = 0;
        for (size_t f = 0; f < map.featureCount; ++f) {
            const DemoMapFeature& feature = map.features[f];
            // The cell's screen point as the map points are placed, back to a picture pixel.
            const float sx = feature.x0 * fMapToMinimap + fMiniMapX;
            const float sy = (iMapCellsH - feature.y0) * fMapToMinimap + fMiniMapY;
            const int px = static_cast<int>((sx - fMiniMapX) / fMinimapScale);
            const int py = static_cast<int>((sy - fMiniMapY) / fMinimapScale);
            if (px >= row.m_fMiniW || py >= row.m_fMiniH) continue; // cut off the picture
            const uint32_t colour = picture[size_t(py) * w + px] & 0xFFFFFF;
            const bool wall = feature.kind == DemoFeatureKind::Wall;
            EXPECT_EQ(colour, wall ? 0x40'38'34u : 0xBE'88'4Eu) << f;
            ++checked;
        }
        EXPECT_GT(checked, 5);
        EXPECT_EQ(picture[size_t(h - 1) * w + w - 1], 0u) << "clear outside the picture";
    }
}
