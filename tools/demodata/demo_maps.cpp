// The demo maps' layout, meshes, textures and light maps.
#include "tools/demodata/demo_maps.h"

#include "tools/demodata/demodata.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using melwriter::Patch;
using melwriter::TextureName;

// Turns world units into light-map texture coordinates: x = 128 becomes 0.5.
constexpr float kLightScale = 1.0f / kDemoLightMapSize;

// ---- The layout ------------------------------------------------------------------------
// Walls are one cell thick; a gap in a wall is a door. Fences run along one row or column.
constexpr float kWallHeight = 5.0f;
constexpr float kFenceHeight = 2.5f;
using K = DemoFeatureKind;

// The side walls start one row inside the front and back walls, so no cell is listed twice. Each
// fence piece is 8 cells long, because FencePatch stretches one picture of four planks over a
// piece; a longer piece would get wider planks.
const DemoMapFeature kVillageFeatures[] = {
    // House A, south-west of the square; door in the north wall.
    {K::Wall, 88, 88, 100, 88, kWallHeight},
    {K::Wall, 88, 98, 92, 98, kWallHeight},
    {K::Wall, 96, 98, 100, 98, kWallHeight},
    {K::Wall, 88, 89, 88, 97, kWallHeight},
    {K::Wall, 100, 89, 100, 97, kWallHeight},
    // House B, south-east; door in the west wall.
    {K::Wall, 156, 90, 168, 90, kWallHeight},
    {K::Wall, 156, 100, 168, 100, kWallHeight},
    {K::Wall, 156, 91, 156, 93, kWallHeight},
    {K::Wall, 156, 97, 156, 99, kWallHeight},
    {K::Wall, 168, 91, 168, 99, kWallHeight},
    // House C, north-west; door in the south wall.
    {K::Wall, 90, 158, 94, 158, kWallHeight},
    {K::Wall, 98, 158, 102, 158, kWallHeight},
    {K::Wall, 90, 168, 102, 168, kWallHeight},
    {K::Wall, 90, 159, 90, 167, kWallHeight},
    {K::Wall, 102, 159, 102, 167, kWallHeight},
    // The garden of house C.
    {K::Fence, 88, 176, 95, 176, kFenceHeight},
    {K::Fence, 96, 176, 103, 176, kFenceHeight},
    {K::Fence, 104, 176, 111, 176, kFenceHeight},
    {K::Fence, 111, 160, 111, 167, kFenceHeight},
    {K::Fence, 111, 168, 111, 175, kFenceHeight},
    // A field south-east of the square.
    {K::Fence, 150, 152, 157, 152, kFenceHeight},
    {K::Fence, 158, 152, 165, 152, kFenceHeight},
    {K::Fence, 166, 152, 173, 152, kFenceHeight},
    {K::Fence, 174, 152, 181, 152, kFenceHeight},
};

// Walls stand before fences here as in the village table. DemoMapLight stops at the first shadow
// it finds, so this order lets a wall's darker shadow win over a fence's.
const DemoMapFeature kMountainFeatures[] = {
    // The ruin round the centre: broken walls.
    {K::Wall, 114, 114, 124, 114, kWallHeight},
    {K::Wall, 130, 114, 142, 114, kWallHeight},
    {K::Wall, 114, 115, 114, 126, kWallHeight},
    {K::Wall, 142, 120, 142, 142, kWallHeight},
    {K::Wall, 120, 142, 141, 142, kWallHeight},
    // A camp to the east.
    {K::Fence, 160, 100, 167, 100, kFenceHeight},
    {K::Fence, 168, 100, 175, 100, kFenceHeight},
    {K::Fence, 160, 116, 167, 116, kFenceHeight},
    {K::Fence, 176, 101, 176, 108, kFenceHeight},
    {K::Fence, 176, 109, 176, 116, kFenceHeight},
};

// Slots: 0 and 1 the two grounds, 2 the stone of walls and paving, 3 the fence.
const char* const kVillageTextures[] = {"grass01", "earth01", "stone01", "fence01"};
// DemoMapFloorTexture returns slots 0 and 1 by ground kind, so the order of the names matters.
// Each name also needs an entry in kPainters, or DemoMapsWrite stops with an error.
const char* const kMountainTextures[] = {"rock01", "moss01", "stone01", "fence01"};

