// The rasterizer: exact edge walking on vertices snapped to 1/16 pixel (pixel centres at
// whole coordinates, top-left fill rule), attributes from plane equations, and span loops
// specialised for the common cases: one texture stage that modulates or selects, the three
// usual blends and the three target formats. Everything else takes the general span loop.
#include "platform/d3d/raster_internal.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace raster {
namespace {

using namespace detail;
using detail::Compare; // not the enumeration

// ---- Targets ---------------------------------------------------------------------------

// 4 x 4 ordered dither thresholds, 0..15.
constexpr uint8_t kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Expands the pixel at column x to 8-bit ARGB. The 5 and 6-bit channels repeat their top bits at
// the bottom, so that full stays full: 31 becomes 248 | 7 = 255 and 16 becomes 128 | 4 = 132. The
// 16-bit formats read as opaque, which is what the destination alpha factors then see.
template <Format F> inline uint32_t ReadPixel(const uint8_t* row, int x) {
    if constexpr (F == Format::A8R8G8B8) {
        return reinterpret_cast<const uint32_t*>(row)[x];
    } else if constexpr (F == Format::R5G6B5) {
        uint32_t v = reinterpret_cast<const uint16_t*>(row)[x];
        uint32_t r = v >> 11, g = (v >> 5) & 63, b = v & 31;
        return 0xFF000000u | ((r << 3) | (r >> 2)) << 16 | ((g << 2) | (g >> 4)) << 8 |
               ((b << 3) | (b >> 2));
    } else {
        uint32_t v = reinterpret_cast<const uint16_t*>(row)[x];
        uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        return 0xFF000000u | ((r << 3) | (r >> 2)) << 16 | ((g << 3) | (g >> 2)) << 8 |
               ((b << 3) | (b >> 2));
    }
}

// Cuts the channels to the target's widths without rounding. For R5G6B5 the colour 0x00FF8040
// gives 0xF800 | 0x0400 | 0x0008 = 0xFC08. X1R5G5B5 leaves the unused top bit at 0.
template <Format F> inline void WritePixel(uint8_t* row, int x, uint32_t c) {
    if constexpr (F == Format::A8R8G8B8) {
        reinterpret_cast<uint32_t*>(row)[x] = c;
    } else if constexpr (F == Format::R5G6B5) {
        reinterpret_cast<uint16_t*>(row)[x] =
            static_cast<uint16_t>(((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F));
    } else {
        reinterpret_cast<uint16_t*>(row)[x] =
            static_cast<uint16_t>(((c >> 9) & 0x7C00) | ((c >> 6) & 0x03E0) | ((c >> 3) & 0x001F));
    }
}

// Adds the ordered dither before the channels lose their low bits (16-bit targets only).
template <Format F> inline uint32_t Dither(uint32_t c, int x, int y) {
    if constexpr (F == Format::A8R8G8B8) {
        return c;
    } else {
        // The threshold is scaled to what the cut throws away: 0..7 for a 5-bit channel, which
        // loses three bits, and 0..3 for the 6-bit green, which loses two. The clamp keeps a
        // bright channel from carrying into the next one.
        const int t = kBayer[y & 3][x & 3];
        const int t5 = t >> 1, t6 = F == Format::R5G6B5 ? t >> 2 : t5;
        int r = std::min(static_cast<int>((c >> 16) & 255) + t5, 255);
        int g = std::min(static_cast<int>((c >> 8) & 255) + t6, 255);
        int b = std::min(static_cast<int>(c & 255) + t5, 255);
        return (c & 0xFF000000u) | Pack(0, r, g, b);
    }
}

// Source alpha over inverse source alpha, two channels per 32-bit word. The weights add up to 255,
// so a lane reaches at most 255 * 255 + 128 = 65153 and cannot carry into its neighbour. Adding
// the value's own high byte before the shift divides by 255 with rounding: 200 over 100 at alpha
// 128 gives 38428, then 38428 + 150 = 38578, whose high byte is 150.
inline uint32_t BlendAlphaPacked(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24, ia = 255 - a;
    uint32_t rb = (s & 0xFF00FFu) * a + (d & 0xFF00FFu) * ia + 0x800080u;
    rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
    uint32_t ag = ((s >> 8) & 0xFF00FFu) * a + ((d >> 8) & 0xFF00FFu) * ia + 0x800080u;
    ag = (ag + ((ag >> 8) & 0xFF00FFu)) & 0xFF00FF00u;
    return rb | ag;
}

inline uint32_t BlendAddPacked(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24;
    int r = static_cast<int>(Mul255((s >> 16) & 255, a) + ((d >> 16) & 255));
    int g = static_cast<int>(Mul255((s >> 8) & 255, a) + ((d >> 8) & 255));
    int b = static_cast<int>(Mul255(s & 255, a) + (d & 255));
    int aa = static_cast<int>(Mul255(a, a) + (d >> 24));
    return Pack(std::min(aa, 255), std::min(r, 255), std::min(g, 255), std::min(b, 255));
}

// One blend factor for one channel (0 alpha, 1 red, 2 green, 3 blue), 0..255.
inline uint32_t Factor(uint8_t f, int ch, uint32_t s, uint32_t d) {
    const int shift = ch == 0 ? 24 : 24 - 8 * ch;
    const uint32_t sc = (s >> shift) & 255, dc = (d >> shift) & 255, sa = s >> 24, da = d >> 24;
    switch (f) {
    case BlendZero:
        return 0;
    case BlendOne:
        return 255;
    case BlendSrcColor:
        return sc;
    case BlendInvSrcColor:
        return 255 - sc;
    case BlendSrcAlpha:
        return sa;
    case BlendInvSrcAlpha:
        return 255 - sa;
    case BlendDestAlpha:
        return da;
    case BlendInvDestAlpha:
        return 255 - da;
    case BlendDestColor:
        return dc;
    case BlendInvDestColor:
        return 255 - dc;
    case BlendSrcAlphaSat:
        return ch == 0 ? 255 : std::min(sa, 255 - da);
    default:
        return 0;
    }
}

inline uint32_t BlendGeneralPacked(uint8_t srcBlend, uint8_t dstBlend, uint32_t s, uint32_t d) {
    uint32_t out = 0;
    for (int ch = 0; ch < 4; ++ch) {
        const int shift = ch == 0 ? 24 : 24 - 8 * ch;
        const uint32_t sc = (s >> shift) & 255, dc = (d >> shift) & 255;
        // Two full products and the rounding make at most 130178, which divides to 510, hence the
        // clamp below: with both factors at one, 200 on 100 gives 300 and is stored as 255.
        uint32_t t = sc * Factor(srcBlend, ch, s, d) + dc * Factor(dstBlend, ch, s, d) + 128;
        uint32_t v = (t + (t >> 8)) >> 8;
        out |= std::min<uint32_t>(v, 255) << shift;
    }
    return out;
}

// What the pixel pipeline needs of the state after the stages, copied into locals by the
// spans so that the pixel writes (which may alias anything) do not force reloads.
struct OutputState {
    bool dither;
    uint8_t srcBlend, dstBlend;
};

// Blends, dithers and stores one finished pixel. Blend mode and format are template parameters, so
// the pixel loops carry no test for them; the general mode alone takes its factors from st. The
// target is read just where the result depends on it.
template <Format F, int B>
inline void Output(const OutputState& st, uint8_t* row, int x, int y, uint32_t c) {
    if constexpr (B == BlendAlpha) {
        const uint32_t a = c >> 24;
        if (a == 0) return; // exactly the destination
        if (a != 255) c = BlendAlphaPacked(c, ReadPixel<F>(row, x));
    } else if constexpr (B == BlendAdd) {
        if ((c >> 24) == 0) return; // adds nothing
        c = BlendAddPacked(c, ReadPixel<F>(row, x));
    } else if constexpr (B == BlendGeneral) {
        c = BlendGeneralPacked(st.srcBlend, st.dstBlend, c, ReadPixel<F>(row, x));
    }
    if constexpr (F != Format::A8R8G8B8) {
        if (st.dither) c = Dither<F>(c, x, y);
    }
    WritePixel<F>(row, x, c);
}

// ---- Texture stages --------------------------------------------------------------------

inline uint32_t ArgValue(uint8_t arg, uint32_t diffuse, uint32_t current, uint32_t tex,
                         uint32_t factor, bool alpha) {
    uint32_t v;
    switch (arg & 0x0F) {
    case ArgDiffuse:
        v = diffuse;
        break;
    case ArgTexture:
        v = tex;
        break;
    case ArgFactor:
        v = factor;
        break;
    case ArgSpecular:
        v = 0xFFFFFFFFu;
        break;
    default:
        v = current;
        break;
    }
    // The complement comes before the replication, so an argument with both flags spreads the
    // inverted alpha. For alpha arguments replication would change nothing, since the caller keeps
    // the top byte alone.
    if (arg & kArgComplement) v = ~v;
    if (!alpha && (arg & kArgAlphaReplicate)) {
        const uint32_t a = v >> 24;
        v = Pack(static_cast<int>(a), static_cast<int>(a), static_cast<int>(a),
                 static_cast<int>(a));
    }
    return v;
}

inline uint32_t Channel(uint32_t v, int shift) {
    return (v >> shift) & 255;
}

// One operation on one channel; the blend ops take their alpha from the whole values.
inline uint32_t OpChannel(uint8_t op, uint32_t a1, uint32_t a2, uint32_t blendAlpha) {
    switch (op) {
    case OpSelect1:
        return a1;
    case OpSelect2:
        return a2;
    case OpModulate:
        return Mul255(a1, a2);
    case OpModulate2x:
        return std::min<uint32_t>(Mul255(a1, a2) * 2, 255);
    case OpModulate4x:
        return std::min<uint32_t>(Mul255(a1, a2) * 4, 255);
    case OpAdd:
        return std::min<uint32_t>(a1 + a2, 255);
    case OpAddSigned:
        // 128 acts as zero here: 100 and 200 give 172, while 50 and 60 give -18 and end at 0.
        return static_cast<uint32_t>(Clamp255(static_cast<int>(a1 + a2) - 128));
    case OpSubtract:
        return a1 > a2 ? a1 - a2 : 0;
    case OpBlendDiffuseAlpha:
    case OpBlendTextureAlpha:
    case OpBlendCurrentAlpha:
        return Mul255(a1, blendAlpha) + Mul255(a2, 255 - blendAlpha);
    default:
        return a1;
    }
}

// Runs one stage: the colour operation on red, green and blue, then the alpha operation on its own
// pair of arguments. A disabled alpha operation passes the incoming alpha on.
inline uint32_t StageCombine(const Stage& g, uint32_t diffuse, uint32_t current, uint32_t tex,
                             uint32_t factor) {
    const uint32_t c1 = ArgValue(g.colorArg1, diffuse, current, tex, factor, false);
    const uint32_t c2 = ArgValue(g.colorArg2, diffuse, current, tex, factor, false);
    // The weight comes from the raw diffuse, texel or current value, so a complemented argument
    // leaves it as it is.
    auto blendAlpha = [&](uint8_t op) -> uint32_t {
        switch (op) {
        case OpBlendDiffuseAlpha:
            return diffuse >> 24;
        case OpBlendTextureAlpha:
            return tex >> 24;
        case OpBlendCurrentAlpha:
            return current >> 24;
        default:
            return 0;
        }
    };
    const uint32_t ca = blendAlpha(g.colorOp);
    const uint32_t r = OpChannel(g.colorOp, Channel(c1, 16), Channel(c2, 16), ca);
    const uint32_t gg = OpChannel(g.colorOp, Channel(c1, 8), Channel(c2, 8), ca);
    const uint32_t b = OpChannel(g.colorOp, Channel(c1, 0), Channel(c2, 0), ca);
    uint32_t a;
    if (g.alphaOp == OpDisable) {
        a = current >> 24;
    } else {
        const uint32_t a1 = ArgValue(g.alphaArg1, diffuse, current, tex, factor, true) >> 24;
        const uint32_t a2 = ArgValue(g.alphaArg2, diffuse, current, tex, factor, true) >> 24;
        a = OpChannel(g.alphaOp, a1, a2, blendAlpha(g.alphaOp));
    }
    return a << 24 | r << 16 | gg << 8 | b;
}

// Which simple form a stage-0 argument pair takes; FastNone when it is not simple.
Fast ArgKind(uint8_t arg, bool hasTexture) {
    if (arg & (kArgComplement | kArgAlphaReplicate)) return FastNone;
    // In stage 0 the current colour is still the diffuse one, so the two count as the same. A
    // texture argument without a texture is white, as in the general span, where the texel starts
    // at 0xFFFFFFFF.
    switch (arg) {
    case ArgDiffuse:
    case ArgCurrent:
        return FastDiffuse;
    case ArgTexture:
        return hasTexture ? FastTexture : FastWhite;
    default:
        return FastNone;
    }
}

// Reduces an operation and its arguments to a form that FastChannel can do, or to FastNone, which
// sends the triangle to SpanGeneral. White drops out of a product: white by diffuse is plain
// diffuse and needs no multiply.
Fast Classify(uint8_t op, uint8_t arg1, uint8_t arg2, bool hasTexture) {
    switch (op) {
    case OpDisable:
        return FastDiffuse;
    case OpSelect1:
        return ArgKind(arg1, hasTexture);
    case OpSelect2:
        return ArgKind(arg2, hasTexture);
    case OpModulate: {
        Fast a = ArgKind(arg1, hasTexture), b = ArgKind(arg2, hasTexture);
        if (a == FastNone || b == FastNone) return FastNone;
        if (a == FastWhite) return b;
        if (b == FastWhite) return a;
        if ((a == FastTexture && b == FastDiffuse) || (a == FastDiffuse && b == FastTexture))
            return FastModulate;
        return FastNone; // texture by texture or diffuse by diffuse
    }
    default:
        return FastNone;
    }
}

// A second stage that multiplies the colour by its own texture and leaves the alpha alone.
bool LightMapStage(const Stage& g) {
    // Either order of the arguments will do. The comparison is exact, so modifier flags make it
    // fail. The texture must exist because SpanTwoStage samples stage 1 without asking.
    const bool args = (g.colorArg1 == ArgTexture && g.colorArg2 == ArgCurrent) ||
                      (g.colorArg1 == ArgCurrent && g.colorArg2 == ArgTexture);
    return g.colorOp == OpModulate && args && g.alphaOp == OpDisable && g.texture != nullptr;
}

inline uint32_t FastChannel(Fast f, uint32_t tex, uint32_t diffuse) {
    switch (f) {
    case FastDiffuse:
        return diffuse;
    case FastTexture:
        return tex;
    case FastModulate:
        return Mul255(tex, diffuse);
    default:
        return 255;
    }
}

// The fast span: one stage of the simple forms, with depth, alpha test and fog as the state
// says. Tex is 0 (no texture read), 1 (point) or 2 (linear); Mod marks the commonest stage of
// all, texture times diffuse in both colour and alpha.
template <Format F, int B, int Tex, bool Persp, bool Mod>
void SpanFast(const Tri& t, int y, int xs, int xe) {
    const State& st = *t.st;
    uint8_t* row = t.tg->color + static_cast<ptrdiff_t>(y) * t.tg->colorPitch;
    // A null zrow turns off the depth test and, with it, the depth write. The depth pitch counts
    // 16-bit entries, unlike the colour pitch, which counts bytes.
    uint16_t* zrow =
        st.depthTest ? t.tg->depth + static_cast<ptrdiff_t>(y) * t.tg->depthPitch : nullptr;
    const float fx = static_cast<float>(xs) - t.x0, fy = static_cast<float>(y) - t.y0;
    const float z0 = At(t.z, fx, fy), w0 = At(t.w, fx, fy);
    const float u0 = At(t.u[0], fx, fy), v0 = At(t.v[0], fx, fy);
    const int64_t half = Tex == 2 ? 32768 : 0; // bilinear samples around the texel centres
    int64_t uFixed = 0, vFixed = 0, duFixed = 0, dvFixed = 0;
    if constexpr (!Persp && Tex != 0) {
        uFixed = Fixed16(u0) - half;
        vFixed = Fixed16(v0) - half;
        duFixed = StepFixed(t.u[0].dx);
        dvFixed = StepFixed(t.v[0].dx);
    }
    int64_t col[4], dcol[4];
    bool flat = true;
    // The added 32768 is one half in 16.16, so the later cut to an integer rounds. Without a slope
    // in x the four channels are worked out once, before the loop.
    for (int k = 0; k < 4; ++k) {
        col[k] = ToFixed(At(t.c[k], fx, fy)) + 32768;
        dcol[k] = ToFixed(t.c[k].dx);
        flat = flat && dcol[k] == 0;
    }
    uint32_t dr = static_cast<uint32_t>(Clamp64(col[0])),
             dg = static_cast<uint32_t>(Clamp64(col[1]));
    uint32_t db = static_cast<uint32_t>(Clamp64(col[2])),
             da = static_cast<uint32_t>(Clamp64(col[3]));
    const int64_t fog0 = ToFixed(At(t.fog, fx, fy)) + 32768;
    const int64_t dfog = ToFixed(t.fog.dx);
    // Without perspective the w buffer's value is the same over the whole triangle.
    const uint16_t flatDepth =
        !Persp && zrow && st.wBuffer ? DepthOf(true, st.wScale, 0.0f, t.wConst) : 0;
    const Sampler s = t.tex[0];
    const Fast fc = t.fastColor, fa = t.fastAlpha;
    // Loop invariants in locals: the pixel writes could alias the records they come from.
    const OutputState out{st.dither, st.srcBlend, st.dstBlend};
    const bool alphaTest = st.alphaTest, fog = st.fog, depthWrite = st.depthWrite,
               wBuffer = st.wBuffer;
    const uint8_t alphaFunc = st.alphaFunc, alphaRef = st.alphaRef, depthFunc = st.depthFunc;
    const uint32_t fogColor = st.fogColor;
    const float wScale = st.wScale, dz = t.z.dx, dw = t.w.dx, du = t.u[0].dx, dv = t.v[0].dx;
    const float wConst = t.wConst;
    bool inside = false;
    if constexpr (!Persp && Tex != 0) {
        // Coordinates change linearly along the row, so checking the first and the last sample
        // covers those between. n is the offset of the last pixel, 9 for a span from 10 to 20. The
        // linear filter also reads a neighbouring texel, hence its margin of 1. With perspective,
        // inside stays false.
        const int64_t n = xe - xs - 1;
        inside = SpanInside(s, uFixed, uFixed + duFixed * n, vFixed, vFixed + dvFixed * n,
                            Tex == 2 ? 1 : 0);
    }
    PerspWalk<1> walk;
    if constexpr (Persp) {
        walk.w0 = w0, walk.dw = dw;
        walk.u0[0] = u0, walk.du[0] = du, walk.v0[0] = v0, walk.dv[0] = dv, walk.half[0] = half;
    }
    // White flat diffuse leaves a modulated texel as it is.
    const bool white = Mod && flat && dr == 255 && dg == 255 && db == 255 && da == 255;
    // The walk steps in the loop header, so pixels that leave by continue still advance it. The
    // other values are i times their slope, which keeps them right after skipped pixels and stops
    // rounding errors from adding up.
    for (int x = xs; x < xe; ++x, Persp ? walk.Step() : void()) {
        const int i = x - xs;
        const float fi = static_cast<float>(i);
        float W = wConst;
        if constexpr (Persp) {
            if (walk.left == 0) walk.Start(i, xe - x);
            W = walk.W;
        }
        uint16_t depth = 0;
        if (zrow) {
            depth = !Persp && wBuffer ? flatDepth : DepthOf(wBuffer, wScale, z0 + dz * fi, W);
            if (!Compare(depthFunc, depth, zrow[x])) continue;
        }
        uint32_t texel = 0xFFFFFFFFu;
        if constexpr (Tex != 0) {
            int64_t u, v;
            if constexpr (Persp) {
                u = walk.u[0];
                v = walk.v[0];
            } else {
                u = uFixed + duFixed * i;
                v = vFixed + dvFixed * i;
            }
            if (inside)
                texel = Tex == 1 ? SamplePointInside(s, u, v) : SampleLinearInside(s, u, v);
            else
                texel = Tex == 1 ? SamplePoint(s, u, v) : SampleLinear(s, u, v);
        }
        if (!flat) {
            dr = static_cast<uint32_t>(Clamp64(col[0] + dcol[0] * i));
            dg = static_cast<uint32_t>(Clamp64(col[1] + dcol[1] * i));
            db = static_cast<uint32_t>(Clamp64(col[2] + dcol[2] * i));
            da = static_cast<uint32_t>(Clamp64(col[3] + dcol[3] * i));
        }
        uint32_t r, g, b, a;
        if constexpr (Mod) {
            a = white ? texel >> 24 : Mul255(texel >> 24, da);
        } else {
            a = FastChannel(fa, texel >> 24, da);
        }
        // Alpha is settled before colour so that a rejected pixel skips the colour work; it writes
        // neither depth nor colour.
        if (alphaTest && !Compare(alphaFunc, a, alphaRef)) continue;
        if constexpr (Mod) {
            if (white) {
                r = (texel >> 16) & 255, g = (texel >> 8) & 255, b = texel & 255;
            } else {
                r = Mul255((texel >> 16) & 255, dr);
                g = Mul255((texel >> 8) & 255, dg);
                b = Mul255(texel & 255, db);
            }
        } else {
            r = FastChannel(fc, (texel >> 16) & 255, dr);
            g = FastChannel(fc, (texel >> 8) & 255, dg);
            b = FastChannel(fc, texel & 255, db);
        }
        if (fog) {
            // f is the share of the pixel's own colour and nf that of the fog. At f = 51 a red of
            // 100 under a fog red of 200 gives 20 + 160 = 180. Alpha is left alone, so fog does
            // not change how the pixel blends.
            const uint32_t f = static_cast<uint32_t>(Clamp64(fog0 + dfog * i));
            const uint32_t nf = 255 - f, fcol = fogColor;
            r = Mul255(r, f) + Mul255((fcol >> 16) & 255, nf);
            g = Mul255(g, f) + Mul255((fcol >> 8) & 255, nf);
            b = Mul255(b, f) + Mul255(fcol & 255, nf);
        }
        // Depth waits for both tests. It is then written even if Output leaves the colour as it
        // was because alpha is 0.
        if (zrow && depthWrite) zrow[x] = depth;
        Output<F, B>(out, row, x, y, a << 24 | r << 16 | g << 8 | b);
    }
}

// Two stages as the terrain draws them: stage 0 of the simple forms, then the colour times a
// second texture (the light map) with stage 0's alpha.
template <Format F, int B, bool Persp> void SpanTwoStage(const Tri& t, int y, int xs, int xe) {
    const State& st = *t.st;
    uint8_t* row = t.tg->color + static_cast<ptrdiff_t>(y) * t.tg->colorPitch;
    uint16_t* zrow =
        st.depthTest ? t.tg->depth + static_cast<ptrdiff_t>(y) * t.tg->depthPitch : nullptr;
    const float fx = static_cast<float>(xs) - t.x0, fy = static_cast<float>(y) - t.y0;
    const float z0 = At(t.z, fx, fy), w0 = At(t.w, fx, fy);
    const Sampler s0 = t.tex[0], s1 = t.tex[1];
    const bool read0 = t.read0;
    // A stage without a texture has no coordinates or sampler set up: it reads nothing.
    float uf[2] = {}, vf[2] = {}, du[2] = {}, dv[2] = {};
    int64_t uFixed[2] = {}, vFixed[2] = {}, duFixed[2] = {}, dvFixed[2] = {}, half[2] = {};
    // Stage 1 has a texture here by LightMapStage's rule; stage 0 may lack one, and then its
    // entries stay zero.
    for (int k = read0 ? 0 : 1; k < 2; ++k) {
        uf[k] = At(t.u[k], fx, fy), vf[k] = At(t.v[k], fx, fy);
        du[k] = t.u[k].dx, dv[k] = t.v[k].dx;
        half[k] = t.tex[k].filter == FilterLinear ? 32768 : 0;
        uFixed[k] = Fixed16(uf[k]) - half[k], vFixed[k] = Fixed16(vf[k]) - half[k];
        duFixed[k] = StepFixed(du[k]);
        dvFixed[k] = StepFixed(dv[k]);
    }
    int64_t col[4], dcol[4];
    for (int k = 0; k < 4; ++k)
        col[k] = ToFixed(At(t.c[k], fx, fy)) + 32768, dcol[k] = ToFixed(t.c[k].dx);
    const int64_t fog0 = ToFixed(At(t.fog, fx, fy)) + 32768, dfog = ToFixed(t.fog.dx);
    const Fast fc = t.fastColor, fa = t.fastAlpha;
    const OutputState out{st.dither, st.srcBlend, st.dstBlend};
    const bool alphaTest = st.alphaTest, fog = st.fog, depthWrite = st.depthWrite,
               wBuffer = st.wBuffer;
    const uint8_t alphaFunc = st.alphaFunc, alphaRef = st.alphaRef, depthFunc = st.depthFunc;
    const uint32_t fogColor = st.fogColor;
    const float wScale = st.wScale, dz = t.z.dx, dw = t.w.dx, wConst = t.wConst;
    PerspWalk<2> walk;
    if constexpr (Persp) {
        walk.w0 = w0, walk.dw = dw;
        for (int k = 0; k < 2; ++k)
            walk.u0[k] = uf[k], walk.du[k] = du[k], walk.v0[k] = vf[k], walk.dv[k] = dv[k],
            walk.half[k] = half[k];
    }
    auto sample = [](const Sampler& s, int64_t u, int64_t v) {
        return s.filter == FilterLinear ? SampleLinear(s, u, v) : SamplePoint(s, u, v);
    };
    for (int x = xs; x < xe; ++x, Persp ? walk.Step() : void()) {
        const int i = x - xs;
        const float fi = static_cast<float>(i);
        float W = wConst;
        if constexpr (Persp) {
            if (walk.left == 0) walk.Start(i, xe - x);
            W = walk.W;
        }
        uint16_t depth = 0;
        if (zrow) {
            depth = DepthOf(wBuffer, wScale, z0 + dz * fi, W);
            if (!Compare(depthFunc, depth, zrow[x])) continue;
        }
        int64_t u[2], v[2];
        for (int k = 0; k < 2; ++k) {
            if constexpr (Persp) {
                u[k] = walk.u[k];
                v[k] = walk.v[k];
            } else {
                u[k] = uFixed[k] + duFixed[k] * i;
                v[k] = vFixed[k] + dvFixed[k] * i;
            }
        }
        const uint32_t t0 = read0 ? sample(s0, u[0], v[0]) : 0xFFFFFFFFu;
        const uint32_t da = static_cast<uint32_t>(Clamp64(col[3] + dcol[3] * i));
        const uint32_t a = FastChannel(fa, t0 >> 24, da);
        if (alphaTest && !Compare(alphaFunc, a, alphaRef)) continue;
        // The light map has no say in the alpha, so its read can wait until the alpha test is
        // passed.
        const uint32_t t1 = sample(s1, u[1], v[1]);
        uint32_t r =
            FastChannel(fc, (t0 >> 16) & 255, static_cast<uint32_t>(Clamp64(col[0] + dcol[0] * i)));
        uint32_t g =
            FastChannel(fc, (t0 >> 8) & 255, static_cast<uint32_t>(Clamp64(col[1] + dcol[1] * i)));
        uint32_t b =
            FastChannel(fc, t0 & 255, static_cast<uint32_t>(Clamp64(col[2] + dcol[2] * i)));
        r = Mul255(r, (t1 >> 16) & 255);
        g = Mul255(g, (t1 >> 8) & 255);
        b = Mul255(b, t1 & 255);
        if (fog) {
            const uint32_t f = static_cast<uint32_t>(Clamp64(fog0 + dfog * i));
            const uint32_t nf = 255 - f;
            r = Mul255(r, f) + Mul255((fogColor >> 16) & 255, nf);
            g = Mul255(g, f) + Mul255((fogColor >> 8) & 255, nf);
            b = Mul255(b, f) + Mul255(fogColor & 255, nf);
        }
        if (zrow && depthWrite) zrow[x] = depth;
        Output<F, B>(out, row, x, y, a << 24 | r << 16 | g << 8 | b);
    }
}

// The general span: both stages with every operation and argument.
template <Format F, int B, bool Persp> void SpanGeneral(const Tri& t, int y, int xs, int xe) {
    const State& st = *t.st;
    uint8_t* row = t.tg->color + static_cast<ptrdiff_t>(y) * t.tg->colorPitch;
    uint16_t* zrow =
        st.depthTest ? t.tg->depth + static_cast<ptrdiff_t>(y) * t.tg->depthPitch : nullptr;
    const float fx = static_cast<float>(xs) - t.x0, fy = static_cast<float>(y) - t.y0;
    const float z0 = At(t.z, fx, fy), w0 = At(t.w, fx, fy);
    float us[2] = {0, 0}, vs[2] = {0, 0};
    for (int k = 0; k < st.stageCount; ++k)
        us[k] = At(t.u[k], fx, fy), vs[k] = At(t.v[k], fx, fy);
    float col[4];
    for (int k = 0; k < 4; ++k)
        col[k] = At(t.c[k], fx, fy);
    const float fog0 = At(t.fog, fx, fy);
    const OutputState out{st.dither, st.srcBlend, st.dstBlend};
    // Works in floats and divides per pixel, where the other spans use fixed point and PerspWalk.
    // The order of the steps is the same: depth test, stages, alpha test, fog, depth write,
    // output. Changing it in one span would make a triangle's result depend on which span it gets.
    for (int x = xs; x < xe; ++x) {
        const float fi = static_cast<float>(x - xs);
        float W = t.wConst;
        // With perspective u and v were interpolated as products with rhw; multiplying by this
        // reciprocal brings them back to texels.
        if constexpr (Persp) W = 1.0f / (w0 + t.w.dx * fi);
        uint16_t depth = 0;
        if (zrow) {
            depth = DepthOf(st.wBuffer, st.wScale, z0 + t.z.dx * fi, W);
            if (!Compare(st.depthFunc, depth, zrow[x])) continue;
        }
        const uint32_t diffuse = Pack(Clamp255(static_cast<int>(col[3] + t.c[3].dx * fi + 0.5f)),
                                      Clamp255(static_cast<int>(col[0] + t.c[0].dx * fi + 0.5f)),
                                      Clamp255(static_cast<int>(col[1] + t.c[1].dx * fi + 0.5f)),
                                      Clamp255(static_cast<int>(col[2] + t.c[2].dx * fi + 0.5f)));
        // The first stage sees the diffuse colour as its current one, and after that each stage
        // feeds the next. With no stages the diffuse colour goes straight to the tests.
        uint32_t current = diffuse;
        for (int k = 0; k < st.stageCount; ++k) {
            const Stage& g = st.stage[k];
            uint32_t texel = 0xFFFFFFFFu;
            if (g.texture) {
                float u = us[k] + t.u[k].dx * fi, v = vs[k] + t.v[k].dx * fi;
                if constexpr (Persp) u *= W, v *= W;
                texel = Sample(t.tex[k], Fixed16(u), Fixed16(v));
            }
            current = StageCombine(g, diffuse, current, texel, st.textureFactor);
        }
        const uint32_t a = current >> 24;
        if (st.alphaTest && !Compare(st.alphaFunc, a, st.alphaRef)) continue;
        if (st.fog) {
            const uint32_t f =
                static_cast<uint32_t>(Clamp255(static_cast<int>(fog0 + t.fog.dx * fi + 0.5f)));
            const uint32_t nf = 255 - f, fcol = st.fogColor;
            const uint32_t r = Mul255((current >> 16) & 255, f) + Mul255((fcol >> 16) & 255, nf);
            const uint32_t g = Mul255((current >> 8) & 255, f) + Mul255((fcol >> 8) & 255, nf);
            const uint32_t b = Mul255(current & 255, f) + Mul255(fcol & 255, nf);
            current = a << 24 | r << 16 | g << 8 | b;
        }
        if (zrow && st.depthWrite) zrow[x] = depth;
        Output<F, B>(out, row, x, y, current);
    }
}

// ---- Span tables -----------------------------------------------------------------------

enum SpanKind { kSpanFast, kSpanTwoStage, kSpanGeneral };

// Turns two run-time flags into one instantiation of SpanFast. The Pick functions below do the
// same for span kind, blend and format, so a triangle pays for these choices once and its pixels
// do not.
template <Format F, int B, int Tex> SpanFn FastFor(bool persp, bool mod) {
    if (persp) return mod ? &SpanFast<F, B, Tex, true, true> : &SpanFast<F, B, Tex, true, false>;
    return mod ? &SpanFast<F, B, Tex, false, true> : &SpanFast<F, B, Tex, false, false>;
}

template <Format F, int B> SpanFn PickForBlend(int kind, int tex, bool persp, bool mod) {
    if (kind == kSpanGeneral) return persp ? &SpanGeneral<F, B, true> : &SpanGeneral<F, B, false>;
    if (kind == kSpanTwoStage)
        return persp ? &SpanTwoStage<F, B, true> : &SpanTwoStage<F, B, false>;
    switch (tex) {
    case 0:
        return FastFor<F, B, 0>(persp, false);
    case 1:
        return FastFor<F, B, 1>(persp, mod);
    default:
        return FastFor<F, B, 2>(persp, mod);
    }
}

template <Format F> SpanFn PickForFormat(int blend, int kind, int tex, bool persp, bool mod) {
    switch (blend) {
    case BlendOpaque:
        return PickForBlend<F, BlendOpaque>(kind, tex, persp, mod);
    case BlendAlpha:
        return PickForBlend<F, BlendAlpha>(kind, tex, persp, mod);
    case BlendAdd:
        return PickForBlend<F, BlendAdd>(kind, tex, persp, mod);
    default:
        return PickForBlend<F, BlendGeneral>(kind, tex, persp, mod);
    }
}

// Three formats, four blends and sixteen span forms make 192 functions, so one more two-way
// template parameter on them would double the code. Formats without a case of their own are drawn
// as A8R8G8B8.
SpanFn PickSpan(Format f, int blend, int kind, int tex, bool persp, bool mod) {
    switch (f) {
    case Format::R5G6B5:
        return PickForFormat<Format::R5G6B5>(blend, kind, tex, persp, mod);
    case Format::X1R5G5B5:
        return PickForFormat<Format::X1R5G5B5>(blend, kind, tex, persp, mod);
    default:
        return PickForFormat<Format::A8R8G8B8>(blend, kind, tex, persp, mod);
    }
}

// ---- Span paths ------------------------------------------------------------------------

SpanPath Detect() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl"))
        return SpanPath::Avx512;
    return __builtin_cpu_supports("avx2") ? SpanPath::Avx2 : SpanPath::Sse2;
#else
    return SpanPath::OnePixel;
#endif
}

// A function-local static is built on first use, so the path is ready even for a call made while
// other statics are still being set up.
std::atomic<SpanPath>& PathInUse() {
    static std::atomic<SpanPath> path{SpanPathBest()};
    return path;
}

RowsFn VectorSpan(Format f, int blend, bool persp, bool twoStage) {
    // Relaxed order is enough because no other data is published with the path. A null result
    // makes DrawTriangle use the one-pixel span.
    switch (PathInUse().load(std::memory_order_relaxed)) {
#if defined(__x86_64__) || defined(__i386__)
    case SpanPath::Avx512:
        return VectorSpanAvx512(f, blend, persp, twoStage);
    case SpanPath::Avx2:
        return VectorSpanAvx2(f, blend, persp, twoStage);
    case SpanPath::Sse2:
        return VectorSpanSse2(f, blend, persp, twoStage);
#endif
    default:
        return nullptr;
    }
}

// ---- Edges -----------------------------------------------------------------------------

// Walks one edge down the rows, giving for each row the first pixel column whose centre
// lies on or right of the edge, in exact integer arithmetic.
struct Edge {
    // num / m is the exact crossing of the edge with the row, in pixels. x is that value rounded
    // up, and r = x * m - num, kept within 0..m-1, tells by how much. qStep and rStep are the
    // whole and the remaining part of the move per row.
    int64_t x, r, m, qStep, rStep;
    // Needs yb > ya, since m divides. It starts directly at row y, so clipped rows need no
    // stepping. An edge from (0, 0) to (32, 64), in sixteenths, has m = 1024: at row 0 x and r are
    // 0, and the step is qStep 0, rStep 512.
    void Init(int64_t xa, int64_t ya, int64_t xb, int64_t yb, int y) {
        const int64_t d = yb - ya;
        m = 16 * d;
        const int64_t num = xa * d + (16 * static_cast<int64_t>(y) - ya) * (xb - xa);
        x = CeilDiv(num, m);
        r = x * m - num;
        const int64_t step = 16 * (xb - xa);
        qStep = FloorDiv(step, m);
        rStep = step - qStep * m;
    }
    void Step() {
        x += qStep;
        r -= rStep;
        // The edge has passed column x, so the next one becomes the first on its right. In the
        // example above row 1 takes r from -512 to 512 and x to 1, the crossing being at 0.5; row
        // 2 has r = 0 and stays at 1.
        if (r < 0) {
            r += m;
            x += 1;
        }
    }
};

// Solves for the slopes of one attribute from its values at the three vertices; inv is 1 / (dx1 *
// dy2 - dx2 * dy1). With vertex 1 ten pixels right of vertex 0, vertex 2 ten pixels below it and
// values 0, 100 and 50, inv is 0.01 and the slopes are 10 in x and 5 in y.
void SetPlane(Plane* p, float a0, float a1, float a2, float dx1, float dy1, float dx2, float dy2,
              float inv) {
    const float d1 = a1 - a0, d2 = a2 - a0;
    p->at0 = a0;
    p->dx = (d1 * dy2 - d2 * dy1) * inv;
    p->dy = (d2 * dx1 - d1 * dx2) * inv;
}

// Chooses the mip level and the filter of stage k for the whole triangle and sets up its u and v
// planes in texels of that level. The stage must have a texture.
void SamplerSetup(Sampler* s, const Stage& g, const Vertex* v[3], int k, float pixelArea,
                  bool persp, Tri* t, float dx1, float dy1, float dx2, float dy2, float inv) {
    const Texture& tex = *g.texture;
    int level = 0;
    bool minify = false;
    if (g.minFilter != g.magFilter || (g.mipFilter != MipNone && tex.levelCount > 1)) {
        const float w0 = static_cast<float>(tex.level[0].width),
                    h0 = static_cast<float>(tex.level[0].height);
        const float du1 = (v[1]->u[k] - v[0]->u[k]) * w0, dv1 = (v[1]->v[k] - v[0]->v[k]) * h0;
        const float du2 = (v[2]->u[k] - v[0]->u[k]) * w0, dv2 = (v[2]->v[k] - v[0]->v[k]) * h0;
        const float texelArea = std::fabs(du1 * dv2 - du2 * dv1);
        // Both areas are cross products, twice the true area, so the factor cancels out.
        const float ratio = pixelArea > 0.0f ? texelArea / pixelArea : 1.0f;
        minify = ratio > 1.0f;
        if (g.mipFilter != MipNone && tex.levelCount > 1 && ratio > 1.0f) {
            // One level for the whole triangle, the nearest to its texel-to-pixel ratio.
            const float lod = 0.5f * std::log2(ratio);
            // A ratio of 16 means 4 texels per pixel along each side: half its logarithm is 2, so
            // level 2 is taken. The added 0.5 rounds, and the last level is the limit.
            level = std::min(static_cast<int>(lod + 0.5f), tex.levelCount - 1);
        }
    }
    const Level& L = tex.level[level];
    s->texels = L.texels;
    s->width = L.width;
    s->height = L.height;
    s->pitch = L.pitch;
    // A power of two gets a bit mask, 63 for a width of 64; other sizes, such as 48, get -1 to say
    // that no mask fits.
    s->maskU = (L.width & (L.width - 1)) == 0 ? L.width - 1 : -1;
    s->maskV = (L.height & (L.height - 1)) == 0 ? L.height - 1 : -1;
    s->wrapU = g.wrapU;
    s->wrapV = g.wrapV;
    s->orMask = tex.orMask;
    s->filter = minify ? g.minFilter : g.magFilter;
    const float sw = static_cast<float>(L.width), sh = static_cast<float>(L.height);
    float a[3], b[3];
    for (int i = 0; i < 3; ++i) {
        // With perspective u times rhw is linear on the screen and u is not, so the product is
        // interpolated and the spans multiply by W again.
        const float q = persp ? v[i]->rhw : 1.0f;
        a[i] = v[i]->u[k] * sw * q;
        b[i] = v[i]->v[k] * sh * q;
    }
    SetPlane(&t->u[k], a[0], a[1], a[2], dx1, dy1, dx2, dy2, inv);
    SetPlane(&t->v[k], b[0], b[1], b[2], dx1, dy1, dx2, dy2, inv);
}

} // namespace

