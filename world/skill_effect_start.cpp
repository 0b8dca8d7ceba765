// Skill effects: the table of records, the start of every skill and of the log-out effect,
// and the slot services the update uses.
#include "world/skill_effect.h"

#include "engine/engine.h"
#include "engine/terrain.h"
#include "shell/random.h"
#include "shell/state.h"
#include "world/actor.h"
#include "world/actor_motion.h"
#include "world/effect_presets.h"
#include "world/skill_effect_internal.h"
#include "world/sprite_set.h"

#include <cmath>
#include <cstring>

SkillEffectRecord aSkillEffects[kSkillEffectSlots];

const SkillEffectCalls kSkillEffectCallsGame = {
    ParticleSystemEmit, DamageNumberShow, ActorHurtMotionSet, FxHitBurst, FxFireBurst,
    FxBlueGlowBurst,    FxFallingSparks,  FxSpreadSparks,     SoundPlay,
};
SkillEffectCalls stSkillEffectCalls = kSkillEffectCallsGame;

namespace {

// ---- What each skill starts ----------------------------------------------------------------
enum Targets { TARGETS_FIRST, TARGETS_ALL, TARGETS_CHAIN };
enum Place { PLACE_NONE, PLACE_SCATTER, PLACE_GRID, PLACE_LINE, PLACE_METEOR, PLACE_POINT };
constexpr int kShowsNone = -1, kShowsLast = -2, kShowsEvery = -3;
constexpr int kDelayRandom = -1; // a delay drawn per record, 0..49
constexpr int kHitNotSet = -1;
constexpr int kNoSound = -1;

struct SkillStartRow {
    int skill;
    Targets targets;
    int records, recordsPerLevel; // records + recordsPerLevel x level
    int delayStep;                // delay of record i: delayStep x i
    int life;                     // m_iLife of the moving kinds, 0 for the others
    Place place;
    int hit, hitStep; // the targets' hit timer; a first-target kind adds hitStep x i per record
    int shows;        // the record that shows the values: its index, or kShows*
    bool keepsFirst;  // m_wTarget holds the first target's slot
    int sound;
};

// One row per skill the client knows; every other id starts the plain hit of the last row.
constexpr SkillStartRow kStartRows[] = {
    {18, TARGETS_FIRST, 1, 0, 0, 0, PLACE_NONE, 5, 0, 0, true, 27},
    {20, TARGETS_FIRST, 1, 0, 0, 0, PLACE_NONE, kHitNotSet, 0, kShowsNone, true, 29},
    {41, TARGETS_FIRST, 0, 1, 6, 10, PLACE_NONE, 10, 6, kShowsLast, true, 44},
    {42, TARGETS_ALL, 6, 3, 2, 0, PLACE_SCATTER, 26, 0, kShowsLast, true, 44},
    {43, TARGETS_FIRST, 1, 0, 0, 20, PLACE_NONE, 20, 0, 0, true, 44},
    {44, TARGETS_FIRST, 1, 0, 0, 0, PLACE_NONE, 20, 0, 0, true, 44},
    {45, TARGETS_ALL, 1, 0, 0, 0, PLACE_NONE, 11, 0, 0, false, 44},
    {46, TARGETS_FIRST, 0, 1, 8, 14, PLACE_NONE, 10, 8, kShowsLast, true, 45},
    {47, TARGETS_ALL, 1, 0, 0, 0, PLACE_NONE, 11, 0, 0, false, 45},
    {48, TARGETS_ALL, 49, 0, kDelayRandom, 0, PLACE_GRID, 17, 0, 48, true, 45},
    {49, TARGETS_ALL, 15, 0, 1, 0, PLACE_LINE, 27, 0, 3, true, 45},
    {50, TARGETS_ALL, 4, 4, 6, 51, PLACE_METEOR, 26, 0, kShowsLast, true, 45},
    {51, TARGETS_FIRST, 1, 0, 0, 0, PLACE_NONE, 20, 0, 0, true, 46},
    {52, TARGETS_ALL, 1, 0, 0, 0, PLACE_NONE, 11, 0, 0, false, 46},
    {53, TARGETS_FIRST, 1, 0, 0, 0, PLACE_NONE, 20, 0, 0, true, 46},
    {54, TARGETS_FIRST, 1, 0, 0, 0, PLACE_NONE, 20, 0, 0, true, 47},
    {55, TARGETS_CHAIN, 0, 0, 5, 15, PLACE_NONE, 11, 0, kShowsEvery, false, 47},
    {56, TARGETS_FIRST, 1, 0, 0, 0, PLACE_NONE, 5, 0, 0, true, 48},
    {57, TARGETS_ALL, 1, 0, 0, 0, PLACE_POINT, 11, 0, 0, false, 48},
    {58, TARGETS_FIRST, 1, 0, 0, 0, PLACE_NONE, 5, 0, 0, true, 48},
    {59, TARGETS_FIRST, 1, 0, 0, 0, PLACE_NONE, 5, 0, 0, true, 49},
    {60, TARGETS_ALL, 1, 0, 0, 0, PLACE_NONE, 11, 0, 0, false, 48},
    {63, TARGETS_FIRST, 1, 0, 0, 0, PLACE_NONE, kHitNotSet, 0, kShowsNone, true, 29},
};
constexpr SkillStartRow kPlainHitRow = {-1,         TARGETS_ALL, 1, 0, 0,     1,
                                        PLACE_NONE, 11,          0, 0, false, kNoSound};

const SkillStartRow& StartRowOf(int skill) {
    for (const SkillStartRow& row : kStartRows)
        if (row.skill == skill) return row;
    return kPlainHitRow;
}

// Kinds whose picture is particles only carry no effect set.
bool CarriesSet(SkillEffectGroup group) {
    return group != SKILL_GROUP_STREAK && group != SKILL_GROUP_FLASH &&
           group != SKILL_GROUP_FIRE_BOLT && group != SKILL_GROUP_PLAIN_HIT;
}

constexpr float kDegToRad = 0.01745f;
constexpr float kTurnRadians = 6.28319f;
constexpr int kGridSide = 9;
constexpr int kGridPoints = kGridSide * kGridSide;
constexpr float kGridStepOfRadius = 0.1666667f;
constexpr int kGridShuffleRounds = 30, kGridShuffleSwaps = 5;
constexpr int kGridDelayBound = 50;
constexpr float kLineStepScale = 0.0625f;
constexpr float kLineStepLength = 50.0f;
constexpr float kMeteorLead = 50.0f; // moves of a meteor before it reaches its point

// ---- Helpers -------------------------------------------------------------------------------
WORD SlotOf(WORD id) {
    const WORD slot = ActorSlotFind(id);
    return slot >= 1 && slot < kActorSlots ? slot : kActorNone;
}

// The distance straight down from (x, y, 500) to the ground, kTerrainNoGround without one.
float GroundDistance(float x, float y) {
    return TerrainGetGroundDistance(x, y, 500.0f);
}

// An offset drawn from -radius up to radius - 1. The generator draws below at most 65535, so
// an area wider than that is drawn in two parts (which half, then where in it); a single draw
// would give 0 every time and put every instance on the same corner.
int AreaOffset(int radius) {
    if (2 * radius <= 65535) return RandomInt(2 * radius) - radius;
    const int half = RandomInt(2);
    return half * radius + RandomInt(radius) - radius;
}

float RandomTurn() {
    return static_cast<float>(RandomInt(1200) - 600) * 0.1f * kDegToRad;
}

void HitTimerSet(WORD slot, int ticks) {
    if (ticks == kHitNotSet) return;
    if (ActorRecord* a = ActorAt(slot)) a->m_iHitTimer = ticks;
}

// The lists one start gives all its records.
struct TargetList {
    WORD num = 0;
    WORD slots[kSkillEffectListRoom] = {};
    WORD values[kSkillEffectListRoom] = {};
};

// The first free slot at or after `from`, or -1.
int FreeSlotFrom(int from) {
    for (int s = from; s < kSkillEffectSlots; ++s)
        if (!aSkillEffects[s].m_bUsed) return s;
    return -1;
}

// A record in the slot, cleared and filled with what every kind gets.
SkillEffectRecord& RecordStart(int slot, WORD skill, WORD caster, const TargetList& list) {
    SkillEffectRecord& r = aSkillEffects[slot];
    memset(&r, 0, sizeof r);
    r.m_bUsed = 1;
    r.m_iSet = -1;
    r.m_wSkill = skill;
    r.m_wCaster = caster;
    r.m_wTargetNum = list.num;
    memcpy(r.m_wTargets, list.slots, sizeof r.m_wTargets);
    memcpy(r.m_wValues, list.values, sizeof r.m_wValues);
    r.m_iBoltClock = -1;
    return r;
}

// Skill 48's points: a 9 x 9 grid of offsets a sixth of the radius apart, from -4.5 to +3.5
// steps, shuffled by 150 exchanges.
void GridBuild(int radius, int grid[kGridPoints][2]) {
    const float s = static_cast<float>(radius) * kGridStepOfRadius;
    for (int i = 0; i < kGridSide; ++i)
        for (int j = 0; j < kGridSide; ++j) {
            grid[i * kGridSide + j][0] = static_cast<int>((static_cast<float>(i) - 4.5f) * s);
            grid[i * kGridSide + j][1] = static_cast<int>((static_cast<float>(j) - 4.5f) * s);
        }
    for (int round = 0; round < kGridShuffleRounds; ++round)
        for (int k = 0; k < kGridShuffleSwaps; ++k) {
            const int a = RandomInt(kGridPoints), b = RandomInt(kGridPoints);
            for (int c = 0; c < 2; ++c) {
                const int t = grid[a][c];
                grid[a][c] = grid[b][c];
                grid[b][c] = t;
            }
        }
}

// Heights of skills 48 and 49: on the ground, or 0 where there is none.
float GroundHeightOrZero(float x, float y) {
    const float d = GroundDistance(x, y);
    return d >= kTerrainNoGround ? 0.0f : 499.5f - d;
}

} // namespace

