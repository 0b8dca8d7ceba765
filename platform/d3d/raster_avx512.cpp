// The span loops on vector units built for processors with AVX-512 (F, BW and VL; chosen at
// run time: see SpanPathBest): the AVX2 loops with each pixel group's 16-bit channel
// arithmetic (filtering, modulation, fog, blending) in one 512-bit register instead of two.
// Everything this file includes is declared before the instruction set is switched on, so no
// shared inline function gets a copy that needs AVX-512. The instruction set brings fused
// multiply-adds, which round differently from the one-pixel spans: the build compiles this
// file with contraction off (platform/CMakeLists.txt).
#include "platform/d3d/raster_internal.h"

#include <cstring>
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,avx512f,avx512bw,avx512vl"))),          \
                             apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,avx512f,avx512bw,avx512vl")
#endif
#pragma GCC diagnostic ignored "-Wpsabi"
// GCC 12 takes the deliberately undefined upper halves inside its own AVX-512 intrinsics for
// uninitialised values.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#define RASTER_VECTOR_NS avx512
#define RASTER_AVX2 1
#define RASTER_AVX512 1
#include "platform/d3d/raster_vector.h"

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace raster::detail {

RowsFn VectorSpanAvx512(Format f, int blend, bool persp, bool twoStage) {
    return avx512::Pick(f, blend, persp, twoStage);
}

} // namespace raster::detail
