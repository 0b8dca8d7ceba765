// The effect presets: one look per routine, each built on a cleared request so that nothing
// an earlier caller set (a followed point, a path, a matrix) leaks into it.
#include "world/effect_presets.h"

#include "engine/camera.h"
#include "engine/engine.h"
#include "shell/random.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "ui/ui.h"
#include "world/actor.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

// The engine's own routines, kept constant so that a redirected table can be set back by assigning
// this one to it. Its order is particle emission, floating number, sound.
const EffectPresetCalls kEffectPresetCallsEngine = {ParticleSystemEmit, FloatingNumbersAdd,
                                                    SoundPlay};
// The table the presets call through. It is writable, so an entry can be replaced to catch
// requests without the engine behind it; Emit, DamageNumberShow and FxGoldBurst call their entry
// with no null test, so the three pointers must stay set.
EffectPresetCalls stEffectPresetCalls = kEffectPresetCallsEngine;

namespace {

// Rounded: 360 of these make 6.282, slightly less than kTurn.
constexpr float kDegToRad = 0.01745f; // the particle system's own degree
// A full turn in radians, used by FxHitBurst to bring an angle back into 0 to one turn.
constexpr float kTurn = 6.28319f;
constexpr int kSoundGoldBurst = 19; // "Skill01.wav"

// The look of a plain burst: everything but where, how many and what varies per call.
// Ranges are {min, max} as the request holds them; one value is {v, v}.
struct PresetLook {
    // Sprite frame within page 0; Request sets that page for every look.
    int32_t frame;
    DWORD billboard, additive, depthTest;
    // World axes with z up. Presets may replace or turn the velocity after the look has been
    // copied, while the acceleration stays as the table gives it.
    float velocity[3], accel[3];
    int32_t velJitter[2], posJitter[2], life[2], size[2];
    int32_t sizeDelta, spin, fadeIn, fadeOut;
    // One colour serves both ends, so a plain look changes over its life through its fades and not
    // through a colour shift. Rows with zeros here for colour or alpha rely on their preset to
    // fill them in before Emit.
    float colour[4]; // start and end
};

// Each value is the row number in kLooks, so the two must be kept in the same order: a look
// inserted here needs its row at the same place. A row missing at the end would still compile and
// give a look of zeros, because kLookCount fixes the array's size.
enum LookId {
    kLookFire,
    kLookBlueGlow,
    kLookFallingSparks,
    kLookImpactSparks,
    kLookColourFountain,
    kLookAmbientFlame,
    kLookAmbientFlameSmall,
    kLookAmbientSmoke,
    kLookAmbientSmokeLarge,
    kLookFountainSpray,
    kLookDriftingDrops,
    kLookBlowingDust,
    kLookGreenGlow,
    kLookColourSparkles,
    kLookSpreadSparks, // the frame-5 spark of a pass
    kLookSpreadPuff,   // and its frame-8 puff
    kLookFallingFlakes,
    kLookDrivingFlakes,
    kLookCursorSparkle,
    kLookCount
};

// clang-format off
constexpr PresetLook kLooks[kLookCount] = {
    // frame  B  A  D  velocity            accel               vel j.     pos j.    life        size        +/-  spin fades    colour
    // FxFireBurst
    {4,       1, 1, 0, {0, 0, 0},          {0, 0, 0},          {5, 15},   {15, 20}, {20, 35},   {20, 40},   3,   10,  5, 8,   {1.0f, 0.6f, 0.3f, 1.0f}},
    // FxBlueGlowBurst
    {0,       1, 1, 0, {0, 0, 0},          {0, 0, 0},          {20, 35},  {5, 10},  {40, 60},   {20, 30},   -2,  10,  2, 15,  {0.4f, 0.6f, 0.8f, 0.7f}},
    // FxFallingSparks
    {24,      1, 1, 1, {0, 0, 0.6f},       {0, 0, -0.05f},     {40, 60},  {2, 5},   {10, 30},   {5, 20},    0,   30,  5, 5,   {0.7f, 0.7f, 0.9f, 0.6f}},
    // FxImpactSparks (colour drawn per emission)
    {1,       1, 1, 1, {0, 0, 0},          {0, 0, 0},          {15, 30},  {2, 5},   {15, 30},   {5, 10},    0,   30,  5, 5,   {0, 0, 0, 1.0f}},
    // FxColourFountain (colour drawn per emission)
    {0,       1, 1, 1, {0, 0, 0},          {0, 0, -0.02f},     {25, 50},  {2, 5},   {40, 60},   {10, 30},   0,   30,  5, 15,  {0, 0, 0, 1.0f}},
    // FxAmbientFlame
    {4,       1, 1, 1, {0, 0, 0.02f},      {0, 0, 0.01f},      {0, 3},    {2, 7},   {15, 20},   {20, 30},   -3,  10,  3, 8,   {1.0f, 0.6f, 0.3f, 1.0f}},
    // FxAmbientFlameSmall
    {4,       1, 1, 1, {0, 0, 0.02f},      {0, 0, 0.01f},      {0, 3},    {0, 3},   {15, 20},   {10, 20},   -3,  10,  3, 8,   {1.0f, 0.6f, 0.3f, 1.0f}},
    // FxAmbientSmoke
    {8,       1, 0, 1, {0, 0, 0.05f},      {0, 0, 0.005f},     {0, 2},    {0, 0},   {60, 60},   {20, 20},   -1,  2,   5, 20,  {0.2f, 0.2f, 0.2f, 0.3f}},
    // FxAmbientSmokeLarge
    {8,       1, 0, 1, {0, 0, 0.06f},      {0, 0, 0.005f},     {0, 2},    {0, 0},   {60, 60},   {40, 40},   -1,  2,   5, 20,  {0.2f, 0.2f, 0.2f, 0.3f}},
    // FxFountainSpray
    {27,      1, 1, 1, {0.12f, 0, 0.5f},   {0, 0, -0.025f},    {1, 5},    {0, 5},   {60, 60},   {5, 10},    10,  15,  0, 5,   {0.6f, 0.6f, 0.9f, 0.9f}},
    // FxDriftingDrops
    {27,      1, 1, 1, {0.2f, -0.025f, -0.1f}, {0, 0, -0.02f}, {1, 2},    {2, 5},   {60, 60},   {5, 15},    2,   15,  0, 5,   {0.3f, 0.3f, 0.5f, 0.3f}},
    // FxBlowingDust (alpha drawn per call)
    {8,       1, 0, 1, {-3.0f, 0, 0},      {0, 0, 0},          {1, 2},    {2, 5},   {60, 60},   {150, 300}, 2,   15,  5, 5,   {0.7f, 0.7f, 0.4f, 0}},
    // FxGreenGlow
    {0,       1, 1, 1, {0, 0, 0},          {0, 0, 0},          {0, 3},    {0, 5},   {25, 25},   {40, 60},   -1,  5,   5, 5,   {0.2f, 0.6f, 0.2f, 0.5f}},
    // FxColourSparkles (colour drawn per emission)
    {1,       1, 1, 1, {0, 0, -0.05f},     {0, 0, 0},          {4, 8},    {2, 10},  {15, 30},   {3, 7},     0,   30,  5, 5,   {0, 0, 0, 0}},
    // FxSpreadSparks, its spark
    {5,       1, 1, 0, {0, 0, 0},          {0, 0, 0},          {1, 5},    {5, 10},  {10, 20},   {10, 20},   -2,  15,  5, 5,   {0.6f, 0.6f, 1.0f, 0.3f}},
    // FxSpreadSparks, its puff
    {8,       1, 1, 0, {0, 0, 0},          {0, 0, 0},          {5, 15},   {5, 10},  {10, 20},   {15, 20},   0,   15,  5, 5,   {0.6f, 0.6f, 1.0f, 0.3f}},
    // FxFallingFlakes (frame 0 or 5)
    {0,       1, 0, 1, {0, 0, 0},          {0, 0, 0},          {1, 5},    {2, 5},   {180, 180}, {4, 7},     0,   30,  5, 5,   {1.0f, 1.0f, 1.0f, 0.7f}},
    // FxDrivingFlakes
    {0,       1, 0, 1, {-1.0f, 0, 0},      {0, 0, 0},          {5, 10},   {2, 5},   {50, 50},   {4, 7},     0,   30,  5, 5,   {1.0f, 1.0f, 1.0f, 0.7f}},
    // FxCursorSparkle (spin drawn per call)
    {28,      1, 0, 0, {0, 0, 0},          {0, 0, 0},          {10, 12},  {0, 0},   {50, 70},   {7, 15},    0,   50,  5, 20,  {1.0f, 1.0f, 1.0f, 0.5f}},
};
// clang-format on

void Copy3(float out[3], const float in[3]) {
    memcpy(out, in, 3 * sizeof(float));
}
void Copy3(float out[3], const D3DXVECTOR3& v) {
    out[0] = v.x, out[1] = v.y, out[2] = v.z;
}
// Gives start and end the same colour. A preset that wants a change over the life writes
// m_colStart and m_colEnd itself.
void Colour(EmitterDesc& d, const float c[4]) {
    memcpy(d.m_colStart, c, sizeof d.m_colStart);
    memcpy(d.m_colEnd, c, sizeof d.m_colEnd);
}

// The shared request, cleared whole: every field a preset does not name is 0.
EmitterDesc& Request() {
    // There is one request for all presets, so this also wipes whatever an earlier reference still
    // points at. Fill it and call Emit before anything else asks for a new one.
    memset(&stEmitterDesc, 0, sizeof stEmitterDesc);
    return stEmitterDesc;
}

// The cleared request filled with a look at a point.
EmitterDesc& Request(LookId id, const D3DXVECTOR3& pos, int count) {
    // The id is used as an index unchecked; it must be below kLookCount.
    const PresetLook& l = kLooks[id];
    EmitterDesc& d = Request();
    d.m_iPage = 0;
    d.m_iFrame = l.frame;
    d.m_bBillboard = l.billboard, d.m_bAdditive = l.additive, d.m_bDepthTest = l.depthTest;
    d.m_iCount = count;
    Copy3(d.m_vPos, pos);
    Copy3(d.m_vVelocity, l.velocity);
    Copy3(d.m_vAccel, l.accel);
    d.m_iVelJitterMin = l.velJitter[0], d.m_iVelJitterMax = l.velJitter[1];
    d.m_iPosJitterMin = l.posJitter[0], d.m_iPosJitterMax = l.posJitter[1];
    d.m_iLifeMin = l.life[0], d.m_iLifeMax = l.life[1];
    d.m_iSizeMin = l.size[0], d.m_iSizeMax = l.size[1];
    d.m_iSizeDelta = l.sizeDelta;
    // Set for all looks alike, so the table has no column for it.
    d.m_bRandomAngle = 1;
    d.m_iSpin = l.spin;
    d.m_iFadeIn = l.fadeIn, d.m_iFadeOut = l.fadeOut;
    // Last of the copies, yet still open to change: callers that draw colour, velocity or place
    // per call overwrite the fields through the returned reference.
    Colour(d, l.colour);
    return d;
}

void Emit() {
    // Sends the shared request as it stands, which is why presets that need no change can ignore
    // the reference Request returned.
    stEffectPresetCalls.m_pEmit(&stEmitterDesc);
}

// Red, green and blue each 0.00 to 0.99, start and end drawn apart; alpha 1.
void RandomRgb(EmitterDesc& d) {
    // Each channel has its own draw, so a particle may start reddish and end bluish. Near-black
    // results such as 0.02, 0.00, 0.05 are possible too.
    for (int c = 0; c < 3; ++c)
        d.m_colStart[c] = RandomInt(100) * 0.01f;
    for (int c = 0; c < 3; ++c)
        d.m_colEnd[c] = RandomInt(100) * 0.01f;
    d.m_colStart[3] = d.m_colEnd[3] = 1.0f;
}

// (x, y) turned about the vertical axis by an angle in radians.
void TurnAboutZ(float v[3], float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    // Both inputs are saved first because v[0] is overwritten before v[1] is worked out from the
    // old x. A quarter turn takes (0.12, 0) to about (0, 0.12); v[2] is not touched.
    const float x = v[0], y = v[1];
    v[0] = x * c - y * s;
    v[1] = x * s + y * c;
}
float RandomDegrees() {
    // The result is in radians despite the name: a draw of 900 is 90.0 degrees and returns about
    // 1.5705. The highest draw, 3599, gives about 6.280, just under a full turn.
    return RandomInt(3600) * 0.1f * kDegToRad;
}

void Matrix(EmitterDesc& d, const D3DXMATRIX& m) {
    // The flag goes with the matrix, since the cleared request has it off. The values are copied,
    // so callers can pass a matrix that lives only for one pass of a loop.
    d.m_bMatrix = 1;
    memcpy(d.m_matTransform, m.m, sizeof d.m_matTransform);
}

// The actor a burst is placed on, or null for a slot without one.
const ActorRecord* BurstActor(int slot) {
    const ActorRecord* a = ActorAt(slot);
    // m_bPresent is not looked at, so an actor that is fading out still gets its burst.
    return a && a->m_bUsed ? a : nullptr;
}
// The actor's centre moved by -0.25 to 0.24 on each axis.
D3DXVECTOR3 NearCentre(const ActorRecord& a) {
    // Works on a copy, so the actor itself does not move. The three axes have separate draws, for
    // example 0, 25 and 49 give -0.25, 0 and +0.24.
    D3DXVECTOR3 p = a.m_vCenter;
    p.x += (RandomInt(50) - 25) * 0.01f;
    p.y += (RandomInt(50) - 25) * 0.01f;
    p.z += (RandomInt(50) - 25) * 0.01f;
    return p;
}
// A particle of one quad given by its four corners.
EmitterDesc& CornerRequest(const D3DXVECTOR3& pos, int frame, int life) {
    // Both corner flags are switched on here, so the caller must follow with Corners, or the quad
    // has no area. Colour is left at zero as well and has to be set.
    EmitterDesc& d = Request();
    d.m_iPage = 0, d.m_iFrame = frame, d.m_iCount = 1;
    d.m_bCorners = 1, d.m_bCornerMove = 1;
    Copy3(d.m_vPos, pos);
    // One exact life instead of a range, because a caller may have sized its corner movement to
    // end on that life.
    d.m_iLifeMin = d.m_iLifeMax = life;
    return d;
}
void Corners(EmitterDesc& d, const float corner[4][3], const float delta[4][3]) {
    // The sizes are taken from the fields: corner and delta are pointers inside this function, and
    // sizeof on them would give the size of a pointer.
    memcpy(d.m_vCorner, corner, sizeof d.m_vCorner);
    memcpy(d.m_vCornerDelta, delta, sizeof d.m_vCornerDelta);
}
// A vector of a drifting path: up to 50 across and 25 up or down.
void PathSwing(float v[3]) {
    // Steps of 0.1: across from -50 to 49.9, and below from -25 to 24.9.
    v[0] = (RandomInt(1000) - 500) * 0.1f;
    v[1] = (RandomInt(1000) - 500) * 0.1f;
    v[2] = (RandomInt(500) - 250) * 0.1f;
}

} // namespace

