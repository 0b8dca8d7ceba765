// The demo's skill-effect sets through the client's own loaders, and a picture of a few skill
// effects at several frames: started, updated and drawn on the software device as the play
// frame will (the effect quads with the frame renderer's effect states, the particles by the
// particle system), next to two stand-in posts for the caster and the target.
// ORVANE_SKILL_EFFECTS_PNG names the file; without it, "skill_effects.png" in the scratch
// folder.
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/particles.h"
#include "engine/terrain.h"
#include "engine/texture_cache.h"
#include "platform/testing.h"
#include "shell/random.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/support/d3d_fixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/png_writer.h"
#include "tests/support/world_fixture.h"
#include "tests/support/world_picture_fixture.h"
#include "tools/demodata/demo_world.h"
#include "tools/demodata/demodata.h"
#include "world/actor.h"
#include "world/follow_camera.h"
#include "world/skill_effect.h"
#include "world/sprite_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// ---- The sets --------------------------------------------------------------------------------
class DemoEffectSetsTest : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        ASSERT_TRUE(DemoDataWrite(dir.path().c_str())) << DemoDataError();
    }
};

} // namespace

TEST_F(DemoEffectSetsTest, EverySetLoadsAndPlaysItsStripToTheEnd) {
    int sets = 0;
    for (int skill = 0; skill <= kSkillIdLast; ++skill) {
        const int set = SkillEffectSet(skill);
        if (set < 0) continue;
        SCOPED_TRACE(aSkillEffectSets[skill].m_szTex);
        ++sets;
        EffectSpriteSetLoad(skill);
        const SpriteSetView view = EffectSpriteSet(set);
        ASSERT_NE(view.m_pIndex, nullptr);
        ASSERT_GE(view.m_iTex, 0);
        EXPECT_EQ(view.m_fTexW, 256.0f);
        EXPECT_EQ(view.m_fTexH, 256.0f);
        // Layer 0: its steps, each a frame inside the texture of 3 or 4 ticks, then nothing.
        const int steps = DemoSkillEffectSteps(set);
        EXPECT_GE(steps, 8);
        EXPECT_LE(steps, 16);
        int ticks = 0;
        for (int s = 0; s < steps; ++s) {
            const SpriteFrameRecord* f = SpriteSetFrame(view, EffectFrameEntry(0, s));
            ASSERT_NE(f, nullptr) << s;
            EXPECT_TRUE(f->m_wDuration == 3 || f->m_wDuration == 4);
            EXPECT_GE(f->m_fLeft, 0.0f);
            EXPECT_GE(f->m_fTop, 0.0f);
            EXPECT_LE(f->m_fRight, 256.0f);
            EXPECT_LE(f->m_fBottom, 256.0f);
            if (set != 13) {
                EXPECT_EQ(f->m_wFlags & (FRAME_SCALE | FRAME_FADE), FRAME_SCALE | FRAME_FADE);
            }
            ticks += f->m_wDuration;
        }
        EXPECT_EQ(SpriteSetFrame(view, EffectFrameEntry(0, steps)), nullptr);
        // Played as a record would: it ends on the update its strip runs out.
        memset(&aSkillEffects[0], 0, sizeof aSkillEffects[0]);
        int updates = 0;
        while (updates < 200 && !SkillEffectFramesAdvance(0, set))
            ++updates;
        EXPECT_EQ(updates + 1, ticks);
    }
    EXPECT_EQ(sets, 20);
    EXPECT_TRUE(LogEntries().empty()) << LogEntries().front();
}