// Eases from 0 at edge0 to 1 at edge1, level at both ends, and holds those values outside. The
// edges must differ, as their distance is the divisor. Smooth(24, 64, 34) has t = 0.25 and gives
// about 0.16.
float Smooth(float edge0, float edge1, float v) {
    const float t = std::clamp((v - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float CentreDistance(float x, float y) {
    const float c = 0.5f * kDemoMapUnits;
    return std::sqrt((x - c) * (x - c) + (y - c) * (y - c));
}

// ---- Pictures --------------------------------------------------------------------------
uint32_t Grey(int v, int a = 255) {
    v = std::clamp(v, 0, 255);
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(v) << 16 |
           static_cast<uint32_t>(v) << 8 | static_cast<uint32_t>(v);
}
uint32_t Rgb(int r, int g, int b, int a = 255) {
    return static_cast<uint32_t>(std::clamp(a, 0, 255)) << 24 |
           static_cast<uint32_t>(std::clamp(r, 0, 255)) << 16 |
           static_cast<uint32_t>(std::clamp(g, 0, 255)) << 8 |
           static_cast<uint32_t>(std::clamp(b, 0, 255));
}

// Value noise that repeats every `period` pixels, so that a texture's left edge continues its
// right one and neighbouring patches join without a seam.
float Hash(int x, int y, int seed) {
    // The sums and products are unsigned, so they wrap on overflow instead of being undefined. The
    // result depends on the arguments alone, which makes a picture come out the same on every run.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // Takes 16 bits of the mixed value, so the result runs from 0 to 1 with both ends possible.
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}
// Blends the hashed values at the four corners of the lattice cell round (x, y). The period has to
// be a multiple of cell and the coordinates not negative, or the pattern would not close.
float Noise(int x, int y, int cell, int period, int seed) {
    const int cells = period / cell;
    const int cx = x / cell, cy = y / cell;
    const float fx = static_cast<float>(x % cell) / cell, fy = static_cast<float>(y % cell) / cell;
    auto at = [&](int i, int j) {
        // The wrap makes the repeat: with period 128 and cell 32 there are 4 lattice columns, so
        // at x = 127 the right-hand corner is column 4, which becomes column 0, the one x = 0
        // starts from.
        return Hash((i % cells + cells) % cells, (j % cells + cells) % cells, seed);
    };
    // The eased fractions have no slope at the lattice lines, so neighbouring cells meet without
    // visible creases.
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = at(cx, cy) + (at(cx + 1, cy) - at(cx, cy)) * sx;
    const float b = at(cx, cy + 1) + (at(cx + 1, cy + 1) - at(cx, cy + 1)) * sx;
    return a + (b - a) * sy;
}
float Octaves(int x, int y, int period, int seed) {
    return 0.5f * Noise(x, y, 32, period, seed) + 0.3f * Noise(x, y, 8, period, seed + 1) +
           0.2f * Noise(x, y, 2, period, seed + 2);
}

constexpr int kTextureSize = 128;

std::vector<uint32_t> Paint(int w, int h, uint32_t (*pixel)(int, int)) {
    std::vector<uint32_t> px(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[size_t(y) * w + x] = pixel(x, y);
    return px;
}

uint32_t GrassPixel(int x, int y) {
    const float n = Octaves(x, y, kTextureSize, 11);
    // About 7 pixels in 100 become blades, with less red and more green than the grass round them.
    const float blade = Hash(x, y, 12) > 0.93f ? 25.0f : 0.0f;
    return Rgb(static_cast<int>(55 + 40 * n - blade), static_cast<int>(110 + 60 * n + blade),
               static_cast<int>(40 + 25 * n));
}
uint32_t EarthPixel(int x, int y) {
    const float n = Octaves(x, y, kTextureSize, 21);
    // Noise over cells of 4 pixels gives small clumps above the threshold, where a Hash for each
    // pixel would give single dots.
    const bool pebble = Noise(x, y, 4, kTextureSize, 22) > 0.8f;
    if (pebble) return Rgb(static_cast<int>(150 + 30 * n), static_cast<int>(140 + 30 * n), 120);
    return Rgb(static_cast<int>(115 + 45 * n), static_cast<int>(80 + 35 * n),
               static_cast<int>(50 + 25 * n));
}
// Courses of blocks 64 wide and 32 high, every other course shifted by half a block.
uint32_t StonePixel(int x, int y) {
    const int course = y / 32;
    // In odd courses the upright joints move from x = 0 and 64 to x = 32 and 96. The wrap lets a
    // block that crosses the right edge go on at the left, and four courses, an even number, keep
    // the shift in step from top to bottom.
    const int bx = (x + (course % 2) * 32) % kTextureSize;
    const bool mortar = y % 32 < 3 || bx % 64 < 3;
    if (mortar) return Grey(70);
    // One number for a whole block, 0..7 over the picture, so that the Hash below gives all its
    // pixels the same base shade. A block cut by the picture's edge has the same number on both
    // sides.
    const int block = (bx / 64) + 2 * course;
    const float n = Octaves(x, y, kTextureSize, 31);
    return Grey(static_cast<int>(120 + 30 * Hash(block, 0, 32) + 40 * n));
}
// Grainy grey-brown rock with lighter ledges and dark pits.
uint32_t RockPixel(int x, int y) {
    const float n = Octaves(x, y, kTextureSize, 41);
    const float ledge = Noise(x, y, 16, kTextureSize, 42);
    // Runs from 95 to 200 before the pits take 45 away, so the channels stay within 0..255 after
    // the tint below.
    int v = static_cast<int>(95 + 70 * n + 35 * Smooth(0.45f, 0.75f, ledge));
    if (Hash(x, y, 43) > 0.97f) v -= 45;
    return Rgb(v + 12, v + 4, v - 6);
}
uint32_t MossPixel(int x, int y) {
    const float n = Octaves(x, y, kTextureSize, 51);
    const bool speck = Hash(x, y, 52) > 0.985f;
    if (speck) return Rgb(150, 150, 60);
    return Rgb(static_cast<int>(40 + 35 * n), static_cast<int>(80 + 50 * n),
               static_cast<int>(40 + 20 * n));
}
// Four planks with gaps between them and two rails across: the gaps and the room above the
// planks' pointed tops are transparent, so the alpha test cuts them out.
constexpr int kFenceWidth = 128, kFenceHeightPx = 64;
uint32_t FencePixel(int x, int y) {
    const int px = x % 32;
    const bool rail = (y >= 22 && y < 28) || (y >= 46 && y < 52);
    // The top is at y = 4 in the plank's middle, px = 12, and slopes down to y = 16 at px = 0.
    // Columns 24..31 are the gap.
    const int top = 4 + std::abs(px - 12); // a point on each plank
    const bool plank = px < 24 && y >= top;
    if (!plank && !rail) return 0;
    const float n = Octaves(x, y, kFenceWidth, 61);
    // A rail seen through a gap is darker, so it looks set behind the planks.
    const int shade = rail && !plank ? -20 : 0;
    return Rgb(static_cast<int>(140 + 40 * n) + shade, static_cast<int>(95 + 30 * n) + shade,
               static_cast<int>(55 + 20 * n) + shade);
}

// Ties a texture name, as the maps' lists spell it, to the size and the function that paint it.
struct TexturePainter {
    const char* name;
    int width, height;
    uint32_t (*pixel)(int, int);
};
const TexturePainter kPainters[] = {
    {"grass01", kTextureSize, kTextureSize, GrassPixel},
    {"earth01", kTextureSize, kTextureSize, EarthPixel},
    {"stone01", kTextureSize, kTextureSize, StonePixel},
    {"rock01", kTextureSize, kTextureSize, RockPixel},
    {"moss01", kTextureSize, kTextureSize, MossPixel},
    {"fence01", kFenceWidth, kFenceHeightPx, FencePixel},
};

// ---- Geometry --------------------------------------------------------------------------
TerrainVertex Vertex(float x, float y, float z, float u, float v) {
    TerrainVertex t{};
    t.x = x, t.y = y, t.z = z;
    // The normal points straight up for walls and fences as well as for flat faces.
    t.nz = 1.0f;
    t.u = u, t.v = v;
    // The light map is addressed by world position alone, so the top and bottom of a wall's side
    // take the same light pixel.
    t.u2 = x * kLightScale, t.v2 = y * kLightScale;
    return t;
}

void Quad(Patch& p, const TerrainVertex& a, const TerrainVertex& b, const TerrainVertex& c,
          const TerrainVertex& d) {
    // Read before the insert, so that the indices point at the new corners: with 4 vertices
    // already there, the triangles are 4, 5, 6 and 4, 6, 7. The corners must come in order round
    // the face, because the cut runs from a to c.
    const uint32_t base = static_cast<uint32_t>(p.vertices.size());
    p.vertices.insert(p.vertices.end(), {a, b, c, d});
    p.triangles.push_back({base, base + 1, base + 2});
    p.triangles.push_back({base, base + 2, base + 3});
}

// Samples the ground at one-unit steps from the first corner, starting with that corner's height.
// The 0.01 keeps the far edge in the loops if the added steps end slightly above it.
float GroundMinMax(const DemoMap& map, float x0, float y0, float x1, float y1, bool max) {
    float v = DemoMapGroundHeight(map, x0, y0);
    for (float y = y0; y <= y1 + 0.01f; y += 1.0f)
        for (float x = x0; x <= x1 + 0.01f; x += 1.0f) {
            const float h = DemoMapGroundHeight(map, x, y);
            v = max ? std::max(v, h) : std::min(v, h);
        }
    return v;
}

// A wall: a box over its cells from just below the lowest ground to its height above the
// highest, four sides and a top, each face textured 0..1.
Patch WallPatch(const DemoMap& map, const DemoMapFeature& f) {
    const float x0 = f.x0 - 0.5f, x1 = f.x1 + 0.5f, y0 = f.y0 - 0.5f, y1 = f.y1 + 0.5f;
    // Both ends level out the slope under the wall: on ground between 3.0 and 3.4, a wall 5 high
    // runs from 2.5 to 8.4, with no gap below and a flat top.
    const float z0 = GroundMinMax(map, x0, y0, x1, y1, false) - 0.5f;
    const float z1 = GroundMinMax(map, x0, y0, x1, y1, true) + f.height;
    Patch p;
    p.texture = static_cast<uint32_t>(map.wallTexture);
    // The corners run counter-clockwise seen from above. Taking each with the next one makes the
    // four sides face outwards; the reverse order would turn them inwards.
    const float c[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int s = 0; s < 4; ++s) {
        const float* a = c[s];
        const float* b = c[(s + 1) % 4];
        Quad(p, Vertex(a[0], a[1], z0, 0, 1), Vertex(b[0], b[1], z0, 1, 1),
             Vertex(b[0], b[1], z1, 1, 0), Vertex(a[0], a[1], z1, 0, 0));
    }
    Quad(p, Vertex(x0, y0, z1, 0, 0), Vertex(x1, y0, z1, 1, 0), Vertex(x1, y1, z1, 1, 1),
         Vertex(x0, y1, z1, 0, 1));
    return p;
}

// A fence: one upright strip along the middle of its cells, following the ground in steps of
// one cell, alpha-tested.
Patch FencePatch(const DemoMap& map, const DemoMapFeature& f) {
    Patch p;
    p.texture = static_cast<uint32_t>(map.fenceTexture);
    p.alphaTested = 1;
    // A piece of a single cell counts as running along x.
    const bool alongX = f.y0 == f.y1;
    const float start = alongX ? f.x0 - 0.5f : f.y0 - 0.5f;
    const float end = alongX ? f.x1 + 0.5f : f.y1 + 0.5f;
    // Columns 88..95 run from 87.5 to 95.5, which gives 8 steps, 9 pairs of vertices and 16
    // triangles.
    const int steps = static_cast<int>(std::lround(end - start));
    for (int i = 0; i <= steps; ++i) {
        const float s = start + static_cast<float>(i);
        const float x = alongX ? s : static_cast<float>(f.x0);
        const float y = alongX ? static_cast<float>(f.y0) : s;
        const float g = DemoMapGroundHeight(map, x, y);
        const float u = static_cast<float>(i) / static_cast<float>(steps);
        // The foot goes a little into the ground, so that no gap shows where the ground dips
        // between two samples. Foot first, then top: the triangles below rely on even indices
        // being feet and odd ones tops.
        p.vertices.push_back(Vertex(x, y, g - 0.3f, u, 1));
        p.vertices.push_back(Vertex(x, y, g + f.height, u, 0));
    }
    for (uint32_t i = 0; i < static_cast<uint32_t>(steps); ++i) {
        const uint32_t b = 2 * i;
        p.triangles.push_back({b, b + 2, b + 3});
        p.triangles.push_back({b, b + 3, b + 1});
    }
    return p;
}

// px and py choose only the texture, while x0 and y0 set the place, so DemoBenchMesh can repeat
// the floor pattern beyond the map. Heights come from world positions, so neighbouring patches
// meet at the same height along their shared edge.
Patch FloorPatch(const DemoMap& map, int px, int py, float x0, float y0) {
    Patch p = melwriter::GridPatch(
        x0, y0, kDemoMapPatchUnits, kDemoMapPatchQuads,
        [&map](float x, float y) { return DemoMapGroundHeight(map, x, y); }, kLightScale);
    p.texture = static_cast<uint32_t>(DemoMapFloorTexture(map, px, py));
    return p;
}

// Where a map editor would have kept the pictures.
std::vector<TextureName> StoredNames(const DemoMap& map) {
    // The names keep the order of map.textures, because a patch refers to its texture by position
    // in this list.
    std::vector<TextureName> names;
    for (size_t i = 0; i < map.textureCount; ++i)
        names.emplace_back(std::string("D:\\MapArt\\Textures\\") + map.textures[i] + ".bmp");
    return names;
}

// Replaces a file that is already there. It makes no folders, so a missing one ends in the first
// error below; error is left alone on success.
bool FileWrite(const std::string& path, const std::string& bytes, std::string* error) {
    // Binary mode matters on Windows, where text mode would change the line-feed bytes in the
    // data.
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) {
        *error = "cannot create " + path + ": " + strerror(errno);
        return false;
    }
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = fclose(f) == 0 && ok;
    if (!ok) *error = "cannot write " + path;
    return ok;
}

} // namespace

// The village has to stay first, as DemoBenchMesh takes entry 0. The feature counts follow the
// tables by sizeof, but the texture count and the wall and fence slots are set by hand.
const DemoMap kDemoMaps[] = {
    {10, "10ArminVillage", kVillageTextures, 4, 2, 3, kVillageFeatures,
     sizeof kVillageFeatures / sizeof kVillageFeatures[0]},
    {1, "01DragonMt", kMountainTextures, 4, 2, 3, kMountainFeatures,
     sizeof kMountainFeatures / sizeof kMountainFeatures[0]},
};
const size_t kDemoMapCount = sizeof kDemoMaps / sizeof kDemoMaps[0];

const DemoMap* DemoMapFind(int number) {
    for (const DemoMap& m : kDemoMaps)
        if (m.number == number) return &m;
    return nullptr;
}

// Depends on the position alone and has a value outside the map too. DemoMapLight needs that at
// the edges, where it looks one unit beyond, and DemoBenchMesh for its wider floor. A number other
// than 1 gets the village's hills.
float DemoMapGroundHeight(const DemoMap& map, float x, float y) {
    if (map.number == 1) {
        // Ridges of up to about 20 units, levelled round the ruin at the centre.
        const float hills = 7.0f * std::sin(x * 0.031f + 1.0f) * std::sin(y * 0.027f) +
                            3.0f * std::cos((x - y) * 0.05f) + 4.0f * std::sin(x * 0.011f);
        // Within 30 units of the centre the factor is 0 and the ground is exactly 10; at 50 the
        // hills have half their height, and from 70 on all of it.
        return 10.0f + hills * Smooth(30.0f, 70.0f, CentreDistance(x, y));
    }
    // Gentle hills of a few units, flat round the square.
    const float hills = 2.0f * std::sin(x * 0.045f) * std::cos(y * 0.038f) +
                        1.2f * std::sin((x + 2.0f * y) * 0.021f);
    // The hills sum to at most 3.2 either way, so the ground lies between about -0.2 and 6.2.
    return 3.0f + hills * Smooth(24.0f, 64.0f, CentreDistance(x, y));
}

DemoGround DemoMapFloorGround(const DemoMap& map, int px, int py) {
    // Patches 7 and 8 cover units 112 to 144, so this is a square 32 units wide round the centre
    // at 128.
    const bool centre = (px == 7 || px == 8) && (py == 7 || py == 8);
    if (map.number == 1) {
        if (centre) return DemoGround::Stone;
        const float mid = 0.5f * kDemoMapPatchUnits;
        const float h =
            DemoMapGroundHeight(map, px * kDemoMapPatchUnits + mid, py * kDemoMapPatchUnits + mid);
        // One sample at the patch's middle decides for the whole patch. The levelled ground at
        // height 10 is below the limit, so the ruin's surroundings become moss.
        return h > 11.0f ? DemoGround::Rock : DemoGround::Moss;
    }
    if (centre) return DemoGround::Stone;
    // The centre must be tested first, since its four patches also meet this condition.
    if (px == 7 || px == 8 || py == 7 || py == 8) return DemoGround::Earth; // the two roads
    return DemoGround::Grass;
}

// Works for both maps because their lists hold the main ground in slot 0 and the second in slot 1.
// Stone shares the slot of the walls, so paving and walls look alike.
int DemoMapFloorTexture(const DemoMap& map, int px, int py) {
    switch (DemoMapFloorGround(map, px, py)) {
    case DemoGround::Grass:
    case DemoGround::Rock:
        return 0;
    case DemoGround::Earth:
    case DemoGround::Moss:
        return 1;
    case DemoGround::Stone:
        return map.wallTexture;
    }
    return 0;
}

// The first match in table order wins. A cell outside the map gives null as well, so callers may
// ask about one. The pointer leads into the map's own table and needs no release.
const DemoMapFeature* DemoMapFeatureAt(const DemoMap& map, int column, int row) {
    for (size_t i = 0; i < map.featureCount; ++i) {
        const DemoMapFeature& f = map.features[i];
        if (column >= f.x0 && column <= f.x1 && row >= f.y0 && row <= f.y1) return &f;
    }
    return nullptr;
}

// Starts from the slope's share of sun, then multiplies in the blots and at most one shadow.
// DemoMapLightMapBuild and the minimap both use it, so a change shows in both.
uint8_t DemoMapLight(const DemoMap& map, int x, int y) {
    // Slopes turned from the sun (up and towards -x, +y) are darker.
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float dx = DemoMapGroundHeight(map, fx + 1, fy) - DemoMapGroundHeight(map, fx - 1, fy);
    const float dy = DemoMapGroundHeight(map, fx, fy + 1) - DemoMapGroundHeight(map, fx, fy - 1);
    // The differences above span two units, so half of each is the slope. Flat ground has the
    // normal (0, 0, 1), a sun of 0.70 and a light of about 204.
    const float n[3] = {-dx * 0.5f, -dy * 0.5f, 1.0f};
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    const float sun = (-0.45f * n[0] + 0.55f * n[1] + 0.70f * n[2]) / len;
    // A slope turned fully away keeps 120, the base light, instead of going darker.
    float light = 120.0f + 120.0f * std::clamp(sun, 0.0f, 1.0f);
    // The shade of trees and rocks: soft dark blots.
    static const float kBlots[][3] = {{60, 70, 10}, {190, 60, 14}, {70, 200, 12}, {205, 205, 9},
                                      {128, 40, 7}, {30, 140, 11}, {225, 120, 8}, {150, 230, 10}};
    for (const auto& b : kBlots) {
        const float d = std::sqrt((fx - b[0]) * (fx - b[0]) + (fy - b[1]) * (fy - b[1]));
        // Inside half a blot's radius the light falls to 55 percent, and it is back to full at the
        // radius. For radius 10 the centre covers 5 units, where 204 becomes about 112.
        light *= 1.0f - 0.45f * (1.0f - Smooth(b[2] * 0.5f, b[2], d));
    }
    // The shadow each wall and fence casts away from the sun.
    for (size_t i = 0; i < map.featureCount; ++i) {
        const DemoMapFeature& f = map.features[i];
        const int reach = f.kind == DemoFeatureKind::Wall ? 3 : 1;
        // The rectangle holds the feature's own cells and grows towards +x and -y, away from the
        // sun. The wall at columns 88..100, row 88 darkens columns 88..103 and rows 85..88.
        if (x >= f.x0 && x <= f.x1 + reach && y >= f.y0 - reach && y <= f.y1) {
            light *= f.kind == DemoFeatureKind::Wall ? 0.55f : 0.8f;
            // Stopping here keeps crossing shadows, as at a house corner, from multiplying into a
            // much darker patch.
            break;
        }
    }
    return static_cast<uint8_t>(std::clamp(light, 0.0f, 255.0f));
}

// The floor goes in row by row, so patch (px, py) is at index py * 16 + px, and the second layer
// follows the feature table.
melwriter::Mesh DemoMapMesh(const DemoMap& map) {
    melwriter::Mesh mesh;
    mesh.textures = StoredNames(map);
    for (int py = 0; py < kDemoMapPatches; ++py)
        for (int px = 0; px < kDemoMapPatches; ++px)
            mesh.floor.push_back(FloorPatch(map, px, py,
                                            static_cast<float>(px * kDemoMapPatchUnits),
                                            static_cast<float>(py * kDemoMapPatchUnits)));
    for (size_t i = 0; i < map.featureCount; ++i) {
        const DemoMapFeature& f = map.features[i];
        mesh.layer.push_back(f.kind == DemoFeatureKind::Wall ? WallPatch(map, f)
                                                             : FencePatch(map, f));
    }
    return mesh;
}

// Row y of the picture is world y, low rows first, to match the v2 = y / 256 that Vertex sets. The
// minimap is turned the other way up, so the two must not be mixed.
bool DemoMapLightMapBuild(const DemoMap& map, std::string* out) {
    std::vector<uint32_t> px(size_t(kDemoLightMapSize) * kDemoLightMapSize);
    for (int y = 0; y < kDemoLightMapSize; ++y)
        for (int x = 0; x < kDemoLightMapSize; ++x)
            px[size_t(y) * kDemoLightMapSize + x] = Grey(DemoMapLight(map, x, y));
    return DemoTxbBuild(kDemoLightMapSize, kDemoLightMapSize, px, out);
}

// Names are compared exactly, with upper and lower case kept apart. An unknown name leaves out as
// it was.
bool DemoMapTextureBuild(const char* name, std::string* out) {
    for (const TexturePainter& p : kPainters)
        if (strcmp(p.name, name) == 0)
            return DemoTxbBuild(p.width, p.height, Paint(p.width, p.height, p.pixel), out);
    return false;
}

bool DemoMapsWrite(const std::string& root, std::string* error) {
    // Textures already written in this run. Both maps list stone01 and fence01, so eight list
    // entries make six files.
    std::vector<std::string> written;
    for (const DemoMap& map : kDemoMaps) {
        const std::string base = root + "/Map/" + map.file;
        if (!FileWrite(base + ".mel", melwriter::MelBytes(DemoMapMesh(map)), error)) return false;
        std::string bytes;
        if (!DemoMapLightMapBuild(map, &bytes)) {
            *error = std::string("cannot build the light map of ") + map.file;
            return false;
        }
        if (!FileWrite(base + "Shadow.txb", bytes, error)) return false;
        for (size_t i = 0; i < map.textureCount; ++i) {
            const std::string name = map.textures[i];
            if (std::find(written.begin(), written.end(), name) != written.end()) continue;
            // The same string serves file after file, so a build has to replace what it holds, not
            // add to it.
            if (!DemoMapTextureBuild(name.c_str(), &bytes)) {
                *error = "cannot build the map texture " + name;
                return false;
            }
            if (!FileWrite(root + "/Map/Textures/" + name + ".txb", bytes, error)) return false;
            written.push_back(name);
        }
    }
    return true;
}

// Works out how many floor patches fit under the size limit and lays that many. It has no second
// layer, so the sum below needs to count only the header, the names and the floor.
melwriter::Mesh DemoBenchMesh() {
    const DemoMap& map = kDemoMaps[0];
    melwriter::Mesh mesh;
    mesh.textures = StoredNames(map);
    // 81 is 9 x 9 vertices and 128 is 8 x 8 quads of two triangles. Both must be changed along
    // with kDemoMapPatchQuads, or the size worked out here is wrong.
    constexpr size_t kPatchBytes =
        melwriter::kPatchHeadBytes + 81 * melwriter::kVertexBytes + 128 * melwriter::kTriangleBytes;
    size_t bytes = melwriter::kHeaderBytes;
    for (const TextureName& n : mesh.textures)
        bytes += 4 + n.path.size();
    // The division rounds down, so the mesh ends below the limit by less than one patch. This
    // holds only while the sum above matches what MelBytes writes.
    const size_t patches = (8388608 - bytes) / kPatchBytes;
    constexpr int kRow = 34;
    for (size_t i = 0; i < patches; ++i) {
        const int px = static_cast<int>(i % kRow), py = static_cast<int>(i / kRow);
        // The pattern of grounds repeats every 16 patches while the position runs on: patch 17 of
        // a row takes the texture of px = 1 but lies at x = 272.
        mesh.floor.push_back(FloorPatch(map, px % kDemoMapPatches, py % kDemoMapPatches,
                                        static_cast<float>(px * kDemoMapPatchUnits),
                                        static_cast<float>(py * kDemoMapPatchUnits)));
    }
    return mesh;
}
