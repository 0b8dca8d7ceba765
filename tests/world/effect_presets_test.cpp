// The effect presets: the request each one hands on (caught by a spy that copies it), with
// the shared requests left dirty by an earlier caller and with effects on and off; the login
// motes' ticks; the damage number; and the afterimages' copies and their room in the table.
#include "engine/camera.h"
#include "platform/testing.h"
#include "shell/random.h"
#include "shell/shell.h"
#include "shell/state.h"
#include "tests/support/d3d_fixture.h"
#include "ui/ui.h"
#include "world/actor.h"
#include "world/effect_presets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// ---- The spy ------------------------------------------------------------------------------

// While it lives, every request the presets hand on is copied here (and goes nowhere else).
class PresetSpy {
  public:
    // The recording vectors are static and outlive one spy, so each new spy empties them before it
    // starts to listen.
    PresetSpy() {
        Clear();
        // Hooks replace the presets' three outgoing calls in the order emission, floating number,
        // sound. They are static members with no object to reach, which is why what they record
        // lives in static vectors.
        stEffectPresetCalls = {Emit, Add, Sound};
    }
    // Puts the engine's own calls back. As a fixture member the spy is destroyed after TearDown,
    // so the redirection covers the whole test body and its clean-up.
    ~PresetSpy() { stEffectPresetCalls = kEffectPresetCallsEngine; }
    // Holding the vector inside a function creates it on first use, so no order of static
    // initialisation between source files matters.
    static std::vector<EmitterDesc>& emits() {
        static std::vector<EmitterDesc> v;
        return v;
    }
    static std::vector<FloatingNumberDesc>& numbers() {
        static std::vector<FloatingNumberDesc> v;
        return v;
    }
    static std::vector<std::pair<int, DWORD>>& sounds() {
        static std::vector<std::pair<int, DWORD>> v;
        return v;
    }
    static void Clear() {
        emits().clear();
        numbers().clear();
        sounds().clear();
    }

  private:
    // The request is copied during the call. Presets refill one shared request, so a stored
    // pointer would show the last filling for each entry.
    static void Emit(const EmitterDesc* d) { emits().push_back(*d); }
    static void Add(const FloatingNumberDesc* d) { numbers().push_back(*d); }
    static void Sound(int id, DWORD loop) { sounds().push_back({id, loop}); }
};

// What an earlier caller could have left in the shared requests: every field set, a followed
// point, a path, a matrix, a size program.
float gStale[3] = {1, 2, 3};
// Bytes of 0x41 make each int 0x41414141 and each float about 12.08: non-zero, finite and unlike
// any value the presets are expected to write. A field that a preset forgets to reset therefore
// shows up in Diff.
void SharedRequestsDirty() {
    memset(&stEmitterDesc, 0x41, sizeof stEmitterDesc);
    // The fill would also leave 0x41414141 in the pointers, so they are aimed at a real array that
    // can be read if a preset were to follow it.
    stEmitterDesc.m_pFollow = gStale;
    memset(&stFloatingNumberDesc, 0x41, sizeof stFloatingNumberDesc);
    stFloatingNumberDesc.m_pFollow = gStale;
    // A small kind other than the 0 that the damage number must set, in place of the meaningless
    // fill value.
    stFloatingNumberDesc.m_iKind = 1;
}

// ---- Comparing requests field by field ----------------------------------------------------

bool Near(float a, float b) {
    // The tolerance is 1e-5 absolute up to a size of 1 and relative to the expected value b above
    // that: for b = 60 it is 6e-4, for b = 0.02 it stays 1e-5. A NaN fails the comparison and so
    // counts as a difference.
    return std::fabs(a - b) <= 1e-5f * std::max(1.0f, std::fabs(b));
}
// Exact comparison, meant for flags, integers and pointers; floats go through Floats, which allows
// for rounding. Both values must have the same type, or the template argument cannot be deduced.
template <typename T> void Field(std::ostringstream& out, const char* name, T got, T want) {
    if (got != want) out << " " << name << "=" << got << " (want " << want << ")";
}
// Compares n consecutive floats and names the index of each one that is off. Two-dimensional
// arrays are passed as one flat run, so index 7 of a 4 x 3 array is row 2, column 1.
void Floats(std::ostringstream& out, const char* name, const float* got, const float* want, int n) {
    for (int i = 0; i < n; ++i)
        if (!Near(got[i], want[i]))
            out << " " << name << "[" << i << "]=" << got[i] << " (want " << want[i] << ")";
}
// "" when the two agree; else the fields that differ.
std::string Diff(const EmitterDesc& g, const EmitterDesc& w) {
    // Differences are collected in one string instead of stopping at the first, so a failing
    // preset shows its wrong fields together. A field added to the request has to be listed here
    // too, or the tests will not notice it.
    std::ostringstream o;
// The field's name becomes the label in the message, and g and w are the parameters of the
// enclosing function; both Diff overloads rely on those two names.
#define FLD(x) Field(o, #x, g.x, w.x)
#define VEC(x, n) Floats(o, #x, &g.x[0], &w.x[0], n)
    FLD(m_bMatrix), FLD(m_bBillboard), FLD(m_bAdditive), FLD(m_bDepthTest), FLD(m_bCorners);
    FLD(m_bCornerUV), FLD(m_bCornerMove), FLD(m_bFollow), FLD(m_bPath), FLD(m_bRotate3D);
    FLD(m_iPage), FLD(m_iFrame), FLD(m_iCount);
    VEC(m_vPos, 3), VEC(m_vAccel, 3), VEC(m_vVelocity, 3), VEC(m_vOffset, 3), VEC(m_vAttract, 3);
    // Pointers are compared by address: a request that follows another point holding the same
    // coordinates still counts as different.
    Field(o, "m_pFollow", static_cast<const void*>(g.m_pFollow),
          static_cast<const void*>(w.m_pFollow));
    // Four corners of three coordinates give 12 floats, four texture pairs give 8, and the path's
    // four rows of three give 12 again.
    Floats(o, "m_vCorner", &g.m_vCorner[0][0], &w.m_vCorner[0][0], 12);
    Floats(o, "m_fCornerUV", &g.m_fCornerUV[0][0], &w.m_fCornerUV[0][0], 8);
    Floats(o, "m_vCornerDelta", &g.m_vCornerDelta[0][0], &w.m_vCornerDelta[0][0], 12);
    Floats(o, "m_vPath", &g.m_vPath[0][0], &w.m_vPath[0][0], 12);
    FLD(m_iAttract), FLD(m_iVelJitterMin), FLD(m_iVelJitterMax), FLD(m_iPosJitterMin);
    FLD(m_iPosJitterMax), FLD(m_iLifeMin), FLD(m_iLifeMax), FLD(m_iSizeMin), FLD(m_iSizeMax);
    FLD(m_iSizeDelta), FLD(m_bRandomAngle), FLD(m_iSpin), FLD(m_iFadeIn), FLD(m_iFadeOut);
    VEC(m_vAngle3D, 3), VEC(m_vSpin3D, 3), VEC(m_colStart, 4), VEC(m_colEnd, 4),
        VEC(m_matTransform, 16);
    return o.str();
}
std::string Diff(const FloatingNumberDesc& g, const FloatingNumberDesc& w) {
    std::ostringstream o;
    FLD(m_bMatrix), FLD(m_bBillboard), FLD(m_bAdditive), FLD(m_bDepthTest), FLD(m_bFollow);
    FLD(m_bSizeProgram), FLD(m_iKind), FLD(m_iValue);
    VEC(m_vPos, 3), VEC(m_vAccel, 3), VEC(m_vVelocity, 3);
    Field(o, "m_pFollow", static_cast<const void*>(g.m_pFollow),
          static_cast<const void*>(w.m_pFollow));
    FLD(m_iLifeMin), FLD(m_iLifeMax), FLD(m_iSizeMin), FLD(m_iSizeMax), FLD(m_iFadeIn),
        FLD(m_iFadeOut);
    VEC(m_colStart, 4), VEC(m_colEnd, 4), VEC(m_matTransform, 16);
    // The whole size program is compared, not just the steps in use, so steps left over from an
    // earlier caller are reported even if the preset filled the first one correctly.
    for (int i = 0; i < kFloatingSizeSteps; ++i) {
        FLD(m_aSizeStep[i].m_iOp);
        Floats(o, "m_fTarget", &g.m_aSizeStep[i].m_fTarget, &w.m_aSizeStep[i].m_fTarget, 1);
        Floats(o, "m_fDelta", &g.m_aSizeStep[i].m_fDelta, &w.m_aSizeStep[i].m_fDelta, 1);
    }
#undef FLD
#undef VEC
    return o.str();
}

