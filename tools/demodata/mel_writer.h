// The map mesh file ("Map\<file>.mel"): the one writer that the tests and the demo data both
// use. It writes what it is given, little-endian, and works out the bounding squares and
// spheres that the client's culling and ground queries rely on; the overrides let a test
// write a file whose counts or lengths lie.
#pragma once

#include "engine/vertex.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace melwriter {

// One name of the texture list: the path as stored (the client keeps only its file name).
struct TextureName {
    std::string path;
    std::optional<int32_t> length; // written in place of the path's length when set
    TextureName(const char* p) : path(p) {}
    TextureName(std::string p, std::optional<int32_t> n = std::nullopt)
        : path(std::move(p)), length(n) {}
};

struct Patch {
    uint32_t texture = 0; // slot in the texture list; 65535 for none
    uint32_t flags = 0;   // written for floor patches and second-layer ones alike
    uint32_t alphaTested = 0;
    std::vector<TerrainVertex> vertices;
    std::vector<std::array<uint32_t, 3>> triangles; // indices into this patch's vertices
    // Written in block A in place of the real counts when set; the records written are
    // still the real ones.
    std::optional<uint32_t> vertexCount, triangleCount;
    // Written in place of the worked-out bounds when set: the patch's sphere (centre x, y, z
    // and radius), and every triangle's half side and squared radius.
    std::optional<std::array<float, 4>> sphere;
    std::optional<float> triangleExtent, triangleRadius2;
};

struct Mesh {
    std::vector<TextureName> textures;
    std::vector<Patch> floor, layer;
    uint32_t reserved[6] = {}; // header words 4 to 9
    // Written in the header in place of the real counts when set.
    std::optional<uint32_t> textureCount, floorCount, layerCount;
};

// The file's bytes. Each patch's sphere is the one around its vertices' bounding box (so its
// radius also covers the patch's x-y square, which the ground test uses as centre +- radius);
// each triangle's centre is its bounding box's centre, its half side the larger half side of
// its x-y box, and its squared radius that of the farthest vertex from the centre.
std::string MelBytes(const Mesh& mesh);

// The byte sizes of the file's parts.
constexpr size_t kHeaderBytes = 40;
constexpr size_t kPatchHeadBytes = 72; // block A and block B
constexpr size_t kVertexBytes = 40;
constexpr size_t kTriangleBytes = 32;

// A square patch of quads x quads cells from (x0, y0) to (x0 + size, y0 + size), heights from
// the function, both triangles of each cell wound counter-clockwise seen from above; texture
// coordinates 0..1 across the patch and light-map coordinates (x, y) x lightScale.
Patch GridPatch(float x0, float y0, float size, int quads,
                const std::function<float(float, float)>& height, float lightScale);
// The same, flat at height z.
Patch FlatPatch(float x0, float y0, float size, int quads, float z, float lightScale);

} // namespace melwriter
