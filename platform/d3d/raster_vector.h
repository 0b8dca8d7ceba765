// The span loops on vector units: eight pixels at a time, with exactly the arithmetic of the
// one-pixel spans in raster.cpp (the same fixed-point steps, roundings and orders of float
// operations), so that every path draws the same bytes. Included once by each file that
// builds them for one instruction set, with RASTER_VECTOR_NS naming its namespace and
// RASTER_AVX2 saying whether AVX2 may be used; never enable FMA for them (a fused
// multiply-add rounds differently from the one-pixel spans).
//
// Covered: the fast span (one stage of the simple forms) and the two-stage span, for the
// opaque, alpha and additive blends and the three target formats. A span whose colour, fog or
// clamped texture coordinates leave 32 bits takes the draw's one-pixel span instead, and a
// group of pixels whose coordinates cannot be addressed in 32 bits is sampled one at a time.

// No include guard: each including file builds its own copy in its own namespace.

namespace raster::detail::RASTER_VECTOR_NS {
namespace {

#define RV_INLINE [[gnu::always_inline]] inline

typedef uint32_t u32x4 __attribute__((vector_size(16)));
typedef int32_t i32x4 __attribute__((vector_size(16)));
typedef float f32x4 __attribute__((vector_size(16)));
typedef uint16_t u16x8 __attribute__((vector_size(16)));

constexpr int kLanes = 8;

#if RASTER_AVX2
// Eight 32-bit lanes in one register.
typedef uint32_t U __attribute__((vector_size(32)));
typedef int32_t I __attribute__((vector_size(32)));
typedef float Fv __attribute__((vector_size(32)));
const I kLane = {0, 1, 2, 3, 4, 5, 6, 7};
const Fv kLaneF = {0, 1, 2, 3, 4, 5, 6, 7};
template <class To, class From> RV_INLINE To Cast(From v) {
    return __builtin_bit_cast(To, v);
}
RV_INLINE I ConvertI(Fv f) {
    return __builtin_convertvector(f, I);
}
RV_INLINE __m256i M(U v) {
    return __builtin_bit_cast(__m256i, v);
}
RV_INLINE U V(__m256i m) {
    return __builtin_bit_cast(U, m);
}
#else
// Eight 32-bit lanes in two registers: the operators work on both halves.
template <class E> struct Pair { E lo, hi; };
#define RV_BINARY(op)                                                                              \
    template <class E>                                                                             \
    RV_INLINE auto operator op(Pair<E> a, Pair<E> b)->Pair<decltype(a.lo op b.lo)> {               \
        return {a.lo op b.lo, a.hi op b.hi};                                                       \
    }                                                                                              \
    template <class E, class S, class = std::enable_if_t<std::is_arithmetic_v<S>>>                 \
    RV_INLINE auto operator op(Pair<E> a, S b)->Pair<decltype(a.lo op b)> {                        \
        return {a.lo op b, a.hi op b};                                                             \
    }                                                                                              \
    template <class E, class S, class = std::enable_if_t<std::is_arithmetic_v<S>>>                 \
    RV_INLINE auto operator op(S a, Pair<E> b)->Pair<decltype(a op b.lo)> {                        \
        return {a op b.lo, a op b.hi};                                                             \
    }
RV_BINARY(+)
RV_BINARY(-)
RV_BINARY(*)
RV_BINARY(&)
RV_BINARY(|)
RV_BINARY(<)
RV_BINARY(>)
RV_BINARY(<=)
RV_BINARY(>=)
RV_BINARY(==)
RV_BINARY(!=)
#undef RV_BINARY
template <class E> RV_INLINE Pair<E> operator<<(Pair<E> a, int n) {
    return {a.lo << n, a.hi << n};
}
template <class E> RV_INLINE Pair<E> operator>>(Pair<E> a, int n) {
    return {a.lo >> n, a.hi >> n};
}
template <class E> RV_INLINE Pair<E> operator~(Pair<E> a) {
    return {~a.lo, ~a.hi};
}
template <class E> RV_INLINE Pair<E>& operator&=(Pair<E>& a, Pair<E> b) {
    return a = a & b;
}
typedef Pair<u32x4> U;
typedef Pair<i32x4> I;
typedef Pair<f32x4> Fv;
const I kLane = {{0, 1, 2, 3}, {4, 5, 6, 7}};
const Fv kLaneF = {{0, 1, 2, 3}, {4, 5, 6, 7}};
template <class To, class From> RV_INLINE To Cast(From v) {
    return To{__builtin_bit_cast(decltype(To::lo), v.lo),
              __builtin_bit_cast(decltype(To::hi), v.hi)};
}
RV_INLINE I ConvertI(Fv f) {
    return {__builtin_convertvector(f.lo, i32x4), __builtin_convertvector(f.hi, i32x4)};
}
RV_INLINE __m128i M(u32x4 v) {
    return __builtin_bit_cast(__m128i, v);
}
RV_INLINE __m128i M(i32x4 v) {
    return __builtin_bit_cast(__m128i, v);
}
RV_INLINE u32x4 V(__m128i m) {
    return __builtin_bit_cast(u32x4, m);
}
#endif

RV_INLINE U Splat(uint32_t x) {
    return U{} + x;
}
RV_INLINE I SplatI(int32_t x) {
    return I{} + x;
}
RV_INLINE Fv SplatF(float x) {
    return Fv{} + x;
}
RV_INLINE I AsI(U v) {
    return Cast<I>(v);
}
RV_INLINE U AsU(I v) {
    return Cast<U>(v);
}
// m is all ones or all zeros per lane.
RV_INLINE U Select(I m, U a, U b) {
    const U mm = AsU(m);
    return (a & mm) | (b & ~mm);
}
RV_INLINE Fv SelectF(I m, Fv a, Fv b) {
    return Cast<Fv>(Select(m, Cast<U>(a), Cast<U>(b)));
}
RV_INLINE I Clamp(I v, I l, I h) {
#if RASTER_AVX2
    return AsI(V(_mm256_min_epi32(_mm256_max_epi32(M(AsU(v)), M(AsU(l))), M(AsU(h)))));
#else
    v = AsI(Select(v < l, AsU(l), AsU(v)));
    return AsI(Select(v > h, AsU(h), AsU(v)));
#endif
}
RV_INLINE I Clamp(I v, int32_t lo, int32_t hi) {
    return Clamp(v, SplatI(lo), SplatI(hi));
}
// base + step * lane, wrapping in 32 bits.
RV_INLINE U Ramp(uint32_t base, uint32_t step) {
    const U s1 = Splat(step), s2 = s1 + s1, s4 = s2 + s2;
    const I m1 = (kLane & 1) != 0, m2 = (kLane & 2) != 0, m4 = (kLane & 4) != 0;
    return Splat(base) + (s1 & AsU(m1)) + (s2 & AsU(m2)) + (s4 & AsU(m4));
}
// A byte per pixel in all four of its bytes.
RV_INLINE U Bytes4(U a) {
    const U b = a | (a << 8);
    return b | (b << 16);
}

// The four bytes of each pixel as 16-bit lanes.
#if RASTER_AVX512
// All 32 of them in one register.
struct W16 {
    __m512i p;
};
RV_INLINE W16 operator+(W16 a, W16 b) {
    return {_mm512_add_epi16(a.p, b.p)};
}
RV_INLINE W16 operator-(W16 a, W16 b) {
    return {_mm512_sub_epi16(a.p, b.p)};
}
RV_INLINE W16 operator*(W16 a, W16 b) {
    return {_mm512_mullo_epi16(a.p, b.p)};
}
RV_INLINE W16 operator+(W16 a, int b) {
    return {_mm512_add_epi16(a.p, _mm512_set1_epi16(static_cast<short>(b)))};
}
RV_INLINE W16 operator-(int a, W16 b) {
    return {_mm512_sub_epi16(_mm512_set1_epi16(static_cast<short>(a)), b.p)};
}
RV_INLINE W16 operator>>(W16 a, int) { // by 8 only
    return {_mm512_srli_epi16(a.p, 8)};
}
RV_INLINE W16 Mul257High(W16 a) {
    return {_mm512_mulhi_epu16(a.p, _mm512_set1_epi16(257))};
}
RV_INLINE W16 Wide(U c) {
    return {_mm512_cvtepu8_epi16(M(c))};
}
RV_INLINE U Narrow(W16 c) { // lanes up to 255
    return V(_mm512_maskz_cvtusepi16_epi8(~__mmask32{0}, c.p));
}
// Each pixel's low 16 bits to its four lanes.
alignas(64) constexpr uint16_t kSpreadWords[32] = {0,  0,  0,  0,  2,  2,  2,  2,  4,  4,  4,
                                                   4,  6,  6,  6,  6,  8,  8,  8,  8,  10, 10,
                                                   10, 10, 12, 12, 12, 12, 14, 14, 14, 14};
RV_INLINE W16 Spread4(U w) {
    return {_mm512_permutexvar_epi16(_mm512_load_si512(kSpreadWords),
                                     _mm512_castsi256_si512(M(w)))};
}
// A value per pixel (up to 255) in its three colour lanes, alpha in the fourth.
RV_INLINE W16 SpreadColor(U v, int alpha) {
    return {_mm512_mask_mov_epi16(Spread4(v).p, 0x88888888u, _mm512_set1_epi16(alpha))};
}
#endif

#if RASTER_AVX2
#if !RASTER_AVX512
struct W16 {
    __m256i p[2];
};
RV_INLINE __m256i P16(int v) {
    return _mm256_set1_epi16(static_cast<short>(v));
}
#define RV_W16(expr)                                                                               \
    W16 r;                                                                                         \
    {                                                                                              \
        constexpr int k = 0;                                                                       \
        r.p[k] = expr;                                                                             \
    }                                                                                              \
    {                                                                                              \
        constexpr int k = 1;                                                                       \
        r.p[k] = expr;                                                                             \
    }                                                                                              \
    return r;
RV_INLINE W16 operator+(W16 a, W16 b){RV_W16(_mm256_add_epi16(a.p[k], b.p[k]))} RV_INLINE W16
operator*(W16 a, W16 b){RV_W16(_mm256_mullo_epi16(a.p[k], b.p[k]))} RV_INLINE W16
operator+(W16 a, int b){RV_W16(_mm256_add_epi16(a.p[k], P16(b)))} RV_INLINE W16
operator-(int a, W16 b){RV_W16(_mm256_sub_epi16(P16(a), b.p[k]))} RV_INLINE W16
operator>>(W16 a, int){RV_W16(_mm256_srli_epi16(a.p[k], 8))} // by 8 only
RV_INLINE W16 Mul257High(W16 a){RV_W16(_mm256_mulhi_epu16(a.p[k], P16(257)))} RV_INLINE W16
    Wide(U c) {
    const __m256i m = M(c);
    return W16{{_mm256_cvtepu8_epi16(_mm256_castsi256_si128(m)),
                _mm256_cvtepu8_epi16(_mm256_extracti128_si256(m, 1))}};
}
RV_INLINE U Narrow(W16 c) { // lanes up to 255
    return V(_mm256_permute4x64_epi64(_mm256_packus_epi16(c.p[0], c.p[1]), 0xD8));
}
// A value per pixel (up to 0xFFFF) in all four of its 16-bit lanes.
RV_INLINE W16 Spread4(U w) {
    const __m256i p = M(w | (w << 16));
    return W16{{_mm256_permutevar8x32_epi32(p, _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3)),
                _mm256_permutevar8x32_epi32(p, _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7))}};
}
#endif
RV_INLINE bool Any(I m) {
    return _mm256_movemask_ps(_mm256_castsi256_ps(M(AsU(m)))) != 0;
}
RV_INLINE U AddSat8(U a, U b) {
    return V(_mm256_adds_epu8(M(a), M(b)));
}
RV_INLINE U Gather(const uint32_t* base, I index) {
    return V(_mm256_i32gather_epi32(reinterpret_cast<const int*>(base), M(AsU(index)), 4));
}
RV_INLINE I MulIndex(I a, int32_t b) {
    return a * b;
}
// Products of values below 256: one 16-bit multiplication each.
RV_INLINE I MulSmall(I a, I b) {
    return AsI(V(_mm256_mullo_epi16(M(AsU(a)), M(AsU(b)))));
}
// Lanes up to 0xFFFF to 16 bits (masks of all ones stay all ones).
RV_INLINE u16x8 Narrow16(U v) {
    const __m256i s = _mm256_srai_epi32(_mm256_slli_epi32(M(v), 16), 16);
    return __builtin_bit_cast(
        u16x8, _mm_packs_epi32(_mm256_castsi256_si128(s), _mm256_extracti128_si256(s, 1)));
}
RV_INLINE U Widen16(u16x8 v) {
    return __builtin_convertvector(v, U);
}
#else
struct W16 {
    __m128i p[4];
};
RV_INLINE __m128i P16(int v) {
    return _mm_set1_epi16(static_cast<short>(v));
}
#define RV_W16(expr)                                                                               \
    W16 r;                                                                                         \
    {                                                                                              \
        constexpr int k = 0;                                                                       \
        r.p[k] = expr;                                                                             \
    }                                                                                              \
    {                                                                                              \
        constexpr int k = 1;                                                                       \
        r.p[k] = expr;                                                                             \
    }                                                                                              \
    {                                                                                              \
        constexpr int k = 2;                                                                       \
        r.p[k] = expr;                                                                             \
    }                                                                                              \
    {                                                                                              \
        constexpr int k = 3;                                                                       \
        r.p[k] = expr;                                                                             \
    }                                                                                              \
    return r;
