// Where the ground is and how dark it is: three ray tests against the floor triangles and a
// light-map look-up. They read the vertex arrays, triangle tables and light-map pixels that
// the loader keeps, never the device.
//
// The three ray tests share one scan; each keeps its own pre-tests and tolerances:
//   ground distance: straight down, the patch and triangle squares as pre-tests, upper faces
//     (counter-clockwise seen from above) only, edges excluded;
//   ray cast: any ray, the bounding spheres as pre-tests, upper faces only;
//   ground hit: straight down as the distance, edges included, either winding.
// The ground hit takes both windings because the actors' height comes from it and a floor
// triangle wound the other way is still ground to stand on; its determinant is then negative,
// so the inside tests are made on the weights' signs against |det| (the weights u / det and
// v / det are the same either way).
#include "engine/terrain.h"

#include <cmath>

namespace {

enum class RayTest { Distance, Cast, Hit };

struct RayBest {
    float t = kTerrainNoGround;
    DWORD patch = 0, triangle = 0;
    float u = 0.0f, v = 0.0f;
};

struct Vec {
    float x, y, z;
};
Vec Sub(const Vec& a, const Vec& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec Cross(const Vec& a, const Vec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(const Vec& a, const Vec& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec Position(const TerrainVertex& v) {
    return {v.x, v.y, v.z};
}

// The line through the origin along the direction meets the sphere.
bool RayNearSphere(const Vec& o, const Vec& d, const float centre[3], float radius2) {
    const Vec l = Sub(o, Vec{centre[0], centre[1], centre[2]});
    const float a = Dot(d, d), b = 2.0f * Dot(l, d), c = Dot(l, l) - radius2;
    return !(b * b - 4.0f * a * c < 0.0f);
}

bool WithinSquare(const Vec& o, float cx, float cy, float half) {
    return o.x >= cx - half && o.x <= cx + half && o.y >= cy - half && o.y <= cy + half;
}

void TriangleTest(RayTest mode, const Vec& o, const Vec& d, const Vec& v0, const Vec& v1,
                  const Vec& v2, DWORD patch, DWORD triangle, RayBest* best) {
    const Vec e1 = Sub(v1, v0), e2 = Sub(v2, v0);
    if (mode != RayTest::Hit) {
        const Vec e3 = Sub(v2, v1);
        if (e1.x * e3.y - e1.y * e3.x < 0.0f) return; // wound clockwise seen from above
    }
    const Vec p = Cross(d, e2);
    const float det = Dot(e1, p);
    switch (mode) {
    case RayTest::Distance:
        if (std::fabs(det) <= 0.0001f) return;
        break;
    case RayTest::Cast:
        if (det <= 0.0001f) return;
        break;
    case RayTest::Hit:
        if (std::fabs(det) < 0.001f) return;
        break;
    }
    const Vec tv = Sub(o, v0);
    const float u = Dot(tv, p);
    const Vec q = Cross(tv, e1);
    const float v = Dot(d, q);
    if (mode == RayTest::Hit) {
        const float s = det < 0.0f ? -1.0f : 1.0f, adet = det * s, su = u * s, sv = v * s;
        if (!(su >= 0.0f && su <= adet && sv >= 0.0f && su + sv <= adet)) return;
    } else {
        if (!(u >= 0.0f && u < det && v >= 0.0f && u + v < det)) return;
    }
    const float t = Dot(e2, q) / det;
    if (!(t >= 0.0f && t < best->t)) return;
    best->t = t;
    best->patch = patch;
    best->triangle = triangle;
    best->u = u / det;
    best->v = v / det;
}

RayBest FloorScan(RayTest mode, const Vec& o, const Vec& d) {
    RayBest best;
    const Terrain* t = pTerrain;
    if (!t || !t->m_pPatchFloor || !t->m_pVertexFloor) return best;
    for (DWORD pi = 0; pi < t->m_iFloorNum; ++pi) {
        const TerrainPatchRecord& p = t->m_pPatchFloor[pi];
        const TerrainVertexRecord& vr = t->m_pVertexFloor[pi];
        if (!vr.m_pVertex || !p.m_pIndex || p.m_iTriangleNum == 0) continue;
        if (mode == RayTest::Cast) {
            if (!RayNearSphere(o, d, p.m_vCentre, p.m_fRadius2)) continue;
        } else if (!WithinSquare(o, p.m_vCentre[0], p.m_vCentre[1], p.m_fRadius)) {
            continue;
        }
        for (DWORD k = 0; k < p.m_iTriangleNum; ++k) {
            const float* c = p.m_pTriCentre + 3 * size_t{k};
            if (mode == RayTest::Cast) {
                // A single triangle has been tested with its patch's sphere already.
                if (p.m_iTriangleNum > 1 && !RayNearSphere(o, d, c, p.m_pTriRadius2[k])) continue;
            } else if (!WithinSquare(o, c[0], c[1], p.m_pTriExtent[k])) {
                continue;
            }
            // The loader keeps only indices below the patch's vertex count.
            const DWORD* idx = p.m_pIndex + 3 * size_t{k};
            TriangleTest(mode, o, d, Position(vr.m_pVertex[idx[0]]), Position(vr.m_pVertex[idx[1]]),
                         Position(vr.m_pVertex[idx[2]]), pi, k, &best);
        }
    }
    return best;
}

} // namespace

float TerrainGetGroundDistance(float x, float y, float z) {
    return FloorScan(RayTest::Distance, Vec{x, y, z}, Vec{0.0f, 0.0f, -1.0f}).t;
}

float TerrainRayCast(float ox, float oy, float oz, float dx, float dy, float dz) {
    return FloorScan(RayTest::Cast, Vec{ox, oy, oz}, Vec{dx, dy, dz}).t;
}

void TerrainGetGroundHit(float x, float y, float z, float* distance, DWORD* patch, DWORD* triangle,
                         float* u, float* v) {
    const RayBest best = FloorScan(RayTest::Hit, Vec{x, y, z}, Vec{0.0f, 0.0f, -1.0f});
    if (distance) *distance = best.t;
    if (patch) *patch = best.patch;
    if (triangle) *triangle = best.triangle;
    if (u) *u = best.u;
    if (v) *v = best.v;
}

int TerrainGetLightAt(DWORD patch, DWORD triangle, float u, float v) {
    const Terrain* t = pTerrain;
    if (!t || !t->m_bLightMapSlotUsed || !t->m_pLightMapPixels) return 0;
    if (t->m_iLightMapSlot < 0 || t->m_iLightMapSlot >= kTerrainSlots) return 0;
    const TerrainTextureSlot& s = t->m_aTexture[t->m_iLightMapSlot];
    if (s.m_dwFormat != D3DFMT_A8R8G8B8 || s.m_dwWidth == 0 || s.m_dwHeight == 0) return 0;
    if (!t->m_pPatchFloor || !t->m_pVertexFloor || patch >= t->m_iFloorNum) return 0;
    const TerrainPatchRecord& p = t->m_pPatchFloor[patch];
    const TerrainVertexRecord& vr = t->m_pVertexFloor[patch];
    if (triangle >= p.m_iTriangleNum || !p.m_pIndex || !vr.m_pVertex) return 0;
    const DWORD* idx = p.m_pIndex + 3 * size_t{triangle};
    const TerrainVertex &l0 = vr.m_pVertex[idx[0]], &l1 = vr.m_pVertex[idx[1]],
                        &l2 = vr.m_pVertex[idx[2]];
    const float w0 = 1.0f - u - v;
    const float lu = w0 * l0.u2 + u * l1.u2 + v * l2.u2;
    const float lv = w0 * l0.v2 + u * l1.v2 + v * l2.v2;
    const float fx = static_cast<float>(s.m_dwWidth - 1) * lu;
    const float fy = static_cast<float>(s.m_dwHeight - 1) * lv;
    // Truncated toward zero the place must land on a pixel; the map does not wrap. The test is
    // made on the floats so that no value out of an int's range (or NaN) is ever converted.
    if (!(fx > -1.0f && fx < static_cast<float>(s.m_dwWidth))) return 0;
    if (!(fy > -1.0f && fy < static_cast<float>(s.m_dwHeight))) return 0;
    const DWORD x = static_cast<DWORD>(static_cast<int>(fx));
    const DWORD y = static_cast<DWORD>(static_cast<int>(fy));
    if (x >= s.m_dwWidth || y >= s.m_dwHeight) return 0;
    const DWORD blue = t->m_pLightMapPixels[size_t{y} * s.m_dwWidth + x] & 0xFFu;
    return 765 - 3 * static_cast<int>(blue);
}