SpanPath SpanPathBest() {
    static const SpanPath best = Detect();
    return best;
}

SpanPath SpanPathSet(SpanPath path) {
    // The flush comes before the switch, so that the path does not change under work already
    // queued.
    QueueFlush();
    // The comparison relies on SpanPath's values rising with what they demand of the processor.
    // The caller learns from the result which path was really set.
    if (path > SpanPathBest()) path = SpanPathBest();
    PathInUse().store(path, std::memory_order_relaxed);
    return path;
}

SpanPath SpanPathCurrent() {
    return PathInUse().load(std::memory_order_relaxed);
}

// Goes through WritePixel, so the value is the one a span would store for this colour without
// dither. For the 16-bit formats two bytes are copied and the rest of the result stays 0.
uint32_t PackColor(Format f, uint32_t argb) {
    uint8_t px[4] = {0, 0, 0, 0};
    switch (f) {
    case Format::R5G6B5:
        WritePixel<Format::R5G6B5>(px, 0, argb);
        break;
    case Format::X1R5G5B5:
        WritePixel<Format::X1R5G5B5>(px, 0, argb);
        break;
    default:
        WritePixel<Format::A8R8G8B8>(px, 0, argb);
        break;
    }
    uint32_t v = 0;
    memcpy(&v, px, f == Format::A8R8G8B8 ? 4 : 2);
    return v;
}

