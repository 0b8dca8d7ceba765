// The demo's sprite sets and their textures, drawn here from flat shapes of our own: the two
// characters of the test server (body, head, tail and weapon sets), the weapon textures, the
// helmets, the NPCs, the emotion icons, two monsters and the common textures.
//
// Conventions of the art (15 pixels make a world unit):
// - Directions: 0 faces the viewer, 2 screen right, 4 away, 6 screen left; the 4-way
//   directions of the other motions draw as the odd 8-way ones (2 x d4 + 1). Every figure
//   has a yellow arrow at its feet pointing where it faces, and heads a nose on that side.
// - A body frame is 40 x 80 pixels with its foot at (0, 0) of the set's space (corners x
//   -20..19, y -80..-1); its pivot is the neck at (0, -62), where the head and tail frames
//   are placed, and its attachment point the top of the head at (0, -84), where the helmet
//   frame goes. Weapon frames cover the body's rectangle and some room around it, with the
//   weapon drawn at the hand.
// - In the die motion the body lies down and the head, tail and helmet are turned a quarter
//   turn about their anchors with the frame's rotation flag.
// - Motions filled: 0 stand, 1 walk (8 directions), 2 shop pose (8 directions), 3 hurt,
//   4 die (holds its last frame), 5 cast, 6 action, 7 release, 10..19 stance and 20..29
//   attack with one hit frame (4 directions).
#include "tools/demodata/demo_world.h"

#include "tools/demodata/demodata.h"
#include "tools/demodata/sprite_canvas.h"
#include "tools/demodata/sprite_set_writer.h"
#include "ui/lobby.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

// ---- Shared geometry -----------------------------------------------------------------------
struct Vec {
    float x, y;
};
// Where each direction faces on screen (y grows toward the viewer).
const Vec kFacing[8] = {{0.0f, 1.0f},  {0.707f, 0.707f},   {1.0f, 0.0f},  {0.707f, -0.707f},
                        {0.0f, -1.0f}, {-0.707f, -0.707f}, {-1.0f, 0.0f}, {-0.707f, 0.707f}};

constexpr uint32_t kArrowColour = 0xFFFFD020;
constexpr uint32_t kOutline = 0xFF202020;
constexpr uint32_t kSkin = 0xFFF0C8A0;
constexpr uint32_t kSkinDark = 0xFFC89870;
constexpr uint32_t kEye = 0xFF202030;
const uint32_t kHairColours[kHeadColors] = {0xFF6B4226, 0xFF282828, 0xFFE0C050, 0xFFB03020,
                                            0xFFC8C8E0};

// Body cells and the anchors the head, tail and helmet hang on.
constexpr int kBodyW = 40, kBodyH = 80;
constexpr int kNeckX = 20, kNeckY = 18;                    // in the body cell
constexpr float kPivotX = 0.0f, kPivotY = kNeckY - kBodyH; // -62
constexpr float kAttachY = kPivotY - 22.0f;                // -84
constexpr int kDeadW = 64, kDeadH = 24;
constexpr int kHeadW = 26, kHeadH = 26;
constexpr int kTailW = 26, kTailH = 32;
constexpr int kHelmetW = 32, kHelmetH = 18;
// Weapon cells are larger than the body's, so that a raised or swung weapon has room: the
// body cell sits kWeaponPadX from the left and kWeaponPadTop from the top of one.
constexpr int kWeaponPadX = 12, kWeaponPadTop = 20;
constexpr int kWeaponW = kBodyW + 2 * kWeaponPadX, kWeaponH = kBodyH + kWeaponPadTop;

enum Pose { kStand, kWalkA, kWalkB, kHurt, kCast, kCastB, kAttackA, kAttackB, kPoses };
bool EightWay(Pose p) {
    return p == kStand || p == kWalkA || p == kWalkB;
}

// One step of a strip: the pose shown and for how long.
struct Step {
    Pose pose;
    WORD ticks;
    WORD flags;
};
constexpr Pose kDead = kPoses; // the die motion's lying frame

struct MotionStrip {
    int motion;
    std::vector<Step> steps;
};
// The motions of the body-like sets, with the same timing in every layer so that the head,
// tail and weapon stay with the body.
std::vector<MotionStrip> PlayerMotions() {
    std::vector<MotionStrip> m = {
        {0, {{kStand, 60, 0}}},
        {1, {{kWalkA, 8, 0}, {kStand, 8, 0}, {kWalkB, 8, 0}, {kStand, 8, 0}}},
        {2, {{kStand, 60, 0}}},
        {3, {{kHurt, 10, 0}, {kStand, 4, 0}}},
        {4, {{kHurt, 8, 0}, {kDead, 40, 0}}},
        {5, {{kCast, 12, 0}, {kCastB, 12, 0}}},
        {6, {{kAttackA, 8, 0}, {kAttackB, 8, 0}}},
        {7, {{kAttackA, 6, 0}, {kAttackB, 10, FRAME_HIT}}},
    };
    for (int c = 0; c < kWeaponClasses; ++c) {
        m.push_back({10 + c, {{kStand, 30, 0}}});
        m.push_back({20 + c, {{kAttackA, 8, 0}, {kAttackB, 6, FRAME_HIT}, {kStand, 6, 0}}});
    }
    return m;
}
bool EightWayMotion(int motion) {
    return motion >= 0 && motion <= 2;
}

// ---- Files ---------------------------------------------------------------------------------
struct Output {
    fs::path root;
    std::string* error;
    std::vector<std::string>* written;
    bool Write(const std::string& relative, const std::string& bytes) {
        if (bytes.empty()) {
            *error = "cannot build " + relative;
            return false;
        }
        const fs::path path = root / relative;
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        FILE* f = fopen(path.c_str(), "wb");
        bool ok = f && fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        if (f) ok = fclose(f) == 0 && ok;
        if (!ok) *error = "cannot write " + path.string();
        if (written) written->push_back(relative);
        return ok;
    }
};

// ---- The human figure ------------------------------------------------------------------------
struct BodyLook {
    uint32_t shirt, trousers, shoes;
    bool skirt;
};
const BodyLook kBodyLooks[] = {
    {0xFF3060B0, 0xFF303848, 0xFF402818, false}, // BodyMale3: blue tunic
    {0xFFB03048, 0xFF604050, 0xFF402818, true},  // BodyFemale1: red dress
};

