// The vertex stage of the device: reads the vertex format, transforms, lights and fogs the
// vertices, assembles lists, strips and fans, clips against the near and far planes (and a
// wide guard band around the screen), and queues screen-space triangles for the rasterizer.
#include "platform/d3d/d3d_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Triangles reaching past this many half-viewports beside the screen are cut, so that the
// rasterizer's fixed-point coordinates always fit; closer ones are only scissored.
constexpr float kGuard = 16.0f;
// Smallest clip-space w a vertex may have and still be divided by; it keeps the rhw computed in
// Project positive and no larger than about a million.
constexpr float kMinW = 1e-6f;

// One bit for each clip plane. Clip walks the bits from 1 up to kOutW by shifting, so the plane
// bits must stay consecutive, with kOutInvalid above them because it has no plane to cut against.
enum : uint32_t {
    kOutNear = 1,
    kOutFar = 2,
    kOutLeft = 4,
    kOutRight = 8,
    kOutBottom = 16,
    kOutTop = 32,
    kOutW = 64,
    kOutInvalid = 128, // never drawn (a pre-transformed vertex without a usable rhw)
};

// Byte offsets of the optional fields inside one vertex; -1 marks a field the format lacks, and
// readers must test for it before loading.
struct Layout {
    bool pretransformed;
    int normal = -1, diffuse = -1, specular = -1, tex = -1;
    int texCount = 0;
};

