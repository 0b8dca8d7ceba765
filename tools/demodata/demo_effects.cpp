// The demo's effect page, "Texture\Effect": every particle frame the client cuts from it (soft
// discs, flame, sparks, smoke, ring, ray, crescent, glows, spikes, streaks, a ground square, a
// drop, a mote) and the floating numbers' glyphs (seven-segment digits, the "miss" word and
// the one clear pixel), each painted into the rectangle the client's own tables give.
// The frames are light, mostly white shapes on a clear background: the effects tint them with
// their vertex colours.
#include "engine/floating_numbers.h"
#include "engine/particles.h"
#include "tools/demodata/demodata.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265f;

struct Rgba {
    float r, g, b, a;
};

float Sat(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
// 0 below e0, 1 above e1, smooth between.
float Smooth(float e0, float e1, float x) {
    const float t = Sat((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}
float Len(float x, float y) {
    return std::sqrt(x * x + y * y);
}
Rgba Tint(float r, float g, float b, float a) {
    return {r, g, b, Sat(a)};
}
Rgba White(float a) {
    return Tint(1.0f, 1.0f, 1.0f, a);
}

// ---- The frames: each a picture over x, y in -1..1, y up -------------------------------

Rgba SoftDisc(float x, float y, float r, float g, float b) {
    const float d = Len(x, y);
    return Tint(r, g, b, std::pow(Sat(1.0f - d), 1.6f));
}

// A bright core with four thin rays: the colour sparkles.
Rgba Sparkle(float x, float y) {
    const float d = Len(x, y);
    const float core = std::pow(Sat(1.0f - d / 0.55f), 2.0f);
    const float rays = std::exp(-std::fabs(y) * 16.0f) * Sat(1.0f - std::fabs(x)) +
                       std::exp(-std::fabs(x) * 16.0f) * Sat(1.0f - std::fabs(y));
    return White(core + 0.8f * rays);
}

// A flame rising from a round foot, flickering to one side near the tip, white-hot inside.
Rgba Flame(float x, float y) {
    const float t = (y + 1.0f) / 2.0f; // 0 at the foot, 1 at the tip
    const float half = 0.95f * std::sqrt(Sat(t / 0.25f)) * std::pow(1.0f - t, 0.75f);
    if (half <= 0.0f) return White(0.0f);
    const float xs = x + 0.2f * std::sin(t * 6.5f) * t;
    const float across = std::fabs(xs) / half;
    const float a = std::pow(Sat(1.0f - across), 0.5f) * Smooth(0.0f, 0.1f, t);
    const float core = Sat(1.0f - across * 1.4f) * Sat(1.2f - t);
    return Tint(1.0f, 0.85f + 0.15f * core, 0.5f + 0.5f * core, a);
}

// A blue star of four arms on the diagonals.
Rgba BlueSpark(float x, float y) {
    const float u = (x + y) * 0.7071f, v = (x - y) * 0.7071f;
    const float d = Len(x, y);
    const float arms = std::exp(-std::fabs(v) * 12.0f) * Sat(1.0f - std::fabs(u)) +
                       std::exp(-std::fabs(u) * 12.0f) * Sat(1.0f - std::fabs(v));
    const float core = std::pow(Sat(1.0f - d / 0.45f), 1.5f);
    return Tint(0.65f, 0.8f, 1.0f, core + arms);
}

// Grey smoke: a few soft puffs run together, lumpy inside.
Rgba Smoke(float x, float y) {
    const float puffs[4][3] = {
        {-0.25f, -0.2f, 0.6f}, {0.3f, -0.15f, 0.55f}, {0.0f, 0.25f, 0.6f}, {0.05f, -0.05f, 0.8f}};
    float a = 0.0f;
    for (const auto& p : puffs)
        a = std::max(a, std::pow(Sat(1.0f - Len(x - p[0], y - p[1]) / p[2]), 1.3f));
    const float lumps = 0.75f + 0.125f * std::sin(9.0f * x + 4.0f * y) +
                        0.125f * std::sin(7.0f * y - 5.0f * x + 1.0f);
    return Tint(0.78f, 0.78f, 0.78f, 0.9f * a * lumps);
}

Rgba Ring(float x, float y) {
    const float d = Len(x, y);
    const float k = (d - 0.72f) / 0.11f;
    return White(std::exp(-k * k));
}

// A thin ray along x, bright at its left (near) end and fading toward the right tip.
Rgba Ray(float x, float y) {
    const float along = (x + 1.0f) / 2.0f;
    const float k = y / 0.16f;
    return White(std::exp(-k * k) * (1.0f - 0.75f * along) * Smooth(1.0f, 0.9f, along) *
                 Smooth(0.0f, 0.05f, along));
}

Rgba Crescent(float x, float y) {
    const float outer = Smooth(0.88f, 0.78f, Len(x, y));
    const float bite = Smooth(0.66f, 0.76f, Len(x - 0.38f, y - 0.22f));
    return White(outer * bite);
}

// A large glow: a bright middle and a long soft edge; the second adds eight faint rays.
Rgba Glow(float x, float y, bool rays) {
    const float d = Len(x, y);
    float a = std::pow(Sat(1.0f - d), 2.2f) + 0.5f * std::pow(Sat(1.0f - d / 0.25f), 2.0f);
    if (rays) {
        const float theta = std::atan2(y, x);
        a += 0.35f * std::pow(std::fabs(std::cos(4.0f * theta)), 12.0f) * Sat(1.0f - d);
    }
    return Tint(1.0f, 0.97f, 0.9f, a);
}

// A star arm: wide at the left end and sharp at the right.
Rgba Spike(float x, float y, float width, float power) {
    const float along = (x + 1.0f) / 2.0f;
    const float half = width * std::pow(1.0f - along, power);
    if (half <= 0.0f) return White(0.0f);
    const float across = std::fabs(y) / half;
    return White(std::pow(Sat(1.0f - across), 1.3f) * Smooth(0.0f, 0.08f, along) *
                 (0.7f + 0.3f * (1.0f - along)));
}

// A streak along x with its bright head at the right end.
Rgba Streak(float x, float y, float thickness) {
    const float along = (x + 1.0f) / 2.0f;
    const float k = y / thickness;
    return White(std::exp(-k * k) * std::pow(along, 0.8f) * Smooth(1.0f, 0.92f, along));
}

// A faint square laid on the ground: a frame, a circle inside it and its two diagonals.
Rgba GroundSquare(float x, float y) {
    const float edge = std::max(std::fabs(x), std::fabs(y));
    const float frame = std::exp(-std::pow((edge - 0.86f) / 0.05f, 2.0f));
    const float circle = std::exp(-std::pow((Len(x, y) - 0.62f) / 0.04f, 2.0f));
    const float diag = std::min(std::fabs(x - y), std::fabs(x + y)) * 0.7071f;
    const float cross = 0.6f * std::exp(-std::pow(diag / 0.03f, 2.0f)) * Sat((0.86f - edge) * 8.0f);
    return White(std::max({frame, circle, cross}));
}

// A small four-armed star.
Rgba Spark(float x, float y) {
    const float d = Len(x, y);
    const float core = std::pow(Sat(1.0f - d / 0.35f), 1.5f);
    const float arms = std::exp(-std::fabs(y) * 20.0f) * Sat(1.0f - std::fabs(x)) +
                       std::exp(-std::fabs(x) * 20.0f) * Sat(1.0f - std::fabs(y));
    return Tint(1.0f, 1.0f, 0.85f, core + arms);
}

// A wide soft band along x.
Rgba WideStreak(float x, float y) {
    const float k = y / 0.4f;
    return White(std::exp(-k * k) * std::pow(Sat(1.0f - std::fabs(x)), 0.6f));
}

// A flash: a bright oval with six rays.
Rgba Flash(float x, float y) {
    const float d = Len(x, y);
    const float theta = std::atan2(y, x);
    const float rays = std::pow(std::fabs(std::cos(3.0f * theta)), 16.0f) * Sat(1.0f - d);
    return Tint(1.0f, 1.0f, 0.95f, std::pow(Sat(1.0f - d), 1.5f) + 0.6f * rays);
}

// A drop: round below, pointed above, with a light spot.
Rgba Drop(float x, float y) {
    const float cy = -0.3f, r = 0.55f;
    float inside;
    if (y <= cy) {
        inside = r - Len(x, y - cy);
    } else {
        const float half = r * Sat((0.9f - y) / (0.9f - cy));
        inside = half - std::fabs(x);
    }
    const float a = Smooth(-0.04f, 0.06f, inside);
    const float spot =
        std::exp(-(std::pow((x + 0.2f) / 0.12f, 2.0f) + std::pow((y + 0.45f) / 0.12f, 2.0f)));
    return Tint(0.75f + 0.25f * spot, 0.85f + 0.15f * spot, 1.0f, 0.85f * a + 0.15f * spot * a);
}

Rgba FramePixel(int frame, float x, float y) {
    switch (frame) {
    case 0:
        return SoftDisc(x, y, 1.0f, 1.0f, 1.0f);
    case 1:
        return Sparkle(x, y);
    case 2:
        return SoftDisc(x, y, 1.0f, 0.9f, 0.6f);
    case 3:
        return SoftDisc(x, y, 1.0f, 0.7f, 0.8f);
    case 4:
        return Flame(x, y);
    case 5:
        return BlueSpark(x, y);
    case 6:
        return SoftDisc(x, y, 0.7f, 1.0f, 0.7f);
    case 7:
        return SoftDisc(x, y, 0.7f, 0.85f, 1.0f);
    case 8:
        return Smoke(x, y);
    case 9:
        return Ring(x, y);
    case 10:
        return Ray(x, y);
    case 11:
        return Crescent(x, y);
    case 12:
        return SoftDisc(x, y, 1.0f, 0.75f, 0.5f);
    case 13:
        return SoftDisc(x, y, 0.85f, 0.7f, 1.0f);
    case 14:
        return SoftDisc(x, y, 0.6f, 1.0f, 1.0f);
    case 15:
        return SoftDisc(x, y, 1.0f, 0.95f, 0.5f);
    case 16:
        return SoftDisc(x, y, 1.0f, 0.6f, 0.6f);
    case 17:
        return White(Smooth(0.95f, 0.75f, Len(x, y)));
    case 18:
        return Glow(x, y, false);
    case 19:
        return Glow(x, y, true);
    case 20:
        return Spike(x, y, 0.9f, 1.0f);
    case 21:
        return Spike(x, y, 0.6f, 0.7f);
    case 22:
        return Streak(x, y, 0.16f);
    case 23:
        return GroundSquare(x, y);
    case 24:
        return Spark(x, y);
    case 25:
        return WideStreak(x, y);
    case 26:
        return Flash(x, y);
    case 27:
        return Drop(x, y);
    case 28:
        return SoftDisc(x, y, 1.0f, 1.0f, 0.9f);
    default:
        return White(0.0f);
    }
}

uint32_t Pack(const Rgba& c) {
    auto byte = [](float v) { return static_cast<uint32_t>(Sat(v) * 255.0f + 0.5f); };
    const uint32_t a = byte(c.a);
    if (a == 0) return 0; // a clear texel is clear black, so filtering adds no colour
    return a << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

void FramesPaint(uint32_t* px) {
    for (int f = 0; f < kEffectFrameCount; ++f) {
        const ParticleFrameRect& rc = kEffectFrames[f];
        const int left = static_cast<int>(rc.left), top = static_cast<int>(rc.top);
        const int w = static_cast<int>(rc.width), h = static_cast<int>(rc.height);
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                const float x =
                    (static_cast<float>(i) + 0.5f) / static_cast<float>(w) * 2.0f - 1.0f;
                const float y =
                    1.0f - (static_cast<float>(j) + 0.5f) / static_cast<float>(h) * 2.0f;
                px[(top + j) * kEffectPageSize + left + i] = Pack(FramePixel(f, x, y));
            }
    }
}

// ---- The glyphs: white shapes with a dark edge, crisp (the atlas loads with one alpha bit)

constexpr uint32_t kGlyphInk = 0xFFFFFFFFu;
constexpr uint32_t kGlyphEdge = 0xFF181818u;

// A cell of lit pixels; the clear pixels touching a lit one become its dark edge.
struct GlyphCell {
    static constexpr int kMaxW = 44, kMaxH = 14;
    int w, h;
    bool lit[kMaxH][kMaxW] = {};
    void Fill(int x0, int y0, int x1, int y1) { // inclusive
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (x >= 0 && x < w && y >= 0 && y < h) lit[y][x] = true;
    }
    void Paint(uint32_t* px, int left, int top) const {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                bool edge = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        edge = edge || (nx >= 0 && nx < w && ny >= 0 && ny < h && lit[ny][nx]);
                    }
                px[(top + y) * kEffectPageSize + left + x] =
                    lit[y][x] ? kGlyphInk : (edge ? kGlyphEdge : 0u);
            }
    }
};

// Seven segments, a to g: top, upper right, lower right, bottom, lower left, upper left,
// middle; bit 0 is a.
constexpr unsigned kDigitSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66,
                                         0x6D, 0x7D, 0x07, 0x7F, 0x6F};