struct Hands {
    Vec weapon, other;
};
// The weapon hand is the one on the side the figure faces (screen right when it faces the
// viewer or away).
float WeaponSide(int d) {
    return kFacing[d].x < -0.1f ? -1.0f : 1.0f;
}
float HalfWidth(int d) {
    return 10.0f - 4.0f * std::fabs(kFacing[d].x);
}
Hands HandsOf(int d, Pose p) {
    const Vec f = kFacing[d];
    const float s = WeaponSide(d), hw = HalfWidth(d);
    const Vec ws{kNeckX + s * hw, 22.0f}, os{kNeckX - s * hw, 22.0f};
    switch (p) {
    case kWalkA:
        return {{ws.x + 4 * f.x, 42}, {os.x - 4 * f.x, 44}};
    case kWalkB:
        return {{ws.x - 4 * f.x, 44}, {os.x + 4 * f.x, 42}};
    case kHurt:
        return {{ws.x + s * 6, 12}, {os.x - s * 6, 12}};
    case kCast:
        return {{kNeckX + s * 14, 6}, {kNeckX - s * 14, 6}};
    case kCastB:
        return {{kNeckX + s * 14, 6}, {kNeckX - s * 12, 12}};
    case kAttackA:
        return {{ws.x - 6 * f.x, 8}, {os.x, 42}};
    case kAttackB:
        return {{ws.x + 11 * f.x, 34 + 4 * f.y}, {os.x, 42}};
    default:
        return {{ws.x + s * 2, 44}, {os.x - s * 2, 44}};
    }
}

// An arrow on the ground at the feet, pointing the way the figure faces.
void FootArrow(SpriteCanvas& c, float cx, float cy, Vec f, float size) {
    const Vec n{-f.y, f.x};
    c.Polygon({cx + f.x * size, cy + f.y * size * 0.6f, cx - f.x * size * 0.4f + n.x * size * 0.6f,
               cy - f.y * size * 0.24f + n.y * size * 0.36f,
               cx - f.x * size * 0.4f - n.x * size * 0.6f,
               cy - f.y * size * 0.24f - n.y * size * 0.36f},
              kArrowColour);
}

void BodyDraw(SpriteCanvas& c, int d, Pose p, const BodyLook& look) {
    const Vec f = kFacing[d];
    const float hw = HalfWidth(d);
    const float lean = p == kHurt ? -3.0f * f.x : 0.0f;
    const uint32_t shirt = p == kHurt ? 0xFFD04040 : look.shirt;
    // Legs from the hips to the feet.
    const float hipL = kNeckX - (hw - 4), hipR = kNeckX + (hw - 4);
    Vec footL{hipL, 77}, footR{hipR, 77};
    if (p == kWalkA || p == kWalkB) {
        const float k = p == kWalkA ? 1.0f : -1.0f;
        footL.x += 7 * f.x * k, footR.x -= 7 * f.x * k;
        (k > 0 ? footL : footR).y -= 5 * std::fabs(f.y);
    } else if (p == kAttackB) {
        footR.x += 6 * f.x;
    } else if (p == kHurt) {
        footL.x -= 2, footR.x += 2;
    }
    for (const auto& [hip, foot] : {std::pair{hipL, footL}, std::pair{hipR, footR}}) {
        c.Line(hip, 46, foot.x, foot.y - 2, 6, look.trousers);
        c.Ellipse(foot.x + 1.5f * f.x, foot.y, 3.5f, 2.5f, look.shoes);
    }
    // Torso (and skirt), shoulders at y 20, hips at 48.
    c.Polygon({kNeckX - hw + lean, 20, kNeckX + hw + lean, 20, kNeckX + hw, 48, kNeckX - hw, 48},
              shirt);
    if (look.skirt)
        c.Polygon({kNeckX - hw, 40, kNeckX + hw, 40, kNeckX + hw + 5, 60, kNeckX - hw - 5, 60},
                  shirt);
    c.Rect(kNeckX - 3, 15, kNeckX + 3, 21, kSkinDark);                               // neck
    if (f.y > -0.1f) c.Rect(int(kNeckX - hw), 44, int(kNeckX + hw), 47, 0xFF282018); // belt
    if (f.y > 0.3f) {
        const float ex = kNeckX + 4 * f.x;
        c.Polygon({ex, 26, ex + 3, 30, ex, 34, ex - 3, 30}, 0xFFF0E060); // chest badge
    }
    // Arms: shoulder to hand, the hands in skin.
    const Hands h = HandsOf(d, p);
    const float s = WeaponSide(d);
    c.Line(kNeckX - s * hw + lean, 23, h.other.x, h.other.y, 5, shirt);
    c.Line(kNeckX + s * hw + lean, 23, h.weapon.x, h.weapon.y, 5, shirt);
    c.Disc(h.other.x, h.other.y, 3, kSkin);
    c.Disc(h.weapon.x, h.weapon.y, 3, kSkin);
    FootArrow(c, kNeckX + 2 * f.x, 74 + 1.5f * f.y, f, 9);
}

// Lying on its back, the head end to the right of the cell.
void DeadBodyDraw(SpriteCanvas& c, const BodyLook& look) {
    c.Line(4, 16, 24, 14, 6, look.trousers);
    c.Line(4, 20, 24, 18, 6, look.trousers);
    c.Disc(3, 15, 3, look.shoes);
    c.Disc(3, 21, 3, look.shoes);
    c.Rect(22, 8, 56, 24, look.shirt);
    if (look.skirt) c.Polygon({14, 6, 30, 8, 30, 24, 14, 24}, look.shirt);
    c.Rect(56, 12, 62, 20, kSkinDark); // neck
    c.Disc(40, 5, 3, kSkin);           // a hand flung out
}

// ---- Heads and the tail ------------------------------------------------------------------------
// Heads of 26 x 26 pixels, the neck at the bottom centre. Directions 5..7 are mirrors of 3..1.
void HeadDraw(SpriteCanvas& c, int d, uint32_t hair, bool longHair) {
    const Vec f = kFacing[d];
    const float cx = 13, cy = 14;
    if (longHair) c.Ellipse(cx - 5 * f.x, cy + 4, 11 - 3 * std::fabs(f.x), 10, hair);
    switch (d) {
    case 0:
        c.Disc(cx, cy, 11, kSkin);
        c.Ellipse(cx, cy - 7, 11, 5, hair);
        c.Rect(9, 13, 11, 15, kEye), c.Rect(15, 13, 17, 15, kEye);
        c.Polygon({13, 15, 15, 19, 11, 19}, kSkinDark); // nose
        c.Rect(11, 21, 15, 22, 0xFFA04040);
        break;
    case 1:
        c.Disc(cx, cy, 11, kSkin);
        c.Ellipse(cx - 2, cy - 7, 11, 5, hair);
        c.Ellipse(cx - 8, cy - 1, 4, 8, hair);
        c.Rect(12, 13, 14, 15, kEye), c.Rect(18, 13, 20, 15, kEye);
        c.Polygon({19, 15, 24, 19, 19, 20}, kSkinDark);
        c.Rect(15, 21, 19, 22, 0xFFA04040);
        break;
    case 2:
        c.Disc(cx, cy, 11, kSkin);
        c.Ellipse(cx - 3, cy - 4, 10, 8, hair);
        c.Disc(cx - 1, cy + 1, 2.5f, kSkinDark); // ear
        c.Rect(19, 12, 21, 14, kEye);
        c.Polygon({21, 14, 26, 18, 21, 19}, kSkinDark); // nose past the face's edge
        c.Rect(20, 21, 23, 22, 0xFFA04040);
        break;
    case 3:
        c.Disc(cx, cy, 11, hair);
        c.Ellipse(cx + 9, cy + 3, 3, 6, kSkin);
        c.Disc(cx + 6, cy + 1, 2.5f, kSkinDark);
        break;
    default:
        c.Disc(cx, cy, 11, hair);
        c.Disc(cx, cy - 6, 3, 0xFF000000 | ((hair & 0xFEFEFE) >> 1)); // the crown
        break;
    }
}