D3DXMATRIX SkillEffectRandomTurn() {
    const float a = RandomTurn(), b = RandomTurn(), c = RandomTurn();
    D3DXMATRIX rx, ry, rz, m;
    D3DXMatrixRotationX(&rx, a);
    D3DXMatrixRotationY(&ry, b);
    D3DXMatrixRotationZ(&rz, c);
    D3DXMatrixMultiply(&m, &rx, &ry);
    D3DXMatrixMultiply(&m, &m, &rz);
    return m;
}

D3DXVECTOR3 SkillEffectTurned(const D3DXMATRIX& m, float x, float y, float z) {
    const D3DXVECTOR3 v(x, y, z);
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &v, &m);
    return out;
}

SkillEffectGroup SkillEffectGroupOf(int skill) {
    switch (skill) {
    case 42:
    case 48:
    case 49:
    case 57:
    case 100:
        return SKILL_GROUP_GROUND_SET;
    case 18:
    case 44:
    case 51:
    case 53:
    case 54:
    case 56:
    case 58:
    case 59:
        return SKILL_GROUP_TARGET_SET;
    case 45:
    case 47:
    case 52:
    case 60:
        return SKILL_GROUP_CASTER_SET;
    case 20:
    case 63:
        return SKILL_GROUP_SILENT_SET;
    case 41:
        return SKILL_GROUP_STREAK;
    case 43:
        return SKILL_GROUP_FLASH;
    case 46:
        return SKILL_GROUP_FIRE_BOLT;
    case 50:
        return SKILL_GROUP_METEOR;
    case 55:
        return SKILL_GROUP_CHAIN;
    default:
        return SKILL_GROUP_PLAIN_HIT;
    }
}

