// The actors' sprite quads and the cast markers of each play frame.
#include "world/actor_sprite.h"

#include "shell/random.h"
#include "shell/state.h"
#include "world/actor.h"
#include "world/actor_motion.h"
#include "world/actor_update.h"
#include "world/effect_presets.h"
#include "world/follow_camera.h"
#include "world/sprite_set.h"
#include "world/world.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

constexpr float kDegToRad = 3.14159f / 180.0f;
constexpr float kActorMarkerTurn = 2.0f; // degrees a frame count, markers on actors
constexpr float kAreaMarkerTurn = 0.5f;  // degrees a frame count, markers on ground areas
constexpr int32_t kMarkerArea = 2;
constexpr float kShadeUnit = 0.003921569f * 0.5f; // ground darkness to lost brightness
constexpr float kShadowLift = 0.1f;               // the shadow's height over the ground, per width
constexpr float kShadowMargin = 0.5f;
constexpr float kOutlineGrow = 1.5f;
constexpr int kNeverBuilt = -1; // no step is ever -1, so every quad is built anew
constexpr int kMaxWhole = 1 << 30;
const D3DXVECTOR3 kHeadPoint(2.5f, 0.0f, 6.5f);  // in sprite space, over the figure
const D3DXVECTOR3 kFootPoint(2.5f, 0.0f, -1.0f); // under it
const float kMarkerActorUV[4] = {1.0f / 255, 1.0f / 255, 64.0f / 255, 64.0f / 255};
const float kMarkerAreaUV[4] = {1.0f / 255, 99.0f / 255, 128.0f / 255, 226.0f / 255};

// The status bits that tint, in the order their tints are added.
constexpr WORD kTintOrder[] = {
    STATUS_HELD_FLICKER, STATUS_HELD_OUTLINE, STATUS_GREEN, STATUS_GREY,  STATUS_YELLOW,
    STATUS_ROSE,         STATUS_VIOLET,       STATUS_FADED, STATUS_GHOST, STATUS_TRANSLUCENT};

// A step position or tick count as the whole number it is used as: truncated toward zero and
// held to 0.. a large bound, so that no value of the record converts out of range.
int Whole(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= static_cast<float>(kMaxWhole)) return kMaxWhole;
    return static_cast<int>(v);
}

// One colour channel on the 0..255 scale, truncated into its byte: a value past either end
// (or none at all) can never reach into the neighbouring channel.
DWORD Channel(float v) {
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return static_cast<DWORD>(v);
}

DWORD Argb(float a, float r, float g, float b) {
    return Channel(a) << 24 | Channel(r) << 16 | Channel(g) << 8 | Channel(b);
}

// The four corners of a quad get the cell's texture coordinates, in the order of every sprite
// quad: right top, left top, right bottom, left bottom. uv is u0, v0, u1, v1.
void QuadCell(SpriteVertex quad[4], const float uv[4]) {
    const float u[4] = {uv[2], uv[0], uv[2], uv[0]}, v[4] = {uv[1], uv[1], uv[3], uv[3]};
    for (int k = 0; k < 4; ++k)
        quad[k].u = u[k], quad[k].v = v[k];
}

void QuadColour(SpriteVertex quad[4], DWORD colour) {
    for (int k = 0; k < 4; ++k)
        quad[k].color = colour;
}

void CellUV(int cell, float uv[4]) {
    const ExtEffectCell& c = aExtEffectActorCells[cell];
    constexpr float size = static_cast<float>(kExtEffectAtlasSize);
    uv[0] = float(c.x) / size, uv[1] = float(c.y) / size;
    uv[2] = float(c.x + c.w) / size, uv[3] = float(c.y + c.h) / size;
}

// The actor's matrix: the camera-facing turn, then the move to its place (row vectors).
struct ActorMatrix {
    const D3DXMATRIX& turn;
    float x, y, z;
    void Apply(float px, float py, float pz, SpriteVertex* out) const {
        out->x = px * turn._11 + py * turn._21 + pz * turn._31 + turn._41 + x;
        out->y = px * turn._12 + py * turn._22 + pz * turn._32 + turn._42 + y;
        out->z = px * turn._13 + py * turn._23 + pz * turn._33 + turn._43 + z;
    }
    D3DXVECTOR3 Point(const D3DXVECTOR3& p) const {
        SpriteVertex v;
        Apply(p.x, p.y, p.z, &v);
        return D3DXVECTOR3(v.x, v.y, v.z);
    }
};