// The ponytail in a 26 x 32 cell, the neck at (13, 30): it hangs from the back of the head.
void TailDraw(SpriteCanvas& c, int d, uint32_t hair) {
    const uint32_t tie = 0xFFE04080;
    switch (d) {
    case 0:
        c.Ellipse(21, 24, 4, 7, hair);
        break;
    case 1:
        c.Ellipse(5, 20, 4, 9, hair), c.Disc(7, 11, 2, tie);
        break;
    case 2:
        c.Ellipse(3, 20, 3, 10, hair), c.Disc(5, 10, 2, tie);
        break;
    case 3:
        c.Ellipse(8, 21, 5, 9, hair), c.Disc(10, 11, 2, tie);
        break;
    default:
        c.Ellipse(13, 24, 5, 8, hair), c.Disc(13, 14, 2.5f, tie);
        break;
    }
}

// A picture of direction d drawn by draw(canvas, 0..4), mirrored for 5..7.
SpriteCanvas Facing(int w, int h, int d, const std::function<void(SpriteCanvas&, int)>& draw) {
    SpriteCanvas c(w, h);
    draw(c, d <= 4 ? d : 8 - d);
    if (d <= 4) return c;
    SpriteCanvas m(w, h);
    m.Draw(c, 0, 0, true);
    return m;
}

// ---- Weapons -------------------------------------------------------------------------------
// The nine weapon textures share one layout: a cell for each pose and 4-way direction, the
// weapon drawn at the hand, and four arrow pictures.
const Pose kWeaponPoses[] = {kStand, kCast, kAttackA, kAttackB};
Vec WeaponAim(int d, Pose p) {
    const Vec f = kFacing[d];
    Vec v{0, -1};
    if (p == kStand) v = {f.x * 0.6f, -1};
    if (p == kCast) v = {f.x * 0.3f, -1};
    if (p == kAttackA) v = {-f.x * 0.9f, -1};
    if (p == kAttackB) v = {f.x, 0.3f + 0.4f * f.y};
    const float n = std::sqrt(v.x * v.x + v.y * v.y);
    return {v.x / n, v.y / n};
}

void WeaponDraw(SpriteCanvas& c, int weaponClass, Vec hand, Vec aim) {
    const Vec n{-aim.y, aim.x};
    auto at = [&](float along, float across) {
        return Vec{hand.x + aim.x * along + n.x * across, hand.y + aim.y * along + n.y * across};
    };
    const uint32_t steel = 0xFFD8DCE8, wood = 0xFF8A5A2A, dark = 0xFF404048;
    auto blade = [&](float length, float width, uint32_t colour) {
        const Vec a = at(2, 0), b = at(length, 0);
        c.Line(a.x, a.y, b.x, b.y, width, colour);
        const Vec g0 = at(2, -4), g1 = at(2, 4);
        c.Line(g0.x, g0.y, g1.x, g1.y, 2, 0xFFC0A030); // guard
    };
    switch (weaponClass) {
    case 1:
        blade(11, 3, steel);
        break;
    case 2:
        blade(22, 3, steel);
        break;
    case 3:
        blade(30, 5, steel);
        break;
    case 4: {
        const Vec e = at(20, 0);
        c.Line(hand.x, hand.y, e.x, e.y, 3, wood);
        const Vec h0 = at(14, 0), h1 = at(20, 7), h2 = at(24, 6), h3 = at(22, 0);
        c.Polygon({h0.x, h0.y, h1.x, h1.y, h2.x, h2.y, h3.x, h3.y}, steel);
        break;
    }
    case 5: {
        const Vec e = at(18, 0);
        c.Line(hand.x, hand.y, e.x, e.y, 3, wood);
        const Vec h0 = at(16, -5), h1 = at(16, 5);
        c.Line(h0.x, h0.y, h1.x, h1.y, 7, dark);
        break;
    }
    case 6: {
        const Vec e = at(24, 0);
        c.Line(hand.x, hand.y, e.x, e.y, 3, wood);
        c.Disc(e.x, e.y, 4, 0xFF40A0FF);
        break;
    }
    case 7:
    case 9: {
        for (int k = -10; k < 10; ++k) { // the bow's arc, bent toward the aim
            const float t0 = k / 10.0f, t1 = (k + 1) / 10.0f;
            const Vec a = at(6 * (1 - t0 * t0), 12 * t0), b = at(6 * (1 - t1 * t1), 12 * t1);
            c.Line(a.x, a.y, b.x, b.y, 2.5f, wood);
        }
        const Vec s0 = at(0, -12), s1 = at(0, 12);
        c.Line(s0.x, s0.y, s1.x, s1.y, 1, 0xFFF0F0F0);
        if (weaponClass == 9) {
            const Vec b = at(5, 0);
            c.Rect(int(b.x - 3), int(b.y - 3), int(b.x + 3), int(b.y + 3), dark);
        }
        break;
    }
    case 8:
        blade(24, 4, 0xFF9098A8);
        for (int k = 6; k < 24; k += 4) {
            const Vec t = at(float(k), 3);
            c.Disc(t.x, t.y, 1.5f, dark);
        }
        c.Disc(hand.x, hand.y, 4, dark);
        break;
    default:
        break;
    }
}

// The four arrow pictures (directions 0, 2, 4, 6), each centred in its cell.
struct ArrowCell {
    int w, h;
};
const ArrowCell kArrowCells[4] = {{10, 20}, {24, 8}, {10, 20}, {24, 8}};
void ArrowDraw(SpriteCanvas& c, int k) {
    const uint32_t shaft = 0xFFB08040, head = 0xFFD0D8E0, fletch = 0xFFE04040;
    switch (k) {
    case 0: // toward the viewer: short, pointing down
        c.Line(5, 2, 5, 14, 2, shaft), c.Polygon({1, 13, 9, 13, 5, 20}, head);
        c.Rect(3, 0, 8, 3, fletch);
        break;
    case 1:
        c.Line(2, 4, 18, 4, 2, shaft), c.Polygon({17, 0, 24, 4, 17, 8}, head);
        c.Rect(0, 2, 4, 7, fletch);
        break;
    case 2: // away: pointing up
        c.Line(5, 6, 5, 18, 2, shaft), c.Polygon({1, 7, 9, 7, 5, 0}, head);
        c.Rect(3, 17, 8, 20, fletch);
        break;
    default:
        c.Line(6, 4, 22, 4, 2, shaft), c.Polygon({7, 0, 0, 4, 7, 8}, head);
        c.Rect(20, 2, 24, 7, fletch);
        break;
    }
}

