// The ground-item and skill-effect draw lists (the actor list lives with the actor update) and
// the sort that orders all three farthest first.
#include "world/draw_list.h"

#include "engine/stable_sort.h"
#include "engine/terrain.h"
#include "world/follow_camera.h"
#include "world/map_environment.h"

#include <algorithm>
#include <cmath>
#include <limits>

DrawListEntry aGroundItemDrawList[kGroundItemDrawListRoom];
int iGroundItemDrawNum;
DrawListEntry aEffectDrawList[kEffectDrawListRoom];
int iEffectDrawNum;
void (*pfnDrawListsCull)(const float viewDir[3], const float eye[3], float range) = TerrainCull;

namespace {

// The depth as the sort sees it: a value that is not a number sorts as the nearest.
float DepthKey(float depth) {
    return std::isnan(depth) ? -std::numeric_limits<float>::infinity() : depth;
}

// A count left outside its list's room sorts only what the list can hold.
void ListSort(DrawListEntry* list, int count, int room) {
    const int n = std::clamp(count, 0, room);
    if (n < 2) return;
    StableSortList(list, static_cast<size_t>(n),
                   [](const DrawListEntry& a, const DrawListEntry& b) {
                       return DrawListDepthCompare(a, b) < 0;
                   });
}

} // namespace

int DrawListDepthCompare(const DrawListEntry& a, const DrawListEntry& b) {
    const float da = DepthKey(a.m_fDepth), db = DepthKey(b.m_fDepth);
    if (da < db) return 1;
    if (da > db) return -1;
    return 0;
}

void DrawListsSort() {
    const float viewDir[3] = {vViewDir.x, vViewDir.y, vViewDir.z};
    const float eye[3] = {vCameraEye.x, vCameraEye.y, vCameraEye.z};
    if (pfnDrawListsCull) pfnDrawListsCull(viewDir, eye, fFogEnd);
    ListSort(aGroundItemDrawList, iGroundItemDrawNum, kGroundItemDrawListRoom);
    ListSort(aActorDrawList, iActorDrawNum, kActorDrawListRoom);
    ListSort(aEffectDrawList, iEffectDrawNum, kEffectDrawListRoom);
}
