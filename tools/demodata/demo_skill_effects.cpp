// The demo's twenty skill-effect sets: "Data\E_<name>.cd6" with its texture
// "Effect\E_<name>.txb" (A8R8G8B8, 256 x 256) for every row of the skill-effect table that
// names a set. The pictures are our own, painted per pixel: rings, bolts, flames, shards,
// columns of light, clouds, needles and runes, each in the set's own colour.
//
// Layout of a set: the texture is a 4 x 4 grid of 64-pixel cells. Layer 0 plays one cell
// per step (8 to 16 steps of 3 or 4 ticks; the entry after the last step is empty), each
// frame growing (scale flag) and, over the second half, fading (alpha flag); the pictures
// themselves also dim toward the end, so that the fade reads even where the renderer takes
// the alpha from the texture alone. The cells left over play a short layer 1 (a glow or a
// ring under the effect) that holds its last step. Effects shown on an actor or a ground
// point stand on their anchor; the caster's sets are centred on it.
//
// "E_ChainLightning" is different: the chain draws it as particle page 13 and cuts its bolt
// ribbons by the texture rectangles of layer 0's first eight steps, so its texture holds
// eight horizontal bolts of 256 x 32 pixels, one per step.
#include "tools/demodata/demo_world.h"

#include "tools/demodata/sprite_canvas.h"
#include "tools/demodata/sprite_set_writer.h"
#include "world/sprite_set.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kTexSize = 256;
constexpr int kCell = 64;
constexpr int kCells = (kTexSize / kCell) * (kTexSize / kCell); // 16
constexpr int kChainSet = 13;
constexpr int kChainStrips = 8;
constexpr int kChainStripH = kTexSize / kChainStrips; // 32

struct Rgb {
    float r, g, b;
};
// What a painter gives for one point: how much light (0..1) and how much of it is white.
struct Ink {
    float a = 0.0f;
    float white = 0.0f;
};

float Sat(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
float Len(float x, float y) {
    return std::sqrt(x * x + y * y);
}
float Gauss(float d, float width) {
    const float k = d / width;
    return std::exp(-k * k);
}
Ink Max(Ink a, Ink b) {
    return a.a >= b.a ? Ink{a.a, std::max(a.white, b.white * b.a)} : Ink{b.a, b.white};
}
Ink Plus(Ink a, Ink b) {
    return Ink{Sat(a.a + b.a), Sat(std::max(a.white, b.white))};
}

// A small generator of our own for the pictures' scatter, fixed by its seed.
struct Scatter {
    uint32_t s;
    explicit Scatter(uint32_t seed) : s(seed * 2654435761u + 12345u) {}
    float Next() { // 0..1
        s = s * 1664525u + 1013904223u;
        return static_cast<float>((s >> 8) & 0xFFFF) / 65535.0f;
    }
    float Range(float lo, float hi) { return lo + (hi - lo) * Next(); }
};

// Distance from p to the segment a-b.
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float len2 = dx * dx + dy * dy;
    const float t = len2 > 0.0f ? Sat(((px - ax) * dx + (py - ay) * dy) / len2) : 0.0f;
    return Len(px - (ax + t * dx), py - (ay + t * dy));
}

// A jagged line through the points, drawn with a hot core and a glow.
Ink Jagged(float x, float y, const std::vector<float>& pts, float core, float glow) {
    float d = 10.0f;
    for (size_t i = 0; i + 3 < pts.size(); i += 2)
        d = std::min(d, SegmentDistance(x, y, pts[i], pts[i + 1], pts[i + 2], pts[i + 3]));
    const float hot = Gauss(d, core);
    return Ink{Sat(hot + 0.55f * Gauss(d, glow)), hot};
}

// A bolt from (x0, y0) to (x1, y1) in n kinks.
std::vector<float> BoltPoints(Scatter& r, float x0, float y0, float x1, float y1, int n,
                              float wander) {
    std::vector<float> pts;
    const float dx = x1 - x0, dy = y1 - y0;
    const float len = Len(dx, dy);
    const float nx = -dy / len, ny = dx / len;
    for (int i = 0; i <= n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n);
        const float side = (i == 0 || i == n) ? 0.0f : r.Range(-wander, wander);
        pts.push_back(x0 + dx * t + nx * side);
        pts.push_back(y0 + dy * t + ny * side);
    }
    return pts;
}