int SkillEffectDarkens(int skill) {
    const SkillEffectGroup group = SkillEffectGroupOf(skill);
    return group != SKILL_GROUP_SILENT_SET && group != SKILL_GROUP_PLAIN_HIT &&
           skill != kLogOutSkill;
}

void SkillEffectStart(WORD caster, WORD skill, WORD level, WORD x, WORD y, WORD radius, WORD count,
                      const WORD* ids, const WORD* values) {
    const SkillStartRow& row = StartRowOf(skill);
    const SkillEffectGroup group = SkillEffectGroupOf(skill);
    const int n = ids && values ? (count < kSkillEffectTargets ? count : kSkillEffectTargets) : 0;
    const WORD casterSlot = SlotOf(caster);
    const WORD firstSlot = n > 0 ? SlotOf(ids[0]) : kActorNone;
    const float px = static_cast<float>(x), py = static_cast<float>(y);

    // Skill 49 runs a line toward the first target and needs it as the one-target kinds do.
    if (row.place == PLACE_LINE && firstSlot == kActorNone) return;
    TargetList list;
    int records = row.records + row.recordsPerLevel * level;
    switch (row.targets) {
    case TARGETS_FIRST:
        // Aimed at one target: with it gone there is nothing to show, and nothing starts.
        if (firstSlot == kActorNone) return;
        list.num = 1;
        list.slots[0] = firstSlot;
        list.values[0] = values[0];
        break;
    case TARGETS_ALL:
        for (int i = 0; i < n; ++i) {
            const WORD slot = SlotOf(ids[i]);
            if (slot == kActorNone) continue;
            list.slots[list.num] = slot;
            list.values[list.num] = values[i];
            ++list.num;
            HitTimerSet(slot, row.hit);
        }
        break;
    case TARGETS_CHAIN:
        list.num = 1;
        list.slots[0] = casterSlot;
        for (int i = 0; i < n; ++i) {
            const WORD slot = SlotOf(ids[i]);
            list.slots[list.num] = slot;
            list.values[list.num] = slot == kActorNone ? 0 : values[i];
            ++list.num;
            HitTimerSet(slot, row.hit);
        }
        records = n;
        break;
    }

    // The line runs from the caster. A caster that is not on the map has no position to
    // start from: the line then starts at the target itself, so that the flames still play
    // and the values still show.
    D3DXVECTOR3 lineFrom(0, 0, 0), lineStep(0, 0, 0);
    if (row.place == PLACE_LINE) {
        const ActorRecord* target = ActorAt(list.slots[0]);
        const ActorRecord* from = ActorAt(casterSlot);
        if (!from) from = target;
        const float dx = target->m_fX - from->m_fX, dy = target->m_fY - from->m_fY;
        const float length = std::sqrt(dx * dx + dy * dy);
        float angle = 0.0f;
        if (length >= 0.001f) {
            float ratio = dx / length;
            ratio = ratio > 1.0f ? 1.0f : (ratio < -1.0f ? -1.0f : ratio);
            angle = std::acos(ratio);
            if (dy < 0.0f) angle = kTurnRadians - angle;
        }
        D3DXMATRIX turn;
        D3DXMatrixRotationZ(&turn, angle);
        lineStep = SkillEffectTurned(turn, kLineStepLength, 0.0f, 0.0f);
        lineStep.x *= kLineStepScale, lineStep.y *= kLineStepScale, lineStep.z *= kLineStepScale;
        lineFrom = D3DXVECTOR3(from->m_fX, from->m_fY, 0.0f);
    }

    int grid[kGridPoints][2];
    if (row.place == PLACE_GRID) GridBuild(radius, grid);
    D3DXMATRIX meteorTurn;
    D3DXMatrixIdentity(&meteorTurn);
    if (row.place == PLACE_METEOR) meteorTurn = SkillEffectRandomTurn();
    // Each record of a one-target kind writes its own hit time; the last write is the one
    // that stays.
    if (row.targets == TARGETS_FIRST && records > 0)
        HitTimerSet(firstSlot, row.hit + row.hitStep * (records - 1));

    // The plain-hit start names no set, also for an id whose update would play one (100, the
    // log-out effect's, when the server reports it as a skill): that record then ends on its
    // first update and shows its values, instead of playing a set at no place of its own.
    const int set = CarriesSet(group) && &row != &kPlainHitRow ? SkillEffectSet(skill) : -1;
    int slot = -1;
    for (int i = 0; i < records; ++i) {
        slot = FreeSlotFrom(slot + 1);
        if (slot < 0) break;
        SkillEffectRecord& r = RecordStart(slot, skill, casterSlot, list);
        r.m_iSet = set;
        r.m_iLife = row.life;
        r.m_iDelay = row.delayStep == kDelayRandom ? 0 : row.delayStep * i;
        if (row.keepsFirst) r.m_wTarget = firstSlot;
        const int shows = row.shows == kShowsLast ? records - 1 : row.shows;
        r.m_bShowHits = row.shows == kShowsEvery || i == shows;
        switch (row.place) {
        case PLACE_SCATTER: {
            const float sx = px + static_cast<float>(AreaOffset(radius));
            const float sy = py + static_cast<float>(AreaOffset(radius));
            const float jitter = static_cast<float>(RandomInt(100) - 50) * 0.1f;
            r.m_vPos = D3DXVECTOR3(sx, sy, 502.0f - GroundDistance(sx, sy) + jitter);
            break;
        }
        case PLACE_GRID: {
            const float gx = px + static_cast<float>(grid[i][0]);
            const float gy = py + static_cast<float>(grid[i][1]);
            r.m_vPos = D3DXVECTOR3(gx, gy, GroundHeightOrZero(gx, gy));
            r.m_iDelay = RandomInt(kGridDelayBound);
            break;
        }
        case PLACE_LINE: {
            const float k = static_cast<float>(i + 1);
            const float lx = lineFrom.x + k * lineStep.x, ly = lineFrom.y + k * lineStep.y;
            r.m_vPos = D3DXVECTOR3(lx, ly, GroundHeightOrZero(lx, ly));
            break;
        }
        case PLACE_METEOR: {
            const float mx = px + static_cast<float>(AreaOffset(radius));
            const float my = py + static_cast<float>(AreaOffset(radius));
            const D3DXVECTOR3 ground(mx, my, 500.1f - GroundDistance(mx, my));
            const float speed = static_cast<float>(RandomInt(10) + 6) * 0.1f;
            const D3DXVECTOR3 d = SkillEffectTurned(meteorTurn, 0.0f, 0.0f, speed);
            r.m_vStep = D3DXVECTOR3(-d.x, -d.y, -d.z);
            r.m_vPos = D3DXVECTOR3(ground.x + kMeteorLead * d.x, ground.y + kMeteorLead * d.y,
                                   ground.z + kMeteorLead * d.z);
            break;
        }
        case PLACE_POINT:
            r.m_vPos = D3DXVECTOR3(px, py, 502.0f - GroundDistance(px, py));
            break;
        case PLACE_NONE:
            break;
        }
        if (row.targets == TARGETS_CHAIN) {
            r.m_wTarget = static_cast<WORD>(i);
            r.m_wTargetNum = static_cast<WORD>(n);
        }
        SkillEffectQuadsReset(slot);
    }
    if (row.sound != kNoSound) stSkillEffectCalls.m_pSoundPlay(row.sound, 0);
}

