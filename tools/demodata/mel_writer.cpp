// The map mesh file writer.
#include "tools/demodata/mel_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace melwriter {

namespace {

// Shifting gives the low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02
// 01.
void Put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutF(std::string& s, float f) {
    uint32_t v;
    memcpy(&v, &f, 4);
    Put32(s, v);
}

struct Box {
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    bool any = false;
    void Add(const TerrainVertex& v) {
        const float p[3] = {v.x, v.y, v.z};
        for (int k = 0; k < 3; ++k) {
            // The first point replaces the initial zeros; merging with them would stretch a box of
            // far-off points back to the origin. A box that got no point stays all zero.
            lo[k] = any ? std::min(lo[k], p[k]) : p[k];
            hi[k] = any ? std::max(hi[k], p[k]) : p[k];
        }
        any = true;
    }
    float Centre(int k) const { return 0.5f * (lo[k] + hi[k]); }
};

float Square(float v) {
    return v * v;
}

void PatchPut(std::string& out, const Patch& p) {
    // These eight words, the two counts, three patch words and five floats make 32 + 8 + 12 + 20 =
    // 72 bytes, which must stay equal to kPatchHeadBytes.
    for (int i = 0; i < 8; ++i)
        Put32(out, 0);
    Put32(out, p.vertexCount.value_or(static_cast<uint32_t>(p.vertices.size())));
    Put32(out, p.triangleCount.value_or(static_cast<uint32_t>(p.triangles.size())));

    Box box;
    for (const TerrainVertex& v : p.vertices)
        box.Add(v);
    // Half the box's diagonal: a flat box of 6 x 8 gives radius 5.
    const float radius =
        0.5f * std::sqrt(Square(box.hi[0] - box.lo[0]) + Square(box.hi[1] - box.lo[1]) +
                         Square(box.hi[2] - box.lo[2]));
    const std::array<float, 4> sphere = p.sphere.value_or(
        std::array<float, 4>{box.Centre(0), box.Centre(1), box.Centre(2), radius});
    Put32(out, p.texture);
    Put32(out, p.flags);
    Put32(out, p.alphaTested);
    for (int k = 0; k < 4; ++k)
        PutF(out, sphere[k]);
    // Squared from the sphere chosen above, so an overridden radius and its square still agree.
    PutF(out, sphere[3] * sphere[3]);

    for (const TerrainVertex& v : p.vertices) {
        const size_t at = out.size();
        out.resize(at + kVertexBytes);
        // The vertex goes out as its memory image, so TerrainVertex's field order and size are
        // part of the file format.
        memcpy(&out[at], &v, kVertexBytes);
    }
    for (const auto& t : p.triangles) {
        Box tb;
        // An index beyond the vertices is skipped for the bounds only; it is still written below,
        // so a test can store a bad one.
        for (uint32_t i : t)
            if (i < p.vertices.size()) tb.Add(p.vertices[i]);
        // This takes a second pass because the centre is known only once all corners are in the
        // box. Corners (0,0,0), (2,0,0) and (2,2,0) give centre (1,1,0), squared radius 2 and half
        // side 1.
        float r2 = 0;
        for (uint32_t i : t)
            if (i < p.vertices.size()) {
                const TerrainVertex& v = p.vertices[i];
                r2 = std::max(r2, Square(v.x - tb.Centre(0)) + Square(v.y - tb.Centre(1)) +
                                      Square(v.z - tb.Centre(2)));
            }
        for (int k = 0; k < 3; ++k)
            PutF(out, tb.Centre(k));
        PutF(out,
             p.triangleExtent.value_or(0.5f * std::max(tb.hi[0] - tb.lo[0], tb.hi[1] - tb.lo[1])));
        PutF(out, p.triangleRadius2.value_or(r2));
        for (uint32_t i : t)
            Put32(out, i);
    }
}

} // namespace

// The file holds no offsets, so a reader finds each part by walking the counts and name lengths;
// the order header, names, floor, layer must not change.
std::string MelBytes(const Mesh& mesh) {
    std::string out;
    Put32(out, 0);
    Put32(out, mesh.textureCount.value_or(static_cast<uint32_t>(mesh.textures.size())));
    Put32(out, mesh.floorCount.value_or(static_cast<uint32_t>(mesh.floor.size())));
    Put32(out, mesh.layerCount.value_or(static_cast<uint32_t>(mesh.layer.size())));
    for (uint32_t r : mesh.reserved)
        Put32(out, r);
    for (const TextureName& n : mesh.textures) {
        // Names carry no terminator, just this length. The cast keeps the bits of a negative
        // override: -1 is written as FF FF FF FF.
        Put32(out, static_cast<uint32_t>(n.length.value_or(static_cast<int32_t>(n.path.size()))));
        out += n.path;
    }
    for (const Patch& p : mesh.floor)
        PatchPut(out, p);
    for (const Patch& p : mesh.layer)
        PatchPut(out, p);
    return out;
}

Patch GridPatch(float x0, float y0, float size, int quads,
                const std::function<float(float, float)>& height, float lightScale) {
    Patch p;
    // One more vertex than cells per side; quads must be at least 1, since the step divides by it.
    // With 2 quads and size 8 the step is 4, giving 9 vertices and 8 triangles.
    const int n = quads + 1;
    const float step = size / static_cast<float>(quads);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            TerrainVertex v{};
            v.x = x0 + step * static_cast<float>(i);
            v.y = y0 + step * static_cast<float>(j);
            v.z = height(v.x, v.y);
            // The normal points straight up even where the height function slopes.
            v.nz = 1.0f;
            v.u = static_cast<float>(i) / static_cast<float>(quads);
            v.v = static_cast<float>(j) / static_cast<float>(quads);
            // Taken from the map position, so neighbouring patches with the same scale agree along
            // a shared edge, while u and v start again at 0 in each patch.
            v.u2 = v.x * lightScale;
            v.v2 = v.y * lightScale;
            p.vertices.push_back(v);
        }
    for (int j = 0; j < quads; ++j)
        for (int i = 0; i < quads; ++i) {
            // Relies on the vertices being stored row by row: with 2 quads, n is 3 and cell i = 1,
            // j = 0 has a = 1, b = 2, c = 4, d = 5.
            const uint32_t a = static_cast<uint32_t>(j * n + i), b = a + 1,
                           c = a + static_cast<uint32_t>(n), d = c + 1;
            // x to the right and y up, seen from above: a b d and a d c turn left.
            p.triangles.push_back({a, b, d});
            p.triangles.push_back({a, d, c});
        }
    return p;
}

Patch FlatPatch(float x0, float y0, float size, int quads, float z, float lightScale) {
    return GridPatch(
        x0, y0, size, quads, [z](float, float) { return z; }, lightScale);
}

} // namespace melwriter