// What one actor's pass carries from layer to layer.
struct ActorBuild {
    ActorRecord* actor;
    ActorMatrix w;
    float mean[4];          // the colour sum over its count: alpha, red, green, blue
    SpriteVertex main[4];   // the main layer's quad in sprite space
    bool mainBuilt = false; // a main layer was built this frame
    float shadowHalf = 0.0f;

    // Builds the frame into draw position pos; its result (0: nothing was built).
    int Layer(int pos, const SpriteFrameRecord* frame, float texW, float texH, float ox, float oy,
              float du, float dv, int step, int ticks, SpriteVertex local[4]) {
        float alpha = 1.0f;
        int32_t additive = 0;
        const int result = SpriteQuadBuild(frame, texW, texH, ox, oy, du, dv, pos, step, ticks,
                                           kNeverBuilt, local, &alpha, &additive);
        if (!result) return 0;
        SpriteVertex* quad = actor->m_LayerQuad[pos];
        const float a = alpha < 1.0f ? alpha : 1.0f;
        const DWORD colour = Argb(a * mean[0], a * mean[1], a * mean[2], a * mean[3]);
        for (int k = 0; k < 4; ++k) {
            w.Apply(local[k].x, local[k].y, local[k].z, &quad[k]);
            quad[k].u = local[k].u, quad[k].v = local[k].v;
            quad[k].color = colour;
        }
        actor->m_bLayerOn[pos] = 1;
        actor->m_bLayerAdd[pos] = additive;
        return result;
    }
    // The layer becomes the main one: it gives the centre (and may give the outline).
    void Main(int pos, const SpriteVertex local[4]) {
        actor->m_iMainLayer = pos;
        const SpriteVertex* q = actor->m_LayerQuad[pos];
        actor->m_vCenter = D3DXVECTOR3((q[0].x + q[1].x + q[2].x + q[3].x) * 0.25f,
                                       (q[0].y + q[1].y + q[2].y + q[3].y) * 0.25f,
                                       (q[0].z + q[1].z + q[2].z + q[3].z) * 0.25f);
        for (int k = 0; k < 4; ++k)
            main[k] = local[k];
        mainBuilt = true;
    }
    void ShadowWidth(const SpriteVertex local[4]) {
        for (int k = 0; k < 4; ++k)
            shadowHalf = std::max(shadowHalf, std::fabs(local[k].y));
    }
};

// ---- Colour ------------------------------------------------------------------------------------
struct ColourSum {
    float a = 0, r = 0, g = 0, b = 0;
    int n = 0;
    void Add(const ActorTint& t) { a += t.a, r += t.r, g += t.g, b += t.b, ++n; }
};

ColourSum ActorColourSum(ActorRecord* a) {
    ColourSum sum;
    if (a->m_fFade < 1.0f) {
        a->m_fFade += kActorFadeStep;
        sum.Add(ActorTint{a->m_fFade * 255.0f, 255.0f, 255.0f, 255.0f});
    }
    if (a->m_iHitFlash > 0) {
        --a->m_iHitFlash;
        sum.Add(stHitFlashTint);
    }
    if (a->m_wStatus != 0)
        for (WORD bit : kTintOrder) {
            if (!(a->m_wStatus & bit)) continue;
            if (bit == STATUS_HELD_FLICKER && RandomInt(2) != 0) continue; // half of the frames
            sum.Add(aStatusTint[std::countr_zero(static_cast<unsigned>(bit))]);
        }
    return sum;
}

// The brightness follows the darkness of the ground under the actor by 0.05 a frame.
void ActorShadeStep(ActorRecord* a) {
    float target = 1.0f - static_cast<float>(a->m_iGroundShade) * kShadeUnit;
    if (target < 0.0f) target = 0.0f;
    if (a->m_fShade > target + kActorFadeStep)
        a->m_fShade -= kActorFadeStep;
    else if (a->m_fShade < target - kActorFadeStep)
        a->m_fShade += kActorFadeStep;
}

