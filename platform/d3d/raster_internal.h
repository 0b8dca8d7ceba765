// Inside the rasterizer only: the triangle record the span loops read, the fixed-point
// arithmetic and texture sampling they share, and the span loops on vector units, which are
// built three times (raster_sse2.cpp for every x86-64, raster_avx2.cpp for processors with
// AVX2, raster_avx512.cpp for those with AVX-512).
// Every function here is compiled for the baseline processor: this header is included
// before the wide file switches its instruction set on.
#pragma once

#include "platform/d3d/raster.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace raster::detail {

// ---- Small arithmetic ------------------------------------------------------------------

inline uint32_t Mul255(uint32_t a, uint32_t b) {
    uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}
inline int Clamp255(int v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}
// Clamps that also turn NaN into the lower bound, so that no conversion to an integer
// ever sees a value out of its range.
inline float ClampF(float v, float lo, float hi) {
    return v > lo ? (v < hi ? v : hi) : lo;
}
inline double ClampD(double v, double lo, double hi) {
    return v > lo ? (v < hi ? v : hi) : lo;
}
inline int Clamp64(int64_t fixed16) { // a 16.16 value to a channel 0..255
    const int64_t v = fixed16 >> 16;
    return v < 0 ? 0 : (v > 255 ? 255 : static_cast<int>(v));
}
// Fixed 16.16 from a float, kept in range whatever a degenerate triangle gives.
inline int32_t ToFixed(float f) {
    f = ClampF(f * 65536.0f, -1.0e9f, 1.0e9f);
    return static_cast<int32_t>(f);
}
inline int64_t CeilDiv(int64_t n, int64_t d) { // d > 0
    return n >= 0 ? (n + d - 1) / d : -((-n) / d);
}
inline int64_t FloorDiv(int64_t n, int64_t d) { // d > 0
    return n >= 0 ? n / d : -((-n + d - 1) / d);
}

inline bool Compare(uint8_t f, uint32_t a, uint32_t b) {
    switch (f) {
    case CmpNever:
        return false;
    case CmpLess:
        return a < b;
    case CmpEqual:
        return a == b;
    case CmpLessEqual:
        return a <= b;
    case CmpGreater:
        return a > b;
    case CmpNotEqual:
        return a != b;
    case CmpGreaterEqual:
        return a >= b;
    default:
        return true;
    }
}

inline uint32_t Pack(int a, int r, int g, int b) {
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 |
           static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

// Bilinear weights are 0..256.
inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t f) {
    const uint32_t g = 256 - f;
    const uint32_t rb = (((a & 0xFF00FFu) * g + (b & 0xFF00FFu) * f) >> 8) & 0xFF00FFu;
    const uint32_t ag =
        ((((a >> 8) & 0xFF00FFu) * g + ((b >> 8) & 0xFF00FFu) * f) >> 8) & 0xFF00FFu;
    return rb | (ag << 8);
}

// The blends the fast spans handle themselves; everything else goes through the factors.
enum BlendKind { BlendOpaque, BlendAlpha, BlendAdd, BlendGeneral };

// ---- Sampling --------------------------------------------------------------------------

struct Sampler {
    const uint32_t* texels;
    int width, height, pitch;
    int maskU, maskV; // width - 1 and height - 1 for powers of two, else -1
    bool wrapU, wrapV;
    uint32_t orMask;
    uint8_t filter;
};

// Texel coordinates are 16.16 fixed point (texel floor(u) is the one a point sample reads);
// 64 bits keep far-repeating coordinates exact.
inline int64_t Fixed16(double texels) {
    texels = ClampD(texels, -1.0e7, 1.0e7);
    return static_cast<int64_t>(texels * 65536.0 + 1099511627776.0) - (int64_t{1} << 40);
}

// A per-pixel step of a 16.16 coordinate.
inline int64_t StepFixed(float perPixel) {
    return static_cast<int64_t>(ClampD(static_cast<double>(perPixel) * 65536.0, -1.0e15, 1.0e15));
}

inline int Address(int64_t i, int size, int mask, bool wrap) {
    if (wrap) {
        if (mask >= 0) return static_cast<int>(i & mask);
        const int64_t m = i % size;
        return static_cast<int>(m < 0 ? m + size : m);
    }
    return i < 0 ? 0 : (i >= size ? size - 1 : static_cast<int>(i));
}

