// Cursor picking: the ray through the cursor against this frame's ground items and actors,
// then the ground, in normal mode and in target mode.
#include "world/cursor_pick.h"

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/terrain.h"
#include "net/player_state.h"
#include "shell/gameinit.h"
#include "ui/ui.h"
#include "ui/window_manager.h"
#include "world/follow_camera.h"
#include "world/ground_item.h"
#include "world/map.h"
#include "world/world.h"

#include <cmath>

int iCursorKind;
int iPickedSlot = kPickedNone;
int iPickedId = kPickedNone;
float fPickCellX, fPickCellZ;
int bCellHighlight;
SpriteVertex aCellHighlightQuad[4];

namespace {

constexpr float kDetMin = 0.0001f;
constexpr float kFarthestHit = 9999.0f;
// A ray through the shared diagonal computes u + v = det only up to rounding (relative errors
// of some 1e-5 for a small quad seen from far), and the second triangle's bound on that edge
// is strict. The first triangle therefore takes the diagonal and a thousandth beyond it; with
// v < det as well, what it takes beyond lies inside the quad's parallelogram (every sprite
// quad is one), so nothing outside the quad is ever hit.
constexpr float kDiagonalSlack = 1.0e-3f;
constexpr float kCellNearT = -300.0f, kCellFarT = 500.0f;
constexpr float kProbeHeight = 500.0f;
constexpr float kNoGroundBelow = 1000.0f;
constexpr float kHighlightTop = 500.1f; // 0.05 above the actors' 500.05 - d
constexpr int kSkillRaiseDead = 38;     // may target a dead monster
constexpr int kSkillReviveDead = 63;    // may target a dead player character
constexpr WORD kSkillPassive = 0x01, kSkillNoTarget = 0x02;

D3DXVECTOR3 At(const SpriteVertex& v) {
    return D3DXVECTOR3(v.x, v.y, v.z);
}

D3DXVECTOR3 Cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return D3DXVECTOR3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float Dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

D3DXVECTOR3 Sub(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return D3DXVECTOR3(a.x - b.x, a.y - b.y, a.z - b.z);
}

// One triangle seen from its front; the t of the hit, or kPickMiss. closedBC takes the edge
// B-C (u + v = det) into the triangle.
float TriangleTest(const D3DXVECTOR3& o, const D3DXVECTOR3& d, const D3DXVECTOR3& a,
                   const D3DXVECTOR3& b, const D3DXVECTOR3& c, bool closedBC) {
    const D3DXVECTOR3 n = Cross(Sub(b, a), Sub(c, b));
    // The winding turned so that the test sees the triangle's upper face as its front.
    const D3DXVECTOR3 e1 = n.z >= 0.0f ? Sub(b, a) : Sub(c, a);
    const D3DXVECTOR3 e2 = n.z >= 0.0f ? Sub(c, a) : Sub(b, a);
    const D3DXVECTOR3 pv = Cross(d, e2);
    const float det = Dot(e1, pv);
    if (!(det >= kDetMin)) return kPickMiss;
    const D3DXVECTOR3 tv = Sub(o, a);
    const float u = Dot(tv, pv);
    if (!(u > 0.0f && u < det)) return kPickMiss;
    const D3DXVECTOR3 q = Cross(tv, e1);
    const float v = Dot(d, q);
    if (closedBC) {
        if (!(v > 0.0f && v < det && u + v <= det * (1.0f + kDiagonalSlack))) return kPickMiss;
    } else if (!(v > 0.0f && u + v < det)) {
        return kPickMiss;
    }
    const float t = Dot(e2, q) / det;
    if (!(t > 0.0f && t < kFarthestHit)) return kPickMiss;
    return t;
}

bool PartyBattle() {
    return stParty.m_bInParty == 1 && stParty.m_bPartyBattle == 1;
}

bool Unpickable(const ActorRecord& a) {
    return a.m_bPresent != 1 || (a.m_wStatus & kStatusUnpickableMask) != 0;
}

// The actor's main layer quad, or null when its main layer names none.
const SpriteVertex* MainQuad(const ActorRecord& a) {
    if (a.m_iMainLayer < 0 || a.m_iMainLayer >= kActorLayers) return nullptr;
    return a.m_LayerQuad[a.m_iMainLayer];
}

void Pick(int slot, int id, int kind) {
    iPickedSlot = slot;
    iPickedId = id;
    iCursorKind = kind;
}

int KindOf(const ActorRecord& a) {
    switch (a.m_iKind) {
    case ACTOR_MONSTER:
        return CURSOR_MONSTER;
    case ACTOR_NPC:
        return CURSOR_NPC;
    case ACTOR_PLAYER:
        return CURSOR_PLAYER;
    default:
        return CURSOR_NONE;
    }
}

void NormalMode(const D3DXVECTOR3& o, const D3DXVECTOR3& d) {
    if (iWindowUnder != 0) return;
    float best = kPickMiss;
    const int items =
        iGroundItemDrawNum < kGroundItemDrawListRoom ? iGroundItemDrawNum : kGroundItemDrawListRoom;
    for (int i = 0; i < items; ++i) {
        const int slot = aGroundItemDrawList[i].m_iIndex;
        const GroundItemRecord* g = GroundItemAt(slot);
        if (!g) continue;
        const float t = PickQuadTest(o, d, g->m_Quad, best);
        if (t < best) {
            best = t;
            Pick(slot, g->m_wId, CURSOR_GROUND_ITEM);
        }
    }
    if (iCursorKind != CURSOR_NONE) return; // an item under the cursor wins over every actor

    const int actors = iActorDrawNum < kActorDrawListRoom ? iActorDrawNum : kActorDrawListRoom;
    for (int i = 0; i < actors; ++i) {
        const int slot = aActorDrawList[i].m_iIndex;
        const ActorRecord* a = ActorAt(slot);
        if (!a || slot == wOwnActorSlot || Unpickable(*a) || a->m_bDead != 0) continue;
        const int kind = KindOf(*a);
        const SpriteVertex* quad = MainQuad(*a);
        if (kind == CURSOR_NONE || !quad) continue;
        const float t = PickQuadTest(o, d, quad, best);
        if (t < best) {
            best = t;
            Pick(slot, static_cast<int>(a->m_iId), kind);
        }
    }
    if (iCursorKind != CURSOR_NONE) return;

    // The open ground: at most the cell and its highlight change; the kind stays
    // CURSOR_NONE and the slot kPickedNone.
    PickGroundCell(o, d, TerrainRayCast(o.x, o.y, o.z, d.x, d.y, d.z));
}

// What an actor hit in target mode is picked as, or CURSOR_NONE.
int TargetKindOf(const ActorRecord& a, int slot, WORD flags) {
    const bool skill = byPickMode == PICK_SKILL;
    const bool own = slot == wOwnActorSlot;
    const bool alive = a.m_bDead == 0;
    if (PartyBattle()) {
        if (a.m_iKind == ACTOR_MONSTER) return CURSOR_MONSTER;
        return own ? CURSOR_SELF : CURSOR_PLAYER;
    }
    if (a.m_iKind == ACTOR_MONSTER) {
        if (!skill) return alive ? CURSOR_MONSTER : CURSOR_NONE;
        if (!(flags & SKILL_ON_MONSTER)) return CURSOR_NONE;
        return alive || wPickSkill == kSkillRaiseDead ? CURSOR_MONSTER : CURSOR_NONE;
    }
    if (a.m_iKind == ACTOR_PLAYER && skill) {
        if (own) return (flags & SKILL_ON_SELF) && alive ? CURSOR_SELF : CURSOR_NONE;
        if (!(flags & SKILL_ON_PLAYER)) return CURSOR_NONE;
        return alive || wPickSkill == kSkillReviveDead ? CURSOR_PLAYER : CURSOR_NONE;
    }
    return CURSOR_NONE;
}

// Every actor hit lowers the best distance, picked or not: an actor that may not be targeted
// hides the ones farther along the ray, but never undoes an earlier pick.
void TargetActorPass(const D3DXVECTOR3& o, const D3DXVECTOR3& d, WORD flags) {
    if (iActorDrawNum <= 0) return;
    const int actors = iActorDrawNum < kActorDrawListRoom ? iActorDrawNum : kActorDrawListRoom;
    const bool deadAllowed = byPickMode == PICK_SKILL &&
                             (wPickSkill == kSkillRaiseDead || wPickSkill == kSkillReviveDead);
    float best = kPickMiss;
    for (int i = 0; i < actors; ++i) {
        const int slot = aActorDrawList[i].m_iIndex;
        const ActorRecord* a = ActorAt(slot);
        if (!a || Unpickable(*a) || (a->m_bDead != 0 && !deadAllowed)) continue;
        const SpriteVertex* quad = MainQuad(*a);
        if (!quad) continue;
        const float t = PickQuadTest(o, d, quad, best);
        if (!(t < best)) continue;
        best = t;
        const int kind = TargetKindOf(*a, slot, flags);
        if (kind != CURSOR_NONE) Pick(slot, static_cast<int>(a->m_iId), kind);
    }
}

void TargetEnd() {
    iTargetMode = 0;
    byPickMode = 0;
}

void TargetMode(const D3DXVECTOR3& o, const D3DXVECTOR3& d) {
    if (iWindowUnder != 0) return; // the skill keeps waiting
    WORD flags = 0;
    if (byPickMode == PICK_SKILL) {
        if (wPickSlot >= kLearnedSkillSlots) return;
        flags = aLearnedSkills[wPickSlot].m_wFlags;
        if (flags & (kSkillPassive | kSkillNoTarget)) {
            TargetEnd(); // nothing to aim at
            return;
        }
        if (flags & SKILL_ON_CELL) {
            const float t = TerrainRayCast(o.x, o.y, o.z, d.x, d.y, d.z);
            iCursorKind = CURSOR_NONE;
            iPickedSlot = kPickedGround;
            iPickedId = kPickedGround;
            PickGroundCell(o, d, t);
            if (bCellHighlight == 1) iCursorKind = CURSOR_CELL;
            return;
        }
    } else if (byPickMode != PICK_ITEM) {
        return;
    }
    TargetActorPass(o, d, flags);
}

} // namespace