constexpr int kWeaponTextureW = 512, kWeaponTextureH = 512;
struct WeaponLayout {
    std::map<std::pair<int, Pose>, Vec> cell; // (d4, pose) -> top-left
    Vec arrow[4];
};
WeaponLayout WeaponLayoutMake() {
    WeaponLayout l;
    CellPacker pack(kWeaponTextureW, kWeaponTextureH);
    int x, y;
    for (Pose p : kWeaponPoses)
        for (int d4 = 0; d4 < 4; ++d4) {
            pack.Take(kWeaponW, kWeaponH, &x, &y);
            l.cell[{d4, p}] = {float(x), float(y)};
        }
    for (int k = 0; k < 4; ++k) {
        pack.Take(kArrowCells[k].w, kArrowCells[k].h, &x, &y);
        l.arrow[k] = {float(x), float(y)};
    }
    return l;
}

SpriteCanvas WeaponTexture(int weaponClass, const WeaponLayout& l) {
    SpriteCanvas tex(kWeaponTextureW, kWeaponTextureH);
    for (const auto& [key, at] : l.cell) {
        const int d4 = key.first;
        const Pose p = key.second;
        const int d = 2 * d4 + 1;
        SpriteCanvas cell = Facing(kWeaponW, kWeaponH, d, [&](SpriteCanvas& c, int dd) {
            const Vec hand = HandsOf(dd, p).weapon;
            WeaponDraw(c, weaponClass, {hand.x + kWeaponPadX, hand.y + kWeaponPadTop},
                       WeaponAim(dd, p));
        });
        tex.Draw(cell, int(at.x), int(at.y));
    }
    if (weaponClass == 7 || weaponClass == 9)
        for (int k = 0; k < 4; ++k) {
            SpriteCanvas a(kArrowCells[k].w, kArrowCells[k].h);
            ArrowDraw(a, k);
            tex.Draw(a, int(l.arrow[k].x), int(l.arrow[k].y));
        }
    return tex;
}

// ---- Sets of the body-like kinds ----------------------------------------------------------------
// Where each picture of a set lies in its texture, by (direction 0..7, pose).
using CellMap = std::map<std::pair<int, Pose>, Vec>;

SpriteFrameRecord BodyFrame(Vec at, Pose pose, WORD ticks, WORD flags) {
    if (pose == kDead) {
        SpriteFrameRecord f = SpriteFrameMake(at.x, at.y, kDeadW, kDeadH, -kDeadW / 2.0f,
                                              -float(kDeadH), ticks, flags);
        f.m_fPivotX = kDeadW / 2.0f - 3, f.m_fPivotY = -8; // the neck, at the right end
        f.m_fAttachX = f.m_fPivotX + 22, f.m_fAttachY = f.m_fPivotY;
        return f;
    }
    SpriteFrameRecord f = SpriteFrameMake(at.x, at.y, kBodyW, kBodyH, -kBodyW / 2.0f,
                                          -float(kBodyH), ticks, flags, kPivotX, kPivotY);
    f.m_fAttachX = kPivotX, f.m_fAttachY = kAttachY;
    return f;
}

// A part that hangs on the neck (head, tail): its cell placed so that the neck, neckY pixels
// below the cell's top, lies on the body frame's pivot.
SpriteFrameRecord NeckFrame(Vec at, int w, int h, int neckY, WORD ticks, WORD flags) {
    return SpriteFrameMake(at.x, at.y, float(w), float(h), -w / 2.0f, -float(neckY), ticks, flags);
}

// Fills every strip of the body-like set from the cells: frame(d, pose, ticks, flags) makes
// the frame of one step; a pose the cells lack leaves the step empty.
void StripsFill(SpriteSetWriter& set, const std::vector<MotionStrip>& motions,
                const std::function<int(int d8, int motion, const Step&)>& frame) {
    for (const MotionStrip& m : motions)
        for (int d = 0; d < (EightWayMotion(m.motion) ? 8 : 4); ++d) {
            const int d8 = EightWayMotion(m.motion) ? d : 2 * d + 1;
            for (size_t s = 0; s < m.steps.size(); ++s) {
                const int n = frame(d8, m.motion, m.steps[s]);
                if (n >= 0) set.Set(BodyFrameEntry(d, m.motion, int(s)), n);
            }
        }
}

// One frame per distinct (picture, ticks, flags), shared by every entry that shows it.
class FrameCache {
  public:
    explicit FrameCache(SpriteSetWriter& set) : set_(set) {}
    int Get(const std::string& key, const std::function<SpriteFrameRecord()>& make) {
        auto it = frames_.find(key);
        if (it != frames_.end()) return it->second;
        return frames_[key] = set_.Add(make());
    }

  private:
    SpriteSetWriter& set_;
    std::map<std::string, int> frames_;
};
std::string Key(int d, int pose, const Step& s) {
    return std::to_string(d) + "/" + std::to_string(pose) + "/" + std::to_string(s.ticks) + "/" +
           std::to_string(s.flags);
}

bool BodyWrite(Output& out, int bodySet, const BodyLook& look) {
    SpriteCanvas tex(512, 512);
    CellPacker pack(512, 512);
    CellMap cells;
    int x, y;
    for (int p = 0; p < kPoses; ++p)
        for (int d = 0; d < 8; ++d) {
            if (!EightWay(Pose(p)) && d % 2 == 0) continue; // the 4-way motions use odd ones
            pack.Take(kBodyW, kBodyH, &x, &y);
            cells[{d, Pose(p)}] = {float(x), float(y)};
            tex.Draw(Facing(kBodyW, kBodyH, d,
                            [&](SpriteCanvas& c, int dd) { BodyDraw(c, dd, Pose(p), look); }),
                     x, y);
        }
    for (int d4 = 0; d4 < 4; ++d4) { // lying: the head end right for d4 0 and 1, left else
        pack.Take(kDeadW, kDeadH, &x, &y);
        cells[{2 * d4 + 1, kDead}] = {float(x), float(y)};
        SpriteCanvas c(kDeadW, kDeadH);
        DeadBodyDraw(c, look);
        tex.Draw(c, x, y, d4 >= 2);
    }
    SpriteSetWriter set(kBodySetEntries);
    FrameCache frames(set);
    StripsFill(set, PlayerMotions(), [&](int d8, int, const Step& s) {
        return frames.Get(Key(d8, s.pose, s), [&] {
            SpriteFrameRecord f = BodyFrame(cells[{d8, s.pose}], s.pose, s.ticks, s.flags);
            if (s.pose == kDead && d8 >= 5) { // lying the other way: the neck at the left end
                f.m_fPivotX = -f.m_fPivotX, f.m_fAttachX = -f.m_fAttachX;
            }
            return f;
        });
    });
    const std::string name = aBodyNames[bodySet];
    return out.Write("Char/" + name + ".txb", TxbArgbBytes(tex)) &&
           out.Write("Data/" + name + ".cd1", set.Bytes(name));
}