// The four channels of a texel spread over 16-bit lanes of 64 bits (B, R, G, A from the
// bottom), so that one multiplication weighs all four.
inline uint64_t Spread(uint32_t c) {
    return (c | static_cast<uint64_t>(c) << 24) & 0x00FF00FF00FF00FFull;
}
inline uint32_t Gather(uint64_t e) {
    return static_cast<uint32_t>(e & 0x00FF00FFu) | (static_cast<uint32_t>(e >> 24) & 0xFF00FF00u);
}

[[gnu::always_inline]] inline uint32_t SamplePoint(const Sampler& s, int64_t u, int64_t v) {
    const int iu = Address(u >> 16, s.width, s.maskU, s.wrapU);
    const int iv = Address(v >> 16, s.height, s.maskV, s.wrapV);
    return s.texels[iv * s.pitch + iu] | s.orMask;
}

// u and v already moved back by half a texel: the four texels around the sample point.
[[gnu::always_inline]] inline uint32_t SampleLinear(const Sampler& s, int64_t u, int64_t v) {
    const uint32_t fu = static_cast<uint32_t>(u >> 8) & 255,
                   fv = static_cast<uint32_t>(v >> 8) & 255;
    const int64_t iu = u >> 16, iv = v >> 16;
    const int u0 = Address(iu, s.width, s.maskU, s.wrapU),
              u1 = Address(iu + 1, s.width, s.maskU, s.wrapU);
    const int v0 = Address(iv, s.height, s.maskV, s.wrapV),
              v1 = Address(iv + 1, s.height, s.maskV, s.wrapV);
    const uint32_t* r0 = s.texels + v0 * s.pitch;
    const uint32_t* r1 = s.texels + v1 * s.pitch;
    const uint32_t w11 = (fu * fv) >> 8, w10 = fu - w11, w01 = fv - w11, w00 = 256 - fu - fv + w11;
    const uint64_t sum =
        Spread(r0[u0]) * w00 + Spread(r0[u1]) * w10 + Spread(r1[u0]) * w01 + Spread(r1[u1]) * w11;
    return Gather(sum >> 8) | s.orMask;
}

// The same samples for coordinates known to stay inside the texture (no wrap, no clamp).
[[gnu::always_inline]] inline uint32_t SamplePointInside(const Sampler& s, int64_t u, int64_t v) {
    return s.texels[static_cast<int>(v >> 16) * s.pitch + static_cast<int>(u >> 16)] | s.orMask;
}
[[gnu::always_inline]] inline uint32_t SampleLinearInside(const Sampler& s, int64_t u, int64_t v) {
    const uint32_t fu = static_cast<uint32_t>(u >> 8) & 255,
                   fv = static_cast<uint32_t>(v >> 8) & 255;
    const uint32_t* r0 = s.texels + static_cast<int>(v >> 16) * s.pitch + static_cast<int>(u >> 16);
    const uint32_t* r1 = r0 + s.pitch;
    const uint32_t w11 = (fu * fv) >> 8, w10 = fu - w11, w01 = fv - w11, w00 = 256 - fu - fv + w11;
    const uint64_t sum =
        Spread(r0[0]) * w00 + Spread(r0[1]) * w10 + Spread(r1[0]) * w01 + Spread(r1[1]) * w11;
    return Gather(sum >> 8) | s.orMask;
}

// Whether every sample between two coordinates (inclusive) reads texels inside the level:
// a sample reads column floor(u), and floor(u) + 1 too when extra is 1 (bilinear).
inline bool SpanInside(const Sampler& s, int64_t u0, int64_t u1, int64_t v0, int64_t v1,
                       int extra) {
    const int64_t lo = 0, hiU = static_cast<int64_t>(s.width - extra) << 16,
                  hiV = static_cast<int64_t>(s.height - extra) << 16;
    return std::min(u0, u1) >= lo && std::max(u0, u1) < hiU && std::min(v0, v1) >= lo &&
           std::max(v0, v1) < hiV;
}

inline uint32_t Sample(const Sampler& s, int64_t u, int64_t v) {
    return s.filter == FilterLinear ? SampleLinear(s, u - 32768, v - 32768) : SamplePoint(s, u, v);
}

// The simple stage-0 setups the fast spans compute directly.
enum Fast : uint8_t { FastDiffuse, FastTexture, FastModulate, FastWhite, FastNone };

// ---- Triangle setup --------------------------------------------------------------------

struct Plane {
    float at0, dx, dy; // value at the first vertex and its steps along x and y
};

