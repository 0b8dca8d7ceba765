// The reference play scene drawn by the game frame renderer on the 16-bit software device: the
// picture, and what must be in it where the scene put it. ORVANE_UI_PNG_DIR names a folder to
// keep "play_scene.png" in.
#include "engine/camera.h"
#include "engine/floating_numbers.h"
#include "engine/particles.h"
#include "engine/text_renderer.h"
#include "platform/testing.h"
#include "tests/support/play_scene.h"
#include "tests/support/png_writer.h"
#include "ui/game_frame.h"
#include "ui/lobby.h"
#include "ui/ui.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace {

// What the frame handed on, counted on the way through to the device.
int gWorldQuads = 0;
std::vector<int> gTextResults;
std::set<std::string> gTexts;
void CountQuad(const SpriteVertex* quad) {
    ++gWorldQuads;
    kGameFrameCallsDevice.m_pWorldQuad(quad);
}
int CountText(DWORD style, int x, int y, DWORD alpha, COLORREF colour, COLORREF edge,
              const char* text) {
    gTexts.insert(text);
    gTextResults.push_back(
        kGameFrameCallsDevice.m_pTextDraw(style, x, y, alpha, colour, edge, text));
    return gTextResults.back();
}
int CountWrapped(DWORD style, int x, int y, DWORD alpha, COLORREF colour, COLORREF edge,
                 DWORD maxBytes, DWORD maxLines, const char* text) {
    gTexts.insert(text);
    gTextResults.push_back(kGameFrameCallsDevice.m_pTextDrawWrapped(
        style, x, y, alpha, colour, edge, maxBytes, maxLines, text));
    return gTextResults.back();
}

struct Rgb {
    int r, g, b;
};
Rgb RgbOf(DWORD px) {
    return {static_cast<int>((px >> 16) & 0xFF), static_cast<int>((px >> 8) & 0xFF),
            static_cast<int>(px & 0xFF)};
}

TEST(GameFramePicture, TheReferencePlayScene) {
    PlayScene scene;
    std::string error;
    ASSERT_TRUE(scene.Make(&error)) << error;
    // The first frames put every text into the text renderer's cache.
    for (int i = 0; i < 2; ++i)
        scene.Frame();
    stGameFrameCalls.m_pWorldQuad = CountQuad;
    stGameFrameCalls.m_pTextDraw = CountText;
    stGameFrameCalls.m_pTextDrawWrapped = CountWrapped;
    const unsigned presents = TestD3DPresentCount(scene.Device());
    scene.Frame();
    stGameFrameCalls = kGameFrameCallsDevice;
    EXPECT_EQ(TestD3DPresentCount(scene.Device()), presents + 1);
    const std::vector<DWORD> px = scene.Pixels();
    const char* env = getenv("ORVANE_UI_PNG_DIR");
    const std::string out = std::string(env && *env ? env : scene.Folder()) + "/play_scene.png";
    ASSERT_TRUE(PngWriteXrgb(out, px, PlayScene::kWidth, PlayScene::kHeight)) << out;
    printf("reference play scene: %s\n", out.c_str());

    // Every actor on its shadow with at least one layer; all particles and numbers in view.
    EXPECT_GE(gWorldQuads, 2 * PlayScene::kActors);
    EXPECT_EQ(iActorDrawNum, PlayScene::kActors);
    EXPECT_EQ(pParticleSystem->m_iDrawNum, PlayScene::kParticles);
    EXPECT_GE(pFloatingNumbers->m_iDrawNum, PlayScene::kNumbers - 5); // some over the top edge
    // The names, the own second name, guild lines, balloons and the picked character's name:
    // every one drawn from the cache.
    EXPECT_EQ(gTextResults.size(), 53u);
    EXPECT_EQ(gTexts.size(), 50u); // guild names repeat, the picked name is a label's
    // With the heads-up display's eleven the text cache holds the scene's 64, all in use.
    int live = 0;
    for (int e = 0; e < kTextCacheEntries; ++e)
        live += pTextRenderer->m_pCache[e].m_dwAge > 0;
    EXPECT_EQ(live, PlayScene::kTexts);
    for (int r : gTextResults)
        EXPECT_GE(r, 0);

    auto at = [&](int x, int y) {
        return RgbOf(px[static_cast<size_t>(y) * PlayScene::kWidth + x]);
    };
    // Player names in their green: many pixels of it.
    int green = 0;
    for (int y = 0; y < 460; ++y)
        for (int x = 0; x < PlayScene::kWidth; ++x) {
            const Rgb c = at(x, y);
            green += c.g > 240 && c.r > 100 && c.r < 150 && c.b < 50;
        }
    EXPECT_GT(green, 400);
    // The cursor: the frame without it differs just where its picture lies.
    bCursorShown = 0;
    scene.Frame();
    const std::vector<DWORD> bare = scene.Pixels();
    bCursorShown = 1;
    int inside = 0, outside = 0;
    for (int y = 0; y < PlayScene::kHeight; ++y)
        for (int x = 0; x < PlayScene::kWidth; ++x) {
            const size_t i = static_cast<size_t>(y) * PlayScene::kWidth + x;
            if (bare[i] == px[i]) continue;
            const bool near =
                x >= iMouseX - 16 && x < iMouseX + 20 && y >= iMouseY - 16 && y < iMouseY + 20;
            (near ? inside : outside) += 1;
        }
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);
}

} // namespace