// The tests run in the order the fields lie in memory, each moving the offset past its field, so
// they can't be reordered. An untransformed vertex with normal, diffuse and one texture set gives
// normal 12, diffuse 24 and tex 28.
Layout LayoutOf(DWORD fvf) {
    Layout l;
    l.pretransformed = (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
    int off = l.pretransformed ? 16 : 12;
    if (fvf & D3DFVF_NORMAL) l.normal = off, off += 12;
    if (fvf & D3DFVF_PSIZE) off += 4;
    if (fvf & D3DFVF_DIFFUSE) l.diffuse = off, off += 4;
    if (fvf & D3DFVF_SPECULAR) l.specular = off, off += 4;
    l.texCount = static_cast<int>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    if (l.texCount > 0) l.tex = off;
    return l;
}

// Copying the bytes avoids any demand on the alignment of the caller's vertex data, whose stride
// need not be a multiple of four.
float LoadF(const uint8_t* p) {
    float f;
    memcpy(&f, p, 4);
    return f;
}
uint32_t LoadU(const uint8_t* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

float Clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// Tests the position before the divide, where the visible depth range is 0 to w. With w = 2 the
// guard limit is 32, so x = 40 sets kOutRight while x = 20 sets nothing, although it lies beside
// the screen.
uint32_t Outcode(const D3DClipVertex& v) {
    uint32_t o = 0;
    if (v.z < 0.0f) o |= kOutNear;
    if (v.z > v.w) o |= kOutFar;
    const float g = kGuard * v.w;
    if (v.x < -g) o |= kOutLeft;
    if (v.x > g) o |= kOutRight;
    if (v.y < -g) o |= kOutBottom;
    if (v.y > g) o |= kOutTop;
    if (!(v.w > kMinW)) o |= kOutW;
    return o;
}

// Signed distance to one plane, zero or more on the kept side. The formulas must agree with the
// tests in Outcode, and each is linear in the vertex so that Clip can find a crossing by simple
// proportion.
float PlaneDistance(const D3DClipVertex& v, uint32_t plane) {
    const float g = kGuard * v.w;
    switch (plane) {
    case kOutNear:
        return v.z;
    case kOutFar:
        return v.w - v.z;
    case kOutLeft:
        return v.x + g;
    case kOutRight:
        return g - v.x;
    case kOutBottom:
        return v.y + g;
    case kOutTop:
        return g - v.y;
    default:
        return v.w - kMinW;
    }
}

// Blends in clip space, before the divide by w, so colours, fog and texture coordinates stay
// correct in perspective. The outcode is cleared, not recomputed, because Clip goes by the plane
// mask it was given.
D3DClipVertex Lerp(const D3DClipVertex& a, const D3DClipVertex& b, float t) {
    D3DClipVertex r;
    r.x = a.x + (b.x - a.x) * t;
    r.y = a.y + (b.y - a.y) * t;
    r.z = a.z + (b.z - a.z) * t;
    r.w = a.w + (b.w - a.w) * t;
    r.r = a.r + (b.r - a.r) * t;
    r.g = a.g + (b.g - a.g) * t;
    r.b = a.b + (b.b - a.b) * t;
    r.a = a.a + (b.a - a.a) * t;
    r.fog = a.fog + (b.fog - a.fog) * t;
    for (int s = 0; s < 2; ++s) {
        r.u[s] = a.u[s] + (b.u[s] - a.u[s]) * t;
        r.v[s] = a.v[s] + (b.v[s] - a.v[s]) * t;
    }
    r.outcode = 0;
    return r;
}

// Needs w above zero, which a zero outcode or a finished Clip ensures. Clip y points up and screen
// y down, hence the minus: in a 640 by 480 viewport at the origin, x/w = 0.5 and y/w = 0.5 land at
// 480, 120.
raster::Vertex Project(const D3DDrawState& s, const D3DClipVertex& c) {
    raster::Vertex v;
    const float rhw = 1.0f / c.w;
    v.x = s.vpX + (1.0f + c.x * rhw) * s.vpWidth * 0.5f;
    v.y = s.vpY + (1.0f - c.y * rhw) * s.vpHeight * 0.5f;
    v.z = s.vpMinZ + c.z * rhw * (s.vpMaxZ - s.vpMinZ);
    v.rhw = rhw;
    v.r = c.r, v.g = c.g, v.b = c.b, v.a = c.a;
    v.fog = c.fog;
    for (int k = 0; k < 2; ++k)
        v.u[k] = c.u[k], v.v[k] = c.v[k];
    return v;
}

// No divide and no viewport here: the w field of a pre-transformed vertex already holds rhw.
raster::Vertex AsScreen(const D3DClipVertex& c) {
    raster::Vertex v;
    v.x = c.x, v.y = c.y, v.z = c.z, v.rhw = c.w;
    v.r = c.r, v.g = c.g, v.b = c.b, v.a = c.a;
    v.fog = c.fog;
    for (int k = 0; k < 2; ++k)
        v.u[k] = c.u[k], v.v[k] = c.v[k];
    return v;
}

// Splits an ARGB value into red, green, blue, alpha order, scaled to 0..1 to match the material
// colours it may replace.
void ColorFloats(uint32_t c, float out[4]) {
    out[0] = ((c >> 16) & 255) / 255.0f;
    out[1] = ((c >> 8) & 255) / 255.0f;
    out[2] = (c & 255) / 255.0f;
    out[3] = (c >> 24) / 255.0f;
}

// Direct3D's lighting of one vertex: emissive, plus ambient times the ambient state, plus
// for every light its ambient and its diffuse by the angle, each channel cut to 0..1.
void LightVertex(const D3DDrawState& s, const uint8_t* v, const Layout& l, D3DClipVertex* out) {
    float md[4] = {s.material.Diffuse.r, s.material.Diffuse.g, s.material.Diffuse.b,
                   s.material.Diffuse.a};
    float ma[4] = {s.material.Ambient.r, s.material.Ambient.g, s.material.Ambient.b,
                   s.material.Ambient.a};
    float me[4] = {s.material.Emissive.r, s.material.Emissive.g, s.material.Emissive.b,
                   s.material.Emissive.a};
    // A vertex colour replaces a material colour only when the source state names it and the
    // vertex carries it; otherwise the material value loaded above stays.
    if (s.colorVertex) {
        float c1[4], c2[4];
        const bool has1 = l.diffuse >= 0, has2 = l.specular >= 0;
        if (has1) ColorFloats(LoadU(v + l.diffuse), c1);
        if (has2) ColorFloats(LoadU(v + l.specular), c2);
        auto pick = [&](DWORD source, float* dst) {
            if (source == D3DMCS_COLOR1 && has1) memcpy(dst, c1, sizeof c1);
            if (source == D3DMCS_COLOR2 && has2) memcpy(dst, c2, sizeof c2);
        };
        pick(s.diffuseSource, md);
        pick(s.ambientSource, ma);
        pick(s.emissiveSource, me);
    }
    // Without a normal this stays zero, so every light's diffuse term vanishes while the ambient
    // and emissive terms remain.
    float n[3] = {0.0f, 0.0f, 0.0f};
    if (l.normal >= 0) {
        const float nx = LoadF(v + l.normal), ny = LoadF(v + l.normal + 4),
                    nz = LoadF(v + l.normal + 8);
        // Multiplying by the inverse transpose keeps normals perpendicular to their surface under
        // uneven scaling, but can change their length, which the normalize state corrects.
        for (int j = 0; j < 3; ++j)
            n[j] = nx * s.normal[0][j] + ny * s.normal[1][j] + nz * s.normal[2][j];
        if (s.normalize) {
            float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            if (len > 0.0f) n[0] /= len, n[1] /= len, n[2] /= len;
        }
    }
    float c[3];
    for (int k = 0; k < 3; ++k)
        c[k] = me[k] + ma[k] * s.ambient[k];
    for (int i = 0; i < s.lightCount; ++i) {
        const D3DDrawState::Light& L = s.lights[i];
        float d = n[0] * L.toLight[0] + n[1] * L.toLight[1] + n[2] * L.toLight[2];
        // A light behind the surface adds no diffuse and must not subtract from the sum; its
        // ambient part below still counts.
        if (d < 0.0f) d = 0.0f;
        for (int k = 0; k < 3; ++k)
            c[k] += ma[k] * L.ambient[k] + md[k] * L.diffuse[k] * d;
    }
    // The cut comes after all lights are summed, then the result is scaled to 0..255, the range
    // the unlit path also produces. Alpha comes from the diffuse colour alone, untouched by the
    // lights.
    out->r = Clamp01(c[0]) * 255.0f;
    out->g = Clamp01(c[1]) * 255.0f;
    out->b = Clamp01(c[2]) * 255.0f;
    out->a = Clamp01(md[3]) * 255.0f;
}

// Takes the untransformed position and returns the share of the vertex's own colour that remains:
// 1 is no fog, 0 is full fog.
float FogFactor(const D3DDrawState& s, float x, float y, float z) {
    const float vx = x * s.wv[0][0] + y * s.wv[1][0] + z * s.wv[2][0] + s.wv[3][0];
    const float vy = x * s.wv[0][1] + y * s.wv[1][1] + z * s.wv[2][1] + s.wv[3][1];
    const float vz = x * s.wv[0][2] + y * s.wv[1][2] + z * s.wv[2][2] + s.wv[3][2];
    // Range fog measures the true distance from the eye; otherwise the view depth alone is used,
    // without its sign.
    const float d = s.rangeFog ? std::sqrt(vx * vx + vy * vy + vz * vz) : std::fabs(vz);
    switch (s.fogMode) {
    case D3DFOG_LINEAR:
        // Equal start and end would divide by zero below, so the ramp becomes a hard step at that
        // distance. Normally start 10, end 50 and distance 20 give 30 / 40 = 0.75.
        if (s.fogEnd == s.fogStart) return d < s.fogEnd ? 1.0f : 0.0f;
        return Clamp01((s.fogEnd - d) / (s.fogEnd - s.fogStart));
    case D3DFOG_EXP:
        return Clamp01(std::exp(-s.fogDensity * d));
    case D3DFOG_EXP2: {
        const float e = s.fogDensity * d;
        return Clamp01(std::exp(-e * e));
    }
    default:
        return 1.0f;
    }
}

// Each set is two floats, so set 1 begins 8 bytes after the first. Both stages may read the same
// set, and one naming a set the vertex lacks gets zeros.
void ReadTexCoords(const D3DDrawState& s, const uint8_t* v, const Layout& l, D3DClipVertex* out) {
    for (int st = 0; st < 2; ++st) {
        const int set = s.texCoordIndex[st];
        if (set < l.texCount) {
            out->u[st] = LoadF(v + l.tex + 8 * set);
            out->v[st] = LoadF(v + l.tex + 8 * set + 4);
        } else {
            out->u[st] = out->v[st] = 0.0f;
        }
    }
}

void TransformVertex(const D3DDrawState& s, const uint8_t* v, const Layout& l, D3DClipVertex* out) {
    const float x = LoadF(v), y = LoadF(v + 4), z = LoadF(v + 8);
    // Positions are row vectors with an implied fourth component of 1, so row 3 of the matrix
    // holds the translation.
    const float(*m)[4] = s.wvp;
    out->x = x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0];
    out->y = x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1];
    out->z = x * m[0][2] + y * m[1][2] + z * m[2][2] + m[3][2];
    out->w = x * m[0][3] + y * m[1][3] + z * m[2][3] + m[3][3];
    if (s.lighting) {
        LightVertex(s, v, l, out);
    } else {
        const uint32_t c = l.diffuse >= 0 ? LoadU(v + l.diffuse) : 0xFFFFFFFFu;
        out->r = static_cast<float>((c >> 16) & 255);
        out->g = static_cast<float>((c >> 8) & 255);
        out->b = static_cast<float>(c & 255);
        out->a = static_cast<float>(c >> 24);
    }
    out->fog = s.fog ? FogFactor(s, x, y, z) : 1.0f;
    ReadTexCoords(s, v, l, out);
    // Comparisons with NaN are false, so a NaN x would pass both side tests in Outcode and look
    // inside. Such vertices are marked invalid instead of being classified.
    const bool finite = std::isfinite(out->x) && std::isfinite(out->y) && std::isfinite(out->z) &&
                        std::isfinite(out->w);
    out->outcode = finite ? Outcode(*out) : static_cast<uint32_t>(kOutInvalid);
}