// A value drawn as lo + k x step for a whole k, within lo..hi.
bool Stepped(float v, float lo, float hi, float step) {
    // The small slack lets values at either end pass when float arithmetic lands just outside, as
    // with 0.99 built from 99 x 0.01.
    if (v < lo - 1e-4f || v > hi + 1e-4f) return false;
    // Counts the steps from lo. With lo 0 and step 0.01, 0.37 gives k = 37 and passes, while 0.375
    // gives 37.5, half a step from a whole number, and fails. The slack is a hundredth of a step.
    const float k = (v - lo) / step;
    return std::fabs(k - std::round(k)) < 1e-2f;
}

// ---- The looks as they are written down ---------------------------------------------------

struct Look {
    // The tables below fill these fields by position. Swapping two ints here would still compile
    // and silently move the numbers to other fields of the expected request.
    int frame, billboard, additive, depth;
    D3DXVECTOR3 vel, accel;
    // Pairs ending in 0 and 1 are the lower and upper bounds that Want copies into the Min and Max
    // fields: vj velocity jitter, pj position jitter, then life and size.
    int vj0, vj1, pj0, pj1, life0, life1, size0, size1, delta, spin, fadeIn, fadeOut;
    float colour[4];
};

// A cleared request with a look at a point: all presets of the table start a random angle.
EmitterDesc Want(const Look& l, const D3DXVECTOR3& pos, int count) {
    EmitterDesc d;
    // Whatever a look does not mention is expected to be zero, including the follow pointer,
    // corners, path and matrix. This is how the comparison catches stale values from
    // SharedRequestsDirty.
    memset(&d, 0, sizeof d);
    d.m_iFrame = l.frame, d.m_bBillboard = l.billboard, d.m_bAdditive = l.additive;
    d.m_bDepthTest = l.depth, d.m_iCount = count;
    d.m_vPos[0] = pos.x, d.m_vPos[1] = pos.y, d.m_vPos[2] = pos.z;
    d.m_vVelocity[0] = l.vel.x, d.m_vVelocity[1] = l.vel.y, d.m_vVelocity[2] = l.vel.z;
    d.m_vAccel[0] = l.accel.x, d.m_vAccel[1] = l.accel.y, d.m_vAccel[2] = l.accel.z;
    d.m_iVelJitterMin = l.vj0, d.m_iVelJitterMax = l.vj1;
    d.m_iPosJitterMin = l.pj0, d.m_iPosJitterMax = l.pj1;
    d.m_iLifeMin = l.life0, d.m_iLifeMax = l.life1;
    d.m_iSizeMin = l.size0, d.m_iSizeMax = l.size1, d.m_iSizeDelta = l.delta;
    d.m_bRandomAngle = 1, d.m_iSpin = l.spin;
    d.m_iFadeIn = l.fadeIn, d.m_iFadeOut = l.fadeOut;
    // One colour serves for both start and end, so a look fades only through its fade ticks.
    // Checks for presets with random colours overwrite these values afterwards.
    memcpy(d.m_colStart, l.colour, sizeof d.m_colStart);
    memcpy(d.m_colEnd, l.colour, sizeof d.m_colEnd);
    return d;
}
// The starting point for presets whose shape does not fit a Look: those with corners, a path, a 3D
// rotation or a matrix, and for the login motes.
EmitterDesc Cleared() {
    EmitterDesc d;
    memset(&d, 0, sizeof d);
    return d;
}
// Copies a random value from the captured request into the expected one, so that Diff finds it
// equal. Check its range first, because after this call the field is no longer tested.
void Take(float* want, const float* got, int n) {
    memcpy(want, got, n * sizeof(float));
}
void White(EmitterDesc& d) {
    for (int c = 0; c < 4; ++c)
        d.m_colStart[c] = d.m_colEnd[c] = 1.0f;
}

// Each axis has its own value, and V also has mixed signs, so a swapped axis or a lost sign cannot
// pass unseen.
const D3DXVECTOR3 P(10, 20, 30);
const D3DXVECTOR3 V(0.1f, -0.2f, 0.3f);
constexpr int kSlot = 7;
// Centre and feet share x and y but differ in height, 8 against 2, which tells a burst started at
// the body from one started on the ground.
const D3DXVECTOR3 kCentre(50, 60, 8), kFeet(50, 60, 2);
// A rounded pi / 180. It must stay at this precision to match the expected values built from it:
// the spiral's spin of 0.08725 is 5 x 0.01745.
constexpr float kDeg = 0.01745f;

// Read in field order: frame 4; billboard and additive on, depth test off; no velocity or
// acceleration; velocity jitter 5..15, position jitter 15..20; life 20..35, size 20..40; size
// delta 3, spin 10; fade in 5, out 8; colour.
const Look kFire = {4,
                    1,
                    1,
                    0,
                    {0, 0, 0},
                    {0, 0, 0},
                    5,
                    15,
                    15,
                    20,
                    20,
                    35,
                    20,
                    40,
                    3,
                    10,
                    5,
                    8,
                    {1.0f, 0.6f, 0.3f, 1.0f}};
const Look kBlueGlow = {0,
                        1,
                        1,
                        0,
                        {0, 0, 0},
                        {0, 0, 0},
                        20,
                        35,
                        5,
                        10,
                        40,
                        60,
                        20,
                        30,
                        -2,
                        10,
                        2,
                        15,
                        {0.4f, 0.6f, 0.8f, 0.7f}};
// The upward 0.6 is used up after twelve steps of -0.05, so even the shortest life of 10 covers
// most of the rise, and longer ones include the fall.
const Look kFallingSparks = {24,
                             1,
                             1,
                             1,
                             {0, 0, 0.6f},
                             {0, 0, -0.05f},
                             40,
                             60,
                             2,
                             5,
                             10,
                             30,
                             5,
                             20,
                             0,
                             30,
                             5,
                             5,
                             {0.7f, 0.7f, 0.9f, 0.6f}};
// The black here is a placeholder: RandomRgbTaken replaces red, green and blue with the drawn
// ones. The alpha of 1 is kept and compared.
const Look kImpact = {1,  1,  1, 1,  V, {0, 0, 0}, 15, 30, 2,           5,
                      15, 30, 5, 10, 0, 30,        5,  5,  {0, 0, 0, 1}};
// As with the impact sparks, the colour is replaced by the drawn one and only the alpha of 1
// counts. The velocity is the caller's V, while the downward pull belongs to the look.
const Look kFountain = {0,  1, 1,  1, V,  {0, 0, -0.02f}, 25, 50, 2, 5, 40, 60, 10,
                        30, 0, 30, 5, 15, {0, 0, 0, 1}};
const Look kFlame = {
    4,  1,  1, 1, {0, 0, 0.02f},           {0, 0, 0.01f}, 0, 3, 2, 7, 15, 20, 20, 30,
    -3, 10, 3, 8, {1.0f, 0.6f, 0.3f, 1.0f}};
// Shares the larger flame's motion, life, fades and colour. Only the position jitter (0..3 against
// 2..7) and the size (10..20 against 20..30) differ.
const Look kFlameSmall = {
    4,  1,  1, 1, {0, 0, 0.02f},           {0, 0, 0.01f}, 0, 3, 0, 3, 15, 20, 10, 20,
    -3, 10, 3, 8, {1.0f, 0.6f, 0.3f, 1.0f}};
// Smoke is blended without the additive flag, and its minimum and maximum life and size are equal,
// so neither varies between puffs.
const Look kSmoke = {
    8,  1, 0, 1,  {0, 0, 0.05f},           {0, 0, 0.005f}, 0, 2, 0, 0, 60, 60, 20, 20,
    -1, 2, 5, 20, {0.2f, 0.2f, 0.2f, 0.3f}};
// Differs from the smaller smoke in two places: it rises at 0.06 instead of 0.05 and its size is
// 40 instead of 20.
const Look kSmokeLarge = {
    8,  1, 0, 1,  {0, 0, 0.06f},           {0, 0, 0.005f}, 0, 2, 0, 0, 60, 60, 40, 40,
    -1, 2, 5, 20, {0.2f, 0.2f, 0.2f, 0.3f}};