// ---- Plain bursts -------------------------------------------------------------------------

void FxFireBurst(const D3DXVECTOR3& pos, int count) {
    // One request carries the whole count, so the particles share one look and one colour.
    Request(kLookFire, pos, count);
    Emit();
}

void FxBlueGlowBurst(const D3DXVECTOR3& pos, int count) {
    Request(kLookBlueGlow, pos, count);
    Emit();
}

void FxFallingSparks(const D3DXVECTOR3& pos, int count) {
    Request(kLookFallingSparks, pos, count);
    Emit();
}

void FxImpactSparks(const D3DXVECTOR3& pos, const D3DXVECTOR3& velocity, int count) {
    // One request per particle, because a request holds a single pair of colours and a count above
    // 1 would paint the group alike. A count of zero or less emits nothing.
    for (int i = 0; i < count; ++i) {
        EmitterDesc& d = Request(kLookImpactSparks, pos, 1);
        // Has to follow Request, which has just put the look's zero velocity there.
        Copy3(d.m_vVelocity, velocity);
        RandomRgb(d);
        Emit();
    }
}

void FxColourFountain(const D3DXVECTOR3& pos, const D3DXVECTOR3& velocity, int count) {
    for (int i = 0; i < count; ++i) {
        EmitterDesc& d = Request(kLookColourFountain, pos, 1);
        // The caller's velocity replaces the look's zero, while the look's acceleration of -0.02
        // on z stays and bends the particles downwards.
        Copy3(d.m_vVelocity, velocity);
        RandomRgb(d);
        Emit();
    }
}

