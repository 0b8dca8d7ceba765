// A small world to pick in and click on: the state machine's test fixture in play, a flat
// ground of 16 x 16 cells at height 0 (world 0..16 both ways) with its walkable cell grid, the
// camera straight above (8, 8) at height 100 looking down with +y up the screen, the own
// character standing at (8, 8), the actor and ground-item tables, and every value of the
// mouse and the picking back at rest before and after. Quads lie flat at a height, so that
// their distance along the centre ray is 100 - height.
#pragma once

#include "platform/d3dx.h"
#include "tests/support/d3d_fixture.h"
#include "tests/support/state_fixture.h"
#include "world/world.h"

#include <string>

struct GroundItemRecord;

class PickTest : public StateTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    static constexpr int kGridSide = 16;
    static constexpr float kEyeX = 8.0f, kEyeY = 8.0f, kEyeZ = 100.0f;
    static constexpr int kOwnSlot = 1;
    static constexpr WORD kOwnId = 1000;

    // A used, present, living actor of that kind and id in the slot, in the actor draw list,
    // with its main layer a flat square of half side `half` centred on (x, y) at height z.
    ActorRecord& PutActor(int slot, int kind, int id, float x, float y, float z, float half = 0.5f);
    // A ground item in the slot with that id, in the ground-item draw list, its quad as above.
    GroundItemRecord& PutItem(int slot, int id, float x, float y, float z, float half = 0.5f);
    // The cursor on the pixel whose ray meets the ground nearest to (x, y).
    static void AimAtGround(float x, float y);
    static void AimAtCentre(); // the centre pixel: the ray straight down onto (8, 8)
    // The request queue's bytes, and emptied.
    std::string Sent();
    // The mouse's part of a tick on the manual clock (the hold repeats). The whole state
    // machine is not run: its play frame would pick again from the camera what these tests
    // place by hand.
    void Tick(int count = 1);

    D3DTestDevice screen;
};

// A flat square quad of half side `half` around (x, y) at height z, corners in the sprites'
// order (V0 top-left, V1 top-right, V2 bottom-left, V3 bottom-right seen from above).
void PickFlatQuad(SpriteVertex quad[4], float x, float y, float z, float half);
// The in-game request a builder queues: u32 50, u32 code, then the body bytes as given.
std::string GameRequest(unsigned code, const std::string& body);
std::string U16Bytes(unsigned v);
std::string U32Bytes(unsigned v);