RV_INLINE W16 operator+(W16 a, W16 b){RV_W16(_mm_add_epi16(a.p[k], b.p[k]))} RV_INLINE W16
operator*(W16 a, W16 b){RV_W16(_mm_mullo_epi16(a.p[k], b.p[k]))} RV_INLINE W16
operator+(W16 a, int b){RV_W16(_mm_add_epi16(a.p[k], P16(b)))} RV_INLINE W16
operator-(int a, W16 b){RV_W16(_mm_sub_epi16(P16(a), b.p[k]))} RV_INLINE W16
operator>>(W16 a, int){RV_W16(_mm_srli_epi16(a.p[k], 8))} // by 8 only
RV_INLINE W16 Mul257High(W16 a){RV_W16(_mm_mulhi_epu16(a.p[k], P16(257)))} RV_INLINE W16 Wide(U c) {
    const __m128i z = _mm_setzero_si128(), lo = M(c.lo), hi = M(c.hi);
    return W16{{_mm_unpacklo_epi8(lo, z), _mm_unpackhi_epi8(lo, z), _mm_unpacklo_epi8(hi, z),
                _mm_unpackhi_epi8(hi, z)}};
}
RV_INLINE U Narrow(W16 c) { // lanes up to 255
    return U{V(_mm_packus_epi16(c.p[0], c.p[1])), V(_mm_packus_epi16(c.p[2], c.p[3]))};
}
RV_INLINE W16 Spread4(U w) {
    const U p = w | (w << 16);
    const __m128i lo = M(p.lo), hi = M(p.hi);
    return W16{{_mm_unpacklo_epi32(lo, lo), _mm_unpackhi_epi32(lo, lo), _mm_unpacklo_epi32(hi, hi),
                _mm_unpackhi_epi32(hi, hi)}};
}
RV_INLINE bool Any(I m) {
    return _mm_movemask_ps(_mm_castsi128_ps(M(m.lo | m.hi))) != 0;
}
RV_INLINE U AddSat8(U a, U b) {
    return U{V(_mm_adds_epu8(M(a.lo), M(b.lo))), V(_mm_adds_epu8(M(a.hi), M(b.hi)))};
}
RV_INLINE U Gather(const uint32_t* base, I index) {
    alignas(16) int32_t at[kLanes];
    alignas(16) uint32_t out[kLanes];
    memcpy(at, &index, sizeof at);
    for (int j = 0; j < kLanes; ++j)
        out[j] = base[at[j]];
    U r;
    memcpy(&r, out, sizeof r);
    return r;
}
// a below 32768 and b below 32768: one multiply-add of 16-bit halves per lane.
RV_INLINE I MulIndex(I a, int32_t b) {
    const __m128i bb = _mm_set1_epi32(b);
    return AsI(U{V(_mm_madd_epi16(M(a.lo), bb)), V(_mm_madd_epi16(M(a.hi), bb))});
}
RV_INLINE I MulSmall(I a, I b) {
    return AsI(U{V(_mm_mullo_epi16(M(a.lo), M(b.lo))), V(_mm_mullo_epi16(M(a.hi), M(b.hi)))});
}
RV_INLINE u16x8 Narrow16(U v) {
    const __m128i lo = _mm_srai_epi32(_mm_slli_epi32(M(v.lo), 16), 16);
    const __m128i hi = _mm_srai_epi32(_mm_slli_epi32(M(v.hi), 16), 16);
    return __builtin_bit_cast(u16x8, _mm_packs_epi32(lo, hi));
}
RV_INLINE U Widen16(u16x8 v) {
    const __m128i m = __builtin_bit_cast(__m128i, v), z = _mm_setzero_si128();
    return U{V(_mm_unpacklo_epi16(m, z)), V(_mm_unpackhi_epi16(m, z))};
}
#endif
#undef RV_W16
#if !RASTER_AVX512
RV_INLINE W16 SpreadColor(U v, int alpha) {
    return Wide((Bytes4(v) & 0x00FFFFFFu) | static_cast<uint32_t>(alpha) << 24);
}
#endif