// Each step's picture covers part of its cell. The twenty textures are also laid out side by
// side on a dark ground (added as the effects are): $ORVANE_EFFECT_SETS_PNG, or
// "effect_sets.png" in the scratch folder.
TEST_F(DemoEffectSetsTest, EveryPictureCoversPartOfItsCell) {
    const int sheetW = 5 * 258, sheetH = 4 * 258;
    std::vector<uint32_t> sheet(size_t(sheetW) * sheetH, 0xFF000000u);
    int n = 0;
    for (int skill = 0; skill <= kSkillIdLast; ++skill) {
        const int set = SkillEffectSet(skill);
        if (set < 0) continue;
        SCOPED_TRACE(aSkillEffectSets[skill].m_szTex);
        EffectSpriteSetLoad(skill);
        const SpriteSetView view = EffectSpriteSet(set);
        IDirect3DTexture8* tex = pTextureCache->m_pTexture[view.m_iTex];
        ASSERT_NE(tex, nullptr);
        D3DLOCKED_RECT lr;
        ASSERT_EQ(tex->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (int s = 0; s < DemoSkillEffectSteps(set); ++s) {
            const SpriteFrameRecord* f = SpriteSetFrame(view, EffectFrameEntry(0, s));
            int lit = 0, all = 0;
            for (int y = int(f->m_fTop); y < int(f->m_fBottom); ++y)
                for (int x = int(f->m_fLeft); x < int(f->m_fRight); ++x, ++all) {
                    const DWORD p = static_cast<const DWORD*>(static_cast<const void*>(
                        static_cast<const BYTE*>(lr.pBits) + y * lr.Pitch))[x];
                    lit += (p >> 24) > 40;
                }
            EXPECT_GT(lit, all / 50) << "step " << s << " is drawn";
            EXPECT_LT(lit, all * 9 / 10) << "step " << s << " is a shape, not a block";
        }
        const int ox = (n % 5) * 258 + 1, oy = (n / 5) * 258 + 1;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const DWORD p = static_cast<const DWORD*>(
                    static_cast<const void*>(static_cast<const BYTE*>(lr.pBits) + y * lr.Pitch))[x];
                const DWORD a = p >> 24;
                uint32_t out = 0xFF000000u;
                for (int shift = 0; shift < 24; shift += 8) {
                    const DWORD ground = 0x20, c = (p >> shift) & 0xFF;
                    out |= std::min<DWORD>(255, ground + c * a / 255) << shift;
                }
                sheet[size_t(oy + y) * sheetW + ox + x] = out;
            }
        ++n;
        tex->UnlockRect(0);
    }
    const char* env = getenv("ORVANE_EFFECT_SETS_PNG");
    const std::string path = env && *env ? env : dir.File("effect_sets.png");
    ASSERT_TRUE(PngWriteXrgb(path, sheet, sheetW, sheetH)) << path;
}

// ---- The picture ---------------------------------------------------------------------------
namespace {

class SkillEffectPictureTest : public WorldPictureTest {
  protected:
    static constexpr int kCell = 200;

    SkillEffectPictureTest() : WorldPictureTest(kCell) {}

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(WorldPictureTest::SetUp());
        memset(aSkillEffects, 0, sizeof aSkillEffects);
        fSceneLight = 1.0f;
    }
    void TearDown() override {
        memset(aSkillEffects, 0, sizeof aSkillEffects);
        WorldPictureTest::TearDown();
    }

    // An actor standing at (x, y) on the ground at height 0: centre 4 and head 8 above.
    static void Stand(int slot, WORD id, float x, float y) { ActorStand(slot, id, x, y, 0, 4, 8); }

    // Looking north over the scene from the south, a little down.
    void Camera() { CameraLookNorth(0.4f, 34.0f, 4); }

    // A flat ground square around the scene and a post for each actor, untextured.
    static void Backdrop() { BackdropDraw(8, 10, 60, 1.2f, 8); }

    // The effect pass: the texture alone gives colour and alpha, added onto the scene with no
    // depth test; each listed effect's set texture, each layer built this frame.
    void EffectsDraw() {
        IDirect3DDevice8* dev = lpDev;
        dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        dev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        dev->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        dev->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        dev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        dev->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        TextureCacheResetBind();
        dev->SetRenderState(D3DRS_LIGHTING, FALSE);
        dev->SetRenderState(D3DRS_FOGENABLE, FALSE);
        dev->SetRenderState(D3DRS_ZENABLE, FALSE);
        dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        dev->SetVertexShader(kFvfSpriteVertex);
        for (int i = 0; i < iEffectDrawNum; ++i) {
            const SkillEffectRecord& r = aSkillEffects[aEffectDrawList[i].m_iIndex];
            TextureCacheBind(0, EffectSpriteSet(r.m_iSet).m_iTex);
            for (int l = 0; l < kSkillEffectLayers; ++l)
                if (r.m_bLayerOn[l])
                    dev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, r.m_LayerQuad[l],
                                         sizeof(SpriteVertex));
        }
    }

    std::vector<DWORD> Frame(bool effects) {
        lpDev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF182030u, 1.0f, 0);
        EXPECT_EQ(lpDev->BeginScene(), D3D_OK);
        Backdrop();
        if (effects) {
            EffectsDraw();
            ParticleSystemDraw();
        }
        EXPECT_EQ(lpDev->EndScene(), D3D_OK);
        return screen.Pixels();
    }
};

