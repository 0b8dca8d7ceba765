// The span loops on vector units built for every x86-64 processor (SSE2).
#include "platform/d3d/raster_internal.h"

#include <cstring>
#include <emmintrin.h>

#pragma GCC diagnostic ignored "-Wpsabi"

#define RASTER_VECTOR_NS sse2
#define RASTER_AVX2 0
#include "platform/d3d/raster_vector.h"

namespace raster::detail {

RowsFn VectorSpanSse2(Format f, int blend, bool persp, bool twoStage) {
    return sse2::Pick(f, blend, persp, twoStage);
}

} // namespace raster::detail