void FxAmbientFlame(const D3DXVECTOR3& pos, int count) {
    Request(kLookAmbientFlame, pos, count);
    Emit();
}

void FxAmbientFlameSmall(const D3DXVECTOR3& pos, int count) {
    Request(kLookAmbientFlameSmall, pos, count);
    Emit();
}

void FxAmbientSmoke(const D3DXVECTOR3& pos, int count) {
    Request(kLookAmbientSmoke, pos, count);
    Emit();
}

void FxAmbientSmokeLarge(const D3DXVECTOR3& pos, int count) {
    Request(kLookAmbientSmokeLarge, pos, count);
    Emit();
}

void FxFountainSpray(const D3DXVECTOR3& pos, int count) {
    EmitterDesc& d = Request(kLookFountainSpray, pos, count);
    // Only the sideways 0.12 changes direction; the upward 0.5 is left alone.
    TurnAboutZ(d.m_vVelocity, RandomDegrees()); // one direction for the whole call
    Emit();
}

void FxDriftingDrops(const D3DXVECTOR3& pos, int count) {
    Request(kLookDriftingDrops, pos, count);
    Emit();
}

void FxBlowingDust(const D3DXVECTOR3& pos, int count) {
    EmitterDesc& d = Request(kLookBlowingDust, pos, count);
    // The look moves the dust towards -x, so it starts 5 to 54.9 on the +x side and blows across
    // the point. The whole call shares this one place, which also spreads from -75 to 74.9 in y
    // and -25 to 24.9 in z.
    d.m_vPos[0] += 5 + RandomInt(500) * 0.1f;
    d.m_vPos[1] += RandomInt(1500) * 0.1f - 75;
    d.m_vPos[2] += RandomInt(500) * 0.1f - 25;
    // The table's alpha is 0, so without this the dust would be invisible. It comes out between
    // 0.10 and 0.29, the same at both ends.
    d.m_colStart[3] = d.m_colEnd[3] = 0.1f + RandomInt(20) * 0.01f;
    Emit();
}

