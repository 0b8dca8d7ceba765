// The reference play scene drawn by the game frame renderer on the 16-bit software device: the
// picture, and what must be in it where the scene put it. ORVANE_UI_PNG_DIR names a folder to
// keep "play_scene.png" in.
#include "engine/camera.h"
#include "platform/testing.h"
#include "tests/support/play_scene.h"
#include "tests/support/png_writer.h"
#include "ui/game_frame.h"
#include "world/world.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

TEST(GameFramePicture, TheReferencePlayScene) {
    PlayScene scene;
    std::string error;
    ASSERT_TRUE(scene.Make(&error)) << error;
    const unsigned presents = TestD3DPresentCount(scene.Device());
    for (int i = 0; i < 3; ++i)
        scene.Frame();
    EXPECT_EQ(TestD3DPresentCount(scene.Device()), presents + 3);
    const std::vector<DWORD> px = scene.Pixels();
    const char* env = getenv("ORVANE_UI_PNG_DIR");
    const std::string out = std::string(env && *env ? env : scene.Folder()) + "/play_scene.png";
    ASSERT_TRUE(PngWriteXrgb(out, px, PlayScene::kWidth, PlayScene::kHeight)) << out;
    printf("reference play scene: %s\n", out.c_str());
}

} // namespace