// (t + (t >> 8)) >> 8, the rounding of Mul255, is (t * 257) >> 16 for every 16-bit t.
RV_INLINE W16 Div255(W16 t) {
    return Mul257High(t);
}
RV_INLINE W16 Mul255(W16 a, W16 b) {
    return Div255(a * b + 128);
}

// Up to eight elements from memory and back; the lanes past n read as zero and are not
// written.
template <class T, class Vec> RV_INLINE Vec LoadN(const T* p, int n) {
    Vec v{};
    if (n == kLanes)
        memcpy(&v, p, sizeof v);
    else
        memcpy(&v, p, sizeof(T) * static_cast<size_t>(n));
    return v;
}
template <class T, class Vec> RV_INLINE void StoreN(T* p, int n, Vec v) {
    if (n == kLanes)
        memcpy(p, &v, sizeof v);
    else
        memcpy(p, &v, sizeof(T) * static_cast<size_t>(n));
}

RV_INLINE I CompareV(uint8_t f, I a, I b) {
    switch (f) {
    case CmpNever:
        return I{};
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
        return SplatI(-1);
    }
}

// ---- Targets ---------------------------------------------------------------------------

template <Format F> RV_INLINE U ReadPixels(const uint8_t* row, int x, int n) {
    if constexpr (F == Format::A8R8G8B8) {
        return LoadN<uint32_t, U>(reinterpret_cast<const uint32_t*>(row) + x, n);
    } else {
        const U v = Widen16(LoadN<uint16_t, u16x8>(reinterpret_cast<const uint16_t*>(row) + x, n));
        if constexpr (F == Format::R5G6B5) {
            const U r = v >> 11, g = (v >> 5) & 63, b = v & 31;
            return 0xFF000000u | ((r << 3) | (r >> 2)) << 16 | ((g << 2) | (g >> 4)) << 8 |
                   ((b << 3) | (b >> 2));
        } else {
            const U r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
            return 0xFF000000u | ((r << 3) | (r >> 2)) << 16 | ((g << 3) | (g >> 2)) << 8 |
                   ((b << 3) | (b >> 2));
        }
    }
}