bool WeaponSetWrite(Output& out, int bodySet, const WeaponLayout& l) {
    SpriteSetWriter set(kBodySetEntries);
    FrameCache frames(set);
    std::vector<MotionStrip> motions;
    for (const MotionStrip& m : PlayerMotions())
        if (m.motion >= 5) motions.push_back(m); // the weapon shows from the cast on
    StripsFill(set, motions, [&](int d8, int, const Step& s) {
        Pose p = s.pose;
        if (p == kCastB) p = kCast;
        if (p == kWalkA || p == kWalkB || p == kHurt) p = kStand;
        return frames.Get(Key(d8, p, s), [&] {
            const Vec at = l.cell.at({(d8 - 1) / 2, p});
            return SpriteFrameMake(at.x, at.y, kWeaponW, kWeaponH, -kBodyW / 2.0f - kWeaponPadX,
                                   -float(kWeaponH), s.ticks, s.flags);
        });
    });
    if (bodySet == 1) // the arrow pictures of projectiles, at step 0 of motion 0
        for (int k = 0; k < 4; ++k) {
            const ArrowCell& a = kArrowCells[k];
            const int n = set.Add(SpriteFrameMake(l.arrow[k].x, l.arrow[k].y, float(a.w),
                                                  float(a.h), -a.w / 2.0f, -a.h / 2.0f, 1));
            set.Set(BodyFrameEntry(2 * k, 0, 0), n);
        }
    const std::string name = aWeaponNames[bodySet];
    return out.Write("Data/" + name + ".cd3", set.Bytes(name));
}

// Head (or tail) textures hold the colour variants of the picture at the shifts of their
// colour table; the base pictures stay inside the part the shifts leave free.
struct ShiftRoom {
    int w, h;
};
ShiftRoom RoomOf(const std::array<ColorOffset, kHeadColors>& shifts, int texW, int texH) {
    int w = texW, h = texH;
    for (int c = 1; c < kHeadColors; ++c) {
        if (shifts[c].du > 0) w = std::min(w, int(shifts[c].du));
        if (shifts[c].dv > 0) h = std::min(h, int(shifts[c].dv));
    }
    return {w, h};
}

bool NeckPartWrite(Output& out, const std::string& name, int kind, int texW, int texH,
                   const std::array<ColorOffset, kHeadColors>& shifts, int w, int h, int neckY,
                   const std::function<void(SpriteCanvas&, int, uint32_t)>& draw) {
    SpriteCanvas tex(texW, texH);
    const ShiftRoom room = RoomOf(shifts, texW, texH);
    CellPacker pack(room.w, room.h);
    Vec cells[8];
    for (int d = 0; d < 8; ++d) {
        int x, y;
        if (!pack.Take(w, h, &x, &y)) return false;
        cells[d] = {float(x), float(y)};
        for (int colour = 0; colour < kHeadColors; ++colour)
            tex.Draw(Facing(w, h, d,
                            [&](SpriteCanvas& c, int dd) { draw(c, dd, kHairColours[colour]); }),
                     x + shifts[colour].du, y + shifts[colour].dv);
    }
    SpriteSetWriter set(kBodySetEntries);
    FrameCache frames(set);
    StripsFill(set, PlayerMotions(), [&](int d8, int, const Step& s) {
        const bool dead = s.pose == kDead;
        // Lying face up: the side view turned a quarter turn toward the head's end.
        const int picture = dead ? (d8 >= 5 ? 2 : 6) : d8;
        return frames.Get(Key(d8, dead ? 99 : 0, s), [&] {
            SpriteFrameRecord f = NeckFrame(cells[picture], w, h, neckY, s.ticks, s.flags);
            if (dead) {
                f.m_wFlags |= FRAME_ROTATE;
                f.m_fAngle = d8 >= 5 ? -90.0f : 90.0f;
            }
            return f;
        });
    });
    const std::string ext = ".cd" + std::to_string(kind);
    return out.Write("Char/" + name + ".txb", TxbArgbBytes(tex)) &&
           out.Write("Data/" + name + ext, set.Bytes(name));
}

bool HeadWrite(Output& out, int head) {
    const bool female = head / 10 % 2 == 1; // each body type's ten male heads, then ten female
    const int texH = 512, texW = aHeadColorOffsets[head][4].du > 0 ? 512 : 256;
    return NeckPartWrite(
        out, aHeadNames[head], 2, texW, texH, aHeadColorOffsets[head], kHeadW, kHeadH, kHeadH,
        [&](SpriteCanvas& c, int d, uint32_t hair) { HeadDraw(c, d, hair, female); });
}

bool TailWrite(Output& out, int head) {
    return NeckPartWrite(out, aTailNames[head], 8, 256, 1024, aTailColorOffsets[head], kTailW,
                         kTailH, kTailH - 2, TailDraw);
}

// ---- Helmets -------------------------------------------------------------------------------
void HelmetDraw(SpriteCanvas& c, int helmet, int d) {
    const Vec f = kFacing[d];
    const float cx = 16, base = 16;
    switch (helmet) {
    case 1: // a leather cap with its peak toward the facing
        c.Ellipse(cx, base - 2, 12, 7, 0xFF8A5A2A);
        c.Rect(4, int(base - 2), 28, int(base + 1), 0xFF8A5A2A);
        if (f.y > -0.5f) c.Ellipse(cx + 9 * f.x, base + 1, 6 + 4 * f.y, 2, 0xFF6A3A1A);
        break;
    case 2: // an iron helmet with a red crest that runs front to back
        c.Ellipse(cx, base - 1, 13, 9, 0xFFA8B0C0);
        c.Rect(3, int(base - 1), 29, int(base + 2), 0xFFA8B0C0);
        c.Line(cx - 8 * f.x, 3 + 2 * f.y, cx + 4 * f.x, 5, 3, 0xFFD03030);
        break;
    case 3: // a green hood
        c.Ellipse(cx, base, 14, 12, 0xFF307040);
        if (f.y > -0.2f) c.Ellipse(cx + 6 * f.x, base + 4, 8, 6, 0);
        break;
    default: // a crown with its jewel in front
        c.Polygon({4, 16, 4, 6, 9, 11, 16, 3, 23, 11, 28, 6, 28, 16}, 0xFFE0C040);
        if (f.y > -0.2f) c.Disc(cx + 7 * f.x, 12, 2.5f, 0xFF3060E0);
        break;
    }
}

