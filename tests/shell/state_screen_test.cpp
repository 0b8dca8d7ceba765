// The logo and login screens' set-up on the software device: which textures they load and
// drop, the cleared frame, the background sprite's rectangle and the drawing states.
#include "engine/engine.h"
#include "engine/screen_quad.h"
#include "engine/texture_cache.h"
#include "platform/d3dx.h"
#include "platform/testing.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/support/d3d_fixture.h"
#include "tests/support/image_writers.h"
#include "tests/support/state_fixture.h"
#include "ui/interface_sprites.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Runs the logo and login set-up against a real 800 by 600 device instead of mocks. A test enters
// a load state, ticks once, then reads the results back from the texture cache, the background
// quad, the device's states and its pixels.
class StateScreenTest : public StateTest {
  protected:
    // The device comes first because the texture cache and the quad are both created from lpDev.
    void SetUp() override {
        StateTest::SetUp();
        ASSERT_TRUE(device_.Make(800, 600, D3DFMT_X8R8G8B8));
        lpDev = device_.dev;
        pTextureCache = TextureCacheCreate(lpDev);
        ASSERT_NE(pTextureCache, nullptr);
        pSprDesktop = ScreenQuadCreate(lpDev);
        snprintf(szTextureExt, sizeof szTextureExt, "tga");
        // Sixteen pixels make a 4 by 4 picture, so the widths of 512 and 1024 expected below
        // cannot be the files' own size.
        const std::vector<uint32_t> pixels(16, 0xFF336699u);
        for (const char* name : {"brox", "LoginBG", "LoginDialog", "AllClass", "Map"})
            dir_.Write(std::string("Texture/") + name + ".tga",
                       imagewriters::TgaTrueColor(4, 4, 32, pixels));
        bUseAlphaTest = 1;
        bUseLighting = 1;
        bEnableMusic = 0;
    }
    // Tears down in reverse: the quad and the cache go while the device still exists, and the
    // globals are nulled so that no later test sees a dead pointer.
    void TearDown() override {
        ScreenQuadDelete(pSprDesktop);
        pSprDesktop = nullptr;
        TextureCacheClear();
        TextureCacheDelete(pTextureCache);
        pTextureCache = nullptr;
        // Direct3D holds a reference to a texture bound to a stage; binding null drops it before
        // the device is freed.
        for (DWORD s = 0; s < kD3DStageCount; ++s)
            lpDev->SetTexture(s, nullptr);
        lpDev = nullptr;
        device_.Free();
        bUseAlphaTest = bUseLighting = 0;
        TestD3DReset();
        StateTest::TearDown();
    }
    DWORD Rs(D3DRENDERSTATETYPE s) {
        DWORD v = 0;
        lpDev->GetRenderState(s, &v);
        return v;
    }
    DWORD Tss(D3DTEXTURESTAGESTATETYPE s) {
        DWORD v = 0;
        lpDev->GetTextureStageState(0, s, &v);
        return v;
    }
    // Counts the slots in use by one group. The && adds 0 or 1 per slot, whatever non-zero value
    // the loaded flag holds, and the group of an unloaded slot is ignored.
    int LoadedIn(DWORD group) {
        int n = 0;
        for (int i = 0; i < kTextureSlots; ++i)
            n += pTextureCache->m_dwLoaded[i] && pTextureCache->m_dwGroup[i] == group;
        return n;
    }
    D3DTestDevice device_;
};

} // namespace