// The zero x and y velocity are placeholders for a random horizontal direction that the case takes
// over; the upward 0.5 is compared as it stands.
const Look kSpray = {27,
                     1,
                     1,
                     1,
                     {0, 0, 0.5f},
                     {0, 0, -0.025f},
                     1,
                     5,
                     0,
                     5,
                     60,
                     60,
                     5,
                     10,
                     10,
                     15,
                     0,
                     5,
                     {0.6f, 0.6f, 0.9f, 0.9f}};
const Look kDrops = {
    27, 1,  1, 1, {0.2f, -0.025f, -0.1f},  {0, 0, -0.02f}, 1, 2, 2, 5, 60, 60, 5, 15,
    2,  15, 0, 5, {0.3f, 0.3f, 0.5f, 0.3f}};
// The alpha of 0 is a placeholder, since the preset draws one for each call. The position given to
// Want is likewise replaced by the drawn one.
const Look kDust = {8, 1,  0, 1, {-3.0f, 0, 0},        {0, 0, 0}, 1, 2, 2, 5, 60, 60, 150, 300,
                    2, 15, 5, 5, {0.7f, 0.7f, 0.4f, 0}};
const Look kGreenGlow = {0,
                         1,
                         1,
                         1,
                         {0, 0, 0},
                         {0, 0, 0},
                         0,
                         3,
                         0,
                         5,
                         25,
                         25,
                         40,
                         60,
                         -1,
                         5,
                         5,
                         5,
                         {0.2f, 0.6f, 0.2f, 0.5f}};
// The four colour values are placeholders. Unlike the impact sparks, this preset draws the alpha
// as well.
const Look kSparkles = {1, 1,  1, 1, {0, 0, -0.05f}, {0, 0, 0}, 4, 8, 2, 10, 15, 30, 3, 7,
                        0, 30, 5, 5, {0, 0, 0, 0}};
// The spark half of a pair; the puff below shares its position jitter, life, spin, fades and
// colour. Horizontal velocity is filled in by the case, and the vertical one must stay 0.
const Look kSpreadSpark = {5,
                           1,
                           1,
                           0,
                           {0, 0, 0},
                           {0, 0, 0},
                           1,
                           5,
                           5,
                           10,
                           10,
                           20,
                           10,
                           20,
                           -2,
                           15,
                           5,
                           5,
                           {0.6f, 0.6f, 1.0f, 0.3f}};
const Look kSpreadPuff = {8,
                          1,
                          1,
                          0,
                          {0, 0, 0},
                          {0, 0, 0},
                          5,
                          15,
                          5,
                          10,
                          10,
                          20,
                          15,
                          20,
                          0,
                          15,
                          5,
                          5,
                          {0.6f, 0.6f, 1.0f, 0.3f}};
// Frame 0 and the zero vertical velocity are placeholders: the preset picks between frames 0 and 5
// and draws a falling speed for each flake.
const Look kFlakes = {0,
                      1,
                      0,
                      1,
                      {0, 0, 0},
                      {0, 0, 0},
                      1,
                      5,
                      2,
                      5,
                      180,
                      180,
                      4,
                      7,
                      0,
                      30,
                      5,
                      5,
                      {1.0f, 1.0f, 1.0f, 0.7f}};
// Only the sideways -1 of the velocity is fixed. The case takes the drawn falling speed for z.
const Look kDriving = {0, 1,  0, 1, {-1.0f, 0, 0},           {0, 0, 0}, 5, 10, 2, 5, 50, 50, 4, 7,
                       0, 30, 5, 5, {1.0f, 1.0f, 1.0f, 0.7f}};
// The spin of 0 is a placeholder for a drawn value of 50..99.
const Look kCursor = {28,
                      1,
                      0,
                      0,
                      {0, 0, 0},
                      {0, 0, 0},
                      10,
                      12,
                      0,
                      0,
                      50,
                      70,
                      7,
                      15,
                      0,
                      0,
                      5,
                      20,
                      {1.0f, 1.0f, 1.0f, 0.5f}};

// Random red, green and blue of 0.00..0.99 and an alpha of 1, start and end apart.
void RandomRgbTaken(const EmitterDesc& got, EmitterDesc& want) {
    // Start and end are drawn separately, so each of the six values is checked on its own before
    // it is taken over.
    for (int c = 0; c < 3; ++c) {
        EXPECT_TRUE(Stepped(got.m_colStart[c], 0, 0.99f, 0.01f)) << got.m_colStart[c];
        EXPECT_TRUE(Stepped(got.m_colEnd[c], 0, 0.99f, 0.01f)) << got.m_colEnd[c];
    }
    // Only three components are copied. The alpha keeps the value from the look, so Diff still
    // tests it.
    Take(want.m_colStart, got.m_colStart, 3);
    Take(want.m_colEnd, got.m_colEnd, 3);
}
// A point moved by -0.25..0.24 on each axis.
void NearTaken(const EmitterDesc& got, EmitterDesc& want, const D3DXVECTOR3& at) {
    // The offset from the expected centre is tested instead of the position itself, which keeps
    // the range the same wherever the actor stands.
    const float a[3] = {at.x, at.y, at.z};
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(Stepped(got.m_vPos[k] - a[k], -0.25f, 0.24f, 0.01f)) << got.m_vPos[k];
    Take(want.m_vPos, got.m_vPos, 3);
}
// A rotation about x by an angle in 0..2 pi; the angle.
float RollTaken(const EmitterDesc& got, EmitterDesc& want) {
    // In a Direct3D rotation about x, element 5 of the flat matrix is the cosine and element 6 the
    // sine, so atan2 recovers the angle in -pi..pi.
    const float* m = got.m_matTransform;
    const float angle = std::atan2(m[6], m[5]);
    D3DXMATRIX r;
    // A clean rotation is rebuilt from the recovered angle and compared in its 16 elements. A
    // scale, a translation or a turn about another axis would therefore show, although the angle
    // alone would not reveal it.
    D3DXMatrixRotationX(&r, angle);
    std::ostringstream o;
    Floats(o, "roll", m, &r.m[0][0], 16);
    EXPECT_EQ(o.str(), "");
    want.m_bMatrix = 1;
    Take(want.m_matTransform, m, 16);
    // Negative angles are moved up by a full turn, so -15 degrees is returned as about 345.
    return angle < 0 ? angle + 6.28319f : angle;
}

// One spike of the hit burst, k = 0..7: a life of 8..15, a star angle of 45 k +- 15 degrees,
// and corners that lengthen to 1.5 x life + 12 and close to a point over the life.
EmitterDesc SpikeWant(int k, const EmitterDesc& got) {
    // Builds the expected spike from the captured one: random parts are range-checked and taken
    // over, then the values that depend on them are worked out again here and compared by Diff.
    EmitterDesc w = Cleared();
    w.m_iCount = 1, w.m_bBillboard = 1, w.m_bCorners = 1, w.m_bCornerMove = 1;
    NearTaken(got, w, kCentre);
    // The life must be read first, because the growth of the corners is computed from it. Setting
    // both bounds to it also requires the request to carry one fixed life.
    const int life = got.m_iLifeMin;
    EXPECT_GE(life, 8);
    EXPECT_LE(life, 15);
    w.m_iLifeMin = w.m_iLifeMax = life;
    float a = RollTaken(got, w) / kDeg;
    // Brings the difference from the spike's own direction into -180..180. For k = 0 a roll of 350
    // degrees gives 350, then -10, which is within the spread.
    float off = a - 45.0f * k;
    if (off > 180) off -= 360;
    if (off < -180) off += 360;
    // The extra 0.1 covers the rounded degree: a full turn divided by 0.01745 is about 360.07, so
    // an angle that wrapped comes back roughly 0.07 off.
    EXPECT_GE(off, -15.1f) << k;
    EXPECT_LE(off, 15.1f) << k;
    EXPECT_TRUE(got.m_iFrame == 20 || got.m_iFrame == 21) << got.m_iFrame;
    w.m_iFrame = got.m_iFrame;
    // Recovers the two random measures from the corners: the half width from corner 1, and the
    // length from corner 0 less the gap of 2 that separates the spike from the centre.
    const float wd = got.m_vCorner[1][2], l = got.m_vCorner[0][1] - 2;
    EXPECT_TRUE(Stepped(wd, 0.5f, 1.4f, 0.1f)) << wd;
    EXPECT_TRUE(Stepped(l, 3.0f, 4.4f, 0.1f)) << l;
    // Corners 0 and 2 are the far end and 1 and 3 the near end, with one of each pair on either
    // side in z.
    const float corner[4][3] = {{3, l + 2, wd}, {3, 2, wd}, {3, l + 2, -wd}, {3, 2, -wd}};
    // The growth per tick ends at the same length whatever l was. For life 10 and l = 3, g is (25
    // - 3) / 10 = 2.2, and the far end goes from 5 to 27, which is 1.5 x 10 + 12. The half width
    // shrinks by n per tick to 0.
    const float g = ((15.0f * life + 100) * 0.1f - l) / life, n = wd / life;
    const float delta[4][3] = {{0, g, -n}, {0, 0, -n}, {0, g, n}, {0, 0, n}};
    memcpy(w.m_vCorner, corner, sizeof corner);
    memcpy(w.m_vCornerDelta, delta, sizeof delta);
    // Confirms that the worked formula above really reaches the stated end shape, so a slip in
    // this helper does not pass for the preset's behaviour.
    EXPECT_NEAR(corner[0][1] + life * g, 1.5f * life + 12, 1e-3f);
    EXPECT_NEAR(corner[0][2] + life * delta[0][2], 0, 1e-4f);
    w.m_iFadeIn = w.m_iFadeOut = 2;
    White(w);
    return w;
}