// ---- Painters: x right and y up in -1..1 over the cell; t 0..1 along the strip ----------

// A column of light coming down, with a bright core and a ring where it meets the ground.
Ink Column(float x, float y, float t, int) {
    const float reach = 0.6f - 1.8f * Sat(t * 3.0f); // the beam's lower end comes down
    if (y < reach - 0.1f) return {};
    const float w = 0.22f + 0.08f * std::sin(t * 9.0f);
    const float along = Sat((1.0f - y) / 0.25f) * Sat((y - reach + 0.1f) / 0.2f);
    const float beam = Gauss(x, w) * along;
    const float core = Gauss(x, w * 0.3f) * along;
    const float ring =
        t > 0.25f ? Gauss(Len(x, (y + 0.82f) * 3.0f) - 0.35f - 0.4f * t, 0.08f) : 0.0f;
    return Ink{Sat(0.85f * beam + ring * 0.8f), core};
}

// A plus sign at (cx, cy) of arm length s.
float Cross(float x, float y, float cx, float cy, float s) {
    const float dx = std::fabs(x - cx), dy = std::fabs(y - cy);
    const float arm = s * 0.28f;
    const bool across = dx <= s && dy <= arm, down = dy <= s && dx <= arm;
    return across || down ? 1.0f - 0.5f * std::max(dx, dy) / s : 0.0f;
}

// Green crosses rising out of a soft glow.
Ink Crosses(float x, float y, float t, int) {
    Ink ink{0.35f * Gauss(Len(x, (y + 0.7f) * 2.0f), 0.5f) * (1.0f - t), 0.0f};
    const float xs[5] = {-0.55f, 0.0f, 0.5f, -0.25f, 0.3f};
    const float start[5] = {-0.7f, -0.9f, -0.6f, -0.2f, -0.35f};
    for (int k = 0; k < 5; ++k) {
        const float cy = start[k] + 1.4f * t;
        if (cy > 0.85f) continue;
        const float c = Cross(x, y, xs[k], cy, 0.16f);
        ink = Max(ink, Ink{c, c > 0.8f ? 0.6f : 0.0f});
    }
    return ink;
}

// A shard: a long diamond from (x0, y0) pointing along (dx, dy), of length l and half width w.
float Shard(float x, float y, float x0, float y0, float dx, float dy, float l, float w) {
    const float px = x - x0, py = y - y0;
    const float along = px * dx + py * dy, across = std::fabs(-px * dy + py * dx);
    if (along < 0.0f || along > l) return 0.0f;
    const float half = w * (along < l * 0.3f ? along / (l * 0.3f) : (l - along) / (l * 0.7f));
    if (across > half) return 0.0f;
    return 0.6f + 0.4f * (1.0f - across / std::max(half, 1e-3f));
}

// Ice shards falling from above, breaking at the ground.
Ink ShardsFalling(float x, float y, float t, int) {
    const float xs[7] = {-0.65f, -0.3f, 0.05f, 0.4f, 0.7f, -0.5f, 0.25f};
    const float lead[7] = {0.0f, 0.3f, 0.1f, 0.45f, 0.2f, 0.65f, 0.8f};
    Ink ink{};
    for (int k = 0; k < 7; ++k) {
        const float tip = 0.35f - 2.0f * t - 0.5f * lead[k];
        if (tip < -0.85f) { // broken: a small splash
            const float s = Gauss(Len(x - xs[k], (y + 0.85f) * 2.0f), 0.14f);
            ink = Max(ink, Ink{s * (1.0f - 0.5f * t), 0.5f});
            continue;
        }
        const float s = Shard(x, y, xs[k], tip, 0.0f, 1.0f, 0.6f, 0.12f);
        ink = Max(ink, Ink{s, s > 0.9f ? 0.7f : 0.1f});
    }
    return ink;
}

