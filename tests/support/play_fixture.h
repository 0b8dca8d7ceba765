// The loading and play states under test: the state machine's fixture with a software device,
// a texture cache and a terrain, the world's work tables, a small map 10 ("10ArminVillage":
// a flat floor at height 7 over cells 0..16, its grid, light map and minimap) and the six
// loading pictures on disk, a game link that counts as connected whose frames are caught
// instead of sent, and the loading bar's frames recorded.
#pragma once

#include "tests/support/d3d_fixture.h"
#include "tests/support/state_fixture.h"

#include <ostream>
#include <string>
#include <vector>

// One frame of a loading screen: which screen, its percent and the caption at that moment.
struct LoadingFrame {
    bool snapshot;
    float percent;
    std::string caption;
    bool operator==(const LoadingFrame&) const = default;
};
void PrintTo(const LoadingFrame& f, std::ostream* os);

class PlayStateTest : public StateTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The bodies of the frames sent since the last call, one string per frame (and forgets them).
    std::vector<std::string> Sent();
    // The own actor placed in the table as a re-entry would place it: id, slot, map position,
    // values that fit every bound.
    void OwnActorPlace(WORD id, float x, float y);
    // Every world part arrived and an own actor at (x, y): what the world messages leave.
    void WorldDataArrived(float x = 8.0f, float y = 6.0f);

    D3DTestDevice screen_;
    std::vector<LoadingFrame> frames_;
    // While full, the fake socket takes nothing (-1 with WSAEWOULDBLOCK).
    void SocketFull(bool full);
};

// The world-part request, the ready message and the world-complete message as sent.
std::string WorldPartBytes(int part);
std::string MapChangeReadyBytes();
std::string WorldCompleteBytes();