// One table row: how to call the preset, how many requests it should hand on, and how to build the
// expected request. The builder receives the captured one so that it can check and copy the random
// parts.
struct PresetCase {
    const char* name;
    std::function<void()> run;
    int emitted, emittedOff; // with particles on and off
    std::function<EmitterDesc(int i, const EmitterDesc& got)> want;
    bool sound; // plays (19, 0)
};

// Most calls ask for 3. Presets with one look per call hand that count on in a single request,
// while those that draw values for each particle hand on three requests of one, hence the
// differing emission counts.
std::vector<PresetCase> PresetCases() {
    auto plain = [](const Look& l) {
        // The look is captured by value, so the stored function does not depend on the parameter
        // of this lambda, which is gone by the time it runs.
        return [l](int, const EmitterDesc&) { return Want(l, P, 3); };
    };
    // Carries a spark's speed over to the check of the puff after it. The functions outlive this
    // call, so a plain local captured by reference would dangle; the shared pointer keeps the
    // value alive.
    auto speed = std::make_shared<float>(0.0f);
    const float wisp[4] = {0.5f, 0.8f, 0.3f, 0.6f};
    return {
        {"FxFireBurst", [] { FxFireBurst(P, 3); }, 1, 1, plain(kFire), false},
        {"FxBlueGlowBurst", [] { FxBlueGlowBurst(P, 3); }, 1, 1, plain(kBlueGlow), false},
        {"FxFallingSparks", [] { FxFallingSparks(P, 3); }, 1, 1, plain(kFallingSparks), false},
        {"FxImpactSparks", [] { FxImpactSparks(P, V, 3); }, 3, 3,
         [](int, const EmitterDesc& got) {
             EmitterDesc w = Want(kImpact, P, 1);
             RandomRgbTaken(got, w);
             return w;
         },
         false},
        {"FxColourFountain", [] { FxColourFountain(P, V, 3); }, 3, 3,
         [](int, const EmitterDesc& got) {
             EmitterDesc w = Want(kFountain, P, 1);
             RandomRgbTaken(got, w);
             return w;
         },
         false},
        {"FxAmbientFlame", [] { FxAmbientFlame(P, 3); }, 1, 1, plain(kFlame), false},
        {"FxAmbientFlameSmall", [] { FxAmbientFlameSmall(P, 3); }, 1, 1, plain(kFlameSmall), false},
        {"FxAmbientSmoke", [] { FxAmbientSmoke(P, 3); }, 1, 1, plain(kSmoke), false},
        {"FxAmbientSmokeLarge", [] { FxAmbientSmokeLarge(P, 3); }, 1, 1, plain(kSmokeLarge), false},
        {"FxFountainSpray", [] { FxFountainSpray(P, 3); }, 1, 1,
         [](int, const EmitterDesc& got) {
             EmitterDesc w = Want(kSpray, P, 3);
             // Only the horizontal speed is fixed, the direction is random. Taking over two
             // components leaves the vertical 0.5 to Diff.
             EXPECT_NEAR(std::hypot(got.m_vVelocity[0], got.m_vVelocity[1]), 0.12f, 1e-5f);
             Take(w.m_vVelocity, got.m_vVelocity, 2);
             return w;
         },
         false},
        {"FxDriftingDrops", [] { FxDriftingDrops(P, 3); }, 1, 1, plain(kDrops), false},
        {"FxBlowingDust", [] { FxBlowingDust(P, 3); }, 1, 1,
         [](int, const EmitterDesc& got) {
             EmitterDesc w = Want(kDust, P, 3);
             // The box starts 5 to 54.9 on the positive x side, against the look's velocity of -3,
             // so the dust blows back across the point. It spans about 75 to each side in y and 25
             // in z.
             EXPECT_TRUE(Stepped(got.m_vPos[0] - P.x, 5, 54.9f, 0.1f)) << got.m_vPos[0];
             EXPECT_TRUE(Stepped(got.m_vPos[1] - P.y, -75, 74.9f, 0.1f)) << got.m_vPos[1];
             EXPECT_TRUE(Stepped(got.m_vPos[2] - P.z, -25, 24.9f, 0.1f)) << got.m_vPos[2];
             Take(w.m_vPos, got.m_vPos, 3);
             EXPECT_TRUE(Stepped(got.m_colStart[3], 0.1f, 0.29f, 0.01f));
             // The drawn start alpha is expected at the end too, so a second draw for the end
             // colour would show as a difference.
             w.m_colStart[3] = w.m_colEnd[3] = got.m_colStart[3]; // one alpha for the call
             return w;
         },
         false},
        {"FxGreenGlow", [] { FxGreenGlow(P, 3); }, 1, 1, plain(kGreenGlow), false},
        {"FxColourSparkles", [] { FxColourSparkles(P, 3); }, 3, 3,
         [](int, const EmitterDesc& got) {
             EmitterDesc w = Want(kSparkles, P, 1);
             // Four components instead of three, each one of 80 steps from 0.00 to 0.79.
             for (int c = 0; c < 4; ++c) {
                 EXPECT_TRUE(Stepped(got.m_colStart[c], 0, 0.79f, 0.01f));
                 EXPECT_TRUE(Stepped(got.m_colEnd[c], 0, 0.79f, 0.01f));
             }
             Take(w.m_colStart, got.m_colStart, 4);
             Take(w.m_colEnd, got.m_colEnd, 4);
             return w;
         },
         false},
        // Three passes of a spark and a puff, the two of a pass at one speed.
        {"FxSpreadSparks", [] { FxSpreadSparks(P, 3); }, 6, 6,
         [speed](int i, const EmitterDesc& got) {
             // Even emissions are sparks and odd ones puffs, so the order within a pass is tested
             // as well as the looks.
             EmitterDesc w = Want(i % 2 ? kSpreadPuff : kSpreadSpark, P, 1);
             const float s = std::hypot(got.m_vVelocity[0], got.m_vVelocity[1]);
             EXPECT_TRUE(Stepped(s, 0.08f, 0.26f, 0.02f)) << s;
             if (i % 2) {
                 // Only the speeds must agree: the two directions may differ, since each velocity
                 // is taken over from its own request.
                 EXPECT_NEAR(s, *speed, 1e-5f);
             }
             *speed = s;
             Take(w.m_vVelocity, got.m_vVelocity, 2);
             return w;
         },
         false},
        {"FxFallingFlakes", [] { FxFallingFlakes(P, 3); }, 3, 3,
         [](int, const EmitterDesc& got) {
             EmitterDesc w = Want(kFlakes, P, 1);
             EXPECT_TRUE(got.m_iFrame == 0 || got.m_iFrame == 5) << got.m_iFrame;
             w.m_iFrame = got.m_iFrame;
             // 60 x 1.4143 is about 84.9, the distance to the corner of a square reaching 60 to
             // each side; a flake may start anywhere in that square.
             EXPECT_LE(std::hypot(got.m_vPos[0] - P.x, got.m_vPos[1] - P.y), 60 * 1.4143f);
             EXPECT_FLOAT_EQ(got.m_vPos[2], P.z + 40);
             Take(w.m_vPos, got.m_vPos, 3);
             // Leaving jitter aside, even the fastest flake sinks 180 x 0.219 = 39.4 in its life,
             // just less than the 40 it starts above the point.
             EXPECT_TRUE(Stepped(got.m_vVelocity[2], -0.219f, -0.12f, 0.001f));
             w.m_vVelocity[2] = got.m_vVelocity[2];
             return w;
         },
         false},
        {"FxDrivingFlakes", [] { FxDrivingFlakes(P, 3); }, 3, 3,
         [](int, const EmitterDesc& got) {
             EmitterDesc w = Want(kDriving, P, 1);
             // The flakes start up to 54.9 to the positive x side and move at -1 for 50 ticks, so
             // they drive across the point. Their box sits mostly above it, from -5 to 44.9.
             EXPECT_TRUE(Stepped(got.m_vPos[0] - P.x, 5, 54.9f, 0.1f));
             EXPECT_TRUE(Stepped(got.m_vPos[1] - P.y, -75, 74.9f, 0.1f));
             EXPECT_TRUE(Stepped(got.m_vPos[2] - P.z, -5, 44.9f, 0.1f));
             Take(w.m_vPos, got.m_vPos, 3);
             EXPECT_TRUE(Stepped(got.m_vVelocity[2], -0.89f, -0.4f, 0.01f));
             w.m_vVelocity[2] = got.m_vVelocity[2];
             return w;
         },
         false},
        {"FxCursorSparkle", [] { FxCursorSparkle(3); }, 1, 1,
         [](int, const EmitterDesc& got) {
             D3DXVECTOR3 at;
             // The expected place is worked out from the mouse position and the camera of the
             // fixture, so this case needs both to be unchanged since the preset ran.
             CameraScreenToWorld(float(iMouseX), float(iMouseY), 100, &at);
             EmitterDesc w = Want(kCursor, at, 3);
             EXPECT_GE(got.m_iSpin, 50);
             EXPECT_LE(got.m_iSpin, 99);
             w.m_iSpin = got.m_iSpin;
             return w;
         },
         false},
        {"FxRisingSpiral", [] { FxRisingSpiral(P); }, 1, 1,
         [](int, const EmitterDesc& got) {
             EmitterDesc w = Cleared();
             w.m_iFrame = 1, w.m_iCount = 1, w.m_bBillboard = w.m_bAdditive = w.m_bDepthTest = 1;
             w.m_bRotate3D = 1;
             // The spiral starts 4 below the given point and climbs by 0.1.
             w.m_vPos[0] = P.x, w.m_vPos[1] = P.y, w.m_vPos[2] = P.z - 4;
             w.m_vVelocity[2] = 0.1f;
             // The random offset on x is the radius of the spiral and the random angle about z is
             // where on the circle it starts.
             EXPECT_TRUE(Stepped(got.m_vOffset[0], 2.5f, 4.9f, 0.1f)) << got.m_vOffset[0];
             w.m_vOffset[0] = got.m_vOffset[0];
             EXPECT_TRUE(Stepped(got.m_vAngle3D[2], 0, 359.9f * kDeg, 0.1f * kDeg));
             w.m_vAngle3D[2] = got.m_vAngle3D[2];
             // 0.08725 is 5 degrees in the rounded measure, so a full turn takes 72 steps, close
             // to the shortest life of 70.
             w.m_vSpin3D[2] = 0.08725f;
             w.m_iLifeMin = 70, w.m_iLifeMax = 100;
             w.m_iSizeMin = 7, w.m_iSizeMax = 12, w.m_iSizeDelta = -1;
             w.m_iFadeIn = 15, w.m_iFadeOut = 10;
             const float c[4] = {0.2f, 0.4f, 0.8f, 0.5f};
             memcpy(w.m_colStart, c, sizeof c), memcpy(w.m_colEnd, c, sizeof c);
             return w;
         },
         false},
        {"FxDriftingWisps", [wisp] { FxDriftingWisps(P, 4, wisp); }, 1, 1,
         [wisp](int, const EmitterDesc& got) {
             EmitterDesc w = Cleared();
             w.m_iFrame = 0, w.m_iCount = 4, w.m_bPath = 1, w.m_bBillboard = w.m_bAdditive = 1;
             w.m_iLifeMin = w.m_iLifeMax = 240;
             w.m_iSizeMin = 10, w.m_iSizeMax = 20, w.m_bRandomAngle = 1, w.m_iSpin = 10;
             w.m_iFadeIn = w.m_iFadeOut = 30;
             memcpy(w.m_colStart, wisp, 16), memcpy(w.m_colEnd, wisp, 16);
             const float(*p)[3] = got.m_vPath;
             // The start lies on a ring 30 to 129 from the point, then is shifted by up to 2.5 on
             // each axis. The 3.6 allows for that shift on the diagonal: the root of 2 x 2.5
             // squared is about 3.54.
             const float out = std::hypot(p[0][0] - P.x, p[0][1] - P.y);
             EXPECT_GE(out, 30 - 3.6f);
             EXPECT_LE(out, 129 + 3.6f);
             EXPECT_LE(std::fabs(p[0][2] - P.z), 2.5f);
             // Rows 1 and 3 of the path are small relative values and are checked as they stand.
             // Row 2 is a position, so the start is subtracted before the same limits are applied.
             const float swing[3][3] = {{p[1][0], p[1][1], p[1][2]},
                                        {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]},
                                        {p[3][0], p[3][1], p[3][2]}};
             for (const auto& s : swing) {
                 EXPECT_LE(std::fabs(s[0]), 50.0f);
                 EXPECT_LE(std::fabs(s[1]), 50.0f);
                 EXPECT_LE(std::fabs(s[2]), 25.0f);
             }
             Take(&w.m_vPath[0][0], &p[0][0], 12);
             return w;
         },
         false},
        {"FxHitSparks", [] { FxHitSparks(kSlot); }, 4, 0,
         [](int, const EmitterDesc& got) {
             // The sparks may point anywhere, so the angle that RollTaken returns is not used; it
             // is called for its matrix check and to fill in the expected matrix.
             EmitterDesc w = Cleared();
             w.m_iFrame = 22, w.m_iCount = 1, w.m_bBillboard = w.m_bAdditive = 1;
             w.m_bCorners = w.m_bCornerMove = 1;
             NearTaken(got, w, kCentre);
             RollTaken(got, w);
             const float corner[4][3] = {{3, 4, 1.5f}, {3, 1, 1.5f}, {3, 4, -1.5f}, {3, 1, -1.5f}};
             memcpy(w.m_vCorner, corner, sizeof corner);
             // The four corners move outward together, so the spark keeps its shape: over its 10
             // ticks it slides by 5, from 1..4 to 6..9.
             for (auto& d : w.m_vCornerDelta)
                 d[1] = 0.5f;
             w.m_iLifeMin = w.m_iLifeMax = 10, w.m_iFadeIn = w.m_iFadeOut = 2;
             const float s[4] = {1, 1, 0.5f, 1}, e[4] = {1, 1, 0.5f, 0};
             memcpy(w.m_colStart, s, 16), memcpy(w.m_colEnd, e, 16);
             return w;
         },
         false},
        {"FxHitBurst", [] { FxHitBurst(kSlot); }, 8, 0, SpikeWant, false},
        {"FxActorBurst", [] { FxActorBurst(kSlot, 3); }, 3, 0,
         [](int, const EmitterDesc& got) {
             EmitterDesc w = Cleared();
             w.m_iFrame = 10, w.m_iCount = 1, w.m_bAdditive = w.m_bDepthTest = 1;
             w.m_bCorners = w.m_bCornerMove = 1;
             NearTaken(got, w, kCentre);
             // A ray points in a random direction, so its corners cannot be predicted. Their
             // distances from the centre do not change under rotation and are tested instead.
             const float(*c)[3] = got.m_vCorner;
             auto len = [](const float* v) {
                 return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
             };
             const float tip = len(c[0]);
             // The far corners lie 16 to 20.9 out and 1.5 to the side, which gives the 2.25 under
             // the root. The near ones lie 1 out and 0.1 to the side, giving 1.01.
             EXPECT_GE(tip, std::sqrt(16.0f * 16 + 2.25f) - 1e-3f);
             EXPECT_LE(tip, std::sqrt(20.9f * 20.9f + 2.25f) + 1e-3f);
             EXPECT_NEAR(len(c[2]), tip, 1e-3f);
             EXPECT_NEAR(len(c[1]), std::sqrt(1.01f), 1e-4f);
             EXPECT_NEAR(len(c[3]), std::sqrt(1.01f), 1e-4f);
             Take(&w.m_vCorner[0][0], &c[0][0], 12);
             const float(*d)[3] = got.m_vCornerDelta;
             for (int k = 1; k < 3; ++k)
                 EXPECT_TRUE(Stepped(d[0][k], -0.25f, 0.24f, 0.01f)) << d[0][k];
             // Both far corners must drift by the same amount, and the near corners keep an
             // expected movement of zero, so the ray sways around its root.
             for (int k = 0; k < 3; ++k)
                 w.m_vCornerDelta[0][k] = w.m_vCornerDelta[2][k] = d[0][k];
             // The movement on x was not range-checked above; setting it to 0 here makes Diff
             // demand exactly that.
             w.m_vCornerDelta[0][0] = w.m_vCornerDelta[2][0] = 0;
             w.m_iLifeMin = w.m_iLifeMax = 30, w.m_iFadeIn = w.m_iFadeOut = 10;
             White(w);
             return w;
         },
         false},
        // The spikes (only with particles on), then always the fountain and the sound.
        {"FxGoldBurst", [] { FxGoldBurst(kSlot); }, 9, 1,
         [](int i, const EmitterDesc& got) {
             // With particles on, requests 0..7 are spikes and 8 is the fountain. With them off,
             // the fountain is request 0. The flag still has the value under which the preset ran.
             if (bEnableParticle && i < 8) return SpikeWant(i, got);
             EmitterDesc w = Cleared();
             w.m_iFrame = 0, w.m_iCount = 20, w.m_bBillboard = w.m_bAdditive = w.m_bDepthTest = 1;
             // The fountain springs from the feet, whereas the spikes surround the centre.
             w.m_vPos[0] = kFeet.x, w.m_vPos[1] = kFeet.y, w.m_vPos[2] = kFeet.z;
             w.m_vVelocity[2] = 0.7f, w.m_vAccel[2] = -0.04f;
             w.m_iVelJitterMin = 50, w.m_iVelJitterMax = 75;
             w.m_iPosJitterMin = 2, w.m_iPosJitterMax = 5;
             w.m_iLifeMin = 35, w.m_iLifeMax = 50, w.m_iSizeMin = 20, w.m_iSizeMax = 30;
             EXPECT_GE(got.m_iSizeDelta, -6);
             EXPECT_LE(got.m_iSizeDelta, -2);
             w.m_iSizeDelta = got.m_iSizeDelta;
             w.m_bRandomAngle = 1, w.m_iSpin = 10, w.m_iFadeIn = w.m_iFadeOut = 5;
             const float c[4] = {1, 1, 0.3f, 0.8f};
             memcpy(w.m_colStart, c, 16), memcpy(w.m_colEnd, c, 16);
             return w;
         },
         true},
    };
}