void LogOutEffectStart(float x, float y, float z) {
    EffectSpriteSetLoad(kLogOutSkill);
    const int slot = FreeSlotFrom(0);
    if (slot < 0) return;
    SkillEffectRecord& r = RecordStart(slot, kLogOutSkill, 0, TargetList{});
    r.m_iSet = SkillEffectSet(kLogOutSkill);
    r.m_vPos = D3DXVECTOR3(x, y, z);
    SkillEffectQuadsReset(slot);
}

// ---- Slot services -----------------------------------------------------------------------------
void SkillEffectQuadsReset(int slot) {
    if (slot < 0 || slot >= kSkillEffectSlots) return;
    SkillEffectRecord& r = aSkillEffects[slot];
    for (int layer = 0; layer < 4; ++layer)
        for (SpriteVertex& v : r.m_LayerQuad[layer]) {
            v.x = v.y = v.z = 0.0f;
            v.nx = v.ny = 0.0f;
            v.nz = 1.0f;
        }
}

namespace {

// The set as the effects read it, or an empty view when it cannot play.
SpriteSetView UsableSet(int set) {
    const SpriteSetView view = EffectSpriteSet(set);
    if (!view.m_pIndex || !view.m_pFrames || !(view.m_fTexW > 0.0f) || !(view.m_fTexH > 0.0f))
        return SpriteSetView{nullptr, nullptr, 0, -1, 0.0f, 0.0f};
    return view;
}

// The frame of a layer's step, or null for a step past the strip or an entry that names no
// frame of the set (negative, or not below its frame count).
const SpriteFrameRecord* StepFrame(const SpriteSetView& set, int layer, int step) {
    if (step < 0 || step >= kSpriteStripSteps) return nullptr;
    return SpriteSetFrame(set, EffectFrameEntry(layer, step));
}

// White with the alpha: trunc(alpha x 255) in the top byte, the alpha held to 0..1.
DWORD WhiteWithAlpha(float alpha) {
    if (!(alpha > 0.0f)) return 0x00FFFFFFu;
    if (alpha >= 1.0f) return 0xFFFFFFFFu;
    return (static_cast<DWORD>(alpha * 255.0f) << 24) + 0x00FFFFFFu;
}

} // namespace