void DigitsPaint(uint32_t* px) {
    const int w = static_cast<int>(kDigitWidth), h = static_cast<int>(kDigitHeight);
    for (int d = 0; d < 10; ++d) {
        GlyphCell c{w, h};
        const unsigned s = kDigitSegments[d];
        // In a 12 x 14 cell: strokes two pixels thick, one pixel left clear all round.
        if (s & 0x01) c.Fill(2, 1, w - 3, 2);
        if (s & 0x02) c.Fill(w - 3, 1, w - 2, 7);
        if (s & 0x04) c.Fill(w - 3, 6, w - 2, h - 2);
        if (s & 0x08) c.Fill(2, h - 3, w - 3, h - 2);
        if (s & 0x10) c.Fill(1, 6, 2, h - 2);
        if (s & 0x20) c.Fill(1, 1, 2, 7);
        if (s & 0x40) c.Fill(2, 6, w - 3, 7);
        c.Paint(px, static_cast<int>(kDigitLeft + kDigitStep * static_cast<float>(d)),
                static_cast<int>(kDigitTop));
    }
}

// "MISS" in a five-row-by-six font drawn two pixels to a dot.
void MissPaint(uint32_t* px) {
    static const char* const kLetters[] = {
        "X...X|XX.XX|X.X.X|X...X|X...X|X...X", // M
        "XXX|.X.|.X.|.X.|.X.|XXX",             // I
        ".XXX|X...|.XX.|...X|...X|XXX.",       // S
        ".XXX|X...|.XX.|...X|...X|XXX.",       // S
    };
    GlyphCell c{static_cast<int>(kSpriteWidth), static_cast<int>(kSpriteHeight)};
    int x = 3;
    for (const char* letter : kLetters) {
        int row = 0, col = 0, width = 0;
        for (const char* p = letter; *p; ++p) {
            if (*p == '|') {
                ++row, col = 0;
                continue;
            }
            if (*p == 'X') c.Fill(x + 2 * col, 1 + 2 * row, x + 2 * col + 1, 2 + 2 * row);
            width = std::max(width, ++col);
        }
        x += 2 * width + 2;
    }
    c.Paint(px, static_cast<int>(kSpriteLeft), static_cast<int>(kSpriteTop));
}

} // namespace

void DemoEffectPaint(uint32_t* argb) {
    std::fill(argb, argb + kEffectPageSize * kEffectPageSize, 0u);
    FramesPaint(argb);
    DigitsPaint(argb);
    MissPaint(argb);
    // The blank glyph is one clear pixel.
    argb[static_cast<int>(kBlankTop) * kEffectPageSize + static_cast<int>(kBlankLeft)] = 0;
}