// ---- The fixture ----------------------------------------------------------------------------

// An 800 x 600 device with a camera looking down on the world's origin, the actor tables with
// one actor in kSlot, and the presets' calls going to the spy.
class EffectPresetsTest : public ::testing::Test {
  protected:
    // Declared before the spy, so the spy is destroyed first and the presets get their real calls
    // back while this object still exists.
    D3DTestDevice screen;
    PresetSpy spy;

    void SetUp() override {
        TestPlatformReset();
        ASSERT_TRUE(screen.Make(800, 600, D3DFMT_X8R8G8B8, false));
        // Cursor sparkle and login motes convert between screen and world, so they need a real
        // camera with a projection, axes and an updated view.
        pCamera = CameraNew(screen.dev);
        ASSERT_NE(pCamera, nullptr);
        D3DXMATRIX proj;
        D3DXMatrixPerspectiveFovRH(&proj, 0.5f, 800.0f / 600.0f, 0.1f, 300.0f);
        CameraSetProjection(&proj);
        // From (0, -60, 60), sixty steps along (0, 1, -1) lead to the origin.
        const D3DXVECTOR3 eye(0, -60, 60), forward(0, 1, -1), side(1, 0, 0);
        CameraSetAxes(&eye, &forward, &side);
        D3DXMATRIX view, inverse;
        ASSERT_EQ(CameraUpdateView(&view, &inverse), 1u);
        // Zeroed memory marks the other slots as free, so kSlot is the only actor present when a
        // test begins.
        pActorTable = static_cast<ActorRecord*>(GlobalAlloc(GMEM_ZEROINIT, kActorTableBytes));
        pActorSlotMap = static_cast<WORD*>(GlobalAlloc(GMEM_ZEROINIT, kActorSlotMapBytes));
        ActorRecord& a = pActorTable[kSlot];
        a.m_bUsed = a.m_bPresent = 1;
        a.m_vCenter = kCentre, a.m_vPos = kFeet;
        bEnableParticle = 1;
        // Away from the centre of the screen at (400, 300), so a sparkle that ignored either mouse
        // coordinate would land elsewhere.
        iMouseX = 312, iMouseY = 205;
        // A fixed seed makes the random draws the same on each run, so a failure can be repeated.
        RandomInit(77);
    }
    // The presets read these globals, so they are put back for the next test. The camera was made
    // from the device and goes before it.
    void TearDown() override {
        CameraDelete(pCamera);
        pCamera = nullptr;
        GlobalFree(pActorTable), pActorTable = nullptr;
        GlobalFree(pActorSlotMap), pActorSlotMap = nullptr;
        bEnableParticle = 0;
        iFrameCount = 0;
        iMouseX = iMouseY = 0;
        screen.Free();
        TestPlatformReset();
    }
    static const std::vector<EmitterDesc>& Emits() { return PresetSpy::emits(); }
};

