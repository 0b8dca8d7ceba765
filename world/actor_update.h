// The actor update, the first world step of every play frame: for each actor it lands the
// hits that have come due, walks it toward its move target at the server's pace, sets its
// height from the terrain, advances its cast and marks the cast's target, keeps it hurt
// under the holding status effects, turns its facing into the sprite strips' directions and
// puts it into the actor draw list. It also leaves the frame's values others read: the
// camera's target point, the own facing for the minimap and the target markers.
//
// Moves and casts run on the millisecond clock (timeGetTime), kept as u32 and compared by
// difference, so the pace holds at any uptime and across the clock's wrap; the animation's
// logic steps are not used for them.
#pragma once

#include "platform/d3dx.h"
#include "platform/win.h"
#include "world/draw_list.h"

struct ActorRecord;
struct TargetMarkerRecord;

extern int iTargetMarkerNum;               // markers of running casts in pTargetMarkers this frame
extern float fOwnFacing;                   // the own actor's facing, for the minimap's arrow
constexpr int kTargetMarkersPerFrame = 23; // pTargetMarkers has room for 24
// Marker 0..23 of pTargetMarkers (records 180 bytes apart), or null.
TargetMarkerRecord* TargetMarkerAt(int index);

constexpr float kFullTurn = 6.28319f;
// An angle brought into 0..6.28319 with as many turns as it takes; 0 for a value that is not a
// number or infinite. Every facing goes through this before it picks a sprite strip: a facing
// from the wire can be a hundred turns.
float AngleWrap(float angle);
// The sprite directions of a facing seen by a camera of that yaw: dir8 0..7 in sectors centred
// on their directions, dir4 0..3 in quarter turns starting at theirs; a facing toward the
// camera (yaw - pi) is 0 in both.
void ActorFacingDirs(float angle, float cameraYaw, int32_t* dir8, int32_t* dir4);

// The hit-effect kind a landing hit shows on an actor of that kind (ACTOR_PLAYER ...), or -1
// for a result that shows nothing: a miss is 0 (players) or 1; a hit without a value 5; a
// hit with one 2 (players) or 3, and 4 for the second kind of hit.
int HitLandKind(int actorKind, WORD result, WORD value);

// Once per play frame (client states 50 to 52).
void ActorUpdate();
// One movement step of one actor toward its target on the move clock: it arrives, exactly on
// the target, in the step where the move's time has passed. An actor standing on its target
// stops; a dying one or one in the shop pose is set down on the target at once.
void ActorMove(int slot);
// The height and ground shade of the terrain under the actor, queried down from 500 units
// above it; 0 where there is no ground. m_vPos takes the new position; m_bRefreshZ is cleared.
void ActorGroundHeight(ActorRecord* actor);