// A pre-transformed vertex: screen position and rhw as given; the fog factor is the
// specular alpha when the vertex has one.
void ScreenVertex(const D3DDrawState& s, const uint8_t* v, const Layout& l, D3DClipVertex* out) {
    out->x = LoadF(v);
    out->y = LoadF(v + 4);
    out->z = LoadF(v + 8);
    out->w = LoadF(v + 12);
    const uint32_t c = l.diffuse >= 0 ? LoadU(v + l.diffuse) : 0xFFFFFFFFu;
    out->r = static_cast<float>((c >> 16) & 255);
    out->g = static_cast<float>((c >> 8) & 255);
    out->b = static_cast<float>(c & 255);
    out->a = static_cast<float>(c >> 24);
    out->fog = l.specular >= 0 ? (LoadU(v + l.specular) >> 24) / 255.0f : 1.0f;
    ReadTexCoords(s, v, l, out);
    // Pre-transformed vertices get outcode 0 or kOutInvalid and so don't reach Clip; this bound on
    // x and y stands in for the guard band.
    const bool usable = std::isfinite(out->x) && std::isfinite(out->y) && std::isfinite(out->w) &&
                        out->w > 0.0f && std::fabs(out->x) < 1e6f && std::fabs(out->y) < 1e6f;
    out->outcode = usable ? 0u : static_cast<uint32_t>(kOutInvalid);
}