// ---- The presets' requests --------------------------------------------------------------------

// Every preset's request, field by field, each started over a request an earlier caller left
// full of its own values; with particles on, and again with them off, when only the bursts on
// actors keep quiet (the gold burst still throws its fountain and plays its sound).
TEST_F(EffectPresetsTest, EveryPresetFillsACleanRequestWithItsLook) {
    const std::vector<PresetCase> cases = PresetCases();
    for (DWORD enabled : {1u, 0u}) {
        bEnableParticle = enabled;
        for (const PresetCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (enabled ? ", particles on" : ", particles off"));
            PresetSpy::Clear();
            // Dirtied again before each preset; otherwise one that does not clear the request
            // could pass thanks to the clean one its predecessor left.
            SharedRequestsDirty();
            c.run();
            const int n = enabled ? c.emitted : c.emittedOff;
            // Stops the test on a wrong count, because the loop below indexes the captured
            // requests up to n.
            ASSERT_EQ(int(Emits().size()), n);
            // The builders must run in emission order: the spread sparks remember the speed of the
            // request before, and the spikes derive their direction from i.
            for (int i = 0; i < n; ++i)
                EXPECT_EQ(Diff(Emits()[i], c.want(i, Emits()[i])), "") << "emission " << i;
            if (c.sound) {
                ASSERT_EQ(PresetSpy::sounds().size(), 1u);
                EXPECT_EQ(PresetSpy::sounds()[0], std::make_pair(19, DWORD(0)));
            } else {
                EXPECT_TRUE(PresetSpy::sounds().empty());
            }
            EXPECT_TRUE(PresetSpy::numbers().empty());
        }
    }
}

// The bursts on actors do nothing for a slot without an actor (slot 0, a free slot, beyond
// the table), not even the gold burst's sound; no bursts of no rays.
TEST_F(EffectPresetsTest, BurstsOnAMissingActorDoNothing) {
    // Particles are on here, so the silence is due to the slot alone. Slot 3 is inside the table
    // but free, and kActorSlots is the first index past its end.
    for (int slot : {0, 3, -1, kActorSlots, 70000}) {
        FxHitSparks(slot), FxHitBurst(slot), FxActorBurst(slot, 5), FxGoldBurst(slot);
        EXPECT_TRUE(Emits().empty()) << slot;
        EXPECT_TRUE(PresetSpy::sounds().empty()) << slot;
    }
    FxActorBurst(kSlot, 0);
    FxActorBurst(kSlot, -2);
    EXPECT_TRUE(Emits().empty());
    pActorTable[kSlot].m_bUsed = 0; // a leaving actor whose record was cleared
    FxGoldBurst(kSlot);
    EXPECT_TRUE(Emits().empty());
}