// Shards bursting out of the centre, with a ring.
Ink ShardsBurst(float x, float y, float t, int) {
    Ink ink{};
    for (int k = 0; k < 7; ++k) {
        const float a = static_cast<float>(k) * 2.0f * kPi / 7.0f + 0.3f;
        const float r0 = 0.1f + 0.55f * t;
        const float s = Shard(x, y, r0 * std::cos(a), r0 * std::sin(a) - 0.1f, std::cos(a),
                              std::sin(a), 0.4f, 0.08f);
        ink = Max(ink, Ink{s * (1.0f - 0.5f * t), s > 0.9f ? 0.6f : 0.1f});
    }
    const float ring = Gauss(Len(x, y + 0.1f) - 0.2f - 0.6f * t, 0.05f) * (1.0f - t);
    return Plus(ink, Ink{ring * 0.7f, 0.3f});
}

// A ring with shards swirling along it.
Ink RingSwirl(float x, float y, float t, int) {
    const float r = Len(x, y * 1.4f);
    Ink ink{0.45f * Gauss(r - 0.62f, 0.07f) * (1.0f - 0.5f * t), 0.2f};
    for (int k = 0; k < 6; ++k) {
        const float a = static_cast<float>(k) * kPi / 3.0f + t * 2.5f * kPi;
        const float cx = 0.62f * std::cos(a), cy = 0.62f * std::sin(a) / 1.4f;
        const float s = Shard(x, y, cx, cy, -std::sin(a), std::cos(a) / 1.4f, 0.32f, 0.08f);
        ink = Max(ink, Ink{s * (1.0f - 0.4f * t), 0.4f});
    }
    return ink;
}

// One flame rising from (cx, foot) to a height h, flickering by the phase.
float FlameShape(float x, float y, float cx, float foot, float h, float w, float phase) {
    const float u = (y - foot) / h; // 0 at the foot, 1 at the tip
    if (u < 0.0f || u > 1.0f) return 0.0f;
    const float half = w * std::sqrt(Sat(u / 0.2f)) * std::pow(1.0f - u, 0.8f);
    const float sway = 0.25f * w * std::sin(u * 6.0f + phase) * u;
    const float across = std::fabs(x - cx - sway);
    return across < half ? std::pow(1.0f - across / half, 0.6f) * (1.0f - 0.3f * u) : 0.0f;
}

// Flames standing in a ring around the caster.
Ink FlameRing(float x, float y, float t, int step) {
    Ink ink{};
    for (int k = 0; k < 7; ++k) {
        const float a = static_cast<float>(k) * 2.0f * kPi / 7.0f + t * 1.5f;
        const float cx = 0.7f * std::cos(a), foot = -0.35f + 0.3f * std::sin(a);
        const float h = 0.55f + 0.15f * std::sin(static_cast<float>(step) * 1.7f + k);
        const float f = FlameShape(x, y, cx, foot - 0.2f, h, 0.2f, t * 9.0f + k);
        ink = Max(ink, Ink{f * (1.0f - 0.5f * t), f > 0.75f ? 0.5f : 0.0f});
    }
    return ink;
}

// A fireball that swells from a white-hot core into a rolling ring.
Ink Explosion(float x, float y, float t, int step) {
    const float r = Len(x, y + 0.2f);
    const float radius = 0.25f + 0.65f * t;
    const float theta = std::atan2(y + 0.2f, x);
    const float lumps = 0.08f * std::sin(7.0f * theta + step) + 0.05f * std::sin(13.0f * theta);
    const float body = Sat((radius + lumps - r) / 0.12f);
    const float hot = Sat(1.0f - r / (radius * 0.6f)) * (1.0f - t);
    const float edge = Gauss(r - radius - lumps, 0.06f);
    return Ink{Sat(body * (0.9f - 0.6f * t) + 0.5f * edge), Sat(hot * 1.5f)};
}