bool HelmetWrite(Output& out) {
    SpriteCanvas tex(256, 256);
    CellPacker pack(256, 256);
    SpriteSetWriter set(kHelmetSetEntries);
    for (int h = 1; h <= kDemoHelmets; ++h) {
        int frame[8];
        for (int d = 0; d < 8; ++d) {
            int x, y;
            pack.Take(kHelmetW, kHelmetH, &x, &y);
            tex.Draw(Facing(kHelmetW, kHelmetH, d,
                            [&](SpriteCanvas& c, int dd) { HelmetDraw(c, h, dd); }),
                     x, y);
            frame[d] = set.Add(SpriteFrameMake(float(x), float(y), kHelmetW, kHelmetH,
                                               -kHelmetW / 2.0f, 2.0f - kHelmetH, 1));
        }
        for (int motion : {0, 4})
            for (int d = 0; d < 8; ++d) {
                const int d4 = d / 2;
                if (motion == 0) {
                    set.Set(HelmetFrameEntry(h, 0, d, 0), frame[d]);
                } else if (d % 2) {
                    set.Set(HelmetFrameEntry(h, 3, 0, d4), frame[d]);
                    SpriteFrameRecord lying = set.frame(frame[d4 >= 2 ? 2 : 6]);
                    lying.m_wFlags |= FRAME_ROTATE;
                    lying.m_fAngle = d4 >= 2 ? -90.0f : 90.0f;
                    set.Set(HelmetFrameEntry(h, 4, 0, d4), set.Add(lying));
                }
            }
    }
    return out.Write("Char/Helmet.txb", TxbArgbBytes(tex)) &&
           out.Write("Data/Helmet.cd4", set.Bytes("Helmet"));
}

// ---- NPCs ----------------------------------------------------------------------------------
constexpr int kNpcW = 40, kNpcH = 84;
void NpcDraw(SpriteCanvas& c, int model, int d, int step) {
    static const uint32_t robes[kDemoNpcModels] = {0xFF806040, 0xFF405090, 0xFF407040, 0xFF903050};
    const Vec f = kFacing[d];
    const uint32_t robe = robes[model % kDemoNpcModels];
    c.Polygon({12, 30, 28, 30, 33, 80, 7, 80}, robe);
    c.Rect(7, 76, 33, 80, 0xFF000000 | ((robe & 0xFEFEFE) >> 1));
    const float s = WeaponSide(d);
    const float hy = step ? 18.0f : 50.0f; // the second step waves
    c.Line(20 + s * 7, 34, 20 + s * 13, hy, 5, robe);
    c.Disc(20 + s * 13, hy, 3, kSkin);
    SpriteCanvas head(kHeadW, kHeadH);
    HeadDraw(head, d <= 4 ? d : 8 - d, 0xFF909090, model % 2 == 1);
    c.Draw(head, 7, 6, d > 4);
    if (model == 0) c.Rect(6, 4, 34, 9, 0xFF604020); // a merchant's hat brim
    if (model == 2) c.Polygon({8, 10, 20, 0, 32, 10}, 0xFF305030);
    FootArrow(c, 20 + 3 * f.x, 80, f, 8);
}

bool NpcWrite(Output& out) {
    SpriteCanvas tex(512, 512);
    CellPacker pack(512, 512);
    SpriteSetWriter set(kNpcSetEntries);
    for (int model = 0; model < kDemoNpcModels; ++model)
        for (int d4 = 0; d4 < 4; ++d4)
            for (int step = 0; step < 2; ++step) {
                int x, y;
                pack.Take(kNpcW, kNpcH, &x, &y);
                const int d = 2 * d4 + 1;
                SpriteCanvas c(kNpcW, kNpcH);
                NpcDraw(c, model, d, step);
                tex.Draw(c, x, y);
                const int n =
                    set.Add(SpriteFrameMake(float(x), float(y), kNpcW, kNpcH, -kNpcW / 2.0f,
                                            -float(kNpcH), step ? 30 : 90));
                set.Set(NpcFrameEntry(d4, model, step), n);
            }
    return out.Write("Char/NPC.txb", TxbArgbBytes(tex)) &&
           out.Write("Data/Npc.cd5", set.Bytes("NPC"));
}

// ---- Emotions ------------------------------------------------------------------------------
constexpr int kIcon = 32, kPop = 20;
// Icon n (1..24): a bubble of its own colour holding n dots in a grid, so each one reads.
void EmotionDraw(SpriteCanvas& c, int n, int size) {
    const float h = float((n * 47) % 360) / 60.0f;
    const int i = int(h);
    const float fr = h - i;
    const float rgb[6][3] = {{1, fr, 0},     {1 - fr, 1, 0}, {0, 1, fr},
                             {0, 1 - fr, 1}, {fr, 0, 1},     {1, 0, 1 - fr}};
    const uint32_t colour = 0xFF000000 | uint32_t(80 + 175 * rgb[i][0]) << 16 |
                            uint32_t(80 + 175 * rgb[i][1]) << 8 | uint32_t(80 + 175 * rgb[i][2]);
    const float r = size / 2.0f;
    c.Disc(r, r - 1, r - 1, kOutline);
    c.Disc(r, r - 1, r - 2.5f, colour);
    c.Polygon({r - 3, size - 6.0f, r + 3, size - 6.0f, r - 5, float(size)}, kOutline);
    const float step = size / 8.0f;
    for (int k = 0; k < n; ++k)
        c.Disc(r + (k % 5 - 2) * step, r - 1 + (k / 5 - 2) * step, size / 24.0f + 0.6f, 0xFF202020);
}

bool EmotionWrite(Output& out) {
    SpriteCanvas tex(256, 256);
    CellPacker pack(256, 256);
    SpriteSetWriter set(kEmotionSetEntries);
    int sparkle[2];
    for (int k = 0; k < 2; ++k) {
        int x, y;
        pack.Take(kIcon, kIcon, &x, &y);
        SpriteCanvas c(kIcon, kIcon);
        for (int j = 0; j < 3; ++j)
            c.Disc(4.0f + (j * 11 + k * 6) % 26, 4.0f + (j * 7 + k * 13) % 24, 1.5f, 0xFFFFF0A0);
        tex.Draw(c, x, y);
        sparkle[k] = set.Add(SpriteFrameMake(float(x), float(y), kIcon, kIcon, -kIcon / 2.0f,
                                             -float(kIcon), 10, FRAME_ADDITIVE));
    }
    for (int e = 1; e <= kEmotions; ++e) {
        int x, y;
        pack.Take(kPop, kPop, &x, &y);
        SpriteCanvas pop(kPop, kPop);
        EmotionDraw(pop, e, kPop);
        tex.Draw(pop, x, y);
        const int small =
            set.Add(SpriteFrameMake(float(x), float(y), kPop, kPop, -kPop / 2.0f, -float(kPop), 6));
        pack.Take(kIcon, kIcon, &x, &y);
        SpriteCanvas icon(kIcon, kIcon);
        EmotionDraw(icon, e, kIcon);
        tex.Draw(icon, x, y);
        const int full = set.Add(
            SpriteFrameMake(float(x), float(y), kIcon, kIcon, -kIcon / 2.0f, -float(kIcon), 50));
        // Track 0 plays once and sets the icon's life; track 1 sparkles beneath it.
        set.Set(EmotionFrameEntry(e, 0, 0), small);
        set.Set(EmotionFrameEntry(e, 0, 1), full);
        set.Set(EmotionFrameEntry(e, 0, 2), full);
        set.Set(EmotionFrameEntry(e, 1, 0), sparkle[0]);
        set.Set(EmotionFrameEntry(e, 1, 1), sparkle[1]);
    }
    return out.Write("Char/Emotion.txb", TxbArgbBytes(tex)) &&
           out.Write("Data/Emotion.cd7", set.Bytes("Emotion"));
}