// ---- Layers by kind
// ------------------------------------------------------------------------------
void MonsterLayers(ActorBuild& b) {
    ActorRecord* a = b.actor;
    const SpriteSetView set = MonsterSpriteSet(a->m_iType);
    if (!set.m_pIndex || !set.m_pFrames || !(set.m_fTexW > 0.0f) || !(set.m_fTexH > 0.0f)) return;
    for (int l = 0; l < kActorLayers; ++l) {
        const int step = Whole(a->m_fFrame[l]);
        const SpriteFrameRecord* f =
            SpriteSetFrame(set, MonsterFrameEntry(a->m_iDir4, l, a->m_iMotion, step));
        SpriteVertex local[4];
        const int r = b.Layer(l, f, set.m_fTexW, set.m_fTexH, 0, 0, 0, 0, step,
                              Whole(a->m_fFrameTick[l]), local);
        if (!r) continue;
        b.ShadowWidth(local);
        if (l == 0 || r == 1) b.Main(l, local);
    }
}

void NpcLayers(ActorBuild& b) {
    ActorRecord* a = b.actor;
    const SpriteSetView set = NpcSpriteSet(a->m_iType);
    if (!set.m_pIndex || !set.m_pFrames || set.m_iTex < 0) return;
    const int step = Whole(a->m_fFrame[0]);
    const SpriteFrameRecord* f = SpriteSetFrame(set, NpcFrameEntry(a->m_iDir4, a->m_iType, step));
    SpriteVertex local[4];
    if (!b.Layer(0, f, set.m_fTexW, set.m_fTexH, 0, 0, 0, 0, step, Whole(a->m_fFrameTick[0]),
                 local))
        return;
    b.Main(0, local);
    b.ShadowWidth(local);
}

void PlayerLayers(ActorBuild& b) {
    ActorRecord* a = b.actor;
    const int motion = a->m_iMotion;
    const PlayerLayerRow* row =
        PlayerLayerOrder(a->m_iHelmet, PlayerLayerCode(motion, a->m_iDir8, a->m_iDir4));
    // The whole row is copied, padded with "nothing": a shorter order than last frame's never
    // leaves last frame's parts in the positions it does not fill.
    for (int p = 0; p < kActorLayers; ++p)
        a->m_iLayerPart[p] = row && p < kLayerOrderLen ? int32_t{(*row)[p]} : int32_t{PART_NONE};
    a->m_iMainLayer = 0;
    if (!row) return;

    const int d = SpriteDirForMotion(motion, a->m_iDir8, a->m_iDir4);
    const int helmetRow = a->m_iHelmet >= 0 && a->m_iHelmet < kHelmetRows ? a->m_iHelmet : 0;
    const SpriteSetView bodySet = BodySpriteSet(a->m_iBody);
    const int bodyStep = Whole(a->m_fFrame[LAYER_BODY]);
    // Head, tail and helmet hang on the body's current frame, whatever its place in the order.
    const SpriteFrameRecord* body = SpriteSetFrame(bodySet, BodyFrameEntry(d, motion, bodyStep));
    const int weapon = a->m_iWeapon;
    const bool weaponShown =
        weapon > 0 &&
        (motion > 10 || (weapon == 6 && (motion == MOTION_CAST || motion == MOTION_ACTION)));
    for (int p = 0; p < kActorLayers; ++p) {
        SpriteVertex local[4];
        auto neckPart = [&](const SpriteSetView& set, int layer, float du, float dv) {
            const int step = Whole(a->m_fFrame[layer]);
            b.Layer(p, SpriteSetFrame(set, BodyFrameEntry(d, motion, step)), set.m_fTexW,
                    set.m_fTexH, body->m_fPivotX, body->m_fPivotY, du, dv, step,
                    Whole(a->m_fFrameTick[layer]), local);
        };
        float du = 0.0f, dv = 0.0f;
        switch (a->m_iLayerPart[p]) {
        case PART_BODY:
            if (!(bodySet.m_fTexW > 0.0f)) break;
            if (b.Layer(p, body, bodySet.m_fTexW, bodySet.m_fTexH, 0, 0, 0, 0, bodyStep,
                        Whole(a->m_fFrameTick[LAYER_BODY]), local)) {
                b.Main(p, local);
                b.ShadowWidth(local);
            }
            break;
        case PART_HEAD:
            if (!body) break;
            HeadColorOffset(a->m_iHead, a->m_iHeadColor, &du, &dv);
            neckPart(HeadSpriteSet(a->m_iHead), LAYER_HEAD, du, dv);
            break;
        case PART_TAIL:
            if (!body || !aHelmetShowsTail[helmetRow]) break;
            TailColorOffset(a->m_iHead, a->m_iHeadColor, &du, &dv);
            neckPart(TailSpriteSet(a->m_iHead), LAYER_TAIL, du, dv);
            break;
        case PART_WEAPON:
            if (weaponShown) {
                const SpriteSetView set = WeaponSpriteSet(a->m_iBody, weapon);
                const int step = Whole(a->m_fFrame[LAYER_WEAPON]);
                b.Layer(p, SpriteSetFrame(set, BodyFrameEntry(d, motion, step)), set.m_fTexW,
                        set.m_fTexH, 0, 0, 0, 0, step, Whole(a->m_fFrameTick[LAYER_WEAPON]), local);
            }
            break;
        case PART_HELMET:
            if (a->m_iHelmet > 0 && body) {
                const SpriteSetView set = HelmetSpriteSet(a->m_iHelmet);
                const SpriteFrameRecord* f = SpriteSetFrame(
                    set, HelmetFrameEntry(a->m_iHelmet, motion, a->m_iDir8, a->m_iDir4));
                b.Layer(p, f, set.m_fTexW, set.m_fTexH, body->m_fAttachX, body->m_fAttachY, 0, 0, 0,
                        0, local);
            }
            break;
        default: // nothing, or a position the order leaves empty
            break;
        }
    }
}