// A pillar of flame, rising and then burning down.
Ink FlamePillar(float x, float y, float t, int step) {
    const float h = 1.7f * Sat(t * 3.0f + 0.25f) * (1.0f - 0.4f * Sat((t - 0.6f) / 0.4f));
    Ink ink{};
    const float offsets[3] = {-0.3f, 0.0f, 0.28f};
    for (int k = 0; k < 3; ++k) {
        const float f = FlameShape(x, y, offsets[k], -0.9f, h * (k == 1 ? 1.0f : 0.7f),
                                   k == 1 ? 0.4f : 0.25f, static_cast<float>(step) * 1.3f + k);
        ink = Max(ink, Ink{f, f > 0.7f ? 0.6f : 0.0f});
    }
    return ink;
}

// An electric ball with arcs jumping out of it.
Ink ThunderBall(float x, float y, float t, int step) {
    const float r = Len(x, y);
    const float radius = 0.3f + 0.1f * std::sin(t * 12.0f);
    Ink ink{Sat((radius - r) / 0.2f) * 0.7f + 0.3f * Gauss(r, 0.5f), Sat(1.0f - r / radius)};
    Scatter s(static_cast<uint32_t>(step) * 31u + 9u);
    for (int k = 0; k < 3; ++k) {
        const float a = s.Range(0.0f, 2.0f * kPi);
        const std::vector<float> pts = BoltPoints(s, radius * std::cos(a), radius * std::sin(a),
                                                  0.9f * std::cos(a), 0.9f * std::sin(a), 4, 0.12f);
        ink = Max(ink, Jagged(x, y, pts, 0.025f, 0.07f));
    }
    ink.a *= 1.0f - 0.5f * t;
    return ink;
}

// A four-armed spark at (cx, cy).
float Spark(float x, float y, float cx, float cy, float s) {
    const float dx = std::fabs(x - cx), dy = std::fabs(y - cy);
    return Sat(Gauss(Len(dx, dy), s * 0.4f) + Gauss(dy, s * 0.08f) * Sat(1.0f - dx / s) +
               Gauss(dx, s * 0.08f) * Sat(1.0f - dy / s));
}

// Sparks spreading on a widening ring.
Ink SparkRing(float x, float y, float t, int step) {
    Ink ink{};
    const float radius = 0.2f + 0.6f * t;
    for (int k = 0; k < 9; ++k) {
        const float a = static_cast<float>(k) * 2.0f * kPi / 9.0f + static_cast<float>(step) * 0.2f;
        const float s =
            Spark(x, y, radius * std::cos(a), radius * std::sin(a) * 0.8f, 0.16f + 0.06f * (k % 2));
        ink = Max(ink, Ink{s * (1.0f - 0.6f * t), s > 0.8f ? 0.8f : 0.2f});
    }
    return ink;
}

// A bolt from the sky onto the anchor, a new one every step, with a flash where it strikes.
Ink Thunder(float x, float y, float t, int step) {
    Scatter s(static_cast<uint32_t>(step) * 17u + 5u);
    const std::vector<float> pts = BoltPoints(s, s.Range(-0.2f, 0.2f), 1.0f, 0.0f, -0.8f, 7, 0.22f);
    Ink ink = Jagged(x, y, pts, 0.03f, 0.09f);
    const float flash = Gauss(Len(x, (y + 0.8f) * 1.8f), 0.3f);
    ink = Plus(ink, Ink{flash * 0.8f, flash});
    ink.a *= 1.0f - 0.6f * t;
    return ink;
}

// Two bolts crossing down onto the anchor under a broad flash.
Ink ThunderTwin(float x, float y, float t, int step) {
    Scatter s(static_cast<uint32_t>(step) * 23u + 11u);
    const std::vector<float> a = BoltPoints(s, -0.7f, 1.0f, 0.05f, -0.8f, 7, 0.18f);
    const std::vector<float> b = BoltPoints(s, 0.7f, 1.0f, -0.05f, -0.8f, 7, 0.18f);
    Ink ink = Max(Jagged(x, y, a, 0.035f, 0.1f), Jagged(x, y, b, 0.035f, 0.1f));
    const float flash = Gauss(Len(x, y + 0.6f), 0.35f + 0.3f * t) * (step % 2 ? 0.6f : 1.0f);
    ink = Plus(ink, Ink{flash * 0.7f, flash * 0.5f});
    ink.a *= 1.0f - 0.6f * t;
    return ink;
}