void FxGreenGlow(const D3DXVECTOR3& pos, int count) {
    Request(kLookGreenGlow, pos, count);
    Emit();
}

void FxColourSparkles(const D3DXVECTOR3& pos, int count) {
    for (int i = 0; i < count; ++i) {
        EmitterDesc& d = Request(kLookColourSparkles, pos, 1);
        // Alpha is drawn with the colours, each 0.00 to 0.79, so some sparkles are faint from the
        // start and others fade in or out as they go. RandomRgb does not fit here because it fixes
        // alpha at 1.
        for (int c = 0; c < 4; ++c)
            d.m_colStart[c] = RandomInt(80) * 0.01f;
        for (int c = 0; c < 4; ++c)
            d.m_colEnd[c] = RandomInt(80) * 0.01f;
        Emit();
    }
}

void FxSpreadSparks(const D3DXVECTOR3& pos, int count) {
    for (int i = 0; i < count; ++i) {
        // Drawn once per pass, 0.08 to 0.26, and shared by the spark and its puff. Their
        // directions are drawn apart below, so the two part ways. A count of 10 makes 20
        // emissions.
        const float speed = 0.08f + RandomInt(10) * 0.02f;
        for (LookId id : {kLookSpreadSparks, kLookSpreadPuff}) {
            EmitterDesc& d = Request(id, pos, 1);
            // The look's velocity is zero, so setting x alone gives a horizontal vector of this
            // length, which the turn then points anywhere around the circle.
            d.m_vVelocity[0] = speed;
            TurnAboutZ(d.m_vVelocity, RandomDegrees());
            Emit();
        }
    }
}