// The 16-bit formats use the first two bytes and come back opaque. What packing cut off is not
// restored: 0xFF808080 through R5G6B5 returns as 0xFF848284.
uint32_t UnpackColor(Format f, uint32_t pixel) {
    uint8_t px[4];
    memcpy(px, &pixel, 4);
    switch (f) {
    case Format::R5G6B5:
        return ReadPixel<Format::R5G6B5>(px, 0);
    case Format::X1R5G5B5:
        return ReadPixel<Format::X1R5G5B5>(px, 0);
    default:
        return ReadPixel<Format::A8R8G8B8>(px, 0);
    }
}

namespace {

// A triangle snapped to 1/16 pixel, with the rows it covers within a band; false when it
// draws nothing there (off the target, culled, degenerate or not a number).
struct Snapped {
    int64_t X[3], Y[3];
    int i0, i1, i2; // the vertices from top to bottom
    // First row at or below the middle vertex, where the short edge changes. It is not limited to
    // the band.
    int64_t yMid;
    int ys, ye; // rows drawn, bottom excluded
    int xLo, xHi;
};

bool Snap(const State& st, const Target& tg, const Vertex* const v[3], int bandY0, int bandY1,
          Snapped* s) {
    int64_t* X = s->X;
    int64_t* Y = s->Y;
    // Callers clip to a guard band; anything beyond it (or not a number) is not drawn.
    constexpr float kLimit = 1.0e6f;
    // Written as a negated less-than because comparisons with not-a-number are false. The three
    // vertices pass before one is converted, since lrint has no defined result for values out of
    // range. The limit also keeps the edge products well within 64 bits.
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(v[i]->x) < kLimit && std::fabs(v[i]->y) < kLimit)) return false;
    for (int i = 0; i < 3; ++i) {
        // Rounds to the nearest sixteenth: 10.03 * 16 = 160.48 becomes 160, exactly 10. Triangles
        // that share a vertex snap it alike, which keeps their common edge closed.
        X[i] = static_cast<int64_t>(std::lrint(v[i]->x * 16.0f));
        Y[i] = static_cast<int64_t>(std::lrint(v[i]->y * 16.0f));
    }
    // Twice the signed area. Testing the snapped integers also drops slivers that the snapping has
    // flattened.
    const int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    if (area == 0) return false;
    // On the screen (y down) a positive area runs clockwise.
    if ((st.cull == CullCcw && area < 0) || (st.cull == CullCw && area > 0)) return false;

    const int yLo = std::max({st.clipY0, bandY0, 0}),
              yHi = std::min({st.clipY1, bandY1, tg.height});
    s->xLo = std::max(st.clipX0, 0);
    s->xHi = std::min(st.clipX1, tg.width);
    if (yLo >= yHi || s->xLo >= s->xHi) return false;
    const int64_t minX = std::min({X[0], X[1], X[2]}), maxX = std::max({X[0], X[1], X[2]});
    if (CeilDiv(minX, 16) >= s->xHi || CeilDiv(maxX, 16) <= s->xLo) return false;

    // Sorts indices and not vertices, so vertex 0 stays the origin of the planes and the source of
    // the flat colour.
    int i0 = 0, i1 = 1, i2 = 2;
    if (Y[i1] < Y[i0]) std::swap(i0, i1);
    if (Y[i2] < Y[i0]) std::swap(i0, i2);
    if (Y[i2] < Y[i1]) std::swap(i1, i2);
    s->i0 = i0, s->i1 = i1, s->i2 = i2;
    // A row counts if it lies at or below the top and above the bottom. Y from 24 to 40, which is
    // 1.5 to 2.5 pixels, gives 2 and 3 with 3 excluded, so row 2 alone.
    const int64_t yTop = CeilDiv(Y[i0], 16), yBot = CeilDiv(Y[i2], 16);
    s->yMid = CeilDiv(Y[i1], 16);
    s->ys = static_cast<int>(std::max<int64_t>(yTop, yLo));
    s->ye = static_cast<int>(std::min<int64_t>(yBot, yHi));
    return s->ys < s->ye;
}

} // namespace