// Poison needles closing in on the target.
Ink Needles(float x, float y, float t, int) {
    Ink ink{};
    for (int k = 0; k < 6; ++k) {
        const float a = static_cast<float>(k) * kPi / 3.0f + 0.5f;
        const float r0 = 0.95f - 0.7f * t;
        const float s = Shard(x, y, r0 * std::cos(a), r0 * std::sin(a) - 0.15f, -std::cos(a),
                              -std::sin(a), 0.45f, 0.07f);
        ink = Max(ink, Ink{s, s > 0.9f ? 0.5f : 0.0f});
    }
    const float glow = Gauss(Len(x, y + 0.15f), 0.15f + 0.2f * t) * t;
    return Plus(ink, Ink{glow * 0.7f, 0.2f});
}

// A cloud of poison that billows up and thins.
Ink Cloud(float x, float y, float t, int step) {
    const float puffs[5][3] = {{-0.4f, -0.5f, 0.35f},
                               {0.35f, -0.5f, 0.38f},
                               {0.0f, -0.2f, 0.45f},
                               {-0.25f, 0.15f, 0.3f},
                               {0.3f, 0.1f, 0.28f}};
    float a = 0.0f;
    const float grow = 0.5f + 0.7f * Sat(t * 2.0f);
    for (const auto& p : puffs) {
        const float d = Len(x - p[0], y - p[1] - 0.2f * t) / (p[2] * grow);
        a = std::max(a, std::pow(Sat(1.0f - d), 0.8f));
    }
    const float lumps = 0.8f + 0.2f * std::sin(9.0f * x + 5.0f * y + static_cast<float>(step));
    return Ink{a * lumps * (0.95f - 0.35f * t), 0.05f};
}

// A rune circle turning on the ground with a star inside.
Ink Sigil(float x, float y, float t, int) {
    const float yy = y * 2.2f + 1.3f; // laid flat below the figure's middle
    const float r = Len(x, yy);
    const float theta = std::atan2(yy, x) + t * 2.0f;
    const float ring = Gauss(r - 0.75f, 0.04f) + Gauss(r - 0.58f, 0.03f);
    const float ticks = r > 0.58f && r < 0.75f ? Gauss(std::sin(theta * 6.0f), 0.15f) * 0.8f : 0.0f;
    float star = 0.0f;
    for (int k = 0; k < 5; ++k) {
        const float a0 = theta - t * 4.0f + static_cast<float>(k) * 4.0f * kPi / 5.0f;
        const float a1 = a0 + 4.0f * kPi / 5.0f;
        const float d = SegmentDistance(x, yy, 0.55f * std::cos(a0), 0.55f * std::sin(a0),
                                        0.55f * std::cos(a1), 0.55f * std::sin(a1));
        star = std::max(star, Gauss(d, 0.03f));
    }
    const float rise = Gauss(x, 0.25f) * Sat((y + 0.5f) / 0.3f) * Sat((0.9f - y) / 0.9f) * t;
    return Ink{Sat((ring + ticks + star) * (1.0f - 0.4f * t) + 0.5f * rise), 0.2f * ring};
}

// Two rings bursting out of a flash at different speeds.
Ink MindBurst(float x, float y, float t, int) {
    const float r = Len(x, y);
    const float inner = Gauss(r - 0.15f - 0.9f * t, 0.05f);
    const float outer = Gauss(r - 0.35f - 0.5f * t, 0.09f) * 0.7f;
    const float flash = Gauss(r, 0.35f) * (1.0f - t) * (1.0f - t);
    return Ink{Sat((inner + outer) * (1.0f - 0.5f * t) + flash), Sat(flash + 0.5f * inner)};
}