void FxFallingFlakes(const D3DXVECTOR3& pos, int count) {
    for (int i = 0; i < count; ++i) {
        EmitterDesc& d = Request(kLookFallingFlakes, pos, 1);
        // Two sprites for variety, with even odds; the table's frame 0 is overwritten either way.
        d.m_iFrame = RandomInt(2) ? 5 : 0;
        // A square from -60 to 59 on both axes, then turned by a random angle, so that over many
        // flakes the corners smear into a round area. The farthest start is about 85 from the
        // point (60 times the root of 2).
        float off[3] = {float(RandomInt(120) - 60), float(RandomInt(120) - 60), 0};
        TurnAboutZ(off, RandomDegrees());
        d.m_vPos[0] += off[0], d.m_vPos[1] += off[1], d.m_vPos[2] += 40;
        // Falls at 0.12 to 0.219, drawn per flake so that they do not come down as one sheet.
        d.m_vVelocity[2] = -0.12f - RandomInt(100) * 0.001f;
        Emit();
    }
}

void FxDrivingFlakes(const D3DXVECTOR3& pos, int count) {
    for (int i = 0; i < count; ++i) {
        EmitterDesc& d = Request(kLookDrivingFlakes, pos, 1);
        // As with the blowing dust, the start lies on the +x side because the look drives the
        // flakes towards -x.
        d.m_vPos[0] += 5 + RandomInt(500) * 0.1f;
        d.m_vPos[1] += RandomInt(1500) * 0.1f - 75;
        // Mostly above the point, from -5 to 44.9, since the flakes also fall at 0.4 to 0.89.
        d.m_vPos[2] += RandomInt(500) * 0.1f - 5;
        d.m_vVelocity[2] = -0.4f - RandomInt(50) * 0.01f;
        Emit();
    }
}

void FxRisingSpiral(const D3DXVECTOR3& pos) {
    EmitterDesc& d = Request();
    d.m_iPage = 0, d.m_iFrame = 1, d.m_iCount = 1;
    // Built from a bare request and not from kLooks, because the table has no columns for the 3D
    // rotation, offset and spin used here.
    d.m_bBillboard = 1, d.m_bAdditive = 1, d.m_bDepthTest = 1, d.m_bRotate3D = 1;
    Copy3(d.m_vPos, pos);
    // Starts below the point and climbs past it with the upward 0.1.
    d.m_vPos[2] -= 4;
    d.m_vVelocity[2] = 0.1f;
    // The radius of the spiral, 2.5 to 4.9 from the axis. Together with a random start angle and a
    // spin about z, repeated calls give strands that do not overlap exactly.
    d.m_vOffset[0] = 2.5f + RandomInt(25) * 0.1f;
    d.m_vAngle3D[2] = RandomDegrees();
    // 72 of these spins make a full turn.
    d.m_vSpin3D[2] = 5 * kDegToRad;
    d.m_iLifeMin = 70, d.m_iLifeMax = 100;
    d.m_iSizeMin = 7, d.m_iSizeMax = 12, d.m_iSizeDelta = -1;
    d.m_iFadeIn = 15, d.m_iFadeOut = 10;
    const float c[4] = {0.2f, 0.4f, 0.8f, 0.5f};
    Colour(d, c);
    Emit();
}

void FxDriftingWisps(const D3DXVECTOR3& pos, int count, const float colour[4]) {
    // m_vPos stays zero, as the path's points below are already world positions.
    EmitterDesc& d = Request();
    d.m_iPage = 0, d.m_iFrame = 0, d.m_iCount = count;
    d.m_bPath = 1, d.m_bBillboard = 1, d.m_bAdditive = 1;
    d.m_iLifeMin = d.m_iLifeMax = 240;
    d.m_iSizeMin = 10, d.m_iSizeMax = 20;
    d.m_bRandomAngle = 1, d.m_iSpin = 10;
    d.m_iFadeIn = d.m_iFadeOut = 30;
    const float white[4] = {1, 1, 1, 1};
    // A null colour means opaque white.
    Colour(d, colour ? colour : white);
    // The start: 30 to 129 out from the point in a random direction, then shaken a little.
    float* start = d.m_vPath[0];
    start[0] = float(RandomInt(100) - 50 + 80), start[1] = 0, start[2] = 0;
    // Must come before the point is added: the turn is about the origin, so afterwards it would
    // swing the point itself around the world's axis.
    TurnAboutZ(start, RandomDegrees());
    start[0] += pos.x + (RandomInt(50) - 25) * 0.1f;
    start[1] += pos.y + (RandomInt(50) - 25) * 0.1f;
    start[2] += pos.z + (RandomInt(50) - 25) * 0.1f;
    // Entries 1 and 3 are free vectors and not positions, so nothing is added to them; entries 0
    // and 2 are the start and the end.
    PathSwing(d.m_vPath[1]);
    float offset[3];
    PathSwing(offset);
    // The end is laid out from the start and not from the given point, so it lies within 50 across
    // and 25 up or down of where the wisp began.
    for (int k = 0; k < 3; ++k)
        d.m_vPath[2][k] = start[k] + offset[k];
    PathSwing(d.m_vPath[3]);
    Emit();
}

