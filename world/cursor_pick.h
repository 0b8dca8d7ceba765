// Cursor picking: what lies under the mouse cursor in the 3-D view. A ray from the eye through
// the cursor is tested against the quads of this frame's ground items and actors, then against
// the ground; the results are plain globals that the clicks turn into requests and the frame
// renderer into the cursor image, the label and the ground highlight.
#pragma once

#include "engine/vertex.h"
#include "platform/d3dx.h"
#include "platform/win.h"

// iCursorKind.
enum : int {
    CURSOR_NONE = 0,        // nothing; in normal mode also the open ground
    CURSOR_MONSTER = 2,     //
    CURSOR_PLAYER = 3,      // a player character other than the own one
    CURSOR_NPC = 4,         // normal mode only
    CURSOR_SELF = 5,        // target mode only
    CURSOR_GROUND_ITEM = 6, // normal mode only
    CURSOR_CELL = 7,        // a walkable cell for a ground-target skill
};
constexpr int kPickedNone = 0xFFFF;   // iPickedSlot when nothing is picked
constexpr int kPickedGround = 9999;   // iPickedSlot and iPickedId in ground-target mode
constexpr float kPickMiss = 10000.0f; // the distance of a miss, and the start of every search

extern int iCursorKind;
extern int iPickedSlot; // the actor or ground-item slot picked
extern int iPickedId;   // its server id; left as it was when nothing is picked
// The cell under the cursor, whole numbers; bCellHighlight 1 while it is walkable and
// aCellHighlightQuad (world.h) lies on it.
extern float fPickCellX, fPickCellZ;
extern int bCellHighlight;

// Once per play frame and again before a click that needs a fresh result. With no own actor,
// a drag going on, or the own character dying, casting or in a one-shot action nothing is
// picked; the last three also end a waiting target mode.
void CursorPick();

// ---- Its steps, for the tests --------------------------------------------------------------
// The ray from the eye through (iMouseX, iMouseY), from matViewInverse and matProjection over
// the back buffer, by the camera's one rule (CameraRayThrough). Not normalised: every distance
// of the picking is counted in lengths of the direction.
void CursorPickRay(D3DXVECTOR3* origin, D3DXVECTOR3* direction);
// The quad test: the quad's corners as the triangles (V0, V1, V2) and (V2, V1, V3), each seen
// from its front. The t of a hit strictly nearer than best (0 < t < 9999), else kPickMiss. The
// diagonal V1-V2 belongs to the first triangle, so a ray through it does not slip between the
// two halves.
float PickQuadTest(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                   const SpriteVertex quad[4], float best);
// The ground cell at origin + t x direction (for -300 < t < 500): fPickCellX and fPickCellZ
// rounded, halves away from zero; bCellHighlight 1 and the quad placed on the ground when the
// cell holds 1 and all four corners have ground below height 500.
void PickGroundCell(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, float t);
