// Actor sprite quads: once per play frame, after the camera and before the draw lists are
// sorted, every actor's current sprite frames become camera-facing quads in world space,
// coloured by its fade, shade, hit flash and status tints, with its outline, ground shadow and
// emotion icon and the anchors its labels and effects hang on; the frame's cast markers become
// spinning quads on the ground. The frame renderer draws what is built here and picking tests
// the main layer's quad.
//
// Every appearance value an actor carries came from the wire: each one is checked against its
// table on the way in, and a value outside it draws nothing of that part.
#pragma once

#include "platform/win.h"

#include <array>
#include <cstdint>

struct ActorRecord;
struct SpriteVertex;

// ---- Player parts and their drawing order ----------------------------------------------------
// Values of m_iLayerPart: which part of a player figure a draw position holds this frame.
enum : int32_t {
    PART_NONE = 0,   // builds nothing (a position the order does not fill)
    PART_BODY = 1,   // the body set of m_iBody
    PART_HEAD = 2,   // the head set of m_iHead
    PART_TAIL = 3,   // the tail set of m_iHead
    PART_WEAPON = 4, // the weapon set of m_iBody with the texture of the weapon class
    PART_HELMET = 5, // the helmet set
    PART_EMPTY = 6,  // the position stays empty
};
constexpr int kHelmetRows = 100;  // helmets 0..99 have a drawing order
constexpr int kLayerCodes = 8;    // direction codes 0..7
constexpr int kLayerOrderLen = 7; // at most seven parts a figure
// The parts in drawing order (back to front), by helmet and direction code; a row shorter than
// seven ends in PART_NONE. Helmets 90..99 draw no part at all.
using PlayerLayerRow = std::array<int8_t, kLayerOrderLen>;
extern const std::array<std::array<PlayerLayerRow, kLayerCodes>, kHelmetRows> aPlayerLayerOrder;
// 1 when a figure with that helmet shows its tail.
extern const std::array<int32_t, kHelmetRows> aHelmetShowsTail;

// The direction code of a figure: the 8-way facing in motions 0, 1 and 2, else 2 x the 4-way
// facing + 1, so battle motions (which hold the weapon) use only the odd codes. -1 for a
// facing outside its range.
int PlayerLayerCode(int motion, int dir8, int dir4);
// The drawing order of a figure: its helmet's row, or the bare head's (helmet 0) for a helmet
// outside the table, whose own part then draws nothing. Null for a code outside 0..7.
const PlayerLayerRow* PlayerLayerOrder(int helmet, int code);

// ---- Cells of the extra-effects atlas --------------------------------------------------------
// The cells of "Texture\ExtEffect" (256 x 256) the actor pass samples that no sprite of the
// interface set cuts: the ground shadow (a soft dark disc) and the outline of a held actor (a
// halo around the figure, clear inside). The demo atlas paints them from this table.
constexpr int kExtEffectAtlasSize = 256;
struct ExtEffectCell {
    int x, y, w, h; // in texels
};
enum : int { EXT_CELL_SHADOW = 0, EXT_CELL_OUTLINE = 1, kExtEffectActorCells = 2 };
constexpr ExtEffectCell aExtEffectActorCells[kExtEffectActorCells] = {
    {66, 1, 64, 64},    // shadow
    {131, 180, 64, 64}, // outline
};
// Sets the texture coordinates of an actor's shadow and outline quads to their cells (vertex
// order of every sprite quad: right top, left top, right bottom, left bottom). The sprite pass
// does this every frame; the appear messages may as well.
void ActorShadowOutlineUVSet(ActorRecord* actor);

// ---- The pass ----------------------------------------------------------------------------------
constexpr float kActorFadeStep = 0.05f;      // a new actor fades in over 20 frames
constexpr float kEmotionOffsetY = -100.0f;   // the emotion icon sits this many pixels above
constexpr float kOutlineDepth = 3.5f;        // sprite depth of the outline, in front of layers
constexpr float kShadowDefaultHalf = 1.5f;   // the shadow of an actor without a built layer
constexpr float kActorHeadAnchorLift = 0.5f; // m_vHead lies this much above its sprite point

// Once per play frame: the target markers, then every used slot 1..399.
void ActorSpriteUpdate();
// The quads of the frame's target markers (the first iTargetMarkerNum of pTargetMarkers): a
// square flat on the ground, turning with the frame counters, in its colour class's colour (a
// class outside the table takes class 0's).
void TargetMarkersBuild();
// The sprite pass of the actor in a used slot 1..399 (nothing for any other slot): a leaving
// one only fades, a present one is coloured and built.
void ActorSpriteBuild(int slot);