// Dark red flames licking up all round the caster.
Ink DemonFlames(float x, float y, float t, int step) {
    Ink ink{};
    const float xs[5] = {-0.6f, -0.3f, 0.0f, 0.3f, 0.6f};
    for (int k = 0; k < 5; ++k) {
        const float h = 1.0f + 0.4f * std::sin(static_cast<float>(step) * 1.1f + 2.0f * k);
        const float f = FlameShape(x, y, xs[k], -0.85f, h, 0.26f, t * 11.0f + k);
        ink = Max(ink, Ink{f * (1.0f - 0.45f * t), f > 0.85f ? 0.25f : 0.0f});
    }
    return ink;
}

// Motes of light rising in a spiral.
Ink Motes(float x, float y, float t, int) {
    Ink ink{};
    for (int k = 0; k < 10; ++k) {
        const float u = std::fmod(t * 0.8f + static_cast<float>(k) * 0.1f, 1.0f);
        const float a = u * 3.0f * kPi + static_cast<float>(k);
        const float cx = 0.45f * std::cos(a), cy = -0.8f + 1.6f * u;
        const float s = Spark(x, y, cx, cy, 0.2f) * Sat((1.0f - u) * 4.0f);
        ink = Max(ink, Ink{s, 0.7f});
    }
    return ink;
}

// A ring on the ground that tightens (layer 1 of several sets).
Ink GroundGlow(float x, float y, float t, int) {
    const float r = Len(x, (y + 0.75f) * 3.5f);
    const float ring = Gauss(r - 0.75f + 0.35f * t, 0.08f);
    const float glow = Gauss(r, 0.6f) * 0.35f;
    return Ink{Sat((ring + glow) * (1.0f - 0.5f * t)), 0.1f};
}

// A soft glow at the centre (layer 1 of the centred sets).
Ink CentreGlow(float x, float y, float t, int) {
    return Ink{0.55f * Gauss(Len(x, y), 0.45f) * (1.0f - 0.6f * t), 0.3f};
}

// A bolt across the strip from left to right, its own kinks per strip.
Ink ChainBolt(float x, float y, int strip) {
    Scatter s(static_cast<uint32_t>(strip) * 41u + 3u);
    const std::vector<float> pts = BoltPoints(s, -1.0f, 0.0f, 1.0f, 0.0f, 10, 0.35f);
    return Jagged(x, y, pts, 0.06f, 0.16f);
}

using Painter = Ink (*)(float x, float y, float t, int step);

enum Anchor { kStand, kCentre };

struct DemoEffectSet {
    int skill; // the row of the skill-effect table
    Painter layer0;
    Painter layer1; // null: no second layer
    Rgb colour;
    Anchor anchor;
    int steps; // of layer 0
    WORD ticks;
};

const DemoEffectSet kSets[] = {
    {18, Column, GroundGlow, {1.0f, 0.82f, 0.3f}, kStand, 12, 4},         // E_HolyLight
    {20, Crosses, GroundGlow, {0.35f, 1.0f, 0.45f}, kStand, 12, 4},       // E_Heal
    {42, ShardsFalling, nullptr, {0.55f, 0.8f, 1.0f}, kStand, 10, 3},     // E_IceRain
    {44, ShardsBurst, GroundGlow, {0.5f, 0.78f, 1.0f}, kStand, 12, 3},    // E_IceShock
    {45, RingSwirl, CentreGlow, {0.55f, 0.72f, 1.0f}, kCentre, 14, 4},    // E_IceStorm
    {47, FlameRing, CentreGlow, {1.0f, 0.48f, 0.12f}, kCentre, 14, 4},    // E_FireStorm
    {48, Explosion, nullptr, {1.0f, 0.52f, 0.15f}, kStand, 10, 3},        // E_Explode
    {49, FlamePillar, nullptr, {1.0f, 0.38f, 0.08f}, kStand, 10, 3},      // E_FlameStrike
    {51, ThunderBall, CentreGlow, {0.65f, 0.7f, 1.0f}, kStand, 12, 3},    // E_ThunderBall
    {52, SparkRing, CentreGlow, {0.95f, 0.92f, 0.45f}, kCentre, 12, 4},   // E_ThunderDust
    {53, Thunder, GroundGlow, {0.75f, 0.82f, 1.0f}, kStand, 10, 3},       // E_ThunderShock
    {54, ThunderTwin, GroundGlow, {1.0f, 0.95f, 0.45f}, kStand, 12, 3},   // E_ThunderAngry
    {55, nullptr, nullptr, {0.7f, 0.8f, 1.0f}, kCentre, kChainStrips, 3}, // E_ChainLightning
    {56, Needles, nullptr, {0.5f, 1.0f, 0.25f}, kStand, 10, 3},           // E_PoisonStick
    {57, Cloud, nullptr, {0.45f, 0.9f, 0.25f}, kStand, 16, 4},            // E_PoisonCloud
    {58, Sigil, nullptr, {0.72f, 0.3f, 1.0f}, kStand, 12, 4},             // E_Curse
    {59, MindBurst, GroundGlow, {1.0f, 0.38f, 0.88f}, kStand, 10, 3},     // E_MindExplode
    {60, DemonFlames, nullptr, {0.95f, 0.15f, 0.08f}, kCentre, 14, 4},    // E_DemonAngry
    {99, Motes, GroundGlow, {0.8f, 0.9f, 1.0f}, kStand, 12, 4},           // E_Login
    {100, Column, GroundGlow, {0.4f, 0.6f, 1.0f}, kStand, 12, 4},         // E_LogOut
};
static_assert(sizeof kSets / sizeof kSets[0] == 20);

