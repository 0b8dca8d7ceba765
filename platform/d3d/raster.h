// The software rasterizer behind the Direct3D device: triangles in screen space, with every
// state they need captured in one record per draw. DrawTriangle reads no global, so bands of
// the target are drawn on several threads from the same draw record (see the queue below).
#pragma once

#include <cstdint>

namespace raster {

// Pixel layouts of a render target.
enum class Format : uint8_t { R5G6B5, X1R5G5B5, A8R8G8B8 };

// What a texture stage samples: one mip level as 32-bit ARGB texels.
struct Level {
    const uint32_t* texels;
    int width, height;
    int pitch; // texels from one row to the next
};
struct Texture {
    Level level[16];
    int levelCount;
    uint32_t orMask; // or-ed onto every texel: 0xFF000000 for formats without alpha
};

// Stage operations and arguments, as the device hands them over.
enum Op : uint8_t {
    OpDisable,
    OpSelect1,
    OpSelect2,
    OpModulate,
    OpModulate2x,
    OpModulate4x,
    OpAdd,
    OpAddSigned,
    OpSubtract,
    OpBlendDiffuseAlpha,
    OpBlendTextureAlpha,
    OpBlendCurrentAlpha,
};
enum Arg : uint8_t { ArgDiffuse, ArgCurrent, ArgTexture, ArgFactor, ArgSpecular };
constexpr uint8_t kArgComplement = 0x10, kArgAlphaReplicate = 0x20;
enum Filter : uint8_t { FilterPoint, FilterLinear };
enum MipFilter : uint8_t { MipNone, MipPoint, MipLinear };

struct Stage {
    uint8_t colorOp, colorArg1, colorArg2;
    uint8_t alphaOp, alphaArg1, alphaArg2;
    uint8_t minFilter, magFilter, mipFilter;
    bool wrapU, wrapV;      // false: clamp
    const Texture* texture; // null: samples as opaque white
};

enum Compare : uint8_t {
    CmpNever,
    CmpLess,
    CmpEqual,
    CmpLessEqual,
    CmpGreater,
    CmpNotEqual,
    CmpGreaterEqual,
    CmpAlways
};
enum Blend : uint8_t {
    BlendZero,
    BlendOne,
    BlendSrcColor,
    BlendInvSrcColor,
    BlendSrcAlpha,
    BlendInvSrcAlpha,
    BlendDestAlpha,
    BlendInvDestAlpha,
    BlendDestColor,
    BlendInvDestColor,
    BlendSrcAlphaSat,
};
enum Cull : uint8_t { CullNone, CullCw, CullCcw };

// Everything the pixels of one draw depend on.
struct State {
    int clipX0, clipY0, clipX1, clipY1; // the viewport within the target, right/bottom excluded
    uint8_t cull;
    bool depthTest; // false: no depth buffer reads or writes
    bool depthWrite;
    bool wBuffer; // depth is w / far instead of z
    uint8_t depthFunc;
    float wScale; // 65535 / far for the w buffer
    bool alphaTest;
    uint8_t alphaFunc, alphaRef;
    bool blend;
    uint8_t srcBlend, dstBlend;
    bool fog;
    uint32_t fogColor;
    bool dither;
    bool gouraud; // false: the first vertex's colour for the whole triangle
    uint32_t textureFactor;
    int stageCount; // stages in use: 0, 1 or 2 (the first disabled stage ends them)
    Stage stage[2];
};

struct Target {
    uint8_t* color;
    int colorPitch; // bytes
    int width, height;
    Format format;
    uint16_t* depth; // null: no depth buffer
    int depthPitch;  // elements
};

// A vertex in screen space: pixel centres are at whole coordinates.
struct Vertex {
    float x, y, z;    // z in 0..1
    float rhw;        // 1 / w
    float r, g, b, a; // 0..255
    float fog;        // 0 (all fog) .. 1 (none)
    float u[2], v[2]; // the coordinates each stage reads (the device picks the pairs)
};

// Draws one triangle with the top-left fill rule, only its rows from bandY0 up to (not
// including) bandY1. Culling by the state's cull mode happens here.
void DrawTriangle(const State& state, const Target& target, const Vertex& a, const Vertex& b,
                  const Vertex& c, int bandY0, int bandY1);

// The rows a triangle would draw (bottom excluded) with the same snapping, clipping and
// culling as DrawTriangle; false when it draws nothing at all.
bool TriangleRows(const State& state, const Target& target, const Vertex& a, const Vertex& b,
                  const Vertex& c, int* y0, int* y1);

// The span loops that draw the pixels: one pixel at a time, or eight at a time on SSE2 (every
// x86-64 processor), on AVX2 or on AVX-512. Every path draws the same bytes.
enum class SpanPath : uint8_t { OnePixel, Sse2, Avx2, Avx512 };
// The widest path this processor runs; the one in use unless SpanPathSet chose another.
SpanPath SpanPathBest();
// Sets the path of the triangles drawn from now on (queued ones are drawn first) and returns
// it; a path the processor lacks is replaced by the best one. For tests and benchmarks.
SpanPath SpanPathSet(SpanPath path);
// The path in use now.
SpanPath SpanPathCurrent();

// ---- Deferred drawing on worker threads (raster_queue.cpp) ------------------------------
// Triangles are queued in submission order and drawn at a flush in row bands spread over a
// small pool of threads; every band draws its triangles in order, so the pixels are the same
// as drawing each at once. The pool has ORVANE_RASTER_THREADS threads in all (the caller
// included; at most 16, by default the processor count up to 12); with 1 every triangle is
// drawn at once.
// Calls come from one thread only.

// Sets the state and target of the triangles queued next (both copied).
void QueueState(const State& state, const Target& target);
// Queues one triangle (drawn at once when there are no worker threads).
void QueueTriangle(const Vertex& a, const Vertex& b, const Vertex& c);
// A fill of rows y0 up to (not including) y1, columns x0 up to x1, of one surface of a
// target (its colour or its depth buffer): row y starts at base + y * pitch bytes, and each of
// its pixels (bytes 2 or 4) becomes value.
struct Fill {
    uint8_t* base;
    int pitch;
    int x0, x1, y0, y1;
    int bytes;
    uint32_t value;
};
// Queues a fill of a surface of the target, in order with the triangles drawn into it (done at
// once when there are no worker threads).
void QueueFill(const Target& target, const Fill& fill);
// Draws every queued triangle; on return the targets hold them all.
void QueueFlush();
// Flushes and joins the worker threads; the next queued triangle starts them again.
void QueueRelease();
// Threads the pool draws with now, the caller included (1 before it starts).
int QueueThreads();

// Packs an ARGB colour into a target pixel and back.
uint32_t PackColor(Format f, uint32_t argb);
uint32_t UnpackColor(Format f, uint32_t pixel);

} // namespace raster
