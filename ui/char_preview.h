// The character previews of the select and creation screens: a figure standing still and
// facing the viewer, put together from step 0 of the stand motion of its body, head and tail
// sets and the helmet's first frame, each part a screen quad drawn with its own texture.
//
// Every look value comes from a character record the game server sent (or the creation
// choices): each one is checked against its table, and a value outside it leaves its part out.
#pragma once

#include "engine/vertex.h"
#include "platform/win.h"

// Part kinds of a figure, in the values the drawing order uses.
enum : int {
    PREVIEW_PART_BODY = 1,
    PREVIEW_PART_HEAD = 2,
    PREVIEW_PART_TAIL = 3,
    PREVIEW_PART_HELMET = 5,
};
constexpr int kPreviewParts = 7; // at most seven parts a figure

// What a figure is made of: body model 1..31, head model 0..99, head colour 0..4, helmet
// 0..99 (0 none; 90..99 hide the whole figure).
struct CharPreviewLooks {
    int m_iBody, m_iHead, m_iHeadColor, m_iHelmet;
};
// One part built: its kind, the texture slot it is drawn with and its quad (strip order:
// top right, top left, bottom right, bottom left).
struct CharPreviewQuad {
    int m_iPart;
    int m_iTex;
    ScreenVertex m_aVertex[4];
};

// The looks of a character record: body (67), head (65), colour (66) and the helmet the
// select screen shows (69).
struct CharacterRecord;
CharPreviewLooks CharPreviewLooksOf(const CharacterRecord& record);

// Builds the figure's parts, back to front, with its feet at (x, y): the body at the origin,
// the head and the tail at the body frame's pivot with their colour's texture shift, the
// helmet at the body frame's attachment point. A part whose set is not loaded, whose entry is
// empty or names no frame, whose frame has a duration of 0 or whose texture has no size is
// left out, and nothing at all is built without the body. Returns the number of parts.
int CharPreviewBuild(const CharPreviewLooks& looks, float x, float y,
                     CharPreviewQuad out[kPreviewParts]);
// Builds and draws the figure on lpDev inside the caller's scene, each part after binding its
// texture; the caller has set the screen vertex format and the blending.
void CharPreviewDraw(const CharPreviewLooks& looks, float x, float y);