// ---- Monsters ------------------------------------------------------------------------------
enum MonsterPose { kMStand, kMStandB, kMHop, kMHurt, kMDead, kMAttackA, kMAttackB, kMPoses };
struct MonsterStep {
    MonsterPose pose;
    WORD ticks, flags;
};
const std::vector<std::pair<int, std::vector<MonsterStep>>>& MonsterMotions() {
    static const std::vector<std::pair<int, std::vector<MonsterStep>>> m = {
        {0, {{kMStand, 30, 0}, {kMStandB, 30, 0}}},
        {1, {{kMHop, 8, 0}, {kMStand, 8, 0}}},
        {3, {{kMHurt, 12, 0}}},
        {4, {{kMHurt, 8, 0}, {kMDead, 40, 0}}},
        {5, {{kMStandB, 20, 0}, {kMStand, 20, 0}}},
        {6, {{kMAttackA, 8, 0}, {kMAttackB, 10, 0}}},
        {7, {{kMAttackA, 8, 0}, {kMAttackB, 10, FRAME_HIT}}},
        {10, {{kMStand, 30, 0}}},
        {20, {{kMAttackA, 10, 0}, {kMAttackB, 8, FRAME_HIT}, {kMStand, 6, 0}}},
    };
    return m;
}

// A monster's cell size and the flags of its second layer (layer 0 is the main layer).
struct MonsterArt {
    int w, h;
    WORD layer1Flags;
};

void RabbitDraw(SpriteCanvas& c, int layer, int d, MonsterPose p, uint32_t fur) {
    const Vec f = kFacing[d];
    float cy = 24, squash = 0;
    if (p == kMStandB) squash = 1;
    if (p == kMHop) cy = 19;
    if (p == kMAttackA) squash = 3;
    const float lunge = p == kMAttackB ? 5.0f : 0.0f;
    const float bx = 20 - 3 * f.x + lunge * f.x, hx = 20 + 7 * f.x + lunge * f.x;
    const float hy = cy - 8 + squash - 2 * f.y;
    if (p == kMDead) {
        if (layer == 0) {
            c.Ellipse(20, 28, 14, 6, fur);
            c.Line(14, 26, 17, 29, 1.5f, kEye), c.Line(17, 26, 14, 29, 1.5f, kEye);
        } else {
            c.Ellipse(34, 28, 6, 2.5f, fur);
        }
        return;
    }
    const uint32_t body = p == kMHurt ? 0xFFE07070 : fur;
    if (layer == 1) { // the ears, behind the head when it faces away
        for (float s : {-1.0f, 1.0f})
            c.Ellipse(hx + s * 3 - 2 * f.x, hy - 9 + squash, 2.5f, 7 - squash, body);
        return;
    }
    c.Ellipse(bx, cy + squash / 2, 11, 9 - squash / 2, body);
    c.Disc(bx - 9 * f.x, cy + 2, 3, 0xFFFFFFFF); // tail
    c.Disc(hx, hy, 7, body);
    if (f.y > -0.2f) {
        c.Disc(hx + 3 * f.x - 2, hy - 1, 1.2f, kEye);
        if (std::fabs(f.x) < 0.9f) c.Disc(hx + 3 * f.x + 2, hy - 1, 1.2f, kEye);
        c.Disc(hx + 6 * f.x, hy + 2, 1.5f, 0xFFE06080); // nose
    }
    FootArrow(c, 20 + 4 * f.x, 32, f, 6);
}

void SlimeDraw(SpriteCanvas& c, int layer, int d, MonsterPose p, uint32_t jelly) {
    const Vec f = kFacing[d];
    float rx = 15, ry = 11, cy = 20;
    if (p == kMStandB) rx = 16, ry = 10, cy = 21;
    if (p == kMHop) cy = 15;
    if (p == kMAttackA) rx = 12, ry = 14, cy = 17;
    if (p == kMDead) rx = 18, ry = 4, cy = 28;
    const float cx = 20 + (p == kMAttackB ? 6 * f.x : 0);
    if (layer == 1) { // the shine, drawn additively
        c.Ellipse(cx - 5, cy - ry * 0.5f, rx * 0.35f, ry * 0.25f, 0x80FFFFFF);
        return;
    }
    c.Ellipse(cx, cy, rx, ry, p == kMHurt ? 0xFFE08080 : jelly);
    c.Rect(int(cx - rx + 2), int(cy), int(cx + rx - 2), int(cy + ry),
           p == kMHurt ? 0xFFE08080 : jelly);
    if (p != kMDead && f.y > -0.2f) {
        c.Disc(cx + 6 * f.x - 3, cy - 2, 1.8f, kEye);
        c.Disc(cx + 6 * f.x + 3, cy - 2, 1.8f, kEye);
    }
    FootArrow(c, 20 + 4 * f.x, 29, f, 6);
}

bool MonsterSetWrite(
    Output& out, const std::string& setName, const MonsterArt& art,
    const std::vector<std::pair<std::string, uint32_t>>& textures,
    const std::function<void(SpriteCanvas&, int, int, MonsterPose, uint32_t)>& drawColoured,
    bool paletted) {
    CellPacker pack(512, 512);
    std::map<std::tuple<int, int, int>, Vec> cells; // (layer, d4, pose)
    for (int layer = 0; layer < 2; ++layer)
        for (int d4 = 0; d4 < 4; ++d4)
            for (int p = 0; p < kMPoses; ++p) {
                int x, y;
                pack.Take(art.w, art.h, &x, &y);
                cells[{layer, d4, p}] = {float(x), float(y)};
            }
    for (const auto& [tex, colour] : textures) {
        SpriteCanvas canvas(512, 512);
        for (const auto& [key, at] : cells) {
            // Plain copies: lambdas may not capture structured bindings before C++20's
            // compilers all allow it.
            const int layer = std::get<0>(key), d4 = std::get<1>(key), p = std::get<2>(key);
            const auto& tint = colour;
            canvas.Draw(Facing(art.w, art.h, 2 * d4 + 1,
                               [&](SpriteCanvas& c, int dd) {
                                   drawColoured(c, layer, dd, MonsterPose(p), tint);
                               }),
                        int(at.x), int(at.y));
        }
        if (!out.Write("Char/" + tex + ".txb",
                       paletted ? TxbPalettedBytes(canvas) : TxbArgbBytes(canvas)))
            return false;
    }
    SpriteSetWriter set(kMonsterSetEntries);
    for (const auto& [motion, steps] : MonsterMotions())
        for (int layer = 0; layer < 2; ++layer)
            for (int d4 = 0; d4 < 4; ++d4)
                for (size_t s = 0; s < steps.size(); ++s) {
                    const Vec at = cells[{layer, d4, steps[s].pose}];
                    const WORD flags =
                        steps[s].flags | (layer == 0 ? WORD{FRAME_MAIN} : art.layer1Flags);
                    const int n = set.Add(SpriteFrameMake(at.x, at.y, float(art.w), float(art.h),
                                                          -art.w / 2.0f, -float(art.h),
                                                          steps[s].ticks, flags));
                    set.Set(MonsterFrameEntry(d4, layer, motion, int(s)), n);
                }
    return out.Write("Data/" + setName + ".cd9", set.Bytes(setName));
}