// Works on the arrays filled by D3DDrawExecute, which must not be resized while triangles are
// being assembled.
struct Assembler {
    const D3DDrawState& s;
    D3DDrawScratch* scratch;
    bool pretransformed;

    void Triangle(uint32_t ia, uint32_t ib, uint32_t ic) {
        const D3DClipVertex* cv = scratch->clip.data();
        const uint32_t oa = cv[ia].outcode, ob = cv[ib].outcode, oc = cv[ic].outcode;
        // This test comes first because an invalid vertex has no usable position to cut against;
        // one is enough to drop the whole triangle.
        if ((oa | ob | oc) & kOutInvalid) return;
        if (oa & ob & oc) return; // wholly outside one plane
        const raster::Vertex* sv = scratch->screen.data();
        // With all three corners inside, the screen vertices projected earlier are shared between
        // neighbouring triangles instead of being computed again.
        if ((oa | ob | oc) == 0) {
            raster::QueueTriangle(sv[ia], sv[ib], sv[ic]);
            return;
        }
        Clip(cv[ia], cv[ib], cv[ic], oa | ob | oc);
    }

    // Cuts the polygon by one plane after another, feeding each result to the next. Only the
    // planes some corner lies outside are visited, since cutting can't push a point beyond a plane
    // that all corners satisfied.
    void Clip(const D3DClipVertex& a, const D3DClipVertex& b, const D3DClipVertex& c,
              uint32_t planes) {
        // Two buffers take turns as input and output. A convex polygon gains at most one corner
        // per plane, so three corners and seven planes give at most ten, within the 16 slots.
        D3DClipVertex buf[2][16];
        int n = 3;
        buf[0][0] = a, buf[0][1] = b, buf[0][2] = c;
        int cur = 0;
        for (uint32_t plane = 1; plane <= kOutW; plane <<= 1) {
            if (!(planes & plane)) continue;
            const D3DClipVertex* in = buf[cur];
            D3DClipVertex* out = buf[cur ^ 1];
            int m = 0;
            for (int i = 0; i < n; ++i) {
                const D3DClipVertex& p = in[i];
                const D3DClipVertex& q = in[(i + 1) % n];
                const float dp = PlaneDistance(p, plane), dq = PlaneDistance(q, plane);
                // Each kept corner is written before the crossing on its outgoing edge, which
                // preserves the corner order and so the winding.
                if (dp >= 0.0f) out[m++] = p;
                // The two distances lie on opposite sides, so dp - dq can't be zero. For the near
                // plane with z going from -1 to 3, t = -1 / (-1 - 3) = 0.25, and the new z is -1 +
                // 4 * 0.25 = 0.
                if ((dp >= 0.0f) != (dq >= 0.0f) && m < 16) out[m++] = Lerp(p, q, dp / (dp - dq));
            }
            n = m;
            cur ^= 1;
            if (n < 3) return;
        }
        // Projection waits until every cut is done, because a corner outside the w plane could not
        // be divided before.
        raster::Vertex v[16];
        for (int i = 0; i < n; ++i)
            v[i] = Project(s, buf[cur][i]);
        // The polygon is convex, so a fan from corner 0 covers it: five corners give 0 1 2, 0 2 3
        // and 0 3 4.
        for (int i = 1; i + 1 < n; ++i)
            raster::QueueTriangle(v[0], v[i], v[i + 1]);
    }
};

} // namespace