struct Shot {
    const char* what;
    WORD skill;
    int updates[6]; // the updates after which the frames are taken
};

} // namespace

TEST_F(SkillEffectPictureTest, AFewEffectsAtSeveralFrames) {
    const Shot shots[] = {
        {"holy light on the target", 18, {2, 8, 16, 26, 36, 46}},
        {"ice shock on the target", 44, {1, 5, 10, 16, 24, 34}},
        {"fire storm around the caster", 47, {2, 10, 20, 30, 42, 54}},
        {"explosions over the area", 48, {4, 12, 20, 30, 42, 60}},
        {"thunder shock on the target", 53, {1, 4, 8, 14, 20, 28}},
        {"poison cloud on the ground", 57, {2, 12, 24, 36, 48, 62}},
        {"a chain from the caster over two targets", 55, {2, 6, 10, 14, 18, 24}},
    };
    const int rows = sizeof shots / sizeof shots[0], columns = 6;
    const int width = columns * kCell, height = rows * kCell;
    std::vector<uint32_t> strip(size_t(width) * height, 0xFF000000u);
    Camera();
    const std::vector<DWORD> bare = [&] {
        Stand(1, 10, 95, 99);
        Stand(2, 20, 105, 101);
        return Frame(false);
    }();
    for (int row = 0; row < rows; ++row) {
        const Shot& s = shots[row];
        SCOPED_TRACE(s.what);
        memset(aSkillEffects, 0, sizeof aSkillEffects);
        ParticleSystemClear();
        memset(pActorTable, 0, kActorTableBytes);
        Stand(1, 10, 95, 99);   // the caster, on the left
        Stand(2, 20, 105, 101); // the target, on the right
        if (s.skill == 55) Stand(3, 30, 100, 109);
        RandomInit(321 + row);
        EffectSpriteSetLoad(s.skill);
        const WORD ids[2] = {s.skill == 55 ? WORD(30) : WORD(20), 20};
        const WORD values[2] = {120, 80};
        SkillEffectStart(10, s.skill, 1, 100, 103, 10, s.skill == 55 ? 2 : 1, ids, values);
        int update = 0;
        for (int c = 0; c < columns; ++c) {
            while (update < s.updates[c]) {
                bSceneDarken = 0;
                CameraFollowUpdate();
                SkillEffectUpdate();
                ParticleSystemUpdate(fCameraYaw, -fCameraPitch, &vViewDir);
                iFrameCount = (iFrameCount + 1) % 181;
                ++update;
            }
            const std::vector<DWORD> px = Frame(true);
            int changed = 0;
            for (int y = 0; y < kCell; ++y)
                for (int x = 0; x < kCell; ++x) {
                    const DWORD p = px[size_t(y) * kCell + x];
                    changed += (p & 0xFFFFFF) != (bare[size_t(y) * kCell + x] & 0xFFFFFF);
                    // A dark line between the cells.
                    strip[size_t(row * kCell + y) * width + c * kCell + x] =
                        x == 0 || y == 0 ? 0xFF000000u : (p | 0xFF000000u);
                }
            if (c < columns - 1) {
                EXPECT_GT(changed, 150) << "frame " << c << " shows the effect";
            }
        }
    }
    const char* env = getenv("ORVANE_SKILL_EFFECTS_PNG");
    const std::string path = env && *env ? env : dir.File("skill_effects.png");
    ASSERT_TRUE(PngWriteXrgb(path, strip, width, height)) << path;
    printf("skill effects picture: %s\n", path.c_str());
}