// Writes the lanes of c where write is set, the old pixels elsewhere.
template <Format F> RV_INLINE void WritePixels(uint8_t* row, int x, int n, U c, I write) {
    if constexpr (F == Format::A8R8G8B8) {
        uint32_t* p = reinterpret_cast<uint32_t*>(row) + x;
        StoreN<uint32_t, U>(p, n, Select(write, c, LoadN<uint32_t, U>(p, n)));
    } else {
        U packed;
        if constexpr (F == Format::R5G6B5)
            packed = ((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F);
        else
            packed = ((c >> 9) & 0x7C00) | ((c >> 6) & 0x03E0) | ((c >> 3) & 0x001F);
        uint16_t* p = reinterpret_cast<uint16_t*>(row) + x;
        const u16x8 m = Narrow16(AsU(write));
        const u16x8 old = LoadN<uint16_t, u16x8>(p, n);
        StoreN<uint16_t, u16x8>(p, n, (Narrow16(packed) & m) | (old & ~m));
    }
}

// The ordered dither's thresholds as bytes to add (red, green, blue; no alpha), one row of
// twelve pixels for every row of the pattern, so that eight can be read from any column.
struct DitherRows {
    uint32_t v[4][12];
};
constexpr DitherRows MakeDither(bool green6) {
    constexpr uint8_t bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    DitherRows d{};
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 12; ++k) {
            const uint32_t t = bayer[r][k & 3], t5 = t >> 1, t6 = green6 ? t >> 2 : t5;
            d.v[r][k] = t5 << 16 | t6 << 8 | t5;
        }
    return d;
}
constexpr DitherRows kDither565 = MakeDither(true), kDither555 = MakeDither(false);

template <Format F> RV_INLINE U DitherAt(int x, int y) {
    const DitherRows& d = F == Format::R5G6B5 ? kDither565 : kDither555;
    U v;
    memcpy(&v, &d.v[y & 3][x & 3], sizeof v);
    return v;
}

// ---- Sampling --------------------------------------------------------------------------

// A sampler as the vector spans read it, with what can be decided once per span.
struct VSampler {
    Sampler s;
    bool usable;         // the lanes can address it in 32 bits at all
    bool clampU, clampV; // clamped axes, whose coordinates must stay within 32 bits
    bool wrapU, wrapV;   // wrapped axes of a power-of-two size
    // An address is clamp(i & and, lo, hi): the mask of a wrapped axis, the edges of a
    // clamped one.
    I andU, andV, loU, loV, hiU, hiV;
    void Init(const Sampler& from) {
        s = from;
        wrapU = s.wrapU && s.maskU >= 0, wrapV = s.wrapV && s.maskV >= 0;
        clampU = !s.wrapU, clampV = !s.wrapV;
        usable = s.pitch > 0 && s.pitch < 32768 && s.height < 32768 && (wrapU || clampU) &&
                 (wrapV || clampV);
        andU = SplatI(wrapU ? s.maskU : -1), andV = SplatI(wrapV ? s.maskV : -1);
        loU = loV = SplatI(0);
        hiU = SplatI(wrapU ? s.maskU : s.width - 1), hiV = SplatI(wrapV ? s.maskV : s.height - 1);
    }
    // Whether the lanes can sample coordinates from u, v to u + du * count, v + dv * count.
    bool Vector(int64_t u, int64_t du, int64_t v, int64_t dv, int count) const {
        constexpr int64_t kRange = int64_t{1} << 30;
        auto fits = [&](int64_t a, int64_t d) {
            const int64_t b = a + d * count;
            return a > -kRange && a < kRange && b > -kRange && b < kRange;
        };
        return usable && (!clampU || fits(u, du)) && (!clampV || fits(v, dv));
    }
};

// The bilinear blend of each lane's four texels by its fractions fu, fv (0..255): the weights
// are products of small values and the sums stay below 65536, so the 16-bit lanes hold them
// exactly.
RV_INLINE U Bilinear(U t00, U t10, U t01, U t11, I fu, I fv) {
#if RASTER_AVX512
    // The fractions spread to the pixels' four channels first, so that the weights are worked
    // out once for all 32 channels.
    const W16 FU = Spread4(AsU(fu)), FV = Spread4(AsU(fv));
    const W16 w11 = (FU * FV) >> 8, w10 = FU - w11, w01 = FV - w11, w00 = 256 - FU - FV + w11;
    const W16 sum = Wide(t00) * w00 + Wide(t10) * w10 + Wide(t01) * w01 + Wide(t11) * w11;
#else
    const I w11 = MulSmall(fu, fv) >> 8, w10 = fu - w11, w01 = fv - w11, w00 = 256 - fu - fv + w11;
    const W16 sum = Wide(t00) * Spread4(AsU(w00)) + Wide(t10) * Spread4(AsU(w10)) +
                    Wide(t01) * Spread4(AsU(w01)) + Wide(t11) * Spread4(AsU(w11));
#endif
    return Narrow(sum >> 8);
}

