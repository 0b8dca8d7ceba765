// The world's draw lists: each frame the things of one kind that are to be drawn, each with its
// depth along the view direction, so that the blended sprites can be drawn from the farthest
// to the nearest. Fillers reset their count at the start of their pass and append only while
// the count is below the list's room.
#pragma once

#include <cstdint>

struct DrawListEntry {
    int32_t m_iIndex; // slot of the thing in its own table
    float m_fDepth;   // vViewDir . the thing's world position: larger is farther
};
static_assert(sizeof(DrawListEntry) == 8);

// The actors of this frame, filled by ActorUpdate; leaving actors are in it too, so that they
// are drawn while they fade out.
constexpr int kActorDrawListRoom = 400;
extern DrawListEntry aActorDrawList[kActorDrawListRoom];
extern int iActorDrawNum;

// The ground items of this frame, filled by the ground-item update (defined in
// world/pending.cpp until that update is built).
constexpr int kGroundItemDrawListRoom = 200;
extern DrawListEntry aGroundItemDrawList[kGroundItemDrawListRoom];
extern int iGroundItemDrawNum;