// ---- Common textures -----------------------------------------------------------------------
bool InInterfaceList(const char* name) {
    for (size_t i = 0; i < kDemoTextureCount; ++i)
        if (strcmp(kDemoTextures[i].name, name) == 0) return true;
    return false;
}

SpriteCanvas ExtEffectTexture() {
    SpriteCanvas c(256, 256);
    for (int r = 30; r > 0; r -= 3)
        c.Disc(32, 32, float(r), (uint32_t(255 - r * 7) << 24) | 0xFFFFFF);
    c.Rect(66, 2, 254, 14, 0xFFD03030);
    c.Rect(66, 18, 254, 30, 0xFF3050D0);
    c.Rect(66, 34, 254, 46, 0xFFD0C030);
    return c;
}

// The bodies only the creation screen shows: a tunic or a dress of a colour by body set.
BodyLook CreationLook(int bodySet, bool female) {
    static constexpr uint32_t kCloth[] = {0xFF3060B0, 0xFFB03048, 0xFF40A050,
                                          0xFFC08020, 0xFF8048B0, 0xFF20A0A0};
    return {kCloth[bodySet % 6], female ? 0xFF604050 : 0xFF303848, 0xFF402818, female};
}

// Every figure the creation screen can offer, from its own option table: the body set of
// each option the player may choose, and each head its arrows step through for that body
// type and sex. What the test server's characters already have is not written again.
bool CreationFiguresWrite(Output& out) {
    std::set<std::string> bodies, heads;
    for (int body : kDemoBodySets)
        bodies.insert(aBodyNames[body]);
    for (int head : kDemoHeads)
        heads.insert(aHeadNames[head]);
    for (int row = 0; row < kCreateOptionRows; ++row) {
        const int bodyType = row / 2, sex = row % 2 + 1;
        bool offered = false;
        for (const CreateOptionRecord& o : aCreateOptions[row]) {
            if (!o.m_bSelectable || o.m_iJob <= 0) continue;
            offered = true;
            const int set = o.m_iBodySet;
            if (set <= 0 || set >= kBodySets || !aBodyNames[set][0] ||
                !bodies.insert(aBodyNames[set]).second)
                continue;
            if (!BodyWrite(out, set, CreationLook(set, sex == 2))) return false;
        }
        if (!offered) continue;
        const int base = CreateHeadBase(bodyType, sex);
        for (int head = base; head < base + kHeadModelsPerKind && head < kHeadSets; ++head) {
            if (!aHeadNames[head][0] || !heads.insert(aHeadNames[head]).second) continue;
            if (!HeadWrite(out, head)) return false;
            if (aTailNames[head][0] && !TailWrite(out, head)) return false;
        }
    }
    return true;
}

SpriteCanvas IconGridTexture(int size, int cellW, int cellH, int count, bool items) {
    SpriteCanvas c(size, size);
    const int columns = items ? 30 : size / (cellW + 1);
    for (int n = 0; n < count; ++n) {
        const int x = (n % columns) * (cellW + 1) + 1, y = (n / columns) * (cellH + 1) + 1;
        const uint32_t colour = 0xFF000000 | uint32_t(60 + (n * 53) % 190) << 16 |
                                uint32_t(60 + (n * 97) % 190) << 8 | uint32_t(60 + (n * 31) % 190);
        c.Rect(x, y, x + cellW, y + cellH, 0xFF303030);
        c.Rect(x + 2, y + 2, x + cellW - 2, y + cellH - 2, colour);
        for (int k = 0; k <= n % 6; ++k) // a few marks so neighbours differ
            c.Disc(float(x + 7 + k * 4), float(y + cellH / 2), 1.5f, 0xFFFFFFFF);
    }
    return c;
}

} // namespace

bool DemoSpritesWrite(const char* dir, std::string* error, std::vector<std::string>* written) {
    Output out{fs::path(dir), error, written};
    const WeaponLayout weapons = WeaponLayoutMake();
    for (size_t i = 0; i < sizeof kDemoBodySets / sizeof kDemoBodySets[0]; ++i)
        if (!BodyWrite(out, kDemoBodySets[i], kBodyLooks[i])) return false;
    for (int body : kDemoWeaponSets)
        if (!WeaponSetWrite(out, body, weapons)) return false;
    for (int c = 1; c <= kWeaponTextures; ++c)
        if (!out.Write(std::string("Char/") + aWeaponNames[kWeaponTextureRow + c - 1] + ".txb",
                       TxbArgbBytes(WeaponTexture(c, weapons))))
            return false;
    for (int head : kDemoHeads) {
        if (!HeadWrite(out, head)) return false;
        if (aTailNames[head][0] && !TailWrite(out, head)) return false;
    }
    if (!CreationFiguresWrite(out)) return false;
    if (!HelmetWrite(out) || !NpcWrite(out) || !EmotionWrite(out)) return false;

    const MonsterArt rabbit{40, 36, 0};
    if (!MonsterSetWrite(out, aMonsters[5].m_szData, rabbit, {{aMonsters[5].m_szTex, 0xFFF0F0F0}},
                         RabbitDraw, true))
        return false;
    const MonsterArt slime{40, 32, FRAME_ADDITIVE};
    if (!MonsterSetWrite(out, aMonsters[200].m_szData, slime,
                         {{aMonsters[200].m_szTex, 0xFFE8D040},
                          {aMonsters[201].m_szTex, 0xFF50C050},
                          {aMonsters[202].m_szTex, 0xFF5080E0}},
                         SlimeDraw, false))
        return false;

    struct Common {
        const char* name;
        std::function<SpriteCanvas()> make;
    };
    const Common common[] = {
        {"ExtEffect", ExtEffectTexture},
        {"Skill", [] { return IconGridTexture(512, 32, 32, 16, false); }},
        {"Item", [] { return IconGridTexture(1024, 32, 28, 16, true); }},
    };
    for (const Common& c : common)
        if (!InInterfaceList(c.name) &&
            !out.Write(std::string("Texture/") + c.name + ".txb", TxbArgbBytes(c.make())))
            return false;
    return true;
}