// Eight samples at the lanes' 16.16 coordinates (the half texel of a bilinear sample already
// taken off), when VSampler::Vector says they can be taken so.
RV_INLINE U FetchVector(const VSampler& m, I Uc, I Vc) {
    const Sampler& s = m.s;
    const I iu = Uc >> 16, iv = Vc >> 16;
#define addrU(i) Clamp((i)&m.andU, m.loU, m.hiU)
#define addrV(i) Clamp((i)&m.andV, m.loV, m.hiV)
#define rowOf(i) MulIndex((i), s.pitch)
    const U orMask = Splat(s.orMask);
    if (s.filter != FilterLinear) return Gather(s.texels, rowOf(addrV(iv)) + addrU(iu)) | orMask;
    const I fu = (Uc >> 8) & 255, fv = (Vc >> 8) & 255;
    const I u0 = addrU(iu), u1 = addrU(iu + 1);
    const I r0 = rowOf(addrV(iv)), r1 = rowOf(addrV(iv + 1));
    return Bilinear(Gather(s.texels, r0 + u0), Gather(s.texels, r0 + u1),
                    Gather(s.texels, r1 + u0), Gather(s.texels, r1 + u1), fu, fv) |
           orMask;
#undef addrU
#undef addrV
#undef rowOf
}

#if RASTER_AVX2
// The first texel column of a run of texels that starts at column iu, wrapped where the
// sampler wraps; false when an unwrapped run starts left of the texture (clamped there).
RV_INLINE bool RunColumn(const VSampler& m, int64_t iu, int64_t* col) {
    if (m.wrapU)
        *col = iu & m.s.maskU;
    else if (iu >= 0)
        *col = iu;
    else
        return false;
    return true;
}
// Texel row i, wrapped or clamped as the sampler does.
RV_INLINE int64_t RunRow(const VSampler& m, int64_t i) {
    return m.wrapV ? (i & m.s.maskV) : std::clamp<int64_t>(i, 0, m.s.height - 1);
}

// The same samples for a group along one texel row, u stepping at most two texels a pixel and
// the texels from u's up to sixteen on not wrapping: loads and lane permutations in place of
// gathers. u and v are lane 0's 16.16 coordinates, du the step; false when the group is not
// such a run.
RV_INLINE bool FetchRun(const VSampler& m, I Uc, int64_t u, int64_t du, int64_t v, U* out) {
    const Sampler& s = m.s;
    const bool linear = s.filter == FilterLinear;
    const int64_t iu = u >> 16, iv = v >> 16;
    int64_t col;
    if (!RunColumn(m, iu, &col)) return false;
    // The last lane's texel from lane 0's: up to 7 takes one load a row, up to 15 two.
    const int64_t last = ((u + du * (kLanes - 1)) >> 16) - iu;
    const bool wide = last > 7;
    if (last > 15 || col + (wide ? 15 : 7) + (linear ? 1 : 0) >= s.width) return false;
    const uint32_t* r0 = s.texels + RunRow(m, iv) * s.pitch + col;
    // Each lane's texel relative to lane 0's, 0 to 15. The lanes hold the low 32 bits of
    // coordinates that may need more, but the difference is right modulo 65536 whatever the
    // high bits are, and it is below 16.
    const I relI = ((Uc >> 16) - static_cast<int32_t>(iu)) & 15;
    const __m256i rel = M(AsU(relI));
    const __m256i high = M(AsU(relI > 7));
    const U orMask = Splat(s.orMask);
    auto load = [](const uint32_t* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    };
    // The lanes' texels of the run starting at p.
    auto texels = [&](const uint32_t* p) {
        const __m256i lo = _mm256_permutevar8x32_epi32(load(p), rel);
        if (!wide) return V(lo);
        const __m256i hi = _mm256_permutevar8x32_epi32(load(p + 8), rel);
        return V(_mm256_blendv_epi8(lo, hi, high));
    };
    if (!linear) {
        *out = texels(r0) | orMask;
        return true;
    }
    const uint32_t* r1 = s.texels + RunRow(m, iv + 1) * s.pitch + col;
    const I fu = (Uc >> 8) & 255, fv = SplatI(static_cast<int32_t>((v >> 8) & 255));
    *out = Bilinear(texels(r0), texels(r0 + 1), texels(r1), texels(r1 + 1), fu, fv) | orMask;
    return true;
}

// The same samples as FetchVector for a group whose eight lanes stay within eight texel
// columns and two texel rows that need no wrapping or clamping between them (a texture seen
// close up, as the terrain's light map and near ground are): loads and lane permutations of
// the three rows involved in place of gathers. u, v are lane 0's 16.16 coordinates, du, dv
// the steps; false when the group does not fit such a window.
RV_INLINE bool FetchWindow(const VSampler& m, I Uc, I Vc, int64_t u, int64_t du, int64_t v,
                           int64_t dv, U* out) {
    const Sampler& s = m.s;
    const bool linear = s.filter == FilterLinear;
    const int extra = linear ? 1 : 0;
    const int64_t uA = u >> 16, uB = (u + du * (kLanes - 1)) >> 16;
    const int64_t vA = v >> 16, vB = (v + dv * (kLanes - 1)) >> 16;
    const int64_t iu = std::min(uA, uB), iv = std::min(vA, vB);
    if (std::max(uA, uB) - iu > 7 || std::max(vA, vB) - iv > 1) return false;
    int64_t col;
    if (!RunColumn(m, iu, &col) || col + 7 + extra >= s.width) return false;
    // Each lane's column and row from the window's first, right modulo 65536 whatever the
    // high bits of the coordinates the lanes cannot hold (as in FetchRun).
    const __m256i rel = M(AsU(((Uc >> 16) - static_cast<int32_t>(iu)) & 7));
    const __m256i down = M(AsU((((Vc >> 16) - static_cast<int32_t>(iv)) & 1) != 0));
    const uint32_t* r0 = s.texels + RunRow(m, iv) * s.pitch + col;
    const uint32_t* r1 = s.texels + RunRow(m, iv + 1) * s.pitch + col;
    auto load = [&](const uint32_t* p) {
        return _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)),
                                           rel);
    };
    const U orMask = Splat(s.orMask);
    const __m256i a0 = load(r0), b0 = load(r1);
    const U t00 = V(_mm256_blendv_epi8(a0, b0, down));
    if (!linear) {
        *out = t00 | orMask;
        return true;
    }
    const uint32_t* r2 = s.texels + RunRow(m, iv + 2) * s.pitch + col;
    const __m256i a1 = load(r0 + 1), b1 = load(r1 + 1), c0 = load(r2), c1 = load(r2 + 1);
    const U t10 = V(_mm256_blendv_epi8(a1, b1, down));
    const U t01 = V(_mm256_blendv_epi8(b0, c0, down));
    const U t11 = V(_mm256_blendv_epi8(b1, c1, down));
    const I fu = (Uc >> 8) & 255, fv = (Vc >> 8) & 255;
    *out = Bilinear(t00, t10, t01, t11, fu, fv) | orMask;
    return true;
}
#endif