// ---- Outline, shadow, emotion and anchors
// -------------------------------------------------------- An enlarged copy of the main layer in
// front of the figure: half again as wide about the figure's axis and half again as tall from its
// feet.
void OutlineBuild(ActorBuild& b) {
    ActorRecord* a = b.actor;
    const float half = (b.main[0].y - b.main[1].y) * 0.5f * kOutlineGrow;
    for (int k = 0; k < 4; ++k)
        b.w.Apply(kOutlineDepth, k % 2 == 0 ? half : -half, b.main[k].z * kOutlineGrow,
                  &a->m_OutlineQuad[k]);
    QuadColour(a->m_OutlineQuad, dwOutlineColor);
    a->m_bOutline = 1;
}

// A square flat on the ground under the actor, a little wider than its widest layer.
void ShadowBuild(ActorBuild& b) {
    ActorRecord* a = b.actor;
    const float m = b.shadowHalf;
    const float half = m > 0.0f ? m + kShadowMargin : kShadowDefaultHalf;
    const float lift = m > 0.0f ? kShadowLift * m : kShadowLift;
    const float corner[4][2] = {{half, half}, {-half, half}, {half, -half}, {-half, -half}};
    for (int k = 0; k < 4; ++k) {
        a->m_ShadowQuad[k].x = corner[k][0] + a->m_fX;
        a->m_ShadowQuad[k].y = corner[k][1] + a->m_fY;
        a->m_ShadowQuad[k].z = lift + a->m_fZ;
    }
    QuadColour(a->m_ShadowQuad, (a->m_dwTint & 0xFF000000u) | 0xFFFFFFu);
}

void EmotionBuild(ActorBuild& b) {
    ActorRecord* a = b.actor;
    for (int32_t& on : a->m_bEmotionQuadOn)
        on = 0;
    if (a->m_iEmotion < 1 || a->m_iEmotion > kEmotions) return;
    const SpriteSetView set = EmotionSpriteSet(a->m_iEmotion);
    for (int t = 0; t < kEmotionTracks; ++t) {
        const int step = a->m_iEmotionFrame[t];
        const SpriteFrameRecord* f = SpriteSetFrame(set, EmotionFrameEntry(a->m_iEmotion, t, step));
        SpriteVertex local[4];
        float alpha = 1.0f;
        int32_t additive = 0;
        if (!SpriteQuadBuild(f, set.m_fTexW, set.m_fTexH, 0, kEmotionOffsetY, 0, 0, t, step,
                             std::max(a->m_iEmotionTick[t], 0), kNeverBuilt, local, &alpha,
                             &additive))
            continue;
        SpriteVertex* quad = a->m_EmotionQuad[t];
        for (int k = 0; k < 4; ++k) {
            b.w.Apply(local[k].x, local[k].y, local[k].z, &quad[k]);
            quad[k].u = local[k].u, quad[k].v = local[k].v;
        }
        QuadColour(quad, Channel(alpha * 255.0f) << 24 | 0xFFFFFFu);
        a->m_bEmotionQuadOn[t] = 1;
    }
}

} // namespace

