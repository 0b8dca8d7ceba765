// The span loops on vector units built for processors with AVX2 (chosen at run time: see
// SpanPathBest). Everything this file includes is declared before the instruction set is
// switched on, so no shared inline function gets a copy that needs AVX2.
#include "platform/d3d/raster_internal.h"

#include <cstring>
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
#pragma GCC diagnostic ignored "-Wpsabi"

#define RASTER_VECTOR_NS avx2
#define RASTER_AVX2 1
#include "platform/d3d/raster_vector.h"

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace raster::detail {

RowsFn VectorSpanAvx2(Format f, int blend, bool persp, bool twoStage) {
    return avx2::Pick(f, blend, persp, twoStage);
}

} // namespace raster::detail