// The same samples one at a time at u + du * lane, v + dv * lane; lanes from n on are 0.
[[gnu::noinline]] inline U FetchOneByOne(const Sampler& s, int64_t u, int64_t du, int64_t v,
                                         int64_t dv, int n) {
    alignas(32) uint32_t out[kLanes] = {};
    for (int j = 0; j < n; ++j)
        out[j] = s.filter == FilterLinear ? SampleLinear(s, u + du * j, v + dv * j)
                                          : SamplePoint(s, u + du * j, v + dv * j);
    U r;
    memcpy(&r, out, sizeof r);
    return r;
}

// ---- Spans -----------------------------------------------------------------------------

// The bits of the stage's result that come from one source: its colour bits for the colour
// form, its alpha bits for the alpha form.
constexpr uint32_t SourceBits(Fast color, Fast alpha, Fast source) {
    return (color == source ? 0x00FFFFFFu : 0u) | (alpha == source ? 0xFF000000u : 0u);
}

inline bool Fits32(int64_t a, int64_t d, int n) {
    const int64_t b = a + d * (n + kLanes);
    return a > INT32_MIN && a < INT32_MAX && b > INT32_MIN && b < INT32_MAX;
}

// A 16.16 value per lane to a channel 0..255.
RV_INLINE U Channel(I fixed16) {
    return AsU(Clamp(fixed16 >> 16, 0, 255));
}

// Asks for the memory the triangle's next row most likely reads (the same columns one row
// down: target, depth and, without perspective, the texel rows), so that it arrives while
// this row is drawn. Only a hint: nothing drawn depends on it.
template <Format F, bool Persp>
RV_INLINE void PrefetchNextRow(const Tri& t, int y, int xs, int xe, const bool* read, int stages,
                               const int64_t* uNext, const int64_t* vNext, const int64_t* du) {
    const Target& tg = *t.tg;
    if (y + 1 >= tg.height) return;
    constexpr int kBytes = F == Format::A8R8G8B8 ? 4 : 2;
    const uint8_t* c = tg.color + static_cast<ptrdiff_t>(y + 1) * tg.colorPitch;
    for (int x = xs * kBytes; x < xe * kBytes + 63; x += 64)
        __builtin_prefetch(c + std::min(x, (xe - 1) * kBytes), 1);
    if (t.st->depthTest) {
        const uint16_t* z = tg.depth + static_cast<ptrdiff_t>(y + 1) * tg.depthPitch;
        for (int x = xs; x < xe + 31; x += 32)
            __builtin_prefetch(z + std::min(x, xe - 1), 1);
    }
    if constexpr (!Persp) {
        for (int k = 0; k < stages; ++k) {
            if (!read[k]) continue;
            const Sampler& s = t.tex[k];
            const int64_t u0 = uNext[k], u1 = u0 + du[k] * (xe - xs);
            const int64_t v0 = vNext[k];
            const int64_t lo = std::min(u0, u1) >> 16, hi = (std::max(u0, u1) >> 16) + 1;
            // Only runs inside the level along u; wrapped or clamped ones are left alone.
            if (lo < 0 || hi >= s.width || hi - lo > 256) continue;
            for (int r = 0; r < 2; ++r) {
                const int iv = Address((v0 >> 16) + r, s.height, s.maskV, s.wrapV);
                const uint32_t* p = s.texels + static_cast<ptrdiff_t>(iv) * s.pitch;
                for (int64_t i = lo; i < hi + 15; i += 16)
                    __builtin_prefetch(p + std::min(i, hi));
            }
        }
    }
}