void ActorShadowOutlineUVSet(ActorRecord* actor) {
    if (!actor) return;
    float uv[4];
    CellUV(EXT_CELL_SHADOW, uv);
    QuadCell(actor->m_ShadowQuad, uv);
    CellUV(EXT_CELL_OUTLINE, uv);
    QuadCell(actor->m_OutlineQuad, uv);
}

void TargetMarkersBuild() {
    const int count = std::clamp(iTargetMarkerNum, 0, kTargetMarkers);
    for (int i = 0; i < count; ++i) {
        TargetMarkerRecord* m = TargetMarkerAt(i);
        if (!m) continue;
        const bool area = m->m_iType == kMarkerArea;
        const float degrees = area ? kAreaMarkerTurn * static_cast<float>(iFrameCount720)
                                   : kActorMarkerTurn * static_cast<float>(iFrameCount);
        const float cs = cosf(degrees * kDegToRad), sn = sinf(degrees * kDegToRad);
        const float s = m->m_fSize;
        const float corner[4][2] = {{s, s}, {-s, s}, {s, -s}, {-s, -s}};
        for (int k = 0; k < 4; ++k) {
            const float x = corner[k][0], y = corner[k][1];
            m->m_aQuad[k].x = x * cs - y * sn + m->m_vPos.x;
            m->m_aQuad[k].y = x * sn + y * cs + m->m_vPos.y;
            m->m_aQuad[k].z = m->m_vPos.z;
        }
        QuadCell(m->m_aQuad, area ? kMarkerAreaUV : kMarkerActorUV);
        // The colour class is the cast message's byte; one the table does not hold shows as
        // class 0.
        const int colour = m->m_iColor >= 0 && m->m_iColor < kTargetColors ? m->m_iColor : 0;
        QuadColour(m->m_aQuad, aTargetColor[colour]);
    }
}

void ActorSpriteBuild(int slot) {
    ActorRecord* a = ActorAt(slot);
    if (!a || a->m_bUsed == 0) return;
    if (a->m_bPresent == 0) { // leaving, or an afterimage: it only fades
        ActorFadeOutStep(a);
        return;
    }
    ActorBuild b{a, ActorMatrix{matBillboard, a->m_fX, a->m_fY, a->m_fZ}, {}, {}};

    ColourSum sum = ActorColourSum(a);
    if (a->m_wStatus2 & STATUS2_AFTERIMAGE && iFrameCount % 3 == 0) ActorAfterimageSpawn(slot);
    if (a->m_wStatus2 & STATUS2_SPARKLES) FxColourSparkles(a->m_vCenter, 1);
    if (sum.n == 0) sum = ColourSum{255.0f, 255.0f, 255.0f, 255.0f, 1};
    ActorShadeStep(a);
    if (a->m_fShade < 1.0f) {
        sum.r *= a->m_fShade;
        sum.g *= a->m_fShade;
        sum.b *= a->m_fShade;
    }
    const float n = static_cast<float>(sum.n);
    b.mean[0] = sum.a / n, b.mean[1] = sum.r / n, b.mean[2] = sum.g / n, b.mean[3] = sum.b / n;
    a->m_dwTint = Argb(b.mean[0], b.mean[1], b.mean[2], b.mean[3]);

    a->m_bOutline = 0;
    a->m_iMainLayer = 0;
    for (int l = 0; l < kActorLayers; ++l)
        a->m_bLayerOn[l] = a->m_bLayerAdd[l] = 0;
    switch (a->m_iKind) {
    case ACTOR_MONSTER:
        MonsterLayers(b);
        break;
    case ACTOR_NPC:
        NpcLayers(b);
        break;
    case ACTOR_PLAYER:
        PlayerLayers(b);
        break;
    default:
        break;
    }
    ActorShadowOutlineUVSet(a);
    if (a->m_wStatus & STATUS_HELD_OUTLINE && b.mainBuilt && a->m_iKind != ACTOR_NPC)
        OutlineBuild(b);
    ShadowBuild(b);
    EmotionBuild(b);
    if (a->m_iSpeechTime > 0) --a->m_iSpeechTime;
    a->m_vHead = b.w.Point(kHeadPoint);
    a->m_vHead.z += kActorHeadAnchorLift;
    a->m_vFoot = b.w.Point(kFootPoint);
}

void ActorSpriteUpdate() {
    TargetMarkersBuild();
    if (!pActorTable) return;
    for (int slot = 1; slot < kActorSlots; ++slot)
        ActorSpriteBuild(slot);
}