// ---- The cursor and the pre-game screens ----------------------------------------------------

void FxCursorSparkle(int count) {
    D3DXVECTOR3 at;
    // Puts the sparkle at a fixed 100 along the view under the mouse, so it must run with the
    // camera of the current frame to line up with the cursor.
    CameraScreenToWorld(float(iMouseX), float(iMouseY), 100.0f, &at);
    EmitterDesc& d = Request(kLookCursorSparkle, at, count);
    // 50 to 99, replacing the table's 50.
    d.m_iSpin = 50 + RandomInt(50);
    Emit();
}

void FxLoginMotes() {
    // Runs on one frame in three, so the caller may call it each frame without flooding the screen
    // with motes.
    if (iFrameCount % 3 != 0) return;
    // Along and just below the bottom edge of the screen, wider than it, at 75 to 95 away.
    const float x = RandomInt(11000) * 0.1f - 400;
    const float y = 600 + RandomInt(100) * 0.1f;
    const float distance = 75 + RandomInt(200) * 0.1f;
    D3DXVECTOR3 at;
    CameraScreenToWorld(x, y, distance, &at);
    EmitterDesc& d = Request();
    d.m_iPage = 0, d.m_iFrame = 28, d.m_iCount = 1;
    d.m_bBillboard = 1, d.m_bDepthTest = 1;
    Copy3(d.m_vPos, at);
    // Drifts towards +x at 0.02 to 0.11 and rises at 0.05 to 0.14, while y can go either way, from
    // -0.05 to 0.44.
    d.m_vVelocity[0] = 0.02f + RandomInt(10) * 0.01f;
    d.m_vVelocity[1] = RandomInt(50) * 0.01f - 0.05f;
    d.m_vVelocity[2] = 0.05f + RandomInt(10) * 0.01f;
    d.m_iLifeMin = 300, d.m_iLifeMax = 600;
    d.m_iSizeMin = 5, d.m_iSizeMax = 15;
    d.m_bRandomAngle = 1;
    d.m_iSpin = 10 + RandomInt(10);
    d.m_iFadeIn = 20, d.m_iFadeOut = 30;
    const float white[4] = {1, 1, 1, 1};
    Colour(d, white);
    Emit();
}

// ---- On actors ------------------------------------------------------------------------------

void FxHitSparks(int slot) {
    // Anything but exactly 1 counts as off.
    if (bEnableParticle != 1) return;
    const ActorRecord* a = BurstActor(slot);
    if (!a) return;
    // A quad in the plane x = 3, reaching from 1 to 4 along y. The roll about x leaves x at 3, so
    // it only changes the direction in which the spark points away from the centre.
    static constexpr float kCorner[4][3] = {
        {3.0f, 4.0f, 1.5f}, {3.0f, 1.0f, 1.5f}, {3.0f, 4.0f, -1.5f}, {3.0f, 1.0f, -1.5f}};
    // All four corners move alike, so the quad slides outwards without changing shape: 0.5 times a
    // life of 10 is 5 units.
    static constexpr float kDelta[4][3] = {{0, 0.5f, 0}, {0, 0.5f, 0}, {0, 0.5f, 0}, {0, 0.5f, 0}};
    for (int k = 0; k < 4; ++k) {
        const D3DXVECTOR3 at = NearCentre(*a);
        EmitterDesc& d = CornerRequest(at, 22, 10);
        D3DXMATRIX roll;
        // The D3DX call returns the address of its output, and Matrix copies from there before
        // roll goes out of scope.
        Matrix(d, *D3DXMatrixRotationX(&roll, RandomDegrees()));
        d.m_bBillboard = 1, d.m_bAdditive = 1;
        Corners(d, kCorner, kDelta);
        d.m_iFadeIn = 2, d.m_iFadeOut = 2;
        // Only alpha differs between the two, so the spark dims over its whole life in addition to
        // its short fades.
        const float start[4] = {1.0f, 1.0f, 0.5f, 1.0f}, end[4] = {1.0f, 1.0f, 0.5f, 0.0f};
        memcpy(d.m_colStart, start, sizeof start);
        memcpy(d.m_colEnd, end, sizeof end);
        Emit();
    }
}