uint32_t InkPixel(const Ink& ink, const Rgb& c, float dim) {
    const float a = Sat(ink.a * dim);
    const uint32_t alpha = static_cast<uint32_t>(a * 255.0f + 0.5f);
    if (alpha == 0) return 0; // clear texels stay clear black, so filtering adds no colour
    const float w = Sat(ink.white);
    auto byte = [&](float v) {
        return static_cast<uint32_t>(Sat(v * (1.0f - w) + w) * 255.0f + 0.5f);
    };
    return alpha << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// Paints cell n (row by row over the 4 x 4 grid) with a clear pixel at its edge.
void CellPaint(SpriteCanvas& tex, int n, Painter paint, const Rgb& colour, float t, int step,
               float dim) {
    const int cx = (n % 4) * kCell, cy = (n / 4) * kCell;
    for (int py = 1; py < kCell - 1; ++py)
        for (int px = 1; px < kCell - 1; ++px) {
            const float x = (static_cast<float>(px) + 0.5f) / (kCell / 2) - 1.0f;
            const float y = 1.0f - (static_cast<float>(py) + 0.5f) / (kCell / 2);
            tex.Put(cx + px, cy + py, InkPixel(paint(x, y, t, step), colour, dim));
        }
}

// The frame of a cell: growing about its foot (standing sets) or its middle (centred
// ones), fading over the second half of the strip.
SpriteFrameRecord CellFrame(int cell, const DemoEffectSet& e, int step, int steps, int layer) {
    const float left = static_cast<float>((cell % 4) * kCell);
    const float top = static_cast<float>((cell / 4) * kCell);
    const float x = -kCell / 2.0f;
    const float y = e.anchor == kStand ? -kCell + 4.0f : -kCell / 2.0f;
    const float pivotY = e.anchor == kStand ? y + kCell : 0.0f;
    WORD flags = FRAME_SCALE | FRAME_FADE | FRAME_ADDITIVE;
    if (layer == 0) flags |= FRAME_MAIN;
    SpriteFrameRecord f =
        SpriteFrameMake(left, top, kCell, kCell, x, y, e.ticks, flags, 0.0f, pivotY);
    const float growth = 0.04f;
    f.m_fScale = 1.0f + growth * static_cast<float>(step);
    f.m_fScaleD = growth / static_cast<float>(e.ticks);
    auto alphaAt = [&](int s) {
        const float half = static_cast<float>(steps) / 2.0f;
        return 255.0f * (1.0f - 0.7f * Sat((static_cast<float>(s) - half) / half));
    };
    f.m_fAlpha = alphaAt(step);
    f.m_fAlphaD = (alphaAt(step + 1) - alphaAt(step)) / static_cast<float>(e.ticks);
    return f;
}

// A strip's texture brightness: full over the first half, down to half at the end.
float StepDim(int step, int steps) {
    const float half = static_cast<float>(steps) / 2.0f;
    return 1.0f - 0.5f * Sat((static_cast<float>(step) - half) / half);
}

bool SetBuild(const DemoEffectSet& e, std::string* cd6, std::string* txb) {
    SpriteCanvas tex(kTexSize, kTexSize);
    SpriteSetWriter set(kEffectSetEntries);
    const std::string name = aSkillEffectSets[e.skill].m_szTex;
    if (SkillEffectSet(e.skill) == kChainSet) {
        for (int strip = 0; strip < kChainStrips; ++strip) {
            const int top = strip * kChainStripH;
            for (int py = 1; py < kChainStripH - 1; ++py)
                for (int px = 0; px < kTexSize; ++px) {
                    const float x = (static_cast<float>(px) + 0.5f) / (kTexSize / 2) - 1.0f;
                    const float y = 1.0f - (static_cast<float>(py) + 0.5f) / (kChainStripH / 2);
                    // Thin at both ends, so that a ribbon meets its actors in a point.
                    const float ends = Sat((1.0f - std::fabs(x)) / 0.08f);
                    tex.Put(px, top + py, InkPixel(ChainBolt(x, y * 0.7f, strip), e.colour, ends));
                }
            SpriteFrameRecord f = SpriteFrameMake(
                0.0f, static_cast<float>(top), kTexSize, kChainStripH, -kTexSize / 2.0f,
                -kChainStripH / 2.0f, e.ticks, FRAME_MAIN | FRAME_ADDITIVE);
            set.Set(EffectFrameEntry(0, strip), set.Add(f));
        }
    } else {
        for (int s = 0; s < e.steps; ++s) {
            const float t = static_cast<float>(s) / static_cast<float>(e.steps - 1);
            CellPaint(tex, s, e.layer0, e.colour, t, s, StepDim(s, e.steps));
            set.Set(EffectFrameEntry(0, s), set.Add(CellFrame(s, e, s, e.steps, 0)));
        }
        const int spare = kCells - e.steps;
        if (e.layer1 && spare >= 2) {
            for (int s = 0; s < spare; ++s) {
                const int cell = e.steps + s;
                const float t = static_cast<float>(s) / static_cast<float>(spare - 1);
                CellPaint(tex, cell, e.layer1, e.colour, t, s, 1.0f);
                SpriteFrameRecord f = CellFrame(cell, e, 0, spare, 1);
                f.m_wDuration = static_cast<WORD>(e.ticks * 2);
                f.m_fAlpha = 200.0f, f.m_fAlphaD = 0.0f;
                set.Set(EffectFrameEntry(1, s), set.Add(f));
            }
        }
    }
    *cd6 = set.Bytes(name);
    *txb = TxbArgbBytes(tex);
    return !txb->empty();
}

bool FileWrite(const fs::path& path, const std::string& bytes, std::string* error) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    FILE* f = fopen(path.c_str(), "wb");
    bool ok = f && fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f) ok = fclose(f) == 0 && ok;
    if (!ok && error) *error = "cannot write " + path.string() + ": " + strerror(errno);
    return ok;
}

} // namespace

bool DemoSkillEffectsWrite(const char* dir, std::string* error, std::vector<std::string>* written) {
    const fs::path root(dir);
    for (const DemoEffectSet& e : kSets) {
        const std::string name = aSkillEffectSets[e.skill].m_szTex;
        std::string cd6, txb;
        if (SkillEffectSet(e.skill) < 0 || !SetBuild(e, &cd6, &txb)) {
            if (error) *error = "cannot build the effect set of skill " + std::to_string(e.skill);
            return false;
        }
        const std::string data = "Data/" + name + ".cd6", texture = "Effect/" + name + ".txb";
        if (!FileWrite(root / data, cd6, error) || !FileWrite(root / texture, txb, error))
            return false;
        if (written) written->push_back(data), written->push_back(texture);
    }
    return true;
}

int DemoSkillEffectSteps(int set) {
    for (const DemoEffectSet& e : kSets)
        if (SkillEffectSet(e.skill) == set) return e.steps;
    return 0;
}