// Runs the same Snap as the drawing but with no limit from a band, so it reports the rows that the
// bands cover together. On false y0 and y1 are left untouched.
bool TriangleRows(const State& st, const Target& tg, const Vertex& a, const Vertex& b,
                  const Vertex& c, int* y0, int* y1) {
    const Vertex* v[3] = {&a, &b, &c};
    Snapped s;
    if (!Snap(st, tg, v, INT32_MIN, INT32_MAX, &s)) return false;
    *y0 = s.ys;
    *y1 = s.ye;
    return true;
}

// Draws the rows of a triangle from bandY0 up to but not including bandY1. It sets up planes and
// samplers, picks a span function, then walks the long edge beside the two short ones. Planes and
// edges come from the snapped vertices and not from the band, so a triangle cut into bands gets
// the same spans as one drawn whole.
void DrawTriangle(const State& st, const Target& tg, const Vertex& a, const Vertex& b,
                  const Vertex& c, int bandY0, int bandY1) {
    const Vertex* v[3] = {&a, &b, &c};
    Snapped sn;
    if (!Snap(st, tg, v, bandY0, bandY1, &sn)) return;
    const int64_t* X = sn.X;
    const int64_t* Y = sn.Y;
    const int i0 = sn.i0, i1 = sn.i1, i2 = sn.i2;
    const int64_t yMid = sn.yMid;
    const int ys = sn.ys, ye = sn.ye, xLo = sn.xLo, xHi = sn.xHi;

    // Plane equations from the snapped positions.
    Tri t{};
    t.st = &st;
    t.tg = &tg;
    const float px0 = X[0] / 16.0f, py0 = Y[0] / 16.0f;
    const float dx1 = X[1] / 16.0f - px0, dy1 = Y[1] / 16.0f - py0;
    const float dx2 = X[2] / 16.0f - px0, dy2 = Y[2] / 16.0f - py0;
    const float det = dx1 * dy2 - dx2 * dy1;
    // Snap has already refused a zero area in exact integers.
    const float inv = 1.0f / det;
    t.x0 = px0;
    t.y0 = py0;
    const float r0 = a.rhw;
    // Vertices whose rhw agrees within 0.002 percent are drawn without a division per pixel, using
    // wConst throughout. At an rhw of 0.5 differences up to 0.00001 pass.
    const bool persp = std::fabs(b.rhw - r0) > 2e-5f * std::fabs(r0) ||
                       std::fabs(c.rhw - r0) > 2e-5f * std::fabs(r0);
    SetPlane(&t.z, a.z, b.z, c.z, dx1, dy1, dx2, dy2, inv);
    SetPlane(&t.w, a.rhw, b.rhw, c.rhw, dx1, dy1, dx2, dy2, inv);
    t.wConst = r0 != 0.0f ? 1.0f / r0 : 0.0f;
    if (st.gouraud) {
        SetPlane(&t.c[0], a.r, b.r, c.r, dx1, dy1, dx2, dy2, inv);
        SetPlane(&t.c[1], a.g, b.g, c.g, dx1, dy1, dx2, dy2, inv);
        SetPlane(&t.c[2], a.b, b.b, c.b, dx1, dy1, dx2, dy2, inv);
        SetPlane(&t.c[3], a.a, b.a, c.a, dx1, dy1, dx2, dy2, inv);
    } else {
        // Flat shading takes the first vertex's colour, as Direct3D does.
        const float flat[4] = {a.r, a.g, a.b, a.a};
        for (int k = 0; k < 4; ++k)
            t.c[k] = Plane{flat[k], 0.0f, 0.0f};
    }
    t.constantColor = true;
    for (int k = 0; k < 4; ++k)
        t.constantColor = t.constantColor && t.c[k].dx == 0.0f && t.c[k].dy == 0.0f;
    if (t.constantColor) {
        uint32_t argb = 0;
        for (int k : {3, 0, 1, 2})
            argb = argb << 8 | static_cast<uint32_t>(Clamp64(int64_t{ToFixed(t.c[k].at0)} + 32768));
        t.constantArgb = argb;
    }
    // Fog is scaled by 255 to the range in which the spans mix; the colours are used as the
    // vertices give them.
    SetPlane(&t.fog, a.fog * 255.0f, b.fog * 255.0f, c.fog * 255.0f, dx1, dy1, dx2, dy2, inv);
    const float pixelArea = std::fabs(det);
    for (int k = 0; k < st.stageCount; ++k)
        if (st.stage[k].texture)
            SamplerSetup(&t.tex[k], st.stage[k], v, k, pixelArea, persp, &t, dx1, dy1, dx2, dy2,
                         inv);

    // The span loop for this triangle.
    int kind = st.stageCount > 1 ? kSpanGeneral : kSpanFast;
    int tex = 0;
    t.fastColor = t.fastAlpha = FastDiffuse;
    if (st.stageCount >= 1) {
        const Stage& g = st.stage[0];
        const bool hasTex = g.texture != nullptr;
        t.fastColor = Classify(g.colorOp, g.colorArg1, g.colorArg2, hasTex);
        t.fastAlpha = Classify(g.alphaOp, g.alphaArg1, g.alphaArg2, hasTex);
        const bool simple = t.fastColor != FastNone && t.fastAlpha != FastNone;
        if (st.stageCount == 1) {
            if (!simple) kind = kSpanGeneral;
            // A bound texture that neither form uses is not sampled: selecting the diffuse colour
            // leaves tex at 0.
            const bool reads = t.fastColor == FastTexture || t.fastColor == FastModulate ||
                               t.fastAlpha == FastTexture || t.fastAlpha == FastModulate;
            if (reads) tex = t.tex[0].filter == FilterLinear ? 2 : 1;
        } else if (simple && LightMapStage(st.stage[1])) {
            // More than one stage starts out as general; a simple stage 0 with a light map after
            // it is the one pair with a span of its own.
            kind = kSpanTwoStage;
        }
    }
    int blend = BlendOpaque;
    if (st.blend) {
        if (st.srcBlend == BlendSrcAlpha && st.dstBlend == BlendInvSrcAlpha)
            blend = BlendAlpha;
        else if (st.srcBlend == BlendSrcAlpha && st.dstBlend == BlendOne)
            blend = BlendAdd;
        else
            blend = BlendGeneral;
    }
    const bool mod = t.fastColor == FastModulate && t.fastAlpha == FastModulate;
    // The two-stage span reads a bound texture even if stage 0's forms ignore it; the fast span
    // goes by what is used.
    t.read0 = kind == kSpanTwoStage ? st.stage[0].texture != nullptr : tex != 0;
    t.fallback = PickSpan(tg.format, blend, kind, tex, persp, mod);
    const SpanFn span = t.fallback;
    // General spans and general blends are not offered to the vector code. VectorSpan may return
    // null as well, and then rows go to span one at a time.
    const RowsFn vector = kind != kSpanGeneral && blend != BlendGeneral
                              ? VectorSpan(tg.format, blend, persp, kind == kSpanTwoStage)
                              : nullptr;
    // The vector spans take the rows a few dozen at a time and set the triangle up once.
    constexpr int kRowsAtOnce = 32;
    RowSpan pending[kRowsAtOnce];
    int pendingCount = 0;

    // The long edge runs from the top vertex to the bottom one; the middle vertex lies to
    // its right when the turn top-middle-bottom goes that way.
    const int64_t cross = (X[i2] - X[i0]) * (Y[i1] - Y[i0]) - (X[i1] - X[i0]) * (Y[i2] - Y[i0]);
    // With y down, a negative cross product puts the middle vertex on the right: top (0, 0),
    // middle (32, 16) and bottom (0, 32) give 0 - 32 * 32 = -1024.
    const bool middleRight = cross < 0;
    Edge longEdge;
    longEdge.Init(X[i0], Y[i0], X[i2], Y[i2], ys);
    int y = ys;
    // y is shared by both calls, so the lower part goes on from the row where the upper one
    // stopped.
    auto rows = [&](Edge& shortEdge, int yEnd) {
        for (; y < yEnd; ++y) {
            int64_t xl = middleRight ? longEdge.x : shortEdge.x;
            int64_t xr = middleRight ? shortEdge.x : longEdge.x;
            // Clips the row. Left is included and right excluded, both rounded up by Edge, so a
            // centre on the common edge of two triangles side by side belongs to the right-hand
            // one alone.
            xl = std::max<int64_t>(xl, xLo);
            xr = std::min<int64_t>(xr, xHi);
            if (xl < xr) {
                if (!vector) {
                    span(t, y, static_cast<int>(xl), static_cast<int>(xr));
                } else {
                    pending[pendingCount++] =
                        RowSpan{y, static_cast<int>(xl), static_cast<int>(xr)};
                    if (pendingCount == kRowsAtOnce)
                        vector(t, pending, pendingCount), pendingCount = 0;
                }
            }
            // Both edges step on empty rows too; skipping one would shift the rest of the
            // triangle.
            longEdge.Step();
            shortEdge.Step();
        }
    };
    // Skipped when the top is level or clipping starts below the middle vertex. y < yMid also
    // means that the upper edge has height, as Init needs.
    if (y < yMid) {
        Edge upper;
        upper.Init(X[i0], Y[i0], X[i1], Y[i1], y);
        rows(upper, static_cast<int>(std::min<int64_t>(yMid, ye)));
    }
    // y is now at or past yMid and still above the bottom, so the lower edge has height too.
    if (y < ye) {
        Edge lower;
        lower.Init(X[i1], Y[i1], X[i2], Y[i2], y);
        rows(lower, ye);
    }
    // Draws the last, partly filled batch; without a vector span the count stays 0.
    if (pendingCount > 0) vector(t, pending, pendingCount);
}

} // namespace raster