TEST_F(StateScreenTest, TheLogoLoadsItsPictureAndSetsItsStates) {
    // Puts a map texture in the cache first, so that a count of 0 after the tick shows the logo
    // dropped that group.
    ASSERT_GE(TextureCacheLoad("Texture\\Map.tga", D3DFMT_A8R8G8B8, TEXGROUP_MAP), 0);
    // Green is painted beforehand so that a black pixel afterwards proves the tick cleared the
    // frame.
    lpDev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0);
    Enter(PHASE_LOGO, STATE_LOGO_LOAD);
    Tick();
    EXPECT_EQ(LoadedIn(TEXGROUP_MAP), 0);
    // Fatal on failure, because the index is used on the cache's arrays just below.
    ASSERT_GE(iTexDesktop, 0);
    EXPECT_EQ(LoadedIn(TEXGROUP_SCREEN), 1);
    EXPECT_EQ(pTextureCache->m_dwGroup[iTexDesktop], static_cast<DWORD>(TEXGROUP_SCREEN));
    EXPECT_EQ(pTextureCache->m_dwFormat[iTexDesktop], static_cast<DWORD>(D3DFMT_A1R5G5B5));
    EXPECT_EQ(device_.Pixel(400, 300) & 0xFFFFFF, 0u); // the frame starts black
    EXPECT_EQ(pSprDesktop->m_fTexWidth, 512.0f);
    EXPECT_EQ(pSprDesktop->m_fWidth, 512.0f);
    EXPECT_EQ(pSprDesktop->m_stCorner[0].x, 800.0f); // still over the whole screen

    EXPECT_EQ(Tss(D3DTSS_MINFILTER), static_cast<DWORD>(D3DTEXF_LINEAR));
    EXPECT_EQ(Tss(D3DTSS_MAGFILTER), static_cast<DWORD>(D3DTEXF_ANISOTROPIC));
    DWORD fvf = 0;
    lpDev->GetVertexShader(&fvf);
    // 0x144 is D3DFVF_XYZRHW (0x004), D3DFVF_DIFFUSE (0x040) and D3DFVF_TEX1 (0x100): vertices
    // already in screen space.
    EXPECT_EQ(fvf, 0x144u);
    EXPECT_EQ(Rs(D3DRS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(Rs(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_SRCALPHA));
    EXPECT_EQ(Rs(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
    EXPECT_EQ(Rs(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CW));
    EXPECT_EQ(Rs(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_USEW));
    EXPECT_EQ(Rs(D3DRS_AMBIENT), 0xC0C0C0u);
    EXPECT_EQ(Rs(D3DRS_ALPHATESTENABLE), 1u);
    // With the GREATEREQUAL test below, a pixel of alpha 7 is dropped and one of alpha 8 is drawn.
    EXPECT_EQ(Rs(D3DRS_ALPHAREF), 8u);
    EXPECT_EQ(Rs(D3DRS_ALPHAFUNC), static_cast<DWORD>(D3DCMP_GREATEREQUAL));
    D3DMATERIAL8 m{};
    lpDev->GetMaterial(&m);
    EXPECT_FLOAT_EQ(m.Diffuse.r, 0.6f);
    EXPECT_FLOAT_EQ(m.Ambient.g, 0.5f);
}

TEST_F(StateScreenTest, TheLoginScreenReplacesTheLogosTexturesAndSetsItsStates) {
    Enter(PHASE_LOGO, STATE_LOGO_LOAD);
    Tick();
    const int logo = iTexDesktop;
    Enter(PHASE_LOGIN, STATE_LOGIN_LOAD);
    // The logo's tick left the frame black, so it is painted green again; otherwise the black
    // pixel below would prove nothing.
    lpDev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0);
    Tick();
    // Background, dialog and class picture make 3; a logo picture left behind would make it 4.
    EXPECT_EQ(LoadedIn(TEXGROUP_SCREEN), 3); // the logo's picture went first
    EXPECT_EQ(iTexDesktop, logo);            // and its slot was taken again
    // The logo used A1R5G5B5 in this same slot, so the new format shows that the slot was really
    // reloaded.
    EXPECT_EQ(pTextureCache->m_dwFormat[iTexDesktop], static_cast<DWORD>(D3DFMT_A8R8G8B8));
    EXPECT_STREQ(pTextureCache->m_szName[iTexLoginDialog], "Texture\\LoginDialog.tga");
    EXPECT_STREQ(pTextureCache->m_szName[iTexAllClass], "Texture\\AllClass.tga");
    EXPECT_EQ(device_.Pixel(10, 10) & 0xFFFFFF, 0u);
    EXPECT_EQ(pSprDesktop->m_fTexWidth, 1024.0f);
    // The source rectangle runs from 4 to 804 across and 4 to 604 down, one texel for each pixel
    // of the 800 by 600 screen.
    EXPECT_EQ(pSprDesktop->m_fSrcX, 4.0f);
    EXPECT_EQ(pSprDesktop->m_fSrcY, 4.0f);
    EXPECT_EQ(pSprDesktop->m_fWidth, 800.0f);
    EXPECT_EQ(pSprDesktop->m_fHeight, 600.0f);

    D3DXMATRIX want, got;
    D3DXMatrixPerspectiveFovRH(&want, 0.5f, 800.0f / 600.0f, 0.1f, 250.0f);
    lpDev->GetTransform(D3DTS_PROJECTION, &got);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(got.m[r][c], want.m[r][c]);

    // The logo left linear and anisotropic filters on the same device, so these values show that
    // the login screen sets its own.
    EXPECT_EQ(Tss(D3DTSS_MINFILTER), static_cast<DWORD>(D3DTEXF_POINT));
    EXPECT_EQ(Tss(D3DTSS_MAGFILTER), static_cast<DWORD>(D3DTEXF_POINT));
    EXPECT_EQ(Tss(D3DTSS_TEXCOORDINDEX), 0u);
    EXPECT_EQ(Tss(D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_MODULATE));
    EXPECT_EQ(Tss(D3DTSS_COLORARG1), static_cast<DWORD>(D3DTA_TEXTURE));
    EXPECT_EQ(Tss(D3DTSS_COLORARG2), static_cast<DWORD>(D3DTA_DIFFUSE));
    EXPECT_EQ(Tss(D3DTSS_ALPHAOP), static_cast<DWORD>(D3DTOP_MODULATE));
    EXPECT_EQ(Tss(D3DTSS_ALPHAARG1), static_cast<DWORD>(D3DTA_TEXTURE));
    EXPECT_EQ(Tss(D3DTSS_ALPHAARG2), static_cast<DWORD>(D3DTA_DIFFUSE));
    EXPECT_EQ(Rs(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_NONE));
    EXPECT_EQ(Rs(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_USEW));
    EXPECT_EQ(Rs(D3DRS_ZWRITEENABLE), 1u);
    EXPECT_EQ(Rs(D3DRS_FOGENABLE), 0u);
    EXPECT_EQ(Rs(D3DRS_COLORVERTEX), 0u);
    EXPECT_EQ(Rs(D3DRS_LIGHTING), 1u);
    EXPECT_EQ(Rs(D3DRS_AMBIENT), 0xFFFFFFFFu);
    EXPECT_EQ(Rs(D3DRS_ALPHATESTENABLE), 1u);
}

// A picture that fails to load is not fatal: its index becomes kTextureNoSlot and the state still
// advances in the same tick, so users of these indices must expect that value.
TEST_F(StateScreenTest, MissingPicturesLeaveTheirSlotsEmpty) {
    snprintf(szTextureExt, sizeof szTextureExt, "txb"); // none of these exist
    Enter(PHASE_LOGIN, STATE_LOGIN_LOAD);
    Tick();
    EXPECT_EQ(iTexDesktop, kTextureNoSlot);
    EXPECT_EQ(iTexLoginDialog, kTextureNoSlot);
    EXPECT_EQ(iTexAllClass, kTextureNoSlot);
    EXPECT_EQ(iClientState, static_cast<DWORD>(STATE_LOGIN_FADEIN)); // the screen goes on
}