int SkillEffectFramesAdvance(int slot, int set) {
    if (slot < 0 || slot >= kSkillEffectSlots) return 1;
    const SpriteSetView view = UsableSet(set);
    if (!view.m_pIndex) return 1;
    SkillEffectRecord& r = aSkillEffects[slot];
    for (int layer = 0; layer < kSkillEffectLayers; ++layer) {
        r.m_iFrameTick[layer] += iFrameTicks;
        const SpriteFrameRecord* frame = StepFrame(view, layer, r.m_iFrame[layer]);
        if (!frame) {
            if (layer == 0) return 1;
            continue;
        }
        if (r.m_iFrameTick[layer] < static_cast<int>(frame->m_wDuration)) continue;
        r.m_iFrameTick[layer] = 0;
        const SpriteFrameRecord* next = StepFrame(view, layer, r.m_iFrame[layer] + 1);
        if (next && next->m_wDuration != 0) {
            ++r.m_iFrame[layer];
        } else if (layer == 0) {
            return 1;
        }
    }
    return 0;
}

void SkillEffectQuadsBuild(int slot, int set, const D3DXMATRIX* world) {
    if (slot < 0 || slot >= kSkillEffectSlots) return;
    SkillEffectRecord& r = aSkillEffects[slot];
    for (int32_t& on : r.m_bLayerOn)
        on = 0;
    const SpriteSetView view = UsableSet(set);
    if (!view.m_pIndex || !world) return;
    for (int layer = 0; layer < kSkillEffectLayers; ++layer) {
        const SpriteFrameRecord* frame = StepFrame(view, layer, r.m_iFrame[layer]);
        if (!frame) continue;
        SpriteVertex* quad = r.m_LayerQuad[layer];
        float alpha = 1.0f;
        int32_t additive = 0;
        if (SpriteQuadBuild(frame, view.m_fTexW, view.m_fTexH, 0.0f, 0.0f, 0.0f, 0.0f, layer,
                            r.m_iFrame[layer], r.m_iFrameTick[layer], 9999, quad, &alpha,
                            &additive) <= 0)
            continue;
        const DWORD colour = WhiteWithAlpha(alpha);
        for (int k = 0; k < 4; ++k) {
            const D3DXVECTOR3 p(quad[k].x, quad[k].y, quad[k].z);
            D3DXVECTOR3 moved;
            D3DXVec3TransformCoord(&moved, &p, world);
            quad[k].x = moved.x, quad[k].y = moved.y, quad[k].z = moved.z;
            quad[k].color = colour;
        }
        r.m_bLayerOn[layer] = 1;
    }
}