void FxHitBurst(int slot) {
    if (bEnableParticle != 1) return;
    const ActorRecord* a = BurstActor(slot);
    if (!a) return;
    for (int k = 0; k < 8; ++k) {
        const D3DXVECTOR3 at = NearCentre(*a);
        // Drawn here, 8 to 15, because the corner movements below are divided by it to finish
        // exactly when the particle does.
        const int life = 8 + RandomInt(8);
        // Eight rays 45 degrees apart, each shifted by -15 to 14.9 degrees so that the star looks
        // uneven.
        float angle = ((RandomInt(300) - 150) * 0.1f + 45.0f * k) * kDegToRad;
        // The first ray can be negative: -15 degrees is about -0.262 and becomes about 6.021.
        if (angle < 0) angle += kTurn;
        if (angle > kTurn) angle -= kTurn;
        // Half the width, 0.5 to 1.4; the next value, 3.0 to 4.4, is the starting length.
        const float w = (5 + RandomInt(10)) * 0.1f;
        const float l = (30 + RandomInt(15)) * 0.1f;
        // The tip runs out to 1.5 x life + 12 while both sides close on the axis.
        const float g = ((15.0f * life + 100) * 0.1f - l) / life, n = w / life;
        // Corners 0 and 2 are the tip, 1 and 3 the inner end, which stays 2 from the centre. With
        // life 10, l 3 and w 1, g is (25 - 3) / 10 = 2.2 and n is 0.1: the tip goes from 5 to 5 +
        // 22 = 27 and both sides from 1 to 0.
        const float corner[4][3] = {
            {3.0f, l + 2, w}, {3.0f, 2.0f, w}, {3.0f, l + 2, -w}, {3.0f, 2.0f, -w}};
        // The signs of n are opposed so that the +w side comes down and the -w side comes up to
        // meet it. A wrong sign would widen the ray.
        const float delta[4][3] = {{0, g, -n}, {0, 0, -n}, {0, g, n}, {0, 0, n}};
        EmitterDesc& d = CornerRequest(at, 20, life);
        D3DXMATRIX turn;
        Matrix(d, *D3DXMatrixRotationX(&turn, angle));
        Corners(d, corner, delta);
        d.m_bBillboard = 1;
        // Overrides the frame 20 passed above, with even odds for either sprite.
        d.m_iFrame = RandomInt(2) ? 21 : 20;
        d.m_iFadeIn = 2, d.m_iFadeOut = 2;
        const float white[4] = {1, 1, 1, 1};
        Colour(d, white);
        Emit();
    }
}

void FxActorBurst(int slot, int count) {
    if (bEnableParticle != 1 || count <= 0) return;
    const ActorRecord* a = BurstActor(slot);
    if (!a) return;
    for (int k = 0; k < count; ++k) {
        const D3DXVECTOR3 at = NearCentre(*a);
        D3DXMATRIX m, y, z;
        D3DXMatrixRotationX(&m, RandomDegrees());
        D3DXMatrixRotationY(&y, RandomDegrees());
        D3DXMatrixRotationZ(&z, RandomDegrees());
        // D3DX multiplies for row vectors, so the turn about x is applied first, then y, then z. A
        // different order would give another orientation for the same draws.
        D3DXMatrixMultiply(&m, &m, &y);
        D3DXMatrixMultiply(&m, &m, &z);
        // 16.0 to 20.9 from the centre to the tip.
        const float l = (150 + RandomInt(50)) * 0.1f + 1.0f;
        // A wedge, 0.2 wide near the centre and 3 wide at the tip.
        const D3DXVECTOR3 local[4] = {
            {0, l, 1.5f}, {0, 1.0f, 0.1f}, {0, l, -1.5f}, {0, 1.0f, -0.1f}};
        float corner[4][3];
        for (int c = 0; c < 4; ++c) {
            D3DXVECTOR3 q;
            // The corners are rotated here and no matrix goes into the request, so the deltas
            // below act along world axes and are not turned with the ray.
            D3DXVec3TransformCoord(&q, &local[c], &m);
            Copy3(corner[c], q);
        }
        // The tip sways; the end at the centre stays.
        const float j1 = (RandomInt(50) - 25) * 0.01f, j2 = (RandomInt(50) - 25) * 0.01f;
        // Up to 0.25 per step on y and z; over the life of 30 the tip can shift by as much as 7.5.
        // Corners 0 and 2 share the values, so the tip keeps its width.
        const float delta[4][3] = {{0, j1, j2}, {0, 0, 0}, {0, j1, j2}, {0, 0, 0}};
        EmitterDesc& d = CornerRequest(at, 10, 30);
        Corners(d, corner, delta);
        d.m_bAdditive = 1, d.m_bDepthTest = 1;
        d.m_iFadeIn = 10, d.m_iFadeOut = 10;
        const float white[4] = {1, 1, 1, 1};
        Colour(d, white);
        Emit();
    }
}

void FxGoldBurst(int slot) {
    const ActorRecord* a = BurstActor(slot);
    if (!a) return;
    // Must stay ahead of Request: the hit burst refills the same shared request and would wipe the
    // gold one. It does nothing while particles are switched off, but the emission and the sound
    // below do not depend on that switch.
    FxHitBurst(slot);
    EmitterDesc& d = Request();
    d.m_iPage = 0, d.m_iFrame = 0, d.m_iCount = 20;
    d.m_bBillboard = 1, d.m_bAdditive = 1, d.m_bDepthTest = 1;
    // From the actor's position and not its centre, which the hit burst uses.
    Copy3(d.m_vPos, a->m_vPos);
    // Up at 0.7 against -0.04 per step: the rise is used up after about 17 steps, well inside the
    // shortest life of 35, so the glow goes up and comes down again.
    d.m_vVelocity[2] = 0.7f, d.m_vAccel[2] = -0.04f;
    d.m_iVelJitterMin = 50, d.m_iVelJitterMax = 75;
    d.m_iPosJitterMin = 2, d.m_iPosJitterMax = 5;
    d.m_iLifeMin = 35, d.m_iLifeMax = 50;
    // Shrinks by 2 to 6, drawn once for the 20 particles.
    d.m_iSizeMin = 20, d.m_iSizeMax = 30, d.m_iSizeDelta = -(2 + RandomInt(5));
    d.m_bRandomAngle = 1, d.m_iSpin = 10;
    d.m_iFadeIn = 5, d.m_iFadeOut = 5;
    const float gold[4] = {1.0f, 1.0f, 0.3f, 0.8f};
    Colour(d, gold);
    Emit();
    stEffectPresetCalls.m_pSoundPlay(kSoundGoldBurst, 0);
}

