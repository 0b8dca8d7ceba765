// The map fog: which row each map number takes, the low-performance distances, and the fog
// states MapFogApply leaves on the device.
#include "world/map_environment.h"

#include "engine/engine.h"
#include "platform/testing.h"
#include "shell/shell.h"
#include "tests/support/d3d_fixture.h"
#include "world/map.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace {

float FloatOf(DWORD bits) {
    float f;
    memcpy(&f, &bits, 4);
    return f;
}

class MapFogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TestPlatformReset();
        ASSERT_TRUE(screen.Make(64, 64, D3DFMT_X8R8G8B8));
        lpDev = screen.dev;
        bEnableLowPerformance = 0;
    }
    void TearDown() override {
        lpDev = nullptr;
        iMapNumber = 0;
        bEnableLowPerformance = 0;
        bFogSet = 0;
        screen.Free();
        TestPlatformReset();
    }
    DWORD State(D3DRENDERSTATETYPE s) const {
        DWORD v = 0;
        screen.dev->GetRenderState(s, &v);
        return v;
    }
    D3DTestDevice screen;
};

} // namespace

// Maps that share a row get the same fog; a number that names no map takes the row of maps
// 10 and 26.
TEST_F(MapFogTest, EachMapTakesItsRow) {
    const struct {
        int map;
        float start, end, lowStart, lowEnd, density;
        DWORD fog, ambient;
    } cases[] = {
        {0, 60, 100, 40, 70, 0.33f, 0xFFF0F0F0, 0xFFFFFFFF},
        {1, 180, 200, 100, 120, 0.33f, 0xFF8C1414, 0xFFC87878},
        {9, 180, 200, 100, 120, 0.33f, 0xFF8C1414, 0xFFC87878},
        {2, 100, 200, 60, 120, 0.33f, 0xFFF0F0F0, 0xFFD2D2D2},
        {17, 160, 200, 90, 120, 0.33f, 0xFFF0F0F0, 0xFFD2D2D2},
        {33, 160, 200, 90, 120, 0.33f, 0xFFF0F0F0, 0xFFD2D2D2},
        {6, 70, 160, 45, 120, 0.33f, 0xFFC8C832, 0xFFC8C832},
        {10, 160, 200, 120, 160, 0.33f, 0xFFF0F0F0, 0xFFC8C8C8},
        {26, 160, 200, 120, 160, 0.33f, 0xFFF0F0F0, 0xFFC8C8C8},
        {27, 120, 200, 80, 150, 0.33f, 0xFFC8C887, 0xFFB4B482},
        {25, 100, 160, 70, 120, 0.33f, 0xFF506E46, 0xFF1E501E},
        {28, 20, 160, 15, 120, 0.66f, 0xFF55694B, 0xFF5A825A},
        {31, 200, 230, 120, 160, 0.33f, 0xFF000000, 0xFF828282},
        {34, 160, 200, 120, 160, 0.33f, 0xFFF0F0F0, 0xFFC8C8C8},
        {-1, 160, 200, 120, 160, 0.33f, 0xFFF0F0F0, 0xFFC8C8C8},
        {INT_MAX, 160, 200, 120, 160, 0.33f, 0xFFF0F0F0, 0xFFC8C8C8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.map);
        const MapFogRecord* row = MapFogRow(c.map);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->m_fStart, c.start);
        EXPECT_EQ(row->m_fEnd, c.end);
        EXPECT_EQ(row->m_fLowStart, c.lowStart);
        EXPECT_EQ(row->m_fLowEnd, c.lowEnd);
        EXPECT_FLOAT_EQ(row->m_fDensity, c.density);
        EXPECT_EQ(row->m_dwFogColor, c.fog);
        EXPECT_EQ(row->m_dwAmbientColor, c.ambient);
    }
}

// The map's row goes into the globals and the device: fog colour, linear vertex range fog,
// start, end and density as float bits; fog itself stays off. In low-performance mode the
// nearer pair is taken, and with it the far distance of play.
TEST_F(MapFogTest, ApplySetsTheFogStatesAndTheMaterial) {
    iMapNumber = 25;
    screen.dev->SetRenderState(D3DRS_FOGENABLE, FALSE);
    MapFogApply();
    EXPECT_EQ(bFogSet, 1);
    EXPECT_EQ(fFogStart, 100.0f);
    EXPECT_EQ(fFogEnd, 160.0f);
    EXPECT_EQ(dwFogColor, 0xFF506E46u);
    EXPECT_EQ(dwAmbientColor, 0xFF1E501Eu);
    EXPECT_EQ(State(D3DRS_FOGCOLOR), 0xFF506E46u);
    EXPECT_EQ(State(D3DRS_FOGTABLEMODE), DWORD{D3DFOG_NONE});
    EXPECT_EQ(State(D3DRS_FOGVERTEXMODE), DWORD{D3DFOG_LINEAR});
    EXPECT_EQ(State(D3DRS_RANGEFOGENABLE), DWORD{TRUE});
    EXPECT_EQ(FloatOf(State(D3DRS_FOGSTART)), 100.0f);
    EXPECT_EQ(FloatOf(State(D3DRS_FOGEND)), 160.0f);
    EXPECT_FLOAT_EQ(FloatOf(State(D3DRS_FOGDENSITY)), 0.33f);
    EXPECT_EQ(State(D3DRS_FOGENABLE), DWORD{FALSE});
    const D3DMATERIAL8& m = stMapMaterial;
    EXPECT_FLOAT_EQ(m.Diffuse.g, 0.65f);
    EXPECT_FLOAT_EQ(m.Ambient.g, 0.5f);
    EXPECT_EQ(m.Diffuse.a, 1.0f);
    EXPECT_EQ(m.Ambient.a, 1.0f);
    EXPECT_EQ(m.Specular.r + m.Specular.a + m.Emissive.g + m.Emissive.a, 0.0f);
    EXPECT_EQ(m.Power, 1.0f);

    bEnableLowPerformance = 1;
    iMapNumber = 10;
    MapFogApply();
    EXPECT_EQ(fFogStart, 120.0f);
    EXPECT_EQ(fFogEnd, 160.0f);
    EXPECT_EQ(FloatOf(State(D3DRS_FOGEND)), 160.0f);

    // Without a device the values are taken but the fog is not marked as set.
    lpDev = nullptr;
    bEnableLowPerformance = 0;
    iMapNumber = 31;
    MapFogApply();
    EXPECT_EQ(fFogEnd, 230.0f);
    EXPECT_EQ(bFogSet, 0);
}