// Processes each vertex of the range once, then builds triangles from the results, so shared
// corners cost nothing extra. The vertices pointer refers to vertex 0 of the buffer, not to
// firstVertex; null indices mean consecutive vertices.
void D3DDrawExecute(const D3DDrawState& s, D3DPRIMITIVETYPE type, UINT count,
                    const uint8_t* vertices, UINT stride, UINT firstVertex, UINT vertexCount,
                    const void* indices, int indexBytes, D3DDrawScratch* scratch) {
    const Layout l = LayoutOf(s.fvf);
    raster::State rs = s.raster;
    // Pre-transformed vertices carry their own fog factor, or none.
    if (l.pretransformed && l.specular < 0) rs.fog = false;

    scratch->clip.resize(vertexCount);
    scratch->screen.resize(vertexCount);
    for (UINT k = 0; k < vertexCount; ++k) {
        const uint8_t* v = vertices + static_cast<size_t>(firstVertex + k) * stride;
        D3DClipVertex& c = scratch->clip[k];
        if (l.pretransformed) {
            ScreenVertex(s, v, l, &c);
            scratch->screen[k] = AsScreen(c);
        } else {
            TransformVertex(s, v, l, &c);
            // Vertices outside a plane get no screen position, and their entry may hold an older
            // draw's value; Triangle reads these entries only when all three outcodes are zero.
            if (c.outcode == 0) scratch->screen[k] = Project(s, c);
        }
    }

    // The rasterizer keeps its own copies of both: the draw's triangles may be drawn later.
    raster::QueueState(rs, s.target);
    Assembler as{s, scratch, l.pretransformed};
    const uint16_t* i16 = static_cast<const uint16_t*>(indices);
    const uint32_t* i32 = static_cast<const uint32_t*>(indices);
    // The vertex the n-th corner names, relative to the first transformed one; false when it
    // lies outside the range that was transformed.
    auto corner = [&](UINT n, uint32_t* out) {
        // Unindexed corners already count from firstVertex, while an index counts from vertex 0
        // and is shifted. With firstVertex 100 and vertexCount 50, index 120 becomes 20, and 99
        // and 150 are refused.
        uint64_t k = n;
        if (indices) {
            const uint64_t index = indexBytes == 2 ? i16[n] : i32[n];
            if (index < firstVertex) return false;
            k = index - firstVertex;
        }
        if (k >= vertexCount) return false;
        *out = static_cast<uint32_t>(k);
        return true;
    };
    for (UINT t = 0; t < count; ++t) {
        UINT n0, n1, n2;
        if (type == D3DPT_TRIANGLELIST) {
            n0 = 3 * t, n1 = 3 * t + 1, n2 = 3 * t + 2;
        } else if (type == D3DPT_TRIANGLESTRIP) {
            // Every second triangle of a strip is turned round to keep the winding.
            if (t & 1)
                n0 = t + 1, n1 = t, n2 = t + 2;
            else
                n0 = t, n1 = t + 1, n2 = t + 2;
        } else {
            // Any type other than list or strip is assembled as a fan around corner 0.
            n0 = 0, n1 = t + 1, n2 = t + 2;
        }
        uint32_t a, b, c;
        // A corner outside the range loses just this triangle; the rest of the draw goes on.
        if (!corner(n0, &a) || !corner(n1, &b) || !corner(n2, &c)) continue;
        as.Triangle(a, b, c);
    }
}