struct Tri;
using SpanFn = void (*)(const Tri&, int y, int x0, int x1);
// A row of a triangle to draw: pixels xs up to (not including) xe of row y.
struct RowSpan {
    int y, xs, xe;
};
// Draws rows of one triangle, in the order given.
using RowsFn = void (*)(const Tri&, const RowSpan* rows, int count);

struct Tri {
    const State* st;
    const Target* tg;
    float x0, y0; // the first vertex, where every plane's value is given
    Plane z, w;   // w carries rhw
    float wConst; // 1 / rhw of a triangle drawn without perspective
    Plane u[2], v[2];
    Plane c[4];     // red, green, blue, alpha 0..255
    Plane fog;      // 0..255
    Sampler tex[2]; // set for the stages that have a texture
    Fast fastColor, fastAlpha;
    bool read0;            // the span samples stage 0
    bool constantColor;    // the diffuse colour is the same all over the triangle
    uint32_t constantArgb; // and this is it, as the spans round it
    SpanFn fallback;       // the one-pixel-at-a-time span of the same draw
};

inline float At(const Plane& p, float fx, float fy) {
    return p.at0 + p.dx * fx + p.dy * fy;
}

inline uint16_t DepthOf(bool wBuffer, float wScale, float z, float w) {
    float d = wBuffer ? w * wScale : z * 65535.0f;
    d = ClampF(d, 0.0f, 65535.0f);
    return static_cast<uint16_t>(d + 0.5f);
}

// Texture coordinates along a span drawn with perspective: exact (one division) at every
// eighth pixel and at the span's end, straight lines between, as software renderers have
// always done; the error stays far below a texel at the sizes the game draws.
constexpr int kPerspStep = 8;
constexpr double kInverse[kPerspStep + 1] = {0,       1,       1 / 2.0, 1 / 3.0, 1 / 4.0,
                                             1 / 5.0, 1 / 6.0, 1 / 7.0, 1 / 8.0};

template <int N> struct PerspWalk {
    float w0, dw;
    float u0[N], du[N], v0[N], dv[N];
    int64_t half[N];
    int64_t u[N], v[N], su[N], sv[N];
    float W, Wa, sW; // W at the piece's pixels is Wa + sW * step
    int left = 0, step = 0;
    // The exact values at the end of the last piece, where the next one starts.
    int endAt = -1;
    float wEnd = 0.0f;
    int64_t uEnd[N] = {}, vEnd[N] = {};

    static float InverseW(float rhw) { return 1.0f / std::max(rhw, 1e-12f); }
    // Exact values at pixel i and at the end of the next piece of at most kPerspStep pixels.
    void Start(int i, int remaining) {
        const int n = std::min(kPerspStep, remaining);
        const float fi = static_cast<float>(i), fn = static_cast<float>(i + n);
        const bool known = i == endAt;
        const float wa = known ? wEnd : InverseW(w0 + dw * fi), wb = InverseW(w0 + dw * fn);
        for (int k = 0; k < N; ++k) {
            const int64_t ua =
                known ? uEnd[k] : Fixed16(static_cast<double>((u0[k] + du[k] * fi) * wa)) - half[k];
            const int64_t va =
                known ? vEnd[k] : Fixed16(static_cast<double>((v0[k] + dv[k] * fi) * wa)) - half[k];
            const int64_t ub = Fixed16(static_cast<double>((u0[k] + du[k] * fn) * wb)) - half[k];
            const int64_t vb = Fixed16(static_cast<double>((v0[k] + dv[k] * fn) * wb)) - half[k];
            u[k] = ua, v[k] = va;
            uEnd[k] = ub, vEnd[k] = vb;
            su[k] = static_cast<int64_t>(static_cast<double>(ub - ua) * kInverse[n]);
            sv[k] = static_cast<int64_t>(static_cast<double>(vb - va) * kInverse[n]);
        }
        endAt = i + n;
        wEnd = wb;
        W = Wa = wa;
        sW = (wb - wa) * static_cast<float>(kInverse[n]);
        left = n;
        step = 0;
    }
    void Step() {
        for (int k = 0; k < N; ++k)
            u[k] += su[k], v[k] += sv[k];
        W = Wa + sW * static_cast<float>(++step);
        --left;
    }
};

// The span loops on vector units for the spans above, or null for a combination they do not
// cover (they then call Tri::fallback where a span's values leave their range).
RowsFn VectorSpanSse2(Format f, int blend, bool persp, bool twoStage);
RowsFn VectorSpanAvx2(Format f, int blend, bool persp, bool twoStage);
RowsFn VectorSpanAvx512(Format f, int blend, bool persp, bool twoStage);

} // namespace raster::detail
