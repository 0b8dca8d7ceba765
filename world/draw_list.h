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

// The ground items of this frame, filled by the ground-item update, and the skill effects,
// filled by the skill-effect update.
constexpr int kGroundItemDrawListRoom = 200;
extern DrawListEntry aGroundItemDrawList[kGroundItemDrawListRoom];
extern int iGroundItemDrawNum;
constexpr int kEffectDrawListRoom = 128;
extern DrawListEntry aEffectDrawList[kEffectDrawListRoom];
extern int iEffectDrawNum;

// The order the lists are drawn in: 1 when a's depth is less than b's (b goes first), -1 when
// it is greater, 0 when they are equal. A depth that is not a number counts as nearer than
// every other (drawn last), so the order stays a strict weak one whatever a position holds.
int DrawListDepthCompare(const DrawListEntry& a, const DrawListEntry& b);
// Once per play frame, after the actor, ground-item and skill-effect updates: the terrain is
// culled for this frame's view (vViewDir, vCameraEye, out to fFogEnd), then each list is
// sorted farthest first. The sort is stable: entries of equal depth keep the order they were
// added in, so two actors side by side never swap from one frame to the next.
void DrawListsSort();
// Where the sort hands the terrain culling: TerrainCull unless a test records it.
extern void (*pfnDrawListsCull)(const float viewDir[3], const float eye[3], float range);