void CursorPickRay(D3DXVECTOR3* origin, D3DXVECTOR3* direction) {
    CameraRayThrough(&matViewInverse, &matProjection, static_cast<float>(iBackBufferWidth),
                     static_cast<float>(iBackBufferHeight), static_cast<float>(iMouseX),
                     static_cast<float>(iMouseY), origin, direction);
}

float PickQuadTest(const D3DXVECTOR3& o, const D3DXVECTOR3& d, const SpriteVertex quad[4],
                   float best) {
    const D3DXVECTOR3 v0 = At(quad[0]), v1 = At(quad[1]), v2 = At(quad[2]), v3 = At(quad[3]);
    const float first = TriangleTest(o, d, v0, v1, v2, true);
    if (first < best) return first;
    const float second = TriangleTest(o, d, v2, v1, v3, false);
    return second < best ? second : kPickMiss;
}

void PickGroundCell(const D3DXVECTOR3& o, const D3DXVECTOR3& d, float t) {
    bCellHighlight = 0;
    if (!(t > kCellNearT && t < kCellFarT)) return;
    const D3DXVECTOR3 g(o.x + t * d.x, o.y + t * d.y, o.z + t * d.z);
    if (!std::isfinite(g.x) || !std::isfinite(g.y)) return;
    fPickCellX = std::round(g.x); // halves away from zero
    fPickCellZ = std::round(g.y);
    if (MapCellValue(MapCellRound(fPickCellX), MapCellRound(fPickCellZ)) != kMapCellOpen) return;
    const float corners[4][2] = {{fPickCellX + 0.5f, fPickCellZ + 0.5f},
                                 {fPickCellX - 0.5f, fPickCellZ + 0.5f},
                                 {fPickCellX + 0.5f, fPickCellZ - 0.5f},
                                 {fPickCellX - 0.5f, fPickCellZ - 0.5f}};
    for (int i = 0; i < 4; ++i) {
        const float below = TerrainGetGroundDistance(corners[i][0], corners[i][1], kProbeHeight);
        if (!(below < kNoGroundBelow)) return;
        aCellHighlightQuad[i].x = corners[i][0];
        aCellHighlightQuad[i].y = corners[i][1];
        aCellHighlightQuad[i].z = kHighlightTop - below;
    }
    bCellHighlight = 1;
}

void CursorPick() {
    const ActorRecord* own = OwnActor();
    if (!own) {
        // Between worlds (a map change) there is nobody to act for: nothing is picked, and a
        // waiting target stays for the loading to settle.
        iCursorKind = CURSOR_NONE;
        bCellHighlight = 0;
        iPickedSlot = kPickedNone;
        return;
    }
    if (bDragItem == 1 || own->m_iMotion == MOTION_DIE || own->m_iMotion == MOTION_CAST ||
        own->m_iMotion == MOTION_ACTION) {
        iCursorKind = CURSOR_NONE;
        bCellHighlight = 0;
        TargetEnd();
        return;
    }
    bCellHighlight = 0;
    iCursorKind = CURSOR_NONE;
    iPickedSlot = kPickedNone;
    D3DXVECTOR3 o, d;
    CursorPickRay(&o, &d);
    if (iTargetMode == 1)
        TargetMode(o, d);
    else
        NormalMode(o, d);
}