void DamageNumberShow(const float* follow, WORD value) {
    if (!follow) return;
    // A request of its own, separate from stEmitterDesc, so showing a number does not disturb a
    // particle request being filled.
    FloatingNumberDesc& d = stFloatingNumberDesc;
    memset(&d, 0, sizeof d);
    d.m_bBillboard = 1;
    // The address is handed on and not the coordinates, so the caller's three floats must outlive
    // the number that follows them.
    d.m_bFollow = 1, d.m_pFollow = follow;
    d.m_iKind = 0, d.m_iValue = value;
    // Not a world position: with following on, it is the number's small lift above the followed
    // point.
    d.m_vPos[2] = 1.0f;
    d.m_vVelocity[2] = 0.1f;
    d.m_iLifeMin = d.m_iLifeMax = 60;
    d.m_iSizeMin = d.m_iSizeMax = 40;
    d.m_bSizeProgram = 1;
    d.m_aSizeStep[0] = {3, 1.0f, -0.15f};
    // No fade in, so the value can be read at once; the fade out takes the second half of the life
    // of 60.
    d.m_iFadeIn = 0, d.m_iFadeOut = 30;
    for (int c = 0; c < 4; ++c)
        d.m_colStart[c] = d.m_colEnd[c] = 1.0f;
    stEffectPresetCalls.m_pNumberAdd(&d);
}

void ActorAfterimageSpawn(int slot) {
    const ActorRecord* src = ActorAt(slot);
    // Copies have m_bPresent 0 and are turned away here, so an afterimage cannot spawn another.
    if (!src || src->m_bUsed != 1 || src->m_bPresent != 1) return;
    // 0 stands for no slot found, which works because the search starts at slot 1 and slot 0 is
    // not given to a copy.
    int target = 0, free = 0;
    for (int s = 1; s < kActorSlots; ++s)
        if (pActorTable[s].m_bUsed == 0) {
            if (!target) target = s;
            // Counting goes on after the first free slot is found, since the reserve test needs
            // the total.
            ++free;
        }
    // The slot about to be taken is subtracted first, so at least kAfterimageFreeReserve slots
    // remain for real actors. With exactly that many free, no copy is made.
    if (!target || free - 1 < kAfterimageFreeReserve) return;
    ActorRecord& c = pActorTable[target];
    // Takes over pose, place and look in one go, including m_bUsed, which claims the slot. Source
    // and target cannot be the same, as the source is in use. Whatever is added to ActorRecord is
    // copied too and needs a reset below if a mere picture must not have it.
    c = *src;
    // Drawn and faded out like a leaving actor; ActorSlotFind never finds it, and the id map
    // still names the source.
    c.m_bPresent = 0;
    // From here on, what the source was in the middle of is dropped, so that the copy does not
    // carry on its move, cast, hit reaction, emotion or speech.
    c.m_fMoveTime = 0;
    c.m_fCastTotal = c.m_fCastDone = 0;
    c.m_iCastKind = 0;
    // No target is kActorNone and not 0, so this field cannot be cleared like its neighbours.
    c.m_iCastTarget = kActorNone;
    c.m_iHitTimer = 0;
    c.m_bShowHp = 0;
    c.m_iHitFlash = 0;
    memset(c.m_dwMoveClock, 0, sizeof c.m_dwMoveClock);
    c.m_iEmotion = 0;
    memset(c.m_iEmotionFrame, 0, sizeof c.m_iEmotionFrame);
    memset(c.m_iEmotionTick, 0, sizeof c.m_iEmotionTick);
    c.m_bOutline = 0;
    c.m_iSpeechTime = 0;
    memset(c.m_szSpeech, 0, sizeof c.m_szSpeech);
    // A copy is only a picture: no labels over it, no shop mark, no hits still to land on
    // it, and no trail or afterimages of its own.
    memset(c.m_szName, 0, sizeof c.m_szName);
    memset(c.m_szSubName, 0, sizeof c.m_szSubName);
    memset(c.m_szGuildName, 0, sizeof c.m_szGuildName);
    memset(c.m_szAllianceName, 0, sizeof c.m_szAllianceName);
    c.m_bShopOpen = 0;
    c.m_wStatus2 = 0;
    memset(c.m_aHitQueue, 0, sizeof c.m_aHitQueue);
    // The fade starts from the source's own opacity, the top byte of its tint: 0x80 gives 128 /
    // 255, about 0.50. Starting at 1 would make the copy of a half-transparent actor flash up
    // solid.
    c.m_fFade = float(c.m_dwTint >> 24) / 255.0f;
}