// Eight spikes, never more or fewer, whatever the draws; every life from 8 to 15 and both
// spike frames turn up.
TEST_F(EffectPresetsTest, TheHitBurstIsAlwaysEightSpikesOfEightToFifteenTicks) {
    // 200 calls give 1600 spikes. The sets gather what turned up, which tests that the whole range
    // is reached as well as that it is not left.
    std::set<int> lives, frames;
    for (int call = 0; call < 200; ++call) {
        PresetSpy::Clear();
        FxHitBurst(kSlot);
        ASSERT_EQ(Emits().size(), 8u) << call;
        for (const EmitterDesc& d : Emits()) {
            ASSERT_EQ(d.m_iCount, 1);
            ASSERT_EQ(d.m_iLifeMin, d.m_iLifeMax);
            lives.insert(d.m_iLifeMin);
            frames.insert(d.m_iFrame);
        }
    }
    EXPECT_EQ(lives, (std::set<int>{8, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(frames, (std::set<int>{20, 21}));
}

TEST_F(EffectPresetsTest, FiveImpactSparksAreFiveParticlesOfFiveColours) {
    FxImpactSparks(P, V, 5);
    ASSERT_EQ(Emits().size(), 5u);
    // A colour here is the start and end red, green and blue together, so two particles would have
    // to match in six draws to count as one.
    std::set<std::vector<float>> colours;
    for (const EmitterDesc& d : Emits()) {
        EXPECT_EQ(d.m_iCount, 1);
        colours.insert({d.m_colStart[0], d.m_colStart[1], d.m_colStart[2], d.m_colEnd[0],
                        d.m_colEnd[1], d.m_colEnd[2]});
    }
    EXPECT_EQ(colours.size(), 5u);
    PresetSpy::Clear();
    // Zero and negative counts must hand on nothing at all, not even an empty request.
    FxImpactSparks(P, V, 0);
    FxColourSparkles(P, -1);
    EXPECT_TRUE(Emits().empty());
}

// The motes come on ticks 0, 3, 6 ... of the pre-game count and never between; each one
// starts below the bottom edge of the screen, across a band wider than it.
TEST_F(EffectPresetsTest, LoginMotesRiseOnEveryThirdTickFromBelowTheScreen) {
    const D3DXVECTOR3 eye = pCamera->m_vEye;
    // The loop counts with the global itself, since that is the tick the preset looks at. From 0
    // to 120 it meets 41 multiples of three; TearDown resets it.
    for (iFrameCount = 0; iFrameCount <= 120; ++iFrameCount) {
        PresetSpy::Clear();
        SharedRequestsDirty();
        FxLoginMotes();
        ASSERT_EQ(int(Emits().size()), iFrameCount % 3 == 0 ? 1 : 0) << iFrameCount;
        if (Emits().empty()) continue;
        const EmitterDesc& d = Emits()[0];
        EmitterDesc w = Cleared();
        w.m_iFrame = 28, w.m_iCount = 1, w.m_bBillboard = 1, w.m_bDepthTest = 1;
        w.m_iLifeMin = 300, w.m_iLifeMax = 600, w.m_iSizeMin = 5, w.m_iSizeMax = 15;
        w.m_bRandomAngle = 1, w.m_iFadeIn = 20, w.m_iFadeOut = 30;
        White(w);
        EXPECT_GE(d.m_iSpin, 10);
        EXPECT_LE(d.m_iSpin, 19);
        w.m_iSpin = d.m_iSpin;
        EXPECT_TRUE(Stepped(d.m_vVelocity[0], 0.02f, 0.11f, 0.01f));
        EXPECT_TRUE(Stepped(d.m_vVelocity[1], -0.05f, 0.44f, 0.01f));
        EXPECT_TRUE(Stepped(d.m_vVelocity[2], 0.05f, 0.14f, 0.01f));
        Take(w.m_vVelocity, d.m_vVelocity, 3);
        // The position is taken over for the comparison and judged below by projecting it back to
        // the screen.
        Take(w.m_vPos, d.m_vPos, 3);
        EXPECT_EQ(Diff(d, w), "") << iFrameCount;
        // Where it starts: 75 to 95 in front of the eye, projected below the bottom edge.
        const D3DXVECTOR3 at(d.m_vPos[0], d.m_vPos[1], d.m_vPos[2]);
        float x = 0, y = 0;
        CameraWorldToScreen(&at, &x, &y);
        // The band runs from -400 to 700, so it is 1100 wide against a screen of 800. The half
        // pixel at the edges absorbs rounding in the two conversions.
        EXPECT_GE(x, -400.5f);
        EXPECT_LT(x, 700.0f);
        EXPECT_GE(y, 599.5f);
        EXPECT_LT(y, 610.0f);
        const D3DXVECTOR3 ahead(at.x - eye.x, at.y - eye.y, at.z - eye.z);
        const D3DXVECTOR3 forward = pCamera->m_vForward;
        // Projecting onto the forward axis gives the depth in front of the eye. The plain distance
        // would be larger for a mote far to the side.
        const float depth = D3DXVec3Dot(&ahead, &forward);
        EXPECT_GE(depth, 75.0f - 1e-3f);
        EXPECT_LT(depth, 95.0f);
    }
}

// ---- The damage number ----------------------------------------------------------------------

// A rising, shrinking number over the followed point, on a request cleared of what the last
// caller left (a matrix, the sprite kind, a longer size program); 0 shows as 0.
TEST_F(EffectPresetsTest, DamageNumbersFollowThePointOnACleanRequest) {
    float head[3] = {4, 5, 6};
    // The ends of the WORD range and a four-digit value between them.
    for (WORD value : {WORD(0), WORD(1234), WORD(65535)}) {
        PresetSpy::Clear();
        SharedRequestsDirty();
        DamageNumberShow(head, value);
        ASSERT_EQ(PresetSpy::numbers().size(), 1u) << value;
        FloatingNumberDesc w;
        memset(&w, 0, sizeof w);
        // The number must keep the caller's pointer, not a copy of the point, so that it can
        // follow a moving head. Kind 0 also has to replace the 1 left behind.
        w.m_bBillboard = 1, w.m_bFollow = 1, w.m_pFollow = head, w.m_iKind = 0;
        w.m_iValue = value;
        // With a followed point the position is an offset from it: the number starts 1 above the
        // head and rises by 0.1, while x and y stay 0.
        w.m_vPos[2] = 1.0f, w.m_vVelocity[2] = 0.1f;
        w.m_iLifeMin = w.m_iLifeMax = 60, w.m_iSizeMin = w.m_iSizeMax = 40;
        // Only the first step is set, so Diff expects the rest of the size program to be zero.
        w.m_bSizeProgram = 1, w.m_aSizeStep[0] = {3, 1.0f, -0.15f};
        w.m_iFadeOut = 30;
        for (int c = 0; c < 4; ++c)
            w.m_colStart[c] = w.m_colEnd[c] = 1.0f;
        EXPECT_EQ(Diff(PresetSpy::numbers()[0], w), "") << value;
        EXPECT_TRUE(Emits().empty());
    }
    PresetSpy::Clear();
    DamageNumberShow(nullptr, 5); // nothing to rise over
    EXPECT_TRUE(PresetSpy::numbers().empty());
}

// ---- Afterimages ------------------------------------------------------------------------------

class AfterimageTest : public EffectPresetsTest {
  protected:
    // Slot and id differ on purpose, so code that mixes them up does not find the actor by luck.
    static constexpr int kSource = 5;
    static constexpr WORD kId = 77;

    // An actor in kSource with every byte of its record set, as a busy player would be.
    ActorRecord& Source() {
        ActorRecord& a = pActorTable[kSource];
        // The non-zero fill makes a field that the copy should have cleared, but kept, visible in
        // the byte comparison.
        memset(&a, 0x5A, sizeof a);
        a.m_bUsed = a.m_bPresent = 1;
        a.m_iId = kId;
        a.m_bShopOpen = 1;
        // The top byte is the alpha from which the copy's fade starts: 0x99 is 153, and 153 / 255
        // is 0.6.
        a.m_dwTint = 0x99FFEEDDu;
        snprintf(a.m_szName, sizeof a.m_szName, "%s", "Runner");
        snprintf(a.m_szSubName, sizeof a.m_szSubName, "%s", "Swift");
        snprintf(a.m_szGuildName, sizeof a.m_szGuildName, "%s", "Wind");
        snprintf(a.m_szAllianceName, sizeof a.m_szAllianceName, "%s", "Storm");
        snprintf(a.m_szSpeech, sizeof a.m_szSpeech, "%s", "hello");
        a.m_wStatus2 = STATUS2_AFTERIMAGE | STATUS2_SPARKLES | STATUS2_SHOP;
        a.m_aHitQueue[3] = {4, 1, 1, 0x01, 120};
        // Without this entry the id would not lead to the source, and the test could not tell
        // whether a copy had taken it over.
        pActorSlotMap[kId] = kSource;
        return a;
    }
    static int FreeSlots() {
        int n = 0;
        // Slot 0 is left out because it does not hold an actor, so an empty table counts
        // kActorSlots - 1 free slots.
        for (int s = 1; s < kActorSlots; ++s)
            n += pActorTable[s].m_bUsed == 0;
        return n;
    }
    // Takes every slot but `free` of them (never the source's or kSlot's).
    static void LeaveFree(int free) {
        // Fills from the top down, so the low slots are the ones left free. It can only take
        // slots: if fewer than the wanted number are free already, nothing changes.
        for (int s = kActorSlots - 1; s >= 1 && FreeSlots() > free; --s)
            if (pActorTable[s].m_bUsed == 0) pActorTable[s].m_bUsed = pActorTable[s].m_bPresent = 1;
    }
};

// The copy is the source's picture and nothing more: it fades from the tint's alpha, is
// never found by the id, and carries no motion, cast, speech, labels, shop mark, hits still
// due, trail or afterimage bit of its own.
TEST_F(AfterimageTest, TheCopyIsOnlyAPictureOfTheSource) {
    // A copy by value, taken before the spawn, so it serves both to build the expected picture and
    // to show that the source was not altered.
    const ActorRecord src = Source();
    ActorAfterimageSpawn(kSource);
    const ActorRecord& copy = pActorTable[1]; // the first free slot
    ASSERT_EQ(copy.m_bUsed, 1);
    ActorRecord want = src;
    // The copy is in use but not present, the state of a leaving actor. That lets the ordinary
    // fade-out free it and keeps it from spawning images itself.
    want.m_bPresent = 0;
    want.m_fMoveTime = 0;
    want.m_fCastTotal = want.m_fCastDone = 0;
    want.m_iCastKind = 0;
    want.m_iCastTarget = 9999;
    want.m_iHitTimer = 0, want.m_bShowHp = 0, want.m_iHitFlash = 0;
    memset(want.m_dwMoveClock, 0, sizeof want.m_dwMoveClock);
    want.m_iEmotion = 0;
    memset(want.m_iEmotionFrame, 0, sizeof want.m_iEmotionFrame);
    memset(want.m_iEmotionTick, 0, sizeof want.m_iEmotionTick);
    want.m_bOutline = 0;
    want.m_iSpeechTime = 0;
    memset(want.m_szSpeech, 0, sizeof want.m_szSpeech);
    memset(want.m_szName, 0, sizeof want.m_szName);
    memset(want.m_szSubName, 0, sizeof want.m_szSubName);
    memset(want.m_szGuildName, 0, sizeof want.m_szGuildName);
    memset(want.m_szAllianceName, 0, sizeof want.m_szAllianceName);
    want.m_bShopOpen = 0;
    // A copy that kept the afterimage bit would be asking for copies of its own.
    want.m_wStatus2 = 0;
    memset(want.m_aHitQueue, 0, sizeof want.m_aHitQueue);
    want.m_fFade = 0x99 / 255.0f;
    // Compares whole records, so any byte that differs from the source must be listed above. When
    // a field is added to the actor, decide here whether a copy should keep it.
    EXPECT_EQ(memcmp(&copy, &want, sizeof want), 0);
    EXPECT_FLOAT_EQ(copy.m_fFade, 0.6f);
    // The source is untouched and still the one its id finds.
    EXPECT_EQ(memcmp(&pActorTable[kSource], &src, sizeof src), 0);
    // Both records carry the same id, so it is the map that decides which one is found; the spawn
    // must leave it pointing at the source.
    EXPECT_EQ(pActorSlotMap[kId], kSource);
    EXPECT_EQ(ActorSlotFind(kId), kSource);
    // It fades out like a leaving actor and frees its slot.
    int frames = 0;
    // The step reports true when the actor is gone. The limit of 100 ends the loop if the fade
    // were to stop making progress.
    while (!ActorFadeOutStep(&pActorTable[1]) && frames < 100)
        ++frames;
    EXPECT_NEAR(frames, 11, 1); // 0.6 down to 0.05 in steps of 0.05
    EXPECT_EQ(pActorTable[1].m_bUsed, 0);
}

// A copy needs a free slot and leaves at least the reserve free for appearing actors; only a
// live actor has one.
TEST_F(AfterimageTest, CopiesNeverTakeTheLastSlotsOfTheTable) {
    struct Case {
        const char* name;
        int free; // slots left free before the spawn
        int slot;
        bool made;
    } cases[] = {
        {"all 399 slots used", 0, kSource, false},
        {"only the reserve free", kAfterimageFreeReserve, kSource, false},
        {"one more than the reserve", kAfterimageFreeReserve + 1, kSource, true},
        {"a roomy table", 300, kSource, true},
        {"slot 0", 300, 0, false},
        {"beyond the table", 300, kActorSlots, false},
        {"a negative slot", 300, -1, false},
        {"a free slot", 300, 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also removes the actor the fixture put in kSlot, so only the source is in use when
        // LeaveFree starts to fill.
        memset(pActorTable, 0, kActorTableBytes);
        Source();
        LeaveFree(c.free);
        ASSERT_EQ(FreeSlots(), c.free);
        // Whether a copy was made is read from the number of free slots. With 300 free, LeaveFree
        // has taken only slots from 302 up, so slot 200 in the last case really is free.
        ActorAfterimageSpawn(c.slot);
        EXPECT_EQ(FreeSlots(), c.made ? c.free - 1 : c.free);
    }
    // An actor that has left (or is itself an afterimage) leaves no copy.
    memset(pActorTable, 0, kActorTableBytes);
    Source().m_bPresent = 0;
    ActorAfterimageSpawn(kSource);
    // One slot is unusable and one holds the source; nothing else may be taken.
    EXPECT_EQ(FreeSlots(), kActorSlots - 2);
}

// Many actors with the afterimage bit, spawning every third frame as the sprite update does
// and fading their copies out: the copies never take the reserve, and an actor appearing
// after all that still finds a slot.
TEST_F(AfterimageTest, ACrowdOfAfterimagesLeavesRoomForAppearingActors) {
    memset(pActorTable, 0, kActorTableBytes);
    for (int s = 1; s <= 120; ++s) {
        ActorRecord& a = pActorTable[s];
        a.m_bUsed = a.m_bPresent = 1;
        a.m_iId = s;
        // Full alpha makes the copies last longest: at 0.05 a step a wave needs about twenty
        // frames, while a new one comes every third.
        a.m_dwTint = 0xFFFFFFFFu;
        a.m_wStatus2 = STATUS2_AFTERIMAGE;
        pActorSlotMap[s] = s;
    }
    int least = kActorSlots;
    for (int frame = 0; frame < 300; ++frame) {
        // Copies made earlier in this pass may sit in higher slots and are visited in the same
        // frame. They are not present, so they fade instead of spawning.
        for (int s = 1; s < kActorSlots; ++s) {
            ActorRecord& a = pActorTable[s];
            if (!a.m_bUsed) continue;
            if (!a.m_bPresent)
                ActorFadeOutStep(&a);
            else if (frame % 3 == 0 && (a.m_wStatus2 & STATUS2_AFTERIMAGE))
                ActorAfterimageSpawn(s);
        }
        // Measured after each frame, because the low point comes during the crowding and not at
        // the end.
        least = std::min(least, FreeSlots());
    }
    // The 120 actors leave 279 slots, fewer than three waves of copies, so the limit is really
    // reached. The second check proves that, since the first would also pass if nothing had
    // spawned.
    EXPECT_GE(least, kAfterimageFreeReserve);
    EXPECT_LT(least, kAfterimageFreeReserve + 5); // the crowd did press on the table
    // An id not used by the crowd must still be given a slot, which is what the reserve is kept
    // for.
    EXPECT_NE(ActorSlotChoose(900), kActorNone);
}

} // namespace