// The rows of one triangle: what depends on the triangle alone is set up once, the rest for
// every row, with the same arithmetic a row drawn on its own gets.
template <Format F, int B, bool Persp, bool Two>
void Span(const Tri& t, const RowSpan* rows, int rowCount) {
    const State& st = *t.st;
    constexpr int kStages = Two ? 2 : 1;
    const bool read[2] = {t.read0, Two};
    int64_t duFixed[2] = {}, dvFixed[2] = {}, half[2] = {};
    int64_t duRow[2] = {}, dvRow[2] = {}; // only for the prefetch hints
    for (int k = 0; k < kStages; ++k) {
        if (!read[k]) continue;
        half[k] = t.tex[k].filter == FilterLinear ? 32768 : 0;
        if constexpr (!Persp) {
            duFixed[k] = StepFixed(t.u[k].dx), dvFixed[k] = StepFixed(t.v[k].dx);
            duRow[k] = StepFixed(t.u[k].dy), dvRow[k] = StepFixed(t.v[k].dy);
        }
    }
    int64_t dcol[4] = {};
    bool flat = true;
    if (!t.constantColor)
        for (int k = 0; k < 4; ++k) {
            dcol[k] = ToFixed(t.c[k].dx);
            flat = flat && dcol[k] == 0;
        }
    const bool fog = st.fog;
    const int64_t dfog = fog ? ToFixed(t.fog.dx) : 0;
    const bool alphaTest = st.alphaTest, depthWrite = st.depthWrite, wBuffer = st.wBuffer;
    const bool dither = F != Format::A8R8G8B8 && st.dither;
    const uint8_t alphaFunc = st.alphaFunc, depthFunc = st.depthFunc;
    const I alphaRef = SplatI(st.alphaRef);
    const float wScale = st.wScale, dz = t.z.dx;
    const Fast fc = t.fastColor, fa = t.fastAlpha;
    const bool modulate = fc == FastModulate || fa == FastModulate;
    VSampler vs[2];
    for (int k = 0; k < kStages; ++k)
        if (read[k]) vs[k].Init(t.tex[k]);
    const U texBits = Splat(SourceBits(fc, fa, FastTexture)),
            diffuseBits = Splat(SourceBits(fc, fa, FastDiffuse)),
            modBits = Splat(SourceBits(fc, fa, FastModulate)),
            whiteBits = Splat(SourceBits(fc, fa, FastWhite));
    const W16 fogColor = Wide(Splat(st.fogColor));
    // Without perspective the w buffer's value is the same over the whole triangle.
    const uint32_t flatDepth =
        !Persp && st.depthTest && wBuffer ? DepthOf(true, wScale, 0.0f, t.wConst) : 0;
    // Without perspective the lanes' coordinates move on by eight steps a group; along one
    // texel row, at most two texels a pixel, eight lanes read at most seventeen texels.
    I U8[2] = {}, V8[2] = {};
    bool alongRow[2] = {};
    if constexpr (!Persp)
        for (int k = 0; k < kStages; ++k) {
            if (!read[k]) continue;
            alongRow[k] =
                vs[k].usable && dvFixed[k] == 0 && duFixed[k] >= 0 && duFixed[k] <= 2 * 65536;
            U8[k] = AsI(Splat(static_cast<uint32_t>(duFixed[k] * kLanes)));
            V8[k] = AsI(Splat(static_cast<uint32_t>(dvFixed[k] * kLanes)));
        }
    const int rowEnd = t.tg->width;

    for (int r = 0; r < rowCount; ++r) {
        const int y = rows[r].y, xs = rows[r].xs, xe = rows[r].xe;
        const int n = xe - xs;
        const float fx = static_cast<float>(xs) - t.x0, fy = static_cast<float>(y) - t.y0;
        const float z0 = At(t.z, fx, fy), w0 = At(t.w, fx, fy);
        float uf[2] = {}, vf[2] = {};
        int64_t uFixed[2] = {}, vFixed[2] = {};
        for (int k = 0; k < kStages; ++k) {
            if (!read[k]) continue;
            uf[k] = At(t.u[k], fx, fy), vf[k] = At(t.v[k], fx, fy);
            if constexpr (!Persp)
                uFixed[k] = Fixed16(uf[k]) - half[k], vFixed[k] = Fixed16(vf[k]) - half[k];
        }
        int64_t col[4] = {};
        bool fits = true;
        uint32_t flatDiffuse = t.constantArgb;
        if (!t.constantColor) {
            for (int k = 0; k < 4; ++k) {
                col[k] = ToFixed(At(t.c[k], fx, fy)) + 32768;
                fits = fits && Fits32(col[k], dcol[k], n);
            }
            flatDiffuse = static_cast<uint32_t>(Clamp64(col[3])) << 24 |
                          static_cast<uint32_t>(Clamp64(col[0])) << 16 |
                          static_cast<uint32_t>(Clamp64(col[1])) << 8 |
                          static_cast<uint32_t>(Clamp64(col[2]));
        }
        int64_t fog0 = 0;
        if (fog) {
            fog0 = ToFixed(At(t.fog, fx, fy)) + 32768;
            fits = fits && Fits32(fog0, dfog, n);
        }
        if (!fits) {
            t.fallback(t, y, xs, xe);
            continue;
        }

        uint8_t* row = t.tg->color + static_cast<ptrdiff_t>(y) * t.tg->colorPitch;
        uint16_t* zrow =
            st.depthTest ? t.tg->depth + static_cast<ptrdiff_t>(y) * t.tg->depthPitch : nullptr;
        // The next row starts near one row's step down from this one (near is enough).
        int64_t uNext[2] = {}, vNext[2] = {};
        for (int k = 0; k < kStages; ++k)
            uNext[k] = uFixed[k] + duRow[k], vNext[k] = vFixed[k] + dvRow[k];
        PrefetchNextRow<F, Persp>(t, y, xs, xe, read, kStages, uNext, vNext, duFixed);
        const bool white = flat && flatDiffuse == 0xFFFFFFFFu;

        PerspWalk<kStages> walk;
        if constexpr (Persp) {
            walk.w0 = w0, walk.dw = t.w.dx;
            for (int k = 0; k < kStages; ++k)
                walk.u0[k] = uf[k], walk.du[k] = t.u[k].dx, walk.v0[k] = vf[k],
                walk.dv[k] = t.v[k].dx, walk.half[k] = half[k];
        }

        I Uc[2] = {}, Vc[2] = {};
        bool vec[2] = {};
        if constexpr (!Persp) {
            for (int k = 0; k < kStages; ++k) {
                if (!read[k]) continue;
                vec[k] = vs[k].Vector(uFixed[k], duFixed[k], vFixed[k], dvFixed[k], n + kLanes);
                Uc[k] =
                    AsI(Ramp(static_cast<uint32_t>(uFixed[k]), static_cast<uint32_t>(duFixed[k])));
                Vc[k] =
                    AsI(Ramp(static_cast<uint32_t>(vFixed[k]), static_cast<uint32_t>(dvFixed[k])));
            }
        }
        auto next = [&]() __attribute__((always_inline)) {
            if constexpr (!Persp)
                for (int k = 0; k < kStages; ++k)
                    Uc[k] = Uc[k] + U8[k], Vc[k] = Vc[k] + V8[k];
        };
        auto fetch = [&](int k, int i, int cnt) __attribute__((always_inline)) {
            int64_t u, du, v, dv;
            if constexpr (Persp) {
                u = walk.u[k], du = walk.su[k], v = walk.v[k], dv = walk.sv[k];
                if (vs[k].Vector(u, du, v, dv, kLanes - 1)) {
                    const I Ul = AsI(Ramp(static_cast<uint32_t>(u), static_cast<uint32_t>(du)));
                    const I Vl = AsI(Ramp(static_cast<uint32_t>(v), static_cast<uint32_t>(dv)));
#if RASTER_AVX2
                    U win;
                    if (FetchWindow(vs[k], Ul, Vl, u, du, v, dv, &win)) return win;
#endif
                    return FetchVector(vs[k], Ul, Vl);
                }
            } else {
                u = uFixed[k] + duFixed[k] * i, du = duFixed[k];
                v = vFixed[k] + dvFixed[k] * i, dv = dvFixed[k];
#if RASTER_AVX2
                U run;
                if (alongRow[k] && FetchRun(vs[k], Uc[k], u, du, v, &run)) return run;
                if (vec[k] && FetchWindow(vs[k], Uc[k], Vc[k], u, du, v, dv, &run)) return run;
#endif
                if (vec[k]) return FetchVector(vs[k], Uc[k], Vc[k]);
            }
            return FetchOneByOne(vs[k].s, u, du, v, dv, cnt);
        };

        // Pixels and depths are read and written eight at a time where the row goes on that far:
        // the lanes past the span write back what they read, and only this thread draws the row.
        for (int i = 0; i < n; i += kLanes, next()) {
            const int x = xs + i, cnt = std::min(kLanes, n - i);
            const int mem = x + kLanes <= rowEnd ? kLanes : cnt;
            I live = kLane < cnt;
            Fv W = SplatF(t.wConst);
            if constexpr (Persp) {
                // Pieces of the perspective walk are as long as a group.
                walk.Start(i, n - i);
                W = SplatF(walk.Wa) + SplatF(walk.sW) * kLaneF;
            }
            U depth{};
            u16x8 zold{};
            if (zrow) {
                zold = LoadN<uint16_t, u16x8>(zrow + x, mem);
                if (!Persp && wBuffer) {
                    depth = Splat(flatDepth);
                } else {
                    Fv d;
                    if (wBuffer) {
                        d = W * wScale;
                    } else {
                        const Fv fi = SplatF(static_cast<float>(i)) + kLaneF;
                        d = (SplatF(z0) + SplatF(dz) * fi) * 65535.0f;
                    }
                    // Clamped as DepthOf does: a NaN becomes 0.
                    const I above0 = d > 0.0f;
                    d = SelectF(d < 65535.0f, d, SplatF(65535.0f));
                    d = SelectF(above0, d, SplatF(0.0f));
                    depth = AsU(ConvertI(d + 0.5f));
                }
                live &= CompareV(depthFunc, AsI(depth), AsI(Widen16(zold)));
                if (!Any(live)) continue;
            }
            const U tex = read[0] ? fetch(0, i, cnt) : Splat(0xFFFFFFFFu);
            U diffuse = Splat(flatDiffuse);
            if (!flat) {
                U ch[4];
                for (int k = 0; k < 4; ++k)
                    ch[k] = Channel(AsI(Ramp(static_cast<uint32_t>(col[k] + dcol[k] * i),
                                             static_cast<uint32_t>(dcol[k]))));
                diffuse = ch[3] << 24 | ch[0] << 16 | ch[1] << 8 | ch[2];
            }
            U mod = tex;
            if (modulate && !white) mod = Narrow(Mul255(Wide(tex), Wide(diffuse)));
            U c = (tex & texBits) | (diffuse & diffuseBits) | (mod & modBits) | whiteBits;
            const U a = c >> 24;
            if (alphaTest) {
                live &= CompareV(alphaFunc, AsI(a), alphaRef);
                if (!Any(live)) continue;
            }
            if (Two || fog) {
                W16 c16 = Wide(c);
                if constexpr (Two) {
                    // The light map multiplies the colour; the alpha stays stage 0's.
                    const U lm = fetch(1, i, cnt);
                    c16 = Mul255(c16, Wide(lm | 0xFF000000u));
                }
                if (fog) {
                    const U f = Channel(AsI(
                        Ramp(static_cast<uint32_t>(fog0 + dfog * i), static_cast<uint32_t>(dfog))));
                    const U nf = 255u - f;
                    c16 = Mul255(c16, SpreadColor(f, 255)) + Mul255(fogColor, SpreadColor(nf, 0));
                }
                c = Narrow(c16);
            }
            if (zrow && depthWrite) {
                const u16x8 m = Narrow16(AsU(live));
                StoreN<uint16_t, u16x8>(zrow + x, mem, (Narrow16(depth) & m) | (zold & ~m));
            }
            I write = live;
            if constexpr (B == BlendAlpha || B == BlendAdd) {
                write &= a != 0u; // a transparent pixel leaves the destination as it is
                if (!Any(write)) continue;
                // Over opaque pixels the alpha blend gives the colour itself ((c x 255 + 128) / 255
                // is c), so a group whose written pixels are all opaque skips it.
                if (B == BlendAdd || Any(write & (a != 255u))) {
                    const U d = ReadPixels<F>(row, x, mem);
                    const W16 a16 = Spread4(a);
                    if constexpr (B == BlendAlpha) {
                        const W16 s = Wide(c) * a16 + Wide(d) * (255 - a16) + 128;
                        c = Narrow(Div255(s));
                    } else {
                        c = AddSat8(Narrow(Mul255(Wide(c), a16)), d);
                    }
                }
            }
            if (dither) c = AddSat8(c, DitherAt<F>(x, y));
            WritePixels<F>(row, x, mem, c, write);
        }
    }
}

template <Format F, int B> RowsFn PickFor(bool persp, bool two) {
    if (persp) return two ? &Span<F, B, true, true> : &Span<F, B, true, false>;
    return two ? &Span<F, B, false, true> : &Span<F, B, false, false>;
}

template <Format F> RowsFn PickForFormat(int blend, bool persp, bool two) {
    switch (blend) {
    case BlendOpaque:
        return PickFor<F, BlendOpaque>(persp, two);
    case BlendAlpha:
        return PickFor<F, BlendAlpha>(persp, two);
    case BlendAdd:
        return PickFor<F, BlendAdd>(persp, two);
    default:
        return nullptr;
    }
}

#undef RV_INLINE

} // namespace

RowsFn Pick(Format f, int blend, bool persp, bool two) {
    switch (f) {
    case Format::R5G6B5:
        return PickForFormat<Format::R5G6B5>(blend, persp, two);
    case Format::X1R5G5B5:
        return PickForFormat<Format::X1R5G5B5>(blend, persp, two);
    default:
        return PickForFormat<Format::A8R8G8B8>(blend, persp, two);
    }
}

} // namespace raster::detail::RASTER_VECTOR_NS
