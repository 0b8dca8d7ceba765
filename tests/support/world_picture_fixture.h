// The fixture of the world's picture tests: the demo data in a scratch folder as the game
// folder, a square software device, the scene objects, a flat floor at height 0 under the
// scene (for the ground points' heights), empty actor tables and sprite sets, and particles on
// at one tick a frame; a follow camera looking north over the scene and an untextured backdrop
// of a chequered ground and a post for each actor. All of it given back after.
#pragma once

#include "tests/support/d3d_fixture.h"
#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

class WorldPictureTest : public ::testing::Test {
  protected:
    explicit WorldPictureTest(int cell) : cell_(cell) {}
    void SetUp() override;
    void TearDown() override;

    // The follow camera at that pitch and distance looking north over (100, 100, targetZ),
    // with a square projection; its planes go to the particle system.
    void CameraLookNorth(float pitch, float dist, float targetZ);
    // A chequered ground of cells x cells squares of that size from (origin, origin), then a
    // post for each used actor of slots 1..7 (slot 1's blue, the others orange), halfWidth to
    // each side and height tall, facing the camera; lighting, depth and blending off.
    static void BackdropDraw(int cells, float size, float origin, float halfWidth, float height);

    ScratchDir dir;
    D3DTestDevice screen;

  private:
    int cell_;
};
